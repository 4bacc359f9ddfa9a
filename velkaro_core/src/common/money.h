#pragma once

// The one writing of an amount or a number for the screen: every money text of the program comes
// from formatMoney, with the placement of the symbol, the grouping and the decimals as options.
// Rounding is half away from zero on the decimal value the number stands for (15 significant
// digits), so 100 × 4.35 (434.99999999999994 in binary) shows as 435 and 99.5 as 100.

#include <QString>

namespace velkaro {

struct MoneyFormat {
    enum class SymbolAt { after, before };

    QString symbol;                        // empty: the number alone
    SymbolAt symbolAt = SymbolAt::after;   // "1 000 сом" or "сом 1 000", one space between
    int minDecimals = 0;                   // always written ("11.10")
    int maxDecimals = 0;                   // the rounding place; the ones past minDecimals only when not 0
    QChar groupSeparator = QLatin1Char(' ');  // between groups of three digits; a null QChar: no grouping
    QChar decimalPoint = QLatin1Char('.');

    // Whole units, the symbol after the number: "1 234 сом".
    static MoneyFormat symbolLast(const QString& symbol) { return {symbol, SymbolAt::after}; }
    // Whole units, the symbol first: "сом 1 234".
    static MoneyFormat symbolFirst(const QString& symbol) { return {symbol, SymbolAt::before}; }
    // Exactly `decimals` places, the symbol after the number: "11.17 $".
    static MoneyFormat fixed(int decimals, const QString& symbol = {}) {
        return {symbol, SymbolAt::after, decimals, decimals};
    }
    // A plain decimal number with at least one place and no grouping: 1500 → "1500.0", 12.25 → "12.25".
    static MoneyFormat plainDecimal() { return {{}, SymbolAt::after, 1, 15, QChar()}; }
};

// The amount in the given format. A minus stays with the digits ("-1 234 сом", "сом -5"); an amount
// that rounds to zero never shows "-0"; NaN and infinities show as 0.
QString formatMoney(double amount, const MoneyFormat& format);

}  // namespace velkaro
