// A posted sale and a completed table order reach velkaro-backend through the write queue: the sale,
// its lines, the ingredient write-off and its lines (the foreign keys prove parents go first), the
// products' stock and the client's counters.

#include "backend_client/await_task.h"
#include "data/backend/supabase.h"
#include "data/local_schema.h"
#include "data/power_sync_db.h"
#include "data/sales_repository.h"
#include "data/sync/supabase_sync.h"
#include "data/sync/sync_outbox.h"
#include "support/backend_company.h"
#include "support/pg_rows.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace velkaro;
using velkaro::test::pgColumn;
using velkaro::test::pgExec;
using velkaro::test::pgText;

namespace {

// Fills the fields that are the same for all lines here, so the cases vary only in id, name,
// quantity, price and type.
SaleItemData line(const QString& id, const QString& name, int quantity, double price, const QString& type) {
    return {id, name, quantity, price, 0.0, 0.0, type, std::nullopt, std::nullopt};
}

}  // namespace

// The cases share one company and one pair of databases, and Qt Test runs them in declaration
// order. The table order case builds on what the posted sale left behind: tea at 3 and the client
// at 3 purchases. Adding, removing or reordering a case that writes can shift the numbers expected
// by the later ones.
class TestSalesBackend : public QObject {
    Q_OBJECT

    test::BackendCompany m_co;
    QTemporaryDir m_dir;
    // The objects below hold raw pointers to ones declared above them: the sync to the client, the
    // queue to the database and the sync, the repository to the database and the queue. Keep this
    // order, because members are destroyed in reverse.
    std::unique_ptr<PowerSyncDb> m_db;
    std::unique_ptr<SupabaseClient> m_client;
    std::unique_ptr<SupabaseSync> m_sync;
    std::unique_ptr<SyncOutbox> m_outbox;
    std::unique_ptr<SalesRepository> m_repo;

    QString id(const QString& name) const { return m_co.id(name); }
    QString company() const { return m_co.company(); }
    QString warehouse() const { return id("w"); }

    // Zero is also the answer for an empty queue, so it proves delivery only once the write has
    // queued its rows. The cases therefore await the repository call first and poll this
    // afterwards.
    int pendingCount() {
        return testing::await(m_db->get("SELECT count(*) AS n FROM sync_outbox WHERE synced_at IS NULL"))
            .value("n")
            .toInt();
    }
    // One line per queue row that carries an error. It serves as the failure text while polling
    // and is also compared with an empty string, because pendingCount() looks at synced_at alone
    // and would not notice an error on a row that has one.
    QString lastErrors() {
        QStringList out;
        for (const Row& r : testing::await(
                 m_db->getAll("SELECT id, last_error FROM sync_outbox WHERE last_error IS NOT NULL")))
            out << r.value("id").toString() + ": " + r.value("last_error").toString();
        return out.join('\n');
    }
    // The same rows locally and on the backend.
    bool both(const QString& sql, const QStringList& params) {
        // A null QString is bound as SQL NULL, while an empty but non-null one stays text.
        QVariantList local;
        for (const QString& p : params) local << (p.isNull() ? QVariant() : QVariant(p));
        testing::await(m_db->execute(sql, local));
        // The local SQL uses ? and Postgres wants numbered parameters, so "VALUES (?, ?, 'Зал')"
        // becomes "VALUES ($1, $2, 'Зал')". The first remaining mark is replaced on each pass,
        // which keeps the numbers in the order of params. A question mark inside a string literal
        // would be rewritten too.
        QString pgSql = sql;
        for (int i = 1; pgSql.contains('?'); ++i)
            pgSql.replace(pgSql.indexOf('?'), 1, "$" + QString::number(i));
        return pgExec(*m_co.pg, pgSql.toUtf8(), params);
    }

private slots:
    void initTestCase() {
        VELKARO_REQUIRE_BACKEND();
        m_co.create("Кафе");
        // A failed check inside create() returns from create() only, so the rest of the setup has
        // to be stopped here.
        if (QTest::currentTestFailed()) return;

        m_db = testing::await(PowerSyncDb::open(m_dir.filePath("velkaro.db")));
        // The queue table has its own DDL and must exist before pendingCount() or the queue uses
        // it.
        testing::await(m_db->execute(QString::fromLatin1(kSyncOutboxDdl)));
        // The starting rows are written straight to both databases, before the queue object
        // exists. Parents go first here as well: the warehouse before its products, the products
        // before the recipe that links them.
        QVERIFY(both("INSERT INTO warehouses (id, organization_id, name) VALUES (?, ?, 'Зал')",
                     {warehouse(), company()}));
        // The sold counter starts as NULL, so the sale also has to count up from a missing value.
        const QString insertProduct =
            "INSERT INTO products (id, company_id, warehouse_id, name, quantity, selling_price, cost_price, "
            "sold_last_30_days, product_type) VALUES (?, ?, ?, ?, ?, ?, ?, NULL, ?)";
        QVERIFY(both(insertProduct, {id("P1"), company(), warehouse(), "Чай", "5", "150", "90", QString()}));
        // The dish has no stock of its own; selling it uses up rice through the recipe below.
        QVERIFY(
            both(insertProduct, {id("D1"), company(), warehouse(), "Плов", "0", "300", QString(), "dish"}));
        QVERIFY(
            both(insertProduct, {id("I1"), company(), warehouse(), "Рис", "10", "0", "40", "ingredient"}));
        // A quarter unit of rice goes into one portion, so two portions take 0.5.
        QVERIFY(
            both("INSERT INTO recipes (id, dish_id, ingredient_id, quantity_required) VALUES (?, ?, ?, 0.25)",
                 {id("r1"), id("D1"), id("I1")}));
        QVERIFY(
            both("INSERT INTO clients (id, company_id, name, purchases_count, total_spent, debt) "
                 "VALUES (?, ?, 'Айбек', 2, 1000, 0)",
                 {id("C1"), company()}));

        m_client = std::make_unique<SupabaseClient>(QUrl(m_co.env.url), QString::fromUtf8(m_co.env.key));
        // The token is set before the queue is built, so requests made on the queue's behalf carry
        // the company and its owner.
        m_client->setSessionToken(QString::fromUtf8(m_co.env.tokenFor(company(), m_co.owner())));
        m_sync = std::make_unique<SupabaseSync>(m_client.get());
        m_outbox = std::make_unique<SyncOutbox>(m_db.get(), m_sync.get());
        // The session's company: queue rows without a company_id of their own go with it, in order.
        m_outbox->setCompany(company());
        m_repo = std::make_unique<SalesRepository>(m_db.get(), m_outbox.get());
    }
    void cleanupTestCase() {
        // The pointer is null when the setup stopped early. Otherwise the queue must finish its
        // current flush before it and the database go away.
        if (m_outbox) QTRY_VERIFY(!m_outbox->isFlushing());
        // Users go before what they point to: the repository, then the queue, then the database.
        m_repo.reset();
        m_outbox.reset();
        m_db.reset();
    }

    // The comparison is exact in both directions, so a column that exists only on the backend
    // fails it as well.
    void backendDocumentTablesMatchTheLocalOnes() {
        // The queue sends local rows as they are: every local column must exist on the backend.
        for (const DeclaredTable& t : declaredTables()) {
            static const QStringList documents{"sales",          "sale_items", "transfers",
                                               "transfer_items", "write_offs", "write_off_items"};
            if (!documents.contains(t.name)) continue;
            // The declared columns leave out id, so it is added by hand.
            QStringList local{"id"};
            for (const DeclaredColumn& c : t.columns) local << c.name;
            // This sort goes by character code; the query's "C" collation gives the same order for
            // plain ASCII names, whatever the server's locale is.
            local.sort();
            QCOMPARE(
                pgColumn(*m_co.pg,
                         "SELECT column_name FROM information_schema.columns WHERE table_schema = 'public' "
                         "AND table_name = $1 ORDER BY column_name COLLATE \"C\"",
                         {t.name}),
                local);
        }
    }

    void postedSaleArrivesWhole() {
        NewSale sale;
        sale.clientId = id("C1");
        sale.clientName = "Айбек";
        sale.companyId = company();
        sale.employeeId = m_co.owner();
        // The service has no row in products, yet its line has to arrive like the others.
        sale.items = {line(id("P1"), "Чай", 2, 150, "product"), line(id("D1"), "Плов", 2, 300, "product"),
                      line(id("S1"), "Доставка", 1, 500, "service")};
        // The lines come to 2 × 150 + 2 × 300 + 500 = 1400; less 140 that is 1260. With 1000
        // received, 260 is left as debt.
        sale.discount = 140;
        sale.totalAmount = 1260;
        sale.paymentMethod = "cash";
        sale.receivedAmount = 1000;
        sale.warehouseId = warehouse();
        const QString saleId = testing::await(m_repo->createSale(sale));

        QTRY_VERIFY2_WITH_TIMEOUT(pendingCount() == 0, qPrintable(lastErrors()), 20000);
        QCOMPARE(lastErrors(), QString());
        // concat_ws skips NULLs, so coalesce is needed to make a missing employee visible. The
        // sale was given the owner's id, and the backend row is expected to have none.
        QCOMPARE(pgText(*m_co.pg,
                        "SELECT concat_ws(' ', status, total_amount, received_amount, discount_amount, "
                        "coalesce(employee_id, '<null>'), client_id) FROM sales WHERE id = $1",
                        {saleId}),
                 QString("completed 1260 1000 140 <null> %1").arg(id("C1")));
        QCOMPARE(pgColumn(*m_co.pg, "SELECT product_id FROM sale_items WHERE sale_id = $1 ORDER BY product_id",
                          {saleId}),
                 (QStringList{id("D1"), id("P1"), id("S1")}));
        // The cost is 0.5 of rice at 40, which makes 20, in a single line.
        QCOMPARE(pgText(*m_co.pg,
                        "SELECT concat_ws(' ', w.status, w.total_cost, w.items_count, w.employee_name, "
                        "coalesce(w.employee_id, '<null>')) FROM write_offs w WHERE w.company_id = $1",
                        {company()}),
                 QStringLiteral("production_usage 20 1 Кассир <null>"));
        QCOMPARE(
            pgText(
                *m_co.pg,
                "SELECT concat_ws(' ', i.product_id, i.quantity, i.cost_price, i.reason) "
                "FROM write_off_items i JOIN write_offs w ON w.id = i.write_off_id WHERE w.company_id = $1",
                {company()}),
            QString("%1 0.5 40 production_usage").arg(id("I1")));
        // The dish stays at 0 and only its sold counter moves. Rice drops from 10 to 9.5, but its
        // counter rises by 2, the number of portions. Tea drops from 5 to 3.
        QCOMPARE(pgColumn(*m_co.pg,
                          "SELECT concat_ws(' ', name, quantity, sold_last_30_days) FROM products "
                          "WHERE company_id = $1 ORDER BY name",
                          {company()}),
                 (QStringList{"Плов 0 2", "Рис 9.5 2", "Чай 3 2"}));
        // From the starting row: 2 + 1 purchases, 1000 + 1260 spent, and 0 + 260 of debt.
        QCOMPARE(
            pgText(*m_co.pg,
                   "SELECT concat_ws(' ', purchases_count, total_spent, debt) FROM clients WHERE id = $1",
                   {id("C1")}),
            QStringLiteral("3 2260 260"));
    }

    void completedTableOrderArrives() {
        const QString order = testing::await(m_repo->createPendingSale(
            {.companyId = company(),
             .employeeId = m_co.owner(),
             .items = {line(id("P1"), "Чай", 1, 150, "product"), line(id("D1"), "Плов", 1, 300, "product")},
             .comment = std::nullopt,
             .tableName = "Стол 2",
             .total = 450,
             .warehouseId = warehouse()}));
        // The pending order is let through completely before it is completed, so the checks below
        // see the backend in its pending state.
        QTRY_VERIFY2_WITH_TIMEOUT(pendingCount() == 0, qPrintable(lastErrors()), 20000);
        QCOMPARE(pgText(*m_co.pg, "SELECT status FROM sales WHERE id = $1", {order}), QStringLiteral("pending"));
        QCOMPARE(pgText(*m_co.pg, "SELECT count(*) FROM sale_items WHERE sale_id = $1", {order}),
                 QStringLiteral("2"));

        testing::await(m_repo->completePendingSale("card", order, 450));
        QTRY_VERIFY2_WITH_TIMEOUT(pendingCount() == 0, qPrintable(lastErrors()), 20000);
        QCOMPARE(lastErrors(), QString());
        QCOMPARE(pgText(*m_co.pg,
                        "SELECT concat_ws(' ', status, payment_method, received_amount) FROM sales "
                        "WHERE id = $1",
                        {order}),
                 QStringLiteral("completed card 450"));
        // The earlier sale wrote off rice for the same company, so this write-off is found by the
        // order id in its comment. One line is expected, as only the dish has a recipe.
        QCOMPARE(
            pgText(*m_co.pg, "SELECT count(*) FROM write_off_items WHERE comment LIKE $1", {"%" + order + "%"}),
            QStringLiteral("1"));
        // The earlier sale left 3, and this order takes 1.
        QCOMPARE(pgText(*m_co.pg, "SELECT quantity FROM products WHERE id = $1", {id("P1")}),
                 QStringLiteral("2"));
        // A table order leaves the client alone.
        QCOMPARE(pgText(*m_co.pg, "SELECT purchases_count FROM clients WHERE id = $1", {id("C1")}),
                 QStringLiteral("3"));
    }
};

QTEST_MAIN(TestSalesBackend)
#include "tst_sales_backend.moc"
