// The pull of company data against velkaro-backend with its PostgreSQL and a real local database: the
// fourteen tables land with their columns (employees without login, INN or passport), paged past the
// row cap; line rows of another company stay out; local-only values, audit movements and rows with
// queued changes survive; an offset time is stored as local text; with the backend down every table
// is logged and nothing local changes; overlapping pulls share their requests.

#include "support/backend_env.h"
#include "support/pg_rows.h"
#include "data/backend/supabase.h"
#include "data/dashboard_repository.h"
#include "inventory/inventory_test_support.h"
#include "src/pg.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>
#include <QUuid>

#include <ctime>
#include <memory>

using namespace velkaro;
using inventory_test::LocalDb;
using inventory_test::run;
using velkaro::backend::PgConnection;

// Seeds two companies' rows straight into PostgreSQL, runs DashboardRepository::syncFromSupabase
// through a SupabaseClient and checks what then stands in the local database. initTestCase seeds
// once, so the tests share those backend rows and m_client, while each test opens its own LocalDb
// and repository. seedLocal adds conflicting device rows where a test is about what a pull may
// overwrite. Tests that watch, break or count requests give a second client a transport that
// forwards to m_client. Expected log lines are registered before the pull starts, because QtTest
// matches messages as they arrive.
class TestDashboardPull : public QObject {
    Q_OBJECT

    test::BackendEnv m_env;
    std::unique_ptr<PgConnection> m_pg;
    std::unique_ptr<SupabaseClient> m_client;
    QString m_run;

    // Turns "s1" into "s1-" plus the run's twelve hex digits, so lookups by id meet this run's
    // rows even when the backend still holds those of an earlier run. m_run must be set first.
    QString id(const QString& name) const { return name + QLatin1Char('-') + m_run; }
    QString company() const { return id(QStringLiteral("co")); }
    QString other() const { return id(QStringLiteral("other")); }

    // A failed QVERIFY returns from this helper alone: the calling initTestCase is marked as
    // failed, but the statements after the call still run.
    void sql(const QByteArray& text, const QStringList& params = {}) { QVERIFY(test::pgExec(*m_pg, text, params)); }

    std::unique_ptr<SupabaseClient> serviceClient() const {
        auto client = std::make_unique<SupabaseClient>(QUrl(m_env.url), QString::fromUtf8(m_env.key));
        // The service role sees every company: only the pull's own filters keep the others out.
        client->setSessionToken(QString::fromUtf8(m_env.serviceToken()));
        return client;
    }

    // Rows the device already holds before the pull.
    void seedLocal(LocalDb& local) {
        // Three cases for one table: s2 is also in the write queue below, so it must stay pending;
        // s3 is not queued, so the backend's "completed" must replace its status; s-local is
        // unknown to the backend and must not be deleted.
        local.exec("INSERT INTO sales (id, company_id, status, total_amount) VALUES (?, ?, 'pending', 1), "
                   "(?, ?, 'pending', 1), (?, ?, 'completed', 7)",
                   {id("s2"), company(), id("s3"), company(), id("s-local"), company()});
        // The backend holds NULL for the unit and product type of p1, so both local values must
        // outlive the pull while the name changes. For p2 the backend says 8, but the queued 3 has
        // to stay.
        local.exec("INSERT INTO products (id, company_id, name, unit, product_type, quantity) VALUES "
                   "(?, ?, 'Старое имя', 'кг', 'dish', 10), (?, ?, 'Вода', 'шт', NULL, 3)",
                   {id("p1"), company(), id("p2"), company()});
        local.exec("INSERT INTO audit_items (id, audit_id, movements_during_audit, actual_quantity) VALUES (?, ?, 3, 1)",
                   {id("l1"), id("au1")});
        // As a file written by an older program might hold them.
        local.exec("INSERT INTO employees (id, company_id, name, pin_code, inn, passport_number) VALUES "
                   "(?, ?, 'Старый', 'OLD-LOGIN', '999', 'AA000')",
                   {id("e1"), company()});
        // A local sale and a stock change that still wait in the write queue.
        local.exec("INSERT INTO sync_outbox (id, table_name, operation, payload, created_at) VALUES "
                   "('q1', 'sales', 'upsert', json_object('id', ?), '2026-01-01'), "
                   "('q2', 'products', 'update', json_object('id', ?, 'quantity', 3), '2026-01-01')",
                   {id("s2"), id("p2")});
    }

    // Every pulled column of a local row as the backend holds it (times here carry no offset).
    void compareWithBackend(LocalDb& local, const QString& table, const QString& rowId,
                            const QStringList& except = {}) {
        // row_to_json lets one query serve tables of different shape and keeps null, boolean,
        // number and text apart for the comparison below. The table name is joined into the text
        // because a placeholder cannot stand for an identifier.
        const QString text = test::pgText(*m_pg, "SELECT row_to_json(t)::text FROM public." + table.toUtf8() +
                                                     " t WHERE id = $1",
                                          {rowId});
        const QJsonObject remote = QJsonDocument::fromJson(text.toUtf8()).object();
        QVERIFY2(!remote.isEmpty(), qPrintable(table + u' ' + rowId));
        const Rows rows = local.rows("SELECT * FROM " + table + " WHERE id = ?", {rowId});
        QVERIFY2(rows.size() == 1, qPrintable(table + u' ' + rowId));
        // The columns come from the repository's own list, so a column added to the pull is
        // compared without a change here. Columns that keep a device value have to be named in
        // except.
        for (const QString& column : DashboardRepository::pulledColumns(table)) {
            if (except.contains(column)) continue;
            const QJsonValue b = remote.value(column);
            const QVariant l = rows.first().value(column);
            const QString where = table + u'.' + column;
            // Null is tested first, so that a missing value stored locally as 0 or as empty text
            // does not pass. Booleans are held locally as 1 and 0. Numbers are compared with a
            // relative tolerance, under which two exact zeros, such as a discount of 0, still
            // count as equal.
            if (b.isNull())
                QVERIFY2(l.isNull(), qPrintable(where));
            else if (b.isBool())
                QVERIFY2(l.toInt() == (b.toBool() ? 1 : 0), qPrintable(where));
            else if (b.isDouble())
                QVERIFY2(qFuzzyCompare(l.toDouble(), b.toDouble()), qPrintable(where));
            else
                QVERIFY2(l.toString() == b.toString(), qPrintable(where + ": " + l.toString() + " / " + b.toString()));
        }
    }

    // Gives one text for the contents of the pulled tables. Ordering by id fixes the row order and
    // QJsonObject sorts its keys, so two dumps differ when the data differs and not because of the
    // order in which it was read.
    QString dump(LocalDb& local) {
        QStringList out;
        for (const QString& table : DashboardRepository::pulledTables())
            for (const Row& row : local.rows("SELECT * FROM " + table + " ORDER BY id"))
                out << table + u':' + QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(row)).toJson());
        return out.join(u'\n');
    }

    // The text is escaped because its brackets and parentheses would otherwise act as pattern
    // syntax. Passed to QTest::ignoreMessage it is also a check: a test fails when a message it
    // was told to ignore does not arrive, so the pull must reach its end.
    static QRegularExpression completionLine() {
        return QRegularExpression(
            QLatin1Char('^') +
            QRegularExpression::escape(
                QStringLiteral("[DashboardSync] ✅ Dashboard sync complete (with resilient fallback checks)")) +
            QLatin1Char('$'));
    }

private slots:
    void initTestCase() {
        VELKARO_REQUIRE_BACKEND();
        // The expected 10:00 for sale s1 rests on this zone. It is set before the first pull, and
        // tzset makes the C library read the changed variable.
        qputenv("TZ", "Asia/Bishkek");  // UTC+6
        tzset();
        m_env = test::BackendEnv::fromEnvironment();
        m_run = QUuid::createUuid().toString(QUuid::Id128).left(12);
        m_pg = std::make_unique<PgConnection>(m_env.pgUri);
        QString error;
        QVERIFY2(m_pg->connect(&error), qPrintable(error));
        const QString a = company();
        sql("INSERT INTO companies (id, title, name, owner_name, created_at) VALUES ($1, 'Тест', 'Велкаро', 'Азамат', "
            "'2025-01-01T00:00:00.000'), ($2, 'Чужая', 'Чужая', 'Кто-то', 'x')",
            {a, other()});
        // Five sales belong to the company under test, so pages of two give 2, 2 and 1 rows. Sale
        // s1 is the one whose created_at carries an offset and has to be converted; the others are
        // already local text. Sale sB belongs to the other company.
        sql("INSERT INTO sales (id, company_id, employee_id, client_id, client_name, warehouse_id, total_amount, "
            "discount_amount, received_amount, payment_method, status, notes, sale_type, created_at, updated_at) "
            "VALUES ($1, $7, 'e', 'cl', 'Бакыт', 'w1', 1500.5, 10, 1490.5, 'cash', 'completed', 'без сдачи', 'pos', "
            "'2026-03-05T04:00:00+00:00', '2026-03-05T10:00:00.000'), "
            "($2, $7, NULL, NULL, NULL, 'w1', 200, 0, 200, 'card', 'completed', NULL, NULL, '2026-03-06T09:00:00.000', NULL), "
            "($3, $7, NULL, NULL, NULL, 'w1', 300, 0, 300, 'cash', 'completed', NULL, 'pos', '2026-03-06T10:00:00.000', NULL), "
            "($4, $7, NULL, NULL, NULL, 'w2', 400, 0, 400, 'cash', 'completed', NULL, 'pos', '2026-03-06T11:00:00.000', NULL), "
            "($5, $7, NULL, NULL, NULL, 'w2', 500, 0, 500, 'cash', 'completed', NULL, 'pos', '2026-03-06T12:00:00.000', NULL), "
            "($6, $8, NULL, NULL, NULL, 'x', 900, 0, 900, 'cash', 'completed', NULL, 'pos', '2026-03-06T12:00:00.000', NULL)",
            {id("s1"), id("s2"), id("s3"), id("s4"), id("s5"), id("sB"), a, other()});
        // The insert names no company for a line, so line iB can be told from i1 only through its
        // sale, sB.
        sql("INSERT INTO sale_items (id, sale_id, product_id, product_name, quantity, selling_price, cost_price, "
            "discount_amount, item_type, executor_id, executor_name, created_at) VALUES "
            "($1, $2, 'p', 'Айран', 3, 500, 300, 0, 'product', NULL, NULL, '2026-03-05T10:00:00.000'), "
            "($3, $4, 'p', 'Чужой', 1, 900, 1, 0, 'product', NULL, NULL, 'x')",
            {id("i1"), id("s1"), id("iB"), id("sB")});
        sql("INSERT INTO arrivals (id, company_id, employee_id, warehouse_id, supplier, status, total_amount, notes, "
            "created_at, updated_at) VALUES ($1, $2, 'e', 'w1', 'Поставщик', 'completed', 600, 'приход', "
            "'2026-03-05T08:00:00.000', '2026-03-05T08:00:00.000')",
            {id("a1"), a});
        sql("INSERT INTO arrival_items (id, arrival_id, product_id, product_name, quantity, cost_price, selling_price, "
            "created_at) VALUES ($1, $2, 'p', 'Айран', 10, 60, 100, '2026-03-05T08:00:00.000')",
            {id("ai1"), id("a1")});
        sql("INSERT INTO transfers (id, company_id, from_warehouse_id, to_warehouse_id, from_warehouse_name, "
            "to_warehouse_name, sender_employee_id, sender_employee_name, status, total_amount, sender_notes, "
            "sender_photos, pricing_mode, created_at, updated_at) VALUES ($1, $2, 'w1', 'w2', 'Склад', 'Магазин', "
            "'e', 'Айгуль', 'inTransit', 300, 'осторожно', 'a.jpg,b.jpg', 'cost', '2026-03-05T09:00:00.000', NULL)",
            {id("t1"), a});
        sql("INSERT INTO transfer_items (id, transfer_id, product_id, product_name, product_sku, product_barcode, "
            "quantity_sent, quantity_received, cost_price, created_at) VALUES ($1, $2, 'p', 'Айран', 'SKU', '4600', 5, "
            "NULL, 60, '2026-03-05T09:00:00.000')",
            {id("ti1"), id("t1")});
        sql("INSERT INTO audits (id, company_id, warehouse_id, warehouse_name, employee_id, employee_name, type, "
            "status, notes, started_at, created_at) VALUES ($1, $2, 'w1', 'Склад', 'e', 'Айгуль', 'full', "
            "'in_progress', NULL, '2026-03-05T07:00:00.000', '2026-03-05T07:00:00.000')",
            {id("au1"), a});
        // Line l1 already exists on the device with 3 movements and must keep them against the 7
        // here; l2 is new there and takes the 5. The two also cover both values of is_checked.
        sql("INSERT INTO audit_items (id, audit_id, product_id, product_name, snapshot_quantity, "
            "movements_during_audit, actual_quantity, cost_price, is_checked, photos, created_at) VALUES "
            "($1, $3, 'p', 'Айран', 10, 7, 9, 60, true, 'x.jpg', '2026-03-05T07:00:00.000'), "
            "($2, $3, 'q', 'Боорсок', 4, 5, NULL, 20, false, NULL, '2026-03-05T07:00:00.000')",
            {id("l1"), id("l2"), id("au1")});
        sql("INSERT INTO write_offs (id, company_id, warehouse_id, employee_id, employee_name, total_cost, "
            "items_count, status, created_at) VALUES ($1, $2, 'w1', 'e', 'Айгуль', 120, 1, 'completed', "
            "'2026-03-05T12:00:00.000')",
            {id("wo1"), a});
        sql("INSERT INTO write_off_items (id, write_off_id, product_id, product_name, quantity, cost_price, reason, "
            "comment, created_at) VALUES ($1, $2, 'p', 'Айран', 2, 60, 'expired', NULL, '2026-03-05T12:00:00.000')",
            {id("woi1"), id("wo1")});
        sql("INSERT INTO employee_expenses (id, company_id, warehouse_id, employee_id, employee_name, amount, "
            "comment, created_by, status, created_at) VALUES ($1, $2, NULL, 'e', 'Айгуль', 250, 'обед', 'owner', "
            "NULL, '2026-03-05T13:00:00.000')",
            {id("ex1"), a});
        // The login, INN and passport columns are filled on purpose: with NULL here, finding NULL
        // on the device would prove nothing about the pull.
        sql("INSERT INTO employees (id, company_id, name, role_id, pin_code, allowed_warehouses, is_active, inn, "
            "passport_number, passport_issued_by, passport_issued_date, phone, salary_type, salary_amount, "
            "salary_auto_deduct, created_at) VALUES ($1, $2, 'Айгуль', NULL, 'AIGUL-7', 'w1,w2', true, '12345678901234', "
            "'AN1234567', 'МКК 50-01', '2020-01-01', '+996555000000', 'monthly', 30000, false, '2025-01-01T00:00:00.000')",
            {id("e1"), a});
        sql("INSERT INTO products (id, company_id, warehouse_id, name, selling_price, cost_price, quantity, unit, "
            "product_type, is_public, created_at, updated_at) VALUES "
            "($1, $3, 'w1', 'Айран', 100, 60, 10, NULL, NULL, true, '2025-02-01T10:00:00.000', NULL), "
            "($2, $3, 'w1', 'Вода', 50, 20, 8, 'шт', NULL, false, '2025-02-01T10:00:00.000', NULL)",
            {id("p1"), id("p2"), a});
        m_client = serviceClient();
        m_client->setPageSize(2);
    }

    void pullLandsTheCompanysRows() {
        // The repository logs a table's failure as a warning and carries on, so without this line
        // a table that could not be pulled might show up only as a puzzling mismatch later.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("DashboardSync")));
        LocalDb local;
        seedLocal(local);
        QTest::ignoreMessage(QtDebugMsg, completionLine());
        DashboardRepository repo(m_client.get(), local.get());
        run(repo.syncFromSupabase(company()));

        // Every table, every column as the backend has it.
        compareWithBackend(local, "sales", id("s1"), {"created_at"});
        // Sale s2 is missing from this list because its queued change keeps the device's values.
        // Sale s3 was pending on the device and must now match the backend in full.
        for (const char* sale : {"s3", "s4", "s5"}) compareWithBackend(local, "sales", id(sale));
        compareWithBackend(local, "sale_items", id("i1"));
        compareWithBackend(local, "arrivals", id("a1"));
        compareWithBackend(local, "arrival_items", id("ai1"));
        compareWithBackend(local, "transfers", id("t1"));
        compareWithBackend(local, "transfer_items", id("ti1"));
        compareWithBackend(local, "audits", id("au1"));
        compareWithBackend(local, "audit_items", id("l1"), {"movements_during_audit"});
        compareWithBackend(local, "audit_items", id("l2"));
        compareWithBackend(local, "write_offs", id("wo1"));
        compareWithBackend(local, "write_off_items", id("woi1"));
        compareWithBackend(local, "employee_expenses", id("ex1"));
        compareWithBackend(local, "employees", id("e1"));
        // The unit is left out because the device keeps its own where the backend has NULL. The
        // product type needs no exception: it differs too, as "dish" against NULL, so this
        // comparison can pass only while pulledColumns does not list it.
        compareWithBackend(local, "products", id("p1"), {"unit"});
        compareWithBackend(local, "companies", company());

        // More rows than a page of two, and nothing of the other company, parents or lines.
        QCOMPARE(local.value("SELECT count(*) FROM sales WHERE company_id = ?", {company()}).toInt(), 6);
        // The six sales counted above are the five from the backend and s-local; s2 and s3 exist
        // on both sides and must not be doubled.
        QCOMPARE(local.value("SELECT count(*) FROM sales WHERE id = ?", {id("sB")}).toInt(), 0);
        QCOMPARE(local.value("SELECT count(*) FROM sale_items WHERE id = ?", {id("iB")}).toInt(), 0);
        QCOMPARE(local.value("SELECT count(*) FROM companies").toInt(), 1);
        // The pulled sales are in the sale sums when the pull ends, before anything reads them.
        QCOMPARE(
            local
                .value("SELECT (SELECT count(*) FROM sales WHERE rowid > (SELECT sales FROM "
                       "sale_summary_folded)) + (SELECT count(*) FROM sale_items WHERE rowid > (SELECT lines "
                       "FROM sale_summary_folded))")
                .toInt(),
            0);
        // Both sides should come to 5: s1, s3, s4, s5 and s-local are completed, while s2 stays
        // pending on the device. Sale s3 changes from pending to completed during the pull, so the
        // totals must follow updates as well as new rows. TOTAL gives 0 instead of NULL when no
        // row matches.
        QCOMPARE(
            local.value("SELECT TOTAL(sales) FROM sale_month_totals WHERE company = ?", {company()}).toInt(),
            local
                .value("SELECT count(*) FROM sales WHERE company_id = ? AND status = 'completed'",
                       {company()})
                .toInt());

        // Backend values win, except where the device holds the newer or its own value.
        QCOMPARE(local.value("SELECT status FROM sales WHERE id = ?", {id("s3")}).toString(), "completed");
        QCOMPARE(local.value("SELECT status FROM sales WHERE id = ?", {id("s2")}).toString(), "pending");
        QCOMPARE(local.value("SELECT quantity FROM products WHERE id = ?", {id("p2")}).toInt(), 3);
        QCOMPARE(local.value("SELECT count(*) FROM sales WHERE id = ?", {id("s-local")}).toInt(), 1);
        const Rows p1 = local.rows("SELECT name, unit, product_type FROM products WHERE id = ?", {id("p1")});
        QCOMPARE(p1.first().value("name").toString(), "Айран");
        QCOMPARE(p1.first().value("unit").toString(), "кг");
        QCOMPARE(p1.first().value("product_type").toString(), "dish");
        QCOMPARE(local.value("SELECT movements_during_audit FROM audit_items WHERE id = ?", {id("l1")}).toInt(), 3);
        QCOMPARE(local.value("SELECT movements_during_audit FROM audit_items WHERE id = ?", {id("l2")}).toInt(), 5);

        // 04:00 UTC is 10:00 here.
        QCOMPARE(local.value("SELECT created_at FROM sales WHERE id = ?", {id("s1")}).toString(),
                 "2026-03-05T10:00:00.000000");
        // No login, INN or passport on this device, not even one an older program left.
        QCOMPARE(local.value("SELECT count(*) FROM employees WHERE pin_code IS NOT NULL OR inn IS NOT NULL OR "
                             "passport_number IS NOT NULL OR passport_issued_by IS NOT NULL OR "
                             "passport_issued_date IS NOT NULL")
                     .toInt(),
                 0);
        // The new name shows that the old row was updated, and that its secrets were not cleared
        // by dropping the employee.
        QCOMPARE(local.value("SELECT name FROM employees WHERE id = ?", {id("e1")}).toString(), "Айгуль");
    }

    void employeesAreAskedWithoutSecrets() {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("DashboardSync")));
        SupabaseClient capture{QUrl(m_env.url), QString::fromUtf8(m_env.key)};
        capture.setSessionToken(QString::fromUtf8(m_env.serviceToken()));
        QByteArrayList targets;
        // The address is noted before the request is moved into m_client, which gets the real
        // answer. The coroutine reaches targets by reference, so the list has to live until the
        // pull is finished.
        capture.setTransport([&](HttpRequest request) -> QCoro::Task<HttpResponse> {
            targets << request.url.toEncoded();
            HttpResponse response = co_await m_client->send(std::move(request));
            co_return response;
        });
        LocalDb local;
        DashboardRepository repo(&capture, local.get());
        run(repo.syncFromSupabase(company()));
        QByteArrayList employees;
        // The slash and the question mark matter: they keep requests for employee_expenses out of
        // the list.
        for (const QByteArray& t : targets)
            if (t.contains("/employees?")) employees << t;
        // With an empty list the loop below would check nothing and the test would pass.
        QVERIFY(!employees.isEmpty());
        for (const QByteArray& t : employees)
            for (const char* secret : {"pin_code", "inn", "passport"}) QVERIFY2(!t.contains(secret), t.constData());
    }

    void backendDownChangesNothing() {
        LocalDb local;
        seedLocal(local);
        const QString before = dump(local);
        SupabaseClient down{QUrl(QStringLiteral("http://127.0.0.1:1")), QStringLiteral("public-key")};
        // Each of the fourteen names must turn up in a warning of its own, so the first table that
        // fails may not end the pull for the rest. The colon after the name completes the match,
        // and the final ".+" asks for some error text.
        for (const char* name : {"Sales", "Sale Items", "Arrivals", "Arrival Items", "Transfers", "Transfer Items",
                                 "Audits", "Audit Items", "Write-offs", "Write-off Items", "Employee Expenses",
                                 "Employees", "Products", "Companies"})
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[DashboardSync\\] ⚠️ Error syncing ") +
                                                                  QRegularExpression::escape(QString::fromUtf8(name)) +
                                                                  QStringLiteral(": .+")));
        QTest::ignoreMessage(QtDebugMsg, completionLine());
        DashboardRepository repo(&down, local.get());
        run(repo.syncFromSupabase(company()));
        QCOMPARE(dump(local), before);
    }

    // Pages are written several to a transaction: when a page cannot be had, the rows gathered before it
    // still land, the table's failure is logged, and the next pull, starting again, brings the rest.
    void aPageThatFailsKeepsThePagesBeforeIt() {
        int salesPages = 0;
        SupabaseClient failing{QUrl(m_env.url), QString::fromUtf8(m_env.key)};
        failing.setSessionToken(QString::fromUtf8(m_env.serviceToken()));
        failing.setPageSize(2);
        failing.setTransport([&](HttpRequest request) -> QCoro::Task<HttpResponse> {
            // The path test comes first, so the counter moves only for requests to the sales table
            // and not for sale_items. The second of them gets a network error without being sent
            // on.
            if (request.url.path().endsWith(QLatin1String("/sales")) && ++salesPages == 2) {
                HttpResponse lost;
                lost.networkError = QStringLiteral("connection reset");
                co_return lost;
            }
            HttpResponse response = co_await m_client->send(std::move(request));
            co_return response;
        });
        const QString ofCompany = QStringLiteral("SELECT count(*) FROM sales WHERE company_id = ?");
        LocalDb local;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[DashboardSync\\] ⚠️ Error syncing Sales: .+")));
        QTest::ignoreMessage(QtDebugMsg, completionLine());
        {
            // The block ends this repository before another one, with a working client, is opened
            // on the same local database.
            DashboardRepository repo(&failing, local.get());
            run(repo.syncFromSupabase(company()));
        }
        QCOMPARE(salesPages, 2);
        // This database was not seeded, so the two sales can only be the first page. The count of
        // 2 requests above also shows that the lost page was not asked for again.
        QCOMPARE(local.value(ofCompany, {company()}).toInt(), 2);
        QCOMPARE(local.value("SELECT count(*) FROM sale_items WHERE id = ?", {id("i1")}).toInt(), 1);

        // Set only now, because the first pull was meant to warn. From here on a DashboardSync
        // warning fails the test.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("DashboardSync")));
        QTest::ignoreMessage(QtDebugMsg, completionLine());
        DashboardRepository repo(m_client.get(), local.get());
        run(repo.syncFromSupabase(company()));
        QCOMPARE(local.value(ofCompany, {company()}).toInt(), 5);
        for (const char* sale : {"s3", "s4", "s5"}) compareWithBackend(local, "sales", id(sale));
    }

    void overlappingPullsShareTheirRequests() {
        int requests = 0;
        QTest::failOnWarning(QRegularExpression(QStringLiteral("DashboardSync")));
        SupabaseClient counted{QUrl(m_env.url), QString::fromUtf8(m_env.key)};
        counted.setSessionToken(QString::fromUtf8(m_env.serviceToken()));
        counted.setPageSize(2);
        counted.setTransport([&](HttpRequest request) -> QCoro::Task<HttpResponse> {
            ++requests;
            HttpResponse response = co_await m_client->send(std::move(request));
            co_return response;
        });
        LocalDb local;
        DashboardRepository repo(&counted, local.get());
        run(repo.syncFromSupabase(company()));
        const int onePull = requests;
        // Fourteen tables need at least one request each; the paged ones add more, so the exact
        // number is measured and not written down.
        QVERIFY(onePull >= 14);

        // A second request while the first runs joins it.
        requests = 0;
        // A QCoro::Task starts running when it is created, so the first pull is already under way
        // when the second is asked for. Both are then awaited, and an unchanged request count
        // shows that the second sent nothing itself.
        QCoro::Task<> first = repo.syncFromSupabase(company());
        QCoro::Task<> second = repo.syncFromSupabase(company());
        run(std::move(first));
        run(std::move(second));
        QCOMPARE(requests, onePull);

        // Fresh requests meanwhile (refreshes) share one more pull after it.
        requests = 0;
        QCoro::Task<> running = repo.syncFromSupabase(company());
        // A refresh cannot settle for the running pull, whose reads may be older than the refresh.
        // Three separate pulls would cost three times onePull; twice onePull means that both
        // refreshes waited and then shared a single one.
        QCoro::Task<> refresh1 = repo.syncFromSupabase(company(), DashboardRepository::PullRequest::Fresh);
        QCoro::Task<> refresh2 = repo.syncFromSupabase(company(), DashboardRepository::PullRequest::Fresh);
        run(std::move(running));
        run(std::move(refresh1));
        run(std::move(refresh2));
        QCOMPARE(requests, 2 * onePull);
    }
};

// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_MAIN(TestDashboardPull)
#include "tst_dashboard_pull.moc"
