/*
 * Holds one customer as a value: a Data block is filled first, by fromJson or by a caller, then
 * moved into a Client that gives read access to it. A JSON object is turned into a row map before
 * reading, so both sources follow the same rules. C++ callers get the optional texts as
 * std::optional, while the Qt properties get them as QVariant through the private readers.
 * Equality and hash rest on the same four fields and must change together.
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

// A customer of the company.
class Client {
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString companyId READ companyId CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QVariant phone READ phoneValue CONSTANT)
    Q_PROPERTY(QVariant email READ emailValue CONSTANT)
    Q_PROPERTY(QString type READ type CONSTANT)
    Q_PROPERTY(double totalSpent READ totalSpent CONSTANT)
    Q_PROPERTY(double debt READ debt CONSTANT)
    Q_PROPERTY(int purchasesCount READ purchasesCount CONSTANT)
    Q_PROPERTY(QVariant notes READ notesValue CONSTANT)
    Q_PROPERTY(bool isActive READ isActive CONSTANT)
    Q_PROPERTY(QDateTime createdAt READ createdAt CONSTANT)
    Q_PROPERTY(QDateTime updatedAt READ updatedAt CONSTANT)
public:
    struct Data {
        QString id;
        QString companyId;
        QString name;
        std::optional<QString> phone;
        std::optional<QString> email;
        QString type = QStringLiteral("retail");
        double totalSpent = 0.0;
        double debt = 0.0;
        int purchasesCount = 0;
        std::optional<QString> notes;
        // A Data left at its defaults makes an inactive client, so code that fills one by hand
        // must set this for an active one.
        bool isActive = false;
        json::LazyDateTime createdAt;  // now
        json::LazyDateTime updatedAt;
    };

    Client() = default;
    // Takes the data as it stands; no field is checked here.
    explicit Client(Data data) : d(std::move(data)) {}

    // A local row map keeps a whole real (3.0) apart from an integer; a JSON object cannot.
    static Client fromJson(const QVariantMap& row);
    static Client fromJson(const QJsonObject& json) { return fromJson(json.toVariantMap()); }
    QJsonObject toJson() const;

    const QString& id() const { return d.id; }
    const QString& companyId() const { return d.companyId; }
    const QString& name() const { return d.name; }
    const std::optional<QString>& phone() const { return d.phone; }
    const std::optional<QString>& email() const { return d.email; }
    const QString& type() const { return d.type; }
    double totalSpent() const { return d.totalSpent; }
    double debt() const { return d.debt; }
    int purchasesCount() const { return d.purchasesCount; }
    const std::optional<QString>& notes() const { return d.notes; }
    bool isActive() const { return d.isActive; }
    // Converted from the lazy form at the call and returned by value, unlike the text getters,
    // whose references live only as long as this object.
    QDateTime createdAt() const { return d.createdAt.toDateTime(); }
    QDateTime updatedAt() const { return d.updatedAt.toDateTime(); }
    const Data& data() const { return d; }

    // Partial equality: debts and totals do not count.
    friend bool operator==(const Client& a, const Client& b) {
        // Phone, email, type, notes and dates are left out too. The same client with a debt of 0
        // and of 500 compares equal, so this cannot show that a record was edited.
        return a.d.id == b.d.id && a.d.companyId == b.d.companyId && a.d.name == b.d.name &&
               a.d.isActive == b.d.isActive;
    }
    // A field that operator== ignores must stay out of here, or equal clients would hash apart and
    // be missed in a QHash or QSet.
    friend size_t qHash(const Client& c, size_t seed = 0) {
        return qHashMulti(seed, c.d.id, c.d.companyId, c.d.name, c.d.isActive);
    }

private:
    QVariant phoneValue() const { return json::variant(d.phone); }
    QVariant emailValue() const { return json::variant(d.email); }
    QVariant notesValue() const { return json::variant(d.notes); }

    Data d;
};

}  // namespace velkaro
