// Posting a sale-shaped transaction through powerSyncDb.writeTransaction against raw sqlite3 calls
// doing the same statements on the same kind of file in the same run, and the delay from a committed
// write to a watch's fresh result.
//   bench_localdb [transactions]

#include "localdb/run_task.h"
#include "data/local_schema.h"
#include "data/power_sync_db.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velkaro;

namespace {

constexpr int kLines = 20;

const char* kInsertSale =
    "INSERT INTO sales (id, company_id, employee_id, warehouse_id, total_amount, discount_amount, "
    "received_amount, payment_method, status, sale_type, created_at, updated_at) "
    "VALUES (?, 'co1', 'e1', 'w1', ?, 0.0, ?, 'cash', 'completed', 'retail', ?, ?)";
const char* kInsertLine =
    "INSERT INTO sale_items (id, sale_id, product_id, product_name, quantity, selling_price, cost_price, "
    "discount_amount, item_type, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, 0.0, 'product', ?)";
const char* kUpdateStock = "UPDATE products SET quantity = quantity - ?, updated_at = ? WHERE id = ?";
const char* kEnqueue =
    "INSERT INTO sync_outbox (id, table_name, operation, payload, created_at) VALUES (?, ?, 'insert', ?, ?)";

QString productId(int i) {
    return QStringLiteral("product-%1").arg(i);
}

void seed(SqliteConnection& c) {
    applyDeclaredSchema(c);
    applySyncOutboxSchema(c);
    for (int i = 0; i < kLines; ++i)
        c.execute(
            QStringLiteral(
                "INSERT INTO products (id, name, quantity, selling_price) VALUES (?, ?, 1000000, 100.0)"),
            {productId(i), QStringLiteral("Товар %1").arg(i)});
}

// What one sale binds, computed once per sale for both sides.
struct Sale {
    QString id, now;
    QStringList lineIds, outboxIds;
    QString payload;
    static Sale make(int n) {
        Sale s;
        s.id = QStringLiteral("sale-%1").arg(n);
        s.now = QStringLiteral("2025-03-01T14:05:09.123456");
        for (int i = 0; i < kLines; ++i) s.lineIds << QStringLiteral("line-%1-%2").arg(n).arg(i);
        for (int i = 0; i < 2 * kLines; ++i) s.outboxIds << QStringLiteral("out-%1-%2").arg(n).arg(i);
        s.payload = QStringLiteral("{\"id\":\"%1\",\"quantity\":2,\"selling_price\":100.0}").arg(s.id);
        return s;
    }
};

void postThrough(Transaction& tx, const Sale& s) {
    tx.execute(kInsertSale, {s.id, 2000.0, 2000.0, s.now, s.now});
    for (int i = 0; i < kLines; ++i) {
        tx.execute(kInsertLine,
                   {s.lineIds[i], s.id, productId(i), QStringLiteral("Товар"), 1, 100.0, 60.0, s.now});
        tx.execute(kUpdateStock, {1, s.now, productId(i)});
    }
    for (int i = 0; i < 2 * kLines; ++i)
        tx.execute(kEnqueue,
                   {s.outboxIds[i], i % 2 ? QStringLiteral("products") : QStringLiteral("sale_items"),
                    s.payload, s.now});
}

// The floor: the same statements, prepared once, bound and stepped with the C API.
class Raw {
public:
    explicit Raw(const QString& path) {
        sqlite3_open(path.toUtf8().constData(), &m_db);
        sqlite3_exec(m_db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        for (const char* sql : {kInsertSale, kInsertLine, kUpdateStock, kEnqueue}) {
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
            m_statements.push_back(stmt);
        }
    }
    ~Raw() {
        for (auto* s : m_statements) sqlite3_finalize(s);
        sqlite3_close(m_db);
    }
    void post(const Sale& s) {
        sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        auto* sale = m_statements[0];
        text(sale, 1, s.id);
        sqlite3_bind_double(sale, 2, 2000.0);
        sqlite3_bind_double(sale, 3, 2000.0);
        text(sale, 4, s.now);
        text(sale, 5, s.now);
        run(sale);
        for (int i = 0; i < kLines; ++i) {
            auto* line = m_statements[1];
            text(line, 1, s.lineIds[i]);
            text(line, 2, s.id);
            text(line, 3, productId(i));
            text(line, 4, QStringLiteral("Товар"));
            sqlite3_bind_int64(line, 5, 1);
            sqlite3_bind_double(line, 6, 100.0);
            sqlite3_bind_double(line, 7, 60.0);
            text(line, 8, s.now);
            run(line);
            auto* stock = m_statements[2];
            sqlite3_bind_int64(stock, 1, 1);
            text(stock, 2, s.now);
            text(stock, 3, productId(i));
            run(stock);
        }
        for (int i = 0; i < 2 * kLines; ++i) {
            auto* out = m_statements[3];
            text(out, 1, s.outboxIds[i]);
            text(out, 2, i % 2 ? QStringLiteral("products") : QStringLiteral("sale_items"));
            text(out, 3, s.payload);
            text(out, 4, s.now);
            run(out);
        }
        sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    }

private:
    static void text(sqlite3_stmt* stmt, int i, const QString& value) {
        const QByteArray utf8 = value.toUtf8();
        sqlite3_bind_text(stmt, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    void run(sqlite3_stmt* stmt) {
        if (sqlite3_step(stmt) != SQLITE_DONE) std::fprintf(stderr, "raw: %s\n", sqlite3_errmsg(m_db));
        sqlite3_reset(stmt);
    }
    sqlite3* m_db = nullptr;
    std::vector<sqlite3_stmt*> m_statements;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(10, atoi(argv[1])) : 500;
    QTemporaryDir dir;
    const QString oursPath = dir.filePath(QStringLiteral("ours.db"));
    const QString rawPath = dir.filePath(QStringLiteral("raw.db"));
    seed(*SqliteConnection::open(oursPath));
    seed(*SqliteConnection::open(rawPath));

    std::vector<Sale> sales;
    for (int n = 0; n < 2 * count + 40; ++n) sales.push_back(Sale::make(n));

    double rawRate = 0;
    {
        Raw raw(rawPath);
        QElapsedTimer t;
        t.start();
        for (int n = 0; n < count; ++n) raw.post(sales[n]);
        rawRate = count * 1e9 / double(t.nsecsElapsed());
    }

    auto db = runTask(PowerSyncDb::open(oursPath));
    double oursRate = 0;
    {
        QElapsedTimer t;
        t.start();
        for (int n = 0; n < count; ++n) {
            const Sale& s = sales[n];
            runTask(db->writeTransaction([&s](Transaction& tx) { postThrough(tx, s); }));
        }
        oursRate = count * 1e9 / double(t.nsecsElapsed());
    }

    // Watch delay: from the awaited commit of a sale to the watch's fresh result.
    std::vector<double> fromCommit, fromCall;
    {
        int delivered = 0;
        QElapsedTimer clock;
        clock.start();
        qint64 deliveredAt = 0;
        auto sub = db->watch(QStringLiteral("SELECT count(*) AS n FROM sales"), {}, [&](const Rows&) {
            ++delivered;
            deliveredAt = clock.nsecsElapsed();
        });
        while (delivered < 1) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        for (int n = 0; n < 20; ++n) {
            const Sale& s = sales[count + n];
            const int before = delivered;
            const qint64 called = clock.nsecsElapsed();
            runTask(db->writeTransaction([&s](Transaction& tx) { postThrough(tx, s); }));
            const qint64 committed = clock.nsecsElapsed();
            while (delivered == before) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            fromCommit.push_back((deliveredAt - committed) / 1e6);
            fromCall.push_back((deliveredAt - called) / 1e6);
        }
    }

    std::printf(
        "sale posting (1 sale, %d lines, %d stock updates, %d outbox rows per transaction), %d "
        "transactions\n",
        kLines, kLines, 2 * kLines, count);
    std::printf("  raw sqlite3:                 %8.1f transactions/s\n", rawRate);
    std::printf("  powerSyncDb.writeTransaction: %8.1f transactions/s\n", oursRate);
    std::printf("  ratio raw/ours:              %8.2f\n", rawRate / oursRate);
    std::printf("watch delay (median of %zu, coalescing window %d ms)\n", fromCommit.size(),
                PowerSyncDb::kWatchCoalesceMs);
    std::printf("  committed write -> callback: %8.2f ms\n", median(fromCommit));
    std::printf("  write call -> callback:      %8.2f ms\n", median(fromCall));
    return 0;
}
