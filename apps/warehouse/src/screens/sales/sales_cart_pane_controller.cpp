/*
 * Drives the cart side of a sale. Provider state is mirrored into members, which the text getters
 * format for display, and user actions on the cart, client and payment write back to the providers
 * instead of to those mirrors. Such a write returns through the listeners set up in attached,
 * whose refresh methods reread the providers and emit the change signals. Checkout takes its own
 * snapshot of the providers, runs as a task, and on success completes the receipt and creates the
 * dialog's controller. While m_container is null the actions leave the providers alone.
 */
#include "screens/sales/sales_cart_pane_controller.h"

#include "common/money.h"
#include "common/number_input.h"
#include "providers/cart_provider.h"
#include "providers/client_provider.h"
#include "providers/currency_provider.h"
#include "providers/employee_provider.h"
#include "providers/payment_methods_provider.h"
#include "providers/receipt_settings_provider.h"
#include "providers/sales_repository_provider.h"
#include "screens/common/picked_photos.h"
#include "screens/sales/receipt_dialog_controller.h"
#include "utils/snack_bar.h"

#include <chrono>
#include <cmath>

namespace velkaro::sales {

namespace {

// Compared with method ids, and also the id whose chip is shown as selected while no method has
// been picked.
const QString kCash = QStringLiteral("cash");

// A percentage as a plain decimal number with at least one decimal: 10 → "10.0", 12.5 → "12.5".
QString percentText(double value) {
    return formatMoney(value, MoneyFormat::plainDecimal());
}

}  // namespace

// The id alone is enough; the name, compared without regard to case, catches cash methods stored
// under another id.
bool isCashLike(const PaymentMethod& method) {
    return method.id() == kCash || method.name().toLower().contains(QStringLiteral("наличные"));
}

// Zero is a valid amount here, unlike in readDiscount. Unreadable, negative and non-finite input
// all give nullopt, which changeBox counts as 0.
std::optional<double> readReceived(const QString& text) {
    const std::optional<double> value = parseMoney(text);
    if (!value || !std::isfinite(*value) || *value < 0) return std::nullopt;
    return value;
}

// Zero is refused as well: "no discount" is expressed by an empty globalDiscountProvider, not by a
// Discount of 0.
std::optional<double> readDiscount(const QString& text) {
    const std::optional<double> value = parseMoney(text);
    if (!value || !std::isfinite(*value) || *value <= 0) return std::nullopt;
    return value;
}

// The amount is never negative; the kind carries the direction. For a total of 850, 1000 received
// gives Change 150, 500 gives Debt 350, and 850 gives Neutral 0.
ChangeBox changeBox(std::optional<double> received, double total) {
    const double r = received.value_or(0.0);
    if (r > total) return ChangeBox{QStringLiteral("Сдача"), r - total, ChangeBox::Change};
    // Nothing entered, or 0, stays neutral: the box speaks of a debt only once a partial sum has
    // been typed.
    if (r <= 0 || r == total) return ChangeBox{QStringLiteral("Сдача"), 0.0, ChangeBox::Neutral};
    return ChangeBox{QStringLiteral("В долг"), total - r, ChangeBox::Debt};
}

// The tests run from the specific to the general. For a wholesale client with a wholesale discount
// of 10, a discount of 10 reads "Скидка (Оптовая 10.0%)", while 7 falls through to "Скидка
// применена".
QString discountLabel(const std::optional<Discount>& discount, const std::optional<Client>& client,
                      const ClientDiscountSettings& settings) {
    if (!discount) return QStringLiteral("Скидка на весь чек");
    // The value alone is compared: a fixed sum equal to the percentage reads as the client's discount.
    if (client && client->type() == QLatin1String("wholesale") && discount->value == settings.wholesaleDiscount)
        return QStringLiteral("Скидка (Оптовая ") + percentText(settings.wholesaleDiscount) + QStringLiteral("%)");
    // Must stay above the VIP test, which dereferences the client without checking it.
    if (!client) return QStringLiteral("Скидка применена");
    if (client->type() == QLatin1String("vip") && discount->value == settings.vipDiscount)
        return QStringLiteral("Скидка (VIP ") + percentText(settings.vipDiscount) + QStringLiteral("%)");
    return QStringLiteral("Скидка применена");
}

SalesCartPaneController::SalesCartPaneController(QObject* parent)
    : ScreenController(parent), m_lines(this), m_clients(this), m_executors(this) {}

// The listeners capture this, so the subscriptions are dropped first, while the members they write
// to still exist.
SalesCartPaneController::~SalesCartPaneController() {
    m_subscriptions.clear();
}

// Subscribes first, then loads the current values by hand, so the pane is filled without waiting
// for a first change. Clearing the old subscriptions keeps a second call from doubling the
// listeners.
void SalesCartPaneController::attached(vx::ProviderContainer* container) {
    m_subscriptions.clear();
    vx::ProviderContainer& c = *container;
    // These three ignore the value they are handed and let the refresh method reread its
    // providers, so one lambda can serve providers of different types.
    const auto cart = [this](const auto&) { refreshCart(); };
    const auto client = [this](const auto&) { refreshClient(); };
    const auto payment = [this](const auto&) { refreshPayment(); };
    m_subscriptions.push_back(c.listen(cartSummaryProvider, cart));
    m_subscriptions.push_back(c.listen(selectedClientProvider, client));
    m_subscriptions.push_back(c.listen(isDebtPaymentProvider, client));
    m_subscriptions.push_back(c.listen(clientDiscountSettingsProvider, client));
    m_subscriptions.push_back(c.listen(paymentMethodsProvider, payment));
    m_subscriptions.push_back(c.listen(paymentMethodProvider, payment));
    // Only the change box follows the cash received.
    m_subscriptions.push_back(c.listen(cashReceivedProvider, [this](const std::optional<double>& received) {
        m_received = received;
        refreshChange();
    }));
    m_subscriptions.push_back(c.listen(orderCommentProvider, [this](const QString& text) {
        m_comment = text;
        emit orderChanged();
    }));
    m_subscriptions.push_back(c.listen(orderPhotosProvider, [this](const QStringList& photos) {
        m_photos = photos;
        emit orderChanged();
    }));
    m_subscriptions.push_back(c.listen(saleProcessingProvider, [this](const bool& running) {
        m_processing = running;
        emit processingChanged();
    }));
    m_subscriptions.push_back(c.listen(currencyProvider, [this](const AppCurrency& currency) {
        // The symbol has to change before the refreshes: refreshCart hands it to the line model,
        // and the signals make the formatted sums be read again.
        m_symbol = currencySymbol(currency);
        refreshCart();
        refreshPayment();
    }));
    m_subscriptions.push_back(c.listen(clientListProvider, [this](const auto&) { refreshClients(); }));
    m_subscriptions.push_back(c.listen(employeeListProvider, [this](const auto&) { refreshExecutors(); }));

    // The symbol and the cash received are loaded before refreshCart runs, since it passes
    // m_symbol to the line model and ends in refreshChange, which compares m_received with the
    // total.
    m_symbol = currencySymbol(c.read(currencyProvider));
    m_received = c.read(cashReceivedProvider);
    m_comment = c.read(orderCommentProvider);
    m_photos = c.read(orderPhotosProvider);
    m_processing = c.read(saleProcessingProvider);
    emit orderChanged();
    emit processingChanged();
    refreshClient();
    refreshCart();
    refreshPayment();
    refreshClients();
    refreshExecutors();
}

// Takes one summary for the line list and all the totals, so they agree with each other. The
// change box is recomputed at the end because it depends on the total as well as on the cash
// received.
void SalesCartPaneController::refreshCart() {
    if (!m_container) return;
    m_summary = m_container->read(cartSummaryProvider);
    m_lines.setLines(m_summary.items, m_symbol);
    emit cartChanged();
    refreshChange();
}

void SalesCartPaneController::refreshClient() {
    if (!m_container) return;
    m_client = m_container->read(selectedClientProvider);
    m_debt = m_container->read(isDebtPaymentProvider);
    m_settings = m_container->read(clientDiscountSettingsProvider);
    emit clientChanged();
    emit cartChanged();  // the discount label names the client's discount
}

void SalesCartPaneController::refreshPayment() {
    if (!m_container) return;
    m_methods = paymentMethodsInUse(m_container->read(paymentMethodsProvider));
    m_method = m_container->read(paymentMethodProvider);
    emit paymentChanged();
}

// Needs no container: it works only from m_received and m_summary, so both must be up to date
// before the call.
void SalesCartPaneController::refreshChange() {
    m_change = changeBox(m_received, m_summary.finalTotal());
    emit changeBoxChanged();
}

// Rebuilds the picker for the current query. m_clientRows is filled in step with the displayed
// rows, so row N of the picker is m_clientRows[N], which chooseClient relies on; any filter or
// sorting must be applied to both.
void SalesCartPaneController::refreshClients() {
    if (!m_container) return;
    const ClientListState state = m_container->read(clientListProvider);
    QList<PickerPerson> rows;
    // Cleared before the state is examined, so a failed or loading list leaves no client that
    // could be chosen by row.
    m_clientRows.clear();
    // An error counts only when there is no value: if a reload fails while an earlier list is
    // still held, that list stays on show.
    if (state.hasError() && !state.hasValue()) {
        m_clientsStatus = Failed;
        m_clientsMessage = QStringLiteral("Ошибка: ") + state.errorMessage();
    } else if (!state.hasValue()) {
        m_clientsStatus = Loading;
        m_clientsMessage.clear();
    } else {
        // Lowered once here, outside the loop; clientMatchesSearch receives the query already in
        // lower case.
        const QString query = m_clientQuery.toLower();
        for (const Client& client : state.value()) {
            if (!clientMatchesSearch(client, query)) continue;
            m_clientRows.append(client);
            rows.append(pickerPerson(client));
        }
        m_clientsStatus = Ready;
        m_clientsMessage = rows.isEmpty() ? QStringLiteral("Клиенты не найдены") : QString();
    }
    m_clients.setPeople(std::move(rows));
    emit clientsChanged();
}

// The same three states as refreshClients, but no parallel list is kept: a PickerPerson already
// holds the id and name that chooseExecutor needs.
void SalesCartPaneController::refreshExecutors() {
    if (!m_container) return;
    const auto state = m_container->read(employeeListProvider);
    QList<PickerPerson> rows;
    if (state.hasError() && !state.hasValue()) {
        m_executorsStatus = Failed;
        m_executorsMessage = QStringLiteral("Ошибка: ") + state.errorMessage();
    } else if (!state.hasValue()) {
        m_executorsStatus = Loading;
        m_executorsMessage.clear();
    } else {
        const QString query = m_executorQuery.toLower();
        for (const Employee& e : state.value())
            if (query.isEmpty() || e.name().toLower().contains(query)) rows.append(pickerPerson(e));
        m_executorsStatus = Ready;
        m_executorsMessage = rows.isEmpty() ? QStringLiteral("Мастера не найдены") : QString();
    }
    m_executors.setPeople(std::move(rows));
    emit executorsChanged();
}

QString SalesCartPaneController::lineCountText() const {
    return QString::number(lineCount()) + QStringLiteral(" поз.");
}

QString SalesCartPaneController::subtotalLabel() const {
    return QStringLiteral("Подытог (%1 шт):").arg(m_summary.totalItems());
}

QString SalesCartPaneController::subtotalText() const {
    return formatMoney(m_summary.itemsSubtotal(), MoneyFormat::symbolFirst(m_symbol));
}

QString SalesCartPaneController::discountLabelText() const {
    return discountLabel(m_summary.globalDiscount, m_client, m_settings);
}

// Empty when there is no whole-cart discount, otherwise the amount behind a minus sign. Discounts
// on single lines are not part of this figure.
QString SalesCartPaneController::discountAmountText() const {
    const double amount = m_summary.globalDiscountAmount();
    return amount > 0 ? QStringLiteral("- ") + formatMoney(amount, MoneyFormat::symbolFirst(m_symbol)) : QString();
}

QString SalesCartPaneController::totalText() const {
    return formatMoney(m_summary.finalTotal(), MoneyFormat::symbolFirst(m_symbol));
}

QString SalesCartPaneController::clientName() const {
    return m_client ? m_client->name() : QString();
}

QString SalesCartPaneController::clientTypeText() const {
    return m_client ? clientTypeLabel(m_client->type()) : QString();
}

QString SalesCartPaneController::debtSubtitle() const {
    return m_debt ? QStringLiteral("Вся сумма пойдет в долг клиенту") : QStringLiteral("Оплата будет принята сейчас");
}

// The map keys are the names the view reads, so renaming one means changing the view too. A
// missing QR address and an empty one both give hasQr false.
QVariantList SalesCartPaneController::chips() const {
    QVariantList out;
    for (const PaymentMethod& m : m_methods) {
        const QString qr = m.qrImageUrl().value_or(QString());
        // With no method stored yet, the cash chip is drawn as selected; the provider itself is
        // not written.
        const bool selected = m_method == m.id() || (m_method.isEmpty() && m.id() == kCash);
        out.append(QVariantMap{{"id", m.id()},
                               {"name", m.name()},
                               {"hasQr", !qr.isEmpty()},
                               {"qrUrl", qr},
                               {"selected", selected}});
    }
    return out;
}

// Decided by the stored method id; an id that is not among the methods in use hides the field.
bool SalesCartPaneController::showReceived() const {
    for (const PaymentMethod& m : m_methods)
        if (m.id() == m_method) return isCashLike(m);
    return false;
}

QString SalesCartPaneController::receivedLabel() const {
    return QStringLiteral("Получено (") + m_symbol + QLatin1Char(')');
}

QString SalesCartPaneController::changeText() const {
    return formatMoney(m_change.amount, MoneyFormat::symbolFirst(m_symbol));
}

void SalesCartPaneController::saveDraft() {
    if (!m_container) return;
    SnackBarOptions options;
    options.duration = std::chrono::milliseconds(1000);
    showInfoSnackBar(*m_container, QStringLiteral("Сохранение черновиков — скоро"), options);
}

void SalesCartPaneController::clearCart() {
    if (!m_container) return;
    resetSale(*m_container, SaleReset::lines);
}

// The new quantity is worked out from the line as last shown, and an unknown key does nothing. The
// screen changes only when the cart summary comes back through its listener.
void SalesCartPaneController::increment(const QString& key) {
    if (!m_container) return;
    for (const CartItem& item : m_lines.lines())
        if (item.key() == key) {
            m_container->notifier(cartProvider)->updateQuantity(key, item.quantity() + 1);
            // Leaves the loop at once: the update can reach refreshCart through the listener and
            // replace the lines being walked.
            return;
        }
}

void SalesCartPaneController::decrement(const QString& key) {
    if (!m_container) return;
    for (const CartItem& item : m_lines.lines())
        if (item.key() == key) {
            // No lower bound is applied here: a quantity of 1 is passed on as 0, and the cart
            // notifier decides what that means.
            m_container->notifier(cartProvider)->updateQuantity(key, item.quantity() - 1);
            return;
        }
}

void SalesCartPaneController::removeLine(const QString& key) {
    if (m_container) m_container->notifier(cartProvider)->removeProduct(key);
}

void SalesCartPaneController::clearExecutor(const QString& key) {
    // Id and name are cleared together, as chooseExecutor sets them together, so a line never
    // keeps a name without its id.
    if (m_container) m_container->notifier(cartProvider)->updateExecutor(key, std::nullopt, std::nullopt);
}

void SalesCartPaneController::setExecutorQuery(const QString& query) {
    m_executorQuery = query;
    refreshExecutors();
}

void SalesCartPaneController::chooseExecutor(const QString& key, int row) {
    // The row comes from the view and may be -1 or left over from a longer list, so it is checked
    // against the current, filtered one.
    if (!m_container || row < 0 || row >= m_executors.people().size()) return;
    const PickerPerson& person = m_executors.people().at(row);
    m_container->notifier(cartProvider)->updateExecutor(key, person.id, person.name);
}

void SalesCartPaneController::setClientQuery(const QString& query) {
    m_clientQuery = query;
    refreshClients();
}

void SalesCartPaneController::chooseClient(int row) {
    if (!m_container || row < 0 || row >= m_clientRows.size()) return;
    // The whole Client is stored, not just its id: the discount label needs its type and the
    // checkout its name.
    m_container->setState(selectedClientProvider, std::optional<Client>(m_clientRows.at(row)));
}

void SalesCartPaneController::clearClient() {
    if (m_container) m_container->setState(selectedClientProvider, std::nullopt);
}

void SalesCartPaneController::setDebt(bool on) {
    if (!m_container) return;
    m_container->setState(isDebtPaymentProvider, on);
    // Switching debt on sets the cash received to 0, which makes the change box neutral; switching
    // it off leaves the amount unset, as if nothing had been typed.
    m_container->setState(cashReceivedProvider, on ? std::optional<double>(0.0) : std::nullopt);
}

void SalesCartPaneController::setComment(const QString& text) {
    if (m_container) m_container->setState(orderCommentProvider, text);
}

// Adds to the photos already attached, without looking for duplicates. Local files become plain
// paths, other addresses keep their URL text, and empty ones are skipped. The list is stored once
// after the loop, so listeners see a single change.
void SalesCartPaneController::addPhotos(const QList<QUrl>& files) {
    if (!m_container || files.isEmpty()) return;
    QStringList photos = m_container->read(orderPhotosProvider);
    for (const QUrl& url : files) {
        const QString path = url.isLocalFile() ? url.toLocalFile() : url.toString();
        if (path.isEmpty()) continue;
        // Picked on this machine now: the only kind of local path that may later be shown.
        velkaro::rememberPickedPhoto(path);
        photos.append(path);
    }
    m_container->setState(orderPhotosProvider, photos);
}

void SalesCartPaneController::tapChip(const QString& methodId) {
    if (!m_container) return;
    const PaymentMethod* method = nullptr;
    for (const PaymentMethod& m : m_methods)
        if (m.id() == methodId) method = &m;
    if (!method) return;
    // A copy, because the setState below can run refreshPayment through the listener; that
    // reassigns m_methods and would leave the pointer dangling.
    const PaymentMethod chosen = *method;
    m_container->setState(paymentMethodProvider, chosen.id());
    if (chosen.id() != kCash && chosen.name().toLower() != QStringLiteral("наличные"))
        m_container->setState(cashReceivedProvider, std::nullopt);
    // Comes last, when the chosen method is already stored; it applies to any method with a QR
    // address, whatever its name.
    if (chosen.qrImageUrl() && !chosen.qrImageUrl()->isEmpty()) emit qrRequested(chosen.name(), *chosen.qrImageUrl());
}

void SalesCartPaneController::setReceived(const QString& text) {
    // Text that cannot be read clears the stored amount, unlike applyDiscount, which keeps the
    // discount already set.
    if (m_container) m_container->setState(cashReceivedProvider, readReceived(text));
}

void SalesCartPaneController::applyDiscount(int type, const QString& text) {
    if (!m_container) return;
    const std::optional<double> value = readDiscount(text);
    if (!value) return;
    // Type 1 is a fixed sum and every other value a percentage: "50" with type 1 takes off 50 in
    // currency, with type 0 it takes off 50%.
    m_container->setState(globalDiscountProvider,
                          std::optional<Discount>(Discount{type == 1 ? DiscountType::fixedAmount : DiscountType::percentage, *value}));
}

void SalesCartPaneController::removeDiscount() {
    if (m_container) m_container->setState(globalDiscountProvider, std::nullopt);
}

// Posts the cart as a sale. Values are read from the container, not from the mirrored members, and
// an empty cart, a missing company or a sale already running ends the call without a message.
void SalesCartPaneController::completeSale() {
    if (!m_container) return;
    vx::ProviderContainer& c = *m_container;
    const CartSummary summary = c.read(cartSummaryProvider);
    if (summary.items.isEmpty()) return;
    const AuthState session = c.read(checkoutSessionProvider);
    const std::optional<Company> company = c.read(currentCompanyProvider);
    const QString comment = c.read(orderCommentProvider);
    const QString methodId = c.read(paymentMethodProvider);
    const QList<PaymentMethod> methods = paymentMethodsInUse(c.read(paymentMethodsProvider));
    if (!company) return;
    // Set before anything is awaited: a double click or a key repeat finds it raised.
    if (c.read(saleProcessingProvider)) return;
    // All the early returns stand above this line, so none of them can leave the flag raised. Keep
    // new checks above it too.
    c.setState(saleProcessingProvider, true);

    NewSale sale;
    for (const CartItem& item : summary.items) sale.items.append(saleItemOf(item));
    const std::optional<Client> client = c.read(selectedClientProvider);
    const bool debt = c.read(isDebtPaymentProvider);
    if (client) {
        sale.clientId = client->id();
        sale.clientName = client->name();
    }
    sale.companyId = company->id();
    if (session.currentEmployee) sale.employeeId = session.currentEmployee->id();
    // One figure for both kinds of discount: 30 off single lines and 20 off the whole cart are
    // posted as 50. The total comes from the summary and is not recalculated from this sum.
    sale.discount = summary.itemsDiscountTotal() + summary.globalDiscountAmount();
    sale.totalAmount = summary.finalTotal();
    if (!comment.isEmpty()) sale.notes = comment;
    // A debt sale replaces the chosen method with "debt" and posts 0 as received, whatever chip or
    // amount is still stored.
    sale.paymentMethod = debt ? QStringLiteral("debt") : methodId;
    sale.receivedAmount = debt ? std::optional<double>(0.0) : c.read(cashReceivedProvider);
    const std::optional<QString> warehouseId = c.read(selectedWarehouseIdProvider);
    // The sale carries an empty string when no warehouse is selected, while the receipt keeps the
    // optional, so receiptAddress can tell the difference.
    sale.warehouseId = warehouseId.value_or(QString());

    // The receipt takes the sale as posted, before the reset empties the cart.
    ReceiptHandover receipt;
    receipt.paymentLabel = paymentLabel(debt, methodId, methods);
    receipt.discount = sale.discount;
    receipt.total = sale.totalAmount;
    receipt.lines = sale.items;
    receipt.selectedWarehouseId = warehouseId;

    // The sale is moved away here, so everything the receipt copies from it has to be taken above.
    // The callback holds its own copy of the receipt and is mutable so that it can move it on.
    tasks().run(runCheckout(m_container, c.read(salesRepositoryProvider), std::move(sale)),
                [this, receipt](const CheckoutOutcome& outcome) mutable {
                    // A missing sale id is what marks failure: the error is shown, the prepared
                    // receipt is dropped and no dialog opens.
                    if (!outcome.saleId) {
                        showErrorSnackBar(m_container, QStringLiteral("Ошибка: ") + outcome.error);
                        return;
                    }
                    // Set before checkoutDone, which falls back to the signed-in employee only if
                    // the name is still empty.
                    if (outcome.ownerName) receipt.employeeName = outcome.ownerName;
                    checkoutDone(std::move(receipt), *outcome.saleId);
                });
}

// Adds what does not depend on the cart: settings, printer, currency, company and warehouses are
// read now, after the checkout, not when it was started. Call it only with the id of a posted sale
// and a live container.
void SalesCartPaneController::checkoutDone(ReceiptHandover receipt, const QString& saleId) {
    vx::ProviderContainer& c = *m_container;
    const AuthState session = c.read(checkoutSessionProvider);
    receipt.config = c.read(receiptConfigProvider);
    receipt.printer = c.read(defaultPrinterConfigProvider);
    receipt.currencySymbol = currencySymbol(c.read(currencyProvider));
    if (const std::optional<Company> company = c.read(currentCompanyProvider)) receipt.companyTitle = company->title();
    // With neither an owner name from the checkout nor a signed-in employee, the name stays empty
    // and the receipt names the cashier as "Владелец".
    if (!receipt.employeeName && session.currentEmployee)
        receipt.employeeName = session.currentEmployee->name();
    showInfoSnackBar(c, QStringLiteral("Покупка успешно завершена!"));
    receipt.receiptNumber = receiptNumberForSale(saleId);
    const vx::AsyncValue<QList<Warehouse>> listed = c.read(checkoutWarehousesProvider);
    // The session's warehouses stand in when the list has not loaded or is empty, so the address
    // can still be looked up.
    receipt.warehouses = listed.hasValue() && !listed.value().isEmpty() ? listed.value() : session.availableWarehouses;
    m_receipt = std::move(receipt);
    // The receipt's time is the moment the dialog opens.
    if (m_receiptDialog) m_receiptDialog->retire();  // a print or save still running reports first
    // The old controller is retired before its pointer is overwritten, and receiptReady follows
    // the assignment, so a handler finds the new one. The dialog gets a copy of the receipt;
    // m_receipt stays with the pane.
    m_receiptDialog = new ReceiptDialogController(m_container, *m_receipt, QDateTime::currentDateTime(), this);
    emit receiptReady();
}

}  // namespace velkaro::sales
