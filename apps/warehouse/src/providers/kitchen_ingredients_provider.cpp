/*
 * Streams the selected warehouse's products of type "ingredient", turning each database row into a
 * Product. The warehouse id is watched, so choosing another one runs the callback again with a new
 * query.
 */
#include "providers/kitchen_ingredients_provider.h"

#include "data/power_sync_db.h"
#include "providers/auth_provider.h"

namespace velkaro {

const vx::StreamProvider<QList<Product>> kitchenIngredientsProvider{
    "kitchenIngredientsProvider", [](vx::Ref& ref, vx::StreamSink<QList<Product>> sink) {
        const std::optional<QString> warehouseId = ref.watch(selectedWarehouseIdProvider);
        // Ends before a query starts, with neither a value nor an error.
        if (!warehouseId) return;
        watchQueryInto(ref, std::move(sink),
                       QStringLiteral("SELECT * FROM products WHERE warehouse_id = ? AND product_type = ? ORDER BY name"),
                       {*warehouseId, QStringLiteral("ingredient")}, [](const Rows& rows) {
                           return recordsFrom<Product>(rows, [](const Row& row) { return Product::fromJson(row); });
                       });
    }};

}  // namespace velkaro
