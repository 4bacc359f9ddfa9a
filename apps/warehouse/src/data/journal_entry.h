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

// Who did an operation, read the same in the journal, the operation detail, the CSV and the receipts:
// the owner by the company's owner name ("Владелец" while the company row has none), an employee by
// his name ("Сотрудник" once he is gone from the local employees). The owner is recorded without an
// employee id (sales), with his session's id "owner-<company>" (goods receipts, transfers, write-offs)
// or with the company's id (audits).
inline constexpr char16_t kOwnerFallbackName[] = u"Владелец";
inline constexpr char16_t kLostEmployeeName[] = u"Сотрудник";
bool isOwnerEmployeeId(const std::optional<QString>& employeeId);
// SQL: whether `idColumn` names the owner of the row `alias` (of a table with company_id). Only where
// the owner is stored without an id (sales and their write-offs, receipts) does no id mean him.
QString sqlIsOwner(const QString& idColumn, const QString& alias, bool noIdIsOwner);
// SQL: the owner's shown name, from the companies row joined as "c".
QString sqlOwnerName();
// The owner's shown name from the company's owner_name (none or blank: "Владелец").
QString ownerShownName(const std::optional<QString>& ownerName);

// "full" → "Полная", "category" → "По категории", "selective" → "Выборочная", else unchanged.
QString auditTypeLabel(const QString& type);
// "cost" → "себест.", "selling" → "продажа", anything else → "простое".
QString transferPricingLabel(const QString& mode);

}  // namespace velkaro
