#pragma once

// The rules of quick product creation: reading the typed fields, the checks before a save, and
// the product that a save stores.

#include "models/category.h"
#include "models/product.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace velkaro::arrival {

// What the form knows about the typed barcode. notChecked: the lookup failed, so nothing is known;
// it is never shown as free.
enum class BarcodeCheck { open, unique, duplicate, notChecked };

// Units offered by the form, in this order.
QStringList productUnits();

// The form's texts as typed.
struct QuickProductInput {
    QString name;
    QString barcode;
    QString sellingPrice;
    QString costPrice;
    QString quantity = QStringLiteral("1");
    QString minStock;
    QString description;
    bool storefront = false;
    QString unit = QStringLiteral("шт");
    std::optional<QString> categoryId;
};

// The values a save goes on with.
struct QuickProductValues {
    QString name;
    QString barcode;
    double sellingPrice = 0.0;
    std::optional<double> costPrice;
    int quantity = 1;
    int minStock = 0;
};

// Checks in order and gives the first failing message (empty when the form may be saved):
// name, selling price, barcode, duplicate barcode, then the prices, the quantity and the minimum stock
// as numbers (read as every money and quantity field reads them; an empty quantity is 1, an empty
// minimum 0).
// An open or not-checked barcode result does not block the save.
struct QuickProductCheck {
    QString error;
    QuickProductValues values;
};
QuickProductCheck checkQuickProduct(const QuickProductInput& input, BarcodeCheck barcode);

// The product a save stores: stock 0 in the selected warehouse (the typed quantity goes to the receipt).
Product buildQuickProduct(const QuickProductValues& values, const QuickProductInput& input, const QString& id,
                          const QString& companyId, const QString& warehouseId,
                          const std::optional<QString>& imageUrl, const QDateTime& now);

// One item of the category dropdown. id is empty for "Без категории".
struct CategoryChoice {
    enum class Kind { none, top, sub, plain };
    QString id;
    QString label;
    Kind kind = Kind::none;
    bool operator==(const CategoryChoice&) const = default;
};

// The category dropdown: "Без категории"; each top-level category that dishes do not use, followed
// by its subcategories that dishes do not use ("↳ name"); last, every category whose parent is not
// among those listed, by its plain name. The chosen category stays listed even once dishes use it.
QList<CategoryChoice> categoryChoices(const QList<Category>& categories, const QSet<QString>& dishCategoryIds,
                                      const std::optional<QString>& chosen);
// Where a new category may go: "Нет (основная)", then every top-level category.
QList<CategoryChoice> parentChoices(const QList<Category>& categories);

// What a successful quick creation hands back: the stored product and the quantity to receive.
struct CreateProductResult {
    Product product;
    int quantity = 1;
};

}  // namespace velkaro::arrival
