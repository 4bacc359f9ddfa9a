/*
 * Keeps the boundary points of a zone being drawn and judges them against the served areas, which
 * are read once when the container is attached. Every edit changes m_points and then calls retest,
 * which refreshes m_within and emits changed, so the overlays, markers and canSave are read from
 * the same state. The load ends in loaded whether it succeeded or not. A failure is kept in
 * m_loadError, which makes the containment test fail and so blocks saving.
 */
#include "screens/delivery/zones_polygon_editor.h"

#include "common/error_text.h"
#include "data/backend/supabase.h"

#include <QColor>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QVariantMap>

#include <cmath>
#include <exception>

namespace velkaro::delivery {

namespace {

Q_LOGGING_CATEGORY(lcZoneEditor, "velkaro.delivery.zone_editor")

constexpr QRgb kRed = 0xFFF44336;
constexpr QRgb kBlue = 0xFF2196F3;
constexpr QRgb kOrange = 0xFFFF9800;

PostgrestQuery areasQuery(SupabaseClient* client) {
    PostgrestQuery query = client->from(QStringLiteral("ecosystem_zones")).select();
    query.eq(QStringLiteral("is_active"), true);
    return query;
}

QColor withAlpha(QRgb rgb, double opacity) {
    QColor c = QColor::fromRgba(rgb);
    c.setAlphaF(float(opacity));
    return c;
}

// The explicit QVariant keeps each pair as one element; streaming a bare QVariantList would join
// its numbers to the outer list.
QVariantList pairsOf(const QList<GeoPoint>& points) {
    QVariantList out;
    out.reserve(points.size());
    for (const GeoPoint& p : points) out << QVariant(QVariantList{p.lat, p.lng});
    return out;
}

}  // namespace

// An exception becomes text in the result, so the caller has one continuation for both outcomes.
// An answer that is not an array becomes an empty list of rows.
QCoro::Task<AreasLoad> fetchEcosystemAreas(SupabaseClient* client) {
    AreasLoad result;
    try {
        result.rows = (co_await areasQuery(client).execute()).toArray();
    } catch (const std::exception& e) {
        result.error = errorText(e);
    }
    co_return result;
}

// Chooses the shape as areaHolds does, polygon first, so the map shows what the test uses. A row
// with no polygon and no positive radius draws nothing.
QVariantList ecosystemAreaOverlays(const QList<EcosystemArea>& areas) {
    QVariantList out;
    const QColor redBorder = withAlpha(kRed, 0.3), redFill = withAlpha(kRed, 0.05);
    for (const EcosystemArea& area : areas) {
        if (!area.polygon.isEmpty()) {
            out << QVariantMap{{QStringLiteral("type"), QStringLiteral("polygon")},
                               {QStringLiteral("points"), pairsOf(area.polygon)},
                               {QStringLiteral("border"), redBorder},
                               {QStringLiteral("fill"), redFill},
                               {QStringLiteral("borderWidth"), 2}};
        } else if (area.centre && area.radiusKm > 0) {
            out << QVariantMap{{QStringLiteral("type"), QStringLiteral("circle")},
                               {QStringLiteral("center"), QVariantList{area.centre->lat, area.centre->lng}},
                               {QStringLiteral("radiusMetres"), area.radiusKm * 1000.0},
                               {QStringLiteral("border"), redBorder},
                               {QStringLiteral("fill"), redFill},
                               {QStringLiteral("borderWidth"), 2}};
        }
    }
    return out;
}

ZonePolygonEditorController::ZonePolygonEditorController(QObject* parent) : ScreenController(parent) {}

ZonePolygonEditorController::ZonePolygonEditorController(vx::ProviderContainer* container, QObject* parent)
    : ScreenController(parent) {
    attach(container);
}

void ZonePolygonEditorController::attached(vx::ProviderContainer* container) {
    tasks().run(fetchEcosystemAreas(container->read(supabaseClientProvider)),
                [this](const AreasLoad& result) { loaded(result.rows, result.error); });
}

// The first row's centre is needed to place the map, so a non-empty answer without one is treated
// as a failed load: its areas are not stored and the zone cannot be saved. An answer with no rows
// is a success without limits.
void ZonePolygonEditorController::loaded(const QJsonArray& rows, const QString& error) {
    m_loading = false;
    QString failure = error;
    std::optional<GeoPoint> centre;
    if (failure.isEmpty() && !rows.isEmpty()) {
        const QJsonObject first = rows.first().toObject();
        const QJsonValue lat = first.value(QLatin1String("center_lat"));
        const QJsonValue lng = first.value(QLatin1String("center_lng"));
        if (lat.isDouble() && lng.isDouble() && std::isfinite(lat.toDouble()) && std::isfinite(lng.toDouble()))
            centre = GeoPoint{lat.toDouble(), lng.toDouble()};
        else
            failure = QStringLiteral("у первой зоны нет координат центра");
    }
    if (!failure.isEmpty()) {
        qCWarning(lcZoneEditor).noquote() << QStringLiteral("Error loading ecosystem zones: ") + failure;
        m_loadError = failure;
    } else {
        m_rows = rows;
        m_areas = ecosystemAreas(rows);
        if (centre) {
            m_center = *centre;
            // A late answer does not pull the map away from points already placed.
            if (m_points.isEmpty()) emit moveMap(m_center.lat, m_center.lng, kZoom);
        }
    }
    // Points placed during the load were tested against an empty list and passed, so they are
    // judged again now that the areas or the error are known. Until then canSave is held back by
    // m_loading.
    retest();
    emit loadEnded();
}

// Has to follow every change of points, areas or load error, because m_within is stored and not
// computed when read.
void ZonePolygonEditorController::retest() {
    m_within = isWithinEcosystem(m_points, m_areas, !m_loadError.isEmpty());
    emit changed();
}

void ZonePolygonEditorController::addPoint(double latitude, double longitude) {
    // JSON has no form for NaN or infinity, and such a point could not be compared with any area.
    if (!std::isfinite(latitude) || !std::isfinite(longitude)) return;
    m_points.append(GeoPoint{latitude, longitude});
    retest();
}

void ZonePolygonEditorController::removePoint(int index) {
    if (index < 0 || index >= m_points.size()) return;
    m_points.removeAt(index);
    retest();
}

// Drops the last point in the list and is no history of actions: a point taken out by removePoint
// does not come back.
void ZonePolygonEditorController::undo() {
    if (m_points.isEmpty()) return;
    m_points.removeLast();
    retest();
}

// With no points the test passes unless the load failed, but canSave still asks for three points.
void ZonePolygonEditorController::clear() {
    m_points.clear();
    retest();
}

// Latitude comes first, the order in which polygonOf reads the pairs back.
QJsonArray ZonePolygonEditorController::polygonPoints() const {
    QJsonArray out;
    for (const GeoPoint& p : m_points) out.append(QJsonArray{p.lat, p.lng});
    return out;
}

// The boundary follows the served areas in the list. Two points are enough to draw it, though
// saving needs three.
QVariantList ZonePolygonEditorController::overlays() const {
    QVariantList out = ecosystemAreaOverlays(m_areas);
    if (m_points.size() >= 2) {
        out << QVariantMap{{QStringLiteral("type"), QStringLiteral("polygon")},
                           {QStringLiteral("points"), pairsOf(m_points)},
                           {QStringLiteral("border"), QColor::fromRgba(m_within ? kBlue : kOrange)},
                           {QStringLiteral("fill"), m_within ? withAlpha(kBlue, 0.2) : withAlpha(kOrange, 0.4)},
                           {QStringLiteral("borderWidth"), 3}};
    }
    return out;
}

// Kept in the order of m_points, so a marker's position is the index that removePoint expects.
QVariantList ZonePolygonEditorController::markers() const {
    return pairsOf(m_points);
}

}  // namespace velkaro::delivery
