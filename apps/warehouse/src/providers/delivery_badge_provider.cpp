#include "providers/delivery_badge_provider.h"

#include "data/backend/supabase.h"
#include "data/realtime/supabase_realtime_service.h"
#include "providers/auth_provider.h"

#include <QJsonArray>

#include <exception>

namespace velkaro {

namespace {

// Kept out of the coroutine: this compiler cannot place a string literal's array in a coroutine frame.
PostgrestQuery pendingQuery(SupabaseClient* client, const QString& warehouseId) {
    PostgrestQuery query = client->from(QStringLiteral("delivery_orders")).select(QStringLiteral("id"));
    // The same orders the orders screen shows, in the two statuses that wait for the store.
    query.eq(QStringLiteral("warehouse_id"), warehouseId)
        .orWhere({{QStringLiteral("delivery_type"), QStringLiteral("neq"), QStringLiteral("freelance")},
                  {QStringLiteral("items_total"), QStringLiteral("gt"), 0}})
        .in(QStringLiteral("status"), {QStringLiteral("payment_verified"), QStringLiteral("assembling")});
    return query;
}

// The count, or none when the backend could not be asked (kept quiet: the badge just keeps its number).
QCoro::Task<std::optional<int>> countPending(SupabaseClient* client, QString warehouseId) {
    try {
        const QJsonValue rows = co_await pendingQuery(client, warehouseId).execute();
        if (!rows.isArray()) co_return std::nullopt;
        co_return int(rows.toArray().size());
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

}  // namespace

PendingCountNotifier::PendingCountNotifier(SupabaseClient* client, SupabaseRealtimeService* realtime,
                                           std::optional<QString> warehouseId, int refreshMs)
    : vx::Notifier<int>(0), m_client(client), m_realtime(realtime), m_warehouseId(std::move(warehouseId)) {
    recount();
    subscribe();
    m_timer.setInterval(refreshMs);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { recount(); });
    m_timer.start();
}

PendingCountNotifier::PendingCountNotifier(int fixed) : vx::Notifier<int>(fixed) {}

PendingCountNotifier::~PendingCountNotifier() {
    m_channel.close();
    m_timer.stop();
}

void PendingCountNotifier::recount() {
    if (!m_client || !m_warehouseId) return;
    const quint64 number = ++m_started;
    m_tasks.run(countPending(m_client, *m_warehouseId), [this, number](const std::optional<int>& count) {
        if (!count || number < m_applied) return;
        m_applied = number;
        if (*count != state()) setState(*count);
    });
}

void PendingCountNotifier::subscribe() {
    if (!m_realtime || !m_warehouseId) return;
    // Only this warehouse's orders: other stores' changes never reach this device.
    const TableKey key{QString(), QStringLiteral("delivery_orders"), *m_warehouseId, QStringLiteral("warehouse_id")};
    m_channel = m_realtime->listenToChanges(key, [this](const PostgresChange&) { recount(); });
}

const vx::NotifierProvider<PendingCountNotifier> pendingDeliveryCountProvider{
    "pendingDeliveryCount", [](vx::Ref& ref) -> std::unique_ptr<PendingCountNotifier> {
        SupabaseClient* client = nullptr;
        SupabaseRealtimeService* realtime = nullptr;
        try {
            client = ref.read(supabaseClientProvider);
            realtime = ref.read(realtimeServiceProvider);
        } catch (const std::exception&) {
            // A container without the run's backend (a view under test): nothing to count.
            return std::make_unique<PendingCountNotifier>(0);
        }
        // Watched: a warehouse change makes a new count from 0, on a channel of the new warehouse.
        return std::make_unique<PendingCountNotifier>(client, realtime, ref.watch(selectedWarehouseIdProvider));
    }};

}  // namespace velkaro
