#pragma once

// How the recipes screen and the modifiers dialog read their figures, and what their fields accept.

#include <QString>

#include <optional>

namespace velkaro::kitchen {

// "сом 120.0": the symbol, a blank and the amount with exactly one decimal.
QString oneDecimalMoney(double amount, const QString& symbol);
// "0.15", "1.0": a plain decimal with at least one place.
QString plainDecimal(double value);
// "Закупочная себестоимость: сом 120.0 за кг" (no cost shows 0).
QString ingredientCostText(std::optional<double> cost, const QString& unit, const QString& symbol);
// "В наличии: 2.5 кг": whole stock without decimals, a fraction as it is kept.
QString ingredientStockText(double stock, const QString& unit);
// "Норма расхода: 0.15 кг (Себестоимость: сом 90.0)".
QString recipeLineText(double amount, const std::optional<QString>& unit, double cost, const QString& symbol);

// A field's reading: the value, or the message shown at the field (the value is then unused).
struct FieldValue {
    double value = 0.0;
    QString error;
    bool ok() const { return error.isEmpty(); }
};
// A decimal field (cost, stock, surcharge): empty takes `empty`; a comma or a point; other text refused.
FieldValue decimalField(const QString& text, double empty = 0.0);
// A whole-number field (min and max of a group): empty takes `empty`.
FieldValue wholeField(const QString& text, int empty);
// A recipe amount: a decimal above 0; empty or 0 refused too.
FieldValue amountField(const QString& text);

// "Необязательно: до 1 позиций" below a minimum of 1, else "Обязательно: от 1 до 3 позиций".
QString groupRuleText(int minSelections, int maxSelections);
// "+ 50.0 сом" for a surcharge above 0, else "Бесплатно".
QString optionPriceText(std::optional<double> priceDelta);

}  // namespace velkaro::kitchen
