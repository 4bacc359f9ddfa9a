#pragma once

// The revenue line: one curved series over the points (x = index, y = value from 0), horizontal grid
// lines, the bottom labels by the label rule, dots where the value changes, a gradient under the line
// and a tooltip for the point nearest the pointer. Painted here: the platform's chart module gives no
// control over the curve's smoothness nor over dots point by point.

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QList>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QString>
#include <QVariantAnimation>
#include <QVariantList>

#include <utility>

namespace velkaro::dashboard {

// The curve through `points` with the given smoothness (0: a polyline), as cubic segments: for each
// segment the two control points and its end. The tangent at a point is half the span between its
// neighbours times the smoothness.
struct CurveSegment {
    QPointF c1;
    QPointF c2;
    QPointF end;
};
QList<CurveSegment> smoothCurve(const QList<QPointF>& points, double smoothness);

// A round top for the value axis and the grid's step: {max, interval}; {1, 1} for nothing above 0.
std::pair<double, double> niceAxis(double maxValue);

class RevenueLineChart : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // label, value, valueText
    Q_PROPERTY(QVariantList points READ points WRITE setPoints NOTIFY pointsChanged)
    Q_PROPERTY(QColor lineColor MEMBER m_lineColor NOTIFY styleChanged)
    Q_PROPERTY(QColor gridColor MEMBER m_gridColor NOTIFY styleChanged)
    Q_PROPERTY(QColor labelColor MEMBER m_labelColor NOTIFY styleChanged)
    Q_PROPERTY(QColor surfaceColor MEMBER m_surfaceColor NOTIFY styleChanged)
    // The point whose tooltip shows; -1 for none.
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY selectedIndexChanged)
public:
    static constexpr double kSmoothness = 0.2;
    static constexpr double kLabelHeight = 24;
    static constexpr double kTouchDistance = 10;

    explicit RevenueLineChart(QQuickItem* parent = nullptr);

    QVariantList points() const { return m_points; }
    void setPoints(const QVariantList& points);
    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);

    // The point nearest to x along the axis, within the touch distance; -1 for none.
    Q_INVOKABLE int indexAt(double x) const;
    // Where point i is drawn (with the values shown at the end of any animation).
    Q_INVOKABLE QPointF positionOf(int index) const;

    void paint(QPainter* painter) override;

signals:
    void pointsChanged();
    void styleChanged();
    void selectedIndexChanged();

protected:
    void hoverMoveEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QRectF plotRect() const;
    QPointF positionWith(int index, const QList<double>& values, double axisMax) const;

    QVariantList m_points;
    QList<double> m_target;  // the values of m_points
    QList<double> m_from;    // where the running animation started
    QList<double> m_shown;   // what is drawn now
    QVariantAnimation m_animation;
    int m_selected = -1;
    QColor m_lineColor{0x4F, 0x46, 0xE5};
    QColor m_gridColor{0xE5, 0xE7, 0xEB};
    QColor m_labelColor{0x6B, 0x72, 0x80};
    QColor m_surfaceColor{Qt::white};
};

}  // namespace velkaro::dashboard
