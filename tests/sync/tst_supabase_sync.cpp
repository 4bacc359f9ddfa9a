// The write queue's requests: what reaches the backend after cleaning, and what is logged.

#include "backend_client/await_task.h"
#include "data/backend/supabase.h"
#include "data/sync/schema_check.h"
#include "data/sync/supabase_sync.h"
#include "log_capture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUrlQuery>

using namespace velkaro;
// Lets the data functions put a whole response in a test column and QFETCH take it out again.
Q_DECLARE_METATYPE(velkaro::HttpResponse)

namespace {

// Takes the response by value, so the coroutine owns its copy whatever happens to the fake's
// `response` afterwards.
QCoro::Task<HttpResponse> ready(HttpResponse response) {
    co_return response;
}

// A backend that records requests and answers each with the current response.
struct FakeBackend {
    QList<HttpRequest> requests;
    // An empty 201 satisfies an upsert; a test that needs another answer sets this before it
    // pushes, since each request is answered with the value held at that moment.
    HttpResponse response{201, {}, {}, {}};

    explicit FakeBackend(SupabaseClient& client) {
        // The lambda holds `this`, so the client may send requests only while this fake is alive;
        // a test that pushes makes its own fake first.
        client.setTransport([this](HttpRequest request) {
            requests.append(request);
            return ready(response);
        });
    }
    // An empty body or a JSON array gives an empty object here, so a push of several rows has to
    // be checked on the raw bytes instead.
    QJsonObject body(int i = 0) const { return QJsonDocument::fromJson(requests.at(i).body).object(); }
    // The request's address without the REST prefix and with its query decoded, so
    // "/rest/v1/audit_items" with "id=eq.a1" reads "audit_items?id=eq.a1".
    QString target(int i = 0) const {
        const QUrl& url = requests.at(i).url;
        return url.path().mid(QStringLiteral("/rest/v1/").size()) +
               (url.hasQuery() ? QLatin1Char('?') + url.query(QUrl::FullyDecoded) : QString());
    }
};

// Status 0 with an error text stands for no HTTP answer at all; the push is expected to log it as
// a network error.
const HttpResponse kRefused{0, QStringLiteral("Connection refused"), {}, {}};
// A real answer with an error body: its code and message are expected back in the log line, beside
// the HTTP status.
const HttpResponse kRejected{
    400, {}, R"({"code":"PGRST204","details":null,"hint":null,"message":"no column x"})", {}};

}  // namespace

// QTest runs each private slot, calling a function once per row of its `_data` twin where there is
// one. The client and the sync last for the whole run, while fakes and log captures belong to a
// single call.
class TestSupabaseSync : public QObject {
    Q_OBJECT

    SupabaseClient m_client{QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("pk")};
    // Built from the client's address, so it is declared after the client: members are made in
    // this order and destroyed in reverse.
    SupabaseSync m_sync{&m_client};

private slots:
    // Together the rows fix two rules: some columns are dropped for a given table, and a flag
    // column holding the number 0 or 1 becomes a bool. The column's name decides what is a flag,
    // not the value alone.
    void sanitize_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QVariantMap>("row");
        QTest::addColumn<QVariantMap>("expected");
        QTest::newRow("warehouse loses is_active")
            << "warehouses" << QVariantMap{{"id", "w"}, {"is_active", 1}, {"name", "Склад"}}
            << QVariantMap{{"id", "w"}, {"name", "Склад"}};
        // This flag has no "is_" prefix, so a rule that went by the prefix alone would leave it as
        // 0.
        QTest::newRow("salary flag 0 becomes false")
            << "employees" << QVariantMap{{"salary_auto_deduct", 0}, {"is_active", 1}}
            << QVariantMap{{"salary_auto_deduct", false}, {"is_active", true}};
        // `quantity` is 1 just like the flag, yet must stay a number.
        QTest::newRow("product flag converted, unit kept")
            << "products" << QVariantMap{{"is_public", 1}, {"unit", "шт"}, {"quantity", 1}}
            << QVariantMap{{"is_public", true}, {"unit", "шт"}, {"quantity", 1}};
        QTest::newRow("whole real and 64-bit numbers count")
            << "clients" << QVariantMap{{"is_active", 1.0}, {"is_vip", qlonglong(0)}}
            << QVariantMap{{"is_active", true}, {"is_vip", false}};
        // Left as they are: a number other than 0 and 1, a value that is a bool already, text,
        // null, and a 1 under a name that is not a flag's.
        QTest::newRow("other values stay")
            << "clients"
            << QVariantMap{{"is_active", 2}, {"is_a", true}, {"is_b", "1"}, {"is_c", QVariant()}, {"flag", 1}}
            << QVariantMap{
                   {"is_active", 2}, {"is_a", true}, {"is_b", "1"}, {"is_c", QVariant()}, {"flag", 1}};
        // Dropping goes by table: `is_active`, lost by a warehouse, is kept and converted here,
        // while `sort_order` goes.
        QTest::newRow("category keeps is_active, loses sort_order")
            << "categories" << QVariantMap{{"is_active", 0}, {"sort_order", 3}, {"unit", "x"}}
            << QVariantMap{{"is_active", false}, {"unit", "x"}};
    }
    void sanitize() {
        QFETCH(QString, table);
        QFETCH(QVariantMap, row);
        QFETCH(QVariantMap, expected);
        const QVariantMap before = row;
        const QVariantMap clean = SupabaseSync::_sanitize(table, row);
        // Keys are compared first, because value() gives an invalid QVariant for a missing key and
        // the loop would not notice an extra one.
        QCOMPARE(clean.keys(), expected.keys());
        for (const QString& key : expected.keys()) {
            QCOMPARE(clean.value(key), expected.value(key));
            // QVariant compares numbers across types, so 1 equals true; only the type shows that
            // the flag was really converted.
            QCOMPARE(clean.value(key).typeId(), expected.value(key).typeId());
        }
        QCOMPARE(row, before);  // the caller's map is untouched
    }

    // One fake serves all the pushes below, so the index into `requests` follows their order:
    // product 0, warehouses 1, client 2.
    void pushSendsTheCleanedRows() {
        FakeBackend fake(m_client);
        testing::LogCapture log("velkaro.sync.backend");

        const auto pushed = [this](const QString& table, const QString& operation, QList<QVariantMap> rows) {
            return testing::await(m_sync.push(table, operation, std::move(rows))).kind;
        };
        QCOMPARE(pushed("products", "upsert", {{{"id", "p1"}, {"is_public", 1}, {"unit", "шт"}}}),
                 PushResult::Kind::Done);
        QCOMPARE(fake.requests[0].method, QByteArray("POST"));
        QCOMPARE(fake.target(0), QStringLiteral("products"));
        // With this preference PostgREST updates a row whose key already exists instead of
        // refusing the POST, so sending a queued row again does no harm.
        QCOMPARE(fake.requests[0].header("Prefer"), QByteArray("resolution=merge-duplicates"));
        QCOMPARE(fake.body(0), (QJsonObject{{"id", "p1"}, {"is_public", true}, {"unit", "шт"}}));

        // Several rows go as one array, each cleaned.
        QCOMPARE(pushed("warehouses", "upsert", {{{"id", "w1"}, {"is_active", 1}}, {{"id", "w2"}}}),
                 PushResult::Kind::Done);
        // The first row has lost its `is_active`; the second had nothing to clean.
        QCOMPARE(fake.requests[1].body, QByteArray(R"([{"id":"w1"},{"id":"w2"}])"));

        // The id travels as a query value, never as filter syntax.
        QCOMPARE(pushed("clients", "delete", {{{"id", "c&1"}}}), PushResult::Kind::Done);
        QCOMPARE(fake.requests[2].method, QByteArray("DELETE"));
        QCOMPARE(fake.target(2), QStringLiteral("clients?id=eq.c&1"));

        QCOMPARE(pushed("sales", "upsert", {}), PushResult::Kind::Done);
        QCOMPARE(fake.requests.size(), 3);  // nothing is sent for no rows
        // Successful pushes leave no line in the sync category.
        QCOMPARE(log.lines(), QStringList());
    }

    // Each row gives one operation and the backend's answer, then what the push must return, send
    // and log. An empty `logged` means that no line may appear.
    void pushOneRow_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QVariantMap>("row");
        QTest::addColumn<HttpResponse>("response");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QByteArray>("method");  // empty: nothing sent
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("logged");
        const QVariantMap row{{"id", "a1"}, {"is_checked", 1}};
        const HttpResponse ok{204, {}, {}, {}};
        // An update asks for the changed ids back (`select=id`), so the answer tells a changed row
        // from none: `[{"id":"a1"}]` against `[]`, both with status 200.
        const HttpResponse updated{200, {}, R"([{"id":"a1"}])", {}};
        const HttpResponse noneUpdated{200, {}, "[]", {}};
        QTest::newRow("update by the row's id")
            << "update" << row << updated << true << QByteArray("PATCH") << "audit_items?id=eq.a1&select=id"
            << "";
        // Gone from the backend, or not this session's row: the write did not happen.
        QTest::newRow("update matching no row")
            << "update" << row << noneUpdated << false << QByteArray("PATCH")
            << "audit_items?id=eq.a1&select=id"
            << "❌ SupabaseSync.push(audit_items/update) FAILED: the update matched no row";
        // Without an id there is nothing to filter by, and an unfiltered PATCH would address the
        // whole table, so the push ends undone before any request, even though the answer prepared
        // here is a success.
        QTest::newRow("update without id")
            << "update" << QVariantMap{{"is_checked", 1}} << ok << false << QByteArray() << ""
            << "";
        // An insert goes out as the same POST as an upsert.
        QTest::newRow("insert upserts")
            << "insert" << row << ok << true << QByteArray("POST") << "audit_items"
            << "";
        // A delete asks for no ids back, so an empty 204 is enough for it to count as done.
        QTest::newRow("delete by the row's id")
            << "delete" << row << ok << true << QByteArray("DELETE") << "audit_items?id=eq.a1"
            << "";
        // The request is still recorded: the fake notes it first and then answers with the
        // failure.
        QTest::newRow("backend down")
            << "upsert" << row << kRefused << false << QByteArray("POST") << "audit_items"
            << "❌ SupabaseSync.push(audit_items/upsert) FAILED: Network error: Connection refused";
        QTest::newRow("backend rejects")
            << "update" << row << kRejected << false << QByteArray("PATCH")
            << "audit_items?id=eq.a1&select=id"
            << "❌ SupabaseSync.push(audit_items/update) FAILED: no column x (code PGRST204, HTTP 400)";
    }
    void pushOneRow() {
        QFETCH(QString, operation);
        QFETCH(QVariantMap, row);
        QFETCH(HttpResponse, response);
        QFETCH(bool, done);
        QFETCH(QByteArray, method);
        QFETCH(QString, target);
        QFETCH(QString, logged);

        FakeBackend fake(m_client);
        fake.response = response;
        testing::LogCapture log("velkaro.sync.backend");
        const PushResult result = testing::await(m_sync.push("audit_items", operation, {row}));
        QCOMPARE(result.kind == PushResult::Kind::Done, done);
        // QCOMPARE on the count also catches a second attempt: a failed push must not send its
        // request again by itself.
        QCOMPARE(fake.requests.size(), method.isEmpty() ? 0 : 1);
        if (!method.isEmpty()) {
            QCOMPARE(fake.requests[0].method, method);
            QCOMPARE(fake.target(), target);
            // A DELETE carries no row; in the other requests the stored 1 must have become true.
            if (method != "DELETE") QCOMPARE(fake.body().value("is_checked"), QJsonValue(true));
            // An update names its row in the query, so the id must be missing from the PATCH body;
            // a POST needs it there.
            QVERIFY(!fake.body().contains("id") || method == "POST");
        }
        QCOMPARE(log.lines(), logged.isEmpty() ? QStringList() : QStringList{logged});
    }

    void schemaCheckWithoutAnUsableAnswer_data() {
        QTest::addColumn<HttpResponse>("response");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");
        // The backend did answer, and a missing version function marks its schema as older than
        // the one required, so the user gets a message naming version 90.
        QTest::newRow("no version function")
            << HttpResponse{404, {}, R"({"code":"PGRST202","message":"Could not find the function"})", {}}
            << int(SchemaCheck::Outcome::Outdated)
            << QStringLiteral(
                   "Сервер не обновлён: нужна версия схемы 90, на сервере версия схемы не указана. "
                   "Обновите схему сервера.");
        // Offline first: without an answer nothing is known, and work goes on.
        QTest::newRow("offline") << kRefused << int(SchemaCheck::Outcome::Unreachable) << QString();
        // A 503 says nothing about the schema, so it counts like being offline and shows no
        // message.
        QTest::newRow("server error")
            << HttpResponse{503, {}, "{}", {}} << int(SchemaCheck::Outcome::Unreachable) << QString();
    }
    void schemaCheckWithoutAnUsableAnswer() {
        QFETCH(HttpResponse, response);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        FakeBackend fake(m_client);
        fake.response = response;
        // The required version passed here must match the 90 in the expected message.
        const SchemaCheck check = testing::await(checkBackendSchema(m_client, 90));
        QCOMPARE(fake.target(), QStringLiteral("rpc/schema_version"));
        QCOMPARE(int(check.outcome), outcome);
        QCOMPARE(check.message, message);
    }

    void withoutABackendClientNothingThrows() {
        SupabaseSync unconfigured(nullptr);  // a mirror without a client
        testing::LogCapture log("velkaro.sync.backend");
        // A missing client gives the Transient kind rather than Done or an exception.
        QCOMPARE(testing::await(unconfigured.push("sales", "upsert", {{{"id", "s"}}})).kind,
                 PushResult::Kind::Transient);
        QCOMPARE(log.lines().size(), 1);
    }
};

// A core application without a GUI is enough: the tests need an event loop but no window.
QTEST_GUILESS_MAIN(TestSupabaseSync)
#include "tst_supabase_sync.moc"
