// The write helpers and the queue against velkaro-backend and its PostgreSQL: cleaned rows are
// accepted, queued postings arrive whole and in order, rows the backend refuses are kept aside
// without holding back the rest, the start-up check reads the backend's schema version, and a row
// change reported for realtime names the columns its table has at that moment.

#include "backend_client/await_task.h"
#include "support/backend_env.h"
#include "data/backend/supabase.h"
#include "data/local_schema.h"
#include "data/power_sync_db.h"
#include "data/sync/schema_check.h"
#include "data/sync/supabase_sync.h"
#include "data/sync/sync_outbox.h"
#include "src/pg.h"

#include <libpq-fe.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <memory>

using namespace velkaro;
using velkaro::backend::PgConnection;
using velkaro::backend::SqlParams;

// Drives the write helpers and the queue against a live backend and checks the outcome in
// PostgreSQL. Writes go from SyncOutbox, or straight from SupabaseSync::push, through the client's
// session to the backend, and m_pg then reads the tables past that session. One client, one queue
// file and one outbox serve the whole run, so the queue grows from test to test and the order of
// the functions matters: the first queue test counts exactly its own 250 rows. Ids carry a suffix
// of the run, so rows of earlier runs do not disturb the checks. The session token and the
// outbox's company are switched together and put back for the next test.
class TestSyncBackend : public QObject {
    Q_OBJECT

    test::BackendEnv m_env;
    // Seeds and reads the tables directly, so a check does not rest on the client code under test.
    std::unique_ptr<PgConnection> m_pg;
    // Twelve hex digits of a fresh UUID, made once in initTestCase(); id() appends them, and the
    // count queries search for them.
    QString m_run;
    // Declared before m_db and so destroyed after it: the database is closed by the time its
    // directory is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<PowerSyncDb> m_db;
    // m_sync is built on a raw pointer to this client, and m_outbox on raw pointers to m_db and
    // m_sync. Members are destroyed in reverse order, so keep each holder declared after what it
    // points to.
    std::unique_ptr<SupabaseClient> m_client;
    std::unique_ptr<SupabaseSync> m_sync;
    std::unique_ptr<SyncOutbox> m_outbox;

    // With a run of 0123456789ab, "w1" becomes "w1-0123456789ab".
    QString id(const QString& name) const { return name + QLatin1Char('-') + m_run; }
    QString companyA() const { return id(QStringLiteral("cA")); }
    QString companyB() const { return id(QStringLiteral("cB")); }

    // Gives the first column of each result row as text, with a null shown as "<null>" so that it
    // differs from an empty string. A failed query is only logged here; the verdict is left to the
    // caller's comparison.
    QStringList sqlColumn(const QByteArray& select, const QStringList& values) {
        SqlParams params;
        for (const QString& v : values) params << v.toUtf8();
        auto r = m_pg->exec(select, params);
        if (!r.ok()) qWarning() << r.message();
        QStringList out;
        for (int i = 0; i < r.rows(); ++i) out << (r.isNull(i, 0) ? QStringLiteral("<null>") : r.text(i, 0));
        return out;
    }
    // Includes rows already sent, which stay in the table with synced_at set, so positions and
    // sizes cover what earlier tests queued too.
    Rows queue() {
        return testing::await(m_db->getAll(QStringLiteral("SELECT * FROM sync_outbox ORDER BY seq")));
    }
    // A row set aside counts as well, because its synced_at stays null: waiting for 0 works only
    // while nothing in the queue has been refused.
    int pendingCount() {
        const Row row = testing::await(
            m_db->get(QStringLiteral("SELECT count(*) AS n FROM sync_outbox WHERE synced_at IS NULL")));
        return row.value(QStringLiteral("n")).toInt();
    }
    // An enqueue posts its flush to the event loop, so the short wait lets that flush begin;
    // without it isFlushing() could be false merely because nothing has started. A timeout in
    // QTRY_VERIFY marks the test failed but returns from this helper only, and the caller runs on.
    void settle() {
        QTest::qWait(1);
        QTRY_VERIFY(!m_outbox->isFlushing());
    }

private slots:
    // The companies go in before their credentials and before the session tokens made for company
    // A. If a check fails here, Qt Test runs none of the test functions, so they may rely on the
    // members being set.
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
            "$1, '-'), ($2, $2, '-')",
            {companyA().toUtf8(), companyB().toUtf8()});
        QVERIFY2(owner.ok(), qPrintable(owner.message()));

        // The queue table has to exist before the outbox is used.
        m_db = testing::await(PowerSyncDb::open(m_dir.filePath(QStringLiteral("velkaro.db"))));
        testing::await(m_db->execute(QString::fromLatin1(kSyncOutboxDdl)));
        m_client = std::make_unique<SupabaseClient>(QUrl(m_env.url), QString::fromUtf8(m_env.key));
        // The owner's session: warehouse writes need the right to change the structure.
        m_client->setSessionToken(QString::fromUtf8(m_env.tokenFor(companyA(), "owner-" + companyA())));
        m_sync = std::make_unique<SupabaseSync>(m_client.get());
        m_outbox = std::make_unique<SyncOutbox>(m_db.get(), m_sync.get());
    }
    // The outbox goes first because it was given a raw pointer to the database. Resetting an empty
    // pointer does nothing, so this also holds after a setup that stopped early.
    void cleanupTestCase() {
        m_outbox.reset();
        m_db.reset();
    }

    // Calls push() without the queue, so a wrong column or flag shows up as the result of that
    // very call.
    void cleanedRowsAreAccepted() {
        // Sends a batch of a single row and keeps only the kind of the result.
        const auto pushed = [this](const QString& table, const QString& operation, const QVariantMap& row) {
            return testing::await(m_sync->push(table, operation, {row})).kind;
        };
        // The backend has no warehouses.is_active and no products.unit; local flags are 1/0.
        QCOMPARE(pushed("warehouses", "upsert",
                        {{"id", id("w1")}, {"organization_id", companyA()}, {"name", "Склад"}, {"is_active", 1}}),
                 PushResult::Kind::Done);
        // The product names warehouse w1, so the warehouse has to be accepted first.
        QCOMPARE(pushed("products", "upsert",
                        {{"id", id("p1")},
                         {"company_id", companyA()},
                         {"warehouse_id", id("w1")},
                         {"name", "Чай"},
                         {"unit", "шт"},
                         {"is_public", 1},
                         {"quantity", 3}}),
                 PushResult::Kind::Done);
        // An update carries just the id and the changed columns: quantity goes from 3 to 7 and the
        // flag from 1 to 0.
        QCOMPARE(pushed("products", "update", {{"id", id("p1")}, {"quantity", 7}, {"is_public", 0}}),
                 PushResult::Kind::Done);
        QCOMPARE(sqlColumn("SELECT name FROM warehouses WHERE id=$1", {id("w1")}), QStringList{"Склад"});
        // Joins both columns into one text, in which PostgreSQL writes a boolean as a word: 7 and
        // false give "7 false", so the local 0 arrived as a real boolean.
        QCOMPARE(sqlColumn("SELECT quantity || ' ' || is_public FROM products WHERE id=$1", {id("p1")}),
                 QStringList{"7 false"});
        QCOMPARE(pushed("products", "delete", {{"id", id("p1")}}), PushResult::Kind::Done);
        // Done alone would not prove a delete, so the table itself is asked.
        QVERIFY(sqlColumn("SELECT id FROM products WHERE id=$1", {id("p1")}).isEmpty());
    }

    // No flush is called here: the flush that the enqueues ask for has to carry the whole
    // transaction by itself.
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
        // Allows 20 seconds in place of Qt's default of 5, since 250 rows travel to a real server.
        QTRY_COMPARE_WITH_TIMEOUT(pendingCount(), 0, 20000);
        // Sent rows stay in the queue, and 50 sales with 4 lines each make 50 * (1 + 4) = 250.
        // This needs a queue that was empty before, so tests that enqueue belong after this one.
        QCOMPARE(queue().size(), 250);
        QCOMPARE(sqlColumn("SELECT count(*) FROM sales WHERE id LIKE $1", {"%-" + m_run}), QStringList{"50"});
        // A line's id is its sale's id with "-i" and a number, as in s0-<run>-i3, so the run
        // stands in the middle and the pattern needs a wildcard on both sides.
        QCOMPARE(sqlColumn("SELECT count(*) FROM sale_items WHERE id LIKE $1", {"%-" + m_run + "-i%"}),
                 QStringList{"200"});
    }

    // The outbox has not been told a company yet, so B's row is really sent and the refusal comes
    // from the backend, as the HTTP 403 in last_error shows.
    void anotherCompanysRowIsSetAsideUntilItsSession() {
        // Left on this PC by company B's session; company A is signed in now.
        testing::await(
            m_outbox->enqueue("products", "upsert", {{"id", id("pB")}, {"company_id", companyB()}}));
        testing::await(
            m_outbox->enqueue("products", "upsert", {{"id", id("pA")}, {"company_id", companyA()}}));
        settle();
        testing::await(m_outbox->flush());
        const Rows rows = queue();
        // The two rows were queued last, pB and then pA, behind the rows of the previous test; pB
        // is therefore the last but one.
        const Row& refused = rows[rows.size() - 2];
        QCOMPARE(refused["id"].toString(), "products:" + id("pB") + ":upsert");
        QVERIFY(refused["synced_at"].isNull());
        QVERIFY(!refused["rejected_at"].isNull());
        QVERIFY2(refused["last_error"].toString().contains("HTTP 403"),
                 qPrintable(refused["last_error"].toString()));
        // pA came after the refused row and still went out, so a refusal does not block the queue.
        QVERIFY(!rows.constLast()["synced_at"].isNull());
        QCOMPARE(sqlColumn("SELECT id FROM products WHERE id IN ($1, $2)", {id("pA"), id("pB")}),
                 QStringList{id("pA")});
        QCOMPARE(testing::await(m_outbox->rejectedCount()), 1);

        // Company B signs in on this PC again: its row goes through.
        m_client->setSessionToken(QString::fromUtf8(m_env.tokenFor(companyB(), "owner-" + companyB())));
        // The token is what the backend judges a request by, and the company is what the queue
        // goes by when it decides which rows belong to the session. Changing one without the other
        // would leave them in disagreement.
        m_outbox->setCompany(companyB());
        // The result is the number of rows still refused after the retry, so 0 means that pB was
        // accepted.
        QCOMPARE(testing::await(m_outbox->retryRejected()), 0);
        QCOMPARE(sqlColumn("SELECT company_id FROM products WHERE id = $1", {id("pB")}),
                 QStringList{companyB()});
        // The next test posts sales of company A and needs its session back.
        m_client->setSessionToken(QString::fromUtf8(m_env.tokenFor(companyA(), "owner-" + companyA())));
        m_outbox->setCompany(companyA());
    }

    // Installs a trigger that refuses a single sale, queues rows before and after it in one
    // transaction, and compares what reached the tables with what the queue kept.
    void refusedRowsAreKeptAndTheNextArrive() {
        // The backend refuses one sale itself (422); the rest of the queue must not wait behind it.
        const QByteArray setup[] = {
            "CREATE OR REPLACE FUNCTION public.test_refuse_sale() RETURNS trigger LANGUAGE plpgsql AS $$ "
            "BEGIN IF NEW.payment_method = 'refuse-me' THEN RAISE SQLSTATE 'PT422' USING MESSAGE = "
            "'refused'; "
            "END IF; RETURN NEW; END $$",
            "DROP TRIGGER IF EXISTS test_refuse_sale ON public.sales",
            "CREATE TRIGGER test_refuse_sale BEFORE INSERT OR UPDATE ON public.sales "
            "FOR EACH ROW EXECUTE FUNCTION public.test_refuse_sale()"};
        // The statements can be repeated: the function is replaced and a trigger left by an
        // interrupted run is dropped before it is created again.
        for (const QByteArray& statement : setup) {
            const auto r = m_pg->exec(statement);
            QVERIFY2(r.ok(), qPrintable(r.message()));
        }
        SyncOutbox* outbox = m_outbox.get();
        const QString company = companyA();
        const QStringList sales{id("r1"), id("r2"), id("r3")};
        const auto post = [outbox, company, sales](Transaction& tx) {
            for (const QString& sale : sales)
                outbox->enqueueIn(tx, "sales", "upsert",
                                  {{"id", sale},
                                   {"company_id", company},
                                   {"payment_method", sale.startsWith("r2") ? "refuse-me" : "cash"}});
            // This line belongs to r3, the sale queued right after the refused r2, so its arrival
            // shows that both a later header and its line got through.
            outbox->enqueueIn(tx, "sale_items", "upsert",
                              {{"id", sales[2] + "-i"}, {"sale_id", sales[2]}, {"quantity", 1}});
            // An update the backend has no row for is not done either.
            outbox->enqueueIn(tx, "products", "update", {{"id", "missing-" + sales[0]}, {"quantity", 1}});
        };
        testing::await(m_db->writeTransaction(post));
        settle();
        testing::await(m_outbox->flush());
        // Dropped before the checks, because a failing check returns at once and would leave the
        // trigger on the shared sales table.
        m_pg->exec("DROP TRIGGER IF EXISTS test_refuse_sale ON public.sales");

        QCOMPARE(sqlColumn("SELECT id FROM sales WHERE id IN ($1, $2, $3) ORDER BY id", sales),
                 (QStringList{sales[0], sales[2]}));
        QCOMPARE(sqlColumn("SELECT id FROM sale_items WHERE sale_id = $1", {sales[2]}),
                 QStringList{sales[2] + "-i"});
        const Rows rows = queue();
        QStringList rejected;
        // Walks the whole queue, including rows of earlier tests. Exactly two refusals are
        // expected, which holds because the previous test got its own refused row accepted.
        for (const Row& row : rows)
            if (!row["rejected_at"].isNull()) {
                QVERIFY(row["synced_at"].isNull());
                rejected << row["id"].toString() + " " + row["last_error"].toString();
            }
        QCOMPARE(rejected.size(), 2);
        // The queue is read by seq, so the sale comes before the product update. Each entry is the
        // row's key, a space and its last_error.
        QVERIFY2(
            rejected[0].startsWith("sales:" + sales[1] + ":upsert rejected: refused (code PT422, HTTP 422)"),
            qPrintable(rejected[0]));
        QVERIFY2(rejected[1].endsWith("update rejected: the update matched no row"), qPrintable(rejected[1]));
    }

    // The realtime trigger keeps a table's columns for the rest of a transaction. A change of the table
    // within that same transaction (a migration adds a column, then writes rows) is reported with the
    // columns the table has by then.
    void realtimeChangesNameTheColumnsAfterATableChange() {
        // The name is not quoted in the SQL below, so PostgreSQL folds it to lower case; it must
        // be lower case already to equal the name that is reported.
        const QString table = QStringLiteral("realtime_probe_") + m_run.toLower();
        // A connection of its own listens, as the server does.
        PGconn* listener = PQconnectdb(m_env.pgUri.constData());
        // libpq wants PQfinish even after a failed connect, so the guard is set before the status
        // is checked.
        const auto finish = qScopeGuard([listener] { PQfinish(listener); });
        QVERIFY2(PQstatus(listener) == CONNECTION_OK, PQerrorMessage(listener));
        // A session gets only notifications committed after its LISTEN, so this must precede the
        // inserts.
        PQclear(PQexec(listener, "LISTEN velkaro_realtime"));
        QList<QJsonObject> changes;
        // Collects what has arrived so far and returns the running total, which lets QTRY_COMPARE
        // call it again until both changes are there. Changes of other tables are dropped, and
        // each notification is freed after its text has been copied.
        const auto received = [&] {
            PQconsumeInput(listener);
            while (PGnotify* n = PQnotifies(listener)) {
                const QJsonObject change = QJsonDocument::fromJson(QByteArray(n->extra)).object();
                if (change.value(QStringLiteral("table")).toString() == table) changes.append(change);
                PQfreemem(n);
            }
            return changes.size();
        };
        const QByteArray name = table.toUtf8();
        // PostgreSQL delivers notifications at COMMIT, in the order they were raised, so both
        // inserts are reported together although the column was added between them. The test
        // attaches no trigger itself and relies on the backend reporting a newly created table.
        for (const QByteArray& sql :
             {QByteArray("BEGIN"), "CREATE TABLE public." + name + " (id text PRIMARY KEY)",
              "INSERT INTO public." + name + " (id) VALUES ('a')", "ALTER TABLE public." + name + " ADD COLUMN extra text",
              "INSERT INTO public." + name + " (id, extra) VALUES ('b', 'x')", QByteArray("COMMIT")}) {
            const auto r = m_pg->exec(sql);
            QVERIFY2(r.ok(), qPrintable(r.message()));
        }
        QTRY_COMPARE(received(), 2);
        const auto columns = [](const QJsonObject& change) {
            QStringList out;
            for (const QJsonValue c : change.value(QStringLiteral("columns")).toArray())
                out << c.toObject().value(QStringLiteral("name")).toString();
            return out;
        };
        // The first insert ran before ALTER TABLE and must be reported with the single column of
        // that moment.
        QCOMPARE(columns(changes.at(0)), QStringList{"id"});
        QCOMPARE(columns(changes.at(1)), (QStringList{"id", "extra"}));
        // The new column has to appear in the row's data too, not just in the list of names.
        QCOMPARE(changes.at(1).value(QStringLiteral("record")).toObject().value(QStringLiteral("extra")).toString(),
                 QStringLiteral("x"));
        QVERIFY(m_pg->exec("DROP TABLE public." + name).ok());
    }

    // The "older" case raises the version asked for by 5 instead of using an old server, so both
    // cases run against the same backend, whose version has to equal kRequiredSchemaVersion.
    void olderBackendSchemaIsReported_data() {
        QTest::addColumn<int>("required");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");
        QTest::newRow("current") << kRequiredSchemaVersion << int(SchemaCheck::Outcome::Current) << QString();
        QTest::newRow("older")
            << kRequiredSchemaVersion + 5 << int(SchemaCheck::Outcome::Outdated)
            << QStringLiteral(
                   "Сервер не обновлён: нужна версия схемы %1, на сервере %2. Обновите схему сервера.")
                   .arg(kRequiredSchemaVersion + 5)
                   .arg(kRequiredSchemaVersion);
    }
    // Uses a client of its own without a session token, so the version must be readable before
    // anyone signs in.
    void olderBackendSchemaIsReported() {
        QFETCH(int, required);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        SupabaseClient anonymous(QUrl(m_env.url), QString::fromUtf8(m_env.key));  // before sign-in
        const SchemaCheck check = testing::await(checkBackendSchema(anonymous, required));
        QCOMPARE(int(check.outcome), outcome);
        // The server's version is reported in both cases, also when it is too low.
        QCOMPARE(check.serverVersion, kRequiredSchemaVersion);
        QCOMPARE(check.message, message);
    }
};

// Runs under a QCoreApplication: no display is needed, but there is an event loop for the network
// and the awaited tasks.
QTEST_GUILESS_MAIN(TestSyncBackend)
#include "tst_sync_backend.moc"
