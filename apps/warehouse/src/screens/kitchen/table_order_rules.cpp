/*
 * Small helpers that turn stored sale rows into what the table screens show. An order's age passes
 * through orderTime, wholeMinutes and ageText in turn: 90 seconds become 1 minute and then "1 мин
 * назад".
 */
#include "screens/kitchen/table_order_rules.h"

#include "common/money.h"
#include "data/power_sync_db.h"

namespace velkaro::kitchen {

const QStringList& tableLabels() {
    // Filled on the first call and kept, so the returned reference stays valid afterwards.
    static const QStringList labels = [] {
        QStringList out;
        for (int n = 1; n <= 6; ++n) out << QStringLiteral("Стол №%1").arg(n);
        return out;
    }();
    return labels;
}

QHash<QString, Row> ordersByLabel(const Rows& newestFirst) {
    QHash<QString, Row> byLabel;
    // A later (older) row replaces an earlier one under the same label: the oldest stays.
    for (const Row& row : newestFirst) {
        const QVariant label = row.value(QStringLiteral("client_name"));
        if (label.isNull() || label.toString().isEmpty()) continue;
        byLabel.insert(label.toString(), row);
    }
    return byLabel;
}

QString tengeText(double amount) {
    MoneyFormat format = MoneyFormat::symbolLast(QStringLiteral("₸"));
    format.groupSeparator = QChar();
    return formatMoney(amount, format);
}

QDateTime orderTime(const QVariant& createdAt) {
    const QString text = createdAt.toString();
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    // Text the first format does not accept gets a second try; if both fail, the result is invalid
    // and wholeMinutes answers 0 for it.
    if (!at.isValid()) at = QDateTime::fromString(text, Qt::ISODate);
    return at;
}

qint64 wholeMinutes(const QDateTime& from, const QDateTime& now) {
    if (!from.isValid()) return 0;
    // The division truncates toward zero, so 119999 ms is 1 minute. A start later than now gives
    // zero or less, which ageText words as under a minute.
    return from.msecsTo(now) / 60000;
}

QString ageText(qint64 minutes) {
    if (minutes >= 1) return QStringLiteral("%1 мин назад").arg(minutes);
    return QStringLiteral("менее минуты назад");
}

QCoro::Task<Rows> orderLines(PowerSyncDb* db, const QString& saleId) {
    return db->getAll(QStringLiteral("SELECT * FROM sale_items WHERE sale_id = ?"), QVariantList{saleId});
}

}  // namespace velkaro::kitchen
