/*
 * Turns journal entries into texts for the user and into the rows of a CSV export.
 * journalCsvRows() drives the export: exportKeeps() picks the entries, the label and date helpers
 * fill the cells, and CsvMoney converts the total before fixedTwo() prints it. The two number
 * forms serve different ends: plainNumber() is what the search text is matched against, fixedTwo()
 * what the amount column shows. Both build on QString::number, so the decimal point does not
 * follow the user's locale.
 */
#include "screens/common/journal_format.h"

#include "data/transfer_repository.h"
#include "models/transfer.h"

#include <QLocale>

#include <cmath>

namespace velkaro::reports {

QString _statusLabel(const QString& status) {
    if (status == QLatin1String("completed")) return QStringLiteral("Завершёна");
    if (status == QLatin1String("draft")) return QStringLiteral("Черновик");
    if (status == QLatin1String("pending")) return QStringLiteral("В ожидании");
    if (status == QLatin1String("in_progress")) return QStringLiteral("В процессе");
    if (status == QLatin1String("sent")) return QStringLiteral("Отправлено");
    if (status == QLatin1String("received")) return QStringLiteral("Получено");
    // The expense title's word and the transfers' own label, so a status never reaches the user as a key.
    if (status == QLatin1String("deleted")) return QStringLiteral("Удалён");
    if (status == QLatin1String("cancelled")) return QStringLiteral("Отменено");
    // Stays empty so that the caller can choose its own mark; journalCsvRows() writes "-".
    if (status.isEmpty()) return status;
    return QStringLiteral("Другой статус");
}

QString operationStatusLabel(const QString& type, const QString& status) {
    if (type == QLatin1String("transfer")) {
        // An unknown text also yields some TransferStatus, so the value is turned back into its
        // name and compared. Only an exact match gets the transfer label; the rest fall through to
        // _statusLabel().
        const TransferStatus known = transferStatusFromName(status);
        if (transferStatusName(known) == status) return TransferRepository::statusLabel(known);
    }
    return _statusLabel(status);
}

QString entryStatusLabel(const JournalEntry& entry) {
    return operationStatusLabel(entry.type, entry.status);
}

QString reasonLabel(const std::optional<QString>& reason) {
    if (!reason) return QString();
    if (*reason == QLatin1String("damage")) return QStringLiteral("Брак");
    if (*reason == QLatin1String("expired")) return QStringLiteral("Срок");
    if (*reason == QLatin1String("spoilage")) return QStringLiteral("Порча");
    if (*reason == QLatin1String("loss")) return QStringLiteral("Утеря");
    if (*reason == QLatin1String("other")) return QStringLiteral("Прочее");
    // An unlisted reason is shown as stored, unlike an unlisted status, which gets a general
    // label.
    return *reason;
}

QString paymentMethodLabel(const QString& method) {
    if (method == QLatin1String("cash")) return QStringLiteral("Наличные");
    if (method == QLatin1String("card")) return QStringLiteral("Карта");
    if (method == QLatin1String("transfer")) return QStringLiteral("Перевод");
    return method;
}

QString _formatDateTimeFull(const QDateTime& value) {
    // Pads with a zero to two digits: 7 becomes "07".
    const auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    const QDate d = value.date();
    const QTime t = value.time();
    return two(d.day()) + QLatin1Char('.') + two(d.month()) + QLatin1Char('.') + QString::number(d.year()) +
           QLatin1Char(' ') + two(t.hour()) + QLatin1Char(':') + two(t.minute());
}

namespace {

QString nonFinite(double value) {
    if (std::isnan(value)) return QStringLiteral("NaN");
    return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
}

// The shortest text that reads back as the same number, in exponent form from 10^21 on.
QString shortest(double value) {
    // Fixed form would print such values as a long run of digits; 10^21 comes out as "1e+21"
    // instead.
    const bool huge = std::abs(value) >= 1e21;
    return QString::number(value, huge ? 'g' : 'f', QLocale::FloatingPointShortest);
}

}  // namespace

QString plainNumber(double value) {
    if (!std::isfinite(value)) return nonFinite(value);
    QString text = shortest(value);
    // Whole numbers get their decimal here: "1500" becomes "1500.0", while "12.5" stays. Exponent
    // text is left alone, since "1e+21.0" would not be a number.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QStringLiteral(".0");
    return text;
}

QString fixedTwo(double value) {
    if (!std::isfinite(value)) return nonFinite(value);
    if (std::abs(value) >= 1e21) return shortest(value);
    QString text = QString::number(value, 'f', 2);
    // A small negative amount such as -0.004 rounds to "-0.00"; the sign is dropped so that it
    // reads as plain zero.
    if (text == QLatin1String("-0.00")) text = QStringLiteral("0.00");
    return text;
}

bool exportKeeps(const JournalEntry& entry, const JournalFilter& filter) {
    if (filter.type != QLatin1String("all") && filter.type != entry.type) return false;
    if (filter.employeeId && entry.employeeId != filter.employeeId) return false;
    // Case is ignored, but spaces count, as the text is not trimmed. The total is matched in som
    // as plainNumber() writes it: for 1500, "500.0" matches and "1500.00" does not, whatever
    // currency is exported.
    const QString search = filter.search.toLower();
    if (search.isEmpty()) return true;
    return entry.title.toLower().contains(search) || entry.employeeName.toLower().contains(search) ||
           plainNumber(entry.total).contains(search);
}

CsvMoney CsvMoney::of(AppCurrency currency, const std::optional<ExchangeRates>& rates) {
    CsvMoney money;
    // Currency and rates are set together or not at all. The symbol is then read from the result,
    // not from the argument, so the column header and amount() agree: another currency without
    // rates comes out as som with the som symbol.
    if (currency != AppCurrency::kgs && rates) {
        money.currency = currency;
        money.rates = rates;
    }
    money.symbol = currencySymbol(money.currency);
    return money;
}

double CsvMoney::amount(double som) const {
    if (currency == AppCurrency::kgs || !rates) return som;
    return convertFromKGS(som, currency, *rates);
}

QList<QStringList> journalCsvRows(const QList<JournalEntry>& entries, const JournalFilter& filter,
                                  const CsvMoney& money) {
    QList<QStringList> rows;
    for (const JournalEntry& e : entries) {
        if (!exportKeeps(e, filter)) continue;
        const QString status = entryStatusLabel(e);
        // The cell order must match the header below; the sixth cell stays empty under "Детали".
        rows.append({_formatDateTimeFull(e.dateTime), e.title, status.isEmpty() ? QStringLiteral("-") : status,
                     e.employeeName.isEmpty() ? QStringLiteral("-") : e.employeeName, fixedTwo(money.amount(e.total)),
                     QString()});
    }
    // The header goes in last, so an empty list at this point still means that no entry was kept.
    if (rows.isEmpty()) return rows;
    rows.prepend({QStringLiteral("Дата"), QStringLiteral("Тип Операции"), QStringLiteral("Статус"),
                  QStringLiteral("Сотрудник"), QStringLiteral("Сумма (%1)").arg(money.symbol), QStringLiteral("Детали")});
    return rows;
}

QString journalCsvFileName(const QDate& date) {
    return QStringLiteral("Отчет_Операции_%1_%2_%3.csv").arg(date.day()).arg(date.month()).arg(date.year());
}

}  // namespace velkaro::reports
