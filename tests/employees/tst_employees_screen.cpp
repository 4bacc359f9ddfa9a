// The staff screen and the employee editor over a canned backend: the list, its search and empty
// states, and what the editor sends or refuses to send.

#include "support/settle.h"
#include "support/test_snack_bars.h"
#include "../staff/staff_test_support.h"
#include "common/number_input.h"
#include "data/employee_repository.h"
#include "providers/auth_provider.h"
#include "providers/employee_provider.h"
#include "providers/currency_provider.h"
#include "providers/staff_rights_provider.h"
#include "providers/warehouses_provider.h"
#include "screens/employees/edit_employee_controller.h"
#include "screens/employees/employees_screen_controller.h"

#include <qcorosignal.h>
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest/QtTest>

using namespace velkaro;
using namespace velkaro::employees;
using velkaro::staff::StaffRights;

namespace {

// Answers the staff requests from its rows and remembers the writes.
struct CannedBackend {
    // Read anew for each list request, and editor() takes its first row straight from here, so a
    // test can change a row between two steps.
    QJsonArray employees;
    enum class Check { free, taken, fails } check = Check::free;
    // Requests other than GET, without the login check, which is counted in checks instead.
    QList<HttpRequest> writes;
    int checks = 0;
    std::shared_ptr<QObject> gate;  // when set, the login check waits for its name to change

    // Picks the answer by path first and method second: the login check is recognised before the
    // write branch, so it never lands in writes. The request is taken by value because the
    // coroutine can suspend, and a reference could outlive its target.
    QCoro::Task<HttpResponse> answer(HttpRequest request) {
        HttpResponse r;
        r.status = 200;
        const QString path = request.url.path();
        if (path.endsWith("/rpc/is_login_taken")) {
            ++checks;
            // The count has already gone up, so a test can see that the check has arrived while
            // its answer is still held back.
            if (gate) co_await qCoro(gate.get(), &QObject::objectNameChanged);
            if (check == Check::fails) {
                r.status = 503;
                r.body = R"({"message":"unavailable"})";
            } else {
                // The body is a bare JSON true or false, not an object.
                r.body = check == Check::taken ? "true" : "false";
            }
        } else if (request.method != "GET") {
            writes << request;
            // A creation asks for the stored row back, a change for the ids it matched.
            r.body = request.method == "POST" ? R"({"id":"e-new","company_id":"c","name":"x"})"
                                              : R"([{"id":"e-3"}])";
        } else if (path.endsWith("/roles")) {
            // A single object, not an array. The full role list comes from the rolesListProvider
            // override in scope() instead.
            r.body = R"({"name":"Кассир"})";
        } else {
            // Any other GET gets the whole employee list; the query of the URL is not looked at,
            // so filters have no effect here.
            r.body = QJsonDocument(employees).toJson(QJsonDocument::Compact);
        }
        co_return r;
    }
};

// Builds a stored row with the login "PIN-" plus the id, so "e-3" gets "PIN-e-3" and a test can
// tell whose login it sees.
QJsonObject employeeRow(const QString& id, const QString& name, const QJsonValue& role, bool active = true,
                        const QJsonObject& more = {}) {
    QJsonObject row{{"id", id},     {"company_id", "c"}, {"name", name},
                    {"pin_code", "PIN-" + id}, {"role_id", role}, {"is_active", active}};
    // Inserted last, and insert() replaces an existing key, so more can override a default:
    // {"pin_code", ""} turns "PIN-e-1" into an empty login.
    for (auto it = more.begin(); it != more.end(); ++it) row.insert(it.key(), it.value());
    return row;
}

// Permissions are given as one text in braces, such as "{sales,clients}", and left to
// Role::fromJson to take apart.
Role role(const QString& id, const QString& name, const QString& permissions) {
    return Role::fromJson(QJsonObject{{"id", id}, {"company_id", "c"}, {"name", name}, {"permissions", permissions}});
}

// The owning company sits under "organization_id" here, unlike the "company_id" of employees and
// roles.
Warehouse warehouse(const QString& id, const QString& name) {
    return Warehouse::fromJson(QJsonObject{{"id", id}, {"organization_id", "c"}, {"name", name}});
}

QStringList names(const QVariantList& cards) {
    QStringList out;
    for (const QVariant& c : cards) out << c.toMap().value("name").toString();
    return out;
}

}  // namespace

// Each test, and each data row, starts from the backend made in init(). A test first adjusts
// backend and rights, then calls scope() to build the client and container from them, and only
// then creates controllers. Controllers made in the container have to go before it does.
class TestEmployeesScreen : public QObject {
    Q_OBJECT

    std::shared_ptr<CannedBackend> backend;
    // Declared before the container, which is given the raw client pointer, so that at destruction
    // the container goes first.
    std::unique_ptr<SupabaseClient> client;
    std::unique_ptr<vx::ProviderContainer> container;
    // Full access or not, then the permissions of a limited session. It is read in scope(), so a
    // change takes effect with the next scope() call.
    StaffRights rights{true, {}};

    // Builds a client whose transport is the canned backend and a container with the session,
    // roles, warehouses and prices overridden. May be called again within a test to switch the
    // rights, once the controllers of the former container are gone.
    void scope() {
        client = std::make_unique<SupabaseClient>(QUrl("http://canned.invalid"), "pk");
        // The lambda captures this local copy and not the test object, so the transport keeps its
        // own backend alive even after init() replaces the member.
        auto b = backend;
        client->setTransport([b](HttpRequest r) { return b->answer(std::move(r)); });
        Company::Data company;
        company.id = "c";
        container = std::make_unique<vx::ProviderContainer>(std::vector<vx::Override>{
            testing::snackBarsOverride(),
            supabaseClientProvider.overrideWithValue(client.get()),
            currentCompanyProvider.overrideWithValue(Company(company)),
            tableChangeSourceProvider.overrideWithValue(noTableChanges()),
            staff::staffRightsProvider.overrideWithValue(rights),
            rolesListProvider.overrideWith([](vx::Ref&, vx::StreamSink<QList<Role>> sink) {
                // Sorted by name as "Кассир", "Кухня". "r-gone", used by the first employee, is
                // left out on purpose of the lookup: it stands for a role that is not in the list.
                sink.add(sortRolesByName({role("r-1", "Кассир", "{sales,clients}"),
                                          role("r-2", "Кухня", "{inventory}")}));
            }),
            employeeWarehouseChoicesProvider.overrideWithValue(
                QList<Warehouse>{warehouse("w-1", "Склад"), warehouse("w-2", "Магазин")}),
            warehousesProvider.overrideWith([](vx::Ref&, vx::StreamSink<QList<Warehouse>> sink) {
                // Holds "w-1" alone, while the editor's choices above also have "w-2". That gap is
                // what makes a warehouse name unknown in the profile.
                sink.add({warehouse("w-1", "Склад")});
            }),
            priceFormatterProvider.overrideWithValue(PriceFormatter([](double a) { return formatPrice(a, "сом"); }))});
    }

    // Needs at least one recorded write, since last() on an empty list is not allowed.
    QJsonObject lastWrite() { return QJsonDocument::fromJson(backend->writes.last().body).object(); }

    // An editor over the first employee of the list (none: a new employee).
    std::unique_ptr<EditEmployeeController> editor(bool existing) {
        std::optional<Employee> e;
        // Parsed directly from the first row without a request, so what the form opens with is
        // whatever that row holds at this moment.
        if (existing) e = Employee::fromJson(backend->employees[0].toObject());
        auto form = std::make_unique<EditEmployeeController>(container.get(), e);
        return form;
    }

private slots:
    // The rows cover three cases: a role that is not loaded, a closed access with two warehouses,
    // and no role with an empty login. "e-3" comes first because editor() opens the first row, and
    // its id is also the one the backend reports for a change.
    void init() {
        backend = std::make_shared<CannedBackend>();
        backend->employees = {
            employeeRow("e-3", "Эрмек Токтогулов", "r-gone", true, {{"phone", "+996 555 12-34-56"}}),
            employeeRow("e-2", "айгуль бекова", "r-1", false, {{"allowed_warehouses", "w-1,w-2"}}),
            employeeRow("e-1", "Азамат", QJsonValue(), true, {{"pin_code", ""}})};
        rights = {true, {}};
        staff_test::clearSnack();
    }
    // Drops the container while the client and backend it relies on still exist; the controllers
    // local to the test are destroyed by then.
    void cleanup() { container.reset(); }

    // Cards in the list's order with their lines; the search narrows them and names the empty state.
    void listAndSearch() {
        scope();
        EmployeesScreenController screen;
        // Before attach() there is no list, so the count is empty and not "0 сотрудников".
        QCOMPARE(screen.countText(), QString());
        screen.attach(container.get());
        // The list arrives through the event loop, so the status is polled; the cards are read
        // only after it is Ready.
        QTRY_COMPARE(screen.listStatus(), int(EmployeesScreenController::Ready));
        QCOMPARE(screen.countText(), "3 сотрудника в штате");
        // The backend's order is kept. An alphabetical sort would put "Азамат" first.
        QCOMPARE(names(screen.cards()), (QStringList{"Эрмек Токтогулов", "айгуль бекова", "Азамат"}));
        const QVariantMap aigul = screen.cards()[1].toMap();
        // Her role "r-1" is loaded, but the row is inactive, and that decides the badge.
        QCOMPARE(aigul.value("badge").toString(), "Доступ закрыт");
        QCOMPARE(aigul.value("initials").toString(), "АБ");
        QCOMPARE(aigul.value("warehousesLine").toString(), "2 склада");
        QCOMPARE(screen.cards()[2].toMap().value("loginLine").toString(), "Без защиты");
        // "r-gone" matches no loaded role, which gives the unknown kind.
        QCOMPARE(screen.cards()[0].toMap().value("badgeKind").toInt(), int(EmployeesScreenController::BadgeUnknown));

        screen.setSearch("АЙГУЛЬ");
        QCOMPARE(screen.searchText(), "айгуль");
        QCOMPARE(names(screen.cards()), QStringList{"айгуль бекова"});
        // The blank counts as typed: "555 12" is found in "+996 555 12-34-56" as it is written.
        screen.setSearch("555 12");
        QCOMPARE(names(screen.cards()), QStringList{"Эрмек Токтогулов"});
        screen.setSearch("кто-то");
        QVERIFY(screen.cards().isEmpty());
        QCOMPARE(screen.emptyTitle(), "Не найдено");
        QCOMPARE(screen.countText(), "3 сотрудника в штате");  // all of them, not the found ones
        screen.setSearch("");
        // With cards on show there is no empty title at all.
        QCOMPARE(screen.emptyTitle(), QString());

        QSignalSpy profile(&screen, &EmployeesScreenController::profileRequested);
        screen.openProfile("e-2");
        QCOMPARE(profile.count(), 1);
        QCOMPARE(profile[0][0].toString(), "e-2");
        QSignalSpy edit(&screen, &EmployeesScreenController::editRequested);
        // The signal carries the editor itself as its argument; from add() it holds no employee,
        // so isEditing() is false.
        screen.add();
        QCOMPARE(edit.count(), 1);
        QVERIFY(!edit[0][0].value<EditEmployeeController*>()->isEditing());

        // The card's profile, and the editor its edit button asks for.
        EmployeeProfileController* opened = screen.profileFor("e-2");
        QVERIFY(opened);
        QCOMPARE(opened->name(), "айгуль бекова");
        // The employee is allowed "w-1,w-2", and the loaded warehouses name just the first, so the
        // second falls back to the unknown label.
        QCOMPARE(opened->warehousesText(), "Склад, Неизвестный склад");
        // An id outside the list yields null, so a caller has to check the result.
        QVERIFY(!screen.profileFor("nobody"));
        screen.edit("e-2");
        QCOMPARE(edit.count(), 2);
        QVERIFY(edit[1][0].value<EditEmployeeController*>()->isEditing());
        QCOMPARE(edit[1][0].value<EditEmployeeController*>()->name(), "айгуль бекова");
    }

    void noEmployees() {
        // Emptied before scope(), so the first load already returns no rows.
        backend->employees = {};
        scope();
        EmployeesScreenController screen;
        screen.attach(container.get());
        QTRY_COMPARE(screen.listStatus(), int(EmployeesScreenController::Ready));
        QCOMPARE(screen.emptyTitle(), "Нет сотрудников");
        QCOMPARE(screen.countText(), "0 сотрудников в штате");
        screen.setSearch("а");
        // A search over an empty staff keeps the "no employees" title; "Не найдено" is for a staff
        // that has people but no match.
        QCOMPARE(screen.emptyTitle(), "Нет сотрудников");
    }

    // What the editor refuses at once: nothing is checked or sent.
    void refusals_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("noWarehouse");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("message");
        // Two blanks count as an empty name, and the next row shows the same for the login.
        QTest::newRow("empty name") << "  " << "AB12-CD34" << false << "" << "Заполните имя и пин-код";
        QTest::newRow("empty login") << "Айгуль" << " " << false << "" << "Заполните имя и пин-код";
        QTest::newRow("no warehouse ticked") << "Айгуль" << "AB12-CD34" << true << ""
                                             << "Выберите хотя бы один склад";
        // The expected text is composed from numberError() for the same input, so the row follows
        // that function's wording and fixes the field label and the lower case.
        QTest::newRow("rate not a number") << "Айгуль" << "AB12-CD34" << false << "12abc"
                                           << "Ставка / %: " + numberError("12abc", NumberKind::money).toLower();
    }
    void refusals() {
        QFETCH(QString, name);
        QFETCH(QString, login);
        QFETCH(bool, noWarehouse);
        QFETCH(QString, rate);
        QFETCH(QString, message);
        scope();
        auto form = editor(false);
        form->setName(name);
        form->setLogin(login);
        form->setRate(rate);
        // Switching "all" off without ticking a warehouse leaves the choice empty. The other rows
        // keep the form's initial state.
        if (noWarehouse) form->setAllWarehouses(false);
        form->save();
        QVERIFY(settle(*form));
        QCOMPARE(staff_test::snack(), message);
        // No check was counted, so the refusal comes before the login request and not merely
        // before the write.
        QCOMPARE(backend->checks, 0);
        QVERIFY(backend->writes.isEmpty());
        QVERIFY(!form->busy());
    }

    // The login check's answers: taken, or none at all; neither leaves the form saving.
    void loginCheckAnswers_data() {
        QTest::addColumn<int>("check");
        QTest::addColumn<QString>("message");
        QTest::newRow("taken") << int(CannedBackend::Check::taken)
                               << "Этот пин-код уже используется другим сотрудником";
        QTest::newRow("fails") << int(CannedBackend::Check::fails)
                               << "Не удалось проверить пин-код. Попробуйте еще раз.";
    }
    void loginCheckAnswers() {
        QFETCH(int, check);
        QFETCH(QString, message);
        // The backend looks at this when the check arrives, so it has to be set before save().
        backend->check = CannedBackend::Check(check);
        scope();
        auto form = editor(false);
        form->setName("Айгуль");
        form->setLogin("AB12-CD34");
        QSignalSpy finished(form.get(), &EditEmployeeController::finished);
        // Name and login are filled and the rate is left alone, so the form passes its own
        // refusals and reaches the login check.
        form->save();
        QVERIFY(settle(*form));
        QCOMPARE(staff_test::snack(), message);
        QVERIFY(!form->busy());
        // A failed save does not emit finished(), and busy() is false again, so the same form can
        // be saved once more.
        QCOMPARE(finished.count(), 0);
        QVERIFY(backend->writes.isEmpty());
    }

    // A rate with a decimal comma is stored as a number; a stored fraction shows and stays exactly.
    void rate() {
        backend->employees[0] = employeeRow("e-3", "Эрмек", "r-1", true, {{"salary_amount", 12.5}});
        scope();
        auto form = editor(true);
        QCOMPARE(form->rate(), "12.5");
        // Saved without touching the rate: 12.5 has to survive the way from number to text and
        // back.
        form->save();
        QVERIFY(settle(*form));
        QCOMPARE(lastWrite().value("salary_amount").toDouble(), 12.5);
        form->setRate("1,5");
        form->save();
        QVERIFY(settle(*form));
        QCOMPARE(lastWrite().value("salary_amount").toDouble(), 1.5);
        // An emptied rate reads back as 0 from the write, and below a stored 0 opens as an empty
        // field.
        form->setRate("");
        form->save();
        QVERIFY(settle(*form));
        QCOMPARE(lastWrite().value("salary_amount").toDouble(), 0.0);
        backend->employees[0] = employeeRow("e-3", "Эрмек", "r-1", true, {{"salary_amount", 0}});
        QCOMPARE(editor(true)->rate(), QString());
    }

    // A session without full access is never shown the login of an employee with full access: the
    // field starts empty, the eye and the copy show nothing stored, and the change is not sent.
    void fullAccessLoginHiddenFromLimitedSession() {
        rights = {false, {"employees", "sales", "clients"}};
        scope();
        QCOMPARE(editor(true)->login(), "PIN-e-3");  // an employee with a role: his login shows
        // A null role is what marks full access here, so this row's login must stay hidden from
        // the limited session.
        backend->employees[0] = employeeRow("e-9", "Азамат", QJsonValue(), true, {{"pin_code", "SECR-ET99"}});
        auto owner = editor(true);
        QCOMPARE(owner->login(), QString());
        QVERIFY(owner->loginHidden());
        // Lifting the mask changes nothing, because the field itself is empty rather than just
        // covered.
        owner->setLoginHidden(false);
        QCOMPARE(owner->login(), QString());
        owner->copyLogin();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
        owner->setName("Азамат Д.");
        // Even a change of the name alone is refused for this employee, with a message and without
        // a write.
        owner->save();
        QVERIFY(settle(*owner));
        QCOMPARE(staff_test::snack(), staff::kNeedsFullAccess);
        QVERIFY(backend->writes.isEmpty());

        owner.reset();  // made in the container about to go
        rights = {true, {}};
        // The same row under full rights now opens with its stored login, which shows that the
        // session decides and not the row.
        scope();
        QCOMPARE(editor(true)->login(), "SECR-ET99");
    }

    // Every field of an edit: role cleared, warehouses given, empty texts as cleared columns.
    void editSendsTheWholeForm() {
        scope();
        auto form = editor(true);
        // The roles load separately from the form, so the index is meaningful only once they are
        // Ready.
        QTRY_COMPARE(form->rolesStatus(), int(EditEmployeeController::Ready));
        QCOMPARE(form->roleIndex(), -1);  // "r-gone" is no loaded role
        QCOMPARE(form->roleOptions().first(), "Владелец (Полный доступ к системе)");
        // The row has no warehouse restriction, so the form starts with all of them; after this
        // the next line's tick is the sole choice, and "w-2" alone is sent.
        form->setAllWarehouses(false);
        form->setWarehouseChecked("w-2", true);
        // Index 4 of the salary types is written as "percent_sales"; reordering the options would
        // break this pair.
        form->setSalaryTypeIndex(4);
        form->setAutoDeduct(true);
        form->setInn(" 123 ");
        form->setActive(false);
        form->save();
        QVERIFY(settle(*form));
        QCOMPARE(backend->writes.last().method, "PATCH");
        const QJsonObject sent = lastWrite();
        // The role was not touched, so the stored id goes back unchanged although no option is
        // selected for it.
        QCOMPARE(sent.value("role_id").toString(), "r-gone");
        QCOMPARE(sent.value("allowed_warehouses").toString(), "w-2");
        QCOMPARE(sent.value("salary_type").toString(), "percent_sales");
        QCOMPARE(sent.value("salary_auto_deduct").toBool(), true);
        // The blanks around " 123 " are trimmed before sending.
        QCOMPARE(sent.value("inn").toString(), "123");
        QCOMPARE(sent.value("phone").toString(), "+996 555 12-34-56");
        // Checks for the key as well as the null: value() alone cannot tell a cleared column from
        // one that was not sent.
        QVERIFY(sent.contains("passport_number") && sent.value("passport_number").isNull());
        QCOMPARE(sent.value("is_active").toBool(), false);
        QCOMPARE(sent.value("pin_code").toString(), "PIN-e-3");
    }

    // Pressed twice while the login check is still out: one check, one write.
    void doublePressSavesOnce() {
        scope();
        // Set before save(), so the check stays unanswered until the name of this object changes.
        backend->gate = std::make_shared<QObject>();
        auto form = editor(false);
        form->setName("Айгуль");
        form->generateLogin();
        // Two groups of four joined by a dash, from capitals and the digits 2 to 9, so 0 and 1 do
        // not occur.
        QVERIFY(QRegularExpression("^[A-Z2-9]{4}-[A-Z2-9]{4}$").match(form->login()).hasMatch());
        QSignalSpy finished(form.get(), &EditEmployeeController::finished);
        form->save();
        // Already busy when save() returns, with no event loop turn in between; the second press
        // meets a form that is saving.
        QVERIFY(form->busy());
        form->save();
        // Waits until the backend is holding the check. A name change before that would be emitted
        // with nobody waiting, and the answer would never come.
        QTRY_COMPARE(backend->checks, 1);
        // Going from the empty name to "answer" emits objectNameChanged, which lets the check
        // finish.
        backend->gate->setObjectName("answer");
        QVERIFY(settle(*form));
        QCOMPARE(backend->checks, 1);
        QCOMPARE(backend->writes.size(), 1);
        QCOMPARE(backend->writes[0].method, "POST");
        QCOMPARE(finished.count(), 1);
        QVERIFY(!form->busy());
    }
};

// Needs a GUI application, since a test reads the clipboard.
QTEST_MAIN(TestEmployeesScreen)
#include "tst_employees_screen.moc"
