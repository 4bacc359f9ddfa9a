#include "service.h"

namespace velkaro {

Service Service::fromJson(const QVariantMap& json) {
    using namespace json;
    Data d;
    d.id = requireText(json, QStringLiteral("id"));
    d.companyId = requireText(json, QStringLiteral("company_id"));
    d.name = requireText(json, QStringLiteral("name"));
    d.category = optText(json, QStringLiteral("category"));
    d.description = optText(json, QStringLiteral("description"));
    d.price = realOr(json, QStringLiteral("price"), 0.0);
    d.durationMinutes = integerOr(json, QStringLiteral("duration_minutes"), 0);
    d.isActive = flag(json, QStringLiteral("is_active"));
    d.imageUrl = optText(json, QStringLiteral("image_url"));
    d.createdAt = dateTimeOrNow(json, QStringLiteral("created_at"));
    d.updatedAt = dateTimeOrNow(json, QStringLiteral("updated_at"));
    return Service(std::move(d));
}

QJsonObject Service::toJson() const {
    using json::value;
    return {{QStringLiteral("id"), d.id},
            {QStringLiteral("company_id"), d.companyId},
            {QStringLiteral("name"), d.name},
            {QStringLiteral("category"), value(d.category)},
            {QStringLiteral("description"), value(d.description)},
            {QStringLiteral("price"), d.price},
            {QStringLiteral("duration_minutes"), d.durationMinutes},
            {QStringLiteral("is_active"), d.isActive},
            {QStringLiteral("image_url"), value(d.imageUrl)},
            {QStringLiteral("created_at"), value(d.createdAt)},
            {QStringLiteral("updated_at"), value(d.updatedAt)}};
}

}  // namespace velkaro
