/*
 * Picks the grammatical form of a noun from the last two digits of a count, then joins the number
 * and the noun into one text.
 */
#include "counted_noun.h"

namespace velkaro {

CountForm countForm(qint64 count) {
    // The remainder is taken before the sign is flipped, so even the smallest qint64 cannot
    // overflow: -111 gives -11, then 11.
    const qint64 n = count < 0 ? -(count % 100) : count % 100;
    // Must come before the last-digit switch: 112 leaves 12 and takes many, though its last digit
    // alone would give few.
    if (n >= 11 && n <= 14) return CountForm::many;
    switch (n % 10) {
        case 1:
            return CountForm::one;
        case 2:
        case 3:
        case 4:
            return CountForm::few;
        default:
            return CountForm::many;
    }
}

QString nounFor(qint64 count, const NounForms& forms) {
    switch (countForm(count)) {
        case CountForm::one:
            return forms.one.toString();
        case CountForm::few:
            return forms.few.toString();
        case CountForm::many:
            break;
    }
    return forms.many.toString();
}

QString countedNoun(qint64 count, const NounForms& forms) {
    return QString::number(count) + QLatin1Char(' ') + nounFor(count, forms);
}

}  // namespace velkaro
