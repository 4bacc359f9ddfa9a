#pragma once

// How the warehouse selection screen arranges warehouses: which list is shown, and the blocks by
// group with their headings.

#include "models/warehouse.h"
#include "models/warehouse_group.h"
#include "state/async_value.h"

#include <QList>
#include <QString>

#include <optional>

namespace velkaro::warehouses {

inline const QString kNoGroupTitle = QStringLiteral("Без группы");

struct GroupSection {
    std::optional<QString> groupId;  // none for the block outside the listed groups
    std::optional<QString> title;    // none: the block has no heading
    QList<Warehouse> warehouses;
};

// The local list when it has delivered warehouses; else (loading, failed, empty) the session's list.
QList<Warehouse> shownWarehouses(const vx::AsyncValue<QList<Warehouse>>& local,
                                 const QList<Warehouse>& session);

// One block per group (in the groups' order), then one block for the rest: the warehouses without a
// group first, then those whose group is not listed, in the order their group ids first appear.
QList<GroupSection> buildSections(const QList<Warehouse>& warehouses, const QList<WarehouseGroup>& groups);

// No warehouse in any block and no group at all.
bool showsEmptyState(const QList<GroupSection>& sections, const QList<WarehouseGroup>& groups);

}  // namespace velkaro::warehouses
