/*
 * Builds one table request or remote function call step by step and turns it into a method,
 * target, headers and body. The chained methods only change the query's own state: parameters kept
 * as plain text, Prefer tokens, the body and the HTTP method. prepare() reads that state and does
 * the percent-encoding, so nothing is encoded before then. execute() and fetchAll() hand a copy of
 * the query to the client, which calls prepare() and sends the result. The order of calls matters
 * for select(), which asks for written rows only if the write was chosen before it.
 */
#include "data/backend/postgrest_query.h"

#include "data/backend/query_encoding.h"
#include "data/backend/supabase.h"

#include <QJsonDocument>

#include <stdexcept>

namespace velkaro {

using namespace postgrest;

namespace {

const QString kSchema = QStringLiteral("public");

// The operator is examined without its "not." prefix to choose how the value is written, but goes
// out with it. Column qty, op "not.in" and the values 1 and 2 give qty.not.in.("1","2").
QString conditionText(const Condition& c) {
    const QString op = c.op;
    const QString bareOp = op.startsWith(QLatin1String("not.")) ? op.mid(4) : op;
    QString value;
    if (bareOp == QLatin1String("in"))
        value = quotedList(c.value.toList());
    else if (bareOp == QLatin1String("is"))
        value = literalText(c.value);
    else
        value = quoteElement(c.value);
    return c.column + QLatin1Char('.') + op + QLatin1Char('.') + value;
}

}  // namespace

PostgrestQuery::PostgrestQuery(SupabaseClient* client, QString table)
    : m_client(client), m_table(std::move(table)) {}

// The "rpc/" prefix is stored in the table name, and prepare() relies on its length: it cuts off
// four characters before encoding the function name.
PostgrestQuery PostgrestQuery::rpc(SupabaseClient* client, const QString& function, const QJsonObject& args) {
    PostgrestQuery q(client, QStringLiteral("rpc/") + function);
    q.m_rpc = true;
    q.m_method = Method::Post;
    q.m_body = QJsonDocument(args).toJson(QJsonDocument::Compact);
    return q;
}

PostgrestQuery& PostgrestQuery::select(const QString& columns) {
    setParam(QStringLiteral("select"), compactSelect(columns.isEmpty() ? QStringLiteral("*") : columns));
    // A function call answers with its result anyway, so only table writes ask for their rows. The
    // test uses the method set so far: a select() placed before insert() adds no token.
    if (m_method != Method::Get && !m_rpc) addPrefer(QStringLiteral("return=representation"));
    return *this;
}

// An array is sent as a batch and anything else as one object. A value that is neither becomes {},
// because toObject() then returns an empty object.
PostgrestQuery& PostgrestQuery::insert(const QJsonValue& rows, InsertOptions options) {
    m_method = Method::Post;
    if (rows.isArray()) {
        // The server takes the columns from this list; a key missing from one row becomes NULL
        // (or the column default with missing=default) instead of failing the whole batch.
        QStringList columns;
        // Collects the union of the keys in order of first appearance. Rows with the keys qty, sku
        // and then name, sku give "qty","sku","name".
        for (const QJsonValue& row : rows.toArray())
            for (const QString& key : row.toObject().keys())
                if (!columns.contains(key)) columns.append(key);
        // Quoted so that a name with a comma in it stays one entry of the list.
        for (QString& c : columns) c = QLatin1Char('"') + c + QLatin1Char('"');
        setParam(QStringLiteral("columns"), columns.join(QLatin1Char(',')));
        m_body = QJsonDocument(rows.toArray()).toJson(QJsonDocument::Compact);
    } else {
        m_body = QJsonDocument(rows.toObject()).toJson(QJsonDocument::Compact);
    }
    if (!options.defaultToNull) addPrefer(QStringLiteral("missing=default"));
    return *this;
}

// An upsert is an insert plus a Prefer token saying what happens to rows that already exist: merge
// overwrites them, ignore leaves them as they are. insert() then sets the method and body.
PostgrestQuery& PostgrestQuery::upsert(const QJsonValue& rows, UpsertOptions options) {
    addPrefer(options.ignoreDuplicates ? QStringLiteral("resolution=ignore-duplicates")
                                       : QStringLiteral("resolution=merge-duplicates"));
    if (!options.onConflict.isEmpty()) setParam(QStringLiteral("on_conflict"), options.onConflict);
    return insert(rows, InsertOptions{options.defaultToNull});
}

// The values apply to the rows chosen by the filters on the same query; with no filter that is the
// whole table.
PostgrestQuery& PostgrestQuery::update(const QJsonObject& values) {
    m_method = Method::Patch;
    m_body = QJsonDocument(values).toJson(QJsonDocument::Compact);
    return *this;
}

PostgrestQuery& PostgrestQuery::remove() {
    m_method = Method::Delete;
    // Drops a body left by an earlier insert() or update() on this query.
    m_body.clear();
    return *this;
}

// Appends and never replaces, so two filters on one column both count: gte 5 and lt 10 give
// qty=gte.5&qty=lt.10, which the server joins with AND.
PostgrestQuery& PostgrestQuery::filter(const QString& column, const char* op, const QVariant& value) {
    // A simple filter takes the rest of the parameter literally: no quoting, only the encoder.
    m_params.append({column, QLatin1String(op) + QLatin1Char('.') + literalText(value)});
    return *this;
}

PostgrestQuery& PostgrestQuery::in(const QString& column, const QVariantList& values) {
    m_params.append({column, QStringLiteral("in.") + quotedList(values)});
    return *this;
}

PostgrestQuery& PostgrestQuery::is(const QString& column, const QVariant& value) {
    m_params.append({column, QStringLiteral("is.") + literalText(value)});
    return *this;
}

// The value is written as in the positive form: eq with 5 gives not.eq.5, and in with 1 and 2
// gives not.in.("1","2").
PostgrestQuery& PostgrestQuery::notFilter(const QString& column, const QString& op, const QVariant& value) {
    QString text;
    if (op == QLatin1String("in"))
        text = quotedList(value.toList());
    else
        text = literalText(value);
    m_params.append({column, QStringLiteral("not.") + op + QLatin1Char('.') + text});
    return *this;
}

// Each call adds a parameter of its own, so conditions within one call are alternatives while
// separate calls must all hold.
PostgrestQuery& PostgrestQuery::orWhere(const QList<Condition>& conditions, const QString& referencedTable) {
    QStringList parts;
    for (const Condition& c : conditions) parts.append(conditionText(c));
    m_params.append({paramKey(referencedTable, "or"),
                     QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')')});
    return *this;
}

// Repeated calls extend one parameter, and the earlier column sorts first: name ascending, then id
// descending gives name.asc,id.desc. Without nullsFirst the server's default place for nulls
// applies.
PostgrestQuery& PostgrestQuery::order(const QString& column, bool ascending, std::optional<bool> nullsFirst,
                                      const QString& referencedTable) {
    QString term = column + (ascending ? QStringLiteral(".asc") : QStringLiteral(".desc"));
    if (nullsFirst) term += *nullsFirst ? QStringLiteral(".nullsfirst") : QStringLiteral(".nullslast");
    const QString key = paramKey(referencedTable, "order");
    for (auto& p : m_params) {
        if (p.first == key) {
            p.second += QLatin1Char(',') + term;
            return *this;
        }
    }
    m_params.append({key, term});
    return *this;
}

// A second call replaces the first. SupabaseClient::runAll() depends on this when it sets the
// window of each page on a copy of the query.
PostgrestQuery& PostgrestQuery::limit(qint64 count, const QString& referencedTable) {
    setParam(paramKey(referencedTable, "limit"), QString::number(count));
    return *this;
}

PostgrestQuery& PostgrestQuery::offset(qint64 count, const QString& referencedTable) {
    setParam(paramKey(referencedTable, "offset"), QString::number(count));
    return *this;
}

PostgrestQuery& PostgrestQuery::range(qint64 from, qint64 to, const QString& referencedTable) {
    offset(from, referencedTable);
    // Both ends are included, hence the + 1: 20 to 29 becomes offset 20 and limit 10.
    return limit(to - from + 1, referencedTable);
}

PostgrestQuery& PostgrestQuery::single() {
    m_shape = Shape::Single;
    return *this;
}

// Adds no header of its own: the server still answers with an array, which SupabaseClient::run()
// unwraps.
PostgrestQuery& PostgrestQuery::maybeSingle() {
    m_shape = Shape::MaybeSingle;
    return *this;
}

// Matches only the top-level key. A limit on an embedded table is stored as, say, items.limit and
// is passed over, so paging follows the main rows alone.
std::optional<qint64> PostgrestQuery::limitValue() const {
    for (const auto& p : m_params)
        if (p.first == QLatin1String("limit")) return p.second.toLongLong();
    return std::nullopt;
}

std::optional<qint64> PostgrestQuery::offsetValue() const {
    for (const auto& p : m_params)
        if (p.first == QLatin1String("offset")) return p.second.toLongLong();
    return std::nullopt;
}

PreparedRequest PostgrestQuery::prepare() const {
    PreparedRequest r;
    switch (m_method) {
        case Method::Get:
            r.method = "GET";
            break;
        case Method::Post:
            r.method = "POST";
            break;
        case Method::Patch:
            r.method = "PATCH";
            break;
        case Method::Delete:
            r.method = "DELETE";
            break;
    }
    // The path is made of code-given names, but it is encoded all the same.
    r.target = encodeQueryComponent(m_rpc ? m_table.mid(4) : m_table);
    // Added after encoding, since the encoder would write the slash as %2F.
    if (m_rpc) r.target.prepend("rpc/");
    QByteArray query;
    for (const auto& [key, value] : m_params) {
        if (!query.isEmpty()) query.append('&');
        query.append(encodeQueryComponent(key));
        query.append('=');
        query.append(encodeQueryComponent(value));
    }
    if (!query.isEmpty()) r.target += '?' + query;

    if (m_shape == Shape::Single)
        r.headers.append(qMakePair(QByteArray("Accept"), QByteArray("application/vnd.pgrst.object+json")));
    // The server reads the schema from one header for reads and from another for writes. Function
    // calls go out as POST and take the second branch.
    if (m_method == Method::Get) {
        r.headers.append(qMakePair(QByteArray("Accept-Profile"), kSchema.toLatin1()));
    } else {
        r.headers.append(qMakePair(QByteArray("Content-Profile"), kSchema.toLatin1()));
        r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    }
    if (!m_prefer.isEmpty())
        r.headers.append(qMakePair(QByteArray("Prefer"), m_prefer.join(QStringLiteral(", ")).toLatin1()));
    r.body = m_body;
    r.shape = m_shape;
    return r;
}

// Not a coroutine itself, so a missing client throws at the call and not when the task is awaited.
// run() takes the query by value, so a chain built on a temporary may end while the request is
// pending.
QCoro::Task<QJsonValue> PostgrestQuery::execute() const {
    if (!m_client) throw std::logic_error("query without a backend client");
    return m_client->run(*this);
}

QCoro::Task<QJsonArray> PostgrestQuery::fetchAll() const {
    if (!m_client) throw std::logic_error("query without a backend client");
    return m_client->runAll(*this);
}

// For keys that may occur once: overwrites in place or appends. Filters bypass it because their
// keys may repeat.
void PostgrestQuery::setParam(const QString& key, const QString& value) {
    for (auto& p : m_params) {
        if (p.first == key) {
            p.second = value;
            return;
        }
    }
    m_params.append({key, value});
}

void PostgrestQuery::addPrefer(const QString& token) {
    if (!m_prefer.contains(token)) m_prefer.append(token);
}

// The table items and the name order give items.order; an empty table gives plain order.
QString PostgrestQuery::paramKey(const QString& referencedTable, const char* name) {
    return referencedTable.isEmpty() ? QLatin1String(name)
                                     : referencedTable + QLatin1Char('.') + QLatin1String(name);
}

}  // namespace velkaro
