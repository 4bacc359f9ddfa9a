/*
 * Turns employee rows into Employee values and back into JSON. fromJson fills a Data block field
 * by field, sending the salary text through the salary table and the warehouse list through its
 * own parser, and builds the Employee last, so an error on the way leaves no partial object.
 * toJson reverses this with the same keys and the same table. The short readers at the end hand
 * optional fields to the Qt properties.
 */
#include "employee.h"

#include "record_json.h"

#include <QJsonArray>

#include <array>
#include <utility>

namespace velkaro {

namespace {

// The one source for both directions of the conversion. A new SalaryType needs a row here, or
// salaryTypeToString would write it as "monthly" and the next read would lose it.
constexpr std::array<std::pair<SalaryType, const char*>, 6> kSalaryTypes{{
    {SalaryType::monthly, "monthly"},
    {SalaryType::hourly, "hourly"},
    {SalaryType::daily, "daily"},
    {SalaryType::weekly, "weekly"},
    {SalaryType::percentSales, "percent_sales"},
    {SalaryType::percentServices, "percent_services"},
}};

}  // namespace

SalaryType salaryTypeFromString(const QString& text) {
    for (const auto& [type, name] : kSalaryTypes)
        if (text == QLatin1String(name)) return type;
    // The match is case-sensitive, so "Hourly" lands here as well. Writing such an employee back
    // stores "monthly" in place of the unknown text.
    return SalaryType::monthly;
}

QString salaryTypeToString(SalaryType type) {
    for (const auto& [t, name] : kSalaryTypes)
        if (t == type) return QString::fromLatin1(name);
    return QStringLiteral("monthly");
}

// Accepts the two shapes the ids come in, a real list or a text such as "{w1, w2,}", which gives
// w1 and w2. The result keeps "none" apart from an empty list.
std::optional<QStringList> Employee::parseAllowedWarehouses(const QVariant& value) {
    if (const auto items = json::list(value)) {
        QStringList ids;
        // Items are taken one for one, with no trimming and no skipping of empty ones, unlike the
        // text branch below.
        for (const auto& v : *items) ids << v.toString();
        return ids;
    }
    if (json::isText(value) && !value.toString().isEmpty()) {
        QString text = value.toString();
        // Braces are dropped wherever they stand, so "{w1,w2}" and "w1,w2" read alike.
        text.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
        QStringList ids;
        for (const QString& part : text.split(QLatin1Char(','))) {
            const QString id = part.trimmed();
            if (!id.isEmpty()) ids << id;
        }
        // May be empty: "{}" passes the non-empty test above, loses its braces and gives a list
        // with no ids, not nullopt.
        return ids;
    }
    return std::nullopt;
}

Employee Employee::fromJson(const QVariantMap& json) {
    Data d;
    d.id = json::requireText(json, QStringLiteral("id"));
    d.companyId = json::requireText(json, QStringLiteral("company_id"));
    d.name = json::requireText(json, QStringLiteral("name"));
    d.pinCode = json::textOr(json, QStringLiteral("pin_code"), QString());
    d.roleId = json::optText(json, QStringLiteral("role_id"));
    d.allowedWarehouses = parseAllowedWarehouses(json.value(QStringLiteral("allowed_warehouses")));
    d.isActive = json::flag(json, QStringLiteral("is_active"));
    d.inn = json::optText(json, QStringLiteral("inn"));
    d.passportNumber = json::optText(json, QStringLiteral("passport_number"));
    d.passportIssuedBy = json::optText(json, QStringLiteral("passport_issued_by"));
    d.passportIssuedDate = json::optText(json, QStringLiteral("passport_issued_date"));
    d.phone = json::optText(json, QStringLiteral("phone"));
    d.photoUrl = json::optText(json, QStringLiteral("photo_url"));
    // A text that matches no row of the salary table is not an error; it becomes monthly.
    d.salaryType = salaryTypeFromString(json::textOrEmpty(json, QStringLiteral("salary_type")));
    d.salaryAmount = json::realOr(json, QStringLiteral("salary_amount"), 0.0);
    d.salaryAutoDeduct = json::flag(json, QStringLiteral("salary_auto_deduct"));
    if (auto at = json::optLazyDateTime(json.value(QStringLiteral("created_at")), QStringLiteral("created_at")))
        d.createdAt = std::move(*at);  // else the moment it was read
    if (auto at = json::optLazyDateTime(json.value(QStringLiteral("updated_at")), QStringLiteral("updated_at")))
        d.updatedAt = std::move(*at);  // else the moment it was read
    return Employee(std::move(d));
}

QJsonObject Employee::toJson() const {
    // A default QJsonValue is null, so no list is written as null and an empty list as []. The key
    // is present in both cases, and the two states stay distinct.
    QJsonValue allowed;
    if (d.allowedWarehouses) allowed = QJsonArray::fromStringList(*d.allowedWarehouses);
    return {{QStringLiteral("id"), d.id},
            {QStringLiteral("company_id"), d.companyId},
            {QStringLiteral("name"), d.name},
            {QStringLiteral("pin_code"), d.pinCode},
            {QStringLiteral("role_id"), json::value(d.roleId)},
            {QStringLiteral("allowed_warehouses"), allowed},
            {QStringLiteral("is_active"), d.isActive},
            {QStringLiteral("inn"), json::value(d.inn)},
            {QStringLiteral("passport_number"), json::value(d.passportNumber)},
            {QStringLiteral("passport_issued_by"), json::value(d.passportIssuedBy)},
            {QStringLiteral("passport_issued_date"), json::value(d.passportIssuedDate)},
            {QStringLiteral("phone"), json::value(d.phone)},
            {QStringLiteral("photo_url"), json::value(d.photoUrl)},
            {QStringLiteral("salary_type"), salaryTypeToString(d.salaryType)},
            {QStringLiteral("salary_amount"), d.salaryAmount},
            {QStringLiteral("salary_auto_deduct"), d.salaryAutoDeduct},
            {QStringLiteral("created_at"), json::value(d.createdAt.toDateTime())},
            {QStringLiteral("updated_at"), json::value(d.updatedAt.toDateTime())}};
}

// This and the readers below serve the QVariant properties declared in the class; C++ code uses
// the public getters, which return the std::optional.
QVariant Employee::roleIdValue() const {
    return json::variant(d.roleId);
}
QVariant Employee::allowedWarehousesValue() const {
    return json::variant(d.allowedWarehouses);
}
QVariant Employee::innValue() const {
    return json::variant(d.inn);
}
QVariant Employee::passportNumberValue() const {
    return json::variant(d.passportNumber);
}
QVariant Employee::passportIssuedByValue() const {
    return json::variant(d.passportIssuedBy);
}
QVariant Employee::passportIssuedDateValue() const {
    return json::variant(d.passportIssuedDate);
}
QVariant Employee::phoneValue() const {
    return json::variant(d.phone);
}
QVariant Employee::photoUrlValue() const {
    return json::variant(d.photoUrl);
}

}  // namespace velkaro
