/*
 * Answers requests on tables by turning them into SQL that runs in one transaction per request.
 * handle() authenticates and picks the handler; the handler checks the input against the cached
 * schema, lets SqlBuilder write the statement and gives it to execute(). The resulting Outcome
 * becomes a response in readResponse or writeResponse. Refusals take two ways, thrown as ApiError
 * up to handle() or returned in the variant of execute(), and both end in errorResponse. The
 * handlers share m_schema, which findTable may replace with a newer one before the statement is
 * built.
 */
#include "rest_service.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSet>

Q_LOGGING_CATEGORY(lcRest, "velkaro.backend.rest")

namespace velkaro::backend {

namespace {

constexpr auto kJson = "application/json; charset=utf-8";
constexpr auto kObject = "application/vnd.pgrst.object+json; charset=utf-8";

// A lost connection is handled first, as a 503 of its own; other failures keep the database's
// SQLSTATE as the error code, and the HTTP status is derived from it and from whether the caller
// is anonymous.
ApiError fromPg(const PgResult& r, bool anonymous) {
    if (r.connectionLost())
        return ApiError{503,         "PGRST001",   "Database client error. Retrying the connection.",
                        r.message(), std::nullopt, {}};
    return ApiError{httpStatusForSqlState(r.sqlState(), anonymous),
                    QString::fromLatin1(r.sqlState()),
                    r.message(),
                    r.detail(),
                    r.hint(),
                    {}};
}

ApiError unsupportedMethod(const QByteArray& method) {
    return ApiError{405,
                    "PGRST117",
                    QStringLiteral("Unsupported HTTP method: %1").arg(QString::fromLatin1(method)),
                    std::nullopt,
                    std::nullopt,
                    {}};
}

QJsonDocument parseBody(const QByteArray& body) {
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(body.isEmpty() ? QByteArray("{}") : body, &err);
    if (err.error != QJsonParseError::NoError) throw ApiError::badJson("Empty or invalid json");
    return doc;
}

// Sorted, so that two rows with the same keys give equal lists and can be compared as a whole in
// insert().
QStringList sortedKeys(const QJsonObject& o) {
    QStringList keys = o.keys();
    keys.sort();
    return keys;
}

}  // namespace

HttpResponse errorResponse(const ApiError& error) {
    HttpResponse r;
    r.status = error.status;
    r.contentType = kJson;
    r.body = QJsonDocument(error.toJson()).toJson(QJsonDocument::Compact);
    // Gateway errors and errors without a code go out without this header.
    if (!error.gateway && !error.code.isEmpty())
        r.headers.append({"Proxy-Status", "PostgREST; error=" + error.code.toUtf8()});
    r.headers.append(error.headers);
    return r;
}

QByteArray contentRange(qint64 lower, qint64 upper, std::optional<qint64> total) {
    const bool totalNotZero = !total || *total != 0;
    const QByteArray range = totalNotZero && lower <= upper
                                 ? QByteArray::number(lower) + '-' + QByteArray::number(upper)
                                 : QByteArray("*");
    return range + '/' + (total ? QByteArray::number(*total) : QByteArray("*"));
}

RestService::RestService(PgConnection& db, SchemaStore& schema, const ServerConfig& config)
    : m_db(db), m_store(schema), m_schema(schema.current()), m_config(config) {
    // execute() passes this clock's reading on as time already spent, so it counts from
    // construction. An object kept for several requests would charge the later ones with the time
    // of the earlier ones.
    m_started.start();
}

// The one place where the ApiErrors thrown by the handlers are caught; other exceptions pass
// through.
HttpResponse RestService::handle(const HttpRequest& req) {
    try {
        const QList<QueryPair> pairs = parseQueryString(req.rawQuery);
        QByteArray apikeyFromQuery;
        // Without a break, the last apikey wins if the query repeats it.
        for (const auto& p : pairs)
            if (p.key == "apikey") apikeyFromQuery = p.value.toUtf8();
        auto auth = authenticate(req.headers, apikeyFromQuery, m_config, QDateTime::currentSecsSinceEpoch());
        if (auto* e = std::get_if<ApiError>(&auth)) return errorResponse(*e);
        const AuthContext& ctx = std::get<AuthContext>(auth);

        // Reads name their schema in accept-profile, other methods in content-profile; a missing
        // header means public.
        const QByteArray profile = req.headers.value(
            req.method == "GET" || req.method == "HEAD" ? "accept-profile" : "content-profile");
        if (!profile.isEmpty() && profile != "public")
            return errorResponse(ApiError{406,
                                          "PGRST106",
                                          "Invalid schema: " + QString::fromUtf8(profile),
                                          std::nullopt,
                                          "Only the following schemas are exposed: public",
                                          {}});

        // For "rpc/add" the name passed on is "add". Any other path is taken as a table name.
        if (req.path.startsWith("rpc/")) return handleRpc(req, ctx, pairs, req.path.mid(4));
        return handleTable(req, ctx, pairs);
    } catch (const ApiError& e) {
        return errorResponse(e);
    }
}

// The pointer belongs to the schema that m_schema holds when this returns. A refresh replaces that
// schema, so pointers taken before a call must not be used after it. The result can still be null.
const Table* RestService::findTable(const QString& name) {
    if (const Table* t = m_schema->table(name)) return t;
    // Read again only when the schema changed since it was read (the change may not have been
    // announced yet); an unknown name by itself is answered from the cache.
    m_schema = m_store.refreshIfChanged(m_db);
    return m_schema->table(name);
}

// Collects the preferences it knows; others are skipped and stay out of applied, which the
// responses echo as Preference-Applied. The text after "return=" and "resolution=" is kept as it
// stands, and the handlers compare it with the values they act on. The three count modes set the
// same flag, so they are treated alike.
RestService::Prefer RestService::parsePrefer(const HttpRequest& req) {
    Prefer p;
    for (const QByteArray& raw : req.headers.value("prefer").split(',')) {
        const QString token = QString::fromUtf8(raw.trimmed());
        if (token.startsWith("return="))
            p.returnMode = token.mid(7);
        else if (token.startsWith("resolution="))
            p.resolution = token.mid(11);
        else if (token == "missing=default")
            p.missingDefault = true;
        else if (token == "count=exact" || token == "count=planned" || token == "count=estimated")
            p.count = true;
        else
            continue;
        p.applied << token;
    }
    return p;
}

bool RestService::wantsSingle(const HttpRequest& req) {
    return req.headers.value("accept").contains("application/vnd.pgrst.object+json");
}

// Wants exactly one row: both 0 and 2 rows give 406. It runs inside execute() before the COMMIT,
// so a write that touches the wrong number of rows is undone.
std::optional<ApiError> RestService::singleCheck(const Outcome& o, bool single) {
    if (!single || o.rows == 1) return std::nullopt;
    return ApiError{406,
                    "PGRST116",
                    "Cannot coerce the result to a single JSON object",
                    QStringLiteral("The result contains %1 rows").arg(o.rows),
                    std::nullopt,
                    {}};
}

// Runs one statement between beginRequest and COMMIT. The statement must return its columns in a
// fixed order: total count, row count, rows as JSON, first row, and the inserted flag. On an error
// the transaction is closed before returning, so the connection is ready for the next request.
std::variant<RestService::Outcome, ApiError> RestService::execute(const AuthContext& auth,
                                                                  const HttpRequest& req, bool readOnly,
                                                                  const Sql& sql, const Check& check) {
    PgResult r = beginRequest(m_db, *m_schema, auth, readOnly, req.method, req.path, m_started.elapsed(),
                              req.clientAddress);
    // No ROLLBACK is needed here because beginRequest has already done it. A connection lost at
    // this stage gets PGRST000; one lost later gets PGRST001 from fromPg.
    if (!r.ok()) {
        ApiError e = fromPg(r, auth.anonymous());
        if (r.connectionLost())
            e = ApiError{503,         "PGRST000",   "Could not connect with the database",
                         r.message(), std::nullopt, {}};
        return e;
    }
    auto rollback = [this](const ApiError& e) -> std::variant<Outcome, ApiError> {
        m_db.exec("ROLLBACK");
        return e;
    };
    r = m_db.exec(sql.text, sql.params);
    // PostgreSQL refuses further statements in a failed transaction until it is rolled back, so
    // the connection could not serve anything else without this.
    if (!r.ok()) {
        qCDebug(lcRest) << "statement failed:" << r.sqlState() << r.message();
        return rollback(fromPg(r, auth.anonymous()));
    }
    Outcome o;
    if (r.rows() > 0) {
        // A null count means that none was asked for; total then stays unset, which is different
        // from 0.
        if (!r.isNull(0, 0)) o.total = r.value(0, 0).toLongLong();
        o.rows = r.value(0, 1).toLongLong();
        o.body = r.isNull(0, 2) ? QByteArray() : r.value(0, 2);
        o.first = r.isNull(0, 3) ? QByteArray() : r.value(0, 3);
        // Here the first row is cut out of the array: [{"id":1}] becomes {"id":1}. This holds only
        // for exactly one row; with two, removing the brackets would leave {..},{..}, which is not
        // JSON.
        if (sql.firstFromRows && o.rows == 1 && o.body.size() >= 2 && o.body.startsWith('[') &&
            o.body.endsWith(']'))
            o.first = o.body.sliced(1, o.body.size() - 2);
        o.inserted = r.value(0, 4) == "t";
    }
    // Has to come before the COMMIT, as afterwards a refused write could no longer be undone.
    if (check) {
        if (auto e = check(o)) return rollback(*e);
    }
    // COMMIT itself can fail, for example on a deferred constraint, so success is reported only
    // after it.
    r = m_db.exec("COMMIT");
    if (!r.ok()) return rollback(fromPg(r, auth.anonymous()));
    return o;
}

// Merges the limit and offset of the query with the Range header, which counts only for GET. The
// header can lower the limit but not raise it, and an offset in the query wins over the header's
// start. "Range: 10-19" with limit=5 gives size 10, limit 5 and offset 10. A header of another
// form is ignored.
ReadRange RestService::readRange(const HttpRequest& req, const ApiQuery& q) const {
    ReadRange range;
    if (q.limit.contains(QString())) range.limit = q.limit.value(QString());
    range.offset = q.offset.value(QString(), 0);
    const QByteArray header = req.headers.value("range");
    if (req.method != "GET" || header.isEmpty()) return range;
    static const QRegularExpression re(QStringLiteral("^(\\d+)-(\\d*)$"));
    const auto m = re.match(QString::fromLatin1(header.trimmed()));
    if (!m.hasMatch()) return range;
    const qint64 from = m.captured(1).toLongLong();
    // An open range such as "10-" moves only the offset and leaves the limit alone.
    if (!m.captured(2).isEmpty()) {
        const qint64 to = m.captured(2).toLongLong();
        if (to < from)
            throw ApiError{416,          "PGRST103",   "Requested range not satisfiable",
                           std::nullopt, std::nullopt, {}};
        const qint64 size = to - from + 1;
        range.limit = range.limit ? std::min(*range.limit, size) : size;
    }
    if (!q.offset.contains(QString())) range.offset = from;
    return range;
}

HttpResponse RestService::readResponse(const HttpRequest& req, const Outcome& o, const ReadRange& range,
                                       bool single, const Prefer& prefer) const {
    HttpResponse resp;
    const qint64 lower = range.offset;
    // With offset 20 and 5 rows this is 24. With no rows it is lower - 1, which contentRange shows
    // as "*".
    const qint64 upper = lower + o.rows - 1;
    // Possible only when a count was asked for. An offset equal to the total is still answered, as
    // an empty page: 25 of 25 passes, 26 does not.
    if (o.total && lower > *o.total) {
        return errorResponse(
            ApiError{416,
                     "PGRST103",
                     "Requested range not satisfiable",
                     QStringLiteral("An offset of %1 was requested, but there are only %2 rows.")
                         .arg(lower)
                         .arg(*o.total),
                     std::nullopt,
                     {}});
    }
    // 10 rows out of 25 give 206. Without a count the answer is 200, even if the page was cut
    // short by a limit.
    resp.status = o.total && o.rows < *o.total ? 206 : 200;
    resp.headers.append({"Content-Range", contentRange(lower, upper, o.total)});
    if (!prefer.applied.isEmpty())
        resp.headers.append({"Preference-Applied", prefer.applied.join(", ").toUtf8()});
    resp.contentType = single ? kObject : kJson;
    if (req.method != "HEAD") resp.body = single ? o.first : o.body;
    return resp;
}

// The range comes ready-made because the callers differ: update() shows the rows as a range, while
// insert() and remove() show only the count.
HttpResponse RestService::writeResponse(const HttpRequest& req, const Outcome& o, int status,
                                        bool representation, bool single, const QByteArray& range,
                                        const Prefer& prefer) const {
    HttpResponse resp;
    resp.headers.append({"Content-Range", range});
    if (!prefer.applied.isEmpty())
        resp.headers.append({"Preference-Applied", prefer.applied.join(", ").toUtf8()});
    // An insert that only merged into existing rows arrives with 200 as well, so it too becomes
    // 204.
    if (!representation) {
        // Updates and deletes answer 204 without a body; inserts keep 201.
        resp.status = status == 200 ? 204 : status;
        return resp;
    }
    resp.status = status;
    resp.contentType = single ? kObject : kJson;
    if (req.method != "HEAD") resp.body = single ? o.first : o.body;
    return resp;
}

// The table is looked up before the method is examined, so an unknown table is reported even for
// an unsupported method. A slash in the name is refused without a schema refresh.
HttpResponse RestService::handleTable(const HttpRequest& req, const AuthContext& auth,
                                      const QList<QueryPair>& pairs) {
    const QString name = req.path;
    if (name.isEmpty() || name.contains('/')) throw ApiError::noTable(name);
    const Table* table = findTable(name);
    if (!table) throw ApiError::noTable(name);
    const ApiQuery q = parseApiQuery(pairs);
    const Prefer prefer = parsePrefer(req);
    if (req.method == "GET" || req.method == "HEAD") return read(req, auth, *table, q, prefer);
    if (req.method == "POST") return insert(req, auth, *table, q, prefer);
    if (req.method == "PATCH") return update(req, auth, *table, q, prefer);
    if (req.method == "DELETE") return remove(req, auth, *table, q, prefer);
    throw unsupportedMethod(req.method);
}

HttpResponse RestService::read(const HttpRequest& req, const AuthContext& auth, const Table& table,
                               const ApiQuery& q, const Prefer& prefer) {
    // Throws 416 for a reversed range, before any transaction is opened.
    const ReadRange range = readRange(req, q);
    SqlBuilder builder(*m_schema, q);
    const Sql sql = builder.read(table, range, prefer.count);
    const bool single = wantsSingle(req);
    auto result =
        execute(auth, req, true, sql, [single](const Outcome& o) { return singleCheck(o, single); });
    if (auto* e = std::get_if<ApiError>(&result)) return errorResponse(*e);
    return readResponse(req, std::get<Outcome>(result), range, single, prefer);
}

// Brings the body into groups of rows that share a column list, then has them inserted by one
// statement. An object counts as an array of one row. All checks on columns and conflicts are done
// before the database is asked.
HttpResponse RestService::insert(const HttpRequest& req, const AuthContext& auth, const Table& table,
                                 const ApiQuery& q, const Prefer& prefer) {
    const QJsonDocument doc = parseBody(req.body);
    QJsonArray rows;
    if (doc.isObject())
        rows.append(doc.object());
    else if (doc.isArray())
        rows = doc.array();
    else
        throw ApiError::badJson("Empty or invalid json");
    for (const auto& r : rows)
        if (!r.isObject()) throw ApiError::badJson("Empty or invalid json");

    QStringList columns;
    // A column list in the query settles the columns, and rows may then differ in their keys.
    // Without one, the first row sets the list and the others must have the same keys.
    if (q.columns) {
        columns = *q.columns;
    } else if (!rows.isEmpty()) {
        columns = sortedKeys(rows.first().toObject());
        for (const auto& r : rows)
            if (sortedKeys(r.toObject()) != columns) throw ApiError::badJson("All object keys must match");
    }
    for (const auto& c : columns)
        if (!table.column(c)) throw ApiError::noColumn(table.name, c);

    QList<InsertGroup> groups;
    // With columns a and b, the rows {a}, {a,b}, {a} give two groups: [a] with two rows and [a,b]
    // with one. Rows can differ like this only when the query named the columns; otherwise the
    // check above leaves a single group.
    if (prefer.missingDefault) {
        // Rows that lack a column get its default: group rows by the columns they carry.
        QHash<QStringList, int> index;
        QList<QJsonArray> members;
        for (const auto& r : rows) {
            QStringList present;
            const QJsonObject o = r.toObject();
            for (const auto& c : columns)
                if (o.contains(c)) present << c;
            // groups and members grow together, so the number stored in index is valid for both.
            if (!index.contains(present)) {
                index.insert(present, groups.size());
                groups.append(InsertGroup{present, QByteArray(), 0});
                members.append(QJsonArray());
            }
            members[index.value(present)].append(o);
        }
        for (int i = 0; i < groups.size(); ++i) {
            groups[i].rowsJson = QJsonDocument(members[i]).toJson(QJsonDocument::Compact);
            groups[i].rowCount = int(members[i].size());
        }
    } else if (!rows.isEmpty()) {
        const QByteArray trimmed = req.body.trimmed();
        // The builder expects an array, so a single object is wrapped: {"a":1} becomes [{"a":1}].
        // An empty array adds no group at all.
        groups.append(InsertGroup{columns, doc.isObject() ? '[' + trimmed + ']' : trimmed, int(rows.size())});
    }

    OnConflict conflict = OnConflict::None;
    if (prefer.resolution == "merge-duplicates") conflict = OnConflict::Merge;
    if (prefer.resolution == "ignore-duplicates") conflict = OnConflict::Ignore;
    // Without on_conflict columns in the query the primary key decides what counts as a duplicate.
    // A table without one can still take plain inserts, but not a merge or ignore.
    QStringList conflictColumns = q.onConflict.isEmpty() ? table.primaryKey : q.onConflict;
    for (const auto& c : conflictColumns)
        if (!table.column(c)) throw ApiError::missingColumn(table.name, c);
    if (conflict != OnConflict::None && conflictColumns.isEmpty())
        throw ApiError::parse(
            QStringLiteral("'%1' has no primary key to resolve conflicts on").arg(table.name));

    const bool representation = prefer.returnMode == "representation";
    // The single-object form counts only if rows are sent back; otherwise an insert of two rows
    // without a returned body would be refused by singleCheck.
    const bool single = wantsSingle(req) && representation;
    SqlBuilder builder(*m_schema, q);
    const Sql sql = builder.insert(table, groups, conflict, conflictColumns, representation);
    auto result =
        execute(auth, req, false, sql, [single](const Outcome& o) { return singleCheck(o, single); });
    if (auto* e = std::get_if<ApiError>(&result)) return errorResponse(*e);
    const Outcome& o = std::get<Outcome>(result);
    // 200 means that a merge touched rows but created none. One new row among them is enough for
    // 201, and so is an ignored duplicate that leaves 0 rows.
    const int status = conflict == OnConflict::Merge && !o.inserted && o.rows > 0 ? 200 : 201;
    const qint64 affected = representation ? o.rows : o.rows;
    return writeResponse(req, o, status, representation, single,
                         contentRange(1, 0, prefer.count ? std::optional(affected) : std::nullopt), prefer);
}

HttpResponse RestService::update(const HttpRequest& req, const AuthContext& auth, const Table& table,
                                 const ApiQuery& q, const Prefer& prefer) {
    const QJsonDocument doc = parseBody(req.body);
    if (!doc.isObject()) throw ApiError::badJson("Empty or invalid json");
    // Columns named in the query limit what is set; by default every key of the body is. Each must
    // exist in the table, or the request ends before any SQL is built.
    QStringList columns = q.columns ? *q.columns : sortedKeys(doc.object());
    for (const auto& c : columns)
        if (!table.column(c)) throw ApiError::noColumn(table.name, c);
    const bool representation = prefer.returnMode == "representation";
    const bool single = wantsSingle(req) && representation;
    if (columns.isEmpty()) {
        // Nothing to set: nothing changes.
        HttpResponse r;
        r.status = representation ? 200 : 204;
        r.headers.append({QByteArray("Content-Range"), QByteArray("*/*")});
        if (representation) {
            r.contentType = kJson;
            r.body = "[]";
        }
        return r;
    }
    SqlBuilder builder(*m_schema, q);
    const Sql sql = builder.update(table, columns, req.body, representation);
    auto result =
        execute(auth, req, false, sql, [single](const Outcome& o) { return singleCheck(o, single); });
    if (auto* e = std::get_if<ApiError>(&result)) return errorResponse(*e);
    const Outcome& o = std::get<Outcome>(result);
    return writeResponse(req, o, 200, representation, single,
                         contentRange(0, o.rows - 1, prefer.count ? std::optional(o.rows) : std::nullopt),
                         prefer);
}

// Needs no body: which rows go is decided by the query that the builder holds. As for the other
// writes, a single object is demanded only together with return=representation, and a mismatch
// rolls the delete back.
HttpResponse RestService::remove(const HttpRequest& req, const AuthContext& auth, const Table& table,
                                 const ApiQuery& q, const Prefer& prefer) {
    const bool representation = prefer.returnMode == "representation";
    const bool single = wantsSingle(req) && representation;
    SqlBuilder builder(*m_schema, q);
    const Sql sql = builder.remove(table, representation);
    auto result =
        execute(auth, req, false, sql, [single](const Outcome& o) { return singleCheck(o, single); });
    if (auto* e = std::get_if<ApiError>(&result)) return errorResponse(*e);
    const Outcome& o = std::get<Outcome>(result);
    return writeResponse(req, o, 200, representation, single,
                         contentRange(1, 0, prefer.count ? std::optional(o.rows) : std::nullopt), prefer);
}

}  // namespace velkaro::backend
