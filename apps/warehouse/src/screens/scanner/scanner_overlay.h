#pragma once

#include <QtQml/qqmlregistration.h>
#include <QQuickPaintedItem>

namespace velkaro::scanner {

// The veil and corner brackets over the camera preview. It takes no input, so what lies below
// (the error view's button) stays usable.
class ScannerOverlay : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QRectF framingRect READ framingRect NOTIFY framingRectChanged)
public:
    explicit ScannerOverlay(QQuickItem* parent = nullptr);

    QRectF framingRect() const;
    void paint(QPainter* painter) override;

signals:
    void framingRectChanged();
};

}  // namespace velkaro::scanner
