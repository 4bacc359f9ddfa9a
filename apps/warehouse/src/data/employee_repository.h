#pragma once

// Backend access for the company's staff: read, create, change and delete rows of `employees`,
// check a sign-in login, and the legacy role word kept beside the role reference. The staff records
// never touch the local database (the local employees table is filled by the company pull).
//
// Beside them, one employee's sales over a period (from the local sales alone) and the employee's
// expense book. An expense is written locally and its backend write queued in the write queue in the
// same transaction, so one added or removed offline still arrives; removal is soft (status
// "deleted"). The book is read from the backend and copied locally, the rows still waiting in the
// queue taking the place of what the backend holds; without the backend, from the local copy.

#include "data/backend/supabase.h"
#include "models/employee.h"
#include "state/provider.h"

#include <qcorotask.h>
#include <QDateTime>
#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace velkaro {

Q_DECLARE_LOGGING_CATEGORY(lcStaff)

class PowerSyncDb;
class SyncOutbox;

// The values of a new employee; optional personal fields stay null when not given.
struct NewEmployee {
    QString name;
    QString pinCode;  // the sign-in login
    std::optional<QString> roleId;
    std::optional<QStringList> allowedWarehouses;  // none: all warehouses; never an empty list
    std::optional<QString> phone;
    std::optional<QString> inn;
    std::optional<QString> passportNumber;
    std::optional<QString> passportIssuedBy;
    std::optional<QString> passportIssuedDate;
    SalaryType salaryType = SalaryType::monthly;
    double salaryAmount = 0.0;
    bool salaryAutoDeduct = false;
};

// A change of one employee: name and the active flag are always written, the login whenever given (a
// form that never showed the stored login leaves it out); the rest only when given, a clear flag
// writing null whatever value is given.
struct EmployeeChanges {
    QString id;
    QString name;
    std::optional<QString> pinCode;
    std::optional<QString> roleId;
    bool clearRole = false;
    std::optional<QStringList> allowedWarehouses;
    bool clearAllowedWarehouses = false;
    bool isActive = true;
    std::optional<QString> phone;
    std::optional<QString> inn;
    std::optional<QString> passportNumber;
    std::optional<QString> passportIssuedBy;
    std::optional<QString> passportIssuedDate;
    bool clearPhone = false;
    bool clearInn = false;
    bool clearPassportNumber = false;
    bool clearPassportIssuedBy = false;
    bool clearPassportIssuedDate = false;
    std::optional<SalaryType> salaryType;
    std::optional<double> salaryAmount;
    std::optional<bool> salaryAutoDeduct;
};

// The legacy role word of a role name: owner words first, then manager words, else "cashier".
QString legacyRoleForName(const QString& roleName);

// The device's local time as the backend keeps it: ISO-8601 with milliseconds, no offset.
QString localTimestamp();

// An employee's expense book as read, with the state of the employee's local rows at that moment
// (compared later to tell a local write that changes the book from one that does not).
struct ExpenseListing {
    QList<QVariantMap> rows;  // newest first, at most kExpenseLimit
    QString localState;
};

class EmployeeRepository {
public:
    using UuidGenerator = std::function<QString()>;

    static constexpr int kExpenseLimit = 50;

    // Without a database the activity and the expense book fail; a database without its write queue
    // is refused here.
    explicit EmployeeRepository(SupabaseClient* client, UuidGenerator uuid = {}, PowerSyncDb* db = nullptr,
                                SyncOutbox* outbox = nullptr);

    // By name from Z to A; an empty list when the read or any row fails.
    QCoro::Task<QList<Employee>> getEmployees(QString companyId);
    // The stored row; throws BackendError (or std::exception) when it cannot be written or read back.
    // An empty list of allowed warehouses is refused here and by updateEmployee: stored, it would read
    // back as all warehouses.
    QCoro::Task<Employee> createEmployee(QString companyId, NewEmployee values);
    QCoro::Task<> updateEmployee(EmployeeChanges changes);
    QCoro::Task<> deleteEmployee(QString id);
    // Whether the login is in use by any employee other than `excludeId`. Logins are global (sign-in
    // looks them up across companies), so the whole backend is asked. Throws when it cannot be
    // answered: a failed check never answers "free".
    QCoro::Task<bool> isPinCodeTaken(QString companyId, QString pinCode, std::optional<QString> excludeId);
    // "owner", "manager" or "cashier"; never throws.
    QCoro::Task<QString> _determineLegacyRole(std::optional<QString> roleId);

    // The employee's completed sales from `start` (none: 30 days back) up to now, of any warehouse:
    // {"salesCount": int, "totalRevenue": double, "topItems": up to five maps of product_name,
    // total_qty and total_sum, the largest quantity first}.
    QCoro::Task<QVariantMap> getEmployeeActivity(QString employeeId, std::optional<QDateTime> start = {});
    // Throws when the local write fails; nothing is queued then. A failed push is the queue's to retry.
    QCoro::Task<> addExpense(QString companyId, QString employeeId, QString employeeName, double amount,
                             std::optional<QString> comment, QString enteredBy);
    QCoro::Task<> deleteExpense(QString expenseId, QString removedBy);
    // Never fails because of the backend; throws only when the local fallback fails too.
    QCoro::Task<QList<QVariantMap>> getEmployeeExpenses(QString employeeId);
    QCoro::Task<ExpenseListing> listEmployeeExpenses(QString employeeId);
    // The state of the employee's local expense rows, as ExpenseListing::localState holds it.
    QCoro::Task<QString> expensesLocalState(QString employeeId);

    // The clock for the times written and the periods read; tests fix it.
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }
    QDateTime now() const { return m_now ? m_now() : QDateTime::currentDateTime(); }

private:
    PowerSyncDb& db();
    QCoro::Task<ExpenseListing> backendExpenses(QString employeeId);

    SupabaseClient* m_client;
    UuidGenerator m_uuid;
    PowerSyncDb* m_db;
    SyncOutbox* m_outbox;
    std::function<QDateTime()> m_now;
};

}  // namespace velkaro
