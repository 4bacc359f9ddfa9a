/*
 * Reads a category from a row or JSON object and writes it back. Reading fills a Data struct and
 * moves it into the category; writing leaves out the keys of unset optional fields.
 */
#include "category.h"

namespace velkaro {

Category Category::fromJson(const QVariantMap& json) {
    Data d;
    d.id = json::requireText(json, QStringLiteral("id"));
    d.companyId = json::requireText(json, QStringLiteral("company_id"));
    d.name = json::requireText(json, QStringLiteral("name"));
    d.description = json::optText(json, QStringLiteral("description"));
    d.iconName = json::optText(json, QStringLiteral("icon_name"));
    d.parentId = json::optText(json, QStringLiteral("parent_id"));
    d.sortOrder = json::optStrictInt(json, QStringLiteral("sort_order"));
    d.imageUrl = json::optText(json, QStringLiteral("image_url"));
    d.createdAt = json::requireDateTime(json, QStringLiteral("created_at"));
    // Has to come after created_at has been read, because that time is the fallback.
    d.updatedAt = json::optDateTime(json, QStringLiteral("updated_at")).value_or(d.createdAt);
    return Category(std::move(d));
}

// The result always has five keys, the three texts and the two times; up to five more follow.
QJsonObject Category::toJson() const {
    QJsonObject o{{QStringLiteral("id"), d.id},
                  {QStringLiteral("company_id"), d.companyId},
                  {QStringLiteral("name"), d.name}};
    // An unset field gives no key at all, not a null as in the audit records, so a receiver cannot
    // read from it that the field was cleared.
    if (d.description) o.insert(QStringLiteral("description"), *d.description);
    if (d.iconName) o.insert(QStringLiteral("icon_name"), *d.iconName);
    if (d.parentId) o.insert(QStringLiteral("parent_id"), *d.parentId);
    if (d.sortOrder) o.insert(QStringLiteral("sort_order"), *d.sortOrder);
    if (d.imageUrl) o.insert(QStringLiteral("image_url"), *d.imageUrl);
    o.insert(QStringLiteral("created_at"), json::value(d.createdAt));
    o.insert(QStringLiteral("updated_at"), json::value(d.updatedAt));
    return o;
}

}  // namespace velkaro
