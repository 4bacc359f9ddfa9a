// The settings screen and the preferences it switches: the holders read and write the device's
// preferences (the theme per employee, following sign-in and sign-out), the sections follow the
// session and the holders, taps reach the right switch or sheet, the organisation sheets show the
// session's data, the pricing sheet stores only readable percentages and the currency picker lists
// the bank's rates.

#include "support/screen_window.h"
#include "support/settle.h"
#include "support/test_root.h"
#include "support/test_snack_bars.h"
#include "app/provider_scope.h"
#include "data/power_sync_db.h"
#include "providers/cart_provider.h"
#include "providers/client_discount_settings_provider.h"
#include "providers/dashboard_figures_provider.h"
#include "screens/settings/settings_screen_controller.h"
#include "utils/snack_bar.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QQuickStyle>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Drives the settings controller, the preference holders and the real QML screen against an
// application root built anew by each test that needs one. Small builders make sessions, open()
// makes the root over a fresh database and a chosen preferences file, and screen() puts a session
// in place and attaches a controller; tests then act through taps or holders and read the result
// back from the container, the signals or the rows. The order open(), session, controller matters,
// because the controller works on the root's container. Rules that are plain functions of a
// session or a list are called directly, without a root. The two plugins are static and have to be
// imported here for the QML engine to find their types.
Q_IMPORT_QML_PLUGIN(Velkaro_DesignSystemPlugin)
Q_IMPORT_QML_PLUGIN(Velkaro_AppPlugin)

Q_DECLARE_METATYPE(velkaro::AuthState)

using namespace velkaro;
using namespace velkaro::settings;

namespace {

// The creation date is fixed because the company profile test expects it as the text "07.03.2025".
Company company(const QString& id, const QString& title = QStringLiteral("ОсОО Велкаро")) {
    Company::Data d;
    d.id = id;
    d.title = title;
    d.createdAt = QDateTime(QDate(2025, 3, 7), QTime(10, 0));
    return Company(std::move(d));
}

// The difference between nullopt and an empty list in "allowed" matters: the security tiles show
// the first as access to all warehouses and the second as access to none.
Employee employee(const QString& id, const QString& name, const QString& pin = {},
                  std::optional<QStringList> allowed = std::nullopt) {
    Employee::Data d;
    d.id = id;
    d.companyId = QStringLiteral("c-1");
    d.name = name;
    d.pinCode = pin;
    d.allowedWarehouses = std::move(allowed);
    return Employee(std::move(d));
}

// The id is made from the name, so two roles of one test differ as long as their names do.
Role role(const QString& name, const QStringList& permissions, bool system = false) {
    Role::Data d;
    d.id = QStringLiteral("r-") + name;
    d.companyId = QStringLiteral("c-1");
    d.name = name;
    d.permissions = permissions;
    d.isSystem = system;
    return Role(std::move(d));
}

// The group may be nullopt, and the address is left out unless a test gives one, which is how the
// empty address line gets checked.
Warehouse warehouse(const QString& id, const QString& name, std::optional<QString> group, bool active = true,
                    std::optional<QString> address = std::nullopt) {
    Warehouse::Data d;
    d.id = id;
    d.companyId = QStringLiteral("c-1");
    d.name = name;
    d.groupId = std::move(group);
    d.isActive = active;
    d.address = std::move(address);
    return Warehouse(std::move(d));
}

// Several tests count on these two warehouses: both are in group g-1, only the first is active,
// has an address and is selected. A change here shifts the expected group counts, the warehouse
// tiles and the number in the company profile.
AuthState ownerSession() {
    AuthState s;
    s.currentCompany = company(QStringLiteral("c-1"));
    s.currentEmployee = ownerEmployee(QStringLiteral("c-1"));
    s.currentRole = ownerRole(QStringLiteral("c-1"));
    s.availableWarehouses = {warehouse("w-1", "Склад", QStringLiteral("g-1"), true, QStringLiteral("ул. Ленина 1")),
                             warehouse("w-2", "Магазин", QStringLiteral("g-1"), false)};
    s.selectedWarehouseId = QStringLiteral("w-1");
    return s;
}

// Only the employee and the role differ from the owner's session. Company and warehouses stay the
// same, so a difference in what the screen shows comes from who is signed in.
AuthState employeeSession(const QString& id, const QStringList& permissions) {
    AuthState s = ownerSession();
    s.currentEmployee = employee(id, QStringLiteral("Айгуль"));
    s.currentRole = role(QStringLiteral("Роль"), permissions);
    return s;
}

// Keeps the order of the list, so comparing the titles checks their sequence as well as their
// presence.
QStringList sectionTitles(const QList<SettingsSection>& sections) {
    QStringList titles;
    for (const SettingsSection& s : sections) titles << s.title;
    return titles;
}

// The marker for an absent title is not empty, so an item that has vanished cannot pass for one
// whose subtitle is empty.
QString subtitleOf(const QList<SettingsSection>& sections, const QString& title) {
    for (const SettingsSection& s : sections)
        for (const SettingsItem& i : s.items)
            if (i.title == title) return i.subtitle;
    return QStringLiteral("<none>");
}

// Section and item index of an item, for taps.
QPair<int, int> where(const QList<SettingsSection>& sections, const QString& title) {
    for (int s = 0; s < sections.size(); ++s)
        for (int i = 0; i < sections[s].items.size(); ++i)
            if (sections[s].items[i].title == title) return {s, i};
    // Not a position in the list: a title that is misspelt or hidden from the session ends here,
    // and callers pass the pair straight on to tapItem.
    return {-1, -1};
}

// Everything is compared as text, so booleans come out as "true" and "false". A missing key gives
// an empty string and keeps its place, so the positions still match the rows.
QStringList values(const QVariantList& rows, const QString& key) {
    QStringList list;
    for (const QVariant& r : rows) list << r.toMap().value(key).toString();
    return list;
}

}  // namespace

// Holds one root and one controller at a time. The temporary directory is declared first and so
// destroyed last, after whatever still uses the files in it.
class TestSettings : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Counts the roots opened so far and goes into the database name, so a second open() in the
    // same test gets velkaro-2.db, say, and not the tables of the first.
    int m_roots = 0;
    std::unique_ptr<AppRoot> m_root;
    // Keeps a pointer to the root's container, so it has to be let go before m_root. Being
    // declared after it gives that order on destruction; open() and cleanup() keep to it by hand.
    std::unique_ptr<SettingsScreenController> m_ctl;
    // What the push set-up would have been told, in order: one entry for each change of the
    // notifications switch.
    QList<bool> m_handedOver;

    // Needs a root, so it may be called only after open().
    vx::ProviderContainer& c() { return m_root->container(); }
    // Shared by the tests that do not care what is stored already. What one writes stays for the
    // next: the cart test leaves wholesale at 12.5. A test that needs the defaults or checks what
    // is stored should open a file of its own.
    QString prefsFile() const { return m_dir.filePath(QStringLiteral("prefs.ini")); }

    // A fresh root over its own database and the test's preferences file.
    void open(const QString& prefs) {
        // The controller goes first, while the container it is attached to still exists. The old
        // root is gone before the new one opens, so the two never hold the same preferences file
        // at once.
        m_ctl.reset();
        m_root.reset();
        m_handedOver.clear();
        const QString db = m_dir.filePath(QStringLiteral("velkaro-%1.db").arg(++m_roots));
        // The overrides put a test snack bar service in place of the real one and a recording
        // function in place of the notification hand-over, so both effects can be read back.
        m_root = testing::makeRoot(
            db,
            {testing::snackBarsOverride(),
             notificationPreferencesHandOverProvider.overrideWithValue([this](bool on) { m_handedOver << on; })},
            testing::unreachableBackend(), prefs);
        // Nobody is signed in; the session the test sets is not replaced by a late start-up step.
        runTask(c().notifier(authProvider)->initialized());
    }
    // Sets the session before attaching, so the controller starts from it. A second call within a
    // test replaces the controller, and references to the earlier one are then dangling.
    SettingsScreenController& screen(const AuthState& session) {
        c().setState(authProvider, session);
        m_ctl = std::make_unique<SettingsScreenController>();
        m_ctl->attach(&c());
        return *m_ctl;
    }
    // The store beneath the holders, for checking which keys were written and not just what the
    // holders say.
    Preferences& prefs() { return *c().read(sharedPreferencesProvider); }

private slots:
    void initTestCase() {
        // Test mode moves the standard paths away from the user's own, so a run does not touch his
        // real settings.
        QStandardPaths::setTestModeEnabled(true);
        // The style has to be chosen before any Qt Quick Controls type is loaded; later calls have
        // no effect.
        QQuickStyle::setStyle("Material");
        QVERIFY(m_dir.isValid());
    }
    // Qt Test calls this after each test function and each data row, also when one has failed, so
    // no root is carried over.
    void cleanup() {
        m_ctl.reset();
        m_root.reset();
    }

    // An empty store gives the defaults; what the holders write is what a new start reads.
    void preferencesSurviveARestart() {
        const QString file = m_dir.filePath(QStringLiteral("restart.ini"));
        open(file);
        QCOMPARE(c().read(clientDiscountSettingsProvider), (ClientDiscountSettings{10.0, 5.0}));
        QCOMPARE(c().read(arrivalAsExpenseProvider), false);
        QCOMPARE(c().read(showNotificationsProvider), true);
        QCOMPARE(c().read(themeModeProvider), ThemeMode::System);

        c().notifier(clientDiscountSettingsProvider)->updateWholesale(12.5);
        // There is no upper limit of a hundred: 150 is kept as given, in the holder and in the
        // store.
        c().notifier(clientDiscountSettingsProvider)->updateVip(150);
        c().notifier(arrivalAsExpenseProvider)->toggle();
        c().notifier(showNotificationsProvider)->toggle();
        QCOMPARE(c().read(clientDiscountSettingsProvider), (ClientDiscountSettings{12.5, 150.0}));

        // The database is new and only the preferences file is the same, so what is read below can
        // have come from nowhere else.
        open(file);
        QCOMPARE(c().read(clientDiscountSettingsProvider), (ClientDiscountSettings{12.5, 150.0}));
        QCOMPARE(c().read(arrivalAsExpenseProvider), true);
        QCOMPARE(c().read(showNotificationsProvider), false);
    }

    // The theme belongs to the signed-in employee: system → dark → light → dark for one, his own
    // for another, the system's with nobody signed in, and his again when he is back.
    void themeFollowsTheEmployee() {
        open(m_dir.filePath(QStringLiteral("theme.ini")));
        // The same holder is used through all the session changes below; it has to follow them by
        // itself.
        auto* theme = c().notifier(themeModeProvider);
        QCOMPARE(c().read(themeModeProvider), ThemeMode::System);

        c().setState(authProvider, ownerSession());
        QCOMPARE(c().read(themeModeProvider), ThemeMode::System);
        QList<ThemeMode> cycle;
        // Toggling moves from the system's theme to dark and from then on only between dark and
        // light; it does not come back to the system's.
        for (int i = 0; i < 3; ++i) {
            theme->toggleTheme();
            cycle << c().read(themeModeProvider);
        }
        QCOMPARE(cycle, (QList<ThemeMode>{ThemeMode::Dark, ThemeMode::Light, ThemeMode::Dark}));
        // The owner's key ends with his company's id.
        QCOMPARE(prefs().getString(QStringLiteral("theme_owner-c-1")), std::optional<QString>(QStringLiteral("dark")));

        c().setState(authProvider, employeeSession(QStringLiteral("e-7"), {}));
        QCOMPARE(c().read(themeModeProvider), ThemeMode::System);
        // From the system's theme two toggles give dark and then light, which differs from the
        // owner's stored dark. The later checks can tell the two employees apart only because of
        // that.
        theme->toggleTheme();
        theme->toggleTheme();
        QCOMPARE(c().read(themeModeProvider), ThemeMode::Light);

        c().setState(authProvider, AuthState{});
        QCOMPARE(c().read(themeModeProvider), ThemeMode::System);
        // Nobody to store it for: the change lasts until the next sign-in.
        theme->toggleTheme();
        QCOMPARE(c().read(themeModeProvider), ThemeMode::Dark);
        c().setState(authProvider, ownerSession());
        QCOMPARE(c().read(themeModeProvider), ThemeMode::Dark);
        // The owner's own theme is dark as well, so his return proves little about the change made
        // while signed out. The employee's light does: that dark did not go into his key.
        c().setState(authProvider, employeeSession(QStringLiteral("e-7"), {}));
        QCOMPARE(c().read(themeModeProvider), ThemeMode::Light);
        // Another change of the session that keeps the employee keeps his theme as it is.
        AuthState moved = employeeSession(QStringLiteral("e-7"), {});
        moved.selectedWarehouseId = QStringLiteral("w-2");
        // Light becomes dark here, before the session changes its warehouse, so the check below
        // would notice a fall back to an earlier theme.
        theme->toggleTheme();
        c().setState(authProvider, moved);
        QCOMPARE(c().read(themeModeProvider), ThemeMode::Dark);
    }

    // Switching notifications off silences the switch-aware messages at once and tells the push
    // set-up; error messages still show.
    void notificationsSwitchSilencesAndHandsOver() {
        open(prefsFile());
        SnackBarService& bars = testing::snackBars();
        // Clears what an earlier test may have left on show.
        bars.hide();
        c().notifier(showNotificationsProvider)->toggle();
        QCOMPARE(m_handedOver, QList<bool>{false});
        // A message that was shown moves the serial on, so an unchanged number proves that nothing
        // appeared, which visibility alone could not tell from a message already closed.
        const int serial = bars.serial();
        showInfoSnackBar(c(), QStringLiteral("Сохранено"));
        QCOMPARE(bars.serial(), serial);
        showErrorSnackBar(c(), QStringLiteral("Ошибка"));
        QVERIFY(bars.serial() != serial);
        c().notifier(showNotificationsProvider)->toggle();
        QCOMPARE(m_handedOver, (QList<bool>{false, true}));
    }

    // The cart follows the new percentage of the client it holds.
    void cartAppliesTheNewPercentages() {
        open(prefsFile());
        Client::Data d;
        d.id = QStringLiteral("k-1");
        d.name = QStringLiteral("Оптовик");
        d.type = QStringLiteral("wholesale");
        // Read before a client is chosen, so the cart is there when the selection and the new
        // percentage arrive.
        c().read(cartProvider);
        c().setState(selectedClientProvider, std::optional<Client>(Client(d)));
        QCOMPARE(c().read(globalDiscountProvider)->value, 10.0);
        // The client is not selected again: the discount has to move from 10 to 12.5 with the same
        // one held.
        c().notifier(clientDiscountSettingsProvider)->updateWholesale(12.5);
        QCOMPARE(c().read(globalDiscountProvider)->type, DiscountType::percentage);
        QCOMPARE(c().read(globalDiscountProvider)->value, 12.5);
    }

    // On a phone-wide window: a tap on a switch row flips the theme; the payment methods' list hands
    // over to its editor; a sheet opens over the window from the loader, saves a percentage typed with
    // a comma and is let go once closed.
    void viewOpensSheetsAndFlipsSwitches() {
        open(m_dir.filePath(QStringLiteral("view.ini")));
        c().setState(authProvider, ownerSession());
        // Scope, engine and window holder are declared in this order so that they go in the
        // reverse one: the window's items first, then the engine, then the scope they read from.
        // All three go before the root does.
        ProviderScope scope(c());
        QQmlEngine engine;
        // The modules of the imported plugins live under this resource path, which the engine has
        // to be told to search.
        engine.addImportPath("qrc:/qt/qml");
        std::unique_ptr<QObject> holder;
        QQuickWindow* window =
            test::openInWindow(engine, scope, holder, 390, 800, "SettingsScreen { anchors.fill: parent }");
        QVERIFY(window);
        QQuickItem* root = window->contentItem();
        // Polls while the event loop runs, since the rows may not exist yet when the window opens.
        QTRY_VERIFY(test::findItem(root, QStringLiteral("settingsItem_Тёмная тема")));
        test::tapMiddle(window, test::findItem(root, QStringLiteral("settingsItem_Тёмная тема")));
        QTRY_COMPARE(c().read(themeModeProvider), ThemeMode::Dark);

        // The controller made by the screen itself, not m_ctl, which this test leaves empty. What
        // is called on it reaches the loader through the screen's own connections.
        auto* ctl = qobject_cast<SettingsScreenController*>(
            test::findItem(root, "settingsScreen")->findChild<QObject*>("settingsScreenController"));
        QVERIFY(ctl);
        QObject* loader = test::findItem(root, "settingsSheetLoader");
        // The payment methods' list hands over to the editor of a new method, which closes to nothing.
        ctl->_openSubScreen("payment_methods");
        QTRY_VERIFY(loader->property("item").value<QObject*>());
        QObject* methods = loader->property("item").value<QObject*>();
        QCOMPARE(methods->objectName(), QString("paymentMethodsSheet"));
        QTRY_VERIFY(methods->property("opened").toBool());
        // The empty id asks for the editor of a new method. It is passed as a QVariant because
        // that is how a QML function without typed parameters takes its arguments.
        QMetaObject::invokeMethod(methods, "leaveFor", Q_ARG(QVariant, QString()));
        // The loader may hold nothing between the two sheets, so the pointer is tested before its
        // name is read.
        QTRY_VERIFY(loader->property("item").value<QObject*>() &&
                    loader->property("item").value<QObject*>()->objectName() == "editPaymentMethodSheet");
        QObject* editor = loader->property("item").value<QObject*>();
        QCOMPARE(editor->property("methodId").toString(), QString());
        QTRY_VERIFY(editor->property("opened").toBool());
        QMetaObject::invokeMethod(editor, "close");
        // An empty loader shows that closing the editor does not bring the list back.
        QTRY_VERIFY(!loader->property("item").value<QObject*>());
        ctl->_openSubScreen("pricing");
        QTRY_VERIFY(loader->property("item").value<QObject*>());
        QObject* sheet = loader->property("item").value<QObject*>();
        QCOMPARE(sheet->objectName(), QString("pricingRulesSheet"));
        QTRY_VERIFY(sheet->property("opened").toBool());
        QQuickItem* wholesale = test::findItem(root, "pricingWholesale", test::Seen::visible);
        QVERIFY(wholesale);
        QCOMPARE(wholesale->property("text").toString(), QString("10.0"));
        // The text is set as a property, so no keyboard events or input method are involved. The
        // field for VIP clients stays untouched, and its 5.0 has to survive the save.
        wholesale->setProperty("text", QStringLiteral("10,5"));
        test::tapMiddle(window, test::findItem(root, "pricingSave", test::Seen::visible));
        QTRY_COMPARE(c().read(clientDiscountSettingsProvider), (ClientDiscountSettings{10.5, 5.0}));
        QTRY_VERIFY(!loader->property("item").value<QObject*>());
    }

    // Which sections a user sees.
    void sectionsFollowTheSession_data() {
        // Two sections depend on the user: "Доступ" shows for a role holding the "employees"
        // permission, "Калькулятор" only for the owner. The rest show in every row, even without a
        // role.
        QTest::addColumn<AuthState>("session");
        QTest::addColumn<QStringList>("titles");
        const QStringList all{"Вид", "Организация", "Доступ", "Продажи", "Система", "Калькулятор"};
        QTest::newRow("owner") << ownerSession() << all;
        QTest::newRow("employee with employees")
            << employeeSession("e-1", {"employees", "settings"})
            << QStringList{"Вид", "Организация", "Доступ", "Продажи", "Система"};
        QTest::newRow("employee without employees")
            << employeeSession("e-1", {"settings", "sales"}) << QStringList{"Вид", "Организация", "Продажи", "Система"};
        // Every permission the owner has does not make an employee the owner.
        AuthState everything = employeeSession("e-1", {});
        everything.currentRole = ownerRole("c-1");
        QTest::newRow("employee with every permission")
            << everything << QStringList{"Вид", "Организация", "Доступ", "Продажи", "Система"};
        // The lambda is called on the spot, because a session without a role takes a statement to
        // make and the row takes an expression.
        QTest::newRow("no role") << [] {
            AuthState s = employeeSession("e-1", {});
            s.currentRole.reset();
            return s;
        }() << QStringList{"Вид", "Организация", "Продажи", "Система"};
    }
    void sectionsFollowTheSession() {
        QFETCH(AuthState, session);
        QFETCH(QStringList, titles);
        open(prefsFile());
        QCOMPARE(sectionTitles(screen(session).sectionList()), titles);
    }

    // Subtitles and switch positions follow the theme, the currency and both flags at once.
    void subtitlesFollowThePreferences() {
        open(m_dir.filePath(QStringLiteral("subtitles.ini")));
        SettingsScreenController& ctl = screen(ownerSession());
        // Asks the controller for its list again on each call, so a subtitle is the current one
        // and not a copy from before the taps.
        auto subtitle = [&](const QString& title) { return subtitleOf(ctl.sectionList(), title); };
        QCOMPARE(subtitle("Тёмная тема"), QString("Выключена"));
        // The theme's switch is the one asked for with an empty key; the other two have names.
        // With the system's theme in force it counts as off.
        QVERIFY(!ctl._getToggleValue(QString()));
        QCOMPARE(subtitle("Валюта"), QString("Кыргызский сом (KGS)"));
        QCOMPARE(subtitle("Уведомления"), QString("Включены"));
        QCOMPARE(subtitle("Приход как расход"), QString("Приход не считается расходом"));
        QCOMPARE(subtitle("Профиль компании").isEmpty(), false);

        const auto tap = [&](const QString& title) {
            // The position is looked up for each tap instead of being written down, so a new item
            // in the list does not send the tap to its neighbour.
            const auto [s, i] = where(ctl.sectionList(), title);
            ctl.tapItem(s, i);
        };
        tap("Тёмная тема");
        tap("Уведомления");
        tap("Приход как расход");
        // Set past the picker, straight on the provider, to show that the subtitle follows the
        // state and not the way it was changed.
        c().setState(currencyProvider, AppCurrency::usd);
        QCOMPARE(subtitle("Тёмная тема"), QString("Включена"));
        QVERIFY(ctl._getToggleValue(QString()));
        QCOMPARE(subtitle("Уведомления"), QString("Отключены"));
        QVERIFY(!ctl._getToggleValue("notifications"));
        QCOMPARE(subtitle("Приход как расход"), QString("Приход считается расходом"));
        QVERIFY(ctl._getToggleValue("arrival_expense"));
        QCOMPARE(subtitle("Валюта"), QString("Доллар США (USD)"));
        QCOMPARE(c().read(arrivalAsExpenseProvider), true);
        QCOMPARE(m_handedOver, QList<bool>{false});
        // The switch in the row of the view carries the position.
        bool darkValue = false;
        // These are the nested maps the view reads, while the checks above used the typed list;
        // the position has to arrive in both.
        for (const QVariant& s : ctl.sections())
            for (const QVariant& i : s.toMap().value("items").toList())
                if (i.toMap().value("title") == "Тёмная тема") darkValue = i.toMap().value("value").toBool();
        QVERIFY(darkValue);
    }

    // A soon item says it is in development for a second, only while notifications are on; every key
    // names its view, the organisation sheets with this controller and the role editor with its role.
    void tapsAreDispatched() {
        open(m_dir.filePath(QStringLiteral("taps.ini")));
        SettingsScreenController& ctl = screen(ownerSession());
        SnackBarService& bars = testing::snackBars();
        bars.hide();
        const auto [s, i] = where(ctl.sectionList(), "Интеграции");
        ctl.tapItem(s, i);
        QVERIFY(bars.isVisible());
        QCOMPARE(bars.message(), QString("«Интеграции» — в разработке"));
        QCOMPARE(bars.durationMs(), 1000);
        bars.hide();
        c().notifier(showNotificationsProvider)->toggle();
        // Taken after the switch is off, so it covers the second tap alone; the message of the
        // first tap was hidden by hand.
        const int serial = bars.serial();
        ctl.tapItem(s, i);
        QCOMPARE(bars.serial(), serial);

        QSignalSpy sheets(&ctl, &SettingsScreenController::sheetRequested);
        QSignalSpy picker(&ctl, &SettingsScreenController::currencyPickerRequested);
        // The other areas' sheets keep their own controllers: they are handed none.
        for (const char* title : {"Чековый принтер", "Витрина магазина", "Способы оплаты", "Экспорт/Импорт"}) {
            // Four items are tapped but three sheets expected: "Экспорт/Импорт" asks for no sheet,
            // and the order of the other three has to follow the taps.
            const auto [ss, ii] = where(ctl.sectionList(), title);
            ctl.tapItem(ss, ii);
        }
        QStringList opened;
        for (const QList<QVariant>& args : sheets) {
            opened << args.at(0).toString();
            QVERIFY(args.at(1).toMap().isEmpty());
        }
        QCOMPARE(opened, QStringList({"ReceiptPrinterSettingsSheet.qml", "../delivery/StorefrontSettingsSheet.qml",
                                      "PaymentMethodsSheet.qml"}));
        sheets.clear();
        const QStringList keys{"company", "groups", "warehouses", "roles", "security", "pricing"};
        const QStringList views{"CompanyProfileSheet.qml", "WarehouseGroupsSheet.qml", "WarehousesListSheet.qml",
                                "RolesSheet.qml",          "SecuritySheet.qml",        "PricingRulesSheet.qml"};
        // Keys and views are matched by position, so a new key needs its file at the same place in
        // the other list.
        for (const QString& key : keys) ctl._openSubScreen(key);
        opened.clear();
        for (const QList<QVariant>& args : sheets) {
            opened << args.at(0).toString();
            QCOMPARE(args.at(1).toMap().value("ctl").value<QObject*>(), &ctl);
        }
        QCOMPARE(opened, views);
        sheets.clear();
        ctl.openRole("r-1");
        QCOMPARE(sheets.count(), 1);
        QCOMPARE(sheets.at(0).at(0).toString(), QString("EditRoleSheet.qml"));
        QCOMPARE(sheets.at(0).at(1).toMap().value("roleId").toString(), QString("r-1"));
        sheets.clear();
        // Opening "groups" above starts a read of the local table; it is left to finish before the
        // test goes on.
        QVERIFY(settle(ctl));
        const auto [cs, ci] = where(ctl.sectionList(), "Валюта");
        ctl.tapItem(cs, ci);
        // The currency has a signal of its own. The spy on the sheets was cleared before, and its
        // zero count below covers both this tap and the unknown key, which is ignored.
        QCOMPARE(picker.count(), 1);
        ctl._openSubScreen("unknown");
        QCOMPARE(sheets.count(), 0);
    }

    void companyProfile_data() {
        QTest::addColumn<AuthState>("session");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("owner") << ownerSession() << QStringList{"ОсОО Велкаро", "Владелец", "07.03.2025", "2"};
        AuthState untitled = ownerSession();
        untitled.currentCompany = company("c-1", QString());
        untitled.availableWarehouses.clear();
        QTest::newRow("company without a title") << untitled << QStringList{"Не указано", "Владелец", "07.03.2025", "0"};
        QTest::newRow("no company, no employee") << AuthState{} << QStringList{"Не указано", "—", "—", "0"};
    }
    void companyProfile() {
        QFETCH(AuthState, session);
        QFETCH(QStringList, values);
        const QVariantList rows = companyProfileRows(session);
        // The fetched variable "values" hides the helper of that name within this function, so the
        // helper has to be called with the leading colons.
        QCOMPARE(::values(rows, "label"), (QStringList{"Название", "Владелец", "Дата регистрации", "Складов"}));
        QCOMPARE(::values(rows, "value"), values);
    }

    // The groups come from the local table, each counting only the session's warehouses; no rows
    // and a company without groups show the empty state.
    void warehouseGroupsCountTheSessionsWarehouses() {
        open(prefsFile());
        PowerSyncDb* db = c().read(powerSyncDbProvider);
        const QString insert =
            QStringLiteral("INSERT INTO warehouse_groups (id, company_id, name, created_at) VALUES (?, ?, ?, ?)");
        // Each row has a purpose: g-2 has an empty name and gets a substitute, g-3 has one
        // warehouse, and g-9 belongs to another company and must not show.
        for (const QVariantList& row : {QVariantList{"g-1", "c-1", "Бишкек", "2025-01-01"},
                                        QVariantList{"g-2", "c-1", "", "2025-01-01"},
                                        QVariantList{"g-3", "c-1", "Ош", "2025-01-01"},
                                        QVariantList{"g-9", "c-2", "Чужая", "2025-01-01"}})
            (void)runTask(db->execute(insert, row));
        AuthState session = ownerSession();
        // Exists only in the session and has no row in the local table, which shows where the
        // counts come from.
        session.availableWarehouses.append(warehouse("w-3", "Ларёк", QStringLiteral("g-3")));
        SettingsScreenController& ctl = screen(session);
        ctl._openSubScreen("groups");
        // The read runs on the database's thread and may be done already; either state is right here.
        QVERIFY(QStringList({"loading", "data"}).contains(ctl.groupsStatus()));
        QVERIFY(settle(ctl));
        QCOMPARE(ctl.groupsStatus(), QString("data"));
        const QVariantList tiles = ctl.groupTiles();
        // The tiles come by stored name, not in the order of insertion, so the nameless g-2 moves
        // ahead of g-1. The counts follow the same order: none in g-2, two in g-1 with the
        // inactive shop included, one in g-3.
        QCOMPARE(values(tiles, "name"), (QStringList{"Без названия", "Бишкек", "Ош"}));
        QCOMPARE(values(tiles, "count"), (QStringList{"0 скл.", "2 скл.", "1 скл."}));
        QCOMPARE(tiles.at(1).toMap().value("warehouses").toStringList(), (QStringList{"• Склад", "• Магазин"}));
        QCOMPARE(tiles.at(0).toMap().value("warehouses").toStringList(), QStringList{});

        // Without a company the status still has to reach "data" with no tiles, so that the sheet
        // shows its empty state and does not stay at loading.
        c().setState(authProvider, AuthState{});
        ctl._openSubScreen("groups");
        QVERIFY(settle(ctl));
        QCOMPARE(ctl.groupsStatus(), QString("data"));
        QVERIFY(ctl.groupTiles().isEmpty());
    }

    void warehousesSheet() {
        open(prefsFile());
        AuthState session = ownerSession();
        // Cut down to one warehouse, so that the full session set at the end differs from what the
        // sheet holds.
        session.availableWarehouses = {session.availableWarehouses.first()};
        SettingsScreenController& ctl = screen(session);
        ctl._openSubScreen("warehouses");
        QCOMPARE(ctl.warehousesSubtitle(), QString("1 складов"));
        QCOMPARE(warehousesCountText(0), QString("0 складов"));
        const QVariantMap tile = ctl.warehouseTiles().first().toMap();
        QCOMPARE(tile.value("current").toBool(), true);
        QCOMPARE(tile.value("status").toString(), QString("Активен"));
        QCOMPARE(tile.value("address").toString(), QString("ул. Ленина 1"));
        // The free function is given the full session here, for the second warehouse: not
        // selected, inactive and without an address, which gives an empty string.
        const QVariantMap other = warehouseTiles(ownerSession()).at(1).toMap();
        QCOMPARE(other.value("current").toBool(), false);
        QCOMPARE(other.value("status").toString(), QString("Неактивен"));
        QCOMPARE(other.value("address").toString(), QString());
        // The sheet shows the session as it was when it opened.
        c().setState(authProvider, ownerSession());
        QCOMPARE(ctl.warehousesSubtitle(), QString("1 складов"));
    }

    // A permission with a known label shows that label; an unknown key shows as it is, so a
    // permission added later still appears. The system role has an icon of its own.
    void roleTilesLabelTheirPermissions() {
        const QVariantList tiles = roleTiles({role("Админ", {"sales", "some_new_key"}, true), role("Кассир", {})});
        QCOMPARE(tiles.size(), 2);
        const QVariantMap admin = tiles.at(0).toMap();
        QCOMPARE(admin.value("system").toBool(), true);
        QCOMPARE(admin.value("icon").toString(), QString("shield"));
        const QStringList chips = admin.value("chips").toStringList();
        QCOMPARE(chips.size(), 2);
        // Asks only that the key was replaced, so the wording of the label can change without
        // breaking the test.
        QVERIFY(chips.at(0) != QString("sales"));
        QCOMPARE(chips.at(1), QString("some_new_key"));
        QCOMPARE(tiles.at(1).toMap().value("icon").toString(), QString("admin_panel_settings"));
    }

    // The access line tells "not set" from "set but empty"; only whether a PIN is set leaves.
    void securityTilesNeverShowThePin() {
        // The letter is the first of the name in upper case, "?" when there is no name. The first
        // employee has no list of warehouses, the second an empty one, the third two entries.
        const QVariantList tiles = securityTiles({employee("e-1", "айгуль", "4321"),
                                                  employee("e-2", "", "", QStringList{}),
                                                  employee("e-3", "Бакыт", "9876", QStringList{"w-1", "w-2"})});
        QCOMPARE(values(tiles, "letter"), (QStringList{"А", "?", "Б"}));
        QCOMPARE(values(tiles, "access"), (QStringList{"Все склады", "0 складов", "2 складов"}));
        QCOMPARE(values(tiles, "hasPin"), (QStringList{"true", "false", "true"}));
        // Goes through every value of every tile, whatever its key, so a field added later that
        // carries a PIN would fail here too.
        for (const QVariant& t : tiles)
            for (const QVariant& v : t.toMap())
                QVERIFY(!v.toString().contains("4321") && !v.toString().contains("9876"));
    }

    // The pricing sheet: a point or a comma marks the decimals; a negative or non-number text
    // stores nothing and says so; zero and more than a hundred are percentages too.
    void pricing_data() {
        QTest::addColumn<QString>("wholesale");
        QTest::addColumn<QString>("vip");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("reopened");
        QTest::newRow("point") << "10.5" << "5" << true << "10.5";
        QTest::newRow("comma") << "10,5" << "5" << true << "10.5";
        // Blanks around the number are ignored, and the text comes back with one decimal, as
        // "7.0".
        QTest::newRow("blanks") << " 7 " << "5" << true << "7.0";
        QTest::newRow("zero") << "0" << "0" << true << "0.0";
        QTest::newRow("above a hundred") << "150" << "5" << true << "150.0";
        QTest::newRow("negative") << "-1" << "5" << false << "10.0";
        // The two percentages are saved together or not at all: 12 is fine by itself, yet
        // wholesale stays at 10.0 because the other field is refused.
        QTest::newRow("negative vip") << "12" << "-1" << false << "10.0";
        QTest::newRow("not a number") << "десять" << "5" << false << "10.0";
        QTest::newRow("empty") << "" << "5" << false << "10.0";
    }
    void pricing() {
        QFETCH(QString, wholesale);
        QFETCH(QString, vip);
        QFETCH(bool, saved);
        QFETCH(QString, reopened);
        // One preferences file per data row, named by its tag. With a shared one, a saved row
        // would change the 10.0 and 5.0 the next row starts from.
        open(m_dir.filePath(QStringLiteral("pricing-%1.ini").arg(QTest::currentDataTag())));
        SettingsScreenController& ctl = screen(ownerSession());
        ctl._openSubScreen("pricing");
        QCOMPARE(ctl.wholesaleText(), QString("10.0"));
        QCOMPARE(ctl.vipText(), QString("5.0"));
        SnackBarService& bars = testing::snackBars();
        bars.hide();
        QCOMPARE(ctl.savePricing(wholesale, vip), saved);
        QVERIFY(bars.isVisible());
        QCOMPARE(bars.message(), saved ? QString("Настройки скидок сохранены")
                                       : QString("Введите корректные положительные числа"));
        if (!saved) QCOMPARE(c().read(clientDiscountSettingsProvider), (ClientDiscountSettings{10.0, 5.0}));
        // Opening the sheet again fills the fields from the stored values, so a refused text is
        // gone and an accepted one comes back in its normal form, "10,5" as "10.5".
        ctl._openSubScreen("pricing");
        QCOMPARE(ctl.wholesaleText(), reopened);
        // A refused save leaves the key out of the store altogether, so the 10.0 read above is the
        // default and not a written copy.
        QCOMPARE(prefs().containsKey(QString::fromLatin1(ClientDiscountSettings::kWholesaleKey)), saved);
    }

    // Rate lines with four decimals (1.0000 for a code the rates lack), none for som, none without
    // rates; the line under the rows for each state of the rates.
    void currencyDialog() {
        // UZS and EUR are left out on purpose, for the fallback of 1.0000; the others show the
        // padding, 0.95 as 0.9500.
        const ExchangeRates rates({{"USD", 87.45}, {"KZT", 0.1734}, {"RUB", 0.95}},
                                  QDateTime(QDate(2026, 12, 1), QTime(9, 5)));
        const QVariantList rows = currencyRows(AppCurrency::usd, rates);
        QCOMPARE(values(rows, "subtitle"),
                 (QStringList{"KGS — сом", "KZT — ₸\nКурс НБ КР: 1 KZT = 0.1734 с",
                              "UZS — сўм\nКурс НБ КР: 1 UZS = 1.0000 с", "RUB — ₽\nКурс НБ КР: 1 RUB = 0.9500 с",
                              "USD — $\nКурс НБ КР: 1 USD = 87.4500 с", "EUR — €\nКурс НБ КР: 1 EUR = 1.0000 с"}));
        QCOMPARE(values(rows, "chosen"), (QStringList{"false", "false", "false", "false", "true", "false"}));
        // Without rates the second line disappears and only the code and the sign are left.
        QCOMPARE(values(currencyRows(AppCurrency::kgs, std::nullopt), "subtitle").at(1), QString("KZT — ₸"));

        // Day, month, hour and minute are padded to two digits, as the 1 and 9:05 given above
        // show.
        QCOMPARE(ratesLine(RatesState::data(rates)), QString("Данные НБ КР обновлены: 01.12.2026 09:05"));
        QCOMPARE(ratesLine(RatesState::error("offline")), QString("Не удалось загрузить свежие курсы (офлайн)"));
        QCOMPARE(ratesStatus(RatesState::error("offline")), QString("error"));
        QCOMPARE(ratesStatus(RatesState::loading()), QString("loading"));

        // A choice changes the currency item's subtitle; the same choice changes nothing.
        open(prefsFile());
        SettingsScreenController& ctl = screen(ownerSession());
        ctl._showCurrencyPicker();
        QSignalSpy sections(&ctl, &SettingsScreenController::sectionsChanged);
        // Choices go by position in the rows: 0 is the som, already chosen, so the sections must
        // not be announced as changed; 1 is the tenge.
        ctl.chooseCurrency(0);
        QCOMPARE(sections.count(), 0);
        ctl.chooseCurrency(1);
        QCOMPARE(c().read(currencyProvider), AppCurrency::kzt);
        QCOMPARE(subtitleOf(ctl.sectionList(), "Валюта"), QString("Казахстанский тенге (KZT)"));
        // The picker's own rows move their mark as well, not just the subtitle behind it.
        QCOMPARE(values(ctl.currencyRows(), "chosen").indexOf("true"), 1);
    }
};

// Unlike a run without a GUI, this one creates the GUI application that the window, its items and
// the taps need.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
