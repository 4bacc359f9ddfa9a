// velkaro-backend under hostile input from a client that holds only the public key: deep nesting, a
// half-made WebSocket opening, heads and bodies that trickle in, too many connections, oversized
// WebSocket frames and too many subscriptions, and stored objects that would open as pages.

#include "rest_client.h"
#include "support/backend_env.h"
#include "support/backend_session.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QHostAddress>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QUuid>
#include <QWebSocket>
#include <QtTest/QtTest>
#include <algorithm>
#include <memory>
#include <vector>

using velkaro::test::BackendEnv;

namespace {

QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// A raw connection to the backend that sends bytes as given and keeps everything it receives. It
// comes from a loopback address of its own: the backend counts connections per address, and the
// other test programs that share this backend must not be refused while this one fills its share.
class RawPeer {
public:
    explicit RawPeer(const BackendEnv& env) {
        const QUrl url(env.url);
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
        QObject::connect(&socket, &QTcpSocket::disconnected, [this] { closed = true; });
        if (QHostAddress(url.host()).isLoopback() && QHostAddress(url.host()).protocol() ==
                                                         QAbstractSocket::IPv4Protocol)
            socket.bind(QHostAddress(QStringLiteral("127.0.0.2")));
        socket.connectToHost(url.host(), quint16(url.port()));
        connected = socket.waitForConnected(5000);
    }
    void send(const QByteArray& bytes) {
        socket.write(bytes);
        socket.flush();
    }
    bool waitClosed(int ms) {
        return QTest::qWaitFor(
            [this] { return closed || socket.state() == QAbstractSocket::UnconnectedState; }, ms);
    }
    // The status of the n-th answer received (from 0), or 0 when there is none yet.
    int status(int n = 0) const {
        qsizetype at = -1;
        for (int i = 0; i <= n; ++i) {
            at = received.indexOf("HTTP/1.1 ", at + 1);
            if (at < 0) return 0;
        }
        return received.mid(at + 9, 3).toInt();
    }
    bool waitStatus(int n, int ms = 5000) {
        return QTest::qWaitFor([&] { return status(n) != 0; }, ms);
    }

    QTcpSocket socket;
    QByteArray received;
    bool connected = false;
    bool closed = false;
};

QByteArray restHead(const BackendEnv& env, const QByteArray& method, const QByteArray& pathAndQuery,
                    const QByteArray& extra = {}) {
    return method + " /rest/v1/" + pathAndQuery + " HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + env.key +
           "\r\n" + extra + "\r\n";
}

QByteArray nested(const QByteArray& open, int depth, const QByteArray& leaf) {
    QByteArray s;
    s.reserve((open.size() + 1) * depth + leaf.size());
    for (int i = 0; i < depth; ++i) s += open;
    s += leaf;
    s += QByteArray(depth, ')');
    return s;
}

// The opening of a WebSocket as a client sends it.
QByteArray webSocketOpening(const BackendEnv& env) {
    return "GET /realtime/v1/websocket?apikey=" + QUrl::toPercentEncoding(QString::fromUtf8(env.key)) +
           "&vsn=2.0.0 HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
}

}  // namespace

class TestBackendHostile : public QObject {
    Q_OBJECT

    BackendEnv m_env;
    std::unique_ptr<RestClient> m_rest;

    // A request any healthy server answers at once.
    int trivialStatus() {
        return m_rest->send("GET", "store_categories?select=id&limit=1", m_env.serviceToken()).status;
    }

private slots:
    void initTestCase() {
        VELKARO_REQUIRE_BACKEND();
        m_env = BackendEnv::fromEnvironment();
        m_rest = std::make_unique<RestClient>(m_env);
    }

    void deepNestingIsRefused_data() {
        QTest::addColumn<QByteArray>("query");
        QTest::newRow("or 12000 deep") << "or=" + nested("(or", 12000, "(id.eq.1") + ')';
        QTest::newRow("select 20000 deep") << "select=" + nested("a(", 20000, "id");
        QTest::newRow("not.and 17 deep") << "and=" + nested("(not.and", 16, "(id.eq.1") + ')';
        QTest::newRow("embed 17 deep") << "select=" + nested("a(", 17, "id");
    }
    void deepNestingIsRefused() {
        QFETCH(QByteArray, query);
        const RestReply r = m_rest->send("GET", "store_categories?" + query);
        QCOMPARE(r.status, 400);
        QVERIFY2(r.json().object().value("message").toString().contains("levels deep"), r.body.constData());
        QCOMPARE(trivialStatus(), 200);  // the process lives on
    }

    void staysResponsiveWhileHostileParsesRun() {
        // Eight connections at once, each with the largest head the front takes, nesting as deep as it
        // can; every worker is busy with one of them while the trivial request arrives.
        const QByteArray deep = "or=" + nested("(or", 4000, "(id.eq.1") + ')';
        std::vector<std::unique_ptr<RawPeer>> hostile;
        for (int i = 0; i < 8; ++i) {
            hostile.push_back(std::make_unique<RawPeer>(m_env));
            QVERIFY(hostile.back()->connected);
            hostile.back()->send(restHead(m_env, "GET", "store_categories?" + deep));
        }
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(trivialStatus(), 200);
        // Generous for a loaded machine; the unbounded parse held it for many seconds.
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
        for (auto& peer : hostile) {
            QVERIFY(peer->waitStatus(0));
            QCOMPARE(peer->status(0), 400);
        }
    }

    void onlyAValidWebSocketOpeningIsHandedOn_data() {
        QTest::addColumn<QByteArray>("head");
        QTest::newRow("no Connection: Upgrade")
            << QByteArray("GET /realtime/v1/websocket HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\n\r\n");
        QTest::newRow("no key") << QByteArray(
            "GET /realtime/v1/websocket HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Version: 13\r\n\r\n");
        QTest::newRow("old version") << QByteArray(
            "GET /realtime/v1/websocket HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 8\r\n\r\n");
    }
    void onlyAValidWebSocketOpeningIsHandedOn() {
        QFETCH(QByteArray, head);
        RawPeer peer(m_env);
        QVERIFY(peer.connected);
        peer.send(head);
        QVERIFY(peer.waitStatus(0));
        QCOMPARE(peer.status(0), 400);
        // The connection is still the front's: a body over the limit is refused before it is read.
        peer.send("POST /rest/v1/clients HTTP/1.1\r\nHost: x\r\nContent-Length: 119000000\r\n\r\n");
        QVERIFY(peer.waitStatus(1));
        QCOMPARE(peer.status(1), 413);
        QVERIFY(peer.waitClosed(5000));

        // A complete opening is still taken.
        RawPeer ws(m_env);
        ws.send(webSocketOpening(m_env));
        QVERIFY(ws.waitStatus(0));
        QCOMPARE(ws.status(0), 101);
    }

    void tricklingHeadsAndBodiesAreCut() {
        RawPeer head(m_env), body(m_env), idle(m_env);
        QVERIFY(head.connected && body.connected && idle.connected);
        head.send("GET /rest/v1/store_categories HTTP/1.1\r\n");
        body.send(restHead(m_env, "POST", "clients",
                           "Content-Type: application/json\r\nContent-Length: 1000000\r\n") +
                  "[{\"id\":");
        QTimer trickle;
        QObject::connect(&trickle, &QTimer::timeout, [&] { head.send("X-A: b\r\n"); });
        trickle.start(300);
        // A head gets a few seconds, a stalled body one window; both are told 408 and closed.
        QVERIFY(head.waitClosed(10000));
        QVERIFY(body.waitClosed(10000));
        trickle.stop();
        QCOMPARE(head.status(0), 408);
        QCOMPARE(body.status(0), 408);
        QVERIFY(!idle.closed);  // a quiet connection keeps its longer idle time
        QCOMPARE(trivialStatus(), 200);
    }

    void connectionsPerAddressAreCapped() {
        // Up to the cap the run gave the backend, and a few over it for the connections this test's
        // client may hold.
        const int cap = qEnvironmentVariableIntValue("VELKARO_TEST_CONNECTIONS_PER_ADDRESS");
        QVERIFY2(cap > 0, "VELKARO_TEST_CONNECTIONS_PER_ADDRESS is not set");
        std::vector<std::unique_ptr<RawPeer>> peers;
        for (int i = 0; i < cap + 6; ++i) {
            peers.push_back(std::make_unique<RawPeer>(m_env));
            QVERIFY(peers.back()->connected);
        }
        auto answered = [&] {
            return int(
                std::count_if(peers.begin(), peers.end(), [](const auto& p) { return p->status(0) != 0; }));
        };
        (void)QTest::qWaitFor([&] { return answered() >= 6; }, 5000);
        const int refused = answered();
        for (const auto& p : peers)
            if (p->status(0) != 0) QCOMPARE(p->status(0), 503);
        QVERIFY2(refused >= 6, qPrintable(QString::number(refused)));
        peers.clear();
        // Closed connections no longer count: the same address is served again.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                RawPeer again(m_env);
                again.send(restHead(m_env, "GET", "store_categories?select=id&limit=1",
                                    "Authorization: Bearer " + m_env.serviceToken() + "\r\n"));
                return again.waitStatus(0) && again.status(0) == 200;
            }(),
            5000);
    }

    void oversizedWebSocketFramesCloseTheSocket() {
        RawPeer ws(m_env);
        ws.send(webSocketOpening(m_env));
        QVERIFY(ws.waitStatus(0));
        QCOMPARE(ws.status(0), 101);
        ws.received.clear();
        // A masked text frame announcing 200 MB, of which only the header comes.
        QByteArray frame("\x81\xFF", 2);
        const quint64 length = 200ull * 1024 * 1024;
        for (int shift = 56; shift >= 0; shift -= 8) frame += char((length >> shift) & 0xFF);
        frame += QByteArray("\x01\x02\x03\x04", 4);
        ws.send(frame);
        // Refused from the header: a close frame with 1009 (too big), then the end of the connection.
        QVERIFY(QTest::qWaitFor([&] { return ws.received.size() >= 4; }, 5000));
        QCOMPARE(quint8(ws.received[0]), quint8(0x88));
        QCOMPARE((quint8(ws.received[2]) << 8) | quint8(ws.received[3]), 1009);
    }

    void subscriptionsPerSocketAreCapped() {
        QUrl url(m_env.url + "/realtime/v1/websocket");
        url.setScheme("ws");
        url.setQuery("apikey=" + QUrl::toPercentEncoding(QString::fromUtf8(m_env.key)) + "&vsn=2.0.0");
        QWebSocket socket;
        QList<QJsonArray> frames;
        connect(&socket, &QWebSocket::textMessageReceived,
                [&](const QString& t) { frames << QJsonDocument::fromJson(t.toUtf8()).array(); });
        socket.open(url);
        QTRY_COMPARE(socket.state(), QAbstractSocket::ConnectedState);
        const QByteArray token = velkaro::test::sessionToken(m_env, newId(), newId());
        auto join = [&](const QString& topic, int entries) -> QJsonObject {
            QJsonArray changes;
            for (int i = 0; i < entries; ++i)
                changes.append(QJsonObject{{"event", "*"},
                                           {"schema", "public"},
                                           {"table", "clients"},
                                           {"filter", QStringLiteral("name=eq.n%1").arg(i)}});
            const QJsonObject payload{{"config", QJsonObject{{"postgres_changes", changes}}},
                                      {"access_token", QString::fromUtf8(token)}};
            socket.sendTextMessage(QString::fromUtf8(
                QJsonDocument(QJsonArray{topic, topic, "realtime:" + topic, "phx_join", payload})
                    .toJson(QJsonDocument::Compact)));
            const auto reply = [&]() -> std::optional<QJsonArray> {
                for (const auto& f : frames)
                    if (f.at(2).toString() == "realtime:" + topic && f.at(3).toString() == "phx_reply")
                        return f;
                return std::nullopt;
            };
            if (!QTest::qWaitFor([&] { return reply().has_value(); }, 5000)) return {};
            return reply()->at(4).toObject();
        };
        QCOMPARE(join("a", 60).value("status").toString(), QString("ok"));
        // 60 + 60 is over the cap: refused, and the first channel keeps its entries.
        const QJsonObject refused = join("b", 60);
        QCOMPARE(refused.value("status").toString(), QString("error"));
        QVERIFY(refused.value("response").toObject().value("reason").toString().contains("Too many"));
        QCOMPARE(join("c", 40).value("status").toString(), QString("ok"));
    }

    void storageServesOnlyImagesAsImages_data() {
        QTest::addColumn<QByteArray>("declared");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QByteArray>("served");
        QTest::newRow("png") << QByteArray("image/png") << true << QByteArray("image/png");
        QTest::newRow("jpeg with charset")
            << QByteArray("image/jpeg; q=1") << true << QByteArray("image/jpeg");
        QTest::newRow("html") << QByteArray("text/html; charset=utf-8") << false << QByteArray();
        QTest::newRow("svg") << QByteArray("Image/SVG+xml") << false << QByteArray();
        QTest::newRow("plain text") << QByteArray("text/plain") << true
                                    << QByteArray("application/octet-stream");
        QTest::newRow("javascript") << QByteArray("application/javascript") << true
                                    << QByteArray("application/octet-stream");
    }
    void storageServesOnlyImagesAsImages() {
        QFETCH(QByteArray, declared);
        QFETCH(bool, taken);
        QFETCH(QByteArray, served);
        const QString company = newId();
        const QByteArray token = velkaro::test::sessionToken(m_env, company, newId());
        const QByteArray path = "/storage/v1/object/images/" + newId().toUtf8() + ".bin";
        const RestReply up = m_rest->sendTo("POST", path, token, "<html><script>alert(1)</script></html>",
                                            {{"Content-Type", declared}});
        if (!taken) {
            QCOMPARE(up.status, 400);
            QCOMPARE(up.json().object().value("statusCode").toString(), QString("415"));
            QCOMPARE(m_rest->sendTo("GET", QByteArray(path).replace("/object/", "/object/public/")).status,
                     400);
            return;
        }
        QVERIFY2(up.status == 200, up.body.constData());
        const RestReply down = m_rest->sendTo("GET", QByteArray(path).replace("/object/", "/object/public/"));
        QCOMPARE(down.status, 200);
        QCOMPARE(down.header("content-type"), served);
        QCOMPARE(down.header("x-content-type-options"), QByteArray("nosniff"));
    }
};

QTEST_MAIN(TestBackendHostile)
#include "tst_backend_hostile.moc"
