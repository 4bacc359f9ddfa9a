#pragma once

// The staff dialog: the employees tab (list, new and edit forms, CSV export) and the roles tab (list,
// new and edit forms). It reads the employee and role lists and opens the forms; every write goes
// through the forms.

#include "app/screen_controller.h"
#include "screens/staff/employee_form_controller.h"
#include "screens/common/role_form_controller.h"
#include "state/provider.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QVariantList>

#include <vector>

namespace velkaro::staff {

class StaffDialogController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int tab READ tab NOTIFY changed)
    Q_PROPERTY(bool canOpen READ canOpen NOTIFY changed)
    Q_PROPERTY(int employeesStatus READ employeesStatus NOTIFY changed)
    Q_PROPERTY(QString employeesError READ employeesError NOTIFY changed)
    Q_PROPERTY(QVariantList employees READ employees NOTIFY changed)
    Q_PROPERTY(int rolesStatus READ rolesStatus NOTIFY changed)
    Q_PROPERTY(QString rolesError READ rolesError NOTIFY changed)
    Q_PROPERTY(QVariantList roles READ roles NOTIFY changed)
public:
    enum Status { Loading = 0, Ready = 1, Failed = 2 };
    Q_ENUM(Status)

    explicit StaffDialogController(QObject* parent = nullptr);
    ~StaffDialogController() override;

    int tab() const { return m_tab; }
    // The session's role holds "employees" (or the session has full access).
    bool canOpen() const;
    int employeesStatus() const { return m_employeesStatus; }
    QString employeesError() const { return m_employeesError; }
    // id, name, letter, subtitle, active
    QVariantList employees() const { return m_employeeRows; }
    int rolesStatus() const { return m_rolesStatus; }
    QString rolesError() const { return m_rolesError; }
    // id, name, subtitle, isSystem
    QVariantList roles() const { return m_roleRows; }

    // Every opening starts on the employees tab (screenshots may ask for another tab and a form).
    Q_INVOKABLE void reset();
    Q_INVOKABLE void selectTab(int tab);
    Q_INVOKABLE velkaro::staff::EmployeeFormController* newEmployee();
    Q_INVOKABLE velkaro::staff::EmployeeFormController* editEmployee(int row);
    Q_INVOKABLE velkaro::staff::RoleFormController* newRole();
    // Null for a system role, which is not edited.
    Q_INVOKABLE velkaro::staff::RoleFormController* editRole(int row);
    Q_INVOKABLE void exportEmployees();
    // Opens a form over the dialog from outside the view (row -1: a new one); the view shows it.
    Q_INVOKABLE void showEmployeeForm(int row);
    Q_INVOKABLE void showRoleForm(int row);

signals:
    void changed();
    void employeeFormRequested(velkaro::staff::EmployeeFormController* form);
    void roleFormRequested(velkaro::staff::RoleFormController* form);

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    void refresh();

    std::vector<vx::Subscription> m_subscriptions;
    int m_tab = 0;
    int m_employeesStatus = Loading;
    QString m_employeesError;
    QList<Employee> m_employees;
    QVariantList m_employeeRows;
    int m_rolesStatus = Loading;
    QString m_rolesError;
    QList<Role> m_roles;
    QVariantList m_roleRows;
    QPointer<EmployeeFormController> m_employeeForm;
    QPointer<RoleFormController> m_roleForm;
};

}  // namespace velkaro::staff
