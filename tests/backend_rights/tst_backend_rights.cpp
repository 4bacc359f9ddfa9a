// velkaro-backend with the shipped schema, probed the way a device or an intruder would: sign-in limits,
// sessions that end, the access rights of each kind of session over the tables, and the server's limits.
#include "backend_server/rest_client.h"
#include "src/pg.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTcpSocket>
#include <QUuid>
#include <QtTest/QtTest>

using velkaro::backend::PgConnection;
using velkaro::backend::SqlParams;

namespace {

QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

const char* kAllPermissions =
    "{dashboard,sales,income,transfer,audit,write_offs,inventory,services,clients,employees,reports,settings,"
    "delivery_orders,delivery_settings,trivo_catalog}";

}  // namespace

class TestBackendRights : public QObject {
    Q_OBJECT

    velkaro::test::BackendEnv m_env;
    std::unique_ptr<PgConnection> m_db;
    std::unique_ptr<RestClient> m_rest;
    QString m_run;
    QString m_company, m_other;
    QString m_cashierRole, m_adminRole;
    QString m_cashier, m_admin;  // employee ids
    QString m_product, m_client;
    QHash<QString, QByteArray> m_tokens;  // cashier, admin, owner, other

    QString login(const QString& name) const { return name + '-' + m_run; }

    void sql(const QByteArray& text, const SqlParams& params = {}) {
        auto r = m_db->exec(text, params);
        QVERIFY2(r.ok(), qPrintable(r.message()));
    }
    QString scalar(const QByteArray& select, const SqlParams& params = {}) {
        auto r = m_db->exec(select, params);
        return r.ok() && r.rows() > 0 ? r.text(0, 0) : QStringLiteral("<none>");
    }
    RestReply rpc(const QByteArray& name, const QJsonObject& args, const QByteArray& token = {}) {
        return m_rest->send("POST", "rpc/" + name, token, QJsonDocument(args).toJson(QJsonDocument::Compact));
    }
    RestReply signInEmployee(const QString& login, const QString& pin) {
        return rpc("sign_in_employee", {{"p_login", login}, {"p_pin", pin}});
    }
    QByteArray tokenOf(const RestReply& r) { return r.json().object().value("token").toString().toUtf8(); }
    void setting(const QByteArray& key, const QByteArray& value) {
        sql("INSERT INTO velkaro_private.settings (key, value) VALUES ($1, $2) "
            "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
            {key, value});
    }
    QString addEmployee(const QString& company, const QString& name, const QVariant& roleId) {
        const QString id = newId();
        sql("INSERT INTO employees (id, company_id, name, pin_code, role_id, is_active) VALUES ($1, $2, $3, "
            "$4, $5, "
            "true)",
            {id.toUtf8(), company.toUtf8(), name.toUtf8(), login(name).toUtf8(),
             roleId.isNull() ? velkaro::backend::SqlParam() : roleId.toString().toUtf8()});
        return id;
    }

    // Holds the fixture client's row in an open transaction of `holder` (ROLLBACK frees it).
    void holdClientRow(PgConnection& holder) {
        QString error;
        QVERIFY2(holder.connect(&error), qPrintable(error));
        QVERIFY(holder.exec("BEGIN").ok());
        QVERIFY(holder.exec("SELECT 1 FROM clients WHERE id = $1 FOR UPDATE", {m_client.toUtf8()}).ok());
    }
    // Until the database shows a request waiting for that row.
    bool aRequestWaitsForTheRow() {
        return QTest::qWaitFor(
            [&] {
                return scalar(
                           "SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' "
                           "AND query LIKE '%clients%'") != "0";
            },
            10000);
    }

private slots:
    void initTestCase() {
        VELKARO_REQUIRE_BACKEND();
        m_env = velkaro::test::BackendEnv::fromEnvironment();
        m_db = std::make_unique<PgConnection>(m_env.pgUri);
        QString error;
        QVERIFY2(m_db->connect(&error), qPrintable(error));
        m_rest = std::make_unique<RestClient>(m_env);
        m_run = QUuid::createUuid().toString(QUuid::Id128).left(10);
        m_company = newId();
        m_other = newId();
        sql("INSERT INTO companies (id, title) VALUES ($1, 'Права'), ($2, 'Чужая')",
            {m_company.toUtf8(), m_other.toUtf8()});
        m_cashierRole = newId();
        m_adminRole = newId();
        sql(QByteArray("INSERT INTO roles (id, company_id, name, permissions, pin_code) VALUES "
                       "($1, $3, 'Кассир', '{sales,clients}', '1357'), ($2, $3, 'Администратор', '") +
                kAllPermissions + "', '4821')",
            {m_cashierRole.toUtf8(), m_adminRole.toUtf8(), m_company.toUtf8()});
        m_cashier = addEmployee(m_company, "cashier", m_cashierRole);
        m_admin = addEmployee(m_company, "admin", m_adminRole);
        for (const auto& [company, name] :
             {std::pair{m_company, QString("owner")}, {m_other, QString("other")}})
            sql("SELECT velkaro_private.set_owner_credential($1, $2, 'secret-' || $2)",
                {company.toUtf8(), login(name).toUtf8()});
        m_product = newId();
        m_client = newId();
        sql("INSERT INTO products (id, company_id, warehouse_id, name, price, quantity) VALUES ($1, $2, 'w', "
            "'Чай', "
            "100, 10)",
            {m_product.toUtf8(), m_company.toUtf8()});
        sql("INSERT INTO clients (id, company_id, name, total_spent) VALUES ($1, $2, 'Клиент', 0)",
            {m_client.toUtf8(), m_company.toUtf8()});

        m_tokens["cashier"] = tokenOf(signInEmployee(login("cashier"), "1357"));
        m_tokens["admin"] = tokenOf(signInEmployee(login("admin"), "4821"));
        for (const QString who : {"owner", "other"})
            m_tokens[who] = tokenOf(
                rpc("sign_in_owner", {{"p_login", login(who)}, {"p_password", "secret-" + login(who)}}));
        for (auto it = m_tokens.cbegin(); it != m_tokens.cend(); ++it)
            QVERIFY2(!it.value().isEmpty(), qPrintable("no session for " + it.key()));
    }

    void cleanupTestCase() {
        if (!m_db) return;
        for (const char* t : {"sales", "arrivals", "clients", "products", "payment_methods", "warehouses",
                              "employees", "roles", "companies"}) {
            const QByteArray column = QByteArray(t) == "companies"    ? "id"
                                      : QByteArray(t) == "warehouses" ? "organization_id"
                                                                      : "company_id";
            m_db->exec(QByteArray("DELETE FROM ") + t + " WHERE " + column + " IN ($1, $2)",
                       {m_company.toUtf8(), m_other.toUtf8()});
        }
        m_db->exec("DELETE FROM velkaro_private.sign_in_failures WHERE scope LIKE '%' || $1",
                   {m_run.toUtf8()});
    }

    // Who may do what, as each kind of session: a write either takes effect or is refused, and a
    // refused one leaves the row as it was. {id} is a fresh id, {company}, {product}, {client},
    // {cashier} the fixture's rows; setup runs first as the superuser ($1 the fresh id, $2 the company).
    void matrix_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QByteArray>("setup");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QByteArray>("check");  // $1 the fresh id; answers whether the write took effect
        QTest::addColumn<bool>("applied");

        const QByteArray salary =
            "SELECT (salary_amount = 77777)::text FROM employees WHERE id = (SELECT id FROM "
            "employees WHERE pin_code LIKE 'cashier-%' AND company_id = $2)";
        struct Case {
            const char* name;
            QByteArray setup, method;
            QString path, body;
            QByteArray check;
            QHash<QString, bool> applied;  // who -> took effect
        };
        const QList<Case> cases = {
            {"raise own salary",
             {},
             "PATCH",
             "employees?id=eq.{cashier}",
             R"({"salary_amount":77777})",
             salary,
             {{"cashier", false}, {"admin", true}, {"owner", true}, {"other", false}}},
            {"change a price",
             {},
             "PATCH",
             "products?id=eq.{product}",
             R"({"price":1})",
             "SELECT (price = 1)::text FROM products WHERE company_id = $2",
             {{"cashier", false}, {"admin", true}, {"owner", true}, {"other", false}}},
            {"lower stock by a sale",
             {},
             "PATCH",
             "products?id=eq.{product}",
             R"({"quantity":7,"sold_last_30_days":3})",
             "SELECT (quantity = 7)::text FROM products WHERE company_id = $2",
             {{"cashier", true}, {"admin", true}, {"owner", true}, {"other", false}}},
            {"client counters after a sale",
             {},
             "PATCH",
             "clients?id=eq.{client}",
             R"({"total_spent":500})",
             "SELECT (total_spent = 500)::text FROM clients WHERE company_id = $2",
             {{"cashier", true}, {"admin", true}, {"owner", true}, {"other", false}}},
            {"post a sale",
             {},
             "POST",
             "sales",
             R"({"id":"{id}","company_id":"{company}","total_amount":10})",
             "SELECT count(*) = 1 FROM sales WHERE id = $1",
             {{"cashier", true}, {"admin", true}, {"owner", true}, {"other", false}}},
            {"post a goods receipt",
             {},
             "POST",
             "arrivals",
             R"({"id":"{id}","company_id":"{company}"})",
             "SELECT count(*) = 1 FROM arrivals WHERE id = $1",
             {{"cashier", false}, {"admin", true}, {"owner", true}, {"other", false}}},
            {"add a payment method",
             {},
             "POST",
             "payment_methods",
             R"({"id":"{id}","company_id":"{company}","name":"QR"})",
             "SELECT count(*) = 1 FROM payment_methods WHERE id = $1",
             {{"cashier", false}, {"admin", true}, {"owner", true}, {"other", false}}},
            {"add a warehouse",
             {},
             "POST",
             "warehouses",
             R"({"id":"{id}","organization_id":"{company}","name":"Склад"})",
             "SELECT count(*) = 1 FROM warehouses WHERE id = $1",
             {{"cashier", false}, {"admin", true}, {"owner", true}, {"other", false}}},
            {"rename the company",
             {},
             "PATCH",
             "companies?id=eq.{company}",
             R"({"title":"{id}"})",
             "SELECT count(*) = 1 FROM companies WHERE title = $1",
             {{"cashier", false}, {"admin", true}, {"owner", true}, {"other", false}}},
            {"delete a role",
             "INSERT INTO roles (id, company_id, name, permissions) VALUES ($1, $2, 'x', '{sales}')",
             "DELETE",
             "roles?id=eq.{id}",
             {},
             "SELECT count(*) = 0 FROM roles WHERE id = $1",
             {{"cashier", false}, {"admin", true}, {"owner", true}, {"other", false}}},
            {"delete an employee",
             "INSERT INTO employees (id, company_id, name, role_id) VALUES ($1, $2, 'x', (SELECT id FROM "
             "roles WHERE "
             "company_id = $2 AND name = 'Кассир'))",
             "DELETE",
             "employees?id=eq.{id}",
             {},
             "SELECT count(*) = 0 FROM employees WHERE id = $1",
             {{"cashier", false}, {"admin", true}, {"owner", true}, {"other", false}}},
            {"give oneself full access",
             {},
             "PATCH",
             "employees?id=eq.{cashier}",
             R"({"role_id":null})",
             "SELECT (role_id IS NULL)::text FROM employees WHERE pin_code LIKE 'cashier-%' AND company_id = "
             "$2",
             {{"cashier", false}}},
        };
        for (const Case& c : cases) {
            for (auto it = c.applied.cbegin(); it != c.applied.cend(); ++it) {
                QTest::addRow("%s: %s", qPrintable(it.key()), c.name)
                    << it.key() << c.setup << c.method << c.path << c.body << c.check << it.value();
            }
        }
    }
    void matrix() {
        QFETCH(QString, who);
        QFETCH(QByteArray, setup);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, body);
        QFETCH(QByteArray, check);
        QFETCH(bool, applied);
        // Each row starts from the fixture's values.
        sql("UPDATE employees SET salary_amount = 30000, role_id = $2 WHERE id = $1",
            {m_cashier.toUtf8(), m_cashierRole.toUtf8()});
        sql("UPDATE products SET price = 100, quantity = 10 WHERE id = $1", {m_product.toUtf8()});
        sql("UPDATE clients SET total_spent = 0 WHERE id = $1", {m_client.toUtf8()});
        const QString id = newId();
        if (!setup.isEmpty()) sql(setup, {id.toUtf8(), m_company.toUtf8()});
        // Both parameters go with every check, used or not.
        if (!check.contains("$1")) check += " AND $1::text IS NOT NULL";
        if (!check.contains("$2")) check += " AND $2::text IS NOT NULL";
        auto fill = [&](QString s) {
            return s.replace("{id}", id)
                .replace("{company}", m_company)
                .replace("{product}", m_product)
                .replace("{client}", m_client)
                .replace("{cashier}", m_cashier);
        };
        const RestReply r =
            m_rest->send(method, fill(path).toUtf8(), m_tokens.value(who), fill(body).toUtf8());
        const QString effect = scalar(check, {id.toUtf8(), m_company.toUtf8()});
        QCOMPARE(effect == "true" || effect == "t", applied);
        if (applied) {
            QVERIFY2(r.status == 201 || r.status == 204, r.body.constData());
        } else if (who == "other") {
            // Another company's rows are invisible: nothing matched, or the new row is refused.
            QVERIFY2(r.status == 204 || r.status == 403, r.body.constData());
        } else {
            QCOMPARE(r.status, 403);
            QCOMPARE(r.json().object().value("code").toString(), QString("42501"));
        }
    }

    // Reads stay open to the company and closed to everybody else.
    void reads_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<int>("rows");
        QTest::newRow("cashier") << "cashier" << 1;
        QTest::newRow("administrator") << "admin" << 1;
        QTest::newRow("owner") << "owner" << 1;
        QTest::newRow("another company") << "other" << 0;
    }
    void reads() {
        QFETCH(QString, who);
        QFETCH(int, rows);
        for (const QByteArray path : {"products?select=id&id=eq.", "clients?select=id&id=eq."}) {
            const QString id = path.startsWith("products") ? m_product : m_client;
            const RestReply r = m_rest->send("GET", path + id.toUtf8(), m_tokens.value(who));
            QCOMPARE(r.status, 200);
            QCOMPARE(r.json().array().size(), rows);
        }
    }

    // A session ends at its next request once what it was issued for is gone.
    void sessionsEnd_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("end");  // $1 employee (or company), $2 role
        QTest::newRow("employee deactivated")
            << "employee" << QByteArray("UPDATE employees SET is_active = false WHERE id = $1");
        QTest::newRow("employee deleted") << "employee" << QByteArray("DELETE FROM employees WHERE id = $1");
        QTest::newRow("employee moved")
            << "employee" << QByteArray("UPDATE employees SET company_id = 'elsewhere' WHERE id = $1");
        QTest::newRow("role deleted")
            << "employee" << QByteArray("DELETE FROM roles WHERE $1::text IS NOT NULL AND id = $2");
        QTest::newRow("owner credential removed")
            << "owner" << QByteArray("DELETE FROM velkaro_private.owner_credentials WHERE company_id = $1");
    }
    void sessionsEnd() {
        QFETCH(QString, kind);
        QFETCH(QByteArray, end);
        const QString company = newId(), role = newId(), name = "end" + newId().left(8);
        sql("INSERT INTO companies (id, title) VALUES ($1, 'Конец')", {company.toUtf8()});
        sql("INSERT INTO roles (id, company_id, name, permissions, pin_code) VALUES ($1, $2, 'r', '{sales}', "
            "'2468')",
            {role.toUtf8(), company.toUtf8()});
        const QString employee = addEmployee(company, name, role);
        QByteArray token;
        if (kind == "owner") {
            sql("SELECT velkaro_private.set_owner_credential($1, $2, 'pw')",
                {company.toUtf8(), login(name).toUtf8()});
            token = tokenOf(rpc("sign_in_owner", {{"p_login", login(name)}, {"p_password", "pw"}}));
        } else {
            token = tokenOf(signInEmployee(login(name), "2468"));
        }
        QVERIFY(!token.isEmpty());
        QCOMPARE(m_rest->send("GET", "clients?select=id", token).status, 200);
        QVERIFY(!rpc("refresh_session", {}, token).json().object().value("token").toString().isEmpty());

        if (!end.contains("$2")) end += " AND $2::text IS NOT NULL";
        sql(end, {(kind == "owner" ? company : employee).toUtf8(), role.toUtf8()});
        QCOMPARE(m_rest->send("GET", "clients?select=id", token).status, 401);
        QCOMPARE(m_rest->send("POST", "clients", token, R"({"name":"x"})").status, 401);
        QCOMPARE(rpc("refresh_session", {}, token).status, 401);
        sql("DELETE FROM employees WHERE id = $1", {employee.toUtf8()});
        sql("DELETE FROM companies WHERE id = $1", {company.toUtf8()});
    }

    // A token whose employee is "owner-<company>" is the owner's, so no employee may carry that id:
    // neither an employee who may edit staff, nor a session with full access, nor the service role
    // can give it, and the employee signs in as himself afterwards.
    void ownerIdIsReserved_data() {
        QTest::addColumn<QString>("who");  // self (an employee with the employees right), owner, service
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        const QString take = R"({"id":"{owner}"})";
        const QString add = R"({"id":"{owner}","company_id":"{company}","name":"x","pin_code":"{login}",)"
                            R"("role_id":"{role}","is_active":true})";
        QTest::newRow("employee takes it for himself")
            << "self" << QByteArray("PATCH") << "employees?id=eq.{self}" << take;
        QTest::newRow("employee adds a login with it") << "self" << QByteArray("POST") << "employees" << add;
        QTest::newRow("owner adds a login with it") << "owner" << QByteArray("POST") << "employees" << add;
        QTest::newRow("service role gives it")
            << "service" << QByteArray("PATCH") << "employees?id=eq.{self}" << take;
    }
    void ownerIdIsReserved() {
        QFETCH(QString, who);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, body);
        const QString ownerId = "owner-" + m_company, name = "thief" + newId().left(8);
        const QString self = addEmployee(m_company, name, m_adminRole);
        const QByteArray selfToken = tokenOf(signInEmployee(login(name), "4821"));
        QVERIFY(!selfToken.isEmpty());
        const QHash<QString, QByteArray> tokens{
            {"self", selfToken}, {"owner", m_tokens["owner"]}, {"service", m_env.serviceToken()}};
        auto fill = [&](QString s) {
            return s.replace("{owner}", ownerId)
                .replace("{company}", m_company)
                .replace("{self}", self)
                .replace("{login}", login(name + "-2"))
                .replace("{role}", m_adminRole);
        };

        const RestReply r = m_rest->send(method, fill(path).toUtf8(), tokens.value(who), fill(body).toUtf8());
        // Whatever the write tried, the logins give no owner's session: the employee is still himself and
        // the added login does not exist.
        auto subjectOf = [this](const RestReply& reply) {
            const QByteArray claims = tokenOf(reply).split('.').value(1);
            return QJsonDocument::fromJson(QByteArray::fromBase64(claims, QByteArray::Base64UrlEncoding))
                .object()
                .value("employee_id")
                .toString();
        };
        const QString subject = subjectOf(signInEmployee(login(name), "4821"));
        const QString added = subjectOf(signInEmployee(login(name + "-2"), "4821"));
        const QString taken = scalar("SELECT count(*) FROM employees WHERE id = $1", {ownerId.toUtf8()});
        sql("DELETE FROM employees WHERE id = $1", {ownerId.toUtf8()});
        QCOMPARE(subject, self);
        QCOMPARE(added, QString());
        QCOMPARE(taken, QString("0"));
        QCOMPARE(r.status, 403);
        QCOMPARE(r.json().object().value("code").toString(), QString("42501"));
    }

    // Repeated failures pause, then lock the login; while paused or locked even the right PIN answers
    // exactly what an unknown login answers. The limits are settings, so no test waits for a clock.
    void signInLimits() {
        const QString role = newId();
        sql("INSERT INTO roles (id, company_id, name, permissions, pin_code) VALUES ($1, $2, 'r', '{sales}', "
            "'1111')",
            {role.toUtf8(), m_company.toUtf8()});
        addEmployee(m_company, "limits", role);
        const QString name = login("limits");
        const RestReply unknown = signInEmployee(login("nobody"), "1111");
        QCOMPARE(unknown.status, 200);
        QCOMPARE(unknown.body, QByteArray("null"));
        auto sameAsUnknown = [&](const RestReply& r) {
            return r.status == unknown.status && r.body == unknown.body;
        };

        // A few failures cost nothing; the next ones pause the login.
        for (int i = 0; i < 3; ++i) QVERIFY(sameAsUnknown(signInEmployee(name, "0000")));
        QVERIFY(!tokenOf(signInEmployee(name, "1111")).isEmpty());
        for (int i = 0; i < 4; ++i) QVERIFY(sameAsUnknown(signInEmployee(name, "0000")));
        QVERIFY2(sameAsUnknown(signInEmployee(name, "1111")), "the right PIN passed during the pause");
        QCOMPARE(scalar("SELECT failures FROM velkaro_private.sign_in_failures WHERE scope = $1",
                        {("employee:" + name).toUtf8()}),
                 QString("4"));  // a refused try is not counted as a failure

        // Without pauses, ten failures lock the login.
        setting("sign_in_pause_ms", "0");
        for (int i = 0; i < 6; ++i) QVERIFY(sameAsUnknown(signInEmployee(name, "0000")));
        QVERIFY2(sameAsUnknown(signInEmployee(name, "1111")), "the right PIN passed a locked login");
        // Other logins are not locked with it.
        QVERIFY(!tokenOf(signInEmployee(login("cashier"), "1357")).isEmpty());

        // The lock ends when its time is over.
        setting("sign_in_lock_seconds", "0");
        QVERIFY(!tokenOf(signInEmployee(name, "1111")).isEmpty());
        sql("DELETE FROM velkaro_private.settings WHERE key IN ('sign_in_pause_ms', 'sign_in_lock_seconds')");
        QCOMPARE(scalar("SELECT count(*) FROM velkaro_private.sign_in_failures WHERE scope = $1",
                        {("employee:" + name).toUtf8()}),
                 QString("0"));

        // The owner's sign-in has the same limits.
        const QString owner = login("owner");
        setting("sign_in_pause_ms", "0");
        for (int i = 0; i < 10; ++i)
            QVERIFY(sameAsUnknown(rpc("sign_in_owner", {{"p_login", owner}, {"p_password", "wrong"}})));
        QVERIFY(sameAsUnknown(rpc("sign_in_owner", {{"p_login", owner}, {"p_password", "secret-" + owner}})));
        setting("sign_in_lock_seconds", "0");
        QVERIFY(!tokenOf(rpc("sign_in_owner", {{"p_login", owner}, {"p_password", "secret-" + owner}}))
                     .isEmpty());
        sql("DELETE FROM velkaro_private.settings WHERE key IN ('sign_in_pause_ms', 'sign_in_lock_seconds')");
    }

    // Tries of many logins from one address lock that address, whatever login comes next.
    void signInLimitedPerAddress() {
        sql("DELETE FROM velkaro_private.sign_in_failures WHERE scope LIKE 'address:%'");
        setting("sign_in_address_lock_failures", "3");
        setting("sign_in_pause_ms", "0");
        const RestReply unknown = signInEmployee(login("nobody"), "0000");
        for (int i = 0; i < 2; ++i)
            QCOMPARE(signInEmployee(login("nobody") + QString::number(i), "0000").body, unknown.body);
        const RestReply locked = signInEmployee(login("cashier"), "1357");
        QCOMPARE(locked.status, unknown.status);
        QCOMPARE(locked.body, unknown.body);
        QCOMPARE(
            scalar("SELECT failures FROM velkaro_private.sign_in_failures WHERE scope = 'address:127.0.0.1'"),
            QString("3"));
        // The address lock ends with the lock time, as a login's does.
        setting("sign_in_lock_seconds", "0");
        QVERIFY(!tokenOf(signInEmployee(login("cashier"), "1357")).isEmpty());
        sql("DELETE FROM velkaro_private.settings WHERE key IN ('sign_in_address_lock_failures', "
            "'sign_in_pause_ms', 'sign_in_lock_seconds')");
        sql("DELETE FROM velkaro_private.sign_in_failures WHERE scope LIKE 'address:%'");
    }

    // An employee without a role has full access: his login alone opens nothing, the owner's password
    // does; without an owner password there is no way in. (Three misses stay under the login's pause.)
    void employeeWithoutRoleNeedsASecret() {
        addEmployee(m_company, "full", QVariant());
        const RestReply unknown = signInEmployee(login("nobody"), "0000");
        auto sameAsUnknown = [&](const RestReply& r) {
            return r.status == unknown.status && r.body == unknown.body;
        };
        for (const QString& pin : QStringList{"", "1357", "secret-" + login("other")})
            QVERIFY2(sameAsUnknown(signInEmployee(login("full"), pin)), qPrintable(pin));
        QVERIFY(!tokenOf(signInEmployee(login("full"), "secret-" + login("owner"))).isEmpty());

        const QString lone = newId();
        sql("INSERT INTO companies (id, title) VALUES ($1, 'Без владельца')", {lone.toUtf8()});
        addEmployee(lone, "lonely", QVariant());
        for (const QString& pin : QStringList{"", "secret-" + login("owner")})
            QVERIFY(sameAsUnknown(signInEmployee(login("lonely"), pin)));
        sql("DELETE FROM employees WHERE company_id = $1", {lone.toUtf8()});
        sql("DELETE FROM companies WHERE id = $1", {lone.toUtf8()});
        sql("DELETE FROM velkaro_private.sign_in_failures WHERE scope LIKE 'address:%'");
    }

    // A token issued before its employee was switched off stays dead when he is switched on again.
    void switchedOffSessionsStayEnded() {
        const QString employee = addEmployee(m_company, "epoch", m_cashierRole);
        const QByteArray before = tokenOf(signInEmployee(login("epoch"), "1357"));
        QVERIFY(!before.isEmpty());
        QCOMPARE(m_rest->send("GET", "clients?select=id", before).status, 200);
        sql("UPDATE employees SET is_active = false WHERE id = $1", {employee.toUtf8()});
        sql("UPDATE employees SET is_active = true WHERE id = $1", {employee.toUtf8()});
        QCOMPARE(m_rest->send("GET", "clients?select=id", before).status, 401);
        QCOMPARE(rpc("refresh_session", {}, before).status, 401);
        const QByteArray after = tokenOf(signInEmployee(login("epoch"), "1357"));
        QCOMPARE(m_rest->send("GET", "clients?select=id", after).status, 200);
        // An edit that does not switch him off leaves his sessions alone.
        sql("UPDATE employees SET name = 'Другое имя' WHERE id = $1", {employee.toUtf8()});
        QCOMPARE(m_rest->send("GET", "clients?select=id", after).status, 200);
    }

    // An employee allowed some warehouses reads and changes rows of those only; rows of no warehouse
    // and sessions without a list are not limited.
    void warehouseRightsAreEnforced() {
        const QString wA = newId(), wB = newId();
        const QString keeper = addEmployee(m_company, "keeper", m_adminRole);
        sql("UPDATE employees SET allowed_warehouses = $2 WHERE id = $1", {keeper.toUtf8(), wA.toUtf8()});
        const QByteArray token = tokenOf(signInEmployee(login("keeper"), "4821"));
        QVERIFY(!token.isEmpty());
        const QString pA = newId(), pB = newId(), sA = newId(), sB = newId(), tAB = newId(), tBB = newId();
        sql("INSERT INTO products (id, company_id, warehouse_id, name, cost_price, quantity) VALUES "
            "($1, $3, $4, 'А', 10, 5), ($2, $3, $5, 'Б', 20, 7)",
            {pA.toUtf8(), pB.toUtf8(), m_company.toUtf8(), wA.toUtf8(), wB.toUtf8()});
        sql("INSERT INTO sales (id, company_id, warehouse_id, total_amount) VALUES ($1, $3, $4, 1), "
            "($2, $3, $5, 2)",
            {sA.toUtf8(), sB.toUtf8(), m_company.toUtf8(), wA.toUtf8(), wB.toUtf8()});
        sql("INSERT INTO transfers (id, company_id, from_warehouse_id, to_warehouse_id) VALUES "
            "($1, $3, $4, $5), ($2, $3, $5, $5)",
            {tAB.toUtf8(), tBB.toUtf8(), m_company.toUtf8(), wA.toUtf8(), wB.toUtf8()});
        auto ids = [&](const QByteArray& query, const QByteArray& t) {
            QStringList out;
            for (const auto& v : m_rest->send("GET", query, t).json().array())
                out << v.toObject().value("id").toString();
            out.sort();
            return out;
        };
        auto sorted = [](QStringList l) {
            l.sort();
            return l;
        };
        const QByteArray inCompany = "company_id=eq." + m_company.toUtf8();
        QCOMPARE(ids("products?select=id&warehouse_id=in.(" + wA.toUtf8() + ',' + wB.toUtf8() + ')', token),
                 QStringList{pA});
        QCOMPARE(ids("transfers?select=id&" + inCompany, token), QStringList{tAB});
        QCOMPARE(ids("products?select=id&warehouse_id=in.(" + wA.toUtf8() + ',' + wB.toUtf8() + ')',
                     m_tokens["admin"]),
                 sorted({pA, pB}));

        // Writes of the other warehouse reach nothing; moving a row there, or making one, is refused.
        QVERIFY(m_rest->send("PATCH", "products?id=eq." + pB.toUtf8(), token, R"({"quantity":0})").status <
                300);
        QCOMPARE(scalar("SELECT quantity FROM products WHERE id = $1", {pB.toUtf8()}), QString("7"));
        QVERIFY(m_rest->send("DELETE", "sales?" + inCompany, token).status < 300);
        QCOMPARE(
            scalar("SELECT string_agg(id, ',') FROM sales WHERE id IN ($1, $2)", {sA.toUtf8(), sB.toUtf8()}),
            sB);
        QCOMPARE(m_rest
                     ->send("PATCH", "products?id=eq." + pA.toUtf8(), token,
                            QJsonDocument(QJsonObject{{"warehouse_id", wB}}).toJson())
                     .status,
                 403);
        QCOMPARE(m_rest
                     ->send("POST", "products", token,
                            QJsonDocument(QJsonObject{{"id", newId()},
                                                      {"company_id", m_company},
                                                      {"warehouse_id", wB},
                                                      {"name", "Чужой"}})
                                .toJson())
                     .status,
                 403);
        sql("DELETE FROM transfers WHERE id IN ($1, $2)", {tAB.toUtf8(), tBB.toUtf8()});
        sql("DELETE FROM sales WHERE id = $1", {sB.toUtf8()});
        sql("DELETE FROM products WHERE id IN ($1, $2)", {pA.toUtf8(), pB.toUtf8()});
    }

    // A row may point only at its own company's rows: another company's row answers as an absent one,
    // so nothing tells that it exists, and its company can still delete it.
    void referencesStayInTheCompany() {
        const QString foreignService = newId(), ownService = newId();
        sql("INSERT INTO services (id, company_id, name) VALUES ($1, $2, 'Чужая'), ($3, $4, 'Своя')",
            {foreignService.toUtf8(), m_other.toUtf8(), ownService.toUtf8(), m_company.toUtf8()});
        auto request = [&](const QString& service) {
            return m_rest->send(
                "POST", "service_requests", m_tokens["owner"],
                QJsonDocument(QJsonObject{{"company_id", m_company}, {"service_id", service}}).toJson());
        };
        const QString absent = newId();
        const RestReply toAbsent = request(absent);
        const RestReply toForeign = request(foreignService);
        QCOMPARE(toForeign.status, toAbsent.status);
        QCOMPARE(QString::fromUtf8(toForeign.body).replace(foreignService, "<id>"),
                 QString::fromUtf8(toAbsent.body).replace(absent, "<id>"));
        QCOMPARE(request(ownService).status, 201);
        QCOMPARE(
            m_rest->send("DELETE", "services?id=eq." + foreignService.toUtf8(), m_tokens["other"]).status,
            204);
        sql("DELETE FROM service_requests WHERE company_id = $1", {m_company.toUtf8()});
        sql("DELETE FROM services WHERE id = $1", {ownService.toUtf8()});
    }

    // Every secret is compared at one cost: a cheaper stored hash is replaced at the next good sign-in.
    void cheapHashesAreReplaced() {
        sql("UPDATE velkaro_private.role_pins SET pin_hash = extensions.crypt('1357', "
            "extensions.gen_salt('bf', 4)) "
            "WHERE role_id = $1",
            {m_cashierRole.toUtf8()});
        QVERIFY(!tokenOf(signInEmployee(login("cashier"), "1357")).isEmpty());
        QCOMPARE(scalar("SELECT left(pin_hash, 7) FROM velkaro_private.role_pins WHERE role_id = $1",
                        {m_cashierRole.toUtf8()}),
                 QString("$2a$10$"));
        QCOMPARE(scalar("SELECT count(*) FROM velkaro_private.role_pins WHERE pin_hash NOT LIKE '$2_$10$%'"),
                 QString("0"));
    }

    // Logins stay unique over all companies; a save that takes another company's login is answered as
    // any save that row security refuses, so it does not tell that the login exists. The own company's
    // logins are still answered as duplicates.
    void foreignLoginIsAnsweredAsARefusedSave() {
        addEmployee(m_other, "taken", QVariant());
        auto save = [&](const QString& company, const QString& pinCode) {
            return m_rest->send("POST", "employees", m_tokens["admin"],
                                QJsonDocument(QJsonObject{{"id", newId()},
                                                          {"company_id", company},
                                                          {"name", "Новый"},
                                                          {"role_id", m_cashierRole},
                                                          {"pin_code", pinCode}})
                                    .toJson());
        };
        const RestReply refused = save(m_other, login("fresh"));
        const RestReply taken = save(m_company, login("taken"));
        QCOMPARE(refused.status, 403);
        QCOMPARE(taken.status, refused.status);
        QCOMPARE(taken.body, refused.body);
        // Moving an own employee onto it is refused the same way.
        const RestReply moved =
            m_rest->send("PATCH", "employees?id=eq." + m_cashier.toUtf8(), m_tokens["admin"],
                         QJsonDocument(QJsonObject{{"pin_code", login("taken")}}).toJson());
        QCOMPARE(moved.status, refused.status);
        QCOMPARE(moved.body, refused.body);
        QCOMPARE(save(m_company, login("cashier")).status, 409);
        QCOMPARE(save(m_company, login("fresh")).status, 201);
    }

    // Whether a login is taken is told about the caller's own company only, and only to a session that
    // may edit staff.
    void loginTakenOnlyInOwnCompany() {
        const QString foreign = addEmployee(m_other, "foreign", QVariant());
        Q_UNUSED(foreign);
        QCOMPARE(rpc("is_login_taken", {{"p_login", login("cashier")}}, m_tokens["admin"]).body,
                 QByteArray("true"));
        QCOMPARE(rpc("is_login_taken", {{"p_login", login("foreign")}}, m_tokens["admin"]).body,
                 QByteArray("false"));
        QCOMPARE(rpc("is_login_taken", {{"p_login", login("foreign")}}, m_tokens["other"]).body,
                 QByteArray("true"));
        QCOMPARE(rpc("is_login_taken", {{"p_login", login("admin")}}, m_tokens["cashier"]).status, 403);
    }

    // One company's upload never collides with another's object of the same name, so no answer tells
    // it that the name exists; the public address keeps serving the first object.
    void objectNamesAreTheCompanys() {
        const QByteArray name = "shared-" + m_run.toUtf8() + ".png";
        auto upload = [&](const QString& who, const QByteArray& bytes, const QByteArray& upsert = "false") {
            QNetworkAccessManager nam;
            QNetworkRequest request(QUrl(m_env.url + "/storage/v1/object/images/" + name));
            request.setRawHeader("apikey", m_env.key);
            request.setRawHeader("Authorization", "Bearer " + m_tokens.value(who));
            request.setRawHeader("Content-Type", "image/png");
            request.setRawHeader("x-upsert", upsert);
            QNetworkReply* reply = nam.post(request, bytes);
            if (!QTest::qWaitFor([reply] { return reply->isFinished(); }, 15000))
                qWarning("no answer to the upload");
            const QByteArray body = reply->readAll();
            reply->deleteLater();
            return body;
        };
        QVERIFY(upload("owner", "first").contains("\"Key\""));
        QVERIFY(upload("owner", "again").contains("\"409\""));  // within the company the name is taken
        QVERIFY(upload("other", "second").contains("\"Key\""));
        QVERIFY(upload("other", "third", "true").contains("\"Key\""));
        QNetworkAccessManager nam;
        QNetworkReply* reply =
            nam.get(QNetworkRequest(QUrl(m_env.url + "/storage/v1/object/public/images/" + name)));
        QVERIFY(QTest::qWaitFor([reply] { return reply->isFinished(); }, 15000));
        QCOMPARE(reply->readAll(), QByteArray("first"));
        reply->deleteLater();
    }

    // A body over the limit is refused from its head alone: the answer comes before any of it is sent.
    // A WebSocket upgrade header on a request that is no realtime opening changes nothing.
    void bodyOverTheLimitIsRefusedAtOnce_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<QByteArray>("expect");
        QTest::newRow("rest") << QByteArray("/rest/v1/clients") << QByteArray() << QByteArray("HTTP/1.1 413");
        QTest::newRow("storage") << QByteArray("/storage/v1/object/images/a.png") << QByteArray()
                                 << QByteArray("\"statusCode\":\"413\"");
        QTest::newRow("rest with an upgrade")
            << QByteArray("/rest/v1/products") << QByteArray("Connection: Upgrade\r\nUpgrade: websocket\r\n")
            << QByteArray("HTTP/1.1 413");
    }
    void bodyOverTheLimitIsRefusedAtOnce() {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, headers);
        QFETCH(QByteArray, expect);
        QTcpSocket socket;
        const QUrl url(m_env.url);
        socket.connectToHost(url.host(), quint16(url.port()));
        QVERIFY(socket.waitForConnected(5000));
        socket.write("POST " + path + " HTTP/1.1\r\nHost: x\r\napikey: " + m_env.key + "\r\n" + headers +
                     "Content-Type: application/json\r\nContent-Length: 100000000\r\n\r\n{");
        QByteArray answer;
        QVERIFY(QTest::qWaitFor(
            [&] {
                answer += socket.readAll();
                return answer.contains("\r\n\r\n") && answer.contains('}');
            },
            10000));
        QVERIFY2(answer.contains(expect), answer.constData());
        // The server goes on serving.
        QCOMPARE(m_rest->send("GET", "clients?select=id", m_tokens["owner"]).status, 200);
    }

    // A request sent behind one that waits for a row is not read ahead: its bytes stay with the sender
    // until the first is answered, then its head is held to the body limit like any other.
    void requestBehindAWaitingOneIsNotReadAhead() {
        // Made before the first request waits: the role's lock time-out (4 s) is the whole window, and
        // a loaded machine must not spend it here.
        const qint64 body = 64 * 1024 * 1024;
        const QByteArray second = "POST /rest/v1/clients HTTP/1.1\r\nHost: x\r\napikey: " + m_env.key +
                                  "\r\nContent-Type: application/json\r\nContent-Length: 100000000\r\n\r\n" +
                                  QByteArray(body, 'x');
        PgConnection holder(m_env.pgUri);
        holdClientRow(holder);

        QTcpSocket socket;
        const QUrl url(m_env.url);
        socket.connectToHost(url.host(), quint16(url.port()));
        QVERIFY(socket.waitForConnected(5000));
        const QByteArray patch = R"({"notes":"behind"})";
        socket.write("PATCH /rest/v1/clients?id=eq." + m_client.toUtf8() +
                     " HTTP/1.1\r\nHost: x\r\napikey: " + m_env.key + "\r\nAuthorization: Bearer " +
                     m_tokens["owner"] + "\r\nContent-Type: application/json\r\nContent-Length: " +
                     QByteArray::number(patch.size()) + "\r\n\r\n" + patch);
        QVERIFY(aRequestWaitsForTheRow());
        socket.write(second);
        // Beyond the socket's small room and the system's buffers, nothing is taken meanwhile. A
        // server that read ahead would take it at memory speed: half a second shows it.
        QVERIFY(!QTest::qWaitFor([&] { return socket.bytesToWrite() < body / 2; }, 500));
        QVERIFY(holder.exec("ROLLBACK").ok());
        // The first goes through; the second's head is then refused and the connection closed.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return scalar("SELECT notes FROM clients WHERE id = $1", {m_client.toUtf8()}) == "behind";
            },
            15000));
        QVERIFY(QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 15000));
        QCOMPARE(m_rest->send("GET", "clients?select=id", m_tokens["owner"]).status, 200);
    }

    // A row held by another transaction delays only the request that needs that row.
    void rowLockDelaysOnlyItsRequest() {
        PgConnection holder(m_env.pgUri);
        holdClientRow(holder);

        QNetworkAccessManager nam;
        QNetworkRequest request(QUrl(m_env.url + "/rest/v1/clients?id=eq." + m_client));
        request.setRawHeader("apikey", m_env.key);
        request.setRawHeader("Authorization", "Bearer " + m_tokens["owner"]);
        request.setRawHeader("Content-Type", "application/json");
        QNetworkReply* blocked = nam.sendCustomRequest(request, "PATCH", R"({"notes":"locked"})");
        QVERIFY(aRequestWaitsForTheRow());

        // Meanwhile every other request is served, for this company and for another.
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(m_rest->send("GET", "products?select=id", m_tokens["cashier"]).status, 200);
            QCOMPARE(m_rest->send("GET", "clients?select=id", m_tokens["other"]).status, 200);
        }
        QCOMPARE(m_rest
                     ->send("PATCH", "products?id=eq." + m_product.toUtf8(), m_tokens["owner"],
                            R"({"name":"Чай"})")
                     .status,
                 204);
        const bool finishedEarly = blocked->isFinished();
        QVERIFY(holder.exec("ROLLBACK").ok());
        QVERIFY(QTest::qWaitFor([&] { return blocked->isFinished(); }, 15000));
        const int status = blocked->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (finishedEarly) {
            // Only the lock's time limit may end it before the row is free.
            QCOMPARE(status, 500);
            QVERIFY(blocked->readAll().contains("55P03"));
        } else {
            QCOMPARE(status, 204);
            QCOMPARE(scalar("SELECT notes FROM clients WHERE id = $1", {m_client.toUtf8()}),
                     QString("locked"));
        }
        blocked->deleteLater();
    }
};

QTEST_GUILESS_MAIN(TestBackendRights)
#include "tst_backend_rights.moc"
