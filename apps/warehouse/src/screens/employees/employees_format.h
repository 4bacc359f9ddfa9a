#pragma once

// What the staff screen shows of an employee: the search, the initials, the access badge and the
// login and warehouse lines of a card.

#include "models/employee.h"
#include "models/role.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace velkaro::employees {

// Whether the employee passes a search text already lower-cased (and not trimmed): an empty text,
// the lower-cased name, or the lower-cased phone as stored containing it.
bool matchesSearch(const Employee& employee, const QString& lowerSearch);

// The first character of each of the first two parts of the name split at every single blank,
// upper-cased; an empty part adds nothing.
QString initials(const QString& name);

enum class BadgeKind {
    closed,     // access closed, in the error colour
    owner,      // no role: full access, in amber
    role,       // the role's name, on the accent tint
    unknown,    // the role is not among the loaded roles: the owner's label on the accent tint
};

struct Badge {
    BadgeKind kind;
    QString text;
};

// `roles` none: not loaded (or failed).
Badge badgeFor(const Employee& employee, const std::optional<QList<Role>>& roles);

// "Пин-код установлен" or "Без защиты".
QString loginLine(const Employee& employee);
// "Все склады", or the number of allowed warehouses and " складов".
QString warehousesLine(const Employee& employee);
// The number of all employees and " сотрудников в штате".
QString staffCountLine(qsizetype count);

// One card of the list, as the view reads it.
QVariantMap cardOf(const Employee& employee, const std::optional<QList<Role>>& roles);

}  // namespace velkaro::employees
