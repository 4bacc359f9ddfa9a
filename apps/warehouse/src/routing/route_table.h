#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace velkaro::routing {

// What a route's screen is built with.
enum class RouteParams {
    None,
    ReportQuery,          // id and type from the query parameters "id" and "type"
    SelectedWarehouseId,  // the selected warehouse id (empty text when none), read as the page is built
};

struct RouteDef {
    QString path;
    QString screen;  // the screen type the route builds
    QString title;   // the section's title
    std::optional<QString> permission;
    RouteParams params = RouteParams::None;
    bool inShell = true;  // shown inside the application shell
};

namespace paths {
inline const QString login = QStringLiteral("/login");
inline const QString selectWarehouse = QStringLiteral("/select-warehouse");
inline const QString dashboard = QStringLiteral("/dashboard");
inline const QString sales = QStringLiteral("/sales");
inline const QString inventory = QStringLiteral("/inventory");
inline const QString help = QStringLiteral("/help");
inline const QString settings = QStringLiteral("/settings");
inline const QString reports = QStringLiteral("/reports");
inline const QString kitchenAnalytics = QStringLiteral("/kitchen-analytics");
inline const QString waiterTerminal = QStringLiteral("/waiter-terminal");
inline const QString kitchenKds = QStringLiteral("/kitchen-kds");
inline const QString kitchenMenu = QStringLiteral("/kitchen-menu");
}  // namespace paths

// Every route in its order: sign-in and warehouse selection, then the sections inside the shell.
const QList<RouteDef>& routeTable();
// The route of a path (without its query), or null when no route has it.
const RouteDef* findRoute(const QString& path);

struct FirstRoute {
    QString key;
    QString route;
    std::optional<QString> kitchenRoute;
};
// Where a permission key leads first, in the order keys are tried.
const QList<FirstRoute>& firstRouteTable();

// The section a path is swapped for in or out of kitchen mode; none when it stays.
std::optional<QString> kitchenSwap(const QString& path, bool kitchenMode);

}  // namespace velkaro::routing
