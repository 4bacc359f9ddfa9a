/*
 * Hands the product screen its provider container, either the application's root one or a demo one
 * built on demand. The demo path reads an environment variable, then a coroutine opens a database
 * in a temporary directory, seeds it and overrides the providers to use it. The result arrives
 * through the callback, and null means no demo was asked for or building it failed.
 */
#include "screens/inventory/inventory_scope.h"

#include "app/app_scope.h"
#include "data/local_schema.h"
#include "data/power_sync_db.h"
#include "screens/inventory/demo_catalogue.h"
#include "providers/inventory_provider.h"

#include <QLoggingCategory>
#include <QTemporaryDir>

#include <exception>
#include <memory>

namespace velkaro::inventory {

vx::ProviderContainer* applicationScope() {
    return rootContainer();
}

namespace {

// Member order matters: destruction runs in reverse, so the container goes before the database it
// points to, and the database before the directory holding its file.
struct DemoScope {
    QTemporaryDir dir;
    std::unique_ptr<PowerSyncDb> db;
    std::unique_ptr<vx::ProviderContainer> container;
};

// Both parameters are taken by value because the coroutine outlives the caller's frame once it
// suspends.
QCoro::Task<> openDemo(QString kind, std::function<void(vx::ProviderContainer*)> ready) {
    static std::unique_ptr<DemoScope> scope;  // lives as long as the screenshot process
    try {
        if (!scope) {
            auto next = std::make_unique<DemoScope>();
            next->db = co_await PowerSyncDb::open(next->dir.filePath(QStringLiteral("velkaro.db")));
            co_await next->db->execute(QString::fromLatin1(kSyncOutboxDdl));
            co_await seedDemoCatalogue(*next->db, kind);
            PowerSyncDb* db = next->db.get();
            next->container = std::make_unique<vx::ProviderContainer>(std::vector<vx::Override>{
                powerSyncDbProvider.overrideWithValue(db),
                inventoryRepositoryProvider.overrideWithValue(
                    std::make_shared<InventoryRepository>(nullptr, db)),
                tableChangeSourceProvider.overrideWithValue(noTableChanges()),
                inventoryCompanyIdProvider.overrideWithValue(QString::fromLatin1(kDemoCompanyId)),
                inventoryWarehouseIdProvider.overrideWithValue(QString::fromLatin1(kDemoWarehouseId))});
            // Stored only when every step has succeeded, so after a failure the next call builds
            // afresh; later calls reuse this scope, whatever their kind.
            scope = std::move(next);
        }
        ready(scope->container.get());
    } catch (const std::exception& e) {
        qCWarning(lcInventory).noquote()
            << QStringLiteral("demo catalogue failed: ") + QString::fromUtf8(e.what());
        ready(nullptr);
    }
}

}  // namespace

void withDemoScope(std::function<void(vx::ProviderContainer*)> ready) {
    const QString kind = qEnvironmentVariable("VELKARO_INVENTORY_DEMO");
    if (kind.isEmpty()) {
        ready(nullptr);
        return;
    }
    // Dropping the task does not cancel it: a QCoro coroutine runs on by itself and reports
    // through the callback.
    [[maybe_unused]] auto task = openDemo(kind, std::move(ready));
}

}  // namespace velkaro::inventory
