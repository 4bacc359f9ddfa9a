// The per-day sums of the till's sales, kept by triggers: after every kind of write to sales and their
// lines (the pull's cache writer among them) they equal the sums computed afresh; a file without them
// gets them at open; a sale at midnight belongs to one day; and the chart built from them equals the
// chart read sale by sale, in time zones with and without a clock change.

#include "data/backend_row_cache.h"
#include "data/dashboard_repository.h"
#include "data/plain_sale_fold.h"
#include "data/sale_day_totals.h"
#include "inventory/inventory_test_support.h"
#include "models/record_json.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTest>

#include <cmath>
#include <ctime>
#include <functional>
#include <stdexcept>

using namespace velkaro;
using inventory_test::LocalDb;
using inventory_test::run;

namespace {

// The company most rows belong to and the one the dashboard is asked about. Rows of co-2 and rows
// without a company sit beside it, so a query that forgets the company filter gives totals that
// are too large.
const QString kCompany = QStringLiteral("co-1");

// Inserts straight into the table, past the pull's cache writer. The QVariant parameters let a
// test store NULL or a whole or real number as it stands, and the time goes in as the given text,
// without parsing or conversion.
void sale(LocalDb& db, const QString& id, QVariant company, QVariant warehouse, QVariant total, const QString& status,
          QVariant type, const QString& at) {
    db.exec(QStringLiteral("INSERT INTO sales (id, company_id, warehouse_id, total_amount, status, sale_type, created_at) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {id, company, warehouse, total, status, type, at});
}

// Gives the line a selling price of 10, which is written into the statement, so the bound values
// skip from quantity to cost. A null QVariant for cost, name or type is stored as NULL, which the
// sums must tell apart from zero or an empty text.
void line(LocalDb& db, const QString& id, const QString& saleId, QVariant qty, QVariant cost,
          QVariant name = QStringLiteral("Хлеб"), QVariant type = QVariant()) {
    db.exec(QStringLiteral("INSERT INTO sale_items (id, sale_id, product_name, quantity, selling_price, cost_price, "
                           "item_type) VALUES (?, ?, ?, ?, 10, ?, ?)"),
            {id, saleId, name, qty, cost, type});
}

// Sales on either side of midnight, in two warehouses and none, of every status and type that
// matters, with times in the local form and not.
void fixture(LocalDb& db) {
    // What counts as a till sale shows in the data: completed, and of type pos or none. So s6
    // (cancelled) and s7 (delivery) carry large totals, 999 and 888, that stand out at once if
    // they leak into a sum. For company co-1, 5 March then holds s1 and s2, 150.5 in all.
    const QString done = QStringLiteral("completed");
    const QString pos = QStringLiteral("pos");
    const QVariant none;
    sale(db, "s1", kCompany, "w1", 100.0, done, pos, "2026-03-05T10:00:00.000000");
    sale(db, "s2", kCompany, "w2", 50.5, done, none, "2026-03-05T23:59:59.999999");
    sale(db, "s3", kCompany, "w1", 70, done, pos, "2026-03-06T00:00:00");
    // The only fixture time with an offset. Its date has to be worked out in the zone of the
    // machine, so it takes another path than the local times around it.
    sale(db, "s4", kCompany, none, 20, done, pos, "2026-03-06T12:00:00+03:00");
    // A total of zero is still a sale: it raises the count of 6 March to three and adds nothing to
    // the revenue.
    sale(db, "s5", kCompany, "w1", 0, done, pos, "2026-03-06T09:00:00");
    sale(db, "s6", kCompany, "w1", 999, QStringLiteral("cancelled"), pos, "2026-03-05T09:00:00");
    sale(db, "s7", kCompany, "w1", 888, done, QStringLiteral("delivery"), "2026-03-05T09:00:00");
    sale(db, "s8", QStringLiteral("co-2"), "w1", 10, done, pos, "2026-03-05T09:00:00");
    sale(db, "s9", none, "w1", 10, done, pos, "2026-03-05T09:00:00");
    // A time that cannot be parsed. The sale belongs to no day of the chart, yet its row must not
    // upset the sums or make them differ from those computed afresh.
    sale(db, "s10", kCompany, "w1", 5, done, pos, "nonsense");
    line(db, "l1", "s1", 2, 30);
    // No cost at all, unlike a cost of zero. The goods cost of s1 therefore comes from l1 alone: 2
    // * 30 = 60.
    line(db, "l2", "s1", 1, none);
    line(db, "l3", "s2", 3, 10.25);
    line(db, "l4", "s3", 1, 40);
    line(db, "l5", "s6", 1, 500);
    line(db, "l6", "s4", 2, 5);
    line(db, "l7", "s1", 1, none, none, "service");
    line(db, "l8", "s7", 3, 2.5, "Суп", "dish");
    // A line of s9, which has no company. When a writer later gives s9 a company, this line's
    // share has to follow it.
    line(db, "l13", "s9", 1, 1, "Суп", "product");
}

// A table of sums against the same sums computed afresh: whole numbers and keys exactly, money to
// rounding.
void sameRows(LocalDb& db, const QString& table, const char* columns, const char* order, const QString& afresh,
              const QStringList& reals) {
    // Rows are paired by position, so the order given here must match the order in which the fresh
    // query returns its rows, and must settle the place of each row. With two rows tied, equal
    // tables could be reported as different.
    const Rows kept = db.rows(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(QLatin1String(columns), table,
                                                                                  QLatin1String(order)));
    const Rows fresh = db.rows(afresh);
    // The sizes come first because the loop below indexes both lists with one counter. A failed
    // check returns from this helper alone, which is why callers ask QTest::currentTestFailed()
    // before going on.
    QVERIFY2(kept.size() == fresh.size(),
             qPrintable(QStringLiteral("%1: %2 rows kept, %3 afresh").arg(table).arg(kept.size()).arg(fresh.size())));
    for (qsizetype i = 0; i < kept.size(); ++i) {
        // The same string serves as the SELECT list and as the list of names to compare, so its
        // columns must be parted by a comma and exactly one space. Otherwise the lookup by name
        // finds nothing.
        for (const QString& column : QString::fromLatin1(columns).split(QStringLiteral(", "))) {
            const QVariant a = kept[i].value(column), b = fresh[i].value(column);
            const QString what = QStringLiteral("%1 row %2 %3: kept %4, afresh %5").arg(table).arg(i).arg(column, a.toString(), b.toString());
            // Money kept by adding and subtracting shares can differ in the last bits from a sum
            // made in one go, hence the tolerance. Counts and keys are compared as text, where a
            // difference of one is an error.
            if (reals.contains(column))
                QVERIFY2(std::abs(a.toDouble() - b.toDouble()) < 1e-9, qPrintable(what));
            else
                QVERIFY2(a.toString() == b.toString(), qPrintable(what));
        }
    }
}

// The same file opened again, as the program opens it at start, with a queue over it.
void reopen(LocalDb& db) {
    // The path is read while the database still exists. The queue works on that database, so it is
    // dropped first and made again last, over the new object.
    const QString path = db.get()->path();
    db.outbox.reset();
    db.db.reset();
    db.db = run(PowerSyncDb::open(path));
    db.outbox = std::make_unique<test::QueueOver>(db.get());
}

// Counts the sales and lines whose share the sums do not hold yet. sale_summary_folded keeps two
// marks, the highest rowid added for sales and for lines, and a row above its mark is pending. If
// the marks stand at 10 and 9 and two sales and five lines are inserted, the answer is 7.
int pendingRows(LocalDb& db) {
    return db
        .value(
            "SELECT (SELECT COUNT(*) FROM sales WHERE rowid > (SELECT sales FROM sale_summary_folded)) + "
            "(SELECT COUNT(*) FROM sale_items WHERE rowid > (SELECT lines FROM sale_summary_folded))")
        .toInt();
}

// The pending rows' share added, as every reader of the sums adds it.
void fold(LocalDb& db) {
    // The fold needs the raw connection, which a job given to read() receives. The job returns
    // true because read<bool> has to hand something back; the value carries no meaning here.
    const std::function<bool(SqliteConnection&)> job = [](SqliteConnection& c) {
        foldSaleSummaries(c);
        return true;
    };
    run(db.get()->read<bool>(job));
}

// Every kept sum (per day, per month and per month's line) equals the sums computed afresh, once the
// pending rows are added.
void sameSums(LocalDb& db) {
    // Without this the pending rows would be in the sums computed afresh and absent from the kept
    // ones. It also has a lasting effect: after the first call on a fixture its rows lie below the
    // marks, so a writer that runs next works on kept rows, and just its own inserts are pending.
    fold(db);
    QCOMPARE(pendingRows(db), 0);
    sameRows(db, QStringLiteral("sale_day_totals"),
             "company_id, warehouse, day, sales, revenue, goods_cost, chart_revenue, odd_times", "company_id, day, warehouse",
             recomputedSaleDayTotalsSql(), {"revenue", "goods_cost", "chart_revenue"});
    // A failure inside sameRows ends that helper, not this one. Stopping here keeps the first
    // difference as the one reported, rather than following it with those of the next tables.
    if (QTest::currentTestFailed()) return;
    sameRows(db, QStringLiteral("sale_month_totals"), "company, warehouse, month, till, sales, revenue",
             "company, warehouse, month, till", recomputedSaleMonthTotalsSql(), {"revenue"});
    if (QTest::currentTestFailed()) return;
    sameRows(db, QStringLiteral("sale_line_totals"),
             "company, warehouse, month, till, name, type, lines, qty, revenue, cost",
             "company, warehouse, month, till, name, type", recomputedSaleLineTotalsSql(),
             {"revenue", "cost"});
}

// The lists' sums (by name, product and client) equal those the file gets when it is opened with a
// trigger of another build: made afresh from the sales and lines, by another path than the triggers' and the
// pull's.
void samePeriodSums(LocalDb& db) {
    // These three have no query of their own here that computes them afresh, so the program's
    // rebuild at open serves as the reference. Run it after sameSums: that call adds the pending
    // rows, and without them the copies taken below would lack a share that the rebuild includes.
    const QStringList tables{QStringLiteral("sale_name_totals"), QStringLiteral("sale_product_totals"),
                             QStringLiteral("sale_client_totals")};
    const QString order = QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2, 3, 4, 5");
    QHash<QString, Rows> kept;
    // Copied before the file is opened again, since the open replaces the contents of these
    // tables.
    for (const QString& t : tables) kept.insert(t, db.rows(order.arg(t)));
    // With one trigger gone, the set in the file no longer matches the one the program expects,
    // and that makes the open build the sums anew. Without this step the open would leave the
    // tables alone and the test would compare them with themselves.
    db.exec("DROP TRIGGER sale_summaries_delete_sales");
    db.outbox.reset();
    db.db.reset();
    db.db = run(PowerSyncDb::open(db.dir.filePath(QStringLiteral("velkaro.db"))));
    db.outbox = std::make_unique<test::QueueOver>(db.get());
    for (const QString& t : tables) {
        const Rows fresh = db.rows(order.arg(t));
        const Rows& was = kept.value(t);
        QVERIFY2(was.size() == fresh.size(),
                 qPrintable(QStringLiteral("%1: %2 rows kept, %3 afresh").arg(t).arg(was.size()).arg(fresh.size())));
        for (qsizetype i = 0; i < was.size(); ++i)
            for (const QString& column : was[i].keys()) {
                const QVariant a = was[i].value(column), b = fresh[i].value(column);
                const QString what = QStringLiteral("%1 row %2 %3: kept %4, afresh %5").arg(t).arg(i).arg(column, a.toString(), b.toString());
                // One side being real is enough for the tolerance, because a sum can come out
                // whole on one path and real on the other. Two whole values or texts must be the
                // same to the letter.
                if (a.typeId() == QMetaType::Double || b.typeId() == QMetaType::Double)
                    QVERIFY2(std::abs(a.toDouble() - b.toDouble()) < 1e-9, qPrintable(what));
                else
                    QVERIFY2(a.toString() == b.toString(), qPrintable(what));
            }
    }
}

// Describes a page as the dashboard's pull writes it. The columns are asked of DashboardRepository
// instead of being listed here, so the pages in these tests keep step with what the program pulls.
CacheTarget pullTarget(const QString& table) {
    CacheTarget t;
    t.table = table;
    t.columns = DashboardRepository::pulledColumns(table);
    t.existing = CacheTarget::Existing::Merge;
    t.missing = CacheTarget::Missing::WriteNull;
    t.localTimes = true;
    return t;
}

// One kind of write to try against the sums. The name labels the test's data row. The function
// returns void, so QCOMPARE may be used inside it, though a failure there leaves just that
// function and is noticed by the caller through currentTestFailed().
struct Writer {
    const char* name;
    std::function<void(LocalDb&)> write;
};

// The list is built once, and afterWrites finds a writer by its index, which afterWrites_data took
// from the same list. Each writer starts from a new database holding the fixture, so ids such as
// s12 or l20 can be used again by several writers. To cover a new kind of write, add an entry
// here; the checks before and after it come with the test.
const QList<Writer>& writers() {
    static const QList<Writer> list{
        {"lines of one name, product and day, some without a quantity or a price",
         [](LocalDb& db) {
             sale(db, "s12", kCompany, "w1", 60, "completed", "pos", "2026-03-05T08:00:00");
             sale(db, "s13", kCompany, "w1", 30, "completed", "pos", "2026-03-05T18:30:00");
             const QVariant none;
             // Five lines that fall on one key, with gaps in different places. Quantity and price
             // are both known for l20 and l24 only, 2 * 10 and 1 * 10, and quantity and cost for
             // l20 only, 2 * 4. A NULL that spread through a sum would wipe out the other lines'
             // amounts.
             const QList<QVariantList> lines{{"l20", "s12", 2, 10, 4},
                                             {"l21", "s12", none, 10, 4},
                                             {"l22", "s13", 3, none, none},
                                             {"l23", "s13", none, none, 1},
                                             {"l24", "s12", 1, 10, none}};
             for (const QVariantList& l : lines)
                 db.exec(QStringLiteral(
                             "INSERT INTO sale_items (id, sale_id, product_id, product_name, quantity, "
                             "selling_price, cost_price) VALUES (?, ?, 'p1', 'Хлеб', ?, ?, ?)"),
                         l);
         }},
        {"sales whose time is not text or before its month's first day",
         [](LocalDb& db) {
             // SQLite orders a BLOB after every text, so this time passes a lower bound and fails
             // an upper one, whatever its bytes say. Sums that took the day from those bytes would
             // place the sale on 5 March, where a query by period does not find it.
             db.exec(
                 "INSERT INTO sales (id, company_id, warehouse_id, total_amount, status, sale_type, "
                 "created_at) "
                 "VALUES ('s14', 'co-1', 'w1', 15, 'completed', 'pos', CAST('2026-03-05T09:00:00' AS BLOB))");
             line(db, "l25", "s14", 2, 3);
             // Day 00 has the month's prefix but sorts before 2026-03-01. Taking the month from
             // the first characters and comparing with the month's first day give different
             // answers for it.
             sale(db, "s15", kCompany, "w1", 25, "completed", "pos", "2026-03-00T09:00:00");
             line(db, "l26", "s15", 1, 4);
             // The helper sets no product, so it is filled in afterwards; without it these two
             // lines would not test the sums by product under p1.
             db.exec("UPDATE sale_items SET product_id = 'p1' WHERE id IN ('l25', 'l26')");
         }},
        {"a line before its sale",
         [](LocalDb& db) {
             // When the line arrives there is no sale to tell its company, day or status, so it
             // can add nothing yet. The sale that follows has to bring in its earlier line as
             // well, with a cost of 4 * 2.5 = 10.
             line(db, "l9", "s11", 4, 2.5);
             sale(db, "s11", kCompany, "w2", 30, "completed", "pos", "2026-03-07T08:00:00");
         }},
        {"status and type leave and come back",
         [](LocalDb& db) {
             // Each update moves a whole sale across the edge of what counts, together with its
             // lines: s1 takes its goods cost of 60 out, s6 brings 500 in through l5. The type
             // NULL given to s7 makes it a till sale, because no type counts like pos.
             db.exec("UPDATE sales SET status = 'cancelled' WHERE id = 's1'");
             db.exec("UPDATE sales SET status = 'completed' WHERE id = 's6'");
             db.exec("UPDATE sales SET sale_type = 'delivery' WHERE id = 's2'");
             db.exec("UPDATE sales SET sale_type = NULL WHERE id = 's7'");
         }},
        {"moved in time, warehouse and company",
         [](LocalDb& db) {
             // These change the keys under which a sale is summed, so the share must leave the old
             // key and enter the new one. Two of them start outside the usual: s9 had no company
             // and s10 no readable time, so there the old place differs in kind from the new.
             db.exec("UPDATE sales SET created_at = '2026-03-07T08:00:00' WHERE id = 's1'");
             db.exec("UPDATE sales SET warehouse_id = NULL WHERE id = 's3'");
             db.exec("UPDATE sales SET warehouse_id = 'w2', created_at = '2026-03-06T12:00:00' WHERE id = 's4'");
             db.exec("UPDATE sales SET company_id = 'co-1' WHERE id = 's9'");
             db.exec("UPDATE sales SET created_at = '2026-03-05T10:00:00' WHERE id = 's10'");
         }},
        {"amounts changed",
         [](LocalDb& db) {
             // The keys stay and the amounts change, through NULL and through zero in both
             // directions. The update of the notes on s3 touches nothing that is summed and must
             // leave the sums as they were.
             db.exec("UPDATE sales SET total_amount = NULL WHERE id = 's1'");
             db.exec("UPDATE sales SET total_amount = 15 WHERE id = 's5'");
             db.exec("UPDATE sales SET total_amount = 0 WHERE id = 's2'");
             db.exec("UPDATE sales SET notes = 'без изменений сумм' WHERE id = 's3'");
         }},
        {"lines changed and moved",
         [](LocalDb& db) {
             db.exec("UPDATE sale_items SET quantity = 5 WHERE id = 'l1'");
             db.exec("UPDATE sale_items SET cost_price = NULL WHERE id = 'l3'");
             // A line changing its sale takes its share from one and gives it to the other. l4
             // goes between two completed sales of different days and warehouses, while l5 comes
             // from the cancelled s6, so its 500 is added to s1 without being taken from anywhere.
             db.exec("UPDATE sale_items SET sale_id = 's2' WHERE id = 'l4'");
             db.exec("UPDATE sale_items SET sale_id = 's1' WHERE id = 'l5'");
             db.exec("UPDATE sale_items SET product_name = 'Батон' WHERE id = 'l2'");
             db.exec("UPDATE sale_items SET item_type = 'dish', selling_price = 12 WHERE id = 'l7'");
             db.exec("UPDATE sale_items SET product_name = NULL WHERE id = 'l8'");
         }},
        {"lines and sales deleted, in either order",
         [](LocalDb& db) {
             db.exec("DELETE FROM sale_items WHERE id = 'l1'");
             // With s2 gone, the share of l3 has left the sums along with the sale. The delete of
             // l3 in the next statement must not take it out a second time.
             db.exec("DELETE FROM sales WHERE id = 's2'");  // its line stays, without a sale
             db.exec("DELETE FROM sale_items WHERE id = 'l3'");
             db.exec("DELETE FROM sales WHERE id = 's4'");
         }},
        {"a sale's id changed, then its lines follow",
         [](LocalDb& db) {
             // Between the two statements l1, l2 and l7 name a sale that does not exist. Their
             // share has to leave with the old id and return when the lines are pointed at the new
             // one.
             db.exec("UPDATE sales SET id = 's1b' WHERE id = 's1'");
             db.exec("UPDATE sale_items SET sale_id = 's1b' WHERE sale_id = 's1'");
         }},
        {"rows replaced",
         [](LocalDb& db) {
             // SQLite fires delete triggers for the row that REPLACE removes only if
             // recursive_triggers is on. The share of the old s1, 100 on 5 March in w1, must go
             // all the same, or it would stay beside the new 40 in w2.
             db.exec("INSERT OR REPLACE INTO sales (id, company_id, warehouse_id, total_amount, status, sale_type, "
                     "created_at) VALUES ('s1', 'co-1', 'w2', 40, 'completed', 'pos', '2026-03-05T11:00:00')");
             // Columns not named here take their defaults, so the new l3 loses its name and price
             // while it moves from s2 to s1.
             db.exec("INSERT OR REPLACE INTO sale_items (id, sale_id, quantity, cost_price) VALUES ('l3', 's1', 1, 1)");
         }},
        {"the pull's cache writer",
         [](LocalDb& db) {
             // One page holds the three cases of a pull: s1 is here and changes, s3 is here and
             // arrives as it was, and s12 is new. The time of s12 has an offset and it has no sale
             // type, which counts as a till sale.
             const QJsonArray sales{
                 QJsonObject{{"id", "s1"}, {"company_id", "co-1"}, {"warehouse_id", "w1"}, {"total_amount", 100.0},
                             {"status", "cancelled"}, {"sale_type", "pos"}, {"created_at", "2026-03-05T10:00:00.000000"}},
                 QJsonObject{{"id", "s3"}, {"company_id", "co-1"}, {"warehouse_id", "w1"}, {"total_amount", 70},
                             {"status", "completed"}, {"sale_type", "pos"}, {"created_at", "2026-03-06T00:00:00"}},
                 QJsonObject{{"id", "s12"}, {"company_id", "co-1"}, {"warehouse_id", "w2"}, {"total_amount", 12.5},
                             {"status", "completed"}, {"created_at", "2026-03-06T05:30:00+00:00"}}};
             run(cacheBackendRows(*db.get(), pullTarget(QStringLiteral("sales")), sales));
             // l4 changes its amounts, l12 is new, and l1 changes its sale, name and type at once,
             // so its old share is found under one set of keys and its new one under another.
             const QJsonArray lines{
                 QJsonObject{{"id", "l4"}, {"sale_id", "s3"}, {"product_name", "Хлеб"}, {"quantity", 2}, {"cost_price", 41}},
                 QJsonObject{{"id", "l12"}, {"sale_id", "s12"}, {"product_name", "Хлеб"}, {"quantity", 1}, {"cost_price", 7}},
                 QJsonObject{{"id", "l1"}, {"sale_id", "s2"}, {"product_name", "Батон"}, {"item_type", "service"},
                             {"quantity", 2}, {"selling_price", 10}, {"cost_price", 30}}};
             run(cacheBackendRows(*db.get(), pullTarget(QStringLiteral("sale_items")), lines));
             // Pulled again as they are: the sums stay.
             run(cacheBackendRows(*db.get(), pullTarget(QStringLiteral("sales")), sales));
             run(cacheBackendRows(*db.get(), pullTarget(QStringLiteral("sale_items")), lines));
         }},
        {"pulled lines before their sales, pages mixing new and kept rows",
         [](LocalDb& db) {
             const auto pulledLine = [](const char* id, const char* sale, const char* product, int qty, double cost) {
                 return QJsonObject{{"id", id}, {"sale_id", sale}, {"product_id", product}, {"product_name", "Хлеб"},
                                    {"quantity", qty}, {"selling_price", 10}, {"cost_price", cost}};
             };
             // New lines of a sale not here yet, of a sale here, and a line here changed.
             const QJsonArray lines{pulledLine("l20", "s20", "p1", 2, 3), pulledLine("l21", "s20", "p2", 1, 4),
                                    pulledLine("l22", "s3", "p1", 3, 5), pulledLine("l1", "s1", "p1", 7, 30)};
             // l20 and l21 pass into the table before s20 exists, so their share depends on the
             // later page of sales. l22 and l1 belong to sales that are already summed and need no
             // further page.
             run(cacheBackendRows(*db.get(), pullTarget(QStringLiteral("sale_items")), lines));
             // The next page: that sale, a sale here changed, and a new one without lines.
             const QJsonArray sales{
                 QJsonObject{{"id", "s20"}, {"company_id", "co-1"}, {"warehouse_id", "w2"}, {"total_amount", 40},
                             {"status", "completed"}, {"sale_type", "pos"}, {"client_id", "c1"},
                             {"client_name", "Айгуль"}, {"created_at", "2026-03-06T15:00:00"}},
                 QJsonObject{{"id", "s3"}, {"company_id", "co-1"}, {"warehouse_id", "w1"}, {"total_amount", 75},
                             {"status", "completed"}, {"sale_type", "pos"}, {"client_id", "c1"},
                             {"client_name", "Айгуль"}, {"created_at", "2026-03-06T00:00:00"}},
                 QJsonObject{{"id", "s21"}, {"company_id", "co-1"}, {"warehouse_id", "w1"}, {"total_amount", 3},
                             {"status", "completed"}, {"created_at", "2026-03-07T09:00:00"}}};
             run(cacheBackendRows(*db.get(), pullTarget(QStringLiteral("sales")), sales));
             // Keys are stored with a mark in front: warehouse w2 appears as ww2 and the name Хлеб
             // as =Хлеб. Looking for the bare values would find no row.
             QCOMPARE(db.value("SELECT COUNT(*) FROM sale_name_totals WHERE warehouse = 'ww2' AND name = '=Хлеб'").toInt(), 1);
         }},
        {"a pulled page naming a new sale twice",
         [](LocalDb& db) {
             // Both objects have the same id and differ in the total alone. The later one wins, so
             // the sums must hold 9 for s13, neither 5 nor the 14 that adding both would give.
             const QJsonObject first{{"id", "s13"}, {"company_id", "co-1"}, {"warehouse_id", "w1"}, {"total_amount", 5},
                                     {"status", "completed"}, {"created_at", "2026-03-06T07:00:00"}};
             QJsonObject second = first;
             second["total_amount"] = 9;
             run(cacheBackendRows(*db.get(), pullTarget(QStringLiteral("sales")), QJsonArray{first, second}));
             QCOMPARE(db.value("SELECT total_amount FROM sales WHERE id = 's13'").toInt(), 9);
         }},
        {"pages gathered into one transaction: interrupted before commit, then written whole",
         [](LocalDb& db) {
             // Lines first, one of them of a sale that only a later page of the same transaction brings,
             // then two pages of sales: a new one, one here cancelled, one here unchanged.
             const QJsonArray lines{
                 QJsonObject{{"id", "l30"}, {"sale_id", "s30"}, {"product_id", "p1"}, {"product_name", "Хлеб"},
                             {"quantity", 2}, {"selling_price", 10}, {"cost_price", 3}},
                 QJsonObject{{"id", "l31"}, {"sale_id", "s3"}, {"product_id", "p2"}, {"product_name", "Суп"},
                             {"item_type", "dish"}, {"quantity", 1}, {"selling_price", 8}, {"cost_price", 4}}};
             const QJsonArray firstSales{
                 QJsonObject{{"id", "s1"}, {"company_id", "co-1"}, {"warehouse_id", "w1"}, {"total_amount", 100.0},
                             {"status", "cancelled"}, {"sale_type", "pos"}, {"created_at", "2026-03-05T10:00:00.000000"}}};
             const QJsonArray laterSales{
                 QJsonObject{{"id", "s30"}, {"company_id", "co-1"}, {"warehouse_id", "w2"}, {"total_amount", 20},
                             {"status", "completed"}, {"sale_type", "pos"}, {"client_id", "c1"},
                             {"client_name", "Айгуль"}, {"created_at", "2026-03-06T15:00:00"}},
                 QJsonObject{{"id", "s3"}, {"company_id", "co-1"}, {"warehouse_id", "w1"}, {"total_amount", 70},
                             {"status", "completed"}, {"sale_type", "pos"}, {"created_at", "2026-03-06T00:00:00"}}};
             // The same pages are written twice over, so the second run repeats exactly what the
             // first had begun.
             const auto write = [&](bool interrupt) {
                 const std::function<void(Transaction&)> pages = [&](Transaction& tx) {
                     writeBackendRows(tx, pullTarget(QStringLiteral("sale_items")), lines);
                     writeBackendRows(tx, pullTarget(QStringLiteral("sales")), firstSales);
                     writeBackendRows(tx, pullTarget(QStringLiteral("sales")), laterSales);
                     // Thrown after the last page, when every row has been written but nothing is
                     // committed. The transaction must then undo the rows together with whatever
                     // their triggers did to the sums.
                     if (interrupt) throw std::runtime_error("the pull stopped");
                 };
                 run(db.get()->writeTransaction(pages));
             };
             // A snapshot of ids with their statuses. It shows both a sale that was left behind,
             // such as s30, and a status that was not put back, such as that of s1.
             const QString before = db.value("SELECT group_concat(id || status, ',') FROM sales").toString();
             QVERIFY_THROWS_EXCEPTION(std::exception, write(true));
             QCOMPARE(db.value("SELECT COUNT(*) FROM sale_items WHERE id IN ('l30', 'l31')").toInt(), 0);
             QCOMPARE(db.value("SELECT group_concat(id || status, ',') FROM sales").toString(), before);
             sameSums(db);
             // Started again from the first page, as a new pull does.
             write(false);
             QCOMPARE(db.value("SELECT COUNT(*) FROM sale_items WHERE id IN ('l30', 'l31')").toInt(), 2);
             fold(db);
             // Of the sales in the file s30 alone names client c1, and it came in the last page
             // while its line came in the first. A count of 1 shows that the interrupted run left
             // nothing that is now counted twice.
             QCOMPARE(db.value("SELECT sales FROM sale_client_totals WHERE client = 'c1'").toInt(), 1);
         }},
        {"the till writes over pulled rows whose share is not added yet",
         [](LocalDb& db) {
             const auto pulledSale = [](const char* id, const char* warehouse, double total, const char* at) {
                 return QJsonObject{{"id", id},
                                    {"company_id", "co-1"},
                                    {"warehouse_id", warehouse},
                                    {"total_amount", total},
                                    {"status", "completed"},
                                    {"sale_type", "pos"},
                                    {"client_id", "c2"},
                                    {"client_name", "Бакыт"},
                                    {"created_at", at}};
             };
             const auto pulledLine = [](const char* id, const char* sale, int qty, double cost) {
                 return QJsonObject{
                     {"id", id},        {"sale_id", sale},     {"product_id", "p1"}, {"product_name", "Хлеб"},
                     {"quantity", qty}, {"selling_price", 10}, {"cost_price", cost}};
             };
             run(cacheBackendRows(*db.get(), pullTarget(QStringLiteral("sales")),
                                  QJsonArray{pulledSale("s40", "w1", 40, "2026-03-05T12:00:00"),
                                             pulledSale("s41", "w2", 41, "2026-03-06T12:00:00")}));
             run(cacheBackendRows(*db.get(), pullTarget(QStringLiteral("sale_items")),
                                  QJsonArray{pulledLine("l40", "s40", 1, 2), pulledLine("l41", "s40", 2, 3),
                                             pulledLine("l42", "s1", 3, 4), pulledLine("l43", "s41", 4, 5),
                                             pulledLine("l47", "s43", 5, 6)}));
             // Two sales and five lines, l47 among them although its sale s43 does not exist yet.
             // This makes sure the writes below really meet pending rows; had the pull added them
             // at once, the case would test nothing.
             QCOMPARE(pendingRows(db), 7);
             // A pending sale changed; a kept sale with a pending line moved; a pending line of a pending
             // sale deleted; a kept line moved onto a pending sale and a pending one off it.
             db.exec("UPDATE sales SET total_amount = 60, warehouse_id = 'w2' WHERE id = 's40'");
             // s1 is in the sums but its line l42 is not. Moving the sale may carry along just the
             // kept lines; l42 must be added once, by the fold, under the new day.
             db.exec("UPDATE sales SET created_at = '2026-03-07T09:00:00', client_id = 'c2' WHERE id = 's1'");
             db.exec("DELETE FROM sale_items WHERE id = 'l41'");
             // The two moves cross the mark in opposite directions. l4 takes its kept share out of
             // s3 and waits with s40 for the fold, while l43 is itself pending and lands on s2,
             // which is already summed.
             db.exec("UPDATE sale_items SET sale_id = 's40' WHERE id = 'l4'");
             db.exec("UPDATE sale_items SET sale_id = 's2', quantity = 6 WHERE id = 'l43'");
             // A till line of a pending sale, then that sale (the last) deleted; the till's sale of a
             // pending line that came first, which takes the deleted sale's rowid.
             line(db, "l45", "s41", 2, 3);
             // A new row gets the highest rowid plus one, so after the last sale is deleted the
             // next insert receives the same number. A mark that trusts rowids to grow must cope
             // with that, and the test checks that the reuse does happen.
             const qint64 rowid = db.value("SELECT rowid FROM sales WHERE id = 's41'").toLongLong();
             db.exec("DELETE FROM sales WHERE id = 's41'");
             sale(db, "s43", kCompany, "w1", 7, "completed", "pos", "2026-03-06T13:00:00");
             QCOMPARE(db.value("SELECT rowid FROM sales WHERE id = 's43'").toLongLong(), rowid);
         }},
        {"the last rows deleted and their rowids taken again",
         [](LocalDb& db) {
             sale(db, "s60", kCompany, "w1", 25, "completed", "pos", "2026-03-05T14:00:00");
             line(db, "l60", "s60", 2, 4);
             // Puts the marks at the rowids of s60 and l60, the highest in their tables. Without
             // this fold the deletes below would concern pending rows, and the marks would not be
             // put to the test.
             fold(db);
             const QVariant saleRowid = db.value("SELECT rowid FROM sales WHERE id = 's60'");
             const QVariant lineRowid = db.value("SELECT rowid FROM sale_items WHERE id = 'l60'");
             db.exec("DELETE FROM sale_items WHERE id = 'l60'");
             db.exec("DELETE FROM sales WHERE id = 's60'");
             sale(db, "s61", kCompany, "w2", 35, "completed", "pos", "2026-03-06T14:00:00");
             line(db, "l61", "s61", 3, 5);
             // The new rows sit exactly at the rowids the fold had marked as added. They still
             // have to be counted, so the marks cannot simply stay where they were once the last
             // rows are gone.
             QCOMPARE(db.value("SELECT rowid FROM sales WHERE id = 's61'"), saleRowid);
             QCOMPARE(db.value("SELECT rowid FROM sale_items WHERE id = 'l61'"), lineRowid);
         }},
        {"the last rows replaced",
         [](LocalDb& db) {
             sale(db, "s62", kCompany, "w1", 25, "completed", "pos", "2026-03-05T14:00:00");
             line(db, "l62", "s62", 2, 4);
             fold(db);
             // The replaced line changes name and cost, from 2 * 4 = 8 under Хлеб to 4 * 7 = 28
             // under Суп. As the last row of its table it also meets the mark, unlike the rows
             // replaced in the earlier case.
             db.exec(
                 "INSERT OR REPLACE INTO sale_items (id, sale_id, product_name, quantity, selling_price, "
                 "cost_price) VALUES ('l62', 's62', 'Суп', 4, 10, 7)");
             db.exec(
                 "INSERT OR REPLACE INTO sales (id, company_id, warehouse_id, total_amount, status, "
                 "sale_type, "
                 "created_at) VALUES ('s62', 'co-1', 'w2', 45, 'completed', 'pos', '2026-03-07T10:00:00')");
         }},
        {"a failed transaction leaves the sums",
         [](LocalDb& db) {
             try {
                 run(db.get()->writeTransaction([](Transaction& tx) {
                     // This update succeeds and its effect on the sums happens inside the
                     // transaction. The insert after it breaks on the id s2, and the rollback must
                     // restore the sale and the sums together.
                     tx.execute("UPDATE sales SET status = 'cancelled' WHERE id = 's1'");
                     tx.execute("INSERT INTO sales (id) VALUES ('s2')");  // a duplicate id: fails
                 }));
             } catch (const DatabaseError&) {
             }
         }},
        {"everything deleted",
         [](LocalDb& db) {
             db.exec("DELETE FROM sale_items");
             db.exec("DELETE FROM sales");
             // A key whose last sale is gone must lose its row. A row left with a count of zero
             // would not exist among the sums computed afresh.
             QCOMPARE(db.value("SELECT COUNT(*) FROM sale_day_totals").toInt(), 0);
         }},
    };
    return list;
}

// The chart as it was read before the sums: every sale of the period, by the local date of its time.
QList<double> chartSaleBySale(LocalDb& db, const DatePeriod& period) {
    // An independent reckoning for chartAcrossZones, which uses no sums. The period is applied in
    // two steps: the bounds compare the stored text, then the parsed time decides the day.
    const PeriodBounds b = periodBounds(period);
    QList<double> days(period.days(), 0.0);
    for (const Row& r : db.rows("SELECT total_amount, created_at FROM sales WHERE company_id = ? AND created_at >= ? "
                                "AND created_at < ? AND status = 'completed' AND total_amount > 0 "
                                "AND (sale_type = 'pos' OR sale_type IS NULL)",
                                {kCompany, b.start, b.end})) {
        const QDateTime at = json::parseDateTime(r.value("created_at").toString());
        // Leaves out times that are not valid in the current zone, such as 02:30 on the night when
        // the clocks jump from 02:00 to 03:00.
        if (!at.isValid()) continue;
        const qint64 i = period.start.daysTo(at.date());
        // A time with an offset can pass the text bounds and still fall on a local date outside
        // the period. In Bishkek 23:30Z on 31 March is already 1 April, so its index in a chart of
        // March would be 31, one past the end.
        if (i >= 0 && i < days.size()) days[i] += r.value("total_amount").toDouble();
    }
    return days;
}

// Rows as the program's writers give them, of every kind the sums tell apart: warehouses and none,
// till, delivery and no type, every status, totals whole, real, zero and none, clients with and without
// a name; lines of whole and real quantities and prices and none, with and without a name or a product,
// goods, dishes and services with and without an executor; a sale without lines, a line without a sale,
// times with and without fractions within one second.
void plainSales(LocalDb& db, const QString& tag, const QString& month) {
    // The tag goes in front of the ids of sales and lines and the month in front of the times, so
    // several sets can share a file. Two sets with different tags and the same month fall on the
    // same keys, which is how a test makes late rows meet kept sums.
    const QVariant none;
    const auto at = [&month](const char* rest) { return QVariant(month + QLatin1String(rest)); };
    const QList<QVariantList> sales{
        {"a", "w1", 100.5, "completed", "pos", at("-05T10:00:00.000000"), "c1", "Анна"},
        {"b", "w2", 70, "completed", none, at("-05T10:00:00.5"), "c1", "Анна"},
        {"c", none, 0, "completed", "pos", at("-05T10:00:00"), "c2", none},
        {"d", "w1", none, "completed", "pos", at("-28T23:59:59.999999"), none, none},
        {"e", "w1", 999, "cancelled", "pos", at("-06T09:00:00"), "c1", "Анна"},
        {"f", "w2", 45.25, "completed", "delivery", at("-07T12:30:00"), "c3", "Борис"},
        {"g", "w1", -5, none, "pos", at("-08T08:00:00"), none, none},
        {"h", "w2", 12, "completed", "pos", at("-09T18:00:00"), none, none}};
    for (const QVariantList& r : sales)
        db.exec(QStringLiteral(
                    "INSERT INTO sales (id, company_id, warehouse_id, total_amount, status, sale_type, "
                    "created_at, client_id, client_name) VALUES (?, 'co-1', ?, ?, ?, ?, ?, ?, ?)"),
                QVariantList{tag + r[0].toString()} + r.mid(1));
    // The first value is the sale's letter, completed by the tag below. Sale h gets no line, and
    // the lines marked missing point at an id that is never inserted.
    const QList<QVariantList> lines{{"a", "p1", "Хлеб", none, none, 2, 30.5, 12},
                                    {"a", "p2", "Молоко", "product", none, 1.5, 80, none},
                                    {"a", none, "Стрижка", "service", "Ольга", 1, 500, 0},
                                    {"b", "p1", "Хлеб", none, none, 3, 30.5, 12.25},
                                    {"b", none, "Стрижка", "service", none, none, 500, none},
                                    {"c", "p3", none, "dish", none, 2, none, 40},
                                    {"d", "p1", "Хлеб", none, none, 4, 30, 12},
                                    {"e", "p1", "Хлеб", none, none, 5, 30, 12},
                                    {"f", "p2", "Молоко", "product", none, 2, 80, 50},
                                    {"f", "p4", "Суп", "dish", "Игорь", 1, 120, 35.5},
                                    {"g", "p1", "Хлеб", none, none, 1, 30, 12},
                                    {"missing", "p1", "Хлеб", none, none, 1, 30, 12}};
    int n = 0;
    for (const QVariantList& r : lines)
        db.exec(QStringLiteral(
                    "INSERT INTO sale_items (id, sale_id, product_id, product_name, item_type, "
                    "executor_name, quantity, selling_price, cost_price) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                QVariantList{QStringLiteral("%1l%2").arg(tag).arg(++n), tag + r[0].toString()} + r.mid(1));
}

// Every row of every sum, by its keys, with its values' storage classes.
QHash<QString, Rows> summaryRows(SqliteConnection& c) {
    QHash<QString, Rows> out;
    // The table of marks is left out since it holds positions, not sums. Ordering by the first six
    // columns lets two snapshots be paired row by row; SQLite refuses a position beyond the last
    // column, so a sum table needs at least six.
    for (const QString& table : saleSummaryTables())
        if (table != QLatin1String("sale_summary_folded"))
            out.insert(table,
                       c.query(QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2, 3, 4, 5, 6").arg(table), {}));
    return out;
}

// The sums after adding the pending rows in the program, and after the fold's statements instead.
struct BothFolds {
    // Tells whether the program took the batch. If it did not, the rows under program are merely
    // the sums as they were before, so check this first.
    bool inProgram = false;
    QHash<QString, Rows> program, statements;
};
BothFolds foldBothWays(LocalDb& db) {
    const std::function<BothFolds(SqliteConnection&)> job = [](SqliteConnection& c) {
        BothFolds out;
        // Both ways must start from the same marks, so they are read before either changes
        // anything. The row of marks has to exist, because the result is used without a test.
        const Row marks = *c.queryFirst(QStringLiteral("SELECT sales, lines FROM sale_summary_folded"), {});
        c.exec(QStringLiteral("SAVEPOINT both"));
        out.inProgram =
            foldPlainSales(c, marks.value("sales").toLongLong(), marks.value("lines").toLongLong());
        out.program = summaryRows(c);
        // ROLLBACK TO undoes the program's fold but keeps the savepoint open, so the statements
        // start from the same sums and pending rows. The RELEASE below then keeps their result:
        // after this function the file is folded, by the statements.
        c.exec(QStringLiteral("ROLLBACK TO both"));
        for (const QString& sql : saleSummaryFold()) c.execute(sql, {});
        out.statements = summaryRows(c);
        c.exec(QStringLiteral("RELEASE both"));
        return out;
    };
    return run(db.get()->read<BothFolds>(job));
}

// The zone belongs to the whole process, and tzset() makes the C library read the variable again.
// A test that changes it therefore affects those that run after it.
void setZone(const char* zone) {
    qputenv("TZ", zone);
    tzset();
}

}  // namespace

// Most tests build a file with fixture or plainSales, change it, and hold the kept sums against a
// second way of getting them: a fresh query, a rebuild at open, the fold's statements, or reading
// sale by sale. Inserted rows stay pending until a fold, so the order of write, fold and read
// matters in each test. Helpers fold where they need to; a test that checks the pending state
// itself counts the rows before it calls them.
class TestSaleDayTotals : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The expected days in these tests are meant for Berlin. Without a fixed zone, times with
        // an offset would change their day with the machine that runs the test.
        setZone("Europe/Berlin");
        QLoggingCategory::setFilterRules(QStringLiteral("velkaro.dashboard=false"));
    }

    void afterWrites_data() {
        QTest::addColumn<int>("writer");
        for (int i = 0; i < writers().size(); ++i) QTest::newRow(writers()[i].name) << i;
    }
    void afterWrites() {
        QFETCH(int, writer);
        LocalDb db;
        fixture(db);
        // Checks the starting point and also folds the fixture, so the writer that follows changes
        // sums that already hold these rows.
        sameSums(db);
        writers()[writer].write(db);
        sameSums(db);
        // samePeriodSums opens the file again and has the sums rebuilt, which would hide the state
        // that failed, so it runs after a clean comparison only.
        if (QTest::currentTestFailed()) return;
        samePeriodSums(db);
    }

    void programFoldAgreesWithStatements_data() {
        QTest::addColumn<int>("setting");
        // The three settings differ in what the marks have passed before the compared fold:
        // nothing, a full set of rows, or a line whose sale comes later.
        QTest::newRow("a pull into empty sums") << 0;
        QTest::newRow("late rows into kept sums") << 1;
        QTest::newRow("a line written before its sale") << 2;
    }
    void programFoldAgreesWithStatements() {
        // Rows in the program's own form are added up in the program: every sum, key and storage class
        // as the fold's statements give them.
        QFETCH(int, setting);
        LocalDb db;
        if (setting == 1) {
            plainSales(db, QStringLiteral("old"), QStringLiteral("2026-03"));
            fold(db);
            // A new month and sales on the old ones' keys, a line of a sale already added, a line of a
            // cancelled one.
            plainSales(db, QStringLiteral("new"), QStringLiteral("2026-03"));
            plainSales(db, QStringLiteral("next"), QStringLiteral("2026-04"));
            // Both lines come after the fold that took their sales. late1 must add 7 * 30 = 210 to
            // the sums of olda, whereas late2 belongs to the cancelled olde and shows whether the
            // sale's status is looked up for a late line.
            db.exec(
                "INSERT INTO sale_items (id, sale_id, product_id, product_name, quantity, selling_price, "
                "cost_price) VALUES ('late1', 'olda', 'p1', 'Хлеб', 7, 30, 12), "
                "('late2', 'olde', 'p1', 'Хлеб', 1, 30, 12)");
        } else if (setting == 2) {
            plainSales(db, QStringLiteral("x"), QStringLiteral("2026-03"));
            db.exec(
                "INSERT INTO sale_items (id, sale_id, product_id, product_name, quantity, selling_price, "
                "cost_price) VALUES ('early', 'later', 'p1', 'Хлеб', 2, 30, 12)");
            // Moves the mark past the line early while its sale is not there yet. The sale
            // inserted next is then the only pending row, and its fold has to find that line below
            // the mark.
            fold(db);
            db.exec(
                "INSERT INTO sales (id, company_id, warehouse_id, total_amount, status, sale_type, "
                "created_at) "
                "VALUES ('later', 'co-1', 'w1', 60, 'completed', 'pos', '2026-03-10T10:00:00')");
        } else {
            plainSales(db, QStringLiteral("s"), QStringLiteral("2026-03"));
            plainSales(db, QStringLiteral("t"), QStringLiteral("2026-04"));
        }
        const BothFolds both = foldBothWays(db);
        // If the program declined the batch, the comparison below would be between sums with and
        // without the pending rows.
        QVERIFY(both.inProgram);
        for (auto it = both.statements.cbegin(); it != both.statements.cend(); ++it) {
            const Rows& expected = it.value();
            const Rows& got = both.program.value(it.key());
            // An empty table would agree with an empty table and prove nothing, so the rows of
            // plainSales must reach each sum.
            QVERIFY2(!expected.isEmpty(), qPrintable(it.key()));
            QCOMPARE(got.size(), expected.size());
            for (qsizetype i = 0; i < expected.size(); ++i)
                for (const QString& column : expected[i].keys()) {
                    const QVariant a = got[i].value(column), b = expected[i].value(column);
                    const QString what =
                        QStringLiteral("%1 row %2 %3: program %4 (%5), statements %6 (%7)")
                            .arg(it.key())
                            .arg(i)
                            .arg(column, a.toString(), a.typeName(), b.toString(), b.typeName());
                    // The type is compared before the value, since 2 and 2.0 are equal as numbers
                    // but are stored differently. The two ways may take turns on one file, so they
                    // must leave the same kind of value behind.
                    QVERIFY2(a.typeId() == b.typeId(), qPrintable(what));
                    if (b.typeId() == QMetaType::Double)
                        QVERIFY2(std::abs(a.toDouble() - b.toDouble()) < 1e-9, qPrintable(what));
                    else
                        QVERIFY2(a == b, qPrintable(what));
                }
        }
    }

    void programFoldLeavesOtherRowsToStatements_data() {
        QTest::addColumn<QString>("write");
        QTest::newRow("a time with its offset")
            << "INSERT INTO sales (id, company_id, warehouse_id, total_amount, status, created_at) VALUES "
               "('o1', 'co-1', 'w1', 5, 'completed', '2026-03-06T12:00:00+03:00')";
        // 2026 is not a leap year, so the text has the right shape and still names no day.
        // Checking the form alone would let it through.
        QTest::newRow("a day no calendar has")
            << "INSERT INTO sales (id, company_id, warehouse_id, total_amount, status, created_at) VALUES "
               "('o1', 'co-1', 'w1', 5, 'completed', '2026-02-29T12:00:00')";
        QTest::newRow("a sale without a company")
            << "INSERT INTO sales (id, warehouse_id, total_amount, status, created_at) VALUES "
               "('o1', 'w1', 5, 'completed', '2026-03-06T12:00:00')";
        QTest::newRow("a quantity in words") << "INSERT INTO sale_items (id, sale_id, product_name, "
                                                "quantity) VALUES ('o1', 'sa', 'Хлеб', 'два')";
        // Each quantity fits into 64 bits, where the limit is 9223372036854775807, but the two
        // together make 18000000000000000000. The overflow shows up only while adding, after the
        // rows themselves have been accepted.
        QTest::newRow("whole quantities past 64 bits")
            << "INSERT INTO sale_items (id, sale_id, product_name, quantity) VALUES ('o1', 'sa', 'Хлеб', "
               "9000000000000000000), ('o2', 'sa', 'Хлеб', 9000000000000000000)";
    }
    void programFoldLeavesOtherRowsToStatements() {
        // A batch with one row in another form is left whole to the statements: nothing is written.
        QFETCH(QString, write);
        LocalDb db;
        plainSales(db, QStringLiteral("s"), QStringLiteral("2026-03"));
        db.exec(write);
        const std::function<bool(SqliteConnection&)> job = [](SqliteConnection& c) {
            c.exec(QStringLiteral("SAVEPOINT program"));
            // Marks of zero make each row of the file pending, since rowids given by SQLite start
            // at 1. No fold has run before, so the sums are empty and a count above zero can come
            // only from this call.
            const bool inProgram = foldPlainSales(c, 0, 0);
            const qint64 written =
                c.queryFirst(
                     QStringLiteral("SELECT (SELECT COUNT(*) FROM sale_day_totals) + (SELECT COUNT(*) FROM "
                                    "sale_line_totals) + (SELECT COUNT(*) FROM sale_name_totals)"),
                     {})
                    ->first()
                    .toLongLong();
            c.exec(QStringLiteral("RELEASE program"));
            // Both halves matter: a refusal that had already written some rows would have them
            // counted again when the statements fold the batch.
            return !inProgram && written == 0;
        };
        QVERIFY(run(db.get()->read<bool>(job)));
    }

    void madeAtOpen() {
        // A file written before the sums existed gets them filled at open; an open of a file that has
        // them leaves them as they are.
        LocalDb db;
        fixture(db);
        const QString path = db.get()->path();
        // Only the sums per day are dropped, while those per month and per line stay with their
        // old contents. The open has to rebuild these too, because the write below makes them
        // wrong as well.
        db.exec("DROP TABLE sale_day_totals");
        for (const Row& t : db.rows("SELECT name FROM sqlite_master WHERE type = 'trigger' AND tbl_name IN ('sales', 'sale_items')"))
            db.exec(QStringLiteral("DROP TRIGGER %1").arg(t.value("name").toString()));
        // The triggers must be gone before this statement, or the sums that are left would follow
        // the change.
        db.exec("UPDATE sales SET status = 'cancelled' WHERE id = 's2'");  // a write the sums did not see
        db.db.reset();
        db.db = run(PowerSyncDb::open(path));
        sameSums(db);
        QVERIFY(db.value("SELECT COUNT(*) FROM sale_day_totals").toInt() > 0);

        // A row that no sale accounts for, so a rebuild would remove it. Finding it after the next
        // open proves that the sums were kept and not made again.
        db.exec("INSERT INTO sale_day_totals VALUES ('marker', '', '2000-01-01', 1, 0, 0, 0, 0)");
        db.db.reset();
        db.db = run(PowerSyncDb::open(path));
        QCOMPARE(db.value("SELECT COUNT(*) FROM sale_day_totals WHERE company_id = 'marker'").toInt(), 1);
    }

    void midnightInOneDay() {
        // 00:00 opens its day: the sale at midnight counts on 6 March only, the one a moment before on 5 March.
        LocalDb db;
        fixture(db);
        DashboardRepository repo(nullptr, db.get());
        const std::optional<QString> all;
        const KpiData fifth = run(repo.getKpiData(kCompany, periodBounds({QDate(2026, 3, 5), QDate(2026, 3, 5)}), all));
        const KpiData sixth = run(repo.getKpiData(kCompany, periodBounds({QDate(2026, 3, 6), QDate(2026, 3, 6)}), all));
        // The day's other sales stay out: s6 is cancelled, s7 is a delivery, s8 belongs to co-2
        // and s9 to no company.
        QCOMPARE(fifth.salesCount, 2);  // s1 at 10:00 and s2 at 23:59:59.999999
        QCOMPARE(fifth.totalRevenue, 150.5);
        // From l1, 2 * 30, and l3, 3 * 10.25. The lines l2 and l7 of s1 have no cost and add
        // nothing.
        QCOMPARE(fifth.costOfGoods, 60 + 30.75);
        QCOMPARE(sixth.salesCount, 3);  // s3 at 00:00, s4 and s5
        QCOMPARE(sixth.totalRevenue, 90.0);
        const OperationsSummary both =
            run(repo.getOperationsSummary(kCompany, periodBounds({QDate(2026, 3, 5), QDate(2026, 3, 6)}), all));
        // Two and three. A sale at midnight counted on both days, or on neither, would show here
        // or in the single days above.
        QCOMPARE(both.salesCount, 5);
        const QList<ChartPoint> chart = run(repo.getRevenueChartData(kCompany, {QDate(2026, 3, 5), QDate(2026, 3, 6)},
                                                                     all, QDateTime(QDate(2026, 3, 7), QTime(9, 0))));
        QCOMPARE(chart.size(), 2);
        QCOMPARE(chart[0].value, 150.5);
        QCOMPARE(chart[1].value, 70.0 + 20.0);  // s4 (12:00 at +03:00) is 10:00 in Berlin, the same day
        const std::optional<QString> w1 = QStringLiteral("w1");
        // Narrowed to w1, 6 March keeps s3 and s5. s4 has no warehouse, so it appears in the total
        // of the company but in that of no warehouse.
        QCOMPARE(run(repo.getKpiData(kCompany, periodBounds({QDate(2026, 3, 6), QDate(2026, 3, 6)}), w1)).salesCount, 2);
    }

    void pendingRowsAddedBeforeReadingAndAtOpen() {
        // A pulled page's share is left to a fold: a reader of the sums adds it before reading, and a file
        // opened with pending rows (a pull that stopped) has them added at open.
        LocalDb db;
        fixture(db);
        // Brings the marks up to the last fixture row, so that the two pulled rows below are the
        // only pending ones.
        fold(db);
        const QJsonArray sales{QJsonObject{{"id", "s50"},
                                           {"company_id", "co-1"},
                                           {"warehouse_id", "w1"},
                                           {"total_amount", 40},
                                           {"status", "completed"},
                                           {"sale_type", "pos"},
                                           {"created_at", "2026-03-05T12:00:00"}}};
        const QJsonArray lines{QJsonObject{{"id", "l50"},
                                           {"sale_id", "s50"},
                                           {"product_name", "Хлеб"},
                                           {"quantity", 2},
                                           {"selling_price", 20},
                                           {"cost_price", 3}}};
        run(cacheBackendRows(*db.get(), pullTarget(QStringLiteral("sales")), sales));
        run(cacheBackendRows(*db.get(), pullTarget(QStringLiteral("sale_items")), lines));
        QCOMPARE(pendingRows(db), 2);
        DashboardRepository repo(nullptr, db.get());
        const KpiData fifth = run(
            repo.getKpiData(kCompany, periodBounds({QDate(2026, 3, 5), QDate(2026, 3, 5)}), std::nullopt));
        QCOMPARE(fifth.salesCount, 3);
        // The 150.5 of the fixture plus 40 from s50; the cost grows by 2 * 3 = 6. The test itself
        // calls no fold here, so the reader must have added the pending rows before it read.
        QCOMPARE(fifth.totalRevenue, 190.5);
        QCOMPARE(fifth.costOfGoods, 60 + 30.75 + 6);
        QCOMPARE(pendingRows(db), 0);

        run(cacheBackendRows(
            *db.get(), pullTarget(QStringLiteral("sale_items")),
            QJsonArray{QJsonObject{{"id", "l51"}, {"sale_id", "s3"}, {"quantity", 1}, {"cost_price", 9}}}));
        // A late line of the kept sale s3, alone in its page. It stays pending since nothing reads
        // the sums before the file is closed, which stands for a pull that stopped halfway.
        QCOMPARE(pendingRows(db), 1);
        reopen(db);
        QCOMPARE(pendingRows(db), 0);
        sameSums(db);
    }

    void formerPendingRowsAddedAtOpen() {
        // A file of an earlier build noted a pull's rows in tables of their own and kept the sums by
        // insert triggers: opened, its sums hold the noted rows' share, and nothing of that build is left.
        LocalDb db;
        fixture(db);
        fold(db);
        // Without its marks the file looks like one of the earlier build. The sums themselves
        // stay, and they hold the fixture from the fold above.
        db.exec("DROP TABLE sale_summary_folded");
        db.exec("CREATE TABLE sale_summary_batch (open INTEGER NOT NULL)");
        db.exec("CREATE TABLE sale_summary_pending_sales (rid INTEGER PRIMARY KEY)");
        db.exec("CREATE TABLE sale_summary_pending_lines (rid INTEGER PRIMARY KEY)");
        // Inserted after the fold, so neither row is in the sums. The tables below name them by
        // rowid, which is how that build remembered a share still to be added.
        sale(db, "s70", kCompany, "w1", 40, "completed", "pos", "2026-03-05T12:00:00");
        line(db, "l70", "s70", 2, 3);
        db.exec("INSERT INTO sale_summary_pending_sales SELECT rowid FROM sales WHERE id = 's70'");
        db.exec("INSERT INTO sale_summary_pending_lines SELECT rowid FROM sale_items WHERE id = 'l70'");
        // Created last, so that no insert in this test fires it. Left in the file, it would go on
        // running at each insert and refer to tables that no longer exist.
        db.exec(
            "CREATE TRIGGER sale_summaries_insert_sales AFTER INSERT ON sales WHEN NOT EXISTS (SELECT 1 FROM "
            "sale_summary_batch) BEGIN DELETE FROM sale_summary_pending_sales WHERE rid = NEW.rowid; END");
        reopen(db);
        QCOMPARE(pendingRows(db), 0);
        sameSums(db);
        // Counts the three former tables and the insert triggers on sales and their lines
        // together, so zero means that none of them is left.
        QCOMPARE(
            db.value("SELECT COUNT(*) FROM sqlite_master WHERE name IN ('sale_summary_batch', "
                     "'sale_summary_pending_sales', 'sale_summary_pending_lines') OR (type = 'trigger' AND "
                     "sql LIKE '%AFTER INSERT%' AND tbl_name IN ('sales', 'sale_items'))")
                .toInt(),
            0);
    }

    void chartAcrossZones_data() {
        QTest::addColumn<QByteArray>("zone");
        // Only the sale called gap separates the zones in the last check: it adds its 3 where
        // 02:30 exists that night and nothing where the clock skips it.
        QTest::addColumn<double>("skippedHour");  // what the sale at 02:30 on 29 March adds to the chart
        QTest::newRow("Berlin: 02:30 on 29 March does not exist") << QByteArray("Europe/Berlin") << 0.0;
        QTest::newRow("Bishkek: no clock change") << QByteArray("Asia/Bishkek") << 3.0;
        QTest::newRow("New York: other days change") << QByteArray("America/New_York") << 3.0;
    }
    void chartAcrossZones() {
        // The sums hold no time zone: the same file charts as sale-by-sale reading does in each zone.
        QFETCH(QByteArray, zone);
        QFETCH(double, skippedHour);
        LocalDb db;
        fixture(db);
        const QString done = QStringLiteral("completed");
        const QString pos = QStringLiteral("pos");
        // Each sale aims at one trap: gap and ny at an hour skipped in Berlin and in New York,
        // twice at an hour Berlin has two times, utc at a date that depends on the zone, late at
        // the last second of a month, and space at a blank in place of the T, which sorts before
        // it in text comparisons.
        sale(db, "gap", kCompany, "w1", 3, done, pos, "2026-03-29T02:30:00");
        sale(db, "twice", kCompany, "w1", 4, done, pos, "2026-10-25T02:30:00");
        sale(db, "utc", kCompany, "w2", 6, done, pos, "2026-03-28T23:30:00Z");
        sale(db, "ny", kCompany, "w2", 8, done, pos, "2026-03-08T02:30:00");
        sale(db, "late", kCompany, "w1", 9, done, pos, "2026-03-31T23:59:59");
        sale(db, "space", kCompany, "w1", 10, done, pos, "2026-03-30 12:00:00");
        // Set after the rows are written and before anything is read, so the file is the same in
        // each zone and just the reading differs.
        setZone(zone.constData());
        DashboardRepository repo(nullptr, db.get());
        const std::optional<QString> all;
        // Two full months that hold the clock changes, and a short period around the change in
        // March. In the short one the sale utc falls on 28 March in New York but on 29 March in
        // Berlin and Bishkek.
        for (const DatePeriod& period : {DatePeriod{QDate(2026, 3, 1), QDate(2026, 3, 31)},
                                         DatePeriod{QDate(2026, 10, 1), QDate(2026, 10, 31)},
                                         DatePeriod{QDate(2026, 3, 28), QDate(2026, 3, 30)}}) {
            const QList<ChartPoint> chart =
                run(repo.getRevenueChartData(kCompany, period, all, QDateTime(QDate(2026, 12, 1), QTime(9, 0))));
            QList<double> values;
            for (const ChartPoint& p : chart) values << p.value;
            QCOMPARE(values, chartSaleBySale(db, period));
        }
        const QList<ChartPoint> march =
            run(repo.getRevenueChartData(kCompany, {QDate(2026, 3, 29), QDate(2026, 3, 30)}, all, QDateTime()));
        // Checks a fixed number too, since the two ways of reading could share a mistake. In
        // Berlin and Bishkek utc is local to 29 March, yet it is not in this sum: its text begins
        // with 28 March and lies before the period's lower bound.
        QCOMPARE(march[0].value, skippedHour);
        setZone("Europe/Berlin");
    }
};

QTEST_MAIN(TestSaleDayTotals)
#include "tst_sale_day_totals.moc"
