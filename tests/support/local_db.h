#pragma once

// A test's local database: a file of its own in a temporary folder, opened as the application opens
// it, with its write queue (pushing to an address nobody listens on, so queued rows stay pending),
// and reading and writing rows.
//
//   test::LocalDb local;
//   local.exec("INSERT INTO products (id, name) VALUES (?, ?)", {"p1", "Молоко"});
//   std::make_shared<ArrivalRepository>(local.get(), local.queue())

#include "data/power_sync_db.h"
#include "support/local_queue.h"
#include "support/run_task.h"

#include <QTemporaryDir>

#include <memory>

namespace velkaro::test {

struct LocalDb {
    QTemporaryDir dir;
    std::unique_ptr<PowerSyncDb> db;
    std::unique_ptr<QueueOver> outbox;

    LocalDb() {
        db = runTask(PowerSyncDb::open(dir.filePath(QStringLiteral("velkaro.db"))));
        outbox = std::make_unique<QueueOver>(db.get());
    }
    PowerSyncDb* get() const { return db.get(); }
    SyncOutbox* queue() const { return outbox->get(); }

    Rows rows(const QString& sql, const QVariantList& params = {}) {
        return runTask(db->getAll(sql, params));
    }
    QVariant value(const QString& sql, const QVariantList& params = {}) {
        const Rows r = rows(sql, params);
        return r.isEmpty() ? QVariant() : r.first().first();
    }
    void exec(const QString& sql, const QVariantList& params = {}) { runTask(db->execute(sql, params)); }

    // A product row with the columns the list and the screen read.
    void addProduct(const QString& id, const QString& company, const QString& warehouse, const QString& name,
                    double price, QVariant cost = {}, int quantity = 10, QVariant barcode = {},
                    QString category = QStringLiteral("c1"), QVariant sku = {}, int minStock = 0,
                    int sold = 0) {
        exec(QStringLiteral(
                 "INSERT INTO products (id, company_id, warehouse_id, category_id, name, sku, barcode, "
                 "cost_price, selling_price, quantity, min_stock, sold_last_30_days, unit, created_at, "
                 "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'шт', "
                 "'2025-01-10T09:00:00.000000', '2025-01-10T09:00:00.000000')"),
             {id, company, warehouse, category, name, sku, barcode, cost, price, quantity, minStock, sold});
    }
};

}  // namespace velkaro::test
