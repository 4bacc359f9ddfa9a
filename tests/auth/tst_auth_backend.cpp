// Sign-in against velkaro-backend over the shipped schema and the demo company: the sign-in functions,
// the session token they sign, what the table interface shows of PINs, and the session holder's
// sign-in, renewal and sign-out. Fixture rows get fresh ids and logins, so runs do not disturb others.

#include "auth_test_support.h"
#include "data/backend/backend_error.h"
#include "data/power_sync_db.h"
#include "data/preferences.h"
#include "data/warehouse_repository.h"
#include "providers/auth_provider.h"
#include "support/backend_env.h"
#include "support/local_queue.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest/QtTest>

using namespace velkaro;
using authtest::await;
using velkaro::test::BackendEnv;
using velkaro::test::kDemoCompanyId;

namespace {

// Random per call, which is what lets fixture rows from repeated runs sit in the same database
// without key clashes.
QString freshId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}
// Takes the first four hex digits of two separate UUIDs in upper case, giving something like
// "3F9A-07BC". Pass the result on unchanged: the sign-in compares logins with case, as the "login
// in another case" row shows.
QString freshLogin() {
    return freshId().left(4).toUpper() + "-" + freshId().left(4).toUpper();
}

}  // namespace

// Runs against a live backend. initTestCase() fills env and service and writes the shared rows;
// after that each test opens its own Session, so stores, tokens and clients are not shared between
// tests. The helpers stand above "private slots" because Qt Test runs the private slots as tests,
// and a function named like a test with "_data" added supplies its rows.
class TestAuthBackend : public QObject {
    Q_OBJECT

    BackendEnv env;
    // Null until initTestCase() has run; insert() and the direct updates in the tests go through
    // it.
    std::unique_ptr<SupabaseClient> service;  // bypasses row-level security, for fixtures
    // Ids assigned in initTestCase(), empty before it.
    QString roleWithPin, roleWithoutPin, otherCompany;
    // Kept in lower case on purpose of the data rows: its upper-case form has to be a different
    // login that is refused.
    QString adminLogin = "demo-admin";
    // An employee without a role signs in with the company owner's password.
    QString ownerPassword = "velkaro-demo-owner";
    // Drawn once when the test object is built, so the employee rows inserted in initTestCase()
    // and the data rows of the sign-in tests name the same logins.
    QString loginInactive = freshLogin(), loginNoRole = freshLogin(), loginNoPin = freshLogin(),
            loginWithPin = freshLogin();

    // Needs env to be filled first. Without a token the client stays anonymous until a sign-in
    // gives it one; initTestCase() passes the service token to get the fixture client.
    std::unique_ptr<SupabaseClient> client(const QByteArray& token = {}) {
        auto c = std::make_unique<SupabaseClient>(QUrl(env.url), QString::fromUtf8(env.key));
        if (!token.isEmpty()) c->setSessionToken(QString::fromUtf8(token));
        return c;
    }

    // Waits for the answer, so the row exists when the next line runs. A refused insert throws
    // BackendError out of await(), which loginTaken() relies on.
    void insert(const QString& table, const QJsonObject& row) {
        await(service->from(table).insert(row).execute());
    }

    // The login goes into the employee's pin_code column; the secret PIN belongs to the role. A
    // default QJsonValue() as roleId is written as null and makes an employee without a role. The
    // id is new on each call, so a test that later updates the row must keep the returned object.
    QJsonObject employee(const QString& login, const QJsonValue& roleId, bool active = true,
                         const QString& company = kDemoCompanyId) {
        return {{"id", freshId()},   {"company_id", company}, {"name", "Тест " + login}, {"pin_code", login},
                {"role_id", roleId}, {"is_active", active},   {"salary_type", "monthly"}};
    }

    // One installation of the app: preferences file, protected store, client and repository. The
    // notifier gets raw pointers to prefs and store, and the repository one to the client, so a
    // Session must outlive its notifiers; the tests declare s before n for that. dir comes first
    // and is therefore destroyed last, after the preferences that live in it.
    struct Session {
        QTemporaryDir dir;
        std::unique_ptr<Preferences> prefs;
        MemorySecureStore store;
        std::unique_ptr<SupabaseClient> client;
        std::shared_ptr<AuthRepository> repo;
        // Company ids in the order the seeding hook received them, one entry per call.
        QStringList seeded;
        // Waits for initialized(), so restoring and renewing are over before a test looks at the
        // state. A second call on the same Session acts as an app restart: the new notifier finds
        // what the earlier one left in store and prefs.
        std::unique_ptr<AuthNotifier> notifier() {
            SessionHooks hooks;
            hooks.seedLocalDb = [this](const QString& id) { seeded << id; };
            auto n = std::make_unique<AuthNotifier>(repo, prefs.get(), &store, hooks);
            await(n->initialized());
            return n;
        }
    };
    // Returned by pointer because the hook captures the Session's address and the notifier keeps
    // &store; the object must not move. The repository gets no local database here, and tests that
    // need one replace repo before they call notifier().
    std::unique_ptr<Session> session() {
        auto s = std::make_unique<Session>();
        s->prefs = std::make_unique<Preferences>(s->dir.filePath("prefs.ini"));
        s->client = client();
        s->repo = std::make_shared<AuthRepository>(s->client.get(), nullptr);
        return s;
    }

private slots:
    // The order matters: env before the service client, roles before the employees that refer to
    // them, and the foreign company before its warehouse and role.
    void initTestCase() {
        VELKARO_REQUIRE_BACKEND();
        env = BackendEnv::fromEnvironment();
        service = client(env.serviceToken());
        roleWithPin = freshId();
        roleWithoutPin = freshId();
        // A PIN written through the table is kept only as a hash.
        insert("roles", {{"id", roleWithPin},
                         {"company_id", kDemoCompanyId},
                         {"name", "Тест"},
                         {"permissions", "{sales}"},
                         {"pin_code", "2468"}});
        insert("roles", {{"id", roleWithoutPin},
                         {"company_id", kDemoCompanyId},
                         {"name", "Без PIN"},
                         {"permissions", "{sales}"},
                         {"pin_code", ""}});
        insert("employees", employee(loginInactive, "6f1c2a7e-0d4b-4c1e-9a51-3d2f00000101", false));
        // The null role makes this the employee whose secret is the owner's password and whose
        // login limited sessions must not see.
        insert("employees", employee(loginNoRole, QJsonValue()));
        insert("employees", employee(loginNoPin, roleWithoutPin));
        insert("employees", employee(loginWithPin, roleWithPin));
        // The foreign company gets rows of its own so that the isolation test has something that
        // could leak. Its warehouse is tied to it by organization_id, its role by company_id.
        otherCompany = freshId();
        insert("companies", {{"id", otherCompany}, {"title", "Чужая"}});
        insert("warehouses", {{"id", freshId()}, {"organization_id", otherCompany}, {"name", "Чужой склад"}});
        insert("roles", {{"id", freshId()},
                         {"company_id", otherCompany},
                         {"name", "Чужая роль"},
                         {"permissions", "{sales}"},
                         {"pin_code", "1111"}});
    }

    // The role column does double duty: a name is the role expected after success, an empty string
    // means the sign-in must fail.
    void employeeSignIn_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("role");  // empty: refused with the one answer
        QTest::newRow("admin") << adminLogin << "4821"
                               << "Администратор";
        QTest::newRow("cashier") << "demo-cashier"
                                 << "1357"
                                 << "Кассир";
        QTest::newRow("PIN written through the table") << loginWithPin << "2468"
                                                       << "Тест";
        QTest::newRow("no role: owner's password") << loginNoRole << ownerPassword << "Сотрудник";
        // A PIN, whether filled or empty, does not admit an employee without a role. The empty
        // case matters because a role without a PIN does accept an empty one, two rows further
        // down, and the two situations must not be confused.
        QTest::newRow("no role: some PIN") << loginNoRole << "0000"
                                           << "";
        QTest::newRow("no role: empty PIN") << loginNoRole << ""
                                            << "";
        // An empty pin_code on the role means that no PIN is asked for: the empty PIN is accepted,
        // while "1234" in the next row is refused.
        QTest::newRow("role without PIN, empty PIN") << loginNoPin << ""
                                                     << "Без PIN";
        QTest::newRow("role without PIN, some PIN") << loginNoPin << "1234"
                                                    << "";
        // 1357 is a working PIN, but the cashier's. The row shows that a PIN counts for the role
        // of the given login and not for whichever role has it.
        QTest::newRow("wrong PIN") << adminLogin << "1357"
                                   << "";
        // This freshLogin() call yields a new value that was not inserted for any employee.
        QTest::newRow("unknown login") << freshLogin() << "4821"
                                       << "";
        QTest::newRow("inactive employee") << loginInactive << "4821"
                                           << "";
        QTest::newRow("empty login") << ""
                                     << "4821"
                                     << "";
        QTest::newRow("login in another case") << adminLogin.toUpper() << "4821"
                                               << "";
    }

    // Each row starts from a new Session with an empty store and an anonymous client, so a token
    // or stored session found afterwards comes from this sign-in.
    void employeeSignIn() {
        VELKARO_REQUIRE_BACKEND();
        QFETCH(QString, login);
        QFETCH(QString, pin);
        QFETCH(QString, role);
        auto s = session();
        auto n = s->notifier();
        const bool ok = await(n->loginByNameAndPassword(login, pin));
        const AuthState& st = n->state();
        QVERIFY(!st.isLoading);
        if (role.isEmpty()) {
            QVERIFY(!ok);
            // The text is the same for an unknown login, a wrong PIN and an inactive employee, so
            // the answer does not tell which part was wrong. Keep it shared when adding a reason
            // for refusal.
            QCOMPARE(st.error.value_or(""), "Неверный логин или пароль");
            QVERIFY(!st.isFullyAuthenticated());
            // A refusal must leave nothing behind: no stored session for the next start and no
            // token on the client.
            QVERIFY(!s->store.read(AuthNotifier::kStoredSessionKey));
            QVERIFY(!s->client->hasSessionToken());
            return;
        }
        QVERIFY(ok);
        QVERIFY(!st.error);
        QCOMPARE(st.currentCompany->id(), kDemoCompanyId);
        // pinCode() of an employee is the login, as in employee(), so comparing it with login here
        // is intended.
        QCOMPARE(st.currentEmployee->pinCode(), login);
        QCOMPARE(st.currentRole->name(), role);
        // The role reaches the client without its PIN, even for roles that have one.
        QVERIFY(st.currentRole->pinCode().isEmpty());
        // "Сотрудник" is the name of the built-in role given to an employee without one. It has a
        // fixed id instead of a database row and carries every permission key.
        if (role == "Сотрудник") {
            QCOMPARE(st.currentRole->id(), "system-employee");
            QCOMPARE(st.currentRole->permissions(), allPermissionKeys());
        }
        // Signing in does not choose a warehouse, not even for the cashier, who has a single one
        // to choose from.
        QVERIFY(!st.selectedWarehouseId);
        // Comparing the whole list also catches a second seeding call, which would add another
        // entry.
        QCOMPARE(s->seeded, QStringList{kDemoCompanyId});
        QVERIFY(s->client->hasSessionToken());
        QCOMPARE(n->hasBiometricCredentials(), !pin.isEmpty());  // an empty PIN is not kept for re-login
        // The stored session holds neither the PIN nor a hash.
        const QString stored = *s->store.read(AuthNotifier::kStoredSessionKey);
        // "$2a$" and "$2b$" are the prefixes of bcrypt hashes.
        QVERIFY(!stored.contains("$2a$") && !stored.contains("$2b$"));
        // The PIN is sought with its quotes, as a complete JSON string. Bare digits such as 1357
        // could also turn up inside an id or a timestamp and fail the test for no reason.
        if (!pin.isEmpty()) QVERIFY(!stored.contains("\"" + pin + "\""));
    }

    void warehousesOfTheEmployee() {
        VELKARO_REQUIRE_BACKEND();
        auto s = session();
        auto n = s->notifier();
        // The list the sign-in answer carries, by name; the backend's warehouses have no is_active
        // column, and a warehouse without one is active.
        QVERIFY(await(n->loginByNameAndPassword(adminLogin, "4821")));
        QStringList names;
        for (const Warehouse& w : n->state().availableWarehouses) {
            names << w.name();
            QVERIFY(w.isActive());
        }
        // Compares order as well as content: "М" sorts before "Ц".
        QCOMPARE(names, (QStringList{"Магазин на Советской", "Центральный склад"}));
        // The cashier may enter one warehouse only.
        QVERIFY(await(n->loginByNameAndPassword("demo-cashier", "1357")));
        // The second sign-in ran on the same notifier without a logout, so this also shows that
        // the new employee's list replaces the previous one: two entries become one.
        QCOMPARE(n->state().availableWarehouses.size(), 1);
        QCOMPARE(n->state().availableWarehouses[0].name(), "Магазин на Советской");
    }

    // A wrong password and an unknown company get the same message as a failed employee sign-in.
    void ownerSignIn() {
        VELKARO_REQUIRE_BACKEND();
        auto s = session();
        auto n = s->notifier();
        QVERIFY(!await(n->loginCompany("demo-company", "wrong-password")));
        QCOMPARE(n->state().error.value_or(""), "Неверный логин или пароль");
        QVERIFY(!await(n->loginCompany("no-such-company", "velkaro-demo-owner")));
        QCOMPARE(n->state().error.value_or(""), "Неверный логин или пароль");

        QVERIFY(await(n->loginCompany("demo-company", "velkaro-demo-owner")));
        const AuthState& st = n->state();
        // The owner has no employee row; the id is composed from "owner-" and the company id.
        QCOMPARE(st.currentEmployee->id(), QString("owner-") + kDemoCompanyId);
        QCOMPARE(st.currentRole->id(), "system-owner");
        QCOMPARE(st.availableWarehouses.size(), 2);
        // The saved mode decides which pair of saved credentials loginWithSavedCredentials() uses,
        // the owner's or the employee's.
        QCOMPARE(s->store.read(AuthNotifier::kBioModeKey).value_or(""), "owner");

        // Restart: restored as the owner, renewed online.
        auto again = s->notifier();
        QVERIFY(again->state().isFullyAuthenticated());
        QCOMPARE(again->state().currentRole->id(), "system-owner");
        QVERIFY(await(again->loginWithSavedCredentials()));
    }

    // The token a sign-in answers is accepted by the server and confines reads to its company.
    void tokenSeesOnlyItsCompany() {
        VELKARO_REQUIRE_BACKEND();
        auto s = session();
        auto n = s->notifier();
        QVERIFY(await(n->loginByNameAndPassword(adminLogin, "4821")));
        // The selects carry no company filter, so the restriction to one company has to come from
        // the server and the token.
        for (const QString table : {"companies", "warehouses", "roles", "employees"}) {
            const QJsonArray rows = await(s->client->from(table).select().fetchAll());
            // Without this check an empty answer would skip the loop below and pass without
            // proving anything.
            QVERIFY2(!rows.isEmpty(), qPrintable(table));
            for (const QJsonValue row : rows) {
                const QJsonObject o = row.toObject();
                // The column that names the company differs by table: id in companies,
                // organization_id in warehouses and company_id in the other two.
                const QString company = o.value(table == "companies"    ? "id"
                                                : table == "warehouses" ? "organization_id"
                                                                        : "company_id")
                                            .toString();
                QCOMPARE(company, kDemoCompanyId);
            }
        }
        // A foreign company's role cannot get a PIN from this token.
        const QJsonArray foreign =
            await(service->from("roles").select("id").eq("company_id", otherCompany).fetchAll());
        // The foreign role's id is read through the service client, and the row exists because
        // initTestCase() inserted it. The refusal arrives as a false result, not as an exception.
        QVERIFY(!await(s->repo->setRolePin(foreign[0].toObject().value("id").toString(), "0000")));
    }

    // No read of the table interface returns a PIN or a hash, as anon or signed in.
    void noPinOrHashThroughTheTableInterface() {
        VELKARO_REQUIRE_BACKEND();
        auto anon = client();
        // An anonymous read may be turned away in two ways, and both pass: an empty list, or a
        // BackendError with status 401 or 403. Another status fails the test.
        for (const QString table : {"roles", "employees", "companies"}) {
            try {
                const QJsonArray rows = await(anon->from(table).select().fetchAll());
                QVERIFY2(rows.isEmpty(), qPrintable(table));
            } catch (const BackendError& e) {
                QVERIFY(e.status() == 401 || e.status() == 403);
            }
        }
        auto s = session();
        auto n = s->notifier();
        QVERIFY(await(n->loginByNameAndPassword(adminLogin, "4821")));
        for (const QString table : {"roles", "employees"}) {
            // Searches the whole answer as text, so a PIN or hash is found in whichever column it
            // appears.
            const QByteArray text = QJsonDocument(await(s->client->from(table).select().fetchAll()))
                                        .toJson(QJsonDocument::Compact);
            QVERIFY2(!text.contains("$2a$") && !text.contains("$2b$"), qPrintable(table));
            QVERIFY(!text.contains("\"4821\"") && !text.contains("\"1357\"") && !text.contains("\"2468\""));
        }
        // This role does have a PIN, since the sign-in with 2468 works; the table interface still
        // shows null in its place.
        const QJsonObject role =
            await(s->client->from("roles").select().eq("id", roleWithPin).single().execute()).toObject();
        QVERIFY(role.value("pin_code").isNull());
    }

    // An employee without a role has full access: limited sessions never read his login.
    void fullAccessLoginsOnlyForFullAccess_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<bool>("seesFullAccessLogin");
        QTest::newRow("role with sales only") << loginWithPin << "2468" << false;
        // Even the administrator role does not see the login: what counts is an employee without a
        // role, not a role with many rights.
        QTest::newRow("administrator role") << adminLogin << "4821" << false;
        QTest::newRow("full access") << loginNoRole << ownerPassword << true;
    }
    void fullAccessLoginsOnlyForFullAccess() {
        VELKARO_REQUIRE_BACKEND();
        QFETCH(QString, login);
        QFETCH(QString, pin);
        QFETCH(bool, seesFullAccessLogin);
        auto s = session();
        auto n = s->notifier();
        QVERIFY(await(n->loginByNameAndPassword(login, pin)));
        const QJsonArray rows = await(s->client->from("employees").select("id,pin_code,role_id").fetchAll());
        // Flags gathered over all rows. seesOwnRow and seesRoleRows prove that the answer had
        // content, so a false seesNoRoleLogin means the login was withheld and not that the read
        // came back empty. Whether the row is missing or its pin_code is blank makes no difference
        // here.
        bool seesOwnRow = false, seesNoRoleLogin = false, seesRoleRows = false;
        for (const QJsonValue row : rows) {
            const QJsonObject o = row.toObject();
            seesOwnRow |= o.value("pin_code").toString() == login;
            seesNoRoleLogin |= o.value("pin_code").toString() == loginNoRole;
            seesRoleRows |= o.value("role_id").isString();
        }
        QVERIFY(seesOwnRow);
        QVERIFY(seesRoleRows);
        QCOMPARE(seesNoRoleLogin, seesFullAccessLogin);
    }

    // Follows one role through its life with two sessions: s stays signed in as the administrator
    // and changes the role, while probe tries the employee's sign-in. Using one session for both
    // would replace the administrator's token with the employee's.
    void rolePinWrites() {
        VELKARO_REQUIRE_BACKEND();
        auto s = session();
        auto n = s->notifier();
        QVERIFY(await(n->loginByNameAndPassword(adminLogin, "4821")));
        const QString roleId = freshId();
        const QString login = freshLogin();
        Role::Data d;
        d.id = roleId;
        d.companyId = kDemoCompanyId;
        d.name = "Склад";
        d.permissions = {"income"};
        d.pinCode = "7777";
        const auto stored = await(s->repo->upsertRole(Role(d)));
        QVERIFY(stored);
        QVERIFY(stored->pinCode().isEmpty());  // written, never read back
        insert("employees", employee(login, roleId));

        auto probe = session();
        auto p = probe->notifier();
        QVERIFY(await(p->loginByNameAndPassword(login, "7777")));
        // Saving the role again without its PIN keeps the PIN.
        d.pinCode.clear();
        d.name = "Склад 2";
        QVERIFY(await(s->repo->upsertRole(Role(d))));
        QVERIFY(await(p->loginByNameAndPassword(login, "7777")));
        // The function sets a new one.
        QVERIFY(await(s->repo->setRolePin(roleId, "8888")));
        // Both directions are checked: the old PIN stops working and the new one works.
        QVERIFY(!await(p->loginByNameAndPassword(login, "7777")));
        QVERIFY(await(p->loginByNameAndPassword(login, "8888")));
        // Deleting the role ends its employees' sign-in.
        QVERIFY(await(s->repo->deleteRole(roleId)));
        QVERIFY(!await(p->loginByNameAndPassword(login, "8888")));
        QCOMPARE(p->state().error.value_or(""), "Неверный логин или пароль");
    }

    // isLoginTaken() has three answers: true, false, and no value when the question could not be
    // answered. A caller must not take the missing value for "free".
    void loginTaken() {
        VELKARO_REQUIRE_BACKEND();
        auto s = session();
        auto n = s->notifier();
        QCOMPARE(await(s->repo->isLoginTaken(adminLogin)), std::nullopt);  // not for anon
        QVERIFY(await(n->loginByNameAndPassword(adminLogin, "4821")));
        QCOMPARE(await(s->repo->isLoginTaken(adminLogin)), std::optional<bool>(true));
        QCOMPARE(await(s->repo->isLoginTaken(freshLogin())), std::optional<bool>(false));
        // Logins are unique across companies.
        QVERIFY_THROWS_EXCEPTION(BackendError,
                                 insert("employees", employee(adminLogin, QJsonValue(), true, otherCompany)));
    }

    // Restore, then renewal: a deactivated employee is signed out at the next start.
    void deactivatedEmployeeIsSignedOutAtStart() {
        VELKARO_REQUIRE_BACKEND();
        const QString login = freshLogin();
        const QJsonObject row = employee(login, QJsonValue());
        insert("employees", row);
        auto s = session();
        {
            // The inner scopes destroy each notifier before the next start, so what carries over
            // is the Session's store and preferences.
            auto n = s->notifier();
            QVERIFY(await(n->loginByNameAndPassword(login, ownerPassword)));
            n->selectWarehouse(n->state().availableWarehouses[0].id());
        }
        {
            auto n = s->notifier();  // still active: restored and renewed, selection kept
            QVERIFY(n->state().isFullyAuthenticated());
            QVERIFY(n->state().selectedWarehouse());
        }
        await(service->from("employees")
                  .update({{"is_active", false}})
                  .eq("id", row.value("id").toString())
                  .execute());
        // The third start still finds a stored session; it is the renewal that ends it. notifier()
        // waits for that renewal, so the checks need no polling.
        auto n = s->notifier();
        QVERIFY(!n->state().isFullyAuthenticated());
        QVERIFY(!s->store.read(AuthNotifier::kStoredSessionKey));
        QVERIFY(!s->client->hasSessionToken());
    }

    // Seeded from the backend into a real local database (rows without is_active), the warehouses are
    // listed by the session as active, and the selection stands.
    void backendSeededWarehousesAreListed() {
        VELKARO_REQUIRE_BACKEND();
        auto s = session();
        const std::unique_ptr<PowerSyncDb> db = await(openPowerSync(s->dir.filePath("velkaro.db")));
        // Must come before notifier(), which hands over the repository that s->repo holds at the
        // time of the call.
        s->repo = std::make_shared<AuthRepository>(s->client.get(), db.get());
        auto n = s->notifier();
        QVERIFY(await(n->loginByNameAndPassword(adminLogin, "4821")));
        n->selectWarehouse(velkaro::test::kDemoWarehouseId);
        test::QueueOver queue(db.get());
        WarehouseRepository warehouses(s->client.get(), db.get(), queue.get());
        QVERIFY(await(warehouses.seedWarehouses(kDemoCompanyId)));
        const Rows rows = await(db->getAll("SELECT is_active FROM warehouses WHERE organization_id = ?",
                                           {QString(kDemoCompanyId)}));
        QVERIFY(rows.size() >= 2);
        // Makes sure the local rows really lack the value, so the refresh below has to treat a
        // missing is_active as active.
        for (const Row& r : rows) QVERIFY(r.value("is_active").isNull());
        const qsizetype signedIn = n->state().availableWarehouses.size();
        // Replaces the list from the sign-in answer with one read from the local database. Both
        // must have the same size, and the warehouse chosen earlier must still be selected.
        await(n->refreshWarehouses());
        QCOMPARE(n->state().availableWarehouses.size(), signedIn);
        for (const Warehouse& w : n->state().availableWarehouses)
            QVERIFY2(w.isActive(), qPrintable(w.name()));
        QCOMPARE(n->state().selectedWarehouseId, std::optional<QString>(velkaro::test::kDemoWarehouseId));
    }

    // Mid-session, a request the backend refuses as unauthorized (the employee was switched off)
    // makes the session be checked, and the ended session signs out with its message.
    void requestRefusedMidSessionSignsOut() {
        VELKARO_REQUIRE_BACKEND();
        const QString login = freshLogin();
        const QJsonObject row = employee(login, QJsonValue());
        insert("employees", row);
        auto s = session();
        auto n = s->notifier();
        QVERIFY(await(n->loginByNameAndPassword(login, ownerPassword)));
        n->selectWarehouse(n->state().availableWarehouses[0].id());
        // While the session stands, requests change nothing.
        await(s->client->from("products").select().limit(1).execute());
        QVERIFY(n->state().isFullyAuthenticated());

        await(service->from("employees")
                  .update({{"is_active", false}})
                  .eq("id", row.value("id").toString())
                  .execute());
        // The caller still gets the exception for its own request. The session check it sets off
        // runs separately, so QTRY_VERIFY below keeps the event loop turning until the sign-out
        // has happened.
        QVERIFY_THROWS_EXCEPTION(BackendError,
                                 await(s->client->from("products").select().limit(1).execute()));
        QTRY_VERIFY(!n->state().isFullyAuthenticated());
        QCOMPARE(n->state().error.value_or(""), AuthNotifier::kSessionEnded);
        QVERIFY(!s->store.read(AuthNotifier::kStoredSessionKey));
        QVERIFY(!s->client->hasSessionToken());
        QVERIFY(n->state().availableWarehouses.isEmpty());
    }

    // A token the server no longer accepts (here: signed with another secret) ends the session too.
    void refusedTokenSignsOut() {
        VELKARO_REQUIRE_BACKEND();
        auto s = session();
        // storedSession() sets the expiry an hour ahead, so the stored session passes the local
        // expiry check and its end must come from the server's refusal.
        s->store.write(AuthNotifier::kStoredSessionKey,
                       authtest::storedSession({{"token", "eyJhbGciOiJIUzI1NiJ9.e30.c2lnbmF0dXJl"}}));
        auto n = s->notifier();
        QVERIFY(!n->state().isFullyAuthenticated());
        QVERIFY(!s->store.read(AuthNotifier::kStoredSessionKey));
    }

    void nothingSecretOnDisk() {
        VELKARO_REQUIRE_BACKEND();
        auto s = session();
        const std::unique_ptr<PowerSyncDb> db = await(PowerSyncDb::open(s->dir.filePath("velkaro.db")));
        s->repo = std::make_shared<AuthRepository>(s->client.get(), db.get());
        auto n = s->notifier();
        QVERIFY(await(n->loginByNameAndPassword(adminLogin, "4821")));
        n->selectWarehouse(n->state().availableWarehouses[0].id());
        const QByteArray token = s->client->accessToken().toUtf8();
        // Closes the preferences before the files are read. The notifier still holds the old
        // pointer, so do not call it after this line.
        s->prefs.reset();
        // Goes through whatever files the directory holds, so files the database keeps beside
        // velkaro.db are searched too.
        for (const QString& file : QDir(s->dir.path()).entryList(QDir::Files)) {
            QFile f(s->dir.filePath(file));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            QVERIFY2(!bytes.contains("4821") && !bytes.contains(token) && !bytes.contains("$2a$"),
                     qPrintable(file));
        }
    }
};

// Gives the tests a QCoreApplication, and with it the event loop that awaited tasks and timers
// need, without a display. The moc include below is required because the Q_OBJECT class is defined
// in a .cpp file.
QTEST_GUILESS_MAIN(TestAuthBackend)
#include "tst_auth_backend.moc"
