#include "common/number_input.h"

#include <QLocale>
#include <QStringList>

#include <cmath>
#include <limits>

namespace velkaro {

namespace {

// Above this a typed amount is a slip of the finger, and doubles stop holding kopecks exactly.
constexpr double kMaxMoney = 1e12;

bool isBlank(QChar c) {
    // A plain blank, and the no-break ones that copying a formatted amount brings along.
    return c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F) || c == QChar(0x2009);
}

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The whole part with its group blanks taken out; empty when the blanks do not group by three.
// "1 250" and "1 250 000" group; "12 5", "1  250" and "1250 000" do not (a blank there is more
// likely a lost separator than a thousands mark, and reading it would make a price ten times larger).
std::optional<QString> ungroup(const QString& whole) {
    const QStringList groups = whole.split(QLatin1Char(' '));
    if (groups.size() == 1) return whole;
    if (groups.first().isEmpty() || groups.first().size() > 3) return std::nullopt;
    for (qsizetype i = 1; i < groups.size(); ++i)
        if (groups[i].size() != 3) return std::nullopt;
    return groups.join(QString());
}

}  // namespace

NumberReading readNumber(const QString& text, NumberKind kind) {
    using Status = NumberReading::Status;
    QString t;
    t.reserve(text.size());
    for (QChar c : text) t.append(isBlank(c) ? QChar(u' ') : c);
    t = t.trimmed();
    if (t.isEmpty()) return {Status::empty, 0.0};

    bool negative = false;
    if (t.startsWith(u'-') || t.startsWith(QChar(0x2212))) {
        negative = true;
        t = t.mid(1).trimmed();
    }

    // Digits, blanks, and at most one separator with only digits after it.
    qsizetype separator = -1;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u',' || c == u'.') {
            if (separator >= 0) return {Status::notNumber, 0.0};
            separator = i;
        } else if (c == u' ') {
            if (separator >= 0) return {Status::notNumber, 0.0};
        } else if (!isDigit(c)) {
            return {Status::notNumber, 0.0};
        }
    }
    const QString wholeText = separator >= 0 ? t.left(separator) : t;
    const QString fractionText = separator >= 0 ? t.mid(separator + 1) : QString();
    const auto whole = ungroup(wholeText);
    if (!whole || (whole->isEmpty() && fractionText.isEmpty())) return {Status::notNumber, 0.0};

    const QString plain = (whole->isEmpty() ? QStringLiteral("0") : *whole) +
                          (fractionText.isEmpty() ? QString() : QLatin1Char('.') + fractionText);
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return {Status::notNumber, 0.0};
    if (negative && value != 0.0) return {Status::negative, -value};

    if (kind == NumberKind::quantity) {
        if (value != std::trunc(value)) return {Status::fraction, value};
        if (value > double(std::numeric_limits<int>::max())) return {Status::tooLarge, value};
    } else if (value > kMaxMoney) {
        return {Status::tooLarge, value};
    }
    return {Status::number, value};
}

QString numberError(const NumberReading& reading, NumberKind kind) {
    using Status = NumberReading::Status;
    switch (reading.status) {
        case Status::empty:
        case Status::number:
            return {};
        case Status::notNumber:
            return kind == NumberKind::quantity ? QStringLiteral("Введите целое число")
                                                : QStringLiteral("Введите число, например 12,5");
        case Status::negative:
            return QStringLiteral("Число не может быть отрицательным");
        case Status::fraction:
            return QStringLiteral("Введите целое число");
        case Status::tooLarge:
            return QStringLiteral("Слишком большое число");
    }
    return {};
}

std::optional<double> parseMoney(const QString& text) {
    const NumberReading r = readNumber(text, NumberKind::money);
    if (!r.ok()) return std::nullopt;
    return r.value;
}

std::optional<int> parseQuantity(const QString& text) {
    const NumberReading r = readNumber(text, NumberKind::quantity);
    if (!r.ok()) return std::nullopt;
    return int(r.value);
}

QString numberFieldText(double value) {
    // 'f' keeps large amounts out of exponent form, which no field reads back.
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

}  // namespace velkaro
