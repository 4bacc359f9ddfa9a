/*
 * Turns the texts typed in the quick-creation form into a product ready to store, and builds the
 * lists its category dropdowns offer. checkQuickProduct reads and validates the texts;
 * buildQuickProduct then needs both the resulting values and the same input, because description,
 * category, unit and the storefront flag are not part of the check. The functions keep no state
 * and store nothing themselves, so their results depend on the arguments alone.
 */
#include "screens/arrival/quick_create_product.h"

#include "common/number_input.h"

#include <algorithm>
#include <cmath>

namespace velkaro::arrival {

QStringList productUnits() {
    return {QStringLiteral("шт"), QStringLiteral("кг"), QStringLiteral("г"), QStringLiteral("л"),
            QStringLiteral("мл"), QStringLiteral("уп"), QStringLiteral("м")};
}

// A failing return carries the values read so far, and the fields after the failing one keep their
// defaults: with a bad cost price, quantity is 1 even if 5 was typed. Use the values for a save
// only when error is empty.
QuickProductCheck checkQuickProduct(const QuickProductInput& input, BarcodeCheck barcode) {
    QuickProductCheck result;
    QuickProductValues& v = result.values;
    v.name = input.name.trimmed();
    v.barcode = input.barcode.trimmed();
    if (v.name.isEmpty()) return {QStringLiteral("Введите название товара"), v};
    if (input.sellingPrice.trimmed().isEmpty()) return {QStringLiteral("Введите цену продажи"), v};
    if (v.barcode.isEmpty()) return {QStringLiteral("Введите или сгенерируйте штрихкод"), v};
    if (barcode == BarcodeCheck::duplicate) return {QStringLiteral("Этот штрихкод уже используется!"), v};

    // A text that is not a number is refused, never stored as 0 or as some other number.
    const auto selling = parseMoney(input.sellingPrice);
    if (!selling) return {QStringLiteral("Неверная цена продажи"), v};
    v.sellingPrice = *selling;
    // A blank cost price stays unset and is no error; only text that is present has to parse.
    if (!input.costPrice.trimmed().isEmpty()) {
        v.costPrice = parseMoney(input.costPrice);
        if (!v.costPrice) return {QStringLiteral("Неверная закупочная цена"), v};
    }
    // Empty means the one item the field starts with; below 1 would lower the stock on posting.
    const NumberReading quantity = readNumber(input.quantity, NumberKind::quantity);
    // A blank field is not ok either, so it is let through here and gets its default below.
    if (!quantity.ok() && !quantity.isEmpty())
        return {QStringLiteral("Количество: ") + numberError(quantity, NumberKind::quantity).toLower(), v};
    v.quantity = quantity.ok() ? int(quantity.value) : 1;
    // The default of 1 passes, so only a number that was typed can fail here.
    if (v.quantity < 1) return {QStringLiteral("Количество должно быть не меньше 1"), v};
    const NumberReading minStock = readNumber(input.minStock, NumberKind::quantity);
    if (!minStock.ok() && !minStock.isEmpty())
        return {QStringLiteral("Мин. остаток: ") + numberError(minStock, NumberKind::quantity).toLower(), v};
    v.minStock = minStock.ok() ? int(minStock.value) : 0;
    return result;
}

Product buildQuickProduct(const QuickProductValues& values, const QuickProductInput& input, const QString& id,
                          const QString& companyId, const QString& warehouseId,
                          const std::optional<QString>& imageUrl, const QDateTime& now) {
    const QString description = input.description.trimmed();
    Product::Data d;
    d.id = id;
    d.companyId = companyId;
    d.name = values.name;
    d.barcode = values.barcode;
    if (!description.isEmpty()) d.description = description;
    // Only nullopt becomes "uncategorized"; an empty id would be stored as it is, so the
    // dropdown's empty choice has to arrive here as nullopt.
    d.categoryId = input.categoryId.value_or(QStringLiteral("uncategorized"));
    d.sellingPrice = values.sellingPrice;
    d.costPrice = values.costPrice;
    if (input.storefront) d.b2cPrice = values.sellingPrice;
    d.quantity = 0;
    d.minStock = values.minStock;
    d.unit = input.unit;
    d.warehouseId = warehouseId;
    d.imageUrl = imageUrl;
    d.isPublic = input.storefront;
    if (input.storefront && !description.isEmpty()) d.b2cDescription = description;
    d.productType = QStringLiteral("retail");
    d.createdAt = now;
    d.updatedAt = now;
    return Product(std::move(d));
}

QList<CategoryChoice> categoryChoices(const QList<Category>& categories, const QSet<QString>& dishCategoryIds,
                                      const std::optional<QString>& chosen) {
    // With nothing chosen the comparison with the empty optional is false, so only the dish set
    // decides.
    auto usable = [&](const Category& c) { return !dishCategoryIds.contains(c.id()) || c.id() == chosen; };
    QList<CategoryChoice> out{{QString(), QStringLiteral("Без категории"), CategoryChoice::Kind::none}};
    // Holds just the top-level categories that were listed, so the last loop can tell which
    // subcategories lost their heading.
    QSet<QString> tops;
    for (const Category& top : categories) {
        if (top.parentId() || !usable(top)) continue;
        tops.insert(top.id());
        out.append({top.id(), top.name(), CategoryChoice::Kind::top});
        for (const Category& sub : categories)
            if (sub.parentId() == top.id() && usable(sub))
                out.append({sub.id(), QStringLiteral("↳ ") + sub.name(), CategoryChoice::Kind::sub});
    }
    // If top A is hidden because dishes use it, its subcategory B is added here without the arrow.
    // The dish set is not consulted in this loop, while a dish-used subcategory under a listed top
    // is left out altogether.
    for (const Category& c : categories)
        if (c.parentId() && !tops.contains(*c.parentId()))
            out.append({c.id(), c.name(), CategoryChoice::Kind::plain});
    return out;
}

QList<CategoryChoice> parentChoices(const QList<Category>& categories) {
    QList<CategoryChoice> out{{QString(), QStringLiteral("Нет (основная)"), CategoryChoice::Kind::none}};
    // Offering only categories without a parent keeps new ones within the two levels that
    // categoryChoices can nest.
    for (const Category& c : categories)
        if (!c.parentId()) out.append({c.id(), c.name(), CategoryChoice::Kind::top});
    return out;
}

}  // namespace velkaro::arrival
