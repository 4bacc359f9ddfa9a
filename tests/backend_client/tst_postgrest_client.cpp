// The table client without a backend: the exact requests it sends, how it reads answers and errors,
// and how it pages. The same shapes are checked against the real server in tst_postgrest_backend.

#include "data/backend/query_encoding.h"
#include "data/backend/supabase.h"

#include <qcorotask.h>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTest>
#include <QUrlQuery>

#include "await_task.h"

#include <functional>

using namespace velkaro;
using QueryFactory = std::function<PostgrestQuery(SupabaseClient&)>;
// Most tests here swap the client's transport for a fake that records each request and answers at
// once, so both sides of the exchange can be checked without a server. Query text is checked
// first, then full requests, paging, decoded answers and errors. A slot that needs a client builds
// its own, so no state passes between slots. The unreachable-server test keeps the real transport,
// and the last slot checks which settings the start-up factory accepts.
Q_DECLARE_METATYPE(QueryFactory)
Q_DECLARE_METATYPE(velkaro::HttpResponse)

namespace {

// Has no trailing slash, because target() and the address checks append paths to it directly.
// Tests that need the slash add it themselves.
const QString kBase = QStringLiteral("http://127.0.0.1:54321");
// startUpInitialisation searches error texts for the beginning of this key, so a new value must
// keep the same prefix or that check loses its meaning.
const QString kKey = QStringLiteral("pk-test-public");

// Takes the response by value so that the coroutine keeps its own copy. Nothing is awaited inside,
// so the answer is there without any network event.
QCoro::Task<HttpResponse> ready(HttpResponse response) {
    co_return response;
}

// Stands in for the network: records every request and answers from a function.
struct FakeBackend {
    // Kept in sending order, which lets tests count round trips and tell the first request from
    // later ones.
    QList<HttpRequest> requests;
    // The default, a successful empty list, suits tests that look only at the request.
    std::function<HttpResponse(const HttpRequest&)> answer = [](const HttpRequest&) {
        return HttpResponse{200, {}, "[]", {}};
    };

    void attach(SupabaseClient& client) {
        // The lambda holds a pointer to this object, so the fake must stay in place for as long as
        // the client may send. It reads answer anew for each request, so a test can replace the
        // function after attaching.
        client.setTransport([this](HttpRequest request) {
            requests.append(request);
            return ready(answer(request));
        });
    }
};

HttpResponse json(int status, const QByteArray& body) {
    return HttpResponse{status, {}, body, {}};
}

// Compares the encoded bytes as they would be sent, since a decoded URL would hide a missing
// escape. If the prefix does not match, the full URL comes back and the failed comparison shows
// the wrong address.
QByteArray target(const HttpRequest& r) {
    const QByteArray full = r.url.toEncoded();
    const QByteArray prefix = (kBase + QStringLiteral("/rest/v1/")).toUtf8();
    return full.startsWith(prefix) ? full.mid(prefix.size()) : full;
}

}  // namespace

class TestPostgrestClient : public QObject {
    Q_OBJECT

private slots:
    // Query strings give some characters a meaning of their own: a bare + may be read as a space
    // and & starts the next parameter. Cyrillic is escaped per UTF-8 byte, so five letters become
    // ten escapes, while letters, digits and * - . _ pass unchanged.
    void encoderKeepsEveryCharacterLiteral_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("encoded");
        QTest::newRow("plus") << "a+b" << QByteArray("a%2Bb");
        QTest::newRow("ampersand and equals") << "a&b=c" << QByteArray("a%26b%3Dc");
        QTest::newRow("list syntax") << "(x,y)" << QByteArray("%28x%2Cy%29");
        QTest::newRow("quotes") << "\"it's\"" << QByteArray("%22it%27s%22");
        QTest::newRow("percent and hash") << "50%#1" << QByteArray("50%25%231");
        QTest::newRow("space") << "a b" << QByteArray("a%20b");
        QTest::newRow("cyrillic") << "Склад" << QByteArray("%D0%A1%D0%BA%D0%BB%D0%B0%D0%B4");
        QTest::newRow("plain") << "Az09*-._" << QByteArray("Az09*-._");
    }
    void encoderKeepsEveryCharacterLiteral() {
        QFETCH(QString, text);
        QFETCH(QByteArray, encoded);
        QCOMPARE(postgrest::encodeQueryComponent(text), encoded);
        // Decoding must restore the input exactly, which catches an expected value in the table
        // that was itself written wrongly.
        QCOMPARE(QUrl::fromPercentEncoding(encoded), text);
    }

    void listElementsAreQuotedAndEscaped() {
        // Every element is quoted, numbers, booleans and null included, so commas and brackets
        // inside one cannot end it. Inner quotes and backslashes get a backslash: x"y) becomes
        // "x\"y)".
        QCOMPARE(postgrest::quotedList({QStringLiteral("a,b"), QStringLiteral("x\"y)"),
                                        QStringLiteral("c\\d"), 5, true, QVariant()}),
                 QStringLiteral("(\"a,b\",\"x\\\"y)\",\"c\\\\d\",\"5\",\"true\",\"null\")"));
        // 0.1 has no exact binary form; the text must be the short one and not a long tail of
        // digits.
        QCOMPARE(postgrest::literalText(0.1), QStringLiteral("0.1"));
        // Spaces are dropped only outside double quotes, so the column name "a b" keeps its space.
        QCOMPARE(postgrest::compactSelect(QStringLiteral(" id, name ,\"a b\"( x )")),
                 QStringLiteral("id,name,\"a b\"(x)"));
    }

    // Targets are relative to the REST root. An empty body, prefer or accept means that the part
    // must be absent or empty in the request.
    void requestShapes_data() {
        QTest::addColumn<QueryFactory>("build");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("prefer");
        QTest::addColumn<QByteArray>("accept");

        // The select text loses its spaces before it is escaped, and nested embeds stay one
        // parameter. The filter follows as a parameter of its own.
        QTest::newRow("select with embeds and filter")
            << QueryFactory([](SupabaseClient& c) {
                   return c.from("orders")
                       .select("*, customer:customers(*), items!inner(*, mods(*))")
                       .eq("status", "open");
               })
            << QByteArray("GET")
            << QByteArray(
                   "orders?select=*%2Ccustomer%3Acustomers%28*%29%2Citems%21inner%28*%2Cmods%28*%29%29"
                   "&status=eq.open")
            << QByteArray() << QByteArray() << QByteArray();
        // The Accept type asks the server for a bare object, which leaves it to the server to
        // reject any count other than one.
        QTest::newRow("single") << QueryFactory([](SupabaseClient& c) {
            return c.from("orders").select().eq("id", 7).single();
        }) << QByteArray("GET") << QByteArray("orders?select=*&id=eq.7")
                                << QByteArray() << QByteArray()
                                << QByteArray("application/vnd.pgrst.object+json");
        // No object type is requested, since the server would then answer zero rows with an error.
        // The client takes the array and judges the count itself.
        QTest::newRow("maybeSingle keeps the array form") << QueryFactory([](SupabaseClient& c) {
            return c.from("orders").select().eq("id", 7).maybeSingle();
        }) << QByteArray("GET") << QByteArray("orders?select=*&id=eq.7")
                                                          << QByteArray() << QByteArray() << QByteArray();
        // Filters keep their call order, and two on the same column are both sent, as n=gte.2 and
        // n=lt.9. Both orders share one parameter, and range(10, 19) is inclusive, so its limit is
        // 19-10+1=10.
        QTest::newRow("every comparison, order and range")
            << QueryFactory([](SupabaseClient& c) {
                   return c.from("sales")
                       .select("id")
                       .neq("status", "void")
                       .gt("total", 1.5)
                       .gte("n", 2)
                       .lt("n", 9)
                       .lte("created_at", "2025-03-01T14:05:09")
                       .ilike("name", "%мол+ко%")
                       .is("deleted_at", QVariant())
                       .notFilter("id", "in", QVariantList{"a", "b"})
                       .order("created_at", false, false)
                       .order("id")
                       .range(10, 19);
               })
            << QByteArray("GET")
            << QByteArray(
                   "sales?select=id&status=neq.void&total=gt.1.5&n=gte.2&n=lt.9"
                   "&created_at=lte.2025-03-01T14%3A05%3A09"
                   "&name=ilike.%25%D0%BC%D0%BE%D0%BB%2B%D0%BA%D0%BE%25&deleted_at=is.null"
                   "&id=not.in.%28%22a%22%2C%22b%22%29&order=created_at.desc.nullslast%2Cid.asc"
                   "&offset=10&limit=10")
            << QByteArray() << QByteArray() << QByteArray();
        // Inside or, values are quoted because commas separate the conditions; true becomes
        // "true", while null stays bare after is. The element c)"d is written "c)\"d" and then
        // percent-escaped. Options naming items become items.order and items.limit, leaving the
        // outer rows alone.
        QTest::newRow("in and or quote their elements")
            << QueryFactory([](SupabaseClient& c) {
                   return c.from("products")
                       .in("sku", {"a,b", "c)\"d"})
                       .orWhere({{"paid", "eq", true},
                                 {"name", "ilike", "%x,y%"},
                                 {"note", "is", QVariant()},
                                 {"id", "in", QVariantList{1, 2}}})
                       .order("pos", true, std::nullopt, "items")
                       .limit(5, "items");
               })
            << QByteArray("GET")
            << QByteArray(
                   "products?sku=in.%28%22a%2Cb%22%2C%22c%29%5C%22d%22%29"
                   "&or=%28paid.eq.%22true%22%2Cname.ilike.%22%25x%2Cy%25%22%2Cnote.is.null"
                   "%2Cid.in.%28%221%22%2C%222%22%29%29&items.order=pos.asc&items.limit=5")
            << QByteArray() << QByteArray() << QByteArray();
        // The rows have different keys, so columns lists the union, a and b, each name quoted. A
        // single object, as in the next row, sends no such list.
        QTest::newRow("bulk insert names its columns") << QueryFactory([](SupabaseClient& c) {
            return c.from("orders").insert(QJsonArray{QJsonObject{{"a", 1}}, QJsonObject{{"b", 2}}});
        }) << QByteArray("POST") << QByteArray("orders?columns=%22a%22%2C%22b%22")
                                                       << QByteArray(R"([{"a":1},{"b":2}])") << QByteArray()
                                                       << QByteArray();
        // After a write, select() does not change the method: it stays POST and gains a preference
        // to return the rows, which single() then narrows to one object.
        QTest::newRow("insert returning one row")
            << QueryFactory([](SupabaseClient& c) {
                   return c.from("orders").insert(QJsonObject{{"a", 1}}).select().single();
               })
            << QByteArray("POST") << QByteArray("orders?select=*") << QByteArray(R"({"a":1})")
            << QByteArray("return=representation") << QByteArray("application/vnd.pgrst.object+json");
        // The two preferences travel joined in one header, so this comparison depends on their
        // order as well as their text.
        QTest::newRow("upsert on a conflict column")
            << QueryFactory([](SupabaseClient& c) {
                   return c.from("stock").upsert(QJsonObject{{"sku", "A1"}}, {.onConflict = "sku"}).select();
               })
            << QByteArray("POST") << QByteArray("stock?on_conflict=sku&select=*")
            << QByteArray(R"({"sku":"A1"})")
            << QByteArray("resolution=merge-duplicates, return=representation") << QByteArray();
        // An empty conflict column leaves out on_conflict altogether. With defaultToNull off,
        // missing=default is added, and without select() no rows are asked for.
        QTest::newRow("upsert ignoring duplicates with defaults")
            << QueryFactory([](SupabaseClient& c) {
                   return c.from("stock").upsert(
                       QJsonArray{QJsonObject{{"sku", "A1"}}},
                       {.onConflict = {}, .ignoreDuplicates = true, .defaultToNull = false});
               })
            << QByteArray("POST") << QByteArray("stock?columns=%22sku%22") << QByteArray(R"([{"sku":"A1"}])")
            << QByteArray("resolution=ignore-duplicates, missing=default") << QByteArray();
        QTest::newRow("update") << QueryFactory([](SupabaseClient& c) {
            return c.from("orders").update({{"paid", true}}).eq("id", 7);
        }) << QByteArray("PATCH")
                                << QByteArray("orders?id=eq.7") << QByteArray(R"({"paid":true})")
                                << QByteArray() << QByteArray();
        // The escape matters most here: a bare & would end the filter after a, and the delete
        // would then apply to the row with id a.
        QTest::newRow("delete") << QueryFactory([](SupabaseClient& c) {
            return c.from("orders").remove().eq("id", "a&b");
        }) << QByteArray("DELETE")
                                << QByteArray("orders?id=eq.a%26b") << QByteArray() << QByteArray()
                                << QByteArray();
        QTest::newRow("rpc") << QueryFactory([](SupabaseClient& c) {
            return c.rpc("add_them", {{"a", 1}, {"b", 2}});
        }) << QByteArray("POST")
                             << QByteArray("rpc/add_them") << QByteArray(R"({"a":1,"b":2})") << QByteArray()
                             << QByteArray();
        // A call without arguments still sends an empty JSON object, not an empty body.
        QTest::newRow("rpc without arguments")
            << QueryFactory([](SupabaseClient& c) { return c.rpc("f"); }) << QByteArray("POST")
            << QByteArray("rpc/f") << QByteArray("{}") << QByteArray() << QByteArray();
    }
    void requestShapes() {
        QFETCH(QueryFactory, build);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, prefer);
        QFETCH(QByteArray, accept);

        SupabaseClient client(QUrl(kBase), kKey);
        FakeBackend fake;
        fake.attach(client);
        testing::await(build(client).execute());

        // Building a query must send nothing by itself and executing it must send exactly one
        // request.
        QCOMPARE(fake.requests.size(), 1);
        const HttpRequest& r = fake.requests.first();
        QCOMPARE(r.method, method);
        // The fetched variable target hides the helper of the same name, so the helper needs the
        // leading :: to be found.
        QCOMPARE(::target(r), target);
        QCOMPARE(r.body, body);
        QCOMPARE(r.header("Prefer"), prefer);
        QCOMPARE(r.header("Accept"), accept);
        QCOMPARE(r.header("apikey"), kKey.toUtf8());
        // No session is set, so the public key serves as the bearer too.
        QCOMPARE(r.header("Authorization"), "Bearer " + kKey.toUtf8());
        QVERIFY(!r.header("X-Client-Info").isEmpty());
        // The schema goes in Accept-Profile for reads and Content-Profile for everything else. The
        // second branch also covers DELETE, which carries the JSON content type although its body
        // is empty.
        if (method == "GET") {
            QCOMPARE(r.header("Accept-Profile"), QByteArray("public"));
            QVERIFY(r.header("Content-Type").isEmpty());
        } else {
            QCOMPARE(r.header("Content-Profile"), QByteArray("public"));
            QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
        }
    }

    // A session token replaces only the bearer; apikey keeps the public key. Clearing the token
    // makes the same client fall back to the key on its next request.
    void bearerIsTheSessionTokenOnceSet() {
        SupabaseClient client(QUrl(kBase + QStringLiteral("/")), kKey);
        FakeBackend fake;
        fake.attach(client);
        client.setSessionToken(QStringLiteral("session.jwt.token"));
        testing::await(client.from("products").select().execute());
        client.clearSessionToken();
        testing::await(client.from("products").select().execute());

        QCOMPARE(fake.requests[0].header("apikey"), kKey.toUtf8());
        QCOMPARE(fake.requests[0].header("Authorization"), QByteArray("Bearer session.jwt.token"));
        QCOMPARE(fake.requests[1].header("Authorization"), "Bearer " + kKey.toUtf8());
        // The client was given a base address with a trailing slash, so a doubled slash before
        // rest would show here.
        QCOMPARE(fake.requests[0].url.toString(), kBase + QStringLiteral("/rest/v1/products?select=*"));
    }

    // The realtime address follows the security of the base: https gives wss and http gives ws.
    // The other services keep the scheme, and an explicit port is carried over.
    void serviceAddresses() {
        SupabaseClient secure(QUrl(QStringLiteral("https://abc.example.co/")), kKey);
        QCOMPARE(secure.realtimeUrl().toString(), QStringLiteral("wss://abc.example.co/realtime/v1"));
        QCOMPARE(secure.storageUrl().toString(), QStringLiteral("https://abc.example.co/storage/v1"));
        SupabaseClient local(QUrl(kBase), kKey);
        QCOMPARE(local.realtimeUrl().toString(), QStringLiteral("ws://127.0.0.1:54321/realtime/v1"));
        QCOMPARE(local.authUrl().toString(), kBase + QStringLiteral("/auth/v1"));
        QCOMPARE(local.functionsUrl().toString(), kBase + QStringLiteral("/functions/v1"));
    }

    void fetchAllPagesPastTheRowCap_data() {
        QTest::addColumn<int>("rowsOnServer");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("limit");  // -1: none
        QTest::addColumn<int>("expectedRows");
        QTest::addColumn<int>("expectedRequests");
        // Answers of 1000, 1000 and 345 rows: the short one shows that the end is reached, so
        // three requests are enough.
        QTest::newRow("2345 rows") << 2345 << 0 << -1 << 2345 << 3;
        // Both answers are full, so only a third, empty one can tell that nothing is left.
        QTest::newRow("exactly two pages") << 2000 << 0 << -1 << 2000 << 3;
        // 1000 rows and then 500 reach the limit, so no further request is made although the
        // server has more.
        QTest::newRow("limit stops inside a page") << 2345 << 0 << 1500 << 1500 << 2;
        QTest::newRow("from an offset") << 2345 << 2000 << -1 << 345 << 1;
        QTest::newRow("empty") << 0 << 0 << -1 << 0 << 1;
    }
    void fetchAllPagesPastTheRowCap() {
        QFETCH(int, rowsOnServer);
        QFETCH(int, offset);
        QFETCH(int, limit);
        QFETCH(int, expectedRows);
        QFETCH(int, expectedRequests);

        SupabaseClient client(QUrl(kBase), kKey);
        FakeBackend fake;
        // Serves rows 0..n-1 and, like the hosted backend, never more than 1000 per answer.
        fake.answer = [rowsOnServer](const HttpRequest& r) {
            const QUrlQuery q(r.url);
            const int from = q.queryItemValue("offset").toInt();
            // A larger limit is cut to 1000 without any sign in the answer, which is what forces
            // the client to ask again.
            const int count =
                std::min(q.hasQueryItem("limit") ? q.queryItemValue("limit").toInt() : 1000, 1000);
            QJsonArray rows;
            for (int i = from; i < std::min(rowsOnServer, from + count); ++i)
                rows.append(QJsonObject{{"n", i}});
            return json(200, QJsonDocument(rows).toJson());
        };
        fake.attach(client);
        auto query = client.from("products").select("n").order("n");
        // These calls change query in place, so their return values can be dropped. With offset 0
        // or limit -1 the setter is not called at all, which tests paging from an unset start and
        // end.
        if (offset) query.offset(offset);
        if (limit >= 0) query.limit(limit);
        const QJsonArray rows = testing::await(query.fetchAll());

        QCOMPARE(rows.size(), expectedRows);
        // Each row carries its position, so row i must hold offset+i; a page that is repeated,
        // skipped or swapped breaks this even when the total is right.
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].toObject()["n"].toInt() != offset + i)
                QFAIL(qPrintable(QStringLiteral("row %1 out of order").arg(i)));
        QCOMPARE(fake.requests.size(), expectedRequests);
        // Offsets point at the same rows from one request to the next only under a fixed order, so
        // paging must not drop the caller's.
        QVERIFY(QUrlQuery(fake.requests.first().url).hasQueryItem("order"));
    }

    // Covers each form an answer can take: a bare scalar, an empty body read as null, an object,
    // and lists of none or one that maybeSingle() turns into null or the row itself.
    void answersAreDecoded() {
        SupabaseClient client(QUrl(kBase), kKey);
        FakeBackend fake;
        fake.attach(client);

        fake.answer = [](const HttpRequest&) { return json(200, "3"); };
        QCOMPARE(testing::await(client.rpc("count_it").execute()), QJsonValue(3));
        fake.answer = [](const HttpRequest&) { return json(204, ""); };
        QVERIFY(testing::await(client.rpc("void_fn").execute()).isNull());
        fake.answer = [](const HttpRequest&) { return json(200, R"({"id":"a"})"); };
        QCOMPARE(testing::await(client.from("t").select().single().execute()).toObject()["id"], "a");
        fake.answer = [](const HttpRequest&) { return json(200, "[]"); };
        QVERIFY(testing::await(client.from("t").select().maybeSingle().execute()).isNull());
        fake.answer = [](const HttpRequest&) { return json(200, R"([{"id":"a"}])"); };
        QCOMPARE(testing::await(client.from("t").select().maybeSingle().execute()).toObject()["id"], "a");
    }

    // The expected status is the one on the thrown error, which need not be the HTTP status of the
    // answer.
    void failuresCarryTheBackendsText_data() {
        QTest::addColumn<HttpResponse>("response");
        QTest::addColumn<bool>("maybeSingle");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("network");

        QTest::newRow("constraint") << json(409,
                                            R"({"code":"23505","details":"Key (id)=(a) already exists.",)"
                                            R"("hint":null,"message":"duplicate key value"})")
                                    << false << 409 << "23505"
                                    << "duplicate key value" << false;
        // A body that is not JSON becomes the message as it stands, and the code stays empty.
        QTest::newRow("not JSON") << json(502, "Bad gateway") << false << 502 << ""
                                  << "Bad gateway" << false;
        // Status 0 with text in the second field means that no HTTP answer came at all; this alone
        // counts as a network failure here.
        QTest::newRow("refused") << HttpResponse{0, "Connection refused", {}, {}} << false << 0 << ""
                                 << "Connection refused" << true;
        // The server answered 200, so the client itself must raise the 406 and the code that
        // single() would have received from the server.
        QTest::newRow("maybeSingle with two rows")
            << json(200, R"([{"id":1},{"id":2}])") << true << 406 << "PGRST116"
            << "JSON object requested, multiple (or no) rows returned" << false;
    }
    void failuresCarryTheBackendsText() {
        QFETCH(HttpResponse, response);
        QFETCH(bool, maybeSingle);
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(bool, network);

        SupabaseClient client(QUrl(kBase), kKey);
        client.setSessionToken(QStringLiteral("secret-session"));
        FakeBackend fake;
        fake.answer = [response](const HttpRequest&) { return response; };
        fake.attach(client);
        auto query = client.from("t").select();
        if (maybeSingle) query.maybeSingle();
        try {
            testing::await(query.execute());
            QFAIL("no error thrown");
        } catch (const BackendError& e) {
            QCOMPARE(e.status(), status);
            QCOMPARE(e.code(), code);
            QCOMPARE(e.message(), message);
            QCOMPARE(e.isNetwork(), network);
            const QString text = e.text();
            QVERIFY(text.contains(message));
            // Error texts may end up in logs or on screen, so neither the key nor the session
            // token may appear in them.
            QVERIFY(!text.contains(kKey) && !text.contains(QStringLiteral("secret-session")));
            // The start-up classifier looks for these words in the lower-cased text.
            QCOMPARE(text.toLower().contains(QStringLiteral("network")), network);
        }
    }

    void unreachableBackendIsANetworkError() {
        // Listening without a port number lets the system pick a free one. Closing the probe then
        // leaves a local port that should refuse connections at once, so no time-out has to be
        // waited for.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();  // nothing listens there now

        // No fake is attached, so this request goes through the client's own transport.
        SupabaseClient client(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)), kKey);
        try {
            testing::await(client.from("products").select().eq("name", "x").execute());
            QFAIL("no error thrown");
        } catch (const BackendError& e) {
            QVERIFY(e.isNetwork());
            QVERIFY2(e.text().startsWith(QStringLiteral("Network error: ")), e.what());
            // The query part can hold customers' data in its filters, so the error text must leave
            // it out.
            QVERIFY2(!e.text().contains(QStringLiteral("name=eq")), e.what());
        }
    }

    void startUpInitialisation() {
        // True only when creation throws a std::runtime_error whose text does not show the key.
        // Returning a client gives false, and an exception of another type leaves the lambda and
        // fails the test.
        const auto fails = [](AppConfig config) {
            try {
                const std::unique_ptr<SupabaseClient> made = createSupabaseClient(config);
            } catch (const std::runtime_error& e) {
                return !QString::fromUtf8(e.what()).contains(QStringLiteral("pk-"));
            }
            return false;
        };
        const auto config = [](const QString& url, const QString& key) {
            AppConfig c;
            c.backendUrl = QUrl(url);
            c.backendKey = key;
            return c;
        };
        // Covers nothing configured, an address without a key, and a key with an address whose
        // scheme is not HTTP.
        QVERIFY(fails(AppConfig{}));
        QVERIFY(fails(config(kBase, {})));
        QVERIFY(fails(config(QStringLiteral("ftp://host/x"), kKey)));

        const std::unique_ptr<SupabaseClient> client = createSupabaseClient(config(kBase, kKey));
        QCOMPARE(client->restUrl().toString(), kBase + QStringLiteral("/rest/v1"));
        QCOMPARE(client->publicKey(), kKey);
    }
};

// A core application is enough here; the unreachable-server test needs its event loop for the real
// connection attempt.
QTEST_GUILESS_MAIN(TestPostgrestClient)
#include "tst_postgrest_client.moc"
