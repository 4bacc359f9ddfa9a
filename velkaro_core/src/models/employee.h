/*
 * Describes a staff member as a value class with read-only Qt properties over one Data block. Data
 * comes from fromJson, which checks the required texts, or from a caller, whose values are taken
 * as they are. The salary type is an enum in C++ but travels as text in JSON and in the property,
 * through the two conversion functions declared first. Optional fields have two faces:
 * std::optional for C++ and QVariant for the properties. Equality and hash cover identity, role
 * and activity, not the personal or salary details.
 */
#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <optional>

#include "record_json.h"

namespace velkaro {

// How a salary is counted; stored by its text.
enum class SalaryType { monthly, hourly, daily, weekly, percentSales, percentServices };

// The value whose stored text equals the text exactly; monthly for anything else.
SalaryType salaryTypeFromString(const QString& text);
// The reverse of salaryTypeFromString: percentSales gives "percent_sales". A value without a
// stored text gives "monthly".
QString salaryTypeToString(SalaryType type);

// A member of staff.
class Employee {
    // The properties have no setters and are CONSTANT, so they send no change signals; to show an
    // edit, a view must be given a new Employee.
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString companyId READ companyId CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString pinCode READ pinCode CONSTANT)
    Q_PROPERTY(QVariant roleId READ roleIdValue CONSTANT)
    Q_PROPERTY(QVariant allowedWarehouses READ allowedWarehousesValue CONSTANT)
    Q_PROPERTY(bool isActive READ isActive CONSTANT)
    Q_PROPERTY(QVariant inn READ innValue CONSTANT)
    Q_PROPERTY(QVariant passportNumber READ passportNumberValue CONSTANT)
    Q_PROPERTY(QVariant passportIssuedBy READ passportIssuedByValue CONSTANT)
    Q_PROPERTY(QVariant passportIssuedDate READ passportIssuedDateValue CONSTANT)
    Q_PROPERTY(QVariant phone READ phoneValue CONSTANT)
    Q_PROPERTY(QVariant photoUrl READ photoUrlValue CONSTANT)
    Q_PROPERTY(QString salaryType READ salaryTypeText CONSTANT)
    Q_PROPERTY(double salaryAmount READ salaryAmount CONSTANT)
    Q_PROPERTY(bool salaryAutoDeduct READ salaryAutoDeduct CONSTANT)
    Q_PROPERTY(QDateTime createdAt READ createdAt CONSTANT)
    Q_PROPERTY(QDateTime updatedAt READ updatedAt CONSTANT)
public:
    struct Data {
        QString id;
        QString companyId;
        QString name;
        QString pinCode;
        std::optional<QString> roleId;
        // Three states: none, an empty list and a list of ids. Code that reads this must not fold
        // the first two together, since parsing and toJson keep them apart.
        std::optional<QStringList> allowedWarehouses;
        bool isActive = false;
        std::optional<QString> inn;
        std::optional<QString> passportNumber;
        std::optional<QString> passportIssuedBy;
        std::optional<QString> passportIssuedDate;  // free text, not parsed
        std::optional<QString> phone;
        std::optional<QString> photoUrl;
        SalaryType salaryType = SalaryType::monthly;
        double salaryAmount = 0.0;
        bool salaryAutoDeduct = false;
        json::LazyDateTime createdAt;  // now
        json::LazyDateTime updatedAt;
    };

    // Gives empty texts, no role, an inactive state and a monthly salary of 0.0.
    Employee() = default;
    // Runs no checks: an empty id or name is accepted here.
    explicit Employee(Data data) : d(std::move(data)) {}

    // A local row map keeps a whole real (3.0) apart from an integer; a JSON object cannot.
    static Employee fromJson(const QVariantMap& row);
    // Goes through a row map, so the required fields, defaults and errors are those of the
    // overload above.
    static Employee fromJson(const QJsonObject& json) { return fromJson(json.toVariantMap()); }
    QJsonObject toJson() const;

    // A list as it is; a non-empty text without braces split on ","; anything else none.
    static std::optional<QStringList> parseAllowedWarehouses(const QVariant& value);

    const QString& id() const { return d.id; }
    const QString& companyId() const { return d.companyId; }
    const QString& name() const { return d.name; }
    const QString& pinCode() const { return d.pinCode; }
    const std::optional<QString>& roleId() const { return d.roleId; }
    const std::optional<QStringList>& allowedWarehouses() const { return d.allowedWarehouses; }
    bool isActive() const { return d.isActive; }
    const std::optional<QString>& inn() const { return d.inn; }
    const std::optional<QString>& passportNumber() const { return d.passportNumber; }
    const std::optional<QString>& passportIssuedBy() const { return d.passportIssuedBy; }
    const std::optional<QString>& passportIssuedDate() const { return d.passportIssuedDate; }
    const std::optional<QString>& phone() const { return d.phone; }
    const std::optional<QString>& photoUrl() const { return d.photoUrl; }
    SalaryType salaryType() const { return d.salaryType; }
    double salaryAmount() const { return d.salaryAmount; }
    bool salaryAutoDeduct() const { return d.salaryAutoDeduct; }
    // Built from the lazy value at the call, so it returns a copy, not a reference.
    QDateTime createdAt() const { return d.createdAt.toDateTime(); }
    QDateTime updatedAt() const { return d.updatedAt.toDateTime(); }
    const Data& data() const { return d; }

    // The name is not compared, nor are the salary, warehouses or contacts. Two readings of one
    // employee with salaries 100 and 200 are equal, so a changed record cannot be found this way.
    // A missing role equals only another missing role.
    friend bool operator==(const Employee& a, const Employee& b) {
        return a.d.id == b.d.id && a.d.companyId == b.d.companyId && a.d.roleId == b.d.roleId &&
               a.d.isActive == b.d.isActive;
    }
    friend size_t qHash(const Employee& e, size_t seed = 0) {
        // value_or gives the same empty text for no role and for an empty role, which operator==
        // tells apart. Hashing has_value() as well keeps those two from colliding by design.
        return qHashMulti(seed, e.d.id, e.d.companyId, e.d.roleId.value_or(QString()), e.d.roleId.has_value(),
                          e.d.isActive);
    }

private:
    QVariant roleIdValue() const;
    QVariant allowedWarehousesValue() const;
    QVariant innValue() const;
    QVariant passportNumberValue() const;
    QVariant passportIssuedByValue() const;
    QVariant passportIssuedDateValue() const;
    QVariant phoneValue() const;
    QVariant photoUrlValue() const;
    // The property shows the stored text, not the enum's number, so a reader of it compares with
    // "hourly" and the like.
    QString salaryTypeText() const { return salaryTypeToString(d.salaryType); }

    // No member function changes this after construction; an edit means copying data(), changing
    // the copy and building a new Employee.
    Data d;
};

}  // namespace velkaro
