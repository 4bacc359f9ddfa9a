// Reads beside the database worker: each takes its place among the calls as they were made, reads
// the state the worker had when it reached it, and closing the database waits for them.

#include "data/power_sync_db.h"
#include "run_task.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

using namespace velkaro;
using namespace std::chrono_literals;

namespace {

qint64 countOf(SqliteConnection& c, const char* table) {
    return c.queryFirst(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(QLatin1String(table)), {})
        ->value(QStringLiteral("n"))
        .toLongLong();
}

// The connection a read was given: 1 for one that only reads, 0 for the worker's.
qint64 queryOnly(SqliteConnection& c) {
    return c.queryFirst(QStringLiteral("PRAGMA query_only"), {})
        ->value(QStringLiteral("query_only"))
        .toLongLong();
}

// A read of the clients' count that first waits for `gate`, when given (at most a few seconds).
QCoro::Task<qint64> countAfter(PowerSyncDb& db, std::shared_future<void> gate) {
    return db.readBeside<qint64>([gate](SqliteConnection& c) {
        if (gate.valid()) gate.wait_for(5s);
        return countOf(c, "clients");
    });
}

}  // namespace

class TestBesideRead : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<PowerSyncDb> m_db;
    QString path() const { return m_dir.filePath(QStringLiteral("velkaro.db")); }
    PowerSyncDb& db() { return *m_db; }
    QCoro::Task<ExecuteResult> addClient(const QString& id) {
        return db().execute(QStringLiteral("INSERT INTO clients (id, name) VALUES (?, 'клиент')"), {id});
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        QVERIFY(m_dir.isValid());
        m_db = runTask(PowerSyncDb::open(path()));
    }

    void cleanup() {
        m_db.reset();
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(path() + suffix);
    }

    void readsTheStateOfItsPlaceInCallOrder() {
        // Queued without awaiting in between. A read sees each write called before it, even one still
        // queued when it was called, and none called after it, though that write is committed before
        // the read's own statement runs.
        std::promise<void> open;
        const std::shared_future<void> gate = open.get_future().share();
        auto a = addClient(QStringLiteral("c1"));
        auto first = countAfter(db(), std::shared_future<void>());
        auto slow = countAfter(db(), gate);
        auto b = addClient(QStringLiteral("c2"));
        auto c = addClient(QStringLiteral("c3"));
        auto second = countAfter(db(), std::shared_future<void>());
        auto before = db().readBeside<qint64>(
            [](SqliteConnection& c) { return countOf(c, "clients"); },
            [](SqliteConnection& c) {
                c.execute(QStringLiteral("INSERT INTO clients (id) VALUES ('c4')"), {});
            });
        runTask(std::move(a));
        QCOMPARE(runTask(std::move(first)), 1);
        runTask(std::move(b));
        runTask(std::move(c));
        QCOMPARE(runTask(std::move(second)), 3);
        QCOMPARE(runTask(std::move(before)), 4);  // the write given to run first, on the worker
        open.set_value();
        QCOMPARE(runTask(std::move(slow)), 1);
    }

    void readDuringAWriteTransactionSeesNoneOfIt() {
        // The read is handed over, then a transaction writes half its rows and waits for the read to
        // count while it is still open; a read called after the transaction sees all of it.
        std::promise<void> halfWritten, counted;
        auto half = halfWritten.get_future().share();
        auto seen = counted.get_future().share();
        auto during = db().readBeside<qint64>([half, &counted](SqliteConnection& c) {
            const bool ranAlongside = half.wait_for(5s) == std::future_status::ready;
            const qint64 n = countOf(c, "clients");
            counted.set_value();
            return ranAlongside ? n : -1;
        });
        auto write = db().writeTransaction([&halfWritten, seen](Transaction& tx) {
            for (int i = 0; i < 10; ++i) {
                tx.execute(QStringLiteral("INSERT INTO clients (id) VALUES (?)"),
                           {QStringLiteral("c%1").arg(i)});
                if (i == 4) {
                    halfWritten.set_value();
                    seen.wait_for(5s);
                }
            }
        });
        auto after = db().readBeside<qint64>([](SqliteConnection& c) { return countOf(c, "clients"); });
        QCOMPARE(runTask(std::move(during)), 0);
        runTask(std::move(write));
        QCOMPARE(runTask(std::move(after)), 10);
    }

    void closingWaitsForTheReadsBeside() {
        runTask(addClient(QStringLiteral("c1")));
        std::atomic<int> finished = 0;
        std::vector<QCoro::Task<qint64>> reads;
        for (int i = 0; i < 6; ++i)
            reads.push_back(db().readBeside<qint64>([&finished](SqliteConnection& c) {
                std::this_thread::sleep_for(50ms);
                const qint64 n = countOf(c, "clients");
                ++finished;
                return n;
            }));
        m_db.reset();
        QCOMPARE(finished.load(), 6);
        // Every connection is closed: the last one to close took the log back into the file.
        QVERIFY(!QFile::exists(path() + QStringLiteral("-wal")));
        for (auto& r : reads) QCOMPARE(runTask(std::move(r)), 1);
        m_db = runTask(PowerSyncDb::open(path()));
        QCOMPARE(runTask(db().readBeside<qint64>([](SqliteConnection& c) { return countOf(c, "clients"); })), 1);
    }

    void readsOnTheWorkerWhenEveryReaderIsBusy() {
        // Readers held by reads waiting for the gate; a read beside once there can be no more readers
        // (eight at most) runs on the worker at once rather than waiting for one of them.
        std::promise<void> open;
        const std::shared_future<void> gate = open.get_future().share();
        const auto held = [gate](SqliteConnection& c) {
            const qint64 only = queryOnly(c);
            if (only) gate.wait_for(5s);
            return only;
        };
        std::vector<QCoro::Task<qint64>> reads;
        for (int i = 0; i < 9; ++i) reads.push_back(db().readBeside<qint64>(held));
        QCOMPARE(runTask(std::move(reads.back())), 0);
        open.set_value();
        QCOMPARE(runTask(std::move(reads.front())), 1);
        for (size_t i = 1; i + 1 < reads.size(); ++i) runTask(std::move(reads[i]));
        // A failing read beside fails its caller alone.
        QVERIFY_THROWS_EXCEPTION(
            DatabaseError,
            runTask(db().readBeside<qint64>([](SqliteConnection& c) { return countOf(c, "no_such_table"); })));
        QVERIFY_THROWS_EXCEPTION(
            DatabaseError, runTask(db().readBeside<qint64>([](SqliteConnection& c) {
                return c.execute(QStringLiteral("INSERT INTO clients (id) VALUES ('x')"), {}).changes;
            })));
        runTask(addClient(QStringLiteral("c1")));
        QCOMPARE(runTask(db().readBeside<qint64>([](SqliteConnection& c) { return countOf(c, "clients"); })), 1);
    }
};

QTEST_GUILESS_MAIN(TestBesideRead)
#include "tst_beside_read.moc"
