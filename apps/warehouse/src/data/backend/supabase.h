#pragma once

#include "data/backend/backend_error.h"
#include "config/app_config.h"
#include "data/backend/postgrest_query.h"
#include "state/provider.h"

#include <qcorotask.h>
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

class QNetworkAccessManager;

namespace velkaro {

// One HTTP exchange as the backend client sees it; the seam tests replace to capture requests.
struct HttpRequest {
    QByteArray method;
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray& name) const;  // case-insensitive; empty when absent
};

struct HttpResponse {
    int status = 0;        // 0: no answer arrived
    QString networkError;  // why, when status is 0
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
};

// The backend client: the table interface (PostgREST) of the hosted backend, with the addresses of its
// other services. Every request carries the public key as `apikey`; the bearer is the session token
// once sign-in has set one, the public key before. Neither is ever logged.
//
// The composition root makes the one client of a run (createSupabaseClient) and provides it through
// supabaseClientProvider. Tests construct their own with their own base URL, and may replace the
// transport to see requests without a network.
class SupabaseClient {
public:
    using Transport = std::function<QCoro::Task<HttpResponse>(HttpRequest)>;

    static constexpr int kDefaultPageSize = 1000;  // the hosted backend's row cap per request
    static constexpr int kTimeoutMs = 30000;

    SupabaseClient(QUrl baseUrl, QString publicKey);
    ~SupabaseClient();
    SupabaseClient(const SupabaseClient&) = delete;
    SupabaseClient& operator=(const SupabaseClient&) = delete;

    PostgrestQuery from(const QString& table) { return PostgrestQuery(this, table); }
    PostgrestQuery rpc(const QString& function, const QJsonObject& args = {}) {
        return PostgrestQuery::rpc(this, function, args);
    }

    void setSessionToken(const QString& token) { m_sessionToken = token; }
    void clearSessionToken() { m_sessionToken.clear(); }
    bool hasSessionToken() const { return !m_sessionToken.isEmpty(); }
    // The realtime join sends this as its access token.
    const QString& accessToken() const { return m_sessionToken.isEmpty() ? m_publicKey : m_sessionToken; }
    const QString& publicKey() const { return m_publicKey; }

    QUrl baseUrl() const { return m_baseUrl; }
    QUrl restUrl() const;       // <base>/rest/v1
    QUrl realtimeUrl() const;   // <base with ws/wss>/realtime/v1
    QUrl authUrl() const;       // <base>/auth/v1
    QUrl storageUrl() const;    // <base>/storage/v1
    QUrl functionsUrl() const;  // <base>/functions/v1

    void setTransport(Transport transport) { m_transport = std::move(transport); }
    void setPageSize(int rows) { m_pageSize = rows > 0 ? rows : kDefaultPageSize; }
    int pageSize() const { return m_pageSize; }

    // Runs a table query: see PostgrestQuery::execute / fetchAll.
    QCoro::Task<QJsonValue> run(PostgrestQuery query);
    QCoro::Task<QJsonArray> runAll(PostgrestQuery query);

    // Sends one request of any backend service with the keys added. Never throws; a missing answer
    // comes back as status 0. Storage and other services build on it.
    QCoro::Task<HttpResponse> send(HttpRequest request);

    // Called (on this thread, after the request) when a request that carried the session token is
    // refused as unauthorized (401): the backend no longer accepts that session. Sign-in requests,
    // which go without a session token, never call it. Closing the subscription stops the calls.
    vx::Subscription onSessionRefused(std::function<void()> listener);
    // Called (on this thread, after the request) whenever the backend answered a request at all, with
    // any status: it is reachable. The write queue goes out again at once on it.
    vx::Subscription onAnswered(std::function<void()> listener);

private:
    struct RefusalListeners {
        quint64 next = 0;
        std::map<quint64, std::function<void()>> listeners;
    };

    QCoro::Task<HttpResponse> sendOverNetwork(HttpRequest request);
    static void callAll(RefusalListeners& listeners);
    QUrl serviceUrl(const QString& path) const;

    QUrl m_baseUrl;
    QString m_publicKey;
    QString m_sessionToken;
    int m_pageSize = kDefaultPageSize;
    Transport m_transport;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::shared_ptr<RefusalListeners> m_refusals = std::make_shared<RefusalListeners>();
    std::shared_ptr<RefusalListeners> m_answers = std::make_shared<RefusalListeners>();
};

// A whole-table read page by page in key order, each page the rows after the last key seen (never
// by offset, so a row inserted or removed meanwhile neither shifts a page nor repeats one, and each
// page costs the same). The query carries its filters and no order; the key column must be unique.
//
//   KeyPager pages(client.from("products").select().eq("company_id", id));
//   while (std::optional<QJsonArray> page = co_await pages.next()) { ... }
class KeyPager {
public:
    explicit KeyPager(PostgrestQuery query, QString key = QStringLiteral("id"), int pageSize = 0);
    // The next page, or none once the rows are exhausted. Throws BackendError.
    QCoro::Task<std::optional<QJsonArray>> next();

private:
    PostgrestQuery m_query;
    QString m_key;
    int m_pageSize;
    std::optional<QJsonValue> m_last;
    bool m_done = false;
};

// Throws BackendError from an answer that is an error (or no answer); returns the decoded JSON
// otherwise (null for an empty body).
QJsonValue decodeResponse(const HttpResponse& response);

// A backend client for the configured address and key.
// Throws std::runtime_error with the reason when it cannot be made.
std::unique_ptr<SupabaseClient> createSupabaseClient(const AppConfig& config);

// Repositories take the client from here; the composition root provides it, tests their own.
inline const vx::Provider<SupabaseClient*> supabaseClientProvider{"supabaseClient", [](vx::Ref&) -> SupabaseClient* {
    throw std::runtime_error("the backend client is made at start-up and given to the root scope");
}};

}  // namespace velkaro
