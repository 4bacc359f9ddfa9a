// The write helpers and the queue against velkaro-backend and its PostgreSQL: cleaned rows are
// accepted, queued postings arrive whole and in order, and another company's rows stay out of reach.

#include "../backend_client/await_task.h"
#include "backend_env.h"
#include "data/backend/supabase.h"
#include "data/local_schema.h"
#include "data/power_sync_db.h"
#include "data/sync/supabase_sync.h"
#include "data/sync/sync_outbox.h"
#include "src/pg.h"

#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <memory>

using namespace velkaro;
using velkaro::backend::PgConnection;
using velkaro::backend::SqlParams;

class TestSyncBackend : public QObject {
    Q_OBJECT

    test::BackendEnv m_env;
    std::unique_ptr<PgConnection> m_pg;
    QString m_run;
    QTemporaryDir m_dir;
    std::unique_ptr<PowerSyncDb> m_db;
    std::unique_ptr<SupabaseClient> m_client;
    std::unique_ptr<SupabaseSync> m_sync;
    std::unique_ptr<SyncOutbox> m_outbox;

    QString id(const QString& name) const { return name + QLatin1Char('-') + m_run; }
    QString companyA() const { return id(QStringLiteral("cA")); }
    QString companyB() const { return id(QStringLiteral("cB")); }

    QStringList sqlColumn(const QByteArray& select, const QStringList& values) {
        SqlParams params;
        for (const QString& v : values) params << v.toUtf8();
        auto r = m_pg->exec(select, params);
        if (!r.ok()) qWarning() << r.message();
        QStringList out;
        for (int i = 0; i < r.rows(); ++i) out << (r.isNull(i, 0) ? QStringLiteral("<null>") : r.text(i, 0));
        return out;
    }
    Rows queue() {
        return testing::await(m_db->getAll(QStringLiteral("SELECT * FROM sync_outbox ORDER BY seq")));
    }
    int pendingCount() {
        const Row row = testing::await(
            m_db->get(QStringLiteral("SELECT count(*) AS n FROM sync_outbox WHERE synced_at IS NULL")));
        return row.value(QStringLiteral("n")).toInt();
    }
    void settle() {
        QTest::qWait(1);
        QTRY_VERIFY(!m_outbox->isFlushing());
    }

private slots:
    void initTestCase() {
        VELKARO_REQUIRE_BACKEND();
        m_env = test::BackendEnv::fromEnvironment();
        m_run = QUuid::createUuid().toString(QUuid::Id128).left(12);
        m_pg = std::make_unique<PgConnection>(m_env.pgUri);
        QString error;
        QVERIFY2(m_pg->connect(&error), qPrintable(error));
        const auto r = m_pg->exec("INSERT INTO companies (id, title) VALUES ($1, 'A'), ($2, 'B')",
                                  {companyA().toUtf8(), companyB().toUtf8()});
        QVERIFY2(r.ok(), qPrintable(r.message()));
        // An owner's session lasts while the company has its owner credential.
        const auto owner = m_pg->exec(
            "INSERT INTO velkaro_private.owner_credentials (company_id, login, password_hash) VALUES ($1, "
            "$1, '-')",
            {companyA().toUtf8()});
        QVERIFY2(owner.ok(), qPrintable(owner.message()));

        m_db = testing::await(PowerSyncDb::open(m_dir.filePath(QStringLiteral("velkaro.db"))));
        testing::await(m_db->execute(QString::fromLatin1(kSyncOutboxDdl)));
        m_client = std::make_unique<SupabaseClient>(QUrl(m_env.url), QString::fromUtf8(m_env.key));
        // The owner's session: warehouse writes need the right to change the structure.
        m_client->setSessionToken(QString::fromUtf8(m_env.tokenFor(companyA(), "owner-" + companyA())));
        m_sync = std::make_unique<SupabaseSync>(m_client.get());
        m_outbox = std::make_unique<SyncOutbox>(m_db.get(), m_sync.get());
    }
    void cleanupTestCase() {
        m_outbox.reset();
        m_db.reset();
    }

    void cleanedRowsAreAccepted() {
        // The backend has no warehouses.is_active and no products.unit; local flags are 1/0.
        testing::await(m_sync->upsert(
            "warehouses",
            {{"id", id("w1")}, {"organization_id", companyA()}, {"name", "Склад"}, {"is_active", 1}}));
        testing::await(m_sync->upsert("products", {{"id", id("p1")},
                                                   {"company_id", companyA()},
                                                   {"warehouse_id", id("w1")},
                                                   {"name", "Чай"},
                                                   {"unit", "шт"},
                                                   {"is_public", 1},
                                                   {"quantity", 3}}));
        testing::await(
            m_sync->update("products", id("p1"), {{"id", "other"}, {"quantity", 7}, {"is_public", 0}}));
        QCOMPARE(sqlColumn("SELECT name FROM warehouses WHERE id=$1", {id("w1")}), QStringList{"Склад"});
        QCOMPARE(sqlColumn("SELECT quantity || ' ' || is_public FROM products WHERE id=$1", {id("p1")}),
                 QStringList{"7 false"});
        testing::await(m_sync->remove("products", id("p1")));
        QVERIFY(sqlColumn("SELECT id FROM products WHERE id=$1", {id("p1")}).isEmpty());
    }

    void queuedPostingsArriveWholeAndInOrder() {
        // 50 sales of 4 lines each: every line needs its sale to be there first.
        SyncOutbox* outbox = m_outbox.get();
        const QString run = m_run;
        const QString company = companyA();
        testing::await(m_db->writeTransaction([outbox, run, company](Transaction& tx) {
            for (int s = 0; s < 50; ++s) {
                const QString sale = QStringLiteral("s%1-%2").arg(s).arg(run);
                outbox->enqueueIn(tx, "sales", "upsert",
                                  {{"id", sale}, {"company_id", company}, {"total_amount", 10 * s}});
                for (int i = 0; i < 4; ++i)
                    outbox->enqueueIn(tx, "sale_items", "upsert",
                                      {{"id", QStringLiteral("%1-i%2").arg(sale).arg(i)},
                                       {"sale_id", sale},
                                       {"quantity", i + 1}});
            }
        }));
        QTRY_COMPARE_WITH_TIMEOUT(pendingCount(), 0, 20000);
        QCOMPARE(queue().size(), 250);
        QCOMPARE(sqlColumn("SELECT count(*) FROM sales WHERE id LIKE $1", {"%-" + m_run}), QStringList{"50"});
        QCOMPARE(sqlColumn("SELECT count(*) FROM sale_items WHERE id LIKE $1", {"%-" + m_run + "-i%"}),
                 QStringList{"200"});
    }

    void anotherCompanysRowStaysPending() {
        testing::await(
            m_outbox->enqueue("products", "upsert", {{"id", id("pB")}, {"company_id", companyB()}}));
        testing::await(
            m_outbox->enqueue("products", "upsert", {{"id", id("pA")}, {"company_id", companyA()}}));
        settle();
        testing::await(m_outbox->flush());
        const Rows rows = queue();
        const Row& refused = rows[rows.size() - 2];
        QCOMPARE(refused["id"].toString(), "products:" + id("pB") + ":upsert");
        QVERIFY(refused["synced_at"].isNull());
        QVERIFY(refused["attempts"].toInt() >= 2);
        QCOMPARE(refused["last_error"].toString(), QStringLiteral("upload failed"));
        QVERIFY(rows.constLast()["synced_at"].isNull());  // held back behind it
        QVERIFY(sqlColumn("SELECT id FROM products WHERE id IN ($1, $2)", {id("pA"), id("pB")}).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSyncBackend)
#include "tst_sync_backend.moc"
