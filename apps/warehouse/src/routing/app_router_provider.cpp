/*
 * Connects the session to the router. The authentication state and the kitchen-mode flag are
 * reduced to one ShellSession: its decision part drives the redirect, its names are for display.
 * The router's notifier is built from the first decision and fed the later ones through a
 * listener.
 */
#include "routing/app_router_provider.h"

#include "app/error_hooks.h"
#include "providers/auth_provider.h"
#include "providers/kitchen_mode_provider.h"

#include <QPointer>

namespace velkaro::routing {

ShellSession shellSessionFor(const AuthState& auth, bool kitchenMode) {
    ShellSession session;
    session.decision.signedIn = auth.isFullyAuthenticated();
    session.decision.warehouseId = auth.selectedWarehouseId;
    // Without a role the permissions stay unset, which the redirect input can tell from a role
    // with an empty list; ShellSession::permissions() gives an empty list for both.
    if (auth.currentRole) session.decision.permissions = auth.currentRole->permissions();
    session.decision.kitchenMode = kitchenMode;
    if (auth.currentEmployee) session.employeeName = auth.currentEmployee->name();
    if (auth.currentRole) session.roleName = auth.currentRole->name();
    if (const auto warehouse = auth.selectedWarehouse()) session.warehouseName = warehouse->name();
    return session;
}

const vx::Provider<ShellSession> shellSessionProvider{
    "shellSession",
    [](vx::Ref& ref) { return shellSessionFor(ref.watch(authProvider), ref.watch(isKitchenModeProvider)); }};

namespace {
QCoro::Task<> logout(QPointer<AuthNotifier> notifier) {
    if (!notifier) co_return;
    try {
        co_await notifier->logoutEmployee();
    } catch (const std::exception& e) {
        // Nobody awaits this task, so a failure ends here in the log instead of reaching a caller.
        qCWarning(lcRouting) << "logout failed:" << e.what();
    }
}
}  // namespace

const vx::Provider<std::function<void()>> signOutProvider{
    "signOut", [](vx::Ref& ref) {
        vx::ProviderContainer* container = &ref.container();
        return std::function<void()>([container] { spawn(logout(container->notifier(authProvider))); });
    }};

const vx::NotifierProvider<AppRouterNotifier> appRouterProvider{
    "appRouter", [](vx::Ref& ref) {
        // Read, not watched: watching would rebuild the notifier, and lose the current location,
        // even when only a name changed. The listener below passes each session on, and update()
        // ignores one whose decision is equal.
        auto notifier = std::make_unique<AppRouterNotifier>(ref.read(shellSessionProvider).decision);
        QPointer<AppRouterNotifier> target = notifier.get();
        ref.listen(shellSessionProvider, [target](const ShellSession& session) {
            if (target) target->update(session.decision);
        });
        return notifier;
    }};

}  // namespace velkaro::routing
