// The request grammar, tokens and status mapping of velkaro-backend, without a database.
#include "src/api_error.h"
#include "src/jwt.h"
#include "src/query_parser.h"
#include "src/rest_service.h"

#include <QtTest/QtTest>

using namespace velkaro::backend;

// Checks, with fixed inputs and neither server nor database, how a request's query string becomes
// a parsed query, and how tokens, SQL error states and row ranges are judged or rendered.
// parseQueryString splits and decodes the text into pairs, and parseApiQuery files those pairs
// under their embed, while other slots call the select, filter, logic and order parsers directly.
// The slots share no state, so each can run alone. A slot with a _data partner runs once for each
// row of that partner's table.
class TestBackendParsing : public QObject {
    Q_OBJECT
private slots:
    void queryStringDecoding() {
        // '+' is a space; an encoded plus, ampersand and equals sign stay data.
        const auto pairs = parseQueryString("name=eq.a+b%2Bc%26d%3De&select=id%2Cname&empty");
        // Three pairs come out only if the text is split at & and = before decoding. Decoding
        // first would let %26 and %3D cut the value of name short.
        QCOMPARE(pairs.size(), 3);
        QCOMPARE(pairs[0].key, QString("name"));
        QCOMPARE(pairs[0].value, QString("eq.a b+c&d=e"));
        QCOMPARE(pairs[1].value, QString("id,name"));
        QCOMPARE(pairs[2].key, QString("empty"));
        // A key without an equals sign still makes a pair. QString compares null and empty as
        // equal, so this does not pin which of the two is returned.
        QCOMPARE(pairs[2].value, QString());
    }

    void selectWithEmbeds() {
        const auto nodes = parseSelect(
            "*,customer:customers!orders_customer_fkey(*),items!inner(id,qty:quantity::text,mods(*)),data->a-"
            ">>b");
        // Commas inside parentheses belong to the embed, so the top level has four items: the
        // star, customer, items and the JSON path.
        QCOMPARE(nodes.size(), 4);
        QCOMPARE(nodes[0].kind, SelectNode::Star);
        QCOMPARE(nodes[1].kind, SelectNode::Relation);
        QCOMPARE(nodes[1].alias, QString("customer"));
        QCOMPARE(nodes[1].relation, QString("customers"));
        QCOMPARE(nodes[1].hint, QString("orders_customer_fkey"));
        QVERIFY(!nodes[1].inner);
        QVERIFY(nodes[2].inner);
        QCOMPARE(nodes[2].children.size(), 3);
        // In qty:quantity::text the single colon ends the alias and the double colon starts the
        // cast.
        QCOMPARE(nodes[2].children[1].alias, QString("qty"));
        QCOMPARE(nodes[2].children[1].column.name, QString("quantity"));
        QCOMPARE(nodes[2].children[1].cast, QString("text"));
        QCOMPARE(nodes[2].children[2].relation, QString("mods"));
        QCOMPARE(nodes[3].column.name, QString("data"));
        QCOMPARE(nodes[3].column.path.size(), 2);
        // An arrow -> keeps JSON while ->> yields text, so the two steps of data->a->>b differ in
        // asText. The output column takes the name of the last key, b.
        QVERIFY(!nodes[3].column.path[0].asText);
        QVERIFY(nodes[3].column.path[1].asText);
        QCOMPARE(nodes[3].column.outputName(), QString("b"));
    }

    void filters_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("op");
        QTest::addColumn<bool>("negated");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("list");
        // a simple filter takes the rest of the text literally, quotes, commas and parentheses included
        QTest::newRow("eq literal") << "eq.\"a,b)"
                                    << "eq" << false << "\"a,b)" << QStringList();
        QTest::newRow("not") << "not.like.*x*"
                             << "like" << true << "*x*" << QStringList();
        // The upper-case keyword is accepted and stored in lower case, so NULL becomes null.
        QTest::newRow("is") << "is.NULL"
                            << "is" << false << "null" << QStringList();
        // The list is unquoted and unescaped, so a comma or parenthesis inside quotes does not end
        // an item, while value keeps the raw text with its quotes and backslashes.
        QTest::newRow("in quoted") << "in.(1,\"a,b\",\"c\\\"d\",\"e)f\")"
                                   << "in" << false << "(1,\"a,b\",\"c\\\"d\",\"e)f\")"
                                   << QStringList{"1", "a,b", "c\"d", "e)f"};
        // Empty parentheses give an empty list, not a list holding one empty string.
        QTest::newRow("in empty") << "in.()"
                                  << "in" << false << "()" << QStringList();
    }
    void filters() {
        QFETCH(QString, text);
        const Filter f = parseFilter(parseColumnRef("c"), text);
        QTEST(f.op, "op");
        QTEST(f.negated, "negated");
        QTEST(f.value, "value");
        QTEST(f.list, "list");
    }

    void logicTree() {
        const Condition c = parseLogic(
            "or", false, "(paid.eq.true,and(total.gt.100,name.eq.\"x,)y\"),not.and(a.is.null,b.in.(1,2)))");
        QCOMPARE(c.kind, Condition::Or);
        QCOMPARE(c.children.size(), 3);
        // The top-level or has three branches: a plain filter, a nested and, and a negated and.
        QCOMPARE(c.children[0].filter.column.name, QString("paid"));
        QCOMPARE(c.children[1].kind, Condition::And);
        // Inside a logic tree the quotes are syntax and are removed, unlike in a simple filter,
        // where they stay part of the value. They keep the comma and parenthesis of x,)y from
        // ending the branch.
        QCOMPARE(c.children[1].children[1].filter.value, QString("x,)y"));
        QVERIFY(c.children[2].negated);
        // The extra parentheses keep the preprocessor from splitting the braced list into separate
        // macro arguments at its comma.
        QCOMPARE(c.children[2].children[1].filter.list, (QStringList{"1", "2"}));
    }

    void order() {
        const auto terms = parseOrder("created_at.desc.nullslast,id,name.asc.nullsfirst");
        QCOMPARE(terms.size(), 3);
        QVERIFY(terms[0].desc);
        QCOMPARE(terms[0].nulls, OrderTerm::Last);
        QVERIFY(!terms[1].desc);
        // Without a suffix the direction is ascending and the null placement stays Default, which
        // is kept apart from an explicit First or Last.
        QCOMPARE(terms[1].nulls, OrderTerm::Default);
        QCOMPARE(terms[2].nulls, OrderTerm::First);
    }

    void embeddedKeys() {
        const ApiQuery q = parseApiQuery(parseQueryString(
            "select=*,items(*)&items.status=eq.open&items.order=pos.desc&items.limit=5&items.offset=2&not.or="
            "(a.eq.1,b.eq.2)&columns=%22a%22,%22b%22&on_conflict=sku"));
        // The part before the dot selects the embed: items.status is filed under "items", while
        // keys of the main table, such as not.or, are filed under the empty string.
        QCOMPARE(q.filters.value("items").size(), 1);
        QCOMPARE(q.order.value("items").size(), 1);
        QCOMPARE(q.limit.value("items"), 5);
        QCOMPARE(q.offset.value("items"), 2);
        QVERIFY(q.filters.value("").first().negated);
        // The %22 around each column name decodes to a double quote, which the column parser then
        // strips.
        QCOMPARE(*q.columns, (QStringList{"a", "b"}));
        QCOMPARE(q.onConflict, QStringList{"sku"});
    }

    // Each row breaks one rule of the grammar, so a failure names the rule that was let through.
    void malformedRequests_data() {
        QTest::addColumn<QByteArray>("query");
        QTest::newRow("unknown operator") << QByteArray("a=foo.1");
        QTest::newRow("no operator") << QByteArray("a=1");
        QTest::newRow("bad is") << QByteArray("a=is.maybe");
        QTest::newRow("in without parens") << QByteArray("a=in.1,2");
        QTest::newRow("unbalanced or") << QByteArray("or=(a.eq.1");
        QTest::newRow("bad order") << QByteArray("order=a.sideways");
        QTest::newRow("negative limit") << QByteArray("limit=-1");
        QTest::newRow("bad select") << QByteArray("select=a,,b");
        QTest::newRow("open embed") << QByteArray("select=items(id");
    }
    void malformedRequests() {
        QFETCH(QByteArray, query);
        try {
            parseApiQuery(parseQueryString(query));
            // QFAIL records the failure and returns; it does not throw, so the catch below sees
            // errors from the parser alone.
            QFAIL("accepted a malformed query");
        } catch (const ApiError& e) {
            QCOMPARE(e.status, 400);
            QCOMPARE(e.code, QString("PGRST100"));
        }
    }

    void tokens() {
        const QByteArray secret = "0123456789abcdef0123456789abcdef-secret";
        const qint64 now = 1700000000;
        const QByteArray good =
            signJwt({{"role", "authenticated"}, {"company_id", "c1"}, {"exp", now + 60}}, secret);
        const JwtCheck ok = verifyJwt(good, secret, now);
        QVERIFY(ok.ok);
        QCOMPARE(ok.claims.value("company_id").toString(), QString("c1"));

        // The token ends at now + 60, so an hour later it is expired by far more than a small
        // clock leeway could cover.
        QCOMPARE(verifyJwt(good, secret, now + 3600).error, QString("JWT expired"));
        QVERIFY(!verifyJwt(good, "another-secret-another-secret-another", now).ok);
        QByteArray tampered = good;
        // Changes the third character of the payload to A, or to B if it already was A, so the
        // text always differs from what was signed.
        tampered[good.indexOf('.') + 3] = tampered[good.indexOf('.') + 3] == 'A' ? 'B' : 'A';
        QVERIFY(!verifyJwt(tampered, secret, now).ok);
        // alg "none" with an empty signature is never accepted
        const QByteArray none =
            QByteArray("{\"alg\":\"none\"}")
                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals) +
            '.' + good.split('.')[1] + '.';
        // The payload is borrowed from the good token and has not expired at now, so the refusal
        // must come from the header or the missing signature.
        QVERIFY(!verifyJwt(none, secret, now).ok);
        QVERIFY(!verifyJwt("not-a-token", secret, now).ok);
    }

    // The same state can map to two statuses: 42501 is 401 for an anonymous caller, who could
    // still sign in, and 403 for one who has.
    void statusForSqlState_data() {
        QTest::addColumn<QByteArray>("state");
        QTest::addColumn<bool>("anonymous");
        QTest::addColumn<int>("status");
        QTest::newRow("unique") << QByteArray("23505") << false << 409;
        QTest::newRow("foreign key") << QByteArray("23503") << false << 409;
        QTest::newRow("not null") << QByteArray("23502") << false << 400;
        QTest::newRow("rls anon") << QByteArray("42501") << true << 401;
        QTest::newRow("rls signed in") << QByteArray("42501") << false << 403;
        QTest::newRow("undefined function") << QByteArray("42883") << false << 404;
        QTest::newRow("raise") << QByteArray("P0001") << false << 400;
        // The digits after PT are used as the HTTP status, so PT402 gives 402.
        QTest::newRow("custom status") << QByteArray("PT402") << false << 402;
        QTest::newRow("read only") << QByteArray("25006") << false << 405;
        QTest::newRow("connection") << QByteArray("08006") << false << 503;
        QTest::newRow("internal") << QByteArray("XX000") << false << 500;
        QTest::newRow("bad text") << QByteArray("22P02") << false << 400;
    }
    void statusForSqlState() {
        QFETCH(QByteArray, state);
        QFETCH(bool, anonymous);
        QTEST(httpStatusForSqlState(state, anonymous), "status");
    }

    // The range is inclusive, so rows 0 and 1 of 5 read 0-1/5. A last index below the first means
    // no rows and prints a star, and a total that was not counted prints a star too.
    void contentRanges() {
        QCOMPARE(contentRange(0, 1, 5), QByteArray("0-1/5"));
        QCOMPARE(contentRange(0, -1, std::nullopt), QByteArray("*/*"));
        QCOMPARE(contentRange(0, -1, 0), QByteArray("*/0"));
        QCOMPARE(contentRange(10, 14, std::nullopt), QByteArray("10-14/*"));
    }
};

// Runs the slots under a QCoreApplication, without a GUI. The moc include that follows is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestBackendParsing)
#include "tst_backend_parsing.moc"
