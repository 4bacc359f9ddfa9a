#pragma once

// The boundary editor of a polygon delivery zone: the served areas of the marketplace loaded once,
// the boundary points tapped on the map, and the containment test re-run on every change. What the
// map draws (the red areas, the boundary in blue or orange, the numbered points) is given as
// overlays for TileMapView. Nothing is written here; the zones screen stores the result.

#include "app/screen_controller.h"
#include "screens/delivery/zones_geometry.h"

#include <qcorotask.h>
#include <QtQml/qqmlregistration.h>
#include <QJsonArray>
#include <QObject>
#include <QVariantList>

namespace velkaro {
class SupabaseClient;
}

namespace velkaro::delivery {

// The marketplace's active served areas as read: the rows, or the error that stopped the read.
struct AreasLoad {
    QJsonArray rows;
    QString error;  // empty: the rows are the answer
};
// Reads every column of the active rows of ecosystem_zones. Never throws.
QCoro::Task<AreasLoad> fetchEcosystemAreas(SupabaseClient* client);
// The areas as TileMapView overlays: polygons, and circles of radius_km without a polygon, in red
// with a faint fill.
QVariantList ecosystemAreaOverlays(const QList<EcosystemArea>& areas);

class ZonePolygonEditorController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the zones screen")
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    Q_PROPERTY(int pointCount READ pointCount NOTIFY changed)
    Q_PROPERTY(bool within READ within NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    // Shapes for TileMapView.overlays and points for its markers.
    Q_PROPERTY(QVariantList overlays READ overlays NOTIFY changed)
    Q_PROPERTY(QVariantList markers READ markers NOTIFY changed)
    Q_PROPERTY(double centerLatitude READ centerLatitude NOTIFY changed)
    Q_PROPERTY(double centerLongitude READ centerLongitude NOTIFY changed)
public:
    static constexpr double kStartLatitude = 42.8746;
    static constexpr double kStartLongitude = 74.5698;
    static constexpr int kZoom = 12;

    explicit ZonePolygonEditorController(QObject* parent = nullptr);
    ZonePolygonEditorController(vx::ProviderContainer* container, QObject* parent);

    bool loading() const { return m_loading; }
    QString loadError() const { return m_loadError; }
    int pointCount() const { return int(m_points.size()); }
    bool within() const { return m_within; }
    bool canSave() const { return m_within && !m_loading && m_points.size() >= 3; }
    QVariantList overlays() const;
    QVariantList markers() const;
    double centerLatitude() const { return m_center.lat; }
    double centerLongitude() const { return m_center.lng; }
    const QList<GeoPoint>& points() const { return m_points; }
    // The boundary as stored: [[lat, lng], ...] in drawing order, not closed.
    QJsonArray polygonPoints() const;

    Q_INVOKABLE void addPoint(double latitude, double longitude);
    Q_INVOKABLE void removePoint(int index);
    Q_INVOKABLE void undo();
    Q_INVOKABLE void clear();

signals:
    void changed();
    void loadEnded();
    // The areas have loaded before any point was placed: the map goes to their first centre.
    void moveMap(double latitude, double longitude, int zoom);

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    void loaded(const QJsonArray& rows, const QString& error);
    void retest();

    bool m_loading = true;
    bool m_within = true;
    QString m_loadError;
    QJsonArray m_rows;
    QList<EcosystemArea> m_areas;
    QList<GeoPoint> m_points;
    GeoPoint m_center{kStartLatitude, kStartLongitude};
};

}  // namespace velkaro::delivery
