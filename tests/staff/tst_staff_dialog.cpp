// The staff dialog's state over a canned backend: list rows and their labels, the staff CSV file, and
// the employee form's choices and what it sends.

#include "data/employee_repository.h"
#include "providers/auth_provider.h"
#include "providers/employee_provider.h"
#include "providers/staff_rights_provider.h"
#include "providers/staff_warehouses_provider.h"
#include "screens/common/staff_format.h"
#include "screens/staff/employee_form_controller.h"
#include "screens/staff/staff_dialog_controller.h"
#include "staff_test_support.h"
#include "support/settle.h"
#include "support/test_snack_bars.h"
#include "utils/export_helper.h"

#include <qcorosignal.h>
#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest/QtTest>

using namespace velkaro;
using namespace velkaro::staff;
using staff_test::run;

namespace {

// Answers the staff requests from its rows and remembers the writes.
struct CannedBackend {
    // Served as they stand for a GET whose path ends in neither special suffix. The query string
    // is ignored, so filters in the request change nothing.
    QJsonArray employees;
    bool loginCheckFails = false;
    // Holds writes in the order they arrive. The login check is left out, so an empty list proves
    // that no employee was written, not that no request was made.
    QList<HttpRequest> writes;

    // Branch order matters: the login check is matched by path before the method is looked at, so
    // it never counts as a write. The request is taken by value so that it lives in the coroutine
    // frame.
    QCoro::Task<HttpResponse> answer(HttpRequest request) {
        HttpResponse r;
        r.status = 200;
        const QString path = request.url.path();
        if (path.endsWith("/rpc/is_login_taken")) {
            if (loginCheckFails) {
                r.status = 503;
                r.body = R"({"message":"unavailable"})";
            } else {
                r.body = "false";
            }
        } else if (request.method != "GET") {
            writes << request;
            r.body = R"([{"id":"e-1"}])";
        } else if (path.endsWith("/roles")) {
            // A single object rather than an array, and the same one whatever role id the query
            // names.
            r.body = R"({"name":"Кассир"})";
        } else {
            r.body = QJsonDocument(employees).toJson(QJsonDocument::Compact);
        }
        co_return r;
    }
};

// A null role means full access and shows as "Владелец". The default for allowed is JSON null,
// which means no warehouse restriction.
QJsonObject employeeRow(const QString& id, const QString& name, const QString& login, const QJsonValue& role,
                        bool active, const QJsonValue& allowed = {}) {
    return {{"id", id},
            {"company_id", "c"},
            {"name", name},
            {"pin_code", login},
            {"role_id", role},
            {"is_active", active},
            {"allowed_warehouses", allowed}};
}

// Permissions go in as brace-delimited text such as "{sales,clients}", so these tests also pass
// through the parsing in Role::fromJson.
Role role(const QString& id, const QString& name, const QString& permissions) {
    return Role::fromJson(
        QJsonObject{{"id", id}, {"company_id", "c"}, {"name", name}, {"permissions", permissions}});
}

Warehouse warehouse(const QString& id, const QString& name) {
    return Warehouse::fromJson(QJsonObject{{"id", id}, {"organization_id", "c"}, {"name", name}});
}

// Answers at once with a fixed path. Tests keep a shared pointer to it, so they can still read
// what was suggested and how often it was asked after the export.
class FakeSaveDialog : public SaveFileDialog {
public:
    explicit FakeSaveDialog(QString answer) : answer(std::move(answer)) {}
    QCoro::Task<QString> getSaveFileName(QObject*, QString, QString suggestedName, QString) override {
        suggested = suggestedName;
        ++asked;
        co_return answer;
    }
    QString answer;
    QString suggested;
    int asked = 0;
};

}  // namespace

// Qt Test runs init() before and cleanup() after each test slot. A test first adjusts the backend
// rows or roles, then calls scope(), then builds its controllers as locals, which are gone before
// cleanup() drops the container.
class TestStaffDialog : public QObject {
    Q_OBJECT

    std::shared_ptr<CannedBackend> backend;
    // The container is given this raw pointer, so the client must outlive it. Declaring it first
    // gives that order on destruction, and cleanup() gives it between tests.
    std::unique_ptr<SupabaseClient> client;
    std::unique_ptr<vx::ProviderContainer> container;
    // Set by tests before scope(); the stream delivers them (none: still loading).
    std::optional<QList<Role>> roles;

    // Copies the roles as they are now, so a later change to them has no effect. The backend is
    // shared instead, and changes to its rows or flags reach the next request.
    void scope() {
        client = std::make_unique<SupabaseClient>(QUrl("http://canned.invalid"), "pk");
        auto b = backend;
        client->setTransport([b](HttpRequest r) { return b->answer(std::move(r)); });
        Company::Data company;
        company.id = "c";
        const std::optional<QList<Role>> delivered = roles;
        container = std::make_unique<vx::ProviderContainer>(std::vector<vx::Override>{
            testing::snackBarsOverride(),
            supabaseClientProvider.overrideWithValue(client.get()),
            currentCompanyProvider.overrideWithValue(Company(company)),
            tableChangeSourceProvider.overrideWithValue(noTableChanges()),
            staffRightsProvider.overrideWithValue(StaffRights{true, {}}),
            rolesListProvider.overrideWith([delivered](vx::Ref&, vx::StreamSink<QList<Role>> sink) {
                // With no value added the stream stays in its loading state. Sorting puts "Кассир"
                // before "Кухня", and the role indexes used by the form test rest on that order.
                if (delivered) sink.add(sortRolesByName(*delivered));
            }),
            localWarehousesForDialogProvider.overrideWith([](vx::Ref&) -> QCoro::Task<QList<Warehouse>> {
                // There is no w-9 here although one employee is allowed it, which gives the form
                // an id it cannot show.
                co_return QList<Warehouse>{warehouse("w-1", "Склад"), warehouse("w-2", "Магазин")};
            })});
    }

    // Call only after a write has happened, as last() needs a non-empty list. A body that is not a
    // JSON object comes back as an empty object.
    QJsonObject lastWrite() { return QJsonDocument::fromJson(backend->writes.last().body).object(); }

private slots:
    void init() {
        backend = std::make_shared<CannedBackend>();
        // The three rows cover the role cases: an id that matches no role, a known role on a
        // switched-off employee, and no role at all together with an empty name. Tests address
        // rows by this order, so index 1 is "Айгуль".
        backend->employees = {employeeRow("e-3", "Эрмек", "QK7M-2XWP", "r-gone", true),
                              employeeRow("e-2", "Айгуль", "DEMO-CASH", "r-1", false, "w-2,w-9"),
                              employeeRow("e-1", "", "AZ4M-7KQE", QJsonValue(), true)};
        roles = QList<Role>{role("r-1", "Кассир", "{sales,clients}"),
                            role("r-2", "Кухня", "{inventory,kitchen_display}")};
        // The last message outlives a test, so without this a check for no message could see one
        // from the test before.
        staff_test::clearSnack();
    }
    // The container goes first, while the client it points to is still alive. The save dialog is
    // set on ExportHelper rather than in the container, so it has to be taken out separately or it
    // would carry over.
    void cleanup() {
        container.reset();
        ExportHelper::setSaveFileDialog(nullptr);
    }

    void listRows() {
        scope();
        StaffDialogController dialog;
        dialog.attach(container.get());
        // Loading is asynchronous; the macro runs the event loop until the status matches or the
        // wait times out.
        QTRY_COMPARE(dialog.employeesStatus(), int(StaffDialogController::Ready));
        QCOMPARE(dialog.rolesStatus(), int(StaffDialogController::Ready));
        const QVariantList rows = dialog.employees();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].toMap().value("subtitle").toString(),
                 "— · Логин: QK7M-2XWP");  // its role was deleted
        QCOMPARE(rows[1].toMap().value("subtitle").toString(), "Кассир · Логин: DEMO-CASH");
        QCOMPARE(rows[1].toMap().value("active").toBool(), false);
        // A null role id reads as owner, while an id that matches no role gives only a dash.
        QCOMPARE(rows[2].toMap().value("subtitle").toString(), "Владелец · Логин: AZ4M-7KQE");
        QCOMPARE(rows[2].toMap().value("letter").toString(), "?");
        QCOMPARE(dialog.roles()[1].toMap().value("subtitle").toString(), "Товары, kitchen_display");
        QVERIFY(dialog.canOpen());
        dialog.selectTab(1);
        QCOMPARE(dialog.tab(), 1);
        dialog.reset();
        QCOMPARE(dialog.tab(), 0);
    }

    // Employees become ready without waiting for roles. Role r-1 would read "Кассир" once
    // delivered, but until then its row shows the same dash as a deleted role.
    void rolesStillLoading() {
        roles.reset();
        scope();
        StaffDialogController dialog;
        dialog.attach(container.get());
        QTRY_COMPARE(dialog.employeesStatus(), int(StaffDialogController::Ready));
        QCOMPARE(dialog.rolesStatus(), int(StaffDialogController::Loading));
        QCOMPARE(dialog.employees()[1].toMap().value("subtitle").toString(), "— · Логин: DEMO-CASH");
    }

    void exportFile() {
        scope();
        QTemporaryDir dir;
        auto save = std::make_shared<FakeSaveDialog>(dir.filePath("staff.csv"));
        ExportHelper::setSaveFileDialog(save);
        StaffDialogController dialog;
        dialog.attach(container.get());
        QTRY_COMPARE(dialog.employeesStatus(), int(StaffDialogController::Ready));
        dialog.exportEmployees();
        QTRY_VERIFY(QFile::exists(dir.filePath("staff.csv")));
        QCOMPARE(save->suggested, staffCsvFileName(QDate::currentDate()));
        QFile file(dir.filePath("staff.csv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file starts with the UTF-8 byte order mark. "Эрмек" is "Владелец" here although the
        // list shows a dash for him, and the empty name leaves an empty first field, so the last
        // line begins with a comma.
        QCOMPARE(file.readAll(), QByteArray("\xEF\xBB\xBF"
                                            "Имя,Роль,Статус,Логин\n"
                                            "Эрмек,Владелец,Активен,QK7M-2XWP\n"
                                            "Айгуль,Кассир,Выключен,DEMO-CASH\n"
                                            ",Владелец,Активен,AZ4M-7KQE\n"));
    }

    void exportWithoutEmployeesDoesNothing() {
        backend->employees = {};
        scope();
        auto save = std::make_shared<FakeSaveDialog>(QString());
        ExportHelper::setSaveFileDialog(save);
        StaffDialogController dialog;
        dialog.attach(container.get());
        QTRY_COMPARE(dialog.employeesStatus(), int(StaffDialogController::Ready));
        dialog.exportEmployees();
        // There is no signal to wait for when nothing should happen, so the event loop runs
        // briefly to give an unwanted dialog the chance to be counted.
        QTest::qWait(20);
        QCOMPARE(save->asked, 0);
    }

    // Ids the form does not show stay chosen; "Все склады" empties the choice and unticking it alone
    // changes nothing; switching to "Владелец (полный доступ)" removes the role.
    void employeeFormChoices() {
        scope();
        StaffDialogController dialog;
        dialog.attach(container.get());
        QTRY_COMPARE(dialog.employeesStatus(), int(StaffDialogController::Ready));
        EmployeeFormController* form = dialog.editEmployee(1);
        QTRY_COMPARE(form->warehousesStatus(), int(EmployeeFormController::Ready));
        // Index 0 is the full-access choice, so the first role of the sorted list, r-1, sits at 1.
        QCOMPARE(form->roleIndex(), 1);
        QCOMPARE(form->allowedWarehouses(), (QStringList{"w-2", "w-9"}));
        QVERIFY(!form->allWarehouses());
        form->setWarehouseChecked("w-1", true);
        // A newly ticked id goes to the end; the choice keeps the order of ticking, not that of
        // the warehouse list.
        QCOMPARE(form->allowedWarehouses(), (QStringList{"w-2", "w-9", "w-1"}));
        form->setAllWarehouses(true);
        QVERIFY(form->allWarehouses());
        // An empty choice is itself what means all warehouses, so after the line above there is no
        // narrower choice to return to.
        form->setAllWarehouses(false);
        QVERIFY(form->allWarehouses());
        form->selectRole(0);
        QSignalSpy finished(form, &EmployeeFormController::finished);
        form->save();
        QVERIFY(settle(*form));
        QCOMPARE(finished.count(), 1);
        const QJsonObject sent = lastWrite();
        QCOMPARE(backend->writes.last().method, "PATCH");
        // For an absent key value() gives Undefined, for which isNull() is false, so this passes
        // only if null is sent explicitly. A PATCH without the key would leave the old role in
        // place.
        QVERIFY(sent.value("role_id").isNull());
        QCOMPARE(sent.value("role").toString(), "cashier");
        QVERIFY(sent.contains("allowed_warehouses") && sent.value("allowed_warehouses").isNull());
        // The form never touched this switch, so the employee's switched-off state has to come
        // through the save unchanged.
        QCOMPARE(sent.value("is_active").toBool(), false);

        // An employee whose role is gone keeps it when saved unchanged.
        EmployeeFormController* orphan = dialog.editEmployee(0);
        // -1 means that no offered choice matches. It must stay distinct from 0, since saving it
        // as full access would turn an employee with a deleted role into an owner.
        QCOMPARE(orphan->roleIndex(), -1);
        orphan->save();
        QVERIFY(settle(*orphan));
        QCOMPARE(lastWrite().value("role_id").toString(), "r-gone");
    }

    void emptyNameOrLogin() {
        scope();
        EmployeeFormController form(container.get(), std::nullopt);
        form.setName("Айгуль");
        // Spaces alone count as empty. The name is filled in, so the message can only come from
        // the login.
        form.setLogin("   ");
        form.save();
        QVERIFY(settle(form));
        QCOMPARE(staff_test::snack(), "Укажите имя и логин");
        QVERIFY(backend->writes.isEmpty());
    }

    // No answer from the login check: no message, nothing written, the form usable again.
    void loginCheckFails() {
        backend->loginCheckFails = true;
        scope();
        EmployeeFormController form(container.get(), std::nullopt);
        // No login is set here: a new form already holds one, otherwise the message about name and
        // login would appear.
        form.setName("Айгуль");
        QSignalSpy finished(&form, &EmployeeFormController::finished);
        form.save();
        QVERIFY(settle(form));
        QCOMPARE(staff_test::snack(), QString());
        QVERIFY(!form.busy());
        QCOMPARE(finished.count(), 0);
        QVERIFY(backend->writes.isEmpty());
    }

    // A failed write keeps the form open with the message; a closed form shows nothing.
    void failedCreate() {
        scope();
        // Replaces the transport that scope() installed, so requests no longer reach the shared
        // backend.
        client->setTransport([](HttpRequest r) -> QCoro::Task<HttpResponse> {
            HttpResponse out;
            out.status = 200;
            if (r.url.path().endsWith("/rpc/is_login_taken"))
                out.body = "false";
            else if (r.method == "GET")
                out.body = "[]";
            else {
                // 23505 is PostgreSQL's unique violation: the check called the login free, yet the
                // insert still collided, as when another client takes it in between.
                out.status = 409;
                out.body = R"({"code":"23505","message":"duplicate key"})";
            }
            co_return out;
        });
        EmployeeFormController form(container.get(), std::nullopt);
        form.setName("Айгуль");
        QSignalSpy finished(&form, &EmployeeFormController::finished);
        form.save();
        QVERIFY(settle(form));
        QCOMPARE(staff_test::snack(), "Не удалось сохранить сотрудника. Попробуйте еще раз.");
        QCOMPARE(finished.count(), 0);
        // Cleared so that the last comparison sees only what the save after dismiss() shows.
        staff_test::clearSnack();
        form.dismiss();
        form.save();
        QVERIFY(settle(form));
        QCOMPARE(staff_test::snack(), QString());
    }

    // The form is closed and gone while its login check waits: the answer writes and shows nothing.
    void aFormGoneWhileItsSaveWaitsDoesNothingAfterwards() {
        scope();
        // A manual switch: the login reply is held until this object's name changes.
        auto gate = std::make_shared<QObject>();
        auto b = backend;
        // A lambda coroutine reads its captures from the closure, not from its own frame, so this
        // transport must stay installed while a request waits.
        client->setTransport([b, gate](HttpRequest r) -> QCoro::Task<HttpResponse> {
            if (r.url.path().endsWith("/rpc/is_login_taken")) co_await qCoro(gate.get(), &QObject::objectNameChanged);
            co_return co_await b->answer(std::move(r));
        });
        auto* form = new EmployeeFormController(container.get(), std::nullopt);
        form->setName("Айгуль");
        form->save();
        // Proves that the save is suspended at the gate; had it already ended, deleting the form
        // would test nothing.
        QVERIFY(form->busy());
        delete form;
        // The signal fires only on a real change of name, here from empty to "answer", and resumes
        // the waiting reply after the form is gone.
        gate->setObjectName("answer");
        QTest::qWait(50);
        QVERIFY(backend->writes.isEmpty());
        QCOMPARE(staff_test::snack(), QString());
    }
};

QTEST_MAIN(TestStaffDialog)
#include "tst_staff_dialog.moc"
