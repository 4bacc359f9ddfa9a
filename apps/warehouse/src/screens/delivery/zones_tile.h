#pragma once

// How a delivery zone row is shown in the zones list: its icon and colour by kind, whether it is in
// force, and the detail line (size, fee, free-delivery threshold, minimum order, time). Rows are the
// backend's as received; every field shown has its default here.

#include <QColor>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariantMap>

namespace velkaro::delivery {

namespace zone_colors {
inline constexpr QRgb blue = 0xFF2196F3;
inline constexpr QRgb purple = 0xFF9C27B0;
inline constexpr QRgb green = 0xFF4CAF50;
inline constexpr QRgb teal = 0xFF009688;
inline constexpr QRgb orange = 0xFFFF9800;
inline constexpr QRgb grey = 0xFF9E9E9E;
}  // namespace zone_colors

struct ZoneKind {
    QString icon;
    QColor color;
    bool operator==(const ZoneKind&) const = default;
};

// A missing zone_type reads as "radius"; a type outside the known five gets the grey place marker.
QString zoneType(const QJsonObject& zone);
ZoneKind zoneKind(const QString& zoneType);

// "⏱ 45м", "⏱ 1ч", "⏱ 1ч 30м"; a missing value reads as 60 minutes.
QString zoneTimeText(const QJsonValue& minutes);
// The items joined with " • ".
QString zoneDetailLine(const QJsonObject& zone);
// Only a zone that says it is in force counts as active; a missing flag shows as off.
bool zoneIsActive(const QJsonObject& zone);

// Everything the tile draws: id, name, icon, color, active, detail.
QVariantMap zoneTile(const QJsonObject& zone);

}  // namespace velkaro::delivery
