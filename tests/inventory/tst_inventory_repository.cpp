// The product store against velkaro-backend with its PostgreSQL and a real local database: seeding at
// sign-in, the product cache (local-only columns and products with pending changes survive), paging
// past the row cap, writes that reach both sides through the write queue, and the local fallback when
// the backend cannot be reached.

#include "support/backend_env.h"
#include "support/pg_rows.h"
#include "support/backend_session.h"
#include "data/backend/supabase.h"
#include "data/inventory_repository.h"
#include "data/sync/supabase_sync.h"
#include "data/sync/sync_outbox.h"
#include "inventory_test_support.h"
#include "providers/inventory_provider.h"
#include "providers/inventory_repository_provider.h"
#include "screens/inventory/edit_product_controller.h"
#include "screens/inventory/product_list_model.h"
#include "src/pg.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

#include <memory>

using namespace velkaro;
using inventory_test::LocalDb;
using inventory_test::run;
using velkaro::backend::PgConnection;

// Runs the repository with two databases in view: the backend, filled and read directly over m_pg,
// and a fresh local database opened by each test. initTestCase creates one company with two
// warehouses, three products, a category, a payment method and three roles, and the tests share
// these rows through m_client. Qt Test runs the slots in declaration order, and the order matters:
// the early tests count three products, updateAndDeleteReachBothSides deletes the only one in w2,
// and the later tests change prices and stock of the other two. Tests that need a large catalogue,
// their own page size or a counted transport create a separate company and client, so their rows
// never show up in the shared lists.
class TestInventoryRepository : public QObject {
    Q_OBJECT

    test::BackendEnv m_env;
    // Direct connection for arranging and checking backend rows without going through the
    // repository under test. sql() and pgText() dereference it unchecked, so initTestCase has to
    // open it first.
    std::unique_ptr<PgConnection> m_pg;
    // Signed in for company() as employee e1 and shared by many tests. Leave its transport and
    // page size alone; a test that changes either builds its own client.
    std::unique_ptr<SupabaseClient> m_client;
    // Suffix of the ids made by id(), new for each run, so that rows left in the backend by an
    // earlier run neither collide with this run's inserts nor enter its counts.
    QString m_run;

    // id("p1") gives "p1-" and the run suffix. It depends on m_run, so it is of use only once
    // initTestCase has set that.
    QString id(const QString& name) const { return name + QLatin1Char('-') + m_run; }
    QString company() const { return id(QStringLiteral("co")); }
    QString w1() const { return id(QStringLiteral("w1")); }
    QString w2() const { return id(QStringLiteral("w2")); }

    // By default QVERIFY returns from the function it stands in, here only this helper. A failed
    // statement marks the test as failed, but the calling test carries on with its next line.
    void sql(const QByteArray& text, const QStringList& params = {}) {
        QVERIFY(test::pgExec(*m_pg, text, params));
    }
    QString pgText(const QByteArray& text, const QStringList& params) {
        return test::pgText(*m_pg, text, params);
    }
    // Price 100, cost 60, category cat1 and both timestamps are fixed, and the row always belongs
    // to company(). Tests compare against these values, for instance when a cleared cost price has
    // to replace the 60.
    void addBackendProduct(const QString& pid, const QString& warehouse, const QString& name, int quantity,
                           const QString& unit = {}, const QString& type = {}) {
        sql("INSERT INTO products (id, company_id, warehouse_id, category_id, name, selling_price, "
            "cost_price, "
            "quantity, unit, product_type, created_at, updated_at) VALUES ($1, $2, $3, $4, $5, 100, 60, $6, "
            "$7, $8, "
            "'2025-02-01T10:00:00.000', '2025-02-01T10:00:00.000')",
            {pid, company(), warehouse, id(QStringLiteral("cat1")), name, QString::number(quantity), unit,
             type});
    }

    // A company with 2500 products in one warehouse: more than two pages of the backend's row cap.
    void addLargeCatalogue(const QString& company, const QString& warehouse) {
        // The number in the name is padded to four digits so that text order equals number order:
        // sorted descending, 'Товар 2500' comes first and 'Товар 0001' last. Unpadded, 'Товар 999'
        // would sort above 'Товар 2500'.
        sql("INSERT INTO companies (id, title) VALUES ($1, 'Большой')", {company});
        sql("INSERT INTO products (id, company_id, warehouse_id, name, selling_price, quantity) "
            "SELECT $1 || '-' || n, $1, $2, 'Товар ' || lpad(n::text, 4, '0'), n, n % 7 "
            "FROM generate_series(1, 2500) AS n",
            {company, warehouse});
    }
    // For clients of a company other than the shared one: the session token is made for the given
    // company and employee, so each separate catalogue is read by an employee of its own company.
    void signIn(SupabaseClient& client, const QString& company, const QString& employee) {
        client.setSessionToken(QString::fromUtf8(velkaro::test::sessionToken(m_env, company, employee)));
    }

    // A client of the employee whose requests go out through a second session of theirs, counted, with
    // how many are still in flight.
    struct CountedClient {
        // The transport installed on client sends through direct. Members are destroyed in reverse
        // order, so direct has to stay declared first to outlive the client that uses it.
        SupabaseClient direct;
        SupabaseClient client;
        int requests = 0;
        int inFlight = 0;
        // Both clients get a session, as the request built by client is finally sent by direct.
        // The transport captures this, so the object must stay where it was built and must not be
        // copied or moved.
        CountedClient(TestInventoryRepository& test, const QString& company, const QString& employee)
            : direct{QUrl(test.m_env.url), QString::fromUtf8(test.m_env.key)},
              client{QUrl(test.m_env.url), QString::fromUtf8(test.m_env.key)} {
            test.signIn(direct, company, employee);
            test.signIn(client, company, employee);
            client.setTransport([this](HttpRequest request) -> QCoro::Task<HttpResponse> {
                // requests counts what was started, inFlight what has not come back yet. The
                // second goes down only after the awaited reply, so a value of 0 after a load
                // means that the load left no request behind.
                ++requests;
                ++inFlight;
                HttpResponse response = co_await direct.send(std::move(request));
                --inFlight;
                co_return response;
            });
        }
    };

private slots:
    // Qt Test calls this once before the first test, not before each one. What a test changes in
    // the backend therefore stays changed for the tests declared after it.
    void initTestCase() {
        VELKARO_REQUIRE_BACKEND();
        m_env = test::BackendEnv::fromEnvironment();
        // Id128 writes the UUID as 32 hex digits without braces or dashes; the first 12 keep the
        // ids short.
        m_run = QUuid::createUuid().toString(QUuid::Id128).left(12);
        m_pg = std::make_unique<PgConnection>(m_env.pgUri);
        QString error;
        QVERIFY2(m_pg->connect(&error), qPrintable(error));
        sql("INSERT INTO companies (id, title, name) VALUES ($1, 'Тест', 'Тест')", {company()});
        sql("INSERT INTO warehouses (id, organization_id, name, created_at) VALUES ($1, $3, 'Склад Б', 'x'), "
            "($2, $3, 'Склад А', 'x')",
            {w1(), w2(), company()});
        sql("INSERT INTO categories (id, company_id, name, created_at) VALUES ($1, $2, 'Напитки', "
            "'2025-01-01T00:00:00.000')",
            {id(QStringLiteral("cat1")), company()});
        // The three rows differ where later tests look: p1 has no unit, so a local unit can
        // survive a reload; p2 has 'кг', so taking the backend's row is visible; p3 is alone in
        // w2, so a list of w1 has two products and a list without a warehouse three.
        addBackendProduct(id(QStringLiteral("p1")), w1(), QStringLiteral("Айран"), 5);
        addBackendProduct(id(QStringLiteral("p2")), w1(), QStringLiteral("Боорсок"), 8, QStringLiteral("кг"));
        addBackendProduct(id(QStringLiteral("p3")), w2(), QStringLiteral("Вода"), 1);
        sql("INSERT INTO payment_methods (id, company_id, name, is_active, created_at) VALUES ($1, $2, "
            "'Карта', true, "
            "'x')",
            {id(QStringLiteral("pm")), company()});
        // One role for each state of is_system: true, false and NULL. The NULL permissions and
        // NULL flag of 'Стажёр' check that seeding copes with missing values.
        sql("INSERT INTO roles (id, company_id, name, permissions, is_system, created_at) VALUES "
            "($1, $4, 'Админ', '{sales,inventory}', true, 'x'), ($2, $4, 'Кассир', '{sales}', false, 'x'), "
            "($3, $4, 'Стажёр', NULL, NULL, 'x')",
            {id(QStringLiteral("r1")), id(QStringLiteral("r2")), id(QStringLiteral("r3")), company()});

        m_client = std::make_unique<SupabaseClient>(QUrl(m_env.url), QString::fromUtf8(m_env.key));
        m_client->setSessionToken(
            QString::fromUtf8(velkaro::test::sessionToken(m_env, company(), id(QStringLiteral("e1")))));
    }

    // Seeding adds what the device lacks and leaves an existing product row whole. p1 starts with
    // stock 42 and its own name, against 5 and 'Айран' in the backend; p2 and p3 are missing and
    // get inserted, which makes three products.
    void seedingFillsSixTablesAndKeepsLocalProducts() {
        LocalDb local;
        // A product row the device already has: its local stock and edits win over the backend.
        local.addProduct(id(QStringLiteral("p1")), company(), w1(), QStringLiteral("Айран (мой)"), 90, {},
                         42);
        InventoryRepository repo(m_client.get(), local.get(), local.queue());
        // ignoreMessage also acts as a check: Qt Test fails the test if the message never appears.
        // It shows that the clients step ran and found none, which the count of 0 further down
        // cannot tell from a step that was skipped.
        QTest::ignoreMessage(QtDebugMsg, "[seedLocalDb] clients: 0");
        run(repo.seedLocalDbFromSupabase(company()));

        QCOMPARE(local.value("SELECT count(*) FROM products WHERE company_id = ?", {company()}).toInt(), 3);
        QCOMPARE(local.value("SELECT quantity FROM products WHERE id = ?", {id("p1")}).toInt(), 42);
        QCOMPARE(local.value("SELECT name FROM products WHERE id = ?", {id("p1")}).toString(), "Айран (мой)");
        QCOMPARE(local.value("SELECT unit FROM products WHERE id = ?", {id("p2")}).toString(), "кг");
        QCOMPARE(local.value("SELECT count(*) FROM categories WHERE company_id = ?", {company()}).toInt(), 1);
        QCOMPARE(
            local.value("SELECT count(*) FROM warehouses WHERE organization_id = ?", {company()}).toInt(), 2);
        QCOMPARE(local.value("SELECT count(*) FROM clients WHERE company_id = ?", {company()}).toInt(), 0);
        QCOMPARE(local.value("SELECT name FROM payment_methods WHERE company_id = ?", {company()}).toString(),
                 "Карта");
        // The backend's boolean true is kept as the integer 1 in the local table.
        QCOMPARE(
            local.value("SELECT is_active FROM payment_methods WHERE company_id = ?", {company()}).toInt(),
            1);
        // Sorting by name fixes the indexes used below: Админ, Кассир, Стажёр.
        const Rows roles = local.rows(
            "SELECT name, is_system, permissions FROM roles WHERE company_id = ? ORDER BY name", {company()});
        QCOMPARE(roles.size(), 3);
        QCOMPARE(roles[0].value("is_system").toInt(), 1);  // Админ: true
        QCOMPARE(roles[1].value("is_system").toInt(), 0);  // Кассир: false
        QCOMPARE(roles[2].value("is_system").toInt(), 0);  // Стажёр: missing
        // The backend holds permissions as an array, the local column as JSON text, so the text is
        // parsed and compared by content, which leaves its spacing out of the check.
        QCOMPARE(QJsonDocument::fromJson(roles[0].value("permissions").toString().toUtf8()).array(),
                 (QJsonArray{"sales", "inventory"}));
    }

    void seedingStopsAtTheFirstFailure() {
        LocalDb local;
        // The warehouses table cannot be written: products and categories stay, the rest never comes.
        local.exec("DROP TABLE warehouses");
        InventoryRepository repo(m_client.get(), local.get(), local.queue());
        // run() lets exceptions through, as the last test relies on, so getting past this line
        // also shows that seeding keeps the failure to itself and does not throw at the caller.
        run(repo.seedLocalDbFromSupabase(company()));
        QCOMPARE(local.value("SELECT count(*) FROM products").toInt(), 3);
        QCOMPARE(local.value("SELECT count(*) FROM categories").toInt(), 1);
        // The backend has one payment method and three roles for this company, so zero here means
        // those steps were never reached. clients would prove nothing, being empty in any case.
        QCOMPARE(local.value("SELECT count(*) FROM payment_methods").toInt(), 0);
        QCOMPARE(local.value("SELECT count(*) FROM roles").toInt(), 0);
    }

    // A reload merges by three rules: a column the backend has no value for keeps its local value,
    // a product with an unsynced queue entry keeps its whole local row, and a local product
    // waiting to be inserted is listed although the backend does not know it.
    void reloadKeepsLocalColumnsAndPendingProducts() {
        LocalDb local;
        // Local-only facts: p1 is a dish counted in litres, and p2 was sold down to 3 while offline.
        local.addProduct(id("p1"), company(), w1(), "Айран", 100, 60, 5);
        local.exec("UPDATE products SET product_type = 'dish', unit = 'л' WHERE id = ?", {id("p1")});
        local.addProduct(id("p2"), company(), w1(), "Боорсок", 100, 60, 3);
        // An entry without synced_at counts as pending. It is written straight into the table, so
        // the test has a waiting change without any queue trying to push it.
        local.exec(
            "INSERT INTO sync_outbox (id, table_name, operation, payload, created_at) VALUES "
            "(?, 'products', 'update', ?, '2025-02-01T10:00:00')",
            {"products:" + id("p2") + ":update",
             QString::fromUtf8(QJsonDocument(QJsonObject{{"id", id("p2")}, {"quantity", 3}}).toJson())});
        // Made here and not pushed yet (the backend has neither): listed with their own warehouse only.
        local.addProduct(id("p8"), company(), w1(), "Гречка", 100, 60, 7);
        local.addProduct(id("p9"), company(), w2(), "Пирог", 100, 60, 1);
        // The 'insert' entries are what keeps p8 and p9 in the list. Without one, a local product
        // that a complete backend list lacks is taken as deleted elsewhere and dropped.
        for (const QString& made : {id("p8"), id("p9")})
            local.exec("INSERT INTO sync_outbox (id, table_name, operation, payload, created_at) VALUES "
                       "(?, 'products', 'insert', ?, '2025-02-01T10:00:00')",
                       {"products:" + made + ":insert",
                        QString::fromUtf8(QJsonDocument(QJsonObject{{"id", made}}).toJson())});
        InventoryRepository repo(m_client.get(), local.get(), local.queue());

        const QList<Product> products = run(repo.getProducts(company(), w1()));
        // p8, p2 and p1. p9 is pending as well but belongs to w2, so it must not appear in a list
        // of w1.
        QCOMPARE(products.size(), 3);
        QCOMPARE(products[0].name(), "Гречка");   // backend order: name descending
        QCOMPARE(products[0].quantity(), 7.0);
        QCOMPARE(products[1].name(), "Боорсок");
        QCOMPARE(products[1].quantity(), 3.0);      // the pending local stock, not the backend's 8
        QCOMPARE(products[2].quantity(), 5.0);
        // Without a warehouse filter the five are p1, p2 and p3 from the backend and the pending
        // p8 and p9.
        QCOMPARE(run(repo.getProducts(company(), std::nullopt)).size(), 5);
        // Only the update entry of p2 is left now, so p2 is the single product still protected in
        // the queue for the steps below.
        local.exec("DELETE FROM sync_outbox WHERE operation = 'insert'");

        // By name the first two rows are 'Айран' (p1) and 'Боорсок' (p2), which is what the
        // indexes 0 and 1 stand for.
        const Rows rows = local.rows("SELECT id, product_type, unit, quantity FROM products ORDER BY name");
        QCOMPARE(rows[0].value("product_type").toString(), "dish");
        QCOMPARE(rows[0].value("unit").toString(), "л");  // the backend has no unit for it
        QCOMPARE(rows[1].value("unit").toString(), "шт");  // pending: the local row stays whole
        QCOMPARE(rows[1].value("quantity").toInt(), 3);

        // Once the change has been pushed, the backend's row is taken again.
        local.exec("UPDATE sync_outbox SET synced_at = '2025-02-01T10:01:00'");
        // The entry is still in the table; its synced_at alone ends the protection. Stock goes
        // from the local 3 to the backend's 8 and the unit from 'шт' to 'кг'.
        run(repo.getProducts(company(), w1()));
        QCOMPARE(local.value("SELECT quantity FROM products WHERE id = ?", {id("p2")}).toInt(), 8);
        QCOMPARE(local.value("SELECT unit FROM products WHERE id = ?", {id("p2")}).toString(), "кг");
    }

    void withoutWarehouseEveryWarehouseComes() {
        LocalDb local;
        InventoryRepository repo(m_client.get(), local.get(), local.queue());
        // std::nullopt asks for the whole company, so p3 from w2 is listed with the two of w1,
        // sorted by name across warehouses and not grouped by them.
        const QList<Product> products = run(repo.getProducts(company(), std::nullopt));
        QStringList names;
        for (const Product& p : products) names << p.name();
        QCOMPARE(names, (QStringList{"Вода", "Боорсок", "Айран"}));
        QCOMPARE(local.value("SELECT count(*) FROM products").toInt(), 3);
    }

    // The list comes in the backend's order (name descending, then id) however it was paged: names
    // repeat across pages, and a product renamed here but not pushed yet is put in its place.
    void pagesGiveTheBackendsOrder() {
        const QString company = id("ord");
        const QString warehouse = id("ordw");
        sql("INSERT INTO companies (id, title) VALUES ($1, 'Порядок')", {company});
        // The expression n * 7919 % 13 gives only 13 different names for 103 products, so each
        // name occurs seven or eight times and runs of equal names cross page borders. The md5 ids
        // are unrelated to the insertion order, so the second sort key really decides.
        sql("INSERT INTO products (id, company_id, warehouse_id, name, selling_price, quantity) "
            "SELECT md5($1 || n), $1, $2, 'Товар ' || (n * 7919 % 13), n, 1 FROM generate_series(1, 103) AS "
            "n",
            {company, warehouse});
        // Any product would do for the rename below; taking the smallest id just makes the choice
        // repeatable.
        const QString renamed =
            pgText("SELECT id FROM products WHERE company_id = $1 ORDER BY id LIMIT 1", {company});
        // Its own client, because the loop below changes the page size and m_client is shared with
        // other tests.
        SupabaseClient client{QUrl(m_env.url), QString::fromUtf8(m_env.key)};
        signIn(client, company, id("e-ord"));
        LocalDb local;
        InventoryRepository repo(&client, local.get(), local.queue());
        // Takes the list by value and sorts that copy, so the received order stays untouched for
        // the comparison. It proves the order only; that nothing is missing is checked by the size
        // of 103.
        const auto expected = [&](QList<Product> products) {
            std::sort(products.begin(), products.end(), [](const Product& a, const Product& b) {
                return a.name() != b.name() ? a.name() > b.name() : a.id() < b.id();
            });
            QStringList ids;
            for (const Product& p : products) ids << p.id();
            return ids;
        };
        const auto idsOf = [](const QList<Product>& products) {
            QStringList ids;
            for (const Product& p : products) ids << p.id();
            return ids;
        };
        // 1000 takes all 103 rows in one page, 50 gives pages of 50, 50 and 3, 7 leaves a last
        // page of 5, and 1 puts a border between every two rows. The local database is kept
        // between rounds, so the later ones also reload over cached rows.
        for (const int pageSize : {1000, 1, 4, 7, 50}) {
            client.setPageSize(pageSize);
            const QList<Product> products = run(repo.getProducts(company, warehouse));
            QCOMPARE(products.size(), 103);
            QCOMPARE(idsOf(products), expected(products));
        }
        // 'Яблоко' sorts above every 'Товар', so in descending order the renamed product must come
        // first. The backend still has the old name and returns the row at its old place.
        local.exec("UPDATE products SET name = 'Яблоко' WHERE id = ?", {renamed});
        local.exec(
            "INSERT INTO sync_outbox (id, table_name, operation, payload, created_at) VALUES "
            "(?, 'products', 'update', ?, '2025-02-01T10:00:00')",
            {"products:" + renamed + ":update",
             QString::fromUtf8(QJsonDocument(QJsonObject{{"id", renamed}, {"name", "Яблоко"}}).toJson())});
        // With small pages the renamed product may arrive in a late page, yet it has to head the
        // finished list.
        client.setPageSize(7);
        const QList<Product> products = run(repo.getProducts(company, warehouse));
        QCOMPARE(products.first().id(), renamed);
        QCOMPARE(idsOf(products), expected(products));
    }

    void readsPageThePastRowCap() {
        const QString company = id("big");
        const QString warehouse = id("bigw");
        addLargeCatalogue(company, warehouse);
        // The hosted backend answers at most 1000 rows per request; this transport does the same.
        SupabaseClient direct{QUrl(m_env.url), QString::fromUtf8(m_env.key)};
        signIn(direct, company, id("e-big"));
        SupabaseClient capped{QUrl(m_env.url), QString::fromUtf8(m_env.key)};
        signIn(capped, company, id("e-big"));
        int requests = 0;
        // Cuts a longer array to its first 1000 rows and hands on any other reply as it came. Rows
        // are removed from the end, so the order and the start of the page stay as the backend
        // sent them.
        capped.setTransport([&](HttpRequest request) -> QCoro::Task<HttpResponse> {
            ++requests;
            HttpResponse response = co_await direct.send(std::move(request));
            const QJsonDocument doc = QJsonDocument::fromJson(response.body);
            if (doc.isArray() && doc.array().size() > 1000) {
                QJsonArray rows = doc.array();
                while (rows.size() > 1000) rows.removeLast();
                response.body = QJsonDocument(rows).toJson(QJsonDocument::Compact);
            }
            co_return response;
        });
        LocalDb local;
        InventoryRepository repo(&capped, local.get(), local.queue());
        const QList<Product> products = run(repo.getProducts(company, warehouse));
        QCOMPARE(products.size(), 2500);
        QCOMPARE(products.first().name(), "Товар 2500");
        QCOMPARE(products.last().name(), "Товар 0001");
        // 1000, 1000 and 500 rows: the fewest requests that can bring 2500 under this cap, so no
        // extra one was made to find the end.
        QCOMPARE(requests, 3);
        // A page read at a wrong offset would repeat some rows and miss others; counting distinct
        // ids in the cache shows that neither happened.
        QCOMPARE(local.value("SELECT count(DISTINCT id) FROM products").toInt(), 2500);
    }

    void failedPageWriteEndsWithThePageInFlightAndFallsBack() {
        const QString company = id("mid");
        const QString warehouse = id("midw");
        addLargeCatalogue(company, warehouse);
        CountedClient counted(*this, company, id("e-mid"));
        // References to the counters inside the struct, so they show the live values and can be
        // set back to zero between loads.
        int& requests = counted.requests;
        const int& inFlight = counted.inFlight;
        LocalDb local;
        local.addProduct(id("own"), company, warehouse, "Свой", 100, 60, 4);
        // The first page cannot be written: the load ends on the local rows, and the next page, asked for
        // while the first was written, has come back before it does.
        local.exec("CREATE TRIGGER refuse BEFORE INSERT ON products WHEN NEW.name LIKE 'Товар%' "
                   "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        InventoryRepository repo(&counted.client, local.get(), local.queue());
        const QList<Product> products = run(repo.getProducts(company, warehouse));
        QCOMPARE(inFlight, 0);
        // Page one, whose write is refused, and page two, requested in the meantime. The catalogue
        // needs three, so the third was not asked for after the failure.
        QCOMPARE(requests, 2);
        // The fallback lists the one local row. 'Свой' was inserted before the trigger existed and
        // does not match its pattern.
        QCOMPARE(products.size(), 1);
        QCOMPARE(products.first().name(), "Свой");
        QCOMPARE(local.value("SELECT count(*) FROM products").toInt(), 1);  // nothing of the page

        // Written again once it can be: every page, and the local product the backend lacks is gone.
        local.exec("DROP TRIGGER refuse");
        // Counts the second load alone, which has to read all three pages from the start and not
        // continue after the first.
        requests = 0;
        // 2500 and not 2501: 'Свой' has no queue entry, and this time the whole backend list was
        // seen, so its absence there is conclusive.
        QCOMPARE(run(repo.getProducts(company, warehouse)).size(), 2500);
        QCOMPARE(requests, 3);
        QCOMPARE(local.value("SELECT count(DISTINCT id) FROM products").toInt(), 2500);
    }

    // A load whose requester is gone stops between pages: no further page is asked for, no request is
    // left in flight, no list comes back (not even the local rows), the pages cached so far stay, and a
    // local row the backend lacks is kept (the load never saw the whole list).
    void loadNoLongerWantedStopsBetweenPages() {
        const QString company = id("gone");
        const QString warehouse = id("gonew");
        addLargeCatalogue(company, warehouse);
        CountedClient counted(*this, company, id("e-gone"));
        int& requests = counted.requests;
        const int& inFlight = counted.inFlight;
        // One abandoned or completed load with the number of requests it may make and the number
        // of local product rows it must leave.
        struct Case {
            const char* name;
            int wantedForRequests;  // wanted while fewer requests than this were made; 0: always
            int requests;
            int cached;
        };
        // Limit 1: the load is unwanted as soon as the first request is made, so that page is not
        // stored and only the own row remains. Limit 2: page one is stored, page two is read but
        // dropped, 1000 + 1 = 1001. Limit 0: all 2500 are stored and the own row goes, as the list
        // was complete.
        for (const Case& c :
             {Case{"gone with the first page", 1, 1, 1},
              Case{"gone while the second page is read", 2, 2, 1001}, Case{"still wanted", 0, 3, 2500}}) {
            // A new local database for each case, so the expected row counts start from the single
            // own row.
            LocalDb local;
            local.addProduct(id("own-gone"), company, warehouse, "Свой", 100, 60, 4);
            InventoryRepository repo(&counted.client, local.get(), local.queue());
            requests = 0;
            const int limit = c.wantedForRequests;
            // requests is captured by reference and limit by value: the answer has to change while
            // the load is running, as further requests are counted.
            const std::function<bool()> wanted = [&requests, limit] {
                return limit == 0 || requests < limit;
            };
            // An abandoned load is neither an error nor an empty catalogue: it returns without
            // throwing, and the result converts to false. A caller must check it before using
            // products.
            const auto load = run(repo.loadProducts(company, warehouse, {}, wanted));
            QVERIFY2(inFlight == 0, c.name);
            QVERIFY2(requests == c.requests, c.name);
            QVERIFY2(local.value("SELECT count(*) FROM products").toInt() == c.cached, c.name);
            QVERIFY2(bool(load) == (limit == 0), c.name);
            if (load) QCOMPARE(load->products.size(), 2500);
        }
    }

    // A product deleted elsewhere while another was added: the list keeps its size, and the local row of
    // the deleted one still goes (nothing waits in the queue for it).
    void productReplacedElsewhereIsDroppedAtTheSameSize() {
        const QString company = id("swap");
        const QString warehouse = id("swapw");
        // Two products are cached first, then one is deleted and one added directly in the
        // backend. The count is 2 before and after, so comparing sizes would not reveal the
        // change; the ids have to be compared.
        sql("INSERT INTO companies (id, title) VALUES ($1, 'Замена')", {company});
        const auto add = [&](const QString& pid, const QString& name) {
            sql("INSERT INTO products (id, company_id, warehouse_id, name, selling_price, quantity) "
                "VALUES ($1, $2, $3, $4, 10, 1)",
                {pid, company, warehouse, name});
        };
        add(id("sa"), "Айва");
        add(id("sb"), "Брынза");
        SupabaseClient client{QUrl(m_env.url), QString::fromUtf8(m_env.key)};
        signIn(client, company, id("e-swap"));
        LocalDb local;
        InventoryRepository repo(&client, local.get(), local.queue());
        QCOMPARE(run(repo.getProducts(company, warehouse)).size(), 2);

        sql("DELETE FROM products WHERE id = $1", {id("sa")});
        add(id("sc"), "Вишня");
        QStringList names;
        for (const Product& p : run(repo.getProducts(company, warehouse))) names << p.name();
        QCOMPARE(names, (QStringList{"Вишня", "Брынза"}));
        // Looks at the local table itself, as a list taken from the reply would be right even if
        // the row of 'Айва' had stayed behind.
        QCOMPARE(local.value("SELECT group_concat(name, ',') FROM (SELECT name FROM products ORDER BY name)")
                     .toString(),
                 "Брынза,Вишня");
    }

    void updateAndDeleteReachBothSides() {
        LocalDb local;
        // The queue holds a pointer to the sync object, and the repository one to the queue.
        // Declared in this order they are destroyed the other way round, so none is left pointing
        // at a dead object.
        SupabaseSync sync(m_client.get());
        SyncOutbox outbox(local.get(), &sync);
        outbox.setCompany(company());
        InventoryRepository repo(m_client.get(), local.get(), &outbox);
        // A write may have scheduled a flush of its own. One turn of the event loop lets it start,
        // QTRY_VERIFY waits until it ends, and the explicit flush then pushes whatever is still
        // queued. Without this the backend checks would race the push.
        const auto pushed = [&] {
            QTest::qWait(1);
            QTRY_VERIFY(!outbox.isFlushing());
            run(outbox.flush());
        };
        run(repo.getProducts(company(), w2()));
        // The only product of w2 is p3, 'Вода'. Its id is used to the end of the test, including
        // the delete.
        const Product before = run(repo.getProducts(company(), w2())).first();
        // Edits are made on a copy of the data and wrapped in a new Product, so before keeps the
        // old values.
        Product::Data d = before.data();
        d.name = "Вода газированная";
        d.sellingPrice = 45.5;
        // Clearing a value has to travel too: both sides must end with NULL, not keep the 60 the
        // row started with because the field was left out of the update.
        d.costPrice.reset();
        d.barcode = "4870000000001";
        d.imageUrl = "https://example.org/w.jpg";
        QVERIFY(run(repo.updateProduct(Product(d))));
        pushed();
        const Row row = local.rows("SELECT * FROM products WHERE id = ?", {before.id()}).first();
        QCOMPARE(row.value("name").toString(), "Вода газированная");
        QCOMPARE(row.value("selling_price").toDouble(), 45.5);
        QVERIFY(row.value("cost_price").isNull());
        QCOMPARE(pgText("SELECT name FROM products WHERE id = $1", {before.id()}), "Вода газированная");
        QCOMPARE(pgText("SELECT selling_price FROM products WHERE id = $1", {before.id()}), "45.5");
        QCOMPARE(pgText("SELECT cost_price FROM products WHERE id = $1", {before.id()}), "<null>");
        QCOMPARE(pgText("SELECT barcode FROM products WHERE id = $1", {before.id()}), "4870000000001");

        // An id without a local row still reaches the backend.
        const QString remoteOnly = id("remote-only");
        // Inserted after the last load, so this device has no row for it. Update and delete must
        // still report success and queue the change, though they find nothing to alter locally.
        addBackendProduct(remoteOnly, w2(), "Только в облаке", 1);
        Product::Data r = d;
        r.id = remoteOnly;
        r.name = "Переименован";
        QVERIFY(run(repo.updateProduct(Product(r))));
        pushed();
        QCOMPARE(pgText("SELECT name FROM products WHERE id = $1", {remoteOnly}), "Переименован");
        QVERIFY(run(repo.deleteProduct(remoteOnly)));
        pushed();
        QCOMPARE(pgText("SELECT id FROM products WHERE id = $1", {remoteOnly}), "<none>");

        QVERIFY(run(repo.deleteProduct(before.id())));
        pushed();
        QCOMPARE(local.value("SELECT count(*) FROM products WHERE id = ?", {before.id()}).toInt(), 0);
        QCOMPARE(pgText("SELECT id FROM products WHERE id = $1", {before.id()}), "<none>");
        // The products of w1 are untouched by the two deletes; the tests that follow need both of
        // them.
        QCOMPARE(pgText("SELECT count(*) FROM products WHERE warehouse_id = $1", {w1()}), "2");
    }

    // Follows a save from the text typed into the form through the provider and the repository
    // into the local row, then through the queue to the backend, and back into the reloaded list.
    void editSheetSaveWritesBothSidesWithDecimalCommas() {
        LocalDb local;
        PowerSyncDb* db = local.get();
        SupabaseSync sync(m_client.get());
        SyncOutbox outbox(db, &sync);
        // Only the inputs are replaced: database, repository, change source, company and
        // warehouse. The list provider and the edit controller are the real ones, and they meet
        // through this container.
        vx::ProviderContainer container({powerSyncDbProvider.overrideWithValue(db),
                                         inventoryRepositoryProvider.overrideWithValue(
                                             std::make_shared<InventoryRepository>(m_client.get(), db, &outbox)),
                                         tableChangeSourceProvider.overrideWithValue(noTableChanges()),
                                         inventoryCompanyIdProvider.overrideWithValue(company()),
                                         inventoryWarehouseIdProvider.overrideWithValue(w1())});
        auto sub = container.listen(inventoryProvider, [](const ProductListState&) {});
        QTRY_VERIFY(container.read(inventoryProvider).hasValue());
        // Names come in descending order, so 'Айран' is last. Waiting for hasValue() first is
        // required, since value() is read right after it.
        const Product product = container.read(inventoryProvider).value().last();  // Айран
        inventory::EditProductController editor(&container, product, "сом");
        // The form takes text as typed: "99,5" must become 99.5, " 12,25 " must become 12.25
        // without its spaces, and the description is stored trimmed.
        editor.setProperty("sellingPrice", "99,5");
        editor.setProperty("costPrice", " 12,25 ");
        editor.setProperty("description", "  Кисломолочный  ");
        // Connected before save(), so the signal is caught even if it is emitted during the call.
        QSignalSpy finished(&editor, &inventory::EditProductController::finished);
        editor.save();
        QTRY_COMPARE(finished.size(), 1);
        const Row row = local.rows("SELECT * FROM products WHERE id = ?", {product.id()}).first();
        QCOMPARE(row.value("selling_price").toDouble(), 99.5);
        QCOMPARE(row.value("cost_price").toDouble(), 12.25);
        QCOMPARE(row.value("description").toString(), "Кисломолочный");
        QTest::qWait(1);
        QTRY_VERIFY(!outbox.isFlushing());
        run(outbox.flush());
        QCOMPARE(pgText("SELECT selling_price FROM products WHERE id = $1", {product.id()}), "99.5");
        QCOMPARE(pgText("SELECT cost_price FROM products WHERE id = $1", {product.id()}), "12.25");
        // The list was loaded again after the save.
        const auto savedPrice = [&] {
            // While the list is being reloaded there may be no value; the fallback to an empty
            // list and 0.0 lets QTRY_COMPARE poll on, where last() on an empty list would be
            // invalid.
            const QList<Product> list = container.read(inventoryProvider).valueOr({});
            return list.isEmpty() ? 0.0 : list.last().sellingPrice();
        };
        QTRY_COMPARE(savedPrice(), 99.5);
    }

    // Plays the part of the realtime channel by calling the list's own callbacks, and checks that
    // one changed product repaints one card and does not rebuild the whole model.
    void realtimeChangeOfOneProductChangesOneCard() {
        LocalDb local;
        PowerSyncDb* db = local.get();
        std::function<void(const PostgresChange&)> deliver;
        std::function<void()> joined;
        // Keeps the two callbacks registered for products and ignores other tables. deliver and
        // joined are declared before the container, so they are still there for as long as it may
        // use this source.
        const RowChangeSource changes = [&deliver, &joined](const QString&, const QString& table,
                                                            std::function<void(const PostgresChange&)> onChange,
                                                            std::function<void()> onJoined) {
            if (table == "products") {
                deliver = std::move(onChange);
                joined = std::move(onJoined);
            }
            return vx::Subscription();
        };
        vx::ProviderContainer container({powerSyncDbProvider.overrideWithValue(db),
                                         inventoryRepositoryProvider.overrideWithValue(
                                             std::make_shared<InventoryRepository>(m_client.get(), db, local.queue())),
                                         tableChangeSourceProvider.overrideWithValue(noTableChanges()),
                                         rowChangeSourceProvider.overrideWithValue(changes),
                                         inventoryCompanyIdProvider.overrideWithValue(company()),
                                         inventoryWarehouseIdProvider.overrideWithValue(w1())});
        inventory::ProductListModel cards;
        // States without a value, such as loading, leave the cards as they are; otherwise the list
        // would be emptied on each reload and the single change could not be observed.
        auto sub = container.listen(filteredInventoryProvider, [&cards](const FilteredInventoryState& s) {
            if (s.hasValue()) cards.setList(s.value(), {}, "сом");
        });
        QTRY_COMPARE(cards.rowCount(), 2);
        QVERIFY(deliver);
        QTest::qWait(200);  // the list's own cache write has been seen and let be
        // The spies start only after the first load has settled, so the signals of filling the
        // model are not counted.
        QSignalSpy resets(&cards, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&cards, &QAbstractItemModel::dataChanged);
        // Returns -1 for a product that is not listed, which no expected stock equals, so a
        // missing card keeps QTRY_COMPARE waiting and then fails it.
        const auto quantityOf = [&cards](const QString& pid) {
            for (qsizetype i = 0; i < cards.list().size(); ++i)
                if (cards.list().at(i).id() == pid) return cards.list().at(i).quantity();
            return -1.0;
        };

        // The backend row is changed before the event is delivered, and the event carries ids but
        // no quantity. The 77 can therefore reach the card only by reading the product again.
        sql("UPDATE products SET quantity = 77 WHERE id = $1", {id("p2")});
        PostgresChange change;
        change.eventType = "UPDATE";
        change.record = QJsonObject{{"id", id("p2")}, {"company_id", company()}, {"warehouse_id", w1()}};
        deliver(change);
        QTRY_COMPARE(quantityOf(id("p2")), 77.0);
        // Time for an unwanted second update to show up before the signals are counted.
        QTest::qWait(200);
        // Set back without an event, so neither the card nor the local row hears of it; the local
        // stock is still expected to be 77 below.
        sql("UPDATE products SET quantity = 8 WHERE id = $1", {id("p2")});
        QCOMPARE(resets.size(), 0);
        QCOMPARE(changed.size(), 1);
        // The arguments of dataChanged are the first and the last changed index. Equal rows mean
        // that exactly one card was reported, and it has to be the one of p2.
        const QModelIndex first = changed.first().at(0).value<QModelIndex>();
        const QModelIndex last = changed.first().at(1).value<QModelIndex>();
        QCOMPARE(first.row(), last.row());
        QCOMPARE(cards.list().at(first.row()).id(), id("p2"));
        QCOMPARE(local.value("SELECT quantity FROM products WHERE id = ?", {id("p2")}).toInt(), 77);

        // A product deleted elsewhere leaves the list.
        PostgresChange removed;
        removed.eventType = "DELETE";
        // The event names the product only by its old id. p1 still exists in the backend, so its
        // card disappears because of this event and not because of a reload.
        removed.oldRecord = QJsonObject{{"id", id("p1")}};
        deliver(removed);
        QTRY_COMPARE(cards.rowCount(), 1);

        // Joined again after the channel was down: what changed meanwhile is read, whatever time the
        // till that changed it wrote (its clock is not this one's).
        sql("UPDATE products SET quantity = 55, updated_at = '2000-01-01T00:00:00' WHERE id = $1", {id("p2")});
        // No change event is delivered for the 55; joining again is the only signal, so it must
        // make the list catch up by itself.
        joined();
        QTRY_COMPARE(quantityOf(id("p2")), 55.0);
    }

    // A category made offline is queued with its local row, listed while it waits, and pushed once.
    void createCategoryIsQueuedWithItsLocalRow() {
        LocalDb local;
        // Stands for a backend that cannot be reached: no server is expected on this port, so
        // requests fail and the category can only be written locally and queued.
        SupabaseClient offline{QUrl("http://127.0.0.1:1"), "key"};
        SupabaseSync offlineSync(&offline);
        SyncOutbox offlineQueue(local.get(), &offlineSync);
        InventoryRepository made(&offline, local.get(), &offlineQueue);
        // The fields are filled by position, so a field added to or moved in Category::Data shifts
        // these values. The 3 is the sort order checked in the local row below.
        const Category category(Category::Data{id("new-cat"),
                                               company(),
                                               "Бакалея",
                                               {},
                                               {},
                                               {},
                                               3,
                                               {},
                                               QDateTime(QDate(2025, 3, 1), QTime(9, 0)),
                                               {}});
        QCOMPARE(run(made.createCategory(category)), std::optional<Category>(category));
        QCOMPARE(local.value("SELECT sort_order FROM categories WHERE id = ?", {category.id()}).toInt(), 3);
        // Used before the push, after it and after the repeated create: 1, then 0, then still 0.
        const char* waiting = "SELECT count(*) FROM sync_outbox WHERE table_name = 'categories' AND synced_at IS NULL";
        QCOMPARE(local.value(waiting).toInt(), 1);
        QCOMPARE(pgText("SELECT name FROM categories WHERE id = $1", {category.id()}), "<none>");

        // A second repository on the same local database, now with a reachable backend. The
        // backend does not have the category yet, so listing it shows that the waiting local row
        // is merged into the reply.
        InventoryRepository online(m_client.get(), local.get(), local.queue());
        const auto listed = [&] {
            QStringList names;
            for (const Category& c : run(online.getCategories(company()))) names << c.name();
            return names;
        };
        // 'Напитки' before 'Бакалея' is not alphabetical, so this also shows that the merged row
        // was not simply sorted by name, as the local fallback does in the next test.
        QCOMPARE(listed(), (QStringList{"Напитки", "Бакалея"}));  // in the backend's order, before the push

        // Queue entries live in the local database and not in the queue object, so this queue can
        // push what the offline one recorded.
        SupabaseSync sync(m_client.get());
        SyncOutbox queue(local.get(), &sync);
        queue.setCompany(company());
        // The offline queue may still be trying its own push; it has to be finished before a
        // second queue takes up the same entry.
        QTRY_VERIFY(!offlineQueue.isFlushing());
        run(queue.flush());
        QCOMPARE(local.value(waiting).toInt(), 0);
        QCOMPARE(pgText("SELECT name FROM categories WHERE id = $1", {category.id()}), "Бакалея");
        // The category now exists on both sides and must be listed once, not once from each.
        QCOMPARE(listed(), (QStringList{"Напитки", "Бакалея"}));

        // The same id again: the local insert fails, so nothing is queued.
        QCOMPARE(run(made.createCategory(category)), std::nullopt);
        QCOMPARE(local.value(waiting).toInt(), 0);
    }

    void unreachableBackendFallsBackToLocalRows() {
        LocalDb local;
        local.addProduct("a", company(), w1(), "Арбуз", 10);
        local.addProduct("b", company(), w1(), "Банан", 10);
        local.addProduct("c", company(), w2(), "Вишня", 10);
        // 'Я' is inserted before 'А', so the order expected below comes from sorting by name and
        // not from the order of insertion.
        local.exec(
            "INSERT INTO categories (id, company_id, name, created_at) VALUES ('k1', ?, 'Я', "
            "'2025-01-01T00:00:00.000000'), ('k2', ?, 'А', '2025-01-01T00:00:00.000000')",
            {company(), company()});
        SupabaseClient offline{QUrl("http://127.0.0.1:1"), "key"};
        InventoryRepository repo(&offline, local.get(), local.queue());
        QStringList names;
        for (const Product& p : run(repo.getProducts(company(), w1()))) names << p.name();
        QCOMPARE(names, (QStringList{"Арбуз", "Банан"}));  // name ascending
        QStringList categories;
        for (const Category& c : run(repo.getCategories(company()))) categories << c.name();
        QCOMPARE(categories, (QStringList{"А", "Я"}));

        // The first row of the ascending fallback list is 'Арбуз' with id 'a', the one checked
        // after the update.
        Product::Data d = run(repo.getProducts(company(), w1())).first().data();
        d.name = "Арбуз астраханский";
        QVERIFY(run(repo.updateProduct(Product(d))));  // the backend failure is not the caller's
        QCOMPARE(local.value("SELECT name FROM products WHERE id = 'a'").toString(), "Арбуз астраханский");
        QVERIFY(run(repo.deleteProduct("b")));
        // Three local products less the deleted 'b'; 'c' of the other warehouse is not touched.
        QCOMPARE(local.value("SELECT count(*) FROM products").toInt(), 2);

        local.exec("DROP TABLE products");  // the local read fails too: now it is an error
        QVERIFY_THROWS_EXCEPTION(std::exception, run(repo.getProducts(company(), w1())));
        // With no table to write to, the update reports the failure by returning false, whereas
        // the read above throws. Callers have to handle both ways.
        QVERIFY(!run(repo.updateProduct(Product(d))));
    }
};

// Starts a QCoreApplication without a GUI; its event loop is what the network replies, timers and
// waits above run on. The generated moc file has to be included after the class, since a Q_OBJECT
// class defined in a source file has no header for moc to work from.
QTEST_GUILESS_MAIN(TestInventoryRepository)
#include "tst_inventory_repository.moc"
