// The write queue over a real SQLite file: order, batches, failures, closing rows that can never
// succeed, purging, a row replaced while in flight, and joining the caller's transaction.

#include "backend_client/await_task.h"
#include "data/backend/supabase.h"
#include "data/local_schema.h"
#include "data/power_sync_db.h"
#include "data/sync/supabase_sync.h"
#include "data/sync/sync_outbox.h"
#include "log_capture.h"
#include "models/record_json.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace velkaro;

namespace {

QCoro::Task<HttpResponse> ready(HttpResponse response) {
    co_return response;
}

const QDateTime kNow(QDate(2025, 3, 1), QTime(14, 5, 9, 123));

}  // namespace

class TestSyncOutbox : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PowerSyncDb> m_db;
    std::unique_ptr<SupabaseClient> m_client;
    std::unique_ptr<SupabaseSync> m_sync;
    std::unique_ptr<SyncOutbox> m_outbox;
    QList<HttpRequest> m_requests;
    HttpResponse m_response{201, {}, {}, {}};
    std::function<void(const HttpRequest&)> m_onRequest;

    void useBackendAt(const QUrl& url, bool fake) {
        m_client = std::make_unique<SupabaseClient>(url, QStringLiteral("pk"));
        if (fake)
            m_client->setTransport([this](HttpRequest request) {
                m_requests.append(request);
                if (m_onRequest) m_onRequest(request);
                return ready(m_response);
            });
        m_sync = std::make_unique<SupabaseSync>(m_client.get());
        m_outbox = std::make_unique<SyncOutbox>(m_db.get(), m_sync.get());
        m_outbox->setClock([] { return kNow; });
    }

    Rows queue() {
        return testing::await(m_db->getAll(QStringLiteral("SELECT * FROM sync_outbox ORDER BY seq")));
    }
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
        QTest::qWait(1);
        QTRY_VERIFY(!m_outbox->isFlushing());
    }
    QJsonObject body(int i) const { return QJsonDocument::fromJson(m_requests.at(i).body).object(); }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_db = testing::await(PowerSyncDb::open(m_dir->filePath(QStringLiteral("velkaro.db"))));
        testing::await(m_db->execute(QString::fromLatin1(kSyncOutboxDdl)));
        testing::await(m_db->execute(QString::fromLatin1(kSyncOutboxIndexDdl)));
        m_requests.clear();
        m_response = HttpResponse{201, {}, {}, {}};
        m_onRequest = nullptr;
        useBackendAt(QUrl(QStringLiteral("http://127.0.0.1:9")), true);
    }
    void cleanup() {
        m_outbox.reset();
        m_db.reset();
    }

    void enqueueKeepsOneLatestWritePerKey() {
        m_response = HttpResponse{0, QStringLiteral("Connection refused"), {}, {}};
        testing::await(m_outbox->enqueue("products", "update", {{"id", "p1"}, {"quantity", 5}}));
        testing::await(m_outbox->enqueue("sales", "upsert", {{"id", "s1"}, {"total_amount", 10.5}}));
        testing::await(m_outbox->enqueue("products", "update", {{"id", "p1"}, {"quantity", 3}}));
        testing::await(m_outbox->enqueue("audits", "upsert", {{"status", "open"}}));  // no id: a fresh one
        settle();

        const Rows rows = queue();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0]["id"].toString(), QStringLiteral("sales:s1:upsert"));
        QCOMPARE(rows[1]["id"].toString(), QStringLiteral("products:p1:update"));
        QCOMPARE(rows[1]["payload"].toString(), QStringLiteral(R"({"id":"p1","quantity":3})"));
        QCOMPARE(rows[1]["created_at"].toString(), json::formatDateTime(kNow));
        QCOMPARE(rows[1]["attempts"].toInt(), 0);
        QVERIFY(rows[1]["synced_at"].isNull() && rows[1]["last_error"].isNull());
        QVERIFY(rows[2]["id"].toString().startsWith(QStringLiteral("audits:")));
        QCOMPARE(rows[2]["id"].toString().size(), QStringLiteral("audits::upsert").size() + 36);
    }

    void oneFlushPushesEverythingInOrder() {
        for (int i = 0; i < 250; ++i)
            insertRaw(QStringLiteral("sales:s%1:upsert").arg(i), "sales", "upsert",
                      QStringLiteral(R"({"id":"s%1","n":%1})").arg(i));
        // A row queued while the flush runs falls into a later batch of the same flush.
        m_onRequest = [this](const HttpRequest&) {
            if (m_requests.size() == 1) [[maybe_unused]]
                auto t = m_outbox->enqueue("sales", "upsert", {{"id", "late"}});
        };
        testing::await(m_outbox->flush());

        QCOMPARE(m_requests.size(), 251);
        for (int i = 0; i < 250; ++i)
            if (body(i)["n"].toInt() != i) QFAIL(qPrintable(QStringLiteral("push %1 out of order").arg(i)));
        QCOMPARE(body(250)["id"].toString(), QStringLiteral("late"));
        for (const Row& row : queue()) QCOMPARE(row["synced_at"].toString(), json::formatDateTime(kNow));
    }

    void rowsThatCanNeverSucceedAreClosed() {
        testing::LogCapture log("velkaro.sync.outbox");
        insertRaw("sales:a:upsert", "sales", "upsert", "[1,2]");
        insertRaw("sales:b:upsert", "sales", "upsert", "not json");
        insertRaw("x:c:upsert", "", "upsert", "{}");
        insertRaw("evil:d:upsert", "sales?select=*&x=", "upsert", R"({"id":"d"})");
        insertRaw("audit_items::update", "audit_items", "update", R"({"actual_quantity":4})");
        insertRaw("sales:ok:upsert", "sales", "upsert", R"({"id":"ok","is_x":1})");
        insertRaw("sales:op:", "sales", "", R"({"id":"op"})");  // no operation: an upsert
        testing::await(m_outbox->flush());

        const QStringList expected{
            "bad payload", "bad payload", "invalid row", "invalid row", "invalid row", "", ""};
        const Rows rows = queue();
        for (int i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows[i]["last_error"].toString(), expected[i]);
            QVERIFY(!rows[i]["synced_at"].isNull());
        }
        QCOMPARE(m_requests.size(), 2);
        QCOMPARE(m_requests[0].url.path(), QStringLiteral("/rest/v1/sales"));
        QCOMPARE(body(0)["is_x"], QJsonValue(true));
        QCOMPARE(m_requests[1].method, QByteArray("POST"));
        QCOMPARE(log.lines().size(), 2);
        QVERIFY(log.lines()[0].startsWith(QStringLiteral("[SyncOutbox] bad payload for sales:a:upsert: ")));
    }

    void unreachableBackendLeavesRowsPending() {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        useBackendAt(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)), false);

        testing::await(m_outbox->enqueue("sales", "upsert", {{"id", "s1"}}));
        testing::await(m_outbox->enqueue("sale_items", "upsert", {{"id", "i1"}, {"sale_id", "s1"}}));
        testing::await(m_outbox->enqueue("products", "update", {{"id", "p1"}, {"quantity", 2}}));
        settle();
        const int before = queue()[0]["attempts"].toInt();
        QVERIFY(before >= 1);
        testing::await(m_outbox->flush());
        testing::await(m_outbox->flush());

        const Rows rows = queue();
        QCOMPARE(rows[0]["attempts"].toInt(), before + 2);
        QCOMPARE(rows[0]["last_error"].toString(), QStringLiteral("upload failed"));
        for (const Row& row : rows) QVERIFY(row["synced_at"].isNull());
        QCOMPARE(rows[1]["attempts"].toInt(), 0);
        QCOMPARE(rows[2]["attempts"].toInt(), 0);
    }

    void purgeRemovesOnlyRowsDoneLongAgo() {
        const QDateTime weekAgo = kNow.addSecs(-SyncOutbox::kRetentionSeconds);
        insertRaw("sales:old:upsert", "sales", "upsert", "{}", json::formatDateTime(weekAgo.addMSecs(-1)));
        insertRaw("sales:edge:upsert", "sales", "upsert", "{}", json::formatDateTime(weekAgo));
        m_response = HttpResponse{0, QStringLiteral("Connection refused"), {}, {}};
        insertRaw("sales:pending:upsert", "sales", "upsert", R"({"id":"pending"})", {},
                  "2024-01-01T00:00:00");
        testing::await(m_outbox->flush());

        QStringList left;
        for (const Row& row : queue()) left << row["id"].toString();
        QCOMPARE(left, (QStringList{"sales:edge:upsert", "sales:pending:upsert"}));
    }

    void rowReplacedWhileInFlightIsPushedAgain() {
        insertRaw("products:p1:update", "products", "update", R"({"id":"p1","quantity":1})");
        m_onRequest = [this](const HttpRequest&) {
            if (m_requests.size() == 1) [[maybe_unused]]
                auto t = m_outbox->enqueue("products", "update", {{"id", "p1"}, {"quantity", 2}});
        };
        testing::await(m_outbox->flush());

        QCOMPARE(m_requests.size(), 2);
        QCOMPARE(body(0)["quantity"].toInt(), 1);
        QCOMPARE(body(1)["quantity"].toInt(), 2);
        const Rows rows = queue();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0]["payload"].toString(), QStringLiteral(R"({"id":"p1","quantity":2})"));
        QVERIFY(!rows[0]["synced_at"].isNull());
    }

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
        QCOMPARE(queue().size(), 1);
        QTRY_COMPARE(m_requests.size(), 1);  // the flush follows the commit
        settle();
        QVERIFY(!queue()[0]["synced_at"].isNull());
    }

    void startPushesAtOnceAndOnlyOnceStarts() {
        insertRaw("sales:s1:upsert", "sales", "upsert", R"({"id":"s1"})");
        QVERIFY(!m_outbox->isStarted());
        testing::await(m_outbox->start());
        testing::await(m_outbox->start());
        QVERIFY(m_outbox->isStarted());
        settle();
        QCOMPARE(m_requests.size(), 1);
        QCOMPARE(m_outbox->findChildren<QTimer*>().size(), 1);
        QCOMPARE(m_outbox->findChildren<QTimer*>().constFirst()->interval(), 20000);
    }
};

QTEST_GUILESS_MAIN(TestSyncOutbox)
#include "tst_sync_outbox.moc"
