#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QSizeF>

namespace velkaro::scanner {

// The window the user frames a barcode in: three quarters of the page's width within 200..300,
// 0.55 as high as wide, centred and lifted 30 above the middle.
QRectF framingWindow(const QSizeF& page);

// The dark veil: the page with the window cut out as a rounded rectangle (radius 16), even-odd filled.
QPainterPath framingVeil(const QSizeF& page, const QRectF& window);

// The four corner brackets: each runs 24..16 along one edge, curves through the corner and runs
// 16..24 along the other.
QPainterPath framingBrackets(const QRectF& window);

}  // namespace velkaro::scanner
