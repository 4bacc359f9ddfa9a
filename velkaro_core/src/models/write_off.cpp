/*
 * Maps each write-off reason to its stored name, its label and its icon through one table. The
 * lookups by reason share a helper that finds the row, while the lookup by name scans the same
 * table the other way.
 */
#include "write_off.h"

#include <array>

namespace velkaro {

namespace {

struct ReasonText {
    WriteOffReason reason;
    const char* name;
    const char* label;  // UTF-8
    const char* icon;
};

// The row order is the order allWriteOffReasons() returns. The names are stored data, so changing
// one would leave existing records unmatched in writeOffReasonFromName().
constexpr std::array<ReasonText, 5> kReasons{{
    {WriteOffReason::damage, "damage", "Брак", "broken_image"},
    {WriteOffReason::expired, "expired", "Истечение срока", "event_busy"},
    {WriteOffReason::spoilage, "spoilage", "Порча", "spoilage"},
    {WriteOffReason::loss, "loss", "Утеря", "search_off"},
    {WriteOffReason::other, "other", "Прочее", "more_horiz"},
}};

const ReasonText& entry(WriteOffReason reason) {
    for (const ReasonText& r : kReasons)
        if (r.reason == reason) return r;
    // A value without a row is treated as the last one, so "other" has to stay at the end.
    return kReasons.back();
}

}  // namespace

const QList<WriteOffReason>& allWriteOffReasons() {
    // Built from the table on the first call and then shared, which keeps the returned reference
    // valid.
    static const QList<WriteOffReason> all = [] {
        QList<WriteOffReason> list;
        for (const ReasonText& r : kReasons) list.append(r.reason);
        return list;
    }();
    return all;
}

QString writeOffReasonName(WriteOffReason reason) {
    return QString::fromLatin1(entry(reason).name);
}

std::optional<WriteOffReason> writeOffReasonFromName(const QString& name) {
    // The comparison is case-sensitive: "loss" is found, "Loss" gives nullopt.
    for (const ReasonText& r : kReasons)
        if (name == QLatin1String(r.name)) return r.reason;
    return std::nullopt;
}

QString writeOffReasonLabel(WriteOffReason reason) {
    return QString::fromUtf8(entry(reason).label);
}

QString writeOffReasonIcon(WriteOffReason reason) {
    return QString::fromLatin1(entry(reason).icon);
}

}  // namespace velkaro
