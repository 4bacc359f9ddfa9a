/*
 * Builds a payment method from one local row; a column of the wrong type throws before any object
 * exists.
 */
#include "models/payment_method.h"

namespace velkaro {

PaymentMethod PaymentMethod::fromRow(const QVariantMap& row) {
    Data d;
    d.id = json::requireText(row, QStringLiteral("id"));
    d.companyId = json::requireText(row, QStringLiteral("company_id"));
    d.name = json::requireText(row, QStringLiteral("name"));
    const QVariant active = row.value(QStringLiteral("is_active"));
    // Checked before converting, since toLongLong() alone would turn a text "1" into 1 and a
    // missing value into 0.
    if (!json::isInteger(active)) throw RecordTypeError("\"is_active\": expected an integer");
    d.isActive = active.toLongLong() == 1;
    d.qrImageUrl = json::optText(row, QStringLiteral("qr_image_url"));
    return PaymentMethod(std::move(d));
}

}  // namespace velkaro
