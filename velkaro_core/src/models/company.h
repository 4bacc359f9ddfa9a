#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariant>

namespace velkaro {

// The signed-in company.
class Company {
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QDateTime createdAt READ createdAt CONSTANT)
    Q_PROPERTY(QDateTime updatedAt READ updatedAt CONSTANT)
public:
    struct Data {
        QString id;
        QString title;
        QDateTime createdAt;
        QDateTime updatedAt;
    };

    Company() = default;
    explicit Company(Data data) : d(std::move(data)) {}

    // Reads "title", or "name" when there is no title (the local table keeps the name there).
    // A local row map keeps a whole real (3.0) apart from an integer; a JSON object cannot.
    static Company fromJson(const QVariantMap& row);
    static Company fromJson(const QJsonObject& json) { return fromJson(json.toVariantMap()); }
    QJsonObject toJson() const;

    const QString& id() const { return d.id; }
    const QString& title() const { return d.title; }
    const QDateTime& createdAt() const { return d.createdAt; }
    const QDateTime& updatedAt() const { return d.updatedAt; }
    const Data& data() const { return d; }

    friend bool operator==(const Company& a, const Company& b) {
        return a.d.id == b.d.id && a.d.title == b.d.title;
    }
    friend size_t qHash(const Company& c, size_t seed = 0) { return qHashMulti(seed, c.d.id, c.d.title); }

private:
    Data d;
};

}  // namespace velkaro
