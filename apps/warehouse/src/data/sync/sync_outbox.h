#pragma once

#include "app/task_runner.h"
#include "common/wait_list.h"
#include "state/provider.h"

#include <qcorotask.h>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <QList>
#include <QMutex>
#include <QSet>

#include <functional>
#include <stdexcept>

class QTimer;

namespace velkaro {

class PowerSyncDb;
class SupabaseSync;
class Transaction;
struct PushResult;

// The durable write queue (table sync_outbox): backend writes that must arrive even when the machine
// is offline. Each row records the company of the session that queued it (the row's own company_id,
// else the company set with setCompany), and order holds per company: a company's rows are pushed in
// queue order after every enqueue, every 20 s and once at start. Consecutive rows of one table and
// operation with the same columns go as one array upsert (a document's rows join the same kind of rows
// of the documents before it when nothing they refer to lies between); updates and deletes go one by
// one. A row is
// kept once per table, row and operation: a new one replaces the queued one and moves behind
// everything queued before it, except that a pending update takes over the columns of the one it
// replaces, so no column it set is lost.
//
// Stock and client counters go as moves (enqueueMove): a signed amount per counter of one row, each
// kept as its own queue row whose id is the move's key, so the backend applies it once however often
// it is pushed. Consecutive moves, of any table, go as one request; the backend names the moves it
// refuses and the others are done.
//
// A push that fails for a passing reason (no answer, a time-out, a server error, an expired session)
// leaves the row pending and holds back everything of its company behind it; without any answer the
// whole flush stops, and the backend counts as unreachable: postings and the tick no longer start a
// flush (which would read and parse every pending row for nothing); one is tried again after a
// back-off (1 s, doubling up to the tick), and at once when any request of the client gets an answer. A row the backend refuses (400, 403, 404, 409, 422, an update matching no row)
// is marked rejected with the reason and kept, never purged, and the rows behind it go on;
// retryRejected() makes such rows pending again (after sign-in and at start).
//
// A row is marked done or failed only if it is still the version that was pushed (same seq), so a
// row replaced while its old version was in flight is pushed again. Rows that can never succeed (no
// table, an unknown table, an update without "id", a payload that is not an object) are closed with
// their reason instead of blocking the queue forever.
//
// A document (a sale with its lines, moves and counters; a goods receipt, a transfer, a write-off, an
// audit) is queued inside a DocumentScope: its rows share a document key and reach the backend whole,
// applied in one backend transaction or not at all. The documents of one flush go in few requests
// (whole documents, up to kBatchSize rows each); the backend names the documents it refuses, and every
// row of a refused one is kept rejected with the reason. Rows queued before documents existed, and
// writes outside any posting, go one kind of row at a time as described above.
//
// The composition root makes the one queue of a run over its database and backend mirror
// (syncOutboxProvider); tests build their own over a database and backend of their own. Everything runs on the owning thread's
// event loop, except enqueueIn, which runs inside the caller's write transaction.
class SyncOutbox : public QObject {
    Q_OBJECT
public:
    // Rows read at once, and the most rows one request carries.
    static constexpr int kBatchSize = 500;
    static constexpr int kPeriodMs = 20000;
    static constexpr qint64 kRetentionSeconds = 7 * 24 * 3600;

    SyncOutbox(PowerSyncDb* db, SupabaseSync* sync, QObject* parent = nullptr);
    ~SyncOutbox() override;

    // Starts the periodic timer (once) and one flush, without waiting for it.
    QCoro::Task<> start();
    // Queues one write and starts a flush; completes once the row is stored. Never throws: a failure
    // to store is logged and the write is lost to the backend.
    QCoro::Task<> enqueue(QString table, QString operation, QVariantMap row);
    // Queues one write inside the caller's writeTransaction, so the queue row commits or rolls back
    // with the caller's own statements; throws like any statement of the transaction. A flush starts
    // on this object's thread once the transaction is over.
    void enqueueIn(Transaction& tx, const QString& table, const QString& operation, const QVariantMap& row);
    // Queues a move of `table`'s row `id` inside the caller's writeTransaction: `deltas` maps counter
    // columns to signed amounts (zero amounts are left out; nothing is queued when all are zero).
    // `floorAtZero`: the backend keeps the results at 0 or above, as the local write did. `after`: the
    // queue key of the settlement the move belongs to (a transfer's or an order's status change, queued
    // before it); when the backend refuses that settlement, the move is refused too and never sent.
    void enqueueMove(Transaction& tx, const QString& table, const QString& id, const QVariantMap& deltas,
                     bool floorAtZero, const QString& after = {});
    // The operation name of a queued move.
    static const QString kMove;
    // Pushes pending rows. Never throws. While a flush runs, it has that flush go round once more and
    // returns when it ends.
    QCoro::Task<> flush();
    // Makes rejected rows pending again and pushes them (waiting for a running flush first). Returns
    // how many are still rejected afterwards. Never throws (-1 when the queue cannot be read).
    QCoro::Task<int> retryRejected();
    // Rows the backend refused that are kept for a later try. Never throws (-1 when unreadable).
    QCoro::Task<int> rejectedCount();
    // The message for the user while rejected rows remain.
    static QString rejectedMessage(int count);

    // The company of the signed-in session, for rows that carry no company_id of their own; empty
    // when nobody is signed in. Safe to call while a transaction enqueues on the database thread.
    void setCompany(const QString& companyId);
    QString company() const;

    bool isFlushing() const { return m_flushing; }
    bool isStarted() const { return m_timer != nullptr; }
    bool isUnreachable() const { return m_unreachable; }
    // Tables a queued row may name; any other name never reaches a request.
    static bool isKnownTable(const QString& table);
    // The clock for queue times; tests fix it.
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

signals:
    // A flush has ended (whatever its outcome).
    void flushed();

private:
    // One pending row, decoded and ready to push. Complete here: a QList of it is a default argument below.
    struct Entry {
        qint64 seq = 0;
        QString key;
        QString table;
        QString operation;
        QVariantMap row;
        QString document;  // the document key; empty for a row queued outside any

        bool joins(const Entry& other) const;
    };
    enum class Stop { None, Company, Flush };

    PowerSyncDb& db();
    SupabaseSync& sync();
    QString nowText() const;
    void flushInBackground();
    // True when the backend gave no answer at all.
    QCoro::Task<bool> pushPending();
    void retryLater();
    static QList<QList<Entry>> groupsOf(const QList<Entry>& entries);
    QCoro::Task<Stop> pushCompany(QList<Entry> entries);
    // Whole documents, in queue order, in as few requests as kBatchSize allows.
    QCoro::Task<Stop> pushDocuments(QList<QList<Entry>> documents);
    QCoro::Task<Stop> pushDocumentRequest(QList<QList<Entry>> documents);
    QCoro::Task<> rejectDocument(QList<Entry> document, QString reason);
    QCoro::Task<Stop> pushGroup(QList<Entry> group);
    QCoro::Task<> close(qint64 seq, QString reason);
    QCoro::Task<> markDone(QList<qint64> seqs);
    QCoro::Task<> markRejected(qint64 seq, QString reason);
    // After a settlement another device made first was refused here: its moves are refused with it and
    // the settled row, its lines and the rows those moves touched are read back from the backend.
    // `document`: the settlement's document, whose moves' rows are read back too.
    QCoro::Task<> readBackSettled(Entry settlement, QString reason, QList<Entry> document = {});
    QCoro::Task<> rejectAndReadBack(const Entry& e, QString reason);
    // Queue rows refused with a settlement while the flush that read them runs: not pushed.
    QSet<qint64> m_refusedWithSettlement;
    QCoro::Task<> _markFailed(QString key, qint64 seq);
    QVariantList insertParams(const QString& table, const QString& operation, const QVariantMap& row) const;
    QVariantMap withPendingColumns(Transaction& tx, const QString& table, const QString& operation,
                                   const QVariantMap& row) const;

    PowerSyncDb* m_db;
    SupabaseSync* m_sync;
    QTimer* m_timer = nullptr;
    bool m_flushing = false;
    bool m_flushAgain = false;  // a flush was asked for while one ran
    bool m_unreachable = false;  // the last flush got no answer
    int m_backoffMs = 0;
    QTimer* m_retry = nullptr;
    vx::Subscription m_answered;
    std::function<QDateTime()> m_now;
    TaskRunner m_tasks;  // the tasks this object starts
    WaitList m_flushWaits{this};  // callers waiting for the running flush to end
    mutable QMutex m_companyLock;
    QString m_company;
};

// Marks every row queued on this thread while it lives (enqueueIn, enqueueMove) as one document. Made
// first thing inside a posting's write transaction; a scope made inside another joins the outer
// document (a sale's ingredient write-off is part of the sale).
class DocumentScope {
public:
    explicit DocumentScope(Transaction& tx);
    ~DocumentScope();
    DocumentScope(const DocumentScope&) = delete;
    DocumentScope& operator=(const DocumentScope&) = delete;

    // The open document's key on this thread; empty outside any scope.
    static QString current();

private:
    bool m_outer = false;
};

// The root scope's write queue; the composition root provides it.
inline const vx::Provider<SyncOutbox*> syncOutboxProvider{"syncOutbox", [](vx::Ref&) -> SyncOutbox* {
    throw std::logic_error("the write queue is made at start-up and given to the root scope");
}};

}  // namespace velkaro
