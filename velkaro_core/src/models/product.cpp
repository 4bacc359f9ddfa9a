#include "product.h"

#include <algorithm>
#include <cmath>

namespace velkaro {

namespace {

// The storefront flag: a boolean as it is; a number when its integer part is 1; else false.
bool readPublicFlag(const QVariant& v) {
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    if (json::isNumber(v)) return std::trunc(v.toDouble()) == 1.0;
    return false;
}

}  // namespace

QString stockZoneName(StockZone zone) {
    switch (zone) {
        case StockZone::critical:
            return QStringLiteral("critical");
        case StockZone::low:
            return QStringLiteral("low");
        case StockZone::normal:
            return QStringLiteral("normal");
        case StockZone::excess:
            return QStringLiteral("excess");
    }
    return {};
}

Product Product::fromJson(const QVariantMap& json) {
    using namespace json;
    Data d;
    d.id = requireText(json, QStringLiteral("id"));
    d.companyId = textOr(json, QStringLiteral("company_id"), d.companyId);
    d.name = requireText(json, QStringLiteral("name"));
    d.sku = optText(json, QStringLiteral("sku"));
    d.barcode = optText(json, QStringLiteral("barcode"));
    d.description = optText(json, QStringLiteral("description"));
    d.categoryId = textOr(json, QStringLiteral("category_id"), d.categoryId);
    d.sellingPrice =
        realOr(json, pickKey(json, QStringLiteral("selling_price"), QStringLiteral("price")), 0.0);
    d.costPrice = optReal(json, QStringLiteral("cost_price"));
    d.b2cPrice = optReal(json, QStringLiteral("b2c_price"));
    d.quantity = integerOr(json, QStringLiteral("quantity"), 0);
    d.minStock =
        integerOr(json, pickKey(json, QStringLiteral("min_stock"), QStringLiteral("min_quantity")), 0);
    d.unit = textOr(json, QStringLiteral("unit"), d.unit);
    d.warehouseId = textOr(json, QStringLiteral("warehouse_id"), QString());
    d.imageUrl = optText(json, QStringLiteral("image_url"));
    d.isPublic = readPublicFlag(json.value(QStringLiteral("is_public")));
    d.b2cDescription = optText(json, QStringLiteral("b2c_description"));
    d.productType = textOr(json, QStringLiteral("product_type"), d.productType);
    d.createdAt = dateTimeOrNow(json, QStringLiteral("created_at"));
    d.updatedAt = dateTimeOrNow(json, QStringLiteral("updated_at"));
    d.criticalMin = optInteger(json, QStringLiteral("critical_min"));
    d.maxStock = optInteger(json, pickKey(json, QStringLiteral("max_stock"), QStringLiteral("max_quantity")));
    d.lastSoldAt = optDateTime(json, QStringLiteral("last_sold_at"));
    d.soldLast30Days = integerOr(json, QStringLiteral("sold_last_30_days"), 0);
    return Product(std::move(d));
}

QJsonObject Product::toJson() const {
    using json::value;
    return {{QStringLiteral("id"), d.id},
            {QStringLiteral("company_id"), d.companyId},
            {QStringLiteral("name"), d.name},
            {QStringLiteral("sku"), value(d.sku)},
            {QStringLiteral("barcode"), value(d.barcode)},
            {QStringLiteral("description"), value(d.description)},
            {QStringLiteral("category_id"), d.categoryId},
            {QStringLiteral("price"), d.sellingPrice},
            {QStringLiteral("cost_price"), value(d.costPrice)},
            {QStringLiteral("b2c_price"), value(d.b2cPrice)},
            {QStringLiteral("quantity"), d.quantity},
            {QStringLiteral("min_quantity"), d.minStock},
            {QStringLiteral("unit"), d.unit},
            {QStringLiteral("warehouse_id"), d.warehouseId},
            {QStringLiteral("image_url"), value(d.imageUrl)},
            {QStringLiteral("is_public"), d.isPublic},
            {QStringLiteral("b2c_description"), value(d.b2cDescription)},
            {QStringLiteral("product_type"), d.productType},
            {QStringLiteral("created_at"), value(d.createdAt)},
            {QStringLiteral("updated_at"), value(d.updatedAt)},
            {QStringLiteral("critical_min"), value(d.criticalMin)},
            {QStringLiteral("max_quantity"), value(d.maxStock)},
            {QStringLiteral("last_sold_at"), value(d.lastSoldAt)},
            {QStringLiteral("sold_last_30_days"), d.soldLast30Days}};
}

Product Product::copyWith(Changes c) const {
    Data next = d;
    if (c.id) next.id = std::move(*c.id);
    if (c.quantity) next.quantity = *c.quantity;
    if (c.warehouseId) next.warehouseId = std::move(*c.warehouseId);
    if (c.isPublic) next.isPublic = *c.isPublic;
    if (c.lastSoldAt) next.lastSoldAt = std::move(c.lastSoldAt);
    if (c.soldLast30Days) next.soldLast30Days = *c.soldLast30Days;
    return Product(std::move(next));
}

int Product::effectiveCriticalMin() const {
    if (d.criticalMin) return *d.criticalMin;
    if (d.minStock < 1) return 1;
    const int ceiling = static_cast<int>(std::ceil(d.minStock * 0.2));
    return std::clamp(ceiling, 1, d.minStock);
}

StockZone Product::stockZone() const {
    if (d.quantity <= effectiveCriticalMin()) return StockZone::critical;
    if (d.minStock > 0 && d.quantity <= d.minStock) return StockZone::low;
    const qint64 upper = d.maxStock ? *d.maxStock : (d.minStock < 1 ? 100 : qint64(d.minStock) * 5);
    return d.quantity > upper ? StockZone::excess : StockZone::normal;
}

std::optional<double> Product::margin() const {
    if (!d.costPrice || *d.costPrice == 0.0 || d.sellingPrice <= 0.0) return std::nullopt;
    return (d.sellingPrice - *d.costPrice) / d.sellingPrice * 100.0;
}

}  // namespace velkaro
