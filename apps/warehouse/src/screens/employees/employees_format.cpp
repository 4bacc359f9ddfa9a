#include "screens/employees/employees_format.h"

#include "common/counted_noun.h"

namespace velkaro::employees {

namespace {

const QString kOwnerLabel = QStringLiteral("Владелец (полный доступ)");

}  // namespace

bool matchesSearch(const Employee& employee, const QString& lowerSearch) {
    if (lowerSearch.isEmpty()) return true;
    if (employee.name().toLower().contains(lowerSearch)) return true;
    return employee.phone() && employee.phone()->toLower().contains(lowerSearch);
}

QString initials(const QString& name) {
    const QStringList parts = name.split(QLatin1Char(' '));
    QString out;
    for (qsizetype i = 0; i < parts.size() && i < 2; ++i)
        if (!parts[i].isEmpty()) out += parts[i].front();
    return out.toUpper();
}

Badge badgeFor(const Employee& employee, const std::optional<QList<Role>>& roles) {
    if (!employee.isActive()) return {BadgeKind::closed, QStringLiteral("Доступ закрыт")};
    if (!employee.roleId()) return {BadgeKind::owner, kOwnerLabel};
    if (roles)
        for (const Role& role : *roles)
            if (role.id() == *employee.roleId()) return {BadgeKind::role, role.name()};
    return {BadgeKind::unknown, kOwnerLabel};
}

QString loginLine(const Employee& employee) {
    return employee.pinCode().isEmpty() ? QStringLiteral("Без защиты") : QStringLiteral("Пин-код установлен");
}

QString warehousesLine(const Employee& employee) {
    const std::optional<QStringList>& allowed = employee.allowedWarehouses();
    if (!allowed) return QStringLiteral("Все склады");
    return countedNoun(allowed->size(), nouns::warehouse);
}

QString staffCountLine(qsizetype count) {
    return countedNoun(count, nouns::employee) + QStringLiteral(" в штате");
}

QVariantMap cardOf(const Employee& employee, const std::optional<QList<Role>>& roles) {
    const Badge badge = badgeFor(employee, roles);
    return {{QStringLiteral("id"), employee.id()},
            {QStringLiteral("name"), employee.name()},
            {QStringLiteral("initials"), initials(employee.name())},
            {QStringLiteral("badge"), badge.text},
            {QStringLiteral("badgeKind"), int(badge.kind)},
            {QStringLiteral("loginSet"), !employee.pinCode().isEmpty()},
            {QStringLiteral("loginLine"), loginLine(employee)},
            {QStringLiteral("warehousesLine"), warehousesLine(employee)}};
}

}  // namespace velkaro::employees
