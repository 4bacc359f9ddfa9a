// The settings' role editor against velkaro-backend over the demo company: the read-only system role,
// the refusals, the stored order of keys, what an edit keeps, the optional PIN (kept, replaced,
// removed, never read back), the rights a limited session cannot grant (nor by a direct request), and
// a refused write that keeps the sheet with the backend's reason. Fixture roles get fresh ids.

#include "data/auth_repository.h"
#include "data/backend/supabase.h"
#include "data/realtime/supabase_realtime_service.h"
#include "providers/auth_provider.h"
#include "providers/auth_repository_provider.h"
#include "providers/employee_provider.h"
#include "providers/staff_rights_provider.h"
#include "screens/common/staff_format.h"
#include "screens/settings/role_editor_controller.h"
#include "support/backend_env.h"
#include "support/run_task.h"
#include "support/settle.h"
#include "support/test_snack_bars.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QUuid>
#include <QtTest/QtTest>

using namespace velkaro;
using namespace velkaro::settings;
using velkaro::staff::StaffRights;
using velkaro::test::kDemoCompanyId;

namespace {

const QString kCashierId = "6f1c2a7e-0d4b-4c1e-9a51-3d2f00000402";

QString freshId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString snack() {
    auto& s = testing::snackBars();
    return s.isVisible() ? s.message() : QString();
}

template <class T>
T run(QCoro::Task<T>&& task) {
    return runTask(std::move(task));
}

}  // namespace

class TestRoleEditor : public QObject {
    Q_OBJECT

    test::BackendEnv env;
    std::unique_ptr<SupabaseClient> service;

    std::unique_ptr<SupabaseClient> client(const QByteArray& token = {}) {
        auto c = std::make_unique<SupabaseClient>(QUrl(env.url), QString::fromUtf8(env.key));
        if (!token.isEmpty()) c->setSessionToken(QString::fromUtf8(token));
        return c;
    }

    // A provider scope signed in as one session of the demo company, with the rights the screens see.
    struct Scope {
        std::unique_ptr<SupabaseClient> client;
        std::unique_ptr<SupabaseRealtimeService> realtime;
        std::shared_ptr<AuthRepository> auth;
        std::unique_ptr<vx::ProviderContainer> container;

        std::unique_ptr<RoleEditorController> editor(const QString& roleId = {}) {
            auto e = std::make_unique<RoleEditorController>();
            e->setEditRoleId(roleId);
            e->attach(container.get());
            return e;
        }
    };
    std::unique_ptr<Scope> scopeAs(const QString& subject, const StaffRights& rights) {
        auto s = std::make_unique<Scope>();
        s->client = client(env.tokenFor(kDemoCompanyId, subject));
        s->realtime = std::make_unique<SupabaseRealtimeService>(s->client.get());
        s->auth = std::make_shared<AuthRepository>(s->client.get(), nullptr);
        Company::Data company;
        company.id = kDemoCompanyId;
        company.title = "Демо компания";
        s->container = std::make_unique<vx::ProviderContainer>(std::vector<vx::Override>{
            testing::snackBarsOverride(), supabaseClientProvider.overrideWithValue(s->client.get()),
            realtimeServiceProvider.overrideWithValue(s->realtime.get()),
            authRepositoryProvider.overrideWithValue(s->auth),
            currentCompanyProvider.overrideWithValue(Company(company)),
            tableChangeSourceProvider.overrideWithValue(noTableChanges()),
            staff::staffRightsProvider.overrideWithValue(rights)});
        return s;
    }
    // The demo administrator: a role holding every key, so he may write any role within them.
    std::unique_ptr<Scope> owner() {
        return scopeAs(test::kDemoAdminId, {false, allPermissionKeys()});
    }

    QJsonObject row(const QString& table, const QString& id) {
        return run(service->from(table).select().eq("id", id).maybeSingle().execute()).toObject();
    }
    QString insertRole(const QString& name, const QString& permissions, bool system) {
        const QString id = freshId();
        run(service->from("roles")
                .insert(QJsonObject{{"id", id},
                                    {"company_id", kDemoCompanyId},
                                    {"name", name},
                                    {"permissions", permissions},
                                    {"is_system", system},
                                    {"created_at", "2025-02-03T04:05:06.000"}})
                .execute());
        return id;
    }
    QString insertEmployee(const QString& roleId) {
        const QString login = freshId().left(4).toUpper() + "-" + freshId().right(4).toUpper();
        run(service->from("employees")
                .insert(QJsonObject{{"id", freshId()},
                                    {"company_id", kDemoCompanyId},
                                    {"name", "Тест " + login},
                                    {"pin_code", login},
                                    {"role_id", roleId},
                                    {"is_active", true},
                                    {"salary_type", "monthly"}})
                .execute());
        return login;
    }
    bool signsIn(const QString& login, const QString& pin) {
        auto probe = client();
        AuthRepository repo(probe.get(), nullptr);
        return run(repo.verifyByNameAndPassword(login, pin)).status == SignInOutcome::Signed;
    }

private slots:
    void initTestCase() {
        VELKARO_REQUIRE_BACKEND();
        env = test::BackendEnv::fromEnvironment();
        service = client(env.serviceToken());
    }

    void init() { testing::snackBars().hide(); }

    // A system role opens read-only: its name as the title, a chip per key in its order, an unknown
    // key as itself.
    void systemRoleIsReadOnly() {
        auto s = owner();
        const QString id = insertRole("Тест Система", "{sales,kitchen_magic,dashboard}", true);
        auto e = s->editor(id);
        QTRY_VERIFY(e->isSystem());
        QCOMPARE(e->title(), "Тест Система");
        QCOMPARE(e->permissionChips(), (QStringList{"Продажа", "kitchen_magic", "Аналитика"}));
        QVERIFY(!e->canDelete());
    }

    void refusals_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank name") << "   " << QStringList{"sales"} << "Укажите название роли";
        QTest::newRow("no key") << "Тест Пусто" << QStringList{} << "Выберите хотя бы одно право доступа";
    }
    // Both refusals say why, keep the inputs and write nothing.
    void refusals() {
        QFETCH(QString, name);
        QFETCH(QStringList, keys);
        QFETCH(QString, message);
        auto s = owner();
        auto e = s->editor();
        QCOMPARE(e->title(), "Создать новую роль");
        QCOMPARE(e->saveText(), "Создать роль");
        e->setName(name);
        for (const QString& key : keys) e->setPermission(key, true);
        QSignalSpy finished(e.get(), &RoleEditorController::finished);
        e->save();
        QVERIFY(settle(*e));
        QCOMPARE(snack(), message);
        QCOMPARE(finished.count(), 0);
        QCOMPARE(e->name(), name);
        QVERIFY(e->roleId().isEmpty());
    }

    // A new role without a PIN is stored with its keys in ticking order. An edit keeps the id, the
    // company, the flag and the creation time; unticked keys leave and new ones follow at the end.
    void keysInTickingOrderAndAnEditKeepsTheRest() {
        auto s = owner();
        auto create = s->editor();
        create.get()->setName("  Тест Порядок ");
        create->setPermission("clients", true);
        create->setPermission("sales", true);
        create->setPermission("audit", true);
        create->setPermission("audit", false);
        QSignalSpy created(create.get(), &RoleEditorController::finished);
        create->save();
        QVERIFY(settle(*create));
        QCOMPARE(created.count(), 1);
        const QJsonObject stored = row("roles", create->roleId());
        QCOMPARE(stored.value("name").toString(), "Тест Порядок");
        QCOMPARE(Role::fromJson(stored).permissions(), (QStringList{"clients", "sales"}));
        QVERIFY(stored.value("pin_code").isNull());

        const QString id = insertRole("Тест Правка", "{income,sales}", false);
        auto edit = s->editor(id);
        QTRY_VERIFY(!edit->isNew());
        QCOMPARE(edit->title(), "Редактировать роль");
        QCOMPARE(edit->saveText(), "Сохранить изменения");
        edit->setName("Тест Правка 2");
        edit->setPermission("income", false);
        edit->setPermission("reports", true);
        edit->save();
        QVERIFY(settle(*edit));
        const QJsonObject after = row("roles", id);
        QCOMPARE(after.value("id").toString(), id);
        QCOMPARE(after.value("company_id").toString(), QString(kDemoCompanyId));
        QCOMPARE(after.value("is_system").toBool(), false);
        QCOMPARE(Role::fromJson(after).createdAt(), Role::fromJson(row("roles", id)).createdAt());
        QVERIFY(after.value("created_at").toString().startsWith("2025-02-03T04:05:06"));
        QCOMPARE(Role::fromJson(after).permissions(), (QStringList{"sales", "reports"}));
    }

    // A typed PIN signs in and is never read back; an empty field keeps it; "Убрать PIN-код" removes it.
    void pinKeptReplacedAndRemoved() {
        auto s = owner();
        const QString id = insertRole("Тест PIN", "{sales}", false);
        const QString login = insertEmployee(id);

        auto set = s->editor(id);
        QTRY_VERIFY(!set->isNew());
        QVERIFY(!set->canRemovePin());
        set->setPin("4321");
        set->save();
        QVERIFY(settle(*set));
        QVERIFY(signsIn(login, "4321"));
        QVERIFY(row("roles", id).value("pin_code").isNull());

        auto keep = s->editor(id);
        QTRY_COMPARE(keep->pinState(), RoleEditorController::PinSet);
        QVERIFY(keep->pin().isEmpty());
        keep->setName("Тест PIN 2");
        keep->save();
        QVERIFY(settle(*keep));
        QVERIFY(signsIn(login, "4321"));

        auto remove = s->editor(id);
        QTRY_VERIFY(remove->canRemovePin());
        remove->removePin();
        QVERIFY(remove->pinRemoval());
        QVERIFY(!remove->canRemovePin());
        QSignalSpy finished(remove.get(), &RoleEditorController::finished);
        remove->save();
        QVERIFY(settle(*remove));
        QCOMPARE(finished.count(), 1);
        QVERIFY(!signsIn(login, "4321"));
        auto after = s->editor(id);
        QTRY_COMPARE(after->pinState(), RoleEditorController::PinNotSet);
    }

    // A limited session cannot tick a key it lacks into a role, and its direct request is refused too.
    void limitedSessionCannotGrant() {
        auto cashier = scopeAs(kCashierId, {false, {"sales", "clients", "employees"}});
        auto e = cashier->editor();
        e->setName("Тест Больше");
        e->setPermission("sales", true);
        e->setPermission("reports", true);
        e->save();
        QVERIFY(settle(*e));
        QCOMPARE(snack(), staff::kNeedsFullAccess);

        Role::Data d;
        d.id = freshId();
        d.companyId = kDemoCompanyId;
        d.name = "Тест Прямой";
        d.permissions = {"sales", "reports"};
        d.createdAt = QDateTime::currentDateTime();
        const RoleWrite<Role> answer = run(cashier->auth->upsertRole(Role(d)));
        QVERIFY(!answer);
        QVERIFY(!answer.error.isEmpty());
        QVERIFY(row("roles", d.id).isEmpty());
    }

    // What the backend refuses keeps the sheet open with its reason, for a save and for a deletion.
    void refusedWritesKeepTheSheet() {
        const QString id = insertRole("Тест Чужие права", "{sales}", false);
        // The screens believe in full access; the token is the cashier's, whose role may not write roles.
        auto s = scopeAs(kCashierId, {true, {}});
        auto e = s->editor(id);
        QTRY_VERIFY(!e->isNew());
        e->setName("Тест Захват");
        QSignalSpy finished(e.get(), &RoleEditorController::finished);
        e->save();
        QVERIFY(settle(*e));
        QCOMPARE(finished.count(), 0);
        QVERIFY2(snack().startsWith("Ошибка сохранения: ") && snack().size() > 20, qPrintable(snack()));
        QVERIFY(!e->busy());
        QCOMPARE(row("roles", id).value("name").toString(), "Тест Чужие права");

        testing::snackBars().hide();
        e->confirmDelete();
        QVERIFY(settle(*e));
        QCOMPARE(finished.count(), 0);
        QVERIFY2(snack().startsWith("Ошибка удаления: "), qPrintable(snack()));
        QVERIFY(!row("roles", id).isEmpty());

        auto own = owner();
        auto del = own->editor(id);
        QTRY_VERIFY(del->canDelete());
        QSignalSpy gone(del.get(), &RoleEditorController::finished);
        del->confirmDelete();
        QVERIFY(settle(*del));
        QCOMPARE(gone.count(), 1);
        QVERIFY(row("roles", id).isEmpty());
    }
};

QTEST_MAIN(TestRoleEditor)
#include "tst_role_editor.moc"
