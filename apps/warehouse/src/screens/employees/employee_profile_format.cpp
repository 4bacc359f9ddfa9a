#include "screens/employees/employee_profile_format.h"

#include "common/counted_noun.h"
#include "models/record_json.h"
#include "providers/currency_provider.h"

#include <QRegularExpression>

#include <cmath>

namespace velkaro::employees {

QString profileRoleLabel(const Employee& employee, const std::optional<QList<Role>>& roles) {
    if (employee.roleId() && roles)
        for (const Role& role : *roles)
            if (role.id() == *employee.roleId()) return role.name();
    return QStringLiteral("Владелец (полный доступ)");
}

QString profileWarehousesLabel(const Employee& employee, const vx::AsyncValue<QList<Warehouse>>& warehouses) {
    const std::optional<QStringList>& allowed = employee.allowedWarehouses();
    if (!allowed) return QStringLiteral("Все склады");
    if (allowed->isEmpty()) return QStringLiteral("Нет доступа к складам");
    if (warehouses.hasError() && !warehouses.hasValue())
        return countedNoun(allowed->size(), nouns::warehouse);
    if (!warehouses.hasValue()) return QStringLiteral("Загрузка...");
    QStringList names;
    for (const QString& id : *allowed) {
        QString name = QStringLiteral("Неизвестный склад");
        for (const Warehouse& w : warehouses.value())
            if (w.id() == id) {
                name = w.name();
                break;
            }
        names << name;
    }
    return names.join(QStringLiteral(", "));
}

QString profilePinLabel(const Employee& employee) {
    return employee.pinCode().isEmpty() ? QStringLiteral("Не установлен") : QStringLiteral("Установлен (••••)");
}

QString profileCreatedLabel(const QDateTime& createdAt) {
    return createdAt.isValid() ? createdAt.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QVariantList passportRows(const Employee& employee) {
    const auto filled = [](const std::optional<QString>& v) { return v && !v->isEmpty(); };
    if (!filled(employee.inn()) && !filled(employee.passportNumber())) return {};
    QVariantList rows;
    const auto add = [&](const char* caption, const std::optional<QString>& value) {
        if (filled(value)) rows << QVariantMap{{"caption", QString::fromUtf8(caption)}, {"value", *value}};
    };
    add("ИНН", employee.inn());
    add("Номер паспорта", employee.passportNumber());
    add("Кем выдан", employee.passportIssuedBy());
    add("Дата выдачи", employee.passportIssuedDate());
    return rows;
}

QString salaryTypeLabel(SalaryType type) {
    switch (type) {
        case SalaryType::monthly:
            return QStringLiteral("Месячная");
        case SalaryType::hourly:
            return QStringLiteral("Почасовая");
        case SalaryType::daily:
            return QStringLiteral("Дневная");
        case SalaryType::weekly:
            return QStringLiteral("Недельная");
        case SalaryType::percentSales:
            return QStringLiteral("% от продаж");
        case SalaryType::percentServices:
            return QStringLiteral("% от услуг");
    }
    return {};
}

QString salaryRateLabel(const Employee& employee, const PriceFormatter& money) {
    const double amount = employee.salaryAmount();
    if (!(amount > 0)) return QStringLiteral("Не указана (бесплатно)");
    const SalaryType type = employee.salaryType();
    // A percent is no sum of money: it is neither converted nor cut to its whole part.
    if (type == SalaryType::percentSales || type == SalaryType::percentServices)
        return QString::number(amount, 'g', 15) + QStringLiteral("%");
    return moneyText(money, amount);
}

QString accrualLabel(bool automatic) {
    return automatic ? QStringLiteral("Автоматическое (ежедневно/ежемесячно)")
                     : QStringLiteral("Ручное (администратор)");
}

QString enteredByName(const std::optional<Employee>& signedIn, const std::optional<Company>& company) {
    if (signedIn && !signedIn->name().isEmpty()) return signedIn->name();
    if (company && !company->title().isEmpty()) return company->title();
    return QStringLiteral("Админ");
}

std::optional<double> parseExpenseAmount(const QString& text) {
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value <= 0) return std::nullopt;
    return value;
}

QString expenseDateLine(const QVariant& createdAt) {
    const QString text = createdAt.toString();
    if (text.isEmpty()) return {};
    const QDateTime at = json::parseDateTime(text);
    return at.isValid() ? at.toString(QStringLiteral("dd.MM.yyyy HH:mm")) : QString();
}

QString quantityText(const QVariant& quantity) {
    const double q = quantity.toDouble();
    if (q == std::floor(q)) return QString::number(qint64(q));
    return QString::number(q, 'f', 3).remove(QRegularExpression(QStringLiteral("0+$")));
}

}  // namespace velkaro::employees
