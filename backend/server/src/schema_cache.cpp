/*
 * Reads the public schema from the PostgreSQL catalogues into a snapshot and publishes that
 * snapshot to the request workers. A load fills local containers from the version and four
 * catalogue queries and moves them into the members only after all four have succeeded. The store
 * builds each new snapshot aside and then swaps one shared pointer, so a request that still holds
 * the old snapshot can go on using it. A refresh asks for the database's version number first and
 * pays for a full read only when it differs.
 */
#include "schema_cache.h"

#include "pg.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace velkaro::backend {

namespace {

// Input that is not a JSON array gives an empty list, and a null element gives an empty string, so
// positions still line up with the other lists of the same row.
QStringList jsonStrings(const QByteArray& json) {
    QStringList out;
    const auto arr = QJsonDocument::fromJson(json).array();
    for (const auto& v : arr) out << v.toString();
    return out;
}

// Ordering by attnum gives the columns in the table's own order, which is the order a star select
// later writes them in. The attnum and attisdropped tests leave out system columns and dropped
// ones.
constexpr auto kColumnsSql = R"(
SELECT c.relname, a.attname, format_type(a.atttypid, a.atttypmod)
FROM pg_class c
JOIN pg_namespace n ON n.oid = c.relnamespace
JOIN pg_attribute a ON a.attrelid = c.oid
WHERE n.nspname = 'public' AND c.relkind IN ('r', 'v', 'p', 'm', 'f') AND a.attnum > 0 AND NOT a.attisdropped
ORDER BY c.relname, a.attnum)";

// WITH ORDINALITY keeps each key's column order, so column i of a foreign key belongs to
// referenced column i; the joins built from it rely on that. The LEFT JOINs keep primary and
// unique keys, which refer to no table, while a foreign key into another schema is left out.
constexpr auto kConstraintsSql = R"(
SELECT con.conname, con.contype, c.relname,
       array_to_json(ARRAY(SELECT a.attname FROM unnest(con.conkey) WITH ORDINALITY k(num, ord)
                           JOIN pg_attribute a ON a.attrelid = con.conrelid AND a.attnum = k.num ORDER BY k.ord)),
       rc.relname,
       array_to_json(ARRAY(SELECT a.attname FROM unnest(con.confkey) WITH ORDINALITY k(num, ord)
                           JOIN pg_attribute a ON a.attrelid = con.confrelid AND a.attnum = k.num ORDER BY k.ord))
FROM pg_constraint con
JOIN pg_class c ON c.oid = con.conrelid
JOIN pg_namespace n ON n.oid = c.relnamespace
LEFT JOIN pg_class rc ON rc.oid = con.confrelid
LEFT JOIN pg_namespace rn ON rn.oid = rc.relnamespace
WHERE n.nspname = 'public' AND con.contype IN ('p', 'u', 'f')
  AND (con.contype <> 'f' OR rn.nspname = 'public')
ORDER BY con.conname)";

// proallargtypes is null when a function has input arguments only, so proargtypes takes its place;
// missing names or modes become an empty array. Overloads of one name come in oid order.
constexpr auto kFunctionsSql = R"(
SELECT p.proname,
       coalesce(array_to_json(p.proargnames), '[]'),
       coalesce(array_to_json(p.proargmodes::text[]), '[]'),
       array_to_json(ARRAY(SELECT format_type(t, NULL)
                           FROM unnest(coalesce(p.proallargtypes, p.proargtypes::oid[])) WITH ORDINALITY u(t, o)
                           ORDER BY o)),
       p.pronargdefaults, p.proretset, p.prorettype = 'void'::regtype, t.typtype,
       CASE WHEN rn.nspname = 'public' THEN rc.relname END,
       p.prorettype = 'record'::regtype
FROM pg_proc p
JOIN pg_namespace n ON n.oid = p.pronamespace
JOIN pg_type t ON t.oid = p.prorettype
LEFT JOIN pg_class rc ON rc.oid = t.typrelid
LEFT JOIN pg_namespace rn ON rn.oid = rc.relnamespace
WHERE n.nspname = 'public' AND p.prokind = 'f'
ORDER BY p.proname, p.oid)";

// A setdatabase of 0 means all databases and sorts first, so the loader sees a setting for this
// database later.
constexpr auto kRoleSettingsSql = R"(
SELECT r.rolname, array_to_json(s.setconfig)
FROM pg_db_role_setting s
JOIN pg_roles r ON r.oid = s.setrole
WHERE r.rolname IN ('anon', 'authenticated', 'service_role')
  AND s.setdatabase IN (0, (SELECT oid FROM pg_database WHERE datname = current_database()))
ORDER BY s.setdatabase)";

}  // namespace

const Column* Table::column(const QString& name) const {
    for (const auto& c : columns)
        if (c.name == name) return &c;
    return nullptr;
}

// True when some key lies wholly inside cols; further columns do no harm. A key (a) makes (a, b)
// unique, but a key (a, b) does not make (a) unique.
bool Table::isUnique(const QStringList& cols) const {
    for (const auto& key : uniqueKeys) {
        bool covered = true;
        for (const auto& k : key) covered = covered && cols.contains(k);
        if (covered) return true;
    }
    return false;
}

bool Function::singleUnnamedJson() const {
    return args.size() == 1 && args[0].name.isEmpty() && (args[0].type == "json" || args[0].type == "jsonb");
}

// The pointer leads into this snapshot, so a caller has to hold the snapshot's shared pointer for
// as long as it uses the table.
const Table* SchemaCache::table(const QString& name) const {
    auto it = m_tables.constFind(name);
    return it == m_tables.constEnd() ? nullptr : &it.value();
}

// Returns -1 when the query fails or does not give exactly one row; refreshIfChanged then keeps
// the schema it has.
qint64 schemaVersion(PgConnection& db) {
    auto r = db.exec("SELECT version FROM velkaro_meta.schema_version");
    return r.ok() && r.rows() == 1 ? r.value(0, 0).toLongLong() : -1;
}

std::shared_ptr<const SchemaCache> SchemaStore::current() const {
    QMutexLocker lock(&m_mutex);
    return m_current;
}

// m_reloading lets one reload run at a time, so a slow, older read cannot overwrite a newer one.
// m_mutex is taken only for the swap, so current() does not wait for the catalogue queries. A
// failed load leaves the published snapshot as it was.
bool SchemaStore::reload(PgConnection& db, QString* error) {
    QMutexLocker one(&m_reloading);
    auto next = std::make_shared<SchemaCache>();
    if (!next->load(db, error)) return false;
    QMutexLocker lock(&m_mutex);
    m_current = std::move(next);
    return true;
}

std::shared_ptr<const SchemaCache> SchemaStore::refreshIfChanged(PgConnection& db) {
    const qint64 version = schemaVersion(db);
    auto now = current();
    if (version < 0 || version == now->version()) return now;
    QString error;
    // Another worker may have just read it; a second read is harmless.
    if (!reload(db, &error)) return now;
    return current();
}

// A failed version query does not fail the load: -1 is stored, so the next version that can be
// read differs and causes another read.
bool SchemaCache::load(PgConnection& db, QString* error) {
    // The version first: a change made while the catalogue is read leaves the older number behind,
    // so the next check reads again.
    const qint64 version = schemaVersion(db);
    QHash<QString, Table> tables;
    QHash<QString, QList<Function>> functions;
    QList<ForeignKey> fks;

    auto cols = db.exec(kColumnsSql);
    if (!cols.ok()) {
        if (error) *error = cols.message();
        return false;
    }
    for (int i = 0; i < cols.rows(); ++i) {
        auto& t = tables[cols.text(i, 0)];
        t.name = cols.text(i, 0);
        t.columns.append(Column{cols.text(i, 1), cols.text(i, 2)});
    }

    auto cons = db.exec(kConstraintsSql);
    if (!cons.ok()) {
        if (error) *error = cons.message();
        return false;
    }
    for (int i = 0; i < cons.rows(); ++i) {
        const QString type = cons.text(i, 1);
        const QString tableName = cons.text(i, 2);
        const QStringList keyCols = jsonStrings(cons.value(i, 3));
        auto it = tables.find(tableName);
        // The queries run one after the other, so a constraint may name a table the column query
        // did not see; it is skipped.
        if (it == tables.end()) continue;
        if (type == "p") {
            it->primaryKey = keyCols;
            // Constraints come sorted by name, so prepending is what puts the primary key first.
            it->uniqueKeys.prepend(keyCols);
        } else if (type == "u") {
            it->uniqueKeys.append(keyCols);
        } else {
            fks.append(ForeignKey{cons.text(i, 0), tableName, keyCols, cons.text(i, 4),
                                  jsonStrings(cons.value(i, 5))});
        }
    }

    auto funcs = db.exec(kFunctionsSql);
    if (!funcs.ok()) {
        if (error) *error = funcs.message();
        return false;
    }
    for (int i = 0; i < funcs.rows(); ++i) {
        Function f;
        f.name = funcs.text(i, 0);
        const QStringList names = jsonStrings(funcs.value(i, 1));
        const QStringList modes = jsonStrings(funcs.value(i, 2));
        const QStringList types = jsonStrings(funcs.value(i, 3));
        const int defaults = funcs.text(i, 4).toInt();
        f.returnsSet = funcs.value(i, 5) == "t";
        f.returnsVoid = funcs.value(i, 6) == "t";
        const QByteArray typtype = funcs.value(i, 7);
        f.returnTable = funcs.text(i, 8);
        const bool returnsRecord = funcs.value(i, 9) == "t";
        // Without modes every argument is an input. For f(a int, OUT b text) the modes are i and
        // o, so a goes to args and b to resultColumns; mode b goes to both.
        for (int a = 0; a < types.size(); ++a) {
            const QString mode = a < modes.size() ? modes[a] : QStringLiteral("i");
            const QString name = a < names.size() ? names[a] : QString();
            if (mode == "i" || mode == "b" || mode == "v") f.args.append(FunctionArg{name, types[a], false});
            if (mode == "o" || mode == "b" || mode == "t") f.resultColumns.append(Column{name, types[a]});
        }
        // PostgreSQL allows defaults only at the end of the input arguments, so they are counted
        // from the back: with three arguments and two defaults, indexes 2 and 1 are marked.
        for (int a = 0; a < defaults && a < f.args.size(); ++a)
            f.args[f.args.size() - 1 - a].hasDefault = true;
        // A standalone composite type has a pg_class name too but is not among the tables, so its
        // resultColumns stay as the arguments left them.
        if (!f.returnTable.isEmpty()) {
            if (const auto it = tables.constFind(f.returnTable); it != tables.constEnd())
                f.resultColumns = it->columns;
        }
        // Typtype c is a composite type. A function that returns a set of plain values counts as
        // scalar too; returnsSet tells the two apart.
        f.returnsScalar = !f.returnsVoid && !returnsRecord && typtype != "c";
        functions[f.name].append(f);
    }

    auto settings = db.exec(kRoleSettingsSql);
    if (!settings.ok()) {
        if (error) *error = settings.message();
        return false;
    }
    QHash<QString, RoleSettings> roleSettings;
    for (int i = 0; i < settings.rows(); ++i) {
        for (const QString& item : jsonStrings(settings.value(i, 1))) {
            // Each item has the form name=value and is cut at the first equals sign:
            // statement_timeout=8s gives the value 8s.
            const qsizetype eq = item.indexOf('=');
            const QByteArray name = item.left(eq).toUtf8();
            if (name != "statement_timeout" && name != "lock_timeout") continue;
            RoleSettings& list = roleSettings[settings.text(i, 0)];
            // A setting for this database comes after the general one and replaces it.
            list.removeIf([&](const auto& p) { return p.first == name; });
            list.append({name, item.mid(eq + 1).toUtf8()});
        }
    }

    m_tables = std::move(tables);
    m_functions = std::move(functions);
    m_foreignKeys = std::move(fks);
    m_roleSettings = std::move(roleSettings);
    m_version = version;
    return true;
}

}  // namespace velkaro::backend
