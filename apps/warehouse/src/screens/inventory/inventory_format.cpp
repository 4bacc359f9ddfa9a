/*
 * Turns products and their enum values into the labels, colours and sums that the product screen
 * shows. The functions keep no changing state. The stock zone and the margin are worked out by
 * Product itself; what is decided here is the wording, the colours and the limits for a good
 * margin and a fast seller, so those can change without touching stored data.
 */
#include "screens/inventory/inventory_format.h"

#include "common/number_input.h"

#include <QRegularExpression>

#include <cmath>

namespace velkaro::inventory {

QString zoneLabel(StockZone zone) {
    switch (zone) {
        case StockZone::critical:
            return QStringLiteral("Критично");
        case StockZone::low:
            return QStringLiteral("Мало");
        case StockZone::normal:
            return QStringLiteral("Норма");
        case StockZone::excess:
            return QStringLiteral("Избыток");
    }
    // Reached only by a value outside the four zones. With no default case, a compiler can warn
    // when a new zone lacks a label.
    return {};
}

// QColor ignores the alpha byte of a plain RGB number, so these six-digit values come out opaque.
QColor zoneColor(StockZone zone) {
    switch (zone) {
        case StockZone::critical:
            return QColor(0xEF4444);
        case StockZone::low:
            return QColor(0xF59E0B);
        case StockZone::normal:
            return QColor(0x10B981);
        case StockZone::excess:
            return QColor(0x3B82F6);
    }
    return {};
}

// One decimal with a dot in any locale: 33.333 gives "Маржа 33.3%". A product without a margin
// gets a dash rather than zero.
QString marginText(const Product& product) {
    const std::optional<double> margin = product.margin();
    if (!margin) return QStringLiteral("Маржа —");
    return QStringLiteral("Маржа ") + QString::number(*margin, 'f', 1) + QLatin1Char('%');
}

// Compares the unrounded margin, strictly: 30.0 is not good, while 30.04 is, though marginText
// shows it as 30.0%.
bool isMarginGood(const Product& product) {
    const std::optional<double> margin = product.margin();
    return margin && *margin > 30.0;
}

// The limit is exclusive: 21 sold counts as fast, 20 does not.
bool isSellingFast(const Product& product) {
    return product.soldLast30Days() > 20;
}

QString stockBadge(const Product& product) {
    return QStringLiteral("%1 шт · %2").arg(numberFieldText(product.quantity()), zoneLabel(product.stockZone()));
}

QString sortLabel(InventorySortField field) {
    switch (field) {
        case InventorySortField::name:
            return QStringLiteral("Название");
        case InventorySortField::sellingPrice:
            return QStringLiteral("Цена продажи");
        case InventorySortField::costPrice:
            return QStringLiteral("Себестоимость");
        case InventorySortField::quantity:
            return QStringLiteral("Количество");
        case InventorySortField::margin:
            return QStringLiteral("Маржа");
        case InventorySortField::barcode:
            return QStringLiteral("Штрихкод");
        case InventorySortField::soldLast30Days:
            return QStringLiteral("Продаваемость");
    }
    return {};
}

// Built once on first use and kept for the whole run, so the returned reference stays valid.
const QList<InventorySortField>& sortFields() {
    static const QList<InventorySortField> fields{
        InventorySortField::name,          InventorySortField::sellingPrice, InventorySortField::costPrice,
        InventorySortField::quantity,      InventorySortField::margin,       InventorySortField::barcode,
        InventorySortField::soldLast30Days};
    return fields;
}

// No category means every product. The count is of products, not units, and a missing cost adds
// nothing: 3500 bags at 5 with no cost add 0 to cost, 17500 to selling and 1 to the count.
Totals totalsOf(const QList<Product>& products, const std::optional<QString>& categoryId) {
    Totals t;
    for (const Product& p : products) {
        if (categoryId && p.categoryId() != *categoryId) continue;
        t.cost += p.costPrice().value_or(0.0) * p.quantity();
        t.selling += p.sellingPrice() * p.quantity();
        ++t.count;
    }
    return t;
}

}  // namespace velkaro::inventory
