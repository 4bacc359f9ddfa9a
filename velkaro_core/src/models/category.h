/*
 * Defines a category as a value that is filled once and then only read or replaced. Its state sits
 * in one Data struct, which fromJson fills and toJson, the accessors, equality and hashing all
 * read. A new field therefore has to be added in each of those places.
 */
#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QJsonObject>
#include <QObject>
#include <QVariant>

#include <optional>

#include "record_json.h"

namespace velkaro {

// A product category.
class Category {
    // CONSTANT holds because no method changes d. The five optional fields reach QML as QVariant
    // through the private readers at the end of the class.
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString companyId READ companyId CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QVariant description READ descriptionValue CONSTANT)
    Q_PROPERTY(QVariant iconName READ iconNameValue CONSTANT)
    Q_PROPERTY(QVariant parentId READ parentIdValue CONSTANT)
    Q_PROPERTY(QVariant sortOrder READ sortOrderValue CONSTANT)
    Q_PROPERTY(QVariant imageUrl READ imageUrlValue CONSTANT)
    Q_PROPERTY(QDateTime createdAt READ createdAt CONSTANT)
    Q_PROPERTY(QDateTime updatedAt READ updatedAt CONSTANT)
public:
    // The times have no default here, so a default-made category carries invalid ones, whereas an
    // audit starts with the current time.
    struct Data {
        QString id;
        QString companyId;
        QString name;
        std::optional<QString> description;
        std::optional<QString> iconName;
        // Only the id is held; nothing here checks that the parent exists or that the chain has no
        // loop.
        std::optional<QString> parentId;
        // Optional so that a category without a position stays apart from one at position 0.
        std::optional<int> sortOrder;
        std::optional<QString> imageUrl;
        QDateTime createdAt;
        QDateTime updatedAt;
    };

    Category() = default;
    explicit Category(Data data) : d(std::move(data)) {}

    // A local row has no update time: it reads as the creation time.
    // A local row map keeps a whole real (3.0) apart from an integer; a JSON object cannot.
    static Category fromJson(const QVariantMap& row);
    // Goes through the map version so that the rules for required and optional fields exist only
    // once.
    static Category fromJson(const QJsonObject& json) { return fromJson(json.toVariantMap()); }
    // Optional fields are written only when set.
    QJsonObject toJson() const;

    // References into this object; copy what has to outlive it.
    const QString& id() const { return d.id; }
    const QString& companyId() const { return d.companyId; }
    const QString& name() const { return d.name; }
    const std::optional<QString>& description() const { return d.description; }
    const std::optional<QString>& iconName() const { return d.iconName; }
    const std::optional<QString>& parentId() const { return d.parentId; }
    const std::optional<int>& sortOrder() const { return d.sortOrder; }
    const std::optional<QString>& imageUrl() const { return d.imageUrl; }
    const QDateTime& createdAt() const { return d.createdAt; }
    const QDateTime& updatedAt() const { return d.updatedAt; }
    const Data& data() const { return d; }

    // Compares all ten fields, so any edit makes two categories unequal, unlike Audit, which
    // compares only some of its fields.
    friend bool operator==(const Category& a, const Category& b) {
        return a.d.id == b.d.id && a.d.companyId == b.d.companyId && a.d.name == b.d.name &&
               a.d.description == b.d.description && a.d.iconName == b.d.iconName &&
               a.d.parentId == b.d.parentId && a.d.sortOrder == b.d.sortOrder &&
               a.d.imageUrl == b.d.imageUrl && a.d.createdAt == b.d.createdAt &&
               a.d.updatedAt == b.d.updatedAt;
    }
    friend size_t qHash(const Category& c, size_t seed = 0) {
        // Starts with the five plain fields; each optional one is then mixed in with the running
        // hash as its seed. All ten compared fields take part, so equal categories hash alike.
        size_t h = qHashMulti(seed, c.d.id, c.d.companyId, c.d.name, c.d.createdAt, c.d.updatedAt);
        h = qHashOptional(c.d.description, h);
        h = qHashOptional(c.d.iconName, h);
        h = qHashOptional(c.d.parentId, h);
        h = qHashOptional(c.d.sortOrder, h);
        return qHashOptional(c.d.imageUrl, h);
    }

private:
    QVariant descriptionValue() const { return json::variant(d.description); }
    QVariant iconNameValue() const { return json::variant(d.iconName); }
    QVariant parentIdValue() const { return json::variant(d.parentId); }
    QVariant sortOrderValue() const { return json::variant(d.sortOrder); }
    QVariant imageUrlValue() const { return json::variant(d.imageUrl); }

    Data d;
};

}  // namespace velkaro
