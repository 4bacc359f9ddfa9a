// The figures served from the kept sale sums equal the same figures read line by line: the
// dashboard's key figures, operations summary and chart over a table of ranges (today, a closed month,
// a range across a month's edge, a year), and the kitchen analytics of each warehouse, on the trading
// generator's data and again after late rows (a pull of another till's offline sales in a closed
// month, a sale of that month cancelled by the pull, a line pulled into an old sale, a sale written
// late on the till).

#include "dashboard_demo_data.h"
#include "data/backend_row_cache.h"
#include "data/dashboard_repository.h"
#include "data/kitchen_analytics_repository.h"
#include "data/power_sync_db.h"
#include "data/sale_day_totals.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace velkaro;

namespace {

const QString kCompany = QStringLiteral("co-1");
const QDate kToday(2026, 12, 14);

CacheTarget pullTarget(const QString& table) {
    CacheTarget t;
    t.table = table;
    t.columns = DashboardRepository::pulledColumns(table);
    t.existing = CacheTarget::Existing::Merge;
    t.missing = CacheTarget::Missing::WriteNull;
    t.localTimes = true;
    return t;
}

QJsonObject pulledSale(const QString& id, const QString& warehouse, double total, const QString& status,
                       const QString& at) {
    return {{"id", id}, {"company_id", kCompany}, {"warehouse_id", warehouse}, {"total_amount", total},
            {"status", status}, {"sale_type", "pos"}, {"created_at", at}};
}

QJsonObject pulledLine(const QString& id, const QString& sale, const QString& name, int qty, double price,
                       double cost, const QString& type) {
    return {{"id", id}, {"sale_id", sale}, {"product_name", name}, {"quantity", qty}, {"selling_price", price},
            {"cost_price", cost}, {"item_type", type}};
}

// Late rows into a closed month, as the pull and the till write them.
void writeLateRows(PowerSyncDb& db) {
    QJsonArray sales, lines;
    for (int i = 0; i < 3; ++i) {
        const QString id = QStringLiteral("late-%1").arg(i);
        sales.append(pulledSale(id, i ? "w2" : "w1", 100 + i, "completed", QStringLiteral("2026-11-0%1T18:30:00").arg(3 + i)));
        lines.append(pulledLine(id + "-a", id, "Товар 1", 2, 30, 12, "product"));
        lines.append(pulledLine(id + "-b", id, "Стрижка", 1, 40 + i, 0, "service"));
    }
    // A sale the generator wrote, now cancelled by another till, and a line pulled into another old sale.
    const Row old = runTask(db.get("SELECT id, warehouse_id, total_amount, created_at FROM sales WHERE status = 'completed' "
                               "AND created_at >= '2026-11-10' AND created_at < '2026-11-11' ORDER BY id LIMIT 1"));
    sales.append(pulledSale(old.value("id").toString(), old.value("warehouse_id").toString(),
                            old.value("total_amount").toDouble(), "cancelled", old.value("created_at").toString()));
    const Row other = runTask(db.get("SELECT id FROM sales WHERE status = 'completed' AND created_at >= '2026-11-20' "
                                 "AND created_at < '2026-11-21' ORDER BY id LIMIT 1"));
    lines.append(pulledLine("late-line", other.value("id").toString(), "Товар 2", 5, 11, 4, "product"));
    runTask(cacheBackendRows(db, pullTarget(QStringLiteral("sales")), sales));
    runTask(cacheBackendRows(db, pullTarget(QStringLiteral("sale_items")), lines));
    // A till's sale written late, and a line without a name or type.
    runTask(db.execute("INSERT INTO sales (id, company_id, warehouse_id, total_amount, status, sale_type, created_at) "
                   "VALUES ('late-till', 'co-1', 'w1', 77.5, 'completed', NULL, '2026-10-31T23:59:59.500')"));
    runTask(db.execute("INSERT INTO sale_items (id, sale_id, product_name, quantity, selling_price, cost_price) "
                   "VALUES ('late-till-a', 'late-till', NULL, 1, 77.5, 20)"));
}

double one(PowerSyncDb& db, const QString& sql, const QVariantList& params) {
    return runTask(db.get(sql, params)).first().toDouble();
}

bool near(double a, double b) {
    return std::abs(a - b) <= 1e-6 * std::max(1.0, std::abs(b));
}

// The kitchen's five figures as they were read before the sums: from the lines themselves.
KitchenFigures kitchenLineByLine(PowerSyncDb& db, const QString& warehouse) {
    KitchenFigures f;
    f.revenue = one(db, "SELECT TOTAL(total_amount) FROM sales WHERE warehouse_id = ? AND status = 'completed'", {warehouse});
    const Rows items = runTask(db.getAll(
        "SELECT si.product_name AS name, SUM(si.quantity) AS qty, TOTAL(si.selling_price * si.quantity) AS total, "
        "TOTAL(CASE WHEN si.item_type != 'service' THEN si.cost_price * si.quantity END) AS cost FROM sale_items si "
        "JOIN sales s ON si.sale_id = s.id WHERE s.warehouse_id = ? AND s.status = 'completed' GROUP BY si.product_name",
        {warehouse}));
    QList<KitchenTopItem> all;
    for (const Row& r : items) {
        all.append({r.value("name").toString(), r.value("qty").toDouble(), r.value("total").toDouble()});
        f.foodCost += r.value("cost").toDouble();
    }
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.quantity > b.quantity; });
    f.topItems = all.mid(0, KitchenAnalyticsRepository::kListLimit);
    return f;
}

}  // namespace

class TstSaleSummaries : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_generated;

private slots:
    void initTestCase() {
        QLoggingCategory::setFilterRules(QStringLiteral("velkaro.*=false"));
        QVERIFY(m_dir.isValid());
        m_generated = m_dir.filePath(QStringLiteral("generated.db"));
        runTask(PowerSyncDb::open(m_generated)).reset();
        demo::TradingPlan plan;
        plan.companyId = kCompany;
        plan.today = kToday;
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
        QTest::addColumn<bool>("late");
        const struct {
            const char* name;
            QDate from, to;
        } ranges[] = {{"today", kToday, kToday},
                      {"a closed month", {2026, 11, 1}, {2026, 11, 30}},
                      {"across a month's edge", {2026, 10, 20}, {2026, 11, 10}},
                      {"a year", kToday.addDays(-364), kToday}};
        for (const auto& r : ranges) {
            QTest::newRow(r.name) << r.from << r.to << false;
            QTest::newRow(qPrintable(QStringLiteral("%1, after late rows").arg(QLatin1String(r.name)))) << r.from << r.to
                                                                                                       << true;
        }
    }

    void figuresEqualLineByLine() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(bool, late);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("copy.db"));
        QVERIFY(QFile::copy(m_generated, path));
        std::unique_ptr<PowerSyncDb> db = runTask(PowerSyncDb::open(path));
        if (late) writeLateRows(*db);
        QCOMPARE(one(*db, "SELECT COUNT(*) FROM sale_summary_batch", {}), 0.0);

        DashboardRepository repo(nullptr, db.get());
        const PeriodBounds b = periodBounds({from, to});
        for (const std::optional<QString>& warehouse : {std::optional<QString>(), std::optional<QString>("w2")}) {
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
            double chart = 0;
            for (const ChartPoint& point : runTask(repo.getRevenueChartData(kCompany, {from, to}, warehouse, QDateTime(kToday, QTime(23, 0)))))
                chart += point.value;
            QVERIFY2(near(chart, one(*db, "SELECT TOTAL(total_amount) FROM sales s WHERE total_amount > 0 AND " + where, p)),
                     qPrintable(what));
        }
        KitchenAnalyticsRepository kitchen(db.get());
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

QTEST_GUILESS_MAIN(TstSaleSummaries)
#include "tst_sale_summaries.moc"
