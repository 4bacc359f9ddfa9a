// The staff dialog's view loads over the demo scope and shows its lists and forms.

#include "screens/staff/employee_form_controller.h"
#include "screens/staff/staff_dialog_controller.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest/QtTest>

Q_IMPORT_QML_PLUGIN(Velkaro_DesignSystemPlugin)
Q_IMPORT_QML_PLUGIN(Velkaro_AppPlugin)

using namespace velkaro::staff;

class TestStaffView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("VELKARO_STAFF_DEMO", "demo"); }

    void dialogShowsListsAndForms() {
        QQmlEngine engine;
        engine.addImportPath("qrc:/qt/qml");
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Velkaro.App\nWindow { width: 900; height: 700; visible: true\n"
                          "  StaffDialogDemo { anchors.fill: parent } }",
                          QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        auto* window = qobject_cast<QQuickWindow*>(object.get());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto* dialog = window->findChild<QObject*>("employeeManagementDialog");
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("opened").toBool());
        auto* list = window->findChild<QQuickItem*>("employeeList");
        QVERIFY(list);
        QTRY_COMPARE(list->property("count").toInt(), 5);

        auto* ctl = dialog->property("controller").value<StaffDialogController*>();
        QVERIFY(ctl);
        QVERIFY(QMetaObject::invokeMethod(dialog, "show"));
        auto* form = ctl->newEmployee();
        QVERIFY(QMetaObject::invokeMethod(window->findChild<QObject*>("employeeFormDialog"), "openFor",
                                          Q_ARG(QVariant, QVariant::fromValue(form))));
        QTRY_VERIFY(window->findChild<QObject*>("employeeFormDialog")->property("opened").toBool());
        QTRY_COMPARE(form->warehousesStatus(), int(EmployeeFormController::Ready));
    }
};

QTEST_MAIN(TestStaffView)
#include "tst_staff_view.moc"
