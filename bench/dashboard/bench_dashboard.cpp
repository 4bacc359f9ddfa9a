// The dashboard's full refresh over a fixed-seed year of a busy shop in the local schema (on disk, WAL):
// about 500 sales a day with 1-7 lines, three warehouses of 3 000 products, clients on 30 % of the
// sales, receipts, transfers, audits, write-offs and expenses. Every figure the dashboard shows (both
// key-figure periods, the breakdown, the top lists, goods and services, the chart, the stock alerts and
// the operations summary) is read through the repository, for the month preset and for a year-long
// custom range, cold (a fresh connection) and warm, median of 5; against hand-written SQL run with raw
// sqlite3 on the same file. Both sides are reduced to one checksum per figure, which must agree. Then the
// first page of the year's journal (the dashboard's operations card) against the same merge by hand.
//
//   bench_dashboard [folder]   (a temporary folder by default)

#include "support/run_task.h"
#include "data/dashboard_repository.h"
#include "data/power_sync_db.h"
#include "dashboard_demo_data.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

using namespace velkaro;

namespace {

const QString kCompany = QStringLiteral("co-1");
const QDate kToday(2026, 12, 14);

// ---- the data set ----

using Raw = demo::RawDb;
using demo::bindAll;

void generate(const QString& path) {
    demo::TradingPlan plan;
    plan.companyId = kCompany;
    plan.today = kToday;
    const demo::TradingCounts n = demo::generateTrading(path, plan);
    std::printf("data: %lld sales, %lld lines, 9000 products\n", n.sales, n.lines);
}

// ---- the figures through the repository, each reduced to a checksum ----

using Sums = std::map<QString, double>;

QCoro::Task<Sums> viaRepository(DashboardRepository* repo, DatePeriod period) {
    Sums s;
    const PeriodBounds b = periodBounds(period);
    const PeriodBounds prev = periodBounds(previousPeriod(period));
    const std::optional<QString> all;
    const auto kpi = [](const KpiData& k) {
        return k.totalRevenue + k.salesCount + k.costOfGoods + k.totalIncome + k.auditLosses + k.transferCosts +
               k.writeOffCosts + k.employeeExpenses;
    };
    s["kpi"] = kpi(co_await repo->getKpiData(kCompany, b, all));
    s["kpi previous"] = kpi(co_await repo->getKpiData(kCompany, prev, all));
    // The breakdown reads the key figures again, as its provider does.
    s["breakdown"] = kpi(co_await repo->getKpiData(kCompany, b, all));
    double amounts = 0;
    for (double a : co_await repo->getSaleAmounts(kCompany, b, all)) amounts += a;
    s["sale amounts"] = amounts;
    double loss = 0;
    for (const QVariantMap& r : co_await repo->getAuditShortageItems(kCompany, b, all)) loss += r.value("loss").toDouble();
    s["shortages"] = loss;
    double top = 0;
    for (const TopProduct& p : co_await repo->getTopProducts(kCompany, b, 5, all)) top += p.totalQty + p.revenue;
    s["top products"] = top;
    double clients = 0;
    for (const TopClient& c : co_await repo->getTopClients(kCompany, b, 5, all)) clients += c.purchasesCount + c.totalSpent;
    s["top clients"] = clients;
    const GoodsServicesBreakdown g = co_await repo->getGoodsServicesBreakdown(kCompany, b, all);
    s["goods and services"] = g.goodsTotal + g.servicesTotal + g.goodsProfit + g.goodsList.size() + g.servicesList.size();
    double chart = 0;
    for (const ChartPoint& p : co_await repo->getRevenueChartData(kCompany, period, all, QDateTime(kToday, QTime(23, 0))))
        chart += p.value;
    s["chart"] = chart;
    double alerts = 0;
    for (const Product& p : co_await repo->getStockAlertProducts(kCompany, b, all)) alerts += 1 + p.soldLast30Days();
    s["stock alerts"] = alerts;
    const OperationsSummary o = co_await repo->getOperationsSummary(kCompany, b, all);
    s["summary"] = o.salesCount + o.salesTotal + o.arrivalsCount + o.arrivalsTotal + o.transfersCount + o.auditsCount +
                   o.writeOffsCount + o.writeOffsTotal + o.expensesCount + o.expensesTotal;
    co_return s;
}

// ---- the same figures by hand ----

double sumAll(Raw& raw, const QString& sql, const QVariantList& params) {
    sqlite3_stmt* st = raw.prepare(sql);
    bindAll(st, params);
    double total = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int i = 0; i < sqlite3_column_count(st); ++i) total += sqlite3_column_double(st, i);
    sqlite3_finalize(st);
    return total;
}

Sums byHand(Raw& raw, DatePeriod period) {
    Sums s;
    const PeriodBounds b = periodBounds(period);
    const PeriodBounds prev = periodBounds(previousPeriod(period));
    const QString till = "s.company_id = ?1 AND s.created_at >= ?2 AND s.created_at < ?3 AND s.status = 'completed' "
                         "AND (s.sale_type = 'pos' OR s.sale_type IS NULL)";
    const QString kpi = QStringLiteral(
        "SELECT (SELECT COUNT(*) + COALESCE(SUM(total_amount), 0) FROM sales s WHERE %1), "
        "(SELECT COALESCE(SUM(si.cost_price * si.quantity), 0) FROM sales s JOIN sale_items si ON si.sale_id = s.id WHERE %1), "
        "(SELECT COALESCE(SUM(total_amount), 0) FROM arrivals WHERE company_id = ?1 AND created_at >= ?2 AND created_at < ?3), "
        "(SELECT COALESCE(SUM(CASE WHEN ai.actual_quantity < ai.snapshot_quantity + COALESCE(ai.movements_during_audit, 0) "
        "  THEN (ai.snapshot_quantity + COALESCE(ai.movements_during_audit, 0) - ai.actual_quantity) * ai.cost_price END), 0) "
        "  FROM audits a JOIN audit_items ai ON ai.audit_id = a.id WHERE a.company_id = ?1 AND a.status = 'completed' "
        "  AND a.created_at >= ?2 AND a.created_at < ?3 AND ai.is_checked = 1), "
        "(SELECT COALESCE(SUM(total_amount), 0) FROM transfers WHERE company_id = ?1 AND created_at >= ?2 AND created_at < ?3 "
        "  AND pricing_mode != 'simple' AND status IN ('received', 'completed', 'accepted', 'partiallyAccepted')), "
        "(SELECT COALESCE(SUM(total_cost), 0) FROM write_offs WHERE company_id = ?1 AND status = 'completed' "
        "  AND created_at >= ?2 AND created_at < ?3), "
        "(SELECT COALESCE(SUM(amount), 0) FROM employee_expenses WHERE company_id = ?1 AND created_at >= ?2 "
        "  AND created_at < ?3 AND (status IS NULL OR status != 'deleted'))").arg(till);
    const QVariantList p{kCompany, b.start, b.end};
    s["kpi"] = sumAll(raw, kpi, p);
    s["kpi previous"] = sumAll(raw, kpi, {kCompany, prev.start, prev.end});
    s["breakdown"] = sumAll(raw, kpi, p);
    s["sale amounts"] = sumAll(raw, "SELECT COALESCE(SUM(total_amount), 0) FROM sales s WHERE " + till, p);
    s["shortages"] = sumAll(raw, "SELECT (ai.snapshot_quantity + COALESCE(ai.movements_during_audit, 0) - ai.actual_quantity) * ai.cost_price AS loss "
                                 "FROM audits a JOIN audit_items ai ON ai.audit_id = a.id WHERE a.company_id = ?1 AND a.status = 'completed' "
                                 "AND a.created_at >= ?2 AND a.created_at < ?3 AND ai.is_checked = 1 "
                                 "AND ai.actual_quantity < ai.snapshot_quantity + COALESCE(ai.movements_during_audit, 0) ORDER BY loss DESC LIMIT 10", p);
    s["top products"] = sumAll(raw, "SELECT SUM(si.quantity) AS q, SUM(si.quantity * si.selling_price) FROM sales s JOIN sale_items si "
                                    "ON si.sale_id = s.id WHERE " + till + " AND si.product_name IS NOT NULL "
                                    "GROUP BY si.product_name ORDER BY q DESC LIMIT 5", p);
    s["top clients"] = sumAll(raw, "SELECT COUNT(*), SUM(total_amount) AS t FROM sales s WHERE " + till +
                                   " AND s.client_id IS NOT NULL GROUP BY s.client_id, s.client_name ORDER BY t DESC LIMIT 5", p);
    s["goods and services"] =
        sumAll(raw, "SELECT SUM(si.quantity * si.selling_price) * 2 - SUM(si.quantity * COALESCE(si.cost_price, 0)), "
                    "COUNT(DISTINCT si.product_name) FROM sales s JOIN sale_items si ON si.sale_id = s.id WHERE " + till +
                    " AND (si.item_type = 'product' OR si.item_type IS NULL)", p) +
        sumAll(raw, "SELECT SUM(si.quantity * si.selling_price), COUNT(DISTINCT si.product_name || '|' || COALESCE(si.executor_name, '')) "
                    "FROM sales s JOIN sale_items si ON si.sale_id = s.id WHERE " + till + " AND si.item_type = 'service'", p);
    s["chart"] = sumAll(raw, "SELECT COALESCE(SUM(total_amount), 0) FROM sales s WHERE " + till + " AND s.total_amount > 0", p);
    s["stock alerts"] = sumAll(
        raw, "WITH sold AS (SELECT si.product_id, SUM(si.quantity) AS n FROM sales s JOIN sale_items si ON si.sale_id = s.id "
             "  WHERE s.company_id = ?1 AND s.status = 'completed' AND s.created_at >= ?2 AND s.created_at < ?3 GROUP BY si.product_id), "
             "z AS (SELECT p.id, p.quantity AS q, p.min_stock AS m, "
             "  CASE WHEN p.min_stock < 1 THEN 1 ELSE MIN(MAX((p.min_stock * 2 + 9) / 10, 1), p.min_stock) END AS crit, "
             "  COALESCE(p.max_stock, CASE WHEN p.min_stock < 1 THEN 100 ELSE p.min_stock * 5 END) AS upper FROM products p WHERE p.company_id = ?1) "
             "SELECT 1 + COALESCE(sold.n, 0) FROM z LEFT JOIN sold ON sold.product_id = z.id "
             "WHERE z.q <= z.crit OR (z.m > 0 AND z.q <= z.m) OR z.q > z.upper", p);
    s["summary"] = sumAll(raw, "SELECT COUNT(*) + COALESCE(SUM(total_amount), 0) FROM sales s WHERE " + till, p) +
                   sumAll(raw, "SELECT COUNT(*) + COALESCE(SUM(total_amount), 0) FROM arrivals WHERE company_id = ?1 AND created_at >= ?2 AND created_at < ?3", p) +
                   sumAll(raw, "SELECT COUNT(*) FROM transfers WHERE company_id = ?1 AND created_at >= ?2 AND created_at < ?3", p) +
                   sumAll(raw, "SELECT COUNT(*) FROM audits WHERE company_id = ?1 AND status = 'completed' AND created_at >= ?2 AND created_at < ?3", p) +
                   sumAll(raw, "SELECT COUNT(*) + COALESCE(SUM(total_cost), 0) FROM write_offs WHERE company_id = ?1 AND created_at >= ?2 AND created_at < ?3", p) +
                   sumAll(raw, "SELECT COUNT(*) + COALESCE(SUM(amount), 0) FROM employee_expenses WHERE company_id = ?1 AND created_at >= ?2 AND created_at < ?3 AND (status IS NULL OR status != 'deleted')", p);
    return s;
}

// The journal's first page by hand: the period's operations merged by time, the newest five built.
struct HandPage {
    QStringList ids;
    int total = 0;
};
HandPage journalPageByHand(Raw& raw, const PeriodBounds& b, int limit) {
    const QString merged = QStringLiteral(
        "SELECT id, created_at AS k, 0 AS r FROM sales WHERE company_id = ?1 AND created_at >= ?2 AND created_at < ?3 "
        "  AND (sale_type = 'pos' OR sale_type IS NULL) "
        "UNION ALL SELECT id, created_at, 1 FROM arrivals WHERE company_id = ?1 AND created_at >= ?2 AND created_at < ?3 "
        "UNION ALL SELECT id, created_at, 2 FROM transfers WHERE company_id = ?1 AND created_at >= ?2 AND created_at < ?3 "
        "UNION ALL SELECT id, created_at, 3 FROM audits WHERE company_id = ?1 AND status = 'completed' "
        "  AND created_at >= ?2 AND created_at < ?3 "
        "UNION ALL SELECT id, created_at, 4 FROM write_offs WHERE company_id = ?1 AND created_at >= ?2 AND created_at < ?3 "
        "UNION ALL SELECT id, created_at, 5 FROM employee_expenses WHERE company_id = ?1 AND created_at >= ?2 "
        "  AND created_at < ?3");
    HandPage page;
    page.total = int(sumAll(raw, "SELECT COUNT(*) FROM (" + merged + ")", {kCompany, b.start, b.end}));
    sqlite3_stmt* st = raw.prepare("SELECT id FROM (" + merged + ") ORDER BY k DESC, r, id LIMIT ?4");
    bindAll(st, {kCompany, b.start, b.end, limit});
    while (sqlite3_step(st) == SQLITE_ROW)
        page.ids << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return page;
}

QStringList idsOf(const QList<JournalEntry>& entries) {
    QStringList ids;
    for (const JournalEntry& e : entries) ids << e.id;
    return ids;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool same(const Sums& a, const Sums& b) {
    bool ok = true;
    for (const auto& [key, value] : a) {
        const double other = b.at(key);
        if (std::abs(value - other) > 1e-6 * std::max(1.0, std::abs(value))) {
            std::printf("  MISMATCH %s: repository %.4f, hand %.4f\n", qPrintable(key), value, other);
            ok = false;
        }
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("velkaro.*=false"));
    QTemporaryDir tmp;
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    const QString path = QDir(dir).filePath(QStringLiteral("dashboard.db"));
    if (!QFile::exists(path)) {
        QElapsedTimer t;
        t.start();
        runTask(PowerSyncDb::open(path)).reset();  // the declared schema and its indexes
        generate(path);
        std::printf("generated in %.1f s\n", t.elapsed() / 1000.0);
    }
    const struct {
        const char* name;
        DatePeriod period;
    } ranges[] = {{"month", {QDate(2026, 12, 1), kToday}}, {"year", {kToday.addDays(-364), kToday}}};
    bool allSame = true;
    for (const auto& range : ranges) {
        std::vector<double> repoCold, repoWarm, handCold, handWarm;
        Sums repoSums, handSums;
        for (int i = 0; i < 5; ++i) {
            std::unique_ptr<PowerSyncDb> db = runTask(PowerSyncDb::open(path));
            DashboardRepository repo(nullptr, db.get());
            QElapsedTimer t;
            t.start();
            repoSums = runTask(viaRepository(&repo, range.period));
            repoCold.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            repoSums = runTask(viaRepository(&repo, range.period));
            repoWarm.push_back(t.nsecsElapsed() / 1e6);
            db.reset();

            Raw raw(path);
            t.restart();
            handSums = byHand(raw, range.period);
            handCold.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            handSums = byHand(raw, range.period);
            handWarm.push_back(t.nsecsElapsed() / 1e6);
        }
        const bool ok = same(repoSums, handSums);
        allSame = allSame && ok;
        const double rc = median(repoCold), rw = median(repoWarm), hc = median(handCold), hw = median(handWarm);
        std::printf("%-5s full refresh: repository cold %.1f ms, warm %.1f ms; hand-written cold %.1f ms, warm %.1f ms; "
                    "ratio cold %.2fx, warm %.2fx; answers %s\n",
                    range.name, rc, rw, hc, hw, rc / hc, rw / hw, ok ? "agree" : "DIFFER");
        std::printf("ROW dashboard_%s_warm_ms %.1f ratio %.2f\n", range.name, rw, rw / hw);
    }
    // The dashboard's operations card: the first page of the year's journal, against the same merge by hand.
    {
        const PeriodBounds year = periodBounds({kToday.addDays(-364), kToday});
        std::vector<double> repoCold, repoWarm, handCold, handWarm;
        JournalPage page;
        HandPage hand;
        for (int i = 0; i < 5; ++i) {
            std::unique_ptr<PowerSyncDb> db = runTask(PowerSyncDb::open(path));
            DashboardRepository repo(nullptr, db.get());
            QElapsedTimer t;
            t.start();
            page = runTask(repo.getRecentOperationsPage(kCompany, year, std::nullopt, 5));
            repoCold.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            page = runTask(repo.getRecentOperationsPage(kCompany, year, std::nullopt, 5));
            repoWarm.push_back(t.nsecsElapsed() / 1e6);
            db.reset();
            Raw raw(path);
            t.restart();
            hand = journalPageByHand(raw, year, 5);
            handCold.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            hand = journalPageByHand(raw, year, 5);
            handWarm.push_back(t.nsecsElapsed() / 1e6);
        }
        // The whole year's journal once, as the reports screen reads it: the page must be its head.
        std::unique_ptr<PowerSyncDb> db = runTask(PowerSyncDb::open(path));
        DashboardRepository repo(nullptr, db.get());
        QElapsedTimer t;
        t.start();
        const QList<JournalEntry> all = runTask(repo.getRecentOperations(kCompany, year, std::nullopt));
        const double fullMs = t.nsecsElapsed() / 1e6;
        const bool ok = idsOf(page.entries) == hand.ids && page.total == hand.total &&
                        page.entries == all.mid(0, 5) && page.total == int(all.size());
        allSame = allSame && ok;
        const double rc = median(repoCold), rw = median(repoWarm), hc = median(handCold), hw = median(handWarm);
        std::printf("year journal first page (5 of %d): repository cold %.1f ms, warm %.1f ms; hand-written cold %.1f ms, "
                    "warm %.1f ms; ratio cold %.2fx, warm %.2fx; whole journal %.0f ms; answers %s\n",
                    page.total, rc, rw, hc, hw, rc / hc, rw / hw, fullMs, ok ? "agree" : "DIFFER");
        std::printf("ROW journal_year_first_page_warm_ms %.1f ratio %.2f\n", rw, rw / hw);
    }
    return allSame ? 0 : 1;
}
