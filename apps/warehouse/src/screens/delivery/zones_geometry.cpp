/*
 * Decides whether the points of a drawn zone lie inside the served areas. ecosystemAreas turns
 * database rows into areas, each with a polygon and its longitude bands or with a circle.
 * isWithinEcosystem then asks areaHolds about each boundary point and stops at the first point
 * that no area holds. A polygon is answered by counting edge crossings within one band, a circle
 * by an ellipsoid distance rounded to kilometres. The functions share no state, but bands store
 * vertex indexes, so they must be used with the polygon they were built from.
 */
#include "screens/delivery/zones_geometry.h"

#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velkaro::delivery {

namespace {

// Whether the edge from a to b counts for the point, and then whether it crosses the ray above it.
inline bool crossesAbove(const GeoPoint& point, const GeoPoint& a, const GeoPoint& b) {
    // A vertex on the point's own meridian counts as not east. A boundary that passes through that
    // vertex is therefore counted once, and one that turns back there is counted twice or not at
    // all, which keeps the parity right.
    if ((a.lng > point.lng) == (b.lng > point.lng)) return false;
    // Exactly one end is east of the point, so the two longitudes differ.
    return point.lat < a.lat + (b.lat - a.lat) * (point.lng - a.lng) / (b.lng - a.lng);
}

}  // namespace

// Each crossing flips the answer. For the square (0,0), (0,10), (10,10), (10,0) and the point
// (5,5), two edges span longitude 5. The one at latitude 0 is below the point and the one at
// latitude 10 is above it, so one flip gives true. An empty polygon gives false.
bool isPointInPolygon(const GeoPoint& point, const QList<GeoPoint>& polygon) {
    bool inside = false;
    const qsizetype n = polygon.size();
    for (qsizetype i = 0; i < n; ++i)
        if (crossesAbove(point, polygon.at(i), polygon.at((i + 1) % n))) inside = !inside;
    return inside;
}

// Needs offsets already sized, since the number of bands is read from it. The clamp is done on the
// double before the cast, so a far longitude cannot overflow int. With west 70, width 0.5 and 8
// bands, 71.3 gives band 2, and the east end 74 would give 8 and is put in band 7.
int EdgeBands::bandOf(double lng) const {
    const int count = int(offsets.size()) - 1;
    const double at = width > 0 ? std::floor((lng - west) / width) : 0.0;
    return at <= 0 ? 0 : at >= count - 1 ? count - 1 : int(at);
}

EdgeBands edgeBands(const QList<GeoPoint>& polygon) {
    EdgeBands bands;
    const qsizetype n = polygon.size();
    // Offsets stay empty here, which isPointInBandedPolygon checks before it indexes them.
    if (n == 0) return bands;
    bands.west = bands.east = polygon.first().lng;
    for (const GeoPoint& p : polygon) {
        bands.west = std::min(bands.west, p.lng);
        bands.east = std::max(bands.east, p.lng);
    }
    // About eight edges a band; fewer bands when long edges would fill them past sixteen entries an
    // edge (a zigzag across the whole area), down to one band, which is the plain walk.
    int count = int(std::clamp<qsizetype>(n / 8, 1, 4096));
    // Each round sizes the bands and counts the entries they would need. 800 vertices start at 100
    // bands with a limit of 12800 entries; if long edges exceed it, the next tries are 50, 25, 12,
    // 6, 3 and 1.
    for (;; count = std::max(1, count / 2)) {
        bands.width = (bands.east - bands.west) / count;
        // Must come before the calls to bandOf below, which takes the band count from this size.
        bands.offsets.assign(size_t(count) + 1, 0);
        qsizetype entries = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const double a = polygon.at(i).lng, b = polygon.at((i + 1) % n).lng;
            if (a == b) continue;  // along a meridian: never counts
            // An edge is entered in every band it touches, both ends included: from band 2 to band
            // 5 it takes four entries.
            entries += bands.bandOf(std::max(a, b)) - bands.bandOf(std::min(a, b)) + 1;
        }
        if (count == 1 || entries <= 16 * n) break;
    }
    // Counts, then offsets, then the edges in their bands.
    std::vector<int> fill(size_t(count), 0);
    // The count of band b goes into slot b + 1, so the running sum below leaves the start of band
    // b in slot b.
    for (qsizetype i = 0; i < n; ++i) {
        const double a = polygon.at(i).lng, b = polygon.at((i + 1) % n).lng;
        if (a == b) continue;
        for (int band = bands.bandOf(std::min(a, b)), last = bands.bandOf(std::max(a, b)); band <= last; ++band)
            ++bands.offsets[size_t(band) + 1];
    }
    // Counts of 3, 0 and 2 are held as 0, 3, 0, 2 and become 0, 3, 3, 5: band 1 is empty and band
    // 2 starts at entry 3.
    for (int band = 0; band < count; ++band) bands.offsets[size_t(band) + 1] += bands.offsets[size_t(band)];
    bands.edges.resize(size_t(bands.offsets.back()));
    // Walks the edges exactly as the counting pass did, so each band receives as many entries as
    // were reserved for it; fill holds how many are already placed.
    for (qsizetype i = 0; i < n; ++i) {
        const double a = polygon.at(i).lng, b = polygon.at((i + 1) % n).lng;
        if (a == b) continue;
        for (int band = bands.bandOf(std::min(a, b)), last = bands.bandOf(std::max(a, b)); band <= last; ++band)
            bands.edges[size_t(bands.offsets[size_t(band)] + fill[size_t(band)]++)] = int(i);
    }
    return bands;
}

bool isPointInBandedPolygon(const GeoPoint& point, const QList<GeoPoint>& polygon, const EdgeBands& bands) {
    // West of every vertex all ends are east of the point; east of them none is: no edge counts.
    if (bands.offsets.empty() || point.lng < bands.west || point.lng >= bands.east) return false;
    // One band is enough: bandOf never decreases with longitude, so an edge that spans the point's
    // longitude was also entered in the point's band.
    const int band = bands.bandOf(point.lng);
    const qsizetype n = polygon.size();
    bool inside = false;
    for (int k = bands.offsets[size_t(band)], end = bands.offsets[size_t(band) + 1]; k < end; ++k) {
        const int i = bands.edges[size_t(k)];
        if (crossesAbove(point, polygon.at(i), polygon.at((i + 1) % n))) inside = !inside;
    }
    return inside;
}

std::optional<double> vincentyDistance(const GeoPoint& p1, const GeoPoint& p2) {
    constexpr double a = 6378137.0;
    constexpr double f = 1.0 / 298.257223563;
    constexpr double b = a * (1.0 - f);
    constexpr double rad = std::numbers::pi / 180.0;

    const double L = (p2.lng - p1.lng) * rad;
    // Reduced latitudes carry both points onto an auxiliary sphere, where the loop below solves
    // for the longitude difference lambda.
    const double U1 = std::atan((1.0 - f) * std::tan(p1.lat * rad));
    const double U2 = std::atan((1.0 - f) * std::tan(p2.lat * rad));
    const double sinU1 = std::sin(U1), cosU1 = std::cos(U1);
    const double sinU2 = std::sin(U2), cosU2 = std::cos(U2);

    double lambda = L;
    double sinSigma = 0, cosSigma = 0, sigma = 0, cosSqAlpha = 0, cos2SigmaM = 0;
    bool converged = false;
    for (int i = 0; i < 200; ++i) {
        const double sinLambda = std::sin(lambda), cosLambda = std::cos(lambda);
        const double t1 = cosU2 * sinLambda;
        const double t2 = cosU1 * sinU2 - sinU1 * cosU2 * cosLambda;
        sinSigma = std::sqrt(t1 * t1 + t2 * t2);
        // Must stay ahead of the division by sinSigma below.
        if (sinSigma == 0.0) return 0.0;  // coincident points
        cosSigma = sinU1 * sinU2 + cosU1 * cosU2 * cosLambda;
        sigma = std::atan2(sinSigma, cosSigma);
        const double sinAlpha = cosU1 * cosU2 * sinLambda / sinSigma;
        cosSqAlpha = 1.0 - sinAlpha * sinAlpha;
        // On the equator cos²α is 0 and the term vanishes.
        cos2SigmaM = cosSqAlpha != 0.0 ? cosSigma - 2.0 * sinU1 * sinU2 / cosSqAlpha : 0.0;
        const double C = f / 16.0 * cosSqAlpha * (4.0 + f * (4.0 - 3.0 * cosSqAlpha));
        const double previous = lambda;
        lambda = L + (1.0 - C) * f * sinAlpha *
                         (sigma + C * sinSigma * (cos2SigmaM + C * cosSigma * (-1.0 + 2.0 * cos2SigmaM * cos2SigmaM)));
        // The tolerance is in radians, about 0.006 mm along the equator.
        if (std::abs(lambda - previous) <= 1e-12) {
            converged = true;
            break;
        }
    }
    // NaN coordinates also end here, because a comparison with NaN never meets the tolerance.
    if (!converged) return std::nullopt;

    const double uSq = cosSqAlpha * (a * a - b * b) / (b * b);
    const double A = 1.0 + uSq / 16384.0 * (4096.0 + uSq * (-768.0 + uSq * (320.0 - 175.0 * uSq)));
    const double B = uSq / 1024.0 * (256.0 + uSq * (-128.0 + uSq * (74.0 - 47.0 * uSq)));
    const double deltaSigma =
        B * sinSigma *
        (cos2SigmaM + B / 4.0 *
                          (cosSigma * (-1.0 + 2.0 * cos2SigmaM * cos2SigmaM) -
                           B / 6.0 * cos2SigmaM * (-3.0 + 4.0 * sinSigma * sinSigma) *
                               (-3.0 + 4.0 * cos2SigmaM * cos2SigmaM)));
    const double s = b * A * (sigma - deltaSigma);
    if (!std::isfinite(s)) return std::nullopt;
    return s;
}

// 1499 m gives 1 and 1500 m gives 2.
long long roundKilometres(double metres) {
    return std::llround(metres * 0.001);
}

namespace {

// A missing key, null or a number written as a string all give none; nothing is converted.
std::optional<double> numberOf(const QJsonValue& v) {
    if (!v.isDouble()) return std::nullopt;
    const double d = v.toDouble();
    return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

}  // namespace

// Every row adds an area, even one that reads as neither shape. Such an area holds nothing but
// keeps the list from being empty, and an empty list would let every point pass.
QList<EcosystemArea> ecosystemAreas(const QJsonArray& rows) {
    QList<EcosystemArea> out;
    out.reserve(rows.size());
    for (const QJsonValue& v : rows) {
        const QJsonObject row = v.toObject();
        EcosystemArea area;
        const QJsonValue pairs = row.value(QLatin1String("polygon_points"));
        if (pairs.isArray() && pairs.toArray().size() >= 3) area.polygon = polygonOf(pairs.toArray());
        if (!area.polygon.isEmpty()) area.bands = edgeBands(area.polygon);
        const std::optional<double> lat = numberOf(row.value(QLatin1String("center_lat")));
        const std::optional<double> lng = numberOf(row.value(QLatin1String("center_lng")));
        if (lat && lng) area.centre = GeoPoint{*lat, *lng};
        area.radiusKm = numberOf(row.value(QLatin1String("radius_km"))).value_or(0.0);
        out.append(area);
    }
    return out;
}

// The polygon wins when a row has both shapes. With a radius of 5, a point 5499 m away rounds to 5
// and is held, while one at 5500 m rounds to 6 and is not.
bool areaHolds(const EcosystemArea& area, const GeoPoint& point) {
    if (!area.polygon.isEmpty()) return isPointInBandedPolygon(point, area.polygon, area.bands);
    if (!area.centre) return false;
    const std::optional<double> metres = vincentyDistance(point, *area.centre);
    return metres && double(roundKilometres(*metres)) <= area.radiusKm;
}

QList<GeoPoint> polygonOf(const QJsonArray& pairs) {
    QList<GeoPoint> out;
    out.reserve(pairs.size());
    for (const QJsonValue& v : pairs) {
        const QJsonArray pair = v.toArray();
        if (pair.size() < 2 || !pair.at(0).isDouble() || !pair.at(1).isDouble()) continue;
        out.append(GeoPoint{pair.at(0).toDouble(), pair.at(1).toDouble()});
    }
    return out;
}

bool isWithinEcosystem(const QList<GeoPoint>& boundary, const QList<EcosystemArea>& areas, bool loadFailed) {
    // Must be tested before the empty list, since a failed load also leaves no areas and would
    // otherwise pass.
    if (loadFailed) return false;
    if (areas.isEmpty() || boundary.isEmpty()) return true;
    for (const GeoPoint& point : boundary) {
        bool held = false;
        for (const EcosystemArea& area : areas) {
            if (areaHolds(area, point)) {
                held = true;
                break;
            }
        }
        if (!held) return false;
    }
    return true;
}

}  // namespace velkaro::delivery
