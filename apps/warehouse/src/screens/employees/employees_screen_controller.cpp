#include "screens/employees/employees_screen_controller.h"

#include "providers/employee_provider.h"
#include "screens/employees/employees_format.h"

namespace velkaro::employees {

EmployeesScreenController::EmployeesScreenController(QObject* parent) : ScreenController(parent) {}

EmployeesScreenController::~EmployeesScreenController() = default;

void EmployeesScreenController::attached(vx::ProviderContainer* container) {
    m_subscriptions.clear();
    m_subscriptions.push_back(container->listen(
        employeeListProvider,
        [this](const EmployeeListState& list) {
            m_status = list.hasError() ? Failed : list.hasValue() ? Ready : Loading;
            m_error = list.hasError() ? QStringLiteral("Ошибка: ") + list.errorMessage() : QString();
            m_employees = m_status == Ready ? list.value() : QList<Employee>();
            refresh();
        },
        true));
    m_subscriptions.push_back(container->listen(
        rolesListProvider,
        [this](const vx::AsyncValue<QList<Role>>& roles) {
            // Not loaded, or failed: every role badge falls back to the owner's label.
            m_roles = roles.hasValue() && !roles.hasError() ? std::optional(roles.value()) : std::nullopt;
            refresh();
        },
        true));
}

void EmployeesScreenController::refresh() {
    m_cards.clear();
    for (const Employee& e : m_employees)
        if (matchesSearch(e, m_search)) m_cards << cardOf(e, m_roles);
    emit changed();
}

QString EmployeesScreenController::countText() const {
    return m_status == Ready ? staffCountLine(m_employees.size()) : QString();
}

QString EmployeesScreenController::emptyTitle() const {
    if (m_status != Ready || !m_cards.isEmpty()) return {};
    return m_employees.isEmpty() ? QStringLiteral("Нет сотрудников") : QStringLiteral("Не найдено");
}

std::optional<Employee> EmployeesScreenController::employee(const QString& id) const {
    for (const Employee& e : m_employees)
        if (e.id() == id) return e;
    return std::nullopt;
}

void EmployeesScreenController::setSearch(const QString& text) {
    const QString lower = text.toLower();
    if (lower == m_search) return;
    m_search = lower;
    refresh();
}

void EmployeesScreenController::openProfile(const QString& id) {
    if (employee(id)) emit profileRequested(id);
}

void EmployeesScreenController::add() {
    if (!m_container) return;
    if (m_editor) m_editor->deleteLater();
    m_editor = new EditEmployeeController(m_container, std::nullopt, this);
    emit editRequested(m_editor);
}

EmployeeProfileController* EmployeesScreenController::profileFor(const QString& id) {
    const std::optional<Employee> shown = employee(id);
    if (!m_container || !shown) return nullptr;
    if (m_profile) {
        m_profile->release();
        m_profile->deleteLater();
    }
    m_profile = new EmployeeProfileController(m_container, *shown, this);
    return m_profile;
}

void EmployeesScreenController::edit(const QString& id) {
    std::optional<Employee> shown = employee(id);
    if (!shown && m_profile && m_profile->employeeId() == id) shown = m_profile->employee();
    if (!m_container || !shown) return;
    if (m_editor) m_editor->deleteLater();
    m_editor = new EditEmployeeController(m_container, *shown, this);
    emit editRequested(m_editor);
}

}  // namespace velkaro::employees
