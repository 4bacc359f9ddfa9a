// Pushes N queued rows (default 10 000) through a running velkaro-backend with one flush of the write
// queue, then sends N rows of the same shape as one bulk upsert, and prints both rates and their ratio
// (the queue should reach at least half the floor's rate).
// The bulk request is the floor: the same rows, the same server, the same database, one round trip.
//
//   source scripts/test.d/backend.sh   (or any running backend with VELKARO_TEST_* set)
//   build/dev/bin/bench_outbox [rows]

#include "support/backend_env.h"
#include "data/backend/supabase.h"
#include "data/local_schema.h"
#include "data/power_sync_db.h"
#include "data/sync/supabase_sync.h"
#include "data/sync/sync_outbox.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <cstdio>

using namespace velkaro;

namespace {

QJsonObject saleRow(const QString& id, int n) {
    return QJsonObject{{"id", id},
                       {"company_id", QString::fromLatin1(test::kDemoCompanyId)},
                       {"warehouse_id", QString::fromLatin1(test::kDemoWarehouseId)},
                       {"total_amount", 100.0 + n},
                       {"payment_method", "cash"},
                       {"status", "completed"},
                       {"created_at", "2025-03-01T14:05:09.123000"}};
}

QCoro::Task<int> run(int rows) {
    const auto env = test::BackendEnv::fromEnvironment();
    if (!env.available()) {
        std::fprintf(
            stderr,
            "bench_outbox: no backend (set VELKARO_TEST_BACKEND_URL/KEY and VELKARO_TEST_JWT_SECRET, "
            "e.g. by sourcing scripts/test.d/backend.sh)\n");
        co_return 2;
    }
    const QString runId = QUuid::createUuid().toString(QUuid::Id128).left(10);
    QTemporaryDir dir;
    std::unique_ptr<PowerSyncDb> db = co_await PowerSyncDb::open(dir.filePath(QStringLiteral("velkaro.db")));
    co_await db->execute(QString::fromLatin1(kSyncOutboxDdl));
    co_await db->execute(QString::fromLatin1(kSyncOutboxIndexDdl));

    SupabaseClient client(QUrl(env.url), QString::fromUtf8(env.key));
    client.setSessionToken(QString::fromUtf8(env.tokenFor(test::kDemoCompanyId, test::kDemoAdminId)));
    SupabaseSync sync(&client);
    SyncOutbox outbox(db.get(), &sync);

    // Queue the rows directly, so the timing below is the flush alone.
    const QString prefix = QStringLiteral("bench-q-") + runId;
    // Named, not a temporary inside the co_await: GCC 12 destroys such a temporary's captures twice.
    const auto fill = [rows, prefix](Transaction& tx) {
        for (int i = 0; i < rows; ++i) {
            const QString id = QStringLiteral("%1-%2").arg(prefix).arg(i);
            tx.execute(
                QStringLiteral("INSERT INTO sync_outbox (id, table_name, operation, payload, created_at) "
                               "VALUES (?, 'sales', 'upsert', ?, '2025-03-01T14:05:09.123000')"),
                {QStringLiteral("sales:%1:upsert").arg(id),
                 QString::fromUtf8(QJsonDocument(saleRow(id, i)).toJson(QJsonDocument::Compact))});
        }
    };
    co_await db->writeTransaction(fill);

    QElapsedTimer timer;
    timer.start();
    co_await outbox.flush();
    const double flushSeconds = timer.nsecsElapsed() / 1e9;
    const Row left =
        co_await db->get(QStringLiteral("SELECT count(*) AS n FROM sync_outbox WHERE synced_at IS NULL"));
    if (left.value(QStringLiteral("n")).toInt() != 0) {
        std::fprintf(stderr, "bench_outbox: %d rows still pending; is the backend healthy?\n",
                     left.value(QStringLiteral("n")).toInt());
        co_return 1;
    }

    QJsonArray bulk;
    for (int i = 0; i < rows; ++i) bulk.append(saleRow(QStringLiteral("bench-b-%1-%2").arg(runId).arg(i), i));
    timer.restart();
    co_await client.from(QStringLiteral("sales")).upsert(bulk).execute();
    const double bulkSeconds = timer.nsecsElapsed() / 1e9;

    const double flushRate = rows / flushSeconds;
    const double bulkRate = rows / bulkSeconds;
    const double ratio = flushRate / bulkRate;
    std::printf("| %-22s | %6s | %9s | %10s | %9s |\n", "", "rows", "seconds", "rows/s", "vs floor");
    std::printf("|------------------------|--------|-----------|------------|-----------|\n");
    std::printf("| %-22s | %6d | %9.3f | %10.0f | %9.2f |\n", "bulk upsert (floor)", rows, bulkSeconds,
                bulkRate, 1.0);
    std::printf("| %-22s | %6d | %9.3f | %10.0f | %9.2f |\n", "write queue flush", rows, flushSeconds,
                flushRate, ratio);
    std::printf("write queue at %.2fx the floor's rate (wanted: at least 0.50x): %s\n", ratio,
                ratio >= 0.5 ? "met" : "NOT met");
    std::printf("ROW\twrite queue flush, %d rows (bench/outbox)\tbulk upsert %.0f rows/s\t%.0f rows/s\t%.2f× the rate\t≥ 0.5×\t%s\n",
                rows, bulkRate, flushRate, ratio, ratio >= 0.5 ? "yes" : "NO");
    co_return 0;
}

QCoro::Task<> main_task(int rows, int* status) {
    try {
        *status = co_await run(rows);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_outbox: %s\n", e.what());
        *status = 1;
    }
    QCoreApplication::exit(*status);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("velkaro.*.debug=false"));
    const int rows = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 10000;
    int status = 0;
    QTimer::singleShot(0, [rows, &status] { [[maybe_unused]] auto t = main_task(rows, &status); });
    const int code = app.exec();
    return code ? code : status;
}
