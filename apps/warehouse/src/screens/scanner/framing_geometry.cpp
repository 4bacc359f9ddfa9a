/*
 * Works out the scanner's framing shapes from sizes alone, with no painter or widget involved. The
 * veil and the brackets both take the rectangle that framingWindow returns, so the hole and its
 * corners line up.
 */
#include "screens/scanner/framing_geometry.h"

#include <algorithm>

namespace velkaro::scanner {

namespace {
constexpr qreal kCornerRadius = 16;
constexpr qreal kBracketLength = 24;
constexpr qreal kBracketCurve = 16;
}  // namespace

QRectF framingWindow(const QSizeF& page) {
    // A page 360 wide gives 270 by 148.5 with x at 45; a page 1000 wide is held at 300 by 165.
    const qreal w = std::clamp(page.width() * 0.75, 200.0, 300.0);
    const qreal h = w * 0.55;
    return QRectF((page.width() - w) / 2, (page.height() - h) / 2 - 30, w, h);
}

QPainterPath framingVeil(const QSizeF& page, const QRectF& window) {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(QRectF(QPointF(0, 0), page));
    // A point inside the window lies in both shapes, so the even-odd rule leaves it unfilled.
    path.addRoundedRect(window, kCornerRadius, kCornerRadius);
    return path;
}

QPainterPath framingBrackets(const QRectF& r) {
    QPainterPath path;
    // One corner: (dx, dy) point from the corner along its two edges.
    auto bracket = [&path](QPointF corner, qreal dx, qreal dy) {
        // For a top right corner at (300, 100), the path starts at (300, 124), goes straight to
        // (300, 116), curves to (284, 100) and ends at (276, 100).
        path.moveTo(corner.x(), corner.y() + dy * kBracketLength);
        path.lineTo(corner.x(), corner.y() + dy * kBracketCurve);
        path.quadTo(corner, QPointF(corner.x() + dx * kBracketCurve, corner.y()));
        path.lineTo(corner.x() + dx * kBracketLength, corner.y());
    };
    bracket(r.topLeft(), 1, 1);
    bracket(r.topRight(), -1, 1);
    bracket(r.bottomLeft(), 1, -1);
    bracket(r.bottomRight(), -1, -1);
    return path;
}

}  // namespace velkaro::scanner
