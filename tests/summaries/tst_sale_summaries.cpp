// The figures served from the kept sale sums or from indexes equal the same figures read line by line:
// the dashboard's key figures, operations summary, chart, the average check's amounts, the stock counts'
// losses, top products, goods and services, stock alerts and top clients over a table of ranges (today, a closed month, a range across a month's edge, a
// month to today, a range from a month's fifth day to today, a year), and the kitchen analytics of each warehouse, on the trading generator's data and again after
// late rows (a pull of another till's offline sales in a closed month, sales of that month cancelled
// by the pull, among them its latest, a line pulled into an old sale, a sale written late on the till,
// a line deleted and one changed on the till).

#include "dashboard_demo_data.h"
#include "data/backend_row_cache.h"
#include "data/dashboard_repository.h"
#include "data/kitchen_analytics_repository.h"
#include "data/power_sync_db.h"
#include "data/sale_day_totals.h"
#include "models/record_json.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace velkaro;

namespace {

// The inserts written as raw SQL below repeat this id as the literal 'co-1', so changing it here
// alone would leave those rows outside every figure that filters on the company.
const QString kCompany = QStringLiteral("co-1");
// A fixed today keeps the literal dates of the late rows in their places: 2026-10-31 and the
// November days lie in months already over, and 2026-12-20 lies after today but in today's month.
// Moving this date means moving them too.
const QDate kToday(2026, 12, 14);

// The column list comes from the repository itself, so the late rows fill the same columns as its
// own pull. Existing rows matter here because the two cancelled sales come in under ids the
// database already holds, while the other pulled sales and lines are new.
CacheTarget pullTarget(const QString& table) {
    CacheTarget t;
    t.table = table;
    t.columns = DashboardRepository::pulledColumns(table);
    t.existing = CacheTarget::Existing::Merge;
    t.missing = CacheTarget::Missing::WriteNull;
    t.localTimes = true;
    return t;
}

// The sale carries no client; a caller that needs one inserts it afterwards. To cancel an old
// sale, the caller passes back its own warehouse, total and time, so that the status is what moves
// it out of the figures.
QJsonObject pulledSale(const QString& id, const QString& warehouse, double total, const QString& status,
                       const QString& at) {
    return {{"id", id}, {"company_id", kCompany}, {"warehouse_id", warehouse}, {"total_amount", total},
            {"status", status}, {"sale_type", "pos"}, {"created_at", at}};
}

// No product_id and no executor_name are given. These lines therefore reach the figures grouped by
// product name, and a service among them is looked up under an empty executor.
QJsonObject pulledLine(const QString& id, const QString& sale, const QString& name, int qty, double price,
                       double cost, const QString& type) {
    return {{"id", id}, {"sale_id", sale}, {"product_name", name}, {"quantity", qty}, {"selling_price", price},
            {"cost_price", cost}, {"item_type", type}};
}

// Late rows into a closed month, as the pull and the till write them.
void writeLateRows(PowerSyncDb& db) {
    // Both arrays are filled first and written together further down, so the lookups of old sales
    // in between still see the database as it was before the pull.
    QJsonArray sales, lines;
    for (int i = 0; i < 3; ++i) {
        const QString id = QStringLiteral("late-%1").arg(i);
        // The three sales fall on 3, 4 and 5 November with totals of 100, 101 and 102, the first
        // in w1 and the others in w2. Their two lines add up to the total: 2 × 30 for the product
        // and 40 + i for the service. The third gets no client, so it must count in revenue but
        // not among the top clients. The pattern takes a single digit for the day.
        QJsonObject sale = pulledSale(id, i ? "w2" : "w1", 100 + i, "completed", QStringLiteral("2026-11-0%1T18:30:00").arg(3 + i));
        // A client of the generator's, and one new.
        if (i < 2) sale.insert("client_id", i ? "c-late" : "c1");
        if (i < 2) sale.insert("client_name", i ? "Поздний клиент" : "Бакыт Асанов");
        sales.append(sale);
        lines.append(pulledLine(id + "-a", id, "Товар 1", 2, 30, 12, "product"));
        lines.append(pulledLine(id + "-b", id, "Стрижка", 1, 40 + i, 0, "service"));
    }
    // A name sold only on the third, before a period that starts on the fifth.
    lines.append(pulledLine("late-0-c", "late-0", "Только третьего", 1, 9, 3, "product"));
    // A sale the generator wrote, now cancelled by another till, and a line pulled into another old sale.
    const Row old = runTask(db.get("SELECT id, warehouse_id, total_amount, created_at FROM sales WHERE status = 'completed' "
                               "AND created_at >= '2026-11-10' AND created_at < '2026-11-11' ORDER BY id LIMIT 1"));
    // This sale's lines stay in sale_items untouched. Sums kept per product must still lose them,
    // because each comparison joins the lines to a sale whose status is completed.
    sales.append(pulledSale(old.value("id").toString(), old.value("warehouse_id").toString(),
                            old.value("total_amount").toDouble(), "cancelled", old.value("created_at").toString()));
    // The month's latest sale, which holds the latest time of its products, names and client, cancelled too.
    const Row latest = runTask(db.get("SELECT id, warehouse_id, total_amount, created_at FROM sales WHERE status = 'completed' "
                                  "AND created_at >= '2026-11-01' AND created_at < '2026-12-01' ORDER BY created_at DESC LIMIT 1"));
    // Cancelling the sale that holds the greatest time is harder than cancelling another:
    // quantities and amounts can be subtracted, but a latest time can't, so the next latest has to
    // be found again among the sales that remain.
    sales.append(pulledSale(latest.value("id").toString(), latest.value("warehouse_id").toString(),
                            latest.value("total_amount").toDouble(), "cancelled", latest.value("created_at").toString()));
    const Row other = runTask(db.get("SELECT id FROM sales WHERE status = 'completed' AND created_at >= '2026-11-20' "
                                 "AND created_at < '2026-11-21' ORDER BY id LIMIT 1"));
    // The line adds 5 × 11 = 55 to the product figures, while the sale's own total_amount stays as
    // it was. Revenue is read from the sales and the product lists from the lines, so only the
    // latter change.
    lines.append(pulledLine("late-line", other.value("id").toString(), "Товар 2", 5, 11, 4, "product"));
    runTask(cacheBackendRows(db, pullTarget(QStringLiteral("sales")), sales));
    runTask(cacheBackendRows(db, pullTarget(QStringLiteral("sale_items")), lines));
    // A till's sale written late, and a line without a name or type.
    runTask(db.execute("INSERT INTO sales (id, company_id, warehouse_id, total_amount, status, sale_type, created_at) "
                   "VALUES ('late-till', 'co-1', 'w1', 77.5, 'completed', NULL, '2026-10-31T23:59:59.500')"));
    // With neither name nor type, this line takes different paths. It counts as goods in the goods
    // total (77.5) and the cost of goods (20), but it is in no list by product name. The kitchen's
    // food cost skips it, since a comparison of NULL with 'service' is not true in SQL.
    runTask(db.execute("INSERT INTO sale_items (id, sale_id, product_name, quantity, selling_price, cost_price) "
                   "VALUES ('late-till-a', 'late-till', NULL, 1, 77.5, 20)"));
    // The lines of November's latest sale still completed: one deleted, one changed.
    const Row next = runTask(db.get("SELECT s.id FROM sales s WHERE s.status = 'completed' AND s.created_at >= '2026-11-01' "
                                "AND s.created_at < '2026-12-01' AND (SELECT COUNT(*) FROM sale_items WHERE sale_id = s.id) > 1 "
                                "ORDER BY s.created_at DESC LIMIT 1"));
    // The sale was looked up after the pull, so the one just cancelled is not picked again. It
    // must have more than one line: the smallest id is deleted here, and the greatest id must
    // still be there for the update that follows.
    runTask(db.execute("DELETE FROM sale_items WHERE id = (SELECT MIN(id) FROM sale_items WHERE sale_id = ?)",
                       {next.value("id")}));
    // Changing the name along with the quantity makes the line leave one product's sums with its
    // old quantity and enter those of another with the new one, for example 2 off the old name and
    // 6 onto 'Товар 3'.
    runTask(db.execute("UPDATE sale_items SET quantity = quantity + 4, product_name = 'Товар 3' "
                       "WHERE id = (SELECT MAX(id) FROM sale_items WHERE sale_id = ?)", {next.value("id")}));
}

// For statements of one row and one column. The callers use COUNT and SQLite's TOTAL, which give 0
// rather than NULL when no row matches, so an empty period needs no special case.
double one(PowerSyncDb& db, const QString& sql, const QVariantList& params) {
    return runTask(db.get(sql, params)).first().toDouble();
}

// Sums added in a different order differ in their last digits, so exact equality would fail. The
// tolerance is a millionth of b, the figure read from the lines, and never less than 0.000001: for
// 50,000 it is 0.05, for anything up to 1 it is 0.000001.
bool near(double a, double b) {
    return std::abs(a - b) <= 1e-6 * std::max(1.0, std::abs(b));
}

// The kitchen's five figures as they were read before the sums: from the lines themselves.
KitchenFigures kitchenLineByLine(PowerSyncDb& db, const QString& warehouse) {
    // These figures have no period and no filter on the sale type, unlike the dashboard's. Revenue
    // comes from the sales' totals, everything else from their lines.
    KitchenFigures f;
    f.revenue = one(db, "SELECT TOTAL(total_amount) FROM sales WHERE warehouse_id = ? AND status = 'completed'", {warehouse});
    const Rows items = runTask(db.getAll(
        "SELECT si.product_name AS name, SUM(si.quantity) AS qty, TOTAL(si.selling_price * si.quantity) AS total, "
        "TOTAL(CASE WHEN si.item_type != 'service' THEN si.cost_price * si.quantity END) AS cost FROM sale_items si "
        "JOIN sales s ON si.sale_id = s.id WHERE s.warehouse_id = ? AND s.status = 'completed' GROUP BY si.product_name",
        {warehouse}));
    // The food cost is added up over every product while the list is built, before it is cut to
    // the limit, so products outside the top list still count in it.
    QList<KitchenTopItem> all;
    for (const Row& r : items) {
        all.append({r.value("name").toString(), r.value("qty").toDouble(), r.value("total").toDouble()});
        f.foodCost += r.value("cost").toDouble();
    }
    // The caller compares the two lists position by position, names included. A stable sort leaves
    // products of equal quantity in the order the statement returned them, so ties come out the
    // same way on each run.
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.quantity > b.quantity; });
    f.topItems = all.mid(0, KitchenAnalyticsRepository::kListLimit);
    return f;
}

// The rows of a statement keyed by its first `keys` columns joined.
QHash<QString, Row> keyed(PowerSyncDb& db, const QString& sql, const QVariantList& params, const QStringList& keys) {
    // The keys must be the columns the statement groups by. With fewer, two groups would share a
    // key, the later would replace the earlier and the size compared by the caller would be too
    // small. A NULL becomes an empty text, so a haircut without an executor is found under
    // "Стрижка|".
    QHash<QString, Row> out;
    for (const Row& r : runTask(db.getAll(sql, params))) {
        QStringList k;
        for (const QString& key : keys) k << r.value(key).toString();
        out.insert(k.join(QLatin1Char('|')), r);
    }
    return out;
}

// Uses the application's own parser, so an expected time is read from its text just as the models'
// times are, and an unreadable text gives an invalid time.
QDateTime timeOf(const QVariant& text) {
    return json::parseDateTime(text.toString());
}

// Top products, goods and services, stock alerts and top clients of the period (all of each list)
// against the same groups read from the lines; `where` picks the period's sales as `s`.
void listsEqualLineByLine(PowerSyncDb& db, DashboardRepository& repo, const PeriodBounds& b,
                          const std::optional<QString>& warehouse, const QString& where, const QVariantList& p) {
    // `where` brings its own placeholders, and every statement built here adds none, so the same p
    // fits them all. A failed check returns from this function only; the caller has to ask whether
    // the test has failed.
    const QString lines = QStringLiteral("FROM sale_items si JOIN sales s ON si.sale_id = s.id WHERE ") + where;
    const QString sums = QStringLiteral("SUM(si.quantity) AS qty, TOTAL(si.quantity * si.selling_price) AS total, "
                                        "TOTAL(si.quantity * COALESCE(si.cost_price, 0)) AS cost, MAX(s.created_at) AS last ");
    // A limit of 1 << 20, over a million, keeps the list from being cut, so its size can be
    // compared with the number of groups.
    const QList<TopProduct> top = runTask(repo.getTopProducts(kCompany, b, 1 << 20, warehouse));
    const QHash<QString, Row> names = keyed(db, "SELECT si.product_name AS name, " + sums + lines +
                                                    " AND si.product_name IS NOT NULL GROUP BY si.product_name", p, {"name"});
    // Equal sizes, together with each name being found below, show that nothing is left out or
    // added. This catches a product kept with a quantity of zero, such as 'Только третьего' when
    // the period starts on the fifth.
    QCOMPARE(top.size(), names.size());
    for (qsizetype i = 0; i < top.size(); ++i) {
        const Row r = names.value(top[i].productName);
        QVERIFY2(!r.isEmpty(), qPrintable(top[i].productName));
        QCOMPARE(top[i].totalQty, r.value("qty").toInt());
        QVERIFY(near(top[i].revenue, r.value("total").toDouble()));
        QVERIFY(near(top[i].profit, r.value("total").toDouble() - r.value("cost").toDouble()));
        QCOMPARE(top[i].lastSold, timeOf(r.value("last")));
        // Only the falling order of quantities is checked. Products with equal quantities may
        // stand in any order, which is why the rows are looked up by name and not by position.
        if (i > 0) QVERIFY(top[i - 1].totalQty >= top[i].totalQty);
    }

    const GoodsServicesBreakdown g = runTask(repo.getGoodsServicesBreakdown(kCompany, b, warehouse));
    // A line without a type counts as goods. The same condition serves the totals and the list,
    // but the list also needs a name, so the totals can be larger than the sum of the list.
    const QString goodsWhere = QStringLiteral(" AND (si.item_type IS NULL OR si.item_type = 'product')");
    QVERIFY(near(g.goodsTotal, one(db, "SELECT TOTAL(si.quantity * si.selling_price) " + lines + goodsWhere, p)));
    QVERIFY(near(g.goodsProfit, one(db, "SELECT TOTAL(si.quantity * si.selling_price) - TOTAL(si.quantity * "
                                        "COALESCE(si.cost_price, 0)) " + lines + goodsWhere, p)));
    QVERIFY(near(g.servicesTotal, one(db, "SELECT TOTAL(si.quantity * si.selling_price) " + lines +
                                              " AND si.item_type = 'service'", p)));
    const QHash<QString, Row> goods = keyed(db, "SELECT si.product_name AS name, " + sums + lines + goodsWhere +
                                                    " AND si.product_name IS NOT NULL GROUP BY si.product_name", p, {"name"});
    QCOMPARE(g.goodsList.size(), goods.size());
    for (const QVariantMap& m : g.goodsList) {
        const Row r = goods.value(m.value("product_name").toString());
        QCOMPARE(m.value("qty").toInt(), r.value("qty").toInt());
        QVERIFY(near(m.value("total").toDouble(), r.value("total").toDouble()));
        QVERIFY(near(m.value("total_cost").toDouble(), r.value("cost").toDouble()));
        // The lists keep the time as the text stored with the sale, so it is compared as text,
        // unlike the parsed times of the top products.
        QCOMPARE(m.value("last_sold_at").toString(), r.value("last").toString());
    }
    const QHash<QString, Row> services = keyed(db, "SELECT si.product_name AS name, si.executor_name AS executor, " + sums +
                                                       lines + " AND si.item_type = 'service' AND si.product_name IS NOT NULL "
                                                               "GROUP BY si.product_name, si.executor_name",
                                               p, {"name", "executor"});
    QCOMPARE(g.servicesList.size(), services.size());
    for (const QVariantMap& m : g.servicesList) {
        const Row r = services.value(m.value("product_name").toString() + '|' + m.value("executor_name").toString());
        QCOMPARE(m.value("qty").toInt(), r.value("qty").toInt());
        QVERIFY(near(m.value("total").toDouble(), r.value("total").toDouble()));
        QCOMPARE(m.value("last_sold_at").toString(), r.value("last").toString());
    }

    // Stock alerts count every completed sale, whatever its type.
    QString anySale = where;
    // The clause is removed by its exact text, so it must match the one figuresEqualLineByLine
    // builds, spaces included; otherwise nothing is replaced and other sale types stay out of the
    // expected figures. It holds no placeholder, so p still fits.
    anySale.replace(QStringLiteral(" AND (s.sale_type = 'pos' OR s.sale_type IS NULL)"), QString());
    const QHash<QString, Row> sold = keyed(db, "SELECT si.product_id AS id, " + sums +
                                                   "FROM sale_items si JOIN sales s ON si.sale_id = s.id WHERE " + anySale +
                                                   " AND si.product_id IS NOT NULL GROUP BY si.product_id", p, {"id"});
    const QList<Product> alerts = runTask(repo.getStockAlertProducts(kCompany, b, warehouse));
    // Without this check an empty list would pass, as the loop would compare nothing.
    QVERIFY(!alerts.isEmpty());
    for (const Product& a : alerts) {
        // A product not sold in the period has no row here; the empty row reads as 0, which its
        // alert must show too. Its last sale is then not compared, as the lines of the period say
        // nothing about it.
        const Row r = sold.value(a.id());
        QCOMPARE(a.soldLast30Days(), r.value("qty").toInt());
        if (r.isEmpty()) continue;
        QCOMPARE(a.lastSoldAt().value_or(QDateTime()), timeOf(r.value("last")));
    }

    const QList<TopClient> clients = runTask(repo.getTopClients(kCompany, b, 1 << 20, warehouse));
    const Rows byClient = runTask(db.getAll("SELECT s.client_name AS name, COUNT(*) AS n, TOTAL(s.total_amount) AS spent, "
                                            "MAX(s.created_at) AS last FROM sales s WHERE " + where +
                                            " AND s.client_id IS NOT NULL GROUP BY s.client_id, s.client_name "
                                            "ORDER BY spent DESC", p));
    // Clients are compared by position, so both sides must order by the amount spent. A client is
    // an id together with a name: the same id under two names makes two rows.
    QCOMPARE(clients.size(), byClient.size());
    for (qsizetype i = 0; i < clients.size(); ++i) {
        QCOMPARE(clients[i].clientName, byClient[i].value("name").toString());
        QCOMPARE(clients[i].purchasesCount, byClient[i].value("n").toInt());
        QVERIFY(near(clients[i].totalSpent, byClient[i].value("spent").toDouble()));
        // A time that cannot be read is shown as now.
        if (const QDateTime last = timeOf(byClient[i].value("last")); last.isValid()) QCOMPARE(clients[i].lastPurchaseAt, last);
    }
}

}  // namespace

// The trading data is generated once, and each data row works on its own copy of the file, so late
// rows written for one never reach another. Every check sets a figure from a repository beside the
// same figure read straight from sales and lines in that copy.
class TstSaleSummaries : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Path of the generated database, set once in initTestCase and afterwards only copied from.
    QString m_generated;

private slots:
    void initTestCase() {
        QLoggingCategory::setFilterRules(QStringLiteral("velkaro.*=false"));
        QVERIFY(m_dir.isValid());
        m_generated = m_dir.filePath(QStringLiteral("generated.db"));
        // Opened and closed again before the generator gets the path, so that it finds a database
        // already set up and no connection is left open on the file.
        runTask(PowerSyncDb::open(m_generated)).reset();
        demo::TradingPlan plan;
        plan.companyId = kCompany;
        plan.today = kToday;
        // Seventy-five days before 14 December is 30 September, so the ranges that start in
        // October and November have sales to sum, while the year also takes in months from before
        // the trading began.
        plan.days = 75;
        plan.salesPerDay = 24;
        plan.productsPerWarehouse = 40;
        plan.auditItems = 5;
        demo::generateTrading(m_generated, plan);
        // Left closed, so that each row copies the whole file.
        runTask(PowerSyncDb::open(m_generated)).reset();
    }

    void figuresEqualLineByLine_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        // 0: none, 1: late rows, 2: late rows and a time in an odd form, 3: late rows and a sale dated after today
        QTest::addColumn<int>("late");
        const struct {
            const char* name;
            QDate from, to;
        } ranges[] = {{"today", kToday, kToday},
                      {"a closed month", {2026, 11, 1}, {2026, 11, 30}},
                      {"across a month's edge", {2026, 10, 20}, {2026, 11, 10}},
                      {"this month to today", {2026, 12, 1}, kToday},
                      {"from a month's fifth day to today", {2026, 11, 5}, kToday},
                      {"a year", kToday.addDays(-364), kToday}};
        // Each range gives two rows, one on the data as generated and one after the late rows. The
        // year runs from 15 December 2025 to 14 December 2026, 365 days with both ends.
        for (const auto& r : ranges) {
            QTest::newRow(r.name) << r.from << r.to << 0;
            QTest::newRow(qPrintable(QStringLiteral("%1, after late rows").arg(QLatin1String(r.name)))) << r.from << r.to
                                                                                                       << 1;
        }
        // "2026-11-00…" falls before November's first day: in October's range, under no month.
        QTest::newRow("a year, after a time in an odd form") << kToday.addDays(-364) << kToday << 2;
        // Today's month is then read from the lines: its summary holds the later sale.
        QTest::newRow("this month to today, after a sale dated after today") << QDate(2026, 12, 1) << kToday << 3;
        QTest::newRow("from the fifth to today, after a sale dated after today") << QDate(2026, 11, 5) << kToday << 3;
    }

    void figuresEqualLineByLine() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(int, late);
        // Declared before the database so that it is destroyed after it: the connection closes
        // first, then the directory with the copy is removed.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("copy.db"));
        QVERIFY(QFile::copy(m_generated, path));
        std::unique_ptr<PowerSyncDb> db = runTask(PowerSyncDb::open(path));
        if (late) writeLateRows(*db);
        // Three at 30 make the 90 of the sale, in w2. The times are compared as text, so the
        // year's range takes it in, and every figure but the chart must count it although its date
        // doesn't exist.
        if (late == 2) {
            runTask(db->execute("INSERT INTO sales (id, company_id, warehouse_id, client_id, client_name, total_amount, "
                                "status, created_at) VALUES ('odd', 'co-1', 'w2', 'c1', 'Бакыт Асанов', 90, 'completed', "
                                "'2026-11-00T10:00:00')"));
            runTask(db->execute("INSERT INTO sale_items (id, sale_id, product_id, product_name, quantity, selling_price, "
                                "cost_price, item_type) VALUES ('odd-a', 'odd', 'w2-p1', 'Товар 1', 3, 30, 10, 'product')"));
        }
        // Two at 30 make 60, in w2. Both ranges used with this case end on 14 December, so no
        // dashboard figure may hold the 60, whereas the kitchen's figures have no period and must
        // count it.
        if (late == 3) {
            runTask(db->execute("INSERT INTO sales (id, company_id, warehouse_id, client_id, client_name, total_amount, "
                                "status, created_at) VALUES ('after', 'co-1', 'w2', 'c1', 'Бакыт Асанов', 60, 'completed', "
                                "'2026-12-20T10:00:00')"));
            runTask(db->execute("INSERT INTO sale_items (id, sale_id, product_id, product_name, quantity, selling_price, "
                                "cost_price, item_type) VALUES ('after-a', 'after', 'w2-p1', 'Товар 1', 2, 30, 10, 'product')"));
        }

        DashboardRepository repo(nullptr, db.get());
        const PeriodBounds b = periodBounds({from, to});
        for (const std::optional<QString>& warehouse : {std::optional<QString>(), std::optional<QString>("w2")}) {
            // The placeholders stand in the order company, start, end, warehouse, the order in
            // which p is filled. The end is exclusive, and a sale without a type counts as a till
            // sale.
            const QString where = QStringLiteral("s.company_id = ? AND s.created_at >= ? AND s.created_at < ? AND "
                                                 "s.status = 'completed' AND (s.sale_type = 'pos' OR s.sale_type IS NULL)") +
                                  (warehouse ? QStringLiteral(" AND s.warehouse_id = ?") : QString());
            QVariantList p{kCompany, b.start, b.end};
            if (warehouse) p << *warehouse;
            const QString what = warehouse ? *warehouse : QStringLiteral("all warehouses");
            const KpiData k = runTask(repo.getKpiData(kCompany, b, warehouse));
            QCOMPARE(double(k.salesCount), one(*db, "SELECT COUNT(*) FROM sales s WHERE " + where, p));
            QVERIFY2(near(k.totalRevenue, one(*db, "SELECT TOTAL(total_amount) FROM sales s WHERE " + where, p)), qPrintable(what));
            QVERIFY2(near(k.costOfGoods, one(*db, "SELECT TOTAL(si.cost_price * si.quantity) FROM sales s JOIN sale_items si "
                                                  "ON si.sale_id = s.id WHERE " + where, p)),
                     qPrintable(what));
            const OperationsSummary o = runTask(repo.getOperationsSummary(kCompany, b, warehouse));
            QCOMPARE(double(o.salesCount), double(k.salesCount));
            QVERIFY(near(o.salesTotal, k.totalRevenue));
            // The points are added up, so what is checked is that the chart loses or doubles no
            // sale, not which point each falls in. It is given the dates themselves and a fixed
            // time of day instead of the period's bounds.
            double chart = 0;
            for (const ChartPoint& point : runTask(repo.getRevenueChartData(kCompany, {from, to}, warehouse, QDateTime(kToday, QTime(23, 0)))))
                chart += point.value;
            // The chart leaves out a sale whose time cannot be read.
            QVERIFY2(near(chart, one(*db, "SELECT TOTAL(total_amount) FROM sales s WHERE total_amount > 0 AND s.id != 'odd' "
                                          "AND " + where, p)),
                     qPrintable(what));
            // The average check's amounts against the period's sales sorted, largest first.
            const SaleAmounts amounts = runTask(repo.getSaleAmounts(kCompany, b, warehouse));
            const Rows sorted = runTask(db->getAll("SELECT s.total_amount AS a FROM sales s WHERE " + where +
                                                   " ORDER BY s.total_amount DESC", p));
            // With no sales only the count is compared, since there is no first, last or middle
            // row to read.
            QCOMPARE(amounts.count, int(sorted.size()));
            if (!sorted.isEmpty()) {
                QCOMPARE(amounts.largest, sorted.first().value("a").toDouble());
                QCOMPARE(amounts.smallest, sorted.last().value("a").toDouble());
                // The list runs from the largest down, so with an even count the lower of the two
                // middle amounts is taken: for 40, 30, 20, 10 the index is 2 and the amount 20.
                QCOMPARE(amounts.middle, sorted[sorted.size() / 2].value("a").toDouble());
            }
            // The stock counts' losses and the largest shortfalls against the counted lines.
            const QString counted = QStringLiteral(
                "FROM audit_items ai JOIN audits a ON ai.audit_id = a.id WHERE a.company_id = ? AND a.created_at >= ? "
                "AND a.created_at < ? AND a.status = 'completed'") + (warehouse ? QStringLiteral(" AND a.warehouse_id = ?") : QString());
            // What the stock should be when counted: the quantity at the start plus what moved
            // during the count. With 10 at the start, -2 moved, 5 counted and a cost of 4, the
            // loss is (8 - 5) × 4 = 12. Items not checked and surpluses add nothing, so a surplus
            // does not offset a loss.
            const QString expected = QStringLiteral("(ai.snapshot_quantity + COALESCE(ai.movements_during_audit, 0))");
            QVERIFY(near(k.auditLosses, one(*db, QStringLiteral("SELECT TOTAL(CASE WHEN ai.is_checked = 1 AND ai.actual_quantity < %1 "
                                                                "THEN (%1 - ai.actual_quantity) * ai.cost_price END) ").arg(expected) + counted, p)));
            const Rows shortfalls = runTask(db->getAll(
                QStringLiteral("SELECT ai.product_name AS name, (%1 - ai.actual_quantity) * ai.cost_price AS loss ").arg(expected) +
                    counted + QStringLiteral(" AND ai.is_checked = 1 AND ai.actual_quantity < %1 ORDER BY loss DESC, ai.rowid LIMIT 10").arg(expected),
                p));
            // Compared by position, so among equal losses the repository must also put the earlier
            // row first, and it must stop at ten.
            const QList<QVariantMap> shortages = runTask(repo.getAuditShortageItems(kCompany, b, warehouse));
            QCOMPARE(shortages.size(), shortfalls.size());
            for (qsizetype i = 0; i < shortages.size(); ++i) {
                QCOMPARE(shortages[i].value("product_name"), shortfalls[i].value("name"));
                QCOMPARE(shortages[i].value("loss").toDouble(), shortfalls[i].value("loss").toDouble());
            }
            listsEqualLineByLine(*db, repo, b, warehouse, where, p);
            // A failure inside the helper doesn't end this function. Stopping here also puts the
            // warehouse into the message, which the helper's own checks don't name.
            if (QTest::currentTestFailed()) QFAIL(qPrintable(what));
        }
        KitchenAnalyticsRepository kitchen(db.get());
        // The kitchen always reads one warehouse over all time, so these checks don't depend on
        // the row's range. For a warehouse without completed sales both sides must give zeros and
        // an empty list.
        for (const QString& warehouse : {QStringLiteral("w1"), QStringLiteral("w2"), QStringLiteral("w9")}) {
            const KitchenFigures kept = runTask(kitchen.load(warehouse));
            const KitchenFigures lines = kitchenLineByLine(*db, warehouse);
            QVERIFY2(near(kept.revenue, lines.revenue), qPrintable(warehouse));
            QVERIFY2(near(kept.foodCost, lines.foodCost), qPrintable(warehouse));
            QCOMPARE(kept.topItems.size(), lines.topItems.size());
            for (qsizetype i = 0; i < kept.topItems.size(); ++i) {
                QCOMPARE(kept.topItems[i].productName, lines.topItems[i].productName);
                QCOMPARE(kept.topItems[i].quantity, lines.topItems[i].quantity);
                QVERIFY(near(kept.topItems[i].total, lines.topItems[i].total));
            }
        }
    }
};

// The test shows no window, so it runs on a core application and needs no display.
QTEST_GUILESS_MAIN(TstSaleSummaries)
#include "tst_sale_summaries.moc"
