#include "demo_backend.h"

#include "demo_data.h"

#include <qcorotimer.h>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>

namespace velkaro::screens {

namespace {

HttpResponse answer(const QJsonValue& body) {
    HttpResponse response;
    response.status = 200;
    response.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    if (body.isBool())
        response.body = body.toBool() ? "true" : "false";
    else if (body.isNull())
        response.body = "null";
    else
        response.body = QJsonDocument::fromVariant(body.toVariant()).toJson(QJsonDocument::Compact);
    return response;
}

HttpResponse offline() {
    HttpResponse response;
    response.networkError = QStringLiteral("offline demo");
    return response;
}

QCoro::Task<HttpResponse> respond(HttpRequest request, DemoBackendOptions options) {
    const QString path = request.url.path();
    const bool read = request.method == "GET" || request.method == "HEAD";
    if (path.endsWith(QLatin1String("/rpc/sign_in_owner")) ||
        path.endsWith(QLatin1String("/rpc/sign_in_employee"))) {
        if (options.signInHangs) {
            co_await QCoro::sleepFor(std::chrono::minutes(2));
        }
        co_return answer(QJsonValue::Null);  // wrong login or password
    }
    if (path.endsWith(QLatin1String("/rpc/is_login_taken"))) co_return answer(false);
    if (path.endsWith(QLatin1String("/rpc/role_has_pin"))) co_return answer(true);
    if (path.contains(QLatin1String("/rpc/"))) co_return offline();  // e.g. the session renewal
    if (!read) co_return offline();                                  // writes wait for a connection
    if (path.endsWith(QLatin1String("/employees")))
        co_return answer(options.staff ? demoEmployees() : QJsonArray());
    if (path.endsWith(QLatin1String("/warehouse_store_categories")))
        co_return answer(options.kitchen ? QJsonArray{QJsonObject{{"store_category_id", "cafe"}}}
                                         : QJsonArray());
    if (path.endsWith(QLatin1String("/service_requests")))
        co_return answer(options.serviceRequests ? demoServiceRequests(QDateTime::currentDateTime()) : QJsonArray());
    if (path.endsWith(QLatin1String("/clients"))) co_return answer(options.clients ? demoClients() : QJsonArray());
    if (path.endsWith(QLatin1String("/roles"))) co_return answer(options.staff ? demoRoles() : QJsonArray());
    // Other tables are read from the demo database, as when the backend cannot be reached.
    co_return offline();
}

}  // namespace

std::unique_ptr<SupabaseClient> makeDemoClient(DemoBackendOptions options) {
    // A closed local port: the realtime socket is refused at once.
    auto client = std::make_unique<SupabaseClient>(QUrl(QStringLiteral("http://127.0.0.1:9")),
                                                   QStringLiteral("demo-public-key"));
    client->setTransport([options](HttpRequest request) { return respond(std::move(request), options); });
    return client;
}

}  // namespace velkaro::screens
