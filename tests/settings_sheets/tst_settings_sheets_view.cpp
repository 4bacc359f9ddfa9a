// The settings sheets' views under a scope, offscreen: the role editor's button row on both sides of
// 600 px and its read-only view of a system role, the payment method tiles and the picture controls,
// and the receipt sheet's copy buttons, preview width and manual printer field.

#include "app/provider_scope.h"
#include "data/auth_repository.h"
#include "data/payment_methods_repository.h"
#include "inventory/inventory_test_support.h"
#include "providers/auth_provider.h"
#include "providers/employee_provider.h"
#include "providers/payment_methods_provider.h"
#include "providers/payment_methods_repository_provider.h"
#include "providers/printer_services_provider.h"
#include "services/printing/printer_service.h"
#include "providers/staff_rights_provider.h"
#include "support/screen_window.h"
#include "support/test_root.h"
#include "support/test_snack_bars.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest/QtTest>

// Statically linked QML modules are registered through these imports. Without them the linker may
// drop the plugins, and the sheets loaded from qrc would not find their types.
Q_IMPORT_QML_PLUGIN(Velkaro_DesignSystemPlugin)
Q_IMPORT_QML_PLUGIN(Velkaro_AppPlugin)

using namespace velkaro;
using velkaro::test::openInWindow;

namespace {

// Held as ints because roleButtonRow reads the button's variant as an int property. If the enum's
// order changes, these two must follow it.
constexpr int kOutlined = 1;  // VXButtonVariant
constexpr int kText = 2;

// The creation time is fixed, so nothing drawn from it depends on the day of the run. The company
// id equals the one company() gives.
Role role(const char* id, const char* name, QStringList keys, bool system) {
    Role::Data d;
    d.id = id;
    d.companyId = "c";
    d.name = name;
    d.permissions = std::move(keys);
    d.isSystem = system;
    d.createdAt = QDateTime(QDate(2025, 1, 10), QTime(9, 0));
    return Role(std::move(d));
}

// The same id "c" is written in role() and in the SQL of paymentMethodSheets, so change all three
// together.
Company company() {
    Company::Data c;
    c.id = "c";
    c.title = "Демо";
    return Company(c);
}

// Popups and delegates sit in the item tree, not always among the window's QObject children.
QQuickItem* item(QQuickWindow* window, const char* name) {
    // A null result means nothing visible has that name, which is why the tests write !item(...)
    // for a control that must not be shown.
    return velkaro::test::findItem(window->contentItem(), QString::fromLatin1(name), velkaro::test::Seen::visible);
}
// The cast gives both sides of QCOMPARE the type int, as the expected counts are int literals.
int visibleCount(QQuickWindow* window, const char* name) {
    return int(velkaro::test::findAll(window->contentItem(), QString::fromLatin1(name)).size());
}

}  // namespace

// Each test declares its container, scope, engine and holder in that order and opens one window
// from them. Locals are destroyed in reverse, so the holder goes first and the container last,
// after the scope that refers to it. Keep this order in new tests.
class TestSettingsSheetsView : public QObject {
    Q_OBJECT

    std::unique_ptr<vx::ProviderContainer> rolesScope() {
        // The company, rights, roles and PIN answer all come from overrides, so the role sheets
        // open without a backend. The rights are full access with an empty key list, and the PIN
        // question is answered with true for any role id.
        return std::make_unique<vx::ProviderContainer>(std::vector<vx::Override>{
            testing::snackBarsOverride(), currentCompanyProvider.overrideWithValue(company()),
            staff::staffRightsProvider.overrideWithValue(staff::StaffRights{true, {}}),
            rolesListProvider.overrideWith([](vx::Ref&, vx::StreamSink<QList<Role>> sink) {
                // Sent once: an ordinary role with two keys and a system role with three.
                // systemRoleView counts those three as chips, so a key added here changes its
                // expected number.
                sink.add({role("r-1", "Кассир", {"sales", "clients"}, false),
                          role("r-sys", "Администратор", {"dashboard", "kitchen_display", "sales"}, true)});
            }),
            rolePinSetProvider.overrideWith([](vx::Ref&, const QString&) -> QCoro::Task<bool> { co_return true; })});
    }

private slots:
    // The two widths are the last one below the break and the first one at it, so moving the limit
    // by a single pixel fails one of the rows.
    void roleButtonRow_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("cancelVariant");
        QTest::addColumn<bool>("shared");
        QTest::newRow("599 px") << 599 << kOutlined << true;
        QTest::newRow("600 px") << 600 << kText << false;
    }
    // Under 600 px "Отмена" is outlined and shares the row with the save button; from 600 px it is a
    // text button beside it.
    void roleButtonRow() {
        // The sheet is opened without a roleId, so it edits a new role.
        QFETCH(int, width);
        QFETCH(int, cancelVariant);
        QFETCH(bool, shared);
        auto container = rolesScope();
        ProviderScope scope(*container);
        QQmlEngine engine;
        engine.addImportPath("qrc:/qt/qml");
        std::unique_ptr<QObject> holder;
        QQuickWindow* window =
            openInWindow(engine, scope, holder, width, 800, "EditRoleSheet { Component.onCompleted: open() }");
        QVERIFY(window);
        QQuickItem* cancel = nullptr;
        // The assignment is repeated on each try until the sheet has built its buttons, and leaves
        // the pointer ready for the checks below.
        QTRY_VERIFY((cancel = item(window, "cancelRoleButton")));
        QQuickItem* save = item(window, "saveRoleButton");
        QVERIFY(save);
        QCOMPARE(cancel->property("variant").toInt(), cancelVariant);
        // Before the first layout the width is 0, and the right edge check below could then pass
        // without proving anything.
        QTRY_VERIFY(save->width() > 0);
        // Shared: "Отмена" grows past its own width to take its part of the row.
        QTRY_COMPARE(cancel->width() > cancel->implicitWidth() + 1, shared);
        // The button's top right corner in window coordinates: at 599 px it must lie at x 599 or
        // less, so the row does not run out of the window.
        QVERIFY(save->mapToScene(QPointF(save->width(), 0)).x() <= width);
        QVERIFY(!item(window, "deleteRoleButton"));
    }

    // A system role shows its chips and nothing to change.
    void systemRoleView() {
        auto container = rolesScope();
        ProviderScope scope(*container);
        QQmlEngine engine;
        engine.addImportPath("qrc:/qt/qml");
        std::unique_ptr<QObject> holder;
        QQuickWindow* window = openInWindow(engine, scope, holder, 390, 800,
                                            "EditRoleSheet { roleId: \"r-sys\"; Component.onCompleted: open() }");
        QVERIFY(window);
        QTRY_VERIFY(item(window, "systemRoleView"));
        // One chip for each key of "r-sys" in rolesScope(): dashboard, kitchen_display and sales.
        QTRY_COMPARE(visibleCount(window, "permissionChip"), 3);
        // These absence checks come after the waits on purpose. On a sheet that is still loading
        // they would pass whatever it showed later.
        QVERIFY(!item(window, "roleEditorView"));
        QVERIFY(!item(window, "saveRoleButton"));
        QVERIFY(item(window, "closeRoleButton"));
    }

    // An existing role offers deletion and, with a stored PIN, its removal.
    void existingRoleOffersDeleteAndPinRemoval() {
        auto container = rolesScope();
        ProviderScope scope(*container);
        QQmlEngine engine;
        engine.addImportPath("qrc:/qt/qml");
        std::unique_ptr<QObject> holder;
        QQuickWindow* window = openInWindow(engine, scope, holder, 390, 800,
                                            "EditRoleSheet { roleId: \"r-1\"; Component.onCompleted: open() }");
        QVERIFY(window);
        // The role arrives through a stream and the PIN answer through a separate task, so the two
        // buttons may appear at different moments and each gets its own wait.
        QTRY_VERIFY(item(window, "deleteRoleButton"));
        QTRY_VERIFY(item(window, "removePinButton"));
        QCOMPARE(item(window, "saveRoleButton")->property("text").toString(), "Сохранить изменения");
    }

    // The tiles of the stored methods; a method with a picture offers "Удалить фото" in its editor.
    void paymentMethodSheets() {
        // Declared before the container, so the database outlives the repository that is built on
        // its handle and queue.
        inventory_test::LocalDb local;
        // An empty QVariant is bound as NULL, so only "m1" has a picture; the editor below opens
        // that one.
        for (const auto& [id, name, qr] : {std::tuple{"m1", "MBank", QVariant("https://cdn.example/q.png")},
                                          std::tuple{"m2", "Kaspi", QVariant()},
                                          std::tuple{"m3", "Optima", QVariant()}})
            local.exec("INSERT INTO payment_methods (id, company_id, name, is_active, qr_image_url, created_at, "
                       "updated_at) VALUES (?, 'c', ?, 1, ?, '2025-01-01', '2025-01-01')",
                       {id, name, qr});
        vx::ProviderContainer container(std::vector<vx::Override>{
            testing::snackBarsOverride(), currentCompanyProvider.overrideWithValue(company()),
            paymentMethodsRepositoryProvider.overrideWithValue(
                std::make_shared<PaymentMethodsRepository>(local.get(), local.queue()))});
        ProviderScope scope(container);
        QQmlEngine engine;
        engine.addImportPath("qrc:/qt/qml");
        std::unique_ptr<QObject> holder;
        // Both sheets open in one window: the list over all three rows, and the editor of "m1"
        // alone.
        QQuickWindow* window = openInWindow(engine, scope, holder, 390, 800,
                                            "PaymentMethodsSheet { Component.onCompleted: open() }\n"
                                            "EditPaymentMethodSheet { methodId: \"m1\"; Component.onCompleted: open() }");
        QVERIFY(window);
        QTRY_COMPARE(visibleCount(window, "methodTile"), 3);
        // Three badges with only one stored picture: the number follows the tiles, not the
        // pictures.
        QCOMPARE(visibleCount(window, "qrBadge"), 3);
        QTRY_VERIFY(item(window, "removePhotoButton"));
        QVERIFY(item(window, "deleteMethodButton"));
    }

    // Copies start at 1 with minus off; the preview narrows for 58 mm; an empty printer list gives
    // the manual field.
    void receiptSheet() {
        // Holds the database file and removes it at the end. It is declared before the root so
        // that the root is gone by then. The empty printer list keeps the result independent of
        // the printers installed on the machine.
        QTemporaryDir dir;
        auto root = testing::makeRoot(dir.filePath("v.db"),
                                      {testing::snackBarsOverride(),
                                       availablePrintersProvider.overrideWith(
                                           [](vx::Ref&) -> QCoro::Task<QList<SystemPrinter>> { co_return {}; })});
        ProviderScope scope(root->container());
        QQmlEngine engine;
        engine.addImportPath("qrc:/qt/qml");
        std::unique_ptr<QObject> holder;
        QQuickWindow* window = openInWindow(engine, scope, holder, 390, 800,
                                            "ReceiptPrinterSettingsSheet { Component.onCompleted: open() }");
        QVERIFY(window);
        QQuickItem* minus = nullptr;
        QTRY_VERIFY((minus = item(window, "copiesMinus")));
        QVERIFY(!minus->isEnabled());
        QVERIFY(item(window, "copiesPlus")->isEnabled());
        QQuickItem* paper = item(window, "receiptPreview");
        QVERIFY(paper);
        QCOMPARE(paper->width(), 300.0);
        // The controller is looked up as a QObject by its object name, since item() returns visual
        // items only.
        QObject* ctl = window->findChild<QObject*>("receiptSettingsCtl");
        QVERIFY(ctl);
        // For a name the object does not declare, setProperty would just add a dynamic property.
        // The wait for 220 below is what proves that the preview follows this one.
        ctl->setProperty("paperWidth", 58);
        QTRY_COMPARE(paper->width(), 220.0);
        // The printer list comes from a task, so the manual field is awaited first; only then does
        // a missing printer row mean anything.
        QTRY_VERIFY(item(window, "manualPrinter"));
        QVERIFY(!item(window, "systemPrinterRow"));
    }
};

// Supplies the application object and event loop the windows and QTRY waits depend on.
QTEST_MAIN(TestSettingsSheetsView)
#include "tst_settings_sheets_view.moc"
