/*
 * Drives the catalogue side of the point of sale. Search, sort and cart contents live in
 * providers: the setters write to the container, and the listeners set up in attached() copy the
 * new values into members and emit the change signals. The refresh methods reread a provider and
 * rebuild what the view shows, formatting prices with m_symbol, which therefore has to be set
 * first. Taps and scans go to the cart notifier and answer with a snack bar. Adding a service can
 * take two steps: tapService() parks it, and executorChosen() finishes the job.
 */
#include "screens/sales/sales_screen_controller.h"

#include "common/money.h"
#include "common/error_text.h"
#include "providers/arrival_provider.h"
#include "providers/cart_provider.h"
#include "providers/currency_provider.h"
#include "providers/employee_provider.h"
#include "providers/inventory_provider.h"
#include "providers/service_provider.h"
#include "utils/snack_bar.h"

#include <QDebug>

#include <utility>

#include <chrono>
#include <exception>
#include <stdexcept>

namespace velkaro::sales {

namespace {

QString quoted(const QString& name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

}  // namespace

SalesScreenController::SalesScreenController(QObject* parent)
    : ScreenController(parent), m_products(this), m_services(this) {}

// The listeners capture this, and m_subscriptions is declared before the models, so by itself it
// would be destroyed after them. Clearing it here lets the listeners go while every member is
// still alive.
SalesScreenController::~SalesScreenController() {
    m_subscriptions.clear();
}

// Drops the subscriptions of an earlier attach, registers new ones, then reads the current values
// by hand to fill the members and announce them to the view.
void SalesScreenController::attached(vx::ProviderContainer* container) {
    m_subscriptions.clear();
    vx::ProviderContainer& c = *container;
    m_subscriptions.push_back(c.listen(filteredSalesProductsProvider, [this](const auto&) { refreshProducts(); }));
    m_subscriptions.push_back(c.listen(serviceListProvider, [this](const auto&) { refreshServices(); }));
    m_subscriptions.push_back(c.listen(cartSummaryProvider, [this](const auto&) { refreshCart(); }));
    m_subscriptions.push_back(c.listen(salesSearchQueryProvider, [this](const QString& query) {
        m_searchQuery = query;
        emit searchChanged();
    }));
    m_subscriptions.push_back(c.listen(salesSearchTypeProvider, [this](const SearchType& type) {
        m_searchType = type;
        emit searchChanged();
    }));
    m_subscriptions.push_back(c.listen(salesSortProvider, [this](const SortType& sort) {
        m_sort = sort;
        emit sortChanged();
    }));
    // Prices are stored as finished texts or formatted with a stored symbol, so a new currency has
    // to pass through all three refreshes, after m_symbol has changed.
    m_subscriptions.push_back(c.listen(currencyProvider, [this](const AppCurrency& currency) {
        m_symbol = currencySymbol(currency);
        refreshProducts();
        refreshServices();
        refreshCart();
    }));
    // Kept alive while the screen is shown, so a service tap reads a loaded list.
    m_subscriptions.push_back(c.listen(employeeListProvider, [](const auto&) {}));

    // Read before the refreshes below, which hand m_symbol to the models.
    m_symbol = currencySymbol(c.read(currencyProvider));
    m_searchQuery = c.read(salesSearchQueryProvider);
    m_searchType = c.read(salesSearchTypeProvider);
    m_sort = c.read(salesSortProvider);
    emit searchChanged();
    emit sortChanged();
    refreshProducts();
    refreshServices();
    refreshCart();
}

void SalesScreenController::setWide(bool wide) {
    if (m_wide == wide) return;
    m_wide = wide;
    emit wideChanged();
}

void SalesScreenController::setTab(int tab) {
    // Anything but 1 becomes 0, so setTab(7) shows the products.
    tab = tab == 1 ? 1 : 0;
    if (m_tab == tab) return;
    m_tab = tab;
    emit tabChanged();
}

void SalesScreenController::refreshProducts() {
    if (!m_container) return;
    const SalesProductsState state = m_container->read(filteredSalesProductsProvider);
    // A state without a value counts as Loading and empties the tiles; this method does not use
    // Failed.
    m_productStatus = state.hasValue() ? Ready : Loading;
    m_products.setProducts(state.valueOr({}), m_symbol);
    emit productsChanged();
}

void SalesScreenController::refreshServices() {
    if (!m_container) return;
    const ServiceListState state = m_container->read(serviceListProvider);
    QList<Service> active;
    // The order of the tests matters: an error or a reload wins even when the state still carries
    // an older value, and the tiles are then emptied because active stays empty.
    if (state.hasError()) {
        m_serviceStatus = Failed;
        m_serviceMessage = QStringLiteral("Ошибка загрузки: ") + state.errorMessage();
    } else if (state.isLoading() || !state.hasValue()) {
        m_serviceStatus = Loading;
        m_serviceMessage.clear();
    } else {
        for (const Service& s : state.value())
            if (s.isActive()) active.append(s);
        m_serviceStatus = Ready;
        // An empty result is still Ready; the message tells the view why there are no tiles. It is
        // chosen before active is moved from below.
        m_serviceMessage = active.isEmpty() ? QStringLiteral("Нет активных услуг") : QString();
    }
    m_services.setServices(std::move(active), m_symbol);
    emit servicesChanged();
}

// Copies the figures the cart bar needs. Lines and items are separate counts, and the total is the
// summary's final one.
void SalesScreenController::refreshCart() {
    if (!m_container) return;
    const CartSummary summary = m_container->read(cartSummaryProvider);
    m_cartLines = int(summary.items.size());
    m_cartItems = summary.totalItems();
    m_cartTotal = summary.finalTotal();
    emit cartChanged();
}

QString SalesScreenController::cartTotalText() const {
    return formatMoney(m_cartTotal, MoneyFormat::symbolFirst(m_symbol));
}

QString SalesScreenController::searchHint() const {
    return m_searchType == SearchType::barcode ? QStringLiteral("Отсканируйте или введите штрихкод...")
                                               : QStringLiteral("Поиск по названию или артикулу...");
}

QString SalesScreenController::sortLabel() const {
    switch (m_sort) {
        case SortType::popularity:
            return QStringLiteral("Часто продаемые");
        case SortType::name:
            return QStringLiteral("По названию");
        case SortType::priceAsc:
            return QStringLiteral("Сначала дешевые");
        case SortType::priceDesc:
            return QStringLiteral("Сначала дорогие");
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a sort order is added without a label.
    return {};
}

// The menu has its own wording, such as "По названию (А-Я)" against the shorter sortLabel(). The
// selected flag depends on m_sort, so the list is rebuilt on sortChanged.
QVariantList SalesScreenController::sortItems() const {
    const std::pair<SortType, const char*> items[] = {{SortType::popularity, "Часто продаваемые"},
                                                      {SortType::name, "По названию (А-Я)"},
                                                      {SortType::priceAsc, "Сначала дешевые"},
                                                      {SortType::priceDesc, "Сначала дорогие"}};
    QVariantList out;
    for (const auto& [sort, label] : items)
        out.append(QVariantMap{{"sort", int(sort)}, {"label", QString::fromUtf8(label)}, {"selected", sort == m_sort}});
    return out;
}

QVariantList SalesScreenController::executorChoices() const {
    QVariantList out;
    for (const Employee& e : m_executorChoices)
        out.append(QVariantMap{{"id", e.id()}, {"name", e.name()}, {"initial", initialOf(e.name())}});
    return out;
}

// Dereferences m_container, so callers check it first.
void SalesScreenController::info(const QString& text, int ms) {
    SnackBarOptions options;
    options.duration = std::chrono::milliseconds(ms);
    options.margin = QMarginsF(16, 0, 16, kMessageLift);
    showInfoSnackBar(*m_container, text, options);
}

void SalesScreenController::error(const QString& text, int ms) {
    SnackBarOptions options;
    options.duration = std::chrono::milliseconds(ms);
    options.margin = QMarginsF(16, 0, 16, kMessageLift);
    showErrorSnackBar(m_container, text, options);
}

void SalesScreenController::cartSheetFailed(const QString& error, const QString& stack) {
    // Logged before the container check, so the failure leaves a trace even after the screen has
    // gone.
    qDebug().noquote() << QStringLiteral("[_showCartSheet] FATAL: ") + error + u'\n' + stack;
    if (!m_container) return;  // the screen is gone
    // Plain: no icon, flush with the bottom edge, unlike the floating messages.
    snackBars(*m_container)
        .show(QStringLiteral("Ошибка корзины: ") + error, QString(), SnackBarService::errorColor(),
              std::chrono::seconds(10), QMarginsF(0, 0, 0, 0));
}

// Does not touch m_searchQuery: the provider's listener brings the text back and emits
// searchChanged.
void SalesScreenController::setSearchQuery(const QString& text) {
    if (m_container) m_container->setState(salesSearchQueryProvider, text);
}

void SalesScreenController::setSearchType(int type) {
    if (m_container)
        m_container->setState(salesSearchTypeProvider,
                              type == int(SearchType::barcode) ? SearchType::barcode : SearchType::name);
}

void SalesScreenController::setSort(int sort) {
    // The bounds rest on popularity being the lowest enumerator and priceDesc the highest; a sort
    // order placed outside them would be ignored here.
    if (!m_container || sort < int(SortType::popularity) || sort > int(SortType::priceDesc)) return;
    m_container->setState(salesSortProvider, static_cast<SortType>(sort));
}

void SalesScreenController::clearSearch() {
    setSearchQuery(QString());
    emit focusSearchRequested();
}

// Runs after a scan whether or not the product was found, so the next code starts in an empty
// field. Only a wide window gets the focus back.
void SalesScreenController::afterScan() {
    setSearchQuery(QString());
    // The field may hold the text while the query is already empty: the view empties it on this.
    emit searchChanged();
    if (m_wide) emit focusSearchRequested();
}

void SalesScreenController::scanOrSearch(const QString& text) {
    if (!m_container || text.isEmpty()) return;
    try {
        const ProductListState list = m_container->read(inventoryProvider);
        // An error counts only when there is no list at all; after a failed reload the older list
        // is still searched. The throw leads to the common handler below, which leaves the search
        // text as it is.
        if (list.hasError() && !list.hasValue()) throw std::runtime_error(list.errorMessage().toStdString());
        // A scanner's code: trimmed, then compared exactly (same case) with the stored barcode.
        const std::optional<Product> product = findProductByBarcode(list.valueOr({}), text.trimmed());
        if (!product) {
            afterScan();
            error(QStringLiteral("Позиция с этим штрих-кодом не существует"), 2000);
            return;
        }
        // False means nothing was added, which the message below reports as out of stock.
        const bool added = m_container->notifier(cartProvider)->addProduct(*product);
        afterScan();
        if (added)
            info(quoted(product->name()) + QStringLiteral(" добавлен в чек"), 1000);
        else
            error(quoted(product->name()) + QStringLiteral(" — нет в наличии"), 1000);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("[_handleScanOrSearch] error: ") + errorText(e);
        error(QStringLiteral("Ошибка при добавлении товара"), 2000);
    }
}

void SalesScreenController::tapProduct(int row) {
    if (!m_container || row < 0 || row >= m_products.products().size()) return;
    // A copy, because adding to the cart may lead to a product refresh that replaces the list
    // while the name is still needed for the message. Success shows no message here, unlike a
    // scan.
    const Product product = m_products.products().at(row);
    try {
        if (!m_container->notifier(cartProvider)->addProduct(product))
            error(quoted(product.name()) + QStringLiteral(" — нет в наличии"), 1000);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("[ProductTile.onTap] error: ") + errorText(e);
        error(QStringLiteral("Ошибка при добавлении товара"), 1000);
    }
}

void SalesScreenController::tapService(int row) {
    if (!m_container || row < 0 || row >= m_services.services().size()) return;
    const Service service = m_services.services().at(row);
    try {
        const EmployeeListState staff = m_container->read(employeeListProvider);
        if (staff.hasError() && !staff.hasValue()) throw std::runtime_error(staff.errorMessage().toStdString());
        // Everyone of the list as it is now, inactive employees too.
        const QList<Employee> employees = staff.valueOr({});
        // With nobody to choose from, the service goes into the cart at once without an executor.
        if (employees.isEmpty()) {
            m_container->notifier(cartProvider)->addService(service, std::nullopt, std::nullopt);
            info(quoted(service.name()) + QStringLiteral(" добавлена в чек"), 2000);
            return;
        }
        // Both members are set before the signal, since the view reads executorChoices when it
        // arrives. A further tap before the dialog closes replaces the waiting service.
        m_pendingService = service;
        m_executorChoices = employees;
        emit executorChoiceRequested();
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("[_showExecutorSelector] error: ") + errorText(e);
        error(QStringLiteral("Ошибка при добавлении услуги"), 3000);
    }
}

void SalesScreenController::executorChosen(int row) {
    if (!m_container || !m_pendingService) return;
    // Takes the waiting service and choices out before adding, so a second close of the same
    // dialog stops at the check above and cannot add the service twice.
    const Service service = *std::exchange(m_pendingService, std::nullopt);
    const QList<Employee> choices = std::exchange(m_executorChoices, {});
    try {
        // The row refers to the choices saved at the tap, not to the current employee list. With
        // -1 or any row outside them the service is still added, just without an executor: closing
        // the dialog does not cancel it.
        if (row >= 0 && row < choices.size())
            m_container->notifier(cartProvider)->addService(service, choices.at(row).id(), choices.at(row).name());
        else
            m_container->notifier(cartProvider)->addService(service, std::nullopt, std::nullopt);
        info(QStringLiteral("Услуга ") + quoted(service.name()) + QStringLiteral(" добавлена"), 1000);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("[_showExecutorSelector] error: ") + errorText(e);
        error(QStringLiteral("Ошибка при добавлении услуги"), 3000);
    }
}

}  // namespace velkaro::sales
