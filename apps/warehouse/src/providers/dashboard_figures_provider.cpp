/*
 * Builds the dashboard's figures as providers over the local database. Each future provider here
 * first subscribes to the tables it depends on through followTables, then watches its own
 * settings, such as the limit or the sort order, and passes dashboardFigure an empty result and a
 * loader that receives the repository and the scope. A committed write to a followed table
 * invalidates the provider, and its next build subscribes anew. Two figures build on others: the
 * breakdown takes the top products as its list, and the period total sums the revenue chart.
 */
#include "providers/dashboard_figures_provider.h"

#include "providers/inventory_provider.h"
#include "providers/preferences_provider.h"

#include <cmath>
#include <initializer_list>
#include <memory>
#include <vector>

namespace velkaro {

namespace {

// Rebuilds `self` after each committed local write to one of `tables`: the writers of this device
// (a posting, a sale, an audit, a write-off, an expense) reach the figure without a pull.
void followTables(vx::Ref& ref, const vx::ProviderBase& self, std::initializer_list<const char*> tables) {
    // A callable that subscribes to one table by name; it may be empty, in which case the figure
    // is built without following local writes.
    LocalTableChanges changes;
    try {
        changes = ref.read(localTableChangesProvider);
    } catch (const std::exception&) {
        return;  // a scope without a database has nothing to follow
    }
    if (!changes) return;
    // Shared with the dispose callback, so the subscriptions outlive this function and last as
    // long as the build that made them.
    auto subscriptions = std::make_shared<std::vector<vx::Subscription>>();
    vx::ProviderContainer* container = &ref.container();
    // One subscription per table. The callback keeps `self` by reference, so the provider object
    // passed in must live at least as long as the subscriptions.
    for (const char* table : tables)
        subscriptions->push_back(
            changes(QString::fromLatin1(table), [container, &self] { container->invalidate(self); }));
    // Without this each rebuild would leave the former subscriptions in place beside the new ones,
    // and one write would invalidate the provider several times.
    ref.onDispose([subscriptions] { subscriptions->clear(); });
}

// Waits for a figure's own build to be dropped: used while a figure it builds on is still loading.
template <class T>
QCoro::Task<T> whenRebuilt(vx::Ref& ref, T empty) {
    // Finished only from the dispose callback, which also keeps it alive: a QPromise destroyed
    // unfinished cancels its future. Until the build is dropped the future therefore stays open.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    ref.onDispose([promise] { promise->finish(); });
    return dashboard_detail::valueWhenDropped(promise->future(), std::move(empty));
}

// The parameters are taken by value because a coroutine keeps them in its frame; references to the
// caller's locals could dangle after the first co_await. The earlier period is read for the same
// company and warehouse, so the percentages compare like with like.
QCoro::Task<QList<DashboardKpi>> kpiCards(std::shared_ptr<DashboardRepository> repo, DashboardScope scope,
                                          DatePeriod previous, bool arrivalAsExpense, QString label) {
    // Both asked at once: the database reads them side by side.
    QCoro::Task<KpiData> now = repo->getKpiData(scope.companyId, scope.bounds, scope.warehouseId);
    QCoro::Task<KpiData> then = repo->getKpiData(scope.companyId, periodBounds(previous), scope.warehouseId);
    const KpiData current = co_await std::move(now);
    const KpiData before = co_await std::move(then);
    co_return dashboardKpis(current, before, arrivalAsExpense, label);
}

QCoro::Task<KpiBreakdown> breakdown(std::shared_ptr<DashboardRepository> repo, DashboardScope scope,
                                    QList<TopProduct> top) {
    // The three reads are started before the first co_await, so they overlap instead of running in
    // turn. The top products are not read here: they arrive finished from topProductsProvider.
    QCoro::Task<KpiData> figures = repo->getKpiData(scope.companyId, scope.bounds, scope.warehouseId);
    QCoro::Task<SaleAmounts> amounts = repo->getSaleAmounts(scope.companyId, scope.bounds, scope.warehouseId);
    QCoro::Task<QList<QVariantMap>> shortages =
        repo->getAuditShortageItems(scope.companyId, scope.bounds, scope.warehouseId);
    const KpiData k = co_await std::move(figures);
    KpiBreakdown b;
    b.totalIncome = k.totalIncome;
    b.auditLosses = k.auditLosses;
    b.transferCosts = k.transferCosts;
    b.writeOffCosts = k.writeOffCosts;
    b.employeeExpenses = k.employeeExpenses;
    b.totalRevenue = k.totalRevenue;
    b.salesCount = k.salesCount;
    b.topProducts = std::move(top);
    b.saleAmounts = co_await std::move(amounts);
    b.auditShortageItems = co_await std::move(shortages);
    co_return b;
}

QCoro::Task<QVariantMap> summaryMap(std::shared_ptr<DashboardRepository> repo, DashboardScope scope) {
    const OperationsSummary s = co_await repo->getOperationsSummary(scope.companyId, scope.bounds, scope.warehouseId);
    co_return s.toMap();
}

// The order is applied to the rows after the read, so the field, the direction and today's date
// never reach the query.
QCoro::Task<QList<Product>> sortedAlerts(std::shared_ptr<DashboardRepository> repo, DashboardScope scope,
                                         StockSortField field, bool ascending, QDate today) {
    QList<Product> products = co_await repo->getStockAlertProducts(scope.companyId, scope.bounds, scope.warehouseId);
    co_return DashboardRepository::sortStockAlerts(std::move(products), field, ascending, today);
}

}  // namespace

// The first state is read through the parameter, not the member, because the base class is
// constructed before m_preferences is set. Without preferences or a stored value it starts as
// false.
ArrivalAsExpenseNotifier::ArrivalAsExpenseNotifier(Preferences* preferences)
    : vx::Notifier<bool>(preferences ? preferences->getBool(QString::fromLatin1(kKey)).value_or(false) : false),
      m_preferences(preferences) {}

void ArrivalAsExpenseNotifier::toggle() {
    // The state first: the figures follow before the file is written.
    const bool next = !state();
    // The new value is held in `next` because state() already returns it after this call; negating
    // state() again below would store the old choice.
    setState(next);
    if (m_preferences) m_preferences->setBool(QString::fromLatin1(kKey), next);
}

const vx::NotifierProvider<ArrivalAsExpenseNotifier> arrivalAsExpenseProvider{
    "arrivalAsExpense",
    [](vx::Ref& ref) { return std::make_unique<ArrivalAsExpenseNotifier>(ref.watch(sharedPreferencesProvider)); }};

// Watched by both top lists, so a change rebuilds them, and the breakdown along with the top
// products.
const vx::StateProvider<int> topLimitProvider{"topLimit", [](vx::Ref&) { return 5; }};

const vx::FutureProvider<QList<TopProduct>> topProductsProvider{
    "topProducts", [](vx::Ref& ref) {
        // Both tables are followed because the list depends on sales and on their lines.
        followTables(ref, topProductsProvider, {"sales", "sale_items"});
        // Watched during the build and captured by value: a new limit rebuilds the provider, while
        // a loader already running keeps the limit it started with.
        const int limit = ref.watch(topLimitProvider);
        return dashboardFigure(ref, QList<TopProduct>(), [limit](std::shared_ptr<DashboardRepository> repo, DashboardScope s) {
            return repo->getTopProducts(s.companyId, s.bounds, limit, s.warehouseId);
        });
    }};

const vx::FutureProvider<QList<TopClient>> topClientsProvider{
    "topClients", [](vx::Ref& ref) {
        followTables(ref, topClientsProvider, {"sales"});
        const int limit = ref.watch(topLimitProvider);
        return dashboardFigure(ref, QList<TopClient>(), [limit](std::shared_ptr<DashboardRepository> repo, DashboardScope s) {
            return repo->getTopClients(s.companyId, s.bounds, limit, s.warehouseId);
        });
    }};

// Makes the cards in a fixed order, so the first four positions always hold the same figures. Each
// percentage compares the same formula over both periods, with the same arrivalAsExpense choice.
QList<DashboardKpi> dashboardKpis(const KpiData& c, const KpiData& p, bool arrivalAsExpense, const QString& label) {
    // Goods receipts enter the expenses only when the flag is set. With receipts of 300 and other
    // costs of 50 the card shows 350 with the flag and 50 without.
    const auto expenses = [arrivalAsExpense](const KpiData& k) {
        return (arrivalAsExpense ? k.totalIncome : 0.0) + k.auditLosses + k.transferCosts + k.writeOffCosts +
               k.employeeExpenses;
    };
    // The formula takes netProfit as already reduced by the receipts, so they are added back when
    // they do not count as an expense. With netProfit -100 and totalIncome 300 the flag gives a
    // loss of 100; without it the profit is 200. This must stay in step with `expenses` above.
    const auto profit = [arrivalAsExpense](const KpiData& k) {
        return arrivalAsExpense ? k.netProfit : k.netProfit + k.totalIncome;
    };
    const double profitNow = profit(c);
    // The sign picks the title, icon and colour, and the card shows the absolute amount. The
    // percentage still gets the signed values, so a move from profit to loss is not hidden.
    // Exactly zero counts as profit.
    const bool loss = profitNow < 0;
    // The last flag is false only for the number of sales, the one figure here that is not an
    // amount of money.
    QList<DashboardKpi> cards{
        {QStringLiteral("Расходы"), expenses(c), changePercent(expenses(c), expenses(p)), label,
         QStringLiteral("account_balance"), 0xFFF59E0B, true},
        {loss ? QStringLiteral("Убыток") : QStringLiteral("Чистая прибыль"), std::abs(profitNow),
         changePercent(profitNow, profit(p)), label,
         loss ? QStringLiteral("trending_down") : QStringLiteral("account_balance_wallet"),
         loss ? 0xFFEF4444u : 0xFF4F46E5u, true},
        {QStringLiteral("Продаж"), double(c.salesCount), changePercent(c.salesCount, p.salesCount), label,
         QStringLiteral("shopping_bag"), 0xFF3B82F6, false},
        {QStringLiteral("Средний чек"), c.avgCheck, changePercent(c.avgCheck, p.avgCheck), label,
         QStringLiteral("receipt"), 0xFFF59E0B, true},
    };
    // Depends on the current period alone: losses only in the previous period add no card.
    if (c.auditLosses > 0)
        cards.append({QStringLiteral("Потери (ревизия)"), c.auditLosses, changePercent(c.auditLosses, p.auditLosses),
                      label, QStringLiteral("warning"), 0xFFEF4444, true});
    return cards;
}

const vx::FutureProvider<QList<DashboardKpi>> dashboardKpisProvider{
    "dashboardKpis", [](vx::Ref& ref) {
        followTables(ref, dashboardKpisProvider,
                     {"sales", "sale_items", "arrivals", "audits", "audit_items", "transfers", "write_offs",
                      "employee_expenses"});
        // The value is not used; watching it only makes the cards rebuild when that provider
        // changes.
        ref.watch(dashboardRealtimeProvider);
        // The comparison period is not part of the scope the loader receives, so it is watched
        // here and handed to kpiCards separately.
        const DatePeriod previous = ref.watch(prevPeriodProvider);
        const QString label = ref.watch(compareLabelProvider);
        const bool arrivalAsExpense = ref.watch(arrivalAsExpenseProvider);
        return dashboardFigure(ref, QList<DashboardKpi>(),
                               [=](std::shared_ptr<DashboardRepository> repo, DashboardScope s) {
                                   return kpiCards(std::move(repo), std::move(s), previous, arrivalAsExpense, label);
                               });
    }};

const vx::FutureProvider<KpiBreakdown> kpiBreakdownProvider{
    "kpiBreakdown", [](vx::Ref& ref) -> QCoro::Task<KpiBreakdown> {
        // The lines of sales are not listed because a write to them already rebuilds
        // topProductsProvider, which is watched below.
        followTables(ref, kpiBreakdownProvider,
                     {"sales", "arrivals", "audits", "audit_items", "transfers", "write_offs", "employee_expenses"});
        const vx::AsyncValue<QList<TopProduct>> top = ref.watch(topProductsProvider);
        // A reload can be loading while it still holds the former list, so hasValue alone would
        // let the breakdown be built with outdated top products.
        if (top.isLoading() || !top.hasValue()) {
            // Its end rebuilds this figure; unless there is no company, which needs no wait.
            if (!ref.watch(currentCompanyProvider)) return dashboard_detail::valueNow(KpiBreakdown());
            // The watch on topProductsProvider drops this build when the list changes, and the
            // next build passes the test above.
            return whenRebuilt(ref, KpiBreakdown());
        }
        const QList<TopProduct> list = top.value();
        return dashboardFigure(ref, KpiBreakdown(), [list](std::shared_ptr<DashboardRepository> repo, DashboardScope s) {
            return breakdown(std::move(repo), std::move(s), list);
        });
    }};

const vx::FutureProvider<GoodsServicesBreakdown> goodsServicesProvider{
    "goodsServices", [](vx::Ref& ref) {
        // Follows the lines as well as the sales, so a local write to either one recomputes the
        // split.
        followTables(ref, goodsServicesProvider, {"sales", "sale_items"});
        return dashboardFigure(ref, GoodsServicesBreakdown(), [](std::shared_ptr<DashboardRepository> repo, DashboardScope s) {
            return repo->getGoodsServicesBreakdown(s.companyId, s.bounds, s.warehouseId);
        });
    }};

const vx::FutureProvider<QVariantMap> operationsSummaryProvider{
    "operationsSummary", [](vx::Ref& ref) {
        followTables(ref, operationsSummaryProvider,
                     {"sales", "arrivals", "transfers", "audits", "write_offs", "employee_expenses"});
        return dashboardFigure(ref, QVariantMap(), [](std::shared_ptr<DashboardRepository> repo, DashboardScope s) {
            return summaryMap(std::move(repo), std::move(s));
        });
    }};

const vx::FutureProvider<QList<ChartPoint>> revenueChartProvider{
    "revenueChart", [](vx::Ref& ref) {
        followTables(ref, revenueChartProvider, {"sales"});
        // The provider holds a function, and it is called once per build. The passing of time
        // alone does not rebuild the chart; the next build takes a new moment. The loader passes
        // the period itself here, not its bounds as the other figures do.
        const QDateTime now = ref.watch(dashboardClockProvider)();
        return dashboardFigure(ref, QList<ChartPoint>(), [now](std::shared_ptr<DashboardRepository> repo, DashboardScope s) {
            return repo->getRevenueChartData(s.companyId, s.period, s.warehouseId, now);
        });
    }};

// Derived from the chart's state without a read of its own, so the total agrees with the points on
// screen and needs no tables to follow. An empty chart sums to 0.
const vx::Provider<vx::AsyncValue<double>> periodTotalProvider{"periodTotal", [](vx::Ref& ref) {
    const vx::AsyncValue<QList<ChartPoint>> chart = ref.watch(revenueChartProvider);
    const auto sum = [](const QList<ChartPoint>& points) {
        double total = 0.0;
        for (const ChartPoint& p : points) total += p.value;
        return total;
    };
    // Tested before the error and the value, because a chart that is reloading may still carry its
    // former points.
    if (chart.isLoading()) {
        if (!chart.hasValue()) return vx::AsyncValue<double>::loading();
        // Stays loading but carries the sum of the former points, so a screen can go on showing
        // the old total during a reload.
        return vx::AsyncValue<double>::loading().asReloadOf(vx::AsyncValue<double>::data(sum(chart.value())));
    }
    // An error wins over any points the chart still holds, and the former total is not carried
    // along.
    if (chart.hasError()) return vx::AsyncValue<double>::error(chart.errorMessage());
    return vx::AsyncValue<double>::data(sum(chart.value()));
}};

// The alerts start sorted by quantity, ascending; both settings are plain state and are not stored
// in the preferences here.
const vx::StateProvider<StockSortField> stockSortFieldProvider{"stockSortField",
                                                               [](vx::Ref&) { return StockSortField::quantity; }};
const vx::StateProvider<bool> stockSortAscProvider{"stockSortAsc", [](vx::Ref&) { return true; }};

const vx::FutureProvider<QList<Product>> stockAlertsProvider{
    "stockAlerts", [](vx::Ref& ref) {
        // Sales and their lines are followed along with the products, so a sale recomputes the
        // alerts even if no product row is written.
        followTables(ref, stockAlertsProvider, {"products", "sales", "sale_items"});
        // Changing the field or the direction rebuilds the whole figure: the alerts are read again
        // and then sorted, not reordered in place.
        const StockSortField field = ref.watch(stockSortFieldProvider);
        const bool ascending = ref.watch(stockSortAscProvider);
        const QDate today = ref.watch(dashboardTodayProvider);
        return dashboardFigure(ref, QList<Product>(), [=](std::shared_ptr<DashboardRepository> repo, DashboardScope s) {
            return sortedAlerts(std::move(repo), std::move(s), field, ascending, today);
        });
    }};

namespace {

// The tables of the journal's operations and of the lines it counts.
void followJournal(vx::Ref& ref, const vx::ProviderBase& self) {
    // One list for the full journal and for its pages, so the same writes refresh both. A table
    // added for a new kind of operation belongs here.
    followTables(ref, self,
                 {"sales", "sale_items", "arrivals", "arrival_items", "transfers", "transfer_items", "audits",
                  "audit_items", "write_offs", "write_off_items", "employee_expenses"});
}

}  // namespace

const vx::FutureProvider<QList<JournalEntry>> recentOpsProvider{
    "recentOps", [](vx::Ref& ref) {
        followJournal(ref, recentOpsProvider);
        return dashboardFigure(ref, QList<JournalEntry>(), [](std::shared_ptr<DashboardRepository> repo, DashboardScope s) {
            return repo->getRecentOperations(s.companyId, s.bounds, s.warehouseId);
        });
    }};

const vx::Family<vx::FutureProvider<JournalPage>, int> recentOpsPageProvider{
    "recentOpsPage",
    [](vx::Ref& ref, const int& limit) {
        // Names the family's member for this limit, so the subscriptions made here rebuild this
        // page length; a page with another limit follows the tables through its own build.
        followJournal(ref, recentOpsPageProvider(limit));
        return dashboardFigure(ref, JournalPage(), [limit](std::shared_ptr<DashboardRepository> repo, DashboardScope s) {
            return repo->getRecentOperationsPage(s.companyId, s.bounds, s.warehouseId, limit);
        });
    },
    true};

}  // namespace velkaro
