#pragma once
// A company of one test run on velkaro-backend, and devices working for it: each device has its own
// local database and write queue and is signed in as the company's owner.
//
//   test::BackendCompany m_co;  test::BackendDevice m_device;
//   VELKARO_REQUIRE_BACKEND();
//   m_co.create("Сеть");
//   m_co.addWarehouse(m_co.id("w"), "Склад");
//   m_device.open(m_co, m_dir.filePath("a.db"));
//   if (QTest::currentTestFailed()) return;
//
// The helpers check with QVERIFY, which returns from the helper only: a caller that goes on after one
// asks QTest::currentTestFailed().

#include "backend_client/await_task.h"
#include "data/backend/supabase.h"
#include "data/local_schema.h"
#include "data/power_sync_db.h"
#include "data/sync/supabase_sync.h"
#include "data/sync/sync_outbox.h"
#include "support/backend_env.h"
#include "support/backend_session.h"
#include "support/pg_rows.h"

#include <QTest>
#include <QUuid>

#include <memory>

namespace velkaro::test {

struct BackendCompany {
    BackendEnv env;
    std::unique_ptr<backend::PgConnection> pg;
    // Ids of this run: runs against one backend never meet.
    QString run = QUuid::createUuid().toString(QUuid::Id128).left(12);

    QString id(const QString& name) const { return name + QLatin1Char('-') + run; }
    QString company() const { return id("co"); }
    QString owner() const { return "owner-" + company(); }

    QString warehouse() const { return id("w"); }

    // Connects to the backend's database; false, with PostgreSQL's word in `error`, when it cannot.
    [[nodiscard]] bool connect(QString* error) {
        env = BackendEnv::fromEnvironment();
        pg = std::make_unique<backend::PgConnection>(env.pgUri);
        return pg->connect(error);
    }
    // Connects to the backend's database and makes the company with its owner's login.
    void create(const QString& title) {
        QString error;
        QVERIFY2(connect(&error), qPrintable(error));
        QVERIFY(pgExec(*pg, "INSERT INTO companies (id, title) VALUES ($1, $2)", {company(), title}));
        QVERIFY(pgExec(*pg,
                       "INSERT INTO velkaro_private.owner_credentials (company_id, login, password_hash) "
                       "VALUES ($1, $1, '-')",
                       {company()}));
    }
    // Connects and makes the company "Тест" alone: its people sign in as employees (signedIn).
    void createForEmployees() {
        QString error;
        QVERIFY2(connect(&error), qPrintable(error));
        sql("INSERT INTO companies (id, title, name) VALUES ($1, 'Тест', 'Тест')", {company()});
    }
    void addWarehouse(const QString& warehouseId, const QString& name) {
        sql("INSERT INTO warehouses (id, organization_id, name) VALUES ($1, $2, $3)",
            {warehouseId, company(), name});
    }

    // A client of the backend signed in as `employee` of the company, made an active employee first.
    std::unique_ptr<SupabaseClient> signedIn(const QString& employee) const {
        auto client = std::make_unique<SupabaseClient>(QUrl(env.url), QString::fromUtf8(env.key));
        client->setSessionToken(QString::fromUtf8(sessionToken(env, company(), employee)));
        return client;
    }

    // A statement on the backend's database; the test fails when PostgreSQL refuses it.
    void sql(const QByteArray& text, const QStringList& params = {}) { QVERIFY(pgExec(*pg, text, params)); }
    // The first value a query reads, as text.
    QString text(const QByteArray& query, const QStringList& params = {}) {
        return pgText(*pg, query, params);
    }
};

// Members in the order they are made; they are let go of in the reverse one.
struct BackendDevice {
    std::unique_ptr<PowerSyncDb> db;
    std::unique_ptr<SupabaseClient> client;
    std::unique_ptr<SupabaseSync> sync;
    std::unique_ptr<SyncOutbox> outbox;

    // `url`: where this device reaches the backend; empty, the company's backend.
    void open(const BackendCompany& co, const QString& file, const QString& url = {}) {
        db = testing::await(PowerSyncDb::open(file));
        testing::await(db->execute(QString::fromLatin1(kSyncOutboxDdl)));
        client = std::make_unique<SupabaseClient>(QUrl(url.isEmpty() ? co.env.url : url), QString::fromUtf8(co.env.key));
        client->setSessionToken(QString::fromUtf8(co.env.tokenFor(co.company(), co.owner())));
        sync = std::make_unique<SupabaseSync>(client.get());
        outbox = std::make_unique<SyncOutbox>(db.get(), sync.get());
        outbox->setCompany(co.company());
    }
    // Waits for a push under way, then lets go of the queue and the database (a repository on them
    // goes first).
    void close() {
        if (outbox) QTRY_VERIFY(!outbox->isFlushing());
        outbox.reset();
        db.reset();
    }

    void exec(const QString& sql, const QVariantList& params = {}) { testing::await(db->execute(sql, params)); }
    Row row(const QString& sql, const QVariantList& params = {}) { return testing::await(db->get(sql, params)); }
    int pending() {
        return testing::await(db->get("SELECT count(*) AS n FROM sync_outbox WHERE synced_at IS NULL"))
            .value("n")
            .toInt();
    }
    QString errors() {
        QStringList out;
        for (const Row& r :
             testing::await(db->getAll("SELECT id, last_error FROM sync_outbox WHERE last_error IS NOT NULL")))
            out << r.value("id").toString() + ": " + r.value("last_error").toString();
        return out.join('\n');
    }
    // Pushes the queue; every entry must have reached the backend.
    void flush() {
        testing::await(outbox->flush());
        QTRY_VERIFY(!outbox->isFlushing());
        QVERIFY2(pending() == 0, qPrintable(errors()));
    }
};

}  // namespace velkaro::test
