// The write queue over a real SQLite file: order, batches, documents grouped per request, failures, an
// unreachable backend, refusals kept for a later try, companies held apart, closing rows that can never
// succeed, purging, a row replaced while in flight, a row queued as a flush ends, joining the caller's
// transaction, and a queue file written by an older build.

#include "backend_client/await_task.h"
#include "data/backend/supabase.h"
#include "data/local_schema.h"
#include "data/power_sync_db.h"
#include "data/sqlite_connection.h"
#include "data/sync/supabase_sync.h"
#include "data/sync/sync_outbox.h"
#include "log_capture.h"
#include "models/record_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

using namespace velkaro;
Q_DECLARE_METATYPE(velkaro::HttpResponse)

namespace {

// A transport has to return a task, so the prepared answer is wrapped in a coroutine. It is taken
// by value, which gives the coroutine its own copy and leaves no reference to a caller's
// temporary.
QCoro::Task<HttpResponse> ready(HttpResponse response) {
    co_return response;
}

// The outbox's clock returns this moment, and purging is measured from it as well.
const QDateTime kNow(QDate(2025, 3, 1), QTime(14, 5, 9, 123));

// A passing failure: the row stays pending, and later rows of the same company wait behind it.
const HttpResponse kServerError{503, {}, R"({"code":"PGRST000","message":"down"})", {}};
// A refusal of the row itself: it is set aside and the rows after it go on.
const HttpResponse kUnprocessable{422, {}, R"({"code":"PT422","message":"refused"})", {}};
// Status 0 stands for no HTTP answer at all. It stops the whole flush, whichever company the next
// row belongs to.
const HttpResponse kNoAnswer{0, QStringLiteral("Connection refused"), {}, {}};

// The ids a request carried, whether its body is one row or an array of rows.
QStringList idsOf(const HttpRequest& request) {
    // An array gives the id of each row, while PATCH and DELETE name their row in the URL: "eq.p1"
    // without its first three characters is "p1". An empty body parses to a null document, which
    // is not an array, so such a request reaches the URL branch.
    const QJsonDocument doc = QJsonDocument::fromJson(request.body);
    QStringList ids;
    if (doc.isArray())
        for (const QJsonValue& v : doc.array()) ids << v.toObject().value("id").toString();
    else if (request.method == "PATCH" || request.method == "DELETE")
        ids << QUrlQuery(request.url).queryItemValue("id").mid(3);  // id=eq.<id>
    else
        ids << doc.object().value("id").toString();
    return ids;
}

}  // namespace

// Qt Test calls init() and cleanup() around each function and each row of test data, so the tests
// do not depend on one another's queue.
class TestSyncOutbox : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // The outbox keeps a raw pointer to this database, so reset m_outbox before replacing or
    // closing it.
    std::unique_ptr<PowerSyncDb> m_db;
    std::unique_ptr<SupabaseClient> m_client;
    std::unique_ptr<SupabaseSync> m_sync;
    std::unique_ptr<SyncOutbox> m_outbox;
    // Requests in the order they were sent; the current one is already in the list when the
    // callbacks run.
    QList<HttpRequest> m_requests;
    // The answer when m_answer gives none; 201 with an empty body accepts a write.
    HttpResponse m_response{201, {}, {}, {}};
    // Runs while the push is in flight, before its answer exists, which is the moment to change
    // the queue under it.
    std::function<void(const HttpRequest&)> m_onRequest;
    // Answers a request instead of m_response when set and it gives a status.
    std::function<std::optional<HttpResponse>(const HttpRequest&)> m_answer;

    // Rebuilds the client, the sync and the outbox over the current m_db, so the database must be
    // open and no flush may be running. With fake false the client keeps its own transport and
    // really uses the network.
    void useBackendAt(const QUrl& url, bool fake) {
        m_client = std::make_unique<SupabaseClient>(url, QStringLiteral("pk"));
        if (fake)
            m_client->setTransport([this](HttpRequest request) {
                // Recorded before the callbacks, so inside them a size of 1 means the first
                // request and size - 1 is the index of the current one.
                m_requests.append(request);
                if (m_onRequest) m_onRequest(request);
                if (m_answer)
                    if (const auto answer = m_answer(request)) return ready(*answer);
                // An accepted update returns the row it changed.
                if (request.method == "PATCH" && m_response.status / 100 == 2 && m_response.body.isEmpty())
                    return ready(HttpResponse{200, {}, R"([{"id":"matched"}])", {}});
                return ready(m_response);
            });
        m_sync = std::make_unique<SupabaseSync>(m_client.get());
        m_outbox = std::make_unique<SyncOutbox>(m_db.get(), m_sync.get());
        m_outbox->setClock([] { return kNow; });
    }

    Rows queue() {
        return testing::await(m_db->getAll(QStringLiteral("SELECT * FROM sync_outbox ORDER BY seq")));
    }
    // Writes the table directly: no flush is asked for, nothing is validated and company_id stays
    // null. Tests can so place malformed or already sent rows and choose when pushing starts. An
    // empty syncedAt leaves the row pending.
    void insertRaw(const QString& key, const QString& table, const QString& operation,
                   const QVariant& payload, const QVariant& syncedAt = {},
                   const QString& createdAt = QStringLiteral("2025-03-01T00:00:00")) {
        testing::await(
            m_db->execute(QStringLiteral("INSERT INTO sync_outbox (id, table_name, operation, payload, "
                                         "created_at, synced_at) VALUES (?, ?, ?, ?, ?, ?)"),
                          {key, table, operation, payload, createdAt, syncedAt}));
    }
    // Lets background flushes started by enqueues finish.
    void settle() {
        // The flush of an enqueue is posted to the event loop; this wait gives it the chance to
        // start before its end is awaited.
        QTest::qWait(1);
        QTRY_VERIFY(!m_outbox->isFlushing());
    }
    // For requests with a single row; an array body would come out as an empty object.
    QJsonObject body(int i) const { return QJsonDocument::fromJson(m_requests.at(i).body).object(); }
    // One list per request, so a comparison covers both the order of the rows and their grouping.
    QList<QStringList> pushedIds() const {
        QList<QStringList> out;
        for (const HttpRequest& r : m_requests) out << idsOf(r);
        return out;
    }
    // The id column holds a unique key such as "sales:s1:upsert", so no row is lost in the hash.
    QHash<QString, Row> byKey() {
        QHash<QString, Row> rows;
        for (const Row& r : queue()) rows.insert(r["id"].toString(), r);
        return rows;
    }

private slots:
    // The same test object serves all functions, so the record and the callbacks of the previous
    // one are cleared by hand. useBackendAt() comes last because the new outbox takes m_db; its
    // address is not contacted while the transport is the fake one.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_db = testing::await(PowerSyncDb::open(m_dir->filePath(QStringLiteral("velkaro.db"))));
        testing::await(m_db->execute(QString::fromLatin1(kSyncOutboxDdl)));
        testing::await(m_db->execute(QString::fromLatin1(kSyncOutboxIndexDdl)));
        m_requests.clear();
        m_response = HttpResponse{201, {}, {}, {}};
        m_onRequest = nullptr;
        m_answer = nullptr;
        useBackendAt(QUrl(QStringLiteral("http://127.0.0.1:9")), true);
    }
    // The outbox goes before the database it points to; the client and the sync stay until the
    // next init() replaces them.
    void cleanup() {
        m_outbox.reset();
        m_db.reset();
    }

    // Four enqueues leave three rows, because both writes to p1 share the key
    // "products:p1:update".
    void enqueueKeepsOneLatestWritePerKey() {
        m_response = HttpResponse{0, QStringLiteral("Connection refused"), {}, {}};
        testing::await(m_outbox->enqueue("products", "update", {{"id", "p1"}, {"quantity", 5}}));
        testing::await(m_outbox->enqueue("sales", "upsert", {{"id", "s1"}, {"total_amount", 10.5}}));
        testing::await(m_outbox->enqueue("products", "update", {{"id", "p1"}, {"quantity", 3}}));
        testing::await(m_outbox->enqueue("audits", "upsert", {{"status", "open"}}));  // no id: a fresh one
        settle();

        const Rows rows = queue();
        QCOMPARE(rows.size(), 3);
        // The second write to p1 gave its row a new place at the end, so s1, queued between the
        // two, now comes first.
        QCOMPARE(rows[0]["id"].toString(), QStringLiteral("sales:s1:upsert"));
        QCOMPARE(rows[1]["id"].toString(), QStringLiteral("products:p1:update"));
        QCOMPARE(rows[1]["payload"].toString(), QStringLiteral(R"({"id":"p1","quantity":3})"));
        QCOMPARE(rows[1]["created_at"].toString(), json::formatDateTime(kNow));
        // The replacement starts from zero, whatever tries the first version had behind it.
        QCOMPARE(rows[1]["attempts"].toInt(), 0);
        QVERIFY(rows[1]["synced_at"].isNull() && rows[1]["last_error"].isNull());
        QVERIFY(rows[2]["id"].toString().startsWith(QStringLiteral("audits:")));
        // The generated id adds 36 characters to the bare key, the length of a UUID with hyphens
        // and without braces.
        QCOMPARE(rows[2]["id"].toString().size(), QStringLiteral("audits::upsert").size() + 36);
    }

    void oneFlushPushesEverythingInOrder() {
        // Both placeholders take the same number, as in {"id":"s7","n":7}. The rows have like
        // columns and can therefore share one array.
        for (int i = 0; i < 250; ++i)
            insertRaw(QStringLiteral("sales:s%1:upsert").arg(i), "sales", "upsert",
                      QStringLiteral(R"({"id":"s%1","n":%1})").arg(i));
        // A row queued while the flush runs falls into a later batch of the same flush.
        m_onRequest = [this](const HttpRequest&) {
            // Limited to the first request, or each push would queue the row anew. The task is not
            // awaited because this callback is a plain function called in the middle of a push.
            if (m_requests.size() == 1) [[maybe_unused]]
                auto t = m_outbox->enqueue("sales", "upsert", {{"id", "late"}});
        };
        testing::await(m_outbox->flush());

        QStringList pushed;
        for (const QStringList& ids : pushedIds()) pushed << ids;
        QStringList expected;
        for (int i = 0; i < 250; ++i) expected << QStringLiteral("s%1").arg(i);
        expected << "late";
        QCOMPARE(pushed, expected);
        QCOMPARE(m_requests.size(), 2);  // one array of the 250 like rows, then the late one
        for (const Row& row : queue()) QCOMPARE(row["synced_at"].toString(), json::formatDateTime(kNow));
    }

    // Requests are counted from 0. In the last case request 3 is the update of p2, so four
    // requests go out, p1 is done, and s4 is not reached. Inserts share arrays, whereas each
    // update is a request of its own.
    void batchesKeepOrderAndStopAtTheFirstFailure_data() {
        QTest::addColumn<int>("failing");  // the request answered with a server error; -1: none
        QTest::addColumn<QList<QStringList>>("requests");
        QTest::addColumn<QStringList>("done");
        // s5 joins the first sales: nothing between is a row it refers to. s4's columns differ.
        const QList<QStringList> all{{"s1", "s2", "s3", "s5"}, {"i1", "i2"}, {"p1"}, {"p2"}, {"s4"}};
        QTest::newRow("all accepted")
            << -1 << all << QStringList{"s1", "s2", "s3", "i1", "i2", "p1", "p2", "s4", "s5"};
        QTest::newRow("the lines fail") << 1 << all.mid(0, 2) << QStringList{"s1", "s2", "s3", "s5"};
        QTest::newRow("an update fails")
            << 3 << all.mid(0, 4) << QStringList{"s1", "s2", "s3", "s5", "i1", "i2", "p1"};
    }
    // Queues s1 to s3, i1, i2, p1, p2, s4 and s5 in that order, then lets a single flush send
    // them.
    void batchesKeepOrderAndStopAtTheFirstFailure() {
        QFETCH(int, failing);
        QFETCH(QList<QStringList>, requests);
        QFETCH(QStringList, done);
        m_response = kNoAnswer;  // hold everything while queueing
        for (int s = 1; s <= 3; ++s)
            testing::await(m_outbox->enqueue("sales", "upsert",
                                             {{"id", QStringLiteral("s%1").arg(s)}, {"total_amount", s}}));
        for (int i = 1; i <= 2; ++i)
            testing::await(m_outbox->enqueue("sale_items", "upsert",
                                             {{"id", QStringLiteral("i%1").arg(i)}, {"sale_id", "s1"}}));
        testing::await(m_outbox->enqueue("products", "update", {{"id", "p1"}, {"quantity", 4}}));
        testing::await(m_outbox->enqueue("products", "update", {{"id", "p2"}, {"quantity", 5}}));
        // Other columns: in one array the missing "note" would be written as NULL over s5's own.
        testing::await(
            m_outbox->enqueue("sales", "upsert", {{"id", "s4"}, {"total_amount", 4}, {"note", "x"}}));
        testing::await(m_outbox->enqueue("sales", "upsert", {{"id", "s5"}, {"total_amount", 5}}));
        settle();
        // The flush that got no answer while queueing has already counted a try; it is wiped so
        // that the attempts below come from the examined flush alone.
        testing::await(
            m_db->execute(QStringLiteral("UPDATE sync_outbox SET attempts = 0, last_error = NULL")));
        m_requests.clear();
        m_response = HttpResponse{201, {}, {}, {}};
        // The request is in the list by now, so size - 1 is its index.
        m_answer = [this, failing](const HttpRequest&) -> std::optional<HttpResponse> {
            if (m_requests.size() - 1 == failing) return kServerError;
            return std::nullopt;
        };
        // Called directly, a flush goes out even though the last answer was "no connection".
        testing::await(m_outbox->flush());

        QCOMPARE(pushedIds(), requests);
        for (const Row& row : queue()) {
            // The middle part of the key: "sales:s1:upsert" gives "s1".
            const QString id = row["id"].toString().section(':', 1, 1);
            QCOMPARE(!row["synced_at"].isNull(), done.contains(id));
            // A failed request counts against its first row only. When the lines fail, i1 has 1
            // attempt while i2, sent in the same array, keeps 0.
            const bool head = failing >= 0 && id == requests.at(failing).constFirst();
            QCOMPARE(row["attempts"].toInt(), head ? 1 : 0);
        }
    }

    // Follows one refused row through its whole life: refused in an array, refused alone, left out
    // of later flushes, and accepted on a retry.
    void refusedRowIsKeptAndTheRestGoOn() {
        testing::LogCapture log("velkaro.sync.outbox");
        // Judges by the ids in the request, so the array holding "bad" is refused as well as "bad"
        // by itself.
        m_answer = [](const HttpRequest& r) -> std::optional<HttpResponse> {
            if (idsOf(r).contains("bad")) return kUnprocessable;
            return std::nullopt;
        };
        insertRaw("sales:s1:upsert", "sales", "upsert", R"({"id":"s1"})");
        insertRaw("sales:bad:upsert", "sales", "upsert", R"({"id":"bad"})");
        insertRaw("sales:s3:upsert", "sales", "upsert", R"({"id":"s3"})");
        insertRaw("sale_items:i1:upsert", "sale_items", "upsert", R"({"id":"i1"})");
        testing::await(m_outbox->flush());

        // The array is refused whole, then its rows are tried one by one.
        QCOMPARE(pushedIds(), (QList<QStringList>{{"s1", "bad", "s3"}, {"s1"}, {"bad"}, {"s3"}, {"i1"}}));
        auto rows = byKey();
        const Row bad = rows["sales:bad:upsert"];
        QVERIFY(bad["synced_at"].isNull());
        QVERIFY(!bad["rejected_at"].isNull());
        QVERIFY2(bad["last_error"].toString().startsWith("rejected: refused (code PT422, HTTP 422)"),
                 qPrintable(bad["last_error"].toString()));
        for (const char* key : {"sales:s1:upsert", "sales:s3:upsert", "sale_items:i1:upsert"})
            QVERIFY(!rows[key]["synced_at"].isNull());
        QCOMPARE(testing::await(m_outbox->rejectedCount()), 1);

        // Not tried again by later flushes, and never purged.
        m_requests.clear();
        // Far enough ahead for the accepted rows to be purged, which leaves the refused one as the
        // single row in the queue.
        m_outbox->setClock([] { return kNow.addDays(30); });
        testing::await(m_outbox->flush());
        QVERIFY(m_requests.isEmpty());
        QCOMPARE(queue().size(), 1);

        // Tried again on demand: still refused, then accepted.
        QCOMPARE(testing::await(m_outbox->retryRejected()), 1);
        QCOMPARE(m_requests.size(), 1);
        // One try alone during the first flush and one in the retry; the refusal of the whole
        // array added none.
        QCOMPARE(queue().constFirst()["attempts"].toInt(), 2);
        m_answer = nullptr;
        QCOMPARE(testing::await(m_outbox->retryRejected()), 0);
        QVERIFY(!queue().constFirst()["synced_at"].isNull());
        // The text for the user takes the number as it is given, apart from the queue's state.
        QCOMPARE(SyncOutbox::rejectedMessage(3),
                 QStringLiteral("Не удалось отправить изменений на сервер: 3"));
    }

    // The queue holds a1, b1, a2, b2 for companies A, B, A, B. A 503 on a1 holds back a2 only, so
    // b1 and b2 still go; without an answer nothing follows a1.
    void companiesAreHeldApart_data() {
        QTest::addColumn<HttpResponse>("failure");
        QTest::addColumn<QStringList>("pushed");
        QTest::newRow("server error holds its company") << kServerError << QStringList{"a1", "b1", "b2"};
        QTest::newRow("no answer stops the flush") << kNoAnswer << QStringList{"a1"};
    }
    void companiesAreHeldApart() {
        QFETCH(HttpResponse, failure);
        QFETCH(QStringList, pushed);
        SyncOutbox* outbox = m_outbox.get();
        m_response = kNoAnswer;
        outbox->setCompany("B");  // the session's company, for rows without one of their own
        const auto queueRows = [outbox](Transaction& tx) {
            outbox->enqueueIn(tx, "sales", "upsert", {{"id", "a1"}, {"company_id", "A"}});
            outbox->enqueueIn(tx, "sale_items", "upsert", {{"id", "b1"}, {"sale_id", "sb"}});
            // The extra column keeps a2 out of a1's array. With like columns both would travel in
            // one request, and the test could not show a2 waiting.
            outbox->enqueueIn(tx, "sales", "upsert", {{"id", "a2"}, {"company_id", "A"}, {"n", 2}});
            outbox->enqueueIn(tx, "products", "update", {{"id", "b2"}, {"quantity", 1}});
        };
        testing::await(m_db->writeTransaction(queueRows));
        settle();
        QStringList companies;
        for (const Row& row : queue()) companies << row["company_id"].toString();
        // A row's own company_id wins; the line and the update have none and take the session's B.
        QCOMPARE(companies, (QStringList{"A", "B", "A", "B"}));

        m_requests.clear();
        m_response = HttpResponse{201, {}, {}, {}};
        m_answer = [failure](const HttpRequest& r) -> std::optional<HttpResponse> {
            if (idsOf(r).contains("a1")) return failure;
            return std::nullopt;
        };
        testing::await(m_outbox->flush());
        QStringList got;
        for (const QStringList& ids : pushedIds()) got << ids;
        QCOMPARE(got, pushed);
        auto rows = byKey();
        QVERIFY(rows["sales:a2:upsert"]["synced_at"].isNull());  // behind its company's failed row
        // No attempts means that a2 was held back, not sent and failed.
        QCOMPARE(rows["sales:a2:upsert"]["attempts"].toInt(), 0);
    }

    // The backend hides another company's rows from this session: their delete would be answered as
    // done without deleting anything. It waits, set aside, for its own company's session.
    void anotherCompanysDeleteWaitsForItsSession() {
        m_response = kNoAnswer;  // offline while A deletes
        // The delete carries just an id, so its company is taken from here at the time it is
        // queued.
        m_outbox->setCompany("A");
        testing::await(m_outbox->enqueue("products", "delete", {{"id", "pA"}}));
        settle();
        m_response = HttpResponse{204, {}, {}, {}};
        m_requests.clear();
        // Before the next session's company is known (a session restored at start, a sign-in still
        // reading its warehouses) it waits too, still pending.
        m_outbox->setCompany(QString());
        testing::await(m_outbox->flush());
        QVERIFY(m_requests.isEmpty());
        QVERIFY(queue().constFirst()["synced_at"].isNull());
        // Waiting for an unknown company is not a refusal: the row is pending and was not set
        // aside.
        QCOMPARE(testing::await(m_outbox->rejectedCount()), 0);
        m_outbox->setCompany("B");
        testing::await(m_outbox->flush());
        QVERIFY(m_requests.isEmpty());
        QVERIFY(queue().constFirst()["synced_at"].isNull());
        // Now the session is known to be another company's, so the row is set aside without any
        // request.
        QCOMPARE(testing::await(m_outbox->rejectedCount()), 1);

        m_outbox->setCompany("A");
        // The retry under the right company sends the delete, which is the first request recorded
        // since the list was cleared.
        QCOMPARE(testing::await(m_outbox->retryRejected()), 0);
        QCOMPARE(pushedIds(), (QList<QStringList>{{"pA"}}));
        QCOMPARE(m_requests.constFirst().method, QByteArray("DELETE"));
        QVERIFY(!queue().constFirst()["synced_at"].isNull());
    }

    // Such rows are closed by setting synced_at together with last_error, so they neither stay
    // pending nor hold back the rows behind them.
    void rowsThatCanNeverSucceedAreClosed() {
        testing::LogCapture log("velkaro.sync.outbox");
        // Valid JSON, but a list: a payload has to be an object.
        insertRaw("sales:a:upsert", "sales", "upsert", "[1,2]");
        insertRaw("sales:b:upsert", "sales", "upsert", "not json");
        insertRaw("x:c:upsert", "", "upsert", "{}");
        // The characters after "sales" would run into the query part of the request's URL, so this
        // is not accepted as a table name.
        insertRaw("evil:d:upsert", "sales?select=*&x=", "upsert", R"({"id":"d"})");
        // An update without an id has no row to aim at.
        insertRaw("audit_items::update", "audit_items", "update", R"({"actual_quantity":4})");
        insertRaw("sales:ok:upsert", "sales", "upsert", R"({"id":"ok","is_x":1})");
        insertRaw("sales:op:", "sales", "", R"({"id":"op"})");  // no operation: an upsert
        testing::await(m_outbox->flush());

        // In the order of the inserts; the last two rows are valid and carry no error.
        const QStringList expected{
            "bad payload", "bad payload", "invalid row", "invalid row", "invalid row", "", ""};
        const Rows rows = queue();
        for (int i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows[i]["last_error"].toString(), expected[i]);
            QVERIFY(!rows[i]["synced_at"].isNull());
        }
        // Only "ok" and "op" are sent, one request each because their columns differ.
        QCOMPARE(m_requests.size(), 2);
        QCOMPARE(m_requests[0].url.path(), QStringLiteral("/rest/v1/sales"));
        // The local flag 1 leaves as a JSON true.
        QCOMPARE(body(0)["is_x"], QJsonValue(true));
        QCOMPARE(m_requests[1].method, QByteArray("POST"));
        // Two lines for five closed rows; the first names the key of the first bad payload.
        QCOMPARE(log.lines().size(), 2);
        QVERIFY(log.lines()[0].startsWith(QStringLiteral("[SyncOutbox] bad payload for sales:a:upsert: ")));
    }

    void unreachableBackendLeavesRowsPending() {
        // Listening on any free port and closing it again yields an address where a connection is
        // refused, which exercises the client's real network path.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        useBackendAt(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)), false);

        testing::await(m_outbox->enqueue("sales", "upsert", {{"id", "s1"}}));
        testing::await(m_outbox->enqueue("sale_items", "upsert", {{"id", "i1"}, {"sale_id", "s1"}}));
        testing::await(m_outbox->enqueue("products", "update", {{"id", "p1"}, {"quantity", 2}}));
        settle();
        // How many background flushes ran depends on timing, so the count is read here and
        // compared by difference.
        const int before = queue()[0]["attempts"].toInt();
        QVERIFY(before >= 1);
        testing::await(m_outbox->flush());
        testing::await(m_outbox->flush());

        const Rows rows = queue();
        // Each of the two direct flushes tries the first row once and stops there, which leaves
        // the other rows at 0 attempts.
        QCOMPARE(rows[0]["attempts"].toInt(), before + 2);
        QCOMPARE(rows[0]["last_error"].toString(), QStringLiteral("upload failed"));
        for (const Row& row : rows) QVERIFY(row["synced_at"].isNull());
        QCOMPARE(rows[1]["attempts"].toInt(), 0);
        QCOMPARE(rows[2]["attempts"].toInt(), 0);
    }

    // The limit is exact: a row done kRetentionSeconds ago stays, and one done a millisecond
    // earlier goes.
    void purgeRemovesOnlyRowsDoneLongAgo() {
        const QDateTime weekAgo = kNow.addSecs(-SyncOutbox::kRetentionSeconds);
        insertRaw("sales:old:upsert", "sales", "upsert", "{}", json::formatDateTime(weekAgo.addMSecs(-1)));
        insertRaw("sales:edge:upsert", "sales", "upsert", "{}", json::formatDateTime(weekAgo));
        // The push fails in this flush and the purge still takes place. The pending row survives
        // despite its old created_at, as purging goes by synced_at.
        m_response = HttpResponse{0, QStringLiteral("Connection refused"), {}, {}};
        insertRaw("sales:pending:upsert", "sales", "upsert", R"({"id":"pending"})", {},
                  "2024-01-01T00:00:00");
        testing::await(m_outbox->flush());

        QStringList left;
        for (const Row& row : queue()) left << row["id"].toString();
        QCOMPARE(left, (QStringList{"sales:edge:upsert", "sales:pending:upsert"}));
    }

    // A row committed after a running flush's last read, whose own flush is asked for before that
    // flush ends, is pushed by it; nothing else (no write, no tick) would come for it.
    void rowQueuedAfterTheLastReadOfARunningFlushIsPushed() {
        // The task starts running at the call and is kept without awaiting, so the enqueue below
        // falls into the middle of it.
        QCoro::Task<> running = m_outbox->flush();  // reads an empty queue, then purges
        testing::await(m_outbox->enqueue("sales", "upsert", {{"id", "s1"}}));
        // Guards the premise: had the first flush already ended, the enqueue's own flush would
        // have sent the row and the test would show nothing.
        QVERIFY(m_outbox->isFlushing());  // the enqueue's flush came while this one ran
        testing::await(std::move(running));
        settle();

        QCOMPARE(pushedIds(), (QList<QStringList>{{"s1"}}));
        QCOMPARE(queue().constFirst()["synced_at"].toString(), json::formatDateTime(kNow));
    }

    void rowReplacedWhileInFlightIsPushedAgain() {
        insertRaw("products:p1:update", "products", "update", R"({"id":"p1","quantity":1})");
        // Replaces the row while its first version is being pushed. The condition stops the second
        // push from replacing it again.
        m_onRequest = [this](const HttpRequest&) {
            if (m_requests.size() == 1) [[maybe_unused]]
                auto t = m_outbox->enqueue("products", "update", {{"id", "p1"}, {"quantity", 2}});
        };
        testing::await(m_outbox->flush());

        // The answer to the first push must not mark the new version as done, or quantity 2 would
        // never reach the backend.
        QCOMPARE(m_requests.size(), 2);
        QCOMPARE(body(0)["quantity"].toInt(), 1);
        QCOMPARE(body(1)["quantity"].toInt(), 2);
        const Rows rows = queue();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0]["payload"].toString(), QStringLiteral(R"({"id":"p1","quantity":2})"));
        QVERIFY(!rows[0]["synced_at"].isNull());
    }

    // The failed push belongs to a version that no longer exists, so its failure must not be
    // booked on the replacement under the same key.
    void failedPushOfAReplacedRowDoesNotCountAgainstTheNewOne() {
        insertRaw("products:p1:update", "products", "update", R"({"id":"p1","quantity":1})");
        m_response = HttpResponse{0, QStringLiteral("Connection refused"), {}, {}};
        m_onRequest = [this](const HttpRequest&) {
            if (m_requests.size() == 1) [[maybe_unused]]
                auto t = m_outbox->enqueue("products", "update", {{"id", "p1"}, {"quantity", 2}});
        };
        testing::await(m_outbox->flush());
        settle();
        const Row row = queue().constFirst();
        QCOMPARE(row["payload"].toString(), QStringLiteral(R"({"id":"p1","quantity":2})"));
        QVERIFY(row["synced_at"].isNull());
        // Only pushes of the new version itself count.
        QCOMPARE(row["attempts"].toInt(), m_requests.size() - 1);
    }

    void enqueueJoinsTheCallersTransaction() {
        SyncOutbox* outbox = m_outbox.get();
        // The exception undoes the posting and its queue row together. An enqueue with a
        // transaction of its own would leave a row to be sent for a sale that does not exist.
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error, testing::await(m_db->writeTransaction([outbox](Transaction& tx) {
                tx.execute(QStringLiteral("INSERT INTO sales (id, total_amount) VALUES ('s1', 10)"));
                outbox->enqueueIn(tx, "sales", "upsert", {{"id", "s1"}, {"total_amount", 10}});
                throw std::runtime_error("posting failed");
            })));
        settle();  // the flush posted by the rolled-back attempt finds nothing
        QVERIFY(queue().isEmpty());
        QVERIFY(m_requests.isEmpty());

        testing::await(m_db->writeTransaction([outbox](Transaction& tx) {
            tx.execute(QStringLiteral("INSERT INTO sales (id, total_amount) VALUES ('s2', 20)"));
            outbox->enqueueIn(tx, "sales", "upsert", {{"id", "s2"}, {"total_amount", 20}});
        }));
        // Committed with the sale, the row is in the queue as soon as the transaction has been
        // awaited.
        QCOMPARE(queue().size(), 1);
        QTRY_COMPARE(m_requests.size(), 1);  // the flush follows the commit
        settle();
        QVERIFY(!queue()[0]["synced_at"].isNull());
    }

    void queueFileOfAnOlderBuildGainsTheNewColumns() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.db"));
        {
            // The braces close this connection before the file is opened again below.
            auto old = SqliteConnection::open(path);
            old->exec(QStringLiteral(
                "CREATE TABLE sync_outbox (seq INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT NOT NULL UNIQUE, "
                "table_name TEXT NOT NULL, operation TEXT NOT NULL, payload TEXT NOT NULL, "
                "created_at TEXT NOT NULL, attempts INTEGER NOT NULL DEFAULT 0, last_error TEXT, synced_at "
                "TEXT)"));
            old->exec(
                QStringLiteral("INSERT INTO sync_outbox (id, table_name, operation, payload, created_at) "
                               "VALUES ('sales:s0:upsert', 'sales', 'upsert', '{\"id\":\"s0\"}', 'x')"));
        }
        // The outbox goes before the database it points to is replaced; useBackendAt() then builds
        // a new one over the old file.
        m_outbox.reset();
        m_db = testing::await(PowerSyncDb::open(path));
        // No DDL is run by the test, so the missing columns have to come from opening the file and
        // building the outbox.
        useBackendAt(QUrl(QStringLiteral("http://127.0.0.1:9")), true);
        m_outbox->setCompany("C");
        testing::await(m_outbox->enqueue("sales", "upsert", {{"id", "s1"}}));
        settle();
        const Rows rows = queue();
        QCOMPARE(rows.size(), 2);
        // The old row has no company and is sent all the same.
        QVERIFY(rows[0]["company_id"].isNull());
        QCOMPARE(rows[1]["company_id"].toString(), QStringLiteral("C"));
        for (const Row& row : rows) QVERIFY(!row["synced_at"].isNull());
        // Closes the file before the local directory object, which would otherwise go first,
        // removes it.
        m_outbox.reset();
        m_db.reset();
    }

    // Rows queued outside a document (as every row queued before documents existed) go as one request
    // per kind of row, not one per posting and kind; a move waits behind the insert of its own row, and
    // a line never passes its header.
    void documentsGoInFewRequests() {
        // Captured as a pointer, so the transaction bodies below do not reach for members of the
        // test.
        SyncOutbox* outbox = m_outbox.get();
        // Returns a transaction body that queues a sale, its lines and its stock moves. It
        // captures by value because the arguments are gone by the time the body runs.
        const auto sale = [outbox](const QString& id, const QStringList& lines, const QStringList& moved) {
            return [=](Transaction& tx) {
                outbox->enqueueIn(tx, "sales", "upsert", {{"id", id}, {"total_amount", 10}});
                for (const QString& line : lines) outbox->enqueueIn(tx, "sale_items", "upsert", {{"id", line}, {"sale_id", id}});
                for (const QString& p : moved) outbox->enqueueMove(tx, "products", p, {{"quantity", -1}}, true);
            };
        };
        testing::await(m_db->writeTransaction(sale("s1", {"i1a", "i1b"}, {"p1", "p2"})));
        testing::await(m_db->writeTransaction(sale("s2", {"i2a", "i2b"}, {"p1"})));
        // Queued after the moves of s1 and s2 and before the one of pN, so that move has an insert
        // to wait for.
        testing::await(m_db->writeTransaction([outbox](Transaction& tx) {
            outbox->enqueueIn(tx, "products", "upsert", {{"id", "pN"}, {"quantity", 0}});
        }));
        testing::await(m_db->writeTransaction(sale("s3", {"i3a"}, {"pN"})));
        m_answer = [](const HttpRequest& r) -> std::optional<HttpResponse> {
            if (r.url.path().endsWith("/rpc/apply_moves")) return HttpResponse{200, {}, R"({"refused":[]})", {}};
            return std::nullopt;
        };
        // The background flushes may have sent the rows in any grouping. Once they end, the record
        // is cleared and all rows are made pending again, so that one flush sees the queue whole.
        settle();
        m_requests.clear();
        testing::await(m_db->execute("UPDATE sync_outbox SET synced_at = NULL"));
        testing::await(m_outbox->flush());

        QStringList sent;
        // Turns each request into a line such as "apply_moves:p1,p2,p1": the last part of the path
        // and the ids it carried.
        for (const HttpRequest& r : m_requests) {
            const QString path = r.url.path().section('/', -1);
            QStringList ids;
            if (path == "apply_moves")
                for (const QJsonValue& m : QJsonDocument::fromJson(r.body).object().value("p_moves").toArray())
                    ids << m.toObject().value("id").toString();
            else
                ids = idsOf(r);
            sent << path + ":" + ids.join(',');
        }
        // Sales and lines share one request per table, headers first. The two moves of p1 stay
        // separate entries, and the move of pN falls into a second call because the insert of pN
        // has to arrive before it.
        QCOMPARE(sent, (QStringList{"sales:s1,s2,s3", "sale_items:i1a,i1b,i2a,i2b,i3a", "apply_moves:p1,p2,p1",
                                    "products:pN", "apply_moves:pN"}));
        for (const Row& row : queue()) QVERIFY(!row["synced_at"].isNull());
    }

    // Postings queued in a document scope go whole, several documents to a request and never more than
    // a batch of rows in one (a document is never cut, even where a read of the queue ends inside it);
    // the rows queued outside a scope before them go first, as before. A document the backend refuses
    // is kept rejected whole with its reason; one refused for a passing reason (and those the backend
    // did not try after it) stay pending, holding back what came after them.
    void documentsGoWholeAndAreRefusedWhole() {
        // Sends 75 documents three times over: all accepted, then with one refused and one failing
        // for now, then the remainder.
        SyncOutbox* outbox = m_outbox.get();
        m_response = kNoAnswer;  // offline while posting: the queue is sent below, at once
        testing::await(m_db->writeTransaction([outbox](Transaction& tx) {
            outbox->enqueueIn(tx, "products", "upsert", {{"id", "p0"}, {"quantity", 1}});
        }));
        constexpr int kDocuments = 75, kRows = 7;  // 525 rows: the first read ends inside a document
        for (int d = 0; d < kDocuments; ++d)
            testing::await(m_db->writeTransaction([outbox, d](Transaction& tx) {
                // Rows queued while the scope lives get one common document_id; it lasts until the
                // body returns.
                const DocumentScope document(tx);
                const DocumentScope nested(tx);  // joins the outer document
                const QString id = QStringLiteral("s%1").arg(d);
                outbox->enqueueIn(tx, "sales", "upsert", {{"id", id}});
                // Five lines, with the header and the move, make the 7 rows. A line's id is the
                // sale's id plus a digit, so "s31" is the second line of s3.
                for (int i = 0; i < kRows - 2; ++i)
                    outbox->enqueueIn(tx, "sale_items", "upsert", {{"id", id + QString::number(i)}, {"sale_id", id}});
                outbox->enqueueMove(tx, "products", "p0", {{"quantity", -1}}, true);
            }));
        QHash<QString, QString> documentOf;  // sale id → document key
        // The key is made by the scope, so the test learns it from the queue, by the sale in each
        // document.
        for (const Row& r : queue())
            if (r["table_name"] == "sales")
                documentOf.insert(QJsonDocument::fromJson(r["payload"].toString().toUtf8()).object().value("id").toString(),
                                  r["document_id"].toString());
        QCOMPARE(documentOf.size(), kDocuments);
        // As many different keys as documents: no two transactions share one, and the nested scope
        // did not open another.
        QCOMPARE(QSet<QString>(documentOf.cbegin(), documentOf.cend()).size(), kDocuments);

        // The backend refuses s3 for good, s5 for now, and tries nothing after s5.
        QString refused, passing;
        // Holds the two names by reference, so the test can set and clear them between flushes
        // without replacing this function.
        m_answer = [&](const HttpRequest& r) -> std::optional<HttpResponse> {
            if (!r.url.path().endsWith("/rpc/apply_documents")) return std::nullopt;
            QJsonArray refusals;
            bool waiting = false;
            for (const QJsonValue& d : QJsonDocument::fromJson(r.body).object().value("p_documents").toArray()) {
                const QString key = d.toObject().value("key").toString();
                // Once the failing document is met this stays true, so the ones after it are
                // reported as not done either.
                waiting = waiting || key == passing;
                // 23503 is PostgreSQL's foreign key violation, which a retry would not cure; 40P01
                // is a deadlock, which may pass. A document that is not listed counts as accepted.
                if (key == refused)
                    refusals.append(QJsonObject{{"key", key}, {"error", "insert violates foreign key"},
                                                {"code", "23503"}, {"at", "sale_items:s31:upsert"}});
                else if (waiting)
                    refusals.append(QJsonObject{{"key", key}, {"error", "deadlock detected"}, {"code", "40P01"}});
            }
            return HttpResponse{200, {}, QJsonDocument(QJsonObject{{"refused", refusals}}).toJson(), {}};
        };
        // Returns the document keys in the order sent and adds to the request counter, which the
        // caller must set to 0 first. An incomplete document or a request above the batch size
        // gives an empty list, so the caller's size check fails.
        const auto documents = [this](int* requests) {
            QStringList keys;
            for (const HttpRequest& r : m_requests) {
                if (!r.url.path().endsWith("/rpc/apply_documents")) continue;
                ++*requests;
                int rows = 0;
                for (const QJsonValue& d : QJsonDocument::fromJson(r.body).object().value("p_documents").toArray()) {
                    const QJsonArray ops = d.toObject().value("ops").toArray();
                    if (ops.size() != kRows || ops.last().toObject().value("op").toString() != "move") return QStringList();
                    keys << d.toObject().value("key").toString();
                    rows += int(ops.size());
                }
                if (rows > SyncOutbox::kBatchSize) return QStringList();
            }
            return keys;
        };
        settle();
        m_response = HttpResponse{201, {}, {}, {}};
        m_requests.clear();
        testing::await(m_outbox->flush());
        int requests = 0;
        QStringList sent = documents(&requests);
        // The product queued outside a scope goes first, since the moves in the documents need it.
        QCOMPARE(m_requests.constFirst().url.path().section('/', -1), QStringLiteral("products"));
        QCOMPARE(sent.size(), kDocuments);
        QCOMPARE(QSet<QString>(sent.cbegin(), sent.cend()).size(), kDocuments);
        // 71 documents are 497 rows, and one more would make 504.
        QCOMPARE(requests, 3);  // 71 documents, the one the first read cut, the last 3
        for (const Row& r : queue()) QVERIFY(!r["synced_at"].isNull());

        // Reopens the documents only; the product stays done, so the next flush begins with s0.
        testing::await(m_db->execute("UPDATE sync_outbox SET synced_at = NULL WHERE document_id IS NOT NULL"));
        refused = documentOf.value("s3");
        passing = documentOf.value("s5");
        m_requests.clear();
        testing::await(m_outbox->flush());
        requests = 0;
        QCOMPARE(documents(&requests).size(), 71);
        // After the deadlock answer no second request may follow, though four documents have not
        // been sent at all.
        QCOMPARE(requests, 1);  // the company waits behind s5
        int rejected = 0, pending = 0;
        for (const Row& r : queue()) {
            // The reason given for one line is written on all 7 rows of its document.
            if (r["document_id"].toString() == refused) {
                ++rejected;
                QVERIFY(!r["rejected_at"].isNull());
                QCOMPARE(r["last_error"].toString(),
                         QStringLiteral("rejected: insert violates foreign key (at sale_items:s31:upsert)"));
            } else if (r["synced_at"].isNull()) {
                ++pending;
                QVERIFY(r["rejected_at"].isNull());
            }
        }
        QCOMPARE(rejected, kRows);
        // s0, s1, s2 and s4 are done and s3 is refused, which leaves 70 documents of 7 rows, 490
        // in all.
        QCOMPARE(pending, (kDocuments - 5) * kRows);

        // The deadlock is over, while s3 would still be refused; it is not sent, because refused
        // rows wait for a retry on demand.
        passing.clear();
        m_requests.clear();
        testing::await(m_outbox->flush());
        requests = 0;
        QCOMPARE(documents(&requests).size(), kDocuments - 5);
        // Counts rows, not documents.
        QCOMPARE(testing::await(m_outbox->rejectedCount()), kRows);
    }

    // While nothing answers, a posting does not start a flush (which would read every pending row for
    // nothing); the first answer to any request of the client sends the queue at once.
    void unreachableBackendIsNotAskedByEveryPostingAndAnAnswerSendsTheQueue() {
        // The first posting finds out that nothing answers; the four after it must cause no
        // request.
        m_response = kNoAnswer;
        testing::await(m_outbox->enqueue("sales", "upsert", {{"id", "s1"}}));
        settle();
        QCOMPARE(m_requests.size(), 1);
        QVERIFY(m_outbox->isUnreachable());
        for (int i = 2; i <= 5; ++i)
            testing::await(m_outbox->enqueue("sales", "upsert", {{"id", QStringLiteral("s%1").arg(i)}}));
        settle();
        QCOMPARE(m_requests.size(), 1);

        // An empty list is a valid answer to the read and a success for the writes that follow.
        m_response = HttpResponse{200, {}, "[]", {}};
        PostgrestQuery read = m_client->from("warehouses");
        read.select();
        // The read goes through the client that the outbox uses, so the outbox learns of the
        // answer without asking the backend itself.
        testing::await(read.execute());  // e.g. a list refresh once the network is back
        QTRY_VERIFY(!m_outbox->isUnreachable());
        const auto allSent = [this] {
            const Rows rows = queue();
            return rows.size() == 5 &&
                   std::all_of(rows.cbegin(), rows.cend(), [](const Row& r) { return !r["synced_at"].isNull(); });
        };
        // No flush is called: the answer alone must set one off, so the test polls until the 5
        // rows are done.
        QTRY_VERIFY(allSent());
    }

    // The second start() must add neither a request nor a timer.
    void startPushesAtOnceAndOnlyOnceStarts() {
        insertRaw("sales:s1:upsert", "sales", "upsert", R"({"id":"s1"})");
        QVERIFY(!m_outbox->isStarted());
        testing::await(m_outbox->start());
        testing::await(m_outbox->start());
        QVERIFY(m_outbox->isStarted());
        settle();
        QCOMPARE(m_requests.size(), 1);
        // Looks at the outbox's child objects, so any further timer owned by it would fail this
        // check. The interval is 20 seconds.
        QCOMPARE(m_outbox->findChildren<QTimer*>().size(), 1);
        QCOMPARE(m_outbox->findChildren<QTimer*>().constFirst()->interval(), 20000);
    }
};

// QCoreApplication supplies the event loop in which posted flushes and timers run.
QTEST_GUILESS_MAIN(TestSyncOutbox)
#include "tst_sync_outbox.moc"
