#include "common/money.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace velkaro {

namespace {

// The decimal digits of |value| rounded half away from zero at `places` after the point, as
// (integer digits, fraction digits). The value is first read as its 15-significant-digit decimal:
// that is the number a price or a product of prices was meant to be, not its binary neighbour.
std::pair<std::string, std::string> roundedDigits(double value, int places) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::abs(value),
                                      std::chars_format::scientific, 14);
    const std::string text(buffer, result.ptr);  // d.ddddddddddddddde±XX
    const std::size_t e = text.find('e');
    std::string mantissa = text.substr(0, 1) + text.substr(2, e - 2);  // 15 digits
    const int exponent = std::stoi(text.substr(e + 1));

    // digits = mantissa × 10^(exponent - 14); lay it out as integer and fraction digit strings.
    std::string integer;
    std::string fraction;
    const int pointAt = exponent + 1;  // digits before the point
    if (pointAt <= 0) {
        integer = "0";
        fraction = std::string(std::size_t(-pointAt), '0') + mantissa;
    } else if (pointAt >= int(mantissa.size())) {
        integer = mantissa + std::string(std::size_t(pointAt - int(mantissa.size())), '0');
    } else {
        integer = mantissa.substr(0, std::size_t(pointAt));
        fraction = mantissa.substr(std::size_t(pointAt));
    }

    if (int(fraction.size()) <= places) {
        fraction.append(std::size_t(places - int(fraction.size())), '0');
        return {integer, fraction};
    }
    const bool up = fraction[std::size_t(places)] >= '5';
    fraction.resize(std::size_t(places));
    if (up) {
        std::string all = integer + fraction;
        int i = int(all.size()) - 1;
        for (; i >= 0 && all[std::size_t(i)] == '9'; --i) all[std::size_t(i)] = '0';
        if (i < 0) {
            all.insert(all.begin(), '1');
        } else {
            ++all[std::size_t(i)];
        }
        integer = all.substr(0, all.size() - fraction.size());
        fraction = all.substr(all.size() - fraction.size());
    }
    const std::size_t firstDigit = integer.find_first_not_of('0');
    integer = firstDigit == std::string::npos ? "0" : integer.substr(firstDigit);
    return {integer, fraction};
}

}  // namespace

QString formatMoney(double amount, const MoneyFormat& format) {
    if (!std::isfinite(amount)) amount = 0.0;
    const int minPlaces = std::clamp(format.minDecimals, 0, 15);
    const int places = std::clamp(std::max(format.maxDecimals, minPlaces), 0, 15);
    auto [integer, fraction] = roundedDigits(amount, places);
    while (int(fraction.size()) > minPlaces && fraction.back() == '0') fraction.pop_back();

    QString digits = QString::fromLatin1(integer.data(), qsizetype(integer.size()));
    if (!format.groupSeparator.isNull())
        for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, format.groupSeparator);
    if (!fraction.empty())
        digits += format.decimalPoint + QString::fromLatin1(fraction.data(), qsizetype(fraction.size()));

    const bool zero = integer == "0" && fraction.find_first_not_of('0') == std::string::npos;
    if (amount < 0 && !zero) digits.prepend(QLatin1Char('-'));

    if (format.symbol.isEmpty()) return digits;
    return format.symbolAt == MoneyFormat::SymbolAt::before ? format.symbol + QLatin1Char(' ') + digits
                                                            : digits + QLatin1Char(' ') + format.symbol;
}

}  // namespace velkaro
