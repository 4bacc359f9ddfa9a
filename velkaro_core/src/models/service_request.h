#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace velkaro {

// A customer's order of one of the company's services, placed on the marketplace and kept only on the
// backend (table service_requests, read with the name of its service embedded).
class ServiceRequest {
public:
    struct Data {
        QString id;
        QString serviceId;
        QString serviceName;
        std::optional<QString> customerPhone;
        QString address;
        std::optional<QString> description;
        QString status;
        std::optional<double> priceFinal;
        std::optional<QString> notes;
        QDateTime createdAt;
    };

    ServiceRequest() = default;
    explicit ServiceRequest(Data data) : d(std::move(data)) {}

    // One backend row, "*, services(name)". `id` and `service_id` must be texts, else the read fails
    // (RecordTypeError); the service's name is "Услуга" when the service or its name is missing, the
    // status "pending", the address empty; a time with an offset is converted to local time, a missing
    // one reads as now.
    static ServiceRequest fromJson(const QVariantMap& row);

    const QString& id() const { return d.id; }
    const QString& serviceId() const { return d.serviceId; }
    const QString& serviceName() const { return d.serviceName; }
    const std::optional<QString>& customerPhone() const { return d.customerPhone; }
    const QString& address() const { return d.address; }
    const std::optional<QString>& description() const { return d.description; }
    const QString& status() const { return d.status; }
    const std::optional<double>& priceFinal() const { return d.priceFinal; }
    const std::optional<QString>& notes() const { return d.notes; }
    const QDateTime& createdAt() const { return d.createdAt; }
    const Data& data() const { return d; }

    // Pending, accepted or in progress: the request still waits for the company.
    bool isActive() const;
    // The status in Russian; an unknown status as its own text.
    QString statusLabel() const;
    static QString statusLabel(const QString& status);

    friend bool operator==(const ServiceRequest& a, const ServiceRequest& b) {
        return a.d.id == b.d.id && a.d.status == b.d.status && a.d.priceFinal == b.d.priceFinal &&
               a.d.notes == b.d.notes;
    }

private:
    Data d;
};

namespace request_status {
inline const QString pending = QStringLiteral("pending");
inline const QString accepted = QStringLiteral("accepted");
inline const QString inProgress = QStringLiteral("in_progress");
inline const QString completed = QStringLiteral("completed");
inline const QString cancelled = QStringLiteral("cancelled");
}  // namespace request_status

}  // namespace velkaro
