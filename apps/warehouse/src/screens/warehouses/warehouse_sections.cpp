/*
 * Arranges warehouses for display. One list is picked and sorted into buckets by group id, then
 * the buckets are drawn off in the order of the group list, with the remainder closing the result.
 * The empty-state check reads those blocks together with the group list. The functions keep no
 * state between calls.
 */
#include "screens/warehouses/warehouse_sections.h"

#include <QHash>
#include <QStringList>

namespace velkaro::warehouses {

QList<Warehouse> shownWarehouses(const vx::AsyncValue<QList<Warehouse>>& local,
                                 const QList<Warehouse>& session) {
    if (local.kind() == vx::AsyncValue<QList<Warehouse>>::Kind::Data && !local.value().isEmpty())
        return local.value();
    return session;
}

QList<GroupSection> buildSections(const QList<Warehouse>& warehouses, const QList<WarehouseGroup>& groups) {
    // Buckets by group id; the empty key holds the warehouses without a group.
    QHash<QString, QList<Warehouse>> buckets;
    // QHash gives no dependable iteration order, so the keys are also kept in order of first
    // appearance for the leftover pass below.
    QStringList order;
    for (const Warehouse& w : warehouses) {
        const QString key = w.groupId().value_or(QString());
        if (!buckets.contains(key)) order << key;
        buckets[key] << w;
    }
    QList<GroupSection> sections;
    for (const WarehouseGroup& g : groups) {
        // A group id that is empty text would otherwise take the ungrouped bucket.
        QList<Warehouse> bucket = g.id().isEmpty() ? QList<Warehouse>{} : buckets.take(g.id());
        sections << GroupSection{g.id(), g.name(), std::move(bucket)};
    }
    QList<Warehouse> rest = buckets.take(QString());
    for (const QString& key : order)
        if (!key.isEmpty() && buckets.contains(key)) rest << buckets.take(key);
    // Without groups an untitled block is added even when empty, so the result has at least one
    // block. With group A listed and warehouses in X, none and A, the blocks are A, then the
    // titled rest: none, X.
    const bool anyGroupBlock = !sections.isEmpty();
    if (!rest.isEmpty() || !anyGroupBlock)
        sections << GroupSection{std::nullopt,
                                 anyGroupBlock ? std::optional<QString>(kNoGroupTitle) : std::nullopt,
                                 std::move(rest)};
    return sections;
}

bool showsEmptyState(const QList<GroupSection>& sections, const QList<WarehouseGroup>& groups) {
    if (!groups.isEmpty()) return false;
    for (const GroupSection& s : sections)
        if (!s.warehouses.isEmpty()) return false;
    return true;
}

}  // namespace velkaro::warehouses
