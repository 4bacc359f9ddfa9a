#pragma once

// The router of the running application, built from the session and the kitchen-mode flag.

#include "routing/app_router.h"
#include "routing/redirect.h"
#include "state/provider.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace velkaro {

struct AuthState;

namespace routing {

// The part of the session the router and the shell show.
struct ShellSession {
    RedirectInput decision;
    std::optional<QString> employeeName;
    std::optional<QString> roleName;
    std::optional<QString> warehouseName;  // of the selected warehouse, when it is among the available ones

    QStringList permissions() const { return decision.permissions.value_or(QStringList()); }
    bool operator==(const ShellSession&) const = default;
};

ShellSession shellSessionFor(const AuthState& auth, bool kitchenMode);

// Watches authProvider and isKitchenModeProvider.
extern const vx::Provider<ShellSession> shellSessionProvider;
// Signs the employee out (the session's logout), without awaiting it.
extern const vx::Provider<std::function<void()>> signOutProvider;
// The current router; replaced only when what the redirect decides by changes, so that saving an
// address or refreshing the warehouse list keeps the user where they are.
extern const vx::NotifierProvider<AppRouterNotifier> appRouterProvider;

}  // namespace routing
}  // namespace velkaro
