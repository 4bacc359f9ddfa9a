/*
 * Pure functions behind the kitchen menu and the dish editor: normalising a search text, filtering
 * dishes, choosing which categories to offer and writing a price. They keep no state, and the
 * lists they return follow the order of the input.
 */
#include "screens/kitchen/kitchen_menu_rules.h"

#include "common/money.h"

namespace velkaro::kitchen {

Q_LOGGING_CATEGORY(lcKitchenMenu, "velkaro.kitchen.menu")

QString menuQuery(const QString& typed) {
    return typed.trimmed().toLower();
}

// A dish must pass both tests; no category or an empty query leaves that test out. The query has
// to be in lower case already, as menuQuery() returns it, because only the dish name is lowered
// here.
QList<Product> filterDishes(const QList<Product>& dishes, const QString& query,
                            const std::optional<QString>& category) {
    QList<Product> out;
    for (const Product& dish : dishes) {
        if (category && dish.categoryId() != *category) continue;
        if (!query.isEmpty() && !dish.name().toLower().contains(query)) continue;
        out << dish;
    }
    return out;
}

QList<Category> dishCategories(const QList<Category>& categories, const QList<Product>& dishes) {
    // Collected into a set first, so each category needs one lookup instead of a pass over all
    // dishes.
    QSet<QString> used;
    for (const Product& dish : dishes) used.insert(dish.categoryId());
    QList<Category> out;
    for (const Category& category : categories)
        if (used.contains(category.id())) out << category;
    return out;
}

QString dishPriceText(double price, const QString& symbol) {
    MoneyFormat format = MoneyFormat::symbolFirst(symbol);
    format.groupSeparator = QChar();
    return formatMoney(price, format);
}

// Leaves out retail categories except the chosen one. With categories A, B, C, of which B and C
// are retail, and B chosen, the result is A, B. An empty choice equals no id, so then only A
// remains.
QList<Category> offeredCategories(const QList<Category>& categories, const QSet<QString>& retailIds,
                                  const std::optional<QString>& chosen) {
    QList<Category> out;
    for (const Category& category : categories)
        if (!retailIds.contains(category.id()) || category.id() == chosen) out << category;
    return out;
}

}  // namespace velkaro::kitchen
