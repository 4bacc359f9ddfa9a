/*
 * Holds the editable state of one employee form and turns it into a create, update or delete. The
 * constructor copies the employee, or generates a login for a new one, and then attaches, which
 * subscribes to the role and warehouse lists. Setters change the local fields and emit changed;
 * nothing is written until save or confirmDelete. Both of those refuse to start while either is
 * running, and both end in finished, which asks the view to close the form. An empty m_allowed
 * stands for all warehouses throughout.
 */
#include "screens/staff/employee_form_controller.h"

#include "data/employee_repository.h"
#include "providers/employee_provider.h"
#include "providers/staff_rights_provider.h"
#include "providers/staff_warehouses_provider.h"
#include "screens/common/staff_format.h"

namespace velkaro::staff {

// The four texts are handed to m_save as its messages, and the two callbacks turn its progress
// into this object's changed and finished signals.
EmployeeFormController::EmployeeFormController(vx::ProviderContainer* container,
                                               std::optional<Employee> employee, QObject* parent)
    : ScreenController(parent),
      m_employee(std::move(employee)),
      m_save({QStringLiteral("Укажите имя и логин"), QStringLiteral("Этот логин уже используется"),
              // No answer from the check: nothing is written and the form stays as it is.
              QString(), QStringLiteral("Не удалось сохранить сотрудника. Попробуйте еще раз.")},
             [this] { emit changed(); }, [this] { emit finished(); }) {
    if (m_employee) {
        m_name = m_employee->name();
        // The login shown in the form is the employee's pinCode; save writes it back to the same
        // field.
        m_login = m_employee->pinCode();
        m_role.setRoleId(m_employee->roleId());
        // An absent list becomes an empty one, the form's mark for all warehouses. save makes the
        // reverse conversion.
        m_allowed = m_employee->allowedWarehouses().value_or(QStringList());
        m_active = m_employee->isActive();
    } else {
        m_login = _generateKey();
    }
    // Attaching comes last so that a list callback arriving during it finds the name, role and
    // warehouses already filled in.
    attach(container);
}

void EmployeeFormController::attached(vx::ProviderContainer* container) {
    m_subscriptions.push_back(container->listen(
        rolesListProvider,
        [this](const vx::AsyncValue<QList<Role>>& roles) {
            // The error is tested first, then isLoading. A list that reports loading counts as
            // Loading here even if it holds a value, unlike in StaffDialogController, which asks
            // hasValue.
            m_rolesStatus = roles.hasError() ? Failed : roles.isLoading() ? Loading : Ready;
            m_role.setRoles(roles.hasError() ? QList<Role>() : roles.valueOr({}));
            emit changed();
        },
        true));
    m_subscriptions.push_back(container->listen(
        localWarehousesForDialogProvider,
        [this](const vx::AsyncValue<QList<Warehouse>>& list) {
            m_warehousesStatus = list.hasError() ? Failed : list.isLoading() ? Loading : Ready;
            // A failure empties the rows only. m_allowed is left alone, so the ticked ids survive
            // until the list loads again.
            m_warehouses = list.hasError() ? QList<Warehouse>() : list.valueOr({});
            emit changed();
        },
        true));
}

EmployeeFormController::~EmployeeFormController() = default;

void EmployeeFormController::setName(const QString& name) {
    // Unchanged text emits nothing, which stops a two-way binding from echoing the same value back
    // and forth.
    if (m_name == name) return;
    m_name = name;
    emit changed();
}

void EmployeeFormController::setLogin(const QString& login) {
    if (m_login == login) return;
    m_login = login;
    emit changed();
}

void EmployeeFormController::setActive(bool active) {
    if (m_active == active) return;
    m_active = active;
    emit changed();
}

QStringList EmployeeFormController::roleOptions() const {
    return m_role.options(QStringLiteral("Владелец (полный доступ)"));
}

int EmployeeFormController::roleIndex() const {
    return m_role.index();
}

void EmployeeFormController::selectRole(int index) {
    if (m_role.select(index)) emit changed();
}

QVariantList EmployeeFormController::warehouseRows() const {
    return staff::warehouseRows(m_warehouses, m_allowed);
}

void EmployeeFormController::setAllWarehouses(bool checked) {
    // Only a tick over a non-empty choice has an effect. With the choice already empty, unticking
    // changes nothing, yet the signal is still needed for the view to read allWarehouses again and
    // restore the tick.
    if (!checked || m_allowed.isEmpty()) {
        emit changed();  // the box stays as the choice says
        return;
    }
    m_allowed.clear();
    emit changed();
}

void EmployeeFormController::setWarehouseChecked(const QString& id, bool checked) {
    // If this leaves m_allowed empty, the form means all warehouses again, not none.
    tickWarehouse(m_allowed, id, checked);
    emit changed();
}

void EmployeeFormController::generateLogin() {
    setLogin(_generateKey());
}

void EmployeeFormController::copyLogin() {
    copyLoginText(m_container, m_login, QStringLiteral("Логин скопирован"));
}

QString EmployeeFormController::deleteQuestion() const {
    return QStringLiteral("Удалить ") + m_name + QStringLiteral("?");
}

void EmployeeFormController::dismiss() {
    m_save.dismiss();
}

void EmployeeFormController::save() {
    // busy covers a running save and a running delete, so a second click cannot start another
    // write.
    if (!m_container || busy()) return;
    EmployeeSaveRequest request;
    request.original = m_employee;
    request.chosenRole = m_role.chosen();
    // An empty choice is sent as no list, the form in which an employee has access everywhere.
    const std::optional<QStringList> allowed = m_allowed.isEmpty() ? std::nullopt : std::optional(m_allowed);
    if (!m_employee) {
        NewEmployee values;
        values.name = m_name.trimmed();
        values.pinCode = m_login.trimmed();
        values.roleId = m_role.roleId();
        values.allowedWarehouses = allowed;
        request.write = values;
    } else {
        // Absent values are paired with explicit clear flags: with no role chosen, roleId is empty
        // and clearRole is true. The active switch is sent only here; a new employee's request
        // does not carry it.
        EmployeeChanges changes;
        changes.id = m_employee->id();
        changes.name = m_name.trimmed();
        changes.pinCode = m_login.trimmed();
        changes.roleId = m_role.roleId();
        changes.clearRole = !m_role.roleId();
        changes.allowedWarehouses = allowed;
        changes.clearAllowedWarehouses = m_allowed.isEmpty();
        changes.isActive = m_active;
        request.write = changes;
    }
    m_save.start(m_container, tasks(), std::move(request));
}

void EmployeeFormController::confirmDelete() {
    if (!m_container || !m_employee || busy()) return;
    // Set before the task starts, so busy is already true while the deletion runs.
    m_deleting = true;
    emit changed();
    tasks().run(m_container->notifier(employeeListProvider)->deleteEmployee(m_employee->id()), [this](bool) {
        m_deleting = false;
        emit changed();
        // A form dismissed in the meantime must not ask to close again; m_save's open state serves
        // the delete as well as the save.
        if (m_save.isOpen()) emit finished();
    });
}

}  // namespace velkaro::staff
