// The goods receipt screen's view over a real database file: the layout a window width gets, the
// narrow layout's invoice bar, F2 posting once while the key is held, and a phone-wide window
// inside the shell posting through the invoice sheet by taps alone.

#include "support/screen_scope.h"
#include "data/arrival_repository.h"
#include "providers/arrival_provider.h"
#include "providers/arrival_repository_provider.h"
#include "routing/app_router_provider.h"
#include "routing/router_controller.h"
#include "screens/arrival/arrival_screen_controller.h"
#include "screens/arrival/quick_create_controller.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QtTest>

#include <sqlite3.h>

Q_IMPORT_QML_PLUGIN(Velkaro_DesignSystemPlugin)
Q_IMPORT_QML_PLUGIN(Velkaro_AppPlugin)

using namespace velkaro;
using namespace velkaro::arrival;

namespace {

using test::findItem;
using test::shown;
using test::tapMiddle;

routing::ShellSession atWork() {
    routing::ShellSession session;
    session.decision = routing::RedirectInput{true, QStringLiteral("w1"), QStringList{"income", "inventory", "sales", "reports"}, false};
    session.employeeName = QStringLiteral("Айгуль");
    session.roleName = QStringLiteral("Кладовщик");
    session.warehouseName = QStringLiteral("Центральный");
    return session;
}

}  // namespace

class TestArrivalView : public QObject, protected test::ScreenScope {
    Q_OBJECT

    QQuickWindow* open(int width, int height = 700,
                       const QByteArray& content = "ArrivalScreen { anchors.fill: parent }") {
        QQuickWindow* window = openView(width, height, content);
        if (window) window->requestActivate();
        return window;
    }
    // The shell at the goods receipt, its catalogue loaded, with the window's snack bars over it.
    QQuickWindow* openInShell(int width, int height) {
        testing::snackBars().attachTo(qmlEngine());
        QQuickWindow* window = open(width, height, "RouterView { anchors.fill: parent }\n"
                                                   "SnackBarHost { anchors.fill: parent }");
        if (!window || !QTest::qWaitForWindowExposed(window)) return nullptr;
        auto* router = m_window->findChild<routing::RouterController*>(QStringLiteral("router"));
        if (!router || !QTest::qWaitFor([router] { return router->inShell(); })) return nullptr;
        router->go(QStringLiteral("/income"));
        if (!QTest::qWaitFor([this] {
                return controller() && controller()->catalogueStatus() == ArrivalScreenController::Ready;
            }))
            return nullptr;
        return window;
    }
    ArrivalScreenController* controller() { return m_window->findChild<ArrivalScreenController*>(); }
    int arrivals() { return m_local->value("SELECT COUNT(*) AS n FROM arrivals").toInt(); }

private slots:
    void initTestCase() { prepareViews(); }

    void init() {
        openLocal();
        m_local->exec(
            "INSERT INTO products (id, company_id, warehouse_id, name, barcode, quantity, "
            "cost_price, selling_price) VALUES ('p1', 'c1', 'w1', 'Молоко', '4600001', 5, 10, 20)");
        provide("c1", "w1",
                {arrivalRepositoryProvider.overrideWithValue(
                     std::make_shared<ArrivalRepository>(m_local->get(), m_local->queue())),
                 arrivalSessionProvider.overrideWithValue(ArrivalSession{"c1", QString("e1"), "w1"}),
                 // Signed in at the warehouse, for the views that open inside the shell.
                 routing::shellSessionProvider.overrideWithValue(atWork()),
                 routing::signOutProvider.overrideWithValue(std::function<void()>([] {}))});
    }

    void cleanup() { closeScope(); }

    void layoutByWindowWidth() {
        QQuickWindow* window = open(899);
        QVERIFY(window);
        QQuickItem* root = window->contentItem();
        QTRY_COMPARE(controller()->catalogueStatus(), int(ArrivalScreenController::Ready));
        QVERIFY(!shown(root, "arrivalInvoicePane"));  // narrow: the invoice lives in the sheet
        QVERIFY(!shown(root, "invoiceBar"));          // and its bar waits for the first line
        controller()->scanOrSearch("4600001");
        QTRY_VERIFY(shown(root, "invoiceBar"));
        controller()->clearInvoice();
        QTRY_VERIFY(!shown(root, "invoiceBar"));

        window = open(900);
        QVERIFY(window);
        QTRY_VERIFY(shown(window->contentItem(), "arrivalInvoicePane"));
        QVERIFY(!shown(window->contentItem(), "invoiceBar"));
    }

    void f2PostsOnceWhileHeld() {
        QQuickWindow* window = open(1200);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTRY_COMPARE(controller()->catalogueStatus(), int(ArrivalScreenController::Ready));
        QTest::keyClick(window, Qt::Key_F2);  // an empty invoice: nothing
        controller()->scanOrSearch("4600001");
        QTRY_VERIFY(window->activeFocusItem());
        // A held key: the press and its repeats arrive before the first posting has finished. Another
        // connection holds the write lock meanwhile, so the posting cannot finish before the repeats
        // however fast the worker is.
        sqlite3* blocker = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(m_local->dir.filePath("velkaro.db")).constData(), &blocker),
                 SQLITE_OK);
        QCOMPARE(sqlite3_exec(blocker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        for (bool repeat : {false, true, true}) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier, QString(), repeat);
            QCoreApplication::sendEvent(window, &press);
        }
        QVERIFY(controller()->posting());
        sqlite3_exec(blocker, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(blocker);
        QTRY_VERIFY(!controller()->posting());
        QCOMPARE(arrivals(), 1);
        QCOMPARE(controller()->lineCount(), 0);
        QCOMPARE(m_local->value("SELECT quantity FROM products WHERE id = 'p1'").toInt(), 6);
    }

    // The invoice line's price field reads a comma as the decimal point (it used to drop it and
    // store a tenfold price); text that is not a number stays as typed, marked, and changes nothing.
    void linePriceFieldReadsCommaAndRefusesText() {
        QQuickWindow* window = open(1200);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTRY_COMPARE(controller()->catalogueStatus(), int(ArrivalScreenController::Ready));
        controller()->scanOrSearch("4600001");
        QQuickItem* cost = nullptr;
        QTRY_VERIFY((cost = findItem(window->contentItem(), "costField")) && cost->isVisible());
        const auto type = [&](const QString& text) {
            cost->forceActiveFocus();
            cost->setProperty("text", QString());
            for (char c : text.toLatin1()) QTest::keyClick(window, c);
            QTest::keyClick(window, Qt::Key_Return);
        };
        const auto lineCost = [&] { return controller()->lineModel().lines().first().costPrice(); };

        type("12,5");
        QTRY_COMPARE(lineCost(), 12.5);
        QCOMPARE(cost->property("error").toString(), QString());

        type("1.2.3");
        QCOMPARE(cost->property("text").toString(), QStringLiteral("1.2.3"));  // kept as typed
        QCOMPARE(cost->property("error").toString(), QStringLiteral("Введите число, например 12,5"));
        QCOMPARE(lineCost(), 12.5);
    }

    // A phone-wide window: the shell's bottom bar takes the foot of the window, the page ends above
    // it, so the invoice bar takes a tap, its sheet opens above everything, and its button posts.
    void narrowPostsThroughTheSheet() {
        QQuickWindow* window = openInShell(390, 844);
        QVERIFY(window);
        QQuickItem* root = window->contentItem();
        QTRY_VERIFY(shown(root, "mobileBar"));
        controller()->scanOrSearch("4600001");
        QTRY_VERIFY(shown(root, "invoiceBar"));

        QQuickItem* bar = findItem(root, "invoiceBar");
        QQuickItem* mobileBar = findItem(root, "mobileBar");
        QVERIFY(bar->mapToScene(QPointF(0, bar->height())).y() <= mobileBar->mapToScene(QPointF(0, 0)).y());
        tapMiddle(window, bar);
        auto* sheet = m_window->findChild<QObject*>(QStringLiteral("invoiceSheet"));
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->property("opened").toBool());

        QQuickItem* post = nullptr;
        QTRY_VERIFY((post = findItem(window->contentItem(), "postButton")) && post->isVisible());
        QVERIFY(post->mapToScene(QPointF(0, post->height())).y() <= window->height());
        tapMiddle(window, post);
        QTRY_COMPARE(arrivals(), 1);
        QTRY_VERIFY(!sheet->property("visible").toBool());
        QCOMPARE(controller()->lineCount(), 0);
        QCOMPARE(m_local->value("SELECT quantity FROM products WHERE id = 'p1'").toInt(), 6);
        QTRY_VERIFY(!shown(root, "invoiceBar"));
    }

    // What is typed or switched in quick creation's parts reaches its form (a price with a comma
    // as typed); the new-category form the plus opened is closed again when the form next opens.
    void quickCreatePartsFeedTheForm() {
        QQuickWindow* window = open(1200, 800);
        QVERIFY(window);
        QTRY_COMPARE(controller()->catalogueStatus(), int(ArrivalScreenController::Ready));
        controller()->createNew();
        auto* dialog = m_window->findChild<QObject*>(QStringLiteral("quickCreateDialog"));
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("opened").toBool());
        auto* form = dialog->property("form").value<QuickCreateProductController*>();
        QVERIFY(form);
        QQuickItem* scene = window->contentItem();
        const auto type = [&](QQuickItem* field, const QByteArray& text) {
            field->forceActiveFocus();
            for (char c : text) QTest::keyClick(window, c);
        };
        type(findItem(scene, "nameField"), "Kefir");
        QCOMPARE(form->fields()->name(), QStringLiteral("Kefir"));
        type(dialog->property("sellingField").value<QQuickItem*>(), "95,5");
        QCOMPARE(form->fields()->sellingPrice(), QStringLiteral("95,5"));

        QQuickItem* storefront = findItem(scene, "storefrontSwitch");
        QVERIFY(storefront);
        QVERIFY(!form->fields()->storefront());
        storefront->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_Space);
        QTRY_VERIFY(form->fields()->storefront());

        QVERIFY(!shown(scene, "newCategoryForm"));
        tapMiddle(window, findItem(scene, "addCategory"));
        QTRY_VERIFY(shown(scene, "newCategoryForm"));
        tapMiddle(window, findItem(scene, "quickCreateCancel"));
        QTRY_VERIFY(!dialog->property("visible").toBool());
        controller()->createNew();
        QTRY_VERIFY(dialog->property("opened").toBool());
        QVERIFY(!shown(scene, "newCategoryForm"));
    }

    // Quick creation over the wide shell is modal over the whole window: the sidebar beside it takes
    // no tap, a message shows above it without hiding its buttons, and Esc cancels it.
    void quickCreateIsModalOverTheWindow() {
        // Enough tiles for the catalogue behind the dialog to scroll.
        for (int i = 0; i < 40; ++i)
            m_local->exec(
                QStringLiteral("INSERT INTO products (id, company_id, warehouse_id, name, quantity) "
                               "VALUES ('x%1', 'c1', 'w1', 'Товар %1', 1)")
                    .arg(i));
        QQuickWindow* window = openInShell(1280, 720);
        QVERIFY(window);
        auto* router = m_window->findChild<routing::RouterController*>(QStringLiteral("router"));
        controller()->createNew();
        auto* dialog = m_window->findChild<QObject*>(QStringLiteral("quickCreateDialog"));
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("opened").toBool());

        QQuickItem* scene = window->contentItem();
        QQuickItem* products = findItem(scene, "navItem_/inventory");
        QVERIFY(products);
        tapMiddle(window, products);
        QTest::qWait(50);
        QCOMPARE(router->location(), QString("/income"));
        QVERIFY(dialog->property("opened").toBool());

        // The wheel over the catalogue beside the dialog's box leaves the catalogue where it was.
        QQuickItem* tiles = findItem(scene, "productTiles");
        QVERIFY(tiles);
        QVERIFY(tiles->property("contentHeight").toReal() > tiles->height());
        const QPointF beside = tiles->mapToScene(QPointF(30, tiles->height() / 2));
        QVERIFY(beside.x() < findItem(scene, "quickCreateSave")->mapToScene(QPointF(0, 0)).x() - 40);
        for (int i = 0; i < 3; ++i) {
            QWheelEvent wheel(beside, window->mapToGlobal(beside), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(window, &wheel);
        }
        QTest::qWait(100);
        QCOMPARE(tiles->property("contentY").toReal(), tiles->property("originY").toReal());

        testing::snackBars().showError(QStringLiteral("Введите название товара"));
        QQuickItem* bar = findItem(scene, "snackBar");
        QQuickItem* save = findItem(scene, "quickCreateSave");
        QVERIFY(bar && save);
        QTRY_VERIFY(bar->isVisible());
        QTest::qWait(300);  // the entrance has run
        const QRectF barRect = bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height()));
        const QRectF saveRect = save->mapRectToScene(QRectF(0, 0, save->width(), save->height()));
        QVERIFY2(!barRect.intersects(saveRect), "the message hides the save button");
        QVERIFY(barRect.top() >= 0);

        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QCOMPARE(dialog->property("form").value<QObject*>(), nullptr);
    }
};

QTEST_MAIN(TestArrivalView)
#include "tst_arrival_view.moc"
