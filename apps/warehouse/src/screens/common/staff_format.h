#pragma once

// The staff dialog's texts and generators: permission labels and icons, the role label of an employee,
// the staff CSV, and the generated sign-in logins and role PINs.

#include "models/employee.h"
#include "models/role.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace velkaro::staff {

// The label of a permission key; a key outside the table is shown as itself.
QString permissionLabel(const QString& key);
// The Material icon name of a permission key.
QString _permIcon(const QString& key);
// The labels of the keys in their stored order, joined by ", ".
QString permissionSummary(const QStringList& keys);

// In the list: "Владелец" without a role id, the loaded role's name, or "—" when none is loaded.
QString roleLabel(const Employee& employee, const QList<Role>& roles);
// "<role> · Логин: <login>".
QString employeeSubtitle(const Employee& employee, const QList<Role>& roles);
// The first character of the name in upper case, "?" for an empty name.
QString avatarLetter(const QString& name);

// Header and one row per employee: name, role (or "Владелец"), "Активен"/"Выключен", login.
QList<QStringList> staffCsvRows(const QList<Employee>& employees, const QList<Role>& roles);
// "Сотрудники_<d>_<m>_<yyyy>.csv", numbers without leading zeros.
QString staffCsvFileName(const QDate& date);

// Sign-in login XXXX-XXXX from "ABCDEFGHJKLMNPQRSTUVWXYZ23456789", drawn from the secure source.
QString _generateKey();
// Six decimal digits from the secure source; a leading zero stays.
QString _generatePin();

}  // namespace velkaro::staff
