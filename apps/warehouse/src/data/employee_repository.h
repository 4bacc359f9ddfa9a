#pragma once

// Backend access for the company's staff: read, create, change and delete rows of `employees`,
// check a sign-in login, and the legacy role word kept beside the role reference. Nothing here
// touches the local database; the local employees table is filled by the company pull.

#include "data/backend/supabase.h"
#include "models/employee.h"
#include "state/provider.h"

#include <qcorotask.h>
#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace velkaro {

Q_DECLARE_LOGGING_CATEGORY(lcStaff)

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

class EmployeeRepository {
public:
    using UuidGenerator = std::function<QString()>;

    explicit EmployeeRepository(SupabaseClient* client, UuidGenerator uuid = {});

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

private:
    SupabaseClient* m_client;
    UuidGenerator m_uuid;
};

extern const vx::Provider<std::shared_ptr<EmployeeRepository>> employeeRepositoryProvider;

}  // namespace velkaro
