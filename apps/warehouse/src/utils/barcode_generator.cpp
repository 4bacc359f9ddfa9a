/*
 * Computes, checks and generates EAN-13 codes, with generation and validation both relying on the
 * same check digit function.
 */
#include "utils/barcode_generator.h"

namespace velkaro {

int ean13CheckDigit(const QString& twelveDigits) {
    if (twelveDigits.size() != 12) return -1;
    int sum = 0;
    for (int i = 0; i < 12; ++i) {
        const QChar c = twelveDigits.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return -1;
        sum += (c.unicode() - '0') * (i % 2 == 0 ? 1 : 3);
    }
    // The outer remainder turns 10 into 0 when the sum is a multiple of ten. For "200000000000"
    // the sum is 2, so the digit is 8.
    return (10 - sum % 10) % 10;
}

bool isValidEan13(const QString& code) {
    if (code.size() != 13) return false;
    const int check = ean13CheckDigit(code.left(12));
    return check >= 0 && code.at(12) == QLatin1Char(char('0' + check));
}

QString generateEAN13(QRandomGenerator* random) {
    QString digits = QStringLiteral("200");
    for (int i = 0; i < 9; ++i) digits += QLatin1Char(char('0' + random->bounded(10)));
    return digits + QLatin1Char(char('0' + ean13CheckDigit(digits)));
}

}  // namespace velkaro
