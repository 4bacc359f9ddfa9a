/*
 * Feeds the staff dialog's two tabs from the employee and role lists and creates the forms that
 * edit them. Listeners store the latest lists with their status and error text, then refresh
 * rebuilds the display rows of both tabs and emits changed. The view passes back row numbers,
 * which are used directly as indexes into the stored lists. At most one current form of each kind
 * is tracked, and opening another schedules the previous one for deletion.
 */
#include "screens/staff/staff_dialog_controller.h"

#include "providers/employee_provider.h"
#include "providers/staff_rights_provider.h"
#include "screens/common/staff_format.h"
#include "utils/export_helper.h"
#include "utils/snack_bar.h"

#include <QDate>
#include <QVariantMap>

namespace velkaro::staff {

StaffDialogController::StaffDialogController(QObject* parent) : ScreenController(parent) {}

StaffDialogController::~StaffDialogController() = default;

void StaffDialogController::attached(vx::ProviderContainer* container) {
    // Clearing first keeps a repeated call from piling up a second set of listeners.
    m_subscriptions.clear();
    m_subscriptions.push_back(container->listen(
        employeeListProvider,
        [this](const EmployeeListState& list) {
            // After an error, having a value decides: a list that still holds one while reloading
            // stays Ready, so its rows do not give way to a loading state.
            m_employeesStatus = list.hasError() ? Failed : list.hasValue() ? Ready : Loading;
            m_employeesError = list.hasError() ? QStringLiteral("Ошибка: ") + list.errorMessage() : QString();
            // A failed list is emptied, so old rows cannot be opened or exported beside the error
            // text.
            m_employees = list.hasError() ? QList<Employee>() : list.valueOr({});
            refresh();
        },
        true));
    m_subscriptions.push_back(container->listen(
        rolesListProvider,
        [this](const vx::AsyncValue<QList<Role>>& roles) {
            m_rolesStatus = roles.hasError() ? Failed : roles.hasValue() ? Ready : Loading;
            m_rolesError = roles.hasError() ? QStringLiteral("Ошибка: ") + roles.errorMessage() : QString();
            m_roles = roles.hasError() ? QList<Role>() : roles.valueOr({});
            refresh();
        },
        true));
    // The rights are not stored here. The signal alone is enough, because canOpen reads them
    // afresh each time.
    m_subscriptions.push_back(
        container->listen(staffRightsProvider, [this](const StaffRights&) { emit changed(); }));
    refresh();
}

// False until a container is attached.
bool StaffDialogController::canOpen() const {
    return m_container && m_container->read(staffRightsProvider).canManageStaff();
}

// Rebuilds both tabs on a change of either list, since an employee's subtitle is made from m_roles
// too. Row i must stay m_employees[i] and m_roles[i]: sorting or filtering only the rows would
// make the edit methods open the wrong entry.
void StaffDialogController::refresh() {
    m_employeeRows.clear();
    for (const Employee& e : m_employees)
        m_employeeRows << QVariantMap{{QStringLiteral("id"), e.id()},
                                      {QStringLiteral("name"), e.name()},
                                      {QStringLiteral("letter"), avatarLetter(e.name())},
                                      {QStringLiteral("subtitle"), employeeSubtitle(e, m_roles)},
                                      {QStringLiteral("active"), e.isActive()}};
    m_roleRows.clear();
    for (const Role& r : m_roles)
        m_roleRows << QVariantMap{{QStringLiteral("id"), r.id()},
                                  {QStringLiteral("name"), r.name()},
                                  {QStringLiteral("subtitle"), permissionSummary(r.permissions())},
                                  {QStringLiteral("isSystem"), r.isSystem()}};
    emit changed();
}

void StaffDialogController::reset() {
    selectTab(0);
}

void StaffDialogController::selectTab(int tab) {
    // Other numbers are ignored and leave the current tab in place.
    if (tab != 0 && tab != 1) return;
    if (m_tab == tab) return;
    m_tab = tab;
    emit changed();
}

EmployeeFormController* StaffDialogController::newEmployee() {
    // Deletion waits for the event loop, as the view may still be bound to the old form. The
    // QPointer turns null once a form is gone, so a form already destroyed is not deleted again.
    if (m_employeeForm) m_employeeForm->deleteLater();
    m_employeeForm = new EmployeeFormController(m_container, std::nullopt, this);
    return m_employeeForm;
}

EmployeeFormController* StaffDialogController::editEmployee(int row) {
    // The row is checked before the old form is dropped, so an outdated row number leaves the
    // current form intact.
    if (row < 0 || row >= m_employees.size()) return nullptr;
    if (m_employeeForm) m_employeeForm->deleteLater();
    // The form receives its own copy of the employee, so a later list update does not alter what
    // is being edited.
    m_employeeForm = new EmployeeFormController(m_container, m_employees[row], this);
    return m_employeeForm;
}

RoleFormController* StaffDialogController::newRole() {
    if (m_roleForm) m_roleForm->deleteLater();
    m_roleForm = new RoleFormController(m_container, std::nullopt, this);
    return m_roleForm;
}

RoleFormController* StaffDialogController::editRole(int row) {
    // The bounds come first because isSystem indexes the list; with three roles, row 3 stops at
    // the second test.
    if (row < 0 || row >= m_roles.size() || m_roles[row].isSystem()) return nullptr;
    if (m_roleForm) m_roleForm->deleteLater();
    m_roleForm = new RoleFormController(m_container, m_roles[row], this);
    return m_roleForm;
}

void StaffDialogController::exportEmployees() {
    // With no employees, or after a failed load, no export is started.
    if (m_employees.isEmpty()) return;
    tasks().run(ExportHelper::exportToCsv(this, &snackBars(*m_container), staffCsvRows(m_employees, m_roles),
                                          staffCsvFileName(QDate::currentDate())));
}

void StaffDialogController::showEmployeeForm(int row) {
    // Any negative row asks for a new form. A row past the end yields null, and then no signal is
    // sent: with three employees, 0 to 2 open a form and 3 does nothing.
    if (EmployeeFormController* form = row < 0 ? newEmployee() : editEmployee(row)) emit employeeFormRequested(form);
}

void StaffDialogController::showRoleForm(int row) {
    // A system role also yields null from editRole, so the view is not asked to show anything for
    // it.
    if (RoleFormController* form = row < 0 ? newRole() : editRole(row)) emit roleFormRequested(form);
}

}  // namespace velkaro::staff
