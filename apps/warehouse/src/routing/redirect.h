#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace velkaro::routing {

// Everything the redirect decides by. The router is replaced (and the user led anew) only when
// this changes, so other session updates keep the user where they are.
struct RedirectInput {
    bool signedIn = false;
    std::optional<QString> warehouseId;
    std::optional<QStringList> permissions;  // the role's keys in the role's order; none without a role
    bool kitchenMode = false;

    bool hasPermission(const QString& key) const { return permissions && permissions->contains(key); }
    bool operator==(const RedirectInput&) const = default;
};

// Where a role without any section lands: a page every signed-in user may open.
inline const QString kNeutralRoute = QStringLiteral("/help");

// The first section the role's keys lead to, in the role's own order (the kitchen variant in kitchen
// mode); the neutral page when none does.
QString firstPermittedRoute(const RedirectInput& input);

// One step of the redirect for the path being opened (without its query): the new location, or
// none to stay. A redirect to the very path being opened counts as staying.
std::optional<QString> redirectStep(const RedirectInput& input, const QString& path);

inline constexpr int kRedirectLimit = 5;

struct Resolution {
    QString location;              // where the user ends up, query kept when not redirected
    std::optional<QString> error;  // set when the redirects went past the limit
};

using RedirectStep = std::function<std::optional<QString>(const QString& path)>;

// Redirects the location again and again until it stays; more than kRedirectLimit redirects in a
// row end in an error.
Resolution resolveLocation(const QString& location, const RedirectStep& step);
Resolution resolveLocation(const RedirectInput& input, const QString& location);

}  // namespace velkaro::routing
