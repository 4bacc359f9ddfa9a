/*
 * Holds the active orders in a map from table label to order and derives from it the rows the view
 * shows. Attaching subscribes and refreshes once; a later change of waiterPendingSalesProvider
 * runs the same refresh, which updates status, error text and map before changed is emitted. A
 * tapped table comes in as an index, is turned into a label through tableLabels(), and its sheet
 * starts from the order held in the map at that moment.
 */
#include "screens/kitchen/waiter_terminal_screen_controller.h"

#include "providers/table_orders_provider.h"
#include "screens/kitchen/table_order_rules.h"
#include "screens/kitchen/table_order_sheet_controller.h"

namespace velkaro::kitchen {

WaiterTerminalScreenController::WaiterTerminalScreenController(QObject* parent) : ScreenController(parent) {}

WaiterTerminalScreenController::~WaiterTerminalScreenController() = default;

void WaiterTerminalScreenController::attached(vx::ProviderContainer* container) {
    // Emptied first so that a second attach does not pile up listeners.
    m_subscriptions.clear();
    m_subscriptions.push_back(container->listen(waiterPendingSalesProvider, [this](const auto&) { refresh(); }));
    // Held while the terminal is open: orders of other devices come in.
    m_subscriptions.push_back(container->listen(tableOrdersFollowProvider, [](const auto&) {}));
    refresh();
}

void WaiterTerminalScreenController::refresh() {
    if (!m_container) return;
    const vx::AsyncValue<Rows> orders = m_container->read(waiterPendingSalesProvider);
    // An error outranks data; a state that is neither counts as Loading.
    m_status = orders.hasError() ? Failed : orders.kind() == vx::AsyncValue<Rows>::Kind::Data ? Ready : Loading;
    m_error = orders.hasError() ? QStringLiteral("Ошибка: ") + orders.errorMessage() : QString();
    // While loading without a value, or after an error, the last map stays, so the tables keep
    // their known orders.
    if (orders.hasValue() && !orders.hasError()) m_byLabel = ordersByLabel(orders.value());
    emit changed();
}

std::optional<Row> WaiterTerminalScreenController::orderOf(const QString& label) const {
    const auto it = m_byLabel.constFind(label);
    if (it == m_byLabel.cend()) return std::nullopt;
    return *it;
}

QVariantList WaiterTerminalScreenController::tables() const {
    QVariantList out;
    for (const QString& label : tableLabels()) {
        const std::optional<Row> order = orderOf(label);
        const bool ready = order && order->value(QStringLiteral("status")).toString() == QLatin1String("ready");
        out << QVariantMap{
            {"label", label},
            {"busy", order.has_value()},
            {"ready", ready},
            {"stateText", !order ? QStringLiteral("Свободен")
                          : ready ? QStringLiteral("Готово к подаче")
                                  : QStringLiteral("Готовится")},
            {"amountText", order ? tengeText(order->value(QStringLiteral("total_amount")).toDouble()) : QString()}};
    }
    return out;
}

TableOrderSheetController* WaiterTerminalScreenController::sheetFor(int table) {
    // The index counts from 0: with six labels, 0 to 5 pass.
    if (!m_container || table < 0 || table >= tableLabels().size()) return nullptr;
    const QString label = tableLabels().at(table);
    // One sheet at a time: the previous sheet's state goes (a write it started still finishes).
    if (m_sheet) m_sheet->deleteLater();
    // The sheet is a child of this controller and goes with it at the latest.
    m_sheet = new TableOrderSheetController(m_container, label, orderOf(label), this);
    return m_sheet;
}

void WaiterTerminalScreenController::openTable(int table) {
    if (TableOrderSheetController* sheet = sheetFor(table)) emit sheetRequested(sheet);
}

}  // namespace velkaro::kitchen
