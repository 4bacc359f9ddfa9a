#pragma once

// The dashboard's period and the values its figures are made of. A period is a run of local calendar
// days; the queries take it as a half-open pair of date texts (first day, the day after the last), so
// a row stamped at midnight belongs to one period only and a stored time compares right whatever
// fraction digits it has ("2026-03-05T00:00:00", "2026-03-05 09:00:00.123456", "2026-03-05").

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>

namespace velkaro {

// The period chosen on the dashboard's date filter and on the journal screen.
enum class DatePreset { today, yesterday, week, month, custom };

// Sort key of the stock alerts.
enum class StockSortField { quantity, velocity, stale };

// Local calendar days from start to end, both included; start <= end.
struct DatePeriod {
    QDate start;
    QDate end;

    qint64 days() const { return start.daysTo(end) + 1; }
    friend bool operator==(const DatePeriod&, const DatePeriod&) = default;
};

// A period as the queries compare it with a row's created_at text: start <= created_at < end.
struct PeriodBounds {
    QString start;  // the first day, "yyyy-MM-dd"
    QString end;    // the day after the last one

    // "<column> >= ? AND <column> < ?", to be bound with params().
    QString clause(const QString& column = QStringLiteral("created_at")) const;
    QVariantList params() const { return {start, end}; }
    friend bool operator==(const PeriodBounds&, const PeriodBounds&) = default;
};

// The period of a preset on the given day; `custom` gives the custom range as it is.
DatePeriod presetPeriod(DatePreset preset, QDate today, const DatePeriod& custom);
// The days just before the period, as many as it has: today against yesterday, the month so far (1st
// to the 13th) against the 13 days before the 1st.
DatePeriod previousPeriod(const DatePeriod& period);
// The caption the key figures compare with.
QString compareLabel(DatePreset preset);
PeriodBounds periodBounds(const DatePeriod& period);

// 05.03.2026
QString formatDate(const QDateTime& value);
// 05.03.2026 09:07
QString formatDateTime(const QDateTime& value);

// One key-figure card.
struct DashboardKpi {
    QString label;
    double value = 0;          // a count is held as a double too
    double changePercent = 0;  // against the previous period; may be plus or minus infinity
    QString compareLabel;
    QString icon;              // the icon's name in the design system's set
    std::uint32_t color = 0;   // ARGB
    bool isMoney = false;

    friend bool operator==(const DashboardKpi&, const DashboardKpi&) = default;
};

// One point of the revenue chart: "dd.MM" for a day or "HH:00" for an hour.
struct ChartPoint {
    QString label;
    double value = 0;

    friend bool operator==(const ChartPoint&, const ChartPoint&) = default;
};

struct TopProduct {
    QString productName;
    int totalQty = 0;
    double revenue = 0;
    double profit = 0;
    double marginPercent = -1;  // -1 when revenue or cost is not positive
    QDateTime lastSold;

    friend bool operator==(const TopProduct&, const TopProduct&) = default;
};

struct TopClient {
    QString clientName;  // "Неизвестно" when the sales carry none
    int purchasesCount = 0;
    double totalSpent = 0;
    QDateTime lastPurchaseAt;

    friend bool operator==(const TopClient&, const TopClient&) = default;
};

// The completed till sales' amounts of a period as the average-check card shows them: how many, the
// largest, the smallest and the middle one (the amount at place count / 2, largest first, counting
// from 0). A sale without an amount counts as 0. The default value is that of a period without sales.
struct SaleAmounts {
    int count = 0;
    double largest = 0;
    double smallest = 0;
    double middle = 0;

    friend bool operator==(const SaleAmounts&, const SaleAmounts&) = default;
};

// The figures behind the expanded key-figure cards; the default value is the empty one.
struct KpiBreakdown {
    double totalIncome = 0;
    double auditLosses = 0;
    double transferCosts = 0;
    double writeOffCosts = 0;
    double employeeExpenses = 0;
    double totalRevenue = 0;
    int salesCount = 0;
    QList<TopProduct> topProducts;
    SaleAmounts saleAmounts;
    // Up to 10 short audit lines, largest loss first: product_name, expected, actual, cost_price, loss.
    QList<QVariantMap> auditShortageItems;

    friend bool operator==(const KpiBreakdown&, const KpiBreakdown&) = default;
};

// Goods against services; the default value is the empty one.
struct GoodsServicesBreakdown {
    double goodsTotal = 0;
    double goodsProfit = 0;
    double servicesTotal = 0;
    // One row per product name: product_name, qty, total, total_cost, last_sold_at.
    QList<QVariantMap> goodsList;
    // One row per service name and executor: product_name, qty, total, executor_name, last_sold_at.
    QList<QVariantMap> servicesList;

    friend bool operator==(const GoodsServicesBreakdown&, const GoodsServicesBreakdown&) = default;
};

// The raw key figures of one period.
struct KpiData {
    double totalRevenue = 0;
    int salesCount = 0;
    double avgCheck = 0;  // 0 without sales
    double totalIncome = 0;
    double costOfGoods = 0;  // enters netProfit only
    double netProfit = 0;
    double auditLosses = 0;
    double transferCosts = 0;
    double writeOffCosts = 0;
    double employeeExpenses = 0;

    friend bool operator==(const KpiData&, const KpiData&) = default;
};

// The number and total of each kind of operation in a period.
struct OperationsSummary {
    int salesCount = 0;
    double salesTotal = 0;
    int arrivalsCount = 0;
    double arrivalsTotal = 0;
    int transfersCount = 0;
    int auditsCount = 0;
    int writeOffsCount = 0;
    double writeOffsTotal = 0;
    int expensesCount = 0;
    double expensesTotal = 0;

    // The keys in order: salesCount, salesTotal, arrivalsCount, ...
    QVariantMap toMap() const;
    friend bool operator==(const OperationsSummary&, const OperationsSummary&) = default;
};

// Change of `current` against `previous` in percent; from 0 it is +/- infinity, or 0 when both are 0.
double changePercent(double current, double previous);

}  // namespace velkaro
