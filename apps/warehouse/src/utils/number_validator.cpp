#include "utils/number_validator.h"

namespace velkaro {

namespace {
// Longer than any amount or count; keeps a paste of a whole document out of the field.
constexpr int kMaxLength = 32;
}  // namespace

void NumberValidator::setKind(Kind kind) {
    if (m_kind == kind) return;
    m_kind = kind;
    emit kindChanged();
    emit changed();
}

QValidator::State NumberValidator::validate(QString& input, int&) const {
    if (input.size() > kMaxLength) return Invalid;
    const NumberReading reading = readNumber(input, numberKind());
    return reading.ok() || reading.isEmpty() ? Acceptable : Intermediate;
}

QString NumberValidator::errorFor(const QString& text) const {
    return numberError(text, numberKind());
}

}  // namespace velkaro
