#pragma once

// What the employee profile shows of an employee and of the employee's sales and expenses: the
// role, warehouse, login and salary lines, the passport section, the expense rows and the amount
// typed for a new expense.

#include "models/company.h"
#include "models/employee.h"
#include "models/role.h"
#include "models/warehouse.h"
#include "providers/currency_provider.h"
#include "state/async_value.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace velkaro::employees {

// The role's name; the owner's label without a role, while the roles are not there (`roles` none)
// or when none matches.
QString profileRoleLabel(const Employee& employee, const std::optional<QList<Role>>& roles);
// "Все склады", "Нет доступа к складам", the names of the allowed warehouses ("Неизвестный склад"
// for one not listed), "Загрузка..." while loading, the count of ids after a failed read.
QString profileWarehousesLabel(const Employee& employee, const vx::AsyncValue<QList<Warehouse>>& warehouses);
// "Установлен (••••)" or "Не установлен"; the login itself is never shown.
QString profilePinLabel(const Employee& employee);
// dd.MM.yyyy of the time as the record holds it.
QString profileCreatedLabel(const QDateTime& createdAt);
// The passport section's rows ({caption, value}); empty when neither the tax number nor the passport
// number is set, so the section is not shown.
QVariantList passportRows(const Employee& employee);
QString salaryTypeLabel(SalaryType type);
// A percent scheme shows its stored rate with "%", a money scheme the amount as the dashboard shows
// money; 0 or less: "Не указана (бесплатно)".
QString salaryRateLabel(const Employee& employee, const PriceFormatter& money);
QString accrualLabel(bool automatic);

// Who enters or removes an expense: the signed-in employee's name, else the company's title, else
// "Админ".
QString enteredByName(const std::optional<Employee>& signedIn, const std::optional<Company>& company);

// A typed expense amount: a comma or a point as the decimal separator; none unless it is a finite
// number above zero.
std::optional<double> parseExpenseAmount(const QString& text);
// dd.MM.yyyy HH:mm of a stored time (an offset converted to local time); empty when unreadable.
QString expenseDateLine(const QVariant& createdAt);
// A summed quantity: whole numbers as such, a fraction with up to three decimals.
QString quantityText(const QVariant& quantity);

}  // namespace velkaro::employees
