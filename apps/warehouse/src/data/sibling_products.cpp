/*
 * Copies products between the warehouses of one group with their stock at zero: the siblings'
 * products into one warehouse, or one product into each sibling. Both ways find the active
 * siblings first, build all copies in memory and hand them to one shared write, whose count they
 * return. The reads run before that write's transaction, and what a target warehouse already holds
 * is not looked up.
 */
#include "data/sibling_products.h"

#include "data/product_rows.h"
#include "data/sync/sync_outbox.h"
#include "models/record_json.h"

#include <QSet>

namespace velkaro {

namespace {

// Figures of one warehouse's sales and local classification that a copy does not take over.
const QStringList kNotCopied{QStringLiteral("sold_last_30_days"), QStringLiteral("days_of_stock_left"),
                             QStringLiteral("last_sold_at"), QStringLiteral("product_type")};

// A warehouse whose is_active is NULL counts as active. The given warehouse is left out, so it is
// never both source and target. `db` is held by reference across the wait and must outlive the
// task.
QCoro::Task<QStringList> activeSiblings(PowerSyncDb& db, QString groupId, QString exceptWarehouseId) {
    const QVariantList params{groupId, exceptWarehouseId};
    const QString sql = QStringLiteral(
        "SELECT id FROM warehouses WHERE group_id = ? AND id != ? AND COALESCE(is_active, 1) = 1 ORDER BY "
        "id");
    const Rows rows = co_await db.getAll(sql, params);
    QStringList ids;
    for (const Row& row : rows) ids << row.value(QStringLiteral("id")).toString();
    co_return ids;
}

Row zeroStockCopy(const Row& source, const QString& id, const QString& warehouseId,
                  const QString& timestamp) {
    using json::variantOr;
    // The source's columns go in first and the copy's own values after them, since the source
    // brings its own id, warehouse, quantity and times. A product with 12 pieces at a cost of 4.5
    // becomes a copy with 0 pieces at 4.5.
    Row copy;
    for (const QString& column : productColumns())
        if (source.contains(column) && !kNotCopied.contains(column))
            copy.insert(column, source.value(column));
    copy.insert(QStringLiteral("id"), id);
    copy.insert(QStringLiteral("warehouse_id"), warehouseId);
    copy.insert(QStringLiteral("quantity"), 0);
    copy.insert(QStringLiteral("created_at"), timestamp);
    copy.insert(QStringLiteral("updated_at"), timestamp);
    // A column the source lacks reads as a null QVariant, so missing and NULL columns are handled
    // alike.
    const auto fallback = [&copy](const char* column, const QVariant& value) {
        const QString key = QLatin1String(column);
        copy.insert(key, variantOr(copy.value(key), value));
    };
    fallback("cost_price", 0.0);
    fallback("selling_price", 0.0);
    fallback("min_stock", 0);
    fallback("max_stock", 0);
    fallback("stock_zone", QStringLiteral("normal"));
    fallback("is_public", 1);
    return copy;
}

// The copies and their queue rows commit together.
QCoro::Task<int> writeCopies(PowerSyncDb& db, QList<Row> copies, SyncOutbox* outbox) {
    // With nothing to copy no transaction is opened and `outbox` is not used; otherwise it must
    // not be null.
    if (copies.isEmpty()) co_return 0;
    const std::function<void(Transaction&)> insertAll = [copies, outbox](Transaction& tx) {
        for (const Row& row : copies) {
            // One row takes two shapes: productInsert gives the local statement, backendProductRow
            // what is queued for the backend. Both carry the same id.
            const ProductInsert insert = productInsert(row);
            tx.execute(insert.sql, insert.params);
            outbox->enqueueIn(tx, QStringLiteral("products"), QStringLiteral("upsert"), backendProductRow(row));
        }
    };
    co_await db.writeTransaction(insertAll);
    co_return int(copies.size());
}

}  // namespace

QCoro::Task<int> copyGroupProductsInto(PowerSyncDb& db, SyncOutbox* outbox, IdGenerator newId,
                                       QString companyId, QString groupId, QString targetWarehouseId,
                                       QString timestamp) {
    const QStringList siblings = co_await activeSiblings(db, groupId, targetWarehouseId);
    // Without siblings there is nothing to copy, and the query below would get an empty IN list.
    if (siblings.isEmpty()) co_return 0;
    QStringList marks;
    QVariantList params;
    // Only marks enter the SQL text. Three siblings give "?,?,?" and three ids, and the company's
    // id must follow them as the fourth param.
    for (const QString& id : siblings) {
        marks << QStringLiteral("?");
        params << id;
    }
    params << companyId;
    // Oldest first within one barcode (or name): that one is copied.
    const QString sql = productSelectSql() + QStringLiteral(" WHERE warehouse_id IN (") +
                        marks.join(QLatin1Char(',')) +
                        QStringLiteral(
                            ") AND company_id = ? ORDER BY COALESCE(NULLIF(barcode, ''), name), "
                            "created_at, id");
    const Rows rows = co_await db.getAll(sql, params);
    QList<Row> copies;
    QSet<QString> seen;
    for (const Row& row : rows) {
        const QString barcode = row.value(QStringLiteral("barcode")).toString();
        // The prefix keeps a product without a barcode but named "123" apart from one whose
        // barcode is "123". A NULL barcode reads as empty text, so it falls back to the name just
        // as the ORDER BY does.
        const QString key = barcode.isEmpty()
                                ? QStringLiteral("n:") + row.value(QStringLiteral("name")).toString()
                                : QStringLiteral("b:") + barcode;
        // The first row of a key wins, which the ordering makes the oldest. The same barcode in
        // three siblings gives one copy, and so does a repeat within one warehouse.
        if (seen.contains(key)) continue;
        seen.insert(key);
        copies << zeroStockCopy(row, newId(), targetWarehouseId, timestamp);
    }
    const int copied = co_await writeCopies(db, copies, outbox);
    co_return copied;
}

QCoro::Task<int> copyProductIntoSiblings(PowerSyncDb& db, SyncOutbox* outbox, IdGenerator newId, Row product,
                                         QString timestamp) {
    const QString warehouseId = product.value(QStringLiteral("warehouse_id")).toString();
    // A product without a warehouse, an unknown warehouse and one outside any group all end with 0
    // and no write.
    if (warehouseId.isEmpty()) co_return 0;
    const QVariantList groupParams{warehouseId};
    const QString groupSql = QStringLiteral("SELECT group_id FROM warehouses WHERE id = ?");
    const std::optional<Row> group = co_await db.getOptional(groupSql, groupParams);
    const QString groupId = group ? group->value(QStringLiteral("group_id")).toString() : QString();
    if (groupId.isEmpty()) co_return 0;
    const QStringList siblings = co_await activeSiblings(db, groupId, warehouseId);
    QList<Row> copies;
    // Each sibling gets its own new id, while all copies share one timestamp; the given product
    // itself is not written.
    for (const QString& sibling : siblings) copies << zeroStockCopy(product, newId(), sibling, timestamp);
    const int copied = co_await writeCopies(db, copies, outbox);
    co_return copied;
}

}  // namespace velkaro
