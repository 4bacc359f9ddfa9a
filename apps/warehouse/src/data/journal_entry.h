#pragma once

// One operation of the journal: a sale, goods receipt, transfer, completed audit, write-off or employee
// expense of the period, as the journal list, the dashboard's operations card, the operation detail and
// the CSV export read it. Amounts are in som.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace velkaro {

struct JournalEntry {
    QString id;
    QString type;  // "sale", "income", "transfer", "audit", "write_off" or "expense"
    QString title;
    double total = 0;  // 0 where the type has none
    QString employeeName;
    int itemsCount = 0;
    qint64 totalQty = 0;
    std::optional<QString> notes;
    QDateTime dateTime;  // created_at as local time (an offset converted)
    QString status;

    // sale
    double discountAmount = 0;
    QString paymentMethod;
    std::optional<QString> clientName;
    std::optional<double> receivedAmount;
    // sale, income, expense
    std::optional<QString> employeeId;
    // income
    QString supplier;
    // transfer
    QString otherWarehouse;
    QString direction;  // "outgoing" or "incoming"
    QString pricingMode;
    // audit
    int matchCount = 0;
    int surplusCount = 0;
    int shortageCount = 0;
    // expense
    std::optional<QString> createdBy;
    std::optional<QString> deletedBy;
    std::optional<QDateTime> deletedAt;

    // The keys every entry has and those of its type; none as an invalid value.
    QVariantMap toMap() const;
    friend bool operator==(const JournalEntry&, const JournalEntry&) = default;
};

// The newest entries of a period and how many the period holds in all.
struct JournalPage {
    QList<JournalEntry> entries;
    int total = 0;

    friend bool operator==(const JournalPage&, const JournalPage&) = default;
};

// The journal's order: newest first; equal times by kind, then by id, so that any read of the same
// rows gives the same order.
bool journalBefore(const JournalEntry& a, const JournalEntry& b);
// The place of a kind in that order (sale 0 ... expense 5).
int journalTypeRank(const QString& type);

// "full" → "Полная", "category" → "По категории", "selective" → "Выборочная", else unchanged.
QString auditTypeLabel(const QString& type);
// "cost" → "себест.", "selling" → "продажа", anything else → "простое".
QString transferPricingLabel(const QString& mode);

}  // namespace velkaro
