/*
 * Reads products from any ProductFields source, writes them as JSON, and derives the search key,
 * stock zone and margin. Both fromJson overloads wrap their input in a small adapter and meet in
 * fromFields, which settles the double field names and the defaults. When asked, fromFields also
 * makes the search key, which is stored beside the data and carried on by copyWith. Stock zone and
 * margin are worked out at each call from the stored numbers.
 */
#include "product.h"

#include <algorithm>
#include <cmath>

namespace velkaro {

namespace {

// The storefront flag: a boolean as it is; a number when its integer part is 1; else false.
bool readPublicFlag(const QVariant& v) {
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    // The fraction is cut off, not rounded: 1.9 counts as public, 0.9 and 2 do not.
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
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new zone lacks a case.
    return {};
}

const QString& productFieldName(ProductField field) {
    // Indexed by the enum's number, so the order must match ProductField exactly: a name out of
    // place would make a field read another column. The array is static, which keeps the returned
    // references valid after the call.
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

bool isRepeatedProductText(ProductField field) {
    switch (field) {
        case ProductField::company_id:
        case ProductField::warehouse_id:
        case ProductField::category_id:
        case ProductField::unit:
        case ProductField::product_type:
            return true;
        default:
            return false;
    }
}

namespace {

// Keeps a reference, not a copy, so the map must outlive the adapter. fromJson meets this by using
// it within a single call.
class MapFields : public ProductFields {
public:
    explicit MapFields(const QVariantMap& map) : m_map(map) {}
    QVariant value(ProductField f) const override { return m_map.value(productFieldName(f)); }

private:
    const QVariantMap& m_map;
};

// Looks up each field in the object itself, which spares converting the whole object to a map
// first. It too only refers to its source.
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

// This and the four readings below are the defaults for a source that supplies just value(). A
// source that overrides them must give the same answers, because fromFields mixes typed readings
// with value().
bool ProductFields::isNone(ProductField field) const {
    return json::isNone(value(field));
}

std::optional<QString> ProductFields::text(ProductField field) const {
    return json::optTextValue(value(field), productFieldName(field));
}

std::optional<double> ProductFields::real(ProductField field) const {
    return json::optRealValue(value(field), productFieldName(field));
}

std::optional<int> ProductFields::integer(ProductField field) const {
    return json::optIntegerValue(value(field), productFieldName(field));
}

std::optional<json::LazyDateTime> ProductFields::dateTime(ProductField field) const {
    return json::optLazyDateTime(value(field), productFieldName(field));
}

Product Product::fromFields(const ProductFields& f, bool searchKey) {
    using F = ProductField;
    // Reads through text() first, so value() is asked for only when the text is missing and the
    // error must be raised.
    const auto required = [&f](F field) {
        std::optional<QString> v = f.text(field);
        if (!v) return json::requireTextValue(f.value(field), productFieldName(field));  // raises
        return std::move(*v);
    };
    // The first of two names that has a value, else the second.
    const auto either = [&f](F first, F second) { return f.isNone(first) ? second : first; };
    Data d;
    d.id = required(F::id);
    // Where a reading is guarded by "if", a missing value leaves the default set in Data: with no
    // company_id the product keeps "default_company".
    if (auto v = f.text(F::company_id)) d.companyId = std::move(*v);
    d.name = required(F::name);
    d.sku = f.text(F::sku);
    d.barcode = f.text(F::barcode);
    d.description = f.text(F::description);
    if (auto v = f.text(F::category_id)) d.categoryId = std::move(*v);
    // With selling_price missing and price = 12 this gives 12; with neither it gives 0.
    d.sellingPrice = f.real(either(F::selling_price, F::price)).value_or(0.0);
    d.costPrice = f.real(F::cost_price);
    d.b2cPrice = f.real(F::b2c_price);
    d.quantity = f.real(F::quantity).value_or(0.0);
    d.minStock = f.integer(either(F::min_stock, F::min_quantity)).value_or(0);
    if (auto v = f.text(F::unit)) d.unit = std::move(*v);
    if (auto v = f.text(F::warehouse_id)) d.warehouseId = std::move(*v);
    d.imageUrl = f.text(F::image_url);
    d.isPublic = readPublicFlag(f.value(F::is_public));
    d.b2cDescription = f.text(F::b2c_description);
    if (auto v = f.text(F::product_type)) d.productType = std::move(*v);
    if (auto created = f.dateTime(F::created_at)) d.createdAt = std::move(*created);
    if (auto updated = f.dateTime(F::updated_at)) d.updatedAt = std::move(*updated);
    d.criticalMin = f.integer(F::critical_min);
    d.maxStock = f.integer(either(F::max_stock, F::max_quantity));
    // Stays empty when missing, unlike the two dates above, which keep their default.
    d.lastSoldAt = f.dateTime(F::last_sold_at);
    d.soldLast30Days = f.integer(F::sold_last_30_days).value_or(0);
    if (!searchKey) return Product(std::move(d));
    // Must be made before d is moved. Inside the constructor call the order of the arguments is
    // not fixed, so the key could be built from emptied texts.
    ProductSearchKey key = makeSearchKey(d);
    return Product(std::move(d), std::move(key));
}

namespace {

// Lowers a text of ASCII and modern Russian-alphabet letters in place, as QString::toLower would
// (one code unit each, no special casing there); false, leaving the text as it was, when it holds
// any other character.
bool lowerCommonLetters(QString& text) {
    // Scans the whole text through a const pointer before changing anything, so a refusal leaves
    // it untouched and causes no detach.
    const char16_t* begin = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t* end = begin + text.size();
    for (const char16_t* c = begin; c != end; ++c)
        if (!(*c < 0x80 || (*c >= 0x400 && *c < 0x460))) return false;
    for (QChar& c : text) {  // detaches once, in place when unshared
        const char16_t u = c.unicode();
        // Each range has a fixed distance to its lower case: A (0x41) becomes 0x61, А (0x410)
        // becomes 0x430, Ё (0x401) becomes 0x451. Digits, line feeds and letters already lower
        // pass unchanged.
        if (u >= u'A' && u <= u'Z')
            c = QChar(char16_t(u + 0x20));
        else if (u >= 0x410 && u < 0x430)  // А..Я
            c = QChar(char16_t(u + 0x20));
        else if (u >= 0x400 && u < 0x410)  // Ѐ..Џ (Ё among them)
            c = QChar(char16_t(u + 0x50));
    }
    return true;
}

}  // namespace

// Name "Tea", SKU "T1" and barcode "46" give "tea\nt1\n46" with skuAt 4 and barcodeAt 7. A missing
// SKU or barcode leaves an empty stretch, but both line feeds are still there.
ProductSearchKey Product::makeSearchKey(const Data& p) {
    // One text, lowered in place: one allocation per product rather than one per field.
    const QString& sku = p.sku ? *p.sku : QString();
    // The conditional yields a temporary QString, a shared copy or an empty one, and the reference
    // keeps it alive to the end of the function.
    const QString& barcode = p.barcode ? *p.barcode : QString();
    QString joined;
    joined.reserve(p.name.size() + sku.size() + barcode.size() + 2);
    joined += p.name;
    joined += QLatin1Char('\n');
    const qsizetype skuAt = joined.size();
    joined += sku;
    joined += QLatin1Char('\n');
    const qsizetype barcodeAt = joined.size();
    joined += barcode;
    // The usual way out: this lowering replaces each unit by one unit, so the offsets taken above
    // still hold.
    if (lowerCommonLetters(joined)) return ProductSearchKey{std::move(joined), skuAt, barcodeAt};
    // Taken before the move below, after which joined no longer holds the text.
    const qsizetype size = joined.size();
    QString lower = std::move(joined).toLower();
    // A letter whose lower case is longer (or shorter) shifts the fields: each is lowered on its own then.
    if (lower.size() == size) return ProductSearchKey{std::move(lower), skuAt, barcodeAt};
    // The offsets are measured again after each lowered part. A name "İ" lowers to two units, so
    // the SKU starts at 3, not at 2 as in the joined text.
    ProductSearchKey key;
    key.text = p.name.toLower();
    key.text += QLatin1Char('\n');
    key.skuAt = key.text.size();
    if (p.sku) key.text += p.sku->toLower();
    key.text += QLatin1Char('\n');
    key.barcodeAt = key.text.size();
    if (p.barcode) key.text += p.barcode->toLower();
    return key;
}

QJsonObject Product::toJson() const {
    using json::value;
    // critical_min is the stored value, none included, not effectiveCriticalMin(). The stock zone
    // and margin are not written, since they follow from the other fields.
    return {{QStringLiteral("id"), d->id},
            {QStringLiteral("company_id"), d->companyId},
            {QStringLiteral("name"), d->name},
            {QStringLiteral("sku"), value(d->sku)},
            {QStringLiteral("barcode"), value(d->barcode)},
            {QStringLiteral("description"), value(d->description)},
            {QStringLiteral("category_id"), d->categoryId},
            {QStringLiteral("price"), d->sellingPrice},
            {QStringLiteral("cost_price"), value(d->costPrice)},
            {QStringLiteral("b2c_price"), value(d->b2cPrice)},
            {QStringLiteral("quantity"), d->quantity},
            {QStringLiteral("min_quantity"), d->minStock},
            {QStringLiteral("unit"), d->unit},
            {QStringLiteral("warehouse_id"), d->warehouseId},
            {QStringLiteral("image_url"), value(d->imageUrl)},
            {QStringLiteral("is_public"), d->isPublic},
            {QStringLiteral("b2c_description"), value(d->b2cDescription)},
            {QStringLiteral("product_type"), d->productType},
            {QStringLiteral("created_at"), value(d->createdAt.toDateTime())},
            {QStringLiteral("updated_at"), value(d->updatedAt.toDateTime())},
            {QStringLiteral("critical_min"), value(d->criticalMin)},
            {QStringLiteral("max_quantity"), value(d->maxStock)},
            {QStringLiteral("last_sold_at"), value(lastSoldAt())},
            {QStringLiteral("sold_last_30_days"), d->soldLast30Days}};
}

Product Product::copyWith(Changes c) const {
    // The record is const and shared between copies, so the change is made on a full copy and
    // other holders keep the old values. updatedAt is carried over as it was.
    Data next = *d;
    if (c.id) next.id = std::move(*c.id);
    if (c.quantity) next.quantity = *c.quantity;
    if (c.warehouseId) next.warehouseId = std::move(*c.warehouseId);
    if (c.isPublic) next.isPublic = *c.isPublic;
    if (c.lastSoldAt) next.lastSoldAt = json::LazyDateTime(*c.lastSoldAt);
    if (c.soldLast30Days) next.soldLast30Days = *c.soldLast30Days;
    // None of the changes touches name, SKU or barcode: the search key still holds.
    return Product(std::move(next), d->searchKey);
}

int Product::effectiveCriticalMin() const {
    // An explicit value wins as it stands, even 0, and skips the lower limit of 1 applied below.
    if (d->criticalMin) return *d->criticalMin;
    if (d->minStock < 1) return 1;
    // A fifth of the minimum, rounded up: a minStock of 12 gives 2.4, so 3; a minStock of 3 gives
    // 0.6, so 1.
    const int ceiling = static_cast<int>(std::ceil(d->minStock * 0.2));
    // std::clamp needs its upper bound to be no less than the lower one; the early return for
    // minStock below 1 ensures that.
    return std::clamp(ceiling, 1, d->minStock);
}

StockZone Product::stockZone() const {
    // The order decides overlaps: critical is tested before low. With minStock 10 and no other
    // limits, 2 is critical, 2.5 to 10 is low, up to 50 is normal and 51 is excess.
    if (d->quantity <= effectiveCriticalMin()) return StockZone::critical;
    if (d->minStock > 0 && d->quantity <= d->minStock) return StockZone::low;
    // Widened before multiplying, because five times a large int can overflow: 500,000,000 * 5 is
    // beyond its range. Without a maximum or a minimum the limit is 100.
    const qint64 upper = d->maxStock ? *d->maxStock : (d->minStock < 1 ? 100 : qint64(d->minStock) * 5);
    return d->quantity > upper ? StockZone::excess : StockZone::normal;
}

std::optional<double> Product::margin() const {
    // A cost of 0 counts as unknown, not as a margin of 100, and the price test keeps the division
    // below from a zero divisor.
    if (!d->costPrice || *d->costPrice == 0.0 || d->sellingPrice <= 0.0) return std::nullopt;
    // Cost 80 at price 100 gives 20; cost 120 gives -20, as a loss is not cut off at 0.
    return (d->sellingPrice - *d->costPrice) / d->sellingPrice * 100.0;
}

}  // namespace velkaro
