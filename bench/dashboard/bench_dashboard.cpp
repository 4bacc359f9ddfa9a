// The dashboard's full refresh over a fixed-seed year of a busy shop in the local schema (on disk, WAL):
// about 500 sales a day with 1-7 lines, three warehouses of 3 000 products, clients on 30 % of the
// sales, receipts, transfers, audits, write-offs and expenses. Every figure the dashboard shows (both
// key-figure periods, the breakdown, the top lists, goods and services, the chart, the stock alerts and
// the operations summary) is read through the repository, for the month preset and for a year-long
// custom range, cold (a fresh connection) and warm, median of 5; against hand-written SQL run with raw
// sqlite3 on the same file. Both sides are reduced to one checksum per figure, which must agree. Then the
// first page of the year's journal (the dashboard's operations card) against the same merge by hand.
//
//   bench_dashboard [folder] [pull|refresh]   (a temporary folder by default; "pull": the pull's rows only,
//                                             "refresh": the refresh and journal rows only)

#include "support/run_task.h"
#include "data/dashboard_repository.h"
#include "data/power_sync_db.h"
#include "data/sale_day_totals.h"
#include "data/sqlite_connection.h"
#include "data/preferences.h"
#include "providers/auth_provider.h"
#include "providers/dashboard_figures_provider.h"
#include "providers/dashboard_provider.h"
#include "providers/preferences_provider.h"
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
constexpr int kPageRows = 1000;  // the backend's rows per page
// Serves as the current day in the generator, the ranges, the chart and the providers' clock, so a
// run asks for the same figures on any date.
const QDate kToday(2026, 12, 14);

// ---- the data set ----

using Raw = demo::RawDb;
using demo::bindAll;

// Needs the tables to be there already: main opens the file through PowerSyncDb first, which makes
// the schema.
void generate(const QString& path) {
    demo::TradingPlan plan;
    plan.companyId = kCompany;
    plan.today = kToday;
    const demo::TradingCounts n = demo::generateTrading(path, plan);
    std::printf("data: %lld sales, %lld lines, 9000 products\n", n.sales, n.lines);
}

// ---- the figures through the repository, each reduced to a checksum ----

using Sums = std::map<QString, double>;

// Milliseconds spent per figure, summed over the calls that make it.
using Times = std::map<QString, double>;

// Adds the time from construction to the end of the scope to one entry of the map, so several
// scopes with the same key sum up. Inside a coroutine it lives across co_await, and the waiting
// counts too.
class Stopwatch {
public:
    Stopwatch(Times& times, const char* key) : m_times(times), m_key(QString::fromLatin1(key)) { m_t.start(); }
    ~Stopwatch() { m_times[m_key] += m_t.nsecsElapsed() / 1e6; }

private:
    Times& m_times;
    QString m_key;
    QElapsedTimer m_t;
};

// The eight terms are the same ones the hand-written key-figure statement adds up, so both sides
// give one comparable number.
double kpiSum(const KpiData& k) {
    return k.totalRevenue + k.salesCount + k.costOfGoods + k.totalIncome + k.auditLosses + k.transferCosts +
           k.writeOffCosts + k.employeeExpenses;
}
// A product sold 3 times for 300 adds 303. The order of the list does not show in the sum, only
// which products are in it.
double topSum(const QList<TopProduct>& list) {
    double top = 0;
    for (const TopProduct& p : list) top += p.totalQty + p.revenue;
    return top;
}
double clientSum(const QList<TopClient>& list) {
    double clients = 0;
    for (const TopClient& c : list) clients += c.purchasesCount + c.totalSpent;
    return clients;
}
// Goods profit comes on top of the goods total, and each list entry adds 1; byHand folds the same
// terms into its two statements.
double goodsSum(const GoodsServicesBreakdown& g) {
    return g.goodsTotal + g.servicesTotal + g.goodsProfit + g.goodsList.size() + g.servicesList.size();
}
// The sum over all points does not depend on how the period is cut into them, so it can be held
// against one plain SUM over the sales.
double chartSum(const QList<ChartPoint>& points) {
    double chart = 0;
    for (const ChartPoint& p : points) chart += p.value;
    return chart;
}
// One per product plus what it sold, so a product that wrongly appears or is missing changes the
// sum even when it sold nothing.
double alertSum(const QList<Product>& products) {
    double alerts = 0;
    for (const Product& p : products) alerts += 1 + p.soldLast30Days();
    return alerts;
}
double summarySum(const OperationsSummary& o) {
    return o.salesCount + o.salesTotal + o.arrivalsCount + o.arrivalsTotal + o.transfersCount + o.auditsCount +
           o.writeOffsCount + o.writeOffsTotal + o.expensesCount + o.expensesTotal;
}
double amountSum(const SaleAmounts& a) {
    return a.count + a.largest + a.smallest + a.middle;
}
double lossSum(const QList<QVariantMap>& rows) {
    double loss = 0;
    for (const QVariantMap& r : rows) loss += r.value("loss").toDouble();
    return loss;
}

// Awaits the figures one after another, so each stopwatch covers its own calls only. The pointers
// must stay valid until the task ends; the period is copied into the coroutine. The keys of the
// result and of the times must match those of byHand, since main looks them up by name.
QCoro::Task<Sums> viaRepository(DashboardRepository* repo, DatePeriod period, Times* times) {
    Sums s;
    Times& ms = *times;
    const PeriodBounds b = periodBounds(period);
    const PeriodBounds prev = periodBounds(previousPeriod(period));
    // An empty warehouse means no filter; the hand-written SQL has no warehouse condition either.
    const std::optional<QString> all;
    {
        Stopwatch w(ms, "kpi (both periods, breakdown)");
        s["kpi"] = kpiSum(co_await repo->getKpiData(kCompany, b, all));
        s["kpi previous"] = kpiSum(co_await repo->getKpiData(kCompany, prev, all));
        // The breakdown reads the key figures again, as its provider does.
        s["breakdown"] = kpiSum(co_await repo->getKpiData(kCompany, b, all));
    }
    {
        Stopwatch w(ms, "sale amounts");
        s["sale amounts"] = amountSum(co_await repo->getSaleAmounts(kCompany, b, all));
    }
    {
        Stopwatch w(ms, "shortages");
        s["shortages"] = lossSum(co_await repo->getAuditShortageItems(kCompany, b, all));
    }
    {
        Stopwatch w(ms, "top products");
        s["top products"] = topSum(co_await repo->getTopProducts(kCompany, b, 5, all));
    }
    {
        Stopwatch w(ms, "top clients");
        s["top clients"] = clientSum(co_await repo->getTopClients(kCompany, b, 5, all));
    }
    {
        Stopwatch w(ms, "goods and services");
        s["goods and services"] = goodsSum(co_await repo->getGoodsServicesBreakdown(kCompany, b, all));
    }
    {
        Stopwatch w(ms, "chart");
        s["chart"] = chartSum(co_await repo->getRevenueChartData(kCompany, period, all, QDateTime(kToday, QTime(23, 0))));
    }
    {
        Stopwatch w(ms, "stock alerts");
        s["stock alerts"] = alertSum(co_await repo->getStockAlertProducts(kCompany, b, all));
    }
    {
        Stopwatch w(ms, "summary");
        s["summary"] = summarySum(co_await repo->getOperationsSummary(kCompany, b, all));
    }
    {
        Stopwatch w(ms, "operations card (journal, 5)");
        // The total counts the period's whole journal, while at most 5 entries are built: 1000
        // operations give 1005.
        const JournalPage page = co_await repo->getRecentOperationsPage(kCompany, b, all, 5);
        s["operations card"] = page.total + page.entries.size();
    }
    co_return s;
}

// ---- the same figures through the providers, as the dashboard screen reads them ----

const vx::Provider<std::optional<Company>> benchCompanyProvider{"benchCompany", [](vx::Ref&) {
    Company::Data d;
    d.id = kCompany;
    return std::optional<Company>(Company(d));
}};

// One full refresh: a new scope over the open database (no pull), every figure of the screen and the
// operations summary listened to until all have their value. The sums cover what the providers give.
Sums viaProviders(PowerSyncDb* db, DatePeriod period, double* ms) {
    // Started before the scope is built, so making the providers counts as part of the refresh.
    QElapsedTimer t;
    t.start();
    // The overrides cut the scope off from everything but the database: the sync gives its value
    // at once, client and preferences are null, the clock is fixed, and no warehouse is selected.
    vx::ProviderContainer c({powerSyncDbProvider.overrideWithValue(db),
                             supabaseClientProvider.overrideWithValue(static_cast<SupabaseClient*>(nullptr)),
                             sharedPreferencesProvider.overrideWithValue(static_cast<Preferences*>(nullptr)),
                             dashboardSyncProvider.overrideWith([](vx::Ref&) { return dashboard_detail::valueNow(true); }),
                             dashboardClockProvider.overrideWithValue(
                                 std::function<QDateTime()>([] { return QDateTime(kToday, QTime(23, 0)); })),
                             currentCompanyProvider.overrideWith([](vx::Ref& ref) { return ref.watch(benchCompanyProvider); }),
                             selectedWarehouseIdProvider.overrideWith([](vx::Ref&) { return std::optional<QString>(); })});
    // Set before the first listen, so no figure is computed for another range first.
    c.setState(datePresetProvider, DatePreset::custom);
    c.setState(customDateRangeProvider, period);
    std::vector<vx::Subscription> keep;
    const auto noop = [](const auto&) {};
    keep.push_back(c.listen(dashboardKpisProvider, noop));
    keep.push_back(c.listen(kpiBreakdownProvider, noop));
    keep.push_back(c.listen(topProductsProvider, noop));
    keep.push_back(c.listen(topClientsProvider, noop));
    keep.push_back(c.listen(goodsServicesProvider, noop));
    keep.push_back(c.listen(revenueChartProvider, noop));
    keep.push_back(c.listen(periodTotalProvider, noop));
    keep.push_back(c.listen(stockAlertsProvider, noop));
    keep.push_back(c.listen(operationsSummaryProvider, noop));
    keep.push_back(c.listen(recentOpsPageProvider(5), noop));
    // Having a value is not enough: the figure must also have stopped loading.
    const auto done = [](const auto& v) { return v.hasValue() && !v.isLoading(); };
    // All ten figures listened to above must be done. The wait below sleeps in the event loop
    // between events instead of spinning.
    const auto ready = [&] {
        return done(c.read(dashboardKpisProvider)) && done(c.read(kpiBreakdownProvider)) &&
               done(c.read(topProductsProvider)) && done(c.read(topClientsProvider)) &&
               done(c.read(goodsServicesProvider)) && done(c.read(revenueChartProvider)) &&
               done(c.read(periodTotalProvider)) && done(c.read(stockAlertsProvider)) &&
               done(c.read(operationsSummaryProvider)) && done(c.read(recentOpsPageProvider(5)));
    };
    while (!ready()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    *ms = t.nsecsElapsed() / 1e6;

    Sums s;
    const KpiBreakdown b = c.read(kpiBreakdownProvider).value();
    // The cards' profit (receipts not counted as expenses) gives back the cost of goods.
    const QList<DashboardKpi> cards = c.read(dashboardKpisProvider).value();
    // When the second card is labelled as a loss, its value is negated here: a loss of 50 gives a
    // profit of -50.
    const double profit = cards[1].label == QStringLiteral("Убыток") ? -cards[1].value : cards[1].value;
    const double others = b.auditLosses + b.transferCosts + b.writeOffCosts + b.employeeExpenses;
    // Profit is revenue less cost of goods less the other costs, solved here for the cost: 1000 -
    // 100 - 300 = 600.
    const double costOfGoods = b.totalRevenue - others - profit;
    s["kpi"] = b.totalRevenue + b.salesCount + costOfGoods + b.totalIncome + others;
    s["sale amounts"] = amountSum(b.saleAmounts);
    s["shortages"] = lossSum(b.auditShortageItems);
    s["top products"] = topSum(c.read(topProductsProvider).value());
    s["top clients"] = clientSum(c.read(topClientsProvider).value());
    s["goods and services"] = goodsSum(c.read(goodsServicesProvider).value());
    s["chart"] = chartSum(c.read(revenueChartProvider).value());
    s["stock alerts"] = alertSum(c.read(stockAlertsProvider).value());
    const QVariantMap o = c.read(operationsSummaryProvider).value();
    double summary = 0;
    // Each value of the map enters the sum, so a figure added to the provider must also be added
    // to the statements in byHand.
    for (const QVariant& v : o) summary += v.toDouble();
    s["summary"] = summary;
    const JournalPage page = c.read(recentOpsPageProvider(5)).value();
    s["operations card"] = page.total + page.entries.size();
    return s;
}

// ---- the same figures by hand ----

double sumAll(Raw& raw, const QString& sql, const QVariantList& params) {
    sqlite3_stmt* st = raw.prepare(sql);
    bindAll(st, params);
    double total = 0;
    // Adds every column of every row, ordering columns included. SQLite reads NULL as 0.0 here, so
    // a SUM over no rows adds nothing.
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int i = 0; i < sqlite3_column_count(st); ++i) total += sqlite3_column_double(st, i);
    sqlite3_finalize(st);
    return total;
}

// The journal's first page by hand: the period's operations merged by time, the newest five built.
struct HandPage {
    QStringList ids;
    int total = 0;
};
// Both statements wrap the same merged SELECT, so the count and the page cover the same
// operations.
HandPage journalPageByHand(Raw& raw, const PeriodBounds& b, int limit) {
    // The number r marks the kind of operation and later settles ties in time. The start belongs
    // to the period, the end does not. Audits count only when completed; sales of any status
    // count, if they are typed pos or have no type.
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
    // The order is total: at an equal time the lower kind comes first, a sale (0) before an
    // arrival (1), and then the id decides, so the five ids are the same on every run.
    sqlite3_stmt* st = raw.prepare("SELECT id FROM (" + merged + ") ORDER BY k DESC, r, id LIMIT ?4");
    bindAll(st, {kCompany, b.start, b.end, limit});
    while (sqlite3_step(st) == SQLITE_ROW)
        page.ids << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return page;
}

// Fills the same keys as viaRepository for the times and the figures. The SQL runs synchronously
// on the caller's connection, and whether a pass is cold or warm depends on what that connection
// has read before.
Sums byHand(Raw& raw, DatePeriod period, Times* times) {
    Sums s;
    Times& ms = *times;
    const PeriodBounds b = periodBounds(period);
    const PeriodBounds prev = periodBounds(previousPeriod(period));
    // Shared condition for completed sales typed pos or without a type, written for the alias s;
    // each statement that uses it must name the sales table so and bind company, start and end as
    // ?1 to ?3.
    const QString till = "s.company_id = ?1 AND s.created_at >= ?2 AND s.created_at < ?3 AND s.status = 'completed' "
                         "AND (s.sale_type = 'pos' OR s.sale_type IS NULL)";
    // Each part is its own subquery because a join of sales with their lines would repeat the
    // sale's total: 100 with 3 lines would count as 300. An audit shortage is the expected less
    // the counted quantity, at cost: snapshot 10, movements -2, counted 5, cost 60 gives 3 * 60 =
    // 180.
    const QString kpi = QStringLiteral(
        "SELECT (SELECT COUNT(*) + COALESCE(SUM(total_amount), 0) FROM sales s WHERE %1), "
        "(SELECT COALESCE(SUM(si.cost_price * si.quantity), 0) FROM sales s JOIN sale_items si ON si.sale_id = s.id WHERE %1), "
        "(SELECT COALESCE(SUM(total_amount), 0) FROM arrivals WHERE company_id = ?1 AND created_at >= ?2 AND created_at < ?3), "
        "(SELECT COALESCE(SUM(CASE WHEN ai.actual_quantity < ai.snapshot_quantity + COALESCE(ai.movements_during_audit, 0) "
        "  THEN (ai.snapshot_quantity + COALESCE(ai.movements_during_audit, 0) - ai.actual_quantity) * ai.cost_price END), 0) "
        "  FROM audits a JOIN audit_items ai ON ai.audit_id = a.id WHERE a.company_id = ?1 AND a.status = 'completed' "
        "  AND a.created_at >= ?2 AND a.created_at < ?3 AND ai.is_checked = 1), "
        "(SELECT COALESCE(SUM(total_amount), 0) FROM transfers WHERE company_id = ?1 AND created_at >= ?2 AND created_at < ?3 "
        "  AND pricing_mode != 'simple' AND status IN ('received', 'completed')), "
        "(SELECT COALESCE(SUM(total_cost), 0) FROM write_offs WHERE company_id = ?1 AND status = 'completed' "
        "  AND created_at >= ?2 AND created_at < ?3), "
        "(SELECT COALESCE(SUM(amount), 0) FROM employee_expenses WHERE company_id = ?1 AND created_at >= ?2 "
        "  AND created_at < ?3 AND (status IS NULL OR status != 'deleted'))").arg(till);
    const QVariantList p{kCompany, b.start, b.end};
    {
        // All three scopes use one key, so their times add up to match the single scope around
        // three calls in viaRepository.
        Stopwatch w(ms, "kpi (both periods, breakdown)");
        s["kpi"] = sumAll(raw, kpi, p);
    }
    {
        Stopwatch w(ms, "kpi (both periods, breakdown)");
        s["kpi previous"] = sumAll(raw, kpi, {kCompany, prev.start, prev.end});
    }
    {
        Stopwatch w(ms, "kpi (both periods, breakdown)");
        s["breakdown"] = sumAll(raw, kpi, p);
    }
    {
        Stopwatch w(ms, "sale amounts");
        // The count, the largest, the smallest and the one at place count / 2, largest first.
        const double n = sumAll(raw, "SELECT COUNT(*) FROM sales s WHERE " + till, p);
        const QString amount = "SELECT total_amount FROM sales s WHERE " + till + " ORDER BY total_amount ";
        // The three amounts are read by separate ordered queries. With 5 sales the offset is 5 / 2
        // = 2, the third largest; with 4 it is also 2, the lower of the middle two. No sales give
        // 0.
        s["sale amounts"] = n > 0 ? n + sumAll(raw, amount + "DESC LIMIT 1", p) + sumAll(raw, amount + "LIMIT 1", p) +
                                        sumAll(raw, amount + "DESC LIMIT 1 OFFSET ?4", p + QVariantList{qint64(n) / 2})
                                  : 0.0;
    }
    {
        Stopwatch w(ms, "shortages");
        // Only the ten largest shortages are added, so the repository's list must stop at ten as
        // well for the sums to agree.
        s["shortages"] = sumAll(raw, "SELECT (ai.snapshot_quantity + COALESCE(ai.movements_during_audit, 0) - ai.actual_quantity) * ai.cost_price AS loss "
                                     "FROM audits a JOIN audit_items ai ON ai.audit_id = a.id WHERE a.company_id = ?1 AND a.status = 'completed' "
                                     "AND a.created_at >= ?2 AND a.created_at < ?3 AND ai.is_checked = 1 "
                                     "AND ai.actual_quantity < ai.snapshot_quantity + COALESCE(ai.movements_during_audit, 0) ORDER BY loss DESC LIMIT 10", p);
    }
    {
        Stopwatch w(ms, "top products");
        // The quantity serves both as ordering column and as part of the checksum. Equal
        // quantities are ordered by name, so which products make the five is fixed.
        s["top products"] = sumAll(raw, "SELECT SUM(si.quantity) AS q, SUM(si.quantity * si.selling_price) FROM sales s JOIN sale_items si "
                                        "ON si.sale_id = s.id WHERE " + till + " AND si.product_name IS NOT NULL "
                                        "GROUP BY si.product_name ORDER BY q DESC, si.product_name LIMIT 5", p);
    }
    {
        Stopwatch w(ms, "top clients");
        // Grouped by id and name, so one client under two names makes two groups.
        s["top clients"] = sumAll(raw, "SELECT COUNT(*), SUM(total_amount) AS t FROM sales s WHERE " + till +
                                       " AND s.client_id IS NOT NULL GROUP BY s.client_id, s.client_name ORDER BY t DESC LIMIT 5", p);
    }
    {
        Stopwatch w(ms, "goods and services");
        // Twice the goods revenue less cost is revenue plus profit: sales of 1000 costing 600 give
        // 2000 - 600 = 1400 = 1000 + 400. Distinct names stand for the list sizes; for services a
        // name counts once per executor, and the bar between the two keeps "ab" with "c" apart
        // from "a" with "bc".
        s["goods and services"] =
            sumAll(raw, "SELECT SUM(si.quantity * si.selling_price) * 2 - SUM(si.quantity * COALESCE(si.cost_price, 0)), "
                        "COUNT(DISTINCT si.product_name) FROM sales s JOIN sale_items si ON si.sale_id = s.id WHERE " + till +
                        " AND (si.item_type = 'product' OR si.item_type IS NULL)", p) +
            sumAll(raw, "SELECT SUM(si.quantity * si.selling_price), COUNT(DISTINCT si.product_name || '|' || COALESCE(si.executor_name, '')) "
                        "FROM sales s JOIN sale_items si ON si.sale_id = s.id WHERE " + till + " AND si.item_type = 'service'", p);
    }
    {
        Stopwatch w(ms, "chart");
        // Only sales with a positive amount enter the chart's sum, unlike the revenue in the key
        // figures.
        s["chart"] = sumAll(raw, "SELECT COALESCE(SUM(total_amount), 0) FROM sales s WHERE " + till + " AND s.total_amount > 0", p);
    }
    {
        Stopwatch w(ms, "stock alerts");
        // crit is a fifth of min_stock rounded up, at least 1 and at most min_stock: 12 gives (24
        // + 9) / 10 = 3. Without max_stock the upper limit is five times min_stock, or 100 when
        // there is no minimum. Products at or below either lower limit or above the upper one
        // count. The left join keeps products without sales, which add 1. Sold quantities are
        // taken from completed sales of any type.
        s["stock alerts"] = sumAll(
            raw, "WITH sold AS (SELECT si.product_id, SUM(si.quantity) AS n FROM sales s JOIN sale_items si ON si.sale_id = s.id "
                 "  WHERE s.company_id = ?1 AND s.status = 'completed' AND s.created_at >= ?2 AND s.created_at < ?3 GROUP BY si.product_id), "
                 "z AS (SELECT p.id, p.quantity AS q, p.min_stock AS m, "
                 "  CASE WHEN p.min_stock < 1 THEN 1 ELSE MIN(MAX((p.min_stock * 2 + 9) / 10, 1), p.min_stock) END AS crit, "
                 "  COALESCE(p.max_stock, CASE WHEN p.min_stock < 1 THEN 100 ELSE p.min_stock * 5 END) AS upper FROM products p WHERE p.company_id = ?1) "
                 "SELECT 1 + COALESCE(sold.n, 0) FROM z LEFT JOIN sold ON sold.product_id = z.id "
                 "WHERE z.q <= z.crit OR (z.m > 0 AND z.q <= z.m) OR z.q > z.upper", p);
    }
    {
        Stopwatch w(ms, "summary");
        // Six separate counts, with totals where the summary has them; transfers and audits add
        // only their number. Write-offs of any status count here, while the key figures take
        // completed ones only.
        s["summary"] = sumAll(raw, "SELECT COUNT(*) + COALESCE(SUM(total_amount), 0) FROM sales s WHERE " + till, p) +
                       sumAll(raw, "SELECT COUNT(*) + COALESCE(SUM(total_amount), 0) FROM arrivals WHERE company_id = ?1 AND created_at >= ?2 AND created_at < ?3", p) +
                       sumAll(raw, "SELECT COUNT(*) FROM transfers WHERE company_id = ?1 AND created_at >= ?2 AND created_at < ?3", p) +
                       sumAll(raw, "SELECT COUNT(*) FROM audits WHERE company_id = ?1 AND status = 'completed' AND created_at >= ?2 AND created_at < ?3", p) +
                       sumAll(raw, "SELECT COUNT(*) + COALESCE(SUM(total_cost), 0) FROM write_offs WHERE company_id = ?1 AND created_at >= ?2 AND created_at < ?3", p) +
                       sumAll(raw, "SELECT COUNT(*) + COALESCE(SUM(amount), 0) FROM employee_expenses WHERE company_id = ?1 AND created_at >= ?2 AND created_at < ?3 AND (status IS NULL OR status != 'deleted')", p);
    }
    {
        Stopwatch w(ms, "operations card (journal, 5)");
        const HandPage page = journalPageByHand(raw, b, 5);
        s["operations card"] = page.total + page.ids.size();
    }
    return s;
}

QStringList idsOf(const QList<JournalEntry>& entries) {
    QStringList ids;
    for (const JournalEntry& e : entries) ids << e.id;
    return ids;
}

// How a pull keeps the sale sums while it writes the year into empty tables.
enum class Keeping {
    None,   // no sums at all: the floor
    Folded  // as the pull does: the rows written as they come, the pull's end adds their share at once
};

// The year's sales and lines written into an empty copy of their tables (in memory, the same
// statements as the file's) as the pull writes them: sales first, then lines, ordered by id, `perTx`
// rows (whole pages of the backend's size) to a transaction, one bound statement per row. Gives the
// milliseconds; with sums, also whether the sums kept equal those of the file, and the milliseconds of
// the pull's end (the pending rows' share added) among them.
double bulkInsertMs(const QString& path, Keeping sums, int perTx, bool* sumsAgree, double* foldMs = nullptr) {
    Raw mem(QStringLiteral(":memory:"));
    // The path is bound as a parameter, so a quote in it cannot break the statement.
    sqlite3_stmt* attach = mem.prepare(QStringLiteral("ATTACH ? AS src"));
    bindAll(attach, {path});
    sqlite3_step(attach);
    sqlite3_finalize(attach);
    QStringList tables{QStringLiteral("sales"), QStringLiteral("sale_items")};
    if (sums != Keeping::None) tables += saleSummaryTables();
    QString names;
    for (const QString& t : tables) names += (names.isEmpty() ? "'" : ", '") + t + "'";
    // Tables come first, then indexes, then triggers, since the later ones need the tables.
    // Entries with a NULL sql are indexes SQLite makes by itself along with the table. The bound
    // flag lets triggers through only when sums are kept.
    sqlite3_stmt* ddl = mem.prepare(QStringLiteral(
        "SELECT sql FROM src.sqlite_master WHERE tbl_name IN (%1) AND sql IS NOT NULL AND (type != 'trigger' OR ?) "
        "ORDER BY type = 'trigger', type = 'index'").arg(names));
    bindAll(ddl, {int(sums != Keeping::None)});
    // Collected first and executed after the reading statement is finalized, so no read of the
    // file's schema is open while the copy's schema is being changed.
    QList<QByteArray> statements;
    while (sqlite3_step(ddl) == SQLITE_ROW) statements << reinterpret_cast<const char*>(sqlite3_column_text(ddl, 0));
    sqlite3_finalize(ddl);
    for (const QByteArray& sql : statements) mem.exec(sql.constData());
    // Empty tables: nothing folded yet.
    if (sums != Keeping::None) mem.exec("INSERT INTO main.sale_summary_folded (sales, lines) VALUES (0, 0)");
    // Makes SQLite run delete triggers also for rows that a REPLACE removes. It is set for both
    // variants, so they are timed under the same setting.
    mem.exec("PRAGMA recursive_triggers = ON");
    const auto copy = [&](const char* table) {
        sqlite3_stmt* from = mem.prepare(QStringLiteral("SELECT * FROM src.%1 ORDER BY id").arg(QLatin1String(table)));
        const int n = sqlite3_column_count(from);
        QStringList marks(n, QStringLiteral("?"));
        // The INSERT names no columns and so relies on both tables having the same column order,
        // which holds because the copy was made from the file's own statement.
        sqlite3_stmt* into = mem.prepare(
            QStringLiteral("INSERT INTO main.%1 VALUES (%2)").arg(QLatin1String(table), marks.join(QLatin1Char(','))));
        // The cursor stands one row ahead, so an empty table or a last full page never opens an
        // empty transaction.
        bool more = sqlite3_step(from) == SQLITE_ROW;
        while (more) {
            mem.exec("BEGIN");
            // The page is read ahead, as it arrives whole.
            std::vector<std::vector<sqlite3_value*>> rows;
            // Stops at a full transaction or at the end: 2500 rows at 1000 make 1000, 1000 and
            // 500.
            for (int k = 0; k < perTx && more; ++k) {
                std::vector<sqlite3_value*> r(n);
                // A column's value is valid only until the next step, so each is duplicated; the
                // duplicate is freed once it is bound.
                for (int i = 0; i < n; ++i) r[i] = sqlite3_value_dup(sqlite3_column_value(from, i));
                rows.push_back(std::move(r));
                more = sqlite3_step(from) == SQLITE_ROW;
            }
            for (std::vector<sqlite3_value*>& r : rows) {
                for (int i = 0; i < n; ++i) {
                    // Binding takes its own copy of the value, and parameters count from 1 while
                    // columns count from 0.
                    sqlite3_bind_value(into, i + 1, r[i]);
                    sqlite3_value_free(r[i]);
                }
                sqlite3_step(into);
                // The statement has to be reset before it can be bound again for the next row.
                sqlite3_reset(into);
            }
            mem.exec("COMMIT");
        }
        sqlite3_finalize(from);
        sqlite3_finalize(into);
    };
    // Attaching the file and making the tables is over by now. Reading the source rows is timed,
    // in both variants alike.
    QElapsedTimer t;
    t.start();
    copy("sales");
    copy("sale_items");
    if (sums == Keeping::Folded) {
        // The pull's end: the pending rows' share added at once, by the program's own fold on a
        // connection over the copy.
        QElapsedTimer fold;
        fold.start();
        // The fold has to use this very connection, as a :memory: database exists only for the
        // connection that opened it.
        foldSaleSummaries(*SqliteConnection::borrow(mem.db));
        if (foldMs) *foldMs = fold.nsecsElapsed() / 1e6;
    }
    // Taken before the comparison, which is therefore not timed; the fold's time is included.
    const double ms = t.nsecsElapsed() / 1e6;
    // The result is true only if every sum table matches the file's and no sale or line in the
    // copy has a rowid above the folded marks, which would mean a row not yet added.
    if (sums != Keeping::None && sumsAgree) {
        // Sums added up in another order may differ from the file's in the last bits: compared rounded
        // to a cent.
        const auto differ = [&mem](const char* table, const char* key, const char* whole, const char* reals) {
            // IS NOT also compares NULLs: a key that the file lacks leaves f's columns NULL after
            // the left join and so counts as a difference. The condition starts at 0, so each
            // added OR widens it.
            QString cond;
            for (const QString& c : QString::fromLatin1(whole).split(QStringLiteral(", ")))
                cond += QStringLiteral(" OR f.%1 IS NOT m.%1").arg(c);
            for (const QString& c : QString::fromLatin1(reals).split(QStringLiteral(", ")))
                cond += QStringLiteral(" OR round(f.%1, 2) IS NOT round(m.%1, 2)").arg(c);
            // The join starts from the copy's rows and misses keys that only the file has; the
            // difference in row counts finds those. 10 matching rows against 11 give 0 + 1.
            return sumAll(mem, QStringLiteral("SELECT COUNT(*) FROM main.%1 m LEFT JOIN src.%1 f USING (%2) WHERE 0%3")
                                   .arg(QLatin1String(table), QLatin1String(key), cond), {}) +
                   std::abs(sumAll(mem, QStringLiteral("SELECT (SELECT COUNT(*) FROM main.%1) - (SELECT COUNT(*) FROM src.%1)")
                                            .arg(QLatin1String(table)), {}));
        };
        *sumsAgree =
            differ("sale_day_totals", "company_id, day, warehouse", "sales, odd_times",
                   "revenue, goods_cost, chart_revenue") == 0 &&
            differ("sale_month_totals", "company, warehouse, month, till", "sales", "revenue") == 0 &&
            differ("sale_line_totals", "company, warehouse, month, till, name, type", "lines, qty",
                   "revenue, cost") == 0 &&
            differ("sale_name_totals", "company, month, warehouse, name, kind, executor",
                   "lines, qty_n, revenue_n, last", "qty, revenue, cost") == 0 &&
            differ("sale_product_totals", "company, product, month, warehouse", "lines, qty_n, last",
                   "qty") == 0 &&
            differ("sale_client_totals", "company, month, warehouse, client, client_name",
                   "sales, spent_n, last", "spent") == 0 &&
            sumAll(mem,
                   QStringLiteral(
                       "SELECT (SELECT COUNT(*) FROM main.sales WHERE rowid > (SELECT sales FROM "
                       "main.sale_summary_folded)) + (SELECT COUNT(*) FROM main.sale_items WHERE rowid > "
                       "(SELECT lines FROM main.sale_summary_folded))"),
                   {}) == 0;
    }
    return ms;
}

// Sorts its own copy and takes the middle of an odd number of runs: index 2 of 5, index 1 of 3. An
// empty list has no middle and must not be passed.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Walks the keys of the first map; one that the second lacks makes at() throw. Every mismatch is
// printed before the result is given.
bool same(const Sums& a, const Sums& b) {
    bool ok = true;
    for (const auto& [key, value] : a) {
        const double other = b.at(key);
        // The tolerance is relative, but not below 1e-6 for small values: at 2000000 a difference
        // of up to 2 passes. It leaves room for sums added in another order.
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
    // Line buffering shows each finished line at once, also when the output goes to a file or
    // pipe; it has to be set before the first output.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QLoggingCategory::setFilterRules(QStringLiteral("velkaro.*=false"));
    QTemporaryDir tmp;
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    const QString path = QDir(dir).filePath(QStringLiteral("dashboard.db"));
    // A file in a given folder is used again as it stands, without new data; the temporary folder
    // starts empty.
    if (!QFile::exists(path)) {
        QElapsedTimer t;
        t.start();
        // reset() closes the database before the generator writes to the same file.
        runTask(PowerSyncDb::open(path)).reset();  // the declared schema and its indexes
        generate(path);
        std::printf("generated in %.1f s\n", t.elapsed() / 1000.0);
    }
    // The file's sums and their triggers as this build keeps them (made again when another build made
    // them): the pull's rows copy them from the file.
    runTask(PowerSyncDb::open(path)).reset();
    // The month holds the 14 days up to kToday; 364 days back plus kToday make 365 days.
    const struct {
        const char* name;
        DatePeriod period;
    } ranges[] = {{"month", {QDate(2026, 12, 1), kToday}}, {"year", {kToday.addDays(-364), kToday}}};
    bool allSame = true;
    // The word is read only as second argument, after a folder. Any other word runs both parts.
    const bool pullOnly = argc > 2 && QByteArray(argv[2]) == "pull";
    const bool refreshOnly = argc > 2 && QByteArray(argv[2]) == "refresh";
    for (const auto& range : ranges) {
        if (pullOnly) break;
        std::vector<double> repoCold, repoWarm, handCold, handWarm, provCold, provWarm;
        std::map<QString, std::vector<double>> repoFigure, handFigure;
        Sums repoSums, handSums, provSums;
        // Each pass opens everything anew and gives one cold and one warm time for each side. The
        // sums are overwritten each pass, and the last ones are compared.
        for (int i = 0; i < 5; ++i) {
            Times repoTimes, handTimes, unused;
            // Cold refers to the connection only: nothing here empties the operating system's file
            // cache.
            std::unique_ptr<PowerSyncDb> db = runTask(PowerSyncDb::open(path));
            DashboardRepository repo(nullptr, db.get());
            QElapsedTimer t;
            // Started after opening, so the connection's setup is not measured; the hand-written
            // side is timed the same way.
            t.start();
            repoSums = runTask(viaRepository(&repo, range.period, &unused));
            repoCold.push_back(t.nsecsElapsed() / 1e6);
            // A new repository on the warm connection: nothing it read before is kept.
            DashboardRepository again(nullptr, db.get());
            t.restart();
            repoSums = runTask(viaRepository(&again, range.period, &repoTimes));
            repoWarm.push_back(t.nsecsElapsed() / 1e6);
            double ms = 0;
            // Warm for the providers: the two repository runs before have used this connection.
            provSums = viaProviders(db.get(), range.period, &ms);
            provWarm.push_back(ms);
            db = runTask(PowerSyncDb::open(path));
            provSums = viaProviders(db.get(), range.period, &ms);
            provCold.push_back(ms);
            db.reset();

            Raw raw(path);
            t.restart();
            handSums = byHand(raw, range.period, &unused);
            handCold.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            handSums = byHand(raw, range.period, &handTimes);
            handWarm.push_back(t.nsecsElapsed() / 1e6);
            for (const auto& [key, value] : repoTimes) repoFigure[key].push_back(value);
            for (const auto& [key, value] : handTimes) handFigure[key].push_back(value);
        }
        const bool ok = same(repoSums, handSums);
        // The providers give no "kpi previous" and no "breakdown", so only the keys they have are
        // taken over.
        Sums handOfProviders;
        for (const auto& [key, value] : provSums) handOfProviders[key] = handSums.at(key);
        const bool provOk = same(provSums, handOfProviders);
        allSame = allSame && ok && provOk;
        const double rc = median(repoCold), rw = median(repoWarm), hc = median(handCold), hw = median(handWarm);
        const double pc = median(provCold), pw = median(provWarm);
        std::printf("%s, warm, median of 5 (ms):\n", range.name);
        std::printf("  %-32s %10s %10s %7s\n", "figure", "repository", "hand", "ratio");
        // The hand times are looked up under the repository's key; a figure timed on one side only
        // would ask for the median of an empty list.
        for (const auto& [key, values] : repoFigure) {
            const double r = median(values), h = median(handFigure[key]);
            std::printf("  %-32s %10.1f %10.1f %6.2fx\n", qPrintable(key), r, h, r / h);
        }
        std::printf("%-5s full refresh: repository cold %.1f ms, warm %.1f ms; providers cold %.1f ms, warm %.1f ms; "
                    "hand-written cold %.1f ms, warm %.1f ms; ratio (providers) cold %.2fx, warm %.2fx; "
                    "answers %s, providers' %s\n",
                    range.name, rc, rw, pc, pw, hc, hw, pc / hc, pw / hw, ok ? "agree" : "DIFFER",
                    provOk ? "agree" : "DIFFER");
        // The floor scans the lines; the screen reads kept sums: not the same work, so the goal is the time.
        const double goal = QByteArray(range.name) == "year" ? 100 : 50;
        // Tab-separated: name, floor, measured, ratio, goal and whether it was met. The verdict
        // depends on the warm provider time alone and does not change the exit status.
        std::printf("ROW\tdashboard %s full refresh (providers, warm; floor: hand-written SQL over the lines, not the "
                    "same work)\t%.1f ms\t%.1f ms\t%.2fx\t<= %.0f ms\t%s\n",
                    range.name, hw, pw, pw / hw, goal, pw <= goal ? "yes" : "no");
    }
    // The dashboard's operations card: the first page of the year's journal, against the same merge by hand.
    if (!pullOnly) {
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
            // Asked of the same repository object, while the refresh above makes a new one for its
            // warm pass.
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
        // The page must match the hand-made one in ids and total, and the full journal in its
        // first five complete entries and its length.
        const bool ok = idsOf(page.entries) == hand.ids && page.total == hand.total &&
                        page.entries == all.mid(0, 5) && page.total == int(all.size());
        allSame = allSame && ok;
        const double rc = median(repoCold), rw = median(repoWarm), hc = median(handCold), hw = median(handWarm);
        std::printf("year journal first page (5 of %d): repository cold %.1f ms, warm %.1f ms; hand-written cold %.1f ms, "
                    "warm %.1f ms; ratio cold %.2fx, warm %.2fx; whole journal %.0f ms; answers %s\n",
                    page.total, rc, rw, hc, hw, rc / hc, rw / hw, fullMs, ok ? "agree" : "DIFFER");
        std::printf("ROW\tdashboard year journal, first page (warm)\t%.1f ms\t%.1f ms\t%.2fx\t<= 1.2x\t%s\n", hw, rw,
                    rw / hw, rw / hw <= 1.2 ? "yes" : "no");
    }
    // What the sale sums cost a pull: the year's sales and lines written into empty tables without any
    // sums (the floor), and with them as the pull keeps them (the rows' share added when it ends);
    // median of 3. Both a page to a transaction and the pull's own transaction size, each against its
    // own floor.
    if (!refreshOnly) {
        bool agree = true;
        const int sizes[] = {kPageRows, int(DashboardRepository::kPullRowsPerTransaction)};
        std::map<int, std::vector<double>> none, folded, folds;
        for (int i = 0; i < 3; ++i) {
            // Both variants and sizes take turns within a round, so a slow spell of the machine
            // does not fall on one of them alone.
            for (const int size : sizes) {
                bool foldedOk = false;
                none[size].push_back(bulkInsertMs(path, Keeping::None, size, nullptr));
                double foldMs = 0;
                folded[size].push_back(bulkInsertMs(path, Keeping::Folded, size, &foldedOk, &foldMs));
                folds[size].push_back(foldMs);
                agree = agree && foldedOk;
            }
        }
        for (const int size : sizes) {
            // b already contains the fold's time, so the extra cost of the sums is b - n: 1150 ms
            // against 1000 ms is 1.15x.
            const double n = median(none[size]), b = median(folded[size]);
            std::printf(
                "pull of the year (every sale and line written into empty tables, %d rows a transaction): "
                "%.0f ms without the sale sums, %.0f ms with them (%.2fx), of which %.0f ms adding "
                "the pending rows at the end\n",
                size, n, b, b / n, median(folds[size]));
        }
        std::printf("  the sums kept %s the file's\n", agree ? "equal" : "DIFFER FROM");
        const int pull = sizes[1];
        const double pn = median(none[pull]), pb = median(folded[pull]);
        std::printf(
            "ROW\tpull of a year into empty tables (sale sums added when it ends, %d rows a transaction)\t"
            "%.0f ms\t%.0f ms\t%.2fx\t<= 1.2x\t%s\n",
            pull, pn, pb, pb / pn, pb / pn <= 1.2 ? "yes" : "no");
        allSame = allSame && agree;
    }
    // 1 tells that some answer differed; a missed time goal still gives 0.
    return allSame ? 0 : 1;
}
