#pragma once

// The table orders of a café warehouse: the open orders the waiter terminal shows, the kitchen's queue,
// and, while either screen is open, the follow that brings orders of other devices into the local
// database (a café runs the terminal and the kitchen display on different machines).

#include "app/task_runner.h"
#include "data/sqlite_connection.h"
#include "state/provider.h"

#include <qcorotask.h>
#include <QLoggingCategory>
#include <QString>

#include <deque>
#include <memory>
#include <optional>
#include <variant>

namespace velkaro {

Q_DECLARE_LOGGING_CATEGORY(lcTableOrders)

class PowerSyncDb;
class SupabaseClient;
class SupabaseRealtimeService;
struct PostgresChange;

// The selected warehouse's "pending" and "ready" orders, newest first, as a live local query.
extern const vx::StreamProvider<Rows> waiterPendingSalesProvider;

// The selected warehouse's "pending" orders, oldest first, as a live local query.
extern const vx::StreamProvider<Rows> kdsOrdersProvider;

// Follows the backend's changes of the warehouse's sales into the local tables: an order arriving or
// changing is written with its lines in one local write, a deleted one is deleted with its lines. On
// every (re)join of the channel, the warehouse's open orders are read whole, and local open orders the
// backend no longer holds as open are brought to what it holds. A row whose change still waits in the
// write queue is kept as it is. Changes are applied one after another, in the order they came.
class TableOrdersFollow : public vx::Notifier<int> {
public:
    // The state counts the reads and changes applied; tests wait on it.
    TableOrdersFollow(SupabaseClient* client, SupabaseRealtimeService* realtime, PowerSyncDb* db,
                      QString companyId, QString warehouseId);
    // Follows nothing: a scope without a backend or without a warehouse.
    TableOrdersFollow() = default;
    ~TableOrdersFollow() override;

    // Reads the open orders again (as after a rejoin).
    void refresh();
    // Nothing applied or waiting: what its owner waits for before the backend client or the database go.
    bool idle() const { return !m_running && m_steps.empty(); }

private:
    struct Refresh {};
    void enqueue(std::variant<Refresh, std::shared_ptr<PostgresChange>> step);
    void next();

    SupabaseClient* m_client = nullptr;
    PowerSyncDb* m_db = nullptr;
    QString m_warehouseId;
    std::deque<std::variant<Refresh, std::shared_ptr<PostgresChange>>> m_steps;
    bool m_running = false;
    vx::Subscription m_channel;
    TaskRunner m_tasks;
};

// Listened to by the terminal and the kitchen display; dropped when neither is open.
extern const vx::NotifierProvider<TableOrdersFollow> tableOrdersFollowProvider;

}  // namespace velkaro
