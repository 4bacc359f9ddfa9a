#include "transfer.h"

#include <QJsonArray>

#include <array>
#include <utility>

namespace velkaro {

namespace {

constexpr std::array<std::pair<TransferStatus, const char*>, 7> kStatuses{{
    {TransferStatus::draft, "draft"},
    {TransferStatus::pending, "pending"},
    {TransferStatus::inTransit, "inTransit"},
    {TransferStatus::accepted, "accepted"},
    {TransferStatus::partiallyAccepted, "partiallyAccepted"},
    {TransferStatus::rejected, "rejected"},
    {TransferStatus::cancelled, "cancelled"},
}};

}  // namespace

QString transferStatusName(TransferStatus status) {
    for (const auto& [s, name] : kStatuses)
        if (s == status) return QString::fromLatin1(name);
    return QStringLiteral("draft");
}

TransferStatus transferStatusFromName(const QString& name) {
    for (const auto& [s, text] : kStatuses)
        if (name == QLatin1String(text)) return s;
    return TransferStatus::draft;
}

TransferItem TransferItem::fromJson(const QVariantMap& json) {
    using namespace json;
    Data d;
    d.id = requireText(json, QStringLiteral("id"));
    d.transferId = requireText(json, QStringLiteral("transfer_id"));
    d.productId = requireText(json, QStringLiteral("product_id"));
    d.productName = textOr(json, QStringLiteral("product_name"), d.productName);
    d.productSku = optText(json, QStringLiteral("product_sku"));
    d.productBarcode = optText(json, QStringLiteral("product_barcode"));
    d.quantitySent = requireStrictInt(json, QStringLiteral("quantity_sent"));
    d.quantityReceived = optStrictInt(json, QStringLiteral("quantity_received"));
    d.costPrice = requireReal(json, QStringLiteral("cost_price"));
    return TransferItem(std::move(d));
}

QJsonObject TransferItem::toJson() const {
    using json::value;
    return {{QStringLiteral("id"), d.id},
            {QStringLiteral("transfer_id"), d.transferId},
            {QStringLiteral("product_id"), d.productId},
            {QStringLiteral("product_name"), d.productName},
            {QStringLiteral("product_sku"), value(d.productSku)},
            {QStringLiteral("product_barcode"), value(d.productBarcode)},
            {QStringLiteral("quantity_sent"), d.quantitySent},
            {QStringLiteral("quantity_received"), value(d.quantityReceived)},
            {QStringLiteral("cost_price"), d.costPrice}};
}

Transfer Transfer::fromJson(const QVariantMap& json) {
    using namespace json;
    Data d;
    d.id = requireText(json, QStringLiteral("id"));
    d.companyId = requireText(json, QStringLiteral("company_id"));
    d.fromWarehouseId = requireText(json, QStringLiteral("from_warehouse_id"));
    d.toWarehouseId = requireText(json, QStringLiteral("to_warehouse_id"));
    d.fromWarehouseName = optText(json, QStringLiteral("from_warehouse_name"));
    d.toWarehouseName = optText(json, QStringLiteral("to_warehouse_name"));
    d.senderEmployeeId = optText(json, QStringLiteral("sender_employee_id"));
    d.senderEmployeeName = optText(json, QStringLiteral("sender_employee_name"));
    d.receiverEmployeeId = optText(json, QStringLiteral("receiver_employee_id"));
    d.receiverEmployeeName = optText(json, QStringLiteral("receiver_employee_name"));
    d.status = transferStatusFromName(textOrEmpty(json, QStringLiteral("status")));
    d.totalAmount = realOr(json, QStringLiteral("total_amount"), 0.0);
    d.senderNotes = optText(json, QStringLiteral("sender_notes"));
    d.receiverNotes = optText(json, QStringLiteral("receiver_notes"));
    d.senderPhotos = photoList(json, QStringLiteral("sender_photos"));
    d.receiverPhotos = photoList(json, QStringLiteral("receiver_photos"));
    if (has(json, QStringLiteral("items"))) {
        const auto items = list(json.value(QStringLiteral("items")));
        if (!items) throw RecordTypeError("\"items\": expected a list");
        for (const auto& item : *items) {
            const auto line = map(item);
            if (!line) throw RecordTypeError("\"items\": expected a list of maps");
            d.items.append(TransferItem::fromJson(*line));
        }
    }
    d.pricingMode = textOr(json, QStringLiteral("pricing_mode"), d.pricingMode);
    d.createdAt = requireDateTime(json, QStringLiteral("created_at"));
    d.updatedAt = requireDateTime(json, QStringLiteral("updated_at"));
    return Transfer(std::move(d));
}

QJsonObject Transfer::toJson() const {
    using json::value;
    QJsonArray items;
    for (const auto& item : d.items) items.append(item.toJson());
    return {{QStringLiteral("id"), d.id},
            {QStringLiteral("company_id"), d.companyId},
            {QStringLiteral("from_warehouse_id"), d.fromWarehouseId},
            {QStringLiteral("to_warehouse_id"), d.toWarehouseId},
            {QStringLiteral("from_warehouse_name"), value(d.fromWarehouseName)},
            {QStringLiteral("to_warehouse_name"), value(d.toWarehouseName)},
            {QStringLiteral("sender_employee_id"), value(d.senderEmployeeId)},
            {QStringLiteral("sender_employee_name"), value(d.senderEmployeeName)},
            {QStringLiteral("receiver_employee_id"), value(d.receiverEmployeeId)},
            {QStringLiteral("receiver_employee_name"), value(d.receiverEmployeeName)},
            {QStringLiteral("status"), transferStatusName(d.status)},
            {QStringLiteral("total_amount"), d.totalAmount},
            {QStringLiteral("sender_notes"), value(d.senderNotes)},
            {QStringLiteral("receiver_notes"), value(d.receiverNotes)},
            {QStringLiteral("sender_photos"), d.senderPhotos.join(QLatin1Char(','))},
            {QStringLiteral("receiver_photos"), d.receiverPhotos.join(QLatin1Char(','))},
            {QStringLiteral("items"), items},
            {QStringLiteral("pricing_mode"), d.pricingMode},
            {QStringLiteral("created_at"), value(d.createdAt)},
            {QStringLiteral("updated_at"), value(d.updatedAt)}};
}

Transfer Transfer::copyWith(Changes c) const {
    Data next = d;
    if (c.id) next.id = std::move(*c.id);
    if (c.status) next.status = *c.status;
    if (c.totalAmount) next.totalAmount = *c.totalAmount;
    if (c.updatedAt) next.updatedAt = std::move(*c.updatedAt);
    return Transfer(std::move(next));
}

double Transfer::calculatedTotalAmount() const {
    double total = 0.0;
    for (const auto& item : d.items) total += item.quantitySent() * item.costPrice();
    return total;
}

}  // namespace velkaro
