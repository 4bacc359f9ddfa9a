// The containment test the zone editor re-runs on every tap: 200 boundary points against a served
// area of 20 000 vertices and a circle, the points spread so that some are held by the polygon, some
// only by the circle (the polygon is tried first), and none outside. Prints the median time of one
// run next to the reference measured in the same run: the plain walk over every edge for every
// point (the test without its bands of longitude), and the one-off time of reading the areas with
// their bands when the editor loads them. Goal: a run within 4 ms.
//
//   build/release/bin/bench_zones [runs]

#include "screens/delivery/zones_geometry.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <vector>

using namespace velkaro::delivery;

namespace {

// A star-shaped area around Bishkek: 20 000 vertices on a wavy ring of about 20 km.
QJsonArray bigArea(int vertices) {
    QJsonArray pairs;
    for (int i = 0; i < vertices; ++i) {
        const double a = 2 * std::numbers::pi * i / vertices;
        const double r = 0.18 + 0.02 * std::sin(37 * a);
        pairs.append(QJsonArray{42.87 + r * std::sin(a), 74.57 + r * 1.35 * std::cos(a)});
    }
    return pairs;
}

double medianMs(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 200;
    const QJsonArray rows{
        QJsonObject{{"polygon_points", bigArea(20000)}, {"center_lat", 42.87}, {"center_lng", 74.57}},
        QJsonObject{{"center_lat", 42.87}, {"center_lng", 75.2}, {"radius_km", 30}},
    };
    QElapsedTimer loadTimer;
    loadTimer.start();
    const QList<EcosystemArea> areas = ecosystemAreas(rows);
    const double loadMs = loadTimer.nsecsElapsed() / 1e6;

    QList<GeoPoint> boundary;
    for (int i = 0; i < 200; ++i) {
        const double a = 2 * std::numbers::pi * i / 200;
        // Three in four inside the polygon, the rest east of it inside the circle only.
        if (i % 4 != 3)
            boundary.append({42.87 + 0.1 * std::sin(a), 74.57 + 0.13 * std::cos(a)});
        else
            boundary.append({42.87 + 0.05 * std::sin(a), 75.2 + 0.05 * std::cos(a)});
    }

    std::vector<double> test, floor;
    volatile int sink = 0;
    bool passes = true;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        passes = isWithinEcosystem(boundary, areas, false) && passes;
        test.push_back(t.nsecsElapsed() / 1e6);

        t.restart();
        int held = 0;
        for (const GeoPoint& p : boundary) held += isPointInPolygon(p, areas.first().polygon) ? 1 : 0;
        sink = sink + held;
        floor.push_back(t.nsecsElapsed() / 1e6);
    }
    if (!passes) {
        std::fprintf(stderr, "bench_zones: the boundary should pass the test\n");
        return 1;
    }
    const double m = medianMs(test), f = medianMs(floor);
    std::printf("containment test, 200 points, 20 000-vertex area and a circle: median %.3f ms a run "
                "(plain walk over every edge %.3f ms; reading the areas with their bands %.3f ms once; %d runs)\n",
                m, f, loadMs, runs);
    std::printf("ROW\tzone test, 200 points × 20 000 vertices (ms)\t%.3f\t%.3f\t%.2f\t≤ 4 ms\t%s\n", f, m,
                f > 0 ? m / f : 0.0, m <= 4.0 ? "yes" : "no");
    return 0;
}
