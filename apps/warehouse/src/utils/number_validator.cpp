/*
 * Judges the text of a number field by passing it to the shared number reader, so the validator's
 * state and the error message come from the same reading.
 */
#include "utils/number_validator.h"

#include <algorithm>

namespace velkaro {

namespace {
// Longer than any amount or count; keeps a paste of a whole document out of the field.
constexpr int kMaxLength = 32;
}  // namespace

void NumberValidator::setKind(Kind kind) {
    if (m_kind == kind) return;
    m_kind = kind;
    emit kindChanged();
    // QValidator's own signal tells the field to validate its present text again under the new
    // rule.
    emit changed();
}

void NumberValidator::setGroups(bool groups) {
    if (m_groups == groups) return;
    m_groups = groups;
    emit groupsChanged();
    emit changed();
}

NumberReading NumberValidator::read(const QString& text) const {
    if (!m_groups) {
        // With groups off, " 1250 " still passes because only the ends are trimmed, but "1 250" is
        // refused.
        const QString number = text.trimmed();
        if (std::any_of(number.cbegin(), number.cend(), [](QChar c) { return c.isSpace(); }))
            return {NumberReading::Status::notNumber};
    }
    return readNumber(text, numberKind());
}

QValidator::State NumberValidator::validate(QString& input, int&) const {
    // Invalid keeps the input out of the field, whereas Intermediate below lets it stay there
    // unaccepted.
    if (input.size() > kMaxLength) return Invalid;
    const NumberReading reading = read(input);
    return reading.ok() || reading.isEmpty() ? Acceptable : Intermediate;
}

QString NumberValidator::errorFor(const QString& text) const {
    return numberError(read(text), numberKind());
}

}  // namespace velkaro
