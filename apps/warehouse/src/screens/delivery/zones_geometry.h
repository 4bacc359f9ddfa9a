#pragma once

// The containment test of the delivery zone editor: whether every boundary point of a drawn zone
// lies in one of the areas the marketplace serves (its polygons and circles). Pure functions, so the
// editor re-runs the whole test on every tap without caching anything.

#include <QJsonArray>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace velkaro::delivery {

struct GeoPoint {
    double lat = 0.0;
    double lng = 0.0;
    bool operator==(const GeoPoint&) const = default;
};

// Even-odd rule with a ray from the point towards increasing latitude, the coordinates taken as
// plane coordinates. An edge counts only when exactly one end lies strictly east of the point, so
// an edge along the point's meridian never counts and nothing divides by zero.
bool isPointInPolygon(const GeoPoint& point, const QList<GeoPoint>& polygon);

// Geodesic distance in metres on the WGS-84 ellipsoid by Vincenty's inverse formula (at most 200
// iterations). None when the formula does not converge (nearly antipodal points); 0 for coincident
// points.
std::optional<double> vincentyDistance(const GeoPoint& a, const GeoPoint& b);

// Whole kilometres from metres, halves away from zero.
long long roundKilometres(double metres);

// The edges of a polygon by bands of longitude, made once when the areas load. An edge counts for a
// point only when the point's longitude lies in [west end, east end) of the edge, so only the edges
// whose span meets the point's band can count: the test walks those alone and gives the answer of
// isPointInPolygon over every edge.
struct EdgeBands {
    double west = 0, east = 0;  // the polygon's longitudes; outside them no edge counts
    double width = 0;           // of one band
    std::vector<int> offsets;   // band b holds edges[offsets[b] .. offsets[b + 1])
    std::vector<int> edges;     // index i: the edge from vertex i to vertex i + 1 (the last to the first)
    int bandOf(double lng) const;
};
EdgeBands edgeBands(const QList<GeoPoint>& polygon);
// isPointInPolygon(point, polygon) through the polygon's bands.
bool isPointInBandedPolygon(const GeoPoint& point, const QList<GeoPoint>& polygon, const EdgeBands& bands);

// One served area, read once from its row: a polygon (at least 3 pairs) or a circle.
struct EcosystemArea {
    QList<GeoPoint> polygon;           // empty: a circle
    EdgeBands bands;                   // of the polygon
    std::optional<GeoPoint> centre;    // none: the row's centre does not read as two numbers
    double radiusKm = 0.0;             // a missing radius counts as 0
};
QList<EcosystemArea> ecosystemAreas(const QJsonArray& rows);

// Whether an area holds the point. A circle is held by whole kilometres (halves away from zero); a
// circle without a readable centre, or whose distance cannot be computed, holds nothing.
bool areaHolds(const EcosystemArea& area, const GeoPoint& point);

// The test itself over the served areas in their loaded order. A load error fails it; no areas or
// no points pass; otherwise every point must lie in some area.
bool isWithinEcosystem(const QList<GeoPoint>& boundary, const QList<EcosystemArea>& areas, bool loadFailed);

// A row's polygon_points as coordinates; pairs that do not read as two numbers are skipped.
QList<GeoPoint> polygonOf(const QJsonArray& pairs);

}  // namespace velkaro::delivery
