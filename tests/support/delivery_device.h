#pragma once
// The app's side of the delivery screens against velkaro-backend: a client whose requests are recorded
// on their way (and may be held after their answer has come, or fail as if the network were down), and
// the services the screens take from their scope, with the selected warehouse as a test state.
//
//   auto d = test::DeliveryDevice::make(env, token, warehouseId);
//   screen.attach(d->container.get());
//   d->sentTo("couriers")  // what reached that table, in order

#include "data/backend/supabase.h"
#include "data/realtime/supabase_realtime_service.h"
#include "providers/auth_provider.h"
#include "services/notifications/notification_service.h"
#include "support/backend_env.h"
#include "utils/snack_bar.h"

#include <qcorotimer.h>
#include <QUrlQuery>

#include <memory>

namespace velkaro::test {

inline const vx::StateProvider<std::optional<QString>> deliveryWarehouseProvider{
    "testDeliveryWarehouse", [](vx::Ref&) { return std::optional<QString>(); }};

// One request as the app sent it: method, table path and decoded query, body.
struct SentRequest {
    QByteArray method;
    QString path;
    QString query;
    QByteArray body;
};

struct DeliveryDevice {
    std::unique_ptr<SupabaseClient> wire;
    std::unique_ptr<SupabaseClient> client;
    std::unique_ptr<SupabaseRealtimeService> realtime;
    std::unique_ptr<NotificationService> notifications;
    std::unique_ptr<SnackBarService> snackBars;
    std::unique_ptr<vx::ProviderContainer> container;
    QList<SentRequest> sent;
    QString holdPath;       // the next request to a path ending so waits, after its answer, until `released`
    bool released = false;
    bool heldAnswered = false;  // the held request's answer has come
    bool failing = false;       // requests fail as if the network were down
    QString failPath;           // only requests to a path ending so fail (with `failing` off)

    QList<SentRequest> sentTo(const QString& table) const {
        QList<SentRequest> out;
        for (const SentRequest& s : sent)
            if (s.path.endsWith("/" + table)) out << s;
        return out;
    }

    void selectWarehouse(const std::optional<QString>& warehouse) {
        container->setState(deliveryWarehouseProvider, warehouse);
    }

    static std::unique_ptr<DeliveryDevice> make(const BackendEnv& env, const QByteArray& token,
                                                const std::optional<QString>& warehouse) {
        auto d = std::make_unique<DeliveryDevice>();
        d->wire = std::make_unique<SupabaseClient>(QUrl(env.url), QString::fromUtf8(env.key));
        d->wire->setSessionToken(QString::fromUtf8(token));
        d->client = std::make_unique<SupabaseClient>(QUrl(env.url), QString::fromUtf8(env.key));
        d->client->setSessionToken(QString::fromUtf8(token));
        DeliveryDevice* self = d.get();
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
        d->container = std::make_unique<vx::ProviderContainer>(std::vector<vx::Override>{
            supabaseClientProvider.overrideWithValue(d->client.get()),
            realtimeServiceProvider.overrideWithValue(d->realtime.get()),
            notificationServiceProvider.overrideWithValue(d->notifications.get()),
            snackBarServiceProvider.overrideWithValue(d->snackBars.get()),
            selectedWarehouseIdProvider.overrideWith(
                [](vx::Ref& ref) { return ref.watch(deliveryWarehouseProvider); }),
        });
        d->selectWarehouse(warehouse);
        return d;
    }
};

}  // namespace velkaro::test
