// Two tills post sales offline (default 250 each, 5 lines per sale) through the real repository and
// write queue, then both reconnect at once. Measured: the time until both queues are empty and the
// backend's stock equals what was sold. The floor: one bulk upsert of as many rows as the two queues
// held, to the same server and database in one round trip. Goal: at most 5 s and at most 2x the floor.
//
//   source scripts/test.d/backend.sh   (or any running backend with VELKARO_TEST_* set)
//   build/dev/bin/bench_convergence [sales per till]

#include "support/backend_env.h"
#include "data/backend/supabase.h"
#include "data/local_schema.h"
#include "data/power_sync_db.h"
#include "data/sales_repository.h"
#include "data/sync/supabase_sync.h"
#include "data/sync/sync_outbox.h"

#include <qcorosignal.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <cstdio>
#include <memory>
#include <vector>

using namespace velkaro;

namespace {

// Also the number of products run() creates: each sale takes one unit of every product, so a sale
// lowers each stock by exactly 1.
constexpr int kLines = 5;
// Starting stock, the same on the backend and in both tills' databases. The final check subtracts
// the units sold from it.
constexpr qint64 kStock = 1000000;

// Both queues of a till stand over the same database, so what the offline one stores the online
// one finds and sends. Later members are given raw pointers to earlier ones; members are destroyed
// in reverse order, so the database goes last.
struct Till {
    std::unique_ptr<PowerSyncDb> db;
    std::unique_ptr<SupabaseClient> offlineClient;
    std::unique_ptr<SupabaseSync> offlineSync;
    std::unique_ptr<SyncOutbox> offline;
    std::unique_ptr<SupabaseSync> sync;
    std::unique_ptr<SyncOutbox> online;
    std::unique_ptr<SalesRepository> sales;
};

// Built outside the coroutine: GCC 12 cannot keep the literals of such an initializer in its frame.
QJsonObject productRow(const QString& id, const QString& company, const QString& warehouse, int i) {
    return QJsonObject{{"id", id},
                       {"company_id", company},
                       {"warehouse_id", warehouse},
                       {"name", QStringLiteral("Товар %1").arg(i)},
                       {"quantity", kStock},
                       {"selling_price", 100},
                       {"cost_price", 60},
                       {"sold_last_30_days", 0}};
}

// Stands for one queued row in the floor's bulk upsert; the caller gives each i its own id, so no
// row replaces another.
QJsonObject saleRow(const QString& id, const QString& company, const QString& warehouse, int i) {
    return QJsonObject{{"id", id},
                       {"company_id", company},
                       {"warehouse_id", warehouse},
                       {"total_amount", 100.0 + i},
                       {"payment_method", "cash"},
                       {"status", "completed"},
                       {"created_at", "2025-03-01T14:05:09.123000"}};
}

// A row is pending while its synced_at is null, so 0 means that the whole queue is marked as sent.
QCoro::Task<int> pendingOf(PowerSyncDb& db) {
    const Row left = co_await db.get(QStringLiteral("SELECT count(*) AS n FROM sync_outbox WHERE synced_at IS NULL"));
    co_return left.value(QStringLiteral("n")).toInt();
}

// Gives 0 when the measurement is complete, even if the goal is missed, 1 when rows stay pending
// or the stock is wrong, and 2 without a backend.
QCoro::Task<int> run(int salesPerTill) {
    const auto env = test::BackendEnv::fromEnvironment();
    if (!env.available()) {
        std::fprintf(stderr,
                     "bench_convergence: no backend (set VELKARO_TEST_BACKEND_URL/KEY and VELKARO_TEST_JWT_SECRET, "
                     "e.g. by sourcing scripts/test.d/backend.sh)\n");
        co_return 2;
    }
    // Ten hex digits that go into the product and bulk sale ids, so runs against the same backend
    // do not touch each other's rows.
    const QString runId = QUuid::createUuid().toString(QUuid::Id128).left(10);
    const QString company = QString::fromLatin1(test::kDemoCompanyId);
    const QString warehouse = QString::fromLatin1(test::kDemoWarehouseId);
    // Declared before the tills, so their databases are closed before the folder is removed.
    QTemporaryDir dir;
    SupabaseClient client(QUrl(env.url), QString::fromUtf8(env.key));
    client.setSessionToken(QString::fromUtf8(env.tokenFor(test::kDemoCompanyId, test::kDemoAdminId)));

    QStringList products;
    QJsonArray productRows;
    for (int i = 0; i < kLines; ++i) {
        products << QStringLiteral("bench-conv-%1-%2").arg(runId).arg(i);
        productRows.append(productRow(products.last(), company, warehouse, i));
    }
    co_await client.from(QStringLiteral("products")).upsert(productRows).execute();

    std::vector<Till> tills(2);
    for (int t = 0; t < 2; ++t) {
        Till& till = tills[t];
        till.db = co_await PowerSyncDb::open(dir.filePath(QStringLiteral("till%1.db").arg(t)));
        co_await till.db->execute(QString::fromLatin1(kSyncOutboxDdl));
        co_await till.db->execute(QString::fromLatin1(kSyncOutboxIndexDdl));
        for (const QString& p : products) {
            const QVariantList params{p, company, warehouse, kStock};
            co_await till.db->execute(
                QStringLiteral("INSERT INTO products (id, company_id, warehouse_id, name, quantity, selling_price, "
                               "cost_price, sold_last_30_days) VALUES (?, ?, ?, 'Товар', ?, 100, 60, 0)"),
                params);
        }
        // Offline: nobody listens at this address.
        till.offlineClient = std::make_unique<SupabaseClient>(QUrl(QStringLiteral("http://127.0.0.1:9")), QString::fromUtf8(env.key));
        till.offlineSync = std::make_unique<SupabaseSync>(till.offlineClient.get());
        till.offline = std::make_unique<SyncOutbox>(till.db.get(), till.offlineSync.get());
        till.offline->setCompany(company);
        till.sync = std::make_unique<SupabaseSync>(&client);
        till.online = std::make_unique<SyncOutbox>(till.db.get(), till.sync.get());
        till.online->setCompany(company);
        // Bound to the offline queue, so posting can only fill the queue and the backend's stock
        // stays untouched until the timed part.
        till.sales = std::make_unique<SalesRepository>(till.db.get(), till.offline.get());
    }

    QElapsedTimer posting;
    posting.start();
    for (int s = 0; s < salesPerTill; ++s)
        for (Till& till : tills) {
            NewSale sale;
            sale.companyId = company;
            sale.warehouseId = warehouse;
            sale.paymentMethod = QStringLiteral("cash");
            for (const QString& p : products)
                sale.items.append(SaleItemData{p, QStringLiteral("Товар"), 1, 100.0, 60.0, 0.0, QStringLiteral("product"),
                                   std::nullopt, std::nullopt});
            sale.totalAmount = 100.0 * kLines;
            co_await till.sales->createSale(sale);
        }
    // Mean per sale over both tills: 250 sales each means dividing by 500.
    const double postingMs = posting.nsecsElapsed() / 1e6 / (2.0 * salesPerTill);
    // A flush still running on the offline queue would work on the same rows as the online one.
    // The state is checked again after each signal, since another flush may have begun.
    for (Till& till : tills)
        while (till.offline->isFlushing()) co_await qCoro(till.offline.get(), &SyncOutbox::flushed);
    int queued = 0;
    for (Till& till : tills) queued += co_await pendingOf(*till.db);

    // Both reconnect at once.
    QElapsedTimer timer;
    timer.start();
    // A QCoro task starts running when it is called, so both flushes are under way before the
    // first is awaited; awaiting them in turn does not make them run in turn.
    QCoro::Task<> first = tills[0].online->flush();
    QCoro::Task<> second = tills[1].online->flush();
    co_await std::move(first);
    co_await std::move(second);
    const double seconds = timer.nsecsElapsed() / 1e9;

    int left = 0;
    for (Till& till : tills) left += co_await pendingOf(*till.db);
    PostgrestQuery check = client.from(QStringLiteral("products"));
    check.select(QStringLiteral("id,quantity")).in(QStringLiteral("id"), QVariantList(products.begin(), products.end()));
    const QJsonValue stock = co_await check.execute();
    // The row count is checked first because an empty answer would pass the loop below. With 250
    // sales a till each product must stand at 1000000 - 2 * 250 = 999500.
    bool truth = stock.toArray().size() == kLines;
    for (const QJsonValue& row : stock.toArray())
        truth = truth && qint64(row.toObject().value(QStringLiteral("quantity")).toDouble()) == kStock - 2 * salesPerTill;
    if (left != 0 || !truth) {
        std::fprintf(stderr, "bench_convergence: %d rows still pending, stock %s\n", left,
                     truth ? "right" : "WRONG");
        co_return 1;
    }

    QJsonArray bulk;
    // As many rows as were queued, sent as one request; the array is built before the timer
    // restarts, so only the request is timed.
    for (int i = 0; i < queued; ++i)
        bulk.append(saleRow(QStringLiteral("bench-conv-b-%1-%2").arg(runId).arg(i), company, warehouse, i));
    timer.restart();
    co_await client.from(QStringLiteral("sales")).upsert(bulk).execute();
    const double floor = timer.nsecsElapsed() / 1e9;

    const double ratio = seconds / floor;
    const bool met = seconds <= 5.0 && ratio <= 2.0;
    std::printf("two tills, %d sales of %d lines each, %d queued rows; an offline posting took %.2f ms\n",
                salesPerTill, kLines, queued, postingMs);
    std::printf("bulk upsert of %d rows (floor): %.3f s\n", queued, floor);
    std::printf("both queues empty, backend stock right: %.3f s (%.2fx the floor; wanted <= 5 s and <= 2x): %s\n",
                seconds, ratio, met ? "met" : "NOT met");
    std::printf("ROW\tconvergence, 2 tills x %d sales of %d lines (bench/convergence)\tbulk upsert %.3f s\t%.3f s\t%.2fx\t"
                "<= 5 s, <= 2x\t%s\n",
                salesPerTill, kLines, floor, seconds, ratio, met ? "yes" : "NO");
    co_return 0;
}

// Nobody awaits this task, so an exception has to end here and become status 1. The status pointer
// refers to main's variable, which lives until the event loop has returned.
QCoro::Task<> main_task(int sales, int* status) {
    try {
        *status = co_await run(sales);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_convergence: %s\n", e.what());
        *status = 1;
    }
    // Reached on both paths; without it app.exec() in main would not return.
    QCoreApplication::exit(*status);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("velkaro.*.debug=false\nvelkaro.sync.*.warning=false"));
    // Text that is no number reads as 0 and is raised to 1, as are zero and negative counts.
    const int sales = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 250;
    int status = 0;
    // Started from the running event loop, because an exit() called before exec() has no effect,
    // and run() can end at once when there is no backend.
    QTimer::singleShot(0, [sales, &status] { [[maybe_unused]] auto t = main_task(sales, &status); });
    const int code = app.exec();
    return code ? code : status;
}
