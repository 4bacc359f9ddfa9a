#pragma once
// A device of a backend test's company: a local database of its own, its write queue reaching the
// backend through `client`, and its product repository. The repository writes through that queue,
// or, `Writes::offline`, through the database's own queue to an address nobody listens on, so the
// rows wait until flush() sends them (as a till that was offline and reconnects).
//
//   test::ProductsDevice device(m_client.get(), m_co.company());
//   runTask(device.products->saveDish(dish, true));
//   device.flush();

#include "data/backend/supabase.h"
#include "data/inventory_repository.h"
#include "data/sync/supabase_sync.h"
#include "data/sync/sync_outbox.h"
#include "support/local_db.h"
#include "support/run_task.h"

#include <QTest>

#include <memory>

namespace velkaro::test {

struct ProductsDevice {
    enum class Writes { online, offline };

    LocalDb local;
    SupabaseSync sync;
    SyncOutbox outbox;  // reaches the backend
    std::shared_ptr<InventoryRepository> products;

    ProductsDevice(SupabaseClient* client, const QString& company, Writes writes = Writes::online)
        : sync(client),
          outbox(local.get(), &sync),
          products(std::make_shared<InventoryRepository>(
              client, local.get(), writes == Writes::online ? &outbox : local.queue())) {
        outbox.setCompany(company);
        local.queue()->setCompany(company);
    }
    ProductsDevice(const ProductsDevice&) = delete;
    ProductsDevice& operator=(const ProductsDevice&) = delete;

    // Once the pushes under way have ended, the whole queue goes out and every row reaches the backend.
    void flush() {
        QTest::qWait(1);
        QTRY_VERIFY_WITH_TIMEOUT(!local.queue()->isFlushing(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!outbox.isFlushing(), 10000);
        runTask(outbox.flush());
        QTRY_VERIFY(!outbox.isFlushing());
        QCOMPARE(
            local.value("SELECT group_concat(last_error, ' | ') FROM sync_outbox WHERE synced_at IS NULL")
                .toString(),
            QString());
        QCOMPARE(local.value("SELECT count(*) FROM sync_outbox WHERE synced_at IS NULL").toInt(), 0);
    }
    ~ProductsDevice() {
        QTRY_VERIFY(!local.queue()->isFlushing());
        QTRY_VERIFY(!outbox.isFlushing());
    }
};

}  // namespace velkaro::test
