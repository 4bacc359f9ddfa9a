// The table client against velkaro-backend and the real PostgreSQL behind it: every query shape gives
// the rows the same SQL gives, embeds, upserts, awkward values and the company boundary.

#include "await_task.h"
#include "support/backend_env.h"
#include "support/backend_session.h"
#include "data/backend/supabase.h"
#include "src/pg.h"

#include <QJsonArray>
#include <QSet>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUuid>

#include <functional>
#include <memory>

using namespace velkaro;
using velkaro::backend::PgConnection;
using velkaro::backend::SqlParams;
using QueryFactory = std::function<PostgrestQuery(SupabaseClient&)>;
// Each test sends a query through the table client and checks the outcome against SQL run on a
// direct database connection, so the two paths confirm each other. Set-up seeds two companies and
// their products over the direct connection, then gives the client a session for company A alone.
// The slots share that connection, that client and those products, and run in declaration order,
// so a slot that changes a shared setting or adds products puts things back. Ids end in a suffix
// made once per run, which keeps runs on the same database apart.
Q_DECLARE_METATYPE(QueryFactory)

namespace {
// A value made of everything that could end a filter, a list element or a parameter early.
const QString kAwkward = QStringLiteral("a+b&c=d,e)(f\"g'h\\i %25 Склад");
}  // namespace

class TestPostgrestBackend : public QObject {
    Q_OBJECT

    test::BackendEnv m_env;
    // Direct SQL connection used to seed and to check. The company boundary does not bind it: it
    // writes and reads rows of both companies.
    std::unique_ptr<PgConnection> m_db;
    // Holds company A's session from set-up on; later slots rely on that session staying set.
    std::unique_ptr<SupabaseClient> m_client;
    QString m_run;

    // Puts the run suffix last, so ids still sort by their name part: p0 to p5 come back in
    // seeding order under ORDER BY id.
    QString id(const QString& name) const { return name + QLatin1Char('-') + m_run; }
    QString companyA() const { return id(QStringLiteral("cA")); }
    QString companyB() const { return id(QStringLiteral("cB")); }

    // A failed statement marks the running test as failed, but the macro returns from this helper
    // only, so the caller goes on to its next line. During set-up such a failure stops Qt Test
    // from running the other slots.
    void sql(const QByteArray& text, const SqlParams& params = {}) {
        auto r = m_db->exec(text, params);
        QVERIFY2(r.ok(), qPrintable(r.message()));
    }
    // Reads only the first column, in the order the database returns it, so the SELECT must put
    // the value to compare first.
    QStringList sqlIds(const QByteArray& select, const SqlParams& params) {
        auto r = m_db->exec(select, params);
        if (!r.ok()) qWarning() << r.message();
        QStringList ids;
        for (int i = 0; i < r.rows(); ++i) ids << r.text(i, 0);
        return ids;
    }
    // Keeps the order of the rows, so comparing two lists also checks sorting. A value that is not
    // an array gives an empty list, and a row without an id gives an empty string.
    static QStringList ids(const QJsonValue& rows) {
        QStringList out;
        for (const QJsonValue& row : rows.toArray())
            out << row.toObject().value(QLatin1String("id")).toString();
        return out;
    }
    // Every value passed here becomes non-null text. A statement that needs NULL builds its
    // parameters by hand, as the product loop in set-up does with std::nullopt.
    static SqlParams params(std::initializer_list<QString> values) {
        SqlParams p;
        for (const QString& v : values) p << v.toUtf8();
        return p;
    }

private slots:
    void initTestCase() {
        VELKARO_REQUIRE_BACKEND();
        m_env = test::BackendEnv::fromEnvironment();
        // Id128 prints 32 hex digits without dashes or braces; the first 12 are enough to tell
        // runs apart and keep ids short.
        m_run = QUuid::createUuid().toString(QUuid::Id128).left(12);
        m_db = std::make_unique<PgConnection>(m_env.pgUri);
        QString error;
        QVERIFY2(m_db->connect(&error), qPrintable(error));
        sql("INSERT INTO companies (id, title, name) VALUES ($1, 'A', 'A'), ($2, 'B', 'B')",
            params({companyA(), companyB()}));
        // Products of company A with prices, names and nulls to filter on; one of company B.
        const QStringList names{QStringLiteral("Молоко 1л"),    QStringLiteral("молоко 2л"),
                                QStringLiteral("Хлеб"),         kAwkward,
                                QStringLiteral("Сыр, твёрдый"), QStringLiteral("Вода")};
        // Row i gets price 10*(i+1), quantity i%3 and a barcode only when i is even. So p0 to p5
        // cost 10 to 60, have quantities 0,1,2,0,1,2, and p1, p3 and p5 have a NULL barcode. The
        // expected rows of the query shapes below follow from these numbers.
        for (int i = 0; i < names.size(); ++i) {
            sql("INSERT INTO products (id, company_id, warehouse_id, name, selling_price, barcode, quantity) "
                "VALUES ($1, $2, $3, $4, $5, $6, $7)",
                {id(QStringLiteral("p%1").arg(i)).toUtf8(), companyA().toUtf8(),
                 id(QStringLiteral("w1")).toUtf8(), names[i].toUtf8(), QByteArray::number(10 * (i + 1)),
                 i % 2 ? std::nullopt : std::optional<QByteArray>(QByteArray::number(4000 + i)),
                 QByteArray::number(i % 3)});
        }
        // This row must never turn up in an answer to company A's client; companyBoundary aims its
        // read, update and delete at it.
        sql("INSERT INTO products (id, company_id, name, selling_price) VALUES ($1, $2, 'B-only', 5)",
            params({id(QStringLiteral("pB")), companyB()}));

        m_client = std::make_unique<SupabaseClient>(QUrl(m_env.url), QString::fromUtf8(m_env.key));
        m_client->setSessionToken(
            QString::fromUtf8(velkaro::test::sessionToken(m_env, companyA(), id(QStringLiteral("e1")))));
    }

    // Each row pairs a client query with SQL meant to return the same ids in the same order. Every
    // pair needs an ordering without ties, or the two lists could differ by chance.
    void queryShapesMatchSql_data() {
        QTest::addColumn<QueryFactory>("build");
        QTest::addColumn<QByteArray>("sql");  // $1 is company A
        // No company filter is sent here: the session has to supply it, while the SQL must spell
        // out company_id=$1. A leak from company B would therefore show up as an extra id.
        const auto base = [](SupabaseClient& c) { return c.from("products").select("id"); };

        QTest::newRow("eq and order")
            << QueryFactory([=](SupabaseClient& c) { return base(c).eq("quantity", 1).order("id"); })
            << QByteArray("SELECT id FROM products WHERE company_id=$1 AND quantity=1 ORDER BY id");
        // Leaves p1, p2 and p4 with prices 20, 30 and 50, returned as p4, p2, p1. The limit 50.5
        // checks that a fraction survives being written into the URL.
        QTest::newRow("neq, gt, lte, desc")
            << QueryFactory([=](SupabaseClient& c) {
                   return base(c)
                       .neq("quantity", 0)
                       .gt("selling_price", 15)
                       .lte("selling_price", 50.5)
                       .order("selling_price", false);
               })
            << QByteArray(
                   "SELECT id FROM products WHERE company_id=$1 AND quantity<>0 AND selling_price>15 "
                   "AND selling_price<=50.5 ORDER BY selling_price DESC");
        // range takes two inclusive positions, while SQL takes a start and a count: range(1, 2) is
        // OFFSET 1 LIMIT 2. Of p1 to p4 it keeps p2 and p3.
        QTest::newRow("gte, lt, range")
            << QueryFactory([=](SupabaseClient& c) {
                   return base(c).gte("selling_price", 20).lt("selling_price", 60).order("id").range(1, 2);
               })
            << QByteArray(
                   "SELECT id FROM products WHERE company_id=$1 AND selling_price>=20 AND selling_price<60 "
                   "ORDER BY id OFFSET 1 LIMIT 2");
        QTest::newRow("like and ilike")
            << QueryFactory([=](SupabaseClient& c) {
                   return base(c).ilike("name", "%молоко%").like("name", "%л").order("id");
               })
            << QByteArray(
                   "SELECT id FROM products WHERE company_id=$1 AND name ILIKE '%молоко%' AND name LIKE '%л' "
                   "ORDER BY id");
        // The awkward name matches p3 and the cheese with a comma matches p4; the third element
        // matches nothing and must not disturb the others. In the SQL literal the single quote is
        // doubled.
        QTest::newRow("in with awkward elements")
            << QueryFactory([=](SupabaseClient& c) {
                   return base(c)
                       .in("name", {kAwkward, QStringLiteral("Сыр, твёрдый"), QStringLiteral("нет")})
                       .order("id");
               })
            << QByteArray(
                   "SELECT id FROM products WHERE company_id=$1 AND name IN ('Сыр, твёрдый', "
                   "'a+b&c=d,e)(f\"g''h\\i %25 Склад') ORDER BY id");
        // p1, p3 and p5 have no barcode, and p5 drops out because its quantity is 2. An invalid
        // QVariant stands for NULL in the client's filter.
        QTest::newRow("is null and not in")
            << QueryFactory([=](SupabaseClient& c) {
                   return base(c)
                       .is("barcode", QVariant())
                       .notFilter("quantity", "in", QVariantList{2})
                       .order("id");
               })
            << QByteArray(
                   "SELECT id FROM products WHERE company_id=$1 AND barcode IS NULL AND quantity NOT IN (2) "
                   "ORDER BY id");
        // p3 satisfies both the name and the barcode condition yet comes back once, beside p1 and
        // p5. An unquoted comma or bracket in the name would split the condition list in the wrong
        // place.
        QTest::newRow("or with awkward value")
            << QueryFactory([=](SupabaseClient& c) {
                   return base(c)
                       .orWhere({{"name", "eq", kAwkward},
                                 {"selling_price", "gte", 60},
                                 {"barcode", "is", QVariant()}})
                       .order("id");
               })
            << QByteArray(
                   "SELECT id FROM products WHERE company_id=$1 AND (name='a+b&c=d,e)(f\"g''h\\i %25 Склад' "
                   "OR selling_price>=60 OR barcode IS NULL) ORDER BY id");
        // The NULL barcodes of p1, p3 and p5 tie, so the second order on id is what fixes their
        // sequence; p4, p2 and p0 follow by falling barcode.
        QTest::newRow("nulls first") << QueryFactory([=](SupabaseClient& c) {
            return base(c).order("barcode", false, true).order("id");
        }) << QByteArray("SELECT id FROM products WHERE company_id=$1 ORDER BY barcode DESC NULLS FIRST, id");
    }
    void queryShapesMatchSql() {
        QFETCH(QueryFactory, build);
        QFETCH(QByteArray, sql);
        const QJsonValue rows = testing::await(build(*m_client).execute());
        const QStringList expected = sqlIds(sql, params({companyA()}));
        // Two empty lists would compare equal and prove nothing, so a shape that selects no rows
        // counts as a failure.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(ids(rows), expected);
    }

    // Sends the value by both routes, in a JSON body and in a URL filter, and reads the stored
    // text by direct SQL, so matching mistakes in the client's encoding and decoding cannot cancel
    // out.
    void awkwardValueRoundTrips() {
        const QString rowId = id(QStringLiteral("awk"));
        testing::await(m_client->from("clients")
                           .insert(QJsonObject{{"id", rowId}, {"company_id", companyA()}, {"name", kAwkward}})
                           .execute());
        // single() fails unless exactly one row matches, so this also shows that the filter
        // compares the whole value and not a part cut off at one of its separators.
        const QJsonValue row = testing::await(
            m_client->from("clients").select("id,name").eq("name", kAwkward).single().execute());
        QCOMPARE(row.toObject().value("id").toString(), rowId);
        QCOMPARE(row.toObject().value("name").toString(), kAwkward);
        QCOMPARE(sqlIds("SELECT name FROM clients WHERE id=$1", params({rowId})), QStringList{kAwkward});
        testing::await(
            m_client->from("clients").update({{"notes", kAwkward}}).eq("name", kAwkward).execute());
        QCOMPARE(sqlIds("SELECT notes FROM clients WHERE id=$1", params({rowId})), QStringList{kAwkward});
    }

    // Follows the relation both ways: a sale with its list of items, then items that each carry
    // their sale.
    void embeddedSelect() {
        const QString sale = id(QStringLiteral("s1"));
        testing::await(
            m_client->from("sales")
                .insert(QJsonObject{{"id", sale}, {"company_id", companyA()}, {"total_amount", 30}})
                .execute());
        testing::await(
            m_client->from("sale_items")
                .insert(QJsonArray{QJsonObject{{"id", sale + "-i1"}, {"sale_id", sale}, {"quantity", 1}},
                                   QJsonObject{{"id", sale + "-i2"}, {"sale_id", sale}, {"quantity", 2}}})
                .execute());
        // The last argument of order names the embed by its alias, so the sorting applies inside
        // items and not to the sales rows. Quantities 2 and 1 in falling order put -i2 before -i1.
        const QJsonObject withItems = testing::await(m_client->from("sales")
                                                         .select("id, items:sale_items(id, quantity)")
                                                         .eq("id", sale)
                                                         .order("quantity", false, std::nullopt, "items")
                                                         .single()
                                                         .execute())
                                          .toObject();
        QCOMPARE(ids(withItems.value("items")), (QStringList{sale + "-i2", sale + "-i1"}));
        const QJsonArray lines = testing::await(m_client->from("sale_items")
                                                    .select("id,sales(id,total_amount)")
                                                    .eq("sale_id", sale)
                                                    .order("id")
                                                    .fetchAll());
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].toObject().value("sales").toObject().value("total_amount").toDouble(), 30.0);
    }

    // The first call inserts the row; the second meets the same id and updates it. Asking for the
    // rows back shows the merged state in the answer as well as in the table.
    void upsertOnAConflictColumn() {
        const QString rowId = id(QStringLiteral("up"));
        const auto upsert = [&](const QString& name) {
            return testing::await(
                m_client->from("clients")
                    .upsert(QJsonObject{{"id", rowId}, {"company_id", companyA()}, {"name", name}},
                            {.onConflict = "id"})
                    .select("id,name")
                    .execute());
        };
        upsert(QStringLiteral("first"));
        const QJsonValue second = upsert(QStringLiteral("second"));
        QCOMPARE(second.toArray().first().toObject().value("name").toString(), QStringLiteral("second"));
        QCOMPARE(sqlIds("SELECT name FROM clients WHERE id=$1", params({rowId})), QStringList{"second"});
        // A bulk upsert merges too, and a key missing from one row does not fail the batch.
        testing::await(
            m_client->from("clients")
                .upsert(QJsonArray{QJsonObject{{"id", rowId}, {"company_id", companyA()}, {"name", "third"}},
                                   QJsonObject{{"id", rowId + "-2"}, {"company_id", companyA()}}})
                .execute());
        // coalesce makes a NULL name visible as "-", distinct from an empty text. The plain id
        // sorts before the same id with "-2" added, which fixes the expected order.
        QCOMPARE(sqlIds("SELECT coalesce(name, '-') FROM clients WHERE id IN ($1, $2) ORDER BY id",
                        params({rowId, rowId + "-2"})),
                 (QStringList{"third", "-"}));
    }

    void fetchAllPagesOverTheServer() {
        // Six products at two per page force several requests. The client is shared, so the
        // default size is put back before the comparison, where a failure would leave the slot.
        m_client->setPageSize(2);
        const QJsonArray rows =
            testing::await(m_client->from("products").select("id").order("id").fetchAll());
        m_client->setPageSize(SupabaseClient::kDefaultPageSize);
        QCOMPARE(ids(rows),
                 sqlIds("SELECT id FROM products WHERE company_id=$1 ORDER BY id", params({companyA()})));
    }

    // Paging by offset would repeat a row once something is inserted ahead of the position;
    // continuing after the last id read does not depend on how many rows lie before it.
    void keyPagingReturnsEveryRowOnceWhileRowsArrive() {
        const QStringList before =
            sqlIds("SELECT id FROM products WHERE company_id=$1 ORDER BY id", params({companyA()}));
        KeyPager pages(m_client->from("products").select("id"), QStringLiteral("id"), 2);
        QStringList seen;
        int page = 0;
        while (const std::optional<QJsonArray> rows = testing::await(pages.next())) {
            // An empty optional ends the loop, not an empty array. Each full page takes two rows
            // while one new row lands ahead, so the rows left shrink; the bound of 50 turns an
            // endless loop into a failure.
            seen << ids(*rows);
            // Between pages a row arrives before the ones read so far and one after them: the first
            // must not push a row read already into the next page, the second is read once.
            for (const char* prefix : {"0", "zz"})
                sql("INSERT INTO products (id, company_id, name, selling_price) VALUES ($1, $2, 'Новый', 1)",
                    params({QStringLiteral("%1-%2-%3").arg(QLatin1String(prefix), m_run).arg(page), companyA()}));
            ++page;
            QVERIFY(page < 50);
        }
        // Returns the shared products to the seeded set, none of which has this name.
        sql("DELETE FROM products WHERE company_id = $1 AND name = 'Новый'", params({companyA()}));
        QCOMPARE(QSet<QString>(seen.begin(), seen.end()).size(), seen.size());  // none twice
        // Only rows present at the start are required. The new rows with prefix 0 land behind the
        // reading position and may rightly be missed.
        for (const QString& id : before) QVERIFY2(seen.contains(id), qPrintable(id));
        // With six rows at least three pages are needed; one large page would pass the other
        // checks without testing any paging.
        QVERIFY(page >= before.size() / 2);
    }

    // No row is an answer for maybeSingle() and an error for single(). QFAIL is reached only when
    // the call returned without throwing.
    void singleAndMaybeSingle() {
        const QJsonValue none =
            testing::await(m_client->from("products").select().eq("id", "missing").maybeSingle().execute());
        QVERIFY(none.isNull());
        try {
            testing::await(m_client->from("products").select().eq("id", "missing").single().execute());
            QFAIL("no error");
        } catch (const BackendError& e) {
            QCOMPARE(e.status(), 406);
            QCOMPARE(e.code(), QStringLiteral("PGRST116"));
        }
        try {
            testing::await(m_client->rpc("no_such_function").execute());
            QFAIL("no error");
        } catch (const BackendError& e) {
            QCOMPARE(e.status(), 404);
        }
    }

    void companyBoundary() {
        const QString foreign = id(QStringLiteral("pB"));
        // Invisible to read, update and delete; refused on insert.
        QVERIFY(testing::await(m_client->from("products").select().eq("id", foreign).execute())
                    .toArray()
                    .isEmpty());
        // A hidden row is simply not matched, so the update and the delete report no error. Only
        // the direct read afterwards can tell that the row still exists with its old name.
        testing::await(m_client->from("products").update({{"name", "taken"}}).eq("id", foreign).execute());
        testing::await(m_client->from("products").remove().eq("id", foreign).execute());
        QCOMPARE(sqlIds("SELECT name FROM products WHERE id=$1", params({foreign})), QStringList{"B-only"});
        try {
            testing::await(
                m_client->from("products")
                    .insert(QJsonObject{{"id", id("pB2")}, {"company_id", companyB()}, {"name", "x"}})
                    .execute());
            QFAIL("insert into another company was accepted");
        } catch (const BackendError& e) {
            QCOMPARE(e.status(), 403);
            QCOMPARE(e.code(), QStringLiteral("42501"));
        }
        // Has to be read over the direct connection: company A's client would not see the row even
        // if the insert had gone through.
        QVERIFY(sqlIds("SELECT id FROM products WHERE id=$1", params({id("pB2")})).isEmpty());
        // Without a session only the public key is sent, which reaches no table.
        SupabaseClient anonymous(QUrl(m_env.url), QString::fromUtf8(m_env.key));
        // Uses a client of its own, because clearing the session on the shared one would affect
        // whatever runs after it.
        QVERIFY_THROWS_EXCEPTION(BackendError, testing::await(anonymous.from("products").select().execute()));
    }
};

// Starts a core application without a GUI; the client's network traffic needs its event loop.
QTEST_GUILESS_MAIN(TestPostgrestBackend)
#include "tst_postgrest_backend.moc"
