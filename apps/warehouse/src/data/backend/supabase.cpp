/*
 * Sends requests to the backend and turns the answers into JSON or exceptions. A table query
 * enters run(), which builds the address and awaits send(); send() adds the key headers, goes
 * through the replaceable transport or the network, and then calls the listeners. A failed
 * connection travels as status 0 until decodeResponse() throws it as an error. runAll() repeats
 * run() by offset, while KeyPager repeats a query from the last key seen. The listener lists are
 * shared, so a pending request can still reach them after the client is destroyed.
 */
#include "data/backend/supabase.h"

#include <qcoronetworkreply.h>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace velkaro {

namespace {

Q_LOGGING_CATEGORY(lcBackend, "velkaro.backend")

const QByteArray kClientInfo = "velkaro-warehouse/1.0";

// Header names ignore case, so a caller's own "authorization" is found and send() adds no second
// one.
bool hasHeader(const QList<QPair<QByteArray, QByteArray>>& headers, const QByteArray& name) {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
}

// Gives an error field as text whatever its JSON type: a string without its quotes, the number 42
// as "42", objects and arrays as compact JSON, and null or a missing field as empty.
QString jsonText(const QJsonValue& v) {
    if (v.isNull() || v.isUndefined()) return {};
    if (v.isString()) return v.toString();
    if (v.isObject()) return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    if (v.isArray()) return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    return v.toVariant().toString();
}

// Any JSON text, scalars included (a function may return a bare number or string).
std::optional<QJsonValue> parseJson(const QByteArray& body) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error == QJsonParseError::NoError) {
        if (doc.isArray()) return QJsonValue(doc.array());
        return QJsonValue(doc.object());
    }
    // A bare scalar is read by wrapping it: 42 is parsed as [42] and its one element returned. The
    // size check turns away an empty body, which becomes [], and text such as 1,2, which becomes
    // two elements.
    const QJsonDocument wrapped = QJsonDocument::fromJson("[" + body + "]", &error);
    if (error.error == QJsonParseError::NoError && wrapped.array().size() == 1) return wrapped.array().at(0);
    return std::nullopt;
}

}  // namespace

QByteArray HttpRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

SupabaseClient::SupabaseClient(QUrl baseUrl, QString publicKey)
    : m_baseUrl(std::move(baseUrl)), m_publicKey(std::move(publicKey)) {}

SupabaseClient::~SupabaseClient() = default;

// Keeps a path in the base address and trims its trailing slashes: /api/ with /rest/v1 gives
// /api/rest/v1, without a double slash.
QUrl SupabaseClient::serviceUrl(const QString& path) const {
    QUrl url = m_baseUrl;
    QString base = url.path();
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    url.setPath(base + path);
    // Cleared because run() appends its own path and query to this address as text.
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

QUrl SupabaseClient::restUrl() const {
    return serviceUrl(QStringLiteral("/rest/v1"));
}
QUrl SupabaseClient::authUrl() const {
    return serviceUrl(QStringLiteral("/auth/v1"));
}
QUrl SupabaseClient::storageUrl() const {
    return serviceUrl(QStringLiteral("/storage/v1"));
}
QUrl SupabaseClient::functionsUrl() const {
    return serviceUrl(QStringLiteral("/functions/v1"));
}

QUrl SupabaseClient::realtimeUrl() const {
    QUrl url = serviceUrl(QStringLiteral("/realtime/v1"));
    url.setScheme(url.scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    return url;
}

void SupabaseClient::callAll(RefusalListeners& listeners) {
    // A listener may close its own or another subscription while being called.
    std::vector<quint64> ids;
    // Only ids are copied, and each is looked up again before its call, so a listener closed
    // during the round is skipped and one added during it waits for the next.
    for (const auto& [id, listener] : listeners.listeners) ids.push_back(id);
    for (quint64 id : ids)
        if (auto it = listeners.listeners.find(id); it != listeners.listeners.end()) {
            // Copied because a listener that closes its own subscription erases the map entry,
            // which would destroy the function while it runs.
            const std::function<void()> listener = it->second;
            listener();
        }
}

QCoro::Task<HttpResponse> SupabaseClient::send(HttpRequest request) {
    if (!hasHeader(request.headers, "apikey")) request.headers.prepend({"apikey", m_publicKey.toUtf8()});
    // True only if the session token is attached here. A caller's own Authorization header, or the
    // public key as bearer, leaves it false, so a 401 on such a request does not report a refused
    // session.
    bool withSession = false;
    if (!hasHeader(request.headers, "Authorization")) {
        // Read before the request is awaited, as the token may be set or cleared in the meantime.
        withSession = hasSessionToken();
        request.headers.append({"Authorization", "Bearer " + accessToken().toUtf8()});
    }
    if (!hasHeader(request.headers, "X-Client-Info")) request.headers.append({"X-Client-Info", kClientInfo});
    // Held by value: the answer may arrive after this client has gone.
    const std::shared_ptr<RefusalListeners> refusals = m_refusals;
    const std::shared_ptr<RefusalListeners> answers = m_answers;
    HttpResponse response;
    if (m_transport)
        response = co_await m_transport(std::move(request));
    else
        response = co_await sendOverNetwork(std::move(request));
    // A 401 is still an answer, so it calls both lists, this one first.
    if (response.status > 0) callAll(*answers);
    if (withSession && response.status == 401) callAll(*refusals);
    co_return response;
}

vx::Subscription SupabaseClient::onAnswered(std::function<void()> listener) {
    const quint64 id = ++m_answers->next;
    m_answers->listeners.emplace(id, std::move(listener));
    // The weak pointer lets a subscription be closed after the client is gone, when it does
    // nothing. Ids come from a rising counter, so closing an old subscription cannot remove a
    // newer listener.
    return vx::Subscription([weak = std::weak_ptr<RefusalListeners>(m_answers), id] {
        if (const auto answers = weak.lock()) answers->listeners.erase(id);
    });
}

vx::Subscription SupabaseClient::onSessionRefused(std::function<void()> listener) {
    const quint64 id = ++m_refusals->next;
    m_refusals->listeners.emplace(id, std::move(listener));
    return vx::Subscription([weak = std::weak_ptr<RefusalListeners>(m_refusals), id] {
        if (const auto refusals = weak.lock()) refusals->listeners.erase(id);
    });
}

QCoro::Task<HttpResponse> SupabaseClient::sendOverNetwork(HttpRequest request) {
    // Made on the first real request; a client with a transport set does not need one.
    if (!m_network) m_network = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest req(request.url);
    for (const auto& [name, value] : request.headers) req.setRawHeader(name, value);
    req.setTransferTimeout(kTimeoutMs);

    QNetworkReply* reply = request.method == "GET"
                               ? m_network->get(req)
                               : m_network->sendCustomRequest(req, request.method, request.body);
    // Releases the reply on every way out of the coroutine. deleteLater() is needed because the
    // code after co_await may run inside a signal of the reply, where deleting it directly is not
    // allowed.
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(
        reply, [](QNetworkReply* r) { r->deleteLater(); });
    co_await reply;

    HttpResponse response;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A status means the server answered. Qt also reports a 404 as an error, so the status is
    // tested first to keep the body with the server's explanation.
    if (status.isValid() && status.toInt() > 0) {
        response.status = status.toInt();
        response.body = reply->readAll();
        response.headers = reply->rawHeaderPairs();
    } else if (reply->error() == QNetworkReply::OperationCanceledError ||
               reply->error() == QNetworkReply::TimeoutError) {
        // Qt reports an expired transfer timeout as a cancelled operation, so both codes are read
        // as a timeout.
        response.networkError = QStringLiteral("timeout after %1 s").arg(kTimeoutMs / 1000);
    } else {
        // Qt may quote the address in its text; the address can carry query values, so it goes.
        QString text = reply->errorString();
        text.replace(request.url.toString(), QStringLiteral("<request>"));
        text.replace(QString::fromUtf8(request.url.toEncoded()), QStringLiteral("<request>"));
        response.networkError = text.isEmpty() ? QStringLiteral("connection failed") : text;
    }
    co_return response;
}

// The checks run from no answer, through error statuses, to an empty body and at last the JSON.
// Any status from 1 to 399 counts as success.
QJsonValue decodeResponse(const HttpResponse& response) {
    if (response.status == 0) throw BackendError::network(response.networkError);
    if (response.status >= 400) {
        const std::optional<QJsonValue> json = parseJson(response.body);
        if (json && json->isObject()) {
            const QJsonObject o = json->toObject();
            QString message = jsonText(o.value(QLatin1String("message")));
            if (message.isEmpty()) message = QStringLiteral("request failed");
            throw BackendError(response.status, jsonText(o.value(QLatin1String("code"))), message,
                               jsonText(o.value(QLatin1String("details"))),
                               jsonText(o.value(QLatin1String("hint"))));
        }
        // Reached when the error body is not a JSON object, such as an HTML page from a proxy; 500
        // bytes are enough for a message.
        QString text = QString::fromUtf8(response.body.left(500)).trimmed();
        if (text.isEmpty()) text = QStringLiteral("request failed");
        throw BackendError(response.status, QString(), text);
    }
    // A write that did not ask for its rows answers with an empty body, which is no error.
    if (response.body.trimmed().isEmpty()) return QJsonValue(QJsonValue::Null);
    const std::optional<QJsonValue> json = parseJson(response.body);
    if (!json) throw BackendError(response.status, QString(), QStringLiteral("the answer is not JSON"));
    return *json;
}

QCoro::Task<QJsonValue> SupabaseClient::run(PostgrestQuery query) {
    const postgrest::PreparedRequest prepared = query.prepare();
    QByteArray target = restUrl().toEncoded();
    target += '/';
    target += prepared.target;
    // The target is already percent-encoded and is parsed as such; encoding it again would turn
    // %26 into %2526.
    HttpRequest request{prepared.method, QUrl::fromEncoded(target, QUrl::StrictMode), prepared.headers,
                        prepared.body};
    const HttpResponse response = co_await send(std::move(request));
    QJsonValue value = decodeResponse(response);
    if (prepared.shape == postgrest::Shape::MaybeSingle) {
        // The answer is an array; at most one row is allowed, as the singular form would insist.
        if (value.isArray()) {
            const QJsonArray rows = value.toArray();
            if (rows.size() > 1)
                throw BackendError(
                    406, QStringLiteral("PGRST116"),
                    QStringLiteral("JSON object requested, multiple (or no) rows returned"),
                    QStringLiteral("Results contain %1 rows, application/vnd.pgrst.object+json "
                                   "requires 1 row")
                        .arg(rows.size()));
            value = rows.isEmpty() ? QJsonValue(QJsonValue::Null) : rows.at(0);
        }
    }
    co_return value;
}

// With a page size of 1000, offset 50 and limit 2500, the requests are 1000 rows from 50, 1000
// from 1050 and 500 from 2050. The client must live until the task ends, since each round uses it
// again.
QCoro::Task<QJsonArray> SupabaseClient::runAll(PostgrestQuery query) {
    QJsonArray all;
    const qint64 start = query.offsetValue().value_or(0);
    const std::optional<qint64> cap = query.limitValue();
    for (;;) {
        qint64 want = m_pageSize;
        if (cap) want = std::min<qint64>(want, *cap - all.size());
        // Reached when the limit is used up, or at once for a limit of 0.
        if (want <= 0) break;
        PostgrestQuery page = query;
        page.offset(start + all.size()).limit(want);
        const QJsonValue value = co_await run(page);
        const QJsonArray rows = value.toArray();
        for (const QJsonValue& row : rows) all.append(row);
        // A short page is taken as the end, so the page size must not exceed the server's row cap,
        // or the first capped page would stop the read. When the rows fill the last page exactly,
        // one more request finds nothing.
        if (rows.size() < want) break;
    }
    co_return all;
}

KeyPager::KeyPager(PostgrestQuery query, QString key, int pageSize)
    : m_query(std::move(query)), m_key(std::move(key)), m_pageSize(pageSize) {}

// With key id, last value 40 and size 20 it asks for id=gt.40, order=id.asc, limit=20. Await each
// call before the next, as m_last moves on only after the answer. If the request throws, m_last
// and m_done are unchanged and the next call asks for the same page.
QCoro::Task<std::optional<QJsonArray>> KeyPager::next() {
    if (m_done) co_return std::nullopt;
    // A copy, so the key filter of one page does not pile up on the next.
    PostgrestQuery page = m_query;
    if (!page.client()) throw std::logic_error("query without a backend client");
    const int size = m_pageSize > 0 ? m_pageSize : page.client()->pageSize();
    if (m_last) page.gt(m_key, m_last->toVariant());
    page.order(m_key).limit(size);
    const QJsonArray rows = (co_await page.execute()).toArray();
    // Set before the empty check, so that an empty page also ends the read for good.
    if (rows.size() < size) m_done = true;
    if (rows.isEmpty()) co_return std::nullopt;
    const QJsonValue last = rows.last().toObject().value(m_key);
    // The selected columns must include the key; without its value there is no place to continue
    // from.
    if (last.isNull() || last.isUndefined()) throw std::runtime_error("a page row without its key");
    m_last = last;
    co_return rows;
}

std::unique_ptr<SupabaseClient> createSupabaseClient(const AppConfig& config) {
    if (config.backendUrl.isEmpty() || config.backendKey.isEmpty())
        throw std::runtime_error("backend URL and public key are not configured");
    // Only http and https pass, which realtimeUrl() relies on when it maps https to wss and
    // everything else to ws.
    const QUrl& url = config.backendUrl;
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        throw std::runtime_error("the backend URL is not an http(s) address");
    qCDebug(lcBackend) << "backend client for" << url.host();
    return std::make_unique<SupabaseClient>(url, config.backendKey);
}

}  // namespace velkaro
