/*
 * Reads the delivery orders of the selected warehouse, splits them into active and final cards,
 * and sends status changes. The poll, the realtime channel, refresh() and a successful step all
 * lead to load(), which runs fetchOrders() as a task and hands its answer to loaded(). That method
 * checks the answer's number, compares the active count with the previous one for the alarm, and
 * has rebuild() make the cards. The coroutines turn standard exceptions into text in their result,
 * where an empty text means success. The timer and the channel call back into the controller, so
 * the destructor stops both.
 */
#include "screens/delivery/delivery_orders_screen_controller.h"

#include "common/error_text.h"
#include "data/backend/supabase.h"
#include "data/realtime/supabase_realtime_service.h"
#include "providers/auth_provider.h"
#include "screens/delivery/delivery_order_card.h"
#include "services/notifications/notification_service.h"
#include "utils/snack_bar.h"

#include <QJsonObject>
#include <QLoggingCategory>

#include <exception>

namespace velkaro::delivery {

namespace {

Q_LOGGING_CATEGORY(lcDeliveryOrders, "velkaro.delivery.orders")

// Kept out of the coroutines: this compiler cannot place a string literal's array in a coroutine frame.
PostgrestQuery ordersQuery(SupabaseClient* client, const QString& warehouseId) {
    // The filters are joined by AND around the one OR group: a freelance order with items_total 0
    // is left out, one with 350 comes in, and another delivery type comes in even with 0. The
    // limit is shared by both tabs, so the descending sort decides which 200 orders are kept: the
    // newest.
    PostgrestQuery query =
        client->from(QStringLiteral("delivery_orders"))
            .select(QStringLiteral(
                "*, customers(name, phone), delivery_order_items(*, delivery_order_item_modifiers(*))"));
    // The platform's freelance orders reach the store only when they carry goods.
    query.eq(QStringLiteral("warehouse_id"), warehouseId)
        .orWhere({{QStringLiteral("delivery_type"), QStringLiteral("neq"), QStringLiteral("freelance")},
                  {QStringLiteral("items_total"), QStringLiteral("gt"), 0}})
        .neq(QStringLiteral("status"), QStringLiteral("pending"))
        .neq(QStringLiteral("status"), QStringLiteral("courier_assigned"))
        .neq(QStringLiteral("status"), QStringLiteral("payment_sent"))
        .order(QStringLiteral("created_at"), false, false)
        .limit(200);
    return query;
}

PostgrestQuery itemsQuery(SupabaseClient* client, const QJsonValue& orderId) {
    // The throw happens before a request exists; fetchOrders() builds the query inside its try, so
    // such an order is logged and kept as it came.
    if (!orderId.isString() || orderId.toString().isEmpty())
        throw std::runtime_error("the order has no id");
    PostgrestQuery query = client->from(QStringLiteral("delivery_order_items"))
                               .select(QStringLiteral("*, delivery_order_item_modifiers(*)"));
    query.eq(QStringLiteral("order_id"), orderId.toString());
    return query;
}

// Orders that came without goods but with a goods total get their goods read on their own.
bool needsItems(const QJsonObject& order) {
    // Only a missing or null total stops the extra request; a total of 0 still counts as present.
    const QJsonValue items = order.value(QLatin1String("delivery_order_items"));
    const QJsonValue total = order.value(QLatin1String("items_total"));
    return (!items.isArray() || items.toArray().isEmpty()) && !total.isUndefined() && !total.isNull();
}

QJsonValue orderIdOf(const QJsonObject& order) {
    return order.value(QLatin1String("id"));
}

void setItems(QJsonArray& orders, qsizetype index, const QJsonValue& items) {
    // toObject() gives a copy, so the changed order has to be put back at its index. An answer
    // that is not an array becomes an empty list of goods.
    QJsonObject order = orders.at(index).toObject();
    order.insert(QStringLiteral("delivery_order_items"), items.isArray() ? items : QJsonArray());
    orders.replace(index, order);
}

PostgrestQuery stepQuery(SupabaseClient* client, const QString& orderId, const QString& status) {
    // The id comes back, so an order this session may not change (another store's, or one gone)
    // is told apart from a step that was made.
    PostgrestQuery query = client->from(QStringLiteral("delivery_orders"))
                               .update(QJsonObject{{QStringLiteral("status"), status}});
    query.eq(QStringLiteral("id"), orderId).select(QStringLiteral("id"));
    return query;
}

// The update returns the ids it touched: [{"id": "a"}] gives an empty text, meaning done, and []
// gives the "not found" text.
QString stepError(const QJsonValue& answer) {
    return answer.isArray() && !answer.toArray().isEmpty() ? QString() : QStringLiteral("заказ не найден");
}

// Serves both a failed list and a failed read of one order's goods; the latter leaves no other
// trace.
void logLoadError(const QString& error) {
    qCDebug(lcDeliveryOrders).noquote() << QStringLiteral("⚠️ Load orders error: ") + error;
}

void logStepError(const QString& error) {
    qCDebug(lcDeliveryOrders).noquote() << QStringLiteral("Error updating order: ") + error;
}

}  // namespace

namespace {

// The id is taken by value because the coroutine is still running after load() has returned.
QCoro::Task<OrdersLoad> fetchOrders(SupabaseClient* client, QString warehouseId) {
    OrdersLoad result;
    try {
        result.orders = (co_await ordersQuery(client, warehouseId).execute()).toArray();
    } catch (const std::exception& e) {
        // Without the list there is nothing to fill in, so the error goes back with no orders.
        result.error = errorText(e);
        co_return result;
    }
    // One request after another, as the list is walked; a failure leaves that order as it came.
    for (qsizetype i = 0; i < result.orders.size(); ++i) {
        const QJsonObject order = result.orders.at(i).toObject();
        if (!needsItems(order)) continue;
        // The try sits inside the loop so that one order's failure does not stop the goods of the
        // orders after it.
        try {
            const QJsonValue items = co_await itemsQuery(client, orderIdOf(order)).execute();
            setItems(result.orders, i, items);
        } catch (const std::exception& e) {
            logLoadError(errorText(e));
        }
    }
    co_return result;
}

// Returns the error text, or an empty one when the step was made; a refused request and an update
// that touched no row reach the caller the same way.
QCoro::Task<QString> sendStep(SupabaseClient* client, QString orderId, QString status) {
    try {
        const QJsonValue answer = co_await stepQuery(client, orderId, status).execute();
        co_return stepError(answer);
    } catch (const std::exception& e) {
        co_return errorText(e);
    }
}

}  // namespace

DeliveryOrdersScreenController::DeliveryOrdersScreenController(QObject* parent) : ScreenController(parent) {
    // Only the interval is set here; the timer starts in attached(), once there is a container to
    // load from.
    m_poll.setInterval(kPollMs);
    // Ticks wait for the first load: a slow backend is not asked again and again.
    connect(&m_poll, &QTimer::timeout, this, [this] {
        if (!m_loading) load();
    });
}

DeliveryOrdersScreenController::~DeliveryOrdersScreenController() {
    // The timer and the channel hold callbacks that use this object, so both are ended before its
    // members go.
    m_poll.stop();
    m_channel.close();
}

void DeliveryOrdersScreenController::attached(vx::ProviderContainer* container) {
    // The looping order sound has done its job once the orders are in view.
    tasks().run(container->read(notificationServiceProvider)->stopOrderLoop());
    // The first load is asked for directly, as the timer's first tick comes only after a full
    // interval.
    load();
    const std::optional<QString> warehouse = container->read(selectedWarehouseIdProvider);
    if (warehouse) {
        // Only this warehouse's orders: other stores' customers never reach this device.
        TableKey key{QString(), QStringLiteral("delivery_orders"), *warehouse, QStringLiteral("warehouse_id")};
        m_channel = container->read(realtimeServiceProvider)->listenToChanges(key, [this](const PostgresChange&) {
            load();
        });
    }
    m_poll.start();
}

void DeliveryOrdersScreenController::selectTab(int tab) {
    // Tabs are 0 and 1; any other number, or the current tab, changes nothing and emits nothing.
    if (tab == m_tab || tab < 0 || tab > 1) return;
    m_tab = tab;
    emit changed();
}

void DeliveryOrdersScreenController::refresh() {
    load();
}

void DeliveryOrdersScreenController::load() {
    if (!m_container) return;
    const std::optional<QString> warehouse = m_container->read(selectedWarehouseIdProvider);
    if (!warehouse) {
        // Nothing is requested, yet the end is still announced, so a view waiting on a refresh is
        // released.
        emit loadEnded();
        return;
    }
    // Numbers start at 1 and grow with each request, which lets loaded() order the answers by when
    // they were asked for.
    const quint64 number = ++m_loadsStarted;
    tasks().run(fetchOrders(m_container->read(supabaseClientProvider), *warehouse),
                [this, number](const OrdersLoad& result) { loaded(number, result); });
}

void DeliveryOrdersScreenController::loaded(quint64 number, const OrdersLoad& result) {
    if (!result.error.isEmpty()) {
        logLoadError(result.error);
        // The cards already shown stay as they are. Lowering the flag also matters to the poll,
        // whose ticks do nothing while it is up, so a failed first load is tried again.
        if (m_loading) {
            m_loading = false;
            emit changed();
        }
        emit loadEnded();
        return;
    }
    // Loads overlap (poll, channel, pull, step); an answer older than the one shown is dropped.
    if (number < m_loadApplied) {
        emit loadEnded();
        return;
    }
    // With loads 4 and 5 under way and 5 answering first, this becomes 5, and the later answer of
    // 4 is dropped by the check above.
    m_loadApplied = number;
    int active = 0;
    for (const QJsonValue& v : result.orders)
        if (isActiveOrder(v.toObject())) ++active;
    // The first load, and a rise from none, bring no alarm.
    if (active > m_lastActive && m_lastActive > 0) alarm(active - m_lastActive);
    // Updated only after the comparison: with 3 before and 5 now, alarm() gets 2, and the next
    // load is measured against 5.
    m_lastActive = active;
    m_orders = result.orders;
    m_loading = false;
    rebuild();
    emit loadEnded();
}

// Runs before loaded() replaces the orders, so a slot called directly by newOrders still reads the
// previous cards.
void DeliveryOrdersScreenController::alarm(int increase) {
    m_container->read(notificationServiceProvider)->playNewOrderAlert();
    snackBars(*m_container)
        .show(QStringLiteral("Новый заказ (%1)").arg(increase), QStringLiteral("notifications_active"),
              QColor::fromRgba(order_colors::indigo), std::chrono::milliseconds(4000), QMarginsF(16, 0, 16, 24));
    emit newOrders(increase);
}

// Both lists are made anew from m_orders and keep its order. The test is the one loaded() counts
// with, so activeCount() agrees with m_lastActive after a load.
void DeliveryOrdersScreenController::rebuild() {
    m_assembly.clear();
    m_history.clear();
    for (const QJsonValue& v : std::as_const(m_orders)) {
        const QJsonObject order = v.toObject();
        const bool active = isActiveOrder(order);
        (active ? m_assembly : m_history).append(orderCard(order, active));
    }
    emit changed();
}

void DeliveryOrdersScreenController::setOrderStatus(const QString& orderId, const QString& status) {
    // One step at a time: a second call is ignored until the answer to the first lowers the flag,
    // which happens on failure too.
    if (!m_container || m_stepping) return;
    m_stepping = true;
    emit changed();
    tasks().run(sendStep(m_container->read(supabaseClientProvider), orderId, status),
                [this](const QString& error) {
                    m_stepping = false;
                    emit changed();
                    if (!error.isEmpty()) {
                        logStepError(error);
                        showErrorSnackBar(m_container, QStringLiteral("Ошибка: ") + error);
                        return;
                    }
                    // The cards are not changed by hand; the new status shows once this load has
                    // answered.
                    load();
                });
}

}  // namespace velkaro::delivery
