// The courier card as drawn: the menu offers the switch only for the warehouse's own couriers, with
// the label and the action that fit his state, and the removal for every courier.

#include "app/provider_scope.h"
#include "screens/delivery/courier_management_screen_controller.h"
#include "support/screen_window.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickStyle>
#include <QSignalSpy>
#include <QtTest>

using namespace velkaro;
using namespace velkaro::delivery;

// Each data row of menu() draws a CourierCard from what courierCard() makes of a courier, opens
// its menu with a real tap and watches the card's two signals. The container, scope and engine are
// built once and shared by the rows. Members are destroyed in reverse order, so the window goes
// before the engine, and the scope before the container it refers to.
class TstCourierCardView : public QObject {
    Q_OBJECT

    std::unique_ptr<vx::ProviderContainer> m_container;
    std::unique_ptr<ProviderScope> m_scope;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_window;

    // A card for `courier` seen from warehouse "w1"; its menu open.
    QQuickWindow* openCard(const QJsonObject& courier) {
        // Compact JSON is also a valid JavaScript object literal, so the card's map can be pasted
        // into the QML text below as the value of `courier`.
        const QByteArray card =
            QJsonDocument(QJsonObject::fromVariantMap(courierCard(courier, "w1"))).toJson(QJsonDocument::Compact);
        QQuickWindow* window = test::openInWindow(*m_engine, *m_scope, m_window, 390, 400,
                                                  "CourierCard { objectName: 'card'; width: 390; courier: " + card + " }");
        if (!window) return nullptr;
        QQuickItem* button = test::findItem(window->contentItem(), "courierMenuButton");
        if (!button) return nullptr;
        test::tapMiddle(window, button);
        return window;
    }

private slots:
    void initTestCase() {
        // Qt Quick Controls takes its style when it is first loaded, so this has to come before
        // the engine loads any QML.
        QQuickStyle::setStyle("Material");
        m_container = std::make_unique<vx::ProviderContainer>(std::vector<vx::Override>{});
        m_scope = std::make_unique<ProviderScope>(*m_container);
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath("qrc:/qt/qml");
    }

    void menu_data() {
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("toggle");  // empty: not offered
        QTest::newRow("own, active") << "w1" << true << "Отключить";
        QTest::newRow("own, switched off") << "w1" << false << "Включить";
        QTest::newRow("another store's") << "w2" << true << "";
        QTest::newRow("nobody's") << "" << true << "";
    }
    void menu() {
        QFETCH(QString, warehouse);
        QFETCH(bool, active);
        QFETCH(QString, toggle);
        QJsonObject courier{{"id", "c1"}, {"name", "Айбек"}, {"is_active", active}};
        // For the "nobody's" row the key is left out altogether, not sent as an empty text.
        if (!warehouse.isEmpty()) courier.insert("warehouse_id", warehouse);
        QQuickWindow* window = openCard(courier);
        QVERIFY(window);
        QQuickItem* card = test::findItem(window->contentItem(), "card");
        QVERIFY(card);
        // The card is reached as a plain QQuickItem, so its signals are named by text. The spies
        // must be in place before the tap.
        QSignalSpy toggled(card, SIGNAL(toggleRequested()));
        QSignalSpy removed(card, SIGNAL(removeRequested()));

        QQuickItem* remove = nullptr;
        // The removal is there for each courier, so its appearing shows that the menu is open.
        // Only after that does a missing switch mean "not offered" and not "not drawn yet".
        QTRY_VERIFY((remove = test::findItem(window->contentItem(), "removeCourierItem", test::Seen::visible)));
        QQuickItem* item = test::findItem(window->contentItem(), "toggleCourierItem", test::Seen::visible);
        if (toggle.isEmpty()) {
            QVERIFY(!item);
            test::tapMiddle(window, remove);
            QTRY_COMPARE(removed.count(), 1);
            return;
        }
        QVERIFY(item);
        QCOMPARE(item->property("text").toString(), toggle);
        test::tapMiddle(window, item);
        QTRY_COMPARE(toggled.count(), 1);
        // The tap on the switch must not also count as a removal.
        QCOMPARE(removed.count(), 0);
    }
};

QTEST_MAIN(TstCourierCardView)
#include "tst_courier_card_view.moc"
