#pragma once
// The app's side of a backend test of a marketplace screen: a backend client whose requests are
// recorded on their way to velkaro-backend (and can be made to fail as if the network were down),
// a snack bar service, and a provider container with the selected warehouse and the company under
// the test's control.
//
//   auto d = velkaro::test::BackendDevice::make(env, companyId, warehouseId);
//   DeliveryZonesScreenController screen;
//   screen.attach(d->container.get());
//   d->sentTo("delivery_zones");  d->setWarehouse(std::nullopt);

#include "backend_env.h"
#include "backend_session.h"

#include "data/backend/supabase.h"
#include "providers/auth_provider.h"
#include "utils/snack_bar.h"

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
    std::unique_ptr<SnackBarService> snackBars;
    std::unique_ptr<vx::ProviderContainer> container;
    QList<SentRequest> sent;
    bool failing = false;  // requests fail as if the network were down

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

    // Signed in as `employee` of the company (a new employee with full access when empty).
    static std::unique_ptr<BackendDevice> make(const BackendEnv& env, const QString& company,
                                               const QString& warehouse, std::vector<vx::Override> extra = {},
                                               const QString& employee = {}) {
        auto d = std::make_unique<BackendDevice>();
        const QString token = employee.isEmpty()
            ? QString::fromUtf8(sessionToken(env, company, QUuid::createUuid().toString(QUuid::WithoutBraces)))
            : QString::fromUtf8(env.tokenFor(company, employee));
        d->wire = std::make_unique<SupabaseClient>(QUrl(env.url), QString::fromUtf8(env.key));
        d->wire->setSessionToken(token);
        d->client = std::make_unique<SupabaseClient>(QUrl(env.url), QString::fromUtf8(env.key));
        d->client->setSessionToken(token);
        BackendDevice* self = d.get();
        d->client->setTransport([self](HttpRequest request) -> QCoro::Task<HttpResponse> {
            self->sent << SentRequest{request.method, request.url.path(),
                                      QUrlQuery(request.url).toString(QUrl::FullyDecoded), request.body};
            if (self->failing) co_return HttpResponse{0, QStringLiteral("network down"), {}, {}};
            co_return co_await self->wire->send(request);
        });
        d->snackBars = std::make_unique<SnackBarService>();
        std::vector<vx::Override> overrides{
            supabaseClientProvider.overrideWithValue(d->client.get()),
            snackBarServiceProvider.overrideWithValue(d->snackBars.get()),
            selectedWarehouseIdProvider.overrideWith([](vx::Ref& ref) { return ref.watch(deviceWarehouseProvider); }),
            currentCompanyProvider.overrideWith([](vx::Ref& ref) { return ref.watch(deviceCompanyProvider); }),
        };
        for (vx::Override& o : extra) overrides.push_back(std::move(o));
        d->container = std::make_unique<vx::ProviderContainer>(std::move(overrides));
        d->setWarehouse(warehouse.isEmpty() ? std::nullopt : std::optional<QString>(warehouse));
        d->setCompany(company);
        return d;
    }
};

}  // namespace velkaro::test
