#pragma once

#include <QtQml/qqmlregistration.h>
#include <QHash>
#include <QImage>
#include <QNetworkAccessManager>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QSet>
#include <QUrl>
#include <QVariantList>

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
// by "{z}/{x}/{y}.png", or from `tileUrlTemplate` with its {z}, {x}, {y} and {s} (the subdomains
// a to d in turn), and are kept in memory for the life of the view. Over the tiles it draws
// `overlays` (polygons and circles in metres, each with its fill, border and border width) and
// `markers` (round blue points numbered from 1); a tap on a marker reports the marker, elsewhere
// the coordinate.
class TileMapView : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl tileBaseUrl READ tileBaseUrl WRITE setTileBaseUrl NOTIFY tileBaseUrlChanged)
    Q_PROPERTY(QString tileUrlTemplate READ tileUrlTemplate WRITE setTileUrlTemplate NOTIFY tileBaseUrlChanged)
    // [{type: "polygon", points: [[lat, lng], ...]} or {type: "circle", center: [lat, lng],
    //   radiusMetres}, each with fill, border (colours) and borderWidth].
    Q_PROPERTY(QVariantList overlays READ overlays WRITE setOverlays NOTIFY overlaysChanged)
    // [[lat, lng], ...]
    Q_PROPERTY(QVariantList markers READ markers WRITE setMarkers NOTIFY overlaysChanged)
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
    QString tileUrlTemplate() const { return m_template; }
    void setTileUrlTemplate(const QString& text);
    QVariantList overlays() const { return m_overlays; }
    void setOverlays(const QVariantList& overlays);
    QVariantList markers() const { return m_markers; }
    void setMarkers(const QVariantList& markers);
    static constexpr double markerSize = 28;
    // The marker under an item position (the last drawn wins), or -1.
    Q_INVOKABLE int markerAt(double x, double y) const;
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

    // The template's {s} takes the next of a, b, c, d on every call.
    QUrl tileUrl(int zoom, int x, int y) const;
    void paint(QPainter* painter) override;

signals:
    void tileBaseUrlChanged();
    void viewChanged();
    void pendingTilesChanged();
    void tapped(double latitude, double longitude);
    void markerTapped(int index);
    void overlaysChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    bool hasTiles() const { return !m_base.isEmpty() || !m_template.isEmpty(); }
    void paintOverlays(QPainter* painter) const;
    void requestVisibleTiles();
    void fetch(int zoom, int x, int y);
    static quint64 key(int zoom, int x, int y) {
        return (quint64(zoom) << 48) | (quint64(x) << 24) | quint64(y);
    }

    QUrl m_base;
    QString m_template;
    mutable int m_subdomain = 0;
    QVariantList m_overlays, m_markers;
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
