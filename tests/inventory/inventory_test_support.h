#pragma once

// Shared by the product tests: running a task to its end, a fresh local database, and local rows.

#include "support/local_queue.h"
#include "support/run_task.h"
#include "data/local_schema.h"
#include "data/power_sync_db.h"

#include <qcorotask.h>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QtTest/QtTest>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace inventory_test {

// Runs a task in a nested loop; returns its result or rethrows its error.
template <class T>
T run(QCoro::Task<T>&& task) {
    return runTask(std::move(task));
}

// A database file of its own in a temporary folder.
struct LocalDb {
    QTemporaryDir dir;
    std::unique_ptr<velkaro::PowerSyncDb> db;
    std::unique_ptr<velkaro::test::QueueOver> outbox;

    // With the write queue, as the application opens it.
    LocalDb() {
        db = run(velkaro::PowerSyncDb::open(dir.filePath(QStringLiteral("velkaro.db"))));
        outbox = std::make_unique<velkaro::test::QueueOver>(db.get());
    }
    velkaro::PowerSyncDb* get() const { return db.get(); }
    velkaro::SyncOutbox* queue() const { return outbox->get(); }

    velkaro::Rows rows(const QString& sql, const QVariantList& params = {}) {
        return run(db->getAll(sql, params));
    }
    QVariant value(const QString& sql, const QVariantList& params = {}) {
        const velkaro::Rows r = rows(sql, params);
        return r.isEmpty() ? QVariant() : r.first().first();
    }
    void exec(const QString& sql, const QVariantList& params = {}) { run(db->execute(sql, params)); }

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

}  // namespace inventory_test
