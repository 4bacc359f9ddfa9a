/*
 * Turns the session, theme, currency and preference providers into the sections of the settings
 * screen, and routes a tap to a switch, the currency picker or a sheet. Opening a sheet first
 * fills the members it displays and then emits sheetRequested, so the view finds its data in
 * place. The role and employee lists are listened to from the opening of their sheet until
 * sheetClosed(), the exchange rates from the first opening of the picker on.
 */
#include "screens/settings/settings_screen_controller.h"

#include "data/power_sync_db.h"
#include "providers/client_discount_settings_provider.h"
#include "providers/dashboard_figures_provider.h"
#include "providers/employee_provider.h"
#include "utils/snack_bar.h"

#include <chrono>

namespace velkaro::settings {

using namespace std::chrono_literals;

namespace {

// The company's groups by name; a failed read shows as no groups, and nothing is reported.
QCoro::Task<QList<QVariantMap>> readGroups(PowerSyncDb* db, QString companyId) {
    QList<QVariantMap> rows;
    try {
        // The query text, its parameters and the by-value companyId live in the coroutine frame,
        // so they stay valid while the read is suspended at co_await.
        const QString sql = QStringLiteral("SELECT * FROM warehouse_groups WHERE company_id = ? ORDER BY name");
        const QVariantList params{companyId};
        rows = co_await db->getAll(sql, params);
    } catch (const std::exception&) {
        rows.clear();
    }
    co_return rows;
}

}  // namespace

const std::vector<SettingsScreenController::SheetRoute>& SettingsScreenController::sheetRoutes() {
    // Built once, on first use. Rows without a third value keep takesScreen at true and so receive
    // this controller as ctl. A key that is not in this table makes _openSubScreen() do nothing.
    static const std::vector<SheetRoute> routes = {
        {"company", "CompanyProfileSheet.qml"},
        {"groups", "WarehouseGroupsSheet.qml"},
        {"warehouses", "WarehousesListSheet.qml"},
        {"roles", "RolesSheet.qml"},
        {"security", "SecuritySheet.qml"},
        {"pricing", "PricingRulesSheet.qml"},
        {"receipt", "ReceiptPrinterSettingsSheet.qml", false},
        {"storefront", "../delivery/StorefrontSettingsSheet.qml", false},
        {"payment_methods", "PaymentMethodsSheet.qml", false},
    };
    return routes;
}

const char* SettingsScreenController::roleEditorView() { return "EditRoleSheet.qml"; }

SettingsScreenController::SettingsScreenController(QObject* parent) : ScreenController(parent) {}

SettingsScreenController::~SettingsScreenController() = default;

void SettingsScreenController::attached(vx::ProviderContainer* container) {
    // Handles from an earlier attach are dropped before new ones are added, so the vector holds
    // one set.
    m_subscriptions.clear();
    auto changed = [this](const auto&) { rebuild(); };
    m_subscriptions.push_back(container->listen(themeModeProvider, changed));
    // The currency also decides the picker's rows, so its listener emits currencyChanged besides
    // rebuilding the sections.
    m_subscriptions.push_back(container->listen(currencyProvider, [this](const AppCurrency&) {
        rebuild();
        emit currencyChanged();
    }));
    m_subscriptions.push_back(container->listen(authProvider, changed));
    m_subscriptions.push_back(container->listen(showNotificationsProvider, changed));
    m_subscriptions.push_back(container->listen(arrivalAsExpenseProvider, changed));
    // Builds the first sections from the current values, without waiting for a provider to change.
    rebuild();
}

SettingsView SettingsScreenController::currentView() const {
    if (!m_container) return {};
    SettingsView view = SettingsView::of(m_container->read(authProvider));
    view.theme = m_container->read(themeModeProvider);
    view.currency = m_container->read(currencyProvider);
    view.notifications = m_container->read(showNotificationsProvider);
    // For anyone but the owner this stays false whatever the stored preference is, and the &&
    // skips reading it.
    view.arrivalAsExpense = view.isOwner && m_container->read(arrivalAsExpenseProvider);
    return view;
}

void SettingsScreenController::rebuild() {
    const SettingsView view = currentView();
    // Kept as a member because tapItem() resolves the view's indices against this same list.
    m_sections = settingsSections(view);
    emit sectionsChanged();
}

QVariantList SettingsScreenController::sections() const {
    // The rows come from the last rebuild, but the switch positions are computed from the
    // providers as they are now. An item that is no switch gets value false.
    const SettingsView view = currentView();
    QVariantList list;
    for (const SettingsSection& section : m_sections) {
        QVariantList items;
        for (const SettingsItem& item : section.items) {
            QVariantMap map = item.toMap();
            map.insert(QStringLiteral("value"), item.toggle && toggleValue(view, item.key));
            items << map;
        }
        list << QVariantMap{{QStringLiteral("title"), section.title}, {QStringLiteral("items"), items}};
    }
    return list;
}

void SettingsScreenController::tapItem(int section, int item) {
    // The indices come from the view, so one that no longer fits the current list is ignored.
    if (section < 0 || section >= m_sections.size()) return;
    const QList<SettingsItem>& items = m_sections.at(section).items;
    if (item < 0 || item >= items.size()) return;
    // Copied rather than referenced: flipping a switch can trigger rebuild(), which replaces
    // m_sections and would leave a reference into it dangling.
    const SettingsItem it = items.at(item);
    // The order decides for an item with several marks: a switch wins over the currency item, that
    // over a key, and the development message comes last.
    if (it.toggle) {
        _handleToggle(it.key);
    } else if (it.currency) {
        _showCurrencyPicker();
    } else if (!it.key.isEmpty()) {
        _openSubScreen(it.key);
    } else if (it.soon && m_container) {
        // Through the switch: nothing shows while in-app notifications are off.
        SnackBarOptions options;
        options.duration = 1000ms;
        showInfoSnackBar(*m_container, inDevelopmentMessage(it.title), options);
    }
}

bool SettingsScreenController::_getToggleValue(const QString& key) const { return toggleValue(currentView(), key); }

// Any key other than the two named here flips the theme, so a further switch needs its own branch.
// The sections are not touched directly; the listeners set up in attached() rebuild them.
void SettingsScreenController::_handleToggle(const QString& key) {
    if (!m_container) return;
    if (key == QLatin1String("notifications"))
        m_container->notifier(showNotificationsProvider)->toggle();
    else if (key == QLatin1String("arrival_expense"))
        m_container->notifier(arrivalAsExpenseProvider)->toggle();
    else
        m_container->notifier(themeModeProvider)->toggleTheme();
}

void SettingsScreenController::_openSubScreen(const QString& key) {
    if (!m_container) return;
    for (const SheetRoute& route : sheetRoutes()) {
        if (key != QLatin1String(route.key)) continue;
        // Runs before the request, so the sheet's first bindings already see this opening's data
        // or its loading state.
        prepareSheet(key);
        QVariantMap properties;
        if (route.takesScreen) properties.insert(QStringLiteral("ctl"), QVariant::fromValue<QObject*>(this));
        emit sheetRequested(QString::fromLatin1(route.view), properties);
        return;
    }
}

// Uses m_container unchecked and relies on _openSubScreen() having tested it. Keys without a
// branch here need no preparation.
void SettingsScreenController::prepareSheet(const QString& key) {
    const AuthState session = m_container->read(authProvider);
    if (key == QLatin1String("company")) {
        m_profileRows = companyProfileRows(session);
        emit organisationChanged();
    } else if (key == QLatin1String("groups")) {
        // The loading state is published with the old tiles removed, so a reopened sheet does not
        // show the previous result while the read runs.
        m_groupsStatus = QStringLiteral("loading");
        m_groupTiles.clear();
        emit organisationChanged();
        const QString companyId = session.currentCompany ? session.currentCompany->id() : QString();
        const QList<Warehouse> warehouses = session.availableWarehouses;
        // Each opening takes a new number and the callback compares it. If the sheet is opened
        // twice, the reads carry 1 and 2; should read 1 finish last, 1 differs from 2 and its rows
        // are dropped.
        const int read = ++m_groupsRead;
        tasks().run(readGroups(m_container->read(powerSyncDbProvider), companyId),
                    [this, warehouses, read](QList<QVariantMap> rows) {
                        if (read != m_groupsRead) return;
                        m_groupTiles = warehouseGroupTiles(rows, warehouses);
                        m_groupsStatus = QStringLiteral("data");
                        emit organisationChanged();
                    });
    } else if (key == QLatin1String("warehouses")) {
        m_warehousesSubtitle = warehousesCountText(session.availableWarehouses.size());
        m_warehouseTiles = settings::warehouseTiles(session);
        emit organisationChanged();
    } else if (key == QLatin1String("roles")) {
        followRoles();
    } else if (key == QLatin1String("security")) {
        followEmployees();
    } else if (key == QLatin1String("pricing")) {
        // Taken once per opening; the pricing sheet does not follow later changes of the
        // percentages.
        const ClientDiscountSettings percents = m_container->read(clientDiscountSettingsProvider);
        m_wholesaleText = percentFieldText(percents.wholesaleDiscount);
        m_vipText = percentFieldText(percents.vipDiscount);
        emit pricingChanged();
    }
}

void SettingsScreenController::followRoles() {
    auto show = [this](const vx::AsyncValue<QList<Role>>& roles) {
        m_rolesStatus = listStatus(roles);
        m_rolesError = roles.hasError() ? listError(roles.errorMessage()) : QString();
        // Tiles appear only for a value without an error. A state that carries both shows the
        // error and an empty list.
        m_roleTiles = roles.hasValue() && !roles.hasError() ? settings::roleTiles(roles.value()) : QVariantList();
        emit rolesChanged();
    };
    // The lambda captures only this, so the listener's copy outlives the function. Calling it once
    // by hand gives the sheet its content at opening rather than at the next change.
    m_rolesSub = m_container->listen(rolesListProvider, show);
    show(m_container->read(rolesListProvider));
}

// Works as followRoles() does, for the employee list behind the security sheet.
void SettingsScreenController::followEmployees() {
    auto show = [this](const EmployeeListState& employees) {
        m_employeesStatus = listStatus(employees);
        m_employeesError = employees.hasError() ? listError(employees.errorMessage()) : QString();
        m_securityTiles =
            employees.hasValue() && !employees.hasError() ? settings::securityTiles(employees.value()) : QVariantList();
        emit employeesChanged();
    };
    m_employeesSub = m_container->listen(employeeListProvider, show);
    show(m_container->read(employeeListProvider));
}

// Only these two sheets hold a live subscription; other keys have no effect. The last tiles stay
// in place until the next opening replaces them.
void SettingsScreenController::sheetClosed(const QString& key) {
    if (key == QLatin1String("roles")) m_rolesSub.close();
    if (key == QLatin1String("security")) m_employeesSub.close();
}

void SettingsScreenController::_showCurrencyPicker() {
    if (!m_container) return;
    // The flag keeps repeated openings from subscribing again. It also switches the rates getters
    // from their fixed answers to the provider, which is why currencyChanged is emitted before the
    // picker is requested.
    if (!m_followingRates) {
        m_ratesSub = m_container->listen(exchangeRatesProvider, [this](const RatesState&) { emit currencyChanged(); });
        m_followingRates = true;
    }
    emit currencyChanged();
    emit currencyPickerRequested();
}

QVariantList SettingsScreenController::currencyRows() const {
    if (!m_container) return {};
    std::optional<ExchangeRates> rates;
    // Until the picker has been opened the rows are built without rates, and evaluating this
    // property does not read the rates provider.
    if (m_followingRates) rates = m_container->read(exchangeRatesProvider).valueOrNull();
    return settings::currencyRows(m_container->read(currencyProvider), rates);
}

QString SettingsScreenController::ratesStatus() const {
    if (!m_container || !m_followingRates) return QStringLiteral("loading");
    return settings::ratesStatus(m_container->read(exchangeRatesProvider));
}

QString SettingsScreenController::ratesLine() const {
    if (!m_container || !m_followingRates) return {};
    return settings::ratesLine(m_container->read(exchangeRatesProvider));
}

void SettingsScreenController::chooseCurrency(int index) {
    if (!m_container || index < 0 || index >= allCurrencies().size()) return;
    const AppCurrency chosen = allCurrencies().at(index);
    // Picking the currency already in use leaves the state alone. A real change reaches the
    // sections and the picker through the listener from attached().
    if (m_container->read(currencyProvider) != chosen) m_container->setState(currencyProvider, chosen);
}

bool SettingsScreenController::savePricing(const QString& wholesale, const QString& vip) {
    if (!m_container) return false;
    // Both texts are parsed before either is stored, so if the second one is rejected the first is
    // not saved either. The false result lets the sheet stay open with the input.
    const std::optional<double> w = readPercent(wholesale);
    const std::optional<double> v = readPercent(vip);
    if (!w || !v) {
        showErrorSnackBar(*m_container, QStringLiteral("Введите корректные положительные числа"));
        return false;
    }
    auto* percents = m_container->notifier(clientDiscountSettingsProvider);
    percents->updateWholesale(*w);
    percents->updateVip(*v);
    showInfoSnackBar(*m_container, QStringLiteral("Настройки скидок сохранены"));
    return true;
}

void SettingsScreenController::openRole(const QString& roleId) {
    // Stored and announced before the sheet is requested, so a view bound to editedRoleId already
    // has the new id when the editor loads.
    m_editedRoleId = roleId;
    emit roleChosen();
    if (const char* view = roleEditorView())
        emit sheetRequested(QString::fromLatin1(view), {{QStringLiteral("roleId"), roleId}});
}

}  // namespace velkaro::settings
