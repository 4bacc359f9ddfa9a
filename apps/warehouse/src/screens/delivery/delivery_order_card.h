#pragma once

// How a marketplace delivery order is written on the orders screen: the status labels and the set of
// final statuses, the chip and the action of each tab, the transport kinds, and the card's lines.
// Orders are the backend's rows as received; every field the card shows has its default here.

#include <QColor>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>

namespace velkaro::delivery {

namespace order_colors {
inline constexpr QRgb blue = 0xFF3B82F6;
inline constexpr QRgb green = 0xFF10B981;
inline constexpr QRgb indigo = 0xFF4F46E5;
inline constexpr QRgb sky = 0xFF0EA5E9;
inline constexpr QRgb amber = 0xFFF59E0B;
inline constexpr QRgb red = 0xFFEF4444;
}  // namespace order_colors

// The Russian label of a status; an unknown status (and "arrived") reads as the value itself.
QString statusLabel(const QString& status);
// Delivered or cancelled in any way: such orders are history.
bool isFinalStatus(const QString& status);
bool isActiveOrder(const QJsonObject& order);

// A chip or a note: text, an icon name of the delivery icon set and a colour.
struct Badge {
    QString label;
    QString icon;
    QColor color;
};

Badge assemblyChip(const QString& status);
Badge historyChip(const QString& status);
Badge transportBadge(const QString& kind);

// What the bottom of an active card offers: a step button (nextStatus set) or a note.
struct CardAction {
    Badge badge;
    QString nextStatus;  // empty: a note, no step
    bool isButton() const { return !nextStatus.isEmpty(); }
};
CardAction assemblyAction(const QString& status, const QColor& chipColor);

// "товар", "товара" or "товаров" after a number of goods.
QString goodsWord(int count);
// An amount with zero decimals, no grouping: 1400 → "1400".
QString wholeAmount(double amount);

// Everything the card draws, for the view: the chip, the transports, the customer, the payment and
// note lines, the goods (lines on an active card, one summary line on a history card), the total and
// the action.
QVariantMap orderCard(const QJsonObject& order, bool active);

}  // namespace velkaro::delivery
