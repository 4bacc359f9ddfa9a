// The realtime table streams against velkaro-backend: changes made through REST reach subscribed
// streams as whole re-reads; channels are shared per key, closed with their last listener, joined
// again after failing, and never see other companies' changes.

#include "backend_client/await_task.h"
#include "support/backend_env.h"
#include "support/backend_session.h"
#include "data/backend/supabase.h"
#include "data/realtime/supabase_realtime_service.h"
#include "backend_server/rest_client.h"

#include <qcorotimer.h>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QUuid>
#include <QtTest/QtTest>

using namespace velkaro;
using namespace std::chrono_literals;

namespace {

// Fresh ids keep each test's rows and topics apart from those of other tests on the same backend,
// so nothing has to be cleaned up between them.
QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Everything one stream delivered.
struct Recorder {
    QList<QJsonArray> snapshots;
    QStringList errors;
    bool done = false;
    // Declared last, so it is destroyed first, while the lists its callbacks write to still exist.
    vx::Subscription subscription;

    // The callbacks hold this recorder's address, so it must not be moved or copied while
    // subscribed. A closed stream can call the done callback before listen returns.
    void attach(const TableStream& stream) {
        subscription = stream.listen([this](const QJsonArray& rows) { snapshots << rows; },
                                     [this](const QString& e) { errors << e; }, [this] { done = true; });
    }
    // Looks at the latest snapshot only. Both lists are sorted, so row order does not matter, but
    // a missing, extra or repeated row does: rows {a, a} do not match {a}. Before the first
    // snapshot the answer is false even for an empty list of ids, which lets a wait tell "nothing
    // delivered yet" from "delivered an empty table".
    bool lastHasIds(const QStringList& ids) const {
        if (snapshots.isEmpty()) return false;
        QStringList got;
        for (const QJsonValue& row : snapshots.last()) got << row.toObject().value("id").toString();
        got.sort();
        QStringList want = ids;
        want.sort();
        return got == want;
    }
};

}  // namespace

class TestRealtimeService : public QObject {
    Q_OBJECT

private:
    test::BackendEnv m_env;
    std::unique_ptr<RestClient> m_rest;

    // Every call makes a separate client whose session token is issued for the given company, so
    // two companies can be played side by side in one test.
    std::unique_ptr<SupabaseClient> clientFor(const QString& company) {
        auto client = std::make_unique<SupabaseClient>(QUrl(m_env.url), QString::fromUtf8(m_env.key));
        client->setSessionToken(QString::fromUtf8(velkaro::test::sessionToken(m_env, company, newId())));
        return client;
    }

    // The row is written through the suite's own REST client, not through the client under the
    // service, so a stream can learn of it only from the server. The id is chosen here, which lets
    // the test name the row it expects without reading the reply.
    QString insertClient(const QString& company, const QString& name) {
        const QString id = newId();
        const QJsonObject row{{"id", id}, {"company_id", company}, {"name", name}};
        const RestReply r =
            m_rest->send("POST", "clients", velkaro::test::sessionToken(m_env, company, newId()),
                         QJsonDocument(row).toJson(QJsonDocument::Compact));
        // QCOMPARE leaves the enclosing function with a bare return, which does not compile in one
        // that returns a QString, hence the lambda. A mismatch is recorded as a failure and the id
        // is still returned.
        [&] { QCOMPARE(r.status, 201); }();
        return id;
    }

    // Topics the server has joined right now (test hook of the server).
    QStringList serverTopics() {
        // The wait runs the event loop, so realtime messages and table reads of the test go on
        // being handled while this call blocks, for up to five seconds. A body that is not a JSON
        // array yields an empty list.
        QNetworkAccessManager nam;
        QNetworkRequest req(QUrl(m_env.url + "/realtime/v1/test/channels"));
        req.setRawHeader("apikey", m_env.key);
        req.setRawHeader("Authorization", "Bearer " + m_env.serviceToken());
        QNetworkReply* reply = nam.get(req);
        (void)QTest::qWaitFor([reply] { return reply->isFinished(); }, 5000);
        QStringList topics;
        for (const QJsonValue& v : QJsonDocument::fromJson(reply->readAll()).array()) topics << v.toString();
        reply->deleteLater();
        return topics;
    }

    void crash(const QString& topic) {
        QNetworkAccessManager nam;
        // The topic holds a colon, as in "realtime:clients_<company>", so it is percent-encoded
        // before it goes into the query.
        QNetworkRequest req(
            QUrl(m_env.url + "/realtime/v1/test/crash?topic=" + QUrl::toPercentEncoding(topic)));
        req.setRawHeader("apikey", m_env.key);
        req.setRawHeader("Authorization", "Bearer " + m_env.serviceToken());
        req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        QNetworkReply* reply = nam.post(req, QByteArray());
        (void)QTest::qWaitFor([reply] { return reply->isFinished(); }, 5000);
        // Exactly one channel must have been hit; zero would mean the topic was not joined, and
        // the rejoin test would then be measuring nothing.
        QCOMPARE(QJsonDocument::fromJson(reply->readAll()).object().value("crashed").toInt(), 1);
        reply->deleteLater();
    }

private slots:
    void initTestCase() {
        VELKARO_REQUIRE_BACKEND();
        m_env = test::BackendEnv::fromEnvironment();
        // Built after m_env is filled, since it takes its settings from there; the test functions
        // then share it.
        m_rest = std::make_unique<RestClient>(m_env);
    }

    void changeThroughRestArrivesAsWholeTable() {
        const QString company = newId();
        // Inserted before subscribing, so the very first read already finds this row and no change
        // message is needed for it.
        const QString first = insertClient(company, "Первый");
        auto client = clientFor(company);
        SupabaseRealtimeService service(client.get());

        Recorder rec;
        rec.attach(service.subscribeToTable(company, "clients"));
        // The first read, then the read once the channel is subscribed. The server answers requests in
        // parallel, so the two may cross and the older one is dropped: at least one arrives.
        QTRY_VERIFY_WITH_TIMEOUT(
            rec.snapshots.size() >= 1 && serverTopics().contains("realtime:clients_" + company), 10000);
        QVERIFY(rec.lastHasIds({first}));
        QVERIFY(serverTopics().contains("realtime:clients_" + company));

        // The change concerns the second row alone, so a snapshot holding both ids can only come
        // from reading the table again.
        const QString second = insertClient(company, "Второй");
        QTRY_VERIFY_WITH_TIMEOUT(rec.lastHasIds({first, second}), 10000);
        // Either of the two rows will do: both were inserted with just id, company_id and name, so
        // a "phone" key can only come from a read of all columns.
        const QJsonObject row = rec.snapshots.last().at(0).toObject();
        QVERIFY(row.contains("phone"));  // whole rows, every column
        QVERIFY(rec.errors.isEmpty());
    }

    // Screens take the rows through the provider family: one subscription while watched.
    void providerDeliversTheTableWhileListenedTo() {
        const QString company = newId();
        const QString first = insertClient(company, "Первый");
        auto client = clientFor(company);
        SupabaseRealtimeService service(client.get());
        // Declared after the service, so the container and its providers are destroyed before the
        // service they point to.
        vx::ProviderContainer container({realtimeServiceProvider.overrideWithValue(&service)});

        QList<QJsonArray> snapshots;
        // With the third field empty the topic is "clients_<company>", without a warehouse at the
        // end.
        const TableKey key{company, QStringLiteral("clients"), {}};
        auto sub = container.listen(realtimeTableProvider(key), [&](const vx::AsyncValue<QJsonArray>& rows) {
            // States without a value, such as loading, are passed over; only delivered tables are
            // recorded.
            if (rows.hasValue()) snapshots << rows.value();
        });
        QTRY_VERIFY_WITH_TIMEOUT(!snapshots.isEmpty() && snapshots.last().size() == 1, 10000);
        QCOMPARE(snapshots.last().at(0).toObject().value("id").toString(), first);
        QTRY_VERIFY_WITH_TIMEOUT(serverTopics().contains("realtime:clients_" + company), 10000);
        sub.close();
        // Leaving a channel takes a message to the server, so its list is polled rather than
        // checked once.
        QTRY_VERIFY_WITH_TIMEOUT(!serverTopics().contains("realtime:clients_" + company), 10000);
    }

    void listenersShareOneChannelUntilTheLastLeaves() {
        const QString company = newId();
        const QString id = insertClient(company, "Общий");
        auto client = clientFor(company);
        SupabaseRealtimeService service(client.get());
        const QString key = "clients_" + company;

        Recorder a, b;
        a.attach(service.subscribeToTable(company, "clients"));
        QTRY_VERIFY_WITH_TIMEOUT(a.snapshots.size() >= 2, 10000);
        // A second subscription to the same key re-reads at once; both listeners get that snapshot.
        const int before = a.snapshots.size();
        // The stream is kept in a variable because the test later looks at this same object after
        // its last listener has gone.
        const TableStream second = service.subscribeToTable(company, "clients");
        b.attach(second);
        QTRY_VERIFY_WITH_TIMEOUT(a.snapshots.size() > before && !b.snapshots.isEmpty(), 10000);
        QVERIFY(b.lastHasIds({id}));
        // Sharing is checked on both ends: one channel in the client, and the topic listed once by
        // the server.
        QCOMPARE(service.realtime().channels().size(), 1);
        QCOMPARE(serverTopics().count("realtime:" + key), 1);

        a.subscription.close();
        // One listener is left, so the channel must stay and the other stream must not be told
        // that it is done.
        QVERIFY(service.hasChannel(key));
        QVERIFY(!b.done);
        // The last listener leaves. The local checks that follow run without the event loop in
        // between, so stream and channel must be gone by the time close returns; only the server's
        // side is waited for.
        b.subscription.close();
        QVERIFY(second.isClosed());
        Recorder late;
        late.attach(second);  // a closed stream stays closed
        QVERIFY(late.done);
        QVERIFY(!service.hasChannel(key));
        QVERIFY(!service.hasStream(key));
        QTRY_VERIFY_WITH_TIMEOUT(!serverTopics().contains("realtime:" + key), 5000);

        // The same key later starts afresh: a new channel and a new read.
        Recorder c;
        c.attach(service.subscribeToTable(company, "clients"));
        QTRY_VERIFY_WITH_TIMEOUT(c.snapshots.size() >= 1, 10000);
        QVERIFY(service.hasChannel(key));
    }

    void everyFailedChannelIsJoinedAgainAfterFiveSeconds() {
        const QString company = newId();
        auto client = clientFor(company);
        SupabaseRealtimeService service(client.get());
        // Two tables give two channels, so the test sees that each one is joined again and not
        // just the one that failed first or last.
        Recorder clients, services;
        clients.attach(service.subscribeToTable(company, "clients"));
        services.attach(service.subscribeToTable(company, "services"));
        const QString t1 = "realtime:clients_" + company, t2 = "realtime:services_" + company;
        QTRY_VERIFY_WITH_TIMEOUT(serverTopics().contains(t1) && serverTopics().contains(t2), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(clients.snapshots.size() >= 1 && services.snapshots.size() >= 1, 10000);

        crash(t1);
        crash(t2);
        // The clock starts once both crashes are confirmed, a little after the channels failed, so
        // a five-second delay can measure slightly less here. The bound of 4500 ms below leaves
        // room for that.
        QElapsedTimer since;
        since.start();
        // Taken after the crashes, so snapshots from the first join do not count as the re-read.
        const int clientsBefore = clients.snapshots.size(), servicesBefore = services.snapshots.size();
        // Three seconds lie inside the five-second delay: a topic that is back by now was joined
        // too early. The eight seconds allowed afterwards cover the rest of the delay and the join
        // itself.
        QTest::qWait(3000);
        QVERIFY(!serverTopics().contains(t1));
        QVERIFY(!serverTopics().contains(t2));
        QTRY_VERIFY_WITH_TIMEOUT(serverTopics().contains(t1) && serverTopics().contains(t2), 8000);
        QVERIFY2(since.elapsed() >= 4500, qPrintable(QString::number(since.elapsed())));
        // Joining again re-reads both tables.
        QTRY_VERIFY_WITH_TIMEOUT(
            clients.snapshots.size() > clientsBefore && services.snapshots.size() > servicesBefore, 5000);
        // And changes flow again.
        const QString id = insertClient(company, "После сбоя");
        QTRY_VERIFY_WITH_TIMEOUT(clients.lastHasIds({id}), 10000);
    }

    void olderReadArrivingLateIsDropped() {
        const QString company = newId();
        auto client = clientFor(company);
        SupabaseRealtimeService service(client.get());
        // The very first read is held back until a newer one has been delivered.
        int calls = 0;
        // The fetcher uses these locals by reference and a coroutine reaches its captures through
        // the lambda object, so both must live until the held read ends. The wait for firstDone
        // below sees to that.
        bool release = false, firstDone = false;
        SupabaseClient* raw = client.get();
        service.setFetcher([&, raw](const TableKey& key) -> QCoro::Task<QJsonArray> {
            // A local copy of the call number stays with its own coroutine: the first read keeps 1
            // while later calls raise the shared counter.
            const int n = ++calls;
            // The table is read before the hold, not after it. The first read thus carries the
            // rows from before the insert, and delivering it late would empty the list again.
            QJsonArray rows = co_await SupabaseRealtimeService::fetchTable(raw, key);
            if (n == 1) {
                while (!release) co_await QCoro::sleepFor(20ms);
                firstDone = true;
            }
            co_return rows;
        });

        Recorder rec;
        rec.attach(service.subscribeToTable(company, "clients"));
        // The first read is still held, so a snapshot at this point can only come from a later
        // one.
        QTRY_VERIFY_WITH_TIMEOUT(calls >= 2 && !rec.snapshots.isEmpty(), 10000);  // the subscribed read
        QVERIFY(rec.snapshots.last().isEmpty());
        const QString id = insertClient(company, "Новый");
        QTRY_VERIFY_WITH_TIMEOUT(rec.lastHasIds({id}), 10000);
        const int delivered = rec.snapshots.size();

        release = true;  // the first read (taken before the insert: no rows) now answers
        // The flag is set just before the coroutine returns, so a further 100 ms is given for its
        // result to reach the service. An unchanged count then shows the result was dropped, not
        // merely late.
        QTRY_VERIFY_WITH_TIMEOUT(firstDone, 5000);
        QTest::qWait(100);
        QCOMPARE(rec.snapshots.size(), delivered);
        QVERIFY(rec.lastHasIds({id}));
    }

    void otherCompaniesChangesNeverReachTheChannel() {
        const QString companyA = newId(), companyB = newId();
        auto client = clientFor(companyA);
        SupabaseRealtimeService service(client.get());
        int reads = 0;
        SupabaseClient* raw = client.get();
        service.setFetcher([&reads, raw](const TableKey& key) -> QCoro::Task<QJsonArray> {
            // Counted when the read starts, so a read whose answer is later dropped counts as
            // well.
            ++reads;
            co_return co_await SupabaseRealtimeService::fetchTable(raw, key);
        });
        Recorder rec;
        rec.attach(service.subscribeToTable(companyA, "clients"));
        // The first read and the read on joining; the older answer may be dropped when both are served
        // at once, so count the reads and wait for them to settle.
        QTRY_VERIFY_WITH_TIMEOUT(reads >= 2 && !rec.snapshots.isEmpty(), 10000);
        QTest::qWait(300);
        const int readsBefore = reads;

        // The other company's row goes in first. Once the own row has arrived, the earlier change
        // has had its chance to cause a read, and the following 300 ms catch a late one. From two
        // reads the count must go to three, not four.
        insertClient(companyB, "Чужой");
        const QString mine = insertClient(companyA, "Свой");
        QTRY_VERIFY_WITH_TIMEOUT(rec.lastHasIds({mine}), 10000);
        QTest::qWait(300);
        // One read for company A's change; company B's change caused none.
        QCOMPARE(reads - readsBefore, 1);
    }

    void warehouseSlices() {
        // Transfers belong to a warehouse as source or destination; products by their warehouse.
        const QString company = newId(), w1 = newId(), w2 = newId(), w3 = newId();
        // Of the three transfers, tOut leaves w1, tIn arrives there and tOther runs from w2 to w3,
        // so a slice for w1 holds the first two.
        const QString tOut = newId(), tIn = newId(), tOther = newId();
        const QByteArray token = velkaro::test::sessionToken(m_env, company, newId());
        // This lambda returns nothing, so QCOMPARE can be used in it directly; a failed insert
        // ends the lambda, not the test function.
        auto post = [&](const QByteArray& table, const QJsonObject& row) {
            QCOMPARE(
                m_rest->send("POST", table, token, QJsonDocument(row).toJson(QJsonDocument::Compact)).status,
                201);
        };
        post("transfers",
             {{"id", tOut}, {"company_id", company}, {"from_warehouse_id", w1}, {"to_warehouse_id", w2}});
        post("transfers",
             {{"id", tIn}, {"company_id", company}, {"from_warehouse_id", w3}, {"to_warehouse_id", w1}});
        post("transfers",
             {{"id", tOther}, {"company_id", company}, {"from_warehouse_id", w2}, {"to_warehouse_id", w3}});
        // A product of another warehouse, there to be left out of the slice for w1; its id is not
        // kept because only its absence matters.
        post("products", {{"id", newId()}, {"company_id", company}, {"warehouse_id", w2}, {"name", "x"}});
        const QString p1 = newId();
        post("products", {{"id", p1}, {"company_id", company}, {"warehouse_id", w1}, {"name", "y"}});

        auto client = clientFor(company);
        SupabaseRealtimeService service(client.get());
        Recorder transfers, products;
        transfers.attach(service.subscribeToTable(company, "transfers", w1));
        products.attach(service.subscribeToTable(company, "products", w1));
        QTRY_VERIFY_WITH_TIMEOUT(!transfers.snapshots.isEmpty() && !products.snapshots.isEmpty(), 10000);
        QVERIFY(transfers.lastHasIds({tIn, tOut}));
        QVERIFY(products.lastHasIds({p1}));
        // The warehouse id is appended to the key, so a slice has a channel of its own, apart from
        // the one for the whole table "transfers_<company>".
        QVERIFY(service.hasChannel("transfers_" + company + "_" + w1));
        QVERIFY(service.hasChannel("products_" + company + "_" + w1));
    }
};

QTEST_GUILESS_MAIN(TestRealtimeService)
#include "tst_realtime_service.moc"
