/*
 * Connects the receipt providers to the properties and actions the view uses. Actions write to the
 * providers or the draft notifier, and the listeners set up in attached bring the changes back
 * into cached fields and signals, so the view and other writers share one path. Quick creation
 * runs through a form owned here, whether a button or a scanned code asked for it. A scanned code
 * arrives as a request that has to be answered, with a product or with nothing.
 */
#include "screens/arrival/arrival_screen_controller.h"

#include "common/money.h"
#include "common/number_input.h"
#include "providers/currency_provider.h"
#include "screens/arrival/quick_create_controller.h"
#include "screens/arrival/quick_create_product.h"
#include "providers/quick_create_requests_provider.h"
#include "utils/snack_bar.h"

#include <QDateTime>

namespace velkaro::arrival {

// The models are members with this object as parent. They are destroyed before the QObject base
// deletes its children, so they are not deleted twice.
ArrivalScreenController::ArrivalScreenController(QObject* parent)
    : ScreenController(parent), m_products(this), m_lines(this) {}

ArrivalScreenController::~ArrivalScreenController() {
    // Subscriptions go first, so no provider callback reaches a controller that is being torn
    // down.
    m_subscriptions.clear();
    if (m_requests) m_requests->setPresenter(nullptr);
    // A scanned code waiting for its form gets no product once the screen is gone.
    if (m_wedgeRequest) m_wedgeRequest->answer(std::nullopt);
}

// Can run again with another container, so it first lets go of everything tied to the previous
// one. The container is dereferenced at once and must not be null.
void ArrivalScreenController::attached(vx::ProviderContainer* container) {
    m_subscriptions.clear();
    vx::ProviderContainer& c = *container;
    // The catalogue is read afresh whenever the screen is shown.
    c.invalidate(arrivalAllProductsProvider);
    // One callback serves three providers and ignores the delivered value, because
    // refreshCatalogue reads them all again.
    const auto catalogue = [this](const auto&) { refreshCatalogue(); };
    m_subscriptions.push_back(c.listen(arrivalAllProductsProvider, catalogue));
    m_subscriptions.push_back(c.listen(arrivalCatalogueProvider, catalogue));
    m_subscriptions.push_back(c.listen(arrivalProductsSearchProvider, catalogue));
    m_subscriptions.push_back(c.listen(arrivalSearchQueryProvider, [this](const QString& query) {
        m_searchQuery = query;
        emit searchChanged();
    }));
    m_subscriptions.push_back(c.listen(arrivalSearchTypeProvider, [this](const SearchType& type) {
        m_searchType = type;
        emit searchChanged();
    }));
    m_subscriptions.push_back(c.listen(arrivalSortProvider, [this](const ArrivalSortType& sort) {
        m_sort = sort;
        emit sortChanged();
    }));
    m_subscriptions.push_back(c.listen(currentArrivalProvider, [this](const Arrival&) { refreshDraft(); }));
    m_subscriptions.push_back(c.listen(arrivalCommentProvider, [this](const QString& comment) {
        m_comment = comment;
        emit commentChanged();
    }));
    m_subscriptions.push_back(c.listen(currencyProvider, [this](const AppCurrency& currency) {
        m_symbol = currencySymbol(currency);
        refreshCatalogue();
        refreshDraft();
    }));

    // On a repeated attach the old request source must lose both its presenter and its connection,
    // or it would go on sending scanned codes here.
    if (m_requests) {
        m_requests->setPresenter(nullptr);
        disconnect(m_requests.get(), nullptr, this, nullptr);
    }
    m_requests = c.read(quickCreateRequestsProvider);
    m_requests->setPresenter(this);
    connect(m_requests.get(), &QuickCreateRequests::requested, this,
            &ArrivalScreenController::presentWedgeRequest, Qt::UniqueConnection);

    // The fields are filled from the current values here instead of counting on the listeners for
    // a first delivery. The symbol comes before the two refreshes because both pass it to their
    // models.
    m_symbol = currencySymbol(c.read(currencyProvider));
    m_searchQuery = c.read(arrivalSearchQueryProvider);
    m_searchType = c.read(arrivalSearchTypeProvider);
    m_sort = c.read(arrivalSortProvider);
    m_comment = c.read(arrivalCommentProvider);
    emit searchChanged();
    emit sortChanged();
    emit commentChanged();
    refreshCatalogue();
    refreshDraft();
}

// Null until a container is attached; callers test m_container before using the result.
CurrentArrivalNotifier* ArrivalScreenController::draft() const {
    return m_container ? m_container->notifier(currentArrivalProvider) : nullptr;
}

void ArrivalScreenController::setWide(bool wide) {
    if (m_wide == wide) return;
    m_wide = wide;
    emit wideChanged();
}

void ArrivalScreenController::refreshCatalogue() {
    if (!m_container) return;
    const auto all = m_container->read(arrivalAllProductsProvider);
    // Ready once the search keys are built too, off the UI thread, after the list has come.
    const auto searchable = m_container->read(arrivalCatalogueProvider);
    // The search list counts as built when it holds as many products as the loaded list. With 500
    // products loaded and no search list yet the status stays Loading; at 500 of each it turns
    // Ready. Only the counts are compared.
    const bool built = searchable.hasValue() && *searchable.valueOrNull() &&
                       (*searchable.valueOrNull())->size() == all.valueOr({}).size();
    // An error wins over a value that is also present, so a failed load is reported as Failed.
    m_catalogueStatus = all.hasError() ? Failed : all.hasValue() && built ? Ready : Loading;
    m_catalogueError = all.hasError() ? QStringLiteral("Ошибка загрузки: ") + all.errorMessage() : QString();
    m_allProducts = all.valueOr({});
    m_products.setProducts(m_container->read(arrivalProductsSearchProvider), m_symbol);
    emit catalogueChanged();
}

void ArrivalScreenController::refreshDraft() {
    if (!m_container) return;
    const Arrival arrival = m_container->read(currentArrivalProvider);
    // Units are the sum of quantities, not the number of lines: quantities 24, 6, 50 and 3 give 4
    // lines and 83 units in countsText.
    m_units = 0;
    for (const ArrivalItem& item : arrival.items()) m_units += item.quantity();
    m_total = arrival.totalAmount();
    m_lines.setLines(arrival.items(), m_symbol);
    emit draftChanged();
}

void ArrivalScreenController::requestFocus() {
    emit focusSearchRequested();
}

QString ArrivalScreenController::searchHint() const {
    return m_searchType == SearchType::barcode ? QStringLiteral("Отсканируйте или введите штрихкод...")
                                               : QStringLiteral("Поиск по названию или артикулу...");
}

QString ArrivalScreenController::sortLabel() const {
    switch (m_sort) {
        case ArrivalSortType::name:
            return QStringLiteral("По названию");
        case ArrivalSortType::costPriceAsc:
            return QStringLiteral("Закупка ↑");
        case ArrivalSortType::costPriceDesc:
            return QStringLiteral("Закупка ↓");
        case ArrivalSortType::stockAsc:
            return QStringLiteral("Остаток ↑");
        case ArrivalSortType::stockDesc:
            return QStringLiteral("Остаток ↓");
    }
    // Reached only for a value that is none of the enumerators above.
    return {};
}

// Each entry carries the sort as an int, the form setSort takes back. The selected flag depends on
// m_sort, so the list has to be read again after sortChanged.
QVariantList ArrivalScreenController::sortItems() const {
    const std::pair<ArrivalSortType, const char*> items[] = {
        {ArrivalSortType::name, "По названию (А-Я)"},
        {ArrivalSortType::costPriceAsc, "Закупка: сначала дешевые"},
        {ArrivalSortType::costPriceDesc, "Закупка: сначала дорогие"},
        {ArrivalSortType::stockAsc, "Остаток: мало → много"},
        {ArrivalSortType::stockDesc, "Остаток: много → мало"}};
    QVariantList out;
    for (const auto& [sort, label] : items)
        out.append(QVariantMap{
            {"sort", int(sort)}, {"label", QString::fromUtf8(label)}, {"selected", sort == m_sort}});
    return out;
}

QString ArrivalScreenController::lineBadge() const {
    return QStringLiteral("%1 поз.").arg(lineCount());
}

QString ArrivalScreenController::countsText() const {
    return QStringLiteral("Позиций: %1, Единиц: %2").arg(lineCount()).arg(m_units);
}

QString ArrivalScreenController::totalText() const {
    return formatMoney(m_total, MoneyFormat::symbolFirst(m_symbol));
}

bool ArrivalScreenController::posting() const {
    return m_posting;
}

// Writes only to the provider. The listener from attached then updates m_searchQuery and emits
// searchChanged, so the field is not set here.
void ArrivalScreenController::setSearchQuery(const QString& text) {
    if (m_container) m_container->setState(arrivalSearchQueryProvider, text);
}

// Any number other than the barcode value selects search by name.
void ArrivalScreenController::setSearchType(int type) {
    if (m_container)
        m_container->setState(arrivalSearchTypeProvider,
                              type == int(SearchType::barcode) ? SearchType::barcode : SearchType::name);
}

void ArrivalScreenController::setSort(int sort) {
    // The range test relies on name being the lowest and stockDesc the highest value; numbers
    // outside that span are ignored.
    if (!m_container || sort < int(ArrivalSortType::name) || sort > int(ArrivalSortType::stockDesc)) return;
    m_container->setState(arrivalSortProvider, static_cast<ArrivalSortType>(sort));
}

void ArrivalScreenController::clearSearch() {
    setSearchQuery(QString());
    emit focusSearchRequested();
}

void ArrivalScreenController::scanOrSearch(const QString& text) {
    if (!m_container || text.isEmpty()) return;
    // The whole catalogue, not the filtered view; the code as typed, same case, untrimmed.
    if (const auto product = findProductByBarcode(m_allProducts, text)) {
        draft()->addItem(*product, 1);
        setSearchQuery(QString());
        // Only the wide layout takes the focus back after a hit, unlike clearSearch and
        // tapProduct, which ask for it in both layouts.
        if (m_wide) emit focusSearchRequested();
        return;
    }
    setSearchQuery(text);
}

void ArrivalScreenController::tapProduct(int row) {
    // The row refers to the filtered list the view shows, not to m_allProducts, and is checked
    // against its present size.
    if (!m_container || row < 0 || row >= m_products.products().size()) return;
    draft()->addItem(m_products.products().at(row), 1);
    emit focusSearchRequested();
}

void ArrivalScreenController::createNew() {
    openQuickCreate(QString());
}

void ArrivalScreenController::createFromSearch() {
    // In name mode the search text is not a code, so the form starts without one.
    openQuickCreate(m_searchType == SearchType::barcode ? m_searchQuery : QString());
}

void ArrivalScreenController::openQuickCreate(const QString& code) {
    if (m_form) return;  // one form at a time
    emit quickCreateRequested(code);
}

void ArrivalScreenController::presentWedgeRequest(QuickCreateRequest* request) {
    // A form already open keeps the user's attention; the scanned code is dropped.
    if (m_form || m_wedgeRequest) {
        request->answer(std::nullopt);
        return;
    }
    // Stored before the signal, because the view is expected to call quickCreateForm while the
    // emit is still running. A view that created the form later would be taken for no view at all.
    m_wedgeRequest = request;
    emit quickCreateRequested(request->code());
    // No view took it (a controller without a screen): nothing can be created.
    if (!m_form && m_wedgeRequest) {
        // Cleared before answering, so whatever the answer sets off no longer finds a pending
        // request.
        m_wedgeRequest = nullptr;
        request->answer(std::nullopt);
    }
}

QuickCreateProductController* ArrivalScreenController::quickCreateForm() {
    // A form still open is replaced. deleteLater lets a handler of the old form that is still
    // running finish first.
    if (m_form) m_form->deleteLater();
    m_form = new QuickCreateProductController(this);
    m_form->attach(m_container);
    return m_form;
}

void ArrivalScreenController::quickCreateFinished(QuickCreateProductController* form) {
    std::optional<CreateProductResult> result;
    // The result is copied out before the form is scheduled for deletion. A null form counts as
    // cancelled.
    if (form) result = form->result();
    // Only the current form clears the pointer, so a late finish from a replaced form leaves the
    // newer one registered.
    if (form == m_form) m_form = nullptr;
    if (form) form->deleteLater();
    // The exchange empties the member before the answer is given. A request destroyed in the
    // meantime reads as null, and its product is then added below like one created from a button.
    if (QPointer<QuickCreateRequest> request = std::exchange(m_wedgeRequest, nullptr)) {
        // The wedge adds the product and reloads the catalogue itself.
        request->answer(result);
        return;
    }
    if (!result || !m_container) return;
    draft()->addItem(result->product, result->quantity);
    setSearchQuery(QString());
    if (m_wide) emit focusSearchRequested();
}

// The new quantity is worked out from the line as shown, so 24 is sent to the draft as 25. An
// unknown id changes nothing.
void ArrivalScreenController::increment(const QString& lineId) {
    if (!m_container) return;
    for (const ArrivalItem& item : m_lines.lines())
        if (item.id() == lineId) draft()->updateItemQuantity(lineId, item.quantity() + 1);
}

// No lower limit is applied here: a line with quantity 1 is passed on as 0, and the draft decides
// what that means.
void ArrivalScreenController::decrement(const QString& lineId) {
    if (!m_container) return;
    for (const ArrivalItem& item : m_lines.lines())
        if (item.id() == lineId) draft()->updateItemQuantity(lineId, item.quantity() - 1);
}

void ArrivalScreenController::removeLine(const QString& lineId) {
    if (!m_container) return;
    draft()->removeItem(lineId);
    requestFocus();
}

void ArrivalScreenController::setPrices(const QString& lineId, const QString& costText,
                                        const QString& sellingText) {
    if (!m_container) return;
    // An empty or refused text keeps that price; the field itself says why it was refused.
    draft()->updateItemPrices(lineId, parseMoney(costText), parseMoney(sellingText));
}

void ArrivalScreenController::clearInvoice() {
    if (!m_container) return;
    draft()->clear();
    // The comment lives in its own provider, outside the draft, so clearing the draft does not
    // empty it.
    m_container->setState(arrivalCommentProvider, QString());
    requestFocus();
}

void ArrivalScreenController::setComment(const QString& text) {
    if (m_container) m_container->setState(arrivalCommentProvider, text);
}

void ArrivalScreenController::post(bool fromShortcut) {
    CurrentArrivalNotifier* notifier = m_container ? draft() : nullptr;
    // An empty invoice does nothing; a posting already running is not started twice.
    if (!notifier || notifier->state().items().isEmpty() || notifier->isPosting()) return;
    auto saving = notifier->saveArrival(*m_container);
    m_posting = true;
    emit postingChanged();
    // The shortcut flag is captured by value because the posting ends after this call has
    // returned.
    tasks().run(std::move(saving), [this, fromShortcut](bool ok) { postingDone(ok, fromShortcut); });
}

void ArrivalScreenController::postingDone(bool ok, bool fromShortcut) {
    // Lowered before the outcome is handled, so handlers of posted and postFailed already see
    // posting as false.
    m_posting = false;
    emit postingChanged();
    if (ok) {
        m_container->setState(arrivalCommentProvider, QString());
        showInfoSnackBar(*m_container, fromShortcut ? QStringLiteral("Приход успешно сохранен! (F2)")
                                                    : QStringLiteral("Приход успешно сохранен!"));
        // After F2 the focus is not moved and posted carries false; after the button the search
        // field is focused and the view is asked to close the sheet.
        if (!fromShortcut) requestFocus();
        emit posted(!fromShortcut);
        return;
    }
    // The draft keeps its lines; the user is told why it was not posted.
    const QString reason = draft()->lastError();
    // Without a reason neither the snack bar nor postFailed appears; the view sees only the
    // posting flag drop.
    if (!reason.isEmpty()) {
        const QString message = QStringLiteral("Приход не проведён: ") + reason;
        showErrorSnackBar(m_container, message);
        emit postFailed(message);
    }
}

}  // namespace velkaro::arrival
