// Two tills against one velkaro-backend: each has its own database and write queue, works offline, and
// reconnects in either order. Stock and client counters travel as moves, so the backend and both tills
// end on what really happened; a transfer settled on both is settled once and the loser reads it back;
// a product deleted on one leaves the other. Also: a move is applied once
// however often it is pushed, and a refused move (another company's row, a missing right) is kept aside
// while the rest go through.

#include "backend_client/await_task.h"
#include "common/ids.h"
#include "data/arrival_repository.h"
#include "data/backend/supabase.h"
#include "data/backend_row_cache.h"
#include "data/client_repository.h"
#include "data/inventory_repository.h"
#include "data/power_sync_db.h"
#include "data/sales_repository.h"
#include "data/transfer_repository.h"
#include "data/sync/supabase_sync.h"
#include "data/sync/sync_outbox.h"
#include "support/backend_company.h"
#include "support/pg_rows.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace velkaro;
using velkaro::test::pgExec;
using velkaro::test::pgText;

namespace {

// One till. Its repositories queue through a write queue whose backend address nobody listens on
// (offline); reconnecting is a second queue over the same database that reaches the backend.
struct Till {
    std::unique_ptr<PowerSyncDb> db;
    SupabaseClient offlineClient{QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("pk")};
    std::unique_ptr<SupabaseSync> offlineSync;
    std::unique_ptr<SyncOutbox> outbox;
    std::unique_ptr<SupabaseClient> client;
    std::unique_ptr<SupabaseSync> sync;
    std::unique_ptr<SyncOutbox> online;
    std::unique_ptr<SalesRepository> sales;
    std::unique_ptr<ArrivalRepository> arrivals;
    std::unique_ptr<ClientRepository> clients;
    std::unique_ptr<TransferRepository> transfers;
    std::unique_ptr<InventoryRepository> inventory;

    void open(const test::BackendCompany& co, const QString& file, const QString& session) {
        db = testing::await(PowerSyncDb::open(file));
        testing::await(db->execute(QString::fromLatin1(kSyncOutboxDdl)));
        offlineSync = std::make_unique<SupabaseSync>(&offlineClient);
        outbox = std::make_unique<SyncOutbox>(db.get(), offlineSync.get());
        outbox->setCompany(co.company());
        client = std::make_unique<SupabaseClient>(QUrl(co.env.url), QString::fromUtf8(co.env.key));
        client->setSessionToken(QString::fromUtf8(co.env.tokenFor(co.company(), session)));
        sync = std::make_unique<SupabaseSync>(client.get());
        online = std::make_unique<SyncOutbox>(db.get(), sync.get());
        online->setCompany(co.company());
        sales = std::make_unique<SalesRepository>(db.get(), outbox.get());
        arrivals = std::make_unique<ArrivalRepository>(db.get(), outbox.get());
        clients = std::make_unique<ClientRepository>(client.get(), db.get(), outbox.get());
        transfers = std::make_unique<TransferRepository>(db.get(), outbox.get(), &offlineClient);
        inventory = std::make_unique<InventoryRepository>(client.get(), db.get(), outbox.get());
    }
    void close() {
        for (SyncOutbox* q : {outbox.get(), online.get()})
            if (q) QTRY_VERIFY(!q->isFlushing());
        sales.reset();
        arrivals.reset();
        clients.reset();
        transfers.reset();
        inventory.reset();
        online.reset();
        outbox.reset();
        db.reset();
    }
    void exec(const QString& sql, const QVariantList& params = {}) { testing::await(db->execute(sql, params)); }
    double local(const QString& table, const QString& column, const QString& id) {
        return testing::await(db->get(QStringLiteral("SELECT %1 AS v FROM %2 WHERE id = ?").arg(column, table), {id}))
            .value(QStringLiteral("v"))
            .toDouble();
    }
    int pending() {
        // A flush still running leaves rows pending, which the callers' counts show.
        (void)QTest::qWaitFor([this] { return !outbox->isFlushing(); }, 10000);
        return testing::await(db->get(QStringLiteral("SELECT count(*) AS n FROM sync_outbox WHERE synced_at IS NULL")))
            .value(QStringLiteral("n"))
            .toInt();
    }
    QString errors() {
        QStringList out;
        for (const Row& r : testing::await(db->getAll(
                 QStringLiteral("SELECT id, last_error FROM sync_outbox WHERE last_error IS NOT NULL"))))
            out << r.value(QStringLiteral("id")).toString() + QStringLiteral(": ") +
                       r.value(QStringLiteral("last_error")).toString();
        return out.join(QLatin1Char('\n'));
    }
    // The till is reachable again: its queue goes out.
    void reconnect() {
        QTRY_VERIFY_WITH_TIMEOUT(!outbox->isFlushing(), 10000);
        testing::await(online->flush());
        QTRY_VERIFY(!online->isFlushing());
    }
    // A list refresh: the backend's rows of a table copied over the local ones, as the lists do.
    void refresh(const QString& table, const QStringList& columns, const QString& company) {
        CacheTarget target;
        target.table = table;
        target.columns = columns;
        target.asked = testing::await(markQueue(*db));
        PostgrestQuery query = client->from(table);
        query.select().eq(QStringLiteral("company_id"), company);
        const QJsonValue rows = testing::await(query.execute());
        testing::await(cacheBackendRows(*db, target, rows.toArray()));
    }
};

SaleItemData item(const QString& productId, int quantity, double price) {
    return {productId, QStringLiteral("Товар"), quantity, price, 0.0, 0.0, QStringLiteral("product"),
            std::nullopt, std::nullopt};
}

}  // namespace

class TestTwoDevices : public QObject {
    Q_OBJECT

    test::BackendCompany m_co;
    QTemporaryDir m_dir;
    Till m_a;
    Till m_b;
    int m_case = 0;

    QString id(const QString& name) const { return m_co.id(name) + QString::number(m_case); }
    QString company() const { return m_co.company(); }
    QString warehouse() const { return m_co.id("w"); }

    // A row on the backend and on both tills.
    void everywhere(const QString& sql, const QStringList& params) {
        QVariantList local;
        for (const QString& p : params) local << p;
        m_a.exec(sql, local);
        m_b.exec(sql, local);
        QString pgSql = sql;
        for (int i = 1; pgSql.contains(QLatin1Char('?')); ++i)
            pgSql.replace(pgSql.indexOf(QLatin1Char('?')), 1, QLatin1Char('$') + QString::number(i));
        QVERIFY(pgExec(*m_co.pg, pgSql.toUtf8(), params));
    }
    void product(const QString& productId, int quantity) {
        everywhere(QStringLiteral("INSERT INTO products (id, company_id, warehouse_id, name, quantity, selling_price, "
                                  "cost_price, sold_last_30_days) VALUES (?, ?, ?, 'Чай', ?, 150, 90, 0)"),
                   {productId, company(), warehouse(), QString::number(quantity)});
    }
    void sell(Till& till, const QString& productId, int quantity, std::optional<QString> client = {},
              double received = -1) {
        NewSale sale;
        sale.companyId = company();
        sale.warehouseId = warehouse();
        sale.clientId = client;
        sale.items = {item(productId, quantity, 10)};
        sale.totalAmount = 10.0 * quantity;
        sale.paymentMethod = QStringLiteral("cash");
        if (received >= 0) sale.receivedAmount = received;
        testing::await(till.sales->createSale(sale));
    }
    void receive(Till& till, const QString& productId, int quantity) {
        Arrival::Data d;
        d.id = newUuid();
        d.companyId = company();
        d.warehouseId = warehouse();
        d.items = {ArrivalItem({newUuid(), QString(), productId, QStringLiteral("Чай"), std::nullopt, std::nullopt,
                                quantity, 90, 150})};
        d.status = ArrivalStatus::completed;
        Arrival a(std::move(d));
        testing::await(till.arrivals->createArrival(a.copyWith({.totalAmount = a.calculatedTotalAmount()})));
    }
    double backend(const QString& table, const QString& column, const QString& rowId) {
        return pgText(*m_co.pg, QStringLiteral("SELECT %1 FROM %2 WHERE id = $1").arg(column, table).toUtf8(), {rowId})
            .toDouble();
    }

private slots:
    void initTestCase() {
        VELKARO_REQUIRE_BACKEND();
        m_co.create(QStringLiteral("Магазин"));
        if (QTest::currentTestFailed()) return;
        m_a.open(m_co, m_dir.filePath(QStringLiteral("a.db")), m_co.owner());
        m_b.open(m_co, m_dir.filePath(QStringLiteral("b.db")), m_co.owner());
        everywhere(QStringLiteral("INSERT INTO warehouses (id, organization_id, name) VALUES (?, ?, 'Зал')"),
                   {warehouse(), company()});
        everywhere(QStringLiteral("INSERT INTO warehouses (id, organization_id, name) VALUES (?, ?, 'Склад')"),
                   {m_co.id("w2"), company()});
    }
    void cleanupTestCase() {
        m_a.close();
        m_b.close();
    }
    void init() { ++m_case; }
    // What a case leaves refused in a queue (kept there for the user) must not reach the next case.
    void cleanup() {
        for (Till* till : {&m_a, &m_b})
            if (till->db) till->exec(QStringLiteral("DELETE FROM sync_outbox WHERE synced_at IS NULL"));
    }

    // Each scenario runs with both reconnection orders. The till that reconnects second refreshes its
    // lists before it pushes, so its figures are rebased on the backend's while its own moves wait.
    void scenarios_data() {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<bool>("aFirst");
        for (const char* s : {"stock", "debt"}) {
            QTest::newRow(qPrintable(QString::fromLatin1(s) + QStringLiteral(", A first"))) << QString::fromLatin1(s) << true;
            QTest::newRow(qPrintable(QString::fromLatin1(s) + QStringLiteral(", B first"))) << QString::fromLatin1(s) << false;
        }
    }
    void scenarios() {
        QFETCH(QString, scenario);
        QFETCH(bool, aFirst);
        Till& first = aFirst ? m_a : m_b;
        Till& second = aFirst ? m_b : m_a;
        const QString p = id(QStringLiteral("p"));
        const QString c = id(QStringLiteral("c"));
        QString table, column, row;
        double expected = 0;
        std::function<void(Till&)> afterReconnect = [](Till&) {};
        if (scenario == QLatin1String("stock")) {
            // Stock 10; A sells 3 and B sells 4 offline; A receives 5 → 8.
            product(p, 10);
            sell(m_a, p, 3);
            sell(m_b, p, 4);
            receive(m_a, p, 5);
            QCOMPARE(m_a.local("products", "quantity", p), 12.0);
            QCOMPARE(m_b.local("products", "quantity", p), 6.0);
            table = QStringLiteral("products"), column = QStringLiteral("quantity"), row = p, expected = 8;
        } else {
            // Debt 0; a credit sale of 50 on A and of 30 on B; B takes a repayment of 20 once online → 60.
            product(p, 100);
            everywhere(QStringLiteral("INSERT INTO clients (id, company_id, name, purchases_count, total_spent, debt) "
                                      "VALUES (?, ?, 'Айбек', 0, 0, 0)"),
                       {c, company()});
            sell(m_a, p, 5, c, 0);
            sell(m_b, p, 3, c, 0);
            afterReconnect = [this, c](Till& till) {
                if (&till == &m_b) testing::await(m_b.clients->payDebt(c, 20));
            };
            table = QStringLiteral("clients"), column = QStringLiteral("debt"), row = c, expected = 60;
        }
        QVERIFY(m_a.pending() > 0 && m_b.pending() > 0);

        first.reconnect();
        QCOMPARE(first.pending(), 0);
        afterReconnect(first);
        second.refresh(table, {QStringLiteral("id"), column}, company());
        // Rebased: the backend's figure plus what this till has not sent yet, so it already shows the truth
        // (a repayment not taken yet aside).
        const double repaymentToCome = (scenario == QLatin1String("debt") && &second == &m_b) ? 20 : 0;
        QCOMPARE(second.local(table, column, row), expected + repaymentToCome);
        second.reconnect();
        QVERIFY2(second.pending() == 0, qPrintable(second.errors()));
        afterReconnect(second);

        QCOMPARE(backend(table, column, row), expected);
        for (Till* till : {&m_a, &m_b}) {
            till->refresh(table, {QStringLiteral("id"), column}, company());
            QCOMPARE(till->local(table, column, row), expected);
        }
        if (scenario == QLatin1String("debt")) {
            QCOMPARE(backend("clients", "purchases_count", c), 2.0);
            QCOMPARE(backend("clients", "total_spent", c), 80.0);
            QCOMPARE(backend("products", "quantity", p), 92.0);
        }
        QCOMPARE(backend("products", "sold_last_30_days", p), scenario == QLatin1String("stock") ? 7.0 : 8.0);
    }

    // A accepts and B cancels the same transfer (3 pieces sent, the source at 7 already): the first to
    // reconnect wins; the other's settlement is refused whole, none of its stock moves applied, and both
    // are kept rejected with the reason. The stock moves once.
    void oneTransferSettledOnTwoTills_data() {
        QTest::addColumn<bool>("aFirst");
        QTest::newRow("A accepts first") << true;
        QTest::newRow("B cancels first") << false;
    }
    void oneTransferSettledOnTwoTills() {
        QFETCH(bool, aFirst);
        const QString source = id(QStringLiteral("src")), target = id(QStringLiteral("dst"));
        const QString barcode = id(QStringLiteral("bc")), transfer = id(QStringLiteral("t"));
        const QString product = QStringLiteral(
            "INSERT INTO products (id, company_id, warehouse_id, name, barcode, quantity) VALUES (?, ?, ?, 'Чай', ?, ?)");
        everywhere(product, {source, company(), warehouse(), barcode, QStringLiteral("7")});
        everywhere(product, {target, company(), m_co.id("w2"), barcode, QStringLiteral("0")});
        everywhere(QStringLiteral("INSERT INTO transfers (id, company_id, from_warehouse_id, to_warehouse_id, status, "
                                  "created_at, updated_at) VALUES (?, ?, ?, ?, 'pending', '2025-03-01T10:00:00.000', "
                                  "'2025-03-01T10:00:00.000')"),
                   {transfer, company(), warehouse(), m_co.id("w2")});
        everywhere(QStringLiteral("INSERT INTO transfer_items (id, transfer_id, product_id, product_name, product_barcode, "
                                  "quantity_sent, cost_price) VALUES (?, ?, ?, 'Чай', ?, 3, 10)"),
                   {id(QStringLiteral("l")), transfer, source, barcode});

        QVERIFY(testing::await(m_a.transfers->acceptTransfer(transfer, {}, m_co.owner(), QStringLiteral("Владелец"),
                                                             std::nullopt)));
        QVERIFY(testing::await(m_b.transfers->cancelTransfer(transfer)));
        Till& winner = aFirst ? m_a : m_b;
        Till& loser = aFirst ? m_b : m_a;
        winner.reconnect();
        QVERIFY2(winner.pending() == 0, qPrintable(winner.errors()));
        loser.reconnect();

        QCOMPARE(pgText(*m_co.pg, "SELECT status FROM transfers WHERE id = $1", {transfer}),
                 aFirst ? QStringLiteral("accepted") : QStringLiteral("cancelled"));
        QCOMPARE(backend("products", "quantity", source), aFirst ? 7.0 : 10.0);
        QCOMPARE(backend("products", "quantity", target), aFirst ? 3.0 : 0.0);
        // The loser's settlement, its lines and its moves are one document: kept rejected whole, with the reason.
        QVERIFY(loser.pending() > 0);
        for (const Row& r : testing::await(loser.db->getAll(
                 QStringLiteral("SELECT rejected_at, last_error FROM sync_outbox WHERE synced_at IS NULL")))) {
            QVERIFY(!r.value(QStringLiteral("rejected_at")).isNull());
            QVERIFY2(r.value(QStringLiteral("last_error")).toString().contains(QStringLiteral("already settled")),
                     qPrintable(loser.errors()));
        }
        // The loser reads back what really happened: the transfer's status, its lines and both stocks.
        const QString status = pgText(*m_co.pg, "SELECT status FROM transfers WHERE id = $1", {transfer});
        QCOMPARE(testing::await(loser.db->get(QStringLiteral("SELECT status FROM transfers WHERE id = ?"), {transfer}))
                     .value(QStringLiteral("status"))
                     .toString(),
                 status);
        for (const QString& p : {source, target})
            QCOMPARE(loser.local("products", "quantity", p), backend("products", "quantity", p));
        const QString line = id(QStringLiteral("l"));
        QCOMPARE(loser.local("transfer_items", "quantity_received", line),
                 backend("transfer_items", "quantity_received", line));
        loser.exec(QStringLiteral("DELETE FROM sync_outbox WHERE synced_at IS NULL"));
    }

    // A deletes two products, B still has a sale of one of them queued. B's list refresh (which no longer
    // finds them) and a realtime delete (the same removal, for the id the event names) take the other off
    // B's local copy, so the list and the receipt's catalogue, which read it, lose it too; the one with
    // B's sale waiting stays until that sale is sent.
    void aProductDeletedOnOneTillLeavesTheOther_data() {
        QTest::addColumn<bool>("byRealtime");
        QTest::newRow("list refresh") << false;
        QTest::newRow("realtime delete") << true;
    }
    void aProductDeletedOnOneTillLeavesTheOther() {
        QFETCH(bool, byRealtime);
        const QString gone = id(QStringLiteral("gone")), sold = id(QStringLiteral("sold"));
        const QString other = id(QStringLiteral("other"));
        product(gone, 5);
        product(sold, 5);
        product(other, 5);
        sell(m_b, sold, 1);
        QVERIFY(testing::await(m_a.inventory->deleteProduct(gone)));
        QVERIFY(testing::await(m_a.inventory->deleteProduct(sold)));
        m_a.reconnect();
        QVERIFY2(m_a.pending() == 0, qPrintable(m_a.errors()));
        QCOMPARE(pgText(*m_co.pg, "SELECT count(*) FROM products WHERE id IN ($1, $2)", {gone, sold}), QStringLiteral("0"));

        const auto ids = [](const QList<Product>& products) {
            QSet<QString> out;
            for (const Product& p : products) out.insert(p.id());
            return out;
        };
        if (byRealtime) {
            // An event per deleted row; a read of the rows named gives nothing back.
            QVERIFY(testing::await(m_b.inventory->refreshProducts(company(), {gone, sold})).isEmpty());
            testing::await(m_b.inventory->forgetProducts({gone, sold}));
        } else {
            const QSet<QString> listed = ids(testing::await(m_b.inventory->getProducts(company(), warehouse())));
            QVERIFY(!listed.contains(gone));
            QVERIFY(listed.contains(sold));  // B's own sale of it is shown until it is sent
            QVERIFY(listed.contains(other));
        }
        const QSet<QString> catalogue = ids(testing::await(m_b.arrivals->searchProducts(company(), warehouse())));
        QVERIFY(!catalogue.contains(gone));
        QVERIFY(catalogue.contains(sold));
        QVERIFY(catalogue.contains(other));
        QCOMPARE(m_b.local("products", "quantity", sold), 4.0);
        m_b.exec(QStringLiteral("DELETE FROM sync_outbox WHERE synced_at IS NULL"));
    }

    // A table order completed on A (stock 10 − 2) and cancelled on B: the loser's settlement is refused
    // and it reads back the order's status and the stock, whichever reconnects first.
    void oneTableOrderSettledOnTwoTills_data() {
        QTest::addColumn<bool>("aFirst");
        QTest::newRow("A completes first") << true;
        QTest::newRow("B cancels first") << false;
    }
    void oneTableOrderSettledOnTwoTills() {
        QFETCH(bool, aFirst);
        const QString p = id(QStringLiteral("p")), order = id(QStringLiteral("order"));
        product(p, 10);
        everywhere(QStringLiteral("INSERT INTO sales (id, company_id, warehouse_id, status, total_amount, created_at, "
                                  "updated_at) VALUES (?, ?, ?, 'pending', 20, '2025-03-01T10:00:00.000', "
                                  "'2025-03-01T10:00:00.000')"),
                   {order, company(), warehouse()});
        everywhere(QStringLiteral("INSERT INTO sale_items (id, sale_id, product_id, product_name, quantity, selling_price) "
                                  "VALUES (?, ?, ?, 'Чай', 2, 10)"),
                   {id(QStringLiteral("line")), order, p});
        testing::await(m_a.sales->completePendingSale(QStringLiteral("cash"), order, 20));
        testing::await(m_b.sales->cancelPendingSale(order));
        QCOMPARE(m_a.local("products", "quantity", p), 8.0);
        Till& winner = aFirst ? m_a : m_b;
        Till& loser = aFirst ? m_b : m_a;
        winner.reconnect();
        QVERIFY2(winner.pending() == 0, qPrintable(winner.errors()));
        loser.reconnect();

        const QString status = pgText(*m_co.pg, "SELECT status FROM sales WHERE id = $1", {order});
        QCOMPARE(status, aFirst ? QStringLiteral("completed") : QStringLiteral("cancelled"));
        QCOMPARE(backend("products", "quantity", p), aFirst ? 8.0 : 10.0);
        QVERIFY2(loser.errors().contains(QStringLiteral("already settled")), qPrintable(loser.errors()));
        QCOMPARE(testing::await(loser.db->get(QStringLiteral("SELECT status FROM sales WHERE id = ?"), {order}))
                     .value(QStringLiteral("status"))
                     .toString(),
                 status);
        QCOMPARE(loser.local("products", "quantity", p), backend("products", "quantity", p));
    }

    // The backend committed a flush but the till never heard: it pushes the same documents (the sales,
    // their lines and moves) again, and the backend applies none of them twice.
    void aReplayedPushAppliesNothingTwice() {
        const QString p = id(QStringLiteral("p"));
        product(p, 10);
        sell(m_a, p, 2);
        sell(m_a, p, 1);
        m_a.reconnect();
        QCOMPARE(m_a.pending(), 0);
        QCOMPARE(backend("products", "quantity", p), 7.0);
        m_a.exec(QStringLiteral("UPDATE sync_outbox SET synced_at = NULL WHERE document_id IS NOT NULL"));
        QVERIFY(m_a.pending() >= 6);  // two headers, two lines, two moves
        m_a.reconnect();
        QCOMPARE(m_a.pending(), 0);
        QCOMPARE(backend("products", "quantity", p), 7.0);
        QCOMPARE(backend("products", "sold_last_30_days", p), 3.0);
        QCOMPARE(pgText(*m_co.pg, "SELECT count(*) FROM sale_items WHERE product_id = $1", {p}), QStringLiteral("2"));
    }

    // A sale one of whose lines the backend refuses (its product is another company's) leaves nothing of
    // itself on the backend: no header, no lines, no stock taken. Its rows are kept rejected with the
    // reason; the sale and the receipt sent in the same flush arrive.
    void aSaleWithOneRefusedLineLeavesNothingOfItself() {
        const QString mine = id(QStringLiteral("mine")), foreign = id(QStringLiteral("foreign"));
        const QString other = id(QStringLiteral("other-co"));
        product(mine, 10);
        QVERIFY(pgExec(*m_co.pg, "INSERT INTO companies (id, title) VALUES ($1, 'Чужая')", {other}));
        QVERIFY(pgExec(*m_co.pg, "INSERT INTO products (id, company_id, name, quantity) VALUES ($1, $2, 'Чужой', 10)",
                       {foreign, other}));
        // The till holds it as its own (a stale copy, a bad import): the sale posts locally.
        m_a.exec(QStringLiteral("INSERT INTO products (id, company_id, warehouse_id, name, quantity) "
                                "VALUES (?, ?, ?, 'Чужой', 10)"),
                 {foreign, company(), warehouse()});
        NewSale sale;
        sale.companyId = company();
        sale.warehouseId = warehouse();
        sale.items = {item(mine, 2, 10), item(foreign, 1, 10)};
        sale.totalAmount = 30;
        sale.paymentMethod = QStringLiteral("cash");
        const QString refused = testing::await(m_a.sales->createSale(sale));
        sell(m_a, mine, 1);
        receive(m_a, mine, 5);
        m_a.reconnect();

        QCOMPARE(pgText(*m_co.pg, "SELECT count(*) FROM sales WHERE id = $1", {refused}), QStringLiteral("0"));
        QCOMPARE(pgText(*m_co.pg, "SELECT count(*) FROM sale_items WHERE sale_id = $1", {refused}), QStringLiteral("0"));
        QCOMPARE(backend("products", "quantity", mine), 14.0);
        QCOMPARE(backend("products", "sold_last_30_days", mine), 1.0);
        QCOMPARE(backend("products", "quantity", foreign), 10.0);
        const Rows left = testing::await(m_a.db->getAll(QStringLiteral(
            "SELECT table_name, rejected_at, last_error, document_id FROM sync_outbox WHERE synced_at IS NULL")));
        QStringList tables;
        for (const Row& r : left) {
            tables << r.value(QStringLiteral("table_name")).toString();
            QVERIFY(!r.value(QStringLiteral("rejected_at")).isNull());
            QVERIFY2(r.value(QStringLiteral("last_error")).toString().contains(QStringLiteral("matched no row")),
                     qPrintable(m_a.errors()));
            QCOMPARE(r.value(QStringLiteral("document_id")), left.constFirst().value(QStringLiteral("document_id")));
        }
        tables.sort();
        QCOMPARE(tables, (QStringList{"products", "products", "sale_items", "sale_items", "sales"}));
        QCOMPARE(testing::await(m_a.outbox->rejectedCount()), 5);
    }

    // The documents of one request move a product's stock together, and the backend's figure ends as if
    // each move had been applied in turn: a floored move that meets 0 stays a floor for the moves after
    // it, a key sent twice counts once, and a key applied by an earlier request is left out.
    void movesOfOneRequestEndAsAppliedInTurn_data() {
        QTest::addColumn<int>("stock");
        QTest::addColumn<QStringList>("moves");  // per document: key:amount, "f" after the amount for a floor
        QTest::addColumn<QStringList>("before");  // moves applied by an earlier request
        QTest::addColumn<double>("expected");
        QTest::newRow("a sale below 0, then a receipt") << 2 << QStringList{"k1:-3f", "k2:5f"} << QStringList{} << 5.0;
        QTest::newRow("the floor met twice") << 1 << QStringList{"k1:-2f", "k2:3f", "k3:-5f", "k4:1f"} << QStringList{}
                                             << 1.0;
        QTest::newRow("below 0 unfloored, then floored") << 1 << QStringList{"k1:-3", "k2:1f"} << QStringList{} << 0.0;
        QTest::newRow("one key twice") << 10 << QStringList{"k1:-1f", "k1:-1f", "k2:-2f"} << QStringList{} << 7.0;
        QTest::newRow("a replay with a new move") << 10 << QStringList{"k1:-1f", "k2:-2f"} << QStringList{"k1:-1f"}
                                                  << 7.0;
    }
    void movesOfOneRequestEndAsAppliedInTurn() {
        QFETCH(int, stock);
        QFETCH(QStringList, moves);
        QFETCH(QStringList, before);
        QFETCH(double, expected);
        const QString p = id(QStringLiteral("p"));
        product(p, stock);
        // Each move is a sale: its header, its line and the move, as a till sends them.
        const auto documents = [&](const QStringList& list) {
            QList<QueuedDocument> out;
            for (const QString& m : list) {
                const QString key = id(m.section(QLatin1Char(':'), 0, 0));
                QString amount = m.section(QLatin1Char(':'), 1);
                const bool floor = amount.endsWith(QLatin1Char('f'));
                if (floor) amount.chop(1);
                const QString sale = newUuid();
                out.append(QueuedDocument{
                    newUuid(),
                    {{newUuid(), QStringLiteral("sales"), QStringLiteral("upsert"),
                      {{"id", sale}, {"company_id", company()}, {"warehouse_id", warehouse()}, {"total_amount", 10},
                       {"status", "completed"}}},
                     {newUuid(), QStringLiteral("sale_items"), QStringLiteral("upsert"),
                      {{"id", newUuid()}, {"sale_id", sale}, {"product_id", p}, {"product_name", "Чай"},
                       {"quantity", 1}, {"selling_price", 10}}},
                     {key, QStringLiteral("products"), SyncOutbox::kMove,
                      {{"id", p}, {"deltas", QVariantMap{{"quantity", amount.toInt()}}}, {"floor", floor}}}}});
            }
            return out;
        };
        if (!before.isEmpty()) {
            const PushResult earlier = testing::await(m_a.sync->pushDocuments(documents(before)));
            QVERIFY2(earlier.kind == PushResult::Kind::Done && earlier.refused.isEmpty(), qPrintable(earlier.error));
        }
        const PushResult result = testing::await(m_a.sync->pushDocuments(documents(moves)));
        QVERIFY2(result.kind == PushResult::Kind::Done && result.refused.isEmpty(),
                 qPrintable(result.error + QStringList(result.refused.values()).join(QLatin1Char(';'))));
        QCOMPARE(backend("products", "quantity", p), expected);
        QCOMPARE(pgText(*m_co.pg, "SELECT count(*) FROM sale_items WHERE product_id = $1", {p}),
                 QString::number(before.size() + moves.size()));
    }

    // A move the backend refuses (another company's product; a session whose role may not change a
    // client's counters) is kept as rejected with its reason; the moves around it go through.
    void refusedMovesAreKeptAndTheRestArrive() {
        const QString mine = id(QStringLiteral("mine"));
        const QString foreign = id(QStringLiteral("foreign"));
        const QString other = id(QStringLiteral("other-co"));
        product(mine, 10);
        QVERIFY(pgExec(*m_co.pg, "INSERT INTO companies (id, title) VALUES ($1, 'Чужая')", {other}));
        QVERIFY(pgExec(*m_co.pg,
                       "INSERT INTO products (id, company_id, name, quantity) VALUES ($1, $2, 'Чужой', 10)",
                       {foreign, other}));
        const auto move = [&](const QString& table, const QString& rowId, const QVariantMap& deltas) {
            const std::function<void(Transaction&)> write = [&](Transaction& tx) {
                m_a.outbox->enqueueMove(tx, table, rowId, deltas, true);
            };
            testing::await(m_a.db->writeTransaction(write));
        };
        move(QStringLiteral("products"), mine, {{QStringLiteral("quantity"), -1}});
        move(QStringLiteral("products"), foreign, {{QStringLiteral("quantity"), -5}});
        move(QStringLiteral("products"), mine, {{QStringLiteral("price"), 1}});  // not a counter
        move(QStringLiteral("products"), mine, {{QStringLiteral("quantity"), -2}});
        m_a.reconnect();
        QCOMPARE(m_a.pending(), 2);
        QCOMPARE(backend("products", "quantity", mine), 7.0);
        QCOMPARE(backend("products", "quantity", foreign), 10.0);
        const QString errors = m_a.errors();
        QVERIFY2(errors.contains(QStringLiteral("matched no row")), qPrintable(errors));
        QVERIFY2(errors.contains(QStringLiteral("no counter")), qPrintable(errors));

        // A cashier whose role has neither sales nor clients may not move a client's debt.
        const QString role = id(QStringLiteral("role")), clerk = id(QStringLiteral("clerk"));
        const QString c = id(QStringLiteral("c"));
        QVERIFY(pgExec(*m_co.pg, "INSERT INTO roles (id, company_id, name, permissions) VALUES ($1, $2, 'Склад', '{income}')",
                       {role, company()}));
        QVERIFY(pgExec(*m_co.pg,
                       "INSERT INTO employees (id, company_id, name, role_id, is_active) VALUES ($1, $2, 'Кладовщик', $3, true)",
                       {clerk, company(), role}));
        QVERIFY(pgExec(*m_co.pg, "INSERT INTO clients (id, company_id, name, debt) VALUES ($1, $2, 'Айбек', 100)",
                       {c, company()}));
        SupabaseClient clerkClient(QUrl(m_co.env.url), QString::fromUtf8(m_co.env.key));
        clerkClient.setSessionToken(QString::fromUtf8(m_co.env.tokenFor(company(), clerk)));
        SupabaseSync clerkSync(&clerkClient);
        const PushResult result = testing::await(clerkSync.push(
            QStringLiteral("clients"), SyncOutbox::kMove,
            {{{"key", id("k1")}, {"table", "clients"}, {"id", c}, {"deltas", QVariantMap{{"debt", -50}}}, {"floor", true}},
             {{"key", id("k2")}, {"table", "products"}, {"id", mine}, {"deltas", QVariantMap{{"quantity", 3}}}, {"floor", false}}}));
        QCOMPARE(int(result.kind), int(PushResult::Kind::Done));
        QCOMPARE(result.refused.keys(), QStringList{id("k1")});
        QVERIFY2(result.refused.value(id("k1")).contains(QStringLiteral("permission denied")),
                 qPrintable(result.refused.value(id("k1"))));
        QCOMPARE(backend("clients", "debt", c), 100.0);
        QCOMPARE(backend("products", "quantity", mine), 10.0);  // income may move stock

        // Sent as documents of one request: the one the role may not make is refused whole, the others
        // arrive.
        const auto document = [&](const QString& key, const QString& column, int amount) {
            return QueuedDocument{key,
                                  {{id(key + "-m"), QStringLiteral("products"), SyncOutbox::kMove,
                                    {{"id", mine}, {"deltas", QVariantMap{{column, amount}}}, {"floor", true}}}}};
        };
        const PushResult documents = testing::await(clerkSync.pushDocuments(
            {document(id("d1"), "quantity", 2), document(id("d2"), "sold_last_30_days", 1),
             document(id("d3"), "quantity", 1)}));
        QCOMPARE(int(documents.kind), int(PushResult::Kind::Done));
        QCOMPARE(documents.refused.keys(), QStringList{id("d2")});
        QVERIFY2(documents.refused.value(id("d2")).contains(QStringLiteral("permission denied")),
                 qPrintable(documents.refused.value(id("d2"))));
        QCOMPARE(backend("products", "quantity", mine), 13.0);
        QCOMPARE(backend("products", "sold_last_30_days", mine), 0.0);
    }
};

QTEST_GUILESS_MAIN(TestTwoDevices)
#include "tst_two_devices.moc"
