#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QStringList>
#include <QVariant>

namespace velkaro {

// A named set of permission keys, with its own PIN.
class Role {
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString companyId READ companyId CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QStringList permissions READ permissions CONSTANT)
    Q_PROPERTY(QString pinCode READ pinCode CONSTANT)
    Q_PROPERTY(bool isSystem READ isSystem CONSTANT)
    Q_PROPERTY(QDateTime createdAt READ createdAt CONSTANT)
public:
    struct Data {
        QString id;
        QString companyId;
        QString name;
        QStringList permissions;
        QString pinCode;
        bool isSystem = false;
        QDateTime createdAt = QDateTime::currentDateTime();
    };

    Role() = default;
    explicit Role(Data data) : d(std::move(data)) {}

    // A local row map keeps a whole real (3.0) apart from an integer; a JSON object cannot.
    static Role fromJson(const QVariantMap& row);
    static Role fromJson(const QJsonObject& json) { return fromJson(json.toVariantMap()); }
    // Permissions are written as one braces text, e.g. {dashboard,sales}.
    QJsonObject toJson() const;

    // A list, a JSON array text, a braces text or a plain comma text, cleaned of brackets,
    // braces and quotes; empty items dropped, order and duplicates kept.
    static QStringList parsePermissions(const QVariant& value);

    Q_INVOKABLE bool hasPermission(const QString& key) const { return d.permissions.contains(key); }

    const QString& id() const { return d.id; }
    const QString& companyId() const { return d.companyId; }
    const QString& name() const { return d.name; }
    const QStringList& permissions() const { return d.permissions; }
    const QString& pinCode() const { return d.pinCode; }
    bool isSystem() const { return d.isSystem; }
    const QDateTime& createdAt() const { return d.createdAt; }
    const Data& data() const { return d; }

    friend bool operator==(const Role& a, const Role& b) {
        return a.d.id == b.d.id && a.d.companyId == b.d.companyId && a.d.name == b.d.name &&
               a.d.permissions == b.d.permissions && a.d.pinCode == b.d.pinCode &&
               a.d.isSystem == b.d.isSystem;
    }
    friend size_t qHash(const Role& r, size_t seed = 0) {
        return qHashMulti(seed, r.d.id, r.d.companyId, r.d.name, r.d.permissions, r.d.pinCode, r.d.isSystem);
    }

private:
    Data d;
};

}  // namespace velkaro
