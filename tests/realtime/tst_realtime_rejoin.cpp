// A channel whose join gets no answer, or a refusal without a reason, is joined again with the
// socket's back-off, and once joined its stream re-reads the table. The server is a loopback Phoenix
// endpoint that mishandles the first join and answers the next one.

#include "data/backend/supabase.h"
#include "data/realtime/supabase_realtime_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>

#include <memory>

using namespace velkaro;

namespace {

// The count goes up through the pointer as soon as a read runs, so the counter has to outlive the
// reads that are still going.
QCoro::Task<QJsonArray> oneRow(int* reads) {
    ++*reads;
    co_return QJsonArray{QJsonObject{{"id", "c1"}}};
}

// Answers heartbeats; the first join of a topic gets `firstAnswer` (nothing when empty), later joins ok.
class PhoenixStub : public QObject {
public:
    // No port is passed to listen, so the system picks a free one and url() reads it back. The
    // stub therefore has to exist before its address is asked for.
    explicit PhoenixStub(QJsonObject firstAnswer) : m_firstAnswer(std::move(firstAnswer)) {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QWebSocketServer::newConnection, this, [this] {
            QWebSocket* socket = m_server.nextPendingConnection();
            // The accepted socket becomes a child of the stub and is deleted with it.
            socket->setParent(this);
            connect(socket, &QWebSocket::textMessageReceived, this,
                    [this, socket](const QString& text) { onFrame(socket, text); });
        });
    }
    QUrl url() const {
        return QUrl(QStringLiteral("ws://127.0.0.1:%1/realtime/v1").arg(m_server.serverPort()));
    }
    int joins = 0;

private:
    void onFrame(QWebSocket* socket, const QString& text) {
        // A frame is a JSON array: places 0 and 1 hold the references, 2 the topic, 3 the event
        // and 4 the payload. Missing places read as undefined values and turn into empty strings,
        // so a malformed frame matches no event and gets no answer.
        const QJsonArray frame = QJsonDocument::fromJson(text.toUtf8()).array();
        const QString topic = frame.at(2).toString();
        const QString event = frame.at(3).toString();
        QJsonObject reply{{"status", "ok"}, {"response", QJsonObject{}}};
        if (event == QLatin1String("phx_join")) {
            // One counter serves the whole stub, and it goes up before the answer is chosen, so a
            // join left without a reply is counted too.
            if (++joins == 1) {
                if (m_firstAnswer.isEmpty()) return;
                reply = m_firstAnswer;
            } else {
                // A confirmed join returns the bindings the client asked for, in the same order,
                // each with an id added.
                QJsonArray changes;
                for (const QJsonValue& v :
                     frame.at(4).toObject().value("config").toObject().value("postgres_changes").toArray()) {
                    QJsonObject entry = v.toObject();
                    entry.insert("id", 7);
                    changes.append(entry);
                }
                reply.insert("response", QJsonObject{{"postgres_changes", changes}});
            }
        } else if (event != QLatin1String("heartbeat")) {
            return;
        }
        // Places 0 and 1 are sent back unchanged, because a Phoenix client matches a reply to its
        // request by them.
        const QJsonArray answer{frame.at(0), frame.at(1), topic, "phx_reply", reply};
        socket->sendTextMessage(QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact)));
    }

    QWebSocketServer m_server{QStringLiteral("stub"), QWebSocketServer::NonSecureMode};
    QJsonObject m_firstAnswer;
};

}  // namespace

class TestRealtimeRejoin : public QObject {
    Q_OBJECT

private slots:
    void joinWithoutAUsableAnswerIsRetried_data() {
        QTest::addColumn<QJsonObject>("firstAnswer");
        QTest::newRow("no answer") << QJsonObject();
        QTest::newRow("refused without a reason")
            << QJsonObject{{"status", "error"}, {"response", QJsonObject{}}};
    }
    void joinWithoutAUsableAnswerIsRetried() {
        QFETCH(QJsonObject, firstAnswer);
        PhoenixStub server(firstAnswer);
        SupabaseClient client(QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("pk"));
        auto* realtime = new RealtimeClient(server.url(), QStringLiteral("pk"), [] { return QString(); });
        // Short times keep the retry well inside the waits below: with no answer, the 300 ms
        // timeout and the first 200 ms delay come to about half a second.
        realtime->setTimeoutMs(300);
        realtime->setReconnectDelaysMs({200, 400});
        SupabaseRealtimeService service(&client, realtime);
        int reads = 0;
        service.setFetcher([&reads](const TableKey&) { return oneRow(&reads); });

        int snapshots = 0;
        const vx::Subscription sub =
            service.subscribeToTable("C", "clients").listen([&snapshots](const QJsonArray&) { ++snapshots; });
        QTRY_COMPARE(snapshots, 1);  // the first read, before any join
        // The stub counts a join before replying to it, so this alone does not show that the
        // channel is joined; the second snapshot does.
        QTRY_COMPARE_WITH_TIMEOUT(server.joins, 2, 5000);
        // Joined at last: the table is read again.
        QTRY_COMPARE_WITH_TIMEOUT(snapshots, 2, 5000);
        QCOMPARE(service.realtime().channels().constFirst()->state(), RealtimeChannel::State::Joined);
        // Still two: the accepted join was not followed by another.
        QCOMPARE(server.joins, 2);
    }
};

QTEST_GUILESS_MAIN(TestRealtimeRejoin)
#include "tst_realtime_rejoin.moc"
