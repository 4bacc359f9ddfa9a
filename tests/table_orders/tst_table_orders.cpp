// Table orders over a real SQLite file with its write queue (the backend is unreachable, so queued rows
// stay pending): re-sending an order in one write, the kitchen's "ready", the order sheet, the terminal's
// tables and the kitchen display's tickets on a fixed clock.

#include "support/local_queue.h"
#include "support/run_task.h"
#include "support/settle.h"
#include "data/power_sync_db.h"
#include "data/sales_repository.h"
#include "providers/auth_provider.h"
#include "providers/checkout_provider.h"
#include "providers/sales_repository_provider.h"
#include "providers/table_orders_provider.h"
#include "screens/kitchen/kds_screen_controller.h"
#include "screens/kitchen/table_order_sheet_controller.h"
#include "screens/kitchen/waiter_terminal_screen_controller.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace velkaro;
using namespace velkaro::kitchen;

namespace {

// The moment that seeded timestamps and test clocks are measured from. No time zone is given, so
// Qt takes it as local time.
const QDateTime kNow(QDate(2026, 3, 2), QTime(13, 0, 0));

// Builds the text timestamp for a moment that many seconds before kNow. `zzz` prints milliseconds
// and the literal `000` pads them to six digits, so at(60) gives "2026-03-02T12:59:00.000000". The
// width is constant, so comparing two such texts also compares their times.
QString at(qint64 secondsBefore) {
    return kNow.addSecs(-secondsBefore).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz000"));
}

// Builds an order line without touching the database. Any id other than "d1" gets the name
// "Лагман", and the cost price is left at its default, so a test that needs a cost must take it
// from a products row.
SaleItemData line(const QString& dish, int quantity, double price) {
    SaleItemData item;
    item.productId = dish;
    item.productName = dish == "d1" ? QStringLiteral("Плов") : QStringLiteral("Лагман");
    item.quantity = quantity;
    item.sellingPrice = price;
    return item;
}

// The company id "co" and warehouse "w1" must match the literals that addDish, addOrder and
// order() write, because the seeded rows are tied to the session by these ids.
AuthState session() {
    AuthState s;
    s.currentCompany = Company(Company::Data{QStringLiteral("co"), QStringLiteral("Кафе"), {}, {}});
    s.selectedWarehouseId = QStringLiteral("w1");
    return s;
}

// Pulls one column out as text, keeping the row order, so a whole sequence of queue rows can be
// compared in one assertion.
QStringList column(const Rows& rows, const char* name) {
    QStringList out;
    for (const Row& r : rows) out << r.value(QString::fromLatin1(name)).toString();
    return out;
}

}  // namespace

// Qt Test runs init() before and cleanup() after each test function and each data row, so no test
// sees another's orders. Several tests count whole tables or take the first row of `sales`, so
// they need to start without orders. The base class supplies the database, the queue and the SQL
// helpers used throughout.
class TestTableOrders : public QObject, protected test::LocalQueue {
    Q_OBJECT

    std::shared_ptr<SalesRepository> m_sales;
    // Built in init() around the raw database pointer and the shared repository, so it must be
    // released before closeQueue() takes the database away.
    std::unique_ptr<vx::ProviderContainer> m_c;

    // Sorted by seq, so last() is the newest queued write and sizes taken before and after a call
    // show what that call added.
    Rows queued() { return rows("SELECT * FROM sync_outbox ORDER BY seq"); }

    // The bound values put cost before the menu flag, the reverse of the parameter order.
    // `is_public` carries the flag, which is what keeps a dish off the sheet's menu.
    void addDish(const QString& id, const QString& name, double price, bool onMenu = true, double cost = 0) {
        exec("INSERT INTO products (id, company_id, warehouse_id, name, selling_price, cost_price, quantity, "
             "is_public, product_type) VALUES (?, 'co', 'w1', ?, ?, ?, 0, ?, 'dish')",
             {id, name, price, cost, onMenu ? 1 : 0});
    }
    // An order written as another device's pull would leave it: no queue rows.
    void addOrder(const QString& id, const QVariant& table, const QString& status, qint64 secondsAgo,
                  const QString& notes = {}, const QList<SaleItemData>& lines = {}) {
        // The total is always 100, whatever lines are passed, so a test that checks an amount has
        // to set it itself. An invalid QVariant for the table stores NULL, which the kitchen
        // display test uses for an order without a table.
        exec("INSERT INTO sales (id, company_id, warehouse_id, client_name, total_amount, status, notes, "
             "payment_method, sale_type, created_at, updated_at) VALUES (?, 'co', 'w1', ?, 100, ?, ?, 'cash', 'pos', "
             "?, ?)",
             {id, table, status, notes, at(secondsAgo), at(secondsAgo)});
        // Incremented before use, so the lines of order "o1" get the ids "o1-1", "o1-2" and so on,
        // unique as long as order ids are.
        int n = 0;
        for (const SaleItemData& l : lines)
            exec("INSERT INTO sale_items (id, sale_id, product_id, product_name, quantity, selling_price, cost_price, "
                 "item_type) VALUES (?, ?, ?, ?, ?, ?, 0, 'product')",
                 {id + "-" + QString::number(++n), id, l.productId, l.productName, l.quantity, l.sellingPrice});
    }
    // The total is summed from the lines: two at 320 and one at 280 give 920. Every order built
    // here is for "Стол №1"; passing `replaces` turns it into a re-send of that earlier order.
    NewPendingSale order(const QList<SaleItemData>& items, const std::optional<QString>& replaces = {}) {
        NewPendingSale o;
        o.companyId = "co";
        o.items = items;
        o.comment = "";
        o.tableName = "Стол №1";
        o.total = 0;
        for (const SaleItemData& i : items) o.total += i.quantity * i.sellingPrice;
        o.warehouseId = "w1";
        o.replacesId = replaces;
        return o;
    }

    // Opens a sheet and waits until the menu is ready, since tests add dishes by menu index
    // straight away. The Qt Test macros leave the enclosing function with a bare `return`, which
    // would not compile in one returning a pointer, so they sit in void lambdas. A failed wait
    // therefore marks the test as failed but still returns the sheet.
    std::unique_ptr<TableOrderSheetController> sheet(const std::optional<Row>& order = std::nullopt) {
        auto s = std::make_unique<TableOrderSheetController>(m_c.get(), QStringLiteral("Стол №1"), order);
        [&] { QVERIFY(settle(*s)); }();
        [&] { QTRY_COMPARE(s->dishesStatus(), int(TableOrderSheetController::Ready)); }();
        return s;
    }
    // value(0) yields an empty Row when no order has this id, so a missing order shows up as a
    // failed comparison and not as an out-of-range access.
    Row stored(const QString& id) { return rows("SELECT * FROM sales WHERE id = ?", {id}).value(0); }

private slots:
    void init() {
        openQueue();
        // Needs the database and queue opened just above. A new repository per test also means
        // that a clock set by one test does not carry over to the next.
        m_sales = std::make_shared<SalesRepository>(m_db.get(), m_outbox.get());
        addDish("d1", "Плов", 320, true, 120);
        addDish("d2", "Лагман", 280);
        addDish("d3", "Манты", 260, false);
        // The controllers get the same repository object that the tests call directly, and the
        // company, warehouse and checkout session are replaced with values that agree with the
        // seeded rows, so no sign-in is needed.
        m_c = std::make_unique<vx::ProviderContainer>(std::vector<vx::Override>{
            powerSyncDbProvider.overrideWithValue(m_db.get()),
            salesRepositoryProvider.overrideWithValue(m_sales),
            selectedWarehouseIdProvider.overrideWithValue(std::optional<QString>("w1")),
            currentCompanyProvider.overrideWithValue(session().currentCompany),
            checkoutSessionProvider.overrideWithValue(session())});
    }
    void cleanup() {
        // Teardown runs in the reverse order of init(): the container first, then the repository,
        // then the database they both use. Sheets and other controllers are locals of the test
        // functions, so they are already gone by now.
        m_c.reset();
        m_sales.reset();
        closeQueue();
    }

    // ---- the store ----

    // A re-send replaces the open order in one write: the old row and lines go, here and (queued, with
    // the row's company) on the backend, before the new order's rows, all in one document.
    void resendReplacesTheOpenOrder_data() {
        QTest::addColumn<QString>("status");
        QTest::newRow("pending") << "pending";
        QTest::newRow("ready") << "ready";
    }
    void resendReplacesTheOpenOrder() {
        QFETCH(QString, status);
        // The first order is created ten minutes before kNow, so the later check for 13:00:00 can
        // pass only if the replacement takes its own creation time and does not inherit the old
        // one.
        m_sales->setClock([] { return kNow.addSecs(-600); });
        const QString old = runTask(m_sales->createPendingSale(order({line("d1", 2, 320)})));
        if (status == "ready") QVERIFY(runTask(m_sales->markReady(old)));
        // Marks the end of the queue so far. The rows of the first order, and of markReady in the
        // "ready" case, fall at or below this number and stay out of the comparison.
        const qint64 before = value("SELECT max(seq) FROM sync_outbox").toLongLong();

        m_sales->setClock([] { return kNow; });
        const QString fresh = runTask(m_sales->createPendingSale(order({line("d1", 2, 320), line("d2", 1, 280)}, old)));
        QVERIFY(fresh != old);
        QVERIFY(rows("SELECT id FROM sales WHERE id = ?", {old}).isEmpty());
        QVERIFY(rows("SELECT id FROM sale_items WHERE sale_id = ?", {old}).isEmpty());
        QCOMPARE(stored(fresh).value("status").toString(), QString("pending"));
        QVERIFY(stored(fresh).value("created_at").toString().startsWith("2026-03-02T13:00:00"));
        QCOMPARE(value("SELECT count(*) FROM sale_items WHERE sale_id = ?", {fresh}).toInt(), 2);

        const Rows sent = rows("SELECT * FROM sync_outbox WHERE seq > ? ORDER BY seq", {before});
        // One delete covers the old order, then three upserts follow: one for the sale and two for
        // its lines.
        QCOMPARE(column(sent, "operation"), QStringList({"delete", "upsert", "upsert", "upsert"}));
        QCOMPARE(test::payloadOf(sent.first()), QVariantMap({{"id", old}, {"company_id", "co"}}));
        const QStringList documents = column(sent, "document_id");
        // Checked first because the count below would also match if every row had an empty
        // document id.
        QVERIFY(!documents.first().isEmpty());
        QCOMPARE(documents.count(documents.first()), documents.size());
    }

    // A re-send failing half-way keeps the old order and queues nothing; one sent for an order paid or
    // cancelled meanwhile deletes nothing and stands as an order of its own.
    void resendFailingOrClosedKeepsTheOldOrder() {
        const QString old = runTask(m_sales->createPendingSale(order({line("d1", 1, 320)})));
        const int queuedBefore = int(queued().size());
        // The trigger lets the "d1" line through and fails on "d2". In SQLite, RAISE(ABORT) undoes
        // just the failing statement and leaves the transaction open, so the old order survives
        // only if the store rolls back the whole write.
        exec("CREATE TRIGGER boom BEFORE INSERT ON sale_items WHEN NEW.product_id = 'd2' "
             "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 runTask(m_sales->createPendingSale(order({line("d1", 1, 320), line("d2", 1, 280)}, old))));
        QCOMPARE(stored(old).value("status").toString(), QString("pending"));
        QCOMPARE(value("SELECT count(*) FROM sale_items WHERE sale_id = ?", {old}).toInt(), 1);
        QCOMPARE(value("SELECT count(*) FROM sales").toInt(), 1);
        QCOMPARE(queued().size(), queuedBefore);
        exec("DROP TRIGGER boom");

        // With the trigger gone the write can succeed, but the order it names is now cancelled.
        // The old row and its line must stay as history, and the new order is stored beside them.
        runTask(m_sales->cancelPendingSale(old));
        const QString fresh = runTask(m_sales->createPendingSale(order({line("d1", 1, 320)}, old)));
        QCOMPARE(stored(old).value("status").toString(), QString("cancelled"));
        QCOMPARE(value("SELECT count(*) FROM sale_items WHERE sale_id = ?", {old}).toInt(), 1);
        QCOMPARE(stored(fresh).value("status").toString(), QString("pending"));
        QVERIFY(!column(queued(), "operation").contains("delete"));
    }

    // "Ready" moves only a pending order, once, and queues its update only then.
    void markReadyMovesOnlyAPendingOrder() {
        m_sales->setClock([] { return kNow; });
        const QString id = runTask(m_sales->createPendingSale(order({line("d1", 1, 320)})));
        const int before = int(queued().size());
        QVERIFY(runTask(m_sales->markReady(id)));
        QCOMPARE(stored(id).value("status").toString(), QString("ready"));
        QCOMPARE(queued().size(), before + 1);
        // The whole payload is compared, so an extra column in the update would fail here. The
        // queued `updated_at` must be the very value stored locally.
        QCOMPARE(test::payloadOf(queued().last()),
                 QVariantMap({{"id", id}, {"status", "ready"}, {"updated_at", stored(id).value("updated_at")}}));

        QVERIFY(!runTask(m_sales->markReady(id)));  // already ready
        runTask(m_sales->completePendingSale("cash", id, 320));
        // A snapshot of the full row and the queue length after payment: a refused markReady must
        // alter no value and queue nothing.
        const Row paid = stored(id);
        const int paidQueued = int(queued().size());
        QVERIFY(!runTask(m_sales->markReady(id)));
        QCOMPARE(stored(id), paid);
        QCOMPARE(queued().size(), paidQueued);
    }

    // ---- the order sheet ----

    // Only dishes on the menu; taps add up on one line; minus at 1 removes; a free table offers only
    // "На кухню", enabled once there is a line; the sent order carries the lines, the trimmed comment and
    // the table.
    void sheetComposesAndSendsAnOrder() {
        auto s = sheet();
        QCOMPARE(s->dishes().size(), 2);  // "Манты" is on the stop list
        QVERIFY(!s->hasOrder());
        QVERIFY(!s->canSend());
        QVERIFY(!s->canCancel());
        QVERIFY(!s->canPay());
        // The menu by name: "Лагман", "Плов".
        for (int i = 0; i < 3; ++i) s->addDish(1);
        // Index 0 is "Лагман", tapped after "Плов", so it becomes the second order line: lines
        // keep the order of first taps, not the menu's.
        s->addDish(0);
        QCOMPARE(s->orderLines().size(), 2);
        QCOMPARE(s->orderLines().first().quantity, 3);
        // The 120 comes from the dish's products row set up in init(); the sheet copies it to the
        // line when the dish is added.
        QCOMPARE(s->orderLines().first().costPrice, 120.0);
        s->changeQuantity(1, -1);
        QCOMPARE(s->orderLines().size(), 1);
        QVERIFY(s->canSend());
        s->setComment("   ");

        QSignalSpy closed(s.get(), &TableOrderSheetController::closeRequested);
        // Both presses happen before settle() lets the write finish, so the second must be
        // ignored: one close request and one row in `sales`. The total is 3 × 320 = 960.
        s->send();
        s->send();  // a second press while the first is written
        QVERIFY(settle(*s));
        QCOMPARE(closed.size(), 1);
        const Rows sales = rows("SELECT * FROM sales");
        QCOMPARE(sales.size(), 1);
        QCOMPARE(sales.first().value("client_name").toString(), QString("Стол №1"));
        QCOMPARE(sales.first().value("notes").toString(), QString(""));
        QCOMPARE(sales.first().value("total_amount").toDouble(), 960.0);
        QCOMPARE(value("SELECT quantity FROM sale_items").toInt(), 3);
    }

    // Lines added to a sent order block payment until they are sent; a second press pays or cancels
    // once; a re-send from the sheet replaces the order.
    void sheetOfAnOpenOrder() {
        addOrder("o1", "Стол №1", "ready", 60, "Без лука", {line("d1", 2, 320)});
        auto s = sheet(stored("o1"));
        QCOMPARE(s->comment(), QString("Без лука"));
        QCOMPARE(s->orderLines().size(), 1);
        QVERIFY(s->canPay());
        QVERIFY(s->payHint().isEmpty());
        s->addDish(0);
        QVERIFY(!s->canPay());
        QCOMPARE(s->payHint(), QString("Сначала отправьте заказ на кухню"));
        s->changeQuantity(1, -1);
        QVERIFY(s->canPay());

        QSignalSpy closed(s.get(), &TableOrderSheetController::closeRequested);
        // Three actions are fired before the first one finishes, and the first wins: the order
        // ends completed by card, not cancelled. The seeded order queued nothing, so the single
        // "update" row belongs to this payment.
        s->pay("card");
        s->pay("card");
        s->cancelOrder();
        QVERIFY(settle(*s));
        QCOMPARE(closed.size(), 1);
        QCOMPARE(stored("o1").value("status").toString(), QString("completed"));
        QCOMPARE(stored("o1").value("payment_method").toString(), QString("card"));
        QCOMPARE(column(queued(), "operation").count("update"), 1);
    }

    void sheetResendsAndCancels() {
        addOrder("o1", "Стол №1", "pending", 60, "", {line("d1", 1, 320)});
        auto s = sheet(stored("o1"));
        // Menu index 1 is "Плов", which the loaded order already holds, so the tap raises that
        // line from 1 to 2 and adds no second line.
        s->addDish(1);
        s->send();
        QVERIFY(settle(*s));
        QVERIFY(rows("SELECT id FROM sales WHERE id = 'o1'").isEmpty());
        // The old order was the only other one, so the single row left in `sales` is the
        // replacement, whose new id the test could not know beforehand.
        const Row fresh = rows("SELECT * FROM sales").value(0);
        QCOMPARE(value("SELECT quantity FROM sale_items WHERE sale_id = ?", {fresh.value("id")}).toInt(), 2);

        auto again = sheet(fresh);
        QSignalSpy closed(again.get(), &TableOrderSheetController::closeRequested);
        again->cancelOrder();
        again->cancelOrder();
        QVERIFY(settle(*again));
        QCOMPARE(closed.size(), 1);
        QCOMPARE(stored(fresh.value("id").toString()).value("status").toString(), QString("cancelled"));
    }

    // A shortage at payment keeps the order as it was and reports the store's text.
    void paymentShortageKeepsTheOrder() {
        exec("INSERT INTO products (id, company_id, warehouse_id, name, quantity, cost_price, product_type) "
             "VALUES ('i1', 'co', 'w1', 'Рис', 0.1, 50, 'ingredient')");
        // One portion needs 0.3 of an ingredient with 0.1 in stock, so paying for a single "Плов"
        // must fail.
        exec("INSERT INTO recipes (id, dish_id, ingredient_id, quantity_required) VALUES ('r1', 'd1', 'i1', 0.3)");
        addOrder("o1", "Стол №1", "pending", 60, "", {line("d1", 1, 320)});
        const int before = int(queued().size());
        auto s = sheet(stored("o1"));
        QSignalSpy failed(s.get(), &TableOrderSheetController::paymentFailed);
        QSignalSpy closed(s.get(), &TableOrderSheetController::closeRequested);
        s->pay("cash");
        QVERIFY(settle(*s));
        QCOMPARE(failed.size(), 1);
        QVERIFY(failed.first().first().toString().contains("Рис"));
        QCOMPARE(closed.size(), 0);
        // After the refusal the order is still pending, its line is still on the sheet and payment
        // is allowed again, so the waiter can retry once stock arrives.
        QCOMPARE(stored("o1").value("status").toString(), QString("pending"));
        QCOMPARE(s->orderLines().size(), 1);
        QVERIFY(s->canPay());
        QCOMPARE(queued().size(), before);
    }

    // ---- the terminal ----

    // Each table shows its oldest active order; a label outside the six is not shown; free tables say so.
    void terminalShowsEachTablesOldestOrder() {
        // The newer order is inserted first, so picking the first inserted row would give the
        // wrong answer; the choice has to follow creation time. "old" is already ready and still
        // counts as active, while the completed order leaves "Стол №3" free.
        addOrder("new", "Стол №2", "pending", 60);
        addOrder("old", "Стол №2", "ready", 600);
        addOrder("bar", "Бар", "pending", 30);
        addOrder("paid", "Стол №3", "completed", 30);
        // The fraction shows that the amount is rounded to whole tenge: 1250.6 becomes 1251, where
        // cutting it off would give 1250.
        exec("UPDATE sales SET total_amount = 1250.6 WHERE id = 'old'");
        WaiterTerminalScreenController t;
        t.attach(m_c.get());
        QTRY_COMPARE(t.status(), int(WaiterTerminalScreenController::Ready));
        const QVariantList tables = t.tables();
        QCOMPARE(tables.size(), 6);
        QCOMPARE(t.orderOf("Стол №2")->value("id").toString(), QString("old"));
        const QVariantMap second = tables.at(1).toMap();
        QCOMPARE(second.value("stateText").toString(), QString("Готово к подаче"));
        QCOMPARE(second.value("amountText").toString(), QString("1251 ₸"));
        // Index i stands for table i + 1. Index 1 is left out because it holds the occupied "Стол
        // №2".
        for (int i : {0, 2, 3, 4, 5}) {
            QCOMPARE(tables.at(i).toMap().value("stateText").toString(), QString("Свободен"));
            QVERIFY(tables.at(i).toMap().value("amountText").toString().isEmpty());
        }
        // The cancellation goes through the repository, not the terminal, which must notice it by
        // itself and move on to the table's next oldest order. The waiting comparison gives that
        // update time to arrive.
        runTask(m_sales->cancelPendingSale("old"));
        QTRY_COMPARE(t.orderOf("Стол №2")->value("id").toString(), QString("new"));
        QCOMPARE(t.tables().at(1).toMap().value("stateText").toString(), QString("Готовится"));
    }

    // ---- the kitchen display ----

    // Ages are worked out once when a ticket first shows its order, lateness at each redraw; each ticket
    // keeps its own order's lines when another leaves the queue; a marked order leaves the queue.
    void kdsTicketsOnAFixedClock() {
        // 899 seconds is 14:59, one second short of the 15 minutes at which a ticket turns late.
        addOrder("a", "Стол №1", "pending", 899, "", {line("d1", 2, 320)});
        addOrder("b", QVariant(), "pending", 30, "Острое", {line("d2", 1, 280)});
        addOrder("c", "Стол №4", "pending", 10, "", {line("d1", 1, 320), line("d2", 3, 280)});
        // The clock lambda reads this variable by reference, so assigning to it moves the
        // display's time. It is declared before the controller and therefore outlives it.
        QDateTime now = kNow;
        KitchenKdsScreenController kds;
        // Set before attach(), because the age texts are worked out from this clock when the
        // tickets first appear.
        kds.setClock([&now] { return now; });
        kds.attach(m_c.get());
        KdsTicketModel* model = kds.tickets();
        QTRY_COMPARE(model->rowCount(), 3);
        // The row count shows that the tickets are there; settling as well lets the controller's
        // remaining work finish before their contents are read.
        QVERIFY(settle(kds));
        const auto role = [model](int row, int r) { return model->data(model->index(row), r); };
        QCOMPARE(role(0, KdsTicketModel::OrderIdRole).toString(), QString("a"));
        QCOMPARE(role(0, KdsTicketModel::AgeTextRole).toString(), QString("14 мин назад"));
        QCOMPARE(role(0, KdsTicketModel::LateRole).toBool(), false);
        QCOMPARE(role(1, KdsTicketModel::TableTextRole).toString(), QString("Стол №?"));
        QCOMPARE(role(1, KdsTicketModel::AgeTextRole).toString(), QString("менее минуты назад"));
        QCOMPARE(role(1, KdsTicketModel::NotesRole).toString(), QString("Острое"));

        QSignalSpy redrawn(model, &QAbstractItemModel::dataChanged);
        // At 900 seconds the redraw must turn the ticket late and announce the change through
        // dataChanged, while the age text keeps the "14 мин" it was given at first.
        now = kNow.addSecs(1);  // "a" is 15:00 old
        kds.redraw();
        QVERIFY(!redrawn.isEmpty());
        QCOMPARE(role(0, KdsTicketModel::LateRole).toBool(), true);
        QCOMPARE(role(0, KdsTicketModel::AgeTextRole).toString(), QString("14 мин назад"));

        // Takes a ticket's row, not an order id. The ticket then leaves the model, so "b" and "c"
        // move up to rows 0 and 1, and the same indexes below refer to different orders.
        kds.markReady(0);
        QVERIFY(settle(kds));
        QCOMPARE(stored("a").value("status").toString(), QString("ready"));
        QTRY_COMPARE(model->rowCount(), 2);
        QCOMPARE(role(0, KdsTicketModel::OrderIdRole).toString(), QString("b"));
        // Row 0 previously showed two portions of "Плов"; finding one "Лагман" there proves that
        // the lines moved together with their order.
        QCOMPARE(role(0, KdsTicketModel::LinesRole).toList(),
                 QVariantList({QVariantMap{{"quantityText", "1x"}, {"name", "Лагман"}}}));
        QCOMPARE(role(0, KdsTicketModel::AgeTextRole).toString(), QString("менее минуты назад"));
        QCOMPARE(role(1, KdsTicketModel::TableTextRole).toString(), QString("Стол №4"));
        QCOMPARE(role(1, KdsTicketModel::LinesRole).toList().size(), 2);
        QCOMPARE(role(1, KdsTicketModel::NotesRole).toString(), QString());
    }
};

// Generates main() with an application object, which gives the waiting macros an event loop to
// run. The moc output is included below because the Q_OBJECT class is declared in a source file
// and not in a header.
QTEST_MAIN(TestTableOrders)
#include "tst_table_orders.moc"
