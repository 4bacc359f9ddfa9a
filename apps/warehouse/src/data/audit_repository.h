#pragma once

// The store of stock counts: an audit copies every product row of a warehouse with its quantity into
// lines; scans and typed counts set a line's count; completion sets each counted product's stock to
// the count.
//
// Every write is one local write transaction together with the write-queue rows that carry it to the
// backend (creation, counts, status changes, completion), so nothing reaches the backend half-written
// and nothing is lost offline; the queue flushes after the commit. Completion reads the audit's status
// inside its transaction and refuses an audit that is already completed or cancelled.
//
// Reads merge the backend's copy into the local one without undoing a count that has not reached the
// backend yet; the lists keep the local row of an audit whose change still waits in the queue.

#include "models/audit.h"
#include "state/provider.h"

#include <qcorotask.h>
#include <QDateTime>
#include <QList>
#include <QLoggingCategory>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace velkaro {

Q_DECLARE_LOGGING_CATEGORY(lcAudits)

class PowerSyncDb;
class SupabaseClient;
class SyncOutbox;

class AuditRepository {
public:
    // `client` may be null: the snapshot, pictures and lists then use only the local database.
    AuditRepository(PowerSyncDb* db, SyncOutbox* outbox, SupabaseClient* client);

    // A new audit in progress with one line per product row of the warehouse (local rows by name,
    // else the backend's). The employee id loses every "owner-" in it. Throws the database's error;
    // nothing is kept then.
    QCoro::Task<Audit> createAudit(QString companyId, std::optional<QString> employeeId,
                                   std::optional<QString> employeeName, QString warehouseId,
                                   std::optional<QString> warehouseName);
    // Each line's received minus sold pieces of its product in the audit's warehouse since the start
    // (completed sales, receipts that are neither draft nor cancelled). Local only, not queued.
    QCoro::Task<> recalcMovements(QString auditId);
    // Movements recounted, each counted product's stock set to its count (0 .. 999999999), the audit
    // completed. False, with nothing changed, for an audit that is unknown, completed or cancelled,
    // and on any failure.
    QCoro::Task<bool> completeAudit(QString auditId);
    // The audit with its lines by product name, the backend's lines merged in; none without the local
    // audit row. Throws only when a local read fails.
    QCoro::Task<std::optional<Audit>> getAuditWithItems(QString auditId);
    // One more piece on the line (the first scan of an unchecked line counts 1).
    QCoro::Task<> scanItem(QString lineId);
    // The typed count replaces the stored one; comment and photos are cleared.
    QCoro::Task<> updateActualQuantity(QString lineId, int count);
    QCoro::Task<> saveDraft(QString auditId);
    QCoro::Task<> resumeAudit(QString auditId);
    QCoro::Task<> cancelAudit(QString auditId);
    // Newest first (by creation, resp. by last change for the open audits); the local copy when the
    // backend cannot be read. Throws only when the local fallback fails.
    QCoro::Task<QList<Audit>> getAudits(QString companyId, std::optional<QString> warehouseId);
    QCoro::Task<QList<Audit>> getDrafts(QString companyId, std::optional<QString> warehouseId);

    // The clock for "now"; tests fix it.
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

    static constexpr int kMaxQuantity = 999999999;

private:
    QCoro::Task<> setStatus(QString auditId, AuditStatus status, QString what);
    QCoro::Task<QList<Audit>> readList(bool drafts, QString companyId, std::optional<QString> warehouseId);
    QCoro::Task<QList<Audit>> readBackendList(bool drafts, QString companyId, std::optional<QString> warehouseId);
    QCoro::Task<QList<Audit>> readLocalList(bool drafts, QString companyId, std::optional<QString> warehouseId);
    QCoro::Task<QList<QVariantMap>> snapshotRows(QString warehouseId);
    QString nowText() const;

    PowerSyncDb* m_db;
    SyncOutbox* m_outbox;
    SupabaseClient* m_client;
    std::function<QDateTime()> m_now;
};

}  // namespace velkaro
