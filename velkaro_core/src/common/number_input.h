#pragma once

// The one reading of a typed money or quantity text, shared by every field that takes one.
// A comma and a point both mark the decimals; blanks may group thousands ("1 250"); anything else
// is refused as typed, never turned into some other number.

#include <QString>

#include <optional>

namespace velkaro {

enum class NumberKind {
    money,     // a price or an amount: decimals allowed
    quantity,  // a count of units: whole numbers only
};

struct NumberReading {
    enum class Status {
        empty,      // nothing but blanks: the caller decides what an empty field means
        number,     // `value` holds it
        notNumber,  // letters, two separators, a blank inside a group ("12 5"), an exponent ...
        negative,   // a number below zero: prices and quantities never are
        fraction,   // decimals in a whole-number field
        tooLarge,
    };
    Status status = Status::empty;
    double value = 0.0;

    bool ok() const { return status == Status::number; }
    bool isEmpty() const { return status == Status::empty; }
};

NumberReading readNumber(const QString& text, NumberKind kind);

// The message shown at the field for a refused text; empty for an empty or readable one.
QString numberError(const NumberReading& reading, NumberKind kind);
inline QString numberError(const QString& text, NumberKind kind) { return numberError(readNumber(text, kind), kind); }

// The value when the text reads as a number of the kind; none when empty or refused.
std::optional<double> parseMoney(const QString& text);
std::optional<int> parseQuantity(const QString& text);

// A stored value as a field starts with it: every decimal kept, a point as the separator, no grouping.
QString numberFieldText(double value);

}  // namespace velkaro
