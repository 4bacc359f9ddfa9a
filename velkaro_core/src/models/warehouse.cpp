/*
 * Builds a warehouse from a record map, writes one back out as JSON, and makes copies with a
 * changed location. Reading fills a plain Data and moves it into the new object; writing and
 * copying start from that same struct, so a field added there has to be handled here in both
 * directions. The getters at the end turn optional fields into QVariant for the properties
 * declared in the header.
 */
#include "warehouse.h"

#include "record_json.h"

namespace velkaro {

Warehouse Warehouse::fromJson(const QVariantMap& json) {
    Data d;
    d.id = json::requireText(json, QStringLiteral("id"));
    // toJson() writes this id as "company_id" whichever key it was read from, so a record that
    // came in with "organization_id" goes out under the other name.
    d.companyId = json::requireText(
        json, json::pickKey(json, QStringLiteral("company_id"), QStringLiteral("organization_id")));
    d.groupId = json::optText(json, QStringLiteral("group_id"));
    d.name = json::requireText(json, QStringLiteral("name"));
    d.address = json::optText(json, QStringLiteral("address"));
    d.latitude = json::optReal(json, QStringLiteral("latitude"));
    d.longitude = json::optReal(json, QStringLiteral("longitude"));
    d.floorInfo = json::optText(json, QStringLiteral("floor_info"));
    d.isActive = json::flag(json, QStringLiteral("is_active"));
    d.totalProducts = json::strictIntOr(json, QStringLiteral("total_products"), 0);
    d.lowStockCount = json::strictIntOr(json, QStringLiteral("low_stock_count"), 0);
    d.totalStockValue = json::realOr(json, QStringLiteral("total_stock_value"), 0.0);
    d.createdAt = json::dateTimeOrNow(json, QStringLiteral("created_at"));
    return Warehouse(std::move(d));
}

QJsonObject Warehouse::toJson() const {
    return {{QStringLiteral("id"), d.id},
            {QStringLiteral("company_id"), d.companyId},
            {QStringLiteral("group_id"), json::value(d.groupId)},
            {QStringLiteral("name"), d.name},
            {QStringLiteral("address"), json::value(d.address)},
            {QStringLiteral("latitude"), json::value(d.latitude)},
            {QStringLiteral("longitude"), json::value(d.longitude)},
            {QStringLiteral("floor_info"), json::value(d.floorInfo)},
            {QStringLiteral("is_active"), d.isActive},
            {QStringLiteral("total_products"), d.totalProducts},
            {QStringLiteral("low_stock_count"), d.lowStockCount},
            {QStringLiteral("total_stock_value"), d.totalStockValue},
            {QStringLiteral("created_at"), json::value(d.createdAt)}};
}

// Only the address and the coordinates can differ in the copy; the id, the name, the stock figures
// and createdAt carry over.
Warehouse Warehouse::copyWith(Changes c) const {
    Data next = d;
    // Clearing runs before the new values are applied, so both can be used in one call:
    // clearLocation with address "B" on a warehouse at "A", 1.0, 2.0 gives address "B" and no
    // coordinates.
    if (c.clearLocation) {
        next.address.reset();
        next.latitude.reset();
        next.longitude.reset();
    }
    // An empty optional means "keep", so passing one cannot remove an address; only clearLocation
    // does that.
    if (c.address) next.address = std::move(c.address);
    if (c.latitude) next.latitude = c.latitude;
    if (c.longitude) next.longitude = c.longitude;
    return Warehouse(std::move(next));
}

QVariant Warehouse::groupIdValue() const {
    return json::variant(d.groupId);
}
QVariant Warehouse::addressValue() const {
    return json::variant(d.address);
}
QVariant Warehouse::latitudeValue() const {
    return json::variant(d.latitude);
}
QVariant Warehouse::longitudeValue() const {
    return json::variant(d.longitude);
}
QVariant Warehouse::floorInfoValue() const {
    return json::variant(d.floorInfo);
}

}  // namespace velkaro
