// The expense book against velkaro-backend over a real SQLite file: an expense and its queue row are
// written together and arrive (also when made offline), removal is soft on both sides, and the list
// joins the backend's rows with the ones still waiting in the queue, falling back to the local copy.
// Every test works in a company of its own.

#include "support/backend_env.h"
#include "support/backend_session.h"
#include "support/pg_rows.h"
#include "expense_test_support.h"
#include "src/pg.h"

#include <QUuid>

using namespace velkaro;
using expense_test::Device;
using expense_test::run;
using velkaro::backend::PgConnection;

class TestEmployeeExpensesBackend : public QObject {
    Q_OBJECT

    test::BackendEnv m_env;
    std::unique_ptr<PgConnection> m_pg;

    static QString fresh() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }
    void sql(const QByteArray& text, const QStringList& params = {}) { QVERIFY(test::pgExec(*m_pg, text, params)); }
    QString pgText(const QByteArray& text, const QStringList& params = {}) { return test::pgText(*m_pg, text, params); }

    struct Company {
        QString id;
        QString employee;
        std::unique_ptr<SupabaseClient> client;
    };
    Company newCompany() {
        Company c{fresh(), fresh(), nullptr};
        sql("INSERT INTO companies (id, title, name) VALUES ($1, 'Тест', 'Тест')", {c.id});
        c.client = std::make_unique<SupabaseClient>(QUrl(m_env.url), QString::fromUtf8(m_env.key));
        c.client->setSessionToken(QString::fromUtf8(test::sessionToken(m_env, c.id, fresh())));
        return c;
    }
    // A backend expense of the company's employee, `minutesAgo` before now.
    QString addBackendExpense(const Company& c, double amount, int minutesAgo, const QString& status = "active") {
        const QString id = fresh();
        const QString created =
            QDateTime::currentDateTime().addSecs(-60 * minutesAgo).toString("yyyy-MM-ddTHH:mm:ss.zzz");
        sql("INSERT INTO employee_expenses (id, company_id, employee_id, employee_name, amount, created_by, status, "
            "created_at) VALUES ($1, $2, $3, 'Айбек', $4::double precision, 'Админ', NULLIF($5, ''), $6)",
            {id, c.id, c.employee, QString::number(amount), status, created});
        return id;
    }
    static QStringList ids(const QList<QVariantMap>& rows) {
        QStringList out;
        for (const QVariantMap& r : rows) out << r.value("id").toString();
        return out;
    }

private slots:
    void initTestCase() {
        VELKARO_REQUIRE_BACKEND();
        m_env = test::BackendEnv::fromEnvironment();
        m_pg = std::make_unique<PgConnection>(m_env.pgUri);
        QString error;
        QVERIFY2(m_pg->connect(&error), qPrintable(error));
    }

    // The local row and its queue row are written together and the row arrives once the backend
    // answers, whether the device was online or not when it was made.
    void addArrives_data() {
        QTest::addColumn<bool>("offline");
        QTest::newRow("online") << false;
        QTest::newRow("offline") << true;
    }
    void addArrives() {
        QFETCH(bool, offline);
        const Company co = newCompany();
        Device d(co.id, co.client.get());
        d.offline = offline;
        run(d.repository->addExpense(co.id, co.employee, "Айбек", 1.5, "обед", "Админ"));
        const Rows local = d.rows("SELECT * FROM employee_expenses");
        QCOMPARE(local.size(), 1);
        const Row row = local.first();
        const QString id = row.value("id").toString();
        QCOMPARE(row.value("amount").toDouble(), 1.5);
        QCOMPARE(row.value("status").toString(), "active");
        QVERIFY(row.value("warehouse_id").isNull());
        QCOMPARE(row.value("created_by").toString(), "Админ");
        QVERIFY(!row.value("created_at").toString().contains('Z'));
        QCOMPARE(d.value("SELECT count(*) FROM sync_outbox WHERE table_name = 'employee_expenses' AND "
                         "json_extract(payload, '$.id') = ?",
                         {id})
                     .toInt(),
                 1);
        d.settle();
        QCOMPARE(pgText("SELECT count(*) FROM employee_expenses WHERE id = $1", {id}), offline ? "0" : "1");
        d.offline = false;
        run(d.outbox->flush());
        QCOMPARE(d.pending(), 0);
        QCOMPARE(pgText("SELECT company_id || '|' || employee_id || '|' || employee_name || '|' || amount || '|' || "
                        "comment || '|' || status || '|' || coalesce(warehouse_id, 'null') FROM employee_expenses "
                        "WHERE id = $1",
                        {id}),
                 co.id + "|" + co.employee + "|Айбек|1.5|обед|active|null");
    }

    // A local write that fails leaves no queue row behind, and an amount that is not above zero is
    // refused before anything is written.
    void failedWriteQueuesNothing() {
        const Company co = newCompany();
        Device d(co.id);
        EmployeeRepository fixedIds(&d.client, [] { return QString("same-id"); }, d.db.get(), d.outbox.get());
        run(fixedIds.addExpense(co.id, co.employee, "Айбек", 10, std::nullopt, "Админ"));
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 run(fixedIds.addExpense(co.id, co.employee, "Айбек", 20, std::nullopt, "Админ")));
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 run(fixedIds.addExpense(co.id, co.employee, "Айбек", 0, std::nullopt, "Админ")));
        QCOMPARE(d.value("SELECT count(*) FROM employee_expenses").toInt(), 1);
        QCOMPARE(d.value("SELECT count(*) FROM sync_outbox").toInt(), 1);
    }

    // Removing marks the row on both sides and keeps it; a second removal marks it again.
    void deleteIsSoftOnBothSides() {
        const Company co = newCompany();
        Device d(co.id, co.client.get());
        d.offline = false;
        QDateTime clock(QDate(2026, 3, 5), QTime(9, 5));
        d.repository->setClock([&clock] { return clock; });
        run(d.repository->addExpense(co.id, co.employee, "Айбек", 300, std::nullopt, "Админ"));
        const QString id = d.value("SELECT id FROM employee_expenses").toString();
        d.settle();
        for (const QString who : {"Админ", "Бухгалтер"}) {
            clock = clock.addSecs(60);
            run(d.repository->deleteExpense(id, who));
            d.settle();
            QCOMPARE(d.value("SELECT status || '|' || deleted_by || '|' || deleted_at FROM employee_expenses WHERE id = ?",
                             {id})
                         .toString(),
                     "deleted|" + who + "|" + json::formatDateTime(clock));
            QCOMPARE(pgText("SELECT status || '|' || deleted_by FROM employee_expenses WHERE id = $1", {id}),
                     "deleted|" + who);
        }
        QCOMPARE(d.pending(), 0);
        QVERIFY(run(d.repository->getEmployeeExpenses(co.employee)).isEmpty());
    }

    // Online: the backend's rows (a null status left out), an expense still waiting to be added
    // shown, one waiting to be removed gone. Offline: the local copy with a null status kept.
    void listJoinsTheQueue() {
        const Company co = newCompany();
        const QString older = addBackendExpense(co, 100, 120);
        const QString removed = addBackendExpense(co, 200, 60);
        const QString nullStatus = addBackendExpense(co, 400, 30, "");
        Device d(co.id, co.client.get());
        d.offline = false;
        QCOMPARE(ids(run(d.repository->getEmployeeExpenses(co.employee))), (QStringList{removed, older}));
        QCOMPARE(d.value("SELECT amount FROM employee_expenses WHERE id = ?", {removed}).toDouble(), 200.0);

        d.offline = true;
        run(d.repository->addExpense(co.id, co.employee, "Айбек", 50, "такси", "Админ"));
        run(d.repository->deleteExpense(removed, "Админ"));
        d.settle();
        const QString added = d.value("SELECT id FROM employee_expenses WHERE amount = 50").toString();
        QCOMPARE(ids(run(d.repository->getEmployeeExpenses(co.employee))), (QStringList{added, older}));

        d.offline = false;
        const QList<QVariantMap> online = run(d.repository->getEmployeeExpenses(co.employee));
        QCOMPARE(ids(online), (QStringList{added, older}));
        QCOMPARE(online.first().value("comment").toString(), "такси");
        QCOMPARE(pgText("SELECT status FROM employee_expenses WHERE id = $1", {removed}), "active");

        // The pull copied the null-status row: the local fallback lists it.
        d.exec("INSERT INTO employee_expenses (id, company_id, employee_id, amount, created_at) VALUES (?, ?, ?, 400, ?)",
               {nullStatus, co.id, co.employee,
                pgText("SELECT created_at FROM employee_expenses WHERE id = $1", {nullStatus})});
        d.offline = true;
        QCOMPARE(ids(run(d.repository->getEmployeeExpenses(co.employee))), (QStringList{added, nullStatus, older}));

        d.offline = false;
        run(d.outbox->flush());
        QCOMPARE(d.pending(), 0);
        QCOMPARE(ids(run(d.repository->getEmployeeExpenses(co.employee))), (QStringList{added, older}));
    }

    void fiftyNewestOnBothPaths() {
        const Company co = newCompany();
        sql("INSERT INTO employee_expenses (id, company_id, employee_id, amount, status, created_at) "
            "SELECT gen_random_uuid()::text, $1, $2, n, 'active', "
            "to_char(timestamp '2026-01-01 00:00' + make_interval(mins => n), 'YYYY-MM-DD\"T\"HH24:MI:SS.MS') "
            "FROM generate_series(1, 55) AS n",
            {co.id, co.employee});
        Device d(co.id, co.client.get());
        d.offline = false;
        const QList<QVariantMap> online = run(d.repository->getEmployeeExpenses(co.employee));
        QCOMPARE(online.size(), 50);
        QCOMPARE(online.first().value("amount").toDouble(), 55.0);
        QCOMPARE(online.last().value("amount").toDouble(), 6.0);
        // Five more locally than the backend gave: the fallback still stops at fifty.
        for (int n = 1; n <= 5; ++n)
            d.exec("INSERT INTO employee_expenses (id, employee_id, amount, status, created_at) VALUES (?, ?, ?, 'active', ?)",
                   {fresh(), co.employee, n, QString("2025-12-0%1T00:00:00.000").arg(n)});
        d.offline = true;
        const QList<QVariantMap> local = run(d.repository->getEmployeeExpenses(co.employee));
        QCOMPARE(local.size(), 50);
        QCOMPARE(local.first().value("amount").toDouble(), 55.0);
    }

    // The book follows the local table: an expense added on this device reads it again, while its
    // own copy of the backend rows does not start another read.
    void providerFollowsLocalWrites() {
        const Company co = newCompany();
        addBackendExpense(co, 100, 10);
        Device d(co.id, co.client.get());
        d.offline = false;
        int requests = 0;
        SupabaseClient* online = co.client.get();
        d.client.setTransport([&requests, online](HttpRequest request) -> QCoro::Task<HttpResponse> {
            if (request.url.path().endsWith("/employee_expenses") && request.method == "GET") ++requests;
            HttpResponse response = co_await online->send(std::move(request));
            co_return response;
        });
        auto c = expense_test::scope(d, co.id);
        const auto& book = employeeExpensesProvider(co.employee);
        auto sub = c->listen(book, [](const vx::AsyncValue<QList<QVariantMap>>&) {});
        QTRY_VERIFY(c->read(book).hasValue() && !c->read(book).isLoading());
        QCOMPARE(c->read(book).value().size(), 1);
        QTest::qWait(200);
        QCOMPARE(requests, 1);

        run(d.repository->addExpense(co.id, co.employee, "Айбек", 25, std::nullopt, "Админ"));
        QTRY_COMPARE(c->read(book).valueOr({}).size(), 2);
        QTest::qWait(200);
        QCOMPARE(requests, 2);
    }
};

QTEST_MAIN(TestEmployeeExpensesBackend)
#include "tst_employee_expenses_backend.moc"
