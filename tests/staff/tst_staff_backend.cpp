// The staff store and the staff dialog's forms against velkaro-backend over the shipped schema and the
// demo company: employee writes and the login check, role PINs that sign in, and who may grant access.
// Fixture rows get fresh ids and logins, so runs do not disturb others.

#include "support/settle.h"
#include "support/test_snack_bars.h"
#include "support/backend_env.h"
#include "data/auth_repository.h"
#include "data/employee_repository.h"
#include "data/realtime/supabase_realtime_service.h"
#include "providers/auth_provider.h"
#include "providers/auth_repository_provider.h"
#include "providers/employee_provider.h"
#include "providers/employee_repository_provider.h"
#include "screens/staff/employee_form_controller.h"
#include "screens/common/role_form_controller.h"
#include "providers/staff_rights_provider.h"
#include "providers/staff_warehouses_provider.h"
#include "staff_test_support.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QUuid>
#include <QtTest/QtTest>

using namespace velkaro;
using namespace velkaro::staff;
using staff_test::run;
using velkaro::test::BackendEnv;
using velkaro::test::kDemoCompanyId;

namespace {

// The tests do not create these four rows, so the backend must already hold them. The first two
// are used as role ids, the other two as employee ids and token subjects.
const QString kAdminRole = "6f1c2a7e-0d4b-4c1e-9a51-3d2f00000101";
const QString kCashierRole = "6f1c2a7e-0d4b-4c1e-9a51-3d2f00000102";
const QString kCashierId = "6f1c2a7e-0d4b-4c1e-9a51-3d2f00000402";
const QString kAdminId = velkaro::test::kDemoAdminId;

// Without braces, the form the fixed ids above have too.
QString freshId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}
// The first four characters of one id and the last four of another, in capitals: ids starting
// "6f1c" and ending "0402" give "6F1C-0402". That is eight random hex digits, so a clash between
// runs is very unlikely.
QString freshLogin() {
    return freshId().left(4).toUpper() + "-" + freshId().right(4).toUpper();
}

}  // namespace

// The tests act through a Scope, which is one signed-in session, and then check the result through
// the service client, which sees rows whatever that session may read. Fixtures are written through
// the service client too, past the forms and repositories under test.
class TestStaffBackend : public QObject {
    Q_OBJECT

    BackendEnv env;
    std::unique_ptr<SupabaseClient> service;  // bypasses row-level security, for fixtures and checks
    // Created once per run in initTestCase; employees placed in it hold logins that the demo
    // company's sessions must not learn about.
    QString otherCompany;

    // With an empty token the client has the key but no session. signsIn and the check without an
    // answer in loginCheck need exactly that.
    std::unique_ptr<SupabaseClient> client(const QByteArray& token = {}) {
        auto c = std::make_unique<SupabaseClient>(QUrl(env.url), QString::fromUtf8(env.key));
        if (!token.isEmpty()) c->setSessionToken(QString::fromUtf8(token));
        return c;
    }

    // A provider scope signed in as one session of the demo company.
    struct Scope {
        // Declared first, so destroyed last: the realtime service and both repositories are built
        // on a raw pointer to it. The container, which is handed all of them, is declared last and
        // goes first.
        std::unique_ptr<SupabaseClient> client;
        std::unique_ptr<SupabaseRealtimeService> realtime;
        std::shared_ptr<EmployeeRepository> repository;
        std::shared_ptr<AuthRepository> auth;
        std::unique_ptr<vx::ProviderContainer> container;
        // The notifier is reached through the container, so use the pointer only while the Scope
        // lives.
        EmployeeListNotifier* list() { return container->notifier(employeeListProvider); }
    };
    // The subject goes into the token, by which the backend judges a request. The rights go only
    // to the forms and notifiers. Nothing ties the two together, so the caller must pass rights
    // that fit the subject, unless a mismatch is what the test is about.
    std::unique_ptr<Scope> scopeAs(const QString& subject, const StaffRights& rights) {
        auto s = std::make_unique<Scope>();
        s->client = client(env.tokenFor(kDemoCompanyId, subject));
        s->realtime = std::make_unique<SupabaseRealtimeService>(s->client.get());
        s->repository = std::make_shared<EmployeeRepository>(s->client.get());
        s->auth = std::make_shared<AuthRepository>(s->client.get(), nullptr);
        Company::Data company;
        company.id = kDemoCompanyId;
        company.title = "Демо компания";
        // With a source of no table changes, a refreshed list can only be the work of the call
        // under test. The empty warehouse list spares the forms a local database.
        s->container = std::make_unique<vx::ProviderContainer>(std::vector<vx::Override>{
            testing::snackBarsOverride(),
            supabaseClientProvider.overrideWithValue(s->client.get()),
            realtimeServiceProvider.overrideWithValue(s->realtime.get()),
            employeeRepositoryProvider.overrideWithValue(s->repository),
            authRepositoryProvider.overrideWithValue(s->auth),
            currentCompanyProvider.overrideWithValue(Company(company)),
            tableChangeSourceProvider.overrideWithValue(noTableChanges()),
            staffRightsProvider.overrideWithValue(rights),
            localWarehousesForDialogProvider.overrideWith(
                [](vx::Ref&) -> QCoro::Task<QList<Warehouse>> { co_return QList<Warehouse>{}; })});
        return s;
    }
    // The subject is not an employee id but "owner-" and the company's id. The rights are the full
    // access flag, with no keys listed.
    std::unique_ptr<Scope> owner() { return scopeAs("owner-" + QString(kDemoCompanyId), {true, {}}); }

    // When no row has the id the result is an empty object, so the tests check a deleted or
    // unwritten row with isEmpty().
    QJsonObject row(const QString& table, const QString& id) {
        return run(service->from(table).select().eq("id", id).maybeSingle().execute()).toObject();
    }
    // Returns the row's id, not its login. A null roleId stores an employee without a role, which
    // is what full access looks like in the table; another company's id makes a login foreign to
    // the demo sessions.
    QString insertEmployee(const QString& login, const QJsonValue& roleId, bool active = true,
                           const QString& company = kDemoCompanyId) {
        const QString id = freshId();
        run(service->from("employees")
                .insert(QJsonObject{{"id", id},
                                    {"company_id", company},
                                    {"name", "Тест " + login},
                                    {"pin_code", login},
                                    {"role_id", roleId},
                                    {"is_active", active},
                                    {"salary_type", "monthly"}})
                .execute());
        return id;
    }
    // Signs in as an employee on a client of its own.
    bool signsIn(const QString& login, const QString& pin) {
        // A client without a session, so the answer rests on the login and PIN alone and the
        // scopes of the calling test stay signed in as they were.
        auto probe = client();
        AuthRepository repo(probe.get(), nullptr);
        return run(repo.verifyByNameAndPassword(login, pin)).status == SignInOutcome::Signed;
    }
    // Meant for rows that still exist; for a deleted one it would parse an empty object. Use row()
    // to check for absence.
    Employee employeeOf(const QString& id) { return Employee::fromJson(row("employees", id)); }

private slots:
    // The environment is read before client() is called, because the URL and key come from it. The
    // second company is stored here, before any test adds an employee to it.
    void initTestCase() {
        VELKARO_REQUIRE_BACKEND();
        env = BackendEnv::fromEnvironment();
        service = client(env.serviceToken());
        otherCompany = freshId();
        run(service->from("companies")
                .insert(QJsonObject{{"id", otherCompany}, {"title", "Чужая"}})
                .execute());
    }

    // The snack bar is shared by all tests in the process, so a message left by one would be read
    // as the next one's.
    void init() { staff_test::clearSnack(); }

    // Create, change and delete through the notifier: the rows as written, the list refreshed when
    // each call completes.
    void notifierWrites() {
        VELKARO_REQUIRE_BACKEND();
        auto s = owner();
        auto* list = s->list();
        // The first load must be over, or the later checks could see its result instead of the
        // refresh made by a write.
        QTRY_VERIFY(list->state().hasValue());
        const QString login = freshLogin();
        NewEmployee values;
        values.name = "Тест Создание";
        values.pinCode = login;
        values.roleId = kCashierRole;
        values.allowedWarehouses = QStringList{"w-1", "w-2"};
        const auto created = run(list->createEmployee(values));
        QVERIFY(created);
        QVERIFY(created->isActive());
        QCOMPARE(created->pinCode(), login);
        QJsonObject stored = row("employees", created->id());
        // The text column says "cashier" here and still does after the role is cleared below, so
        // it does not tell whether an employee has a role. role_id does.
        QCOMPARE(stored.value("role").toString(), "cashier");
        QCOMPARE(stored.value("allowed_warehouses").toString(), "w-1,w-2");
        QCOMPARE(stored.value("company_id").toString(), kDemoCompanyId);
        // Exactly three digits of milliseconds and no zone: "2025-02-03T04:05:06.000" matches, the
        // same with a trailing "Z" does not.
        QVERIFY(QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}$)")
                    .match(stored.value("created_at").toString())
                    .hasMatch());
        // Reads the notifier's state anew on each call. The checks using it do not wait, so they
        // fail if a write completes before the list is refreshed.
        auto ids = [&] {
            QStringList out;
            for (const Employee& e : list->state().value()) out << e.id();
            return out;
        };
        QVERIFY(ids().contains(created->id()));

        // The clear flags ask for null in the table. Both a role and its clear flag are set here
        // to pin down which of them decides.
        EmployeeChanges changes;
        changes.id = created->id();
        changes.name = "Тест Изменение";
        changes.pinCode = login;
        changes.roleId = kAdminRole;  // given, but the clear flag wins
        changes.clearRole = true;
        changes.clearAllowedWarehouses = true;
        changes.isActive = false;
        QVERIFY(run(list->updateEmployee(changes)));
        stored = row("employees", created->id());
        QVERIFY(stored.value("role_id").isNull());
        QCOMPARE(stored.value("role").toString(), "cashier");
        QVERIFY(stored.value("allowed_warehouses").isNull());
        QCOMPARE(stored.value("is_active").toBool(), false);
        QCOMPARE(stored.value("name").toString(), "Тест Изменение");

        QVERIFY(run(list->deleteEmployee(created->id())));
        QVERIFY(row("employees", created->id()).isEmpty());
        QVERIFY(!ids().contains(created->id()));
        // Nothing matched: not reported as done.
        QVERIFY(!run(list->deleteEmployee(created->id())));
        // A fresh id matches no row, so the update must answer false, as the repeated deletion
        // above did.
        changes.id = freshId();
        QVERIFY(!run(list->updateEmployee(changes)));
    }

    // Logins are unique across companies, but the check tells only of the own company's: another
    // company's login is refused by the write itself, answered as any refused save, so it is not told
    // apart from one.
    void loginCheck() {
        VELKARO_REQUIRE_BACKEND();
        auto s = owner();
        auto* list = s->list();
        const QString foreign = freshLogin();
        insertEmployee(foreign, QJsonValue(), true, otherCompany);
        // The second argument names the employee being edited, whose own login is no clash.
        // "demo-admin" is therefore taken for a new employee, free for the administrator himself,
        // and taken again for the cashier.
        QVERIFY(run(list->isPinCodeTaken("demo-admin", std::nullopt)));
        QVERIFY(!run(list->isPinCodeTaken("demo-admin", kAdminId)));
        QVERIFY(run(list->isPinCodeTaken("demo-admin", kCashierId)));
        QVERIFY(!run(list->isPinCodeTaken(foreign, std::nullopt)));
        QVERIFY(!run(list->isPinCodeTaken(foreign, kAdminId)));
        QVERIFY(!run(list->isPinCodeTaken(freshLogin(), std::nullopt)));
        // Without an answer there is no "free".
        auto offline = client();
        // Despite its name the client points at the same backend and lacks only a session. The
        // check must throw here: a plain false would be read as a free login.
        EmployeeRepository anonymous(offline.get());
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 run(anonymous.isPinCodeTaken(kDemoCompanyId, freshLogin(), {})));
        // The backend itself refuses a second holder of a login.
        NewEmployee values;
        // The login check is left out on purpose and the write goes straight to the backend, as if
        // someone had taken the login between check and save.
        values.name = "Тест Дубль";
        values.pinCode = "demo-cashier";
        QVERIFY(!run(list->createEmployee(values)));
        QVERIFY(list->lastWriteHitTakenLogin());
        values.pinCode = foreign;
        QVERIFY(!run(list->createEmployee(values)));
        // The flag was true after the refusal before this one, so this also shows that it
        // describes the latest write only.
        QVERIFY(!list->lastWriteHitTakenLogin());
        // The one holder is the row inserted at the start, so neither refused attempt left a
        // second one.
        const QJsonArray holders =
            run(service->from("employees").select("id").eq("pin_code", foreign).execute()).toArray();
        QCOMPARE(holders.size(), 1);
    }

    // Creating, editing and deactivating with a login another employee uses: refused, nothing written.
    // The own company's login is named as taken; another company's is refused like any refused save.
    void formRefusesTakenLogin_data() {
        // "existing" opens the form on a stored employee instead of a new one, "deactivate" also
        // switches him off, and "foreign" puts the clashing login into the other company. Only
        // "foreign" decides which message is expected.
        QTest::addColumn<bool>("existing");
        QTest::addColumn<bool>("deactivate");
        QTest::addColumn<bool>("foreign");
        QTest::addColumn<QString>("message");
        const QString taken = "Этот логин уже используется";
        const QString refused = "Не удалось сохранить сотрудника. Попробуйте еще раз.";
        QTest::newRow("create") << false << false << false << taken;
        QTest::newRow("update") << true << false << false << taken;
        QTest::newRow("deactivate") << true << true << false << taken;
        QTest::newRow("create, another company's") << false << false << true << refused;
        QTest::newRow("update, another company's") << true << false << true << refused;
    }
    void formRefusesTakenLogin() {
        VELKARO_REQUIRE_BACKEND();
        QFETCH(bool, existing);
        QFETCH(bool, deactivate);
        QFETCH(bool, foreign);
        QFETCH(QString, message);
        auto s = owner();
        const QString login = freshLogin();
        // Inserted for the "create" rows as well, where the form does not use it; the checks after
        // the save can then be the same for every row.
        const QString id = insertEmployee(login, kCashierRole);
        const QString taken = freshLogin();
        if (foreign)
            insertEmployee(taken, QJsonValue(), true, otherCompany);
        else
            insertEmployee(taken, kCashierRole);

        EmployeeFormController form(s->container.get(),
                                    existing ? std::optional(employeeOf(id)) : std::nullopt);
        QSignalSpy finished(&form, &EmployeeFormController::finished);
        form.setName("Тест Форма");
        // The spaces check the trimming. Left in, the text would equal no stored login and the
        // save would not be refused as taken.
        form.setLogin(" " + taken + " ");
        if (deactivate) form.setActive(false);
        form.save();
        // save() only starts the work. The message, the signal count and the table mean something
        // once the form has settled.
        QVERIFY(settle(form));
        QCOMPARE(staff_test::snack(), message);
        QCOMPARE(finished.count(), 0);
        QVERIFY(!form.busy());
        const Employee stored = employeeOf(id);
        QCOMPARE(stored.pinCode(), login);
        QVERIFY(stored.isActive());
        // Counted through the service client, which sees both companies: just the holder inserted
        // above, whichever of them it is in.
        QCOMPARE(
            run(service->from("employees").select("id").eq("pin_code", taken).execute()).toArray().size(), 1);

        // With his own login the same change goes through.
        if (!existing) return;
        // Needed for the empty message expected below, as the refusal's text would otherwise still
        // be showing.
        staff_test::clearSnack();
        form.setLogin(login);
        form.save();
        QVERIFY(settle(form));
        QCOMPARE(staff_test::snack(), QString());
        // The spy has counted since before the refused save, which added nothing, so 1 means the
        // second save alone finished.
        QCOMPARE(finished.count(), 1);
        // The switch is not set again after the refusal, so a deactivated employee here also
        // proves that the form kept its inputs.
        QCOMPARE(employeeOf(id).isActive(), !deactivate);
        QCOMPARE(employeeOf(id).name(), "Тест Форма");
    }

    // The new employee form: generated login, role "Владелец (полный доступ)" and all warehouses.
    void formCreatesEmployee() {
        VELKARO_REQUIRE_BACKEND();
        auto s = owner();
        EmployeeFormController form(s->container.get(), std::nullopt);
        // The roles load in the background, and the default choice is checked only once they are
        // there. The cast matches the int that rolesStatus() returns.
        QTRY_COMPARE(form.rolesStatus(), int(EmployeeFormController::Ready));
        // Two groups of four from the capitals and the digits 2 to 9, so 0 and 1 do not occur.
        QVERIFY(QRegularExpression("^[A-Z2-9]{4}-[A-Z2-9]{4}$").match(form.login()).hasMatch());
        QCOMPARE(form.roleIndex(), 0);
        form.setName("  Тест Новый  ");
        QSignalSpy finished(&form, &EmployeeFormController::finished);
        form.save();
        QVERIFY(settle(form));
        QCOMPARE(finished.count(), 1);
        // Found by login, since the test has no id for the new row. A single match also rules out
        // a double write.
        const QJsonArray rows =
            run(service->from("employees").select().eq("pin_code", form.login()).execute()).toArray();
        QCOMPARE(rows.size(), 1);
        const QJsonObject stored = rows[0].toObject();
        QCOMPARE(stored.value("name").toString(), "Тест Новый");
        // Null is how the two defaults are stored: no role_id for full access, no
        // allowed_warehouses for all warehouses.
        QVERIFY(stored.value("role_id").isNull());
        QVERIFY(stored.value("allowed_warehouses").isNull());
    }

    // A role saved with a new PIN signs in with it; an empty field keeps the PIN; a newer PIN replaces
    // it; the PIN is never read back or shown.
    void rolePinSignsIn() {
        VELKARO_REQUIRE_BACKEND();
        auto s = owner();
        RoleFormController create(s->container.get(), std::nullopt);
        create.setName("Тест Склад");
        create.setPermission("income", true);
        create.generatePin();
        // Copied now because the forms opened later start with an empty PIN field, and the
        // sign-ins below need the value.
        const QString pin = create.pin();
        QSignalSpy created(&create, &RoleFormController::finished);
        create.save();
        QVERIFY(settle(create));
        QCOMPARE(created.count(), 1);
        const QJsonObject stored = row("roles", create.roleId());
        QCOMPARE(stored.value("name").toString(), "Тест Склад");
        // The column reads as null even though a PIN has just been set, so it cannot tell whether
        // a role has one. The tests use pinState() and a real sign-in instead.
        QVERIFY(stored.value("pin_code").isNull());
        const QString login = freshLogin();
        // A role's PIN signs in only together with an employee's login, so the new role needs a
        // holder.
        insertEmployee(login, create.roleId());
        QVERIFY(signsIn(login, pin));

        const Role role = Role::fromJson(stored);
        RoleFormController edit(s->container.get(), role);
        QVERIFY(edit.pin().isEmpty());
        // Whether a PIN is stored is learned in the background after the form opens, hence the
        // wait.
        QTRY_COMPARE(edit.pinState(), RoleFormController::PinSet);
        QVERIFY(!edit.pinStatus().contains(pin));
        edit.setName("Тест Склад 2");
        QSignalSpy edited(&edit, &RoleFormController::finished);
        edit.save();
        QVERIFY(settle(edit));
        QCOMPARE(edited.count(), 1);
        QVERIFY(signsIn(login, pin));

        // Built from the row as it is now, with the changed name, so that this save does not write
        // the old name back.
        RoleFormController renew(s->container.get(), Role::fromJson(row("roles", create.roleId())));
        QTRY_COMPARE(renew.pinState(), RoleFormController::PinSet);
        // The leading zero matters: a PIN treated as a number would lose it, and the sign-in with
        // "024680" would fail.
        renew.setPin("024680");
        renew.save();
        QVERIFY(settle(renew));
        // Both directions are needed. The old PIN failing shows it was replaced rather than joined
        // by a second, the new one working shows it was stored.
        QVERIFY(!signsIn(login, pin));
        QVERIFY(signsIn(login, "024680"));
    }

    // A new role in this form must have a PIN, while the role editor in the settings accepts one
    // without. Name and key are filled in so that the PIN is all that is missing.
    void roleWithoutPinNeedsOne() {
        VELKARO_REQUIRE_BACKEND();
        auto s = owner();
        RoleFormController form(s->container.get(), std::nullopt);
        form.setName("Тест Без PIN");
        form.setPermission("sales", true);
        QSignalSpy finished(&form, &RoleFormController::finished);
        form.save();
        QVERIFY(settle(form));
        QCOMPARE(staff_test::snack(), "Укажите PIN-код роли");
        QCOMPARE(finished.count(), 0);
        // Passes whether the form took no id or took one without writing the row. The first test
        // also keeps row() from being called with an empty id.
        QVERIFY(form.roleId().isEmpty() || row("roles", form.roleId()).isEmpty());
    }

    // A limited user (a role, even one with every key) cannot grant full access or more than he has;
    // the backend refuses what the forms would not send.
    void limitedUserCannotGrantFullAccess() {
        VELKARO_REQUIRE_BACKEND();
        // The administrator has every key but not the full access flag, so he counts as limited
        // here. The cashier has two keys.
        auto cashier = scopeAs(kCashierId, {false, {"sales", "clients"}});
        auto admin = scopeAs(kAdminId, {false, allPermissionKeys()});

        // The forms say why and send nothing.
        EmployeeFormController form(cashier->container.get(), std::nullopt);
        // No role is chosen: a new form stands on full access, so saving it is already an attempt
        // to grant that.
        form.setName("Тест Полный");
        form.save();
        QVERIFY(settle(form));
        QCOMPARE(staff_test::snack(), kNeedsFullAccess);
        // Asked through the service client: the login the form generated belongs to nobody, so no
        // employee was written.
        QVERIFY(!run(service->rpc("is_login_taken", {{"p_login", form.login()}}).execute()).toBool());
        staff_test::clearSnack();
        RoleFormController roleForm(cashier->container.get(), std::nullopt);
        roleForm.setName("Тест Больше");
        roleForm.setPin("1234");
        // Ticks more than the cashier's own two keys. The name and PIN are filled in so that the
        // rights are the reason for the refusal.
        roleForm.selectAll();
        roleForm.save();
        QVERIFY(settle(roleForm));
        QCOMPARE(staff_test::snack(), kNeedsFullAccess);

        // The backend refuses the same writes.
        for (auto* s : {cashier.get(), admin.get()}) {
            // roleId stays unset, which asks for full access. The repository is called directly,
            // past the form's check, and the login is fresh, so the refusal cannot come from a
            // duplicate.
            NewEmployee full;
            full.name = "Тест Полный";
            full.pinCode = freshLogin();
            QVERIFY_THROWS_EXCEPTION(std::exception,
                                     run(s->repository->createEmployee(kDemoCompanyId, full)));
        }
        const QString cashierLogin = freshLogin();
        const QString id = insertEmployee(cashierLogin, kCashierRole);
        // One request used three times: the cashier tries to give the administrator's role, the
        // administrator tries to clear the role, and at the end the owner clears it with success.
        EmployeeChanges promote;
        promote.id = id;
        promote.name = "Тест";
        promote.pinCode = cashierLogin;
        promote.roleId = kAdminRole;
        QVERIFY_THROWS_EXCEPTION(std::exception, run(cashier->repository->updateEmployee(promote)));
        // Leaves the clear flag as the only statement about the role, so this attempt is purely
        // one for full access.
        promote.roleId.reset();
        promote.clearRole = true;
        QVERIFY_THROWS_EXCEPTION(std::exception, run(admin->repository->updateEmployee(promote)));
        QCOMPARE(employeeOf(id).roleId(), std::optional<QString>(kCashierRole));
        // Raising his own role, or taking over the PIN of a stronger one.
        Role own = Role::fromJson(row("roles", kCashierRole));
        // A copy, so that "own" keeps the keys as first read for the comparison after the
        // refusals.
        Role::Data raised = own.data();
        raised.permissions << "reports";
        QVERIFY(!run(cashier->auth->upsertRole(Role(raised))));
        QVERIFY(!run(cashier->auth->setRolePin(kAdminRole, "0000")));
        QVERIFY(!run(cashier->auth->setRolePin(kAdminRole, "")));
        // Neither the new PIN nor the empty one took effect: the administrator still signs in with
        // the PIN he had.
        QVERIFY(signsIn("demo-admin", "4821"));
        QCOMPARE(Role::fromJson(row("roles", kCashierRole)).permissions(), own.permissions());

        // Within his own keys he may, when his role lets him manage the staff.
        const QString managerRole = freshId();
        // Written through the service client, since no limited session could be relied on to
        // create it. Its "employees" key is what the cashier's scope above lacks.
        run(service->from("roles")
                .insert(QJsonObject{{"id", managerRole},
                                    {"company_id", kDemoCompanyId},
                                    {"name", "Тест Кадры"},
                                    {"permissions", "{sales,clients,employees}"}})
                .execute());
        // insertEmployee returns the new id, which becomes the token's subject, so the backend
        // finds a real employee with this role. The rights repeat the role's three keys.
        auto manager =
            scopeAs(insertEmployee(freshLogin(), managerRole), {false, {"sales", "clients", "employees"}});
        NewEmployee peer;
        peer.name = "Тест Коллега";
        peer.pinCode = freshLogin();
        peer.roleId = kCashierRole;
        const Employee made = run(manager->repository->createEmployee(kDemoCompanyId, peer));
        QCOMPARE(made.roleId(), std::optional<QString>(kCashierRole));
        // And the owner may grant full access.
        auto s = owner();
        // The same request the administrator was refused, so the session is the only difference.
        // run() rethrows a failure, which would fail the test here.
        promote.clearRole = true;
        run(s->repository->updateEmployee(promote));
        QVERIFY(!employeeOf(id).roleId());
    }
};

// Runs the private slots in the order they are declared. Each test makes the rows it changes, so a
// single one can also be run by name.
QTEST_MAIN(TestStaffBackend)
#include "tst_staff_backend.moc"
