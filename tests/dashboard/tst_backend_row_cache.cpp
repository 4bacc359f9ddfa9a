// The shared writer of backend rows over a real local database: what a key the row lacks does, rows
// queued around the request left as they are, list and map values in their local text form with the
// rest of the page written, a row SQLite refuses skipped without costing the others, and times with an
// offset stored as local text.

#include "data/backend_row_cache.h"
#include "inventory/inventory_test_support.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <ctime>

using namespace velkaro;
using inventory_test::LocalDb;
using inventory_test::run;

class TestBackendRowCache : public QObject {
    Q_OBJECT

    static CacheTarget target(const QString& table, QStringList columns,
                             CacheTarget::Missing missing = CacheTarget::Missing::WriteNull) {
        CacheTarget s;
        s.table = table;
        s.columns = std::move(columns);
        s.missing = missing;
        s.localTimes = true;
        return s;
    }

private slots:
    void initTestCase() {
        qputenv("TZ", "Asia/Bishkek");  // UTC+6, no daylight saving
        tzset();
    }

    void missingKey_data() {
        QTest::addColumn<CacheTarget::Missing>("missing");
        QTest::addColumn<QVariant>("notes");
        QTest::newRow("written as NULL") << CacheTarget::Missing::WriteNull << QVariant();
        QTest::newRow("kept locally") << CacheTarget::Missing::KeepLocal << QVariant(QStringLiteral("местная"));
    }
    void missingKey() {
        QFETCH(CacheTarget::Missing, missing);
        QFETCH(QVariant, notes);
        LocalDb local;
        local.exec("INSERT INTO sales (id, status, notes) VALUES ('s1', 'pending', 'местная')");
        const QJsonArray rows{QJsonObject{{"id", "s1"}, {"status", "completed"}},
                              QJsonObject{{"id", "s2"}, {"status", "completed"}}};
        const CachedRows r =
            run(cacheBackendRows(*local.get(), target("sales", {"id", "status", "notes"}, missing), rows));
        QCOMPARE(r.written, 2);
        QCOMPARE(local.value("SELECT status FROM sales WHERE id = 's1'").toString(), "completed");
        QCOMPARE(local.value("SELECT notes FROM sales WHERE id = 's1'"), notes);
        QVERIFY(local.value("SELECT notes FROM sales WHERE id = 's2'").isNull());
    }

    // A page that brings rows as the device has them rewrites none of them; a changed value, or a local
    // unit the backend row lacks, is still written or kept as before.
    void unchangedRowsAreNotRewritten() {
        LocalDb local;
        local.exec("CREATE TABLE rewrites (id TEXT)");
        local.exec("CREATE TRIGGER count_rewrites AFTER UPDATE ON products BEGIN "
                   "INSERT INTO rewrites VALUES (NEW.id); END");
        CacheTarget products = target("products", {"id", "name", "quantity", "unit"}, CacheTarget::Missing::KeepLocal);
        products.localTimes = false;
        const QJsonArray page{QJsonObject{{"id", "p1"}, {"name", "Айран"}, {"quantity", 5}, {"unit", QJsonValue()}},
                              QJsonObject{{"id", "p2"}, {"name", "Боорсок"}, {"quantity", 8}}};
        run(cacheBackendRows(*local.get(), products, page));
        local.exec("UPDATE products SET unit = 'л' WHERE id = 'p1'");
        local.exec("DELETE FROM rewrites");

        QCOMPARE(run(cacheBackendRows(*local.get(), products, page)).written, 2);
        QCOMPARE(local.value("SELECT count(*) FROM rewrites").toInt(), 0);

        QJsonArray changed = page;
        changed[1] = QJsonObject{{"id", "p2"}, {"name", "Боорсок"}, {"quantity", 7}};
        run(cacheBackendRows(*local.get(), products, changed));
        QCOMPARE(local.rows("SELECT id FROM rewrites").size(), 1);
        QCOMPARE(local.value("SELECT id FROM rewrites").toString(), "p2");
        QCOMPARE(local.value("SELECT quantity FROM products WHERE id = 'p2'").toInt(), 7);
        QCOMPARE(local.value("SELECT unit FROM products WHERE id = 'p1'").toString(), "л");
    }

    // A row queued before the backend was asked, or after, and pushed before its answer is written:
    // the answer predates the row's local change, which must stay. Without a mark only the rows still
    // queued at the write are kept, as a copy asked for without one does.
    void rowsQueuedAroundTheRequestKeepTheirLocalChange_data() {
        QTest::addColumn<bool>("marked");
        QTest::addColumn<QList<int>>("quantities");  // of s1..s4 after the copy
        QTest::newRow("marked before asking") << true << QList<int>{99, 2, 3, 99};
        QTest::newRow("no mark") << false << QList<int>{99, 99, 99, 99};
    }
    void rowsQueuedAroundTheRequestKeepTheirLocalChange() {
        QFETCH(bool, marked);
        QFETCH(QList<int>, quantities);
        LocalDb local;
        const auto queue = [&](const QString& id, const QVariant& syncedAt) {
            local.exec("INSERT OR REPLACE INTO sync_outbox (id, table_name, operation, payload, created_at, synced_at) "
                       "VALUES (?, 'products', 'update', ?, '2025-03-01T10:00:00.000', ?)",
                       {"products:" + id + ":update", QStringLiteral(R"({"id":"%1"})").arg(id), syncedAt});
        };
        for (int i = 1; i <= 4; ++i)
            local.exec("INSERT INTO products (id, quantity) VALUES (?, ?)", {QStringLiteral("s%1").arg(i), i});
        queue("s1", "2025-03-01T10:00:01.000");  // pushed before the backend was asked
        queue("s2", QVariant());                 // waiting when it was asked
        const QueueMark asked = marked ? run(markQueue(*local.get())) : QueueMark();
        // While the backend answers: s2 is pushed, s3 is queued and pushed too.
        local.exec("UPDATE sync_outbox SET synced_at = '2025-03-01T10:00:02.000' WHERE id = 'products:s2:update'");
        queue("s3", "2025-03-01T10:00:03.000");

        QJsonArray rows;
        for (int i = 1; i <= 4; ++i) rows.append(QJsonObject{{"id", QStringLiteral("s%1").arg(i)}, {"quantity", 99}});
        CacheTarget t = target("products", {"id", "quantity"});
        t.asked = asked;
        run(cacheBackendRows(*local.get(), t, rows));
        QList<int> after;
        for (const velkaro::Row& r : local.rows("SELECT quantity FROM products ORDER BY id"))
            after << r.value("quantity").toInt();
        QCOMPARE(after, quantities);
    }

    void listsAndMapsKeepTheTableGoing() {
        LocalDb local;
        const QJsonArray rows{
            QJsonObject{{"id", "t1"}, {"sender_photos", QJsonArray{"a.jpg", "b.jpg"}}},
            QJsonObject{{"id", "t2"}, {"sender_photos", QJsonArray{1, 2}}, {"receiver_photos", QJsonObject{{"k", "v"}}}},
            QJsonObject{{"id", "t3"}, {"sender_photos", "c.jpg"}},
        };
        const CachedRows r = run(cacheBackendRows(
            *local.get(), target("transfers", {"id", "sender_photos", "receiver_photos"}), rows));
        QCOMPARE(r.written, 3);
        QVERIFY(r.skipped.isEmpty());
        const Rows stored = local.rows("SELECT sender_photos, receiver_photos FROM transfers ORDER BY id");
        QCOMPARE(stored[0].value("sender_photos").toString(), "a.jpg,b.jpg");
        QCOMPARE(stored[1].value("sender_photos").toString(), "[1,2]");
        QCOMPARE(stored[1].value("receiver_photos").toString(), R"({"k":"v"})");
        QCOMPARE(stored[2].value("sender_photos").toString(), "c.jpg");
        // Roles' permissions have always been kept as JSON text.
        QCOMPARE(localCellValue("roles", "permissions", QJsonArray{"sales", "inventory"}).toString(),
                 R"(["sales","inventory"])");
    }

    void badRowsAreSkipped() {
        LocalDb local;
        // A row this database refuses, as a constraint would.
        local.exec("CREATE TRIGGER refuse BEFORE INSERT ON sales WHEN NEW.notes = 'плохая' "
                   "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        const QJsonArray rows{QJsonObject{{"id", "s1"}, {"notes", "первая"}},
                              QJsonObject{{"notes", "без id"}},
                              QJsonObject{{"id", "s3"}, {"notes", "плохая"}},
                              QJsonObject{{"id", "s4"}, {"notes", "последняя"}}};
        const CachedRows r = run(cacheBackendRows(*local.get(), target("sales", {"id", "notes"}), rows));
        QCOMPARE(r.written, 2);
        QCOMPARE(r.skipped.size(), 2);
        QVERIFY2(r.skipped.join(u'\n').contains("refused"), qPrintable(r.skipped.join(u'\n')));
        QCOMPARE(local.value("SELECT group_concat(id) FROM (SELECT id FROM sales ORDER BY id)").toString(), "s1,s4");
        // A table that cannot be written at all fails as a whole.
        local.exec("DROP TABLE arrivals");
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 run(cacheBackendRows(*local.get(), target("arrivals", {"id"}),
                                                      QJsonArray{QJsonObject{{"id", "a1"}}})));
    }

    void times_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("local");
        QTest::newRow("UTC") << "2026-03-05T04:00:00Z" << "2026-03-05T10:00:00.000000";
        QTest::newRow("offset, fraction") << "2026-03-05T20:30:00.123456+00:00" << "2026-03-06T02:30:00.123000";
        QTest::newRow("local offset") << "2026-03-05T10:00:00+06:00" << "2026-03-05T10:00:00.000000";
        QTest::newRow("short offset") << "2026-03-05 01:00:00-03" << "2026-03-05T10:00:00.000000";
        QTest::newRow("no offset, kept") << "2026-03-05T10:00:00.5" << "2026-03-05T10:00:00.5";
        QTest::newRow("a date, kept") << "2026-03-05" << "2026-03-05";
        QTest::newRow("not a time, kept") << "вчера" << "вчера";
    }
    void times() {
        QFETCH(QString, backend);
        QFETCH(QString, local);
        QCOMPARE(localTimeText(backend), local);
        LocalDb db;
        const QJsonArray rows{QJsonObject{{"id", "s1"}, {"created_at", backend}, {"notes", backend}}};
        run(cacheBackendRows(*db.get(), target("sales", {"id", "created_at", "notes"}), rows));
        QCOMPARE(db.value("SELECT created_at FROM sales").toString(), local);
        QCOMPARE(db.value("SELECT notes FROM sales").toString(), backend);  // only times are converted
    }
};

QTEST_MAIN(TestBackendRowCache)
#include "tst_backend_row_cache.moc"
