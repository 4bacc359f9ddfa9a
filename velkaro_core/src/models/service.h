#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QJsonObject>
#include <QObject>
#include <QVariant>

#include <optional>

#include "record_json.h"

namespace velkaro {

// A sellable service.
class Service {
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString companyId READ companyId CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QVariant category READ categoryValue CONSTANT)
    Q_PROPERTY(QVariant description READ descriptionValue CONSTANT)
    Q_PROPERTY(double price READ price CONSTANT)
    Q_PROPERTY(int durationMinutes READ durationMinutes CONSTANT)
    Q_PROPERTY(bool isActive READ isActive CONSTANT)
    Q_PROPERTY(QVariant imageUrl READ imageUrlValue CONSTANT)
    Q_PROPERTY(QDateTime createdAt READ createdAt CONSTANT)
    Q_PROPERTY(QDateTime updatedAt READ updatedAt CONSTANT)
public:
    struct Data {
        QString id;
        QString companyId;
        QString name;
        std::optional<QString> category;
        std::optional<QString> description;
        double price = 0.0;
        int durationMinutes = 0;
        bool isActive = false;
        std::optional<QString> imageUrl;
        QDateTime createdAt = QDateTime::currentDateTime();
        QDateTime updatedAt = QDateTime::currentDateTime();
    };

    Service() = default;
    explicit Service(Data data) : d(std::move(data)) {}

    // A local row map keeps a whole real (3.0) apart from an integer; a JSON object cannot.
    static Service fromJson(const QVariantMap& row);
    static Service fromJson(const QJsonObject& json) { return fromJson(json.toVariantMap()); }
    QJsonObject toJson() const;

    const QString& id() const { return d.id; }
    const QString& companyId() const { return d.companyId; }
    const QString& name() const { return d.name; }
    const std::optional<QString>& category() const { return d.category; }
    const std::optional<QString>& description() const { return d.description; }
    double price() const { return d.price; }
    int durationMinutes() const { return d.durationMinutes; }
    bool isActive() const { return d.isActive; }
    const std::optional<QString>& imageUrl() const { return d.imageUrl; }
    const QDateTime& createdAt() const { return d.createdAt; }
    const QDateTime& updatedAt() const { return d.updatedAt; }
    const Data& data() const { return d; }

    // Partial equality: the price does not count.
    friend bool operator==(const Service& a, const Service& b) {
        return a.d.id == b.d.id && a.d.companyId == b.d.companyId && a.d.name == b.d.name &&
               a.d.isActive == b.d.isActive;
    }
    friend size_t qHash(const Service& s, size_t seed = 0) {
        return qHashMulti(seed, s.d.id, s.d.companyId, s.d.name, s.d.isActive);
    }

private:
    QVariant categoryValue() const { return json::variant(d.category); }
    QVariant descriptionValue() const { return json::variant(d.description); }
    QVariant imageUrlValue() const { return json::variant(d.imageUrl); }

    Data d;
};

}  // namespace velkaro
