// The point-of-sale view under a scope, offscreen: the layout and the first focus a window width
// gets (900 is wide, 899 narrow), the cart bar of narrow windows and its sheet, and the search text
// kept across the products/services switch.

#include "support/screen_window.h"
#include "sales_fixture.h"
#include "app/provider_scope.h"
#include "providers/cart_provider.h"
#include "screens/sales/sales_screen_controller.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QtTest>

// Loads the real SalesScreen into a window and checks what is visible, focused and written there,
// finding items by their names. init() builds a Scope with one product, a ProviderScope over its
// container and a QML engine; open() then creates a window of the asked size on top of them, and
// controller() fetches the screen's controller from it. Tests act partly through that controller
// or the cart provider and partly by mouse, then wait for the QML side to follow. Teardown runs
// from the window back to the data, because each layer uses the one below it.
Q_IMPORT_QML_PLUGIN(Velkaro_DesignSystemPlugin)
Q_IMPORT_QML_PLUGIN(Velkaro_AppPlugin)

using namespace velkaro;
using namespace velkaro::sales;
using namespace sales_fixture;

namespace {

using test::findItem;
using test::shown;

}  // namespace

class TestSalesView : public QObject {
    Q_OBJECT

    std::unique_ptr<Scope> m_data;
    std::unique_ptr<ProviderScope> m_scope;
    std::unique_ptr<QQmlEngine> m_engine;
    // Declared last, so that even without cleanup() the window would go before the engine, the
    // scope and the data it was created from.
    std::unique_ptr<QObject> m_window;

    // Replaces the window of an earlier call, so items and controllers taken from that one must
    // not be used afterwards. The result may be null, hence the QVERIFY after each call. m_window
    // keeps the ownership; the returned pointer is only for use.
    QQuickWindow* open(int width, int height = 800) {
        m_window.reset();
        QQuickWindow* window =
            test::openInWindow(*m_engine, *m_scope, m_window, width, height, "SalesScreen { anchors.fill: parent }");
        // An item gets active focus only in an active window, so without this the focus checks
        // could not succeed.
        if (window) window->requestActivate();
        return window;
    }
    SalesScreenController* controller() { return m_window->findChild<SalesScreenController*>(); }

private slots:
    // Runs once, ahead of any QML: the Controls style has to be chosen before the first controls
    // are loaded. Test mode keeps standard paths away from the user's real data and settings.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QQuickStyle::setStyle("Material");
    }

    void init() {
        // One product with stock 5 at 80, so tile row 0 is known and three taps stay within the
        // stock.
        m_data = std::make_unique<Scope>(QStringList{product("p1", "Молоко", "", "4600001", 5, 80, 0)});
        m_scope = std::make_unique<ProviderScope>(m_data->c());
        m_engine = std::make_unique<QQmlEngine>();
        // The QML modules are compiled into resources under this path, and the engine is told to
        // look there for imports.
        m_engine->addImportPath("qrc:/qt/qml");
    }

    void cleanup() {
        m_window.reset();
        m_engine.reset();
        m_scope.reset();
        m_data.reset();
    }

    void wideFromNineHundred() {
        QQuickWindow* window = open(900);
        QVERIFY(window);
        QTRY_VERIFY(shown(window->contentItem(), "salesCartPane"));
        QVERIFY(!shown(window->contentItem(), "cartBar"));
        QQuickItem* search = findItem(window->contentItem(), "salesSearchField");
        QVERIFY(search);
        QTRY_VERIFY(search->hasActiveFocus());  // a wedge scanner types into it from the start

        window = open(899);
        QVERIFY(window);
        // Waits for the loaded screen first: the checks below are for absence and would pass
        // trivially before anything was laid out.
        QTRY_COMPARE(controller()->productStatus(), int(SalesScreenController::Ready));
        QVERIFY(!shown(window->contentItem(), "salesCartPane"));
        // Focus that should not come cannot be waited for, so the test gives a late focus request
        // 50 ms to show itself.
        QTest::qWait(50);
        QVERIFY(!findItem(window->contentItem(), "salesSearchField")->hasActiveFocus());
    }

    void narrowCartBarAndSheet() {
        QQuickWindow* window = open(390, 844);
        QVERIFY(window);
        QTRY_COMPARE(controller()->productStatus(), int(SalesScreenController::Ready));
        // With an empty cart the bar stays hidden even in a narrow window.
        QVERIFY(!shown(window->contentItem(), "cartBar"));
        QQuickItem* badge = findItem(window->contentItem(), "tileBadge");
        QVERIFY(badge);
        QVERIFY(badge->isVisible() && badge->width() > 0);  // the stock badge with the price
        // Neither hides the other: the price is whole and the badge off it (beside or under it).
        QQuickItem* price = findItem(window->contentItem(), "tilePrice");
        QVERIFY(price);
        // A Text reports truncated when its content was elided, so this asserts that the price is
        // readable in full.
        QVERIFY(!price->property("truncated").toBool());
        // The two items may have different parents, so both boxes are brought into scene
        // coordinates before they are compared.
        const QRectF priceBox = price->mapRectToScene(price->boundingRect());
        const QRectF badgeBox = badge->mapRectToScene(badge->boundingRect());
        QVERIFY2(!priceBox.intersects(badgeBox), qPrintable(QStringLiteral("price %1,%2 %3x%4; badge %5,%6")
                                                                .arg(priceBox.x())
                                                                .arg(priceBox.y())
                                                                .arg(priceBox.width())
                                                                .arg(priceBox.height())
                                                                .arg(badgeBox.x())
                                                                .arg(badgeBox.y())));
        // Three units of 80 make the 3 and the 240 expected below.
        for (int i = 0; i < 3; ++i) controller()->tapProduct(0);
        QTRY_VERIFY(shown(window->contentItem(), "cartBar"));
        QCOMPARE(findItem(window->contentItem(), "cartBarCount")->property("text").toString(), QStringLiteral("3"));
        QCOMPARE(findItem(window->contentItem(), "cartBarTotal")->property("text").toString(), QStringLiteral("сом 240"));

        // The bar opens the sheet with the pane; the pay button is reachable there.
        QQuickItem* bar = findItem(window->contentItem(), "cartBar");
        // mouseClick() takes window coordinates, so the middle of the bar is mapped to the scene
        // first.
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                          bar->mapToScene(QPointF(bar->width() / 2, bar->height() / 2)).toPoint());
        QTRY_VERIFY(shown(window->contentItem(), "payButton"));

        // Clears the cart behind the screen's back, so the bar can vanish only by following the
        // provider.
        m_data->c().notifier(cartProvider)->clear();
        QTRY_VERIFY(!shown(window->contentItem(), "cartBar"));
    }

    void switchingSidesKeepsTheSearch() {
        QQuickWindow* window = open(1280);
        QVERIFY(window);
        QTRY_COMPARE(controller()->productStatus(), int(SalesScreenController::Ready));
        controller()->setSearchQuery("мол");
        QQuickItem* search = findItem(window->contentItem(), "salesSearchField");
        // The query was set on the controller, so the field's text shows that the binding runs
        // from the controller to the field.
        QTRY_COMPARE(search->property("text").toString(), QStringLiteral("мол"));
        controller()->setTab(1);
        QTRY_VERIFY(shown(window->contentItem(), "salesServicePane"));
        QVERIFY(!search->hasActiveFocus());  // the wedge adds scans itself while services are shown
        controller()->setTab(0);
        // Reuses the item found before the switch, so the test relies on the product side being
        // hidden and not destroyed while services are shown.
        QTRY_VERIFY(search->isVisible());
        QCOMPARE(search->property("text").toString(), QStringLiteral("мол"));
        QCOMPARE(controller()->productCount(), 1);
    }
};

QTEST_MAIN(TestSalesView)
#include "tst_sales_view.moc"
