// A posted write-off reaches velkaro-backend through the write queue with the ids it has locally: the
// header, its lines (the foreign key proves the header goes first) and the lowered stock, below zero too.

#include "data/write_off_repository.h"
#include "support/backend_company.h"

#include <QTemporaryDir>

using namespace velkaro;
using velkaro::test::pgColumn;
using velkaro::test::pgExec;
using velkaro::test::pgText;

// The company on the server and the device's database live for the whole run. initTestCase puts
// the same two products on both sides, so the figures read from the server at the end come from
// the write-off.
class TestWriteOffBackend : public QObject {
    Q_OBJECT

    test::BackendCompany m_co;
    // Refers to the holder, not to the connection in it, so it follows whatever m_co owns later.
    // m_co has to stay declared above it, as members are initialised in order of declaration.
    std::unique_ptr<backend::PgConnection>& m_pg = m_co.pg;
    QTemporaryDir m_dir;
    test::BackendDevice m_device;
    std::unique_ptr<PowerSyncDb>& m_db = m_device.db;
    std::unique_ptr<WriteOffRepository> m_repo;

    QString id(const QString& name) const { return m_co.id(name); }
    QString company() const { return m_co.company(); }

    int pendingCount() { return m_device.pending(); }
    QString lastErrors() { return m_device.errors(); }
    QStringList localColumn(const QString& sql) {
        QStringList out;
        for (const Row& r : testing::await(m_db->getAll(sql))) out << r.first().toString();
        return out;
    }

private slots:
    void initTestCase() {
        VELKARO_REQUIRE_BACKEND();
        m_co.create("Магазин");
        m_co.addWarehouse(id("w"), "Склад");
        m_device.open(m_co, m_dir.filePath("velkaro.db"));
        // A failed check inside a helper returns from that helper alone, so the run has to be
        // stopped here by hand.
        if (QTest::currentTestFailed()) return;

        const char* insert =
            "INSERT INTO products (id, company_id, warehouse_id, name, quantity, cost_price) "
            "VALUES ($1, $2, $3, $4, $5, $6)";
        for (const QStringList& p : {QStringList{id("P1"), "Чай", "10", "90"}, QStringList{id("P2"), "Хлеб", "3", ""}}) {
            // Keeps "no cost" as a null QString, which becomes an SQL NULL in the local insert
            // below. An empty string that is not null would be stored there as 0.
            const QString cost = p[3].isEmpty() ? QString() : p[3];
            QVERIFY(pgExec(*m_pg, insert, {p[0], company(), id("w"), p[1], p[2], cost}));
            // A plain insert puts nothing in the write queue, so the queue waited for later holds
            // the write-off's rows alone.
            testing::await(m_db->execute(
                "INSERT INTO products (id, company_id, warehouse_id, name, quantity, cost_price) "
                "VALUES (?, ?, ?, ?, ?, ?)",
                {p[0], company(), id("w"), p[1], p[2].toInt(), cost.isNull() ? QVariant() : QVariant(cost.toDouble())}));
        }
        m_repo = std::make_unique<WriteOffRepository>(m_db.get(), m_device.outbox.get());
    }
    void cleanupTestCase() {
        // The repository works on the device's database and outbox through raw pointers, so it
        // goes before they are closed.
        m_repo.reset();
        m_device.close();
    }

    void postedWriteOffArrivesWithItsIds() {
        const QString writeOffId = testing::await(m_repo->createWriteOff(
            {.companyId = company(),
             .warehouseId = id("w"),
             .employeeId = "owner-" + company(),
             .employeeName = "Владелец",
             .lines = {{id("P1"), "Чай", 5, 90.0, WriteOffReason::damage, "разбит"},
                       {id("P2"), "Хлеб", 5, std::nullopt, WriteOffReason::spoilage, ""}}}));

        QTRY_VERIFY2_WITH_TIMEOUT(pendingCount() == 0, qPrintable(lastErrors()), 20000);
        QCOMPARE(lastErrors(), QString());
        // The total is 5 x 90 for the tea plus nothing for the bread without a cost, 450.
        // items_count counts the lines, not the 10 units.
        QCOMPARE(pgText(*m_pg,
                        "SELECT concat_ws(' ', status, total_cost, items_count, employee_id, employee_name, "
                        "warehouse_id) FROM write_offs WHERE company_id = $1",
                        {company()}),
                 QString("completed 450 2 owner-%1 Владелец %2").arg(company(), id("w")));
        QCOMPARE(pgText(*m_pg, "SELECT id FROM write_offs WHERE company_id = $1", {company()}), writeOffId);
        QCOMPARE(pgColumn(*m_pg, "SELECT id FROM write_off_items WHERE write_off_id = $1 ORDER BY id",
                          {writeOffId}),
                 localColumn("SELECT id FROM write_off_items ORDER BY id"));
        // The bread's missing cost arrives as 0. A NULL would be left out by concat_ws and give
        // "Хлеб 5 spoilage".
        QCOMPARE(pgColumn(*m_pg,
                          "SELECT concat_ws(' ', product_name, quantity, cost_price, reason) "
                          "FROM write_off_items WHERE write_off_id = $1 ORDER BY product_name",
                          {writeOffId}),
                 (QStringList{"Хлеб 5 0 spoilage", "Чай 5 90 damage"}));
        // Tea goes from 10 to 5, bread from 3 to -2: the server does not stop at zero either.
        QCOMPARE(pgColumn(*m_pg, "SELECT concat_ws(' ', name, quantity) FROM products WHERE company_id = $1 "
                                 "ORDER BY name",
                          {company()}),
                 (QStringList{"Хлеб -2", "Чай 5"}));
    }
};

QTEST_MAIN(TestWriteOffBackend)
#include "tst_write_off_backend.moc"
