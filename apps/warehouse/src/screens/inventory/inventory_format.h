#pragma once

// Texts and colours of the product screen and the product edit sheet.

#include "models/product.h"
#include "providers/inventory_provider.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace velkaro::inventory {

QString zoneLabel(StockZone zone);
QColor zoneColor(StockZone zone);

// "Маржа 12.5%", or "Маржа —" without a margin; green above 30.
QString marginText(const Product& product);
bool isMarginGood(const Product& product);
// More than 20 sold in the last 30 days.
bool isSellingFast(const Product& product);
// "<quantity> шт · <zone label>".
QString stockBadge(const Product& product);

QString sortLabel(InventorySortField field);
const QList<InventorySortField>& sortFields();

struct Totals {
    double cost = 0;
    double selling = 0;
    int count = 0;
    double profit() const { return selling - cost; }
    // Profit as a share of the selling total, 0 when that is not above 0.
    double marginPercent() const { return selling > 0 ? profit() / selling * 100.0 : 0.0; }
};
// Cost (a missing cost price counts as 0) and selling totals over the products, optionally of one
// category only.
Totals totalsOf(const QList<Product>& products, const std::optional<QString>& categoryId = std::nullopt);

}  // namespace velkaro::inventory
