/*
 * Draws a line chart of values as a Qt Quick item and lets the pointer pick one point. New points
 * fill a target list, and an animation moves the shown values from where they stood towards it,
 * repainting at each step. Painting uses the shown values, while hit testing and positionOf use
 * the targets, so they do not move with the animation. The start, target and shown lists must keep
 * the same length as the point list, because each is indexed by the others' positions.
 */
#include "screens/dashboard/revenue_line_chart.h"

#include "screens/dashboard/dashboard_rules.h"

#include <QFontMetricsF>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace velkaro::dashboard {

// Gives n - 1 segments and none for fewer than two points; the caller starts its path at the first
// point. With (0,0), (10,10), (20,0) and smoothness 0.2 the tangents are (1,1), (2,0) and (1,-1),
// so the first segment has controls (1,1) and (8,10).
QList<CurveSegment> smoothCurve(const QList<QPointF>& points, double smoothness) {
    QList<CurveSegment> segments;
    const qsizetype n = points.size();
    const auto tangent = [&](qsizetype i) {
        // At either end the missing neighbour is replaced by the point itself, which keeps the
        // index in range and halves the span there.
        const QPointF& prev = points[std::max<qsizetype>(i - 1, 0)];
        const QPointF& next = points[std::min<qsizetype>(i + 1, n - 1)];
        return (next - prev) / 2.0 * smoothness;
    };
    for (qsizetype i = 1; i < n; ++i)
        segments.append({points[i - 1] + tangent(i - 1), points[i] - tangent(i), points[i]});
    return segments;
}

// For 900 the rough step is 225 and the power 100, so 2.5 is the first factor that fits: the step
// is 250 and the top 1000. The negated test also catches NaN, which would pass a plain "<= 0"
// check.
std::pair<double, double> niceAxis(double maxValue) {
    if (!(maxValue > 0) || !std::isfinite(maxValue)) return {1.0, 1.0};
    // About four grid lines at a step of 1, 2, 2.5 or 5 times a power of ten.
    const double rough = maxValue / 4.0;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    // Kept if rounding in the logarithm leaves no factor in the loop large enough.
    double step = power * 10;
    for (double f : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (rough <= f * power) {
            step = f * power;
            break;
        }
    return {std::ceil(maxValue / step) * step, step};
}

RevenueLineChart::RevenueLineChart(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    m_animation.setDuration(150);
    m_animation.setEasingCurve(QEasingCurve::Linear);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    // The animation runs from 0 to 1 and serves as the mixing share for all points at once, so one
    // animation is enough for a list of any length.
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        const double t = v.toDouble();
        for (qsizetype i = 0; i < m_shown.size(); ++i) m_shown[i] = m_from[i] + (m_target[i] - m_from[i]) * t;
        update();
    });
    connect(this, &RevenueLineChart::styleChanged, this, [this] { update(); });
}

void RevenueLineChart::setPoints(const QVariantList& points) {
    if (points == m_points) return;
    m_points = points;
    QList<double> values;
    for (const QVariant& p : points) values.append(p.toMap().value(QStringLiteral("value")).toDouble());
    // Stopped before the lists are replaced, since its handler indexes m_from and m_target by the
    // length of m_shown.
    m_animation.stop();
    // The same number of points moves from where they stand; a new set rises from the axis.
    m_from = values.size() == m_shown.size() ? m_shown : QList<double>(values.size(), 0.0);
    m_target = values;
    m_shown = m_from;
    // m_points is already the new list here, so a selection past its end is dropped before
    // pointsChanged is heard.
    if (m_selected >= values.size()) setSelectedIndex(-1);
    // A hidden or still loading item takes the final values at once instead of playing the
    // animation unseen.
    if (isComponentComplete() && isVisible()) {
        m_animation.start();
    } else {
        m_shown = m_target;
    }
    emit pointsChanged();
    update();
}

// Any index outside the current points becomes -1, so one set before the points arrive does not
// stick.
void RevenueLineChart::setSelectedIndex(int index) {
    if (index < -1 || index >= m_points.size()) index = -1;
    if (index == m_selected) return;
    m_selected = index;
    emit selectedIndexChanged();
    update();
}

QRectF RevenueLineChart::plotRect() const {
    // Room at the sides for the line's width and the dots; the labels sit under the plot.
    return QRectF(8, 8, std::max(0.0, width() - 16), std::max(0.0, height() - 8 - kLabelHeight));
}

QPointF RevenueLineChart::positionWith(int index, const QList<double>& values, double axisMax) const {
    const QRectF plot = plotRect();
    const qsizetype n = values.size();
    // Points are spread evenly from edge to edge; a single point has no span to divide and sits in
    // the middle.
    const double x = n > 1 ? plot.left() + plot.width() * index / double(n - 1) : plot.center().x();
    // Negative values are drawn on the axis, as is an index outside the list.
    const double v = index >= 0 && index < n ? std::max(0.0, values[index]) : 0.0;
    return {x, plot.bottom() - plot.height() * (axisMax > 0 ? v / axisMax : 0.0)};
}

QPointF RevenueLineChart::positionOf(int index) const {
    const double top = m_target.isEmpty() ? 0.0 : *std::max_element(m_target.begin(), m_target.end());
    return positionWith(index, m_target, niceAxis(top).first);
}

// Only the horizontal distance counts, so the pointer may be at any height. A point exactly 10
// away still matches, and of two equally near points the later one wins because of "<=".
int RevenueLineChart::indexAt(double x) const {
    int best = -1;
    double distance = kTouchDistance;
    for (int i = 0; i < m_target.size(); ++i) {
        const double d = std::abs(positionOf(i).x() - x);
        if (d <= distance) {
            distance = d;
            best = i;
        }
    }
    return best;
}

void RevenueLineChart::hoverMoveEvent(QHoverEvent* event) {
    setSelectedIndex(indexAt(event->position().x()));
}

void RevenueLineChart::hoverLeaveEvent(QHoverEvent*) {
    setSelectedIndex(-1);
}

void RevenueLineChart::mousePressEvent(QMouseEvent* event) {
    setSelectedIndex(indexAt(event->position().x()));
    // Accepting the press makes this item receive the moves that follow, so a drag carries the
    // selection along.
    event->accept();
}

void RevenueLineChart::mouseMoveEvent(QMouseEvent* event) {
    setSelectedIndex(indexAt(event->position().x()));
}

void RevenueLineChart::paint(QPainter* painter) {
    const qsizetype n = m_shown.size();
    if (n == 0) return;
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF plot = plotRect();
    // The scale covers both the shown and the target values, so neither leaves the plot while the
    // line moves. When the animation ends the two lists agree and this is the same scale
    // positionOf uses.
    const double top = std::max(*std::max_element(m_shown.begin(), m_shown.end()),
                                *std::max_element(m_target.begin(), m_target.end()));
    const auto [axisMax, interval] = niceAxis(top);

    // Horizontal grid lines only.
    painter->setPen(QPen(m_gridColor, 0.5));
    // Adding up the interval gathers rounding errors; the half step of slack keeps the top line
    // from being lost without letting in one more.
    for (double v = 0; v <= axisMax + interval / 2; v += interval) {
        const double y = plot.bottom() - plot.height() * v / axisMax;
        painter->drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }

    // A curve that swings below the axis between two points stays on it.
    painter->save();
    // The 1.5 below the axis leaves room for half of the 2.5 wide line. The clip is lifted before
    // the labels, which lie under it.
    painter->setClipRect(QRectF(0, 0, width(), plot.bottom() + 1.5));
    QList<QPointF> at;
    for (int i = 0; i < n; ++i) at.append(positionWith(i, m_shown, axisMax));
    QPainterPath line(at.first());
    for (const CurveSegment& s : smoothCurve(at, kSmoothness)) line.cubicTo(s.c1, s.c2, s.end);

    // The area under the line, fading out downwards.
    QPainterPath area = line;
    // The copy of the curve is closed along the axis, from under the last point back to under the
    // first.
    area.lineTo(at.last().x(), plot.bottom());
    area.lineTo(at.first().x(), plot.bottom());
    area.closeSubpath();
    QLinearGradient fill(0, plot.top(), 0, plot.bottom());
    QColor topColor = m_lineColor;
    topColor.setAlphaF(0.15);
    QColor bottomColor = m_lineColor;
    bottomColor.setAlphaF(0);
    fill.setColorAt(0, topColor);
    fill.setColorAt(1, bottomColor);
    painter->fillPath(area, fill);

    QPen pen(m_lineColor, 2.5);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter->strokePath(line, pen);
    painter->restore();

    // Dots where the value changes, as the target values say (not the frames of an animation).
    painter->setPen(QPen(m_surfaceColor, 2));
    painter->setBrush(m_lineColor);
    for (int i = 0; i < n; ++i)
        if (chartDot(m_target, i)) painter->drawEllipse(at[i], 3, 3);

    // Bottom labels by the label rule.
    QFont small = painter->font();
    small.setPixelSize(10);
    painter->setFont(small);
    painter->setPen(m_labelColor);
    const QFontMetricsF labelMetrics(small);
    for (int i = 0; i < n; ++i) {
        if (!showsAxisLabel(int(n), i)) continue;
        const QString label = m_points[i].toMap().value(QStringLiteral("label")).toString();
        // Centred under its point, but kept inside the chart at both ends.
        const double w = labelMetrics.horizontalAdvance(label) + 2;
        // A label 40 wide under a point at 8 would start at -12 and is moved to 0. The inner
        // maximum keeps the upper bound from falling below the lower one, which std::clamp
        // requires.
        const double x = std::clamp(at[i].x() - w / 2, 0.0, std::max(0.0, width() - w));
        painter->drawText(QRectF(x, plot.bottom() + 4, w, kLabelHeight - 4), Qt::AlignHCenter | Qt::AlignTop, label);
    }

    if (m_selected < 0 || m_selected >= n) return;
    // The selected point: marked, with its tooltip above it.
    const QPointF p = at[m_selected];
    QColor guide = m_lineColor;
    guide.setAlphaF(0.4);
    painter->setPen(QPen(guide, 1, Qt::DashLine));
    painter->drawLine(QPointF(p.x(), plot.top()), QPointF(p.x(), plot.bottom()));
    painter->setPen(QPen(m_surfaceColor, 2));
    painter->setBrush(m_lineColor);
    painter->drawEllipse(p, 5, 5);

    const QVariantMap point = m_points[m_selected].toMap();
    const QString first = point.value(QStringLiteral("label")).toString();
    const QString second = point.value(QStringLiteral("valueText")).toString();
    QFont firstFont = painter->font();
    firstFont.setPixelSize(12);
    firstFont.setWeight(QFont::DemiBold);
    QFont secondFont = firstFont;
    secondFont.setPixelSize(13);
    secondFont.setWeight(QFont::Bold);
    const QFontMetricsF fm1(firstFont), fm2(secondFont);
    // The 16 is the padding of 8 on each side; text too wide for the 120 limit is elided when
    // drawn.
    const double boxW = std::min(120.0, std::max(fm1.horizontalAdvance(first), fm2.horizontalAdvance(second)) + 16);
    const double boxH = fm1.height() + fm2.height() + 10;
    double bx = std::clamp(p.x() - boxW / 2, 0.0, std::max(0.0, width() - boxW));
    double by = p.y() - boxH - 10;
    // With no room above, the box goes below the point: at height 30 a box 40 tall would start at
    // -20, so it starts at 40, or higher if the item ends too soon.
    if (by < 0) by = std::min(p.y() + 10, std::max(0.0, height() - boxH));
    const QRectF box(bx, by, boxW, boxH);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0x60, 0x7D, 0x8B).darker(118));
    painter->drawRoundedRect(box, 4, 4);
    painter->setPen(Qt::white);
    painter->setFont(firstFont);
    const QRectF inner = box.adjusted(8, 5, -8, -5);
    painter->drawText(QRectF(inner.left(), inner.top(), inner.width(), fm1.height()), Qt::AlignCenter,
                      fm1.elidedText(first, Qt::ElideRight, inner.width()));
    painter->setFont(secondFont);
    painter->drawText(QRectF(inner.left(), inner.top() + fm1.height(), inner.width(), fm2.height()), Qt::AlignCenter,
                      fm2.elidedText(second, Qt::ElideRight, inner.width()));
}

}  // namespace velkaro::dashboard
