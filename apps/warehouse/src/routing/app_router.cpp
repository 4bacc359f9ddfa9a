/*
 * Turns a requested location into a current route or an error, and a route into what its page is
 * built with. A move goes through the redirect, with the input the router was constructed with,
 * and the resolved path is then looked up in the route table. When that input changes, the
 * notifier swaps in a whole new router with the next generation, which starts at the initial
 * location again.
 */
#include "routing/app_router.h"

namespace velkaro::routing {

Q_LOGGING_CATEGORY(lcRouting, "velkaro.routing")

PageSetup pageFor(const RouteDef& route, const RouteLocation& location,
                 const std::optional<QString>& selectedWarehouseId) {
    PageSetup page{route.screen, route.title, {}, route.inShell};
    const auto orNull = [](const std::optional<QString>& v) { return v ? QVariant(*v) : QVariant(); };
    switch (route.params) {
        case RouteParams::None:
            break;
        case RouteParams::ReportQuery:
            // Named apart from the query keys: a view cannot declare a property called "id".
            page.properties.insert(QStringLiteral("routeId"), orNull(location.queryValue(QStringLiteral("id"))));
            page.properties.insert(QStringLiteral("routeType"),
                                   orNull(location.queryValue(QStringLiteral("type"))));
            break;
        case RouteParams::SelectedWarehouseId:
            // No selection becomes an empty string here, while an absent report query value above
            // stays a null QVariant.
            page.properties.insert(QStringLiteral("warehouseId"), selectedWarehouseId.value_or(QString()));
            break;
    }
    return page;
}

AppRouter::AppRouter(RedirectInput input, quint64 generation, QObject* parent)
    : QObject(parent), m_input(std::move(input)), m_generation(generation) {
    go(kInitialLocation);
}

void AppRouter::go(const QString& location) {
    const Resolution resolved = resolveLocation(m_input, location);
    m_current = RouteLocation::parse(resolved.location);
    m_location = m_current.toString();
    // Cleared before the lookup so that a failed move keeps no route of the previous location; a
    // route and an error are never set together.
    m_route = nullptr;
    m_error = resolved.error;
    if (!m_error) {
        m_route = findRoute(m_current.path);
        if (!m_route) m_error = QStringLiteral("no route for %1").arg(m_current.path);
    }
    if (m_error) qCWarning(lcRouting).noquote() << "cannot open" << location << "-" << *m_error;
    emit locationChanged();
}

AppRouterNotifier::AppRouterNotifier(const RedirectInput& input)
    : vx::Notifier<std::shared_ptr<AppRouter>>(std::make_shared<AppRouter>(input, 1)), m_generation(1) {}

void AppRouterNotifier::update(const RedirectInput& input) {
    // Equal input keeps the router and the user's place in it. The first differing input creates
    // generation 2, since the constructor used 1.
    if (input == state()->input()) return;
    setState(std::make_shared<AppRouter>(input, ++m_generation));
}

}  // namespace velkaro::routing
