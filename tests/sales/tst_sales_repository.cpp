// The store of sales on a real SQLite file: a posting's rows, stock, ingredient write-off, client
// counters and queue rows; its refusals and failures keeping nothing; table orders and their guard.

#include "data/local_schema.h"
#include "data/power_sync_db.h"
#include "data/sales_repository.h"
#include "data/sync/sync_outbox.h"
#include "localdb/run_task.h"
#include "support/local_queue.h"
#include "models/record_json.h"

#include <QStandardPaths>
#include <QTest>

using namespace velkaro;
using velkaro::test::payloadOf;

namespace {

// Drives the coroutine to its end and hands back its result. The task is taken by rvalue, so a
// named task must be moved in and can be run once. An exception thrown inside the task comes out
// of this call, which is what both failure() helpers rely on.
template <class T>
T run(QCoro::Task<T>&& task) {
    return runTask(std::move(task));
}

// The repository gets this fixed time as its clock in init(), so created_at and updated_at can be
// compared for equality in rows and in payloads.
const QDateTime kNow(QDate(2025, 3, 1), QTime(14, 5, 9, 123));

// The line's cost is half its price, unlike the cost in the products table: P1 gives 75 here and
// 90 there. That difference shows which of the two figures a saved sale line took.
SaleItemData product(const QString& id, int quantity, double price) {
    return {id, "Товар " + id, quantity, price, price / 2, 0.0, "product", std::nullopt, std::nullopt};
}

// One unit at no cost, with an executor id and a fixed executor name. The id varies between tests
// because the owner's id and an employee's id are stored differently.
SaleItemData service(const QString& id, double price, const QString& executor) {
    return {id, "Услуга", 1, price, 0.0, 0.0, "service", executor, QStringLiteral("Мастер")};
}

// P1×2, D1×2 and the service, 10% off (1400 → 1260), 1000 received, client C1, sold by the owner.
NewSale fixtureSale() {
    // The figures hang together: 2×150 + 2×300 + 500 = 1400, less 140 is 1260, and 1000 received
    // leaves 260 of debt. A test that swaps the items must also set the total, discount and
    // received sum if it checks money.
    NewSale s;
    s.clientId = "C1";
    s.clientName = "Айбек";
    s.companyId = "co1";
    // The owner is not a row in employees. The tests expect this id to be saved as NULL, both for
    // the seller and for a service's executor.
    s.employeeId = "owner-co1";
    s.items = {product("P1", 2, 150), product("D1", 2, 300), service("S1", 500, "owner-co1")};
    s.discount = 140;
    s.totalAmount = 1260;
    s.notes = "у окна";
    s.paymentMethod = "cash";
    s.receivedAmount = 1000;
    s.warehouseId = "w1";
    return s;
}

}  // namespace

// LocalQueue supplies the database and the outbox, opened and closed around each test. The
// repository is built over raw pointers to both, so it has to be destroyed before they are.
class TestSalesRepository : public QObject, protected test::LocalQueue {
    Q_OBJECT

    std::unique_ptr<SalesRepository> m_repo;
    // The text form of the fixed clock, as the timestamp columns and payloads should hold it.
    const QString m_now = json::formatDateTime(kNow);

    // Valid only between openQueue() in init() and closeQueue() in cleanup().
    PowerSyncDb& db() { return *m_db; }
    // Runs a statement straight on the database, past the repository. Fixtures and setups made
    // this way add nothing to sync_outbox, so the queue checks see the repository's rows alone.
    void exec(const QString& sql, const QVariantList& params = {}) { run(db().execute(sql, params)); }
    // Reads the first column of the first row, so the query should select a single number.
    qint64 count(const QString& sql, const QVariantList& params = {}) {
        return run(db().get(sql, params)).first().toLongLong();
    }
    Row row(const QString& sql, const QVariantList& params = {}) { return run(db().get(sql, params)); }
    // Whole pieces only: toInt() rounds a fraction and turns NULL into 0. Use amount() for an
    // ingredient.
    int stock(const QString& id) {
        return row("SELECT quantity FROM products WHERE id = ?", {id}).value("quantity").toInt();
    }
    // An ingredient's stock, fraction kept.
    double amount(const QString& id) {
        return row("SELECT quantity FROM products WHERE id = ?", {id}).value("quantity").toDouble();
    }
    // Queue rows in order as "table:operation".
    QStringList queue() {
        // Sorting by seq gives the order in which the rows were queued, so comparing the whole
        // list checks order, number and kind of rows at once.
        QStringList out;
        for (const Row& r : run(db().getAll("SELECT table_name, operation FROM sync_outbox ORDER BY seq")))
            out << r.value("table_name").toString() + ":" + r.value("operation").toString();
        return out;
    }
    // Full rows of one table, still in queue order, for tests that open the payloads with
    // payloadOf().
    Rows queued(const QString& table) {
        return run(db().getAll("SELECT * FROM sync_outbox WHERE table_name = ? ORDER BY seq", {table}));
    }
    // Packs the three counters into one string, "purchases / spent / debt", so a single comparison
    // covers them. A whole double prints without a fraction, 1000.0 as "1000", and a NULL would
    // print as an empty part.
    QString client() {
        const Row c = row("SELECT purchases_count, total_spent, debt FROM clients WHERE id = 'C1'");
        return QStringLiteral("%1 / %2 / %3")
            .arg(c.value("purchases_count").toString(), c.value("total_spent").toString(),
                 c.value("debt").toString());
    }
    // Nothing of a refused or failed posting is kept.
    void verifyUntouched() {
        // The expected figures are those inserted by init(), so a test calling this must not
        // itself change P1's stock, the client's counters or any updated_at. A failed QCOMPARE
        // leaves this helper but not the test that called it, which runs on with the failure
        // recorded.
        QCOMPARE(count("SELECT COUNT(*) FROM sales"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM sale_items"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM write_offs"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM write_off_items"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM sync_outbox"), 0);
        QCOMPARE(stock("P1"), 5);
        // The fixture leaves updated_at NULL, so a filled one betrays a write even where the
        // quantity came out the same.
        QCOMPARE(count("SELECT COUNT(*) FROM products WHERE updated_at IS NOT NULL"), 0);
        QCOMPARE(client(), QStringLiteral("2 / 1000 / 0"));
    }
    // Returns the text of the exception, or an empty string when the task succeeded. Tests
    // therefore compare with an empty string to assert success. The posted sale's id is dropped
    // here.
    QString failure(QCoro::Task<QString>&& task) {
        try {
            run(std::move(task));
        } catch (const std::exception& e) {
            // The messages hold Cyrillic product names, so the bytes must be read as UTF-8.
            return QString::fromUtf8(e.what());
        }
        return {};
    }
    // The same for tasks without a result, which completing and cancelling an order return.
    QString failure(QCoro::Task<>&& task) {
        try {
            run(std::move(task));
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }
    // Opens a table order sold by the owner. The total is fixed at 1200, which matches P1×2 with
    // D1×2 at 300 + 600 only loosely, so it is the caller's figure that is saved and not a sum of
    // the lines.
    QString pendingOrder(QList<SaleItemData> items) {
        return run(m_repo->createPendingSale({.companyId = "co1",
                                              .employeeId = "owner-co1",
                                              .items = std::move(items),
                                              .comment = "без лука",
                                              .tableName = "Стол 4",
                                              .total = 1200,
                                              .warehouseId = "w1"}));
    }

private slots:
    // Moves the standard locations to Qt's test directories, away from the user's real data. It
    // has to happen before the first init() opens a database.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Qt Test calls this before every test function and again for each data row, so rows of one
    // table do not see each other's sales. The counts in the tests rely on the document tables
    // being empty at this point.
    void init() {
        openQueue();
        m_repo = std::make_unique<SalesRepository>(m_db.get(), m_outbox.get());
        // Set before any posting, since every timestamp checked below is compared with this time.
        m_repo->setClock([] { return kNow; });
        // P1 has no product_type and is treated as ordinary goods with its own stock. The dishes
        // have zero stock and still sell, because their ingredient is checked in their place. I1's
        // cost of 40 is what the write-off totals are built from.
        exec(
            "INSERT INTO products (id, company_id, warehouse_id, name, quantity, selling_price, cost_price, "
            "sold_last_30_days, product_type) VALUES "
            "('P1', 'co1', 'w1', 'Чай', 5, 150, 90, 7, NULL), "
            "('D1', 'co1', 'w1', 'Плов', 0, 300, NULL, 1, 'dish'), "
            "('D2', 'co1', 'w1', 'Шурпа', 0, 200, NULL, 0, 'dish'), "
            "('I1', 'co1', 'w1', 'Рис', 10, 0, 40, 0, 'ingredient')");
        // Amounts are per portion, so 10 of I1 is enough for 40 portions of D1 or 20 of D2.
        exec(
            "INSERT INTO recipes (id, dish_id, ingredient_id, quantity_required) VALUES "
            "('r1', 'D1', 'I1', 0.25), ('r2', 'D2', 'I1', 0.5)");
        // The counters start above zero, so a test can tell adding to them from overwriting them.
        exec(
            "INSERT INTO clients (id, company_id, name, purchases_count, total_spent, debt) VALUES "
            "('C1', 'co1', 'Айбек', 2, 1000.0, 0.0)");
        // This name is what a write-off should show when e1 is the seller.
        exec("INSERT INTO employees (id, company_id, name) VALUES ('e1', 'co1', 'Нурлан')");
    }

    // The repository goes first because it holds raw pointers to the database and outbox that
    // closeQueue() releases.
    void cleanup() {
        m_repo.reset();
        closeQueue();
    }

    // Follows one mixed sale through every table it touches and then through the queue, so the
    // local rows and what is sent to the server are checked against the same figures.
    void postingWritesEveryRowAndQueuesInOrder() {
        const QString id = run(m_repo->createSale(fixtureSale()));

        const Row sale = row("SELECT * FROM sales WHERE id = ?", {id});
        // employee_id is expected empty although the sale named the owner. received_amount is the
        // 1000 actually paid and total_amount the 1260 after the discount.
        const QVariantMap expectedSale{{"id", id},
                                       {"company_id", "co1"},
                                       {"employee_id", QVariant()},
                                       {"warehouse_id", "w1"},
                                       {"total_amount", 1260.0},
                                       {"discount_amount", 140.0},
                                       {"payment_method", "cash"},
                                       {"status", "completed"},
                                       {"notes", "у окна"},
                                       {"client_id", "C1"},
                                       {"client_name", "Айбек"},
                                       {"received_amount", 1000.0},
                                       {"sale_type", "pos"},
                                       {"created_at", m_now},
                                       {"updated_at", m_now}};
        for (auto it = expectedSale.begin(); it != expectedSale.end(); ++it)
            QVERIFY2(sale.value(it.key()) == it.value(), qPrintable(it.key()));

        // Sorting by rowid returns the lines as they were inserted, which should be the order of
        // the sale's items.
        const Rows items =
            run(db().getAll("SELECT * FROM sale_items WHERE sale_id = ? ORDER BY rowid", {id}));
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[0].value("product_id").toString(), QStringLiteral("P1"));
        QCOMPARE(items[0].value("quantity").toInt(), 2);
        // 75 is the cost carried by the sale line, half of 150, and not the 90 held in products.
        QCOMPARE(items[0].value("cost_price").toDouble(), 75.0);
        QCOMPARE(items[1].value("product_id").toString(), QStringLiteral("D1"));
        QCOMPARE(items[2].value("item_type").toString(), QStringLiteral("service"));
        QVERIFY(items[2].value("executor_id").isNull());  // the owner performed it
        // The name stays on the line even though the owner's id was stored as NULL.
        QCOMPARE(items[2].value("executor_name").toString(), QStringLiteral("Мастер"));
        QCOMPARE(items[2].value("created_at").toString(), m_now);

        // Stock: P1 5 − 2; I1 10 − 0.5 exactly; the dish counts its portions only.
        QCOMPARE(stock("P1"), 3);
        QCOMPARE(amount("I1"), 9.5);
        QCOMPARE(stock("D1"), 0);
        // Sold counters grow by what was sold: P1 from 7 by 2 pieces to 9, D1 from 1 by 2 portions
        // to 3. The ingredient's grows from 0 by the 2 portions too, not by the 0.5 used.
        QCOMPARE(row("SELECT sold_last_30_days FROM products WHERE id = 'P1'").first().toInt(), 9);
        QCOMPARE(row("SELECT sold_last_30_days FROM products WHERE id = 'I1'").first().toInt(), 2);
        QCOMPARE(row("SELECT sold_last_30_days FROM products WHERE id = 'D1'").first().toInt(), 3);

        const Row wo = row("SELECT * FROM write_offs");
        // A sale by the owner has no employee to point to, so the id is NULL and the name falls
        // back to a general word for the cashier.
        QVERIFY(wo.value("employee_id").isNull());
        QCOMPARE(wo.value("employee_name").toString(), QStringLiteral("Кассир"));
        QCOMPARE(wo.value("status").toString(), QStringLiteral("production_usage"));
        // 2 portions × 0.25 = 0.5 of I1, at its own cost of 40, makes 20. The dish's price and
        // cost play no part.
        QCOMPARE(wo.value("total_cost").toDouble(), 20.0);
        QCOMPARE(wo.value("items_count").toInt(), 1);
        QCOMPARE(wo.value("company_id").toString(), QStringLiteral("co1"));
        QCOMPARE(wo.value("created_at").toString(), m_now);
        const Row woLine = row("SELECT * FROM write_off_items");
        // The line must point at the header written in the same posting, or the write-off would
        // have no contents.
        QCOMPARE(woLine.value("write_off_id"), wo.value("id"));
        QCOMPARE(woLine.value("product_id").toString(), QStringLiteral("I1"));
        QCOMPARE(woLine.value("product_name").toString(), QStringLiteral("Рис"));
        QCOMPARE(woLine.value("quantity").toDouble(), 0.5);
        QCOMPARE(woLine.value("cost_price").toDouble(), 40.0);
        QCOMPARE(woLine.value("reason").toString(), QStringLiteral("production_usage"));
        // The sale's id in the comment is the link from the write-off back to the receipt, as
        // neither write-off table has a sale_id column.
        QCOMPARE(woLine.value("comment").toString(), "Списание сырья при продаже блюд (Чек: " + id + ")");

        // 2 purchases + 1, 1000 + 1260 spent, and 1260 − 1000 = 260 owed.
        QCOMPARE(client(), QStringLiteral("3 / 2260 / 260"));

        // Headers come before their lines, and the stock and client moves follow all the
        // documents. The write-off goes ahead of the sale here, while completing a table order
        // queues them the other way round.
        QCOMPARE(queue(),
                 (QStringList{"write_offs:upsert", "write_off_items:upsert", "sales:upsert",
                              "sale_items:upsert", "sale_items:upsert", "sale_items:upsert",
                              "products:move", "products:move", "products:move", "clients:move"}));
        // The payload has all 15 columns of sales. The empty employee_id is sent as an explicit
        // null instead of being left out.
        const QVariantMap salePayload = payloadOf(queued("sales").first());
        QCOMPARE(salePayload.size(), 15);
        QVERIFY(salePayload.contains("employee_id") && salePayload.value("employee_id").isNull());
        QCOMPARE(salePayload.value("received_amount").toDouble(), 1000.0);
        QCOMPARE(payloadOf(queued("sale_items").first()).size(), 12);
        QCOMPARE(payloadOf(queued("write_offs").first()).size(), 9);
        QCOMPARE(payloadOf(queued("write_off_items").first()).size(), 9);
        // Stock and counters go as what this sale changed, never as figures: another till's sales count
        // too; the ingredient by what the recipe used.
        const Rows products = queued("products");
        // Builds the expected payload of a move. The products' moves carry floor true and the
        // client's false, so the flag is part of what is compared.
        const auto move = [](const char* id, const QVariantMap& deltas, bool floor) {
            return QVariantMap{{"id", id}, {"deltas", deltas}, {"floor", floor}};
        };
        QCOMPARE(payloadOf(products[0]), move("P1", {{"quantity", -2}, {"sold_last_30_days", 2}}, true));
        QCOMPARE(payloadOf(products[1]), move("I1", {{"quantity", -0.5}, {"sold_last_30_days", 2}}, true));
        // No quantity delta for the dish, as its own stock is not counted down; only its portions
        // are.
        QCOMPARE(payloadOf(products[2]), move("D1", {{"sold_last_30_days", 2}}, true));
        // total_spent grows by the whole 1260 and debt by the unpaid 260, so the two do not depend
        // on each other.
        QCOMPARE(payloadOf(queued("clients").first()),
                 move("C1", {{"purchases_count", 1}, {"total_spent", 1260}, {"debt", 260}}, false));
    }

    // Each row is a sale, an optional SQL statement that spoils the fixture first, and the exact
    // error text. Several sales break two rules at once to pin down which check speaks first.
    void refusedBeforeAnythingIsWritten_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<NewSale>("sale");
        QTest::addColumn<QString>("error");
        NewSale noItems = fixtureSale();
        noItems.items.clear();
        noItems.companyId.clear();  // the checks go in order: items first
        QTest::newRow("no items") << "" << noItems
                                  << "Invalid argument(s): Sale must contain at least one item";
        // Both ids are blank, and the company is the one reported.
        NewSale noCompany = fixtureSale();
        noCompany.companyId.clear();
        noCompany.warehouseId.clear();
        QTest::newRow("no company") << "" << noCompany << "Invalid argument(s): Company ID is required";
        NewSale noWarehouse = fixtureSale();
        noWarehouse.warehouseId.clear();
        QTest::newRow("no warehouse") << "" << noWarehouse << "Invalid argument(s): Warehouse ID is required";
        // One piece more than the 5 in stock.
        NewSale tooMany = fixtureSale();
        tooMany.items[0].quantity = 6;
        QTest::newRow("product short")
            << "" << tooMany << "Bad state: Недостаточно товара «Чай» на складе: доступно 5, запрошено 6";
        // 48 × 0.25 = 12 of I1 against 10 in stock. The dish's own zero stock is not what is
        // reported.
        NewSale manyDishes = fixtureSale();
        manyDishes.items[1].quantity = 48;
        QTest::newRow("ingredient short") << "" << manyDishes
                                          << "Bad state: Недостаточно ингредиента «Рис» для приготовления "
                                             "«Плов»: доступно 10.0, требуется 12.0";
        // P1 alone would pass, but 3 × 0.5 = 1.5 of I1 is asked with 1 left. P1 must stay at 5, so
        // all lines have to be checked before any is written.
        NewSale threePortions = fixtureSale();
        threePortions.items = {product("P1", 1, 150), product("D2", 3, 200)};
        // A later line's shortage stops the lines before it too.
        QTest::newRow("ingredient short, one decimal")
            << "UPDATE products SET quantity = 1 WHERE id = 'I1'" << threePortions
            << "Bad state: Недостаточно ингредиента «Рис» для приготовления «Шурпа»: доступно 1.0, требуется "
               "1.5";
        // An unset recipe amount refuses the sale. Counting it as zero would sell the dish without
        // using up any ingredient.
        QTest::newRow("recipe without quantity")
            << "UPDATE recipes SET quantity_required = NULL WHERE id = 'r1'" << fixtureSale()
            << "Bad state: В рецепте блюда «Плов» не указано количество ингредиента «Рис»";
        // An ingredient with unknown stock is refused with the same message as an unset recipe
        // amount.
        QTest::newRow("ingredient without stock")
            << "UPDATE products SET quantity = NULL WHERE id = 'I1'" << fixtureSale()
            << "Bad state: В рецепте блюда «Плов» не указано количество ингредиента «Рис»";
    }
    void refusedBeforeAnythingIsWritten() {
        QFETCH(QString, setup);
        QFETCH(NewSale, sale);
        QFETCH(QString, error);
        // Runs after init(), so it changes the fresh fixture of this row alone.
        if (!setup.isEmpty()) exec(setup);
        QCOMPARE(failure(m_repo->createSale(sale)), error);
        verifyUntouched();
    }

    // Breaks the posting at two depths with triggers that abort a write, to show that the rows,
    // stock and queue belong to one transaction.
    void failureHalfWayKeepsNothing() {
        // The client's update is the last write: everything before it must go too.
        exec(
            "CREATE TRIGGER refuse_client BEFORE UPDATE ON clients BEGIN SELECT RAISE(ABORT, 'disk says "
            "no'); END");
        // The text given to RAISE comes through unchanged as the exception's message.
        QCOMPARE(failure(m_repo->createSale(fixtureSale())), QStringLiteral("disk says no"));
        verifyUntouched();
        exec("DROP TRIGGER refuse_client");
        // This one strikes at the write-off line, when its header has already been written.
        exec(
            "CREATE TRIGGER refuse_line BEFORE INSERT ON write_off_items BEGIN SELECT RAISE(ABORT, 'full'); "
            "END");
        QCOMPARE(failure(m_repo->createSale(fixtureSale())), QStringLiteral("full"));
        verifyUntouched();
        exec("DROP TRIGGER refuse_line");
        // The same sale goes through once the triggers are gone, so the two failures left no open
        // transaction or lock behind.
        QVERIFY(!run(m_repo->createSale(fixtureSale())).isEmpty());
        QCOMPARE(stock("P1"), 3);
    }

    // Two sales compete for a single piece. The stock check has to be made inside the transaction
    // that takes the stock, or both would see 1 and both would sell.
    void overlappingPostingsSellTheLastPieceOnce() {
        exec("UPDATE products SET quantity = 1 WHERE id = 'P1'");
        NewSale sale = fixtureSale();
        sale.items = {product("P1", 1, 150)};
        sale.clientId.reset();
        // Both start before either is done: the second's check runs after the first has committed.
        auto first = m_repo->createSale(sale);
        auto second = m_repo->createSale(sale);
        // The tasks are finished one after the other and each error is kept apart, so it is clear
        // which of the two sold. An empty text means a sale.
        const QString a = failure(std::move(first));
        const QString b = failure(std::move(second));
        QCOMPARE(a, QString());
        QCOMPARE(b,
                 QStringLiteral("Bad state: Недостаточно товара «Чай» на складе: доступно 0, запрошено 1"));
        QCOMPARE(count("SELECT COUNT(*) FROM sales"), 1);
        // 0 and not −1: the refused sale took nothing.
        QCOMPARE(stock("P1"), 0);
    }

    // In SQL, NULL plus a number is NULL, so a plain addition would leave these counters empty for
    // good. They have to be read as 0: one purchase, 1260 spent, 260 owed.
    void nullCountersGrowFromZero() {
        exec("UPDATE products SET sold_last_30_days = NULL");
        exec("UPDATE clients SET purchases_count = NULL, total_spent = NULL, debt = NULL");
        run(m_repo->createSale(fixtureSale()));
        QCOMPARE(client(), QStringLiteral("1 / 1260 / 260"));
        QCOMPARE(row("SELECT sold_last_30_days FROM products WHERE id = 'P1'").first().toInt(), 2);
        QCOMPARE(row("SELECT sold_last_30_days FROM products WHERE id = 'I1'").first().toInt(), 2);
        QCOMPARE(row("SELECT sold_last_30_days FROM products WHERE id = 'D1'").first().toInt(), 2);
        QCOMPARE(payloadOf(queued("clients").first()).value("deltas").toMap().value("total_spent").toDouble(), 1260.0);
    }

    // The sale is 1000 each time, on top of 1000 already spent. No received sum means paid in
    // full, which differs from a received sum of 0, where all 1000 becomes debt. Paying 1500
    // leaves the debt at 0 and not at −500.
    void debtFollowsWhatWasReceived_data() {
        QTest::addColumn<std::optional<double>>("received");
        QTest::addColumn<QString>("client");
        QTest::newRow("paid in full") << std::optional<double>() << "3 / 2000 / 0";
        QTest::newRow("part paid") << std::optional<double>(600) << "3 / 2000 / 400";
        QTest::newRow("on debt") << std::optional<double>(0) << "3 / 2000 / 1000";
        QTest::newRow("overpaid") << std::optional<double>(1500) << "3 / 2000 / 0";
    }
    // A single service keeps stock out of the picture, so only the money varies between rows.
    void debtFollowsWhatWasReceived() {
        QFETCH(std::optional<double>, received);
        QFETCH(QString, client);
        NewSale sale = fixtureSale();
        sale.items = {service("S1", 1000, "e1")};
        sale.totalAmount = 1000;
        sale.discount = 0;
        sale.receivedAmount = received;
        const QString id = run(m_repo->createSale(sale));
        // The fetched column hides the method of the same name, hence this->.
        QCOMPARE(this->client(), client);
        // With no received sum the full 1000 is stored; otherwise the sum is kept as given, so an
        // overpayment stays 1500.
        QCOMPARE(row("SELECT received_amount FROM sales WHERE id = ?", {id}).first().toDouble(),
                 received.value_or(1000));
    }

    // A sale without goods or dishes should leave products alone and create no write-off, yet
    // still count for the client. Seller and executor are an ordinary employee here, whose id is
    // stored as it is, unlike the owner's.
    void servicesOnlySaleTouchesNoStock() {
        NewSale sale = fixtureSale();
        sale.items = {service("S1", 500, "e1"), service("S2", 300, "e1")};
        sale.employeeId = "e1";
        sale.totalAmount = 800;
        sale.receivedAmount.reset();
        const QString id = run(m_repo->createSale(sale));
        QCOMPARE(row("SELECT employee_id FROM sales WHERE id = ?", {id}).first().toString(),
                 QStringLiteral("e1"));
        QCOMPARE(row("SELECT executor_id FROM sale_items WHERE sale_id = ? LIMIT 1", {id}).first().toString(),
                 QStringLiteral("e1"));
        QCOMPARE(count("SELECT COUNT(*) FROM products WHERE updated_at IS NOT NULL"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM write_offs"), 0);
        // With no product moves or write-offs, the queue is just the sale, its two lines and the
        // client's counters.
        QCOMPARE(queue(),
                 (QStringList{"sales:upsert", "sale_items:upsert", "sale_items:upsert", "clients:move"}));
    }

    // A line whose product id is not in products is kept on the receipt without a stock check and
    // without a move. The line after it must still take its piece: P1 goes from 5 to 4.
    void missingProductRowIsSoldWithoutStock() {
        NewSale sale = fixtureSale();
        sale.items = {product("gone", 3, 100), product("P1", 1, 150)};
        sale.clientId.reset();
        const QString id = run(m_repo->createSale(sale));
        QCOMPARE(count("SELECT COUNT(*) FROM sale_items WHERE sale_id = ?", {id}), 2);
        QCOMPARE(stock("P1"), 4);
        // Part paid without a client: only the sale shows it; no client is touched.
        QCOMPARE(row("SELECT received_amount FROM sales WHERE id = ?", {id}).first().toDouble(), 1000.0);
        QCOMPARE(client(), QStringLiteral("2 / 1000 / 0"));
        QCOMPARE(queue(),
                 (QStringList{"sales:upsert", "sale_items:upsert", "sale_items:upsert", "products:move"}));
        // The one product move belongs to P1, as there is no row for a move of "gone" to change.
        QCOMPARE(payloadOf(queued("products").first()).value("id").toString(), QStringLiteral("P1"));
    }

    // D1 uses 2 × 0.25 and D2 1 × 0.5, so each takes 0.5 of I1 and the total is 1.0. The amounts
    // are summed for the stock but kept apart in the document.
    void dishesSharingAnIngredient() {
        NewSale sale = fixtureSale();
        sale.items = {product("D1", 2, 300), product("D2", 1, 200)};
        sale.employeeId = "e1";
        sale.clientId.reset();
        run(m_repo->createSale(sale));
        // One write-off with a line per dish, by the seller's name; the ingredient's move queued once, both dishes' amounts summed.
        const Row wo = row("SELECT * FROM write_offs");
        QCOMPARE(wo.value("employee_id").toString(), QStringLiteral("e1"));
        QCOMPARE(wo.value("employee_name").toString(), QStringLiteral("Нурлан"));
        QCOMPARE(wo.value("items_count").toInt(), 2);
        // 1.0 of I1 at a cost of 40, over both lines.
        QCOMPARE(wo.value("total_cost").toDouble(), 40.0);
        QCOMPARE(count("SELECT COUNT(*) FROM write_off_items WHERE product_id = 'I1'"), 2);
        QCOMPARE(queue(),
                 (QStringList{"write_offs:upsert", "write_off_items:upsert", "write_off_items:upsert",
                              "sales:upsert", "sale_items:upsert", "sale_items:upsert", "products:move",
                              "products:move", "products:move"}));
        // The ingredient's move comes first, then the dishes in the order they were sold.
        const Rows products = queued("products");
        QCOMPARE(payloadOf(products[0]).value("id").toString(), QStringLiteral("I1"));
        // 2 portions of D1 and 1 of D2: the ingredient's counter follows portions across dishes.
        QCOMPARE(payloadOf(products[0]).value("deltas").toMap().value("sold_last_30_days").toInt(), 3);
        QCOMPARE(payloadOf(products[0]).value("deltas").toMap().value("quantity").toDouble(), -1.0);
        QCOMPARE(amount("I1"), 9.0);
        QCOMPARE(payloadOf(products[1]).value("id").toString(), QStringLiteral("D1"));
        QCOMPARE(payloadOf(products[2]).value("id").toString(), QStringLiteral("D2"));
    }

    // The exact column sets of the document tables. A column added to or removed from the schema
    // has to be changed here as well, and the payload sizes checked in the posting tests may move
    // with it.
    void documentTablesHoldTheirColumns_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        QTest::newRow("sales")
            << "sales"
            << QStringList{
                   "id",           "company_id",   "employee_id",     "client_id",       "client_name",
                   "warehouse_id", "total_amount", "discount_amount", "received_amount", "payment_method",
                   "status",       "notes",        "sale_type",       "created_at",      "updated_at"};
        QTest::newRow("sale_items") << "sale_items"
                                    << QStringList{"id",           "sale_id",         "product_id",
                                                   "product_name", "quantity",        "selling_price",
                                                   "cost_price",   "discount_amount", "item_type",
                                                   "executor_id",  "executor_name",   "created_at"};
        QTest::newRow("transfers") << "transfers"
                                   << QStringList{"id",
                                                  "company_id",
                                                  "from_warehouse_id",
                                                  "to_warehouse_id",
                                                  "from_warehouse_name",
                                                  "to_warehouse_name",
                                                  "sender_employee_id",
                                                  "sender_employee_name",
                                                  "receiver_employee_id",
                                                  "receiver_employee_name",
                                                  "status",
                                                  "total_amount",
                                                  "sender_notes",
                                                  "receiver_notes",
                                                  "sender_photos",
                                                  "receiver_photos",
                                                  "pricing_mode",
                                                  "created_at",
                                                  "updated_at"};
        QTest::newRow("transfer_items")
            << "transfer_items"
            << QStringList{"id",          "transfer_id",     "product_id",    "product_name",
                           "product_sku", "product_barcode", "quantity_sent", "quantity_received",
                           "cost_price",  "created_at"};
        QTest::newRow("write_offs") << "write_offs"
                                    << QStringList{"id",          "company_id",    "warehouse_id",
                                                   "employee_id", "employee_name", "total_cost",
                                                   "items_count", "status",        "created_at"};
        QTest::newRow("write_off_items")
            << "write_off_items"
            << QStringList{"id",         "write_off_id", "product_id", "product_name", "quantity",
                           "cost_price", "reason",       "comment",    "created_at"};
    }
    void documentTablesHoldTheirColumns() {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        QStringList present;
        for (const Row& r : run(db().getAll("SELECT name FROM pragma_table_info(?)", {table})))
            present << r.value("name").toString();
        // Both lists are sorted, so the order of columns in the schema does not matter, but an
        // extra or absent one does.
        present.sort();
        columns.sort();
        QCOMPARE(present, columns);
    }

    // Takes one order from opening to payment and a second to cancellation. Opening saves only the
    // document; stock, counters and write-offs wait until the order is completed.
    void pendingOrderCreatedCompletedAndCancelled() {
        const QString order = pendingOrder({product("P1", 2, 150), product("D1", 2, 300)});
        const Row sale = row("SELECT * FROM sales WHERE id = ?", {order});
        QCOMPARE(sale.value("status").toString(), QStringLiteral("pending"));
        QVERIFY(sale.value("employee_id").isNull());
        QVERIFY(sale.value("client_id").isNull());
        // An order has no client, and the table's name is kept in client_name instead.
        QCOMPARE(sale.value("client_name").toString(), QStringLiteral("Стол 4"));
        QCOMPARE(sale.value("notes").toString(), QStringLiteral("без лука"));
        QCOMPARE(sale.value("payment_method").toString(), QStringLiteral("cash"));
        // Nothing has been paid yet, so the received sum is 0 although the total is 1200.
        QCOMPARE(sale.value("received_amount").toDouble(), 0.0);
        QCOMPARE(sale.value("discount_amount").toDouble(), 0.0);
        QCOMPARE(sale.value("total_amount").toDouble(), 1200.0);
        QCOMPARE(count("SELECT COUNT(*) FROM sale_items WHERE sale_id = ?", {order}), 2);
        QCOMPARE(stock("P1"), 5);
        QCOMPARE(queue(), (QStringList{"sales:upsert", "sale_items:upsert", "sale_items:upsert"}));
        const QVariantMap created = payloadOf(queued("sales").first());
        // One key fewer than a posted sale: client_id is left out altogether, while the empty
        // employee_id is still sent as null.
        QCOMPARE(created.size(), 14);
        QVERIFY(!created.contains("client_id"));
        QVERIFY(created.contains("employee_id") && created.value("employee_id").isNull());

        // From here the order behaves like a sale: P1 goes from 5 to 3 and I1 from 10 to 9.5.
        run(m_repo->completePendingSale("card", order, 1200));
        const Row done = row("SELECT * FROM sales WHERE id = ?", {order});
        QCOMPARE(done.value("status").toString(), QStringLiteral("completed"));
        QCOMPARE(done.value("payment_method").toString(), QStringLiteral("card"));
        QCOMPARE(done.value("received_amount").toDouble(), 1200.0);
        QCOMPARE(stock("P1"), 3);
        QCOMPARE(amount("I1"), 9.5);
        QCOMPARE(row("SELECT quantity FROM write_off_items").first().toDouble(), 0.5);
        QCOMPARE(row("SELECT employee_name FROM write_offs").first().toString(), QStringLiteral("Кассир"));
        QCOMPARE(row("SELECT comment FROM write_off_items").first().toString(),
                 "Списание сырья при продаже блюд (Чек: " + order + ")");
        // The order names no client, so C1's counters stay as they were.
        QCOMPARE(client(), QStringLiteral("2 / 1000 / 0"));
        // Skips the three rows queued at opening. The status change goes first, then the moves,
        // and the write-off comes last.
        QCOMPARE(queue().mid(3),
                 (QStringList{"sales:update", "products:move", "products:move", "products:move",
                              "write_offs:upsert", "write_off_items:upsert"}));
        // The product move names the queued change of the sale it depends on, as
        // table:id:operation.
        QCOMPARE(payloadOf(queued("products").first()).value("after").toString(), "sales:" + order + ":update");
        // An update carries the id and the changed columns alone, so the other fields of the order
        // are not sent again.
        QCOMPARE(payloadOf(queued("sales").last()), (QVariantMap{{"id", order},
                                                                 {"status", "completed"},
                                                                 {"payment_method", "card"},
                                                                 {"received_amount", 1200},
                                                                 {"updated_at", m_now}}));

        // The first order left 3 of P1, and cancelling this one must keep it at 3: nothing was
        // taken at opening, so nothing is given back.
        const QString other = pendingOrder({product("P1", 1, 150)});
        // Counted after the second order was opened, so the comparison below sees the rows of the
        // cancellation alone.
        const qsizetype before = queue().size();
        run(m_repo->cancelPendingSale(other));
        QCOMPARE(row("SELECT status FROM sales WHERE id = ?", {other}).first().toString(),
                 QStringLiteral("cancelled"));
        QCOMPARE(stock("P1"), 3);
        QCOMPARE(queue().mid(before), QStringList{"sales:update"});
        QCOMPARE(payloadOf(queued("sales").last()),
                 (QVariantMap{{"id", other}, {"status", "cancelled"}, {"updated_at", m_now}}));
    }

    // Both operations are tried on each status. Pending and ready orders may change; a completed
    // or cancelled one is refused, since completing it again would take the stock twice.
    void onlyOpenOrdersChange_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("error");
        for (bool complete : {true, false}) {
            const char* op = complete ? "complete" : "cancel";
            // Serves both as the status expected after success and as the verb in the refusal's
            // text.
            const QString done = complete ? "completed" : "cancelled";
            QTest::addRow("%s pending", op) << "pending" << complete << done << "";
            QTest::addRow("%s ready", op) << "ready" << complete << done << "";
            QTest::addRow("%s completed", op)
                << "completed" << complete << "completed"
                << QString("Bad state: Sale t1 cannot be %1: its status is completed").arg(done);
            QTest::addRow("%s cancelled", op)
                << "cancelled" << complete << "cancelled"
                << QString("Bad state: Sale t1 cannot be %1: its status is cancelled").arg(done);
            // An empty status tells the test to insert no sale at all, which gives an
            // invalid-argument error and not a bad-state one.
            QTest::addRow("%s unknown", op) << "" << complete << ""
                                            << "Invalid argument(s): Sale t1 not found";
        }
    }
    void onlyOpenOrdersChange() {
        QFETCH(QString, status);
        QFETCH(bool, complete);
        QFETCH(QString, after);
        QFETCH(QString, error);
        // The order is inserted directly and so queues nothing, which lets the outbox count below
        // start from 0. The word 'before' in updated_at marks a row that has not been touched.
        if (!status.isEmpty()) {
            exec(
                "INSERT INTO sales (id, company_id, warehouse_id, status, updated_at) VALUES "
                "('t1', 'co1', 'w1', ?, 'before')",
                {status});
            exec(
                "INSERT INTO sale_items (id, sale_id, product_id, quantity, item_type) VALUES "
                "('l1', 't1', 'P1', 2, 'product')");
        }
        const QString text = complete ? failure(m_repo->completePendingSale("cash", "t1", 300))
                                      : failure(m_repo->cancelPendingSale("t1"));
        QCOMPARE(text, error);
        if (!status.isEmpty())
            QCOMPARE(row("SELECT status FROM sales WHERE id = 't1'").first().toString(), after);
        const bool changed = error.isEmpty();
        // Only a successful completion sells the 2 pieces: 5 − 2 = 3. Cancelling and refusals
        // leave 5.
        QCOMPARE(stock("P1"), changed && complete ? 3 : 5);
        // Completing queues the sale's update and P1's move, cancelling the update alone, and a
        // refusal nothing.
        QCOMPARE(count("SELECT COUNT(*) FROM sync_outbox"), changed ? (complete ? 2 : 1) : 0);
        if (!changed && !status.isEmpty())
            QCOMPARE(row("SELECT updated_at FROM sales WHERE id = 't1'").first().toString(),
                     QStringLiteral("before"));
    }

    // 48 × 0.25 = 12 of I1 with 10 in stock. The refusal must leave the order open so it can be
    // completed later, and P1, listed before the dish, must not be taken.
    void shortIngredientKeepsTheOrderPending() {
        const QString order = pendingOrder({product("P1", 1, 150), product("D1", 48, 300)});
        // Opening the order has already queued rows, so the queue is compared with this size and
        // not with zero.
        const qsizetype before = queue().size();
        QCOMPARE(failure(m_repo->completePendingSale("cash", order, 1200)),
                 QStringLiteral("Bad state: Недостаточно ингредиента «Рис» для приготовления «Плов»: "
                                "доступно 10.0, требуется 12.0"));
        QCOMPARE(row("SELECT status FROM sales WHERE id = ?", {order}).first().toString(),
                 QStringLiteral("pending"));
        QCOMPARE(stock("P1"), 5);
        QCOMPARE(amount("I1"), 10.0);
        QCOMPARE(count("SELECT COUNT(*) FROM write_offs"), 0);
        QCOMPARE(queue().size(), before);
    }

    // A recipe takes exactly what it names, kept to 0.001 of the unit: no drift over many sales.
    void fractionalIngredientStock() {
        exec("UPDATE recipes SET quantity_required = 0.15 WHERE id = 'r1'");
        NewSale three = fixtureSale();
        three.items = {product("D1", 3, 300)};
        three.clientId.reset();
        run(m_repo->createSale(three));
        // 10 − 3 × 0.15 = 9.55. The write-off line, its payload and the stock move below must all
        // speak of the same 0.45.
        QCOMPARE(amount("I1"), 9.55);
        const Row line = row("SELECT quantity, cost_price FROM write_off_items");
        QCOMPARE(line.value("quantity").toDouble(), 0.45);
        QCOMPARE(line.value("cost_price").toDouble(), 40.0);
        QCOMPARE(payloadOf(queued("write_off_items").first()).value("quantity").toDouble(), 0.45);
        QCOMPARE(payloadOf(queued("products").first()).value("deltas").toMap().value("quantity").toDouble(), -0.45);

        // Back to a round 10, so that the loop's result is easy to follow.
        exec("UPDATE products SET quantity = 10 WHERE id = 'I1'");
        NewSale one = three;
        one.items = {product("D1", 1, 300)};
        // 20 sales × 0.15 = 3, leaving 7. Rounding each portion to a whole unit or a single
        // decimal would end elsewhere.
        for (int i = 0; i < 20; ++i) run(m_repo->createSale(one));
        QCOMPARE(amount("I1"), 7.0);

        // The check compares the same thousandths: 0.1 left, 0.2 asked.
        exec("UPDATE products SET quantity = 0.1 WHERE id = 'I1'");
        exec("UPDATE recipes SET quantity_required = 0.2 WHERE id = 'r1'");
        // A naive display in whole units would show 0 for both figures, so the message keeps a
        // decimal.
        QCOMPARE(failure(m_repo->createSale(one)),
                 QStringLiteral("Bad state: Недостаточно ингредиента «Рис» для приготовления «Плов»: "
                                "доступно 0.1, требуется 0.2"));
        // 0.1 × 3 is 0.30000000000000004 in binary: still exactly the 0.3 in stock.
        exec("UPDATE products SET quantity = 0.3 WHERE id = 'I1'");
        exec("UPDATE recipes SET quantity_required = 0.1 WHERE id = 'r1'");
        three.items = {product("D1", 3, 300)};
        // Comparing the raw products would refuse this sale, as 0.30000000000000004 is more than
        // 0.3. A refusal would come out of run() as an exception and fail the test.
        run(m_repo->createSale(three));
        // QCOMPARE allows a small relative error between doubles, but none against 0, so even a
        // tiny binary remainder would fail here.
        QCOMPARE(amount("I1"), 0.0);
    }
};

QTEST_GUILESS_MAIN(TestSalesRepository)
#include "tst_sales_repository.moc"
