#include "screens/staff/employee_form_controller.h"

#include "data/employee_repository.h"
#include "providers/employee_provider.h"
#include "screens/staff/staff_format.h"
#include "providers/staff_rights_provider.h"
#include "providers/staff_warehouses_provider.h"
#include "utils/snack_bar.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QVariantMap>

#include <exception>

namespace velkaro::staff {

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
        m_login = m_employee->pinCode();
        m_roleId = m_employee->roleId();
        m_allowed = m_employee->allowedWarehouses().value_or(QStringList());
        m_active = m_employee->isActive();
    } else {
        m_login = _generateKey();
    }
    attach(container);
}

void EmployeeFormController::attached(vx::ProviderContainer* container) {
    m_subscriptions.push_back(container->listen(
        rolesListProvider,
        [this](const vx::AsyncValue<QList<Role>>& roles) {
            m_rolesStatus = roles.hasError() ? Failed : roles.isLoading() ? Loading : Ready;
            m_roles = roles.hasError() ? QList<Role>() : roles.valueOr({});
            emit changed();
        },
        true));
    m_subscriptions.push_back(container->listen(
        localWarehousesForDialogProvider,
        [this](const vx::AsyncValue<QList<Warehouse>>& list) {
            m_warehousesStatus = list.hasError() ? Failed : list.isLoading() ? Loading : Ready;
            m_warehouses = list.hasError() ? QList<Warehouse>() : list.valueOr({});
            emit changed();
        },
        true));
}

EmployeeFormController::~EmployeeFormController() = default;

void EmployeeFormController::setName(const QString& name) {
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
    QStringList options{QStringLiteral("Владелец (полный доступ)")};
    for (const Role& r : m_roles) options << r.name();
    return options;
}

int EmployeeFormController::roleIndex() const {
    if (!m_roleId) return 0;
    for (qsizetype i = 0; i < m_roles.size(); ++i)
        if (m_roles[i].id() == *m_roleId) return int(i) + 1;
    return -1;
}

void EmployeeFormController::selectRole(int index) {
    if (index == 0)
        m_roleId.reset();
    else if (index > 0 && index <= m_roles.size())
        m_roleId = m_roles[index - 1].id();
    else
        return;
    emit changed();
}

std::optional<Role> EmployeeFormController::chosenRole() const {
    if (!m_roleId) return std::nullopt;
    for (const Role& r : m_roles)
        if (r.id() == *m_roleId) return r;
    return std::nullopt;
}

QVariantList EmployeeFormController::warehouseRows() const {
    QVariantList rows;
    for (const Warehouse& w : m_warehouses)
        rows << QVariantMap{{QStringLiteral("id"), w.id()},
                            {QStringLiteral("name"), w.name()},
                            {QStringLiteral("checked"), m_allowed.contains(w.id())}};
    return rows;
}

void EmployeeFormController::setAllWarehouses(bool checked) {
    if (!checked || m_allowed.isEmpty()) {
        emit changed();  // the box stays as the choice says
        return;
    }
    m_allowed.clear();
    emit changed();
}

void EmployeeFormController::setWarehouseChecked(const QString& id, bool checked) {
    if (checked && !m_allowed.contains(id))
        m_allowed << id;
    else if (!checked)
        m_allowed.removeAll(id);
    emit changed();
}

void EmployeeFormController::generateLogin() {
    setLogin(_generateKey());
}

void EmployeeFormController::copyLogin() {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(m_login);
    SnackBarOptions options;
    options.duration = std::chrono::milliseconds(1000);
    const QString message = QStringLiteral("Логин скопирован");
    try {
        // Silent while in-app notifications are off.
        if (m_container) {
            showInfoSnackBar(*m_container, message, options);
            return;
        }
    } catch (const std::exception& e) {
        qCDebug(lcStaff).noquote() << "notification switch unavailable: " << e.what();
    }
    showInfoSnackBarAlways(m_container, message, options);
}

QString EmployeeFormController::deleteQuestion() const {
    return QStringLiteral("Удалить ") + m_name + QStringLiteral("?");
}

void EmployeeFormController::dismiss() {
    m_save.dismiss();
}

void EmployeeFormController::save() {
    if (!m_container || busy()) return;
    EmployeeSaveRequest request;
    request.original = m_employee;
    request.chosenRole = chosenRole();
    const std::optional<QStringList> allowed = m_allowed.isEmpty() ? std::nullopt : std::optional(m_allowed);
    if (!m_employee) {
        NewEmployee values;
        values.name = m_name.trimmed();
        values.pinCode = m_login.trimmed();
        values.roleId = m_roleId;
        values.allowedWarehouses = allowed;
        request.write = values;
    } else {
        EmployeeChanges changes;
        changes.id = m_employee->id();
        changes.name = m_name.trimmed();
        changes.pinCode = m_login.trimmed();
        changes.roleId = m_roleId;
        changes.clearRole = !m_roleId;
        changes.allowedWarehouses = allowed;
        changes.clearAllowedWarehouses = m_allowed.isEmpty();
        changes.isActive = m_active;
        request.write = changes;
    }
    m_save.start(m_container, tasks(), std::move(request));
}

void EmployeeFormController::confirmDelete() {
    if (!m_container || !m_employee || busy()) return;
    m_deleting = true;
    emit changed();
    tasks().run(m_container->notifier(employeeListProvider)->deleteEmployee(m_employee->id()), [this](bool) {
        m_deleting = false;
        emit changed();
        if (m_save.isOpen()) emit finished();
    });
}

}  // namespace velkaro::staff
