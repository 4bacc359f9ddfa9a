#include "arrival.h"

#include <QJsonArray>

namespace velkaro {

QString arrivalStatusName(ArrivalStatus status) {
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

ArrivalItem ArrivalItem::copyWith(std::optional<int> quantity, std::optional<double> costPrice,
                                  std::optional<double> sellingPrice) const {
    Data next = d;
    if (quantity) next.quantity = *quantity;
    if (costPrice) next.costPrice = *costPrice;
    if (sellingPrice) next.sellingPrice = *sellingPrice;
    return ArrivalItem(std::move(next));
}

QJsonObject Arrival::toJson() const {
    using json::value;
    QJsonArray items;
    for (const auto& item : d.items) items.append(item.toJson());
    QJsonObject o{{QStringLiteral("id"), d.id}, {QStringLiteral("company_id"), d.companyId}};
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

Arrival Arrival::copyWith(std::optional<QString> id, std::optional<QList<ArrivalItem>> items,
                          std::optional<ArrivalStatus> status, std::optional<double> totalAmount,
                          std::optional<QDateTime> updatedAt, std::optional<QString> notes) const {
    Data next = d;
    if (id) next.id = std::move(*id);
    if (items) next.items = std::move(*items);
    if (status) next.status = *status;
    if (totalAmount) next.totalAmount = *totalAmount;
    if (updatedAt) next.updatedAt = std::move(*updatedAt);
    if (notes) next.notes = std::move(notes);
    return Arrival(std::move(next));
}

double Arrival::calculatedTotalAmount() const {
    double total = 0.0;
    for (const auto& item : d.items) total += item.quantity() * item.costPrice();
    return total;
}

}  // namespace velkaro
