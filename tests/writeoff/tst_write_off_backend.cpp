// A posted write-off reaches velkaro-backend through the write queue with the ids it has locally: the
// header, its lines (the foreign key proves the header goes first) and the lowered stock, below zero too.

#include "backend_client/await_task.h"
#include "data/backend/supabase.h"
#include "data/local_schema.h"
#include "data/power_sync_db.h"
#include "data/sync/supabase_sync.h"
#include "data/sync/sync_outbox.h"
#include "data/write_off_repository.h"
#include "support/backend_env.h"
#include "support/pg_rows.h"

#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <memory>

using namespace velkaro;
using velkaro::backend::PgConnection;
using velkaro::test::pgColumn;
using velkaro::test::pgExec;
using velkaro::test::pgText;

class TestWriteOffBackend : public QObject {
    Q_OBJECT

    test::BackendEnv m_env;
    std::unique_ptr<PgConnection> m_pg;
    QString m_run;
    QTemporaryDir m_dir;
    std::unique_ptr<PowerSyncDb> m_db;
    std::unique_ptr<SupabaseClient> m_client;
    std::unique_ptr<SupabaseSync> m_sync;
    std::unique_ptr<SyncOutbox> m_outbox;
    std::unique_ptr<WriteOffRepository> m_repo;

    QString id(const QString& name) const { return name + QLatin1Char('-') + m_run; }
    QString company() const { return id("co"); }

    int pendingCount() {
        return testing::await(m_db->get("SELECT count(*) AS n FROM sync_outbox WHERE synced_at IS NULL"))
            .value("n")
            .toInt();
    }
    QString lastErrors() {
        QStringList out;
        for (const Row& r : testing::await(
                 m_db->getAll("SELECT id, last_error FROM sync_outbox WHERE last_error IS NOT NULL")))
            out << r.value("id").toString() + ": " + r.value("last_error").toString();
        return out.join('\n');
    }
    QStringList localColumn(const QString& sql) {
        QStringList out;
        for (const Row& r : testing::await(m_db->getAll(sql))) out << r.first().toString();
        return out;
    }

private slots:
    void initTestCase() {
        VELKARO_REQUIRE_BACKEND();
        m_env = test::BackendEnv::fromEnvironment();
        m_run = QUuid::createUuid().toString(QUuid::Id128).left(12);
        m_pg = std::make_unique<PgConnection>(m_env.pgUri);
        QString error;
        QVERIFY2(m_pg->connect(&error), qPrintable(error));
        QVERIFY(pgExec(*m_pg, "INSERT INTO companies (id, title) VALUES ($1, 'Магазин')", {company()}));
        QVERIFY(pgExec(*m_pg,
                       "INSERT INTO velkaro_private.owner_credentials (company_id, login, password_hash) "
                       "VALUES ($1, $1, '-')",
                       {company()}));
        QVERIFY(pgExec(*m_pg, "INSERT INTO warehouses (id, organization_id, name) VALUES ($1, $2, 'Склад')",
                       {id("w"), company()}));

        m_db = testing::await(PowerSyncDb::open(m_dir.filePath("velkaro.db")));
        testing::await(m_db->execute(QString::fromLatin1(kSyncOutboxDdl)));
        const char* insert =
            "INSERT INTO products (id, company_id, warehouse_id, name, quantity, cost_price) "
            "VALUES ($1, $2, $3, $4, $5, $6)";
        for (const QStringList& p : {QStringList{id("P1"), "Чай", "10", "90"}, QStringList{id("P2"), "Хлеб", "3", ""}}) {
            const QString cost = p[3].isEmpty() ? QString() : p[3];
            QVERIFY(pgExec(*m_pg, insert, {p[0], company(), id("w"), p[1], p[2], cost}));
            testing::await(m_db->execute(
                "INSERT INTO products (id, company_id, warehouse_id, name, quantity, cost_price) "
                "VALUES (?, ?, ?, ?, ?, ?)",
                {p[0], company(), id("w"), p[1], p[2].toInt(), cost.isNull() ? QVariant() : QVariant(cost.toDouble())}));
        }

        m_client = std::make_unique<SupabaseClient>(QUrl(m_env.url), QString::fromUtf8(m_env.key));
        m_client->setSessionToken(QString::fromUtf8(m_env.tokenFor(company(), "owner-" + company())));
        m_sync = std::make_unique<SupabaseSync>(m_client.get());
        m_outbox = std::make_unique<SyncOutbox>(m_db.get(), m_sync.get());
        m_outbox->setCompany(company());
        m_repo = std::make_unique<WriteOffRepository>(m_db.get(), m_outbox.get());
    }
    void cleanupTestCase() {
        if (m_outbox) QTRY_VERIFY(!m_outbox->isFlushing());
        m_repo.reset();
        m_outbox.reset();
        m_db.reset();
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
        QCOMPARE(pgText(*m_pg,
                        "SELECT concat_ws(' ', status, total_cost, items_count, employee_id, employee_name, "
                        "warehouse_id) FROM write_offs WHERE company_id = $1",
                        {company()}),
                 QString("completed 450 2 owner-%1 Владелец %2").arg(company(), id("w")));
        QCOMPARE(pgText(*m_pg, "SELECT id FROM write_offs WHERE company_id = $1", {company()}), writeOffId);
        QCOMPARE(pgColumn(*m_pg, "SELECT id FROM write_off_items WHERE write_off_id = $1 ORDER BY id",
                          {writeOffId}),
                 localColumn("SELECT id FROM write_off_items ORDER BY id"));
        QCOMPARE(pgColumn(*m_pg,
                          "SELECT concat_ws(' ', product_name, quantity, cost_price, reason) "
                          "FROM write_off_items WHERE write_off_id = $1 ORDER BY product_name",
                          {writeOffId}),
                 (QStringList{"Хлеб 5 0 spoilage", "Чай 5 90 damage"}));
        QCOMPARE(pgColumn(*m_pg, "SELECT concat_ws(' ', name, quantity) FROM products WHERE company_id = $1 "
                                 "ORDER BY name",
                          {company()}),
                 (QStringList{"Хлеб -2", "Чай 5"}));
    }
};

QTEST_MAIN(TestWriteOffBackend)
#include "tst_write_off_backend.moc"
