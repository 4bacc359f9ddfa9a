// The checkout over a real database file: the cart becomes one posted sale, the cart is reset, the
// product list follows the stock taken and the receipt gets the sale as it was posted; a refused
// posting keeps the whole cart; a second checkout while the first waits posts nothing.

#include "sales_fixture.h"
#include "support/settle.h"
#include "providers/cart_provider.h"
#include "providers/inventory_provider.h"
#include "screens/sales/sales_cart_pane_controller.h"

#include <sqlite3.h>

#include <QFile>
#include <QTest>

using namespace velkaro;
using namespace velkaro::sales;
using namespace sales_fixture;

class TestCheckout : public QObject {
    Q_OBJECT

    std::unique_ptr<Scope> m_scope;
    std::unique_ptr<SalesCartPaneController> m_pane;

    vx::ProviderContainer& c() { return m_scope->c(); }
    PowerSyncDb& db() { return *m_scope->db; }
    int count(const QString& sql) { return runTask(db().get(sql)).first().toInt(); }
    int stock(const QString& id) {
        return runTask(db().get(QStringLiteral("SELECT quantity FROM products WHERE id = ?"), {id}))
            .value(QStringLiteral("quantity"))
            .toInt();
    }
    int shownStock(const QString& id) {
        const ProductListState state = c().read(inventoryProvider);
        if (!state.hasValue()) return -1;
        for (const Product& p : state.value())
            if (p.id() == id) return p.quantity();
        return -1;
    }
    Product productRow(const QString& id) {
        for (int i = 0; i < 200 && shownStock(id) < 0; ++i) QTest::qWait(10);
        for (const Product& p : c().read(inventoryProvider).value())
            if (p.id() == id) return p;
        return Product();
    }
    void open(std::optional<QString> warehouse = QStringLiteral("w1")) {
        m_pane.reset();
        m_scope = std::make_unique<Scope>(
            QStringList{product("p1", "Молоко", "", "4600001", 3, 333.5, 0), product("p2", "Хлеб", "", "", 10, 40, 0)},
            false, std::move(warehouse));
        m_pane = std::make_unique<SalesCartPaneController>();
        m_pane->attach(m_scope->container.get());
        testing::snackBars().hide();
    }
    // Three of the milk at 333.5, one bread, a client, 10 % off, a comment, 2000 received in cash.
    void fillCart() {
        const Product milk = productRow("p1");
        for (int i = 0; i < 3; ++i) QVERIFY(c().notifier(cartProvider)->addProduct(milk));
        QVERIFY(c().notifier(cartProvider)->addProduct(productRow("p2")));
        c().setState(selectedClientProvider, std::optional<Client>(client("k1", "Айбек", "retail")));
        c().setState(globalDiscountProvider, std::optional<Discount>(Discount{DiscountType::percentage, 10}));
        c().setState(orderCommentProvider, QStringLiteral("к обеду"));
        c().setState(cashReceivedProvider, std::optional<double>(2000));
    }
    // Cart, client, discount, comment and payment as fillCart left them.
    void cartKept(const QString& method) {
        QCOMPARE(c().read(cartProvider).size(), 2);
        QCOMPARE(c().read(selectedClientProvider)->id(), QStringLiteral("k1"));
        QVERIFY(c().read(globalDiscountProvider).has_value());
        QCOMPARE(c().read(orderCommentProvider), QStringLiteral("к обеду"));
        QCOMPARE(c().read(paymentMethodProvider), method);
        QCOMPARE(c().read(cashReceivedProvider), std::optional<double>(2000));
        QVERIFY(!c().read(saleProcessingProvider));
    }

private slots:
    void cleanup() {
        m_pane.reset();
        m_scope.reset();
    }

    void postsResetsAndHandsOverTheReceipt() {
        open();
        c().setState(pinnedMethods, PaymentMethodsState::data({method("m-qr", "qr")}));
        c().setState(pinnedClients, ClientListState::data({client("k1", "Айбек", "retail")}));
        fillCart();
        c().setState(paymentMethodProvider, QStringLiteral("m-qr"));
        // The owner sells (no employee): his receipt names him as the journal does.
        runTask(db().execute(QStringLiteral("INSERT INTO companies (id, name, owner_name) VALUES ('c1', 'Тест', "
                                            "'Айбек Садыков')")));
        // The dashboard's figures follow these local tables: a sale written here must reach them.
        int salesChanges = 0;
        vx::Subscription followSales =
            c().read(localTableChangesProvider)(QStringLiteral("sales"), [&salesChanges] { ++salesChanges; });
        ClientListNotifier* clientsBefore = c().notifier(clientListProvider);

        // The flag is up while the posting waits (here on the write lock another connection holds).
        sqlite3* blocker = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(m_scope->dir.filePath("velkaro.db")).constData(), &blocker), SQLITE_OK);
        QCOMPARE(sqlite3_exec(blocker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        m_pane->completeSale();
        QVERIFY(c().read(saleProcessingProvider));
        sqlite3_exec(blocker, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(blocker);
        QVERIFY(settle(*m_pane));

        const Row sale = runTask(db().get(QStringLiteral("SELECT * FROM sales")));
        QCOMPARE(count("SELECT COUNT(*) FROM sales"), 1);
        QCOMPARE(sale.value("payment_method").toString(), QStringLiteral("m-qr"));
        QCOMPARE(sale.value("warehouse_id").toString(), QStringLiteral("w1"));
        QCOMPARE(sale.value("client_id").toString(), QStringLiteral("k1"));
        QCOMPARE(sale.value("notes").toString(), QStringLiteral("к обеду"));
        QCOMPARE(sale.value("total_amount").toDouble(), (3 * 333.5 + 40) * 0.9);
        QCOMPARE(sale.value("discount_amount").toDouble(), (3 * 333.5 + 40) * 0.1);
        QCOMPARE(sale.value("received_amount").toDouble(), 2000.0);
        QCOMPARE(count("SELECT COUNT(*) FROM sale_items WHERE item_type = 'product'"), 2);
        QCOMPARE(stock("p1"), 0);
        QTRY_COMPARE(shownStock("p1"), 0);  // the product list follows the stock taken
        QTRY_VERIFY(salesChanges > 0);
        QVERIFY(c().notifier(clientListProvider) != clientsBefore);  // read afresh

        // The cart is back to its defaults, the client too.
        QVERIFY(c().read(cartProvider).isEmpty());
        QVERIFY(!c().read(globalDiscountProvider));
        QCOMPARE(c().read(orderCommentProvider), QString());
        QVERIFY(!c().read(cashReceivedProvider));
        QVERIFY(!c().read(selectedClientProvider));
        QCOMPARE(c().read(paymentMethodProvider), QStringLiteral("cash"));
        QVERIFY(!c().read(saleProcessingProvider));
        QCOMPARE(testing::snackBars().message(), QStringLiteral("Покупка успешно завершена!"));

        QVERIFY(m_pane->receipt());
        const ReceiptHandover& r = *m_pane->receipt();
        QCOMPARE(r.paymentLabel, QStringLiteral("qr"));
        QCOMPARE(r.receiptNumber, receiptNumberForSale(sale.value("id").toString()));
        QCOMPARE(r.total, (3 * 333.5 + 40) * 0.9);
        QCOMPARE(r.lines.size(), 2);
        QCOMPARE(r.lines.first().productName, QStringLiteral("Молоко"));
        QCOMPARE(r.lines.first().quantity, 3);
        QCOMPARE(r.lines.first().costPrice, 1.0);
        QCOMPARE(r.companyTitle, std::optional<QString>(QStringLiteral("Тест")));
        QCOMPARE(r.employeeName, std::optional<QString>(QStringLiteral("Айбек Садыков")));
        QVERIFY(m_pane->receiptDialog());
        QCOMPARE(m_pane->receiptDialog()->fileName(), "receipt_" + r.receiptNumber + ".png");
    }

    // On debt: "debt" with nothing received and the label "В долг"; while the company's methods are
    // loading a chosen id they do not hold reads "Наличные"; an empty comment is none; a service line
    // carries its executor and no cost.
    void debtAndLoadingMethods() {
        open();
        c().setState(pinnedSession, [] {
            AuthState s;
            s.currentCompany = company();
            s.currentEmployee = employee("e1", "Айгуль");
            return s;
        }());
        c().notifier(cartProvider)->addService(service("s1", "Стрижка", 500), QStringLiteral("e2"),
                                               QStringLiteral("Бекзат"));
        c().setState(selectedClientProvider, std::optional<Client>(client("k1", "Айбек", "retail")));
        c().setState(isDebtPaymentProvider, true);
        c().setState(paymentMethodProvider, QStringLiteral("m-gone"));
        m_pane->completeSale();
        QVERIFY(settle(*m_pane));
        const Row sale = runTask(db().get(QStringLiteral("SELECT * FROM sales")));
        QCOMPARE(sale.value("payment_method").toString(), QStringLiteral("debt"));
        QCOMPARE(sale.value("received_amount").toDouble(), 0.0);
        QVERIFY(sale.value("notes").isNull());
        QCOMPARE(sale.value("employee_id").toString(), QStringLiteral("e1"));
        const Row line = runTask(db().get(QStringLiteral("SELECT * FROM sale_items")));
        QCOMPARE(line.value("item_type").toString(), QStringLiteral("service"));
        QCOMPARE(line.value("executor_name").toString(), QStringLiteral("Бекзат"));
        QCOMPARE(m_pane->receipt()->paymentLabel, QStringLiteral("В долг"));
        QCOMPARE(m_pane->receipt()->employeeName, std::optional<QString>(QStringLiteral("Айгуль")));
        QVERIFY(!c().read(isDebtPaymentProvider));

        c().notifier(cartProvider)->addService(service("s1", "Стрижка", 500), std::nullopt, std::nullopt);
        c().setState(paymentMethodProvider, QStringLiteral("m-gone"));
        m_pane->completeSale();
        QVERIFY(settle(*m_pane));
        QCOMPARE(m_pane->receipt()->paymentLabel, QStringLiteral("Наличные"));
    }

    void refusedPostingKeepsTheCart_data() {
        QTest::addColumn<bool>("noWarehouse");
        QTest::addColumn<QString>("message");
        QTest::newRow("short stock") << false
                                     << "Ошибка: Bad state: Недостаточно товара «Молоко» на складе: доступно 1, "
                                        "запрошено 3";
        QTest::newRow("no warehouse") << true << "Ошибка: Invalid argument(s): Warehouse ID is required";
    }
    void refusedPostingKeepsTheCart() {
        QFETCH(bool, noWarehouse);
        QFETCH(QString, message);
        open(noWarehouse ? std::nullopt : std::optional<QString>(QStringLiteral("w1")));
        fillCart();
        c().setState(paymentMethodProvider, QStringLiteral("card"));
        // Sold elsewhere after the milk went into the cart.
        if (!noWarehouse) runTask(db().execute(QStringLiteral("UPDATE products SET quantity = 1 WHERE id = 'p1'")));
        m_pane->completeSale();
        QVERIFY(settle(*m_pane));
        QCOMPARE(testing::snackBars().message(), message);
        QCOMPARE(count("SELECT COUNT(*) FROM sales"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM sale_items"), 0);
        cartKept(QStringLiteral("card"));
        QVERIFY(!m_pane->receipt());
    }

    // A double click or a key repeat: the later starts arrive while the first posting waits on the
    // database's write lock, which another connection holds meanwhile.
    void secondCheckoutWhileTheFirstWaitsPostsNothing() {
        open();
        fillCart();
        sqlite3* blocker = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(m_scope->dir.filePath("velkaro.db")).constData(), &blocker), SQLITE_OK);
        QCOMPARE(sqlite3_exec(blocker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        m_pane->completeSale();
        QVERIFY(m_pane->processing());
        m_pane->completeSale();
        m_pane->completeSale();
        QCOMPARE(m_pane->pendingTasks(), 1);
        sqlite3_exec(blocker, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(blocker);
        QVERIFY(settle(*m_pane));
        QCOMPARE(count("SELECT COUNT(*) FROM sales"), 1);
        QCOMPARE(stock("p1"), 0);
        QVERIFY(!m_pane->processing());
    }

    // The cashier leaves the screen while the posting waits: the sale is still posted, the cart reset
    // and the flag lowered, and nothing is shown.
    void paneGoneDuringThePosting() {
        open();
        fillCart();
        sqlite3* blocker = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(m_scope->dir.filePath("velkaro.db")).constData(), &blocker), SQLITE_OK);
        QCOMPARE(sqlite3_exec(blocker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        m_pane->completeSale();
        m_pane.reset();
        sqlite3_exec(blocker, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(blocker);
        QTRY_VERIFY(!c().read(saleProcessingProvider));
        QCOMPARE(count("SELECT COUNT(*) FROM sales"), 1);
        QVERIFY(c().read(cartProvider).isEmpty());
        QVERIFY(!c().read(selectedClientProvider));
        QVERIFY(!testing::snackBars().isVisible());
    }

    void emptyCartDoesNothing() {
        open();
        m_pane->completeSale();
        QCOMPARE(m_pane->pendingTasks(), 0);
        QVERIFY(!m_pane->processing());
        QVERIFY(!testing::snackBars().isVisible());
    }
};

QTEST_MAIN(TestCheckout)
#include "tst_checkout.moc"
