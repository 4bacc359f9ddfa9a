// Calls of database functions under /rest/v1/rpc/<name>.
#include "rest_service.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

namespace velkaro::backend {

namespace {

// Takes the keys by value because it sorts them, so the message does not depend on the order of
// the arguments.
ApiError noFunction(const QString& name, QStringList keys) {
    keys.sort();
    const QString sig = keys.isEmpty() ? QStringLiteral("public.%1 without parameters").arg(name)
                                       : QStringLiteral("public.%1(%2)").arg(name, keys.join(", "));
    const QString searched =
        keys.isEmpty() ? QStringLiteral("Searched for the function public.%1 without parameters").arg(name)
                       : QStringLiteral("Searched for the function public.%1 with parameters %2")
                             .arg(name, keys.join(", "));
    return ApiError{404,
                    "PGRST202",
                    QStringLiteral("Could not find the function %1 in the schema cache").arg(sig),
                    searched +
                        " or with a single unnamed json/jsonb parameter, but no matches were found in the "
                        "schema cache.",
                    std::nullopt,
                    {}};
}

// Tests both directions: each parameter without a default must be among the keys, and each key
// must name a parameter. For f(a, b default 1) the keys [a] and [a, b] pass, while [b] and [a, c]
// fail. A function with an unnamed parameter never passes; handleRpc looks for the single json
// kind separately.
bool accepts(const Function& f, const QStringList& keys) {
    QSet<QString> names;
    for (const auto& a : f.args) {
        if (a.name.isEmpty()) return false;
        names.insert(a.name);
        if (!a.hasDefault && !keys.contains(a.name)) return false;
    }
    for (const auto& k : keys)
        if (!names.contains(k)) return false;
    return true;
}

}  // namespace

// Picks one overload by the names of the arguments, runs it through execute() and shapes the
// answer by what the function returns. Errors thrown here are caught in handle().
HttpResponse RestService::handleRpc(const HttpRequest& req, const AuthContext& auth,
                                    const QList<QueryPair>& pairs, const QString& name) {
    const bool isGet = req.method == "GET" || req.method == "HEAD";
    if (!isGet && req.method != "POST")
        return errorResponse(
            ApiError{405,
                     "PGRST117",
                     QStringLiteral("Unsupported HTTP method: %1").arg(QString::fromLatin1(req.method)),
                     std::nullopt,
                     std::nullopt,
                     {}});

    QList<Function> candidates = m_schema->functions(name);
    if (candidates.isEmpty()) {
        // Read again only when the schema changed since it was read.
        m_schema = m_store.refreshIfChanged(m_db);
        candidates = m_schema->functions(name);
    }

    // Named arguments come from the body, or from the query string for GET.
    QSet<QString> argNames;
    // The overload is chosen only after the arguments are known, so the parser gets the parameter
    // names of all overloads together.
    for (const auto& f : candidates)
        for (const auto& a : f.args) argNames.insert(a.name);
    ApiQuery q = parseApiQuery(pairs, isGet ? argNames : QSet<QString>{});

    QJsonObject args;
    QByteArray argsJson;
    bool bodyIsObject = true;
    if (isGet) {
        for (const auto& a : q.rpcArgs) args.insert(a.key, a.value);
        argsJson = QJsonDocument(args).toJson(QJsonDocument::Compact);
    } else {
        QJsonParseError err;
        // A blank body counts as {}, so a POST without a body can call a function that needs no
        // arguments.
        const QJsonDocument doc =
            QJsonDocument::fromJson(req.body.trimmed().isEmpty() ? QByteArray("{}") : req.body, &err);
        if (err.error != QJsonParseError::NoError) throw ApiError::badJson("Empty or invalid json");
        // Valid JSON that is no object, such as [1,2], has no argument names; only a function with
        // a single unnamed json parameter can take it.
        bodyIsObject = doc.isObject();
        args = doc.object();
        // The body's own text is passed on, not the parsed document, so numbers are not rewritten
        // by Qt's JSON types.
        argsJson = req.body.trimmed().isEmpty() ? QByteArray("{}") : req.body;
    }
    const QStringList keys = bodyIsObject ? args.keys() : QStringList();

    // Holds pointers into candidates, and the call below keeps one of them, so candidates must not
    // change from here on.
    QList<const Function*> matches;
    for (const auto& f : candidates)
        if (bodyIsObject && accepts(f, keys)) matches.append(&f);
    // Tried only when no overload fits by name, so a match by name wins over the unnamed json
    // parameter.
    if (matches.isEmpty() && !isGet)
        for (const auto& f : candidates)
            if (f.singleUnnamedJson()) matches.append(&f);
    if (matches.isEmpty()) throw noFunction(name, keys);
    // With f(a) and f(a, b default 1), the key [a] fits both, and nothing here ranks one above the
    // other.
    if (matches.size() > 1)
        throw ApiError{
            300,
            "PGRST203",
            QStringLiteral(
                "Could not choose the best candidate function between several overloads of public.%1")
                .arg(name),
            std::nullopt,
            "Try renaming the parameters or the function itself in the database so function overloading can "
            "be resolved",
            {}};
    const Function& f = *matches.first();

    // For the unnamed json parameter the key list stays empty even if the body has keys: the whole
    // body is the one argument.
    RpcCall call{&f, argsJson, f.singleUnnamedJson() ? QStringList() : keys};
    const Table* resultTable = f.returnTable.isEmpty() ? nullptr : m_schema->table(f.returnTable);
    const ReadRange range = readRange(req, q);
    const Prefer prefer = parsePrefer(req);
    const bool single = wantsSingle(req);
    const bool rows = !f.returnsVoid && !f.returnsScalar;
    SqlBuilder builder(*m_schema, q);
    const Sql sql = builder.rpc(call, resultTable, range, prefer.count && f.returnsSet);
    // GET and HEAD run in a read-only transaction, so a function that writes fails there and has
    // to be called by POST. The row count is checked only for functions returning a set of rows.
    auto result =
        execute(auth, req, isGet, sql, [single, rows, &f](const Outcome& o) -> std::optional<ApiError> {
            if (rows && f.returnsSet) return singleCheck(o, single);
            return std::nullopt;
        });
    if (auto* e = std::get_if<ApiError>(&result)) return errorResponse(*e);
    const Outcome& o = std::get<Outcome>(result);

    if (f.returnsVoid) {
        HttpResponse r;
        r.status = 204;
        return r;
    }
    // A scalar is taken from body and a row from first; if that is empty, the answer is the JSON
    // text null.
    if (!f.returnsSet) {
        // One value or one row: answered bare, not in an array.
        HttpResponse r;
        r.contentType = "application/json; charset=utf-8";
        if (!isGet || req.method == "GET")
            r.body = f.returnsScalar ? (o.body.isEmpty() ? QByteArray("null") : o.body)
                                     : (o.first.isEmpty() ? QByteArray("null") : o.first);
        if (req.method == "HEAD") r.body.clear();
        return r;
    }
    return readResponse(req, o, range, single, prefer);
}

}  // namespace velkaro::backend
