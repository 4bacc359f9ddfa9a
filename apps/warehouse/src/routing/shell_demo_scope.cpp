/*
 * Builds a provider scope with a made-up session, so the shell can run without a real sign-in. The
 * environment variables are turned into a ShellSession held by demoSessionProvider, and the
 * shell's session provider is overridden to watch it. Signing out writes an empty session into
 * that same provider, so whatever follows the session in this scope sees the change.
 */
#include "routing/shell_demo_scope.h"

#include "routing/app_router_provider.h"
#include "routing/shell_hooks.h"

namespace velkaro::routing {

namespace {

// The order of the keys counts, because firstPermittedRoute() lands on the first one that has a
// route: the cook starts at /inventory, or at /kitchen-menu in kitchen mode. A role name not
// matched here gets the long list at the end, the same as the owner.
QStringList demoPermissions(const QString& role) {
    if (role == QLatin1String("cashier")) return {QStringLiteral("sales")};
    if (role == QLatin1String("cook"))
        return {QStringLiteral("inventory"), QStringLiteral("delivery_orders")};
    if (role == QLatin1String("manager"))
        return {QStringLiteral("dashboard"),      QStringLiteral("sales"),   QStringLiteral("income"),
                QStringLiteral("transfer"),       QStringLiteral("audit"),   QStringLiteral("write_offs"),
                QStringLiteral("inventory"),      QStringLiteral("clients"), QStringLiteral("reports"),
                QStringLiteral("delivery_orders")};
    return {QStringLiteral("dashboard"),       QStringLiteral("sales"),
            QStringLiteral("income"),          QStringLiteral("transfer"),
            QStringLiteral("audit"),           QStringLiteral("write_offs"),
            QStringLiteral("inventory"),       QStringLiteral("services"),
            QStringLiteral("clients"),         QStringLiteral("employees"),
            QStringLiteral("reports"),         QStringLiteral("settings"),
            QStringLiteral("delivery_orders"), QStringLiteral("delivery_settings"),
            QStringLiteral("trivo_catalog")};
}

QString demoRoleName(const QString& role) {
    if (role == QLatin1String("cashier")) return QStringLiteral("Кассир");
    if (role == QLatin1String("cook")) return QStringLiteral("Повар");
    if (role == QLatin1String("manager")) return QStringLiteral("Управляющий");
    return QStringLiteral("Владелец");
}

ShellSession demoSession() {
    // The default applies when the variable is unset; a value that is set is taken as it stands,
    // and the comparisons are case-sensitive.
    const QString role = qEnvironmentVariable("VELKARO_DEMO_ROLE", QStringLiteral("owner"));
    ShellSession s;
    s.decision.signedIn = true;
    s.decision.warehouseId = QStringLiteral("demo-warehouse");
    s.decision.kitchenMode = qEnvironmentVariable("VELKARO_DEMO_KITCHEN") == QLatin1String("1");
    s.employeeName =
        role == QLatin1String("owner") ? QStringLiteral("Владелец") : QStringLiteral("Айгуль Садыкова");
    s.warehouseName = QStringLiteral("Центральный склад");
    // With "none" the permissions and role name stay unset, so firstPermittedRoute() falls back to
    // /help.
    if (role != QLatin1String("none")) {
        s.decision.permissions = demoPermissions(role);
        s.roleName = demoRoleName(role);
    }
    return s;
}

// A state provider rather than a fixed value, since signing out has to replace the session later.
const vx::StateProvider<ShellSession> demoSessionProvider{"demoSession",
                                                          [](vx::Ref&) { return demoSession(); }};

}  // namespace

ShellDemoScope::ShellDemoScope(QObject* parent) : ProviderScope(parent) {
    bool badgeOk = false;
    // Zero is a valid count, so the flag and not the number tells whether to use 3: "0" gives 0,
    // while an unset variable or "abc" gives 3.
    const int badge = qEnvironmentVariableIntValue("VELKARO_DEMO_BADGE", &badgeOk);
    m_container = std::make_unique<vx::ProviderContainer>(std::vector<vx::Override>{
        shellSessionProvider.overrideWith([](vx::Ref& ref) { return ref.watch(demoSessionProvider); }),
        signOutProvider.overrideWith([](vx::Ref& ref) {
            // The callback runs after this function has returned, so it keeps the container's
            // address instead of the reference to ref. It must not be called once the container is
            // gone.
            vx::ProviderContainer* c = &ref.container();
            // An empty session has signedIn false, for which redirectStep() leads to /login.
            return std::function<void()>([c] { c->setState(demoSessionProvider, ShellSession{}); });
        }),
        pendingDeliveryCountProvider.overrideWithValue(badgeOk ? badge : 3),
    });
    m_initialLocation = qEnvironmentVariable("VELKARO_ROUTE");
    m_collapsed = qEnvironmentVariable("VELKARO_DEMO_COLLAPSED") == QLatin1String("1");
}

ShellDemoScope::~ShellDemoScope() = default;

}  // namespace velkaro::routing
