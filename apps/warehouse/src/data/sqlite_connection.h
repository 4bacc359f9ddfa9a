#pragma once

// A small RAII layer over the SQLite C API. One SqliteConnection is used by one thread at a time
// (the database worker); nothing here knows about Qt's event loop.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

namespace velkaro {

// One result row: column name → value. Values keep SQLite's storage class: qint64 for INTEGER,
// double for REAL, QString for TEXT, QByteArray for BLOB and an invalid QVariant for NULL.
// A missing column reads as an invalid QVariant too.
using Row = QVariantMap;
using Rows = QList<Row>;

// A statement failed; what() is SQLite's own message.
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(const QString& message, int code);
    int code() const { return m_code; }  // SQLite's extended result code
    QString message() const { return QString::fromUtf8(what()); }

private:
    int m_code;
};

// A parameter SQLite cannot bind (a list, a map, a date…) or the wrong number of them.
class DatabaseArgumentError : public std::invalid_argument {
public:
    explicit DatabaseArgumentError(const QString& message);
};

struct ExecuteResult {
    qint64 changes = 0;          // rows inserted, updated or deleted by the statement
    qint64 lastInsertRowId = 0;  // rowid of the last inserted row on this connection
};

// A column of the statement's current row as a row map holds it.
QVariant sqliteColumnValue(sqlite3_stmt* stmt, int column);

// Throws DatabaseArgumentError unless every value is text, a whole number, a real, a bool,
// bytes or null.
void checkParameters(const QVariantList& params);

class SqliteConnection {
public:
    // Opens or creates the file in WAL mode with synchronous=FULL (a posting outlasts a power cut) and
    // registers uuid().
    // Throws DatabaseError.
    static std::unique_ptr<SqliteConnection> open(const QString& path);
    // A connection over a handle opened elsewhere, which it leaves open: a database in memory (which
    // open() refuses, having no log file) for measuring the program's own statements on a copy.
    static std::unique_ptr<SqliteConnection> borrow(sqlite3* db);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Runs SQL text without parameters, possibly several statements (DDL, pragmas, BEGIN/COMMIT).
    void exec(const QString& sql);

    // Runs one statement with positional parameters, reading nothing back.
    ExecuteResult execute(const QString& sql, const QVariantList& params);
    // Runs one statement and returns its rows; readTables, when given, receives the tables it reads.
    Rows query(const QString& sql, const QVariantList& params, QSet<QString>* readTables = nullptr);
    std::optional<Row> queryFirst(const QString& sql, const QVariantList& params);
    // Runs one statement and hands it to onRow on each result row, for reading a large list
    // straight into records by column index instead of through a row map per row.
    void each(const QString& sql, const QVariantList& params, const std::function<void(sqlite3_stmt*)>& onRow,
              QSet<QString>* readTables = nullptr);
    // Runs one statement once for each call of bindNext that returns true, bindNext binding its
    // parameters on the statement itself (reset, bindings cleared, between runs; it must not use this
    // connection): a bulk write of rows made in the program without a parameter list per row.
    void executeEach(const QString& sql, const std::function<bool(sqlite3_stmt*)>& bindNext);

    bool inTransaction() const;
    void rollbackQuietly();

    // Tables changed by transactions committed since the last call.
    QSet<QString> takeCommittedChanges();

    sqlite3* handle() const { return m_db; }

private:
    SqliteConnection(sqlite3* db, bool owned);

    struct Prepared {
        sqlite3_stmt* stmt = nullptr;
        QSet<QString> reads;
        QSet<QString> writes;
        // The change sets' generations `writes` went into last: sets only grow within one.
        quint64 pendingGeneration = ~quint64(0);
        quint64 committedGeneration = ~quint64(0);
    };
    class Use;

    Prepared& prepare(const QString& sql);
    void bind(sqlite3_stmt* stmt, const QVariantList& params);
    void afterSuccess(Prepared& p);
    void clearPending();
    [[noreturn]] void fail(int rc);

    static int authorize(void* self, int action, const char* a, const char* b, const char* dbName,
                         const char* trigger);
    static void onUpdate(void* self, int op, const char* dbName, const char* table, long long rowid);
    static int onCommit(void* self);
    static void onRollback(void* self);

    sqlite3* m_db = nullptr;
    bool m_owned = true;
    QHash<QString, Prepared> m_cache;
    Prepared* m_preparing = nullptr;  // collects the tables a statement touches while it is prepared
    QSet<QString> m_pending;          // changed in the open transaction
    QSet<QString> m_committed;        // changed and committed, not yet taken
    // Each empties its set: what went into a set of the same generation is in it still.
    quint64 m_pendingGeneration = 0;
    quint64 m_committedGeneration = 0;
    // Tables the update hook already put into this generation's pending set (a few per write).
    QList<QByteArray> m_updatedTables;
    quint64 m_updatedGeneration = ~quint64(0);
};

// While it lives, SQLite's sorter on the connection sorts with helper threads: a sort far larger than
// the page cache (a year of lines grouped at once) writes and merges its sorted runs side by side. A
// sort that fits in the cache runs on the calling thread as before. Gives the connection back its
// former setting.
class SorterThreads {
public:
    explicit SorterThreads(sqlite3* db);
    ~SorterThreads();
    SorterThreads(const SorterThreads&) = delete;
    SorterThreads& operator=(const SorterThreads&) = delete;

private:
    sqlite3* m_db;
    int m_before;
};

}  // namespace velkaro
