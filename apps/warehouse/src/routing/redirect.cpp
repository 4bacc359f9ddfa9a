/*
 * Decides where a requested location ends up for a given session. redirectStep() answers for one
 * path, and resolveLocation() feeds each answer back in until a step stays or the limit is passed.
 * A target is thus checked again by the next step. No state is kept between calls.
 */
#include "routing/redirect.h"

#include "routing/route_location.h"
#include "routing/route_table.h"

namespace velkaro::routing {

QString firstPermittedRoute(const RedirectInput& input) {
    if (input.permissions) {
        // The outer loop runs over the role's keys, so their order decides: "income" before
        // "sales" leads to /income. Keys missing from the table are passed over.
        for (const QString& key : *input.permissions) {
            for (const FirstRoute& first : firstRouteTable()) {
                if (first.key != key) continue;
                return input.kitchenMode && first.kitchenRoute ? *first.kitchenRoute : first.route;
            }
        }
    }
    // Not the dashboard: a role without it must not be shown the dashboard.
    return kNeutralRoute;
}

std::optional<QString> redirectStep(const RedirectInput& input, const QString& path) {
    const auto to = [&path](const QString& target) -> std::optional<QString> {
        if (target == path) return std::nullopt;
        return target;
    };
    // The order matters: sign-in comes first, then the warehouse, and the section checks run once
    // both are settled.
    if (!input.signedIn) return to(paths::login);
    if (path == paths::login)
        return to(input.warehouseId ? firstPermittedRoute(input) : paths::selectWarehouse);
    if (!input.warehouseId) return to(paths::selectWarehouse);
    if (path == paths::selectWarehouse) return to(firstPermittedRoute(input));
    // The swap comes before the permission check, so the next step checks the swapped path: /sales
    // becomes /waiter-terminal, which then needs "sales" itself.
    if (auto swapped = kitchenSwap(path, input.kitchenMode)) return to(*swapped);
    if (const RouteDef* route = findRoute(path);
        route && route->permission && !input.hasPermission(*route->permission))
        return to(firstPermittedRoute(input));
    return std::nullopt;
}

Resolution resolveLocation(const QString& location, const RedirectStep& step) {
    QString current = location;
    for (int redirects = 0;; ++redirects) {
        const auto next = step(RouteLocation::parse(current).path);
        if (!next) return Resolution{current, std::nullopt};
        // Five redirects are followed; a sixth ends in the error, with the location left at the
        // fifth target.
        if (redirects == kRedirectLimit)
            return Resolution{current, QStringLiteral("too many redirects, last at %1").arg(*next)};
        current = *next;
    }
}

Resolution resolveLocation(const RedirectInput& input, const QString& location) {
    return resolveLocation(location, [&input](const QString& path) { return redirectStep(input, path); });
}

}  // namespace velkaro::routing
