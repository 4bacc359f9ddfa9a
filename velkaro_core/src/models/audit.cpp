/*
 * Turns rows and JSON objects into stock count values and back, and works out the figures of a
 * count from its lines. Reading fills a Data struct key by key and moves it into the finished
 * object; writing uses the same keys. Type and status pass through two tables that serve both
 * directions, so each name is spelled once. An audit is read without lines, so its counts and sums
 * stay at zero until copyWith has attached them.
 */
#include "audit.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

namespace velkaro {

namespace {

// The order matters: both lookups fall back to the first entry, so full has to stay in front. An
// enumerator missing from this table would be written out as "full".
constexpr std::array<std::pair<AuditType, const char*>, 3> kTypes{{
    {AuditType::full, "full"},
    {AuditType::category, "category"},
    {AuditType::selective, "selective"},
}};
// Draft stays first as the fallback. Names are matched exactly and case-sensitively: "inProgress"
// is found, while "in_progress" reads as draft and is then written back as "draft", so the
// original text is lost.
constexpr std::array<std::pair<AuditStatus, const char*>, 4> kStatuses{{
    {AuditStatus::draft, "draft"},
    {AuditStatus::inProgress, "inProgress"},
    {AuditStatus::completed, "completed"},
    {AuditStatus::cancelled, "cancelled"},
}};

// Scans the table from the front, which is enough for three or four entries. N is deduced from the
// table, so a longer table needs no change here.
template <class E, size_t N>
QString nameOf(const std::array<std::pair<E, const char*>, N>& table, E value) {
    for (const auto& [v, name] : table)
        if (v == value) return QString::fromLatin1(name);
    // Reached only by a value that has no entry, for instance an integer cast to the enum.
    return QString::fromLatin1(table.front().second);
}

// The reverse lookup of nameOf over the same table, so a listed value survives being written and
// read again.
template <class E, size_t N>
E valueOf(const std::array<std::pair<E, const char*>, N>& table, const QString& name) {
    for (const auto& [v, text] : table)
        if (name == QLatin1String(text)) return v;
    // An unknown name is not reported; the caller cannot tell it from the first entry's own name.
    return table.front().first;
}

}  // namespace

QString auditTypeName(AuditType type) {
    return nameOf(kTypes, type);
}
QString auditStatusName(AuditStatus status) {
    return nameOf(kStatuses, status);
}
AuditType auditTypeFromName(const QString& name) {
    return valueOf(kTypes, name);
}
AuditStatus auditStatusFromName(const QString& name) {
    return valueOf(kStatuses, name);
}

// Reads one line of a count. The three ids go through requireText; the other fields have a
// fallback or stay unset.
AuditItem AuditItem::fromJson(const QVariantMap& json) {
    using namespace json;
    // The parameter hides the namespace of the same name for ordinary expressions, but a using
    // directive looks up namespaces only, so the helpers can still be called unqualified.
    Data d;
    d.id = requireText(json, QStringLiteral("id"));
    d.auditId = requireText(json, QStringLiteral("audit_id"));
    d.productId = requireText(json, QStringLiteral("product_id"));
    d.productName = textOr(json, QStringLiteral("product_name"), QString());
    d.productSku = optText(json, QStringLiteral("product_sku"));
    d.productBarcode = optText(json, QStringLiteral("product_barcode"));
    d.productImageUrl = optText(json, QStringLiteral("product_image_url"));
    d.snapshotQuantity = strictIntOr(json, QStringLiteral("snapshot_quantity"), 0);
    d.movementsDuringAudit = strictIntOr(json, QStringLiteral("movements_during_audit"), 0);
    // Kept optional so that a line not counted yet stays apart from one counted as 0. difference()
    // takes both as 0, but toJson can still tell them apart.
    d.actualQuantity = optStrictInt(json, QStringLiteral("actual_quantity"));
    d.costPrice = realOr(json, QStringLiteral("cost_price"), 0.0);
    d.isChecked = flag(json, QStringLiteral("is_checked"));
    d.comment = optText(json, QStringLiteral("comment"));
    d.photos = photoList(json, QStringLiteral("photos"));
    return AuditItem(std::move(d));
}

QJsonObject AuditItem::toJson() const {
    using json::value;
    // All 14 keys are written for every line, the optional ones through value(). The difference
    // and its value are left out because they follow from the stored numbers.
    return {{QStringLiteral("id"), d.id},
            {QStringLiteral("audit_id"), d.auditId},
            {QStringLiteral("product_id"), d.productId},
            {QStringLiteral("product_name"), d.productName},
            {QStringLiteral("product_sku"), value(d.productSku)},
            {QStringLiteral("product_barcode"), value(d.productBarcode)},
            {QStringLiteral("product_image_url"), value(d.productImageUrl)},
            {QStringLiteral("snapshot_quantity"), d.snapshotQuantity},
            {QStringLiteral("movements_during_audit"), d.movementsDuringAudit},
            {QStringLiteral("actual_quantity"), value(d.actualQuantity)},
            {QStringLiteral("cost_price"), d.costPrice},
            {QStringLiteral("is_checked"), d.isChecked ? 1 : 0},
            {QStringLiteral("comment"), value(d.comment)},
            {QStringLiteral("photos"), d.photos.join(QLatin1Char(','))}};
}

// The amount has no sign, so ask isShortage or isSurplus for the direction. It ignores isChecked
// too: a line not yet counted, with a snapshot of 10 and no movements, is worth 10 times its cost
// price here.
double AuditItem::discrepancyValue() const {
    // With a snapshot of 10, movements of -2 and 5 counted, the difference is 5 - 10 + 2 = -3; at
    // a cost price of 4.5 the value is 13.5.
    return std::abs(difference()) * d.costPrice;
}

Audit Audit::fromJson(const QVariantMap& json) {
    using namespace json;
    Data d;
    d.id = requireText(json, QStringLiteral("id"));
    d.companyId = requireText(json, QStringLiteral("company_id"));
    d.warehouseId = requireText(json, QStringLiteral("warehouse_id"));
    d.warehouseName = optText(json, QStringLiteral("warehouse_name"));
    d.employeeId = optText(json, QStringLiteral("employee_id"));
    d.employeeName = optText(json, QStringLiteral("employee_name"));
    // Type and status never fail to read: text that is not in the tables gives full and draft.
    d.type = auditTypeFromName(textOrEmpty(json, QStringLiteral("type")));
    d.status = auditStatusFromName(textOrEmpty(json, QStringLiteral("status")));
    d.categoryId = optText(json, QStringLiteral("category_id"));
    d.categoryName = optText(json, QStringLiteral("category_name"));
    d.notes = optText(json, QStringLiteral("notes"));
    d.startedAt = dateTimeOrNow(json, QStringLiteral("started_at"));
    // Unlike the other three times this one stays optional, so a count that is still open has no
    // end time.
    d.completedAt = optDateTime(json, QStringLiteral("completed_at"));
    d.createdAt = dateTimeOrNow(json, QStringLiteral("created_at"));
    d.updatedAt = dateTimeOrNow(json, QStringLiteral("updated_at"));
    return Audit(std::move(d));
}

QJsonObject Audit::toJson() const {
    using json::value;
    // The names are written, not the enum numbers, so reordering the enumerators does not change
    // stored data.
    return {{QStringLiteral("id"), d.id},
            {QStringLiteral("company_id"), d.companyId},
            {QStringLiteral("warehouse_id"), d.warehouseId},
            {QStringLiteral("warehouse_name"), value(d.warehouseName)},
            {QStringLiteral("employee_id"), value(d.employeeId)},
            {QStringLiteral("employee_name"), value(d.employeeName)},
            {QStringLiteral("type"), auditTypeName(d.type)},
            {QStringLiteral("status"), auditStatusName(d.status)},
            {QStringLiteral("category_id"), value(d.categoryId)},
            {QStringLiteral("category_name"), value(d.categoryName)},
            {QStringLiteral("notes"), value(d.notes)},
            {QStringLiteral("started_at"), value(d.startedAt)},
            {QStringLiteral("completed_at"), value(d.completedAt)},
            {QStringLiteral("created_at"), value(d.createdAt)},
            {QStringLiteral("updated_at"), value(d.updatedAt)}};
}

// Returns a new audit with every other field as it was, status and updatedAt included; this one is
// left alone.
Audit Audit::copyWith(QList<AuditItem> items) const {
    Data next = d;
    // The given list replaces the old lines as a whole; nothing is merged. Taking it by value lets
    // a caller move it in without a copy.
    next.items = std::move(items);
    return Audit(std::move(next));
}

// Walks the lines on every call, as the other counts do; nothing is cached that could go stale.
int Audit::checkedItems() const {
    return int(
        std::count_if(d.items.begin(), d.items.end(), [](const AuditItem& i) { return i.isChecked(); }));
}
// Shortages, surpluses and matches add up to checkedItems(), because each of the three tests
// requires a checked line and together they cover every sign of the difference.
int Audit::shortageCount() const {
    return int(
        std::count_if(d.items.begin(), d.items.end(), [](const AuditItem& i) { return i.isShortage(); }));
}
int Audit::surplusCount() const {
    return int(
        std::count_if(d.items.begin(), d.items.end(), [](const AuditItem& i) { return i.isSurplus(); }));
}
int Audit::matchCount() const {
    return int(std::count_if(d.items.begin(), d.items.end(), [](const AuditItem& i) { return i.isMatch(); }));
}

double Audit::totalShortageValue() const {
    double total = 0.0;
    // The isShortage test is needed because discrepancyValue is positive for surpluses and for
    // unchecked lines as well.
    for (const auto& item : d.items)
        if (item.isShortage()) total += item.discrepancyValue();
    return total;
}

double Audit::progress() const {
    // The empty test avoids 0.0 / 0.0, which would give NaN. The casts keep the fraction: 3
    // checked of 4 gives 0.75, where integer division would give 0.
    return d.items.isEmpty() ? 0.0 : double(checkedItems()) / double(d.items.size());
}

}  // namespace velkaro
