/*
 * Reads a warehouse group from a record map and writes it back to JSON under the same four keys,
 * so a field added to Data needs a line in both methods.
 */
#include "warehouse_group.h"

#include "record_json.h"

namespace velkaro {

WarehouseGroup WarehouseGroup::fromJson(const QVariantMap& json) {
    Data d;
    d.id = json::requireText(json, QStringLiteral("id"));
    d.companyId = json::requireText(json, QStringLiteral("company_id"));
    d.name = json::requireText(json, QStringLiteral("name"));
    d.createdAt = json::dateTimeOrNow(json, QStringLiteral("created_at"));
    return WarehouseGroup(std::move(d));
}

QJsonObject WarehouseGroup::toJson() const {
    return {{QStringLiteral("id"), d.id},
            {QStringLiteral("company_id"), d.companyId},
            {QStringLiteral("name"), d.name},
            {QStringLiteral("created_at"), json::value(d.createdAt)}};
}

}  // namespace velkaro
