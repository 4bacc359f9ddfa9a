/*
 * Runs SQL on one SQLite handle through a cache of prepared statements and works out which tables
 * each transaction changed. A call that goes through the cache prepares, binds, steps to the end
 * and then calls afterSuccess, while a Use object resets the statement on every way out. Table
 * names come from the authorizer during preparation and from the update hook during stepping. They
 * wait in m_pending until the commit hook moves them to m_committed, where takeCommittedChanges
 * collects them; a rollback drops them. Generation counters tell a statement whether its tables
 * are already in the current set.
 */
#include "data/sqlite_connection.h"

#include "common/ids.h"

#include <sqlite3.h>

#include <QThread>

#include <algorithm>
#include <limits>

namespace velkaro {

namespace {

constexpr qsizetype kCacheLimit = 64;

// The authorizer passes a null name for some actions, such as SQLITE_SELECT, so null counts as
// internal. SQLite's own tables, such as sqlite_master, stay out of the read and change sets.
bool isInternalTable(const char* name) {
    return !name || qstrncmp(name, "sqlite_", 7) == 0;
}

// Whatever follows the first statement must be blank: a second statement would silently not run.
bool onlySeparatorsLeft(const char* tail) {
    // A comment counts as leftover text too: "SELECT 1; " passes, while "SELECT 1; -- note" fails
    // at the first dash.
    for (const char* p = tail; p && *p; ++p)
        if (*p != ';' && *p != ' ' && *p != '\n' && *p != '\r' && *p != '\t') return false;
    return true;
}

void uuidFunction(sqlite3_context* context, int, sqlite3_value**) {
    const QByteArray text = newUuid().toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes before the local array is destroyed.
    sqlite3_result_text(context, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

}  // namespace

QVariant sqliteColumnValue(sqlite3_stmt* stmt, int i) {
    switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_INTEGER:
            return QVariant(qint64(sqlite3_column_int64(stmt, i)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(stmt, i));
        case SQLITE_TEXT: {
            // The text is fetched before its length, because sqlite3_column_text may convert the
            // value and the byte count must describe the UTF-8 form. Passing the length keeps text
            // with an embedded zero byte whole.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(stmt, i)));
        }
        case SQLITE_BLOB: {
            // SQLite returns a null pointer for an empty blob. The length is then 0, so the result
            // is still a valid QByteArray variant and stays distinct from NULL.
            const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, i));
            return QVariant(QByteArray(data, sqlite3_column_bytes(stmt, i)));
        }
        default:
            return QVariant();
    }
}

namespace {

// Columns are keyed by name, so when two share one (a join selecting two id columns) the later
// value replaces the earlier. Such queries need aliases.
Row readRow(sqlite3_stmt* stmt) {
    Row row;
    const int n = sqlite3_column_count(stmt);
    for (int i = 0; i < n; ++i)
        row.insert(QString::fromUtf8(sqlite3_column_name(stmt, i)), sqliteColumnValue(stmt, i));
    return row;
}

enum class Kind { Null, Integer, Real, Text, Blob, Unsupported };

// Goes by the stored type and converts nothing. A null QString is therefore Text, not Null; only
// an invalid variant or nullptr binds as NULL.
Kind kindOf(const QVariant& v) {
    if (!v.isValid()) return Kind::Null;
    switch (v.typeId()) {
        case QMetaType::Nullptr:
            return Kind::Null;
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::SChar:
        case QMetaType::UChar:
            return Kind::Integer;
        // SQLite integers are signed 64-bit: 9223372036854775807 is accepted, while one more is
        // refused rather than wrapping to a negative number.
        case QMetaType::ULongLong:
            return v.toULongLong() <= quint64(std::numeric_limits<qint64>::max()) ? Kind::Integer
                                                                                  : Kind::Unsupported;
        case QMetaType::Double:
        case QMetaType::Float:
            return Kind::Real;
        case QMetaType::QString:
            return Kind::Text;
        case QMetaType::QByteArray:
            return Kind::Blob;
        default:
            return Kind::Unsupported;
    }
}

}  // namespace

DatabaseError::DatabaseError(const QString& message, int code)
    : std::runtime_error(message.toStdString()), m_code(code) {}

DatabaseArgumentError::DatabaseArgumentError(const QString& message)
    : std::invalid_argument(message.toStdString()) {}

// Uses the same kindOf as bind, so a list that passes here cannot fail there because of a type.
// Positions in the message count from 1.
void checkParameters(const QVariantList& params) {
    for (qsizetype i = 0; i < params.size(); ++i) {
        if (kindOf(params[i]) == Kind::Unsupported)
            throw DatabaseArgumentError(QStringLiteral("parameter %1 has an unsupported type %2")
                                            .arg(i + 1)
                                            .arg(QString::fromLatin1(params[i].typeName())));
    }
}

// Resets a statement when it goes out of use, so it holds no read lock and no bound values.
class SqliteConnection::Use {
public:
    // Create it right after prepare and before binding, so a throw from bind, a step or a row
    // callback also resets the statement.
    explicit Use(sqlite3_stmt* stmt) : m_stmt(stmt) {}
    ~Use() {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

private:
    sqlite3_stmt* m_stmt;
};

std::unique_ptr<SqliteConnection> SqliteConnection::open(const QString& path) {
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle, which must be closed. Its message is copied
        // first, since closing frees it; without a handle the text comes from the code alone.
        const QString message =
            db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        throw DatabaseError(QStringLiteral("%1: %2").arg(message, path), rc);
    }
    // From here the connection object owns the handle, so any throw below closes it.
    std::unique_ptr<SqliteConnection> c(new SqliteConnection(db, true));
    sqlite3_extended_result_codes(db, 1);
    // Waits up to 5000 ms for another connection's lock before a statement fails with SQLITE_BUSY.
    sqlite3_busy_timeout(db, 5000);
    // The file is first touched here, so a path that cannot be opened fails here: name it.
    try {
        const auto mode = c->queryFirst(QStringLiteral("PRAGMA journal_mode=WAL"), {});
        if (!mode || mode->value(QStringLiteral("journal_mode")).toString() != QLatin1String("wal"))
            throw DatabaseError(QStringLiteral("cannot switch the database to write-ahead logging"),
                                SQLITE_ERROR);
        // A posted sale, receipt, transfer, write-off or audit must outlast a power cut: a commit
        // returns only once the log is on the disk.
        c->exec(QStringLiteral("PRAGMA synchronous=FULL"));
    } catch (const DatabaseError& e) {
        throw DatabaseError(QStringLiteral("%1: %2").arg(e.message(), path), e.code());
    }
    // Not flagged as deterministic, so SQLite may not reuse one result: an INSERT … SELECT uuid()
    // gets a new id for each row.
    sqlite3_create_function_v2(db, "uuid", 0, SQLITE_UTF8, nullptr, uuidFunction, nullptr, nullptr, nullptr);
    return c;
}

// Installs only the tracking hooks. Journal mode, busy timeout, extended result codes and uuid()
// stay as whoever opened the handle left them.
std::unique_ptr<SqliteConnection> SqliteConnection::borrow(sqlite3* db) {
    return std::unique_ptr<SqliteConnection>(new SqliteConnection(db, false));
}

// SQLite keeps one hook of each kind per handle and stores this pointer. Two connections over one
// handle would therefore take each other's hooks, and the object must stay at its address.
SqliteConnection::SqliteConnection(sqlite3* db, bool owned) : m_db(db), m_owned(owned) {
    sqlite3_set_authorizer(m_db, &SqliteConnection::authorize, this);
    sqlite3_update_hook(m_db, &SqliteConnection::onUpdate, this);
    sqlite3_commit_hook(m_db, &SqliteConnection::onCommit, this);
    sqlite3_rollback_hook(m_db, &SqliteConnection::onRollback, this);
}

SqliteConnection::~SqliteConnection() {
    // Statements are finalized before the handle is closed or given back. A borrowed handle lives
    // on, so its hooks are removed below; otherwise they would call into a destroyed object.
    for (auto& p : m_cache) sqlite3_finalize(p.stmt);
    if (m_owned) {
        sqlite3_close_v2(m_db);
        return;
    }
    sqlite3_set_authorizer(m_db, nullptr, nullptr);
    sqlite3_update_hook(m_db, nullptr, nullptr);
    sqlite3_commit_hook(m_db, nullptr, nullptr);
    sqlite3_rollback_hook(m_db, nullptr, nullptr);
}

// Call it straight after the failing SQLite call: sqlite3_errmsg describes the latest one, and a
// reset or another statement could replace the text.
void SqliteConnection::fail(int rc) {
    const char* message = sqlite3_errmsg(m_db);
    throw DatabaseError(QString::fromUtf8(message ? message : sqlite3_errstr(rc)), rc);
}

// Bypasses the cache and afterSuccess, so changes made here are noticed through the update, commit
// and rollback hooks alone.
void SqliteConnection::exec(const QString& sql) {
    char* error = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : sqlite3_errstr(rc));
        sqlite3_free(error);
        throw DatabaseError(message, rc);
    }
}

// The reference points into m_cache, and a later prepare may clear or rehash it. Callbacks that
// run while a statement is in use must therefore not run SQL on this connection. The key is the
// exact text, so a difference in spacing makes another entry.
SqliteConnection::Prepared& SqliteConnection::prepare(const QString& sql) {
    auto it = m_cache.find(sql);
    if (it != m_cache.end()) return *it;
    // With 64 statements held, the next new text finalizes them all and starts over, which avoids
    // keeping a usage order.
    if (m_cache.size() >= kCacheLimit) {
        for (auto& p : m_cache) sqlite3_finalize(p.stmt);
        m_cache.clear();
    }
    Prepared p;
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = nullptr;
    // The authorizer runs inside the prepare call and fills p. The pointer is cleared before
    // anything can throw, so it never outlives p, and a later re-preparation by SQLite itself
    // leaves the sets unchanged.
    m_preparing = &p;
    const int rc = sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                                      &p.stmt, &tail);
    m_preparing = nullptr;
    if (rc != SQLITE_OK) fail(rc);
    // Empty or comment-only text prepares successfully but yields no statement.
    if (!p.stmt) throw DatabaseError(QStringLiteral("the SQL text holds no statement"), SQLITE_MISUSE);
    if (!onlySeparatorsLeft(tail)) {
        sqlite3_finalize(p.stmt);
        throw DatabaseError(QStringLiteral("only one statement may run per call"), SQLITE_MISUSE);
    }
    return *m_cache.insert(sql, p);
}

void SqliteConnection::bind(sqlite3_stmt* stmt, const QVariantList& params) {
    // Checked first because SQLite would silently treat a missing parameter as NULL. List index 0
    // binds to SQLite position 1.
    const int expected = sqlite3_bind_parameter_count(stmt);
    if (expected != params.size())
        throw DatabaseArgumentError(
            QStringLiteral("the statement takes %1 parameters, %2 given").arg(expected).arg(params.size()));
    for (int i = 0; i < expected; ++i) {
        const QVariant& v = params[i];
        int rc = SQLITE_OK;
        switch (kindOf(v)) {
            case Kind::Null:
                rc = sqlite3_bind_null(stmt, i + 1);
                break;
            case Kind::Integer:
                rc = sqlite3_bind_int64(
                    stmt, i + 1, v.typeId() == QMetaType::Bool ? (v.toBool() ? 1 : 0) : v.toLongLong());
                break;
            case Kind::Real:
                rc = sqlite3_bind_double(stmt, i + 1, v.toDouble());
                break;
            case Kind::Text: {
                const QByteArray text = v.toString().toUtf8();
                rc = sqlite3_bind_text64(stmt, i + 1, text.constData(), quint64(text.size()),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
                break;
            }
            case Kind::Blob: {
                const QByteArray bytes = v.toByteArray();
                rc = sqlite3_bind_blob64(stmt, i + 1, bytes.constData(), quint64(bytes.size()),
                                         SQLITE_TRANSIENT);
                break;
            }
            case Kind::Unsupported:
                checkParameters(params);  // throws with the parameter's position and type
                break;
        }
        if (rc != SQLITE_OK) fail(rc);
    }
}

// Call only after SQLITE_DONE. In autocommit mode the statement has already committed, so its
// tables go straight to m_committed; inside a transaction they wait in m_pending. They count as
// changed even if no row matched.
void SqliteConnection::afterSuccess(Prepared& p) {
    // Deletes of a whole table skip the update hook, so the tables a statement writes are
    // recorded as changed as well.
    if (p.writes.isEmpty()) return;
    if (sqlite3_get_autocommit(m_db)) {
        // Skips repeated work: a thousand runs of one insert unite its tables once. After
        // takeCommittedChanges moves the generation from 0 to 1, the next run adds them again.
        if (p.committedGeneration == m_committedGeneration) return;
        m_committed.unite(p.writes);
        p.committedGeneration = m_committedGeneration;
    } else {
        if (p.pendingGeneration == m_pendingGeneration) return;
        m_pending.unite(p.writes);
        p.pendingGeneration = m_pendingGeneration;
    }
}

// The set and its generation change together. Without the increment, statements that had noted
// their tables would skip adding them to the emptied set.
void SqliteConnection::clearPending() {
    m_pending.clear();
    ++m_pendingGeneration;
}

ExecuteResult SqliteConnection::execute(const QString& sql, const QVariantList& params) {
    Prepared& p = prepare(sql);
    Use use(p.stmt);
    bind(p.stmt, params);
    int rc;
    while ((rc = sqlite3_step(p.stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) fail(rc);
    afterSuccess(p);
    // Both numbers belong to the connection: after a statement that writes no rows, such as CREATE
    // TABLE, they still show the values of an earlier write.
    return {sqlite3_changes64(m_db), sqlite3_last_insert_rowid(m_db)};
}

Rows SqliteConnection::query(const QString& sql, const QVariantList& params, QSet<QString>* readTables) {
    Prepared& p = prepare(sql);
    Use use(p.stmt);
    bind(p.stmt, params);
    Rows rows;
    int rc;
    while ((rc = sqlite3_step(p.stmt)) == SQLITE_ROW) rows.append(readRow(p.stmt));
    if (rc != SQLITE_DONE) fail(rc);
    afterSuccess(p);
    // Filled from what preparation recorded, so it is complete even when no rows came back; on
    // failure the caller's set is untouched.
    if (readTables) *readTables = p.reads;
    return rows;
}

void SqliteConnection::each(const QString& sql, const QVariantList& params,
                            const std::function<void(sqlite3_stmt*)>& onRow, QSet<QString>* readTables) {
    Prepared& p = prepare(sql);
    Use use(p.stmt);
    bind(p.stmt, params);
    int rc;
    while ((rc = sqlite3_step(p.stmt)) == SQLITE_ROW) onRow(p.stmt);
    if (rc != SQLITE_DONE) fail(rc);
    afterSuccess(p);
    if (readTables) *readTables = p.reads;
}

void SqliteConnection::executeEach(const QString& sql, const std::function<bool(sqlite3_stmt*)>& bindNext) {
    Prepared& p = prepare(sql);
    for (;;) {
        // A new Use per round resets the statement between runs. For three rows bindNext is called
        // four times, the last returning false. If the second run fails, the first stays done
        // unless the caller rolls back its transaction.
        Use use(p.stmt);
        if (!bindNext(p.stmt)) break;
        int rc;
        while ((rc = sqlite3_step(p.stmt)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) fail(rc);
        afterSuccess(p);
    }
}

std::optional<Row> SqliteConnection::queryFirst(const QString& sql, const QVariantList& params) {
    Prepared& p = prepare(sql);
    Use use(p.stmt);
    bind(p.stmt, params);
    const int rc = sqlite3_step(p.stmt);
    if (rc == SQLITE_ROW) {
        // Copied before stepping on, which invalidates the column values. The remaining rows are
        // still stepped through, so a large SELECT should carry its own LIMIT.
        Row row = readRow(p.stmt);
        // Finish the statement so a write with RETURNING or a pragma with effects completes.
        int more;
        while ((more = sqlite3_step(p.stmt)) == SQLITE_ROW) {
        }
        if (more != SQLITE_DONE) fail(more);
        afterSuccess(p);
        return row;
    }
    if (rc != SQLITE_DONE) fail(rc);
    afterSuccess(p);
    return std::nullopt;
}

bool SqliteConnection::inTransaction() const {
    return sqlite3_get_autocommit(m_db) == 0;
}

void SqliteConnection::rollbackQuietly() {
    // Some errors, such as a full disk, can make SQLite roll back by itself, and a second ROLLBACK
    // would then fail. Its result is ignored so the caller's original error stays the one
    // reported.
    if (inTransaction()) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    clearPending();
}

QSet<QString> SqliteConnection::takeCommittedChanges() {
    // Starts a new generation along with the emptied set, so cached statements record their tables
    // again.
    ++m_committedGeneration;
    return std::exchange(m_committed, {});
}

int SqliteConnection::authorize(void* self, int action, const char* a, const char*, const char*,
                                const char*) {
    auto* c = static_cast<SqliteConnection*>(self);
    // Records without ever denying. The first argument is a table name for the four actions
    // handled below; for others it can mean something else, so they are ignored.
    if (!c->m_preparing || isInternalTable(a)) return SQLITE_OK;
    switch (action) {
        case SQLITE_READ:
            c->m_preparing->reads.insert(QString::fromUtf8(a));
            break;
        case SQLITE_INSERT:
        case SQLITE_UPDATE:
        case SQLITE_DELETE:
            c->m_preparing->writes.insert(QString::fromUtf8(a));
            break;
        default:
            break;
    }
    return SQLITE_OK;
}

void SqliteConnection::onUpdate(void* self, int, const char*, const char* table, long long) {
    // Called for every row written: a table already noted in this generation costs a comparison.
    auto* c = static_cast<SqliteConnection*>(self);
    // The list of seen names is valid for one pending generation; after a commit or rollback it
    // starts empty, so each table is noted anew.
    if (c->m_updatedGeneration != c->m_pendingGeneration) {
        c->m_updatedTables.clear();
        c->m_updatedGeneration = c->m_pendingGeneration;
    }
    for (const QByteArray& seen : std::as_const(c->m_updatedTables))
        if (seen == table) return;
    if (isInternalTable(table)) return;
    c->m_pending.insert(QString::fromUtf8(table));
    c->m_updatedTables.append(QByteArray(table));
}

int SqliteConnection::onCommit(void* self) {
    auto* c = static_cast<SqliteConnection*>(self);
    c->m_committed.unite(c->m_pending);
    c->clearPending();
    // Zero lets the commit proceed; any other value would turn it into a rollback.
    return 0;
}

void SqliteConnection::onRollback(void* self) {
    static_cast<SqliteConnection*>(self)->clearPending();
}

SorterThreads::SorterThreads(sqlite3* db)
    : m_db(db),
      // Beyond four the merge gains nothing more and only takes cores from the rest of the program.
      m_before(sqlite3_limit(db, SQLITE_LIMIT_WORKER_THREADS,
                             std::clamp(QThread::idealThreadCount() - 1, 0, 4))) {}

SorterThreads::~SorterThreads() {
    // Restores the limit read at construction, so the handle must outlive this object and nested
    // ones must end in reverse order.
    sqlite3_limit(m_db, SQLITE_LIMIT_WORKER_THREADS, m_before);
}

}  // namespace velkaro
