#pragma once
// The session of company c-1's owner, signed in earlier, as the protected store keeps it: working in
// warehouse w-1 "Склад" (and, unless told otherwise, with w-2 "Магазин" too), valid for an hour.

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace velkaro::test {

inline QString storedOwnerSession(bool secondWarehouse = true) {
    const QJsonObject company{{"id", "c-1"},
                              {"title", "Тест"},
                              {"created_at", "2025-01-01T00:00:00.000"},
                              {"updated_at", "2025-01-01T00:00:00.000"}};
    QJsonArray warehouses{QJsonObject{{"id", "w-1"}, {"company_id", "c-1"}, {"name", "Склад"}}};
    if (secondWarehouse) warehouses.append(QJsonObject{{"id", "w-2"}, {"company_id", "c-1"}, {"name", "Магазин"}});
    const QJsonObject s{
        {"company", company},       {"mode", "owner"},
        {"warehouses", warehouses}, {"warehouseId", "w-1"},
        {"token", "t.o.k"},         {"expiresAt", double(QDateTime::currentSecsSinceEpoch() + 3600)}};
    return QString::fromUtf8(QJsonDocument(s).toJson(QJsonDocument::Compact));
}

}  // namespace velkaro::test
