#include "widgets/map_location_picker_map.h"

#include <QLoggingCategory>
#include <QNetworkReply>
#include <QPainter>
#include <QtMath>

#include <cmath>

namespace velkaro {

namespace {
Q_LOGGING_CATEGORY(lcMap, "velkaro.map")
constexpr double maxLatitude = 85.05112878;
}  // namespace

namespace mercator {
double tileX(double lon, int zoom) {
    return (lon + 180.0) / 360.0 * std::ldexp(1.0, zoom);
}
double tileY(double lat, int zoom) {
    const double r = qDegreesToRadians(qBound(-maxLatitude, lat, maxLatitude));
    return (1.0 - std::asinh(std::tan(r)) / M_PI) / 2.0 * std::ldexp(1.0, zoom);
}
double longitude(double x, int zoom) {
    return x / std::ldexp(1.0, zoom) * 360.0 - 180.0;
}
double latitude(double y, int zoom) {
    const double n = M_PI * (1.0 - 2.0 * y / std::ldexp(1.0, zoom));
    return qRadiansToDegrees(std::atan(std::sinh(n)));
}
}  // namespace mercator

TileMapView::TileMapView(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAcceptedMouseButtons(Qt::LeftButton);
    setFlag(ItemAcceptsInputMethod, false);
    setClip(true);
}

void TileMapView::setTileBaseUrl(const QUrl& url) {
    if (url == m_base) return;
    m_base = url;
    m_tiles.clear();
    m_failed.clear();
    emit tileBaseUrlChanged();
    requestVisibleTiles();
    update();
}

QUrl TileMapView::tileUrl(int zoom, int x, int y) const {
    // The base is a prefix, as configured; the tile path follows it.
    QString base = m_base.toString();
    if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    return QUrl(base + QStringLiteral("%1/%2/%3.png").arg(zoom).arg(x).arg(y));
}

void TileMapView::moveTo(double latitude, double longitude, int zoom) {
    m_lat = qBound(-maxLatitude, latitude, maxLatitude);
    m_lon = std::remainder(longitude, 360.0);
    m_zoom = qBound(mercator::minZoom, zoom, mercator::maxZoom);
    ++m_revision;
    emit viewChanged();
    requestVisibleTiles();
    update();
}

void TileMapView::zoomBy(int steps) {
    moveTo(m_lat, m_lon, m_zoom + steps);
}

QPointF TileMapView::positionOf(double latitude, double longitude) const {
    const double s = mercator::tileSize;
    const double dx = (mercator::tileX(longitude, m_zoom) - mercator::tileX(m_lon, m_zoom)) * s;
    const double dy = (mercator::tileY(latitude, m_zoom) - mercator::tileY(m_lat, m_zoom)) * s;
    return {width() / 2 + dx, height() / 2 + dy};
}

QPointF TileMapView::coordinateAt(double x, double y) const {
    const double s = mercator::tileSize;
    const double tx = mercator::tileX(m_lon, m_zoom) + (x - width() / 2) / s;
    const double ty = mercator::tileY(m_lat, m_zoom) + (y - height() / 2) / s;
    return {mercator::latitude(ty, m_zoom), mercator::longitude(tx, m_zoom)};
}

void TileMapView::paint(QPainter* painter) {
    const double s = mercator::tileSize;
    const double cx = mercator::tileX(m_lon, m_zoom), cy = mercator::tileY(m_lat, m_zoom);
    const double left = cx - width() / 2 / s, top = cy - height() / 2 / s;
    const int n = 1 << m_zoom;
    // Without a tile server nothing is drawn: the picker's own box and note show through.
    if (m_base.isEmpty()) return;
    painter->fillRect(QRectF(0, 0, width(), height()), QColor(0xE5E3DF));
    for (int ty = int(std::floor(top)); ty < std::ceil(top + height() / s); ++ty) {
        if (ty < 0 || ty >= n) continue;
        for (int tx = int(std::floor(left)); tx < std::ceil(left + width() / s); ++tx) {
            const int wrapped = ((tx % n) + n) % n;
            const auto it = m_tiles.constFind(key(m_zoom, wrapped, ty));
            if (it == m_tiles.constEnd()) continue;
            const QRectF target((tx - left) * s, (ty - top) * s, s, s);
            painter->drawImage(target, *it);
        }
    }
}

void TileMapView::requestVisibleTiles() {
    if (m_base.isEmpty() || width() <= 0 || height() <= 0) return;
    const double s = mercator::tileSize;
    const double cx = mercator::tileX(m_lon, m_zoom), cy = mercator::tileY(m_lat, m_zoom);
    const double left = cx - width() / 2 / s, top = cy - height() / 2 / s;
    const int n = 1 << m_zoom;
    for (int ty = int(std::floor(top)); ty < std::ceil(top + height() / s); ++ty) {
        if (ty < 0 || ty >= n) continue;
        for (int tx = int(std::floor(left)); tx < std::ceil(left + width() / s); ++tx)
            fetch(m_zoom, ((tx % n) + n) % n, ty);
    }
}

void TileMapView::fetch(int zoom, int x, int y) {
    const quint64 k = key(zoom, x, y);
    if (m_tiles.contains(k) || m_pending.contains(k) || m_failed.contains(k)) return;
    QNetworkRequest request(tileUrl(zoom, x, y));
    // Tile servers ask clients to name themselves.
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("com.velkaro.app"));
    request.setTransferTimeout(15000);
    m_pending.insert(k);
    emit pendingTilesChanged();
    const QUrl base = m_base;
    QNetworkReply* reply = m_network.get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, k, base] {
        reply->deleteLater();
        m_pending.remove(k);
        if (base == m_base) {
            QImage image;
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (reply->error() == QNetworkReply::NoError && status == 200 &&
                image.loadFromData(reply->readAll())) {
                m_tiles.insert(k, image);
                update();
            } else {
                qCDebug(lcMap) << "tile failed" << reply->url().path() << status;
                m_failed.insert(k);
            }
        }
        emit pendingTilesChanged();
    });
}

void TileMapView::mousePressEvent(QMouseEvent* event) {
    m_pressPos = m_lastPos = event->position();
    m_dragging = false;
    event->accept();
}

void TileMapView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    if (!m_dragging && (pos - m_pressPos).manhattanLength() < 6) return;
    m_dragging = true;
    const QPointF delta = pos - m_lastPos;
    m_lastPos = pos;
    const QPointF centre = coordinateAt(width() / 2 - delta.x(), height() / 2 - delta.y());
    moveTo(centre.x(), centre.y(), m_zoom);
}

void TileMapView::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dragging) {
        const QPointF point = coordinateAt(event->position().x(), event->position().y());
        emit tapped(point.x(), point.y());
    }
    m_dragging = false;
}

void TileMapView::wheelEvent(QWheelEvent* event) {
    const int steps = event->angleDelta().y() > 0 ? 1 : event->angleDelta().y() < 0 ? -1 : 0;
    if (steps != 0) zoomBy(steps);
    event->accept();
}

void TileMapView::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    ++m_revision;
    emit viewChanged();
    requestVisibleTiles();
}

}  // namespace velkaro
