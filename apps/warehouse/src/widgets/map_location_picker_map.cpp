/*
 * Projects coordinates to Web-Mercator tile units and back, and uses that to load, draw and drag a
 * raster map. The view's state is a centre and a whole zoom; dragging, the wheel and callers all
 * change it through moveTo(), which requests the visible tiles and a repaint. fetch() records each
 * tile as pending, then as loaded or failed, under one key of zoom, column and row, and paint()
 * draws only what is already loaded. Changing the tile source empties the loaded and failed sets,
 * since the key does not name the source.
 */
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
// The whole part is the tile column and the fraction the place within it: longitude 74.59 at zoom
// 13 gives about 5793.3, some third of the way across column 5793.
double tileX(double lon, int zoom) {
    return (lon + 180.0) / 360.0 * std::ldexp(1.0, zoom);
}
double tileY(double lat, int zoom) {
    // The projection runs to infinity at the poles. At the bounding latitude asinh(tan(r)) equals
    // pi, so y is 0 at the top edge, and the equator falls at half of 2^zoom.
    const double r = qDegreesToRadians(qBound(-maxLatitude, lat, maxLatitude));
    return (1.0 - std::asinh(std::tan(r)) / M_PI) / 2.0 * std::ldexp(1.0, zoom);
}
// Inverse of tileX() without wrapping: x = 2.5 at zoom 1 gives 270 degrees, which moveTo() folds
// to -90.
double longitude(double x, int zoom) {
    return x / std::ldexp(1.0, zoom) * 360.0 - 180.0;
}
// Inverse of tileY(): y at half of 2^zoom gives n = 0 and so the equator.
double latitude(double y, int zoom) {
    const double n = M_PI * (1.0 - 2.0 * y / std::ldexp(1.0, zoom));
    return qRadiansToDegrees(std::atan(std::sinh(n)));
}
}  // namespace mercator

TileMapView::TileMapView(QQuickItem* parent) : QQuickPaintedItem(parent) {
    // An item accepts no mouse buttons by default, and the press, move and release handlers would
    // not be called.
    setAcceptedMouseButtons(Qt::LeftButton);
    setFlag(ItemAcceptsInputMethod, false);
    setClip(true);
}

void TileMapView::setTileBaseUrl(const QUrl& url) {
    if (url == m_base) return;
    m_base = url;
    // Tiles of the old source would be found under the same keys, and its failures would keep the
    // new source from being asked.
    m_tiles.clear();
    m_failed.clear();
    emit tileBaseUrlChanged();
    requestVisibleTiles();
    update();
}

// A template that isn't empty takes precedence over the base address in tileUrl(), so the caches
// are emptied here too.
void TileMapView::setTileUrlTemplate(const QString& text) {
    if (text == m_template) return;
    m_template = text;
    m_tiles.clear();
    m_failed.clear();
    emit tileBaseUrlChanged();
    requestVisibleTiles();
    update();
}

void TileMapView::setOverlays(const QVariantList& overlays) {
    m_overlays = overlays;
    emit overlaysChanged();
    update();
}

void TileMapView::setMarkers(const QVariantList& markers) {
    m_markers = markers;
    emit overlaysChanged();
    update();
}

namespace {

// Latitude lands in x() and longitude in y(), the order positionOf() takes. A pair with fewer than
// two entries reads as 0, 0.
QPointF pairAt(const QVariant& pair) {
    const QVariantList p = pair.toList();
    return p.size() >= 2 ? QPointF(p.at(0).toDouble(), p.at(1).toDouble()) : QPointF();
}

}  // namespace

int TileMapView::markerAt(double x, double y) const {
    // Runs backwards because paintOverlays() draws later markers over earlier ones, so the one on
    // top is hit first. The hit area is a circle of 14 pixels, half of markerSize, its edge
    // included.
    for (qsizetype i = m_markers.size() - 1; i >= 0; --i) {
        const QPointF ll = pairAt(m_markers.at(i));
        const QPointF at = positionOf(ll.x(), ll.y());
        if (QLineF(at, QPointF(x, y)).length() <= markerSize / 2) return int(i);
    }
    return -1;
}

void TileMapView::paintOverlays(QPainter* painter) const {
    painter->setRenderHint(QPainter::Antialiasing);
    for (const QVariant& v : m_overlays) {
        const QVariantMap shape = v.toMap();
        painter->setBrush(shape.value(QStringLiteral("fill")).value<QColor>());
        const double width = shape.value(QStringLiteral("borderWidth"), 2).toDouble();
        // A pen of width 0 would still draw a thin line in Qt, so an outline is turned off with
        // NoPen.
        painter->setPen(width > 0 ? QPen(shape.value(QStringLiteral("border")).value<QColor>(), width) : Qt::NoPen);
        if (shape.value(QStringLiteral("type")).toString() == QLatin1String("circle")) {
            const QPointF centre = pairAt(shape.value(QStringLiteral("center")));
            // Web-Mercator metres per pixel at the centre's latitude.
            const double metresPerPixel = 40075016.686 * std::cos(centre.x() * M_PI / 180.0) /
                                          (mercator::tileSize * double(1 << m_zoom));
            // At zoom 13 a pixel spans about 19.1 m on the equator and 9.55 m at latitude 60, so a
            // radius of 500 m becomes about 26 pixels there and 52 here.
            const double r = shape.value(QStringLiteral("radiusMetres")).toDouble() / metresPerPixel;
            painter->drawEllipse(positionOf(centre.x(), centre.y()), r, r);
        } else {
            // Whatever isn't a circle is read as a polygon; drawPolygon() joins the last point to
            // the first, so the list need not repeat it.
            QPolygonF polygon;
            for (const QVariant& p : shape.value(QStringLiteral("points")).toList()) {
                const QPointF ll = pairAt(p);
                polygon << positionOf(ll.x(), ll.y());
            }
            painter->drawPolygon(polygon);
        }
    }
    QFont font = painter->font();
    font.setBold(true);
    font.setPixelSize(12);
    painter->setFont(font);
    // Drawn after the shapes so that they stay on top. The label is i + 1, while markerAt() and
    // markerTapped use the index from 0.
    for (qsizetype i = 0; i < m_markers.size(); ++i) {
        const QPointF ll = pairAt(m_markers.at(i));
        const QPointF at = positionOf(ll.x(), ll.y());
        const QRectF box(at.x() - markerSize / 2, at.y() - markerSize / 2, markerSize, markerSize);
        painter->setPen(QPen(Qt::white, 2));
        painter->setBrush(QColor(0x21, 0x96, 0xF3));
        painter->drawEllipse(box);
        painter->setPen(Qt::white);
        painter->drawText(box, Qt::AlignCenter, QString::number(i + 1));
    }
}

QUrl TileMapView::tileUrl(int zoom, int x, int y) const {
    if (!m_template.isEmpty()) {
        static const char* const subdomains[] = {"a", "b", "c", "d"};
        QString url = m_template;
        // The host changes from call to call, even for the same tile. Tiles are kept by key and
        // not by address, so this causes no second download.
        url.replace(QLatin1String("{s}"), QLatin1String(subdomains[m_subdomain++ % 4]));
        url.replace(QLatin1String("{z}"), QString::number(zoom));
        url.replace(QLatin1String("{x}"), QString::number(x));
        url.replace(QLatin1String("{y}"), QString::number(y));
        return QUrl(url);
    }
    // The base is a prefix, as configured; the tile path follows it.
    QString base = m_base.toString();
    // The parts are joined as text because resolving a relative path against a base without a
    // final slash would drop its last segment.
    if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    return QUrl(base + QStringLiteral("%1/%2/%3.png").arg(zoom).arg(x).arg(y));
}

void TileMapView::moveTo(double latitude, double longitude, int zoom) {
    m_lat = qBound(-maxLatitude, latitude, maxLatitude);
    // Folds the longitude into -180 to 180, so dragging round the world does not let it grow: 190
    // becomes -170.
    m_lon = std::remainder(longitude, 360.0);
    m_zoom = qBound(mercator::minZoom, zoom, mercator::maxZoom);
    // Raised before viewChanged, so bindings woken by the signal read the new revision.
    ++m_revision;
    emit viewChanged();
    requestVisibleTiles();
    update();
}

// Keeps the centre; a step past the zoom limits is clamped by moveTo().
void TileMapView::zoomBy(int steps) {
    moveTo(m_lat, m_lon, m_zoom + steps);
}

// Measures the offset from the centre in tiles, 256 pixels each, and adds half the item's size. In
// an item 400 wide, a point one tile east of the centre lies at x = 456, beyond the edge.
QPointF TileMapView::positionOf(double latitude, double longitude) const {
    const double s = mercator::tileSize;
    const double dx = (mercator::tileX(longitude, m_zoom) - mercator::tileX(m_lon, m_zoom)) * s;
    const double dy = (mercator::tileY(latitude, m_zoom) - mercator::tileY(m_lat, m_zoom)) * s;
    return {width() / 2 + dx, height() / 2 + dy};
}

// Reverses positionOf(): the item's middle gives back the centre. Latitude is in x() and longitude
// in y().
QPointF TileMapView::coordinateAt(double x, double y) const {
    const double s = mercator::tileSize;
    const double tx = mercator::tileX(m_lon, m_zoom) + (x - width() / 2) / s;
    const double ty = mercator::tileY(m_lat, m_zoom) + (y - height() / 2) / s;
    return {mercator::latitude(ty, m_zoom), mercator::longitude(tx, m_zoom)};
}

void TileMapView::paint(QPainter* painter) {
    const double s = mercator::tileSize;
    const double cx = mercator::tileX(m_lon, m_zoom), cy = mercator::tileY(m_lat, m_zoom);
    // The item's top left corner in tile units. With a width of 512 and cx = 10.3, left is 9.3:
    // columns 9, 10 and 11 are drawn, the first starting at -76.8 pixels.
    const double left = cx - width() / 2 / s, top = cy - height() / 2 / s;
    const int n = 1 << m_zoom;
    // Without a tile server nothing is drawn: the picker's own box and note show through.
    if (!hasTiles()) return;
    // The grey shows wherever a tile is still loading or has failed.
    painter->fillRect(QRectF(0, 0, width(), height()), QColor(0xE5E3DF));
    for (int ty = int(std::floor(top)); ty < std::ceil(top + height() / s); ++ty) {
        // Rows end at the poles, while columns go round the world.
        if (ty < 0 || ty >= n) continue;
        for (int tx = int(std::floor(left)); tx < std::ceil(left + width() / s); ++tx) {
            // The remainder of a negative number is negative in C++, hence the added n: with n =
            // 4, column -1 becomes 3. The target rectangle uses the unwrapped tx, so the tile
            // lands where the view needs it.
            const int wrapped = ((tx % n) + n) % n;
            const auto it = m_tiles.constFind(key(m_zoom, wrapped, ty));
            if (it == m_tiles.constEnd()) continue;
            const QRectF target((tx - left) * s, (ty - top) * s, s, s);
            painter->drawImage(target, *it);
        }
    }
    paintOverlays(painter);
}

void TileMapView::requestVisibleTiles() {
    // Before the item has a size nothing is visible; geometryChange() calls again once it has one.
    if (!hasTiles() || width() <= 0 || height() <= 0) return;
    const double s = mercator::tileSize;
    const double cx = mercator::tileX(m_lon, m_zoom), cy = mercator::tileY(m_lat, m_zoom);
    const double left = cx - width() / 2 / s, top = cy - height() / 2 / s;
    const int n = 1 << m_zoom;
    // Walks the same range as paint(); the two must agree, or paint() would look for tiles that
    // were not requested.
    for (int ty = int(std::floor(top)); ty < std::ceil(top + height() / s); ++ty) {
        if (ty < 0 || ty >= n) continue;
        for (int tx = int(std::floor(left)); tx < std::ceil(left + width() / s); ++tx)
            fetch(m_zoom, ((tx % n) + n) % n, ty);
    }
}

void TileMapView::fetch(int zoom, int x, int y) {
    const quint64 k = key(zoom, x, y);
    // A failed tile is not asked for again until the source changes, so repaints and drags don't
    // repeat hopeless requests.
    if (m_tiles.contains(k) || m_pending.contains(k) || m_failed.contains(k)) return;
    QNetworkRequest request(tileUrl(zoom, x, y));
    // Tile servers ask clients to name themselves; the editor's style is asked without a name.
    if (m_template.isEmpty())
        request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("com.velkaro.app"));
    // A stalled request is aborted after 15 seconds and then counts as failed, which takes it off
    // the pending count.
    request.setTransferTimeout(15000);
    m_pending.insert(k);
    emit pendingTilesChanged();
    // The source at the time of the request, compared when the reply comes: a late tile of an
    // earlier source would otherwise be stored under a key that now belongs to the new one.
    const QUrl base = m_base;
    const QString pattern = m_template;
    QNetworkReply* reply = m_network.get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, k, base, pattern] {
        reply->deleteLater();
        m_pending.remove(k);
        if (base == m_base && pattern == m_template) {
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
        // Sent last, so a handler that sees the count fall finds the tile already stored.
        emit pendingTilesChanged();
    });
}

void TileMapView::mousePressEvent(QMouseEvent* event) {
    m_pressPos = m_lastPos = event->position();
    m_dragging = false;
    // Accepting the press is what brings the following moves and the release to this item.
    event->accept();
}

void TileMapView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    // Small movements still count as a tap: an offset of (3, 2) adds up to 5 and is ignored, (4,
    // 2) reaches 6 and starts a drag. m_lastPos is still the press position then, so the first
    // step covers the whole distance.
    if (!m_dragging && (pos - m_pressPos).manhattanLength() < 6) return;
    m_dragging = true;
    const QPointF delta = pos - m_lastPos;
    m_lastPos = pos;
    // The centre moves against the pointer: after a drag of 10 pixels to the right, the point that
    // lay 10 pixels left of the middle becomes the centre.
    const QPointF centre = coordinateAt(width() / 2 - delta.x(), height() / 2 - delta.y());
    moveTo(centre.x(), centre.y(), m_zoom);
}

void TileMapView::mouseReleaseEvent(QMouseEvent* event) {
    // The end of a drag reports nothing. A tap is offered to the markers first, and gives a
    // coordinate only when none is hit.
    if (!m_dragging) {
        const int marker = markerAt(event->position().x(), event->position().y());
        if (marker >= 0) {
            emit markerTapped(marker);
            m_dragging = false;
            return;
        }
        const QPointF point = coordinateAt(event->position().x(), event->position().y());
        emit tapped(point.x(), point.y());
    }
    m_dragging = false;
}

void TileMapView::wheelEvent(QWheelEvent* event) {
    // One zoom level per event, whatever the size of the turn; a purely horizontal scroll changes
    // nothing.
    const int steps = event->angleDelta().y() > 0 ? 1 : event->angleDelta().y() < 0 ? -1 : 0;
    if (steps != 0) zoomBy(steps);
    event->accept();
}

void TileMapView::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // positionOf() depends on the item's size, so items placed through viewRevision must be placed
    // again although the centre hasn't moved.
    ++m_revision;
    emit viewChanged();
    requestVisibleTiles();
}

}  // namespace velkaro
