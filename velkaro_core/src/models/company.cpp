/*
 * Reads a company from a row map through the json:: readings and writes it back as a JSON object.
 */
#include "company.h"

#include "record_json.h"

namespace velkaro {

Company Company::fromJson(const QVariantMap& json) {
    Data d;
    d.id = json::requireText(json, QStringLiteral("id"));
    d.title = json::requireText(json, json::pickKey(json, QStringLiteral("title"), QStringLiteral("name")));
    d.createdAt = json::requireDateTime(json, QStringLiteral("created_at"));
    d.updatedAt = json::requireDateTime(json, QStringLiteral("updated_at"));
    return Company(std::move(d));
}

QJsonObject Company::toJson() const {
    // The name always goes out as "title": a row holding only name = "Shop" is written as title =
    // "Shop", which fromJson reads back first.
    return {{QStringLiteral("id"), d.id},
            {QStringLiteral("title"), d.title},
            {QStringLiteral("created_at"), json::value(d.createdAt)},
            {QStringLiteral("updated_at"), json::value(d.updatedAt)}};
}

}  // namespace velkaro
