/*
 * Holds an editable copy of one table's order and passes it to the sales repository. For a table
 * with an order, attached() loads its lines into both m_lines and m_stored; edits touch only
 * m_lines, and the difference between the two blocks payment until the order is sent. Sending,
 * cancelling and paying follow one pattern: check the matching can… method, set busy, run a task
 * that turns exceptions into a result, then clear busy and ask to close on success. The menu is
 * refreshed separately, whenever the dishes or the currency change.
 */
#include "screens/kitchen/table_order_sheet_controller.h"

#include "common/error_text.h"
#include "data/power_sync_db.h"
#include "data/sales_repository.h"
#include "providers/checkout_provider.h"
#include "providers/currency_provider.h"
#include "providers/kitchen_dishes_provider.h"
#include "providers/sales_repository_provider.h"
#include "providers/table_orders_provider.h"
#include "screens/kitchen/kitchen_menu_rules.h"
#include "screens/kitchen/table_order_rules.h"

#include <cmath>
#include <exception>

namespace velkaro::kitchen {

namespace {

using DishListState = vx::AsyncValue<QList<Product>>;

// The stored lines, or none when they could not be read.
QCoro::Task<std::optional<QList<TableOrderLine>>> loadActiveItems(PowerSyncDb* db, QString saleId) {
    try {
        const Rows rows = co_await orderLines(db, saleId);
        QList<TableOrderLine> lines;
        for (const Row& row : rows) {
            TableOrderLine line;
            line.id = row.value(QStringLiteral("product_id")).toString();
            line.name = row.value(QStringLiteral("product_name")).toString();
            // The quantity is read as a double and rounded to the nearest whole number: 2.9999
            // gives 3, where a plain cast would give 2.
            line.quantity = int(std::llround(row.value(QStringLiteral("quantity")).toDouble()));
            line.price = row.value(QStringLiteral("selling_price")).toDouble();
            line.costPrice = row.value(QStringLiteral("cost_price")).toDouble();
            lines << line;
        }
        co_return lines;
    } catch (const std::exception& e) {
        qCWarning(lcTableOrders).noquote() << QStringLiteral("Error loading active items: ") + errorText(e);
        co_return std::nullopt;
    }
}

// A failure comes back as false instead of an exception, so the callback in send clears busy
// either way. The coroutine holds its own repository pointer and order, because it can still be
// running after send has returned.
QCoro::Task<bool> saveOrder(std::shared_ptr<SalesRepository> sales, NewPendingSale order) {
    try {
        co_await sales->createPendingSale(std::move(order));
        co_return true;
    } catch (const std::exception& e) {
        qCWarning(lcTableOrders).noquote() << QStringLiteral("Error saving waiter order: ") + errorText(e);
        co_return false;
    }
}

QCoro::Task<bool> cancelOrderTask(std::shared_ptr<SalesRepository> sales, QString saleId) {
    try {
        co_await sales->cancelPendingSale(saleId);
        co_return true;
    } catch (const std::exception& e) {
        qCWarning(lcTableOrders).noquote() << QStringLiteral("Error cancelling waiter order: ") + errorText(e);
        co_return false;
    }
}

// None when paid; otherwise the store's text, shown as it is.
QCoro::Task<std::optional<QString>> checkout(std::shared_ptr<SalesRepository> sales, QString method,
                                             QString saleId, double received) {
    try {
        co_await sales->completePendingSale(method, saleId, received);
        co_return std::nullopt;
    } catch (const std::exception& e) {
        // Unlike the send and cancel tasks, this one hands the text back instead of logging it,
        // and pay passes it on through paymentFailed.
        co_return errorText(e);
    }
}

}  // namespace

TableOrderSheetController::TableOrderSheetController(vx::ProviderContainer* container, QString tableLabel,
                                                     std::optional<Row> order, QObject* parent)
    : ScreenController(parent), m_label(std::move(tableLabel)), m_order(std::move(order)) {
    // The order and its comment are in place before attach, because attached() reads m_order to
    // decide whether there are lines to load.
    if (m_order) m_comment = m_order->value(QStringLiteral("notes")).toString();
    attach(container);
}

TableOrderSheetController::~TableOrderSheetController() = default;

void TableOrderSheetController::attached(vx::ProviderContainer* container) {
    // The earlier subscriptions go first, so that attaching again does not keep two sets of
    // listeners.
    m_subscriptions.clear();
    // Either change rereads both providers, so the menu and the currency symbol are refreshed
    // together. The direct call below makes the first fill independent of any change being
    // reported.
    const auto refreshAll = [this](const auto&) { refreshDishes(); };
    m_subscriptions.push_back(container->listen(kitchenDishesProvider, refreshAll));
    m_subscriptions.push_back(container->listen(currencyProvider, refreshAll));
    refreshDishes();
    if (!m_order) return;
    // Busy keeps sending, cancelling and paying off while the order's lines are still unknown.
    setBusy(true);
    PowerSyncDb* db = container->read(powerSyncDbProvider);
    tasks().run(loadActiveItems(db, m_order->value(QStringLiteral("id")).toString()),
                [this](const std::optional<QList<TableOrderLine>>& lines) {
                    m_lines = lines.value_or(QList<TableOrderLine>());
                    // Starting from equal lists makes unsent() false, so an order that was just
                    // opened can be paid without sending it again.
                    m_stored = m_lines;
                    setBusy(false);
                });
}

void TableOrderSheetController::refreshDishes() {
    if (!m_container) return;
    m_symbol = velkaro::currencySymbol(m_container->read(currencyProvider));
    const DishListState dishes = m_container->read(kitchenDishesProvider);
    // An error comes before any data the state may still carry: the status is Failed and the menu
    // stays empty. While loading, a value the state still carries does go on the menu.
    m_dishesStatus = dishes.hasError() ? Failed : dishes.kind() == DishListState::Kind::Data ? Ready : Loading;
    m_dishesError = dishes.hasError() ? QStringLiteral("Ошибка: ") + dishes.errorMessage() : QString();
    m_menu.clear();
    // Only the menu: a dish on the stop list is not offered.
    if (dishes.hasValue() && !dishes.hasError())
        for (const Product& dish : dishes.value())
            if (dish.isPublic()) m_menu << dish;
    emit changed();
}

// changed also notifies canSend, canCancel and canPay, so one signal updates the buttons together
// with busy.
void TableOrderSheetController::setBusy(bool busy) {
    m_busy = busy;
    emit changed();
}

QVariantList TableOrderSheetController::dishes() const {
    QVariantList out;
    for (const Product& dish : m_menu)
        out << QVariantMap{{"id", dish.id()},
                           {"name", dish.name()},
                           {"priceText", dishPriceText(dish.sellingPrice(), m_symbol)}};
    return out;
}

QVariantList TableOrderSheetController::lines() const {
    QVariantList out;
    for (const TableOrderLine& line : m_lines)
        out << QVariantMap{{"name", line.name},
                           {"detailText", dishPriceText(line.price, m_symbol) + QStringLiteral(" x ") +
                                              QString::number(line.quantity)},
                           {"quantity", line.quantity}};
    return out;
}

// Two at 1500 and one at 800 give 3800. The same sum is shown on the sheet, stored as the sale's
// total and passed as the amount received in pay.
double TableOrderSheetController::total() const {
    double sum = 0.0;
    for (const TableOrderLine& line : m_lines) sum += line.price * line.quantity;
    return sum;
}

QString TableOrderSheetController::totalText() const {
    return dishPriceText(total(), m_symbol);
}

QString TableOrderSheetController::paymentAmountText() const {
    // Uses the fixed tenge sign, whatever symbol totalText shows.
    return QStringLiteral("Сумма к оплате: ") + tengeText(total());
}

void TableOrderSheetController::setComment(const QString& text) {
    // Equal text returns without a signal, so a field bound both ways does not echo its own
    // change.
    if (m_comment == text) return;
    m_comment = text;
    emit commentChanged();
}

void TableOrderSheetController::addDish(int index) {
    // The index is a position in dishes(), which lists m_menu in the same order.
    if (index < 0 || index >= m_menu.size()) return;
    const Product& dish = m_menu.at(index);
    for (TableOrderLine& line : m_lines) {
        // A dish already on the order grows its line instead of getting a second one. The line
        // keeps its own price, even if the menu's price has changed since.
        if (line.id == dish.id()) {
            ++line.quantity;
            emit changed();
            return;
        }
    }
    // The name and the prices are copied now, so later menu changes leave the line alone. A
    // missing cost price counts as 0.
    m_lines << TableOrderLine{dish.id(), dish.name(), 1, dish.sellingPrice(), dish.costPrice().value_or(0.0)};
    emit changed();
}

void TableOrderSheetController::changeQuantity(int line, int change) {
    if (line < 0 || line >= m_lines.size()) return;
    // With a quantity of 2, a change of -1 leaves 1; with 1 it gives 0 and the line is removed, so
    // no line stays with a quantity of zero or less.
    const int quantity = m_lines.at(line).quantity + change;
    if (quantity > 0)
        m_lines[line].quantity = quantity;
    else
        m_lines.removeAt(line);
    emit changed();
}

void TableOrderSheetController::send() {
    if (!m_container || !canSend()) return;
    // The session as a posting reads it.
    const AuthState auth = m_container->read(checkoutSessionProvider);
    // The company and the warehouse are both dereferenced below, so without either the call ends
    // before busy is set. The employee is optional.
    if (!auth.currentCompany || !auth.selectedWarehouseId) return;
    NewPendingSale order;
    order.companyId = auth.currentCompany->id();
    if (auth.currentEmployee) order.employeeId = auth.currentEmployee->id();
    for (const TableOrderLine& line : m_lines) {
        SaleItemData item;
        item.productId = line.id;
        item.productName = line.name;
        item.quantity = line.quantity;
        item.sellingPrice = line.price;
        item.costPrice = line.costPrice;
        order.items << item;
    }
    order.comment = m_comment.trimmed();
    order.tableName = m_label;
    order.total = total();
    order.warehouseId = *auth.selectedWarehouseId;
    // For a table that already has an order, the new sale names the one it replaces; for a free
    // table the field keeps its default.
    if (m_order) order.replacesId = m_order->value(QStringLiteral("id")).toString();
    // Set before the task starts, so a second tap finds canSend false and does not create another
    // sale.
    setBusy(true);
    // The terminal's list follows the local sales table: nothing to refresh by hand.
    tasks().run(saveOrder(m_container->read(salesRepositoryProvider), std::move(order)), [this](bool saved) {
        // After a failure the lines are still here and the order can be sent again. m_stored is
        // not updated on success, because the sheet then asks to close.
        setBusy(false);
        if (saved) emit closeRequested();
    });
}

void TableOrderSheetController::cancelOrder() {
    if (!m_container || !canCancel()) return;
    setBusy(true);
    // canCancel has already made sure that m_order holds a row, so reading its id is valid.
    tasks().run(cancelOrderTask(m_container->read(salesRepositoryProvider), m_order->value("id").toString()),
                [this](bool cancelled) {
                    setBusy(false);
                    if (cancelled) emit closeRequested();
                });
}

void TableOrderSheetController::pay(const QString& method) {
    if (!m_container || !canPay()) return;
    setBusy(true);
    // canPay requires m_lines to equal m_stored, so this total is that of the stored lines. It is
    // passed as the amount received, which makes the payment exact, with no change to give.
    tasks().run(checkout(m_container->read(salesRepositoryProvider), method, m_order->value("id").toString(), total()),
                [this](const std::optional<QString>& error) {
                    setBusy(false);
                    // On an error the sheet stays open with busy already cleared, so payment can
                    // be tried again, with another method if needed.
                    if (error)
                        emit paymentFailed(*error);
                    else
                        emit closeRequested();
                });
}

}  // namespace velkaro::kitchen
