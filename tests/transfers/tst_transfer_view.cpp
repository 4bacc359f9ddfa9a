// The transfer screen's view over the application's own root, offscreen: the layout a window
// width gets (the invoice beside the catalogue from 900, the bar below), the invoice's empty
// placeholder, the send button's state, and the badges of the two list tabs.

#include "support/screen_window.h"
#include "app/provider_scope.h"
#include "data/power_sync_db.h"
#include "data/secure_store.h"
#include "data/sync/sync_outbox.h"
#include "providers/auth_provider.h"
#include "screens/transfer/transfer_screen_controller.h"
#include "support/stored_session.h"
#include "support/test_root.h"
#include "support/test_snack_bars.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The QML modules are linked statically. Without these references the linker may drop the plugins,
// and the imports would then fail at run time.
Q_IMPORT_QML_PLUGIN(Velkaro_DesignSystemPlugin)
Q_IMPORT_QML_PLUGIN(Velkaro_AppPlugin)

using namespace velkaro;
using velkaro::test::storedOwnerSession;
using namespace velkaro::transfer;

namespace {

using test::findItem;
using test::shown;

}  // namespace

// Each test gets a new root, scope and engine, and open() loads the real screen into a window. The
// tests act through the controller and look at the result in the item tree, finding items by name.
// The members are declared in order of dependence, so they are also destroyed in the reverse
// order.
class TestTransferView : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<AppRoot> m_root;
    std::unique_ptr<ProviderScope> m_scope;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_window;

    vx::ProviderContainer& c() { return m_root->container(); }
    void exec(const QString& sql) { runTask(c().read(powerSyncDbProvider)->execute(sql)); }

    // May be called again within a test: the old window and its controller go first, so pointers
    // to earlier items are dead and the invoice starts empty. Returns null if the window could not
    // be made, which the caller must check.
    QQuickWindow* open(int width) {
        m_window.reset();
        QQuickWindow* window =
            test::openInWindow(*m_engine, *m_scope, m_window, width, 700, "TransferScreen { anchors.fill: parent }");
        if (!window) return nullptr;
        // The lambda gives the macro a void function to return from. The null check comes first
        // because the status can't be read until the controller exists.
        [&] { QTRY_VERIFY(controller() && controller()->catalogueStatus() == TransferScreenController::Ready); }();
        return window;
    }
    // The controller is created by the QML and found by its type, so this needs an open window.
    TransferScreenController* controller() { return m_window->findChild<TransferScreenController*>(); }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        // Qt Quick Controls fixes its style when first loaded, so it must be chosen before an
        // engine loads any QML.
        QQuickStyle::setStyle("Material");
    }

    void init() {
        QFile::remove(m_dir.filePath("velkaro.db"));
        QFile::remove(m_dir.filePath("velkaro.db.ini"));
        m_root = testing::makeRoot(m_dir.filePath("velkaro.db"), {testing::snackBarsOverride()});
        exec("INSERT INTO warehouses (id, organization_id, group_id, name) VALUES "
             "('w-1', 'c-1', 'g1', 'Склад'), ('w-2', 'c-1', 'g1', 'Магазин')");
        exec("INSERT INTO products (id, company_id, warehouse_id, name, barcode, quantity, cost_price, "
             "selling_price) VALUES ('p1', 'c-1', 'w-1', 'Чай', '111', 5, 150, 200)");
        // The session has to be stored before the auth notifier initializes and restores it.
        c().read(secureStoreProvider)
            ->write(QString::fromLatin1(AuthNotifier::kStoredSessionKey), storedOwnerSession());
        runTask(c().notifier(authProvider)->initialized());
        m_scope = std::make_unique<ProviderScope>(c());
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath("qrc:/qt/qml");
    }

    void cleanup() {
        // Items go before their engine, the engine before the scope that its QML uses, and the
        // root last, once no flush is running on its database.
        m_window.reset();
        m_engine.reset();
        m_scope.reset();
        QTRY_VERIFY(!c().read(syncOutboxProvider)->isFlushing());
        m_root.reset();
    }

    void layoutByWindowWidth() {
        QQuickWindow* window = open(899);
        QVERIFY(window);
        QQuickItem* root = window->contentItem();
        QVERIFY(!shown(root, "transferInvoicePane"));  // narrow: the invoice lives in the sheet
        QVERIFY(!shown(root, "invoiceBar"));           // and its bar waits for the first line
        // "111" is p1's barcode, so this adds a line without a click. The bar appears with the
        // first line and must go again when the minus removes it.
        controller()->scanOrSearch("111");
        QTRY_VERIFY(shown(root, "invoiceBar"));
        controller()->decrement(0);
        QTRY_VERIFY(!shown(root, "invoiceBar"));

        window = open(900);
        QVERIFY(window);
        // The previous content item was destroyed with its window, so the root must be taken
        // again.
        root = window->contentItem();
        QTRY_VERIFY(shown(root, "transferInvoicePane"));
        QVERIFY(!shown(root, "invoiceBar"));
        QVERIFY(shown(root, "emptyInvoice"));
        controller()->scanOrSearch("111");
        QTRY_VERIFY(shown(root, "invoiceFooter"));
        QVERIFY(!shown(root, "emptyInvoice"));
        QQuickItem* send = findItem(root, "sendButton");
        QVERIFY(send);
        QVERIFY(!send->isEnabled());  // no destination yet
        controller()->setDestination(0);
        QTRY_VERIFY(send->isEnabled());
        // The line holds one piece, so a single minus removes it.
        controller()->decrement(0);  // the last line gone: the placeholder again
        QTRY_VERIFY(shown(root, "emptyInvoice"));
        QVERIFY(!shown(root, "invoiceFooter"));
    }

    void badgesShowCounts() {
        // This row is there before the window opens, so the badge comes from the first read. It
        // goes to w-1 and counts as incoming; the outgoing count is 0 and its badge stays hidden.
        exec("INSERT INTO transfers (id, company_id, from_warehouse_id, to_warehouse_id, status, created_at, "
             "updated_at) VALUES ('t1', 'c-1', 'w-2', 'w-1', 'pending', '2025-01-01', '2025-01-01')");
        QQuickWindow* window = open(1280);
        QVERIFY(window);
        QQuickItem* root = window->contentItem();
        QTRY_VERIFY(shown(root, "inboxTabBadge"));
        QVERIFY(!shown(root, "outboxTabBadge"));
        // Inserted with the window open and past the controller, so the badge has to follow the
        // table itself.
        exec("INSERT INTO transfers (id, company_id, from_warehouse_id, to_warehouse_id, status, created_at, "
             "updated_at) VALUES ('t2', 'c-1', 'w-1', 'w-2', 'pending', '2025-01-02', '2025-01-02')");
        QTRY_VERIFY(shown(root, "outboxTabBadge"));
        QCOMPARE(controller()->outgoingCount(), 1);
        QCOMPARE(controller()->incomingCount(), 1);
    }
};

QTEST_MAIN(TestTransferView)
#include "tst_transfer_view.moc"
