/*
 * Checks the map location picker from the geocoding texts and addresses up to the painted map,
 * with network traffic kept on this machine. A small HTTP server on the loopback address records
 * what the picker or the tile view asks for and replies through a function that the test can swap;
 * chosen paths can be held back and answered in any order, which is how late replies are produced.
 * Device positions come from a fake source whose signals the test fires itself. Because requests
 * wait for a typing or tapping pause, tests await results with QTRY_ macros and use fixed waits to
 * show that nothing more arrives.
 */
#include "qt_position_source.h"
#include "services/geocoding.h"
#include "widgets/map_location_picker.h"
#include "widgets/map_location_picker_map.h"

#include <QBuffer>
#include <QGeoPositionInfoSource>
#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>

#include <functional>

using namespace velkaro;

namespace {

// The parts of a received HTTP request that tests look at. The path is percent-decoded and has no
// query, so it can be compared with plain text.
struct Request {
    QString path;
    QUrlQuery query;
    QByteArray userAgent;
};

// A loopback stand-in for the tile server and the geocoding service. `answer` gives status and
// body for a request; requests whose path is in `held` wait until release() is called.
class MapServer : public QObject {
public:
    // Called when the reply is sent, not when the request arrives: a held request is answered by
    // whatever function is set at its release. Tests that set nothing get a 404.
    std::function<std::pair<int, QByteArray>(const Request&)> answer = [](const Request&) {
        return std::pair<int, QByteArray>{404, {}};
    };
    // In order of arrival, held requests included.
    QList<Request> requests;
    QSet<QString> holdPaths;  // requests to these paths wait for release()

    MapServer() {
        // One signal may stand for several waiting connections, so the loop takes them until none
        // is left.
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // Takes the socket over from the QTcpServer that would otherwise own it.
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { onRead(socket); });
            }
        });
        // Port 0 lets the system pick a free port, so runs side by side do not collide. url()
        // reads the chosen number, which is why it works only after this line.
        QVERIFY(m_server.listen(QHostAddress::LocalHost, 0));
    }
    QUrl url(const QString& path = {}) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    int held() const { return int(m_held.size()); }
    // Answers the held request at `index` now.
    void release(int index) { reply(m_held.takeAt(index)); }
    QList<Request> ofPath(const QString& path) const {
        QList<Request> found;
        for (const auto& r : requests)
            if (r.path == path) found << r;
        return found;
    }

private:
    struct Held {
        // Turns null if the socket is destroyed while its request is held, and reply() then does
        // nothing.
        QPointer<QTcpSocket> socket;
        Request request;
    };
    // A request may arrive in pieces, so the bytes are gathered per socket until the blank line
    // that ends the headers. A body would not be waited for; the requests here carry none.
    void onRead(QTcpSocket* socket) {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n")) return;
        const QList<QByteArray> lines = buffer.split('\n');
        // The first line looks like "GET /geo/search?q=x HTTP/1.1", and its second word is the
        // target. value() gives an empty text for a malformed line instead of reading past the
        // end.
        const QUrl target(QString::fromLatin1(lines.value(0).split(' ').value(1)));
        Request r{target.path(), QUrlQuery(target), {}};
        // Header names ignore case, so the line is lowered for the comparison and the value is cut
        // from the original. "user-agent:" is 11 characters long; trimming removes the space after
        // it and the carriage return left by splitting at newlines.
        for (const QByteArray& line : lines)
            if (line.toLower().startsWith("user-agent:")) r.userAgent = line.mid(11).trimmed();
        // Recorded before the hold check, so a test can see that a request went out even while its
        // answer is pending.
        requests << r;
        if (holdPaths.contains(r.path)) {
            m_held << Held{socket, r};
            return;
        }
        reply({socket, r});
    }
    void reply(const Held& held) {
        if (!held.socket) return;
        const auto [status, body] = answer(held.request);
        // Connection: close limits a socket to one request, which matters because its buffer is
        // not emptied afterwards: a second request would be appended to the first.
        held.socket->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Length: " +
                           QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        // Closes once the bytes written above have gone out, so the reply is not cut short.
        held.socket->disconnectFromHost();
    }
    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QList<Held> m_held;
};

// A 256 × 256 tile in a single colour. PNG loses nothing, so painted pixels can be compared with
// the exact colour.
QByteArray png(QColor color) {
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The name goes into the JSON unescaped, so it must not contain quotes or backslashes.
QByteArray reverseBody(const QString& name) {
    return QStringLiteral("{\"display_name\":\"%1\"}").arg(name).toUtf8();
}

// A position source that answers when the test tells it to.
class FakePosition : public QGeoPositionInfoSource {
public:
    FakePosition() : QGeoPositionInfoSource(nullptr) {}
    int requested = 0;
    // -1 means that no update has been requested yet.
    int lastTimeout = -1;
    void setUpdateInterval(int) override {}
    QGeoPositionInfo lastKnownPosition(bool) const override { return {}; }
    PositioningMethods supportedPositioningMethods() const override { return AllPositioningMethods; }
    int minimumUpdateInterval() const override { return 0; }
    // Stays NoError even after sendError(), so the cause can reach the adapter only through the
    // signal's argument.
    Error error() const override { return NoError; }
    void startUpdates() override {}
    void stopUpdates() override {}
    // Notes the call and sends nothing: the picker remains in its locating state until the test
    // emits a position or an error.
    void requestUpdate(int timeout) override {
        ++requested;
        lastTimeout = timeout;
    }
    // A direct signal connection runs its receiver before emit returns, which is why the test can
    // check the picker's state on the very next line.
    void sendPosition(double lat, double lon) {
        emit positionUpdated(QGeoPositionInfo(QGeoCoordinate(lat, lon), QDateTime::currentDateTimeUtc()));
    }
    void sendError(Error e) { emit errorOccurred(e); }
};

}  // namespace

class TestMapLocationPicker : public QObject {
    Q_OBJECT

    std::unique_ptr<MapLocationPicker> picker(MapServer& server) {
        // componentComplete() is called by hand because no QML engine creates the picker here. The
        // address comes first, as properties would be set before completion in QML. The server
        // must outlive the returned picker, so tests declare it earlier.
        auto p = std::make_unique<MapLocationPicker>();
        p->setGeocodingBaseUrl(server.url(QStringLiteral("/geo/")));
        p->componentComplete();
        return p;
    }

private slots:
    void addressAndRowTexts_data() {
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        // The short address trims the parts and joins them again, giving "Чуй 120, Бишкек", while
        // the title trims just the outer ends and keeps the space before the comma.
        QTest::newRow("two parts") << " Чуй 120 , Бишкек "
                                   << "Чуй 120, Бишкек"
                                   << "Чуй 120 , Бишкек"
                                   << "";
        // The address takes the first three parts, the title the first two, the subtitle the third
        // and fourth. The postal code, fifth, appears in none of them.
        QTest::newRow("five parts") << "12, Токтогула, Свердловский район, Бишкек, 720000"
                                    << "12, Токтогула, Свердловский район"
                                    << "12, Токтогула"
                                    << "Свердловский район, Бишкек";
        // A blank part still counts as the third one, so the address ends in a comma and a space.
        // The subtitle made from it comes out empty.
        QTest::newRow("three parts, blank third") << "a,b, "
                                                  << "a, b, "
                                                  << "a,b"
                                                  << "";
    }
    void addressAndRowTexts() {
        QFETCH(QString, displayName);
        QFETCH(QString, address);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QCOMPARE(geocoding::shortAddress(displayName).value_or(QStringLiteral("<none>")), address);
        QCOMPARE(geocoding::resultTitle(displayName), title);
        QCOMPARE(geocoding::resultSubtitle(displayName), subtitle);
    }

    void parsesReplies() {
        // Coordinates are accepted as text or as a number. The second and third entries show that
        // a missing or unreadable one becomes 0 while the hit itself is kept.
        const auto hits = geocoding::parseSearch(
            R"([{"display_name":"A","lat":"42.5","lon":"74.25"},{"display_name":"B","lon":"74.1"},
                {"lat":"x","lon":74.3}])");
        QVERIFY(hits);
        QCOMPARE(hits->size(), 3);
        QCOMPARE(hits->at(0).latitude, 42.5);
        QCOMPARE(hits->at(0).longitude, 74.25);
        QCOMPARE(hits->at(1).latitude, 0.0);  // no "lat"
        QCOMPARE(hits->at(2).displayName, QString());
        QCOMPARE(hits->at(2).latitude, 0.0);  // not a number
        QCOMPARE(hits->at(2).longitude, 74.3);
        // Here the reply as a whole is refused: an object instead of a list, an entry that is not
        // an object, and text that is not JSON. That differs from a valid list without hits.
        QVERIFY(!geocoding::parseSearch("{}"));
        QVERIFY(!geocoding::parseSearch("[1]"));
        QVERIFY(!geocoding::parseSearch("nope"));

        // The two levels of optional say different things: the outer one is empty when the reply
        // cannot be read, the inner one when the reply is fine but holds no address.
        QCOMPARE(geocoding::parseReverse(reverseBody("a, b, c, d")),
                 std::optional<std::optional<QString>>(QStringLiteral("a, b, c")));
        // A readable reply without display_name: the outer optional is filled, the inner one
        // empty.
        QCOMPARE(geocoding::parseReverse("{}"),
                 std::optional<std::optional<QString>>(std::optional<QString>()));
        QVERIFY(!geocoding::parseReverse("{\"display_name\":5}"));
        QVERIFY(!geocoding::parseReverse("[]"));
    }

    void requestAddresses() {
        const QUrl base(QStringLiteral("http://geo.local/nominatim/"));
        // The text contains characters that have a meaning in a URL. Unencoded, & would start
        // another parameter and # would cut off the rest, so q must decode to exactly what was
        // typed.
        const QUrl search = geocoding::searchUrl(base, QStringLiteral("ул. Чуй & 1=2#"));
        QCOMPARE(search.path(), QStringLiteral("/nominatim/search"));
        QCOMPARE(QUrlQuery(search).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded),
                 QStringLiteral("ул. Чуй & 1=2#"));
        // The box spans longitudes 74.3 to 74.9 and latitudes 42.6 to 43.1, and bounded=1 keeps
        // hits inside it.
        QVERIFY(search.query(QUrl::FullyEncoded)
                    .endsWith("&viewbox=74.3,43.1,74.9,42.6&bounded=1&accept-language=ru&limit=5"));
        QVERIFY(search.query(QUrl::FullyEncoded).startsWith("format=jsonv2&q="));
        // 0.1 + 0.2 is not exactly 0.3 in a double. The address must carry the 17 digits that read
        // back as the same number, while 42.87 stays short.
        const QUrl reverse = geocoding::reverseUrl(base, 42.87, 0.1 + 0.2);
        QCOMPARE(
            reverse.query(),
            QStringLiteral("format=jsonv2&lat=42.87&lon=0.30000000000000004&accept-language=ru&zoom=18"));
        // Small values must be written out in full, not as 1e-05.
        QCOMPARE(geocoding::coordinateText(0.00001), QStringLiteral("0.00001"));
    }

    void searchDebouncesAndClears() {
        MapServer server;
        server.answer = [](const Request&) {
            return std::pair<int, QByteArray>{
                200, R"([{"display_name":"Чуй, Бишкек, Кыргызстан","lat":"42.8","lon":"74.6"}])"};
        };
        auto p = picker(server);
        p->onSearchChanged(QStringLiteral("  a "));  // one character: nothing sent
        p->onSearchChanged(QStringLiteral("Чу"));
        p->clearSearch();  // within the pause: nothing left behind
        // Longer than the typing pause, so a search that clearSearch() failed to cancel would have
        // reached the server by now.
        QTest::qWait(MapLocationPicker::searchPauseMs + 200);
        QVERIFY(server.requests.isEmpty());

        p->onSearchChanged(QStringLiteral("Ч"));
        p->onSearchChanged(QStringLiteral(" Чуй "));
        QTRY_COMPARE(p->results().size(), 1);
        // Two changes within the pause give one request, for the last text with its outer spaces
        // removed.
        QCOMPARE(server.requests.size(), 1);
        const Request r = server.requests.first();
        QCOMPARE(r.path, QStringLiteral("/geo/search"));
        QCOMPARE(r.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), QStringLiteral("Чуй"));
        QCOMPARE(r.userAgent, QByteArray("Velkaro-Warehouse/1.0"));
        QVERIFY(p->resultsShown());
        QVERIFY(!p->searching());

        // Choosing a hit empties the field but keeps the results for the next tap into it.
        QSignalSpy camera(p.get(), &MapLocationPicker::moveCamera);
        p->selectSearchResult(0);
        QCOMPARE(p->searchText(), QString());
        QVERIFY(!p->resultsShown());
        // The lists are read with value(), so a signal that did not arrive gives 0 and a failed
        // comparison rather than an access past the end.
        QCOMPARE(camera.value(0).value(2).toInt(), 17);
        QCOMPARE(p->latitude(), 42.8);
        p->showResults();
        QVERIFY(p->resultsShown());

        // A failed search ends the spinner and leaves the results as they were.
        server.answer = [](const Request&) { return std::pair<int, QByteArray>{500, "[]"}; };
        p->onSearchChanged(QStringLiteral("xyz"));
        // The request is awaited before the spinner is checked, so the next line speaks of this
        // search and not of the one finished earlier.
        QTRY_COMPARE(server.ofPath(QStringLiteral("/geo/search")).size(), 2);
        QTRY_VERIFY(!p->searching());
        QCOMPARE(p->results().size(), 1);

        // One character after results empties and hides them at once.
        p->onSearchChanged(QStringLiteral("x"));
        QVERIFY(p->results().isEmpty());
        QVERIFY(!p->resultsShown());
    }

    void lookupReportsOnlyTheLastPick() {
        MapServer server;
        server.answer = [](const Request& r) {
            // The latitude is echoed as the first part of the address, so a reported address tells
            // which tap was looked up. Shortened to three parts, it becomes "42.2, b, c".
            return std::pair<int, QByteArray>{
                200, reverseBody(r.query.queryItemValue(QStringLiteral("lat")) + ", b, c, d, e")};
        };
        auto p = picker(server);
        QSignalSpy reports(p.get(), &MapLocationPicker::locationSelected);
        p->onMapTap(42.1, 74.1);
        p->onMapTap(42.2, 74.2);  // within the pause: only this one is looked up
        QTRY_COMPARE(reports.size(), 1);
        // Leaves time for a lookup of the first tap to run, if it had not been dropped, before the
        // counts are checked again.
        QTest::qWait(MapLocationPicker::lookupPauseMs + 100);
        QCOMPARE(reports.size(), 1);
        QCOMPARE(server.ofPath(QStringLiteral("/geo/reverse")).size(), 1);
        const Request r = server.requests.first();
        QCOMPARE(r.query.toString(),
                 QStringLiteral("format=jsonv2&lat=42.2&lon=74.2&accept-language=ru&zoom=18"));
        QCOMPARE(r.userAgent, QByteArray("Velkaro-Warehouse/1.0"));
        QCOMPARE(reports.at(0).at(0).toDouble(), 42.2);
        QCOMPARE(reports.at(0).at(1).toDouble(), 74.2);
        QCOMPARE(reports.at(0).at(2).toString(), QStringLiteral("42.2, b, c"));
        QCOMPARE(p->address().toString(), QStringLiteral("42.2, b, c"));
        QVERIFY(!p->lookingUp());

        // A failed lookup still reports the point, without an address, and keeps the old one.
        server.answer = [](const Request&) { return std::pair<int, QByteArray>{503, {}}; };
        p->onMapTap(42.3, 74.3);
        QTRY_COMPARE(reports.size(), 2);
        QCOMPARE(reports.at(1).at(0).toDouble(), 42.3);
        // The signal still has its third argument, but an invalid one, so a receiver can tell "no
        // address" from an address.
        QVERIFY(!reports.at(1).at(2).isValid());
        QCOMPARE(p->address().toString(), QStringLiteral("42.2, b, c"));
        QVERIFY(!p->lookingUp());
    }

    void staleLookupAnswerDoesNotWin() {
        MapServer server;
        // Holding the replies lets the test choose the order in which they come back.
        server.holdPaths = {QStringLiteral("/geo/reverse")};
        server.answer = [](const Request& r) {
            return std::pair<int, QByteArray>{
                200, reverseBody(QStringLiteral("точка ") + r.query.queryItemValue(QStringLiteral("lat")))};
        };
        auto p = picker(server);
        QSignalSpy reports(p.get(), &MapLocationPicker::locationSelected);
        p->onMapTap(42.1, 74.1);
        // The first request must have left before the second tap. Within the pause the first tap
        // would simply be replaced, and no late answer would exist.
        QTRY_COMPARE(server.held(), 1);
        p->onMapTap(42.9, 74.9);
        QTRY_COMPARE(server.held(), 2);
        server.release(1);  // the newer answer first
        QTRY_COMPARE(reports.size(), 1);
        server.release(0);  // then the older one
        // Time for the older reply to travel and be handled. It must neither report again nor
        // replace the newer point and address.
        QTest::qWait(200);
        QCOMPARE(reports.size(), 1);
        QCOMPARE(reports.at(0).at(0).toDouble(), 42.9);
        QCOMPARE(p->address().toString(), QStringLiteral("точка 42.9"));
        QCOMPARE(p->latitude(), 42.9);
    }

    void staleSearchAnswerDoesNotWin() {
        MapServer server;
        auto p = picker(server);
        server.holdPaths = {QStringLiteral("/geo/search")};
        server.answer = [](const Request& r) {
            // Returns the searched text as the hit's name, so the result list shows which search
            // it came from.
            return std::pair<int, QByteArray>{
                200, QStringLiteral("[{\"display_name\":\"%1\",\"lat\":\"1\",\"lon\":\"2\"}]")
                         .arg(r.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded))
                         .toUtf8()};
        };
        p->onSearchChanged(QStringLiteral("old"));
        QTRY_COMPARE(server.held(), 1);
        p->onSearchChanged(QStringLiteral("new"));
        QTRY_COMPARE(server.held(), 2);
        server.release(1);  // the newer answer first, then the older one
        // The answer to the newest search alone ends the searching state, although the older
        // request is still open.
        QTRY_VERIFY(!p->searching());
        QCOMPARE(p->results().first().displayName, QStringLiteral("new"));
        server.release(0);
        QTest::qWait(200);
        QCOMPARE(p->results().size(), 1);
        QCOMPARE(p->results().first().displayName, QStringLiteral("new"));
    }

    void initialPointReportsNothing() {
        MapServer server;
        MapLocationPicker p;
        QSignalSpy reports(&p, &MapLocationPicker::locationSelected);
        // Set by name through the property system, the way QML assigns initial values, and before
        // componentComplete(), which takes them in.
        p.setProperty("initialLatitude", 42.81);
        p.setProperty("initialAddress", QStringLiteral("Чуй 1"));
        p.componentComplete();
        QVERIFY(!p.hasPoint());  // one coordinate is not a point
        // Without a full point the map opens at zoom 13; with both coordinates, as below, it opens
        // closer, at 16.
        QCOMPARE(p.initialZoom(), 13);

        MapLocationPicker q;
        q.setProperty("initialLatitude", 42.81);
        q.setProperty("initialLongitude", 74.61);
        q.setProperty("initialAddress", QStringLiteral("Чуй 1"));
        q.componentComplete();
        QVERIFY(q.hasPoint());
        QCOMPARE(q.initialZoom(), 16);
        QCOMPARE(q.latitude(), 42.81);
        QCOMPARE(q.address().toString(), QStringLiteral("Чуй 1"));
        QTest::qWait(MapLocationPicker::lookupPauseMs + 100);
        QVERIFY(reports.isEmpty());
        QVERIFY(server.requests.isEmpty());
    }

    void myLocation() {
        MapServer server;
        server.answer = [](const Request&) { return std::pair<int, QByteArray>{200, reverseBody("Дом, 5")}; };
        FakePosition source;
        location::QtPositionSource adapted(&source, false);  // outlives the picker, which uses it to the end
        auto p = picker(server);
        p->setPositionSource(&adapted);
        QSignalSpy errors(p.get(), &MapLocationPicker::locationError);
        QSignalSpy reports(p.get(), &MapLocationPicker::locationSelected);
        QSignalSpy camera(p.get(), &MapLocationPicker::moveCamera);

        p->goToMyLocation();
        p->goToMyLocation();  // does nothing while locating
        // The second call found a request already running and added none.
        QCOMPARE(source.requested, 1);
        QCOMPARE(source.lastTimeout, 10000);
        QVERIFY(p->locating());
        // Ends locating at once. The report follows later, because the position first goes through
        // the same address lookup as a tap.
        source.sendPosition(42.85, 74.55);
        QVERIFY(!p->locating());
        QCOMPARE(camera.value(0).value(2).toInt(), 17);
        QTRY_COMPARE(reports.size(), 1);
        QCOMPARE(reports.at(0).at(0).toDouble(), 42.85);
        QCOMPARE(reports.at(0).at(2).toString(), QStringLiteral("Дом, 5"));

        const struct {
            QGeoPositionInfoSource::Error error;
            QString message;
        } cases[] = {
            {QGeoPositionInfoSource::AccessError,
             QStringLiteral("Геолокация запрещена в настройках устройства")},
            {QGeoPositionInfoSource::ClosedError, QStringLiteral("GPS выключен. Включите геолокацию.")},
        };
        for (const auto& c : cases) {
            // The spy keeps its entries between rounds, so it is emptied to make the count and
            // index 0 refer to the current case.
            errors.clear();
            p->goToMyLocation();
            // An error ends the locating state, which is what lets the next round start a new
            // request.
            source.sendError(c.error);
            QCOMPARE(errors.size(), 1);
            QCOMPARE(errors.at(0).at(0).toString(), c.message);
            QVERIFY(!p->locating());
        }
        errors.clear();
        p->goToMyLocation();
        source.sendError(QGeoPositionInfoSource::UpdateTimeoutError);
        // Only the fixed beginning is compared; what follows it may differ.
        QVERIFY(errors.at(0).at(0).toString().startsWith(QStringLiteral("Не удалось получить GPS: ")));
        QCOMPARE(reports.size(), 1);
    }

    void tileMathRoundTrips() {
        const struct {
            double lat, lon;
            int zoom;
        } points[] = {{42.87, 74.59, 13}, {0, 0, 2}, {-33.9, 151.2, 17}, {60.1, -20.5, 19}};
        for (const auto& p : points) {
            // Tile coordinates are fractional: the whole part names the tile, the rest is the
            // place inside it. Going there and back must return the same degrees in both
            // hemispheres and at low and high zoom.
            QVERIFY(qAbs(mercator::latitude(mercator::tileY(p.lat, p.zoom), p.zoom) - p.lat) < 1e-9);
            QVERIFY(qAbs(mercator::longitude(mercator::tileX(p.lon, p.zoom), p.zoom) - p.lon) < 1e-9);
        }
        // Bishkek's centre lies in tile 5793/3014 at zoom 13.
        QCOMPARE(int(mercator::tileX(74.59, 13)), 5793);
        QCOMPARE(int(mercator::tileY(42.87, 13)), 3014);
        // At zoom 1 the world is two tiles by two, and the point 0, 0 is their shared corner. A
        // result a hair below 1 would be cut to 0 here.
        QCOMPARE(int(mercator::tileX(0, 1)), 1);
        QCOMPARE(int(mercator::tileY(0, 1)), 1);
    }

    void mapDrawsServedTilesAndMapsTaps() {
        MapServer server;
        server.answer = [](const Request& r) {
            // Tile (x, y) is red when x + y is even, blue otherwise.
            const QStringList parts = r.path.split(QLatin1Char('/'));
            // In a path such as /tiles/13/5793/3014.png the last two parts are x and y, and
            // chopped(4) takes off ".png".
            const int x = parts.value(parts.size() - 2).toInt();
            const int y = parts.last().chopped(4).toInt();
            return std::pair<int, QByteArray>{200, png((x + y) % 2 ? Qt::blue : Qt::red)};
        };
        TileMapView map;
        map.setSize(QSizeF(600, 400));
        map.moveTo(42.87, 74.59, 13);
        map.setTileBaseUrl(server.url(QStringLiteral("/tiles")));
        QTRY_VERIFY(!server.requests.isEmpty());
        // Comes after the wait for a first request, since a count of 0 could also mean that
        // loading had not begun.
        QTRY_COMPARE(map.pendingTiles(), 0);
        QCOMPARE(server.requests.first().userAgent, QByteArray("com.velkaro.app"));
        QVERIFY(server.requests.first().path.startsWith(QStringLiteral("/tiles/13/")));
        // Every tile touching the 600 × 400 view, no more.
        QVERIFY(server.requests.size() >= 6 && server.requests.size() <= 12);

        QImage canvas(600, 400, QImage::Format_RGB32);
        // White is neither of the tile colours, so a spot left unpainted cannot pass for a tile.
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        map.paint(&painter);
        painter.end();
        const double tx = mercator::tileX(74.59, 13), ty = mercator::tileY(42.87, 13);
        // Same rule as the server's. For tile 5793/3014 the sum is 8807, which is odd, so the
        // centre must be blue.
        const QColor expected = (int(tx) + int(ty)) % 2 ? QColor(Qt::blue) : QColor(Qt::red);
        QCOMPARE(canvas.pixelColor(300, 200), expected);

        // The centre of the view is the camera's point; a tap elsewhere maps back to where it lies.
        const QPointF centre = map.coordinateAt(300, 200);
        // In these points x holds the latitude and y the longitude, the reverse of the usual map
        // axes.
        QVERIFY(qAbs(centre.x() - 42.87) < 1e-9 && qAbs(centre.y() - 74.59) < 1e-9);
        const QPointF spot = map.coordinateAt(100, 50);
        // positionOf() is the inverse of coordinateAt(): it takes latitude and longitude and
        // returns pixels in the view.
        const QPointF back = map.positionOf(spot.x(), spot.y());
        QVERIFY(qAbs(back.x() - 100) < 1e-6 && qAbs(back.y() - 50) < 1e-6);
        QVERIFY(spot.x() > 42.87 && spot.y() < 74.59);  // up and left: north and west

        // Emptied so that the first entry below belongs to the new zoom level.
        server.requests.clear();
        map.zoomBy(1);
        QCOMPARE(map.zoom(), 14);
        QTRY_VERIFY(!server.requests.isEmpty());
        QVERIFY(server.requests.first().path.startsWith(QStringLiteral("/tiles/14/")));
    }
    // The editor's style: a template whose {s} takes a to d in turn, asked without the client's name;
    // polygons and circles in metres drawn over the tiles, numbered markers on top; a tap on a marker
    // reports the marker, a tap elsewhere the coordinate.
    void templateOverlaysAndMarkers() {
        MapServer server;
        server.answer = [](const Request&) { return std::pair<int, QByteArray>{200, png(Qt::white)}; };
        // Mouse clicks are sent to a window, so the view has to be placed in one; painting alone,
        // as in the test above, does without.
        QQuickWindow window;
        window.resize(600, 400);
        TileMapView map;
        map.setParentItem(window.contentItem());
        map.setSize(QSizeF(600, 400));
        map.moveTo(42.87, 74.59, 13);
        // The subdomain letter is put into the path because a single local server plays all of
        // them and can then see which was used.
        map.setTileUrlTemplate(server.url().toString() + QStringLiteral("/{s}/rastertiles/voyager/{z}/{x}/{y}.png"));
        // Four tiles are the minimum for the four letters to appear.
        QTRY_VERIFY(server.requests.size() >= 4);
        QTRY_COMPARE(map.pendingTiles(), 0);
        QSet<QString> subdomains;
        for (const Request& r : server.requests) {
            // The path starts with a slash, so part 0 is empty, part 1 the letter and part 2 the
            // fixed folder.
            const QStringList parts = r.path.split(QLatin1Char('/'));
            QCOMPARE(parts.value(2), QStringLiteral("rastertiles"));
            QVERIFY(r.userAgent != QByteArray("com.velkaro.app"));
            subdomains << parts.value(1);
        }
        QCOMPARE(subdomains, (QSet<QString>{"a", "b", "c", "d"}));

        // A green square west of the centre, a 1 km orange circle east of it, a marker at the centre.
        const QPointF west = map.coordinateAt(150, 200), east = map.coordinateAt(450, 200);
        // Opposite corners of a square 100 pixels wide, centred on the pixel west was taken from.
        // With latitude in x, the list below goes north-west, north-east, south-east, south-west.
        const QPointF nw = map.coordinateAt(100, 150), se = map.coordinateAt(200, 250);
        map.setOverlays({
            QVariantMap{{"type", "polygon"},
                        {"points", QVariantList{QVariantList{nw.x(), nw.y()}, QVariantList{nw.x(), se.y()},
                                                QVariantList{se.x(), se.y()}, QVariantList{se.x(), nw.y()}}},
                        {"fill", QColor(Qt::green)}, {"border", QColor(Qt::green)}, {"borderWidth", 0}},
            QVariantMap{{"type", "circle"}, {"center", QVariantList{east.x(), east.y()}}, {"radiusMetres", 1000},
                        {"fill", QColor(255, 152, 0)}, {"border", QColor(255, 152, 0)}, {"borderWidth", 0}},
        });
        // The inner QVariant keeps the nesting: one marker that is a pair of numbers. Without it
        // the braces could be taken as a copy of the inner list, giving two entries.
        map.setMarkers(QVariantList{QVariant(QVariantList{42.87, 74.59})});
        QImage canvas(600, 400, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        map.paint(&painter);
        painter.end();
        QCOMPARE(canvas.pixelColor(150, 200), QColor(Qt::green));
        // Lies between the square, which ends at 200, and the marker at 300, so the bare tile must
        // show.
        QCOMPARE(canvas.pixelColor(250, 200), QColor(Qt::white));
        // 1 km at this latitude and zoom: metres per pixel of the Mercator scale.
        const double radius = 1000 / (40075016.686 * std::cos(west.x() * M_PI / 180) / (256 * 8192.0));
        QCOMPARE(canvas.pixelColor(int(450 + radius * 0.9), 200), QColor(255, 152, 0));
        QCOMPARE(canvas.pixelColor(int(450 + radius * 1.1) + 1, 200), QColor(Qt::white));
        // Sampled 9 pixels below the marker's point, where its own colour must cover the tile.
        QCOMPARE(canvas.pixelColor(300, 200 + 9), QColor(0x21, 0x96, 0xF3));

        QCOMPARE(map.markerAt(300, 200), 0);
        // The result is an index into the list given to setMarkers(), or -1 when no marker is near
        // enough; 16 pixels to the side is already too far.
        QCOMPARE(map.markerAt(300 + 16, 200), -1);
        QSignalSpy markerTaps(&map, &TileMapView::markerTapped);
        QSignalSpy taps(&map, &TileMapView::tapped);
        // 5 pixels right and 3 down from the marker's point, about 6 away, so the click still
        // counts as the marker.
        QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(305, 203));
        QCOMPARE(markerTaps.size(), 1);
        QCOMPARE(markerTaps.at(0).at(0).toInt(), 0);
        // A click on a marker must not be reported as a tap on the map as well.
        QCOMPARE(taps.size(), 0);
        // This spot is inside the green square: overlays are drawn but do not take clicks, so the
        // coordinate beneath is reported.
        QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(150, 200));
        QCOMPARE(taps.size(), 1);
        QVERIFY(qAbs(taps.at(0).at(0).toDouble() - west.x()) < 1e-9);
        QCOMPARE(markerTaps.size(), 1);
    }
};

// The full GUI application is needed here for the window, its mouse events and the painting.
QTEST_MAIN(TestMapLocationPicker)
#include "tst_map_location_picker.moc"
