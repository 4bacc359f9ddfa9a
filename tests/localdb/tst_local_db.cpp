// The local database on a real SQLite file in a temporary folder.

#include "data/local_schema.h"
#include "data/power_sync_db.h"
#include "data/product_rows.h"
#include "data/sale_day_totals.h"
#include "models/product.h"
#include "run_task.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <sqlite3.h>

using namespace velkaro;

namespace {

// Taking the task by rvalue makes callers give it up: a call's result binds directly, a task kept
// in a variable needs std::move. Exceptions pass through to the test.
template <class T>
T run(QCoro::Task<T>&& task) {
    return runTask(std::move(task));
}

// Runs a task and returns the message of the exception it raises (empty when it raises none).
template <class E, class T>
QString errorOf(QCoro::Task<T>&& task) {
    // Only an E is caught. An exception of another type leaves this helper and fails the test, so
    // a check through errorOf proves the kind of error as well as its presence. The task's own
    // result is dropped.
    try {
        runTask(std::move(task));
    } catch (const E& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// Works on the file through SQLite's own C interface, with no PowerSyncDb involved, so a test can
// prepare a file that PowerSyncDb did not write. sqlite3_exec accepts several statements in one
// string. The checks in here return from this helper alone; the calling test carries on to its
// next line.
void rawExec(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    // The text belongs to SQLite, so it is copied before sqlite3_free releases it. On success the
    // pointer stays null, and freeing null does nothing.
    const QString message = QString::fromUtf8(error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    // Checked last because QVERIFY2 returns when it fails, and the connection must be closed by
    // then.
    QVERIFY2(rc == SQLITE_OK, qPrintable(message));
}

// Records every delivery of a watch.
struct Deliveries {
    // One entry per delivery, each holding the full result set: size() counts deliveries, and
    // last() is the newest state.
    QList<Rows> results;
    QStringList errors;
    vx::Subscription subscription;
    // Both callbacks keep a pointer to this object, so it must stay at the same address while the
    // subscription is open. The tests hold it as a local and do not copy it.
    void attach(PowerSyncDb& db, const QString& sql, const QVariantList& params = {}) {
        subscription = db.watch(
            sql, params, [this](const Rows& rows) { results.append(rows); },
            [this](const QString& e) { errors.append(e); });
    }
};

}  // namespace

// Qt Test runs init() before and cleanup() after each test function, and again for each row that a
// matching _data function adds. Tests therefore start from a newly created file and may reuse ids
// such as 'c1' or 'p1'.
class TestLocalDb : public QObject {
    Q_OBJECT

private:
    // One folder serves the whole run and goes away with the test object; the database file in it
    // is replaced for each test.
    QTemporaryDir m_dir;
    // Null between a reset() and the next open. db() dereferences it unchecked, so tests that
    // reopen the file must assign it before they call db() again.
    std::unique_ptr<PowerSyncDb> m_db;
    QString path() const { return m_dir.filePath(QStringLiteral("velkaro.db")); }
    PowerSyncDb& db() { return *m_db; }

private slots:
    // Sends QStandardPaths locations to test folders, away from the user's real application data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        QVERIFY(m_dir.isValid());
        // Removing a file that does not exist merely returns false, which is fine on the first
        // run.
        QFile::remove(path());
        m_db = run(PowerSyncDb::open(path()));
    }

    void cleanup() {
        // The handle goes first, so the file is closed before it is deleted. In WAL mode SQLite
        // keeps -wal and -shm files beside the database, and these must not be left for the next
        // test's file of the same name.
        m_db.reset();
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(path() + suffix);
    }

    void declaredTablesHaveTheirColumnsAndAffinities() {
        // The sale sums, kept by triggers, are left out.
        const Rows tables = run(db().getAll(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
            "'sqlite_%' AND name NOT IN ('sale_day_totals', 'sale_month_totals', 'sale_line_totals', "
            "'sale_name_totals', 'sale_product_totals', 'sale_client_totals', 'sale_summary_folded') "
            "ORDER BY name"));
        // Both counts are fixed on purpose: a table added to the declaration, or created without
        // being declared, shows up here and has to be entered knowingly.
        QCOMPARE(tables.size(), 28);
        QCOMPARE(declaredTables().size(), 28);
        for (const DeclaredTable& t : declaredTables()) {
            const Rows columns =
                run(db().getAll("SELECT name, type, pk FROM pragma_table_info(?)", {t.name}));
            // The extra column is id: it is not listed in t.columns, yet it comes first in the
            // table. Declared column i is therefore found at position i + 1.
            QCOMPARE(columns.size(), t.columns.size() + 1);
            QCOMPARE(columns[0]["name"].toString(), QStringLiteral("id"));
            QCOMPARE(columns[0]["type"].toString(), QStringLiteral("TEXT"));
            QCOMPARE(columns[0]["pk"].toLongLong(), 1);
            for (qsizetype i = 0; i < t.columns.size(); ++i) {
                QCOMPARE(columns[i + 1]["name"].toString(), t.columns[i].name);
                QCOMPARE(columns[i + 1]["type"].toString(), t.columns[i].type);
            }
        }
        const Row mode = run(db().get("PRAGMA journal_mode"));
        QCOMPARE(mode["journal_mode"].toString(), QStringLiteral("wal"));
        QCOMPARE(run(db().get("PRAGMA synchronous"))["synchronous"].toLongLong(), 2);  // FULL: postings outlast a power cut
    }

    // Three inserts share one id. REPLACE drops the first row and writes its own, IGNORE gives way
    // to the row already there, so one row with the second name remains.
    void primaryKeyReplacesAndIgnores() {
        run(db().execute("INSERT INTO clients (id, name) VALUES ('c1', 'Азамат')"));
        run(db().execute("INSERT OR REPLACE INTO clients (id, name) VALUES ('c1', 'Айбек')"));
        run(db().execute("INSERT OR IGNORE INTO clients (id, name) VALUES ('c1', 'Бакыт')"));
        const Rows rows = run(db().getAll("SELECT name FROM clients"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0]["name"].toString(), QStringLiteral("Айбек"));
    }

    void openPowerSyncReopensTheFileKeepingRowsAndQueue() {
        // init() has already opened this path, so that handle is closed before openPowerSync takes
        // over the file.
        m_db.reset();
        m_db = run(openPowerSync(path()));
        run(db().execute("INSERT INTO warehouse_groups (id, name) VALUES ('g1', 'Центр')"));
        run(db().execute("INSERT INTO sync_outbox (id, table_name, operation, payload, created_at) "
                         "VALUES ('o1', 'sales', 'insert', '{}', '2025-03-01T14:05:09')"));

        // Closing and opening again forces the following reads to come from what reached the file.
        m_db.reset();
        m_db = run(openPowerSync(path()));
        QCOMPARE(run(db().get("SELECT name FROM warehouse_groups WHERE id = ?", {"g1"}))["name"],
                 QVariant(QStringLiteral("Центр")));
        const Row queued = run(db().get("SELECT seq, attempts, synced_at FROM sync_outbox"));
        // The insert above gave neither seq nor attempts, so these values come from the table: the
        // first row is numbered 1 and starts with 0 attempts.
        QCOMPARE(queued["seq"], QVariant(qint64(1)));
        QCOMPARE(queued["attempts"], QVariant(qint64(0)));
        // SQL NULL is read back as an invalid QVariant, which is how an entry not yet synced
        // appears.
        QVERIFY(!queued["synced_at"].isValid());

        // notnull is a keyword in SQLite, hence the quotes around the column name.
        const Rows outboxColumns =
            run(db().getAll("SELECT name, type, \"notnull\" FROM pragma_table_info('sync_outbox')"));
        QStringList described;
        // Builds one text per column, its name and type, with "!" added when the column is NOT
        // NULL: id becomes "id TEXT!", last_error becomes "last_error TEXT". One list comparison
        // then covers names, types, constraints and order.
        for (const Row& c : outboxColumns)
            described << c["name"].toString() + u' ' + c["type"].toString() +
                             (c["notnull"].toInt() ? "!" : "");
        QCOMPARE(described, QStringList({"seq INTEGER", "id TEXT!", "table_name TEXT!", "operation TEXT!",
                                         "payload TEXT!", "created_at TEXT!", "attempts INTEGER!",
                                         "last_error TEXT", "synced_at TEXT", "company_id TEXT",
                                         "rejected_at TEXT", "document_id TEXT"}));
        QVERIFY(run(db().getOptional(
            "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = 'idx_sync_outbox_pending'")));
    }

    void journalIndexWrittenOtherwiseIsMadeAgain() {
        // The journal's page reads its odd sales from this index only while its condition is the
        // journal's own: one another build wrote differently is made again at open.
        const auto indexSql = [this] {
            // sqlite_master keeps the text of the CREATE INDEX statement, so comparing this column
            // compares the condition as it was written, not just the index name.
            return run(db().get("SELECT sql FROM sqlite_master WHERE name = ?",
                                {QString::fromLatin1(kSaleJournalOddIndex)}))["sql"]
                .toString();
        };
        // The reference text is taken after a second open of an untouched file, so it is what an
        // ordinary reopen leaves in place.
        m_db.reset();
        m_db = run(PowerSyncDb::open(path()));
        const QString current = indexSql();
        QVERIFY(current.endsWith(QStringLiteral("WHERE ") + saleJournalOddClause({})));
        m_db.reset();
        // The replacement has the same name but another condition. A check by name alone would
        // find the index present and keep it, so open has to look at the definition.
        rawExec(
            path(),
            "DROP INDEX idx_sales_journal_odd; "
            "CREATE INDEX idx_sales_journal_odd ON sales(company_id, created_at) WHERE status IS NULL;");
        m_db = run(PowerSyncDb::open(path()));
        QCOMPARE(indexSql(), current);
    }

    void olderFileGainsMissingColumnsAndKeepsItsData() {
        m_db.reset();
        // The file that init() made already has a products table, and the CREATE TABLE below needs
        // a file without one.
        QFile::remove(path());
        // This table lacks columns such as b2c_price and has an extra one, legacy_note. Opening
        // must add the first kind and leave the second, with its data, alone.
        rawExec(path(),
                "CREATE TABLE products (id TEXT PRIMARY KEY, name TEXT, quantity INTEGER, legacy_note TEXT);"
                "INSERT INTO products VALUES ('p1', 'Чай', 5, 'старое');");
        m_db = run(PowerSyncDb::open(path()));
        const Row row = run(db().get("SELECT * FROM products WHERE id = 'p1'"));
        QCOMPARE(row["name"].toString(), QStringLiteral("Чай"));
        QCOMPARE(row["legacy_note"].toString(), QStringLiteral("старое"));
        // Two separate facts: the row has the column at all, and its value is NULL for a record
        // written before the column existed.
        QVERIFY(row.contains("b2c_price"));
        QVERIFY(!row["b2c_price"].isValid());
        // Writes to columns the old table did not have, which shows they were really added to the
        // file and not merely filled in on reading.
        run(db().execute("UPDATE products SET warehouse_id = ?, selling_price = ? WHERE id = 'p1'",
                         {"w1", 120.5}));
        QCOMPARE(run(db().get("SELECT selling_price FROM products"))["selling_price"], QVariant(120.5));
    }

    void undeclaredColumnFailsAndHandleStaysUsable_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("message");
        // A row pairs a failing statement with the exact message expected for it. The undeclared
        // columns must be refused rather than added on the fly.
        QTest::newRow("products.critical_min") << "INSERT INTO products (id, critical_min) VALUES ('p1', 3)"
                                               << "table products has no column named critical_min";
        QTest::newRow("categories.updated_at")
            << "INSERT INTO categories (id, updated_at) VALUES ('c1', '2025-01-01')"
            << "table categories has no column named updated_at";
        QTest::newRow("unknown table") << "SELECT * FROM nowhere"
                                       << "no such table: nowhere";
    }
    void undeclaredColumnFailsAndHandleStaysUsable() {
        QFETCH(QString, sql);
        QFETCH(QString, message);
        // The whole text is compared, so SQLite's message has to come through without a prefix or
        // suffix.
        QCOMPARE(errorOf<DatabaseError>(db().execute(sql)), message);
        // The failed statement left nothing behind and did not block the handle: this insert
        // succeeds and its row is the only one in categories.
        run(db().execute("INSERT INTO categories (id, name) VALUES ('c2', 'Напитки')"));
        QCOMPARE(run(db().getAll("SELECT id FROM categories")).size(), 1);
    }

    void parametersKeepTheirStorageClass_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("storedAs");
        QTest::addColumn<QVariant>("readBack");
        QTest::newRow("text") << QVariant(QStringLiteral("Сок")) << "text" << QVariant(QStringLiteral("Сок"));
        // A null QString inside a QVariant is still a text value. It is stored as text, unlike the
        // invalid QVariant further down, which becomes NULL.
        QTest::newRow("empty text") << QVariant(QString()) << "text" << QVariant(QString(""));
        // Integers come back as qint64 whatever width went in, so the expected value differs in
        // type from the one bound.
        QTest::newRow("int") << QVariant(42) << "integer" << QVariant(qint64(42));
        QTest::newRow("int64") << QVariant(qint64(1) << 40) << "integer" << QVariant(qint64(1) << 40);
        QTest::newRow("real") << QVariant(2.5) << "real" << QVariant(2.5);
        // A bound value without a column has no affinity applied, so 3.0 stays real here instead
        // of turning into the integer 3.
        QTest::newRow("whole real") << QVariant(3.0) << "real" << QVariant(3.0);
        // SQLite has no boolean storage class. Flags are stored as 1 and 0 and come back as
        // integers, so the original type is lost.
        QTest::newRow("true") << QVariant(true) << "integer" << QVariant(qint64(1));
        QTest::newRow("false") << QVariant(false) << "integer" << QVariant(qint64(0));
        // The length is given because the data starts with a zero byte, at which a plain C string
        // would end.
        QTest::newRow("bytes") << QVariant(QByteArray("\x00\x01\xff", 3)) << "blob"
                               << QVariant(QByteArray("\x00\x01\xff", 3));
        QTest::newRow("null") << QVariant() << "null" << QVariant();
        QTest::newRow("nullptr") << QVariant::fromValue(nullptr) << "null" << QVariant();
    }
    void parametersKeepTheirStorageClass() {
        QFETCH(QVariant, value);
        QFETCH(QString, storedAs);
        QFETCH(QVariant, readBack);
        // The value is bound twice: typeof shows the class SQLite received, the second column
        // shows what the reader makes of it.
        const Row row = run(db().get("SELECT typeof(?) AS t, ? AS v", {value, value}));
        QCOMPARE(row["t"].toString(), storedAs);
        // Types are compared on their own because QVariant equality converts between number types:
        // a qint64 3 equals a double 3.0, and a wrong class would slip through the next line.
        QCOMPARE(row["v"].typeId(), readBack.typeId());
        QCOMPARE(row["v"], readBack);
    }

    void unsupportedParametersAreRefusedBeforeRunning_data() {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("list of texts") << QVariant(QStringList{"a", "b"});
        QTest::newRow("map") << QVariant(QVariantMap{{"a", 1}});
        // QVariant could turn a date-time or a uuid into text by itself. They are refused all the
        // same, so the caller has to choose the written form.
        QTest::newRow("date-time") << QVariant(QDateTime::currentDateTime());
        QTest::newRow("uuid") << QVariant(QUuid::createUuid());
    }
    // The same bad value goes through execute, getAll and a statement inside a transaction, and
    // each way must raise DatabaseArgumentError.
    void unsupportedParametersAreRefusedBeforeRunning() {
        QFETCH(QVariant, value);
        const QString sql = "INSERT INTO clients (id, name) VALUES ('c1', ?)";
        QVERIFY(!errorOf<DatabaseArgumentError>(db().execute(sql, {value})).isEmpty());
        QVERIFY(!errorOf<DatabaseArgumentError>(db().getAll("SELECT ?", {value})).isEmpty());
        // The callback refers to sql and value by reference, so both must live until errorOf below
        // has finished the task.
        auto tx = db().writeTransaction([&](Transaction& t) { t.execute(sql, {value}); });
        QVERIFY(!errorOf<DatabaseArgumentError>(std::move(tx)).isEmpty());
        QCOMPARE(run(db().getAll("SELECT * FROM clients")).size(), 0);
    }

    void parameterCountMustMatch() {
        // Two placeholders with one value, then none with one value. SQLite itself would treat an
        // unbound placeholder as NULL, so without the check a forgotten value would pass
        // unnoticed.
        QVERIFY(!errorOf<DatabaseArgumentError>(db().execute("SELECT ?, ?", {1})).isEmpty());
        QVERIFY(!errorOf<DatabaseArgumentError>(db().execute("SELECT 1", {1})).isEmpty());
    }

    void onlyOneStatementPerCall() {
        const QString error = errorOf<DatabaseError>(
            db().execute("INSERT INTO clients (id) VALUES ('a'); DELETE FROM clients"));
        // The message is what proves the refusal. The empty table alone would not, since running
        // both statements would also leave it empty.
        QVERIFY(!error.isEmpty());
        QCOMPARE(run(db().getAll("SELECT * FROM clients")).size(), 0);
        run(db().execute("INSERT INTO clients (id) VALUES ('a');"));  // a trailing separator is fine
    }

    void getFailsWithoutRowGetOptionalGivesNone() {
        // For the same missing row, get raises an error while getOptional returns an empty
        // optional.
        QVERIFY(!errorOf<DatabaseError>(db().get("SELECT * FROM products WHERE id = ?", {"x"})).isEmpty());
        QVERIFY(!run(db().getOptional("SELECT * FROM products WHERE id = ?", {"x"})).has_value());
        run(db().execute("INSERT INTO products (id, name) VALUES ('p1', 'Чай')"));
        const Row row = *run(db().getOptional("SELECT name FROM products"));
        QCOMPARE(row["name"].toString(), QStringLiteral("Чай"));
        // Asking for a column the statement did not select gives an invalid value, not an error.
        QVERIFY(!row.value("missing").isValid());
    }

    void uuidFunctionGivesRandomVersion4Ids() {
        const Row row = run(db().get("SELECT uuid() AS a, uuid() AS b"));
        const QUuid a = QUuid::fromString(row["a"].toString());
        QVERIFY(!a.isNull());
        QCOMPARE(a.version(), QUuid::Random);
        // 32 hex digits and 4 hyphens. The form with braces, Qt's default, would have 38
        // characters.
        QCOMPARE(row["a"].toString().size(), 36);
        // Two calls in one statement must differ, so the function may not be treated as constant
        // and computed once for the row.
        QVERIFY(row["a"] != row["b"]);
    }

    void callsCompleteInCallOrder() {
        // Queued without awaiting in between: the worker runs them as they were made.
        auto a = db().execute("INSERT INTO clients (id, name) VALUES ('c1', 'первый')");
        // The transaction returns the name as it stands at that moment. Its value, checked below
        // without the third word, shows that the later update had not run yet.
        auto b = db().writeTransaction([](Transaction& tx) {
            tx.execute("UPDATE clients SET name = name || ' второй'");
            return tx.get("SELECT name FROM clients")["name"].toString();
        });
        auto c = db().execute("UPDATE clients SET name = name || ' третий'");
        auto d = db().get("SELECT name FROM clients");
        // Awaiting comes after all four calls were made, so the order of the results is owed to
        // the order of the calls.
        run(std::move(a));
        QCOMPARE(run(std::move(b)), QStringLiteral("первый второй"));
        run(std::move(c));
        QCOMPARE(run(std::move(d))["name"].toString(), QStringLiteral("первый второй третий"));
    }

    void failingTransactionLeavesNothingBehind_data() {
        // The number picks the way to fail: 0 throws before the bad statement, 1 lets the
        // statement's error out, 2 catches it and returns normally.
        QTest::addColumn<int>("failure");
        QTest::newRow("callback throws") << 0;
        QTest::newRow("statement fails") << 1;
        QTest::newRow("statement fails, callback swallows it") << 2;
    }
    void failingTransactionLeavesNothingBehind() {
        QFETCH(int, failure);
        run(db().execute("INSERT INTO products (id, quantity) VALUES ('p1', 10)"));
        Deliveries seen;
        seen.attach(db(), "SELECT * FROM sales");
        // The first delivery is awaited before the transaction starts, so a count still at 1
        // afterwards means that the rollback triggered nothing.
        QTRY_COMPARE(seen.results.size(), 1);
        auto tx = db().writeTransaction([failure](Transaction& t) {
            t.execute("INSERT INTO sales (id, total_amount) VALUES ('s1', 100.0)");
            t.execute("INSERT INTO sale_items (id, sale_id, quantity) VALUES ('i1', 's1', 2)");
            t.execute("UPDATE products SET quantity = quantity - 2 WHERE id = 'p1'");
            if (failure == 0) throw std::runtime_error("posting refused");
            try {
                t.execute("INSERT INTO sale_items (id, sale_id, bogus) VALUES ('i2', 's1', 1)");
            } catch (const DatabaseError&) {
                // In case 2 the error ends here and the callback finishes as if all were well. The
                // transaction must still fail, otherwise a sale would be committed without one of
                // its lines.
                if (failure == 1) throw;
            }
        });
        // The common base is used because case 0 raises std::runtime_error and the others a
        // DatabaseError.
        QVERIFY(!errorOf<std::exception>(std::move(tx)).isEmpty());
        QCOMPARE(run(db().getAll("SELECT * FROM sales")).size(), 0);
        QCOMPARE(run(db().getAll("SELECT * FROM sale_items")).size(), 0);
        // The update inside the transaction took 10 down to 8; undoing it brings the 2 back.
        QCOMPARE(run(db().get("SELECT quantity FROM products"))["quantity"], QVariant(qint64(8 + 2)));
        // An absence cannot be awaited, so the test lets several coalescing periods pass in which
        // an unwanted delivery would have arrived.
        QTest::qWait(3 * PowerSyncDb::kWatchCoalesceMs);
        QCOMPARE(seen.results.size(), 1);  // nothing committed, nothing re-delivered
        // The handle is usable and a later transaction commits.
        const qint64 changed = run(db().writeTransaction(
            [](Transaction& t) { return t.execute("INSERT INTO sales (id) VALUES ('s2')").changes; }));
        QCOMPARE(changed, 1);
        QTRY_COMPARE(seen.results.size(), 2);
        QCOMPARE(seen.results.last().size(), 1);
    }

    // Products read straight from the statement by column index are the records a row map gives,
    // whatever columns the statement names and in whatever order.
    void productsReadByColumnMatchRowMaps_data() {
        QTest::addColumn<QString>("values");  // the VALUES of an insert into the columns below
        QTest::addColumn<QString>("select");
        const QString all = productSelectSql();
        // created_at named too: left out, each read takes its own "now" as the default.
        const QString some =
            QStringLiteral("SELECT updated_at, quantity, created_at, name, id, selling_price FROM products");
        // 23 values in the order of the insert's column list in the test below; a column added
        // there needs a value in these rows too. The dates differ in form on purpose: with an
        // offset, with microseconds, and with a space instead of the T.
        const QString full =
            "'p', 'c', 'w', 'k', 'Чай', 'S-1', '4870001', 'крепкий', 10.5, 15.0, 7, 'кг', 2, 40, 3, "
            "'2025-03-01T08:00:00+06:00', 'https://x/p.png', 1, 'b2c', 20.0, 'dish', "
            "'2025-03-01T14:05:09.123456', '2025-03-02 10:00'";
        QTest::newRow("every column") << full << all;
        QTest::newRow("a few columns, another order") << full << some;
        // id, name and both dates stay filled in: a product without a name cannot be read, and a
        // missing created_at would be replaced by a different "now" in each read.
        QTest::newRow("nulls take the defaults")
            << "'p', NULL, NULL, NULL, 'Чай', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
               "NULL, NULL, NULL, NULL, NULL, NULL, '2025-03-01', '2025-03-01'"
            << all;
        // SQLite does not round 7.9 when storing it in an integer column, so a reader can meet a
        // real where a whole number is expected. Both ways of reading must turn it into the same
        // number.
        QTest::newRow("reals in whole-number columns")
            << "'p', 'c', 'w', 'k', 'Чай', NULL, NULL, NULL, 1, 2, 7.9, 'шт', 2.5, 40.2, 3.0, NULL, NULL, 1.0, "
               "NULL, NULL, NULL, '2025-03-01', '2025-03-01'"
            << all;
    }
    void productsReadByColumnMatchRowMaps() {
        QFETCH(QString, values);
        QFETCH(QString, select);
        run(db().execute(
            "INSERT INTO products (id, company_id, warehouse_id, category_id, name, sku, barcode, description, "
            "cost_price, selling_price, quantity, unit, min_stock, max_stock, sold_last_30_days, last_sold_at, "
            "image_url, is_public, b2c_description, b2c_price, product_type, created_at, updated_at) VALUES (" +
            values + ")"));
        const Product fromMap = Product::fromJson(run(db().get(select)));
        const std::function<QList<Product>(SqliteConnection&)> read = [select](SqliteConnection& c) {
            return readProducts(c, select, {});
        };
        const QList<Product> byColumn = run(db().read(read));
        QCOMPARE(byColumn.size(), 1);
        QCOMPARE(byColumn[0].toJson(), fromMap.toJson());
        // The dates are also compared as values, apart from the text that toJson() makes of them.
        QCOMPARE(byColumn[0].createdAt(), fromMap.createdAt());
        QCOMPARE(byColumn[0].lastSoldAt(), fromMap.lastSoldAt());
    }

    void unreadableProductRowFailsTheRead_data() {
        QTest::addColumn<QString>("values");
        QTest::newRow("no name") << "'p', NULL, '2025-03-01'";
        QTest::newRow("unparsable update time") << "'p', 'Чай', 'вчера'";
        // X'41' is a blob, and a text column keeps a blob as it is. Its byte would read as a
        // letter, yet it must not be accepted as a name.
        QTest::newRow("name as bytes") << "'p', X'41', '2025-03-01'";
    }
    void unreadableProductRowFailsTheRead() {
        QFETCH(QString, values);
        run(db().execute("INSERT INTO products (id, name, updated_at) VALUES (" + values + ")"));
        const QString sql = productSelectSql();
        const std::function<QList<Product>(SqliteConnection&)> read = [sql](SqliteConnection& c) {
            return readProducts(c, sql, {});
        };
        // One unreadable row fails the whole read instead of being skipped, and does so with the
        // same exception type that the row map raises below.
        QVERIFY(!errorOf<RecordTypeError>(db().read(read)).isEmpty());
        QVERIFY_THROWS_EXCEPTION(RecordTypeError, Product::fromJson(run(db().get(sql))));
    }

    void watchFollowsTheTablesItReads() {
        Deliveries seen;
        seen.attach(db(), "SELECT * FROM warehouse_groups WHERE company_id = ? ORDER BY name", {"co1"});
        // A watch delivers once on its own, without any change, even when the result is empty.
        QTRY_COMPARE(seen.results.size(), 1);
        QVERIFY(seen.results[0].isEmpty());

        run(db().execute("INSERT INTO warehouse_groups (id, company_id, name) VALUES ('g1', 'co1', 'Юг')"));
        QTRY_COMPARE(seen.results.size(), 2);
        QCOMPARE(seen.results[1].size(), 1);
        QCOMPARE(seen.results[1][0]["name"].toString(), QStringLiteral("Юг"));

        run(db().execute("INSERT INTO products (id, name) VALUES ('p1', 'Чай')"));
        // The products insert above touches a table this query does not read, so the count must
        // still be 2 after the wait.
        QTest::qWait(4 * PowerSyncDb::kWatchCoalesceMs);
        QCOMPARE(seen.results.size(), 2);

        // A burst of commits: the first change runs the query at once, the rest ride along into at
        // most one more result, and the last result holds every row.
        QTest::qWait(2 * PowerSyncDb::kWatchCoalesceMs);
        // The tasks are collected first and awaited later, so the five commits follow each other
        // closely enough to be merged.
        std::vector<QCoro::Task<ExecuteResult>> burst;
        for (int i = 0; i < 5; ++i)
            burst.push_back(
                db().execute("INSERT INTO warehouse_groups (id, company_id, name) VALUES (uuid(), 'co1', ?)",
                             {QStringLiteral("Группа %1").arg(i)}));
        for (auto& t : burst) run(std::move(t));
        // Six rows are the one inserted earlier plus the five of the burst.
        QTRY_VERIFY(seen.results.size() >= 3 && seen.results.last().size() == 6);
        QTest::qWait(4 * PowerSyncDb::kWatchCoalesceMs);
        // Two deliveries came before the burst; the immediate one and the merged one make four at
        // most.
        QVERIFY(seen.results.size() <= 4);
        QCOMPARE(seen.results.last().size(), 6);
        // Either 3 or 4, depending on timing, so the checks below count from here.
        const qsizetype afterBurst = seen.results.size();

        // Deleting every row skips SQLite's update hook; the watch still hears of it.
        run(db().execute("DELETE FROM warehouse_groups"));
        QTRY_COMPARE(seen.results.size(), afterBurst + 1);
        QVERIFY(seen.results.last().isEmpty());
        // The same statement again, in a transaction of its own, is heard again.
        run(db().execute("INSERT INTO warehouse_groups (id, company_id, name) VALUES ('g2', 'co1', 'Запад')"));
        QTRY_COMPARE(seen.results.size(), afterBurst + 2);
        run(db().writeTransaction([](Transaction& tx) { tx.execute("DELETE FROM warehouse_groups"); }));
        QTRY_COMPARE(seen.results.size(), afterBurst + 3);
        QVERIFY(seen.results.last().isEmpty());

        // After close() the matching insert that follows must bring no further delivery.
        seen.subscription.close();
        run(db().execute(
            "INSERT INTO warehouse_groups (id, company_id, name) VALUES ('g9', 'co1', 'Север')"));
        QTest::qWait(4 * PowerSyncDb::kWatchCoalesceMs);
        QCOMPARE(seen.results.size(), afterBurst + 3);
    }

    void watchOfJoinsAndAggregatesSeesEveryTable() {
        Deliveries seen;
        // sale_items appears only in a subquery, yet a change to it must run the query again.
        seen.attach(db(),
                    "SELECT s.id, (SELECT count(*) FROM sale_items i WHERE i.sale_id = s.id) AS lines "
                    "FROM sales s");
        QTRY_COMPARE(seen.results.size(), 1);
        run(db().execute("INSERT INTO sales (id) VALUES ('s1')"));
        QTRY_COMPARE(seen.results.size(), 2);
        run(db().execute("INSERT INTO sale_items (id, sale_id) VALUES ('i1', 's1')"));
        QTRY_COMPARE(seen.results.size(), 3);
        // The third delivery is the one caused by the new line, and its count for the sale is now
        // 1.
        QCOMPARE(seen.results[2][0]["lines"], QVariant(qint64(1)));
    }

    void watchReportsAFailingQuery() {
        Deliveries seen;
        seen.attach(db(), "SELECT critical_min FROM products");
        // attach() itself does not throw for a bad query; the failure arrives later through the
        // error callback, and no result is delivered.
        QTRY_COMPARE(seen.errors.size(), 1);
        QVERIFY(seen.errors[0].contains("critical_min"));
        QVERIFY(seen.results.isEmpty());
    }
};

// Provides the event loop that QTRY_ waits and deliveries need, without a graphical environment.
QTEST_GUILESS_MAIN(TestLocalDb)
#include "tst_local_db.moc"
