#pragma once
// The app's side of a backend test of a marketplace screen: a backend client whose requests are
// recorded on their way to velkaro-backend (and can be made to fail as if the network were down),
// a snack bar service, and a provider container with the selected warehouse and the company under
// the test's control. Requests can also be held after their answer has come, and realtime and the
// order alarm are the app's own (the alarm without its sound module).
//
//   auto d = velkaro::test::BackendDevice::make(env, companyId, warehouseId);
//   DeliveryZonesScreenController screen;
//   screen.attach(d->container.get());
//   d->sentTo("delivery_zones");  d->setWarehouse(std::nullopt);

#include "backend_env.h"
#include "backend_session.h"

#include "data/backend/supabase.h"
#include "data/realtime/supabase_realtime_service.h"
#include "providers/auth_provider.h"
#include "services/notifications/notification_service.h"
#include "utils/snack_bar.h"

#include <qcorotimer.h>
#include <QUrlQuery>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

namespace velkaro::test {

inline const vx::StateProvider<std::optional<QString>> deviceWarehouseProvider{
    "deviceWarehouse", [](vx::Ref&) { return std::optional<QString>(); }};
inline const vx::StateProvider<std::optional<Company>> deviceCompanyProvider{
    "deviceCompany", [](vx::Ref&) { return std::optional<Company>(); }};

// One request as the app sent it: method, table path, decoded query and body.
struct SentRequest {
    QByteArray method;
    QString path;
    QString query;
    QByteArray body;
};

struct BackendDevice {
    std::unique_ptr<SupabaseClient> wire;    // talks to the backend
    std::unique_ptr<SupabaseClient> client;  // what the screen uses: records, then goes through `wire`
    std::unique_ptr<SupabaseRealtimeService> realtime;
    std::unique_ptr<NotificationService> notifications;
    std::unique_ptr<SnackBarService> snackBars;
    std::unique_ptr<vx::ProviderContainer> container;
    QList<SentRequest> sent;
    bool failing = false;       // requests fail as if the network were down
    QString failPath;           // only requests to a path ending so fail (with `failing` off)
    QString holdPath;           // the next request to a path ending so waits, after its answer, until `released`
    bool released = false;
    bool heldAnswered = false;  // the held request's answer has come

    QList<SentRequest> sentTo(const QString& table) const {
        QList<SentRequest> out;
        for (const SentRequest& s : sent)
            if (s.path.endsWith("/" + table)) out << s;
        return out;
    }
    void setWarehouse(const std::optional<QString>& id) { container->setState(deviceWarehouseProvider, id); }
    void setCompany(const std::optional<QString>& id) {
        container->setState(deviceCompanyProvider,
                            id ? std::optional<Company>(Company(Company::Data{*id, QStringLiteral("Тест"), {}, {}}))
                               : std::optional<Company>());
    }

    // Signed in as `employee` of the company (a new employee with full access when empty); the company
    // is the test's to change too.
    static std::unique_ptr<BackendDevice> make(const BackendEnv& env, const QString& company,
                                               const QString& warehouse, std::vector<vx::Override> extra = {},
                                               const QString& employee = {}) {
        const QByteArray token = employee.isEmpty()
            ? sessionToken(env, company, QUuid::createUuid().toString(QUuid::WithoutBraces))
            : env.tokenFor(company, employee);
        extra.push_back(
            currentCompanyProvider.overrideWith([](vx::Ref& ref) { return ref.watch(deviceCompanyProvider); }));
        auto d = withToken(env, token, warehouse.isEmpty() ? std::nullopt : std::optional<QString>(warehouse),
                           std::move(extra));
        d->setCompany(company);
        return d;
    }

    // Signed in with the given session token; the company comes from the app's own providers.
    static std::unique_ptr<BackendDevice> withToken(const BackendEnv& env, const QByteArray& token,
                                                    const std::optional<QString>& warehouse,
                                                    std::vector<vx::Override> extra = {}) {
        auto d = std::make_unique<BackendDevice>();
        d->wire = std::make_unique<SupabaseClient>(QUrl(env.url), QString::fromUtf8(env.key));
        d->wire->setSessionToken(QString::fromUtf8(token));
        d->client = std::make_unique<SupabaseClient>(QUrl(env.url), QString::fromUtf8(env.key));
        d->client->setSessionToken(QString::fromUtf8(token));
        BackendDevice* self = d.get();
        d->client->setTransport([self](HttpRequest request) -> QCoro::Task<HttpResponse> {
            const QString path = request.url.path();
            self->sent << SentRequest{request.method, path, QUrlQuery(request.url).toString(QUrl::FullyDecoded),
                                      request.body};
            if (self->failing || (!self->failPath.isEmpty() && path.endsWith(self->failPath)))
                co_return HttpResponse{0, QStringLiteral("network down"), {}, {}};
            const bool hold = !self->holdPath.isEmpty() && path.endsWith(self->holdPath);
            if (hold) self->holdPath.clear();
            HttpResponse response = co_await self->wire->send(request);
            // The answer is in; it is handed back only once the test lets it go.
            if (hold) self->heldAnswered = true;
            while (hold && !self->released) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            co_return response;
        });
        d->realtime = std::make_unique<SupabaseRealtimeService>(d->client.get());
        // No module at this path: an alarm is logged, not heard.
        d->notifications = std::make_unique<NotificationService>(QStringLiteral("/nonexistent/sound"));
        d->snackBars = std::make_unique<SnackBarService>();
        std::vector<vx::Override> overrides{
            supabaseClientProvider.overrideWithValue(d->client.get()),
            realtimeServiceProvider.overrideWithValue(d->realtime.get()),
            notificationServiceProvider.overrideWithValue(d->notifications.get()),
            snackBarServiceProvider.overrideWithValue(d->snackBars.get()),
            selectedWarehouseIdProvider.overrideWith([](vx::Ref& ref) { return ref.watch(deviceWarehouseProvider); }),
        };
        for (vx::Override& o : extra) overrides.push_back(std::move(o));
        d->container = std::make_unique<vx::ProviderContainer>(std::move(overrides));
        d->setWarehouse(warehouse);
        return d;
    }
};

}  // namespace velkaro::test
