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

const QString& productFieldName(ProductField field) {
    static const QString names[kProductFieldCount] = {
        QStringLiteral("id"),           QStringLiteral("company_id"),      QStringLiteral("name"),
        QStringLiteral("sku"),          QStringLiteral("barcode"),         QStringLiteral("description"),
        QStringLiteral("category_id"),  QStringLiteral("selling_price"),   QStringLiteral("price"),
        QStringLiteral("cost_price"),   QStringLiteral("b2c_price"),       QStringLiteral("quantity"),
        QStringLiteral("min_stock"),    QStringLiteral("min_quantity"),    QStringLiteral("unit"),
        QStringLiteral("warehouse_id"), QStringLiteral("image_url"),       QStringLiteral("is_public"),
        QStringLiteral("b2c_description"), QStringLiteral("product_type"), QStringLiteral("created_at"),
        QStringLiteral("updated_at"),   QStringLiteral("critical_min"),    QStringLiteral("max_stock"),
        QStringLiteral("max_quantity"), QStringLiteral("last_sold_at"),    QStringLiteral("sold_last_30_days")};
    return names[int(field)];
}

namespace {

class MapFields : public ProductFields {
public:
    explicit MapFields(const QVariantMap& map) : m_map(map) {}
    QVariant value(ProductField f) const override { return m_map.value(productFieldName(f)); }

private:
    const QVariantMap& m_map;
};

class JsonFields : public ProductFields {
public:
    explicit JsonFields(const QJsonObject& object) : m_object(object) {}
    QVariant value(ProductField f) const override {
        const auto it = m_object.constFind(productFieldName(f));
        return it == m_object.constEnd() ? QVariant() : it->toVariant();
    }

private:
    const QJsonObject& m_object;
};

}  // namespace

Product Product::fromJson(const QVariantMap& json) {
    return fromFields(MapFields(json));
}

Product Product::fromJson(const QJsonObject& json) {
    return fromFields(JsonFields(json));
}

Product Product::fromFields(const ProductFields& f) {
    using namespace json;
    using F = ProductField;
    const auto text = [&f](F field, const QString& fallback) {
        return optTextValue(f.value(field), productFieldName(field)).value_or(fallback);
    };
    const auto optional = [&f](F field) { return optTextValue(f.value(field), productFieldName(field)); };
    // The first of two names that has a value, else the second.
    const auto either = [&f](F first, F second) {
        QVariant v = f.value(first);
        return isNone(v) ? std::pair(f.value(second), second) : std::pair(std::move(v), first);
    };
    const auto date = [&f](F field) {
        return optLazyDateTime(f.value(field), productFieldName(field));
    };
    Data d;
    d.id = requireTextValue(f.value(F::id), productFieldName(F::id));
    d.companyId = text(F::company_id, d.companyId);
    d.name = requireTextValue(f.value(F::name), productFieldName(F::name));
    d.sku = optional(F::sku);
    d.barcode = optional(F::barcode);
    d.description = optional(F::description);
    d.categoryId = text(F::category_id, d.categoryId);
    const auto [price, priceKey] = either(F::selling_price, F::price);
    d.sellingPrice = optRealValue(price, productFieldName(priceKey)).value_or(0.0);
    d.costPrice = optRealValue(f.value(F::cost_price), productFieldName(F::cost_price));
    d.b2cPrice = optRealValue(f.value(F::b2c_price), productFieldName(F::b2c_price));
    d.quantity = optIntegerValue(f.value(F::quantity), productFieldName(F::quantity)).value_or(0);
    const auto [minStock, minKey] = either(F::min_stock, F::min_quantity);
    d.minStock = optIntegerValue(minStock, productFieldName(minKey)).value_or(0);
    d.unit = text(F::unit, d.unit);
    d.warehouseId = text(F::warehouse_id, QString());
    d.imageUrl = optional(F::image_url);
    d.isPublic = readPublicFlag(f.value(F::is_public));
    d.b2cDescription = optional(F::b2c_description);
    d.productType = text(F::product_type, d.productType);
    if (auto created = date(F::created_at)) d.createdAt = std::move(*created);
    if (auto updated = date(F::updated_at)) d.updatedAt = std::move(*updated);
    d.criticalMin = optIntegerValue(f.value(F::critical_min), productFieldName(F::critical_min));
    const auto [maxStock, maxKey] = either(F::max_stock, F::max_quantity);
    d.maxStock = optIntegerValue(maxStock, productFieldName(maxKey));
    d.lastSoldAt = date(F::last_sold_at);
    d.soldLast30Days =
        optIntegerValue(f.value(F::sold_last_30_days), productFieldName(F::sold_last_30_days)).value_or(0);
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
            {QStringLiteral("created_at"), value(d.createdAt.toDateTime())},
            {QStringLiteral("updated_at"), value(d.updatedAt.toDateTime())},
            {QStringLiteral("critical_min"), value(d.criticalMin)},
            {QStringLiteral("max_quantity"), value(d.maxStock)},
            {QStringLiteral("last_sold_at"), value(lastSoldAt())},
            {QStringLiteral("sold_last_30_days"), d.soldLast30Days}};
}

Product Product::copyWith(Changes c) const {
    Data next = d;
    if (c.id) next.id = std::move(*c.id);
    if (c.quantity) next.quantity = *c.quantity;
    if (c.warehouseId) next.warehouseId = std::move(*c.warehouseId);
    if (c.isPublic) next.isPublic = *c.isPublic;
    if (c.lastSoldAt) next.lastSoldAt = json::LazyDateTime(*c.lastSoldAt);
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
