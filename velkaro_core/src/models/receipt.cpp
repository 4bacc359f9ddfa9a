/*
 * Turns stored receipt settings into a typed value and back, and derives the texts a receipt
 * shows. Reading goes through three small readers that share one rule: an absent key takes its
 * fallback, while a present value of the wrong type throws. Writing has two routes, a QJsonObject
 * and hand-laid text with a fixed key order. The receipt number depends on nothing but the sale
 * id, so computing it again gives the same number.
 */
#include "models/receipt.h"

#include "common/money.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velkaro {

namespace {

// An explicit JSON null is not undefined, so it throws instead of taking the fallback; the same
// holds for the two readers below.
bool readFlag(const QJsonObject& json, const char* key, bool fallback) {
    const QJsonValue v = json.value(QLatin1String(key));
    if (v.isUndefined()) return fallback;
    if (!v.isBool()) throw RecordTypeError(std::string("\"") + key + "\": expected a boolean");
    return v.toBool();
}

int readInt(const QJsonObject& json, const char* key, int fallback) {
    const QJsonValue v = json.value(QLatin1String(key));
    if (v.isUndefined()) return fallback;
    const double d = v.toDouble();
    if (!v.isDouble() || !std::isfinite(d) || d != std::trunc(d) || d < std::numeric_limits<int>::min() ||
        d > std::numeric_limits<int>::max())
        throw RecordTypeError(std::string("\"") + key + "\": expected an integer");
    return int(d);
}

QString readText(const QJsonObject& json, const char* key, const QString& fallback) {
    const QJsonValue v = json.value(QLatin1String(key));
    if (v.isUndefined()) return fallback;
    if (!v.isString()) throw RecordTypeError(std::string("\"") + key + "\": expected a text");
    return v.toString();
}

// Borrows Qt's escaping by writing a one-element array and cutting off its brackets; the quotes
// around the text stay, so the result is a complete JSON string.
QString jsonText(const QString& text) {
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

}  // namespace

ReceiptConfig ReceiptConfig::fromJson(const QJsonObject& json) {
    ReceiptConfig c;
    c.showCompanyName = readFlag(json, "showCompanyName", true);
    c.showAddress = readFlag(json, "showAddress", true);
    c.showDateTime = readFlag(json, "showDateTime", true);
    c.showCashier = readFlag(json, "showCashier", true);
    c.showReceiptNumber = readFlag(json, "showReceiptNumber", true);
    c.showPaymentMethod = readFlag(json, "showPaymentMethod", true);
    c.paperWidth = readInt(json, "paperWidth", 80);
    c.footerText = readText(json, "footerText", kDefaultFooter);
    // 0 becomes 1 and 25 becomes 10, but a fraction or a text still throws, since readInt runs
    // before the clamp.
    c.printCopies = std::clamp(readInt(json, "printCopies", 1), kMinCopies, kMaxCopies);
    return c;
}

QJsonObject ReceiptConfig::toJson() const {
    return {{QStringLiteral("showCompanyName"), showCompanyName},
            {QStringLiteral("showAddress"), showAddress},
            {QStringLiteral("showDateTime"), showDateTime},
            {QStringLiteral("showCashier"), showCashier},
            {QStringLiteral("showReceiptNumber"), showReceiptNumber},
            {QStringLiteral("showPaymentMethod"), showPaymentMethod},
            {QStringLiteral("paperWidth"), paperWidth},
            {QStringLiteral("footerText"), footerText},
            {QStringLiteral("printCopies"), printCopies}};
}

QString ReceiptConfig::toJsonText() const {
    const auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    // The nine values go in through one arg() call, which replaces the markers in a single pass.
    // Chained calls would also replace a "%9" typed in the footer text.
    return QStringLiteral(
               "{\"showCompanyName\":%1,\"showAddress\":%2,\"showDateTime\":%3,\"showCashier\":%4,"
               "\"showReceiptNumber\":%5,\"showPaymentMethod\":%6,\"paperWidth\":%7,\"footerText\":%8,"
               "\"printCopies\":%9}")
        .arg(flag(showCompanyName), flag(showAddress), flag(showDateTime), flag(showCashier),
             flag(showReceiptNumber), flag(showPaymentMethod), QString::number(paperWidth),
             jsonText(footerText), QString::number(printCopies));
}

ThermalPrinterKind thermalPrinterKindFromIndex(int index) {
    switch (index) {
        case 1:
            return ThermalPrinterKind::usb;
        case 2:
            return ThermalPrinterKind::network;
        default:
            return ThermalPrinterKind::bluetooth;
    }
}

quint32 fnv1a32(QByteArrayView bytes) {
    quint32 hash = 2166136261u;
    for (const char c : bytes) {
        // The cast matters where char is signed: a byte of 0x80 or more would otherwise
        // sign-extend and flip the upper 24 bits too. The unsigned multiplication wraps modulo
        // 2^32, as the hash needs.
        hash ^= quint8(c);
        hash *= 16777619u;
    }
    return hash;
}

// 42 gives "00042"; the largest hash, 4294967295, gives its ten digits.
QString formatReceiptNumber(quint32 hash) {
    return QString::number(hash).rightJustified(5, QLatin1Char('0'));
}

// The hash runs over the UTF-8 bytes of the id; another encoding would change the numbers of
// existing sales.
QString receiptNumberForSale(const QString& saleId) {
    return formatReceiptNumber(fnv1a32(saleId.toUtf8()));
}

QString formatWholeNumber(double amount) {
    return formatMoney(amount, MoneyFormat());
}

QString receiptAmountText(double amount, const QString& currencySymbol) {
    return formatMoney(amount, MoneyFormat::symbolFirst(currencySymbol));
}

QList<PaymentMethod> builtInPaymentMethods() {
    const auto builtIn = [](const QString& id, const QString& name) {
        PaymentMethod::Data d;
        d.id = id;
        d.name = name;
        d.isActive = true;
        return PaymentMethod(std::move(d));
    };
    return {builtIn(QStringLiteral("cash"), QStringLiteral("Наличные")),
            builtIn(QStringLiteral("card"), QStringLiteral("Карта"))};
}

QString paymentLabel(bool isDebt, const QString& chosenMethodId, const QList<PaymentMethod>& methods) {
    if (isDebt) return QStringLiteral("В долг");
    for (const PaymentMethod& method : methods)
        if (method.id() == chosenMethodId) return method.name();
    return QStringLiteral("Наличные");
}

// The match is exact and case-sensitive, so a label that is already a display name passes through.
QString paymentDisplayLabel(const QString& label) {
    if (label == QLatin1String("cash")) return QStringLiteral("Наличные");
    if (label == QLatin1String("card")) return QStringLiteral("Карта");
    if (label == QLatin1String("qr")) return QStringLiteral("QR / Элсом");
    if (label == QLatin1String("debt")) return QStringLiteral("В долг");
    return label;
}

}  // namespace velkaro
