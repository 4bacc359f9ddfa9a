/*
 * Draws a fixed picture of squares with QPainter. paint() only passes the item's size to the
 * static paintQr, which can therefore draw on any painter without an item. Shapes go down from
 * back to front, white over black, so the order of the calls makes the rings.
 */
#include "screens/kitchen/mock_qr_painter.h"

namespace velkaro::kitchen {

namespace {

// The top-left corners of the thirteen modules between the finder marks (side 8).
constexpr QPointF kModules[] = {{80, 40},  {100, 50},  {120, 70}, {140, 60},  {160, 45},  {80, 90},  {110, 110},
                                {130, 100}, {150, 120}, {90, 140}, {100, 165}, {140, 150}, {170, 130}};

void roundedSquare(QPainter& painter, qreal x, qreal y, qreal side, qreal radius, Qt::GlobalColor color) {
    painter.setBrush(color);
    painter.drawRoundedRect(QRectF(x, y, side, side), radius, radius);
}

}  // namespace

MockQrPainter::MockQrPainter(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void MockQrPainter::paint(QPainter* painter) {
    paintQr(*painter, size());
}

void MockQrPainter::drawFinderPattern(QPainter& painter, qreal x, qreal y) {
    roundedSquare(painter, x, y, 45, 8, Qt::black);
    // Each square is inset 6 more on every side, which keeps the rings concentric: 45 - 12 = 33,
    // then 33 - 12 = 21.
    roundedSquare(painter, x + 6, y + 6, 33, 6, Qt::white);
    roundedSquare(painter, x + 12, y + 12, 21, 4, Qt::black);
}

void MockQrPainter::paintQr(QPainter& painter, const QSizeF& size) {
    const qreal w = size.width();
    const qreal h = size.height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    drawFinderPattern(painter, 15, 15);
    // 60 is the mark's 45 plus a margin of 15: at a width of 200 the mark runs from 140 to 185.
    drawFinderPattern(painter, w - 60, 15);
    drawFinderPattern(painter, 15, h - 60);
    painter.setBrush(Qt::black);
    // The modules keep fixed coordinates whatever the size, reaching 178 across and 173 down,
    // while the marks follow the edges.
    for (const QPointF& module : kModules) painter.drawRect(QRectF(module, QSizeF(8, 8)));
    painter.drawRect(QRectF(w - 40, h - 40, 15, 15));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(w - 35, h - 35, 5, 5));
    painter.restore();
}

}  // namespace velkaro::kitchen
