#pragma once

// The transfer lists of the signed-in company and the selected warehouse: incoming and outgoing
// transfers still on their way, the 20 newest of any status, and the number of pending incoming ones
// in the local table. Each list reloads on every change of the company's backend transfers (the
// rows an event carries are not used) and on every local write that changes which of its transfers
// are listed or their status (a send or a settlement on this device), and reads the company and
// warehouse current at each load. The count follows the local transfers table.

#include "app/task_runner.h"
#include "data/transfer_repository.h"
#include "models/transfer.h"
#include "providers/inventory_provider.h"
#include "state/async_value.h"
#include "state/provider.h"

#include <qcorotask.h>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace velkaro {

class PowerSyncDb;

using TransferListState = vx::AsyncValue<QList<Transfer>>;

// The company and warehouse a list reads for.
struct TransferListSession {
    std::optional<QString> companyId;
    std::optional<QString> warehouseId;
};

class TransferListNotifier : public vx::Notifier<TransferListState> {
public:
    enum class Kind { Incoming, Outgoing, All };
    // Starts its first load and subscribes (when the session allows it) at once.
    TransferListNotifier(Kind kind, std::shared_ptr<TransferRepository> repository,
                         std::function<TransferListSession()> session, TableChangeSource changes);
    ~TransferListNotifier() override;

    // Reloads after a local write changes the ids or statuses of the rows this list would show.
    // The copy a load stores changes them at most once (rows new from the backend), so a load
    // never keeps the list reloading.
    void followLocal(PowerSyncDb* db);

    // Loading, then the list or the error. Never throws.
    QCoro::Task<> _loadTransfers();
    bool isSubscribed() const { return m_subscribed; }

private:
    Kind m_kind;
    std::shared_ptr<TransferRepository> m_repository;
    std::function<TransferListSession()> m_session;
    vx::Subscription m_subscription;
    vx::Subscription m_localWatch;
    bool m_subscribed = false;
    TaskRunner m_tasks;  // the tasks this object starts
};

// The three holders keep the names the rest of the module uses for them.
using PendingIncomingTransfersNotifier = TransferListNotifier;
using PendingOutgoingTransfersNotifier = TransferListNotifier;
using TransfersListNotifier = TransferListNotifier;

extern const vx::NotifierProvider<TransferListNotifier> pendingIncomingTransfersProvider;
extern const vx::NotifierProvider<TransferListNotifier> pendingOutgoingTransfersProvider;
extern const vx::NotifierProvider<TransferListNotifier> transfersListProvider;

// Pending or in-transit transfers to the selected warehouse in the local table; 0 without a company
// or warehouse. Computed anew on every change of the session's company or warehouse and after every
// committed write to the local transfers table (a send, a settlement, a list's copy).
extern const vx::FutureProvider<int> pendingTransferCountProvider;

}  // namespace velkaro
