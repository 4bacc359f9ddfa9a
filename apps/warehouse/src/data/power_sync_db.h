#pragma once

// The local database: one SQLite file run by a dedicated worker thread that owns the connection.
// Every call is queued to the worker in call order (so writes are serialised as they were made)
// and awaited on the calling (UI) thread:
//
//   co_await db.execute("INSERT INTO warehouse_groups (id, name) VALUES (uuid(), ?)", {name});
//   const Rows rows = co_await db.getAll("SELECT * FROM products WHERE warehouse_id = ?", {id});
//   auto sub = db.watch("SELECT * FROM warehouse_groups ORDER BY name", {},
//                                  [](const Rows& rows) { ... });   // again after each committed change
//   co_await db.writeTransaction([=](Transaction& tx) {   // runs on the worker, atomically
//       tx.execute("INSERT INTO sales ...", {...});
//       tx.execute("UPDATE products SET quantity = quantity - ? WHERE id = ?", {qty, productId});
//   });
//
// Parameters bind positionally: text, whole numbers, reals, bools (1/0), QByteArray (blob) and an
// invalid QVariant (NULL); anything else is refused with DatabaseArgumentError before it runs.
// Failing statements raise DatabaseError with SQLite's message; the handle stays usable.

#include "common/error_text.h"
#include "data/sqlite_connection.h"
#include "state/provider.h"

#include <qcorofuture.h>
#include <qcorotask.h>
#include <QFuture>
#include <QLoggingCategory>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QVariantList>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <vector>

namespace velkaro {

Q_DECLARE_LOGGING_CATEGORY(lcDatabase)

// The statements of one write transaction. Lives on the database worker for the duration of the
// callback given to writeTransaction; do not keep it, and touch no UI object from the callback.
// Once a statement has failed the whole transaction is rolled back, even if the callback goes on.
class Transaction {
public:
    ExecuteResult execute(const QString& sql, const QVariantList& params = {});
    Rows getAll(const QString& sql, const QVariantList& params = {});
    Row get(const QString& sql, const QVariantList& params = {});  // DatabaseError when there is no row
    std::optional<Row> getOptional(const QString& sql, const QVariantList& params = {});

private:
    friend class PowerSyncDb;
    explicit Transaction(SqliteConnection& connection) : m_connection(connection) {}
    template <class F>
    auto guarded(F f) -> decltype(f());
    void throwIfFailed() const;

    SqliteConnection& m_connection;
    std::exception_ptr m_failure;
};

class PowerSyncDb : public QObject {
    Q_OBJECT
public:
    using RowsCallback = std::function<void(const Rows&)>;
    using ErrorCallback = std::function<void(const QString& message)>;

    // A change reaches a watcher at once; further changes within this many milliseconds of its last
    // run reach it as one fresh result when the window ends.
    static constexpr int kWatchCoalesceMs = 30;

    // Opens or creates the file and applies the declared schema. Throws DatabaseError.
    static QCoro::Task<std::unique_ptr<PowerSyncDb>> open(QString path);
    ~PowerSyncDb() override;

    QString path() const { return m_path; }

    QCoro::Task<ExecuteResult> execute(const QString& sql, const QVariantList& params = {});
    QCoro::Task<Rows> getAll(const QString& sql, const QVariantList& params = {});
    QCoro::Task<Row> get(const QString& sql, const QVariantList& params = {});
    QCoro::Task<std::optional<Row>> getOptional(const QString& sql, const QVariantList& params = {});

    // Runs work on the worker with the connection, in call order with every other call, and gives
    // its result: for reads that turn a statement's rows straight into records there.
    template <class R>
    QCoro::Task<R> read(std::function<R(SqliteConnection&)> work) {
        return await(submit<R>(std::move(work)));
    }

    // A read that runs beside the worker. It takes its place in call order like any call; when the
    // worker reaches it, `before` (when given) runs there with the connection — a write it makes is
    // committed — and `work` is handed to one of a few read-only connections of the same file, each on
    // a thread of its own, whose snapshot the worker begins right then: the read sees every write
    // called before it and nothing of a later one, while the worker goes on with the calls after it.
    // The connections are opened at the first such read. A database without a file, or a moment when
    // every one of them is busy, runs `work` on the worker as read() would.
    template <class R>
    QCoro::Task<R> readBeside(std::function<R(SqliteConnection&)> work,
                              std::function<void(SqliteConnection&)> before = {});

    // Runs fn(Transaction&) on the worker inside BEGIN IMMEDIATE … COMMIT; any error (a failed
    // statement or an exception from fn) rolls everything back and is rethrown to the awaiting
    // caller. fn's return value is the result.
    template <class F, class R = std::invoke_result_t<F&, Transaction&>>
    QCoro::Task<R> writeTransaction(F fn);

    // Delivers the query's rows now and again after every committed change to a table it reads,
    // on this object's thread, until the subscription is closed. A failing run reports its error
    // and the watch stays alive.
    vx::Subscription watch(const QString& sql, const QVariantList& params, RowsCallback onRows,
                           ErrorCallback onError = {});

private:
    using Job = std::function<void(SqliteConnection*)>;
    // Reads on the connection it is given and returns what gives its caller the result: called once
    // the connection is done with, so that the caller finds the connection free again.
    using ReadJob = std::function<std::function<void()>(SqliteConnection&)>;
    struct Watch;
    struct WatchResult;
    struct Reader;

    explicit PowerSyncDb(QString path);
    void post(Job job);
    void workerLoop();
    static SqliteConnection& require(SqliteConnection* c);
    static void runTransaction(SqliteConnection& c, const std::function<void(Transaction&)>& fn);
    // On the worker, between its calls: gives `read` to an idle reader with its snapshot begun, or
    // runs it on `main` when there is none.
    void handBeside(SqliteConnection& main, ReadJob read);
    Reader* idleReader(SqliteConnection& main);
    void readerLoop(Reader& reader);
    void stopReaders();

    template <class R>
    QFuture<R> submit(std::function<R(SqliteConnection&)> work);
    template <class R>
    static QCoro::Task<R> await(QFuture<R> future);
    template <class R>
    static QFuture<R> failed(std::exception_ptr error);

    void tablesChanged(const QSet<QString>& tables);
    void runWatch(quint64 id);
    void watchDone(quint64 id, const WatchResult& result);
    void changedAgain(Watch& w, quint64 id);

    QString m_path;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
    std::unique_ptr<SqliteConnection> m_connection;  // touched by the worker thread only
    std::thread m_worker;

    // The read-only connections beside the worker. Only the worker adds one or gives one work; a
    // reader's connection is used by the worker (to begin a snapshot) or by its thread, never both.
    std::mutex m_readerMutex;
    std::condition_variable m_readerWake;
    std::vector<std::unique_ptr<Reader>> m_readers;
    bool m_readersStopping = false;
    bool m_noReaders = false;  // worker only: the file cannot have any (none, or one failed to open)

    std::map<quint64, std::shared_ptr<Watch>> m_watches;
    quint64 m_nextWatchId = 1;
};

template <class F>
auto Transaction::guarded(F f) -> decltype(f()) {
    throwIfFailed();
    try {
        return f();
    } catch (...) {
        m_failure = std::current_exception();
        throw;
    }
}

template <class R>
QFuture<R> PowerSyncDb::submit(std::function<R(SqliteConnection&)> work) {
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> future = promise->future();
    promise->start();
    post([promise, work = std::move(work)](SqliteConnection* c) {
        try {
            if constexpr (std::is_void_v<R>) {
                work(require(c));
            } else {
                promise->addResult(work(require(c)));
            }
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

template <class R>
QFuture<R> PowerSyncDb::failed(std::exception_ptr error) {
    QPromise<R> promise;
    QFuture<R> future = promise.future();
    promise.start();
    promise.setException(error);
    promise.finish();
    return future;
}

template <class R>
QCoro::Task<R> PowerSyncDb::await(QFuture<R> future) {
    if constexpr (std::is_void_v<R>) {
        co_await future;
    } else {
        co_return co_await future;
    }
}

template <class R>
QCoro::Task<R> PowerSyncDb::readBeside(std::function<R(SqliteConnection&)> work,
                                       std::function<void(SqliteConnection&)> before) {
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> future = promise->future();
    promise->start();
    ReadJob read = [promise, work = std::move(work)](SqliteConnection& c) -> std::function<void()> {
        try {
            if constexpr (std::is_void_v<R>) {
                work(c);
                return [promise] { promise->finish(); };
            } else {
                auto result = std::make_shared<R>(work(c));
                return [promise, result] {
                    promise->addResult(std::move(*result));
                    promise->finish();
                };
            }
        } catch (...) {
            return [promise, error = std::current_exception()] {
                promise->setException(error);
                promise->finish();
            };
        }
    };
    post([this, promise, before = std::move(before), read = std::move(read)](SqliteConnection* c) mutable {
        try {
            SqliteConnection& main = require(c);
            if (before) before(main);
        } catch (...) {
            promise->setException(std::current_exception());
            promise->finish();
            return;
        }
        handBeside(*c, std::move(read));
    });
    return await(std::move(future));
}

template <class F, class R>
QCoro::Task<R> PowerSyncDb::writeTransaction(F fn) {
    if constexpr (std::is_void_v<R>) {
        return await(submit<void>([fn = std::move(fn)](SqliteConnection& c) mutable {
            runTransaction(c, [&fn](Transaction& tx) { fn(tx); });
        }));
    } else {
        return await(submit<R>([fn = std::move(fn)](SqliteConnection& c) mutable {
            std::optional<R> result;
            runTransaction(c, [&](Transaction& tx) { result.emplace(fn(tx)); });
            return std::move(*result);
        }));
    }
}

// The database file: VELKARO_DB_PATH when set, else velkaro.db in the folder "Velkaro" of the user's
// data location (created when missing), whatever the executable is called.
QString defaultDatabasePath();

// Opens the database at `path` with the write queue's table. Throws when the file cannot be opened or
// the schema cannot be applied. The composition root opens the one database of a run.
QCoro::Task<std::unique_ptr<PowerSyncDb>> openPowerSync(QString path);

// The database of the root scope; the composition root provides it.
inline const vx::Provider<PowerSyncDb*> powerSyncDbProvider{"powerSyncDb", [](vx::Ref&) -> PowerSyncDb* {
    throw std::logic_error("the local database is opened at start-up and given to the root scope");
}};

// The scope's database, or null in a scope that has none (some tests work without a local copy).
inline PowerSyncDb* optionalPowerSyncDb(vx::Ref& ref) {
    try {
        return ref.watch(powerSyncDbProvider);
    } catch (const std::logic_error&) {
        return nullptr;
    }
}

// A stream provider's body over a watch query: each delivery of rows becomes one value through
// `convert` (a conversion that throws delivers its error instead), query errors are delivered as
// errors, and the watch ends with the provider's build.
template <class T, class Convert>
void watchQueryInto(vx::Ref& ref, vx::StreamSink<T> sink, const QString& sql, const QVariantList& params,
                    Convert convert) {
    PowerSyncDb* db = ref.watch(powerSyncDbProvider);
    auto subscription = std::make_shared<vx::Subscription>(db->watch(
        sql, params,
        [sink, convert](const Rows& rows) {
            std::optional<T> value;
            try {
                value.emplace(convert(rows));
            } catch (const std::exception& e) {
                sink.addError(errorText(e));
                return;
            }
            sink.add(std::move(*value));
        },
        [sink](const QString& error) { sink.addError(error); }));
    ref.onDispose([subscription] { subscription->close(); });
}

// Rows as records, each through `fromRow`.
template <class Record, class FromRow>
QList<Record> recordsFrom(const Rows& rows, FromRow fromRow) {
    QList<Record> out;
    out.reserve(rows.size());
    for (const Row& row : rows) out << fromRow(row);
    return out;
}

}  // namespace velkaro
