/*
 * Turns a journal entry into a key-value map, puts entries in order and words their labels. The
 * ordering falls back step by step, from the time to the rank of the kind and then to the id, so
 * it does not depend on how the rows arrived. The owner's name is worked out twice, as SQL text
 * for queries and in C++ for a value already read; the two have to change together, or the same
 * owner would be shown differently.
 */
#include "data/journal_entry.h"

namespace velkaro {

namespace {

// The key is still put in the map when there is no value, so a reader can tell none from an empty
// string.
QVariant optional(const std::optional<QString>& v) {
    return v ? QVariant(*v) : QVariant();
}

}  // namespace

QVariantMap JournalEntry::toMap() const {
    QVariantMap m{{QStringLiteral("id"), id},
                  {QStringLiteral("type"), type},
                  {QStringLiteral("title"), title},
                  {QStringLiteral("total"), total},
                  {QStringLiteral("employeeName"), employeeName},
                  {QStringLiteral("itemsCount"), itemsCount},
                  {QStringLiteral("totalQty"), totalQty},
                  {QStringLiteral("notes"), optional(notes)},
                  {QStringLiteral("dateTime"), dateTime},
                  {QStringLiteral("status"), status}};
    if (type == QLatin1String("sale")) {
        m.insert(QStringLiteral("discountAmount"), discountAmount);
        m.insert(QStringLiteral("paymentMethod"), paymentMethod);
        m.insert(QStringLiteral("clientName"), optional(clientName));
        m.insert(QStringLiteral("receivedAmount"), receivedAmount ? QVariant(*receivedAmount) : QVariant());
    }
    // A write-off matches none of these branches and carries the common keys alone; transfers and
    // audits get their own keys but no employeeId.
    if (type == QLatin1String("sale") || type == QLatin1String("income") || type == QLatin1String("expense"))
        m.insert(QStringLiteral("employeeId"), optional(employeeId));
    if (type == QLatin1String("income")) m.insert(QStringLiteral("supplier"), supplier);
    if (type == QLatin1String("transfer")) {
        m.insert(QStringLiteral("otherWarehouse"), otherWarehouse);
        m.insert(QStringLiteral("direction"), direction);
        m.insert(QStringLiteral("pricingMode"), pricingMode);
    }
    if (type == QLatin1String("audit")) {
        m.insert(QStringLiteral("matchCount"), matchCount);
        m.insert(QStringLiteral("surplusCount"), surplusCount);
        m.insert(QStringLiteral("shortageCount"), shortageCount);
    }
    if (type == QLatin1String("expense")) {
        m.insert(QStringLiteral("createdBy"), optional(createdBy));
        m.insert(QStringLiteral("deletedBy"), optional(deletedBy));
        m.insert(QStringLiteral("deletedAt"), deletedAt ? QVariant(*deletedAt) : QVariant());
    }
    return m;
}

int journalTypeRank(const QString& type) {
    static const QStringList order{QStringLiteral("sale"),  QStringLiteral("income"),    QStringLiteral("transfer"),
                                   QStringLiteral("audit"), QStringLiteral("write_off"), QStringLiteral("expense")};
    const qsizetype i = order.indexOf(type);
    // A type outside the list ranks 6, one past expense, so such entries come after the known
    // kinds of the same time.
    return i < 0 ? int(order.size()) : int(i);
}

bool journalBefore(const JournalEntry& a, const JournalEntry& b) {
    if (a.dateTime != b.dateTime) return a.dateTime > b.dateTime;
    // Reached only for equal times: a sale (0) comes before an expense (5), and two sales are told
    // apart by id.
    const int ra = journalTypeRank(a.type), rb = journalTypeRank(b.type);
    if (ra != rb) return ra < rb;
    return a.id < b.id;
}

QString auditTypeLabel(const QString& type) {
    if (type == QLatin1String("full")) return QStringLiteral("Полная");
    if (type == QLatin1String("category")) return QStringLiteral("По категории");
    if (type == QLatin1String("selective")) return QStringLiteral("Выборочная");
    return type;
}

QString transferPricingLabel(const QString& mode) {
    if (mode == QLatin1String("cost")) return QStringLiteral("себест.");
    if (mode == QLatin1String("selling")) return QStringLiteral("продажа");
    return QStringLiteral("простое");
}

bool isOwnerEmployeeId(const std::optional<QString>& employeeId) {
    return !employeeId || employeeId->isEmpty() || employeeId->startsWith(QLatin1String("owner-"));
}

QString sqlIsOwner(const QString& idColumn, const QString& alias, bool noIdIsOwner) {
    // For "s.employee_id", "s" and true this gives (s.employee_id IS NULL OR s.employee_id = '' OR
    // s.employee_id LIKE 'owner-%' OR s.employee_id = s.company_id). With false the first two
    // tests are left out, and a NULL id makes the whole expression NULL, which a WHERE does not
    // accept as true.
    return QStringLiteral("(%1%2 LIKE 'owner-%' OR %2 = %3.company_id)")
        .arg(noIdIsOwner ? QStringLiteral("%1 IS NULL OR %1 = '' OR ").arg(idColumn) : QString(), idColumn,
             alias);
}

QString sqlOwnerName() {
    // NULLIF turns a blank name into NULL, so COALESCE falls back for a blank name and a missing
    // one alike.
    return QStringLiteral("COALESCE(NULLIF(TRIM(c.owner_name), ''), '%1')")
        .arg(QString::fromUtf16(kOwnerFallbackName));
}

QString ownerShownName(const std::optional<QString>& ownerName) {
    if (!ownerName || ownerName->trimmed().isEmpty()) return QString::fromUtf16(kOwnerFallbackName);
    return ownerName->trimmed();
}

}  // namespace velkaro
