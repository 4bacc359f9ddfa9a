#pragma once

#include <QtQml/qqmlregistration.h>
#include <QHash>
#include <QImage>
#include <QNetworkAccessManager>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QSet>
#include <QUrl>

namespace velkaro {

// Web-Mercator arithmetic in tile units: at zoom z the world is 2^z tiles of 256 pixels.
namespace mercator {
inline constexpr int tileSize = 256;
inline constexpr int minZoom = 2;
inline constexpr int maxZoom = 19;
double tileX(double longitude, int zoom);
double tileY(double latitude, int zoom);
double longitude(double tileX, int zoom);
double latitude(double tileY, int zoom);
}  // namespace mercator

// A raster tile map: draws the tiles around its centre at a whole zoom, pans by dragging,
// zooms with the wheel, and reports taps as coordinates. Tiles come from `tileBaseUrl` followed
// by "{z}/{x}/{y}.png" and are kept in memory for the life of the view.
class TileMapView : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl tileBaseUrl READ tileBaseUrl WRITE setTileBaseUrl NOTIFY tileBaseUrlChanged)
    Q_PROPERTY(double centerLatitude READ centerLatitude NOTIFY viewChanged)
    Q_PROPERTY(double centerLongitude READ centerLongitude NOTIFY viewChanged)
    Q_PROPERTY(int zoom READ zoom NOTIFY viewChanged)
    Q_PROPERTY(int pendingTiles READ pendingTiles NOTIFY pendingTilesChanged)
    // Bumped by every change of centre, zoom or size: bindings that place items on the map use it.
    Q_PROPERTY(int viewRevision READ viewRevision NOTIFY viewChanged)
public:
    explicit TileMapView(QQuickItem* parent = nullptr);

    QUrl tileBaseUrl() const { return m_base; }
    void setTileBaseUrl(const QUrl& url);
    double centerLatitude() const { return m_lat; }
    double centerLongitude() const { return m_lon; }
    int zoom() const { return m_zoom; }
    int pendingTiles() const { return int(m_pending.size()); }
    int viewRevision() const { return m_revision; }

    // The camera: centre on a point at a zoom (clamped to the tile server's range).
    Q_INVOKABLE void moveTo(double latitude, double longitude, int zoom);
    Q_INVOKABLE void zoomBy(int steps);
    // Where a point lies in the item, and which point lies under an item position.
    Q_INVOKABLE QPointF positionOf(double latitude, double longitude) const;
    Q_INVOKABLE QPointF coordinateAt(double x, double y) const;  // (latitude, longitude)

    QUrl tileUrl(int zoom, int x, int y) const;
    void paint(QPainter* painter) override;

signals:
    void tileBaseUrlChanged();
    void viewChanged();
    void pendingTilesChanged();
    void tapped(double latitude, double longitude);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void requestVisibleTiles();
    void fetch(int zoom, int x, int y);
    static quint64 key(int zoom, int x, int y) {
        return (quint64(zoom) << 48) | (quint64(x) << 24) | quint64(y);
    }

    QUrl m_base;
    double m_lat = 42.87, m_lon = 74.59;
    int m_zoom = 13;
    QNetworkAccessManager m_network;
    QHash<quint64, QImage> m_tiles;
    QSet<quint64> m_pending;
    QSet<quint64> m_failed;
    QPointF m_pressPos, m_lastPos;
    bool m_dragging = false;
    int m_revision = 0;
};

}  // namespace velkaro
