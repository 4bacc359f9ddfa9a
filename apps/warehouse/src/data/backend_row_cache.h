#pragma once

// Copies backend rows into the local table of the same name without destroying local data:
// - only the named columns are written (INSERT … ON CONFLICT(id) DO UPDATE SET those), so a column the
//   copy does not carry keeps its local value;
// - a row whose change still waits in the write queue (sync_outbox) is left as it is, whole, unless
//   all that waits for it are moves of its counters: then it takes the backend's row with each moved
//   counter rebased, the backend's figure plus the moves not sent yet;
// - columns kept on this device keep their value: products' unit and product_type when the backend
//   row has none, audit lines' movements_during_audit always (it is counted only here);
// - a list or map value is stored in the local text form: a list of texts comma-joined (photos,
//   allowed warehouses), anything else as compact JSON (roles' permissions have always been JSON).
// Used by the sign-in seeding, the product lists and the dashboard's pull.

#include "data/power_sync_db.h"

#include <qcorotask.h>
#include <QHash>
#include <QJsonArray>
#include <QJsonValue>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <limits>

namespace velkaro {

// What the write queue held at one moment: the ids queued then, by table, and the last position.
// Without a mark taken, only the rows queued at the write count.
struct QueueMark {
    qint64 lastSeq = std::numeric_limits<qint64>::max();
    QHash<QString, QSet<QString>> queued;
    QSet<qint64> pendingSeqs;  // the queue rows waiting at the mark
};

// The local table backend rows go to, the columns written and how they meet the local rows.
struct CacheTarget {
    QString table;
    QStringList columns;  // "id" among them
    // A row that exists locally: kept whole, or updated with the columns written.
    enum class Existing { Keep, Merge };
    Existing existing = Existing::Merge;
    // A column the backend row lacks: left as it is locally (a new row gets NULL), or written NULL.
    enum class Missing { KeepLocal, WriteNull };
    Missing missing = Missing::KeepLocal;
    // A time with an offset or "Z" in a *_at column is stored as local text without offset.
    bool localTimes = false;
    // Written NULL whatever the backend sends, listed in `columns` or not: values that must never sit
    // in the local file.
    QStringList cleared;
    // The write queue when the backend was asked (`markQueue`). Besides the rows queued at the write,
    // rows queued since the mark or still queued at it are left as they are: a flush landing while the
    // backend answers makes the answer older than them, though the queue no longer holds them.
    QueueMark asked;
    // Queue rows the backend refused count as none: for reading back what the backend really holds
    // after it refused this device's change (they will never be sent, so nothing local is newer).
    bool overRejected = false;
};

struct CachedRows {
    // ids of the table whose change waits in the write queue: left as they are, or rebased on the
    // backend's figures when only moves wait; either way the local row is the one to show.
    QSet<QString> pending;
    qsizetype written = 0;
    QStringList skipped;    // a reason per row that was not written
};

// A backend value as the local table keeps it (see above). `column` chooses the list form.
QVariant localCellValue(const QString& table, const QString& column, const QJsonValue& value);
// An ISO-8601 time with an offset or "Z" as local text without offset; any other text as it is.
QString localTimeText(const QString& text);

// Writes the rows inside the caller's transaction. A row without a text id is not written (it is
// named in `skipped`); any statement that fails fails the transaction.
CachedRows writeBackendRows(Transaction& tx, const CacheTarget& target, const QJsonArray& rows);

// The ids of `table` a copy of backend rows asked for at `asked` leaves as they are locally: queued now,
// queued since the mark, or queued at it.
QSet<QString> keptLocalIds(Transaction& tx, const QString& table, const QueueMark& asked, bool overRejected = false);

// The write queue now; taken before asking the backend for rows that will be cached.
QCoro::Task<QueueMark> markQueue(PowerSyncDb& db);

// Writes the rows in one transaction. When that fails, they are written again one transaction per
// row and a row that still fails is skipped (named in `skipped`), so one bad row never costs the
// others. Throws only when the table cannot be written at all.
QCoro::Task<CachedRows> cacheBackendRows(PowerSyncDb& db, CacheTarget target, QJsonArray rows);

}  // namespace velkaro
