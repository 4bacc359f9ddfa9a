#include "service_request.h"

#include "record_json.h"

namespace velkaro {

ServiceRequest ServiceRequest::fromJson(const QVariantMap& row) {
    using namespace json;
    Data d;
    d.id = requireText(row, QStringLiteral("id"));
    d.serviceId = requireText(row, QStringLiteral("service_id"));
    d.serviceName = QStringLiteral("Услуга");
    if (const std::optional<Row> service = map(row.value(QStringLiteral("services")))) {
        const QVariant name = service->value(QStringLiteral("name"));
        if (isText(name)) d.serviceName = name.toString();
    }
    d.customerPhone = optText(row, QStringLiteral("customer_phone"));
    d.address = textOr(row, QStringLiteral("address"), QString());
    d.description = optText(row, QStringLiteral("description"));
    d.status = textOr(row, QStringLiteral("status"), request_status::pending);
    d.priceFinal = optReal(row, QStringLiteral("price_final"));
    d.notes = optText(row, QStringLiteral("notes"));
    d.createdAt = dateTimeOrNow(row, QStringLiteral("created_at"));
    return ServiceRequest(std::move(d));
}

bool ServiceRequest::isActive() const {
    return d.status == request_status::pending || d.status == request_status::accepted ||
           d.status == request_status::inProgress;
}

QString ServiceRequest::statusLabel() const {
    return statusLabel(d.status);
}

QString ServiceRequest::statusLabel(const QString& status) {
    if (status == request_status::pending) return QStringLiteral("Новая");
    if (status == request_status::accepted) return QStringLiteral("Принята");
    if (status == request_status::inProgress) return QStringLiteral("В работе");
    if (status == request_status::completed) return QStringLiteral("Выполнена");
    if (status == request_status::cancelled) return QStringLiteral("Отменена");
    return status;
}

}  // namespace velkaro
