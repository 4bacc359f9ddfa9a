#include "data/power_sync_db.h"

#include "common/error_text.h"
#include "data/local_schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <utility>
#include <vector>

#include <sqlite3.h>

namespace velkaro {

Q_LOGGING_CATEGORY(lcDatabase, "velkaro.db")

namespace {


DatabaseError noRow() {
    return DatabaseError(QStringLiteral("the query returned no row"), SQLITE_NOTFOUND);
}

}  // namespace

// ---- Transaction ---------------------------------------------------------------------------

void Transaction::throwIfFailed() const {
    if (m_failure) std::rethrow_exception(m_failure);
}

ExecuteResult Transaction::execute(const QString& sql, const QVariantList& params) {
    return guarded([&] { return m_connection.execute(sql, params); });
}

Rows Transaction::getAll(const QString& sql, const QVariantList& params) {
    return guarded([&] { return m_connection.query(sql, params); });
}

Row Transaction::get(const QString& sql, const QVariantList& params) {
    return guarded([&] {
        auto row = m_connection.queryFirst(sql, params);
        if (!row) throw noRow();
        return std::move(*row);
    });
}

std::optional<Row> Transaction::getOptional(const QString& sql, const QVariantList& params) {
    return guarded([&] { return m_connection.queryFirst(sql, params); });
}

// ---- worker --------------------------------------------------------------------------------

struct PowerSyncDb::Watch {
    QString sql;
    QVariantList params;
    RowsCallback onRows;
    ErrorCallback onError;
    QSet<QString> tables;
    std::unique_ptr<QTimer> timer;
    QElapsedTimer lastRun;  // when the query was last started
    bool running = false;
    bool dirty = false;  // a change arrived while the query was running
};

struct PowerSyncDb::WatchResult {
    Rows rows;
    QSet<QString> tables;
    QString error;
    bool failed = false;
};

PowerSyncDb::PowerSyncDb(QString path) : m_path(std::move(path)) {
    m_worker = std::thread([this] { workerLoop(); });
}

struct PowerSyncDb::Reader {
    std::unique_ptr<SqliteConnection> connection;
    ReadJob job;  // given, not yet taken by the thread
    bool busy = false;
    std::thread thread;
};

PowerSyncDb::~PowerSyncDb() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_worker.join();  // runs what is queued first, so no caller is left waiting
}

void PowerSyncDb::stopReaders() {
    // The worker gives no more reads now; those given finish first.
    {
        std::lock_guard lock(m_readerMutex);
        m_readersStopping = true;
    }
    m_readerWake.notify_all();
    for (auto& r : m_readers) r->thread.join();
    m_readers.clear();
}

QCoro::Task<std::unique_ptr<PowerSyncDb>> PowerSyncDb::open(QString path) {
    // SQLite counts every allocation of the process under one lock; reads side by side, each allocating
    // as it steps (this build has no per-connection pool of small allocations), would wait on it in
    // turn. Said once, before SQLite is first used; later it is refused and changes nothing.
    static const int uncounted = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    Q_UNUSED(uncounted);
    std::unique_ptr<PowerSyncDb> db(new PowerSyncDb(path));
    PowerSyncDb* raw = db.get();
    QPromise<void> promise;
    QFuture<void> opened = promise.future();
    promise.start();
    raw->post([raw, path, p = std::make_shared<QPromise<void>>(std::move(promise))](SqliteConnection*) {
        try {
            raw->m_connection = SqliteConnection::open(path);
            applyDeclaredSchema(*raw->m_connection);
        } catch (...) {
            raw->m_connection.reset();
            p->setException(std::current_exception());
        }
        p->finish();
    });
    co_await opened;  // rethrows the failure; db then closes its worker on the way out
    co_return db;
}

void PowerSyncDb::post(Job job) {
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

SqliteConnection& PowerSyncDb::require(SqliteConnection* c) {
    if (!c) throw DatabaseError(QStringLiteral("the database is not open"), SQLITE_MISUSE);
    return *c;
}

void PowerSyncDb::workerLoop() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty()) break;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job(m_connection.get());
        if (!m_connection) continue;
        // A statement left its transaction open (a stray BEGIN): later statements would silently
        // join it, so it is rolled back here.
        if (m_connection->inTransaction()) {
            qCWarning(lcDatabase) << "statement left a transaction open; rolled back";
            m_connection->rollbackQuietly();
        }
        QSet<QString> changed = m_connection->takeCommittedChanges();
        if (!changed.isEmpty())
            QMetaObject::invokeMethod(
                this, [this, changed] { tablesChanged(changed); }, Qt::QueuedConnection);
    }
    // The readers close first: the worker's connection, closing last, takes the log back into the file.
    stopReaders();
    m_connection.reset();
}

namespace {

// Reads beside the worker: as many as the cards of one screen that come together, up to the cores. A
// read the worker runs itself holds back every call after it, and one that waits for another card's
// rows holds them back that long. Each keeps its own page cache, and is opened only when needed.
int readerLimit() {
    const int cores = int(std::thread::hardware_concurrency());
    return std::clamp(cores, 2, 8);
}

}  // namespace

PowerSyncDb::Reader* PowerSyncDb::idleReader(SqliteConnection& main) {
    {
        std::lock_guard lock(m_readerMutex);
        for (auto& r : m_readers)
            if (!r->busy) {
                r->busy = true;
                return r.get();
            }
        if (m_noReaders || qsizetype(m_readers.size()) >= readerLimit()) return nullptr;
    }
    // A database in memory or in a temporary file has no name a second connection could open.
    const char* file = sqlite3_db_filename(main.handle(), "main");
    if (!file || !*file) {
        m_noReaders = true;
        return nullptr;
    }
    auto reader = std::make_unique<Reader>();
    try {
        reader->connection = SqliteConnection::open(QString::fromUtf8(file));
        reader->connection->exec(QStringLiteral("PRAGMA query_only=1"));
    } catch (const std::exception& e) {
        qCWarning(lcDatabase).noquote()
            << "reads stay on the worker: a reading connection failed to open:" << errorText(e);
        m_noReaders = true;
        return nullptr;
    }
    reader->busy = true;
    Reader* raw = reader.get();
    raw->thread = std::thread([this, raw] { readerLoop(*raw); });
    std::lock_guard lock(m_readerMutex);
    m_readers.push_back(std::move(reader));
    return raw;
}

void PowerSyncDb::handBeside(SqliteConnection& main, ReadJob read) {
    // Inside a transaction of its own the worker would hand over writes not yet committed: the read
    // stays with it.
    Reader* reader = main.inTransaction() ? nullptr : idleReader(main);
    if (reader) {
        try {
            // The snapshot begins here, on the worker between its calls: what is committed now.
            reader->connection->exec(QStringLiteral("BEGIN; SELECT 1 FROM sqlite_schema LIMIT 1"));
        } catch (const std::exception& e) {
            qCWarning(lcDatabase).noquote() << "a read stays on the worker:" << errorText(e);
            reader->connection->rollbackQuietly();
            std::lock_guard lock(m_readerMutex);
            reader->busy = false;
            reader = nullptr;
        }
    }
    if (!reader) {
        read(main)();
        return;
    }
    {
        std::lock_guard lock(m_readerMutex);
        reader->job = std::move(read);
    }
    m_readerWake.notify_all();
}

void PowerSyncDb::readerLoop(Reader& reader) {
    for (;;) {
        ReadJob job;
        {
            std::unique_lock lock(m_readerMutex);
            m_readerWake.wait(lock, [&] { return m_readersStopping || reader.job; });
            if (!reader.job) break;
            job = std::exchange(reader.job, nullptr);
        }
        const std::function<void()> deliver = job(*reader.connection);
        reader.connection->rollbackQuietly();  // ends the snapshot: it only read
        {
            std::lock_guard lock(m_readerMutex);
            reader.busy = false;
        }
        deliver();
    }
    reader.connection.reset();
}

void PowerSyncDb::runTransaction(SqliteConnection& c, const std::function<void(Transaction&)>& fn) {
    c.exec(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        Transaction tx(c);
        fn(tx);
        tx.throwIfFailed();  // a failed statement the callback chose to ignore still undoes everything
        c.exec(QStringLiteral("COMMIT"));
    } catch (...) {
        c.rollbackQuietly();
        throw;
    }
}

// ---- queries -------------------------------------------------------------------------------

QCoro::Task<ExecuteResult> PowerSyncDb::execute(const QString& sql, const QVariantList& params) {
    try {
        checkParameters(params);
    } catch (...) {
        return await(failed<ExecuteResult>(std::current_exception()));
    }
    return await(
        submit<ExecuteResult>([sql, params](SqliteConnection& c) { return c.execute(sql, params); }));
}

QCoro::Task<Rows> PowerSyncDb::getAll(const QString& sql, const QVariantList& params) {
    try {
        checkParameters(params);
    } catch (...) {
        return await(failed<Rows>(std::current_exception()));
    }
    return await(submit<Rows>([sql, params](SqliteConnection& c) { return c.query(sql, params); }));
}

QCoro::Task<Row> PowerSyncDb::get(const QString& sql, const QVariantList& params) {
    try {
        checkParameters(params);
    } catch (...) {
        return await(failed<Row>(std::current_exception()));
    }
    return await(submit<Row>([sql, params](SqliteConnection& c) {
        auto row = c.queryFirst(sql, params);
        if (!row) throw noRow();
        return std::move(*row);
    }));
}

QCoro::Task<std::optional<Row>> PowerSyncDb::getOptional(const QString& sql, const QVariantList& params) {
    try {
        checkParameters(params);
    } catch (...) {
        return await(failed<std::optional<Row>>(std::current_exception()));
    }
    return await(
        submit<std::optional<Row>>([sql, params](SqliteConnection& c) { return c.queryFirst(sql, params); }));
}

// ---- watch ---------------------------------------------------------------------------------

vx::Subscription PowerSyncDb::watch(const QString& sql, const QVariantList& params, RowsCallback onRows,
                                    ErrorCallback onError) {
    const quint64 id = m_nextWatchId++;
    auto w = std::make_shared<Watch>();
    w->sql = sql;
    w->params = params;
    w->onRows = std::move(onRows);
    w->onError = std::move(onError);
    w->timer = std::make_unique<QTimer>();
    w->timer->setSingleShot(true);
    w->timer->setInterval(kWatchCoalesceMs);
    connect(w->timer.get(), &QTimer::timeout, this, [this, id] { runWatch(id); });
    m_watches.emplace(id, w);
    runWatch(id);
    return vx::Subscription([self = QPointer<PowerSyncDb>(this), id] {
        if (self) self->m_watches.erase(id);
    });
}

void PowerSyncDb::runWatch(quint64 id) {
    auto it = m_watches.find(id);
    if (it == m_watches.end()) return;
    Watch& w = *it->second;
    w.running = true;
    w.dirty = false;
    w.lastRun.start();
    WatchResult bad;
    try {
        checkParameters(w.params);
    } catch (const std::exception& e) {
        bad.failed = true;
        bad.error = errorText(e);
        QMetaObject::invokeMethod(
            this, [this, id, bad] { watchDone(id, bad); }, Qt::QueuedConnection);
        return;
    }
    post([this, id, sql = w.sql, params = w.params](SqliteConnection* c) {
        WatchResult r;
        try {
            r.rows = require(c).query(sql, params, &r.tables);
        } catch (const std::exception& e) {
            r.failed = true;
            r.error = errorText(e);
        }
        QMetaObject::invokeMethod(
            this, [this, id, r] { watchDone(id, r); }, Qt::QueuedConnection);
    });
}

void PowerSyncDb::watchDone(quint64 id, const WatchResult& result) {
    auto it = m_watches.find(id);
    if (it == m_watches.end()) return;
    std::shared_ptr<Watch> w = it->second;  // the callback may close the subscription
    w->running = false;
    if (result.failed) {
        qCWarning(lcDatabase).noquote() << "watch query failed:" << result.error;
        if (w->onError) w->onError(result.error);
    } else {
        w->tables = result.tables;
        if (w->onRows) w->onRows(result.rows);
    }
    if (w->dirty && m_watches.count(id)) changedAgain(*w, id);
}

void PowerSyncDb::changedAgain(Watch& w, quint64 id) {
    if (w.timer->isActive()) return;  // rides along with the burst already waiting
    const qint64 since = w.lastRun.isValid() ? w.lastRun.elapsed() : kWatchCoalesceMs;
    if (since >= kWatchCoalesceMs) {
        runWatch(id);  // a lone change: at once
    } else {
        w.timer->setInterval(int(kWatchCoalesceMs - since));  // a burst: once, when the window ends
        w.timer->start();
    }
}

void PowerSyncDb::tablesChanged(const QSet<QString>& tables) {
    // Collected first: running a watch may close another one's subscription.
    std::vector<std::pair<quint64, std::shared_ptr<Watch>>> hit;
    for (auto& [id, w] : m_watches)
        if (w->tables.intersects(tables)) hit.emplace_back(id, w);
    for (auto& [id, w] : hit) {
        if (!m_watches.count(id)) continue;
        if (w->running)
            w->dirty = true;  // runs again when the running query is back
        else
            changedAgain(*w, id);
    }
}

// ---- opening ------------------------------------------------------------------------------

QString defaultDatabasePath() {
    const QString fromEnv = qEnvironmentVariable("VELKARO_DB_PATH");
    if (!fromEnv.isEmpty()) return fromEnv;
    // A folder of a fixed name, not the executable's: a renamed or copied program opens the same file
    // and its write queue.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty()) throw std::runtime_error("the application data folder is unknown");
    const QString dir = QDir(base).filePath(QStringLiteral("Velkaro"));
    if (!QDir().mkpath(dir))
        throw std::runtime_error(QStringLiteral("cannot create the folder %1").arg(dir).toStdString());
    const QString path = QDir(dir).filePath(QStringLiteral("velkaro.db"));
    // An earlier build kept the file in a folder named after the executable: carried over once, so
    // its rows and unsent queue are not left behind.
    const QString earlier = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString earlierPath = QDir(earlier).filePath(QStringLiteral("velkaro.db"));
    if (!earlier.isEmpty() && !QFile::exists(path) && QFile::exists(earlierPath) &&
        QFileInfo(earlierPath).canonicalFilePath() != QFileInfo(path).absoluteFilePath()) {
        for (const char* suffix : {"", "-wal", "-shm"}) {
            const QString from = earlierPath + QLatin1String(suffix);
            if (QFile::exists(from) && !QFile::copy(from, path + QLatin1String(suffix)))
                qCWarning(lcDatabase).noquote() << "could not carry over" << from;
        }
    }
    return path;
}

QCoro::Task<std::unique_ptr<PowerSyncDb>> openPowerSync(QString path) {
    std::unique_ptr<PowerSyncDb> db = co_await PowerSyncDb::open(path);
    co_await db->execute(QString::fromLatin1(kSyncOutboxDdl));
    co_await db->execute(QString::fromLatin1(kSyncOutboxIndexDdl));
    qCInfo(lcDatabase).noquote() << "[Velkaro] Local SQLite initialized (no cloud sync)";
    co_return db;
}

}  // namespace velkaro
