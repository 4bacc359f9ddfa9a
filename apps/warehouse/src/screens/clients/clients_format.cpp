/*
 * Plain functions that turn loosely typed sale maps and client figures into texts and sums, and
 * read a typed amount back. Missing or unreadable input ends in a neutral result such as 0, an
 * empty text, an empty list or no value, so callers need no error path. The amounts inside debt
 * rows and sale lines are worded by fmtNum(), which keeps them alike.
 */
#include "screens/clients/clients_format.h"

#include "common/money.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>

#include <cmath>

namespace velkaro::clients {

namespace {

// Text holding a number counts too: "12.5" reads 12.5, while "abc" or a null reads 0.
double number(const QVariant& v) {
    bool ok = false;
    const double d = v.toDouble(&ok);
    return (v.isValid() && !v.isNull() && ok) ? d : 0.0;
}

}  // namespace

QString fmtNum(double value) {
    MoneyFormat format;
    format.symbol = QStringLiteral("KGS");
    format.maxDecimals = 2;
    // The no-break space keeps a wrapped label from splitting an amount between its thousands.
    format.groupSeparator = QChar(0x00A0);
    format.decimalPoint = QLatin1Char(',');
    return formatMoney(value, format);
}

QString fmtDate(const QVariant& createdAt) {
    const QString text = createdAt.toString();
    if (text.isEmpty()) return {};
    // The time's own fields, as written: an offset is dropped, not converted.
    static const QRegularExpression stamp(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})[T ](\\d{2}):(\\d{2})"));
    // The pattern is anchored at the start only, so seconds, fractions and anything else after the
    // minutes are ignored.
    const QRegularExpressionMatch m = stamp.match(text);
    if (!m.hasMatch()) return {};
    const QDateTime at(QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()),
                       QTime(m.captured(4).toInt(), m.captured(5).toInt()));
    // The pattern checks digits, not ranges: a month of 13 matches it and is turned away here.
    if (!at.isValid()) return {};
    return at.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

QString fmtPaymentMethod(const QVariant& method) {
    const QString m = method.isNull() ? QStringLiteral("cash") : method.toString();
    if (m == QLatin1String("cash")) return QStringLiteral("Наличные");
    if (m == QLatin1String("card")) return QStringLiteral("Карта");
    return m;
}

// For a debt of 500 and two sales, 1000 with 400 received and 300 with nothing received,
// accumulated is 600 + 300 = 900 and paid is 900 - 500 = 400. The shown rows keep the order of the
// given list, so newest first depends on the caller.
DebtFigures debtFigures(double debt, const QList<QVariantMap>& sales) {
    DebtFigures f;
    int unpaid = 0;
    for (const QVariantMap& sale : sales) {
        const double total = number(sale.value(QStringLiteral("total_amount")));
        const double received = number(sale.value(QStringLiteral("received_amount")));
        // Skips settled and overpaid sales; an overpayment must not lower what the others add up
        // to.
        if (received >= total) continue;
        f.accumulated += total - received;
        // The count goes on past five although rows stop there, because the remainder is derived
        // from it.
        if (++unpaid <= 5)
            f.shown << QVariantMap{{QStringLiteral("date"), fmtDate(sale.value(QStringLiteral("created_at")))},
                                   {QStringLiteral("amount"), QStringLiteral("+") + fmtNum(total - received)}};
    }
    f.more = std::max(unpaid - 5, 0);
    // A debt larger than the unpaid parts would give a negative figure, so it stops at 0.
    f.paid = std::max(f.accumulated - debt, 0.0);
    return f;
}

double averageCheck(const Client& client) {
    // The test also keeps a count of 0 from being divided by.
    return client.purchasesCount() < 1 ? 0.0 : client.totalSpent() / client.purchasesCount();
}

bool historyOwes(const QVariantMap& sale) {
    const QVariant received = sale.value(QStringLiteral("received_amount"));
    // Has to come before number(), which would read a missing amount as 0 and mark the sale as
    // owing.
    if (!received.isValid() || received.isNull()) return false;
    return number(received) < number(sale.value(QStringLiteral("total_amount")));
}

QVariantList saleLines(const QVariantMap& sale) {
    QVariantList lines;
    const QVariant items = sale.value(QStringLiteral("items"));
    if (!items.isValid() || items.isNull()) return lines;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(items.toString().toUtf8(), &error);
    // Valid JSON whose top level is not an array is refused like broken text.
    if (error.error != QJsonParseError::NoError || !doc.isArray()) {
        qDebug().noquote() << "Error decoding sale items: " + error.errorString();
        return lines;
    }
    for (const QJsonValue item : doc.array()) {
        // An element that is not an object becomes an empty one and still gives a line: "Товар",
        // quantity 1, amount 0.
        const QJsonObject o = item.toObject();
        const QJsonValue name = o.value(QStringLiteral("product_name"));
        const QJsonValue qty = o.value(QStringLiteral("quantity"));
        // A quantity stored as text is not a JSON number and counts as 1. The shown quantity uses
        // the same test, so it agrees with the amount: 3 at 250 gives 750.
        const double quantity = qty.isDouble() ? qty.toDouble() : 1.0;
        const double price = o.value(QStringLiteral("selling_price")).toDouble(0.0);
        lines << QVariantMap{{QStringLiteral("name"), name.isString() ? name.toString() : QStringLiteral("Товар")},
                             {QStringLiteral("quantity"), qty.isDouble() ? qty.toVariant().toString() : QStringLiteral("1")},
                             {QStringLiteral("amount"), fmtNum(quantity * price)}};
    }
    return lines;
}

std::optional<double> parseAmount(const QString& text) {
    // Admits no sign, exponent or inner space: "12,5" passes, while "-5", "1e3" and "1 000" do
    // not.
    static const QRegularExpression form(QStringLiteral("^\\s*\\d+([.,]\\d*)?\\s*$"));
    if (!form.match(text).hasMatch()) return std::nullopt;
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    // A long enough run of digits passes the pattern but overflows a double, and ends here.
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

QString avatarLetter(const QString& name) {
    if (name.isEmpty()) return QStringLiteral("?");
    // A character outside the basic plane takes two UTF-16 units, so both are taken rather than
    // half of an emoji.
    return name.left(name.at(0).isHighSurrogate() ? 2 : 1);
}

}  // namespace velkaro::clients
