// Product writes made offline, against velkaro-backend with its PostgreSQL and a real local database:
// an edit and a delete wait in the write queue, a reload while they wait keeps them as they are
// locally, and they arrive once the backend answers again; a product created at the goods receipt
// reaches the backend ahead of the receipt that brings its stock.

#include "support/backend_env.h"
#include "support/pg_rows.h"
#include "support/backend_session.h"
#include "data/arrival_repository.h"
#include "data/backend/supabase.h"
#include "data/inventory_repository.h"
#include "data/sync/supabase_sync.h"
#include "data/sync/sync_outbox.h"
#include "inventory_test_support.h"
#include "src/pg.h"

#include <QTest>
#include <QUuid>

#include <memory>

using namespace velkaro;
using inventory_test::LocalDb;
using inventory_test::run;
using velkaro::backend::PgConnection;

// Puts a Device's queue and repositories to work against a live backend, with a transport hook in
// m_client deciding request by request what passes on to m_direct. A test loads or creates data
// through the repositories, flips m_offline and m_holdWrites to decide when the queue can push,
// then compares the local database with what m_pg reads straight from PostgreSQL. Company and
// session are made once and shared, so the tests stay apart through their own warehouse and
// product ids, and init() puts the switches back before each of them.
class TestProductQueue : public QObject {
    Q_OBJECT

    test::BackendEnv m_env;
    // Reads and writes PostgreSQL past the HTTP interface, so the backend can be checked even
    // while m_client gets no answers.
    std::unique_ptr<PgConnection> m_pg;
    // Carries the requests that m_client's hook lets through. It is declared before m_client and
    // so destroyed after it, which keeps it alive as long as the hook that uses it.
    std::unique_ptr<SupabaseClient> m_direct;
    // The client the code under test uses: while m_offline, no request gets an answer.
    std::unique_ptr<SupabaseClient> m_client;
    bool m_offline = false;
    // While set, reads are answered and writes are not: the queue cannot push yet.
    bool m_holdWrites = false;
    QStringList m_requests;  // "METHOD table" of every request that reached the backend
    // Twelve random characters that end every id made by id(), so rows of earlier runs in the same
    // database don't collide. Filled in initTestCase(); id() and company() are of use only after
    // that.
    QString m_run;

    QString id(const QString& name) const { return name + QLatin1Char('-') + m_run; }
    QString company() const { return id(QStringLiteral("co")); }

    // A failed statement marks the test as failed, but QVERIFY returns from this helper only, so
    // the caller's next lines still run.
    void sql(const QByteArray& text, const QStringList& params = {}) {
        QVERIFY(test::pgExec(*m_pg, text, params));
    }
    QString pgText(const QByteArray& text, const QStringList& params) {
        return test::pgText(*m_pg, text, params);
    }
    // Goes into PostgreSQL directly, so the device knows nothing of the product until
    // getProducts() brings it. The barcode is left out and the price is 100, which lets the edit
    // test tell its own values from these.
    void addBackendProduct(const QString& pid, const QString& warehouse, const QString& name, int quantity) {
        sql("INSERT INTO products (id, company_id, warehouse_id, name, selling_price, cost_price, quantity, "
            "unit, created_at, updated_at) VALUES ($1, $2, $3, $4, 100, 60, $5, 'шт', "
            "'2025-02-01T10:00:00.000', '2025-02-01T10:00:00.000')",
            {pid, company(), warehouse, name, QString::number(quantity)});
    }
    // The short wait runs the event loop, so a flush that is only scheduled can begin before
    // isFlushing() is asked. An ended flush is not a successful one: offline it ends too, and the
    // entries stay pending.
    static void settle(SyncOutbox& outbox) {
        QTest::qWait(1);
        QTRY_VERIFY(!outbox.isFlushing());
    }
    static std::optional<Product> find(const QList<Product>& products, const QString& pid) {
        for (const Product& p : products)
            if (p.id() == pid) return p;
        return std::nullopt;
    }

    // The queue and the stores of one test, over a fresh local database.
    struct Device {
        LocalDb local;
        SupabaseSync sync;
        SyncOutbox outbox;
        InventoryRepository products;
        // Members are built in the order they are declared, and each one takes pointers to those
        // above it: the outbox needs the database and sync, the repository needs the outbox.
        // Reordering the fields would hand out pointers to objects not yet built.
        explicit Device(SupabaseClient* client, const QString& company)
            : sync(client), outbox(local.get(), &sync), products(client, local.get(), &outbox) {
            outbox.setCompany(company);
        }
        int pending() {
            return local.value("SELECT count(*) FROM sync_outbox WHERE synced_at IS NULL").toInt();
        }
        // Runs before the members are destroyed, so a flush still under way ends while the
        // database and the client wrapper it uses exist.
        ~Device() { settle(outbox); }
    };

private slots:
    // The order matters: m_run has to be set before company() builds an id from it, and m_pg has
    // to be connected before sql() adds the company.
    void initTestCase() {
        VELKARO_REQUIRE_BACKEND();
        m_env = test::BackendEnv::fromEnvironment();
        m_run = QUuid::createUuid().toString(QUuid::Id128).left(12);
        m_pg = std::make_unique<PgConnection>(m_env.pgUri);
        QString error;
        QVERIFY2(m_pg->connect(&error), qPrintable(error));
        sql("INSERT INTO companies (id, title, name) VALUES ($1, 'Тест', 'Тест')", {company()});

        const QString token =
            QString::fromUtf8(velkaro::test::sessionToken(m_env, company(), id(QStringLiteral("e1"))));
        m_direct = std::make_unique<SupabaseClient>(QUrl(m_env.url), QString::fromUtf8(m_env.key));
        m_direct->setSessionToken(token);
        m_client = std::make_unique<SupabaseClient>(QUrl(m_env.url), QString::fromUtf8(m_env.key));
        m_client->setSessionToken(token);
        // A held request is answered here with status 0 and an error text, so the client meets a
        // lost connection and not a refusal by the backend. Everything but GET counts as a write,
        // calls of backend functions included.
        m_client->setTransport([this](HttpRequest request) -> QCoro::Task<HttpResponse> {
            if (m_offline || (m_holdWrites && request.method != "GET"))
                co_return HttpResponse{0, QStringLiteral("Connection refused"), {}, {}};
            // Noted before sending, so a request the backend refuses is listed too, while one held
            // back above is not. Only the last part of the path is kept: a path ending in
            // /products sent by POST becomes "POST products".
            m_requests << QString::fromUtf8(request.method) + QLatin1Char(' ') +
                              request.url.path().section(QLatin1Char('/'), -1);
            HttpResponse response = co_await m_direct->send(std::move(request));
            co_return response;
        });
    }

    // A failed check leaves its test at once, perhaps with a switch still set; resetting here
    // keeps that from reaching the next test.
    void init() {
        m_offline = false;
        m_holdWrites = false;
        m_requests.clear();
    }

    void offlineEditSurvivesAnOnlineReloadAndArrives() {
        const QString warehouse = id("w-edit");
        const QString pid = id("kurut");
        addBackendProduct(pid, warehouse, "Курут", 7);
        addBackendProduct(id("other"), warehouse, "Айран", 2);
        Device device(m_client.get(), company());
        // Loaded online first, so that the edit below starts from the backend's full row.
        const std::optional<Product> loaded = find(run(device.products.getProducts(company(), warehouse)), pid);
        QVERIFY(loaded);

        m_offline = true;
        Product::Data d = loaded->data();
        d.name = "Курут солёный";
        d.sellingPrice = 150;
        d.barcode = "4870000000777";
        QVERIFY(run(device.products.updateProduct(Product(d))));
        settle(device.outbox);
        // Three fields changed in one update make one waiting entry.
        QCOMPARE(device.pending(), 1);

        // Back online, the list reloads before the queue has pushed: the edit stays, whole. The
        // reload's answer starts a flush at once; its writes are held until the backend is checked.
        m_holdWrites = true;
        m_offline = false;
        const std::optional<Product> reloaded =
            find(run(device.products.getProducts(company(), warehouse)), pid);
        QVERIFY(reloaded);
        QCOMPARE(reloaded->name(), "Курут солёный");
        QCOMPARE(reloaded->sellingPrice(), 150.0);
        QCOMPARE(reloaded->barcode(), std::optional<QString>("4870000000777"));
        // The row is read from the table as well, since the list returned above could be right
        // while the stored row had been overwritten.
        const Row local = device.local.rows("SELECT * FROM products WHERE id = ?", {pid}).first();
        QCOMPARE(local.value("name").toString(), "Курут солёный");
        QCOMPARE(local.value("selling_price").toDouble(), 150.0);
        // The old name on the backend proves that the edit had not been pushed, so the reload
        // really met a waiting change.
        QCOMPARE(pgText("SELECT name FROM products WHERE id = $1", {pid}), "Курут");

        m_holdWrites = false;
        // A flush begun under the hold may still be running. It is left to finish, then an
        // explicit one pushes whatever it left in the queue.
        settle(device.outbox);
        run(device.outbox.flush());
        settle(device.outbox);
        QCOMPARE(device.pending(), 0);
        // In SQL, joining with a NULL gives NULL, so a barcode that didn't arrive would spoil the
        // whole text and not just its end.
        QCOMPARE(pgText("SELECT name || ' ' || selling_price || ' ' || barcode FROM products WHERE id = $1",
                        {pid}),
                 "Курут солёный 150 4870000000777");
        // Pushed: the backend's row is taken again, and it is the edited one.
        QCOMPARE(find(run(device.products.getProducts(company(), warehouse)), pid)->name(), "Курут солёный");
    }

    void offlineDeleteStaysDeletedAndArrives() {
        const QString warehouse = id("w-del");
        const QString pid = id("shoro");
        addBackendProduct(pid, warehouse, "Шоро", 3);
        addBackendProduct(id("kept"), warehouse, "Максым", 4);
        Device device(m_client.get(), company());
        // Called for its effect on the local database; the list itself isn't needed.
        run(device.products.getProducts(company(), warehouse));

        m_offline = true;
        QVERIFY(run(device.products.deleteProduct(pid)));
        settle(device.outbox);

        m_holdWrites = true;
        m_offline = false;
        const QList<Product> reloaded = run(device.products.getProducts(company(), warehouse));
        // The backend still holds the row here, so only the waiting delete can keep it out. The
        // second product shows that the list isn't simply empty.
        QVERIFY(!find(reloaded, pid));
        QVERIFY(find(reloaded, id("kept")));
        // Nor does a sign-in's seeding bring it back.
        run(device.products.seedLocalDbFromSupabase(company()));
        QCOMPARE(device.local.value("SELECT count(*) FROM products WHERE id = ?", {pid}).toInt(), 0);
        QCOMPARE(pgText("SELECT name FROM products WHERE id = $1", {pid}), "Шоро");

        m_holdWrites = false;
        settle(device.outbox);
        run(device.outbox.flush());
        settle(device.outbox);
        QCOMPARE(device.pending(), 0);
        QCOMPARE(pgText("SELECT name FROM products WHERE id = $1", {pid}), "<none>");
        QCOMPARE(pgText("SELECT name FROM products WHERE id = $1", {id("kept")}), "Максым");
    }

    void quickCreatedProductReachesTheBackendBeforeItsReceipt() {
        const QString warehouse = id("w-new");
        const QString sibling = id("w-new-2");
        Device device(m_client.get(), company());
        // Two warehouses of one group, as the backend seeds them (no is_active).
        device.local.exec("INSERT INTO warehouses (id, organization_id, group_id, name) VALUES "
                          "(?, ?, 'g', 'Главный'), (?, ?, 'g', 'Второй')",
                          {warehouse, company(), sibling, company()});
        ArrivalRepository arrivals(device.local.get(), &device.outbox);

        m_offline = true;
        Product::Data d;
        d.id = id("tan");
        d.companyId = company();
        d.warehouseId = warehouse;
        d.categoryId = "uncategorized";
        d.name = "Тан";
        d.barcode = "2000000000017";
        d.sellingPrice = 60;
        d.costPrice = 40;
        // Created without stock: the 4 found on the backend at the end must come from the receipt,
        // 0 + 4.
        d.quantity = 0;
        d.unit = "л";
        QVERIFY(run(arrivals.createProduct(Product(d))));
        Arrival::Data a;
        a.id = id("arrival");
        a.companyId = company();
        a.employeeId = id("e1");
        a.warehouseId = warehouse;
        // The line names the product by the id of the one just queued, which is why the product
        // has to arrive first. Four units at a cost of 40 make the total of 160 below.
        a.items = {ArrivalItem({id("line"), a.id, d.id, d.name, std::nullopt, d.barcode, 4, 40, 60})};
        a.totalAmount = 160;
        run(arrivals.createArrival(Arrival(a)));
        settle(device.outbox);

        m_offline = false;
        // Emptied just before the flush, so the positions compared at the end describe this push
        // alone.
        m_requests.clear();
        run(device.outbox.flush());
        QCOMPARE(device.pending(), 0);
        // An empty queue isn't taken as success by itself: no entry may have been marked as
        // rejected either.
        QCOMPARE(device.local.value("SELECT count(*) FROM sync_outbox WHERE rejected_at IS NOT NULL").toInt(),
                 0);
        QCOMPARE(pgText("SELECT unit || ' ' || product_type || ' ' || quantity FROM products WHERE id = $1",
                        {d.id}),
                 "л retail 4");
        QCOMPARE(pgText("SELECT quantity FROM arrival_items WHERE arrival_id = $1", {a.id}), "4");
        // The other warehouse of the group gets the product under the same barcode, but none of
        // the stock.
        QCOMPARE(pgText("SELECT unit || ' ' || quantity FROM products WHERE warehouse_id = $1 AND barcode = $2",
                        {sibling, *d.barcode}),
                 "л 0");
        // The product went first, the receipt (one document) after it.
        const qsizetype product = m_requests.indexOf("POST products");
        QVERIFY2(product >= 0, qPrintable(m_requests.join(", ")));
        QVERIFY2(product < m_requests.indexOf("POST apply_documents"), qPrintable(m_requests.join(", ")));
    }
};

// Runs an event loop for the network and coroutines without needing a display.
QTEST_GUILESS_MAIN(TestProductQueue)
#include "tst_product_queue.moc"
