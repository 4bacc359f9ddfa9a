#pragma once

// The dashboard's figures: top lists, key figures and their breakdown, goods against services, the
// operations summary, the revenue chart and the stock alerts. Each is a dashboardFigure (it waits for
// the pull, then reads the local database for the company, warehouse and period) and follows the local
// tables it reads, so a posting, a sale, an audit, a write-off or an expense written on this device
// recomputes it without a pull.

#include "data/dashboard_records.h"
#include "data/journal_entry.h"
#include "data/preferences.h"
#include "models/product.h"
#include "providers/dashboard_provider.h"
#include "state/provider.h"

#include <QList>
#include <QVariantMap>

namespace velkaro {

// Whether goods receipts count as an expense on the key-figure cards; a device preference.
class ArrivalAsExpenseNotifier : public vx::Notifier<bool> {
public:
    static constexpr const char* kKey = "velkaro_arrival_as_expense";
    explicit ArrivalAsExpenseNotifier(Preferences* preferences);
    void toggle();

private:
    Preferences* m_preferences;
};
extern const vx::NotifierProvider<ArrivalAsExpenseNotifier> arrivalAsExpenseProvider;

// The length of both top lists.
extern const vx::StateProvider<int> topLimitProvider;
extern const vx::FutureProvider<QList<TopProduct>> topProductsProvider;
extern const vx::FutureProvider<QList<TopClient>> topClientsProvider;

// Four or five cards: expenses, profit or loss, sales, average check, and audit losses when there are any.
extern const vx::FutureProvider<QList<DashboardKpi>> dashboardKpisProvider;
extern const vx::FutureProvider<KpiBreakdown> kpiBreakdownProvider;

extern const vx::FutureProvider<GoodsServicesBreakdown> goodsServicesProvider;
// The operations summary's keys (OperationsSummary::toMap); empty without a company.
extern const vx::FutureProvider<QVariantMap> operationsSummaryProvider;

extern const vx::FutureProvider<QList<ChartPoint>> revenueChartProvider;
// The sum of the chart's points; loading and errors pass through.
extern const vx::Provider<vx::AsyncValue<double>> periodTotalProvider;

extern const vx::StateProvider<StockSortField> stockSortFieldProvider;
extern const vx::StateProvider<bool> stockSortAscProvider;
extern const vx::FutureProvider<QList<Product>> stockAlertsProvider;

// The journal of operations of the period, newest first; empty without a company. Follows the local
// tables of the operations and their lines, so a goods receipt, a sale, an audit, a write-off or an
// employee expense written on this device recomputes it without a pull.
extern const vx::FutureProvider<QList<JournalEntry>> recentOpsProvider;
// The journal's first `limit` entries with the period's number of entries, read without building the
// whole period; the same dependencies.
extern const vx::Family<vx::FutureProvider<JournalPage>, int> recentOpsPageProvider;

// The cards from the figures of the period (current) and of the one before (previous).
QList<DashboardKpi> dashboardKpis(const KpiData& current, const KpiData& previous, bool arrivalAsExpense,
                                  const QString& compareLabel);

}  // namespace velkaro
