// The zone editor's containment test as pure functions: the even-odd test with its meridian cases,
// Vincenty's distance against GeographicLib, the whole-kilometre rounding at a circle's edge, and the
// whole test's answers for load errors, unreadable areas and the order of the areas. Also the
// zones list's detail line and kinds, which are pure functions of a row.

#include "screens/delivery/zones_geometry.h"
#include "screens/delivery/zones_screen_controller.h"
#include "screens/delivery/zones_tile.h"

#include <GeographicLib/Geodesic.hpp>

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace velkaro::delivery;

namespace {

// Vertices are latitude first, then longitude, and the ring is left open: the edge from the last
// vertex back to the first is implied. Both coordinates run from 0 to 10, so an expected answer
// can be worked out by hand.
QList<GeoPoint> square() {
    return {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
}

// The reference distance in metres on the WGS84 ellipsoid. GeographicLib solves the inverse
// problem by a different method from Vincenty's and also converges near the antipodes, so
// agreement between the two means something.
double oracle(const GeoPoint& a, const GeoPoint& b) {
    double s12 = 0;
    GeographicLib::Geodesic::WGS84().Inverse(a.lat, a.lng, b.lat, b.lng, s12);
    return s12;
}

// Solves the direct problem: start, bearing in degrees clockwise from north, and metres give the
// end point. This lets a test place a point at an exact distance instead of guessing coordinates.
GeoPoint at(const GeoPoint& from, double azimuth, double metres) {
    double lat = 0, lng = 0;
    GeographicLib::Geodesic::WGS84().Direct(from.lat, from.lng, azimuth, metres, lat, lng);
    return {lat, lng};
}

// Malformed JSON gives an empty object here, not a failure, so a typo in a literal shows up only
// as a wrong result in the test.
QJsonObject row(const char* json) {
    return QJsonDocument::fromJson(json).object();
}

}  // namespace

// Test data columns store their values through Qt's meta-type system, so both types are declared
// at global scope before addColumn and QFETCH use them.
Q_DECLARE_METATYPE(QList<GeoPoint>)
Q_DECLARE_METATYPE(GeoPoint)

class TstZonesGeometry : public QObject {
    Q_OBJECT
private slots:
    // Qt pairs this with pointInPolygon by the _data suffix and runs that slot once per row. The
    // names given to addColumn must match the QFETCH variables, and the types must match too.
    void pointInPolygon_data() {
        QTest::addColumn<QList<GeoPoint>>("polygon");
        QTest::addColumn<GeoPoint>("point");
        QTest::addColumn<bool>("inside");
        QTest::newRow("square, centre") << square() << GeoPoint{5, 5} << true;
        QTest::newRow("square, east of it") << square() << GeoPoint{5, 15} << false;
        QTest::newRow("square, north of it") << square() << GeoPoint{15, 5} << false;
        // On the meridian of the western edge: that edge never counts, the eastern one does.
        QTest::newRow("square, western meridian") << square() << GeoPoint{5, 0} << true;
        // With the western case above, this pins a half-open rule: an edge counts when exactly one
        // of its ends lies east of the point. At longitude 10 no end does, so nothing is crossed;
        // at longitude 0 the southern and northern edges both qualify, one on each side of the
        // point.
        QTest::newRow("square, eastern meridian") << square() << GeoPoint{5, 10} << false;
        const QList<GeoPoint> triangle{{0, 0}, {10, 5}, {0, 10}};
        // The meridian runs through the vertex shared by two sloping edges. Only the one going on
        // to longitude 10 may count: it meets the meridian at latitude 10 and the base at 0, so
        // latitude 3 lies between them. Counting both slopes, or neither, would flip the answer.
        QTest::newRow("triangle, under the apex's meridian") << triangle << GeoPoint{3, 5} << true;
        QTest::newRow("triangle, above the apex") << triangle << GeoPoint{12, 5} << false;
        QTest::newRow("no vertices") << QList<GeoPoint>{} << GeoPoint{0, 0} << false;
        // Both ends share longitude 1, so the edge never straddles the point's meridian, even
        // though the point lies on the segment.
        QTest::newRow("a vertical segment") << QList<GeoPoint>{{0, 1}, {10, 1}} << GeoPoint{5, 1} << false;
    }
    void pointInPolygon() {
        QFETCH(QList<GeoPoint>, polygon);
        QFETCH(GeoPoint, point);
        QFETCH(bool, inside);
        QCOMPARE(isPointInPolygon(point, polygon), inside);
    }

    // The bands of longitude only skip edges that cannot count: over a jagged polygon, a zigzag whose
    // edges span the whole area (fewer bands) and a square, every point (vertex meridians and
    // latitudes included) gets the answer of the plain walk.
    void bandedWalkAgreesWithPlainWalk() {
        QList<QList<GeoPoint>> polygons;
        QList<GeoPoint> jagged;
        for (int i = 0; i < 2000; ++i) {
            const double a = 2 * M_PI * i / 2000;
            // The radius stays between 0.7 and 1.4. The sine makes 17 lobes, and the remainder
            // term adds up to 0.1 of repeatable jitter, so a failing probe fails again on the next
            // run.
            const double r = 1 + 0.3 * std::sin(17 * a) + 0.1 * ((i * 7919) % 13) / 13.0;
            jagged.append({std::round(r * std::sin(a) * 1000) / 1000, std::round(r * std::cos(a) * 1000) / 1000});
        }
        polygons << jagged;
        QList<GeoPoint> zigzag;
        // Each of these edges crosses longitudes 0 to 10, so a band inside that range cannot rule
        // them out. The two vertices appended below close the ring around the west at longitude
        // -5.
        for (int i = 0; i < 400; ++i) zigzag.append({double(i), i % 2 ? 10.0 : 0.0});
        zigzag.append({400, -5});
        zigzag.append({-1, -5});
        polygons << zigzag << square();
        for (const QList<GeoPoint>& polygon : polygons) {
            // The bands are derived from this polygon's edges and go together with the same
            // polygon in the call below; bands of another polygon would choose the wrong edges.
            const EdgeBands bands = edgeBands(polygon);
            QList<GeoPoint> probes;
            // Three probes per vertex: the vertex itself, a point slightly north of it, which is
            // half a step of the jagged polygon's grid of thousandths, and a point on its meridian
            // at latitude 0.1. These are the places where a band boundary and an edge's end can
            // coincide.
            for (const GeoPoint& v : polygon) probes << v << GeoPoint{v.lat + 0.0005, v.lng} << GeoPoint{0.1, v.lng};
            // Multiplying by a constant and taking the remainder scatters the points over
            // latitudes and longitudes from -2 to 2 without a random generator. That covers the
            // jagged polygon and a margin around it.
            for (int i = 0; i < 3000; ++i)
                probes << GeoPoint{-2 + 4.0 * ((i * 7177) % 1000) / 1000, -2 + 4.0 * ((i * 3571) % 997) / 997};
            for (const GeoPoint& p : probes)
                QCOMPARE(isPointInBandedPolygon(p, polygon, bands), isPointInPolygon(p, polygon));
        }
    }

    // Within a millimetre of GeographicLib from a metre to nearly across the globe.
    void vincentyAgainstOracle_data() {
        QTest::addColumn<GeoPoint>("a");
        QTest::addColumn<GeoPoint>("b");
        QTest::newRow("one metre") << GeoPoint{42.8746, 74.5698} << at({42.8746, 74.5698}, 30, 1.0);
        QTest::newRow("Бишкек–Ош") << GeoPoint{42.8746, 74.5698} << GeoPoint{40.5333, 72.8};
        // Along the equator the squared cosine of the azimuth is 0, and a term of Vincenty's
        // formula divides by it, so this case needs its own handling.
        QTest::newRow("along the equator") << GeoPoint{0, 0} << GeoPoint{0, 90};
        // The shortest path goes over the pole, 20 degrees of arc, not along the parallel.
        QTest::newRow("across the pole") << GeoPoint{80, 0} << GeoPoint{80, 180};
        QTest::newRow("southern, long") << GeoPoint{-33.9, 18.4} << GeoPoint{35.7, 139.7};
        // The exact antipode of the first point is (-45, -170). This one is half a degree of
        // latitude and one degree of longitude away, where the iteration must still settle.
        QTest::newRow("nearly antipodal") << GeoPoint{45, 10} << GeoPoint{-44.5, -171};
    }
    void vincentyAgainstOracle() {
        QFETCH(GeoPoint, a);
        QFETCH(GeoPoint, b);
        const std::optional<double> s = vincentyDistance(a, b);
        // Checked before the value is read, because dereferencing an empty optional is undefined.
        QVERIFY(s.has_value());
        QVERIFY2(std::abs(*s - oracle(a, b)) < 1e-3, qPrintable(QString::number(*s - oracle(a, b))));
    }

    // The two special results must stay distinct: coincident points are a distance of zero, while
    // no convergence is an empty optional. Without an early exit, coincident points would divide
    // by a zero sine.
    void vincentyEdges() {
        QCOMPARE(vincentyDistance({42.8746, 74.5698}, {42.8746, 74.5698}), std::optional<double>(0.0));
        // Equatorial points this close to opposite: the iteration does not settle.
        QCOMPARE(vincentyDistance({0, 0}, {0.5, 179.7}), std::nullopt);
    }

    void kilometreRounding() {
        QCOMPARE(roundKilometres(10400), 10LL);
        QCOMPARE(roundKilometres(10500), 11LL);
        QCOMPARE(roundKilometres(10499.9), 10LL);
        // Halves round away from zero: -10.5 becomes -11, where adding a half and flooring would
        // give -10.
        QCOMPARE(roundKilometres(-10500), -11LL);
        QCOMPARE(roundKilometres(0), 0LL);
    }

    // A 10 km circle holds a point 10.4 km away and not one just past 10.5 km.
    void circleEdge() {
        const GeoPoint centre{42.8746, 74.5698};
        const QList<EcosystemArea> areas =
            ecosystemAreas(QJsonArray{row(R"({"center_lat":42.8746,"center_lng":74.5698,"radius_km":10})")});
        // 10400 m rounds to 10, within the radius, and 10501 m rounds to 11, beyond it. The extra
        // metre keeps the second point clear of the tie at 10500 m, whatever the last digits of
        // the distance. Several bearings are tried because the ellipsoid is not equally curved in
        // all directions.
        for (double azimuth : {0.0, 77.0, 200.0}) {
            QVERIFY(isWithinEcosystem({at(centre, azimuth, 10400)}, areas, false));
            QVERIFY(!isWithinEcosystem({at(centre, azimuth, 10501)}, areas, false));
        }
    }

    void wholeTest_data() {
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<QList<GeoPoint>>("boundary");
        QTest::addColumn<bool>("loadFailed");
        QTest::addColumn<bool>("passes");
        const QByteArray sq = R"([{"polygon_points":[[0,0],[0,10],[10,10],[10,0]],"center_lat":5,"center_lng":5}])";
        // With no areas and no points the test would otherwise pass, so only the load error can
        // cause this failure.
        QTest::newRow("load error, no points") << QByteArray("[]") << QList<GeoPoint>{} << true << false;
        QTest::newRow("no areas") << QByteArray("[]") << QList<GeoPoint>{{50, 50}} << false << true;
        QTest::newRow("no points") << sq << QList<GeoPoint>{} << false << true;
        QTest::newRow("all inside") << sq << QList<GeoPoint>{{1, 1}, {5, 5}, {9, 2}} << false << true;
        QTest::newRow("one outside") << sq << QList<GeoPoint>{{1, 1}, {5, 15}, {9, 2}} << false << false;
        // Different areas may hold different points. The second point is about 15 km from the
        // circle's centre and outside the square.
        QTest::newRow("held by the second area")
            << QByteArray(R"([{"polygon_points":[[0,0],[0,10],[10,10],[10,0]]},
                              {"center_lat":20,"center_lng":20,"radius_km":50}])")
            << QList<GeoPoint>{{5, 5}, {20.1, 20.1}} << false << true;
        // The unreadable row must still count as an area. Dropping it would leave an empty list,
        // which passes everything, as in the "no areas" row.
        QTest::newRow("circle without a readable centre")
            << QByteArray(R"([{"center_lat":"abc","center_lng":74.5,"radius_km":1000}])")
            << QList<GeoPoint>{{42.8, 74.5}} << false << false;
        QTest::newRow("circle without a radius holds only its centre's kilometre")
            << QByteArray(R"([{"center_lat":42.8,"center_lng":74.5}])")
            << QList<GeoPoint>{{42.8, 74.5}} << false << true;
        // The radius exceeds any distance on Earth, so the point can fail only because no distance
        // was obtained.
        QTest::newRow("circle where the distance does not converge")
            << QByteArray(R"([{"center_lat":0,"center_lng":0,"radius_km":100000}])")
            << QList<GeoPoint>{{0.5, 179.7}} << false << false;
        // Two pairs are no polygon: the row is a circle around its centre.
        QTest::newRow("two pairs test as a circle")
            << QByteArray(R"([{"polygon_points":[[0,0],[10,10]],"center_lat":0,"center_lng":0,"radius_km":5}])")
            << QList<GeoPoint>{{5, 5}} << false << false;
    }
    void wholeTest() {
        QFETCH(QByteArray, rows);
        QFETCH(QList<GeoPoint>, boundary);
        QFETCH(bool, loadFailed);
        QFETCH(bool, passes);
        // The rows go through the real parser. A broken literal would become an empty array and
        // behave like "no areas".
        const QList<EcosystemArea> areas = ecosystemAreas(QJsonDocument::fromJson(rows).array());
        QCOMPARE(isWithinEcosystem(boundary, areas, loadFailed), passes);
    }

    void timeText_data() {
        QTest::addColumn<QJsonValue>("minutes");
        QTest::addColumn<QString>("text");
        QTest::newRow("45") << QJsonValue(45) << "⏱ 45м";
        QTest::newRow("60") << QJsonValue(60) << "⏱ 1ч";
        QTest::newRow("90") << QJsonValue(90) << "⏱ 1ч 30м";
        QTest::newRow("1440") << QJsonValue(1440) << "⏱ 24ч";
        // Undefined is what a JSON object returns for an absent key. It and null both read as 60
        // minutes.
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "⏱ 1ч";
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "⏱ 1ч";
        QTest::newRow("negative") << QJsonValue(-5) << "⏱ -5м";
    }
    void timeText() {
        QFETCH(QJsonValue, minutes);
        QFETCH(QString, text);
        QCOMPARE(zoneTimeText(minutes), text);
    }

    void detailLineAndKind_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("icon");
        // 5.4 km shows as 5 and a fee of 150.5 as 151; items without a value leave no gap or
        // separator.
        QTest::newRow("type missing: radius")
            << QByteArray(R"({"radius_km":5.4,"delivery_fee":150.5})") << "📏 5 км • 💰 151 сом • ⏱ 1ч" << "radar";
        QTest::newRow("polygon, all items")
            << QByteArray(R"({"zone_type":"polygon","polygon_points":[[1,1],[1,2],[2,2]],"delivery_fee":100,
                             "free_delivery_from":500,"min_order_amount":200,"estimated_minutes":90})")
            << "📏 Полигон (3 точек) • 💰 100 сом • 🆓 от 500 • 📦 мин. 200 • ⏱ 1ч 30м" << "polyline";
        QTest::newRow("polygon without points")
            << QByteArray(R"({"zone_type":"polygon"})") << "📏 Полигон (0 точек) • ⏱ 1ч" << "polyline";
        // A zero fee or minimum order drops its item just as a missing one does.
        QTest::newRow("city, nothing but time")
            << QByteArray(R"({"zone_type":"city","delivery_fee":0,"min_order_amount":0,"estimated_minutes":45})")
            << "⏱ 45м" << "location_city";
        QTest::newRow("country") << QByteArray(R"({"zone_type":"country","estimated_minutes":1440})") << "⏱ 24ч"
                                 << "public";
        QTest::newRow("region") << QByteArray(R"({"zone_type":"region"})") << "⏱ 1ч" << "terrain";
        QTest::newRow("unknown type: no size") << QByteArray(R"({"zone_type":"oblast","radius_km":3})") << "⏱ 1ч"
                                               << "place";
    }
    void detailLineAndKind() {
        QFETCH(QByteArray, zone);
        QFETCH(QString, detail);
        QFETCH(QString, icon);
        const QVariantMap tile = zoneTile(QJsonDocument::fromJson(zone).object());
        QCOMPARE(tile.value("detail").toString(), detail);
        QCOMPARE(tile.value("icon").toString(), icon);
        QCOMPARE(tile.value("active").toBool(), false);  // is_active missing shows as off
    }

    // Empty takes the fallback; other text is refused at the field, never turned into a default.
    void fieldReading() {
        QCOMPARE(zoneMoneyField("", 300).value, 300.0);
        QCOMPARE(zoneMoneyField("  ", 300).value, 300.0);
        QCOMPARE(zoneMoneyField("12,5", 300).value, 12.5);
        // The fallback differs from the typed amount, so 1500 proves that the space was read as
        // grouping.
        QCOMPARE(zoneMoneyField("1 500", 1000).value, 1500.0);
        QVERIFY(!zoneMoneyField("abc", 300).error.isEmpty());
        QCOMPARE(zoneMinutesField("", 1440).value, 1440.0);
        // Minutes must be whole, so a fraction that a money field would accept is an error here.
        QVERIFY(!zoneMinutesField("90.5", 1440).error.isEmpty());
        QVERIFY(!zoneMinutesField("abc", 60).error.isEmpty());
    }
};

// Creates a QCoreApplication only, so these tests run without a display. A test that needs GUI
// classes would need QTEST_MAIN instead.
QTEST_GUILESS_MAIN(TstZonesGeometry)
#include "tst_zones_geometry.moc"
