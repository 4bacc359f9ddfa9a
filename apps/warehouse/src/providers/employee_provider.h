#pragma once

// The company's staff for the whole application: the live employee list with the only operations that
// change employees, and the live, name-sorted list of roles. Both follow the backend's change channels.

#include "app/task_runner.h"
#include "data/employee_repository.h"
#include "models/employee.h"
#include "models/role.h"
#include "models/warehouse.h"
#include "providers/inventory_provider.h"
#include "state/async_value.h"
#include "state/provider.h"

#include <qcorotask.h>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace velkaro {

using EmployeeListState = vx::AsyncValue<QList<Employee>>;

class EmployeeListNotifier : public vx::Notifier<EmployeeListState> {
public:
    // Loads at once and, with a company, re-reads silently on every change of table `employees`.
    EmployeeListNotifier(std::shared_ptr<EmployeeRepository> repository, std::optional<QString> companyId,
                         TableChangeSource changes = {});
    ~EmployeeListNotifier() override;

    QCoro::Task<> load(bool silent = false);

    // Each change completes after the refreshed list is in the state; failures are logged and answered
    // by none / false.
    QCoro::Task<std::optional<Employee>> createEmployee(NewEmployee values);
    QCoro::Task<bool> updateEmployee(EmployeeChanges changes);
    QCoro::Task<bool> deleteEmployee(QString id);
    // Whether the last create or update failed because another employee already has the login.
    bool lastWriteHitTakenLogin() const { return m_loginTaken; }
    // Throws when the backend cannot answer.
    QCoro::Task<bool> isPinCodeTaken(QString pinCode, std::optional<QString> excludeId);

    const std::optional<QString>& companyId() const { return m_companyId; }

private:
    void loadInBackground(bool silent);

    std::shared_ptr<EmployeeRepository> m_repository;
    std::optional<QString> m_companyId;
    vx::Subscription m_subscription;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_loginTaken = false;
    TaskRunner m_tasks;  // the tasks this object starts
};

extern const vx::NotifierProvider<EmployeeListNotifier> employeeListProvider;

// By name, plain character-code order (upper case before lower case, Latin before Cyrillic).
QList<Role> sortRolesByName(QList<Role> roles);

// Auto-disposed; without a company one empty list.
extern const vx::StreamProvider<QList<Role>> rolesListProvider;

// The warehouses the employee editor offers for an employee's access: those of the signed-in session.
extern const vx::Provider<QList<Warehouse>> employeeWarehouseChoicesProvider;

// The period names of an employee's activity.
QStringList activityPeriods();
// The employee id and the start of the period of an activity key "<employee id>:<period>": "today"
// and "month" start at local midnight of today or of the month's first day, "7days" and "30days"
// step that many calendar days back from `now`; a key without a known period gives none (30 days).
struct ActivityKey {
    QString employeeId;
    std::optional<QDateTime> start;
};
ActivityKey parseActivityKey(const QString& key, const QDateTime& now);

// An employee's sales over a period, keyed "<employee id>:<period>". Computed afresh whenever a view
// shows the key again (auto-disposed); nothing else refreshes it.
extern const vx::Family<vx::FutureProvider<QVariantMap>, QString> employeeActivityProvider;

// An employee's expense book, keyed by the employee id, newest first. Follows the local expense
// table: a write that changes the employee's rows (an expense added or removed here, a pull) reads
// the book again; its own copy of the backend rows does not. Auto-disposed.
extern const vx::Family<vx::FutureProvider<QList<QVariantMap>>, QString> employeeExpensesProvider;

// Whether a role of the company has a PIN; the PIN itself never leaves the backend. Auto-disposed.
extern const vx::Family<vx::FutureProvider<bool>, QString> rolePinSetProvider;

}  // namespace velkaro
