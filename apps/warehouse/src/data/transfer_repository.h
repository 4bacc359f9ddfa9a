#pragma once

// The store of transfers between the warehouses of a group: sending, settling (accept, reject,
// cancel) and the lists.
//
// Every write is one local write transaction together with the write-queue rows that carry it to
// the backend, so a transfer and its stock changes reach the backend whole or wait whole; the queue
// flushes after the commit. Settling reads the transfer's status inside its transaction and refuses
// one that is no longer on its way, so two devices (or two taps) cannot settle it twice.
//
// The lists read the backend first and keep a local copy; a transfer whose change still waits in the
// queue keeps its local row and lines (and is listed with them). Without the backend they read the
// local copy.

#include "models/transfer.h"
#include "state/provider.h"

#include <qcorotask.h>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QLoggingCategory>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace velkaro {

Q_DECLARE_LOGGING_CATEGORY(lcTransfers)

class PowerSyncDb;
class SupabaseClient;
class SyncOutbox;

class TransferRepository {
public:
    // `client` may be null: the lists then read only the local copy.
    TransferRepository(PowerSyncDb* db, SyncOutbox* outbox, SupabaseClient* client);

    // Stores the transfer as "pending": its row and lines, the sent pieces taken off the source rows
    // (the stock may go negative), and the queue rows (source stock, transfer, lines). Answers the
    // stored copy (id used, status pending, total of the lines, updated now). Throws the database's
    // error; nothing is kept then.
    QCoro::Task<Transfer> createTransfer(Transfer transfer);

    // The destination takes each line with its received count (a line missing from the map is
    // received in full) into its own row of the article, found by barcode; a line received without
    // such a row gets a new destination row copied from the sent product. What was not received
    // goes back to the source. False (nothing changed, `refusal` set when given) for a transfer that
    // is unknown here or no longer pending or in transit, and on any failure.
    QCoro::Task<bool> acceptTransfer(QString transferId, QHash<QString, int> received, QString employeeId,
                                     QString employeeName, std::optional<QString> comment,
                                     QString* refusal = nullptr);
    // Every piece goes back to the source; the lines are received 0. False as for accepting.
    QCoro::Task<bool> rejectTransfer(QString transferId, QString employeeId, QString employeeName,
                                     std::optional<QString> reason, QString* refusal = nullptr);
    // The sender withdraws it: every piece goes back to the source. False as for accepting.
    QCoro::Task<bool> cancelTransfer(QString transferId, QString* refusal = nullptr);

    // "Перемещение уже обработано (<status label>)": why a settled transfer is refused.
    static QString refusalText(TransferStatus status);
    // The label of a status as the transfer tabs show it ("Ожидает", "Принято", ...).
    static QString statusLabel(TransferStatus status);

    // Pending or in-transit transfers to (resp. from) the warehouse, newest first. Throws only when the
    // local fallback fails.
    QCoro::Task<QList<Transfer>> getPendingIncoming(QString companyId, QString warehouseId);
    QCoro::Task<QList<Transfer>> getPendingOutgoing(QString companyId, QString warehouseId);
    // The 20 newest transfers of the company leaving or reaching the warehouse (of the whole company
    // without one), any status.
    QCoro::Task<QList<Transfer>> getTransfers(QString companyId, std::optional<QString> warehouseId);
    // Pending or in-transit transfers to the warehouse in the local table; 0 on any error.
    QCoro::Task<int> countPendingIncoming(QString companyId, QString warehouseId);

    // The clock for "now"; tests fix it.
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

    static constexpr int kListLimit = 20;

private:
    enum class Settle { Accept, Reject, Cancel };
    struct SettleRequest {
        Settle kind;
        QString transferId;
        QHash<QString, int> received;
        QString employeeId;
        QString employeeName;
        std::optional<QString> notes;
    };
    QCoro::Task<bool> settle(SettleRequest request, QString* refusal);

    enum class ListKind { Incoming, Outgoing, All };
    QCoro::Task<QList<Transfer>> readList(ListKind kind, QString companyId, std::optional<QString> warehouseId);
    QCoro::Task<QList<Transfer>> readBackend(ListKind kind, QString companyId, std::optional<QString> warehouseId);
    QCoro::Task<QList<Transfer>> readLocal(ListKind kind, QString companyId, std::optional<QString> warehouseId);

    PowerSyncDb* m_db;
    SyncOutbox* m_outbox;
    SupabaseClient* m_client;
    std::function<QDateTime()> m_now;
};

}  // namespace velkaro
