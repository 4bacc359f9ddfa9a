// The router run for the views and the application shell: which moves a session change causes, the
// navigation the shell shows, sign-out, the badge, and the shell's layouts loaded from QML.

#include "support/screen_window.h"
#include "providers/auth_provider.h"
#include "routing/app_router_provider.h"
#include "routing/app_shell_controller.h"
#include "routing/router_controller.h"
#include "routing/shell_hooks.h"
#include "utils/barcode/current_location_provider.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QJsonArray>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtTest>

// Static QML plugins are linked in only when something refers to them. Without these imports, the
// `import Velkaro.App` compiled in openRouterView would find no module.
Q_IMPORT_QML_PLUGIN(Velkaro_DesignSystemPlugin)
Q_IMPORT_QML_PLUGIN(Velkaro_AppPlugin)

using namespace velkaro;
using namespace velkaro::routing;

namespace {

// Default permissions for session(). With all of them the shell shows six sections; with only
// "sales" it shows one and drops "Настройки" from the fixed items.
const QStringList kAllKeys = {
    "dashboard",  "sales",     "income",          "transfer",          "audit",
    "write_offs", "inventory", "services",        "clients",           "employees",
    "reports",    "settings",  "delivery_orders", "delivery_settings", "trivo_catalog"};

const vx::StateProvider<ShellSession> testSessionProvider{"testSession",
                                                          [](vx::Ref&) { return ShellSession{}; }};

ShellSession session(QStringList permissions = kAllKeys, bool kitchen = false) {
    ShellSession s;
    // Filled by position, so the values must keep the field order of RedirectInput. Only this part
    // moves the user; the three names below are display text, and changing them leaves the
    // location alone.
    s.decision = RedirectInput{true, QStringLiteral("wh-1"), std::move(permissions), kitchen};
    s.employeeName = QStringLiteral("Айгуль");
    s.roleName = QStringLiteral("Кассир");
    s.warehouseName = QStringLiteral("Центральный");
    return s;
}

// Takes the object by value, so the caller's copy stays as it was. Insert replaces an existing
// key, so both timestamps are the same fixed ones whatever the caller passed.
QJsonObject row(QJsonObject fields) {
    fields.insert("created_at", "2026-01-05T10:00:00");
    fields.insert("updated_at", "2026-01-05T10:00:00");
    return fields;
}

AuthState signedInState() {
    AuthState state;
    state.currentCompany = Company::fromJson(row({{"id", "c-1"}, {"name", "Ромашка"}}));
    state.currentEmployee =
        Employee::fromJson(row({{"id", "e-1"}, {"company_id", "c-1"}, {"name", "Айгуль"}}));
    state.currentRole = Role::fromJson(QJsonObject{
        {"id", "r-1"}, {"company_id", "c-1"}, {"name", "Кассир"}, {"permissions", QJsonArray{"sales"}}});
    state.availableWarehouses = {Warehouse::fromJson(QJsonObject{
        {"id", "wh-1"}, {"organization_id", "c-1"}, {"name", "Центральный"}, {"address", "ул. Ленина 1"}})};
    // Must equal the id of the warehouse in the list above: redirectInputFromSession expects the
    // name "Центральный" to come out of this selection.
    state.selectedWarehouseId = QStringLiteral("wh-1");
    return state;
}

// Items made by loaders are found through the visual tree.
QQuickItem* findItem(QQuickItem* item, const QString& name) {
    return test::findItem(item, name, test::Seen::visible);
}

QStringList labels(const QVariantList& items) {
    QStringList out;
    for (const QVariant& v : items) out << v.toMap().value("label").toString();
    return out;
}

// Flattens all sections into one list, so comparing it with a single label also proves that no
// second entry is marked selected.
QStringList selectedLabels(const QVariantList& sections) {
    QStringList out;
    for (const QVariant& s : sections)
        for (const QVariant& i : s.toMap().value("items").toList())
            if (i.toMap().value("selected").toBool()) out << i.toMap().value("label").toString();
    return out;
}

}  // namespace

// Runs a real router and shell controller over a provider container whose session, sign-out and
// update check are replaced. init() builds a fresh set for each test function and data row, and
// cleanup() tears it down. Tests either write a session and read where the router and shell went,
// or load the QML view with a router of its own attached to the same container.
class TstAppShell : public QObject {
    Q_OBJECT

    std::unique_ptr<vx::ProviderContainer> m_container;
    std::unique_ptr<RouterController> m_router;
    std::unique_ptr<AppShellController> m_shell;
    int m_updateChecks = 0;

    // The tests read the location and the shell's texts straight after this call, without running
    // the event loop, so they rely on the change arriving before it returns.
    void setSession(const ShellSession& s) { m_container->setState(testSessionProvider, s); }

    // The router's view in a window `width` wide, held by `holder`, following the test's container.
    RouterController* openRouterView(QQmlEngine& engine, std::unique_ptr<QObject>& holder, int width) {
        // Has to come before setData, which resolves the imports of the QML text against the
        // engine's paths.
        engine.addImportPath("qrc:/qt/qml");
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Velkaro.App\nWindow { width: " + QByteArray::number(width) +
                              "; height: 700; RouterView { anchors.fill: parent; objectName: 'view' } }",
                          QUrl());
        // The created window has no parent, so the caller's holder owns it. On a QML error
        // create() returns null, the cast below gives null too, and the caller's QVERIFY fails
        // with the reason already in the log.
        holder.reset(component.create());
        if (!holder) qWarning() << component.errorString();
        auto* window = qobject_cast<QQuickWindow*>(holder.get());
        if (!window) return nullptr;
        window->show();
        if (!QTest::qWaitForWindowExposed(window)) return nullptr;
        auto* view = window->findChild<RouterController*>("router");
        // This router belongs to the QML view and is not m_router. Both follow the same container,
        // so both see the session set in init().
        if (view) view->attach(m_container.get());
        return view;
    }

private slots:
    void initTestCase() { QQuickStyle::setStyle("Material"); }

    void init() {
        m_updateChecks = 0;
        m_container = std::make_unique<vx::ProviderContainer>(std::vector<vx::Override>{
            shellSessionProvider.overrideWith([](vx::Ref& ref) { return ref.watch(testSessionProvider); }),
            signOutProvider.overrideWith([](vx::Ref& ref) {
                // The returned function runs after this callback has ended, so it keeps the
                // container's pointer and not the ref.
                vx::ProviderContainer* c = &ref.container();
                return std::function<void()>([c] { c->setState(testSessionProvider, ShellSession{}); });
            }),
            updateCheckProvider.overrideWith([this](vx::Ref&) {
                return std::function<void(QObject*)>([this](QObject*) { ++m_updateChecks; });
            }),
        });
        // Set before the router attaches, so its first location is decided for a signed-in user:
        // "/dashboard".
        setSession(session());
        m_router = std::make_unique<RouterController>();
        m_router->attach(m_container.get());
        m_shell = std::make_unique<AppShellController>();
        m_shell->setRouter(m_router.get());
    }

    // Reverse of the order in init(): the shell was given a raw pointer to the router, and the
    // router one to the container, so each user goes before what it points to.
    void cleanup() {
        m_shell.reset();
        m_router.reset();
        m_container.reset();
    }

    // The session as the router sees it: only what the redirect decides by.
    void redirectInputFromSession() {
        const AuthState state = signedInState();
        const ShellSession s = shellSessionFor(state, false);
        QVERIFY(s.decision.signedIn);
        QCOMPARE(s.decision.permissions, std::optional<QStringList>(QStringList{"sales"}));
        QCOMPARE(s.warehouseName, std::optional<QString>("Центральный"));

        // An address saved for the warehouse, a refreshed list, a sign-in spinner: same decision.
        AuthState moved = state.copyWith(
            {.availableWarehouses = QList<Warehouse>{state.availableWarehouses[0].copyWith(
                 {.address = QStringLiteral("ул. Токтогула 5"), .latitude = 42.87, .longitude = 74.59})}});
        QCOMPARE(shellSessionFor(moved, false).decision, s.decision);
        QCOMPARE(shellSessionFor(state.copyWith({.isLoading = true}), false).decision, s.decision);
        // Clearing needs its own flag, because a field left out of copyWith keeps its old value.
        QVERIFY(shellSessionFor(state.copyWith({.clearWarehouse = true}), false).decision != s.decision);
        QVERIFY(shellSessionFor(state, true).decision != s.decision);
    }

    // Other session updates keep the user where they are; a decisive change leads anew from the start.
    void rebuildRule() {
        QCOMPARE(m_router->location(), QString("/dashboard"));
        m_router->go("/reports?id=7&type=sale");
        // The location alone would not show a rebuild that ended on the same address; an unchanged
        // generation rules that out.
        const int generation = m_router->generation();

        ShellSession renamed = session();
        renamed.warehouseName = QStringLiteral("Центральный (новый адрес)");
        renamed.employeeName = QStringLiteral("Айгуль С.");
        setSession(renamed);
        QCOMPARE(m_router->location(), QString("/reports?id=7&type=sale"));
        QCOMPARE(m_router->generation(), generation);
        QCOMPARE(m_shell->userName(), QString("Айгуль С."));
        QCOMPARE(m_shell->userSubtitle(), QString("Кассир • Центральный (новый адрес)"));

        // The permissions stay the same, yet the kitchen flag alone changes the decision, so the
        // open report is left for the kitchen start page.
        setSession(session(kAllKeys, true));  // kitchen mode on
        QCOMPARE(m_router->location(), QString("/kitchen-analytics"));
        QVERIFY(m_router->generation() > generation);

        // The start page depends on both values: kitchen mode with only "sales" leads to the
        // waiter terminal, not to the analytics.
        setSession(session({"sales"}, true));  // another role
        QCOMPARE(m_router->location(), QString("/waiter-terminal"));
    }

    void locationFeedsTheWedge() {
        m_router->go("/income");
        QCOMPARE(m_container->read(barcode::currentLocationProvider), QString("/income"));
    }

    void navigationFollowsSessionAndLocation() {
        QCOMPARE(m_shell->sections().size(), 6);
        m_router->go("/reports?id=1&type=sale");
        // The query plays no part in the selection: "/reports?id=1&type=sale" still marks the
        // plain reports entry.
        QCOMPARE(selectedLabels(m_shell->sections()), QStringList{"Отчёты"});
        QCOMPARE(labels(m_shell->fixedItems()), (QStringList{"Настройки", "Помощь"}));

        setSession(session({"sales"}));
        QCOMPARE(m_shell->sections().size(), 1);
        QCOMPARE(labels(m_shell->fixedItems()), QStringList{"Помощь"});
        QCOMPARE(m_router->location(), QString("/sales"));
        QCOMPARE(selectedLabels(m_shell->sections()), QStringList{"Продажа"});

        setSession(session(kAllKeys, true));
        QVERIFY(m_shell->kitchenMode());
        QCOMPARE(m_shell->sections().first().toMap().value("title").toString(), QString("Главное"));
        QCOMPARE(labels(m_shell->sections().first().toMap().value("items").toList()),
                 (QStringList{"Аналитика", "Заказы"}));
    }

    void shellGoesAndSignsOut() {
        m_shell->go("/clients");
        QCOMPARE(m_router->location(), QString("/clients"));
        QVERIFY(m_router->inShell());
        // Created after the move to "/clients", so it counts only page changes caused by the
        // sign-out.
        QSignalSpy pages(m_router.get(), &RouterController::pageChanged);
        m_shell->signOut();
        QCOMPARE(m_router->location(), QString("/login"));
        QVERIFY(!m_router->inShell());
        QVERIFY(pages.count() >= 1);
    }

    void badgeCount() {
        QCOMPARE(m_shell->pendingDeliveryCount(), 0);
        // The count goes through as it is: 120 arrives as 120, with no cap at this level.
        m_container->setState(pendingDeliveryCountProvider, 120);
        QCOMPARE(m_shell->pendingDeliveryCount(), 120);
    }

    void updateCheckOnce() {
        // Still zero right after init(), because the shell waits kUpdateCheckDelayMs before it
        // asks. The next line polls and ends as soon as the count reaches 1.
        QCOMPARE(m_updateChecks, 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_updateChecks, 1, 5000);
    }

    void noUpdateCheckAfterShellIsGone() {
        // Destroyed while the delay is still running. The wait then goes 300 ms past it, so a
        // check that outlived the shell would show in the counter.
        m_shell.reset();
        QTest::qWait(AppShellController::kUpdateCheckDelayMs + 300);
        QCOMPARE(m_updateChecks, 0);
    }

    // The shell's views load and pick their layout by width, with the section's page inside.
    void layoutsLoad_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("navigation");
        QTest::newRow("wide") << 1200 << "desktopSidebar";
        QTest::newRow("medium") << 700 << "tabletRail";
        QTest::newRow("narrow") << 400 << "mobileBar";
    }
    void layoutsLoad() {
        QFETCH(int, width);
        QFETCH(QString, navigation);
        // Declared before the holder, so the window is destroyed first and the engine after it.
        QQmlEngine engine;
        std::unique_ptr<QObject> object;
        RouterController* view = openRouterView(engine, object, width);
        QVERIFY(view);
        auto* window = qobject_cast<QQuickWindow*>(object.get());
        view->go("/delivery-analytics");
        QQuickItem* root = window->contentItem();
        QTRY_VERIFY(findItem(root, navigation));
        // Checked only after the expected navigation has appeared. findItem counts visible items
        // only, so a hidden layout would pass here.
        for (const char* other : {"desktopSidebar", "tabletRail", "mobileBar"})
            if (navigation != other) QVERIFY2(!findItem(root, other), other);
        QTRY_VERIFY(findItem(root, "deliveryAnalyticsScreen"));
        QVERIFY(!findItem(root, "placeholderPageTitle"));
    }

    // A route's query reaches its page: "/reports?id=…&type=…" builds the reports page on that entry.
    void routeQueryReachesPage() {
        QQmlEngine engine;
        std::unique_ptr<QObject> object;
        RouterController* view = openRouterView(engine, object, 1200);
        QVERIFY(view);
        auto* window = qobject_cast<QQuickWindow*>(object.get());
        view->go("/reports?id=op-7&type=audit");
        QQuickItem* root = window->contentItem();
        QTRY_VERIFY(findItem(root, "reportsScreen"));
        // Becomes null once the page object is deleted. That is how the test tells a newly built
        // page from the old one, since both carry the same object name.
        QPointer<QObject> page = findItem(root, "reportsScreen");
        QCOMPARE(page->property("routeId").toString(), QString("op-7"));
        QCOMPARE(page->property("routeType").toString(), QString("audit"));
        view->go("/reports");
        // Deletion may need turns of the event loop, hence the polling. Only after it can the next
        // lookup be sure to return the new page, whose routeId must be empty.
        QTRY_VERIFY(page.isNull());
        QTRY_VERIFY(findItem(root, "reportsScreen"));
        QVERIFY(findItem(root, "reportsScreen")->property("routeId").toString().isEmpty());
    }
};

QTEST_MAIN(TstAppShell)
#include "tst_app_shell.moc"
