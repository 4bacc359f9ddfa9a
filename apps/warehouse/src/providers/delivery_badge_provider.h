#pragma once

// The number of the selected warehouse's marketplace orders that wait for the store (payment
// verified, or being assembled): the badge on the delivery-orders item of the shell. Recounted at
// once, every 30 s and on every change of the warehouse's orders, whether or not the orders screen is
// open; a warehouse change starts again from 0 with a count of the new warehouse.

#include "app/task_runner.h"
#include "state/provider.h"

#include <qcorotask.h>
#include <QString>
#include <QTimer>

#include <optional>

namespace velkaro {

class SupabaseClient;
class SupabaseRealtimeService;

class PendingCountNotifier : public vx::Notifier<int> {
public:
    static constexpr int kRefreshMs = 30000;

    // Counts `warehouseId`'s waiting orders; without a warehouse the count stays 0.
    PendingCountNotifier(SupabaseClient* client, SupabaseRealtimeService* realtime,
                         std::optional<QString> warehouseId, int refreshMs = kRefreshMs);
    // A count that only changes when set from outside: a container without a backend, or a picture.
    explicit PendingCountNotifier(int fixed);
    ~PendingCountNotifier() override;

    // Counts again; a failure keeps the last count. Overlapping counts may finish in any order: an
    // answer older than the one shown is dropped.
    void recount();

private:
    void subscribe();

    SupabaseClient* m_client = nullptr;
    SupabaseRealtimeService* m_realtime = nullptr;
    std::optional<QString> m_warehouseId;
    QTimer m_timer;
    vx::Subscription m_channel;
    quint64 m_started = 0;
    quint64 m_applied = 0;
    TaskRunner m_tasks;  // the counts this object starts
};

// Watched by the shell; kept for the life of the scope.
extern const vx::NotifierProvider<PendingCountNotifier> pendingDeliveryCountProvider;

}  // namespace velkaro
