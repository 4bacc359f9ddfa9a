/*
 * Turns figures into the texts of the recipe views and turns typed text back into figures. The
 * text functions share two money formats, one with a symbol and one plain. The field functions
 * read through readNumber() and answer with a value or an error message, and differ in what an
 * empty field means: a caller's default, or a refusal for a recipe amount.
 */
#include "screens/kitchen/kitchen_recipes_rules.h"

#include "common/money.h"
#include "common/number_input.h"

#include <cmath>

namespace velkaro::kitchen {

// Setting the minimum and maximum alike fixes the decimals at one, so 120 reads 120.0.
QString oneDecimalMoney(double amount, const QString& symbol) {
    MoneyFormat format = MoneyFormat::symbolFirst(symbol);
    format.minDecimals = 1;
    format.maxDecimals = 1;
    return formatMoney(amount, format);
}

QString plainDecimal(double value) {
    return formatMoney(value, MoneyFormat::plainDecimal());
}

QString ingredientCostText(std::optional<double> cost, const QString& unit, const QString& symbol) {
    return QStringLiteral("Закупочная себестоимость: ") + oneDecimalMoney(cost.value_or(0.0), symbol) +
           QStringLiteral(" за ") + unit;
}

QString ingredientStockText(double stock, const QString& unit) {
    return QStringLiteral("В наличии: ") + numberFieldText(stock) + QLatin1Char(' ') + unit;
}

QString recipeLineText(double amount, const std::optional<QString>& unit, double cost, const QString& symbol) {
    return QStringLiteral("Норма расхода: ") + plainDecimal(amount) + QLatin1Char(' ') +
           unit.value_or(QStringLiteral("шт")) + QStringLiteral(" (Себестоимость: ") + oneDecimalMoney(cost, symbol) +
           QLatin1Char(')');
}

// Empty is tested before ok(), because an empty reading is not a number either and would otherwise
// be reported as an error.
FieldValue decimalField(const QString& text, double empty) {
    const NumberReading r = readNumber(text, NumberKind::money);
    if (r.isEmpty()) return {empty, {}};
    if (!r.ok()) return {0.0, numberError(r, NumberKind::money)};
    return {r.value, {}};
}

FieldValue wholeField(const QString& text, int empty) {
    const NumberReading r = readNumber(text, NumberKind::quantity);
    if (r.isEmpty()) return {double(empty), {}};
    if (!r.ok()) return {0.0, numberError(r, NumberKind::quantity)};
    return {r.value, {}};
}

// The check rounds but the result does not: 0.0006 becomes 0.6 thousandths, rounds to 1 and is
// returned as 0.0006, while 0.0004 rounds to 0 and is refused.
FieldValue amountField(const QString& text) {
    const NumberReading r = readNumber(text, NumberKind::money);
    if (!r.ok() && !r.isEmpty()) return {0.0, numberError(r, NumberKind::money)};
    // Kept to the thousandths a sale takes: 0.0004 would never lower the stock.
    if (r.isEmpty() || std::round(r.value * 1000.0) <= 0) return {0.0, QStringLiteral("Количество должно быть больше 0")};
    return {r.value, {}};
}

QString groupRuleText(int minSelections, int maxSelections) {
    if (minSelections < 1) return QStringLiteral("Необязательно: до %1 позиций").arg(maxSelections);
    return QStringLiteral("Обязательно: от %1 до %2 позиций").arg(minSelections).arg(maxSelections);
}

// A missing, zero or negative surcharge reads as free.
QString optionPriceText(std::optional<double> priceDelta) {
    if (priceDelta && *priceDelta > 0) return QStringLiteral("+ ") + plainDecimal(*priceDelta) + QStringLiteral(" сом");
    return QStringLiteral("Бесплатно");
}

}  // namespace velkaro::kitchen
