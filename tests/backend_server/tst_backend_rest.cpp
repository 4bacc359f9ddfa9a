// velkaro-backend against the real PostgreSQL with the shipped schema: query shapes, embedding, writes,
// functions, row-level security, the error answers and replacing a stored object.
#include "rest_client.h"
#include "src/pg.h"
#include "support/backend_session.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>
#include <QtTest/QtTest>
#include <algorithm>

using velkaro::backend::PgConnection;
using velkaro::backend::SqlParams;

// Sends HTTP requests to a running server and compares the answers with the same PostgreSQL
// database, read directly. initTestCase first writes a small stock for two companies and creates a
// few SQL functions, and the other slots query or change it mostly through company A's token.
// Requests go through m_rest, while m_db goes round the server to prepare rows and to check what
// was really stored. Ids and function names end in or contain a per-run tag, so cleanupTestCase
// can remove just this run's data. The products are shared by several slots, which count on their
// number and prices.
class TestBackendRest : public QObject {
    Q_OBJECT

    velkaro::test::BackendEnv m_env;
    // Stays null until initTestCase has found a database address; cleanupTestCase uses that to
    // tell whether there is anything to remove.
    std::unique_ptr<PgConnection> m_db;
    std::unique_ptr<RestClient> m_rest;
    QString m_run;  // makes this run's ids and names unique
    // Session token of an employee of company A, sent by get() and by most of the writes.
    QByteArray m_tokenA;

    // For a run tag of 0a1b2c3d4e, id("p1") gives p1-0a1b2c3d4e. The fixture SQL builds the same
    // ids with 'p1-' || $3, so the two forms must stay alike.
    QString id(const QString& name) const { return name + '-' + m_run; }
    QString companyA() const { return id("cA"); }
    QString companyB() const { return id("cB"); }
    // The leading t matters: the run tag is hexadecimal and may start with a digit, which an
    // unquoted SQL name may not. The prefix built as f in initTestCase and cleanupTestCase must
    // match this one.
    QString fn(const QString& name) const { return "t" + m_run + '_' + name; }

    // For statements that have to succeed. QVERIFY2 marks the test as failed but returns from this
    // helper alone, so the calling slot goes on to its next line.
    void sql(const QByteArray& text, const SqlParams& params = {}) {
        auto r = m_db->exec(text, params);
        QVERIFY2(r.ok(), qPrintable(r.message()));
    }
    // Lets PostgreSQL build the expected rows as JSON, so numbers and nulls compare directly with
    // the server's answer. json_agg gives NULL over no rows, and the coalesce turns that into an
    // empty array.
    QJsonArray sqlRows(const QByteArray& select, const SqlParams& params) {
        auto r = m_db->exec("SELECT coalesce(json_agg(t), '[]')::text FROM (" + select + ") t", params);
        if (!r.ok()) qWarning() << r.message();
        return QJsonDocument::fromJson(r.value(0, 0)).array();
    }
    QString scalar(const QByteArray& select, const SqlParams& params) {
        auto r = m_db->exec(select, params);
        return r.ok() && r.rows() > 0 ? r.text(0, 0) : QStringLiteral("<none>");
    }
    // Reads as company A. Callers percent-encode values themselves, as the path and query are
    // passed on as given.
    RestReply get(const QByteArray& pathAndQuery, const QList<QPair<QByteArray, QByteArray>>& headers = {}) {
        return m_rest->send("GET", pathAndQuery, m_tokenA, {}, headers);
    }
    // Without ORDER BY the database may return rows in any order, so both sides are sorted by id
    // before they are compared. The ids are unique within a table, which makes the sorted order
    // definite.
    static QJsonArray sortedById(QJsonArray a) {
        QList<QJsonValue> v(a.begin(), a.end());
        std::sort(v.begin(), v.end(), [](const QJsonValue& x, const QJsonValue& y) {
            return x.toObject().value("id").toString() < y.toObject().value("id").toString();
        });
        return QJsonArray::fromVariantList([&] {
            QVariantList l;
            for (const auto& e : v) l << e.toVariant();
            return l;
        }());
    }
    // A value quoted for in.(...) and or=(...): backslash and double quote escaped.
    static QString quoted(QString v) {
        v.replace('\\', "\\\\").replace('"', "\\\"");
        return '"' + v + '"';
    }

private slots:
    void initTestCase() {
        VELKARO_REQUIRE_BACKEND();
        m_env = velkaro::test::BackendEnv::fromEnvironment();
        // The REST checks could run without it, but the fixtures are written and verified over a
        // direct connection.
        QVERIFY2(!m_env.pgUri.isEmpty(), "VELKARO_TEST_PG_URI is not set");
        m_db = std::make_unique<PgConnection>(m_env.pgUri);
        QString error;
        QVERIFY2(m_db->connect(&error), qPrintable(error));
        m_rest = std::make_unique<RestClient>(m_env);
        // Id128 prints the UUID as 32 hexadecimal digits without dashes, of which the first ten
        // are kept. That leaves the tag usable both in ids and in SQL names.
        m_run = QUuid::createUuid().toString(QUuid::Id128).left(10);
        m_tokenA = velkaro::test::sessionToken(m_env, companyA(), id("eA"));

        // The parameters become $1 for company A, $2 for company B and $3 for the run tag.
        // PostgreSQL refuses parameters a statement does not use, so statements that need fewer
        // get their own shorter list and number it from $1 again.
        const SqlParams ab{companyA().toUtf8(), companyB().toUtf8(), m_run.toUtf8()};
        sql("INSERT INTO companies (id, title) VALUES ($1, 'A'), ($2, 'B')", {ab[0], ab[1]});
        // Company A gets five products priced 10, 25, null, 40 and 15, and company B gets one. The
        // nulls exercise null ordering and IS NULL, and the name a,b (c) needs quoting inside a
        // list.
        sql("INSERT INTO products (id, company_id, warehouse_id, name, price, barcode) VALUES "
            "('p1-' || $3, $1, 'w', 'Alpha', 10, '111'), ('p2-' || $3, $1, 'w', 'Beta', 25, NULL), "
            "('p3-' || $3, $1, 'w', 'Gamma', NULL, '333'), ('p4-' || $3, $1, 'w', 'Delta', 40, NULL), "
            "('p5-' || $3, $1, 'w', 'a,b (c)', 15, NULL), ('pB1-' || $3, $2, 'w', 'Secret', 99, NULL)",
            ab);
        // sA1 will have two lines and sA2 none, so an inner embed and a plain one give different
        // answers.
        sql("INSERT INTO sales (id, company_id, status) VALUES ('sA1-' || $3, $1, 'open'), ('sA2-' || $3, "
            "$1, 'open'), "
            "('sB1-' || $3, $2, 'open')",
            ab);
        // The quantities 2 and 1 let a filter such as gt.1 keep one line of sA1 and drop the
        // other.
        sql("INSERT INTO sale_items (id, sale_id, product_id, quantity) VALUES ('iA1-' || $1, 'sA1-' || $1, "
            "'p1-' || $1, 2), "
            "('iA2-' || $1, 'sA1-' || $1, 'p2-' || $1, 1), ('iB1-' || $1, 'sB1-' || $1, 'pB1-' || $1, 1)",
            {ab[2]});
        // A recipe points to products twice, as dish and as ingredient, which is what makes the
        // embed in embedding() ambiguous without a hint.
        sql("INSERT INTO recipes (id, dish_id, ingredient_id, quantity_required) VALUES "
            "('r1-' || $1, 'p1-' || $1, 'p2-' || $1, 0.5)",
            {ab[2]});

        const QByteArray f = ("t" + m_run).toUtf8();
        // The argument names count as much as the types, because a call over REST passes its
        // arguments by name.
        sql("CREATE FUNCTION public." + f +
            "_add(a integer, b integer) RETURNS integer LANGUAGE sql AS 'SELECT a + b'");
        // Returns nothing, to show that such a call is answered with 204 and no body.
        sql("CREATE FUNCTION public." + f + "_void() RETURNS void LANGUAGE sql AS 'SELECT'");
        // The message, detail and hint are short fixed strings that functions() expects to find
        // unchanged in the error body.
        sql("CREATE FUNCTION public." + f +
            "_raise() RETURNS integer LANGUAGE plpgsql AS "
            "$$BEGIN RAISE EXCEPTION 'boom' USING DETAIL = 'd', HINT = 'h'; END$$");
        // Returning rows of products lets the caller apply select and order to the function's
        // result as to a table.
        sql("CREATE FUNCTION public." + f +
            "_products(min_price double precision) RETURNS SETOF products "
            "LANGUAGE sql STABLE AS 'SELECT * FROM products WHERE price >= min_price'");
        // Refuses, at COMMIT, any change to this run's objects named refused-*: the row is already
        // written when the transaction fails.
        sql("CREATE FUNCTION public." + f +
            "_refuse() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RAISE EXCEPTION 'refused'; END$$");
        // The trigger fires on UPDATE alone, so the first upload of a refused-* object goes
        // through and just its replacement fails. The WHEN pattern ends in the run tag, which
        // leaves other objects untouched.
        sql("CREATE CONSTRAINT TRIGGER " + f +
            "_refuse AFTER UPDATE ON storage.objects "
            "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW WHEN (NEW.name LIKE 'refused-%-" +
            m_run.toUtf8() + "') EXECUTE FUNCTION public." + f + "_refuse()");
    }

    void cleanupTestCase() {
        // Qt Test calls this even when initTestCase stopped early, and then there is neither a
        // connection nor any fixture.
        if (!m_db) return;
        const SqlParams ab{companyA().toUtf8(), companyB().toUtf8()};
        // Companies come last, after the tables whose rows carry a company_id, and are matched by
        // id instead. The calls use exec directly and ignore errors, so one failed delete does not
        // keep the rest from running.
        for (const char* t : {"sales", "clients", "products", "employees", "companies"})
            m_db->exec(QByteArray("DELETE FROM ") + t +
                           (QByteArray(t) == "companies" ? " WHERE id IN ($1, $2)"
                                                         : " WHERE company_id IN ($1, $2)"),
                       ab);
        const QByteArray f = ("t" + m_run).toUtf8();
        // The trigger has to go before its function: PostgreSQL refuses to drop a function that a
        // trigger still uses.
        m_db->exec("DROP TRIGGER IF EXISTS " + f + "_refuse ON storage.objects");
        // Object names end in the run tag, so this finds both the replaced-* and the refused-*
        // ones.
        m_db->exec("DELETE FROM storage.objects WHERE name LIKE '%-' || $1", {m_run.toUtf8()});
        // DROP FUNCTION is given the argument types because PostgreSQL tells functions of one name
        // apart by them. A change to a signature in initTestCase must be made here too.
        for (const char* s :
             {"_add(integer, integer)", "_void()", "_raise()", "_products(double precision)", "_refuse()"})
            m_db->exec("DROP FUNCTION IF EXISTS public." + f + s);
    }

    // Each filter, logic tree, order and page shape gives the rows the same SQL gives.
    void queryShapes_data() {
        // where is appended after "company_id = $1 AND", so a row that tests just ordering or
        // paging starts its SQL with true. ordered says whether the sequence of the rows counts.
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArray>("where");
        QTest::addColumn<bool>("ordered");
        QTest::newRow("eq") << QByteArray("name=eq.Alpha") << QByteArray("name = 'Alpha'") << false;
        QTest::newRow("neq") << QByteArray("name=neq.Alpha") << QByteArray("name <> 'Alpha'") << false;
        QTest::newRow("gt lte") << QByteArray("price=gt.10&price=lte.25")
                                << QByteArray("price > 10 AND price <= 25") << false;
        QTest::newRow("gte lt") << QByteArray("price=gte.15&price=lt.40")
                                << QByteArray("price >= 15 AND price < 40") << false;
        // A star in a like pattern stands for the SQL wildcard %, which would otherwise have to be
        // percent-encoded in the URL.
        QTest::newRow("like star") << QByteArray("name=like.*a") << QByteArray("name LIKE '%a'") << false;
        // %25 decodes to %, so this row shows that the SQL wildcard itself works as well.
        QTest::newRow("ilike") << QByteArray("name=ilike.%25ALPHA%25") << QByteArray("name ILIKE '%alpha%'")
                               << false;
        // Decoded, the list is (Alpha,"a,b (c)"): the quotes keep the comma and the parentheses
        // inside one value.
        QTest::newRow("in quoted") << QByteArray("name=in.(Alpha,%22a%2Cb%20(c)%22)")
                                   << QByteArray("name IN ('Alpha', 'a,b (c)')") << false;
        QTest::newRow("is null") << QByteArray("price=is.null") << QByteArray("price IS NULL") << false;
        QTest::newRow("not is null") << QByteArray("price=not.is.null") << QByteArray("price IS NOT NULL")
                                     << false;
        QTest::newRow("not in") << QByteArray("name=not.in.(Alpha,Beta)")
                                << QByteArray("name NOT IN ('Alpha', 'Beta')") << false;
        QTest::newRow("or") << QByteArray("or=(price.lt.12,name.eq.Delta)")
                            << QByteArray("(price < 12 OR name = 'Delta')") << false;
        QTest::newRow("or and") << QByteArray("or=(name.eq.Gamma,and(price.gt.20,price.lt.30))")
                                << QByteArray("(name = 'Gamma' OR (price > 20 AND price < 30))") << false;
        QTest::newRow("or quoted") << QByteArray("or=(name.eq.%22a%2Cb%20(c)%22,barcode.eq.333)")
                                   << QByteArray("(name = 'a,b (c)' OR barcode = '333')") << false;
        // Leaves the products priced 10 and 15. The null price is taken out by the first branch,
        // and 25 and 40 by the second.
        QTest::newRow("not or") << QByteArray("not.or=(price.is.null,price.gt.20)")
                                << QByteArray("NOT (price IS NULL OR price > 20)") << false;
        QTest::newRow("desc nullsfirst")
            << QByteArray("order=price.desc.nullsfirst,name.asc")
            << QByteArray("true ORDER BY price DESC NULLS FIRST, name ASC") << true;
        // There is one null price and the others differ, so price alone fixes the order: 40, 25,
        // 15, 10, null.
        QTest::newRow("desc nullslast") << QByteArray("order=price.desc.nullslast")
                                        << QByteArray("true ORDER BY price DESC NULLS LAST") << true;
        // Three products have no barcode. PostgreSQL puts nulls last in ascending order by
        // default, and name decides among those three.
        QTest::newRow("asc default nulls") << QByteArray("order=barcode.asc,name.desc")
                                           << QByteArray("true ORDER BY barcode ASC, name DESC") << true;
        // The order is needed for a definite answer, as a limit and offset without one could pick
        // any rows.
        QTest::newRow("limit offset") << QByteArray("order=name.asc&limit=2&offset=1")
                                      << QByteArray("true ORDER BY name ASC LIMIT 2 OFFSET 1") << true;
    }
    void queryShapes() {
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, where);
        QFETCH(bool, ordered);
        // The select list is fixed so that each row object has the same keys as the SQL below.
        const RestReply r = get("products?select=id,name,price,barcode&" + query);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.header("content-type"), QByteArray("application/json; charset=utf-8"));
        // The request does not name a company; the server narrows it through the token. The direct
        // connection has no such token, so the SQL has to name company A itself.
        const QJsonArray expected =
            sqlRows("SELECT id, name, price, barcode FROM products WHERE company_id = $1 AND " + where,
                    {companyA().toUtf8()});
        // Guards the test itself: with no expected rows, an answer that is wrongly empty would
        // count as correct.
        QVERIFY(!expected.isEmpty());
        const QJsonArray got = r.json().array();
        if (ordered)
            QCOMPARE(got, expected);
        else
            QCOMPARE(sortedById(got), sortedById(expected));
    }

    void embedding() {
        // to-many, nested under its parent
        RestReply r = get("sales?select=id,status,sale_items(id,quantity)&id=eq." + enc(id("sA1")) +
                          "&sale_items.order=quantity.desc");
        QCOMPARE(r.status, 200);
        QJsonObject sale = r.json().array().at(0).toObject();
        QCOMPARE(sale.value("status").toString(), QString("open"));
        const QJsonArray items = sale.value("sale_items").toArray();
        QCOMPARE(items.size(), 2);
        // The embedded order puts quantity 2, iA1, ahead of quantity 1, iA2.
        QCOMPARE(items.at(0).toObject().value("id").toString(), id("iA1"));

        // !inner with an embedded filter drops sales without a matching line and narrows the lines
        r = get("sales?select=id,sale_items!inner(id)&sale_items.quantity=gt.1");
        QCOMPARE(r.status, 200);
        // Company A has two sales. sA2 has no lines at all, and of sA1's lines just iA1 has a
        // quantity above 1, so one sale with one line is left.
        QCOMPARE(r.json().array().size(), 1);
        sale = r.json().array().at(0).toObject();
        QCOMPARE(sale.value("id").toString(), id("sA1"));
        QCOMPARE(sale.value("sale_items").toArray().size(), 1);

        // without !inner the sale stays, with an empty list
        r = get("sales?select=id,sale_items(id)&sale_items.quantity=gt.5&id=eq." + enc(id("sA2")));
        // The filter on the lines does not touch the sale itself. Its list is an empty array and
        // not null, so a client can loop over it directly.
        QCOMPARE(r.json().array().at(0).toObject().value("sale_items").toArray(), QJsonArray());

        // to-one, with an alias
        r = get("sale_items?select=id,sale:sales(id,status)&id=eq." + enc(id("iA1")));
        // Seen from the line there is one sale, so the embed is a single object, under the alias
        // sale.
        QCOMPARE(r.json().array().at(0).toObject().value("sale").toObject().value("id").toString(),
                 id("sA1"));

        // two keys to one table: ambiguous without a hint, resolved with one
        r = get("recipes?select=id,products(name)");
        QCOMPARE(r.status, 300);
        QCOMPARE(r.json().object().value("code").toString(), QString("PGRST201"));
        // The hint may be the name of the foreign key, recipes_dish_id_fkey, or the column that
        // holds it, ingredient_id. Two aliases keep the two products apart in one row.
        r =
            get("recipes?select=id,dish:products!recipes_dish_id_fkey(name),ingredient:products!ingredient_"
                "id(name)&id=eq." +
                enc(id("r1")));
        QCOMPARE(r.status, 200);
        const QJsonObject recipe = r.json().array().at(0).toObject();
        QCOMPARE(recipe.value("dish").toObject().value("name").toString(), QString("Alpha"));
        QCOMPARE(recipe.value("ingredient").toObject().value("name").toString(), QString("Beta"));

        // a filter on an embed that is not selected, and an embed with no relationship
        r = get("sales?select=id&sale_items.quantity=gt.1");
        QCOMPARE(r.status, 400);
        QCOMPARE(r.json().object().value("code").toString(), QString("PGRST108"));
        // No foreign key links sales and clients, so there is nothing to join on, and the request
        // fails rather than returning an empty embed.
        r = get("sales?select=id,clients(*)");
        QCOMPARE(r.status, 400);
        QCOMPARE(r.json().object().value("code").toString(), QString("PGRST200"));
    }

    void upsertOnConflict() {
        const QByteArray cid = id("client-up").toUtf8();
        // Sends the same id each time with a new name. on_conflict=id names the key that decides
        // whether the row exists, and Prefer says what to do if it does.
        auto post = [&](const QByteArray& name, const QByteArray& resolution) {
            return m_rest->send("POST", "clients?on_conflict=id&select=id,name", m_tokenA,
                                "{\"id\":\"" + cid + "\",\"company_id\":\"" + companyA().toUtf8() +
                                    "\",\"name\":\"" + name + "\"}",
                                {{"Prefer", "resolution=" + resolution + ", return=representation"}});
        };
        RestReply r = post("First", "merge-duplicates");
        // The row did not exist, so the upsert inserts it and answers 201, as a plain insert
        // would.
        QCOMPARE(r.status, 201);
        QCOMPARE(r.json().array().at(0).toObject().value("name").toString(), QString("First"));
        r = post("Second", "merge-duplicates");
        QCOMPARE(r.status, 200);  // nothing new: merged into the existing row
        QCOMPARE(scalar("SELECT name FROM clients WHERE id = $1", {cid}), QString("Second"));
        r = post("Third", "ignore-duplicates");
        // The status stays 201 although nothing was written; the empty list is what tells the
        // caller that the row was skipped, and the stored name is still Second.
        QCOMPARE(r.status, 201);
        QCOMPARE(r.json().array(), QJsonArray());
        QCOMPARE(scalar("SELECT name FROM clients WHERE id = $1", {cid}), QString("Second"));

        r = m_rest->send("POST", "clients?on_conflict=nope", m_tokenA, "{}",
                         {{"Prefer", "resolution=merge-duplicates"}});
        // The conflict target must be a real column, here nope is not.
        QCOMPARE(r.status, 400);
    }

    void bulkInsertColumnsAndDefaults() {
        // These ids go into the JSON bodies unescaped, which works because they hold just letters,
        // digits and dashes.
        const QByteArray a = id("bulk-a").toUtf8(), b = id("bulk-b").toUtf8(), c = id("bulk-c").toUtf8();
        const QByteArray company = companyA().toUtf8();
        // columns= names the union of keys: a key missing from a row becomes NULL, or the column default
        // under missing=default
        const QByteArray body = "[{\"id\":\"" + a + "\",\"company_id\":\"" + company +
                                "\",\"name\":\"A\",\"is_active\":false}," + "{\"id\":\"" + b +
                                "\",\"company_id\":\"" + company + "\",\"name\":\"B\"}]";
        RestReply r =
            m_rest->send("POST", "clients?columns=%22id%22,%22company_id%22,%22name%22,%22is_active%22",
                         m_tokenA, body, {{"Prefer", "missing=default"}});
        QCOMPARE(r.status, 201);
        // Without return=representation an insert answers with no body.
        QCOMPARE(r.body, QByteArray());
        QCOMPARE(scalar("SELECT is_active::text FROM clients WHERE id = $1", {a}), QString("false"));
        // Row b leaves is_active out and gets the column default, true, while row a keeps the
        // false it was given.
        QCOMPARE(scalar("SELECT is_active::text FROM clients WHERE id = $1", {b}), QString("true"));
        // The same missing key without missing=default: the listed column is written as NULL,
        // overriding the column default.
        r = m_rest->send("POST", "clients?columns=%22id%22,%22company_id%22,%22is_active%22", m_tokenA,
                         "[{\"id\":\"" + c + "\",\"company_id\":\"" + company + "\"}]");
        QCOMPARE(r.status, 201);
        // The coalesce gives a stored NULL a text of its own, so it cannot be mistaken for true or
        // false.
        QCOMPARE(scalar("SELECT coalesce(is_active::text, 'null') FROM clients WHERE id = $1", {c}),
                 QString("null"));

        // one object back under the singular Accept
        r = m_rest->send(
            "POST", "clients?select=id,name", m_tokenA,
            "{\"id\":\"" + id("single").toUtf8() + "\",\"company_id\":\"" + company + "\",\"name\":\"S\"}",
            {{"Prefer", "return=representation"}, {"Accept", "application/vnd.pgrst.object+json"}});
        QCOMPARE(r.status, 201);
        // With this Accept type the body is the bare object, not an array holding it.
        QCOMPARE(r.json().object().value("name").toString(), QString("S"));
    }

    void reservedCharactersRoundTrip() {
        // Holds characters with a meaning in URLs, in the filter grammar, in LIKE patterns or in
        // JSON, so a missed escape at any of those layers changes the name or finds no row.
        const QString name = QString::fromUtf8("A+B & C, (D) \"E\" 'F' \\ ü/%=#");
        const QByteArray cid = id("client-odd").toUtf8();
        // Built as a QJsonObject so that the quotes and the backslash in the name are escaped
        // properly.
        QJsonObject row{{"id", QString(cid)}, {"company_id", companyA()}, {"name", name}};
        RestReply r =
            m_rest->send("POST", "clients", m_tokenA, QJsonDocument(row).toJson(QJsonDocument::Compact));
        QCOMPARE(r.status, 201);
        QCOMPARE(scalar("SELECT name FROM clients WHERE id = $1", {cid}), name);

        // There are two layers: quoted() protects the value within the filter grammar and enc()
        // protects it within the URL. A simple eq takes its value literally, so it gets no quotes,
        // while in and or need both.
        for (const QByteArray& filter : {"name=eq." + enc(name), "name=in.(" + enc(quoted(name)) + ")",
                                         "or=(" + enc("name.eq." + quoted(name)) + ")"}) {
            r = get("clients?select=id,name&" + filter);
            QCOMPARE(r.status, 200);
            // Client names in this run are otherwise different, so more than one row would mean
            // that the filter was read wrongly.
            QCOMPARE(r.json().array().size(), 1);
            QCOMPARE(r.json().array().at(0).toObject().value("name").toString(), name);
        }
    }

    void updateAndDelete() {
        // Just the quantity of this product is changed. Its name and price must stay, as other
        // slots rely on them.
        const QByteArray pid = enc(id("p4"));
        RestReply r = m_rest->send("PATCH", "products?id=eq." + pid, m_tokenA, "{\"quantity\":7}");
        QCOMPARE(r.status, 204);
        QCOMPARE(r.body, QByteArray());
        r = m_rest->send("PATCH", "products?id=eq." + pid + "&select=id,quantity", m_tokenA,
                         "{\"quantity\":8}", {{"Prefer", "return=representation"}});
        QCOMPARE(r.status, 200);
        // One row came back, at index 0, and its total was not counted, hence the star.
        QCOMPARE(r.header("content-range"), QByteArray("0-0/*"));
        QCOMPARE(r.json().array().at(0).toObject().value("quantity").toInt(), 8);
        // an update that matches nothing is still a success
        r = m_rest->send("PATCH", "products?id=eq.nothing", m_tokenA, "{\"quantity\":1}");
        QCOMPARE(r.status, 204);

        const QByteArray cid = id("client-del").toUtf8();
        // Inserted directly, so the test of DELETE does not depend on inserts over REST.
        sql("INSERT INTO clients (id, company_id, name) VALUES ($1, $2, 'gone')", {cid, companyA().toUtf8()});
        r = m_rest->send("DELETE", "clients?id=eq." + cid, m_tokenA, {},
                         {{"Prefer", "return=representation"}});
        QCOMPARE(r.status, 200);
        // The body holds the row as it was before deletion, which is the last chance for the
        // caller to see it.
        QCOMPARE(r.json().array().size(), 1);
        QCOMPARE(scalar("SELECT count(*) FROM clients WHERE id = $1", {cid}), QString("0"));
        r = m_rest->send("DELETE", "clients?id=eq." + cid, m_tokenA);
        // Deleting a row that is already gone matches nothing and is still a success.
        QCOMPARE(r.status, 204);
    }

    // A token of company A reaches none of company B's rows; anon reaches nothing.
    void rowLevelSecurity() {
        const QByteArray pB = id("pB1").toUtf8();
        RestReply r = get("products?id=eq." + pB);
        QCOMPARE(r.status, 200);
        // A hidden row looks the same as one that does not exist: an empty list with status 200,
        // not an error.
        QCOMPARE(r.json().array(), QJsonArray());
        // The lines are inserted with a sale_id and no company_id, so a line of company B has to
        // be hidden by way of its sale.
        QCOMPARE(get("sale_items?sale_id=eq." + id("sB1").toUtf8()).json().array(), QJsonArray());

        // Writes to a hidden row match nothing and answer 204, so the status proves little. The
        // direct read of the name afterwards shows that the row was neither changed nor deleted.
        r = m_rest->send("PATCH", "products?id=eq." + pB, m_tokenA, "{\"name\":\"taken\"}");
        QCOMPARE(r.status, 204);
        r = m_rest->send("DELETE", "products?id=eq." + pB, m_tokenA);
        QCOMPARE(r.status, 204);
        QCOMPARE(scalar("SELECT name FROM products WHERE id = $1", {pB}), QString("Secret"));

        r = m_rest->send(
            "POST", "products", m_tokenA,
            "{\"id\":\"" + id("pX").toUtf8() + "\",\"company_id\":\"" + companyB().toUtf8() + "\"}");
        // Creating a row for another company is refused outright, unlike an update that finds no
        // row, because the new row itself breaks the policy.
        QCOMPARE(r.status, 403);
        QCOMPARE(r.json().object().value("code").toString(), QString("42501"));
        r = m_rest->send("POST", "sale_items", m_tokenA,
                         "{\"id\":\"" + id("iX").toUtf8() + "\",\"sale_id\":\"" + id("sB1").toUtf8() + "\"}");
        // The new line would hang on company B's sale, and that is enough to refuse it.
        QCOMPARE(r.status, 403);
        // an upsert cannot take over B's row by its id either
        r = m_rest->send(
            "POST", "products", m_tokenA,
            "{\"id\":\"" + pB + "\",\"company_id\":\"" + companyA().toUtf8() + "\",\"name\":\"mine\"}",
            {{"Prefer", "resolution=merge-duplicates"}});
        // Any error will do here; what counts is that the row still belongs to company B.
        QVERIFY(r.status >= 400);
        QCOMPARE(scalar("SELECT company_id FROM products WHERE id = $1", {pB}), companyB());

        // anon: the public key alone reaches no table and no function
        r = m_rest->send("GET", "products?select=id", {});
        QCOMPARE(r.status, 401);
        QCOMPARE(r.json().object().value("code").toString(), QString("42501"));
        r = m_rest->send("POST", "clients", {}, "{\"name\":\"x\"}");
        QCOMPARE(r.status, 401);
        r = m_rest->send("POST", "rpc/" + fn("add").toUtf8(), {}, "{\"a\":1,\"b\":2}");
        QCOMPARE(r.status, 401);

        // the service role is not confined
        r = m_rest->send("GET", "products?select=id&id=eq." + pB, m_env.serviceToken());
        // This is the same row that company A's token could not see.
        QCOMPARE(r.json().array().size(), 1);
    }

    void keysAndTokens() {
        // The last argument, false, keeps the client from adding the apikey header on its own. The
        // token is valid, so the 401 is due to the missing key.
        RestReply r = m_rest->send("GET", "products?select=id", m_tokenA, {}, {}, false);
        QCOMPARE(r.status, 401);
        QCOMPARE(r.json().object(),
                 (QJsonObject{{"message", "No API key found in request"},
                              {"hint", "No `apikey` request header or url param was found."}}));
        // the key may come as a query parameter instead
        r = m_rest->send("GET", "products?select=id&apikey=" + enc(m_env.key), m_tokenA, {}, {}, false);
        QCOMPARE(r.status, 200);
        // A valid token does not make up for a wrong key.
        r = m_rest->send("GET", "products?select=id", m_tokenA, {}, {{"apikey", "sb_publishable_wrong"}});
        QCOMPARE(r.status, 401);

        // The third argument sets the token's end relative to now, so this one ended two minutes
        // ago.
        r = m_rest->send("GET", "products?select=id", m_env.tokenFor(companyA(), id("eA"), -120));
        QCOMPARE(r.status, 401);
        // Only a few seconds of leeway: a token ten seconds past its end no longer works.
        QCOMPARE(m_rest->send("GET", "products?select=id", m_env.tokenFor(companyA(), id("eA"), -10)).status,
                 401);
        // r still holds the answer to the token of two minutes ago, as the request in between did
        // not assign it.
        QCOMPARE(r.json().object().value("code").toString(), QString("PGRST301"));
        QCOMPARE(r.json().object().value("message").toString(), QString("JWT expired"));
        // A copy of the environment with another secret signs the same claims, so the signature is
        // the one thing that can make the server refuse the token.
        velkaro::test::BackendEnv forged = m_env;
        forged.secret = "a-different-secret-a-different-secret";
        r = m_rest->send("GET", "products?select=id", forged.tokenFor(companyA(), id("eA")));
        QCOMPARE(r.status, 401);
        QCOMPARE(r.json().object().value("code").toString(), QString("PGRST301"));
        // Correctly signed, but for a role that requests may not take on.
        r = m_rest->send("GET", "products?select=id", m_env.sign({{"role", "postgres"}}));
        QCOMPARE(r.status, 401);
    }

    void singleAndRanges() {
        RestReply r =
            get("products?select=id&name=eq.Nobody", {{"Accept", "application/vnd.pgrst.object+json"}});
        QCOMPARE(r.status, 406);
        // The whole body is compared, including the hint, which is present as null rather than
        // left out.
        QCOMPARE(r.json().object(),
                 (QJsonObject{{"code", "PGRST116"},
                              {"details", "The result contains 0 rows"},
                              {"hint", QJsonValue::Null},
                              {"message", "Cannot coerce the result to a single JSON object"}}));
        r = get("products?select=id&price=gt.0", {{"Accept", "application/vnd.pgrst.object+json"}});
        QCOMPARE(r.status, 406);
        // Four of company A's five products have a price above 0. The null price fails the
        // comparison, and company B's product is not visible.
        QCOMPARE(r.json().object().value("details").toString(), QString("The result contains 4 rows"));
        r = get("products?select=id,name&name=eq.Alpha", {{"Accept", "application/vnd.pgrst.object+json"}});
        QCOMPARE(r.status, 200);
        QCOMPARE(r.header("content-type"), QByteArray("application/vnd.pgrst.object+json; charset=utf-8"));
        QCOMPARE(r.json().object().value("name").toString(), QString("Alpha"));

        r = get("products?select=id&order=name&limit=2", {{"Prefer", "count=exact"}});
        // Two of five rows are returned and the total is known, so the answer is marked partial,
        // 206. The range is inclusive: 0-1 is two rows.
        QCOMPARE(r.status, 206);
        QCOMPARE(r.header("content-range"), QByteArray("0-1/5"));
        r = get("products?select=id&order=name", {{"Range", "1-2"}});
        // The same kind of partial page, but without count=exact the server does not know the
        // total, so the status stays 200 and the total is a star.
        QCOMPARE(r.status, 200);
        QCOMPARE(r.header("content-range"), QByteArray("1-2/*"));
        QCOMPARE(r.json().array().size(), 2);
        r = get("products?select=id&offset=10", {{"Prefer", "count=exact"}});
        // An offset of 10 lies beyond the five rows. With the total counted, the server can tell
        // that the page does not exist and answers 416.
        QCOMPARE(r.status, 416);
        QCOMPARE(r.json().object().value("code").toString(), QString("PGRST103"));
        r = get("products?select=id&name=eq.Nobody");
        // No rows give a star in place of the range. The total is a star as well unless it was
        // asked for, and then it is 0.
        QCOMPARE(r.header("content-range"), QByteArray("*/*"));
        r = get("products?select=id&name=eq.Nobody", {{"Prefer", "count=exact"}});
        QCOMPARE(r.header("content-range"), QByteArray("*/0"));
    }

    // Covers errors from both sources: codes starting with PGRST come from the server's own
    // checks, while 42703 and 22P02 are SQL states raised by PostgreSQL and passed through.
    void errorBodies_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::newRow("no table") << QByteArray("GET") << QByteArray("nothing_here") << QByteArray() << 404
                                  << "PGRST205";
        QTest::newRow("no column") << QByteArray("GET") << QByteArray("products?select=nope") << QByteArray()
                                   << 400 << "42703";
        QTest::newRow("bad filter") << QByteArray("GET") << QByteArray("products?name=nope.1") << QByteArray()
                                    << 400 << "PGRST100";
        QTest::newRow("bad json") << QByteArray("POST") << QByteArray("clients") << QByteArray("{not json")
                                  << 400 << "PGRST102";
        QTest::newRow("unknown key") << QByteArray("POST") << QByteArray("clients")
                                     << QByteArray("{\"nope\":1}") << 400 << "PGRST204";
        // Without a columns parameter the rows of a bulk insert must share the same keys.
        // bulkInsertColumnsAndDefaults shows how differing rows are accepted.
        QTest::newRow("keys differ") << QByteArray("POST") << QByteArray("clients")
                                     << QByteArray("[{\"name\":\"a\"},{\"phone\":\"b\"}]") << 400
                                     << "PGRST102";
        // The operator is fine but many is not a number, so the request parses and the failure
        // comes when the value is converted.
        QTest::newRow("bad value") << QByteArray("GET") << QByteArray("products?quantity=eq.many")
                                   << QByteArray() << 400 << "22P02";
    }
    void errorBodies() {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        const RestReply r = m_rest->send(method, path, m_tokenA, body);
        QTEST(r.status, "status");
        const QJsonObject o = r.json().object();
        QTEST(o.value("code").toString(), "code");
        const QStringList keys = o.keys();
        // Compares the key names as a set, so the four must be present with no extra ones, even
        // when details or hint is null.
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()),
                 (QSet<QString>{"code", "details", "hint", "message"}));
        // The same code is repeated in a header, where a client can read it without parsing the
        // body.
        QCOMPARE(r.header("proxy-status"), "PostgREST; error=" + o.value("code").toString().toUtf8());
    }

    void duplicateKeyConflicts() {
        // Reuses the id of the fixture product p1. Without a resolution in Prefer this is a plain
        // insert, so the conflict is reported and not merged.
        const QByteArray row =
            "{\"id\":\"" + id("p1").toUtf8() + "\",\"company_id\":\"" + companyA().toUtf8() + "\"}";
        const RestReply r = m_rest->send("POST", "products", m_tokenA, row);
        QCOMPARE(r.status, 409);
        QCOMPARE(r.json().object().value("code").toString(), QString("23505"));
    }

    void functions() {
        RestReply r = m_rest->send("POST", "rpc/" + fn("add").toUtf8(), m_tokenA, "{\"a\":2,\"b\":3}");
        QCOMPARE(r.status, 200);
        // A single value is returned as bare JSON, with neither an array nor an object around it.
        QCOMPARE(r.body, QByteArray("5"));
        // Over GET the arguments come from the query string as text and are converted to the
        // declared integers: 4 + 5 gives 9.
        r = get("rpc/" + fn("add").toUtf8() + "?a=4&b=5");
        QCOMPARE(r.body, QByteArray("9"));
        r = m_rest->send("POST", "rpc/" + fn("void").toUtf8(), m_tokenA, "{}");
        QCOMPARE(r.status, 204);
        QCOMPARE(r.body, QByteArray());
        r = m_rest->send("POST", "rpc/" + fn("raise").toUtf8(), m_tokenA, "{}");
        QCOMPARE(r.status, 400);
        QCOMPARE(r.json().object(),
                 (QJsonObject{{"code", "P0001"}, {"details", "d"}, {"hint", "h"}, {"message", "boom"}}));
        r = m_rest->send("POST", "rpc/" + fn("products").toUtf8() + "?select=name&order=price.desc", m_tokenA,
                         "{\"min_price\":20}");
        QCOMPARE(r.status, 200);
        // Of the prices from 20 up, 40 comes before 25. Company B's product at 99 would come
        // first, so its absence shows that row-level security holds inside the function too. The
        // result can be ordered by price although just the name is selected.
        QCOMPARE(r.json().array(),
                 (QJsonArray{QJsonObject{{"name", "Delta"}}, QJsonObject{{"name", "Beta"}}}));

        // The function exists but has no argument named x, and that is answered in the same way as
        // a name that does not exist.
        r = m_rest->send("POST", "rpc/" + fn("add").toUtf8(), m_tokenA, "{\"x\":1}");
        QCOMPARE(r.status, 404);
        QCOMPARE(r.json().object().value("code").toString(), QString("PGRST202"));
        r = m_rest->send("POST", "rpc/no_such_function", m_tokenA, "{}");
        QCOMPARE(r.status, 404);
        QCOMPARE(r.json().object().value("code").toString(), QString("PGRST202"));
    }

    // Replacing an object, by upsert or by PUT, serves the new bytes once it commits; when the commit
    // fails the old object stays whole, its row and its bytes.
    void replaceObject_data() {
        // x-upsert matters for POST, which needs true to replace an object. PUT replaces it even
        // with false, and the put rows check exactly that.
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("upsert");
        QTest::addColumn<bool>("refused");
        QTest::newRow("upsert") << QByteArray("POST") << QByteArray("true") << false;
        QTest::newRow("put") << QByteArray("PUT") << QByteArray("false") << false;
        QTest::newRow("upsert, commit fails") << QByteArray("POST") << QByteArray("true") << true;
        QTest::newRow("put, commit fails") << QByteArray("PUT") << QByteArray("false") << true;
    }
    void replaceObject() {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, upsert);
        QFETCH(bool, refused);
        // The refused- prefix and the run tag at the end are what the trigger's pattern looks for.
        // Method and prefix together give each of the four rows its own name, for example
        // refused-put-<run>, so the first upload never meets an existing object.
        const QByteArray name =
            (refused ? "refused-" : "replaced-") + method.toLower() + '-' + m_run.toUtf8();
        const QByteArray path = "/storage/v1/object/images/" + name;
        // Sends both uploads of a row to the same path; just the method, the bytes and the
        // x-upsert header differ.
        auto upload = [&](const QByteArray& verb, const QByteArray& bytes, const QByteArray& upsertHeader) {
            return m_rest->sendTo(verb, path, m_tokenA, bytes,
                                  {{"Content-Type", "text/plain"}, {"x-upsert", upsertHeader}});
        };
        RestReply r = upload("POST", "old", "false");
        // The presence of Key in the body marks success for an upload, and on failure the body
        // itself is shown.
        QVERIFY2(r.json().object().contains("Key"), r.body.constData());

        r = upload(method, "newer", upsert);
        QCOMPARE(r.json().object().contains("Key"), !refused);
        // The error body of the storage endpoint gives its status code as a string, so it is
        // compared as text.
        if (refused) QCOMPARE(r.json().object().value("statusCode").toString(), QString("500"));

        // The two contents differ in length, 3 and 5 bytes, so the size in the database also tells
        // which version the row describes.
        const QByteArray served = refused ? "old" : "newer";
        // The public path is read without a session token and returns the bytes as served, which
        // may disagree with the row if one is replaced without the other.
        r = m_rest->sendTo("GET", "/storage/v1/object/public/images/" + name);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.body, served);
        // Compares the stored row with the served bytes: after a refused commit both must still
        // describe the old object, size 3.
        QCOMPARE(scalar("SELECT size FROM storage.objects WHERE bucket_id = 'images' AND name = $1", {name}),
                 QString::number(served.size()));
    }
};

// Qt Test runs the slots in the order they are declared, with initTestCase first and
// cleanupTestCase last, so the fixtures exist for each of them.
QTEST_GUILESS_MAIN(TestBackendRest)
#include "tst_backend_rest.moc"
