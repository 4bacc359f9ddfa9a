// The café's figures over a SQLite file: what counts as revenue, food cost and expenses, the top
// items and expense groups with their names for missing values, the cards' texts (share, loss), a
// refresh in place and a failed load that keeps the figures. Then the table plan's and promotions'
// rules for what is typed, and the QR picture painted at 200 × 200.

#include "data/kitchen_analytics_repository.h"
#include "data/power_sync_db.h"
#include "providers/auth_provider.h"
#include "screens/kitchen/kitchen_analytics_screen_controller.h"
#include "screens/kitchen/kitchen_promos_screen_controller.h"
#include "screens/kitchen/kitchen_tables_screen_controller.h"
#include "screens/kitchen/mock_qr_painter.h"
#include "support/run_task.h"
#include "support/settle.h"
#include "support/test_snack_bars.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace velkaro;
using namespace velkaro::kitchen;

namespace {

// One row for the sales table. The ids are written by hand because Line::sale refers to them.
struct Sale {
    const char* id;
    const char* warehouse;
    const char* status;
    double total;
};

// One sold line, tied to its sale by id. Price and cost are for a single unit, so six at a price
// of 70 bring 420.
struct Line {
    const char* sale;
    const char* name;  // nullptr: no name
    int quantity;
    double price;
    double cost;
    const char* type;  // nullptr: no type
};

// One row for employee_expenses. Warehouse, employee, comment and status can each be missing,
// since the figures treat a missing value differently from a filled one.
struct Expense {
    const char* warehouse;  // nullptr: none
    const char* employee;   // nullptr: none
    const char* comment;    // nullptr: none
    double amount;
    const char* status;  // nullptr: none
};

// An invalid QVariant is stored as NULL. An empty text would be stored as a text, and an IS NULL
// condition wouldn't find it.
QVariant orNull(const char* text) {
    return text ? QVariant(QString::fromUtf8(text)) : QVariant();
}

// Sales of w1 and of another warehouse; only the completed ones of w1 count.
constexpr Sale kSales[] = {
    {"s1", "w1", "completed", 1000}, {"s2", "w1", "completed", 600}, {"s3", "w1", "pending", 5000},
    {"s4", "w1", "cancelled", 7000}, {"s5", "w2", "completed", 9000},
};

// The lines of s2 add up to 1120 while the sale itself says 600, so a revenue of 1600 shows that
// it is summed from the sales' totals and not from their lines.
constexpr Line kLines[] = {
    {"s1", "Плов", 3, 200, 80, "product"},       // cost 240
    {"s1", "Доставка", 1, 400, 50, "service"},   // a service: revenue and top items, no food cost
    {"s2", "Лагман", 2, 150, 60, "dish"},         // cost 120
    {"s2", nullptr, 1, 100, 30, "product"},       // no name: "Неизвестно", cost 30
    {"s2", "Чай", 5, 20, 5, nullptr},             // no type: not food cost
    {"s2", "Самса", 4, 50, 20, "product"},        // cost 80
    {"s2", "Манты", 6, 70, 25, "product"},        // cost 150
    {"s3", "Плов", 50, 200, 80, "product"},       // pending sale
    {"s5", "Плов", 40, 200, 80, "product"},       // another warehouse
};

// The row without a status is there because in SQL NULL != 'rejected' is not true: a plain
// comparison leaves its 700 out. What counts is 300 + 200 + 150 = 650.
constexpr Expense kExpenses[] = {
    {"w1", "Айгуль", "Газ", 300, "active"},
    {"w1", "Айгуль", "Газ", 200, "active"},       // one group with the row above: 500
    {"w1", nullptr, nullptr, 150, "approved"},     // "Расход", "Касса"
    {"w1", "Эрмек", "Такси", 900, "rejected"},     // rejected
    {"w1", "Эрмек", "Уборка", 700, nullptr},       // no status
    {"w2", "Эрмек", "Ремонт", 800, "active"},      // another warehouse
    {nullptr, "Эрмек", "Ремонт", 600, "active"},   // no warehouse
};

// Writes all three tables in one transaction. The function object is a local of the coroutine, so
// it lives until the awaited transaction has ended.
QCoro::Task<> fill(PowerSyncDb* db) {
    const std::function<void(Transaction&)> write = [](Transaction& tx) {
        for (const Sale& s : kSales)
            tx.execute(QStringLiteral("INSERT INTO sales (id, warehouse_id, status, total_amount) VALUES (?, ?, ?, ?)"),
                       {QString::fromLatin1(s.id), QString::fromLatin1(s.warehouse), QString::fromLatin1(s.status),
                        s.total});
        // Gives the lines the ids i1 to i9; it starts again below for the expenses, e1 to e7.
        int n = 0;
        for (const Line& l : kLines)
            tx.execute(QStringLiteral("INSERT INTO sale_items (id, sale_id, product_name, quantity, selling_price, "
                                      "cost_price, item_type) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                       {QStringLiteral("i%1").arg(++n), QString::fromLatin1(l.sale), orNull(l.name), l.quantity, l.price,
                        l.cost, orNull(l.type)});
        n = 0;
        for (const Expense& e : kExpenses)
            tx.execute(QStringLiteral("INSERT INTO employee_expenses (id, warehouse_id, employee_name, comment, amount, "
                                      "status) VALUES (?, ?, ?, ?, ?, ?)"),
                       {QStringLiteral("e%1").arg(++n), orNull(e.warehouse), orNull(e.employee), orNull(e.comment),
                        e.amount, orNull(e.status)});
    };
    co_await db->writeTransaction(write);
}

// Takes one field from each row as text, in row order, so that a whole column is compared at once.
// Booleans become "true" and "false", and a missing key gives an empty text.
QStringList values(const QVariantList& rows, const char* key) {
    QStringList out;
    for (const QVariant& r : rows) out << r.toMap().value(QLatin1String(key)).toString();
    return out;
}

// The match is exact, alpha included, so a blended pixel on an edge doesn't pass. The colour found
// is logged, because the caller's check only knows that it differed.
bool isColor(const QImage& image, int x, int y, QRgb expected) {
    if (image.pixel(x, y) == expected) return true;
    qWarning("pixel (%d, %d) is %08x", x, y, image.pixel(x, y));
    return false;
}

}  // namespace

// Runs the analytics screen's controller over a new SQLite file for each test, and the controllers
// of tables and promotions on their sample lists. For the figures, data goes in through fill() or
// execute(), openScreen() loads it by way of the container's overrides, and the checks read the
// controller's rows and texts. Rows have to be written before the screen is opened or loaded
// again, since the figures are those of the last load that succeeded.
class TstKitchenAnalytics : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The container below holds a bare pointer to this database, so the database must outlive it.
    std::unique_ptr<PowerSyncDb> m_db;
    std::unique_ptr<vx::ProviderContainer> m_container;

    // Gives a controller whose first load has ended, or null if it didn't settle, which callers
    // check before using it.
    std::unique_ptr<KitchenAnalyticsScreenController> openScreen() {
        auto ctl = std::make_unique<KitchenAnalyticsScreenController>();
        ctl->attach(m_container.get());
        if (!settle(*ctl)) return nullptr;
        return ctl;
    }

    // Waits until the statement is done, so a load started afterwards sees its effect.
    void execute(const QString& sql) { runTask(m_db->execute(sql)); }

private slots:
    // Qt Test calls this before each test and each data row. The static counter gives every call
    // its own file, so no rows carry over from one test to the next.
    void init() {
        static int run = 0;
        m_db = runTask(PowerSyncDb::open(m_dir.filePath(QStringLiteral("kitchen%1.db").arg(++run))));
        m_container = std::make_unique<vx::ProviderContainer>(std::vector<vx::Override>{
            powerSyncDbProvider.overrideWithValue(m_db.get()),
            selectedWarehouseIdProvider.overrideWithValue(std::optional<QString>(QStringLiteral("w1"))),
            testing::snackBarsOverride()});
    }
    // The container goes first, while the database its providers point to still exists.
    void cleanup() {
        m_container.reset();
        m_db.reset();
    }

    // Revenue of completed sales; food cost of their lines that are neither services nor untyped;
    // expenses neither rejected, without a status, nor of another or no warehouse.
    void figures() {
        runTask(fill(m_db.get()));
        // The repository is asked directly, without the screen, so these are raw figures before
        // any rounding or text.
        const KitchenFigures f = runTask(KitchenAnalyticsRepository(m_db.get()).load(QStringLiteral("w1")));
        QCOMPARE(f.revenue, 1600.0);
        QCOMPARE(f.foodCost, 240.0 + 120 + 30 + 80 + 150);
        QCOMPARE(f.expenses, 300.0 + 200 + 150);

        // By quantity over every kind of line, at most five: "Плов" (3) and the nameless line (1) drop out.
        QStringList names;
        for (const KitchenTopItem& item : f.topItems) names << item.productName;
        QCOMPARE(names, (QStringList{"Манты", "Чай", "Самса", "Плов", "Лагман"}));
        // Counted at the selling price: 6 × 70 = 420. At cost it would be 150.
        QCOMPARE(f.topItems[0].quantity, 6.0);
        QCOMPARE(f.topItems[0].total, 420.0);

        QCOMPARE(f.expenseGroups.size(), 2);
        QCOMPARE(f.expenseGroups[0].employeeName, QString("Айгуль"));
        QCOMPARE(f.expenseGroups[0].comment, QString("Газ"));
        QCOMPARE(f.expenseGroups[0].total, 500.0);
        // Missing values stay null in the figures; the words shown in their place are added by the
        // screen, as screenTexts() checks.
        QVERIFY(f.expenseGroups[1].employeeName.isNull());
        QVERIFY(f.expenseGroups[1].comment.isNull());
    }

    // The screen's texts: the symbol before whole units, the share without decimals, the names for
    // missing values, a service counted among the top items.
    void screenTexts() {
        runTask(fill(m_db.get()));
        // A service and a nameless line take the top places when sold most.
        execute("UPDATE sale_items SET quantity = 9 WHERE product_name = 'Доставка'");
        // Eight nameless units at a cost of 30 raise that line's food cost from 30 to 240.
        execute("UPDATE sale_items SET quantity = 8 WHERE product_name IS NULL");
        const auto ctl = openScreen();
        QVERIFY(ctl);
        QVERIFY(!ctl->loading());
        // Food cost 240 + 120 + 240 + 80 + 150 = 830 of 1600: 51.875 %.
        QCOMPARE(values(ctl->cards(), "title"),
                 (QStringList{"Выручка", "Food Cost (Сырье)", "Расходы (ОПЭКС)", "Чистая прибыль"}));
        // The profit is 1600 - 830 - 650 = 120, and the share of 51.875 is rounded to 52.
        QCOMPARE(values(ctl->cards(), "value"),
                 (QStringList{"сом 1600", "сом 830 (52%)", "сом 650", "сом 120"}));
        // The profit card is green for a gain; lossAndNoRevenue() checks the red one.
        QCOMPARE(ctl->cards()[3].toMap().value("color").value<QColor>(), QColor(0x10B981));

        const QVariantList top = ctl->topItems();
        QCOMPARE(values(top, "title"), (QStringList{"Доставка", "Неизвестно", "Манты", "Чай", "Самса"}));
        QCOMPARE(top[0].toMap().value("subtitle").toString(), QString("Продано: 9 порций"));
        // 9 × 400 = 3600, although the sale's own total is 1000: the amount comes from the lines.
        QCOMPARE(top[0].toMap().value("amount").toString(), QString("сом 3600"));

        const QVariantList expenses = ctl->expenseRows();
        QCOMPARE(values(expenses, "title"), (QStringList{"Газ", "Расход"}));
        QCOMPARE(values(expenses, "subtitle"), (QStringList{"Исполнитель: Айгуль", "Исполнитель: Касса"}));
        QCOMPARE(values(expenses, "amount"), (QStringList{"- сом 500", "- сом 150"}));
    }

    // Expenses above revenue: a loss in red with its minus; without revenue the share is 0 even with
    // a food cost (a completed sale of total 0).
    void lossAndNoRevenue() {
        const std::function<void(Transaction&)> write = [](Transaction& tx) {
            tx.execute("INSERT INTO sales (id, warehouse_id, status, total_amount) VALUES ('s1', 'w1', 'completed', 0)");
            tx.execute("INSERT INTO sale_items (id, sale_id, product_name, quantity, selling_price, cost_price, "
                       "item_type) VALUES ('i1', 's1', 'Плов', 2, 0, 45.5, 'product')");
            tx.execute("INSERT INTO employee_expenses (id, warehouse_id, amount, status) VALUES ('e1', 'w1', 1500.4, 'active')");
        };
        runTask(m_db->writeTransaction(write));
        const auto ctl = openScreen();
        QVERIFY(ctl);
        // Food cost is 2 × 45.5 = 91. The result is 0 - 91 - 1500.4 = -1591.4, shown as -1591,
        // with the minus after the currency.
        QCOMPARE(values(ctl->cards(), "value"), (QStringList{"сом 0", "сом 91 (0%)", "сом 1500", "сом -1591"}));
        QCOMPARE(ctl->cards()[3].toMap().value("color").value<QColor>(), QColor(0xEF4444));
        // Asked directly as well: a revenue of zero must give 0 and not a division by zero.
        QCOMPARE(foodCostShare(91, 0), 0.0);
    }

    // With empty tables there is nothing to sum, and the cards must still show zeros while both
    // lists stay empty.
    void nothingSold() {
        const auto ctl = openScreen();
        QVERIFY(ctl);
        QCOMPARE(values(ctl->cards(), "value"), (QStringList{"сом 0", "сом 0 (0%)", "сом 0", "сом 0"}));
        QVERIFY(ctl->topItems().isEmpty());
        QVERIFY(ctl->expenseRows().isEmpty());
    }

    // A refresh never brings the loading flag back and replaces the figures when the new ones arrive; a failed one
    // logs the error and keeps them.
    void refreshAndFailure() {
        runTask(fill(m_db.get()));
        const auto ctl = openScreen();
        QVERIFY(ctl);
        QCOMPARE(ctl->figures().revenue, 1600.0);

        // The new sale has no lines, so only the revenue moves: 1600 + 400 = 2000.
        execute("INSERT INTO sales (id, warehouse_id, status, total_amount) VALUES ('s9', 'w1', 'completed', 400)");
        // Attached after the first load has ended, so the count starts with the refresh.
        QSignalSpy ended(ctl.get(), &KitchenAnalyticsScreenController::loadEnded);
        ctl->loadAnalytics();
        QVERIFY(!ctl->loading());
        QVERIFY(settle(*ctl));
        QCOMPARE(ended.count(), 1);
        QCOMPARE(ctl->figures().revenue, 2000.0);

        // Without this table the query for expenses fails, although sales could still be read.
        execute("DROP TABLE employee_expenses");
        // Has to be announced before the load. Qt Test also fails the test if the warning doesn't
        // come, so this checks the logging too.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Error loading analytics: .*employee_expenses"));
        ctl->loadAnalytics();
        QVERIFY(settle(*ctl));
        // The signal comes after a failed load as well, so whoever waits for it isn't left
        // hanging.
        QCOMPARE(ended.count(), 2);
        QVERIFY(!ctl->loading());
        QCOMPARE(ctl->figures().revenue, 2000.0);
        // These expenses can't be read from the database any more, so they are the figures of the
        // load before.
        QCOMPARE(ctl->figures().expenses, 650.0);
        QCOMPARE(ctl->expenseRows().size(), 2);
    }

    // The warehouse's sales and expenses are found through their indexes, not by reading every row.
    void queriesUseIndexes() {
        const Rows sales = runTask(m_db->getAll(
            "EXPLAIN QUERY PLAN SELECT SUM(total_amount) FROM sales WHERE warehouse_id = ? AND status = 'completed'",
            {QStringLiteral("w1")}));
        const Rows expenses = runTask(m_db->getAll(
            "EXPLAIN QUERY PLAN SELECT SUM(amount) FROM employee_expenses WHERE warehouse_id = ? AND status != 'rejected'",
            {QStringLiteral("w1")}));
        const auto plan = [](const Rows& rows) {
            QString text;
            for (const Row& r : rows) text += r.value("detail").toString() + u'\n';
            return text;
        };
        QVERIFY2(plan(sales).contains("USING INDEX idx_sales_warehouse"), qPrintable(plan(sales)));
        QVERIFY2(plan(expenses).contains("USING INDEX idx_employee_expenses_warehouse"), qPrintable(plan(expenses)));
    }

    // ---- table plan ----

    void addTable_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("seats");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<bool>("added");
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<int>("storedSeats");
        QTest::addColumn<QString>("storedZone");
        QTest::newRow("as typed") << "Стол №7" << "6" << "Бар" << true << "Стол №7" << 6 << "Бар";
        QTest::newRow("trimmed, blanks around seats") << "  Веранда 1 " << " 8 " << "Летник" << true << "Веранда 1" << 8
                                                      << "Летник";
        // Empty seats mean 4, while text that isn't a whole number refuses the table, as the later
        // rows show.
        QTest::newRow("seats left empty") << "Стол" << "" << "Зал" << true << "Стол" << 4 << "Зал";
        // Whether a name was given is decided on the typed text, before trimming: blanks pass and
        // are stored as an empty name, while an empty field is refused.
        QTest::newRow("a name of blanks") << "   " << "4" << "Зал" << true << "" << 4 << "Зал";
        // A zone outside the known ones doesn't refuse the table; it falls back to "Зал".
        QTest::newRow("unknown zone") << "Стол" << "2" << "Кухня" << true << "Стол" << 2 << "Зал";
        QTest::newRow("no name") << "" << "4" << "Зал" << false << "" << 0 << "";
        QTest::newRow("seats in letters") << "Стол" << "abc" << "Зал" << false << "" << 0 << "";
        QTest::newRow("seats with decimals") << "Стол" << "2,5" << "Зал" << false << "" << 0 << "";
        QTest::newRow("negative seats") << "Стол" << "-2" << "Зал" << false << "" << 0 << "";
    }
    void addTable() {
        QFETCH(QString, name);
        QFETCH(QString, seats);
        QFETCH(QString, zone);
        QFETCH(bool, added);
        KitchenTablesScreenController ctl;
        // The id is the clock's milliseconds written as text, so a fixed clock makes it
        // predictable.
        ctl.setClock([] { return qint64(1765800000123); });
        QSignalSpy changed(&ctl, &KitchenTablesScreenController::tablesChanged);
        QCOMPARE(ctl.addTable(name, seats, zone), added);
        // A new controller starts with six sample tables. A refused one must leave the list alone
        // and send no signal.
        QCOMPARE(ctl.list().size(), added ? 7 : 6);
        QCOMPARE(changed.count(), added ? 1 : 0);
        if (!added) return;
        const KitchenTable& t = ctl.list().last();
        QCOMPARE(t.id, QString("1765800000123"));
        QTEST(t.name, "storedName");
        QTEST(t.seats, "storedSeats");
        QTEST(t.zone, "storedZone");
    }

    // Deleting moves the others up, to an empty grid; a screen opened again starts from the samples.
    void deleteAndReopen() {
        {
            KitchenTablesScreenController ctl;
            ctl.deleteTable(0);
            QCOMPARE(values(ctl.tables(), "name"),
                     (QStringList{"Стол №2", "Стол №3", "Стол №4", "Терраса 1", "Терраса 2"}));
            // Index 9 lies beyond the five tables left and changes nothing.
            ctl.deleteTable(9);
            QCOMPARE(ctl.list().size(), 5);
            while (!ctl.list().isEmpty()) ctl.deleteTable(0);
            QVERIFY(ctl.tables().isEmpty());
        }
        // The list lives in the controller alone, so the deletions above are gone with it.
        KitchenTablesScreenController again;
        QCOMPARE(values(again.tables(), "name"),
                 (QStringList{"Стол №1", "Стол №2", "Стол №3", "Стол №4", "Терраса 1", "Терраса 2"}));
        QCOMPARE(values(again.tables(), "zoneText").at(3), QString("Зона: VIP-кабинет"));
        QCOMPARE(values(again.tables(), "seatsText").at(2), QString("Мест: 2"));
    }

    void printSaysSentForFourSeconds() {
        KitchenTablesScreenController ctl;
        // printQr() shows its message by way of the container, where the override puts the snack
        // bars that the test can read.
        ctl.attach(m_container.get());
        ctl.printQr();
        QVERIFY(testing::snackBars().isVisible());
        QCOMPARE(testing::snackBars().message(), QString("QR-код отправлен на печать"));
        QCOMPARE(testing::snackBars().durationMs(), 4000);
    }

    // ---- promotions ----

    void addPromo_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("added");
        QTest::addColumn<QString>("storedCode");
        QTest::addColumn<int>("storedDiscount");
        QTest::addColumn<QString>("badge");
        QTest::newRow("code trimmed and upper-cased") << " Обед " << " lunch20 " << "20" << "percentage" << true
                                                      << "LUNCH20" << 20 << "20%";
        QTest::newRow("flat") << "Доставка" << "Trivo300" << "300" << "flat" << true << "TRIVO300" << 300 << "300 ₸";
        // Blanks as a discount give 10, but an empty field is refused further down: here too,
        // presence is judged before trimming.
        QTest::newRow("discount of blanks") << "Акция" << "x" << "  " << "percentage" << true << "X" << 10 << "10%";
        // A type that isn't known is accepted, and its badge reads as a percentage.
        QTest::newRow("unknown type") << "Акция" << "x" << "5" << "bonus" << true << "X" << 5 << "5%";
        QTest::newRow("decimal comma") << "Акция" << "x" << "12,5" << "percentage" << false << "" << 0 << "";
        QTest::newRow("decimal point") << "Акция" << "x" << "12.5" << "percentage" << false << "" << 0 << "";
        QTest::newRow("letters") << "Акция" << "x" << "ten" << "percentage" << false << "" << 0 << "";
        QTest::newRow("no discount") << "Акция" << "x" << "" << "percentage" << false << "" << 0 << "";
        QTest::newRow("no title") << "" << "x" << "5" << "percentage" << false << "" << 0 << "";
        QTest::newRow("no code") << "Акция" << "" << "5" << "percentage" << false << "" << 0 << "";
    }
    void addPromo() {
        QFETCH(QString, title);
        QFETCH(QString, code);
        QFETCH(QString, discount);
        QFETCH(QString, type);
        QFETCH(bool, added);
        KitchenPromosScreenController ctl;
        ctl.setClock([] { return qint64(1765800000999); });
        // The description is the same for each row; its blanks and line break at the ends must be
        // gone when stored.
        QCOMPARE(ctl.addPromo(title, code, discount, type, QStringLiteral("  до 15:00 \n")), added);
        // Three samples, and one more if the promotion was accepted.
        QCOMPARE(ctl.list().size(), added ? 4 : 3);
        if (!added) return;
        const KitchenPromo& p = ctl.list().last();
        QCOMPARE(p.id, QString("1765800000999"));
        QCOMPARE(p.title, title.trimmed());
        QTEST(p.code, "storedCode");
        QTEST(p.discount, "storedDiscount");
        QTEST(promoBadge(p), "badge");
        // A promotion is switched on from the moment it is added.
        QVERIFY(p.isActive);
        QCOMPARE(p.description, QString("до 15:00"));
    }

    void switchDeleteAndReopen() {
        {
            KitchenPromosScreenController ctl;
            QCOMPARE(values(ctl.promos(), "badge"), (QStringList{"20%", "500 ₸", "10%"}));
            // Switching off only marks the promotion; it stays in the list and keeps its place.
            ctl.setActive(0, false);
            QCOMPARE(ctl.list().size(), 3);
            QVERIFY(!ctl.list()[0].isActive);
            // Deleting goes by position, so the second sample now comes first.
            ctl.deletePromo(0);
            QCOMPARE(values(ctl.promos(), "code"), (QStringList{"TRIVO500", "WELCOME10"}));
        }
        KitchenPromosScreenController again;
        QCOMPARE(values(again.promos(), "code"), (QStringList{"LUNCH20", "TRIVO500", "WELCOME10"}));
        // The first promotion is on again, since the switch wasn't kept beyond its controller. The
        // third sample starts switched off.
        QCOMPARE(values(again.promos(), "isActive"), (QStringList{"true", "true", "false"}));
    }

    // ---- the QR picture ----

    // Black and white where the finder marks, the thirteen modules and the corner square with its
    // white centre lie; nothing drawn elsewhere.
    void qrPicture() {
        QImage image(200, 200, QImage::Format_ARGB32);
        // Starting from transparent makes untouched pixels recognisable: their alpha stays 0,
        // which white paint would not leave.
        image.fill(Qt::transparent);
        {
            // The block ends the painter before pixels are read, so that all drawing has reached
            // the image.
            QPainter painter(&image);
            MockQrPainter::paintQr(painter, QSizeF(200, 200));
        }
        const QRgb black = qRgba(0, 0, 0, 255);
        const QRgb white = qRgba(255, 255, 255, 255);
        // Three marks only: the bottom right has the small square checked further down. Each is
        // probed from its corner inwards; for (15, 15), (18, 37) is black, (24, 37) white and (37,
        // 37) black again.
        for (const QPoint corner : {QPoint(15, 15), QPoint(140, 15), QPoint(15, 140)}) {
            const int x = corner.x(), y = corner.y();
            QVERIFY2(isColor(image, x + 3, y + 22, black), "outer square");
            QVERIFY2(isColor(image, x + 22, y + 42, black), "outer square");
            QVERIFY2(isColor(image, x + 9, y + 22, white), "white ring");
            QVERIFY2(isColor(image, x + 22, y + 9, white), "white ring");
            QVERIFY2(isColor(image, x + 22, y + 22, black), "inner square");
            QVERIFY2(isColor(image, x + 14, y + 30, black), "inner square");
            // One pixel in from the corner a sharp square would be fully opaque, so a lower alpha
            // shows the rounding.
            QVERIFY2(qAlpha(image.pixel(x + 1, y + 1)) < 255, "rounded corner");
        }
        const QPoint modules[] = {{80, 40},  {100, 50},  {120, 70}, {140, 60},  {160, 45},  {80, 90},  {110, 110},
                                  {130, 100}, {150, 120}, {90, 140}, {100, 165}, {140, 150}, {170, 130}};
        for (const QPoint m : modules) {
            // Two points on the diagonal, such as (81, 41) and (86, 46) for the first module, so a
            // module drawn too small or shifted is noticed. A failure names its x.
            QVERIFY2(isColor(image, m.x() + 1, m.y() + 1, black), qPrintable(QString::number(m.x())));
            QVERIFY2(isColor(image, m.x() + 6, m.y() + 6, black), qPrintable(QString::number(m.x())));
        }
        // Black at 162 and 173 with white at 167 between them shows a white centre inside the
        // square, not a solid block.
        QVERIFY(isColor(image, 162, 162, black));
        QVERIFY(isColor(image, 173, 173, black));
        QVERIFY(isColor(image, 167, 167, white));
        for (const QPoint empty : {QPoint(5, 5), QPoint(70, 70), QPoint(100, 100), QPoint(195, 195), QPoint(65, 180)})
            QCOMPARE(qAlpha(image.pixel(empty)), 0);

        // Every table gets the same picture: nothing of the table enters the drawing.
        QImage again(200, 200, QImage::Format_ARGB32);
        // Same size, format and background as the first image, so any difference in the comparison
        // would come from the drawing.
        again.fill(Qt::transparent);
        {
            QPainter painter(&again);
            MockQrPainter::paintQr(painter, QSizeF(200, 200));
        }
        QCOMPARE(again, image);
    }
};

// Starts a GUI application, unlike the guiless main, since this test paints and drives screen
// controllers.
QTEST_MAIN(TstKitchenAnalytics)
#include "tst_kitchen_analytics.moc"
