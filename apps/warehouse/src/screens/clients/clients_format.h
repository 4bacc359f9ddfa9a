#pragma once

// The texts and figures of the client profile: som amounts, purchase dates, the debt card's sums and
// the owing marks of the history; and reading a typed repayment amount.

#include "models/client.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace velkaro::clients {

// "#,###.##" of ru_RU (no-break space between thousands, decimal comma, at most two decimals,
// trailing zeros dropped), a blank and "KGS": 1234.5 gives "1 234,5 KGS".
QString fmtNum(double value);
// "dd.MM.yyyy HH:mm" of the stored time as written; empty when missing or unreadable.
QString fmtDate(const QVariant& createdAt);
// "Наличные", "Карта", anything else as stored; none counts as cash.
QString fmtPaymentMethod(const QVariant& method);

// The debt card: the unpaid parts of all purchases with received_amount < total_amount (missing
// values read 0), what was paid back of them (floored at 0), and the first five unpaid purchases.
struct DebtFigures {
    double accumulated = 0.0;
    double paid = 0.0;
    QList<QVariantMap> shown;  // {date, amount} texts, newest first
    int more = 0;              // unpaid purchases beyond the five shown
};
DebtFigures debtFigures(double debt, const QList<QVariantMap>& sales);

// Average check: total / purchases, 0 below one purchase.
double averageCheck(const Client& client);
// The history tab's owing mark: only when received_amount is present and below total_amount.
bool historyOwes(const QVariantMap& sale);
// The lines of a purchase's `items` JSON text ({name, quantity, amount}); none when unreadable.
QVariantList saleLines(const QVariantMap& sale);

// A typed amount: a comma or a point as decimal separator; none when not a number.
std::optional<double> parseAmount(const QString& text);

// The first character of the name for the avatar; "?" for an empty name.
QString avatarLetter(const QString& name);

}  // namespace velkaro::clients
