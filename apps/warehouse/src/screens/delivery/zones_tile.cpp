/*
 * Turns one backend zone object into the id, texts, icon and colour that a list tile draws.
 * zoneTile gathers the result: the zone's type picks the marker, and zoneDetailLine reads the type
 * again to choose the size item before adding the sums and the time. The functions share no state
 * and take the JSON as it comes, so a missing or wrongly typed value falls to a default instead of
 * failing.
 */
#include "screens/delivery/zones_tile.h"

#include "common/money.h"

#include <QJsonArray>
#include <QStringList>

#include <cmath>

namespace velkaro::delivery {

namespace {

// Whole som, no grouping: the detail line is short and reads as the stored figure.
QString whole(double value) {
    return formatMoney(value, MoneyFormat{QString(), MoneyFormat::SymbolAt::after, 0, 0, QChar()});
}

double number(const QJsonObject& zone, const char* key) {
    return zone.value(QLatin1String(key)).toDouble(0.0);
}

}  // namespace

QString zoneType(const QJsonObject& zone) {
    const QJsonValue v = zone.value(QLatin1String("zone_type"));
    return v.isString() ? v.toString() : QStringLiteral("radius");
}

ZoneKind zoneKind(const QString& type) {
    if (type == QLatin1String("radius")) return {QStringLiteral("radar"), QColor::fromRgba(zone_colors::blue)};
    if (type == QLatin1String("polygon")) return {QStringLiteral("polyline"), QColor::fromRgba(zone_colors::purple)};
    if (type == QLatin1String("city")) return {QStringLiteral("location_city"), QColor::fromRgba(zone_colors::green)};
    if (type == QLatin1String("region")) return {QStringLiteral("terrain"), QColor::fromRgba(zone_colors::teal)};
    if (type == QLatin1String("country")) return {QStringLiteral("public"), QColor::fromRgba(zone_colors::orange)};
    return {QStringLiteral("place"), QColor::fromRgba(zone_colors::grey)};
}

QString zoneTimeText(const QJsonValue& value) {
    // The fraction is cut before the split into hours: 59.9 becomes 59 and shows as "⏱ 59м". Null
    // or text counts as 60 and shows as "⏱ 1ч".
    const long long minutes = value.isDouble() ? static_cast<long long>(std::trunc(value.toDouble())) : 60;
    if (minutes < 60) return QStringLiteral("⏱ %1м").arg(minutes);
    // 90 gives 90 / 60 = 1 and 90 % 60 = 30, so "⏱ 1ч 30м"; 120 leaves no remainder and stays "⏱
    // 2ч".
    QString text = QStringLiteral("⏱ %1ч").arg(minutes / 60);
    if (minutes % 60 != 0) text += QStringLiteral(" %1м").arg(minutes % 60);
    return text;
}

QString zoneDetailLine(const QJsonObject& zone) {
    QStringList items;
    const QString type = zoneType(zone);
    // Unlike the sums below, the radius has no "> 0" test, so a radius zone without a figure still
    // shows a size of 0.
    if (type == QLatin1String("radius")) items << QStringLiteral("📏 ") + whole(number(zone, "radius_km")) + QStringLiteral(" км");
    if (type == QLatin1String("polygon")) {
        const QJsonValue points = zone.value(QLatin1String("polygon_points"));
        const qsizetype count = points.isArray() ? points.toArray().size() : 0;
        items << QStringLiteral("📏 Полигон (%1 точек)").arg(count);
    }
    if (const double fee = number(zone, "delivery_fee"); fee > 0) items << QStringLiteral("💰 ") + whole(fee) + QStringLiteral(" сом");
    if (const double from = number(zone, "free_delivery_from"); from > 0) items << QStringLiteral("🆓 от ") + whole(from);
    if (const double min = number(zone, "min_order_amount"); min > 0) items << QStringLiteral("📦 мин. ") + whole(min);
    // Added without a condition, so the line is never empty, even for a zone with no size or sums.
    items << zoneTimeText(zone.value(QLatin1String("estimated_minutes")));
    return items.join(QStringLiteral(" • "));
}

bool zoneIsActive(const QJsonObject& zone) {
    return zone.value(QLatin1String("is_active")).toBool(false);
}

QVariantMap zoneTile(const QJsonObject& zone) {
    const ZoneKind kind = zoneKind(zoneType(zone));
    const QJsonValue name = zone.value(QLatin1String("name"));
    return {
        {QStringLiteral("id"), zone.value(QLatin1String("id")).toString()},
        {QStringLiteral("name"), name.isString() ? name.toString() : QString()},
        {QStringLiteral("icon"), kind.icon},
        {QStringLiteral("color"), kind.color},
        {QStringLiteral("active"), zoneIsActive(zone)},
        {QStringLiteral("detail"), zoneDetailLine(zone)},
    };
}

}  // namespace velkaro::delivery
