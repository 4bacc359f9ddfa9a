/*
 * Holds the fixed tables that routing is decided by: the routes with their screens and
 * permissions, the first route of each permission key, and the pairs swapped by kitchen mode.
 * Redirects look up a path's permission through findRoute(), pick a landing page from
 * firstRouteTable() and change sections through kitchenSwap(). Each table is built on its first
 * use and not changed afterwards. The same paths and keys appear in several tables, so a changed
 * path or key has to be changed in each of them.
 */
#include "routing/route_table.h"

#include <QHash>

namespace velkaro::routing {

namespace {

// Makes a route inside the shell; the two routes outside it are written out in full in the table.
// The path and screen are read as Latin-1, while the title comes as a QString because it holds
// Cyrillic text.
RouteDef section(const char* path, const char* screen, const QString& title, std::optional<QString> key,
                 RouteParams params = RouteParams::None) {
    return RouteDef{
        QString::fromLatin1(path), QString::fromLatin1(screen), title, std::move(key), params, true};
}

// Wraps the key as an optional, because a route with std::nullopt there, such as /help, opens
// without a permission check.
std::optional<QString> key(const char* k) {
    return QString::fromLatin1(k);
}

}  // namespace

// The list is a const static, so its elements stay in place and the pointers handed out by
// findRoute() remain valid while the program runs.
const QList<RouteDef>& routeTable() {
    // Several routes may share one key: "delivery_settings" opens /couriers, /delivery-analytics
    // and /delivery-zones as well as /delivery-settings, and the kitchen pages reuse keys of
    // standard sections. Paths, however, must be unique, since findRoute() keeps one route for
    // each. The screen name is what screenUrl() later looks up to find the QML file.
    static const QList<RouteDef> table = {
        RouteDef{paths::login, QStringLiteral("LoginScreen"), QStringLiteral("Вход"), std::nullopt,
                 RouteParams::None, false},
        RouteDef{paths::selectWarehouse, QStringLiteral("SelectWarehouseScreen"),
                 QStringLiteral("Выбор склада"), std::nullopt, RouteParams::None, false},
        section("/dashboard", "DashboardScreen", QStringLiteral("Аналитика"), key("dashboard")),
        section("/sales", "SalesScreen", QStringLiteral("Продажа"), key("sales")),
        section("/income", "ArrivalScreen", QStringLiteral("Приход"), key("income")),
        section("/transfer", "TransferScreen", QStringLiteral("Перемещение"), key("transfer")),
        section("/audit", "AuditScreen", QStringLiteral("Ревизия"), key("audit")),
        section("/write-offs", "WriteOffScreen", QStringLiteral("Списание"), key("write_offs")),
        section("/inventory", "InventoryScreen", QStringLiteral("Товары"), key("inventory")),
        section("/services", "ServicesScreen", QStringLiteral("Услуги"), key("services")),
        section("/clients", "ClientsScreen", QStringLiteral("Клиенты"), key("clients")),
        section("/employees", "EmployeesScreen", QStringLiteral("Сотрудники"), key("employees")),
        section("/reports", "ReportsScreen", QStringLiteral("Отчёты"), key("reports"),
                RouteParams::ReportQuery),
        section("/delivery-orders", "DeliveryOrdersScreen", QStringLiteral("Заказы"), key("delivery_orders")),
        section("/delivery-settings", "DeliverySettingsScreen", QStringLiteral("Настройки доставки"),
                key("delivery_settings"), RouteParams::SelectedWarehouseId),
        section("/couriers", "CourierManagementScreen", QStringLiteral("Курьеры"), key("delivery_settings"),
                RouteParams::SelectedWarehouseId),
        section("/delivery-analytics", "DeliveryAnalyticsScreen", QStringLiteral("Аналитика доставки"),
                key("delivery_settings")),
        section("/trivo-catalog", "TrivoCatalogScreen", QStringLiteral("Каталог Trivo"),
                key("trivo_catalog")),
        section("/delivery-zones", "DeliveryZonesScreen", QStringLiteral("Зоны доставки"),
                key("delivery_settings")),
        section("/settings", "SettingsScreen", QStringLiteral("Настройки"), key("settings")),
        section("/help", "HelpScreen", QStringLiteral("Помощь"), std::nullopt),
        section("/kitchen-analytics", "KitchenAnalyticsScreen", QStringLiteral("Аналитика"),
                key("dashboard")),
        section("/waiter-terminal", "WaiterTerminalScreen", QStringLiteral("Официант"), key("sales")),
        section("/kitchen-kds", "KitchenKdsScreen", QStringLiteral("Кухня (KDS)"), key("sales")),
        section("/kitchen-menu", "KitchenMenuScreen", QStringLiteral("Меню"), key("inventory")),
        section("/kitchen-recipes", "KitchenRecipesScreen", QStringLiteral("Рецепты"), key("inventory")),
        section("/kitchen-promos", "KitchenPromosScreen", QStringLiteral("Промокоды & Скидки"),
                key("settings")),
        section("/kitchen-tables", "KitchenTablesScreen", QStringLiteral("Столы & QR"), key("settings")),
    };
    return table;
}

const RouteDef* findRoute(const QString& path) {
    static const QHash<QString, const RouteDef*> byPath = [] {
        QHash<QString, const RouteDef*> map;
        // The loop variable must stay a reference: the address stored is that of the list's
        // element, and a copy would be gone after its turn. Inserting a path a second time would
        // replace the earlier route.
        for (const RouteDef& r : routeTable()) map.insert(r.path, &r);
        return map;
    }();
    // The match is exact, so "/sales/" or "/sales?id=7" finds nothing. redirectStep() lets a path
    // without a route stay, without a permission check.
    return byPath.value(path, nullptr);
}

const QList<FirstRoute>& firstRouteTable() {
    // Keys are unique here, and firstPermittedRoute() takes the role's keys one after another, so
    // the order of these rows does not affect its result. The rows with a third value name the
    // same pairs as kitchenSwap(). If one lacked it, kitchen mode would still arrive at the
    // kitchen page, but through one more redirect.
    static const QList<FirstRoute> table = {
        {QStringLiteral("dashboard"), paths::dashboard, paths::kitchenAnalytics},
        {QStringLiteral("sales"), paths::sales, paths::waiterTerminal},
        {QStringLiteral("income"), QStringLiteral("/income"), std::nullopt},
        {QStringLiteral("transfer"), QStringLiteral("/transfer"), std::nullopt},
        {QStringLiteral("audit"), QStringLiteral("/audit"), std::nullopt},
        {QStringLiteral("write_offs"), QStringLiteral("/write-offs"), std::nullopt},
        {QStringLiteral("inventory"), paths::inventory, paths::kitchenMenu},
        {QStringLiteral("services"), QStringLiteral("/services"), std::nullopt},
        {QStringLiteral("clients"), QStringLiteral("/clients"), std::nullopt},
        {QStringLiteral("employees"), QStringLiteral("/employees"), std::nullopt},
        {QStringLiteral("reports"), paths::reports, std::nullopt},
        {QStringLiteral("delivery_orders"), QStringLiteral("/delivery-orders"), std::nullopt},
        {QStringLiteral("delivery_settings"), QStringLiteral("/delivery-settings"), std::nullopt},
        {QStringLiteral("couriers"), QStringLiteral("/couriers"), std::nullopt},
        {QStringLiteral("delivery_analytics"), QStringLiteral("/delivery-analytics"), std::nullopt},
        {QStringLiteral("trivo_catalog"), QStringLiteral("/trivo-catalog"), std::nullopt},
        {QStringLiteral("delivery_zones"), QStringLiteral("/delivery-zones"), std::nullopt},
        {QStringLiteral("settings"), paths::settings, std::nullopt},
    };
    return table;
}

// Works in both directions: in kitchen mode /sales becomes /waiter-terminal, and outside it
// /waiter-terminal becomes /sales. Kitchen pages without a standard counterpart, such as
// /kitchen-kds, are not listed and stay in either mode.
std::optional<QString> kitchenSwap(const QString& path, bool kitchenMode) {
    static const QList<QPair<QString, QString>> swaps = {
        {paths::dashboard, paths::kitchenAnalytics},
        {paths::sales, paths::waiterTerminal},
        {paths::inventory, paths::kitchenMenu},
    };
    // No path appears in two pairs or on both sides, so a swapped path is not swapped again in the
    // same mode. That keeps resolveLocation() from going back and forth between two sections.
    for (const auto& [standard, kitchen] : swaps) {
        if (kitchenMode && path == standard) return kitchen;
        if (!kitchenMode && path == kitchen) return standard;
    }
    return std::nullopt;
}

}  // namespace velkaro::routing
