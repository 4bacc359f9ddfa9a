// The staff dialog's view loads over a scope with a canned backend and shows its lists and forms.

#include "app/provider_scope.h"
#include "data/backend/supabase.h"
#include "providers/auth_provider.h"
#include "providers/employee_provider.h"
#include "providers/inventory_provider.h"
#include "providers/staff_rights_provider.h"
#include "providers/staff_warehouses_provider.h"
#include "screens/staff/employee_form_controller.h"
#include "screens/staff/staff_dialog_controller.h"
#include "support/test_snack_bars.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest/QtTest>

// Opens the employee management dialog in a real window over a provider container whose backend is
// a canned transport. The path of a request picks the JSON it gets back, while overrides stand in
// for the company, rights, roles and warehouses. The container reaches QML through a ProviderScope
// installed on the context the window is created in. The test then waits for the employee list to
// fill and opens the form of a new employee, with QTRY macros wherever the result arrives through
// the event loop.
Q_IMPORT_QML_PLUGIN(Velkaro_DesignSystemPlugin)
Q_IMPORT_QML_PLUGIN(Velkaro_AppPlugin)

using namespace velkaro;
using namespace velkaro::staff;

namespace {

// The role is a QJsonValue and not a string so that a row can carry a JSON null, as e-1 does.
QJsonObject employeeRow(const char* id, const char* name, const char* login, const QJsonValue& role) {
    return {{"id", id},          {"company_id", "c"}, {"name", QString::fromUtf8(name)},
            {"pin_code", login}, {"role_id", role},   {"is_active", true}};
}

// The request is taken by value, so it lives in the coroutine's own frame for as long as the task
// does.
QCoro::Task<HttpResponse> answer(HttpRequest request) {
    HttpResponse response;
    response.status = 200;
    const QString path = request.url.path();
    if (path.endsWith("/rpc/is_login_taken")) {
        response.body = "false";
    } else if (path.endsWith("/employees")) {
        // The roles list is overridden with an empty one, so neither r-1 nor r-gone has a match
        // there, and e-1 has no role at all. The list must still show all five.
        const QJsonArray rows{employeeRow("e-5", "Эрмек", "QK7M-2XWP", "r-1"),
                              employeeRow("e-4", "Нурлан", "H3ZP-9R4T", "r-1"),
                              employeeRow("e-3", "Мария", "B8NW-TT62", "r-gone"),
                              employeeRow("e-2", "Айгуль", "DEMO-CASH", "r-1"),
                              employeeRow("e-1", "Азамат", "AZ4M-7KQE", QJsonValue())};
        response.body = QJsonDocument(rows).toJson(QJsonDocument::Compact);
    } else {
        // Other paths read as empty tables, so a provider that asks for more gets no rows instead
        // of an error.
        response.body = "[]";
    }
    co_return response;
}

}  // namespace

class TestStaffView : public QObject {
    Q_OBJECT
private slots:
    void dialogShowsListsAndForms() {
        // The client is declared before the container that holds its address, so it is destroyed
        // after it.
        SupabaseClient client(QUrl("http://canned.invalid"), "pk");
        client.setTransport([](HttpRequest r) { return answer(std::move(r)); });
        Company::Data company;
        company.id = "c";
        Warehouse::Data w;
        w.id = "w-1";
        w.companyId = "c";
        w.name = "Склад";
        const QList<Warehouse> warehouses{Warehouse(std::move(w))};
        vx::ProviderContainer container(std::vector<vx::Override>{
            testing::snackBarsOverride(), supabaseClientProvider.overrideWithValue(&client),
            currentCompanyProvider.overrideWithValue(Company(company)),
            tableChangeSourceProvider.overrideWithValue(noTableChanges()),
            staffRightsProvider.overrideWithValue(StaffRights{true, {}}),
            rolesListProvider.overrideWith([](vx::Ref&, vx::StreamSink<QList<Role>> sink) { sink.add({}); }),
            localWarehousesForDialogProvider.overrideWith(
                [warehouses](vx::Ref&) -> QCoro::Task<QList<Warehouse>> { co_return warehouses; })});
        ProviderScope scope(container);

        QQmlEngine engine;
        engine.addImportPath("qrc:/qt/qml");
        auto* context = new QQmlContext(engine.rootContext(), &engine);
        // The scope has to be on the context before create(), which already evaluates bindings
        // that may look it up.
        ProviderScope::install(*context, &scope);
        QQmlComponent component(&engine);
        component.setData(
            "import QtQuick\nimport Velkaro.App\nWindow { width: 900; height: 700; visible: true\n"
            "  EmployeeManagementDialog {} }",
            QUrl());
        std::unique_ptr<QObject> object(component.create(context));
        QVERIFY2(object, qPrintable(component.errorString()));
        auto* window = qobject_cast<QQuickWindow*>(object.get());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto* dialog = window->findChild<QObject*>("employeeManagementDialog");
        QVERIFY(dialog);
        QVERIFY(QMetaObject::invokeMethod(dialog, "show"));
        QTRY_VERIFY(dialog->property("opened").toBool());
        auto* list = window->findChild<QQuickItem*>("employeeList");
        QVERIFY(list);
        // The rows come through an asynchronous load, so the count is polled until it reaches the
        // five canned employees.
        QTRY_COMPARE(list->property("count").toInt(), 5);

        auto* ctl = dialog->property("controller").value<StaffDialogController*>();
        QVERIFY(ctl);
        auto* form = ctl->newEmployee();
        // A QML function takes its untyped arguments as QVariant, so the controller is wrapped
        // before the call.
        QVERIFY(QMetaObject::invokeMethod(window->findChild<QObject*>("employeeFormDialog"), "openFor",
                                          Q_ARG(QVariant, QVariant::fromValue(form))));
        QTRY_VERIFY(window->findChild<QObject*>("employeeFormDialog")->property("opened").toBool());
        // Ready is reached once the overridden warehouse task has delivered its list to the form.
        QTRY_COMPARE(form->warehousesStatus(), int(EmployeeFormController::Ready));
    }
};

QTEST_MAIN(TestStaffView)
#include "tst_staff_view.moc"
