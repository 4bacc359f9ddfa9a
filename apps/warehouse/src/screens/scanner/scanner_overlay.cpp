/*
 * Paints the dark veil and the corner brackets from the item's current size, keeping no geometry
 * of its own.
 */
#include "screens/scanner/scanner_overlay.h"

#include "screens/scanner/framing_geometry.h"

#include <QPainter>

namespace velkaro::scanner {

ScannerOverlay::ScannerOverlay(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    auto changed = [this] {
        // The rectangle is computed on each read, so bindings learn of a new size only through
        // this signal.
        emit framingRectChanged();
        update();
    };
    connect(this, &QQuickItem::widthChanged, this, changed);
    connect(this, &QQuickItem::heightChanged, this, changed);
}

QRectF ScannerOverlay::framingRect() const {
    return framingWindow(size());
}

void ScannerOverlay::paint(QPainter* painter) {
    const QRectF window = framingRect();
    painter->setRenderHint(QPainter::Antialiasing);
    // The opacity 0.55 * 255 is 140.25, rounded to an alpha of 140.
    painter->fillPath(framingVeil(size(), window), QColor(0, 0, 0, qRound(0.55 * 255)));
    QPen pen(QColor(0x4F, 0x46, 0xE5), 3);
    pen.setCapStyle(Qt::RoundCap);
    painter->strokePath(framingBrackets(window), pen);
}

}  // namespace velkaro::scanner
