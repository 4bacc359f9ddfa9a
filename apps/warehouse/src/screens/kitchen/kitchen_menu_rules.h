#pragma once

// The menu's rules that hold without a screen: which dishes pass the search and the category
// chosen, which categories get a chip, how a price reads in a row, and which categories the dish
// editor offers.

#include "models/category.h"
#include "models/product.h"

#include <QList>
#include <QLoggingCategory>
#include <QSet>
#include <QString>

#include <optional>

namespace velkaro::kitchen {

Q_DECLARE_LOGGING_CATEGORY(lcKitchenMenu)

// The search query as typed: trimmed and lower-cased (blanks only count as none).
QString menuQuery(const QString& typed);

// The dishes whose lower-cased name contains `query` (already a menuQuery) and, when a category is
// chosen, whose category is that one; in the list's order.
QList<Product> filterDishes(const QList<Product>& dishes, const QString& query,
                            const std::optional<QString>& category);

// The categories some dish of the list uses, in the order of `categories`.
QList<Category> dishCategories(const QList<Category>& categories, const QList<Product>& dishes);

// "сом 351": the symbol, a blank and the whole amount, without grouping.
QString dishPriceText(double price, const QString& symbol);

// The categories the dish editor offers: all but those retail products use, the chosen one always kept.
QList<Category> offeredCategories(const QList<Category>& categories, const QSet<QString>& retailIds,
                                  const std::optional<QString>& chosen);

}  // namespace velkaro::kitchen
