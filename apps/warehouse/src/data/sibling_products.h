#pragma once

// The warehouses of one group carry the same catalogue, each with its own stock. These copy products
// between a group's active warehouses (a warehouse without is_active counts as active, as the backend
// does not send it). A copy has a new id, quantity 0 and the given time; it keeps every other catalogue
// column of its source (stock zone included), with 0 for a none price or stock limit, "normal" for a
// none zone and 1 for a none storefront flag, and takes over none of the source's sales figures. The
// copies are written locally and queued in the write queue in one transaction, so a failure leaves no
// warehouse half filled and every copy reaches the backend after the rows it belongs to. Both throw a
// failed local read or write.

#include "data/power_sync_db.h"

#include <qcorotask.h>
#include <QString>

#include <functional>

namespace velkaro {

class SyncOutbox;

using IdGenerator = std::function<QString()>;

// Copies of the group's products into a warehouse that joins it: one per barcode, or per name where
// the barcode is empty or none, the earliest created (ties by id). The target's own products are not
// consulted, so copies stand beside them. Returns how many were copied. `outbox` may be null (kept local).
QCoro::Task<int> copyGroupProductsInto(PowerSyncDb& db, SyncOutbox* outbox, IdGenerator newId,
                                       QString companyId, QString groupId, QString targetWarehouseId,
                                       QString timestamp);

// Copies of one new product (its local row) into every other active warehouse of its warehouse's
// group. Returns how many warehouses received one. The copies go through `outbox` (may be null).
QCoro::Task<int> copyProductIntoSiblings(PowerSyncDb& db, SyncOutbox* outbox, IdGenerator newId, Row product,
                                         QString timestamp);

}  // namespace velkaro
