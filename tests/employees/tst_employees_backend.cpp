// The staff store and the employee editor against velkaro-backend over the shipped schema and the
// demo company: the legacy role word, the change set, the list and role orders, and the login rules.
// Fixture rows get fresh ids and logins (and a company of their own where order matters).

#include "support/backend_env.h"
#include "support/settle.h"
#include "support/test_snack_bars.h"
#include "../staff/staff_test_support.h"
#include "data/employee_repository.h"
#include "data/realtime/supabase_realtime_service.h"
#include "providers/auth_provider.h"
#include "providers/employee_provider.h"
#include "providers/staff_rights_provider.h"
#include "screens/employees/edit_employee_controller.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QUuid>
#include <QtTest/QtTest>

#include <functional>

using namespace velkaro;
using namespace velkaro::employees;
using staff_test::run;
using velkaro::test::BackendEnv;
using velkaro::test::kDemoCompanyId;

namespace {

// Runs the employee repository, the live employee list and the editor form against a running
// backend, then checks the rows that were really stored. A service client prepares fixtures and
// reads results back, while the form and the list work inside a scope with its own container and
// token. Requests of that scope pass through forward() to a second client, which lets a test slip
// in another writer between the login check and the write. initTestCase() sets up the environment,
// the service client and a second company, and the tests rely on all three.
const QString kCashierRole = "6f1c2a7e-0d4b-4c1e-9a51-3d2f00000102";
// Expected from two different paths: the check that runs before saving, and a write refused
// because the login was taken in the same company meanwhile.
const QString kTakenMessage = "Этот пин-код уже используется другим сотрудником";

QString freshId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}
// Joins the ends of two separate UUIDs in capitals, giving the form "3F2A-09BC". Nothing looks for
// an existing login; the tests rely on eight random hex digits not repeating.
QString freshLogin() {
    return freshId().left(4).toUpper() + "-" + freshId().right(4).toUpper();
}

// Forwards every request to the backend; after the login check has been answered, `between` runs
// before the answer reaches the form (another writer taking the login meanwhile).
QCoro::Task<HttpResponse> forward(SupabaseClient* network, std::shared_ptr<std::function<QCoro::Task<>()>> between,
                                  HttpRequest request) {
    // Has to be worked out before the request is moved into send(), after which its URL can no
    // longer be relied on.
    const bool check = request.url.path().endsWith("/rpc/is_login_taken");
    HttpResponse response = co_await network->send(std::move(request));
    // The answer is already in hand here, so the other writer cannot alter it. The hook is looked
    // up at each login check, which lets a test set or clear it after the scope is built; an empty
    // one is skipped.
    if (check && *between) co_await (*between)();
    co_return response;
}

}  // namespace

class TestEmployeesBackend : public QObject {
    Q_OBJECT

    BackendEnv env;
    std::unique_ptr<SupabaseClient> service;  // bypasses row-level security, for fixtures and checks
    QString otherCompany;

    // Each call makes an independent client with the public key; a token, when given, decides
    // whose rights its requests carry.
    std::unique_ptr<SupabaseClient> client(const QByteArray& token = {}) {
        auto c = std::make_unique<SupabaseClient>(QUrl(env.url), QString::fromUtf8(env.key));
        if (!token.isEmpty()) c->setSessionToken(QString::fromUtf8(token));
        return c;
    }

    // The owner of a company in a provider scope (the demo company unless named).
    struct Scope {
        // Members are destroyed from the last to the first, so the container goes before the
        // realtime service and the client that it holds as plain pointers.
        std::unique_ptr<SupabaseClient> client;
        std::unique_ptr<SupabaseClient> network;  // what the client's requests go through
        std::unique_ptr<SupabaseRealtimeService> realtime;
        std::unique_ptr<vx::ProviderContainer> container;
        // Shared by the test and the transport, and empty at first, which means no other writer.
        // The pointer itself must stay the same: tests assign through it, since the transport
        // keeps its own copy.
        std::shared_ptr<std::function<QCoro::Task<>()>> between =
            std::make_shared<std::function<QCoro::Task<>()>>();
        EmployeeListNotifier* list() { return container->notifier(employeeListProvider); }
    };
    // Builds the scope from the inside out: both clients, the transport between them, realtime,
    // then the container that is handed all of it. With asService the scope carries the service
    // token instead of the owner's.
    std::unique_ptr<Scope> owner(const QString& company = kDemoCompanyId, bool asService = false) {
        auto s = std::make_unique<Scope>();
        const QByteArray token = asService ? env.serviceToken() : env.tokenFor(company, "owner-" + company);
        s->network = client(token);
        s->client = client(token);
        // Only the outer client is rerouted; the inner one sends the request on. The lambda copies
        // the inner pointer and the shared hook but not the scope, so the scope does not end up
        // owning itself.
        s->client->setTransport([net = s->network.get(), between = s->between](HttpRequest r) {
            return forward(net, between, std::move(r));
        });
        s->realtime = std::make_unique<SupabaseRealtimeService>(s->client.get());
        Company::Data data;
        data.id = company;
        data.title = "Тест";
        // Company, rights and warehouse choices are fixed values, while the client is a working
        // one, so employee and role calls do reach the backend.
        s->container = std::make_unique<vx::ProviderContainer>(std::vector<vx::Override>{
            testing::snackBarsOverride(),
            supabaseClientProvider.overrideWithValue(s->client.get()),
            realtimeServiceProvider.overrideWithValue(s->realtime.get()),
            currentCompanyProvider.overrideWithValue(Company(data)),
            tableChangeSourceProvider.overrideWithValue(noTableChanges()),
            staff::staffRightsProvider.overrideWithValue(staff::StaffRights{true, {}}),
            employeeWarehouseChoicesProvider.overrideWithValue(QList<Warehouse>{})});
        return s;
    }

    // Reads through the service client, so the check sees what is stored and not what an owner may
    // see. A missing row turns into an empty object.
    QJsonObject row(const QString& table, const QString& id) {
        return run(service->from(table).select().eq("id", id).maybeSingle().execute()).toObject();
    }
    QString insertRole(const QString& company, const QString& name) {
        const QString id = freshId();
        run(service->from("roles")
                .insert(QJsonObject{{"id", id}, {"company_id", company}, {"name", name}, {"permissions", "{sales}"}})
                .execute());
        return id;
    }
    // Only builds the values, so a test can also hold them back and insert them later, as the
    // login race does. The cashier role belongs to the demo company, so other companies get null.
    // Extra keys go in last and replace defaults: changeSet() turns "monthly" into "hourly" that
    // way.
    QJsonObject employeeValues(const QString& login, const QString& company = kDemoCompanyId,
                               const QString& name = QString(), const QJsonObject& more = {}) {
        QJsonObject values{{"id", freshId()},
                           {"company_id", company},
                           {"name", name.isEmpty() ? "Тест " + login : name},
                           {"pin_code", login},
                           {"role_id", company == kDemoCompanyId ? QJsonValue(kCashierRole) : QJsonValue()},
                           {"is_active", true},
                           {"salary_type", "monthly"}};
        for (auto it = more.begin(); it != more.end(); ++it) values.insert(it.key(), it.value());
        return values;
    }
    // The id is chosen here before the insert, so it can be returned without reading the row back.
    QString insertEmployee(const QString& login, const QString& company = kDemoCompanyId,
                           const QString& name = QString(), const QJsonObject& more = {}) {
        const QJsonObject values = employeeValues(login, company, name, more);
        run(service->from("employees").insert(values).execute());
        return values.value("id").toString();
    }
    Employee employeeOf(const QString& id) { return Employee::fromJson(row("employees", id)); }
    // The employee as the live list holds him now.
    static std::optional<Employee> listed(EmployeeListNotifier* list, const QString& id) {
        // A list that has no value yet counts as empty, so the caller gets nullopt and not an
        // error.
        for (const Employee& e : list->state().valueOr({}))
            if (e.id() == id) return e;
        return std::nullopt;
    }

private slots:
    void initTestCase() {
        VELKARO_REQUIRE_BACKEND();
        env = BackendEnv::fromEnvironment();
        service = client(env.serviceToken());
        // Made once for the whole run; the role and login tests add their rows to it without
        // touching the demo company's.
        otherCompany = freshId();
        run(service->from("companies").insert(QJsonObject{{"id", otherCompany}, {"title", "Чужая"}}).execute());
    }

    // Runs before each data row too, so a message left by an earlier case cannot satisfy or spoil
    // the next.
    void init() { staff_test::clearSnack(); }

    // The names pin down the matching: a word inside a longer one counts, capitals do not matter,
    // and owner wins where a name holds both, as in "Manager and owner".
    void legacyRole_data() {
        QTest::addColumn<QString>("roleName");  // empty: no such role
        QTest::addColumn<QString>("word");
        QTest::newRow("Совладелец") << "Совладелец" << "owner";
        QTest::newRow("Старший Менеджер") << "Старший Менеджер" << "manager";
        QTest::newRow("Manager and owner") << "Manager and owner" << "owner";
        QTest::newRow("Управляющий") << "Управляющий" << "manager";
        QTest::newRow("Кассир") << "Кассир" << "cashier";
        QTest::newRow("no row") << "" << "cashier";
    }
    void legacyRole() {
        VELKARO_REQUIRE_BACKEND();
        QFETCH(QString, roleName);
        QFETCH(QString, word);
        EmployeeRepository repository(service.get());
        // For the empty name the id is fresh and never inserted, so the lookup itself works and
        // finds nothing.
        const QString roleId = roleName.isEmpty() ? freshId() : insertRole(otherCompany, roleName);
        QCOMPARE(run(repository._determineLegacyRole(roleId)), word);
        // And the word goes with the role on a creation.
        if (roleName.isEmpty()) return;
        // Without a role row there is nothing to attach to a new employee, so that case ends with
        // the lookup.
        NewEmployee values;
        values.name = "Тест Роль";
        values.pinCode = freshLogin();
        values.roleId = roleId;
        const Employee made = run(repository.createEmployee(otherCompany, values));
        // The word is read from the stored row, since the returned object would not prove that the
        // column was written.
        QCOMPARE(row("employees", made.id()).value("role").toString(), word);
    }

    void failedLookupIsCashier() {
        VELKARO_REQUIRE_BACKEND();
        // Points at a local port where no server is expected, so the request fails and the lookup
        // has to fall back to the cashier word without an error.
        SupabaseClient nowhere(QUrl("http://127.0.0.1:9"), "pk");
        EmployeeRepository repository(&nowhere);
        QCOMPARE(run(repository._determineLegacyRole(freshId())), "cashier");
        QCOMPARE(run(repository._determineLegacyRole(std::nullopt)), "cashier");
    }

    // Each change against the same stored row: clear flags win over given values, absent keys keep
    // the stored values.
    void changeSet() {
        VELKARO_REQUIRE_BACKEND();
        auto s = owner();
        const QString login = freshLogin();
        // Fills each column that a case below clears or must leave alone; on an already empty
        // column, clearing and keeping would look the same.
        const QString id = insertEmployee(login, kDemoCompanyId, QString(),
                                          {{"phone", "0700 11 22 33"},
                                           {"inn", "123"},
                                           {"allowed_warehouses", "w-1"},
                                           {"salary_type", "hourly"},
                                           {"salary_amount", 150},
                                           {"salary_auto_deduct", true}});
        // Read back and not taken from the values above, so it also holds the columns that the
        // backend filled in itself.
        const QJsonObject before = row("employees", id);
        struct Case {
            const char* name;
            std::function<void(EmployeeChanges&)> change;
            QJsonObject expected;  // the columns that differ from `before`
        };
        // Each case lists only the columns that should differ. Clearing the role changes two of
        // them, because the legacy word is derived again along with role_id and becomes "cashier".
        const QList<Case> cases = {
            {"nothing optional", [](EmployeeChanges&) {}, {}},
            {"clear role wins over a given role",
             [](EmployeeChanges& c) {
                 // Value and clear flag are set together on purpose; without the value the case
                 // would not show which of them wins. The phone and warehouse cases do the same.
                 c.roleId = kCashierRole;
                 c.clearRole = true;
             },
             {{"role_id", QJsonValue()}, {"role", "cashier"}}},
            {"clear phone wins over a given phone",
             [](EmployeeChanges& c) {
                 c.phone = "0555";
                 c.clearPhone = true;
             },
             {{"phone", QJsonValue()}}},
            {"given texts", [](EmployeeChanges& c) { c.inn = "456"; c.passportIssuedBy = "МВД"; },
             {{"inn", "456"}, {"passport_issued_by", "МВД"}}},
            {"warehouses given", [](EmployeeChanges& c) { c.allowedWarehouses = QStringList{"w-1", "w-2"}; },
             {{"allowed_warehouses", "w-1,w-2"}}},
            {"clear warehouses wins",
             [](EmployeeChanges& c) {
                 c.allowedWarehouses = QStringList{"w-3"};
                 c.clearAllowedWarehouses = true;
             },
             {{"allowed_warehouses", QJsonValue()}}},
            {"salary given",
             [](EmployeeChanges& c) {
                 c.salaryType = SalaryType::percentServices;
                 c.salaryAmount = 2.5;
                 c.salaryAutoDeduct = false;
             },
             {{"salary_type", "percent_services"}, {"salary_amount", 2.5}, {"salary_auto_deduct", false}}},
            {"login left out", [](EmployeeChanges& c) { c.pinCode.reset(); }, {}},
        };
        // Each case starts from the same stored row, so their order does not matter and one failed
        // change cannot leak into the next.
        for (const Case& k : cases) {
            // Back to the fixture, then the one change.
            QJsonObject reset = before;
            // Identity and timestamps are left out of the reset, so it puts back only the columns
            // that a change may touch.
            for (const char* key : {"id", "company_id", "created_at", "updated_at"}) reset.remove(key);
            run(service->from("employees").update(reset).eq("id", id).execute());
            EmployeeChanges c;
            c.id = id;
            c.name = before.value("name").toString();
            c.pinCode = login;
            // No role given and no clear flag set: the stored role has to stay, which the first
            // case confirms.
            c.roleId = std::nullopt;
            c.isActive = true;
            // Applied after the common values so that a case can also take one away, as the last
            // one does with the login.
            k.change(c);
            // Goes through the owner's live list, so the change is made with the owner's rights;
            // the service client only resets and reads.
            QVERIFY2(run(s->list()->updateEmployee(c)), k.name);
            const QJsonObject after = row("employees", id);
            // Walks through all columns of the fixture, not just the expected ones, so a side
            // effect on any other column fails the case as well.
            for (auto it = before.begin(); it != before.end(); ++it) {
                if (it.key() == "updated_at") continue;
                // contains() is needed because null is a valid expectation: a cleared phone must
                // be null, while an unlisted column must equal its old value.
                const QJsonValue want = k.expected.contains(it.key()) ? k.expected.value(it.key()) : it.value();
                QVERIFY2(after.value(it.key()) == want,
                         qPrintable(QString("%1: %2").arg(k.name, it.key())));
            }
            QVERIFY(after.value("updated_at") != before.value("updated_at"));
        }
        // An empty list of warehouses would read back as all of them: refused, nothing written.
        EmployeeChanges none;
        // The new name serves as a marker: had anything been written, the stored name would no
        // longer match the fixture's.
        none.id = id;
        none.name = "Тест";
        // An empty list is a given value, unlike an optional left unset, which would keep the
        // stored warehouses.
        none.allowedWarehouses = QStringList{};
        QVERIFY(!run(s->list()->updateEmployee(none)));
        QCOMPARE(row("employees", id).value("name").toString(), before.value("name").toString());
    }

    // The editor's creation stores empty fields as empty texts; its change makes them null.
    void editorEmptyFields() {
        VELKARO_REQUIRE_BACKEND();
        auto s = owner();
        // No employee is passed, so saving creates one.
        EditEmployeeController create(s->container.get(), std::nullopt);
        // The blanks around the name must be gone in the stored row.
        create.setName("  Тест Редактор ");
        create.generateLogin();
        // Typed with a comma and expected as the number 2.5.
        create.setRate("2,5");
        QSignalSpy created(&create, &EditEmployeeController::finished);
        create.save();
        QVERIFY(settle(create));
        QCOMPARE(staff_test::snack(), QString());
        QCOMPARE(created.count(), 1);
        // The form does not hand out the new id here, so the row is found by the generated login;
        // exactly one may exist.
        const QJsonArray rows =
            run(service->from("employees").select().eq("pin_code", create.login()).execute()).toArray();
        QCOMPARE(rows.size(), 1);
        QJsonObject stored = rows[0].toObject();
        QCOMPARE(stored.value("name").toString(), "Тест Редактор");
        QCOMPARE(stored.value("salary_amount").toDouble(), 2.5);
        for (const char* key : {"phone", "inn", "passport_number", "passport_issued_by", "passport_issued_date"})
            QVERIFY2(stored.value(key) == QJsonValue(""), key);
        QVERIFY(stored.value("role_id").isNull());
        // No warehouse was chosen, and that is stored as null, the value that stands for all
        // warehouses.
        QVERIFY(stored.value("allowed_warehouses").isNull());
        QCOMPARE(stored.value("is_active").toBool(), true);

        // Nothing reloads the list here, so the new employee must already be in it once saving has
        // finished.
        const std::optional<Employee> made = listed(s->list(), stored.value("id").toString());
        QVERIFY(made && made->phone() == QString(""));

        // Saved unchanged: his own login is free, the rate stays, the empty texts become null.
        const QString id = stored.value("id").toString();
        // Opened on the row as read back, so the form starts from the stored values, including the
        // empty texts.
        EditEmployeeController edit(s->container.get(), employeeOf(id));
        QSignalSpy edited(&edit, &EditEmployeeController::finished);
        edit.save();
        QVERIFY(settle(edit));
        QCOMPARE(staff_test::snack(), QString());
        QCOMPARE(edited.count(), 1);
        stored = row("employees", id);
        // The rate has gone from number to field and back to number without being retyped, and
        // must still be 2.5.
        QCOMPARE(stored.value("salary_amount").toDouble(), 2.5);
        for (const char* key : {"phone", "inn", "passport_number", "passport_issued_by", "passport_issued_date"})
            QVERIFY2(stored.value(key).isNull(), key);
        // The list was refreshed before the change completed.
        const std::optional<Employee> after = listed(s->list(), id);
        QVERIFY(after && !after->phone());
    }

    // A login held in another company passes the check (it tells only of the own company) but not the
    // write, which is refused like any refused save and so not named as taken; one taken in the own
    // company between the check and the write is named as taken.
    void loginTakenAtTheWrite_data() {
        QTest::addColumn<bool>("race");
        QTest::addColumn<QString>("message");
        QTest::newRow("another company") << false << "Не удалось сохранить сотрудника. Попробуйте еще раз.";
        QTest::newRow("between check and write") << true << kTakenMessage;
    }
    void loginTakenAtTheWrite() {
        VELKARO_REQUIRE_BACKEND();
        QFETCH(bool, race);
        QFETCH(QString, message);
        // One scope serves both halves of the test, so the hook set for the race has to be cleared
        // before the second half.
        auto s = owner();
        const QString login = freshLogin();
        if (race) {
            SupabaseClient* writer = service.get();
            // Uses the same login as the form but a fresh id, so the login is what the two rows
            // clash over.
            const QJsonObject values = employeeValues(login);
            *s->between = [writer, values]() -> QCoro::Task<> {
                // The captures belong to the lambda object and not to the coroutine, so the lambda
                // must stay in the hook until this insert is done. The hook is cleared only after
                // settle(). The service client sends directly, so this request does not pass
                // through forward().
                co_await writer->from("employees").insert(values).execute();
            };
        } else {
            insertEmployee(login, otherCompany);
            // States the premise: the check calls the login free although another company holds
            // it, so the refusal has to come from the write.
            QVERIFY(!run(s->list()->isPinCodeTaken(login, std::nullopt)));
        }
        EditEmployeeController form(s->container.get(), std::nullopt);
        form.setName("Тест Дубль");
        form.setLogin(login);
        QSignalSpy finished(&form, &EditEmployeeController::finished);
        form.save();
        QVERIFY(settle(form));
        QCOMPARE(staff_test::snack(), message);
        // A refused save must neither report success nor leave the form busy, or the user could
        // not try again.
        QCOMPARE(finished.count(), 0);
        QVERIFY(!form.busy());
        // One row is the other writer's; a second would mean that the form's write got through
        // after all.
        QCOMPARE(run(service->from("employees").select("id").eq("pin_code", login).execute()).toArray().size(), 1);
        // A login taken in the own company is refused by the check itself.
        *s->between = {};
        // In the race case the first message is the same text, so without clearing it the last
        // comparison could pass on the old one.
        staff_test::clearSnack();
        const QString own = freshLogin();
        insertEmployee(own);
        // The same form is used again, which also shows that it can save after a refusal.
        form.setLogin(own);
        form.save();
        QVERIFY(settle(form));
        QCOMPARE(staff_test::snack(), kTakenMessage);
    }

    // The list from Z to A; the roles by plain character codes.
    void orders() {
        VELKARO_REQUIRE_BACKEND();
        // A company of its own keeps the lists down to exactly the rows inserted here.
        const QString company = freshId();
        run(service->from("companies").insert(QJsonObject{{"id", company}, {"title", "Порядок"}}).execute());
        // Inserted in an order that is neither the expected one nor its reverse, so the insertion
        // order cannot pass for sorting.
        for (const char* name : {"Beta", "Alpha", "Gamma"}) insertEmployee(freshLogin(), company, name);
        EmployeeRepository repository(service.get());
        QStringList names;
        for (const Employee& e : run(repository.getEmployees(company))) names << e.name();
        QCOMPARE(names, (QStringList{"Gamma", "Beta", "Alpha"}));

        // By character code "C" (0x43) comes before "a" (0x61), and Cyrillic "Б" (0x411) after
        // both. Sorting without regard to case would put admin first.
        for (const char* name : {"admin", "Бухгалтер", "Cashier"}) insertRole(company, name);
        auto s = owner(company, true);
        QStringList roles;
        // The callback writes to a local list through a reference, so the subscription must not
        // outlive it; it is closed explicitly at the end.
        auto sub = s->container->listen(
            rolesListProvider,
            [&roles](const vx::AsyncValue<QList<Role>>& value) {
                // Each update brings the whole list, so the names are replaced and not added to.
                roles.clear();
                for (const Role& r : value.valueOr({})) roles << r.name();
            },
            true);
        // Retried because the roles arrive through a stream, some time after listen() has
        // returned.
        QTRY_COMPARE(roles, (QStringList{"Cashier", "admin", "Бухгалтер"}));
        sub.close();
    }
};

QTEST_MAIN(TestEmployeesBackend)
#include "tst_employees_backend.moc"
