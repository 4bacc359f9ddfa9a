// velkaro-backend's realtime socket spoken to frame by frame: heartbeats, joins and their replies,
// leave and close, change events only for channels whose token may read the row, large rows, and the
// test hook that fails a channel.

#include "rest_client.h"
#include "src/pg.h"
#include "support/backend_env.h"
#include "support/backend_session.h"

#include <QJsonArray>
#include <QUrlQuery>
#include <QUuid>
#include <QWebSocket>
#include <QtTest/QtTest>

using velkaro::test::BackendEnv;

namespace {

// Drives the realtime endpoint of a running server over real web sockets and checks the frames
// that come back. A Peer opens a socket, joins topics with a token and stores each incoming frame
// in arrival order; a slot then changes rows over REST and searches the stored frames. Waiting
// runs the event loop, which is what lets frames arrive at all. Companies, employees and rows get
// fresh UUIDs, so slots and repeated runs do not see each other's data.
QString newId() {
    // Without braces the id can be put straight into a filter such as company_id=eq.<id>.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// One socket and every frame it received.
class Peer {
public:
    // Connects and waits up to five seconds for the socket to open or close. The outcome of the
    // wait is dropped, so a caller that cares must look at closed.
    Peer(const BackendEnv& env, const QByteArray& apikey) {
        QUrl url(env.url + "/realtime/v1/websocket");
        url.setScheme("ws");
        QUrlQuery q;
        // An empty key leaves the parameter out altogether, which is how a client without a key is
        // played.
        if (!apikey.isEmpty()) q.addQueryItem("apikey", QString::fromUtf8(apikey));
        // With this protocol version a frame is a JSON array of five parts: join_ref, ref, topic,
        // event and payload. The indexes 0 to 4 used throughout follow that order.
        q.addQueryItem("vsn", "2.0.0");
        url.setQuery(q);
        // Both handlers are attached before open, so no early frame or close is missed. Text that
        // is not a JSON array is stored as an empty array, which matches no topic.
        QObject::connect(&socket, &QWebSocket::textMessageReceived,
                         [this](const QString& t) { frames << QJsonDocument::fromJson(t.toUtf8()).array(); });
        QObject::connect(&socket, &QWebSocket::disconnected, [this] { closed = true; });
        socket.open(url);
        (void)QTest::qWaitFor([this] { return socket.state() == QAbstractSocket::ConnectedState || closed; },
                              5000);
    }
    // Compact JSON in a single text message is one frame.
    void send(const QJsonArray& frame) {
        socket.sendTextMessage(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
    }
    // The first frame (from `from` on) with this topic and event.
    std::optional<QJsonArray> find(const QString& topic, const QString& event, qsizetype from = 0) const {
        // Searches what has already arrived and does not wait. Frames are never removed, so a size
        // or index noted earlier stays valid as a starting point for from.
        for (qsizetype i = from; i < frames.size(); ++i)
            if (frames[i].at(2).toString() == topic && frames[i].at(3).toString() == event) return frames[i];
        return std::nullopt;
    }
    // Returns at once if a matching frame is already stored, otherwise runs the event loop until
    // one arrives or ms has passed. On a timeout the result is nullopt, so callers check it before
    // dereferencing.
    std::optional<QJsonArray> waitFor(const QString& topic, const QString& event, qsizetype from = 0,
                                      int ms = 5000) {
        (void)QTest::qWaitFor([&] { return find(topic, event, from).has_value(); }, ms);
        return find(topic, event, from);
    }
    // Gives the matching frames in arrival order, so at(1) is the second one received.
    QList<QJsonArray> all(const QString& topic, const QString& event) const {
        QList<QJsonArray> out;
        for (const auto& f : frames)
            if (f.at(2).toString() == topic && f.at(3).toString() == event) out << f;
        return out;
    }
    // Joins with one postgres_changes entry; returns the reply.
    std::optional<QJsonArray> join(const QString& topic, const QString& ref, const QByteArray& token,
                                   const QJsonObject& entry) {
        QJsonObject payload{
            {"config", QJsonObject{{"postgres_changes", QJsonArray{entry}}, {"private", false}}}};
        // An empty token leaves access_token out, so the channel is joined with the public key
        // alone.
        if (!token.isEmpty()) payload.insert("access_token", QString::fromUtf8(token));
        // The same value serves as join_ref and ref, so the reply carries it in both of its first
        // two places.
        send({ref, ref, topic, "phx_join", payload});
        // The search starts at the first stored frame, so this suits the first join of a topic on
        // a Peer. A second join would find the old reply;
        // channelsRejoinAfterTheDatabaseConnectionIsLost therefore sends its own frame and
        // searches from a mark.
        return waitFor(topic, "phx_reply");
    }

    QWebSocket socket;
    QList<QJsonArray> frames;
    // Set when the socket disconnects and never reset, as a Peer does not reconnect.
    bool closed = false;
};

// Asks for inserts, updates and deletes alike through the event "*". An empty filter is left out
// of the entry rather than sent as an empty string.
QJsonObject tableEntry(const QString& table, const QString& filter = {}) {
    QJsonObject e{{"event", "*"}, {"schema", "public"}, {"table", table}};
    if (!filter.isEmpty()) e.insert("filter", filter);
    return e;
}

QJsonObject clientsEntry(const QString& filter = {}) {
    return tableEntry("clients", filter);
}

}  // namespace

// Each slot opens its own peers, so the shared members are just the environment and the REST
// client. Both are set in initTestCase, which Qt Test runs before the other slots.
class TestBackendRealtime : public QObject {
    Q_OBJECT

    BackendEnv m_env;
    std::unique_ptr<RestClient> m_rest;

    // Writes a client row through REST as a new employee of the given company, so the insert
    // passes the same row-level rules as a real session's. The caller checks the status.
    RestReply post(const QString& company, const QJsonObject& row) {
        return m_rest->send("POST", "clients", velkaro::test::sessionToken(m_env, company, newId()),
                            QJsonDocument(row).toJson(QJsonDocument::Compact));
    }

private slots:
    void initTestCase() {
        VELKARO_REQUIRE_BACKEND();
        m_env = BackendEnv::fromEnvironment();
        m_rest = std::make_unique<RestClient>(m_env);
    }

    void heartbeatJoinLeave() {
        Peer peer(m_env, m_env.key);
        QVERIFY(!peer.closed);
        // A heartbeat belongs to no channel, so its join_ref is null, and the reply is matched by
        // ref "1".
        peer.send({QJsonValue::Null, "1", "phoenix", "heartbeat", QJsonObject{}});
        auto hb = peer.waitFor("phoenix", "phx_reply");
        QVERIFY(hb);
        QCOMPARE(hb->at(1).toString(), QString("1"));
        QCOMPARE(hb->at(4).toObject().value("status").toString(), QString("ok"));

        const QString company = newId();
        const QString filter = "company_id=eq." + company;
        auto reply = peer.join("realtime:feed", "2", velkaro::test::sessionToken(m_env, company, newId()),
                               clientsEntry(filter));
        QVERIFY(reply);
        QCOMPARE(reply->at(0).toString(), QString("2"));
        QCOMPARE(reply->at(1).toString(), QString("2"));
        const QJsonObject payload = reply->at(4).toObject();
        QCOMPARE(payload.value("status").toString(), QString("ok"));
        // The reply repeats the requested entries, each with a numeric id added.
        const QJsonObject echoed =
            payload.value("response").toObject().value("postgres_changes").toArray().at(0).toObject();
        QCOMPARE(echoed.value("table").toString(), QString("clients"));
        QCOMPARE(echoed.value("filter").toString(), filter);
        QVERIFY(echoed.value("id").isDouble());
        // The join is confirmed twice: phx_reply accepts the channel, and a separate system
        // message reports that the subscription itself is in place.
        auto system = peer.waitFor("realtime:feed", "system");
        QVERIFY(system);
        QCOMPARE(system->at(4).toObject().value("message").toString(), QString("Subscribed to PostgreSQL"));
        // The channel name is the topic without its realtime: prefix.
        QCOMPARE(system->at(4).toObject().value("channel").toString(), QString("feed"));

        peer.send({"2", "3", "realtime:feed", "phx_leave", QJsonObject{}});
        auto close = peer.waitFor("realtime:feed", "phx_close");
        QVERIFY(close);
        QCOMPARE(close->at(1).toString(), QString("2"));  // ref = join_ref
        // The join and the leave are both answered with phx_reply on this topic, so the search
        // starts just past the join's reply. find does not wait: the leave's reply must already be
        // stored once phx_close has been seen.
        auto leaveReply = peer.find("realtime:feed", "phx_reply", peer.frames.indexOf(*reply) + 1);
        QVERIFY(leaveReply);
        QCOMPARE(leaveReply->at(1).toString(), QString("3"));
    }

    void refusedJoins() {
        Peer peer(m_env, m_env.key);
        // A token that cannot be read refuses the join itself, with status error in the reply,
        // unlike a bad subscription further down.
        auto r = peer.join("realtime:a", "1", "not-a-token", clientsEntry());
        QVERIFY(r);
        QCOMPARE(r->at(4).toObject().value("status").toString(), QString("error"));
        QVERIFY(r->at(4)
                    .toObject()
                    .value("response")
                    .toObject()
                    .value("reason")
                    .toString()
                    .startsWith("InvalidJWTToken"));

        // This topic lacks the realtime: prefix and is refused for that, even though no token was
        // sent with it.
        r = peer.join("elsewhere:a", "2", {}, clientsEntry());
        QCOMPARE(r->at(4).toObject().value("response").toObject().value("reason").toString(),
                 QString("unmatched topic"));

        // Bad subscriptions leave the channel open with a system error.
        const QByteArray token = velkaro::test::sessionToken(m_env, newId(), newId());
        // The three entries name a missing table, an operator the filter does not support, and a
        // missing column. Each uses its own topic, also as its ref, so that join and waitFor find
        // the right answers.
        for (const auto& [topic, entry] : QList<QPair<QString, QJsonObject>>{
                 {"realtime:b", {{"event", "*"}, {"schema", "public"}, {"table", "nope"}}},
                 {"realtime:c", clientsEntry("company_id=like.x")},
                 {"realtime:d", clientsEntry("no_column=eq.1")}}) {
            r = peer.join(topic, topic, token, entry);
            QCOMPARE(r->at(4).toObject().value("status").toString(), QString("ok"));
            auto sys = peer.waitFor(topic, "system");
            QVERIFY(sys);
            QCOMPARE(sys->at(4).toObject().value("status").toString(), QString("error"));
        }

        Peer nokey(m_env, {});
        // The constructor may return while the socket is still open, so the server's close gets a
        // wait of its own.
        QTRY_VERIFY_WITH_TIMEOUT(nokey.closed, 5000);
    }

    // Three peers join the same topic name with different rights, so any difference in what they
    // receive comes from the token and not from the topic.
    void changesReachOnlyChannelsThatMayReadTheRow() {
        const QString a = newId(), b = newId();
        Peer peerA(m_env, m_env.key), peerB(m_env, m_env.key), anon(m_env, m_env.key);
        // No row filter: what a channel sees is decided by its token alone.
        QVERIFY(
            peerA.join("realtime:x", "1", velkaro::test::sessionToken(m_env, a, newId()), clientsEntry()));
        QVERIFY(
            peerB.join("realtime:x", "1", velkaro::test::sessionToken(m_env, b, newId()), clientsEntry()));
        // The join without a token is still answered; the limit shows later, when no change
        // reaches this peer.
        QVERIFY(anon.join("realtime:x", "1", {}, clientsEntry()));
        // A filtered channel of company A that does not match the row's name.
        QVERIFY(peerA.join("realtime:named", "2", velkaro::test::sessionToken(m_env, a, newId()),
                           clientsEntry("name=eq.Другое")));

        const QString id = newId();
        QCOMPARE(post(a, {{"id", id}, {"company_id", a}, {"name", "Один"}}).status, 201);
        auto insert = peerA.waitFor("realtime:x", "postgres_changes");
        QVERIFY(insert);
        // A change is pushed by the server and answers no request, so both join_ref and ref are
        // null.
        QVERIFY(insert->at(0).isNull() && insert->at(1).isNull());
        QJsonObject data = insert->at(4).toObject().value("data").toObject();
        QCOMPARE(data.value("type").toString(), QString("INSERT"));
        QCOMPARE(data.value("record").toObject().value("name").toString(), QString("Один"));
        QVERIFY(!data.contains("old_record"));
        QVERIFY(data.value("commit_timestamp").toString().endsWith('Z'));

        const QByteArray tokenA = velkaro::test::sessionToken(m_env, a, newId());
        QCOMPARE(m_rest->send("PATCH", "clients?id=eq." + enc(id), tokenA, R"({"name":"Два"})").status, 204);
        QCOMPARE(m_rest->send("DELETE", "clients?id=eq." + enc(id), tokenA).status, 204);
        // Waits until the insert, the update and the delete are all stored. They sit at positions
        // 0, 1 and 2, which the lines below rely on.
        QTRY_COMPARE_WITH_TIMEOUT(peerA.all("realtime:x", "postgres_changes").size(), 3, 5000);
        data = peerA.all("realtime:x", "postgres_changes").at(1).at(4).toObject().value("data").toObject();
        QCOMPARE(data.value("type").toString(), QString("UPDATE"));
        QCOMPARE(data.value("old_record").toObject(), QJsonObject({{"id", id}}));  // the key only
        data = peerA.all("realtime:x", "postgres_changes").at(2).at(4).toObject().value("data").toObject();
        QCOMPARE(data.value("type").toString(), QString("DELETE"));
        // A deleted row has no new state, so there is no record, and old_record holds just the
        // key.
        QVERIFY(!data.contains("record"));
        QCOMPARE(data.value("old_record").toObject(), QJsonObject({{"id", id}}));

        // Company B's row goes to B only.
        QCOMPARE(post(b, {{"id", newId()}, {"company_id", b}, {"name", "Чужой"}}).status, 201);
        QVERIFY(peerB.waitFor("realtime:x", "postgres_changes"));
        // Absence cannot be awaited. B's own change has arrived by now, and this pause gives stray
        // frames to the other channels time to show up before the counts are taken.
        QTest::qWait(200);
        QCOMPARE(peerB.all("realtime:x", "postgres_changes").size(), 1);  // none of A's three
        QCOMPARE(peerA.all("realtime:x", "postgres_changes").size(), 3);
        QVERIFY(anon.all("realtime:x", "postgres_changes").isEmpty());
        QVERIFY(peerA.all("realtime:named", "postgres_changes").isEmpty());
    }

    // A session that has ended (its employee switched off or deleted) hears no more of its company's
    // changes, on every table; a live session of the same company shows that the change went out.
    void endedSessionsHearNothing_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QByteArray>("end");  // what the service role does to the ended session's employee
        QTest::addColumn<QJsonObject>("change");
        const QJsonObject off{{"is_active", false}};
        QTest::newRow("clients, employee switched off") << "clients" << QByteArray("PATCH") << off;
        QTest::newRow("service requests, employee switched off")
            << "service_requests" << QByteArray("PATCH") << off;
        // The empty change object makes asService send an empty body with the DELETE.
        QTest::newRow("service requests, employee deleted")
            << "service_requests" << QByteArray("DELETE") << QJsonObject();
    }
    void endedSessionsHearNothing() {
        QFETCH(QString, table);
        QFETCH(QByteArray, end);
        QFETCH(QJsonObject, change);
        const QString company = newId(), ended = newId();
        // Runs a request with the service role's token and returns the HTTP status, or sends no
        // body at all when row is empty.
        auto asService = [&](const QByteArray& method, const QString& path, const QJsonObject& row) {
            return m_rest
                ->send(method, path.toUtf8(), m_env.serviceToken(),
                       row.isEmpty() ? QByteArray() : QJsonDocument(row).toJson(QJsonDocument::Compact))
                .status;
        };
        Peer live(m_env, m_env.key), gone(m_env, m_env.key);
        QVERIFY(live.join("realtime:t", "1", velkaro::test::sessionToken(m_env, company, newId()),
                          tableEntry(table)));
        // The session is still valid when it joins. What is tested is a channel already open when
        // its employee is switched off or deleted.
        QVERIFY(gone.join("realtime:t", "1", velkaro::test::sessionToken(m_env, company, ended),
                          tableEntry(table)));
        QCOMPARE(asService(end, "employees?id=eq." + ended, change), 204);

        QJsonObject row{{"id", newId()}, {"company_id", company}};
        // A service request points to a service, so one is created first. Neither peer listens to
        // the services table, so this insert adds no frame to their topic.
        if (table == "service_requests") {
            const QString service = newId();
            QCOMPARE(
                asService("POST", "services", {{"id", service}, {"company_id", company}, {"name", "Ремонт"}}),
                201);
            row.insert("service_id", service);
        }
        QCOMPARE(asService("POST", table, row), 201);
        QVERIFY(live.waitFor("realtime:t", "postgres_changes"));
        // The live peer has its frame, so the change went out. The pause leaves time for a late
        // frame to the ended session.
        QTest::qWait(200);
        QVERIFY(gone.all("realtime:t", "postgres_changes").isEmpty());
    }

    void largeRowsAreReadBack() {
        const QString company = newId();
        Peer peer(m_env, m_env.key);
        QVERIFY(peer.join("realtime:big", "1", velkaro::test::sessionToken(m_env, company, newId()),
                          clientsEntry("company_id=eq." + company)));
        // 20000 Cyrillic letters take 40000 bytes in UTF-8, far above the roughly 8000 bytes
        // PostgreSQL allows in one notification by default, so the row cannot travel inside the
        // notification.
        const QString notes(20000, QChar(u'ж'));
        QCOMPARE(post(company, {{"id", newId()}, {"company_id", company}, {"notes", notes}}).status, 201);
        auto change = peer.waitFor("realtime:big", "postgres_changes");
        QVERIFY(change);
        // Comparing the whole text catches a row that arrives cut short as well as one that is
        // missing.
        QCOMPARE(change->at(4)
                     .toObject()
                     .value("data")
                     .toObject()
                     .value("record")
                     .toObject()
                     .value("notes")
                     .toString(),
                 notes);
    }

    void testHookFailsTheChannel() {
        Peer peer(m_env, m_env.key);
        QVERIFY(peer.join("realtime:fragile", "5", velkaro::test::sessionToken(m_env, newId(), newId()),
                          clientsEntry()));
        QNetworkAccessManager nam;
        auto crash = [&](const QByteArray& token) {
            // The colon of the topic is written as %3A inside the query string.
            QNetworkRequest req(QUrl(m_env.url + "/realtime/v1/test/crash?topic=realtime%3Afragile"));
            req.setRawHeader("apikey", m_env.key);
            req.setRawHeader("Authorization", "Bearer " + token);
            req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            QNetworkReply* reply = nam.post(req, QByteArray());
            (void)QTest::qWaitFor([reply] { return reply->isFinished(); }, 5000);
            // The object is deleted later by the event loop, so reading the attribute on the next
            // line is still valid. If no answer came in time the attribute is empty and the result
            // is 0.
            reply->deleteLater();
            return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        };
        QCOMPARE(crash(velkaro::test::sessionToken(m_env, newId(), newId())), 403);  // only the service role
        QCOMPARE(crash(m_env.serviceToken()), 200);
        auto error = peer.waitFor("realtime:fragile", "phx_error");
        QVERIFY(error);
        // The error carries the join's ref in both places, which ties it to this join of the
        // topic.
        QCOMPARE(error->at(0).toString(), QString("5"));
        QCOMPARE(error->at(1).toString(), QString("5"));
    }

    void channelsRejoinAfterTheDatabaseConnectionIsLost() {
        // Changes made while the server's listener is away are never told; its channels are failed
        // once it listens again, so their clients join again and read afresh.
        Peer peer(m_env, m_env.key);
        const QString company = newId();
        const QByteArray token = velkaro::test::sessionToken(m_env, company, newId());
        QVERIFY(peer.join("realtime:restart", "7", token, clientsEntry()));
        // A direct database connection, separate from those of the server, so that it can end the
        // server's listening session.
        velkaro::backend::PgConnection db(m_env.pgUri);
        QString error;
        QVERIFY2(db.connect(&error), qPrintable(error));
        // Every connection of the server ends, as in a restart of the database.
        const auto killed = db.exec(
            "SELECT count(pg_terminate_backend(pid)) FILTER (WHERE query = 'LISTEN \"velkaro_realtime\"') "
            "FROM pg_stat_activity WHERE usename = 'authenticator'");
        QVERIFY2(killed.ok(), qPrintable(killed.message()));
        // The count takes in just the sessions whose latest statement was the LISTEN, so 1 shows
        // that the server had a single listener.
        QCOMPARE(killed.text(0, 0), QString("1"));
        // The server has to notice the loss, connect and listen again before it fails the channel,
        // hence a longer limit than the usual five seconds.
        auto failed = peer.waitFor("realtime:restart", "phx_error", 0, 15000);
        QVERIFY(failed);
        QCOMPARE(failed->at(4).toObject().value("reason").toString(), QString("database_reconnected"));

        // Joined again, changes come as before, the first one included.
        const qsizetype seen = peer.frames.size();
        // The new join uses ref "8" where the first used "7", and the same token, which is still
        // valid.
        peer.send({"8", "8", "realtime:restart", "phx_join",
                   QJsonObject{{"config", QJsonObject{{"postgres_changes", QJsonArray{clientsEntry()}}}},
                               {"access_token", QString::fromUtf8(token)}}});
        QVERIFY(peer.waitFor("realtime:restart", "phx_reply", seen));
        QCOMPARE(
            post(company, QJsonObject{{"id", newId()}, {"company_id", company}, {"name", "После"}}).status,
            201);
        QVERIFY(peer.waitFor("realtime:restart", "postgres_changes", seen));
    }
};

// The sockets and the network replies need the event loop that the QCoreApplication created here
// provides.
QTEST_GUILESS_MAIN(TestBackendRealtime)
#include "tst_backend_realtime.moc"
