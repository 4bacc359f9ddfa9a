// The goods receipt store on a real SQLite file: posting, catalogue, barcode checks, product creation.

#include "localdb/run_task.h"
#include "data/arrival_repository.h"
#include "data/local_schema.h"
#include "data/power_sync_db.h"
#include "data/sync/sync_outbox.h"
#include "support/local_queue.h"

#include <QStandardPaths>
#include <QTest>

using namespace velkaro;

namespace {

// Blocks until the coroutine has finished and hands back its result. An exception thrown inside
// the task comes out of this call, which the refusal and failure tests rely on. It takes only a
// temporary or a moved task.
template <class T>
T run(QCoro::Task<T>&& task) {
    return runTask(std::move(task));
}

// The selling price is twice the cost, so with the default cost of 10 a line sells at 20, the
// figure read back from arrival_items after posting.
ArrivalItem line(const QString& id, const QString& productId, int quantity, double cost = 10.0) {
    return ArrivalItem({id, QString(), productId, "Товар " + productId, std::nullopt, std::nullopt, quantity,
                        cost, cost * 2});
}

// Built in two steps because the total is computed from a finished Arrival: first without it, then
// copied with the calculated sum. Lines of 3 and 4 units at cost 10 give 3*10 + 4*10 = 70. No
// supplier is set.
Arrival receipt(const QString& id, QList<ArrivalItem> items) {
    Arrival::Data d;
    d.id = id;
    d.companyId = "c1";
    d.employeeId = "e1";
    d.warehouseId = "w1";
    d.items = std::move(items);
    d.notes = "от поставщика";
    d.status = ArrivalStatus::completed;
    Arrival a(std::move(d));
    return a.copyWith({.totalAmount = a.calculatedTotalAmount()});
}

// Leaves unit and product type unset, so the values that createProduct() queues for them are
// defaults. The stock of 5 tells this product from its copies, which start at 0.
Product product(const QString& id, const QString& warehouse, const QString& barcode) {
    Product::Data d;
    d.id = id;
    d.companyId = "c1";
    d.warehouseId = warehouse;
    d.name = "Товар " + id;
    d.barcode = barcode;
    d.sellingPrice = 20;
    d.costPrice = 10;
    d.quantity = 5;
    return Product(std::move(d));
}

}  // namespace

// Runs the repository against the tables themselves: a test calls it, then reads the rows and the
// sync queue with plain SQL. The database and outbox come from the LocalQueue base. QtTest calls
// init() and cleanup() around every test function and every data row, so stock counts start from
// the same two products each time.
class TestArrivalRepository : public QObject, protected test::LocalQueue {
    Q_OBJECT

    std::unique_ptr<ArrivalRepository> m_repo;

    PowerSyncDb& db() { return *m_db; }
    // Returns the first value of the single row, so the query should select one number, as COUNT
    // or SUM does.
    qint64 count(const QString& sql, const QVariantList& params = {}) {
        return run(db().get(sql, params)).first().toLongLong();
    }
    int stock(const QString& id) {
        return run(db().get("SELECT quantity FROM products WHERE id = ?", {id})).value("quantity").toInt();
    }
    // Writes straight to the table, past the repository, so the fixtures leave nothing in
    // sync_outbox. The failure test can therefore expect an entirely empty queue.
    void insertProduct(const QString& id, const QString& warehouse, const QString& name,
                       const QString& barcode, int quantity) {
        run(
            db().execute("INSERT INTO products (id, company_id, warehouse_id, name, barcode, quantity, "
                         "selling_price, cost_price) VALUES (?, 'c1', ?, ?, ?, ?, 20.0, 10.0)",
                         {id, warehouse, name, barcode, quantity}));
    }

    // The stock a product's queued moves add up to.
    qint64 moved(const QString& id) {
        // Adds up the deltas inside the JSON payloads, so it makes no difference whether two lines
        // of one product are queued as one move or two. COALESCE turns the NULL that SUM gives for
        // no rows into 0.
        return count("SELECT COALESCE(SUM(json_extract(payload, '$.deltas.quantity')), 0) FROM sync_outbox "
                     "WHERE table_name = 'products' AND operation = 'move' AND json_extract(payload, '$.id') = '" +
                     id + "'");
    }

private slots:
    // Points Qt's standard locations at test directories, away from the user's real application
    // data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The queue must be open first, because the repository is given raw pointers to the database
    // and the outbox. Starting stock is 5 for p1 and 0 for p2, and the sums in the tests build on
    // these.
    void init() {
        openQueue();
        m_repo = std::make_unique<ArrivalRepository>(m_db.get(), m_outbox.get());
        insertProduct("p1", "w1", "Молоко", "111", 5);
        insertProduct("p2", "w1", "Хлеб", "222", 0);
    }

    void cleanup() {
        // The repository goes before the database and outbox whose raw pointers it was given.
        m_repo.reset();
        closeQueue();
    }

    // One receipt must change three places at once: its own rows, the products' stock and the
    // queue. Stock goes from 5 to 5 + 3 = 8 for p1 and from 0 to 4 for p2.
    void postingWritesEverythingTogether() {
        const Arrival posted =
            run(m_repo->createArrival(receipt("a1", {line("i1", "p1", 3), line("i2", "p2", 4)})));
        QCOMPARE(posted.id(), QStringLiteral("a1"));
        QCOMPARE(posted.status(), ArrivalStatus::completed);

        QCOMPARE(stock("p1"), 8);
        QCOMPARE(stock("p2"), 4);
        const Row a = run(db().get("SELECT * FROM arrivals WHERE id = 'a1'"));
        QCOMPARE(a.value("status").toString(), QStringLiteral("completed"));
        QCOMPARE(a.value("total_amount").toDouble(), 70.0);
        QCOMPARE(a.value("notes").toString(), QStringLiteral("от поставщика"));
        QCOMPARE(a.value("employee_id").toString(), QStringLiteral("e1"));
        // A supplier that was never given is stored as NULL, not as an empty string.
        QVERIFY(a.value("supplier").isNull());
        const Rows items =
            run(db().getAll("SELECT * FROM arrival_items WHERE arrival_id = 'a1' ORDER BY id"));
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].value("product_id").toString(), QStringLiteral("p1"));
        QCOMPARE(items[0].value("quantity").toInt(), 3);
        QCOMPARE(items[0].value("selling_price").toDouble(), 20.0);
        // The line's prices stay on the line; the product's own prices are untouched.
        QCOMPARE(
            run(db().get("SELECT cost_price FROM products WHERE id = 'p1'")).value("cost_price").toDouble(),
            10.0);

        // Queue rows: the receipt, each line, and what each line adds to its product's stock, so sales on
        // other tills meanwhile still count on the backend.
        QCOMPARE(count("SELECT COUNT(*) FROM sync_outbox WHERE table_name = 'arrivals'"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM sync_outbox WHERE table_name = 'arrival_items'"), 2);
        // The queue carries the 3 units added, not the resulting stock of 8.
        QCOMPARE(moved("p1"), 3);
        QCOMPARE(moved("p2"), 4);
    }

    // Both lines must count: 5 + 2 + 3 = 10. Working out each line's new stock from the value
    // before the receipt would let the second overwrite the first and end at 8.
    void sameProductOnTwoLines() {
        run(m_repo->createArrival(receipt("a1", {line("i1", "p1", 2), line("i2", "p1", 3)})));
        QCOMPARE(stock("p1"), 10);
        QCOMPARE(moved("p1"), 5);
    }

    // The trigger lets p1's stock change but refuses p2's. RAISE(ABORT) undoes only the failing
    // statement, so p1 being back at 5 depends on the whole transaction being rolled back.
    void failureInTheMiddleLeavesNothing() {
        run(
            db().execute("CREATE TRIGGER refuse_p2 BEFORE UPDATE ON products WHEN NEW.id = 'p2' "
                         "BEGIN SELECT RAISE(ABORT, 'disk says no'); END"));
        bool raised = false;
        try {
            run(m_repo->createArrival(receipt("a1", {line("i1", "p1", 3), line("i2", "p2", 4)})));
        } catch (const std::exception& e) {
            raised = QString::fromUtf8(e.what()).contains("disk says no");
        }
        QVERIFY(raised);
        QCOMPARE(stock("p1"), 5);
        QCOMPARE(count("SELECT COUNT(*) FROM arrivals"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM arrival_items"), 0);
        // Queue rows are rolled back with the data; otherwise the backend would be told of a
        // receipt that does not exist locally.
        QCOMPARE(count("SELECT COUNT(*) FROM sync_outbox"), 0);

        // Fixed, the same receipt posts.
        run(db().execute("DROP TRIGGER refuse_p2"));
        // Reusing the ids a1, i1 and i2 also shows that the failed attempt left no row behind to
        // collide with.
        run(m_repo->createArrival(receipt("a1", {line("i1", "p1", 3), line("i2", "p2", 4)})));
        QCOMPARE(stock("p1"), 8);
    }

    void refusedPostings_data() {
        QTest::addColumn<QList<ArrivalItem>>("items");
        QTest::newRow("no lines") << QList<ArrivalItem>{};
        // The first line is valid on purpose: p1 staying at 5 shows that one bad line refuses the
        // whole receipt, rather than just being skipped.
        QTest::newRow("quantity 0") << QList<ArrivalItem>{line("i1", "p1", 2), line("i2", "p2", 0)};
        QTest::newRow("negative quantity") << QList<ArrivalItem>{line("i1", "p1", -3)};
    }
    void refusedPostings() {
        QFETCH(QList<ArrivalItem>, items);
        QVERIFY_THROWS_EXCEPTION(ArrivalError, run(m_repo->createArrival(receipt("a1", items))));
        QCOMPARE(stock("p1"), 5);
        QCOMPARE(count("SELECT COUNT(*) FROM arrivals"), 0);
    }

    // Posting the same id again must throw before it adds anything: p1 stays at 5 + 3 = 8 instead
    // of reaching 11, and the line is not stored twice.
    void doublePostingRefused() {
        const Arrival a = receipt("a1", {line("i1", "p1", 3)});
        run(m_repo->createArrival(a));
        QVERIFY_THROWS_EXCEPTION(ArrivalError, run(m_repo->createArrival(a)));
        QCOMPARE(stock("p1"), 8);
        QCOMPARE(count("SELECT COUNT(*) FROM arrival_items"), 1);
    }

    void catalogueHoldsTheWholeWarehouse() {
        // Gives names "Запас 00" to "Запас 59" and barcodes "90" to "959", none of which meets the
        // "999" used for the other warehouse.
        for (int i = 0; i < 60; ++i)
            insertProduct(QString("x%1").arg(i), "w1", QString("Запас %1").arg(i, 2, 10, QChar('0')),
                          QString("9%1").arg(i), 1);
        insertProduct("other", "w2", "Чужой", "999", 1);
        const QList<Product> all = run(m_repo->searchProducts("c1", QString("w1")));
        // The 60 products added here plus p1 and p2 from init(); the one in w2 is left out.
        // Without a warehouse the search covers the company and finds 63.
        QCOMPARE(all.size(), 62);
        const auto last =
            std::find_if(all.begin(), all.end(), [](const Product& p) { return p.barcode() == "959"; });
        QVERIFY(last != all.end());
        QCOMPARE(last->name(), QStringLiteral("Запас 59"));
        QCOMPARE(run(m_repo->searchProducts("c1", std::nullopt)).size(), 63);
        QCOMPARE(run(m_repo->searchProducts("c2", QString("w1"))).size(), 0);
    }

    // The answer has three states: true for a free code, false for a taken one, and no value when
    // the lookup failed. "333" exists only in w2, so it is free within w1 but taken across the
    // company.
    void barcodeCheck() {
        insertProduct("p3", "w2", "Сыр", "333", 1);
        QCOMPARE(run(m_repo->isBarcodeUnique("111", "c1", QString("w1"))), std::optional<bool>(false));
        QCOMPARE(run(m_repo->isBarcodeUnique("333", "c1", QString("w1"))), std::optional<bool>(true));
        QCOMPARE(run(m_repo->isBarcodeUnique("333", "c1", std::nullopt)), std::optional<bool>(false));
        // The code is compared as given, without trimming, so a leading space makes it a different
        // code.
        QCOMPARE(run(m_repo->isBarcodeUnique(" 111", "c1", QString("w1"))), std::optional<bool>(true));
        QCOMPARE(run(m_repo->isBarcodeUnique("111", "c2", std::nullopt)), std::optional<bool>(true));
        // A failed lookup knows nothing: never "unique".
        run(db().execute("DROP TABLE products"));
        QCOMPARE(run(m_repo->isBarcodeUnique("444", "c1", QString("w1"))), std::nullopt);
        // The search reports the same failure differently: the error is not raised, and the caller
        // gets an empty list.
        QVERIFY(run(m_repo->searchProducts("c1", QString("w1"))).isEmpty());
    }

    // Only w2 and w3 qualify for copies of a product made in w1: w4 is in the same group but
    // inactive, and w5 has no group.
    void productCopiedIntoActiveSiblings() {
        run(
            db().execute("INSERT INTO warehouses (id, group_id, name, is_active) VALUES "
                         "('w1', 'g1', 'Главный', 1), ('w2', 'g1', 'Второй', 1), ('w3', 'g1', 'Третий', 1), "
                         "('w4', 'g1', 'Закрытый', 0), ('w5', NULL, 'Одинокий', 1)"));
        QVERIFY(run(m_repo->createProduct(product("n1", "w1", "2001234567893"))));
        // The product and its copies are queued for the backend, the product first, with its unit
        // and type.
        const Rows queued = run(db().getAll(
            "SELECT id, payload FROM sync_outbox WHERE table_name = 'products' AND operation = 'upsert' "
            "ORDER BY seq"));
        QCOMPARE(queued.size(), 3);
        // The queue row's id is built from table, product id and operation.
        QCOMPARE(queued[0].value("id").toString(), QStringLiteral("products:n1:upsert"));
        const QString payload = queued[0].value("payload").toString();
        QVERIFY2(payload.contains("\"unit\":\"шт\"") && payload.contains("\"product_type\":\"retail\""),
                 qPrintable(payload));
        const Rows rows = run(db().getAll(
            "SELECT id, warehouse_id, quantity, barcode FROM products WHERE barcode = '2001234567893' "
            "ORDER BY warehouse_id"));
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].value("id").toString(), QStringLiteral("n1"));
        QCOMPARE(rows[0].value("quantity").toInt(), 5);
        // Sorted by warehouse, row 1 is w2 and row 2 is w3. The copies need ids of their own and
        // start with no stock, since the goods are only in w1.
        for (int i : {1, 2}) {
            QCOMPARE(rows[i].value("warehouse_id").toString(), QString("w%1").arg(i + 1));
            QCOMPARE(rows[i].value("quantity").toInt(), 0);
            QVERIFY(rows[i].value("id").toString() != "n1");
        }

        // A NULL group means no siblings, so only the product itself is stored. Its id n2 is used
        // again at the end of this test, where the clash makes the product's own insert fail.
        QVERIFY(run(m_repo->createProduct(product("n2", "w5", "2009999999994"))));
        QCOMPARE(count("SELECT COUNT(*) FROM products WHERE barcode = '2009999999994'"), 1);

        // A warehouse seeded from the backend has no is_active: it counts as active.
        run(db().execute("INSERT INTO warehouses (id, group_id, name) VALUES ('w6', 'g1', 'Из облака')"));
        QVERIFY(run(m_repo->createProduct(product("n3", "w1", "2005555555557"))));
        // The three rows are the copies in w2, w3 and the new w6. Prices are carried over, while
        // the quantity is reset to 0.
        QCOMPARE(count("SELECT COUNT(*) FROM products WHERE barcode = '2005555555557' AND quantity = 0 AND "
                       "warehouse_id IN ('w2', 'w3', 'w6') AND selling_price = 20.0 AND cost_price = 10.0"),
                 3);

        // The product's own row failing is raised.
        QVERIFY_THROWS_EXCEPTION(std::exception, run(m_repo->createProduct(product("n2", "w5", "x"))));
    }
};

// The repository needs no windows, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestArrivalRepository)
#include "tst_arrival_repository.moc"
