#pragma once

// The table card's QR picture: a fixed drawing in the look of a QR code (three finder marks, a few
// modules, an alignment square) that encodes nothing and is the same for every table. Drawn in
// black on a transparent ground, so the logo behind it shows through.

#include <QtQml/qqmlregistration.h>
#include <QPainter>
#include <QQuickPaintedItem>
#include <QSizeF>

namespace velkaro::kitchen {

class MockQrPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit MockQrPainter(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;

    // The drawing on a w × h square whose top-left corner is the painter's origin.
    static void paintQr(QPainter& painter, const QSizeF& size);
    // One finder mark with its top-left corner at (x, y): black 45, white 33, black 21, rounded.
    static void drawFinderPattern(QPainter& painter, qreal x, qreal y);
};

}  // namespace velkaro::kitchen
