// The route table, the redirect and the router's replacement rule, and the shell's navigation.

#include "routing/app_router.h"
#include "routing/nav_model.h"
#include "routing/redirect.h"
#include "routing/route_location.h"
#include "routing/route_table.h"
#include "routing/router_controller.h"

#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

// Rows of the redirect table carry the whole input.
Q_DECLARE_METATYPE(velkaro::routing::RedirectInput)

using namespace velkaro::routing;

namespace {

// The order counts: a role lands on the section of its first usable key, so this full role, led by
// "dashboard", lands on the dashboard.
const QStringList kAllKeys = {
    "dashboard",  "sales",     "income",          "transfer",          "audit",
    "write_offs", "inventory", "services",        "clients",           "employees",
    "reports",    "settings",  "delivery_orders", "delivery_settings", "trivo_catalog"};

// A signed-in user with every key, kitchen mode off and a warehouse chosen, unless the arguments
// say otherwise. Passing nullopt as permissions means no role, and as warehouse means none chosen.
RedirectInput signedIn(std::optional<QStringList> permissions = kAllKeys, bool kitchen = false,
                       std::optional<QString> warehouse = QStringLiteral("wh-1")) {
    return RedirectInput{true, std::move(warehouse), std::move(permissions), kitchen};
}

// Flattens each section to one string such as "Title: first, second", so that a mismatch shows the
// section and its item order together.
QStringList titles(const QList<NavSection>& sections) {
    QStringList out;
    for (const auto& s : sections) {
        QStringList labels;
        for (const auto& i : s.items) labels << i.label;
        out << s.title + ": " + labels.join(", ");
    }
    return out;
}

}  // namespace

// The tests climb from plain functions to objects: the table and the location parser, then the
// redirect that works on both, then the router that applies the redirect, and the notifier that
// replaces the router. The navigation tests check the shell's menus against the same keys and
// routes. The fixture holds no state, so the tests do not depend on their order.
class TstRouting : public QObject {
    Q_OBJECT

private slots:
    // The build's table of screen files names every screen file among the module's resources, at
    // its place there, and every route's screen is one of them.
    void screenFilesMatchTheModule() {
        int screens = 0;
        QDirIterator it(QStringLiteral(":/qt/qml/Velkaro/App"), {QStringLiteral("*Screen.qml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Dropping the last four characters removes ".qml", so "ReportsScreen.qml" is looked
            // up as "ReportsScreen". The iterator's path begins with ":/", and putting "qrc"
            // before it makes the URL form of the same resource.
            QCOMPARE(screenUrl(it.fileName().chopped(4)), QUrl(QStringLiteral("qrc") + path));
            ++screens;
        }
        // Without this, a wrong resource directory would yield no files and the loop above would
        // pass without checking anything.
        QVERIFY(screens > 0);
        for (const RouteDef& route : routeTable()) {
            const QUrl url = screenUrl(route.screen);
            // screenUrl() answers an unknown name with the placeholder, so a route whose screen is
            // misspelt shows up here and not as an empty URL.
            QVERIFY2(url != placeholderUrl(), qPrintable(route.screen));
            // QFile wants the ":/..." form, so the colon is put before the path part of the qrc
            // URL.
            QVERIFY2(QFile::exists(QLatin1Char(':') + url.path()), qPrintable(url.toString()));
        }
        QCOMPARE(screenUrl(QStringLiteral("NoSuchScreen")), placeholderUrl());
    }

    void locationParsing_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("id");  // "<none>" when absent
        QTest::addColumn<QString>("type");
        QTest::newRow("bare path") << "/reports"
                                   << "/reports"
                                   << "<none>"
                                   << "<none>";
        QTest::newRow("both values") << "/reports?id=42&type=sale"
                                     << "/reports"
                                     << "42"
                                     << "sale";
        // The escapes %26 and %3D are decoded only after the query has been split, so they stay
        // inside the value; a plus sign reads as a space.
        QTest::newRow("encoded") << "/reports?id=a%26b%3Dc&type=x+y"
                                 << "/reports"
                                 << "a&b=c"
                                 << "x y";
        QTest::newRow("fragment dropped") << "/reports?id=1#top"
                                          << "/reports"
                                          << "1"
                                          << "<none>";
        // A parameter that is there without a value gives an empty string, which is not the same
        // as an absent one.
        QTest::newRow("empty value") << "/reports?id="
                                     << "/reports"
                                     << ""
                                     << "<none>";
    }
    void locationParsing() {
        QFETCH(QString, location);
        QFETCH(QString, path);
        QFETCH(QString, id);
        QFETCH(QString, type);
        const auto parsed = RouteLocation::parse(location);
        QCOMPARE(parsed.path, path);
        QCOMPARE(parsed.queryValue("id").value_or("<none>"), id);
        QCOMPARE(parsed.queryValue("type").value_or("<none>"), type);
    }

    // A value with delimiters survives a round trip and never adds a parameter.
    void buildEncodesValues() {
        // The id contains a delimiter that would start a second "type" if it were not encoded. The
        // real type covers a space, a slash and a non-ASCII letter.
        const QString built = RouteLocation::build("/reports", {{"id", "1&type=evil"}, {"type", "a b/ü"}});
        QVERIFY(!built.contains("&type=evil"));
        const auto back = RouteLocation::parse(built);
        QCOMPARE(back.path, QString("/reports"));
        // Two values went in and two must come out; a third would mean that the id had been split.
        QCOMPARE(back.query.size(), 2);
        QCOMPARE(back.queryValue("id"), std::optional<QString>("1&type=evil"));
        QCOMPARE(back.queryValue("type"), std::optional<QString>("a b/ü"));
    }

    void routeTableShape() {
        int withKey = 0;
        for (const auto& r : routeTable()) {
            if (r.permission) ++withKey;
            // Compares addresses, not contents: if two entries had the same path, findRoute()
            // would return the same one for both and this would fail for the other.
            QCOMPARE(findRoute(r.path), &r);
            QVERIFY(!r.title.isEmpty());
        }
        // Counts the routes guarded by a key, so adding or removing such a route, or its key,
        // means changing this number.
        QCOMPARE(withKey, 25);
        QVERIFY(!findRoute("/help")->permission);
        QVERIFY(!findRoute("/login")->inShell);
        QVERIFY(!findRoute("/select-warehouse")->inShell);
        QVERIFY(!findRoute("/nowhere"));
    }

    void redirect_data() {
        QTest::addColumn<RedirectInput>("input");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("expected");
        // A default input is a signed-out user.
        const RedirectInput out{};
        const RedirectInput noWarehouse = signedIn(kAllKeys, false, std::nullopt);
        QTest::newRow("signed out, dashboard") << out << "/dashboard"
                                               << "/login";
        QTest::newRow("signed out, select-warehouse") << out << "/select-warehouse"
                                                      << "/login";
        QTest::newRow("signed out, help") << out << "/help"
                                          << "/login";
        QTest::newRow("signed out, login stays") << out << "/login"
                                                 << "/login";
        QTest::newRow("no warehouse, dashboard") << noWarehouse << "/dashboard"
                                                 << "/select-warehouse";
        QTest::newRow("no warehouse, help") << noWarehouse << "/help"
                                            << "/select-warehouse";
        QTest::newRow("no warehouse, login") << noWarehouse << "/login"
                                             << "/select-warehouse";
        QTest::newRow("no warehouse, stays") << noWarehouse << "/select-warehouse"
                                             << "/select-warehouse";
        QTest::newRow("login with warehouse") << signedIn() << "/login"
                                              << "/dashboard";
        // With a warehouse already chosen the selection page gives way to the landing section,
        // here that of "reports", the first key.
        QTest::newRow("select with warehouse") << signedIn({{"reports", "sales"}}) << "/select-warehouse"
                                               << "/reports";
        QTest::newRow("sales only") << signedIn({{"sales"}}) << "/dashboard"
                                    << "/sales";
        // Two rules meet: the role may not open the dashboard and lands on sales, and kitchen mode
        // has the waiter terminal in place of sales.
        QTest::newRow("sales only, kitchen") << signedIn({{"sales"}}, true) << "/dashboard"
                                             << "/waiter-terminal";
        // In kitchen mode three standard pages give way to their kitchen counterparts: inventory,
        // dashboard and sales. The rows with kitchen mode off check the same pairs in the other
        // direction.
        QTest::newRow("kitchen inventory") << signedIn(kAllKeys, true) << "/inventory"
                                           << "/kitchen-menu";
        QTest::newRow("kitchen dashboard") << signedIn(kAllKeys, true) << "/dashboard"
                                           << "/kitchen-analytics";
        QTest::newRow("kitchen sales") << signedIn(kAllKeys, true) << "/sales"
                                       << "/waiter-terminal";
        QTest::newRow("kitchen off, menu") << signedIn() << "/kitchen-menu"
                                           << "/inventory";
        QTest::newRow("kitchen off, analytics") << signedIn() << "/kitchen-analytics"
                                                << "/dashboard";
        QTest::newRow("kitchen off, waiter") << signedIn() << "/waiter-terminal"
                                             << "/sales";
        // This and the next three kitchen pages have no standard counterpart, so they stay open
        // with kitchen mode off if the role has the key.
        QTest::newRow("kitchen off, kds stays") << signedIn() << "/kitchen-kds"
                                                << "/kitchen-kds";
        QTest::newRow("kitchen off, recipes stays") << signedIn() << "/kitchen-recipes"
                                                    << "/kitchen-recipes";
        QTest::newRow("kitchen off, promos stays") << signedIn() << "/kitchen-promos"
                                                   << "/kitchen-promos";
        QTest::newRow("kitchen off, tables stays") << signedIn() << "/kitchen-tables"
                                                   << "/kitchen-tables";
        // The page is still guarded by "sales" with kitchen mode off, so a role with only
        // "inventory" is sent to its own section.
        QTest::newRow("kds needs sales") << signedIn({{"inventory"}}) << "/kitchen-kds"
                                         << "/inventory";
        // The first key in the role's own list decides, although "sales" comes before "write_offs"
        // in kAllKeys.
        QTest::newRow("role order decides") << signedIn({{"write_offs", "sales"}}) << "/dashboard"
                                            << "/write-offs";
        QTest::newRow("help for any role") << signedIn({{}}) << "/help"
                                           << "/help";
        // The help page needs no key, which also makes it the place to send users who may open
        // nothing else.
        QTest::newRow("help without role") << signedIn(std::nullopt) << "/help"
                                           << "/help";
        // A role with no section is not shown one it may not open.
        QTest::newRow("no sections") << signedIn({{}}) << "/dashboard"
                                     << "/help";
        QTest::newRow("no sections, kitchen") << signedIn({{}}, true) << "/dashboard"
                                              << "/help";
        QTest::newRow("no role") << signedIn(std::nullopt) << "/sales"
                                 << "/help";
        // A key that belongs to no section counts for nothing, so this role is treated like one
        // with no sections.
        QTest::newRow("unknown keys only") << signedIn({{"couriers_x"}}) << "/settings"
                                           << "/help";
        // The query survives when the path may be opened. The next row shows the other case, where
        // the redirect's target replaces the whole location.
        QTest::newRow("query kept") << signedIn() << "/reports?id=7&type=sale"
                                    << "/reports?id=7&type=sale";
        QTest::newRow("query dropped on redirect") << signedIn({{"sales"}}) << "/reports?id=7"
                                                   << "/sales";
        QTest::newRow("couriers by delivery_settings") << signedIn({{"delivery_settings"}}) << "/couriers"
                                                       << "/couriers";
    }
    void redirect() {
        QFETCH(RedirectInput, input);
        QFETCH(QString, location);
        QFETCH(QString, expected);
        const Resolution r = resolveLocation(input, location);
        QVERIFY(!r.error);
        QCOMPARE(r.location, expected);
    }

    // Each permission key guards its routes; without it the user goes to the first permitted section.
    void eachPermissionMissing() {
        for (const auto& route : routeTable()) {
            if (!route.permission) continue;
            // The landing key must differ from the one being removed, so "clients" is swapped for
            // "reports" on routes that need "clients" themselves.
            const QString landing = *route.permission == "clients" ? "reports" : "clients";
            QStringList keys = kAllKeys;
            keys.removeAll(*route.permission);
            keys.removeAll(landing);
            // Put first, because the first usable key decides the landing. For a route that needs
            // "sales", the keys become "clients", "dashboard", "income" and so on, and the user
            // must land on "/clients".
            keys.prepend(landing);
            // Both landing sections keep the same path in either mode, so one expectation serves
            // for both.
            for (bool kitchen : {false, true}) {
                const auto input = signedIn(keys, kitchen);
                const QString landed = resolveLocation(input, route.path).location;
                QVERIFY2(landed != route.path, qPrintable(route.path));
                QCOMPARE(landed, "/" + landing);
            }
        }
    }

    void redirectLimit() {
        int calls = 0;
        // Sends "/a" to "/b" and back without end, so only the limit can stop it.
        const auto loop = [&calls](const QString& path) -> std::optional<QString> {
            ++calls;
            return path == "/a" ? QString("/b") : QString("/a");
        };
        const Resolution r = resolveLocation("/a", loop);
        QVERIFY(r.error);
        // The limit's worth of redirects is followed, and the one extra call is what shows that
        // there would be yet another.
        QCOMPARE(calls, kRedirectLimit + 1);

        // Exactly five redirects still arrive.
        const auto chain = [](const QString& path) -> std::optional<QString> {
            // Counts up through the path: "/0" leads to "/1" and so on to "/5", where nullopt ends
            // the chain after five redirects.
            const int n = path.mid(1).toInt();
            if (n >= 5) return std::nullopt;
            return "/" + QString::number(n + 1);
        };
        const Resolution ok = resolveLocation("/0", chain);
        QVERIFY(!ok.error);
        QCOMPARE(ok.location, QString("/5"));
    }

    void pageParameters() {
        const auto* reports = findRoute("/reports");
        auto page = pageFor(*reports, RouteLocation::parse("/reports?id=op-1&type=arrival"), "wh");
        QCOMPARE(page.properties.value("routeId").toString(), QString("op-1"));
        QCOMPARE(page.properties.value("routeType").toString(), QString("arrival"));
        page = pageFor(*reports, RouteLocation::parse("/reports"), "wh");
        // An absent query value still leaves its key in the map, with a null value, so checking
        // the value alone would not tell it from a missing key.
        QVERIFY(page.properties.contains("routeId") && page.properties.value("routeId").isNull());
        QVERIFY(page.properties.contains("routeType") && page.properties.value("routeType").isNull());

        for (const char* path : {"/delivery-settings", "/couriers"}) {
            const auto* r = findRoute(path);
            QCOMPARE(pageFor(*r, RouteLocation::parse(path), "wh-9").properties.value("warehouseId"),
                     QVariant(QString("wh-9")));
            // Without a warehouse the page gets an empty string, not a null value.
            QCOMPARE(pageFor(*r, RouteLocation::parse(path), std::nullopt).properties.value("warehouseId"),
                     QVariant(QString("")));
        }
        // A route that takes no parameters ignores the query altogether.
        QVERIFY(pageFor(*findRoute("/sales"), RouteLocation::parse("/sales?x=1"), "wh").properties.isEmpty());
    }

    void routerOpensAtDashboardAndMoves() {
        // The role lacks "dashboard", so the router already stands at the landing section of its
        // first key when the constructor returns.
        AppRouter router(signedIn({{"sales", "reports"}}), 1);
        QCOMPARE(router.location(), QString("/sales"));
        QSignalSpy moved(&router, &AppRouter::locationChanged);
        router.go("/reports?id=5&type=sale");
        QCOMPARE(moved.count(), 1);
        QCOMPARE(router.location(), QString("/reports?id=5&type=sale"));
        QCOMPARE(router.route()->screen, QString("ReportsScreen"));
        // The role has no "settings" key, so the move ends at the landing section and not at the
        // page the router was showing.
        router.go("/settings");
        QCOMPARE(router.location(), QString("/sales"));
        router.go("/no-such-page");
        // An unknown path is an error and not a redirect, and it leaves no route, so callers of
        // route() have to expect null.
        QVERIFY(router.error());
        QCOMPARE(router.route(), nullptr);
    }

    // The router is replaced only when what the redirect decides by changes.
    void routerReplacement() {
        AppRouterNotifier notifier(signedIn(kAllKeys, false, std::nullopt));
        auto first = notifier.state();
        QCOMPARE(first->location(), QString("/select-warehouse"));

        notifier.update(signedIn(kAllKeys, false, std::nullopt));
        // An equal input must leave the very same router in place, which is why the objects are
        // compared and not just their locations.
        QCOMPARE(notifier.state(), first);

        notifier.update(signedIn({{"reports", "sales"}}));  // a warehouse chosen
        auto second = notifier.state();
        QVERIFY(second != first);
        // The generation grows with each replacement, so a holder of the number can tell the new
        // router from the old one.
        QVERIFY(second->generation() > first->generation());
        QCOMPARE(second->location(), QString("/reports"));
        // Moves away from the landing page, so that the next equal update can show that the user's
        // place is kept. A new router would start at "/reports" again.
        second->go("/sales");

        notifier.update(signedIn({{"reports", "sales"}}));
        QCOMPARE(notifier.state(), second);
        QCOMPARE(second->location(), QString("/sales"));

        notifier.update(signedIn({{"sales", "reports"}}, true));  // kitchen mode on, another role
        QCOMPARE(notifier.state()->location(), QString("/waiter-terminal"));
        // Signing out changes the input as well, so a new router opens at the login page.
        notifier.update(RedirectInput{});
        QCOMPARE(notifier.state()->location(), QString("/login"));
    }

    // Each breakpoint belongs to the wider layout: 900 is already desktop and 600 already tablet,
    // while one less falls to the next layout down. The enum goes through the column as an int, so
    // it needs no metatype of its own.
    void layoutBreakpoints_data() {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("layout");
        QTest::newRow("900") << 900.0 << int(ShellLayout::Desktop);
        QTest::newRow("899") << 899.0 << int(ShellLayout::Tablet);
        QTest::newRow("600") << 600.0 << int(ShellLayout::Tablet);
        QTest::newRow("599") << 599.0 << int(ShellLayout::Mobile);
    }
    void layoutBreakpoints() {
        QFETCH(qreal, width);
        QFETCH(int, layout);
        QCOMPARE(int(layoutForWidth(width)), layout);
    }

    void navigationForRoles_data() {
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<bool>("kitchen");
        QTest::addColumn<QStringList>("sections");
        QTest::addColumn<QStringList>("fixed");
        QTest::newRow("owner") << kAllKeys << false
                               << QStringList{"Главное: Аналитика, Продажа",
                                              "Операции: Приход, Перемещение, Ревизия, Списание",
                                              "Каталог: Товары, Услуги",
                                              "Контакты: Клиенты, Сотрудники",
                                              "Отчётность: Отчёты",
                                              "Доставка Trivo: Заказы, Настройки доставки, Каталог Trivo"}
                               << QStringList{"Настройки", "Помощь"};
        QTest::newRow("cashier") << QStringList{"sales"} << false << QStringList{"Главное: Продажа"}
                                 << QStringList{"Помощь"};
        QTest::newRow("delivery settings only")
            << QStringList{"delivery_settings"} << false << QStringList{"Доставка Trivo: Настройки доставки"}
            << QStringList{"Помощь"};
        // Items keep the order of the section and not that of the role: the catalogue key comes
        // first here, but its item still comes second.
        QTest::newRow("delivery settings and catalogue")
            << QStringList{"trivo_catalog", "delivery_settings"} << false
            << QStringList{"Доставка Trivo: Настройки доставки, Каталог Trivo"} << QStringList{"Помощь"};
        // No keys give no sections at all, not sections with empty lists; help is still there,
        // since it needs no key.
        QTest::newRow("no role") << QStringList{} << false << QStringList{} << QStringList{"Помощь"};
        QTest::newRow("owner, kitchen")
            << kAllKeys << true
            << QStringList{"Главное: Аналитика, Заказы", "Заведение: Официант, Кухня (KDS)",
                           "Меню и Рецепты: Меню, Рецепты", "Маркетинг: Промокоды & Скидки, Столы & QR"}
            << QStringList{"Настройки", "Помощь"};
        // One key can open several items: "inventory" gives both the menu and the recipes. The
        // sections in which this role may open nothing are left out.
        QTest::newRow("cook, kitchen")
            << QStringList{"inventory", "delivery_orders"} << true
            << QStringList{"Главное: Заказы", "Меню и Рецепты: Меню, Рецепты"} << QStringList{"Помощь"};
    }
    void navigationForRoles() {
        QFETCH(QStringList, permissions);
        QFETCH(bool, kitchen);
        QFETCH(QStringList, sections);
        QFETCH(QStringList, fixed);
        const auto filtered =
            kitchen ? filterKitchenSections(permissions) : filterStandardSections(permissions);
        QCOMPARE(titles(filtered), sections);
        QStringList fixedLabels;
        // The fixed items depend on the permissions alone, so they are the same in both modes.
        for (const auto& i : fixedItems(permissions)) fixedLabels << i.label;
        QCOMPARE(fixedLabels, fixed);
    }

    // Every navigation route exists, needs the key the item shows it under, and the badge sits on
    // the delivery orders alone.
    void navigationMatchesRouteTable() {
        // Both full lists are checked before any filtering by role, so an item that few roles see
        // is covered too.
        for (const auto* list : {&standardSections(), &kitchenSections()}) {
            for (const auto& section : *list) {
                for (const auto& item : section.items) {
                    const auto* route = findRoute(item.route);
                    // Comes before the next check because that one dereferences the pointer; on a
                    // null route the macro leaves the test here.
                    QVERIFY2(route, qPrintable(item.route));
                    // An item whose route needs no key must have an empty permission string, which
                    // is what value_or() supplies for comparison.
                    QCOMPARE(route->permission.value_or(QString()), item.permission);
                    QCOMPARE(item.badge, item.route == "/delivery-orders");
                }
            }
        }
    }

    // The query plays no part in the match, so a report opened with parameters still marks its
    // item. An item with an empty route is not selected at the dashboard.
    void selection() {
        QVERIFY(isSelected("/reports?id=1&type=sale", "/reports"));
        QVERIFY(isSelected("/help", "/help"));
        QVERIFY(!isSelected("/dashboard", "/delivery-orders"));
        QVERIFY(!isSelected("/dashboard", ""));
    }

    void mobileBar_data() {
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<bool>("kitchen");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QStringList>("labels");  // "[scan]" for the camera button
        QTest::newRow("owner, dashboard")
            << kAllKeys << false << "/dashboard" << QStringList{"Аналитика", "Продажа", "Отчёты", "Ещё"};
        // The scanner button appears in the bar at inventory and write-offs, but not at the
        // dashboard, although the role is the same in all three rows.
        QTest::newRow("owner, inventory") << kAllKeys << false << "/inventory"
                                          << QStringList{"Аналитика", "Продажа", "[scan]", "Отчёты", "Ещё"};
        QTest::newRow("owner, write-offs") << kAllKeys << false << "/write-offs"
                                           << QStringList{"Аналитика", "Продажа", "[scan]", "Отчёты", "Ещё"};
        QTest::newRow("kitchen") << kAllKeys << true << "/kitchen-analytics"
                                 << QStringList{"Аналитика", "Официант", "Кухня (KDS)", "Ещё"};
        // The kitchen bar has no reports entry even for a role with that key, and without "sales"
        // the waiter and kitchen display entries go too.
        QTest::newRow("kitchen without sales") << QStringList{"dashboard", "reports"} << true
                                               << "/kitchen-analytics" << QStringList{"Аналитика", "Ещё"};
        QTest::newRow("no role") << QStringList{} << false << "/help" << QStringList{"Ещё"};
    }
    void mobileBar() {
        QFETCH(QStringList, permissions);
        QFETCH(bool, kitchen);
        QFETCH(QString, location);
        QFETCH(QStringList, labels);
        QStringList got;
        // The scanner is recognised by its kind and not by its label, so it gets a marker of its
        // own here.
        for (const auto& e : mobileBarEntries(permissions, kitchen, location))
            got << (e.kind == MobileBarEntry::Kind::Scanner ? QString("[scan]") : e.label);
        QCOMPARE(got, labels);
        const auto entries = mobileBarEntries(permissions, kitchen, location);
        // The first label reads the same in both modes, so only the route shows that kitchen mode
        // opens its own analytics page. A role without "dashboard" has no such entry.
        if (kitchen && permissions.contains("dashboard"))
            QCOMPARE(entries.first().route, QString("/kitchen-analytics"));
    }

    void userCard() {
        QCOMPARE(userCardName(std::nullopt), QString("Сотрудник"));
        QCOMPARE(userCardName(QString("Айгуль")), QString("Айгуль"));
        QCOMPARE(userCardSubtitle(QString("Кассир"), QString("Центральный")),
                 QString("Кассир • Центральный"));
        // The role is followed by a space in any case, and the bullet and warehouse are added only
        // if there is one. So the space stays at the end here, and it is all that is left when
        // both are absent.
        QCOMPARE(userCardSubtitle(QString("Кассир"), std::nullopt), QString("Кассир "));
        QCOMPARE(userCardSubtitle(std::nullopt, std::nullopt), QString(" "));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed; the screens are checked as
// files and never loaded.
QTEST_GUILESS_MAIN(TstRouting)
#include "tst_routing.moc"
