// The whole application against the running backend: start-up, the owner's sign-in from the login
// screen, the local seeding it starts, the warehouse choice and the staff dialog, the shell, the product
// screen and the goods receipt. VELKARO_FLOW_SHOTS=<folder> keeps a picture of each step.

#include "localdb/run_task.h"
#include "support/backend_env.h"
#include "app/bootstrap.h"
#include "app/view_host.h"
#include "data/power_sync_db.h"
#include "providers/auth_provider.h"
#include "utils/barcode/barcode_targets.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

Q_IMPORT_QML_PLUGIN(Velkaro_DesignSystemPlugin)
Q_IMPORT_QML_PLUGIN(Velkaro_AppPlugin)

using namespace velkaro;

class TestAppFlow : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    void shot(QQuickWindow& window, const QString& name) {
        const QString folder = qEnvironmentVariable("VELKARO_FLOW_SHOTS");
        if (folder.isEmpty()) return;
        QDir().mkpath(folder);
        QTest::qWait(1500);  // transitions and images settle
        window.grabWindow().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void ownerSignsInChoosesAWarehouseAndSeesTheProducts() {
        VELKARO_REQUIRE_BACKEND();
        const auto env = test::BackendEnv::fromEnvironment();

        QQuickWindow window;
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        window.resize(1280, 800);
        ViewHost host(engine, window);

        BootSteps steps = BootSteps::defaults();
        steps.loadConfig = [&env] {
            AppConfig c;
            c.backendUrl = QUrl(env.url);
            c.backendKey = QString::fromUtf8(env.key);
            return c;
        };
        const QString dbPath = m_dir.filePath(QStringLiteral("velkaro.db"));
        steps.openDatabase = [dbPath] { return openPowerSync(dbPath); };
        steps.loadPreferences = [this] {
            return Preferences::load(m_dir.filePath(QStringLiteral("preferences.ini")));
        };
        MemorySecureStore* store = nullptr;
        steps.openSecureStore = [&store]() -> QCoro::Task<std::unique_ptr<SecureStore>> {
            auto memory = std::make_unique<MemorySecureStore>();
            store = memory.get();
            co_return memory;
        };
        AppBootstrap boot(host, steps);
        runTask(boot.run());
        window.show();
        QVERIFY(host.current());
        QCOMPARE(host.current()->objectName(), QStringLiteral("rootView"));

        // Without a stored session the login screen shows; the owner signs in there.
        QTRY_VERIFY(host.current()->findChild<QObject*>(QStringLiteral("loginController")));
        auto* router = host.current()->findChild<QObject*>(QStringLiteral("router"));
        QVERIFY(router);
        QCOMPARE(router->property("location").toString(), QStringLiteral("/login"));
        shot(window, QStringLiteral("01-login"));
        QObject* login = host.current()->findChild<QObject*>(QStringLiteral("loginController"));
        login->setProperty("ownerLogin", QStringLiteral("demo-company"));
        login->setProperty("ownerPassword", QStringLiteral("velkaro-demo-owner"));
        QVERIFY(QMetaObject::invokeMethod(login, "submitOwner"));

        // The session is kept in the protected store, and the router asks for a warehouse.
        vx::ProviderContainer* container = boot.container();
        QTRY_VERIFY_WITH_TIMEOUT(container->read(currentCompanyProvider).has_value(), 15000);
        QCOMPARE(container->read(currentCompanyProvider)->id(), QString::fromLatin1(test::kDemoCompanyId));
        QVERIFY(store->read(QStringLiteral("velkaro_cached_session")).has_value());
        QTRY_COMPARE(router->property("location").toString(), QStringLiteral("/select-warehouse"));
        QVERIFY(!router->property("inShell").toBool());

        // The sign-in started the seeding of the local database.
        QTRY_VERIFY_WITH_TIMEOUT(
            !runTask(boot.root()->database().getAll(QStringLiteral("SELECT id FROM warehouses WHERE id = ?"),
                                          {QString::fromLatin1(test::kDemoWarehouseId)}))
                 .isEmpty(),
            15000);
        shot(window, QStringLiteral("02-select-warehouse"));

        // The owner manages the staff from here.
        QTRY_VERIFY(host.current()->findChild<QQuickItem*>(QStringLiteral("selectWarehouseScreen")));
        auto* selectScreen = host.current()->findChild<QQuickItem*>(QStringLiteral("selectWarehouseScreen"));
        QVERIFY(QMetaObject::invokeMethod(selectScreen, "openStaffDialog"));
        auto* staffDialog = selectScreen->findChild<QObject*>(QStringLiteral("employeeManagementDialog"));
        QVERIFY(staffDialog);
        QTRY_VERIFY(staffDialog->property("opened").toBool());
        shot(window, QStringLiteral("02b-staff"));
        QVERIFY(QMetaObject::invokeMethod(staffDialog, "close"));
        QTRY_VERIFY(!staffDialog->property("visible").toBool());

        // A chosen warehouse opens the shell at the owner's first section.
        container->notifier(authProvider)->selectWarehouse(QString::fromLatin1(test::kDemoWarehouseId));
        QTRY_VERIFY(router->property("inShell").toBool());
        QCOMPARE(router->property("location").toString(), QStringLiteral("/dashboard"));
        shot(window, QStringLiteral("03-shell"));

        // The product screen lists the warehouse's products; the keyboard wedge reaches the same list.
        QVERIFY(QMetaObject::invokeMethod(router, "go", Q_ARG(QString, QStringLiteral("/inventory"))));
        QTRY_VERIFY(host.current()->findChild<QQuickItem*>(QStringLiteral("inventoryScreen")));
        const auto targets = container->read(barcode::barcodeTargetsProvider);
        QVERIFY(targets.inventory);
        QTRY_VERIFY_WITH_TIMEOUT(!targets.inventory->products().isEmpty(), 15000);
        shot(window, QStringLiteral("04-inventory"));

        // The goods receipt opens with the same warehouse's catalogue; the wedge now feeds its draft.
        QVERIFY(QMetaObject::invokeMethod(router, "go", Q_ARG(QString, QStringLiteral("/income"))));
        QTRY_VERIFY(host.current()->findChild<QQuickItem*>(QStringLiteral("arrivalScreen")));
        QVERIFY(container->read(barcode::barcodeTargetsProvider).arrival);
        QTRY_VERIFY_WITH_TIMEOUT(
            !container->read(barcode::barcodeTargetsProvider).arrival->allProducts().isEmpty(), 15000);
        shot(window, QStringLiteral("05-income"));
    }
};

QTEST_MAIN(TestAppFlow)
#include "tst_app_flow.moc"
