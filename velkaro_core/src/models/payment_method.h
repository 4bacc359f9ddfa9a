#pragma once

#include "models/record_json.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

namespace velkaro {

// One of the company's own payment methods, offered at the till while it is active.
class PaymentMethod {
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString companyId READ companyId CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(bool isActive READ isActive CONSTANT)
    Q_PROPERTY(QVariant qrImageUrl READ qrImageUrlValue CONSTANT)
public:
    struct Data {
        QString id;
        QString companyId;
        QString name;
        bool isActive = true;
        std::optional<QString> qrImageUrl;
    };

    PaymentMethod() = default;
    explicit PaymentMethod(Data data) : d(std::move(data)) {}

    // A local row: id, company_id and name must be text, is_active an integer (active only when 1),
    // qr_image_url text or NULL. Anything else throws RecordTypeError.
    static PaymentMethod fromRow(const QVariantMap& row);

    const QString& id() const { return d.id; }
    const QString& companyId() const { return d.companyId; }
    const QString& name() const { return d.name; }
    bool isActive() const { return d.isActive; }
    const std::optional<QString>& qrImageUrl() const { return d.qrImageUrl; }
    const Data& data() const { return d; }

    PaymentMethod withActive(bool isActive) const {
        Data copy = d;
        copy.isActive = isActive;
        return PaymentMethod(std::move(copy));
    }

private:
    QVariant qrImageUrlValue() const { return json::variant(d.qrImageUrl); }

    Data d;
};

}  // namespace velkaro
