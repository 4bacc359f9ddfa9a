/*
 * Drives the preparation and posting of a write-off. The catalogue comes from the inventory
 * provider, is filtered by the search text and shown in one model; taps on it build the lines,
 * shown in another. Edits to the lines end in linesEdited, which brings both models up to date.
 * Posting is a sequence held by two flags: requestWriteOff checks the lines and asks,
 * cancelWriteOff or confirmWriteOff answers, and postingDone clears the lines on success or keeps
 * them on failure.
 */
#include "screens/writeoff/write_off_screen_controller.h"

#include "common/counted_noun.h"
#include "common/money.h"
#include "providers/currency_provider.h"
#include "providers/inventory_provider.h"
#include "providers/write_off_provider.h"
#include "screens/common/picked_photos.h"
#include "theme/app_theme.h"
#include "utils/snack_bar.h"

#include <QSet>

namespace velkaro::writeoff {

namespace {

struct PostOutcome {
    bool ok = false;
    QString refusal;  // why it was refused before anything was written; empty for a failed write
};

// Runs without the controller: the store and the write-off are all it needs.
QCoro::Task<PostOutcome> postWriteOff(std::shared_ptr<WriteOffRepository> repository, NewWriteOff writeOff) {
    PostOutcome outcome;
    try {
        co_await repository->createWriteOff(std::move(writeOff));
        outcome.ok = true;
    } catch (const WriteOffRefused& e) {
        outcome.refusal = e.message();
    } catch (const std::exception& e) {
        // Nothing was kept; the lines stay on the screen for another try.
        qCWarning(lcWriteOffs).noquote() << "write-off not posted:" << e.what();
    }
    co_return outcome;
}

// `query` must already be in lower case, as setSearchQuery leaves it; an upper-case letter in it
// would match nothing. A product without a barcode can match by name alone.
bool matches(const Product& p, const QString& query) {
    if (query.isEmpty()) return true;
    if (p.name().toLower().contains(query)) return true;
    return p.barcode() && p.barcode()->toLower().contains(query);
}

}  // namespace

WriteOffScreenController::WriteOffScreenController(QObject* parent)
    : ScreenController(parent), m_products(this), m_lineModel(this) {}

WriteOffScreenController::~WriteOffScreenController() {
    // The callbacks capture `this`, so they are dropped before any member they use is destroyed.
    m_subscriptions.clear();
}

void WriteOffScreenController::attached(vx::ProviderContainer* container) {
    // Attaching again replaces the earlier subscriptions, so a change is not handled twice.
    m_subscriptions.clear();
    vx::ProviderContainer& c = *container;
    m_subscriptions.push_back(c.listen(inventoryProvider, [this](const auto&) { refreshCatalogue(); }));
    m_subscriptions.push_back(c.listen(writeOffSessionProvider, [this](const AuthState& auth) {
        const bool owner = isOwner(auth);
        if (owner == m_owner) return;
        m_owner = owner;
        emit ownerChanged();
    }));
    m_subscriptions.push_back(c.listen(currencyProvider, [this](const AppCurrency& currency) {
        // Both models are given the symbol along with their rows, so a new currency means filling
        // both again.
        m_symbol = currencySymbol(currency);
        refreshCatalogue();
        linesEdited(true);
    }));
    // The starting values are read here directly; the listeners above take care of later changes.
    m_symbol = currencySymbol(c.read(currencyProvider));
    m_owner = isOwner(c.read(writeOffSessionProvider));
    emit ownerChanged();
    refreshCatalogue();
    linesEdited(true);
}

void WriteOffScreenController::setWindowWidth(int width) {
    if (m_width == width) return;
    m_width = width;
    emit windowWidthChanged();
}

void WriteOffScreenController::refreshCatalogue() {
    if (!m_container) return;
    const ProductListState state = m_container->read(inventoryProvider);
    // The error is tested first, so a state holding both an error and a value counts as Failed,
    // while its products still fill the list through valueOr.
    m_catalogueStatus = state.hasError() ? Failed : state.hasValue() ? Ready : Loading;
    m_catalogueError = state.hasError() ? QStringLiteral("Ошибка: ") + state.errorMessage() : QString();
    m_all = state.valueOr({});
    QList<Product> shown;
    for (const Product& p : m_all)
        if (matches(p, m_search)) shown.append(p);
    m_products.setProducts(std::move(shown), m_symbol);
    emit catalogueChanged();
}

// `structure` is true when lines come or go or all must be redrawn, as after a currency change,
// and false when just a field of an existing line changed. A method that alters m_items has to end
// here, or the catalogue's marks and the line model fall behind.
void WriteOffScreenController::linesEdited(bool structure) {
    QSet<QString> ids;
    for (const WriteOffItem& i : m_items) ids.insert(i.product.id());
    m_products.setInList(std::move(ids));
    m_lineModel.setLines(m_items, m_symbol, structure);
    emit linesChanged();
}

int WriteOffScreenController::totalQty() const {
    return writeoff::totalQty(m_items);
}

QString WriteOffScreenController::totalCostText() const {
    return formatMoney(totalCost(m_items), MoneyFormat::symbolFirst(m_symbol));
}

QString WriteOffScreenController::lineBadge() const {
    return QStringLiteral("%1 поз.").arg(m_items.size());
}

QString WriteOffScreenController::postButtonText() const {
    return QStringLiteral("Списать (%1 поз.)").arg(m_items.size());
}

QVariantList WriteOffScreenController::reasons() const {
    QVariantList out;
    for (WriteOffReason r : allWriteOffReasons())
        out.append(QVariantMap{{"label", writeOffReasonLabel(r)}, {"icon", writeOffReasonIcon(r)}});
    return out;
}

void WriteOffScreenController::setSearchQuery(const QString& text) {
    // Lowered before the comparison, so retyping "abc" as "ABC" does not filter the catalogue
    // again.
    const QString query = text.toLower();
    if (query == m_search) return;
    m_search = query;
    refreshCatalogue();
}

void WriteOffScreenController::tapProduct(int row) {
    // The row counts within the filtered list the model holds, not within m_all, so the product
    // must be looked up there.
    if (row < 0 || row >= m_products.products().size()) return;
    const Product& tapped = m_products.products().at(row);
    for (WriteOffItem& item : m_items) {
        if (item.product.id() != tapped.id()) continue;
        // Bounded by the stock the catalogue shows now, not the line's copy.
        if (item.quantity < tapped.quantity()) {
            ++item.quantity;
            linesEdited(false);
        }
        // Returns even when the stock is used up, which keeps one line per product: with 3 in
        // stock and 3 on the line, another tap changes nothing.
        return;
    }
    if (tapped.quantity() <= 0) return;
    m_items.append(WriteOffItem(tapped));
    linesEdited(true);
}

void WriteOffScreenController::removeLine(int row) {
    if (!validRow(row)) return;
    m_items.removeAt(row);
    linesEdited(true);
}

void WriteOffScreenController::increment(int row) {
    // The limit is the stock copied into the line. If the copy says 5 and the catalogue now says
    // 8, this stops at 5 while taps in the catalogue can go on to 8.
    if (!validRow(row) || m_items[row].quantity >= m_items[row].product.quantity()) return;
    ++m_items[row].quantity;
    linesEdited(false);
}

void WriteOffScreenController::decrement(int row) {
    // A quantity stays at 1 or more; taking a line out is left to removeLine.
    if (!validRow(row) || m_items[row].quantity <= 1) return;
    --m_items[row].quantity;
    linesEdited(false);
}

void WriteOffScreenController::setReason(int row, int reasonIndex) {
    // The index follows the order of allWriteOffReasons(), the same order in which reasons() hands
    // the choices to the view.
    if (!validRow(row) || reasonIndex < 0 || reasonIndex >= allWriteOffReasons().size()) return;
    m_items[row].reason = allWriteOffReasons().at(reasonIndex);
    linesEdited(false);
}

void WriteOffScreenController::setComment(int row, const QString& text) {
    // Equal text stops here, so a field that writes back the value it was just given does not
    // start another round of updates.
    if (!validRow(row) || m_items[row].comment == text) return;
    m_items[row].comment = text;
    linesEdited(false);
}

void WriteOffScreenController::addPhotos(int row, const QList<QUrl>& files) {
    if (!validRow(row)) return;
    bool added = false;
    for (const QUrl& file : files) {
        if (!file.isLocalFile()) continue;
        const QString path = file.toLocalFile();
        velkaro::rememberPickedPhoto(path);
        m_items[row].photos.append(path);
        added = true;
    }
    // One update covers the whole batch; a choice with no local file in it causes none.
    if (added) linesEdited(false);
}

void WriteOffScreenController::removePhoto(int row, int photo) {
    if (!validRow(row) || photo < 0 || photo >= m_items[row].photos.size()) return;
    m_items[row].photos.removeAt(photo);
    linesEdited(false);
}

void WriteOffScreenController::clearLines() {
    if (m_items.isEmpty()) return;
    m_items.clear();
    linesEdited(true);
}

void WriteOffScreenController::requestWriteOff() {
    // While a confirmation is open or a posting runs, further requests are ignored, so one set of
    // lines cannot bring up two dialogs.
    if (!m_container || m_items.isEmpty() || m_confirming || m_posting) return;
    const QString invalid = invalidLinesMessage(m_items);
    if (!invalid.isEmpty()) {
        showErrorSnackBar(m_container, invalid);
        return;
    }
    // Stays set until the dialog is answered. The view must call cancelWriteOff or
    // confirmWriteOff, because otherwise later requests return at the check above.
    m_confirming = true;
    emit confirmRequested(QStringLiteral("Подтвердить списание?"),
                          confirmationText(int(m_items.size()), m_owner, m_symbol, totalCost(m_items)));
}

void WriteOffScreenController::cancelWriteOff() {
    m_confirming = false;
}

void WriteOffScreenController::confirmWriteOff() {
    if (!m_container || !m_confirming || m_posting) return;
    m_confirming = false;
    // The session is read at confirmation, so the write-off carries the company, warehouse and
    // employee of that moment; a missing one becomes empty text.
    const AuthState auth = m_container->read(writeOffSessionProvider);
    NewWriteOff writeOff;
    writeOff.companyId = auth.currentCompany ? auth.currentCompany->id() : QString();
    writeOff.warehouseId = auth.selectedWarehouseId.value_or(QString());
    writeOff.employeeId = auth.currentEmployee ? auth.currentEmployee->id() : QString();
    writeOff.employeeName = auth.currentEmployee ? auth.currentEmployee->name() : QString();
    // The lines are copied, so the posting does not depend on m_items. The cost price is passed on
    // as it is, possibly absent, unlike in cost(), where absent counts as zero.
    for (const WriteOffItem& i : m_items)
        writeOff.lines.append({i.product.id(), i.product.name(), i.quantity, i.product.costPrice(), i.reason,
                               i.comment});
    // Set before the task starts: if the task finished at once, setting it afterwards would undo
    // the reset in postingDone and block later postings.
    m_posting = true;
    emit postingChanged();
    tasks().run(postWriteOff(m_container->read(writeOffRepositoryProvider), std::move(writeOff)),
                [this](PostOutcome outcome) { postingDone(outcome.ok, outcome.refusal); });
}

void WriteOffScreenController::postingDone(bool ok, const QString& refusal) {
    m_posting = false;
    emit postingChanged();
    if (!ok) {
        if (!refusal.isEmpty()) showErrorSnackBar(m_container, QStringLiteral("Списание не проведено: ") + refusal);
        return;
    }
    m_container->read(writeOffPostedHookProvider)(*m_container);
    // Taken before the lines are cleared, because the message below still needs the number.
    const int count = int(m_items.size());
    // The flag tells the view whether the window is narrower than the medium width, going by the
    // last value given to setWindowWidth.
    emit posted(m_width < AppTheme::mediumWidth());
    const QString verb =
        countForm(count) == CountForm::one ? QStringLiteral("Списана ") : QStringLiteral("Списано ");
    showInfoSnackBar(*m_container, verb + countedNoun(count, nouns::position));
    m_items.clear();
    linesEdited(true);
}

}  // namespace velkaro::writeoff
