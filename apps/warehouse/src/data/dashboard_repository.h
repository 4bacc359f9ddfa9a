#pragma once

// The dashboard's store over the local database. Its one backend operation is the pull: the signed-in
// company's rows of fourteen backend tables copied into the local database, so that the dashboard,
// the journal and the other local lists include what was done on other devices.
//
// The pull pages each table past the backend's row cap (by id, several pages to a transaction: see
// kPullRowsPerTransaction) and writes
// through the shared backend-row writer (data/backend_row_cache.h): only the columns it carries, a
// missing key as NULL, local-only values kept, rows with queued local changes left as they are, times
// with an offset stored as local text. Employees come without their login, INN and passport data.
// A table that fails is logged and the pull goes on with the next; it never fails towards its caller.
//
// Pulls never overlap: a request while a pull of the same company runs joins it; a fresh one (a
// refresh, another company) queues one more after it, and several fresh requests meanwhile share it.

#include "data/backend/supabase.h"
#include "data/dashboard_records.h"
#include "data/journal_entry.h"
#include "data/power_sync_db.h"
#include "models/product.h"
#include "state/provider.h"

#include <qcorotask.h>
#include <QFuture>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace velkaro {

Q_DECLARE_LOGGING_CATEGORY(lcDashboard)

struct DashboardMemo;

class DashboardRepository {
public:
    enum class PullRequest {
        Join,   // a pull of the company that is running or queued serves it
        Fresh,  // the data must be read after the request: queue one more behind a running pull
    };

    // A null client behaves as an unreachable backend, a null database as an unwritable one.
    DashboardRepository(SupabaseClient* client, PowerSyncDb* db);

    // Rows of one table the pull gathers from its pages before writing them in one transaction. The
    // sale sums of the rows it writes are added once, when the pull ends (or by the next reader of
    // them: data/sale_day_totals.h). A pull keeps no cursor (a new one starts from the first page,
    // rewriting nothing that is already there), so an interrupted transaction costs only its own rows.
    static constexpr qsizetype kPullRowsPerTransaction = 10000;

    // The tables of the pull, in order.
    static QStringList pulledTables();
    // The columns the pull writes to a local table.
    static QStringList pulledColumns(const QString& table);

    QCoro::Task<> syncFromSupabase(QString companyId, PullRequest request = PullRequest::Join);

    // The analytics below read the local database only. Each runs its statements in one job on the
    // database worker, logs its own failure and gives its empty value; none throws. Sales count when
    // completed and of the till ("pos" or no type), except in the stock alerts; a warehouse narrows
    // everything but the employee expenses, which belong to the whole company.
    using WarehouseScope = std::optional<QString>;

    QCoro::Task<QList<TopProduct>> getTopProducts(QString companyId, PeriodBounds bounds, int limit,
                                                  WarehouseScope warehouseId);
    QCoro::Task<QList<TopClient>> getTopClients(QString companyId, PeriodBounds bounds, int limit,
                                                WarehouseScope warehouseId);
    QCoro::Task<KpiData> getKpiData(QString companyId, PeriodBounds bounds, WarehouseScope warehouseId);
    QCoro::Task<SaleAmounts> getSaleAmounts(QString companyId, PeriodBounds bounds, WarehouseScope warehouseId);
    QCoro::Task<QList<QVariantMap>> getAuditShortageItems(QString companyId, PeriodBounds bounds,
                                                          WarehouseScope warehouseId);
    QCoro::Task<GoodsServicesBreakdown> getGoodsServicesBreakdown(QString companyId, PeriodBounds bounds,
                                                                  WarehouseScope warehouseId);
    QCoro::Task<OperationsSummary> getOperationsSummary(QString companyId, PeriodBounds bounds,
                                                        WarehouseScope warehouseId);
    // Per local day of the period, or per hour when it is a single day (up to the current hour when
    // that day is today's date at `now`).
    QCoro::Task<QList<ChartPoint>> getRevenueChartData(QString companyId, DatePeriod period, WarehouseScope warehouseId,
                                                       QDateTime now);
    // Products outside the normal stock zone, each with the units sold and the last sale in the period.
    QCoro::Task<QList<Product>> getStockAlertProducts(QString companyId, PeriodBounds bounds, WarehouseScope warehouseId);

    // The journal of operations of the period: the company's till sales, goods receipts, transfers,
    // completed audits, write-offs and employee expenses (of the whole company), newest first. A row
    // that cannot be read (no time, a time or a value that cannot be read) is skipped and logged; a
    // failing statement gives an empty journal, except the expenses', which drops only the expenses.
    QCoro::Task<QList<JournalEntry>> getRecentOperations(QString companyId, PeriodBounds bounds,
                                                         WarehouseScope warehouseId);
    // The first `limit` entries of that journal and the number of its entries, without building the
    // rest of the period.
    QCoro::Task<JournalPage> getRecentOperationsPage(QString companyId, PeriodBounds bounds,
                                                     WarehouseScope warehouseId, int limit);

    // One operation with its lines, for its detail; none for an unknown id or a failed read (logged).
    // Sale: every column, employee_name, items, total_cost (cost of the whole units) and net_profit.
    QCoro::Task<std::optional<QVariantMap>> getSaleDetail(QString id);
    QCoro::Task<std::optional<QVariantMap>> getArrivalDetail(QString id);
    QCoro::Task<std::optional<QVariantMap>> getTransferDetail(QString id);
    // With each line's expected quantity and difference, and the match, surplus and shortage counts
    // and the shortage value over the checked lines that have a count.
    QCoro::Task<std::optional<QVariantMap>> getAuditDetail(QString id);
    QCoro::Task<std::optional<QVariantMap>> getWriteOffDetail(QString id);

    // A sorted copy. `stale` counts whole days from a product's last sale to `today`'s local midnight
    // (999 without one); ascending puts the longest-unsold first.
    static QList<Product> sortStockAlerts(QList<Product> products, StockSortField field, bool ascending,
                                          QDate today);
    // Whole days from `lastSold` to the midnight that starts `today`, cut toward zero.
    static int daysSinceSale(const QDateTime& lastSold, QDate today);

private:
    struct Run;
    QCoro::Task<> pull(QString companyId);

    SupabaseClient* m_client;
    PowerSyncDb* m_db;
    std::shared_ptr<Run> m_last;  // the pull started or queued last
    // What the figures of one refresh share: the period's sold lines, the key figures (shared by the
    // reads beside the database worker).
    std::shared_ptr<DashboardMemo> m_memo;
};

}  // namespace velkaro
