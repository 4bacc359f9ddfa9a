/*
 * Opens a throwaway receipt scope filled with demo data when an environment variable names a demo
 * kind, and otherwise hands null to the callback. withArrivalDemoScope reads the kind and starts
 * openDemo, a coroutine that opens a temporary database, seeds it, overrides the providers to
 * point at it and may fill the draft. The finished scope is kept in a static and reused by later
 * calls.
 */
#include "screens/arrival/arrival_scope.h"

#include "data/arrival_repository.h"
#include "data/inventory_repository.h"
#include "data/local_schema.h"
#include "data/power_sync_db.h"
#include "providers/arrival_provider.h"
#include "providers/inventory_provider.h"
#include "screens/inventory/demo_catalogue.h"

#include <QTemporaryDir>

#include <exception>
#include <memory>

namespace velkaro::arrival {

namespace {

// Declaration order matters: members are destroyed in reverse, so the subscription goes before the
// container, the container before the database, and the database before the directory holding its
// file.
struct DemoScope {
    QTemporaryDir dir;
    std::unique_ptr<PowerSyncDb> db;
    std::unique_ptr<vx::ProviderContainer> container;
    vx::Subscription keepDraft;
};

QCoro::Task<> openDemo(QString kind, std::function<void(vx::ProviderContainer*)> ready) {
    static std::unique_ptr<DemoScope> scope;  // lives as long as the screenshot process
    try {
        // The scope is stored only when fully built, so a failure midway leaves it null and a
        // later call starts over. Once stored, it keeps the contents of the kind it was built for.
        if (!scope) {
            auto next = std::make_unique<DemoScope>();
            next->db = co_await PowerSyncDb::open(next->dir.filePath(QStringLiteral("velkaro.db")));
            co_await next->db->execute(QString::fromLatin1(kSyncOutboxDdl));
            co_await inventory::seedDemoCatalogue(*next->db, QStringLiteral("demo"));
            PowerSyncDb* db = next->db.get();
            const QString company = QString::fromLatin1(inventory::kDemoCompanyId);
            const QString warehouse = QString::fromLatin1(inventory::kDemoWarehouseId);
            next->container = std::make_unique<vx::ProviderContainer>(
                std::vector<vx::Override>{powerSyncDbProvider.overrideWithValue(db),
                                          arrivalRepositoryProvider.overrideWithValue(
                                              std::make_shared<ArrivalRepository>(db, nullptr, nullptr)),
                                          arrivalSessionProvider.overrideWithValue(ArrivalSession{
                                              company, QStringLiteral("demo-employee"), warehouse}),
                                          inventoryRepositoryProvider.overrideWithValue(
                                              std::make_shared<InventoryRepository>(nullptr, db)),
                                          tableChangeSourceProvider.overrideWithValue(noTableChanges()),
                                          inventoryCompanyIdProvider.overrideWithValue(company),
                                          inventoryWarehouseIdProvider.overrideWithValue(warehouse)});
            vx::ProviderContainer& c = *next->container;
            // The callback is empty on purpose: holding the subscription gives the draft a
            // listener before any screen listens.
            next->keepDraft = c.listen(currentArrivalProvider, [](const Arrival&) {});
            if (kind == QLatin1String("lines") || kind == QLatin1String("sheet")) {
                const QList<Product> products =
                    co_await c.read(arrivalRepositoryProvider)->searchProducts(company, warehouse);
                // Ids and quantities are matched by position, so both lists must stay equally
                // long: demo-p8 is at index 2 and gets 50. Other products give -1 and are skipped.
                const QStringList picked{QStringLiteral("demo-p1"), QStringLiteral("demo-p3"),
                                         QStringLiteral("demo-p8"), QStringLiteral("demo-p10")};
                const int quantities[] = {24, 6, 50, 3};
                for (const Product& p : products)
                    if (const auto i = picked.indexOf(p.id()); i >= 0)
                        c.notifier(currentArrivalProvider)->addItem(p, quantities[i]);
                c.setState(arrivalCommentProvider, QStringLiteral("Поставка от 12.03, накладная №418"));
            }
            scope = std::move(next);
        }
        ready(scope->container.get());
    } catch (const std::exception& e) {
        qCWarning(lcArrivals).noquote()
            << QStringLiteral("demo receipt failed: ") + QString::fromUtf8(e.what());
        ready(nullptr);
    }
}

}  // namespace

QString arrivalDemoKind() {
    return qEnvironmentVariable("VELKARO_ARRIVAL_DEMO");
}

void withArrivalDemoScope(std::function<void(vx::ProviderContainer*)> ready) {
    const QString kind = arrivalDemoKind();
    if (kind.isEmpty()) {
        ready(nullptr);
        return;
    }
    // The coroutine runs on after the task handle is dropped, so the callback may come after this
    // function has returned. It owns its copies of both arguments.
    [[maybe_unused]] auto task = openDemo(kind, std::move(ready));
}

}  // namespace velkaro::arrival
