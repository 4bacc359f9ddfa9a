#pragma once

// What the waiter terminal, its order sheet and the kitchen display share: the fixed table plan,
// which order a table shows, the amounts with the fixed tenge sign, and an order's age.

#include "data/sqlite_connection.h"

#include <qcorotask.h>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

namespace velkaro {
class PowerSyncDb;
}

namespace velkaro::kitchen {

// "Стол №1" … "Стол №6".
const QStringList& tableLabels();

// Each label's oldest active order, from rows delivered newest first; rows without a label are skipped.
QHash<QString, Row> ordersByLabel(const Rows& newestFirst);

// "1250 ₸": whole, without grouping, the sign fixed whatever the display currency.
QString tengeText(double amount);

// A created_at as stored: local text without offset is local time; a text with an offset keeps it.
QDateTime orderTime(const QVariant& createdAt);
// Whole minutes from `from` to `now` (the fraction dropped).
qint64 wholeMinutes(const QDateTime& from, const QDateTime& now);
// "12 мин назад", or "менее минуты назад" under a minute.
QString ageText(qint64 minutes);
// An order is late from its fifteenth whole minute.
inline bool isLate(qint64 minutes) {
    return minutes >= 15;
}

// The order's lines as stored, in the order the table returns them.
QCoro::Task<Rows> orderLines(PowerSyncDb* db, const QString& saleId);

}  // namespace velkaro::kitchen
