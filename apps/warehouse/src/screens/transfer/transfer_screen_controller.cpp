/*
 * Mirrors the transfer providers into fields and models that the QML view reads, and turns the
 * view's actions into provider writes. Control runs in a circle: an action writes to a provider,
 * the provider's listener calls a refresh method, and that method reads the providers again,
 * updates the fields and emits the change signals. Draft actions therefore leave the mirrored
 * fields alone. The sending flag is the exception, as it belongs to this object and is set by send
 * and sendDone. Until a container is attached, refreshes and actions return without effect.
 */
#include "screens/transfer/transfer_screen_controller.h"

#include "common/money.h"
#include "providers/currency_provider.h"
#include "providers/inventory_provider.h"
#include "providers/transfer_lists_provider.h"
#include "providers/transfer_provider.h"
#include "utils/snack_bar.h"

#include <chrono>

namespace velkaro::transfer {

using namespace std::chrono_literals;

TransferScreenController::TransferScreenController(QObject* parent)
    : ScreenController(parent), m_products(this), m_lines(this) {}

// The listeners capture this and write to the models. m_subscriptions is declared before the
// models and would be destroyed after them, so it is emptied here while they still exist.
TransferScreenController::~TransferScreenController() {
    m_subscriptions.clear();
}

void TransferScreenController::attached(vx::ProviderContainer* container) {
    // A second attach would otherwise leave the earlier listeners in place and run each refresh
    // twice.
    m_subscriptions.clear();
    vx::ProviderContainer& c = *container;
    // Most listeners ignore the value they are given: the refresh methods read all they need from
    // m_container, which therefore has to be set by the time this method runs.
    m_subscriptions.push_back(c.listen(filteredTransferProductsProvider, [this](const auto&) { refreshCatalogue(); }));
    m_subscriptions.push_back(c.listen(currentTransferProvider, [this](const auto&) { refreshDraft(); }));
    m_subscriptions.push_back(c.listen(transferPricingModeProvider, [this](const auto&) { refreshDraft(); }));
    m_subscriptions.push_back(c.listen(transferTotalAmountProvider, [this](const auto&) { refreshDraft(); }));
    m_subscriptions.push_back(c.listen(transferItemCountProvider, [this](const auto&) { refreshDraft(); }));
    m_subscriptions.push_back(c.listen(transferDestinationProvider, [this](const auto&) { refreshDestinations(); }));
    m_subscriptions.push_back(c.listen(transferDestinationsProvider, [this](const auto&) { refreshDestinations(); }));
    // The search text is announced through catalogueChanged, so a changed query refreshes the
    // catalogue even if the product list stays the same.
    m_subscriptions.push_back(c.listen(transferSearchQueryProvider, [this](const auto&) { refreshCatalogue(); }));
    m_subscriptions.push_back(c.listen(pendingTransferCountProvider, [this](const auto&) { refreshCounters(); }));
    m_subscriptions.push_back(c.listen(pendingOutgoingTransfersProvider, [this](const auto&) { refreshCounters(); }));
    // The symbol is stored first, because both refreshes format prices with it.
    m_subscriptions.push_back(c.listen(currencyProvider, [this](const AppCurrency& currency) {
        m_symbol = currencySymbol(currency);
        refreshCatalogue();
        refreshDraft();
    }));
    // The listeners report later changes; this block takes the present state. The symbol again
    // comes before the refreshes that use it.
    m_symbol = currencySymbol(c.read(currencyProvider));
    refreshCatalogue();
    refreshDraft();
    refreshDestinations();
    refreshCounters();
}

// windowWidthChanged also announces wide, which is derived from the width. The equality check
// keeps repeated reports of one width quiet.
void TransferScreenController::setWindowWidth(int width) {
    if (m_width == width) return;
    m_width = width;
    emit windowWidthChanged();
}

void TransferScreenController::refreshCatalogue() {
    if (!m_container) return;
    const ProductListState state = m_container->read(filteredTransferProductsProvider);
    // An error wins over a value, and Loading means that there is neither. A list that reloads
    // while still holding a value therefore stays Ready.
    m_catalogueStatus = state.hasError() ? Failed : state.hasValue() ? Ready : Loading;
    m_catalogueError = state.hasError() ? QStringLiteral("Ошибка: ") + state.errorMessage() : QString();
    m_search = m_container->read(transferSearchQueryProvider);
    m_products.setProducts(state.valueOr({}), m_symbol);
    emit catalogueChanged();
}

void TransferScreenController::refreshDraft() {
    if (!m_container) return;
    // canSend depends on the lines replaced below, so it is sampled first and its signal goes out
    // only when the answer flips. Adding the first product with a destination already chosen turns
    // it from false to true.
    const bool before = canSend();
    m_mode = m_container->read(transferPricingModeProvider);
    m_total = m_container->read(transferTotalAmountProvider);
    m_pieces = m_container->read(transferItemCountProvider);
    m_lines.setLines(m_container->read(currentTransferProvider), m_mode, m_symbol);
    emit draftChanged();
    if (before != canSend()) emit canSendChanged();
}

void TransferScreenController::refreshDestinations() {
    if (!m_container) return;
    const bool before = canSend();
    const auto state = m_container->read(transferDestinationsProvider);
    // Here loading is tested before the value, unlike in the catalogue: a reload shows Loading
    // even if an older list is still held. A loaded but empty list is Ready.
    m_destinationStatus = state.hasError() ? Failed : state.isLoading() ? Loading : Ready;
    m_destinationError = state.hasError() ? QStringLiteral("Ошибка: ") + state.errorMessage() : QString();
    m_destinations = state.valueOr({});
    // The list and the choice are both updated before the signal, so destinationIndex never looks
    // up a new choice in an old list.
    m_destination = m_container->read(transferDestinationProvider);
    emit destinationsChanged();
    if (before != canSend()) emit canSendChanged();
}

void TransferScreenController::refreshCounters() {
    if (!m_container) return;
    // While a list or the count reloads, the badge keeps what it showed (0 before the first answer).
    const auto count = m_container->read(pendingTransferCountProvider);
    // count.value() is read only when there is a value; otherwise the last number stays in place.
    if (count.hasValue()) m_incoming = count.value();
    const TransferListState outgoing = m_container->read(pendingOutgoingTransfersProvider);
    if (outgoing.hasValue() && !outgoing.isLoading()) m_outgoing = int(outgoing.value().size());
    emit countersChanged();
}

QString TransferScreenController::totalText() const {
    return formatMoney(m_total, MoneyFormat::symbolFirst(m_symbol));
}

QString TransferScreenController::footerLabel() const {
    switch (m_mode) {
        case TransferPricingMode::cost: return QStringLiteral("Итого (себест.):");
        case TransferPricingMode::selling: return QStringLiteral("Итого (продажа):");
        case TransferPricingMode::simple: return QStringLiteral("Простое перемещение");
    }
    return {};
}

QString TransferScreenController::footerAmount() const {
    // Simple mode shows no sum, whatever m_total holds.
    return m_mode == TransferPricingMode::simple ? QString() : totalText();
}

QString TransferScreenController::pricingNote() const {
    switch (m_mode) {
        case TransferPricingMode::cost: return QStringLiteral("Товар оценивается по себестоимости");
        case TransferPricingMode::selling: return QStringLiteral("Товар оценивается по цене продажи");
        case TransferPricingMode::simple: return QStringLiteral("Без суммы · Не влияет на аналитику");
    }
    return {};
}

QStringList TransferScreenController::destinationNames() const {
    QStringList names;
    for (const Warehouse& w : m_destinations) names << w.name();
    return names;
}

// The choice is stored as an id, so its position is searched anew and survives a reload that
// reorders the list. The result is -1 when nothing is chosen or the chosen warehouse is not in the
// list.
int TransferScreenController::destinationIndex() const {
    if (!m_destination) return -1;
    for (qsizetype i = 0; i < m_destinations.size(); ++i)
        if (m_destinations[i].id() == *m_destination) return int(i);
    return -1;
}

// Code that changes the flag, the lines or the destination has to emit canSendChanged when the
// answer may differ, since QML does not recompute it otherwise.
bool TransferScreenController::canSend() const {
    return !m_sending && !m_lines.lines().isEmpty() && m_destination.has_value();
}

void TransferScreenController::setSearchQuery(const QString& text) {
    // Equal text stops here, so a search field that is handed back its own text does not start
    // another round of refreshes.
    if (!m_container || m_container->read(transferSearchQueryProvider) == text) return;
    m_container->setState(transferSearchQueryProvider, text);
}

void TransferScreenController::clearSearch() {
    setSearchQuery(QString());
    // Emitted even if the query was already empty, since the field itself may still show text.
    emit searchCleared(wide());
}

void TransferScreenController::scanOrSearch(const QString& text) {
    if (!m_container || text.isEmpty()) return;
    const QString code = text.trimmed();
    // The whole product list, stock or not: a product out of stock is named, not reported unknown.
    std::optional<Product> found;
    for (const Product& p : m_container->read(inventoryProvider).valueOr({})) {
        // Empty barcodes are skipped so that input of spaces, trimmed to nothing, does not match a
        // product without a code.
        if (p.barcode() && !p.barcode()->isEmpty() && *p.barcode() == code) {
            found = p;
            break;
        }
    }
    // Cleared before the outcome is known, so the field is ready for the next scan whether or not
    // this one succeeds.
    clearSearch();
    if (!found) {
        showErrorSnackBar(m_container, QStringLiteral("Позиция с этим штрих-кодом не существует"));
        return;
    }
    // A false result is reported as out of stock. A success shows its message for one second only,
    // which suits scans in quick succession.
    if (m_container->notifier(currentTransferProvider)->addProduct(*found)) {
        SnackBarOptions brief;
        brief.duration = 1s;
        showInfoSnackBar(*m_container,
                         QLatin1Char('"') + found->name() + QStringLiteral("\" добавлен в перемещение"), brief);
    } else {
        showErrorSnackBar(m_container, outOfStockText(found->name()));
    }
}

// The row comes from the view and is checked against the current list. Unlike a scan, a tap shows
// no message on success, only on refusal.
void TransferScreenController::tapProduct(int row) {
    if (!m_container || row < 0 || row >= m_products.products().size()) return;
    const Product& tapped = m_products.products().at(row);
    if (!m_container->notifier(currentTransferProvider)->addProduct(tapped))
        showErrorSnackBar(m_container, outOfStockText(tapped.name()));
}

void TransferScreenController::increment(int row) {
    if (!m_container || row < 0 || row >= m_lines.lines().size()) return;
    const TransferItemDraft& line = m_lines.lines().at(row);
    // The notifier takes the new quantity, not a difference: a line at 3 asks for 4. No upper
    // limit is applied here.
    m_container->notifier(currentTransferProvider)->updateQuantity(line.product.id(), line.quantity + 1);
}

void TransferScreenController::decrement(int row) {
    if (!m_container || row < 0 || row >= m_lines.lines().size()) return;
    const TransferItemDraft& line = m_lines.lines().at(row);
    // At quantity 1 this asks for 0 and leaves the handling of zero to the notifier.
    m_container->notifier(currentTransferProvider)->updateQuantity(line.product.id(), line.quantity - 1);
}

void TransferScreenController::removeLine(int row) {
    if (!m_container || row < 0 || row >= m_lines.lines().size()) return;
    m_container->notifier(currentTransferProvider)->removeProduct(m_lines.lines().at(row).product.id());
}

void TransferScreenController::setDestination(int index) {
    // An index of -1, as from a list with no selection, is ignored, so this method can replace a
    // destination but not clear it.
    if (!m_container || index < 0 || index >= m_destinations.size()) return;
    m_container->setState(transferDestinationProvider, std::optional<QString>(m_destinations[index].id()));
}

void TransferScreenController::setPricingMode(int mode) {
    // simple has to remain the last enumerator, since it is the upper bound here. A mode added
    // after it would be refused.
    if (!m_container || mode < 0 || mode > int(TransferPricingMode::simple)) return;
    m_container->setState(transferPricingModeProvider, TransferPricingMode(mode));
}

// The comment has no mirrored field and no listener in attached, so this object does not notify
// the view when it changes.
void TransferScreenController::setComment(const QString& text) {
    if (!m_container || m_container->read(transferCommentProvider) == text) return;
    m_container->setState(transferCommentProvider, text);
}

void TransferScreenController::send() {
    if (!m_container || !canSend()) return;
    // Set before the task starts, so a second tap during the send is refused by canSend.
    m_sending = true;
    emit canSendChanged();
    // The draft's providers live in the root scope, which outlives every screen.
    tasks().run(sendTransfer(*m_container), [this](bool ok) { sendDone(ok); });
}

void TransferScreenController::sendDone(bool ok) {
    // Released on success and failure alike, before anything else, so that a failed send can be
    // tried again.
    m_sending = false;
    emit canSendChanged();
    if (!ok) return;  // the draft stays for another try; the send has logged why
    emit sent();
    showInfoSnackBar(*m_container, QStringLiteral("Перемещение отправлено!"));
}

}  // namespace velkaro::transfer
