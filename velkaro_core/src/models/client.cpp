/*
 * Reads a client from a row or JSON object and writes it back under the same keys. Reading starts
 * from a fresh Data struct, whose own defaults remain wherever the record gives no type or time.
 * Unset optional fields still get their key when written, unlike in Category.
 */
#include "client.h"

namespace velkaro {

Client Client::fromJson(const QVariantMap& json) {
    using namespace json;
    Data d;
    d.id = requireText(json, QStringLiteral("id"));
    d.companyId = requireText(json, QStringLiteral("company_id"));
    d.name = requireText(json, QStringLiteral("name"));
    d.phone = optText(json, QStringLiteral("phone"));
    d.email = optText(json, QStringLiteral("email"));
    // The fallback is the default that Data has just set, so it is defined in one place only.
    d.type = textOr(json, QStringLiteral("type"), d.type);
    d.totalSpent = realOr(json, QStringLiteral("total_spent"), 0.0);
    d.debt = realOr(json, QStringLiteral("debt"), 0.0);
    d.purchasesCount = integerOr(json, QStringLiteral("purchases_count"), 0);
    d.notes = optText(json, QStringLiteral("notes"));
    d.isActive = flag(json, QStringLiteral("is_active"));
    // Before :: the name json can only mean the namespace, while json.value is the map passed in,
    // so both work side by side. The default time is overwritten only if a value came back.
    if (auto at = json::optLazyDateTime(json.value(QStringLiteral("created_at")), QStringLiteral("created_at")))
        d.createdAt = std::move(*at);  // else the moment it was read
    if (auto at = json::optLazyDateTime(json.value(QStringLiteral("updated_at")), QStringLiteral("updated_at")))
        d.updatedAt = std::move(*at);  // else the moment it was read
    return Client(std::move(d));
}

QJsonObject Client::toJson() const {
    using json::value;
    // The two times are held in a lazy form and turned into a QDateTime here, so writing a client
    // does the conversion that reading may have put off.
    return {{QStringLiteral("id"), d.id},
            {QStringLiteral("company_id"), d.companyId},
            {QStringLiteral("name"), d.name},
            {QStringLiteral("phone"), value(d.phone)},
            {QStringLiteral("email"), value(d.email)},
            {QStringLiteral("type"), d.type},
            {QStringLiteral("total_spent"), d.totalSpent},
            {QStringLiteral("debt"), d.debt},
            {QStringLiteral("purchases_count"), d.purchasesCount},
            {QStringLiteral("notes"), value(d.notes)},
            {QStringLiteral("is_active"), d.isActive},
            {QStringLiteral("created_at"), value(d.createdAt.toDateTime())},
            {QStringLiteral("updated_at"), value(d.updatedAt.toDateTime())}};
}

}  // namespace velkaro
