// The café's three screens as drawn, offscreen, under a scope over a SQLite file: the analytics'
// grid and lists by width with their empty texts, the table plan's add, delete and QR dialogs, and
// the promotions' create dialog and switch, driven by taps and typing.

#include "app/provider_scope.h"
#include "data/power_sync_db.h"
#include "providers/auth_provider.h"
#include "screens/kitchen/kitchen_promos_screen_controller.h"
#include "screens/kitchen/kitchen_tables_screen_controller.h"
#include "support/run_task.h"
#include "support/screen_window.h"
#include "support/test_snack_bars.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Q_IMPORT_QML_PLUGIN references a statically linked QML module's plugin, so the linker keeps it
// and the engine can resolve the module's types when a screen is created.
Q_IMPORT_QML_PLUGIN(Velkaro_DesignSystemPlugin)
Q_IMPORT_QML_PLUGIN(Velkaro_AppPlugin)

using namespace velkaro;
using namespace velkaro::kitchen;
using test::findAll;
using test::findItem;
using test::tapMiddle;

// One database, container, scope and engine are built in initTestCase and shared by the whole run;
// a test gets its own window alone. Rows written by one test are therefore seen by the next unless
// they are removed. Each test opens a screen, waits with QTRY until its content is there, acts
// through taps and keys, then checks the items and, for tables and promos, the controller behind
// them.
class TstKitchenViews : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The order of these members matters. The container holds a raw pointer to the database and
    // the scope is built over the container, so destruction in reverse order drops the window
    // first, then engine, scope and container, and closes the database before the temporary
    // directory is removed.
    std::unique_ptr<PowerSyncDb> m_db;
    std::unique_ptr<vx::ProviderContainer> m_container;
    std::unique_ptr<ProviderScope> m_scope;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_window;

    // `screen` is the name of a QML type, made to fill a window 800 high, so width is the one size
    // a test varies. The window is kept through m_window; callers check the returned pointer
    // before using it.
    QQuickWindow* open(const char* screen, int width) {
        return test::openInWindow(*m_engine, *m_scope, m_window, width, 800,
                                  QByteArray(screen) + " { anchors.fill: parent }");
    }

    // Types `text` into `field` in place of what it holds.
    static void retype(QQuickWindow* window, QQuickItem* field, const QString& text) {
        // Key clicks are sent to the window, which passes them to the item with active focus, so
        // the field must be focused first.
        field->forceActiveFocus();
        // selectAll exists on the QML text field but not on QQuickItem, hence the call by name.
        // Backspace then removes the selection, which means that an empty `text` leaves the field
        // cleared.
        QMetaObject::invokeMethod(field, "selectAll");
        QTest::keyClick(window, Qt::Key_Backspace);
        // toLatin1 gives 0 for a character outside Latin-1, so the typed text has to stay within
        // it; Cyrillic cannot be entered this way.
        for (const QChar c : text) QTest::keyClick(window, c.toLatin1());
    }

    // A popup's `opened` turns true once its enter transition has ended. While it animates in or
    // out neither isOpen nor isClosed holds, so one is not the negation of the other and callers
    // wait for the one they need. A dialog that is not found gives false in both.
    static bool isOpen(QQuickWindow* window, const char* dialog) {
        QObject* d = window->findChild<QObject*>(dialog);
        return d && d->property("opened").toBool();
    }
    // `visible` turns false after the exit transition, so waiting for this also waits until the
    // dialog no longer covers the screen.
    static bool isClosed(QQuickWindow* window, const char* dialog) {
        QObject* d = window->findChild<QObject*>(dialog);
        return d && !d->property("visible").toBool();
    }

private slots:
    void initTestCase() {
        // The style has to be chosen before the first QML that imports Qt Quick Controls is
        // loaded; a later call has no effect.
        QQuickStyle::setStyle("Material");
        m_db = runTask(PowerSyncDb::open(m_dir.filePath(QStringLiteral("kitchen.db"))));
        // The database goes in as a plain pointer, so m_db must outlive the container. The fixed
        // warehouse "w1" is the one the inserted sale carries, and the snack bar override lets
        // qrDialog read the message shown.
        m_container = std::make_unique<vx::ProviderContainer>(std::vector<vx::Override>{
            powerSyncDbProvider.overrideWithValue(m_db.get()),
            selectedWarehouseIdProvider.overrideWithValue(std::optional<QString>(QStringLiteral("w1"))),
            testing::snackBarsOverride()});
        m_scope = std::make_unique<ProviderScope>(*m_container);
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath("qrc:/qt/qml");
    }
    // Runs after every test function and data row. Dropping the window ends the visit, while the
    // container and the database go on to the next test.
    void cleanup() { m_window.reset(); }

    // Four figures a row from 800 pixels with the lists side by side; two a row and the lists one
    // above the other below; the lists' texts for no rows.
    void analyticsLayout_data() {
        // 800 is the first width with the wide layout, so "just wide" pins the limit as inclusive.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("sideBySide");
        QTest::newRow("wide") << 1000 << 4 << true;
        QTest::newRow("just wide") << 800 << 4 << true;
        QTest::newRow("narrow") << 390 << 2 << false;
    }
    void analyticsLayout() {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(bool, sideBySide);
        QQuickWindow* window = open("KitchenAnalyticsScreen", width);
        QVERIFY(window);
        QQuickItem* root = window->contentItem();
        // The page is polled for because it need not be there as soon as the window is.
        QTRY_VERIFY(test::shown(root, "analyticsPage"));
        QCOMPARE(findItem(root, "metricGrid")->property("columns").toInt(), columns);
        const QList<QQuickItem*> values = findAll(root, "metricValue");
        QCOMPARE(values.size(), 4);
        // The database holds no sales at this point, so the first figure is a formatted zero and
        // not a blank.
        QCOMPARE(values[0]->property("text").toString(), QString("сом 0"));
        QQuickItem* top = findItem(root, "topDishesCard");
        QQuickItem* expenses = findItem(root, "expensesCard");
        // Equal y means the cards share a row. At 390 the comparison must give false, which is
        // what `sideBySide` holds for that width.
        QCOMPARE(top->y() == expenses->y(), sideBySide);
        // Both cards use the object name "emptyText", so each search starts from its own card.
        QCOMPARE(findItem(top, "emptyText", test::Seen::visible)->property("text").toString(),
                 QString("Нет проданных блюд за этот период"));
        QCOMPARE(findItem(expenses, "emptyText", test::Seen::visible)->property("text").toString(),
                 QString("Нет операционных расходов за этот период"));
    }

    // The refresh button reads the figures again: a sale made meanwhile shows in place.
    void analyticsRefresh() {
        QQuickWindow* window = open("KitchenAnalyticsScreen", 1000);
        QVERIFY(window);
        QQuickItem* root = window->contentItem();
        QTRY_VERIFY(test::shown(root, "analyticsPage"));
        // The sale's total of 2500 equals its single line, 5 portions at 500, so the two rows
        // agree with each other.
        runTask(m_db->execute("INSERT INTO sales (id, warehouse_id, status, total_amount) VALUES ('s1', 'w1', 'completed', 2500)"));
        runTask(m_db->execute("INSERT INTO sale_items (id, sale_id, product_name, quantity, selling_price, cost_price, "
                              "item_type) VALUES ('i1', 's1', 'Плов', 5, 500, 200, 'product')"));
        tapMiddle(window, findItem(root, "refreshButton"));
        QTRY_COMPARE(findAll(root, "metricValue")[0]->property("text").toString(), QString("сом 2500"));
        QVERIFY(test::shown(root, "analyticsPage"));
        QCOMPARE(findAll(findItem(root, "topDishesCard"), "figureRow").size(), 1);
        // The database is shared, so the rows are taken out again to leave later tests without
        // sales.
        runTask(m_db->execute("DELETE FROM sale_items"));
        runTask(m_db->execute("DELETE FROM sales"));
    }

    // Adding waits for a name and for seats that are a whole number; empty seats give 4.
    void addTableDialog() {
        QQuickWindow* window = open("KitchenTablesScreen", 390);
        QVERIFY(window);
        QQuickItem* root = window->contentItem();
        QTRY_COMPARE(findAll(root, "tableCard").size(), 6);
        tapMiddle(window, findItem(root, "addTableFab"));
        QTRY_VERIFY(isOpen(window, "addTableDialog"));

        QQuickItem* add = findItem(root, "addTableButton");
        QVERIFY(add);
        // Seats already hold 4 when the dialog opens, so the empty name is what keeps the button
        // disabled.
        QVERIFY(!add->isEnabled());
        // A tap on the disabled button must neither add a table nor close the dialog.
        tapMiddle(window, add);
        QVERIFY(isOpen(window, "addTableDialog"));

        retype(window, findItem(root, "tableNameField"), "Veranda 7");
        QTRY_VERIFY(add->isEnabled());
        QQuickItem* seats = findItem(root, "tableSeatsField");
        QCOMPARE(seats->property("text").toString(), QString("4"));
        retype(window, seats, "abc");
        QTRY_VERIFY(!add->isEnabled());
        QVERIFY(test::shown(root, "tableSeatsError"));
        // Retyping passes through the empty field, which is valid, and ends at "2,5". The button
        // must be disabled again by then, so this is more than the state left over from "abc".
        retype(window, seats, "2,5");
        QVERIFY(!add->isEnabled());
        retype(window, seats, "");
        QTRY_VERIFY(add->isEnabled());
        tapMiddle(window, add);
        QTRY_VERIFY(isClosed(window, "addTableDialog"));

        // The controller is found by its type in the window's object tree, which lets the stored
        // values be read without going through the cards.
        auto* ctl = window->findChild<KitchenTablesScreenController*>();
        QVERIFY(ctl);
        QCOMPARE(ctl->list().size(), 7);
        QCOMPARE(ctl->list().last().name, QString("Veranda 7"));
        // The seats field was left empty, so 4 comes from the default; the zone was not touched
        // either and is "Зал".
        QCOMPARE(ctl->list().last().seats, 4);
        QCOMPARE(ctl->list().last().zone, QString("Зал"));
        QTRY_COMPARE(findAll(root, "tableCard").size(), 7);
    }

    // Deleting the first card asks first and moves the others up; a new visit starts from the samples.
    void deleteTableAndReturn() {
        QQuickWindow* window = open("KitchenTablesScreen", 1000);
        QVERIFY(window);
        QQuickItem* root = window->contentItem();
        QTRY_COMPARE(findAll(root, "tableCard").size(), 6);
        // The first button belongs to the first card, "Стол №1", so "Стол №2" must lead the list
        // afterwards.
        tapMiddle(window, findAll(root, "deleteTableButton").first());
        QTRY_VERIFY(isOpen(window, "deleteTableDialog"));
        tapMiddle(window, findItem(root, "confirmDeleteButton", test::Seen::visible));
        QTRY_COMPARE(findAll(root, "tableCard").size(), 5);
        QCOMPARE(findAll(root, "tableName").first()->property("text").toString(), QString("Стол №2"));

        // The second window runs on the same container and engine. Six cards again show that the
        // deletion lived with the closed screen and was not kept in shared state.
        window = open("KitchenTablesScreen", 1000);
        QVERIFY(window);
        QTRY_COMPARE(findAll(window->contentItem(), "tableCard").size(), 6);
        QCOMPARE(findAll(window->contentItem(), "tableName").first()->property("text").toString(), QString("Стол №1"));
    }

    // The QR dialog names the table over a 200 × 200 picture; "Печать" closes it with the message.
    void qrDialog() {
        QQuickWindow* window = open("KitchenTablesScreen", 1000);
        QVERIFY(window);
        QQuickItem* root = window->contentItem();
        QTRY_COMPARE(findAll(root, "tableCard").size(), 6);
        // Index 4 is the fifth of the six sample tables, "Терраса 1", whose name the title must
        // carry.
        tapMiddle(window, findAll(root, "showQrButton")[4]);
        QTRY_VERIFY(isOpen(window, "qrDialog"));
        QCOMPARE(window->findChild<QObject*>("qrDialog")->property("title").toString(),
                 QString("Статический QR-код: Терраса 1"));
        QQuickItem* picture = findItem(root, "qrPicture");
        QCOMPARE(picture->size(), QSizeF(200, 200));
        // Checking the class tells the C++ painted item from any other item of the same size and
        // name.
        QCOMPARE(picture->metaObject()->className(), "velkaro::kitchen::MockQrPainter");
        tapMiddle(window, findItem(root, "printQrButton"));
        QTRY_VERIFY(isClosed(window, "qrDialog"));
        QCOMPARE(testing::snackBars().message(), QString("QR-код отправлен на печать"));
    }

    // The code is stored trimmed and upper-cased; a decimal discount is refused at the field.
    void createPromoDialog() {
        QQuickWindow* window = open("KitchenPromosScreen", 390);
        QVERIFY(window);
        QQuickItem* root = window->contentItem();
        QTRY_COMPARE(findAll(root, "promoCard").size(), 3);
        QVERIFY(!findAll(root, "promoSwitch")[2]->property("checked").toBool());
        tapMiddle(window, findItem(root, "addPromoFab"));
        QTRY_VERIFY(isOpen(window, "addPromoDialog"));
        QQuickItem* create = findItem(root, "createPromoButton");
        QVERIFY(!create->isEnabled());

        retype(window, findItem(root, "promoTitleField"), "Happy hour");
        retype(window, findItem(root, "promoCodeField"), " lunch20 ");
        QQuickItem* discount = findItem(root, "promoDiscountField");
        // Title and code are filled by now, so the discount alone holds the button back.
        retype(window, discount, "12,5");
        QTRY_VERIFY(test::shown(root, "promoDiscountError"));
        QVERIFY(!create->isEnabled());
        retype(window, discount, "15");
        QTRY_VERIFY(create->isEnabled());
        tapMiddle(window, create);
        QTRY_VERIFY(isClosed(window, "addPromoDialog"));

        auto* ctl = window->findChild<KitchenPromosScreenController*>();
        QVERIFY(ctl);
        QCOMPARE(ctl->list().size(), 4);
        // " lunch20 " was typed with blanks and in lower case. The new offer is last in the list,
        // and its type stays "percentage" because the dialog's choice was left alone.
        QCOMPARE(ctl->list().last().code, QString("LUNCH20"));
        QCOMPARE(ctl->list().last().discount, 15);
        QCOMPARE(ctl->list().last().type, QString("percentage"));
        QTRY_COMPARE(findAll(root, "promoCard").size(), 4);

        // Switched off, the first offer stays in the list.
        tapMiddle(window, findAll(root, "promoSwitch").first());
        // The controller's flag is checked and not just the switch, so the tap must have reached
        // the model.
        QTRY_VERIFY(!ctl->list().first().isActive);
        QCOMPARE(findAll(root, "promoCard").size(), 4);
    }
};

// Windows and key events need a GUI application, which QTEST_MAIN creates.
QTEST_MAIN(TstKitchenViews)
#include "tst_kitchen_views.moc"
