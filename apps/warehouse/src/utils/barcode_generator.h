#pragma once

#include <QRandomGenerator>
#include <QString>

namespace velkaro {

// The GS1 check digit of twelve digits: weights 1 and 3 from the left, (10 − sum mod 10) mod 10.
// -1 when the text is not exactly twelve ASCII digits.
int ean13CheckDigit(const QString& twelveDigits);

// Thirteen ASCII digits whose last one is the right check digit.
bool isValidEan13(const QString& code);

// A new in-store code: "200", nine random digits, the check digit. Not for secrets: any
// general-purpose generator will do; tests pass a seeded one.
QString generateEAN13(QRandomGenerator* random = QRandomGenerator::global());

}  // namespace velkaro
