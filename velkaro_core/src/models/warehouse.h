/*
 * Holds one warehouse record as a value that callers read but do not change in place. The fields
 * sit together in Data, which is filled first and then moved into the object; a changed version
 * comes from copyWith() as a new object. The same fields are exposed as constant properties, where
 * the optional ones go through private getters that return QVariant. Equality and hashing look at
 * a few identifying fields only.
 */
#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QJsonObject>
#include <QObject>
#include <QVariant>

#include <optional>

namespace velkaro {

// A shop, store or café of the company.
class Warehouse {
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString companyId READ companyId CONSTANT)
    Q_PROPERTY(QVariant groupId READ groupIdValue CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QVariant address READ addressValue CONSTANT)
    Q_PROPERTY(QVariant latitude READ latitudeValue CONSTANT)
    Q_PROPERTY(QVariant longitude READ longitudeValue CONSTANT)
    Q_PROPERTY(QVariant floorInfo READ floorInfoValue CONSTANT)
    Q_PROPERTY(bool isActive READ isActive CONSTANT)
    Q_PROPERTY(int totalProducts READ totalProducts CONSTANT)
    Q_PROPERTY(int lowStockCount READ lowStockCount CONSTANT)
    Q_PROPERTY(double totalStockValue READ totalStockValue CONSTANT)
    Q_PROPERTY(QDateTime createdAt READ createdAt CONSTANT)
public:
    // An open struct, so that a caller can set fields by name and pass the whole to the
    // constructor instead of a long argument list.
    struct Data {
        QString id;
        QString companyId;
        std::optional<QString> groupId;
        QString name;
        std::optional<QString> address;
        std::optional<double> latitude;
        std::optional<double> longitude;
        std::optional<QString> floorInfo;
        bool isActive = false;
        int totalProducts = 0;
        int lowStockCount = 0;
        double totalStockValue = 0.0;
        // Taken when the Data is created, so two default warehouses made at different moments can
        // differ here.
        QDateTime createdAt = QDateTime::currentDateTime();
    };

    // Gives empty texts, zero totals, no optional values and isActive false.
    Warehouse() = default;
    explicit Warehouse(Data data) : d(std::move(data)) {}

    // The company id comes from "company_id", else from "organization_id" (the local table's name).
    // A local row map keeps a whole real (3.0) apart from an integer; a JSON object cannot.
    static Warehouse fromJson(const QVariantMap& row);
    // Converts to a map and calls the overload above, so both sources follow one set of parsing
    // rules.
    static Warehouse fromJson(const QJsonObject& json) { return fromJson(json.toVariantMap()); }
    QJsonObject toJson() const;

    // Each given value replaces its field; an omitted one keeps it. clearLocation first drops the
    // address and both coordinates.
    struct Changes {
        std::optional<QString> address = std::nullopt;
        std::optional<double> latitude = std::nullopt;
        std::optional<double> longitude = std::nullopt;
        bool clearLocation = false;
    };
    Warehouse copyWith(Changes changes) const;

    // The getters that return references point into this object, so do not keep one from a
    // temporary warehouse.
    const QString& id() const { return d.id; }
    const QString& companyId() const { return d.companyId; }
    const std::optional<QString>& groupId() const { return d.groupId; }
    const QString& name() const { return d.name; }
    const std::optional<QString>& address() const { return d.address; }
    const std::optional<double>& latitude() const { return d.latitude; }
    const std::optional<double>& longitude() const { return d.longitude; }
    const std::optional<QString>& floorInfo() const { return d.floorInfo; }
    bool isActive() const { return d.isActive; }
    int totalProducts() const { return d.totalProducts; }
    int lowStockCount() const { return d.lowStockCount; }
    double totalStockValue() const { return d.totalStockValue; }
    const QDateTime& createdAt() const { return d.createdAt; }
    const Data& data() const { return d; }

    // Compares id, name and company only: two copies of a warehouse with 3 and 5 products are
    // equal. Compare the fields through data() where stock or location matters.
    friend bool operator==(const Warehouse& a, const Warehouse& b) {
        return a.d.id == b.d.id && a.d.name == b.d.name && a.d.companyId == b.d.companyId;
    }
    // Must use the same fields as operator==, since equal warehouses have to give equal hashes for
    // QHash and QSet to find them.
    friend size_t qHash(const Warehouse& w, size_t seed = 0) {
        return qHashMulti(seed, w.d.id, w.d.name, w.d.companyId);
    }

private:
    // Private, yet usable as property readers, because the code moc generates for Q_GADGET is a
    // member of this class.
    QVariant groupIdValue() const;
    QVariant addressValue() const;
    QVariant latitudeValue() const;
    QVariant longitudeValue() const;
    QVariant floorInfoValue() const;

    Data d;
};

}  // namespace velkaro
