/*
 * Turns a parsed request into one SQL statement and its list of bound parameters. Each statement's
 * result begins with the same five columns: total, row count, JSON body, an unused NULL and the
 * inserted flag, so one reader can handle them all. Select lists, filters and embeds call each
 * other recursively, and each embed is known by its dotted path. They share the parameter list,
 * the alias counter and the set of known paths, so the path check has to come after the select
 * list and the conditions are built.
 */
#include "sql_builder.h"

#include "api_error.h"

#include <QHash>

namespace velkaro::backend {

namespace {

// Casts a select may ask for; a type name never comes from the request as text.
const QHash<QString, QString> kCasts = {
    {"text", "text"},
    {"int", "integer"},
    {"integer", "integer"},
    {"int4", "integer"},
    {"int8", "bigint"},
    {"bigint", "bigint"},
    {"numeric", "numeric"},
    {"float8", "double precision"},
    {"float", "double precision"},
    {"bool", "boolean"},
    {"boolean", "boolean"},
    {"json", "json"},
    {"jsonb", "jsonb"},
    {"date", "date"},
    {"timestamptz", "timestamptz"},
    {"timestamp", "timestamp"},
};

// The operators leaf falls back to once is, in and text search are ruled out. It looks them up
// without a check, so an operator the parser accepts needs an entry here.
const QHash<QString, QString> kComparisons = {
    {"eq", "="},
    {"neq", "<>"},
    {"gt", ">"},
    {"gte", ">="},
    {"lt", "<"},
    {"lte", "<="},
    {"like", "LIKE"},
    {"ilike", "ILIKE"},
    {"match", "~"},
    {"imatch", "~*"},
    {"isdistinct", "IS DISTINCT FROM"},
    {"cs", "@>"},
    {"cd", "<@"},
    {"ov", "&&"},
};

// leaf passes the search text as the function's only argument, so the database's default text
// search configuration applies.
const QHash<QString, QString> kTextSearch = {
    {"fts", "to_tsquery"},
    {"plfts", "plainto_tsquery"},
    {"phfts", "phraseto_tsquery"},
    {"wfts", "websearch_to_tsquery"},
};

// The schema is written out, so the connection's search_path has no say in which table or function
// is meant.
QString qualified(const QString& table) {
    return "\"public\"." + SqlBuilder::quoteIdent(table);
}

}  // namespace

// The empty path stands for the top table. It is known from the start, so that filters, order and
// limits on the top table pass checkPaths.
SqlBuilder::SqlBuilder(const SchemaCache& cache, const ApiQuery& query) : m_cache(cache), m_query(query) {
    m_paths.insert(QString());
}

// A quote inside the name is doubled, so any name stays a single identifier: a"b becomes "a""b".
QString SqlBuilder::quoteIdent(const QString& name) {
    QString q = name;
    q.replace('"', "\"\"");
    return '"' + q + '"';
}

// The number is the list's size after the append, so the first value is $1. A placeholder may be
// repeated in the text, and the list must never be reordered once one has been handed out.
QString SqlBuilder::param(const SqlParam& value) {
    m_params.append(value);
    return QStringLiteral("$%1").arg(m_params.size());
}

// The counter runs through the whole statement, so a table that is embedded in itself gets a
// different alias at each level and a join condition cannot bind to the wrong one.
QString SqlBuilder::newAlias() {
    return QStringLiteral("\"t_%1\"").arg(m_aliasCounter++);
}

// The result has to match the keys under which the query keeps its filters, order and limits: path
// a with key b gives a.b.
QString SqlBuilder::childPath(const QString& path, const SelectNode& node) {
    return path.isEmpty() ? node.key() : path + '.' + node.key();
}

// A name the table lacks is refused before any SQL is sent. A table without listed columns stands
// for a function result of unknown shape, so any name passes and PostgreSQL decides. Column data
// with the steps items and 0, the last as text, becomes alias."data"->$1::text->>$2::int.
QString SqlBuilder::columnExpr(const Table& table, const QString& alias, const ColumnRef& ref) {
    if (!table.columns.isEmpty() && !table.column(ref.name))
        throw ApiError::missingColumn(table.name, ref.name);
    QString expr = alias + '.' + quoteIdent(ref.name);
    for (const auto& step : ref.path) {
        bool isIndex = false;
        step.key.toInt(&isIndex);
        // An array index is an integer; anything else is a key. Both are bound, never spliced.
        expr += (step.asText ? "->>" : "->") +
                (isIndex ? param(step.key.toUtf8()) + "::int" : param(step.key.toUtf8()) + "::text");
    }
    return expr;
}

// Listing the columns by name also keeps helper columns such as pgrst_inserted out of a star over
// pgrst_source.
QString SqlBuilder::allColumns(const Table& table, const QString& alias) {
    if (table.columns.isEmpty()) return alias + ".*";
    QStringList out;
    for (const auto& c : table.columns) out << alias + '.' + quoteIdent(c.name) + " AS " + quoteIdent(c.name);
    return out.join(", ");
}

// Finds the one foreign key that links the two tables and the direction it is followed in. If
// orders.customer_id refers to customers.id, then from orders the embed is to-one with customer_id
// as local column; from customers it is to-many with id as local column, unless customer_id is
// unique in orders. A hint may be the constraint's name or its only column.
SqlBuilder::Relationship SqlBuilder::resolve(const Table& from, const SelectNode& node) {
    const Table* target = m_cache.table(node.relation);
    if (!target) throw ApiError::noRelationship(from.name, node.relation);
    struct Candidate {
        ForeignKey fk;
        Relationship rel;
    };
    QList<Candidate> candidates;
    for (const auto& fk : m_cache.foreignKeys()) {
        const bool hintOk = node.hint.isEmpty() || fk.name == node.hint ||
                            (fk.columns.size() == 1 && fk.columns.first() == node.hint);
        if (!hintOk) continue;
        if (fk.table == from.name && fk.refTable == target->name)
            candidates.append({fk, Relationship{target, fk.columns, fk.refColumns, true}});
        // A key from a table to itself would match both tests and look ambiguous. The last
        // condition leaves it as one candidate, followed from the referring row to the referred
        // one.
        if (fk.refTable == from.name && fk.table == target->name && fk.table != fk.refTable)
            candidates.append(
                {fk, Relationship{target, fk.refColumns, fk.columns, target->isUnique(fk.columns)}});
    }
    if (candidates.isEmpty()) throw ApiError::noRelationship(from.name, node.relation);
    // Two keys between the same tables, such as a billing and a shipping address, cannot be told
    // apart without a hint. The error lists each choice as relation!constraint, which the hint
    // test above accepts.
    if (candidates.size() > 1) {
        QStringList names;
        for (const auto& c : candidates) names << node.relation + '!' + c.fk.name;
        ApiError e{
            300,
            "PGRST201",
            QStringLiteral("Could not embed because more than one relationship was found for '%1' and '%2'")
                .arg(from.name, node.relation),
            std::nullopt,
            QStringLiteral("Try changing '%1' to one of the following: %2. Find the desired relationship "
                           "in the 'details' key.")
                .arg(node.relation, names.join(", ")),
            {}};
        e.details = names.join(", ");
        throw e;
    }
    return candidates.first().rel;
}

// Pairs the columns by position and joins the pairs with AND, so a key of two columns must match
// in both. The parent's alias comes from the enclosing query, which makes the subquery depend on
// the current parent row.
QString SqlBuilder::join(const Relationship& r, const QString& parentAlias, const QString& childAlias) {
    QStringList parts;
    for (int i = 0; i < r.localColumns.size(); ++i)
        parts << childAlias + '.' + quoteIdent(r.targetColumns[i]) + " = " + parentAlias + '.' +
                     quoteIdent(r.localColumns[i]);
    return parts.join(" AND ");
}

QString SqlBuilder::selectList(const Table& table, const QString& alias, const QString& path,
                               const QList<SelectNode>& nodes) {
    QStringList out;
    for (const auto& node : nodes) {
        switch (node.kind) {
            case SelectNode::Star:
                out << allColumns(table, alias);
                break;
            case SelectNode::Field: {
                QString expr = columnExpr(table, alias, node.column);
                if (!node.cast.isEmpty()) {
                    const auto cast = kCasts.constFind(node.cast.toLower());
                    if (cast == kCasts.constEnd())
                        throw ApiError::parse(QStringLiteral("unsupported cast \"%1\"").arg(node.cast));
                    // CAST encloses the whole expression; a trailing :: would bind to the key of
                    // the last JSON step and not to the value found there.
                    expr = "CAST(" + expr + " AS " + *cast + ')';
                }
                out << expr + " AS " +
                           quoteIdent(node.alias.isEmpty() ? node.column.outputName() : node.alias);
                break;
            }
            case SelectNode::Relation: {
                // An embed without children adds no output, though it can still narrow the rows as
                // an inner embed.
                const QString e = embed(table, alias, path, node);
                if (!e.isEmpty()) out << e;
                break;
            }
        }
    }
    // If every node was such an empty embed, a placeholder column keeps the list from being empty,
    // and each row still counts as one row.
    return out.isEmpty() ? QStringLiteral("NULL AS \"pgrst_empty\"") : out.join(", ");
}

// Builds an embed as a subquery in the parent's select list. Its filters narrow only the related
// rows; the parent row stays, with null for a to-one embed or an empty array for a to-many one,
// unless the embed is inner and innerExists drops the parent.
QString SqlBuilder::embed(const Table& table, const QString& alias, const QString& path,
                          const SelectNode& node) {
    const Relationship rel = resolve(table, node);
    const QString sub = childPath(path, node);
    // The path is recorded before the return for empty embeds, so filters on an embed that shows
    // no columns are still accepted.
    m_paths.insert(sub);
    if (node.children.isEmpty()) return {};
    const QString a = newAlias();
    const QString from = qualified(rel.target->name) + " AS " + a;
    QString where = join(rel, alias, a);
    const QString extra = whereClause(*rel.target, a, sub, node.children);
    if (!extra.isEmpty()) where += " AND " + extra;

    if (node.spread) {
        if (!rel.toOne)
            throw ApiError::parse(
                QStringLiteral("a spread works on a to-one relationship only: \"%1\"").arg(node.relation));
        // Each spread column becomes its own scalar subquery beside the parent's columns. They can
        // share the alias and the placeholders because each subquery is a scope of its own;
        // without a related row each column is NULL.
        QStringList cols;
        for (const auto& child : node.children) {
            if (child.kind != SelectNode::Field)
                throw ApiError::parse(
                    QStringLiteral("a spread lists columns only: \"%1\"").arg(node.relation));
            const QString expr = columnExpr(*rel.target, a, child.column);
            cols << "(SELECT " + expr + " FROM " + from + " WHERE " + where + " LIMIT 1) AS " +
                        quoteIdent(child.alias.isEmpty() ? child.column.outputName() : child.alias);
        }
        return cols.join(", ");
    }

    const QString list = selectList(*rel.target, a, sub, node.children);
    // The row name takes its number from the alias counter, so nested embeds do not reuse a name.
    const QString row = QStringLiteral("\"pgrst_%1\"").arg(m_aliasCounter++);
    if (rel.toOne)
        return "(SELECT row_to_json(" + row + ") FROM (SELECT " + list + " FROM " + from + " WHERE " + where +
               " LIMIT 1) " + row + ") AS " + quoteIdent(node.key());
    // Order and paging sit inside the inner query, so json_agg receives rows already sorted and
    // cut. The limit therefore counts per parent row: a limit of 3 gives up to three related rows
    // for each parent.
    return "(SELECT coalesce(json_agg(" + row + "), '[]') FROM (SELECT " + list + " FROM " + from +
           " WHERE " + where + orderBy(*rel.target, a, sub) + paging(sub, nullptr) + ") " + row + ") AS " +
           quoteIdent(node.key());
}

// Returns the bare condition, or an empty string when there is none, so the caller adds WHERE or
// AND. An update or delete passes no nodes, so only filters choose its rows.
QString SqlBuilder::whereClause(const Table& table, const QString& alias, const QString& path,
                                const QList<SelectNode>& nodes) {
    QStringList parts;
    for (const auto& c : m_query.filters.value(path)) parts << condition(table, alias, c);
    const QString inner = innerExists(table, alias, path, nodes);
    if (!inner.isEmpty()) parts << inner;
    return parts.join(" AND ");
}

// Inner embeds drop the rows that have no matching related row.
QString SqlBuilder::innerExists(const Table& table, const QString& alias, const QString& path,
                                const QList<SelectNode>& nodes) {
    QStringList parts;
    for (const auto& node : nodes) {
        if (node.kind != SelectNode::Relation || !node.inner) continue;
        // The related table is joined again under a new alias, because a WHERE clause cannot see
        // the subqueries of the select list. The embed's filters are repeated here: with an inner
        // embed of items filtered to a quantity above 5, an order whose items all have 3 is
        // dropped. An inner embed deeper down applies through whereClause in the same way.
        const Relationship rel = resolve(table, node);
        const QString sub = childPath(path, node);
        m_paths.insert(sub);
        const QString a = newAlias();
        QString where = join(rel, alias, a);
        const QString extra = whereClause(*rel.target, a, sub, node.children);
        if (!extra.isEmpty()) where += " AND " + extra;
        parts << "EXISTS (SELECT 1 FROM " + qualified(rel.target->name) + " AS " + a + " WHERE " + where +
                     ')';
    }
    return parts.join(" AND ");
}

// A group is put in brackets, so its OR cannot mix with an AND around it and NOT covers all of it:
// a negated or of a and b gives NOT (a OR b). A leaf can carry a negation of its own besides the
// one on the condition.
QString SqlBuilder::condition(const Table& table, const QString& alias, const Condition& c) {
    QString sql;
    if (c.kind == Condition::Leaf) {
        sql = leaf(table, alias, c.filter);
    } else {
        QStringList parts;
        for (const auto& child : c.children) parts << condition(table, alias, child);
        sql = '(' + parts.join(c.kind == Condition::And ? " AND " : " OR ") + ')';
    }
    return c.negated ? "NOT " + sql : sql;
}

QString SqlBuilder::leaf(const Table& table, const QString& alias, const Filter& f) {
    const QString expr = columnExpr(table, alias, f.column);
    QString sql;
    // IS takes a keyword, which cannot be a bound parameter, so the words come from this fixed
    // list.
    if (f.op == "is") {
        static const QHash<QString, QString> is = {{"null", "IS NULL"},
                                                   {"not_null", "IS NOT NULL"},
                                                   {"true", "IS TRUE"},
                                                   {"false", "IS FALSE"},
                                                   {"unknown", "IS UNKNOWN"}};
        sql = expr + ' ' + is.value(f.value);
    } else if (f.op == "in") {
        // PostgreSQL rejects an empty IN list, so FALSE is written: no row matches, and when
        // negated every row does.
        if (f.list.isEmpty()) {
            sql = QStringLiteral("FALSE");
        } else {
            QStringList ps;
            for (const auto& v : f.list) ps << param(v.toUtf8());
            sql = expr + " IN (" + ps.join(", ") + ')';
        }
    } else if (kTextSearch.contains(f.op)) {
        sql = expr + " @@ " + kTextSearch.value(f.op) + '(' + param(f.value.toUtf8()) + ')';
    } else {
        QString value = f.value;
        // The star stands for the percent wildcard here, so ab* becomes ab%. The regular
        // expression operators keep it, since there it is a quantifier.
        if (f.op == "like" || f.op == "ilike") value.replace('*', '%');
        sql = expr + ' ' + kComparisons.value(f.op) + ' ' + param(value.toUtf8());
    }
    return f.negated ? "NOT (" + sql + ')' : sql;
}

// When the request says nothing about nulls, PostgreSQL's own rule holds: last when ascending,
// first when descending.
QString SqlBuilder::orderBy(const Table& table, const QString& alias, const QString& path) {
    const auto terms = m_query.order.value(path);
    if (terms.isEmpty()) return {};
    QStringList parts;
    for (const auto& t : terms) {
        QString p = columnExpr(table, alias, t.column) + (t.desc ? " DESC" : " ASC");
        if (t.nulls == OrderTerm::First) p += " NULLS FIRST";
        if (t.nulls == OrderTerm::Last) p += " NULLS LAST";
        parts << p;
    }
    return " ORDER BY " + parts.join(", ");
}

// For the top table the range passed in replaces both the limit and the offset of the query;
// embeds pass null and use their own. A limit of 0 is still written and gives no rows, while an
// offset of 0 is left out. Both are integers, so they go straight into the text.
QString SqlBuilder::paging(const QString& path, const ReadRange* top) {
    std::optional<qint64> limit =
        m_query.limit.contains(path) ? std::optional(m_query.limit.value(path)) : std::nullopt;
    qint64 offset = m_query.offset.value(path, 0);
    if (top) {
        limit = top->limit;
        offset = top->offset;
    }
    QString sql;
    if (limit) sql += QStringLiteral(" LIMIT %1").arg(*limit);
    if (offset > 0) sql += QStringLiteral(" OFFSET %1").arg(offset);
    return sql;
}

// Without this check, a filter or limit for a relation that was not embedded would have no effect
// and the client would not learn of it.
void SqlBuilder::checkPaths() const {
    auto check = [this](const auto& hash) {
        for (auto it = hash.constBegin(); it != hash.constEnd(); ++it)
            if (!m_paths.contains(it.key())) throw ApiError::notEmbedded(it.key());
    };
    check(m_query.filters);
    check(m_query.order);
    check(m_query.limit);
    check(m_query.offset);
}

Sql SqlBuilder::read(const Table& table, const ReadRange& range, bool count) {
    const QString a = newAlias();
    const QString from = qualified(table.name) + " AS " + a;
    const QString list = selectList(table, a, QString(), m_query.select);
    const QString where = whereClause(table, a, QString(), m_query.select);
    const QString whereSql = where.isEmpty() ? QString() : " WHERE " + where;
    checkPaths();
    // The total uses the same conditions but neither order nor paging: with 25 matching rows,
    // limit 10 and offset 20, the total is 25 and the row count 5.
    const QString total = count ? "(SELECT count(*) FROM " + from + whereSql + ')' : QStringLiteral("NULL");
    // The outer query only aggregates, so it returns one row even when nothing matches, with a
    // count of 0 and an empty array.
    const QString sql = "SELECT " + total +
                        ", count(\"pgrst_r\"), coalesce(json_agg(\"pgrst_r\"), '[]')::text, "
                        "NULL, NULL FROM (SELECT " +
                        list + " FROM " + from + whereSql + orderBy(table, a, QString()) +
                        paging(QString(), &range) + ") \"pgrst_r\"";
    return Sql{sql.toUtf8(), m_params, true};
}

// Puts the answer around a write whose changed rows are in pgrst_source. Without a representation
// it reports how many rows changed and an empty array; with one, it selects from those rows as a
// read would, and the count is that of the rows shown.
Sql SqlBuilder::wrapWrite(const QString& ctes, const Table& table, bool representation, bool insertedFlag) {
    const QString inserted =
        insertedFlag
            ? QStringLiteral("(SELECT coalesce(bool_or(\"pgrst_inserted\"), false) FROM \"pgrst_source\")")
            : QStringLiteral("NULL");
    QString sql = "WITH " + ctes + ' ';
    if (!representation) {
        checkPaths();
        sql += "SELECT NULL, (SELECT count(*) FROM \"pgrst_source\"), '[]', NULL, " + inserted;
        return Sql{sql.toUtf8(), m_params};
    }
    // All parts of one statement see the data as it was at its start, so embeds read from their
    // tables do not show this write; the changed rows are visible through pgrst_source alone.
    const QString a = newAlias();
    const QString list = selectList(table, a, QString(), m_query.select);
    // The filters of a write chose the rows to change; only inner embeds still narrow the answer.
    const QString inner = innerExists(table, a, QString(), m_query.select);
    checkPaths();
    sql +=
        "SELECT NULL, count(\"pgrst_r\"), coalesce(json_agg(\"pgrst_r\"), '[]')::text, "
        "NULL, " +
        inserted + " FROM (SELECT " + list + " FROM \"pgrst_source\" AS " + a +
        (inner.isEmpty() ? QString() : " WHERE " + inner) + ") \"pgrst_r\"";
    return Sql{sql.toUtf8(), m_params, true};
}

// Writes one INSERT for each group of rows that name the same columns, so a column a row leaves
// out takes its default and not NULL. The inserts run as parts of a single statement and their
// returned rows are then put together.
Sql SqlBuilder::insert(const Table& table, const QList<InsertGroup>& groups, OnConflict conflict,
                       const QStringList& conflictColumns, bool representation) {
    // xmax is 0 in a freshly inserted row and not in one that ON CONFLICT updated, which tells the
    // two apart.
    const QString returning =
        " RETURNING " + allColumns(table, "\"pgrst_t\"") + ", (\"pgrst_t\".xmax = 0) AS \"pgrst_inserted\"";
    QStringList ctes;
    QStringList sources;
    for (const auto& g : groups) {
        QStringList cols;
        for (const auto& c : g.columns) cols << quoteIdent(c);
        QString conflictSql;
        if (conflict != OnConflict::None) {
            QStringList target;
            for (const auto& c : conflictColumns) target << quoteIdent(c);
            conflictSql = " ON CONFLICT (" + target.join(", ") + ")";
            // A row skipped by DO NOTHING is not returned, so it is missing from both the count
            // and the answer.
            if (conflict == OnConflict::Ignore) {
                conflictSql += " DO NOTHING";
            } else {
                QStringList sets;
                // DO UPDATE needs at least one assignment. A group without columns therefore sets
                // the conflict columns to the values they already have.
                for (const auto& c : g.columns.isEmpty() ? conflictColumns : g.columns)
                    sets << quoteIdent(c) + " = EXCLUDED." + quoteIdent(c);
                conflictSql += " DO UPDATE SET " + sets.join(", ");
            }
        }
        // DEFAULT VALUES inserts exactly one row, so three empty objects need three inserts, while
        // a group with columns inserts all its rows at once.
        const int copies = g.columns.isEmpty() ? g.rowCount : 1;
        for (int i = 0; i < copies; ++i) {
            const QString name = QStringLiteral("\"pgrst_g%1\"").arg(ctes.size());
            QString body;
            if (g.columns.isEmpty()) {
                body = "DEFAULT VALUES";
            } else {
                // The table's own row type turns the JSON fields into column values, and only the
                // group's columns are taken from it.
                body = '(' + cols.join(", ") + ") SELECT " + cols.join(", ") +
                       " FROM json_populate_recordset(NULL::" + qualified(table.name) + ", " +
                       param(g.rowsJson) + "::json)";
            }
            ctes << name + " AS (INSERT INTO " + qualified(table.name) + " AS \"pgrst_t\" " + body +
                        conflictSql + returning + ')';
            sources << "SELECT * FROM " + name;
        }
    }
    // With no rows to insert, an empty source of the same shape keeps the rest of the statement
    // valid, and the answer is a count of 0.
    if (sources.isEmpty())
        sources << "SELECT " + allColumns(table, "\"pgrst_t\"") + ", false AS \"pgrst_inserted\" FROM " +
                       qualified(table.name) + " AS \"pgrst_t\" WHERE false";
    // UNION ALL keeps equal rows apart; the branches fit together because each returns the same
    // column list.
    ctes << "\"pgrst_source\" AS (" + sources.join(" UNION ALL ") + ')';
    return wrapWrite(ctes.join(", "), table, representation, true);
}

// Sets only the listed columns, of which there must be at least one, and takes their values from
// the JSON object through the table's row type. A JSON null therefore stores NULL, while an
// unlisted column keeps its value.
Sql SqlBuilder::update(const Table& table, const QStringList& columns, const QByteArray& rowJson,
                       bool representation) {
    const QString a = "\"pgrst_t\"";
    QStringList sets;
    for (const auto& c : columns) sets << quoteIdent(c) + " = \"pgrst_body\"." + quoteIdent(c);
    // The body is bound before the filters, so it is $1 and the filter values follow from $2; the
    // list order and the numbers agree because both come from param.
    const QString body = param(rowJson);
    const QString where = whereClause(table, a, QString(), {});
    const QString cte = "\"pgrst_source\" AS (UPDATE " + qualified(table.name) + " AS " + a + " SET " +
                        sets.join(", ") + " FROM json_populate_record(NULL::" + qualified(table.name) + ", " +
                        body + "::json) AS \"pgrst_body\"" +
                        (where.isEmpty() ? QString() : " WHERE " + where) + " RETURNING " +
                        allColumns(table, a) + ')';
    return wrapWrite(cte, table, representation, false);
}

// RETURNING hands back the rows as they were before the delete, which is how a representation can
// still show them.
Sql SqlBuilder::remove(const Table& table, bool representation) {
    const QString a = "\"pgrst_t\"";
    const QString where = whereClause(table, a, QString(), {});
    const QString cte = "\"pgrst_source\" AS (DELETE FROM " + qualified(table.name) + " AS " + a +
                        (where.isEmpty() ? QString() : " WHERE " + where) + " RETURNING " +
                        allColumns(table, a) + ')';
    return wrapWrite(cte, table, representation, false);
}

// Picks one of four statement shapes by what the function returns: nothing, one value, a set of
// values, or rows. Only the last goes through the select list, filters, order and paging that a
// table read uses.
Sql SqlBuilder::rpc(const RpcCall& call, const Table* resultTable, const ReadRange& range, bool count) {
    const Function& f = *call.function;
    QString args;
    QString from;
    // A function with one unnamed JSON argument receives the whole body as that argument, without
    // looking for names in it.
    if (f.singleUnnamedJson()) {
        args = param(call.argsJson) + "::" + f.args.first().type;
    } else if (!call.argNames.isEmpty()) {
        QStringList named;
        QStringList defs;
        // Goes through the declared arguments, so names and types come from the catalogue. An
        // argument the request leaves out is not passed and its default applies. With only a
        // given, f(a integer, b text) is called as "f"("a" := "pgrst_args"."a") over
        // json_to_record($1::json) AS "pgrst_args"("a" integer).
        for (const auto& arg : f.args) {
            if (!call.argNames.contains(arg.name)) continue;
            named << quoteIdent(arg.name) + " := \"pgrst_args\"." + quoteIdent(arg.name);
            defs << quoteIdent(arg.name) + ' ' + arg.type;
        }
        args = named.join(", ");
        from =
            "json_to_record(" + param(call.argsJson) + "::json) AS \"pgrst_args\"(" + defs.join(", ") + ')';
    }
    const QString callSql = qualified(f.name) + '(' + args + ')';
    const QString fromSql = from.isEmpty() ? QString() : " FROM " + from;

    // The call stands in a sixth column, after the five that are read, so that the function runs
    // although its result is not used.
    if (f.returnsVoid)
        return Sql{("SELECT NULL, 0, NULL, NULL, NULL, " + callSql + fromSql).toUtf8(), m_params};
    // json_to_record gives a single row, so the function is called once; a NULL result gives a
    // NULL body.
    if (f.returnsScalar && !f.returnsSet)
        return Sql{("SELECT NULL, 1, to_json(" + callSql + ")::text, NULL, NULL" + fromSql).toUtf8(),
                   m_params};

    // LATERAL is what lets the function in FROM refer to the columns of pgrst_args.
    const QString a = newAlias();
    const QString source =
        (from.isEmpty() ? QString() : from + " CROSS JOIN LATERAL ") + callSql + " AS " + a;
    // For a function that returns plain values the alias also names its single column, so json_agg
    // collects the bare values, as in [1, 2, 3], and not objects.
    if (f.returnsScalar) {
        const QString sql = "SELECT NULL, count(" + a + "), coalesce(json_agg(" + a +
                            "), '[]')::text, NULL, NULL FROM " + source;
        return Sql{sql.toUtf8(), m_params};
    }
    // Gives the result of a function that returns no known table the form of one, so the same
    // builders can be used. It is declared outside the if because resultTable points to it until
    // the statement is finished.
    Table synthetic;
    if (!resultTable) {
        synthetic.name = f.name;
        synthetic.columns = f.resultColumns;
        resultTable = &synthetic;
    }
    const QString list = selectList(*resultTable, a, QString(), m_query.select);
    const QString where = whereClause(*resultTable, a, QString(), m_query.select);
    const QString whereSql = where.isEmpty() ? QString() : " WHERE " + where;
    checkPaths();
    const QString total = count ? "(SELECT count(*) FROM " + source + whereSql + ')' : QStringLiteral("NULL");
    const QString sql = "SELECT " + total +
                        ", count(\"pgrst_r\"), coalesce(json_agg(\"pgrst_r\"), '[]')::text, "
                        "NULL, NULL FROM (SELECT " +
                        list + " FROM " + source + whereSql + orderBy(*resultTable, a, QString()) +
                        paging(QString(), &range) + ") \"pgrst_r\"";
    return Sql{sql.toUtf8(), m_params, true};
}

}  // namespace velkaro::backend
