#pragma once

#include "app/task_runner.h"
#include "state/provider.h"

#include <qcorotask.h>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <stdexcept>

class QTimer;

namespace velkaro {

class PowerSyncDb;
class SupabaseSync;
class Transaction;

// The durable write queue (table sync_outbox): backend writes that must arrive even when the machine
// is offline. Rows are pushed in strict queue order, one at a time, after every enqueue, every 20 s and
// once at start; a row that fails stays pending and holds back everything behind it.
//
// A row is marked done or failed only if it is still the version that was pushed (same seq), so a
// row replaced while its old version was in flight is pushed again. Rows that can never succeed (no
// table, an unknown table, an update without "id", a payload that is not an object) are closed with
// their reason instead of blocking the queue forever.
//
// The composition root makes the one queue of a run over its database and backend mirror
// (syncOutboxProvider); tests build their own over a database and backend of their own. Everything runs on the owning thread's
// event loop, except enqueueIn, which runs inside the caller's write transaction.
class SyncOutbox : public QObject {
    Q_OBJECT
public:
    static constexpr int kBatchSize = 100;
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
    // Pushes pending rows. Never throws. Returns at once when a flush is already running.
    QCoro::Task<> flush();

    bool isFlushing() const { return m_flushing; }
    bool isStarted() const { return m_timer != nullptr; }
    // Tables a queued row may name; any other name never reaches a request.
    static bool isKnownTable(const QString& table);
    // The clock for queue times; tests fix it.
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

private:
    PowerSyncDb& db();
    SupabaseSync& sync();
    QString nowText() const;
    void flushInBackground();
    QCoro::Task<> pushPending();
    QCoro::Task<> close(qint64 seq, QString reason);
    QCoro::Task<> _markFailed(QString key, qint64 seq);
    QVariantList insertParams(const QString& table, const QString& operation, const QVariantMap& row) const;

    PowerSyncDb* m_db;
    SupabaseSync* m_sync;
    QTimer* m_timer = nullptr;
    bool m_flushing = false;
    std::function<QDateTime()> m_now;
    TaskRunner m_tasks;  // the tasks this object starts
};

// The root scope's write queue; the composition root provides it.
inline const vx::Provider<SyncOutbox*> syncOutboxProvider{"syncOutbox", [](vx::Ref&) -> SyncOutbox* {
    throw std::logic_error("the write queue is made at start-up and given to the root scope");
}};

}  // namespace velkaro
