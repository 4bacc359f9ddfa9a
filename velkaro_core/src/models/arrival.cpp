/*
 * Builds the JSON of a goods receipt and its lines, makes changed copies of them and sums a
 * receipt's cost. A receipt's JSON nests the JSON of each line under "items", in list order. The
 * copying methods start from the whole current data and overwrite just the given fields, so the
 * source object stays as it was.
 */
#include "arrival.h"

#include <QJsonArray>

namespace velkaro {

QString arrivalStatusName(ArrivalStatus status) {
    // Any value other than completed is written as "draft", so a status added to the enum needs
    // its own branch here.
    return status == ArrivalStatus::completed ? QStringLiteral("completed") : QStringLiteral("draft");
}

QJsonObject ArrivalItem::toJson() const {
    using json::value;
    return {{QStringLiteral("id"), d.id},
            {QStringLiteral("arrival_id"), d.arrivalId},
            {QStringLiteral("product_id"), d.productId},
            {QStringLiteral("product_name"), d.productName},
            {QStringLiteral("product_sku"), value(d.productSku)},
            {QStringLiteral("product_barcode"), value(d.productBarcode)},
            {QStringLiteral("quantity"), d.quantity},
            {QStringLiteral("cost_price"), d.costPrice},
            {QStringLiteral("selling_price"), d.sellingPrice}};
}

// Ids, name, SKU and barcode have no entry in Changes and so carry over. A receipt holding the old
// line is not touched: the new line has to be put into its items.
ArrivalItem ArrivalItem::copyWith(Changes c) const {
    Data next = d;
    if (c.quantity) next.quantity = *c.quantity;
    if (c.costPrice) next.costPrice = *c.costPrice;
    if (c.sellingPrice) next.sellingPrice = *c.sellingPrice;
    return ArrivalItem(std::move(next));
}

QJsonObject Arrival::toJson() const {
    using json::value;
    QJsonArray items;
    for (const auto& item : d.items) items.append(item.toJson());
    QJsonObject o{{QStringLiteral("id"), d.id}, {QStringLiteral("company_id"), d.companyId}};
    // With no employee the key itself is absent, unlike the optional fields below, whose keys are
    // always inserted.
    if (d.employeeId) o.insert(QStringLiteral("employee_id"), *d.employeeId);
    o.insert(QStringLiteral("invoice_number"), value(d.invoiceNumber));
    o.insert(QStringLiteral("date"), value(d.date));
    o.insert(QStringLiteral("supplier_id"), value(d.supplierId));
    o.insert(QStringLiteral("supplier_name"), value(d.supplierName));
    o.insert(QStringLiteral("warehouse_id"), d.warehouseId);
    o.insert(QStringLiteral("total_amount"), d.totalAmount);
    o.insert(QStringLiteral("status"), arrivalStatusName(d.status));
    o.insert(QStringLiteral("notes"), value(d.notes));
    o.insert(QStringLiteral("items"), items);
    o.insert(QStringLiteral("created_at"), value(d.createdAt));
    o.insert(QStringLiteral("updated_at"), value(d.updatedAt));
    return o;
}

// The total is not recomputed when items change, nor is updatedAt moved forward; a caller that
// replaces the lines passes both as well.
Arrival Arrival::copyWith(Changes c) const {
    Data next = d;
    if (c.id) next.id = std::move(*c.id);
    if (c.items) next.items = std::move(*c.items);
    if (c.status) next.status = *c.status;
    if (c.totalAmount) next.totalAmount = *c.totalAmount;
    if (c.updatedAt) next.updatedAt = std::move(*c.updatedAt);
    // The optional is moved whole, since the target is optional too. An empty string counts as
    // given and replaces the old notes.
    if (c.notes) next.notes = std::move(c.notes);
    return Arrival(std::move(next));
}

// Uses the cost price, not the selling price, and leaves the sum unrounded: 3 at 10.5 and 2 at 4
// give 39.5. With no lines it is 0. The stored totalAmount is neither read nor changed.
double Arrival::calculatedTotalAmount() const {
    double total = 0.0;
    for (const auto& item : d.items) total += item.quantity() * item.costPrice();
    return total;
}

}  // namespace velkaro
