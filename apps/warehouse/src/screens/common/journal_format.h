#pragma once

// The journal's texts and its CSV: status, reason and payment labels, the full date, the export's
// filter, its rows and its file name.

#include "data/journal_entry.h"
#include "providers/currency_provider.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velkaro::reports {

// "completed" → "Завершёна", "draft" → "Черновик", "pending" → "В ожидании", "in_progress" → "В процессе",
// "sent" → "Отправлено", "received" → "Получено", "deleted" → "Удалён", "cancelled" → "Отменено"; any other
// stored status "Другой статус" (never the raw key), an empty one empty.
QString _statusLabel(const QString& status);
// The label of an operation's status: a transfer's as the stock movements show it ("Ожидает", "В пути",
// "Принято", "Частично", "Отклонено", "Отменено"), a status they do not know and every other kind's by
// _statusLabel.
QString operationStatusLabel(const QString& type, const QString& status);
QString entryStatusLabel(const JournalEntry& entry);

// A write-off line's reason: "damage" → "Брак", "expired" → "Срок", "spoilage" → "Порча", "loss" → "Утеря",
// "other" → "Прочее", any other value unchanged, none → empty text.
QString reasonLabel(const std::optional<QString>& reason);
// "cash" → "Наличные", "card" → "Карта", "transfer" → "Перевод", any other value unchanged.
QString paymentMethodLabel(const QString& method);

// 05.03.2026 09:07: the fields as parsed, the year unpadded.
QString _formatDateTimeFull(const QDateTime& value);

// A number's default text: a point and at least one decimal, no grouping (1500 → "1500.0").
QString plainNumber(double value);
// Exactly two decimals and a point (1500 → "1500.00"); "NaN" for no number, the plain text from 10^21 on.
QString fixedTwo(double value);

// What the export keeps: the type chip ("all" or a type), the chosen employee, the search text.
struct JournalFilter {
    QString type = QStringLiteral("all");
    std::optional<QString> employeeId;
    QString search;
};
// Type, employee (entries without one never match a chosen employee) and search text in the title,
// the employee's name or the plain number of the total.
bool exportKeeps(const JournalEntry& entry, const JournalFilter& filter);

// The amount column's currency: the display currency with its rate, or som when that currency has no
// rate (never som figures under another currency's symbol).
struct CsvMoney {
    QString symbol;
    AppCurrency currency = AppCurrency::kgs;
    std::optional<ExchangeRates> rates;

    static CsvMoney of(AppCurrency currency, const std::optional<ExchangeRates>& rates);
    // The som amount in this currency, converted as the price formatter converts it.
    double amount(double som) const;
};

// The header and one row per kept entry, in the journal's order: date, title, status label, employee,
// amount, an empty details cell. Empty when the filter keeps nothing.
QList<QStringList> journalCsvRows(const QList<JournalEntry>& entries, const JournalFilter& filter,
                                  const CsvMoney& money);
// "Отчет_Операции_<d>_<m>_<yyyy>.csv", day and month without leading zeros.
QString journalCsvFileName(const QDate& date);

}  // namespace velkaro::reports
