/*
 * Holds one warehouse group as a value without setters. The fields live in Data, which is filled
 * by the parser or a caller and moved in whole. The getters, the constant properties, equality and
 * hashing all read that one struct.
 */
#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QJsonObject>
#include <QObject>
#include <QVariant>

namespace velkaro {

// A group of warehouses that share products and transfers.
class WarehouseGroup {
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString companyId READ companyId CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QDateTime createdAt READ createdAt CONSTANT)
public:
    struct Data {
        QString id;
        QString companyId;
        QString name;
        // Falls back to the moment of creation when nobody sets it.
        QDateTime createdAt = QDateTime::currentDateTime();
    };

    WarehouseGroup() = default;
    explicit WarehouseGroup(Data data) : d(std::move(data)) {}

    // A local row map keeps a whole real (3.0) apart from an integer; a JSON object cannot.
    static WarehouseGroup fromJson(const QVariantMap& row);
    // Goes through the map overload above, so both inputs are parsed alike.
    static WarehouseGroup fromJson(const QJsonObject& json) { return fromJson(json.toVariantMap()); }
    QJsonObject toJson() const;

    const QString& id() const { return d.id; }
    const QString& companyId() const { return d.companyId; }
    const QString& name() const { return d.name; }
    const QDateTime& createdAt() const { return d.createdAt; }
    const Data& data() const { return d; }

    // Leaves createdAt out, so groups that differ only in creation time are equal. qHash below
    // must keep to the same three fields.
    friend bool operator==(const WarehouseGroup& a, const WarehouseGroup& b) {
        return a.d.id == b.d.id && a.d.companyId == b.d.companyId && a.d.name == b.d.name;
    }
    friend size_t qHash(const WarehouseGroup& g, size_t seed = 0) {
        return qHashMulti(seed, g.d.id, g.d.companyId, g.d.name);
    }

private:
    Data d;
};

}  // namespace velkaro
