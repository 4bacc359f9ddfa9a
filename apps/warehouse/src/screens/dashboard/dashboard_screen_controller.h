#pragma once

// The dashboard page: the header (warehouse name, refresh), the period chips and the range dialog,
// the quick actions, the key-figure cards with their breakdowns, the revenue chart, the goods and
// services cards, the top products and clients, the recent operations and the stock alerts. Each section
// follows its own provider and has its own loading and error state; the period and the refresh
// counter are the shared ones, so the reports screen sees the same period.

#include "app/screen_controller.h"
#include "data/dashboard_records.h"
#include "data/journal_entry.h"
#include "providers/currency_provider.h"
#include "screens/common/period_filter.h"
#include "screens/dashboard/dashboard_rows_model.h"
#include "screens/dashboard/dashboard_rules.h"
#include "state/provider.h"
#include "widgets/compact_date_range_dialog.h"

#include <QtQml/qqmlregistration.h>
#include <QAbstractItemModel>
#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <vector>

namespace velkaro::dashboard {

class DashboardScreenController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    // Empty while it loads, on an error or without a name: the header then shows the title alone.
    Q_PROPERTY(QString warehouseName READ warehouseName NOTIFY headerChanged)
    // The period chips' state, shared with the reports page.
    Q_PROPERTY(velkaro::PeriodFilter* period READ period CONSTANT)
    // The chosen DatePreset: 0 today … 4 custom.
    Q_PROPERTY(int preset READ preset NOTIFY periodChanged)
    // The range the range dialog opens on: the current period.
    Q_PROPERTY(QDate rangeStart READ rangeStart NOTIFY periodChanged)
    Q_PROPERTY(QDate rangeEnd READ rangeEnd NOTIFY periodChanged)
    Q_PROPERTY(QVariantList quickActions READ quickActions CONSTANT)

    Q_PROPERTY(int kpiStatus READ kpiStatus NOTIFY kpisChanged)
    // label, valueText, icon, color, badgeText, badgeTone, kind (BreakdownKind)
    Q_PROPERTY(QVariantList kpis READ kpis NOTIFY kpisChanged)
    // One flag per card; the breakdown loads only once a card is opened.
    Q_PROPERTY(QVariantList expanded READ expanded NOTIFY expandedChanged)
    Q_PROPERTY(int breakdownStatus READ breakdownStatus NOTIFY breakdownChanged)
    Q_PROPERTY(QVariantMap breakdown READ breakdown NOTIFY breakdownChanged)

    Q_PROPERTY(int chartStatus READ chartStatus NOTIFY chartChanged)
    // label, value, valueText
    Q_PROPERTY(QVariantList chartPoints READ chartPoints NOTIFY chartChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY chartChanged)

    // Goods and services: totalText, profitText, profitColor (goods), expanded, canExpand; the rows
    // (name, qtyText, whenText, totalText, costText, executor, tinted) as models, every row of the period.
    Q_PROPERTY(int goodsStatus READ goodsStatus NOTIFY goodsChanged)
    Q_PROPERTY(QString goodsError READ goodsError NOTIFY goodsChanged)
    Q_PROPERTY(QVariantMap goods READ goods NOTIFY goodsChanged)
    Q_PROPERTY(QVariantMap services READ services NOTIFY goodsChanged)
    Q_PROPERTY(QAbstractItemModel* goodsRows READ goodsRows CONSTANT)
    Q_PROPERTY(QAbstractItemModel* servicesRows READ servicesRows CONSTANT)

    // Top lists: the rows shown (place, name, tinted, ...), the button's text (empty: none).
    Q_PROPERTY(int topLimit READ topLimit NOTIFY topProductsChanged)
    Q_PROPERTY(int topProductsStatus READ topProductsStatus NOTIFY topProductsChanged)
    Q_PROPERTY(QVariantList topProducts READ topProducts NOTIFY topProductsChanged)
    Q_PROPERTY(QString topProductsButton READ topProductsButtonText NOTIFY topProductsChanged)
    Q_PROPERTY(int topClientsStatus READ topClientsStatus NOTIFY topClientsChanged)
    Q_PROPERTY(QVariantList topClients READ topClients NOTIFY topClientsChanged)
    Q_PROPERTY(QString topClientsButton READ topClientsButtonText NOTIFY topClientsChanged)

    // Recent operations: the visible rows (icon, tint, title, whenText, amountText, opened, details: a list
    // of label and value), the more/less button's text (empty: none).
    Q_PROPERTY(int opsStatus READ opsStatus NOTIFY opsChanged)
    Q_PROPERTY(bool opsEmpty READ opsEmpty NOTIFY opsChanged)
    Q_PROPERTY(QAbstractItemModel* opsRows READ opsRows CONSTANT)
    Q_PROPERTY(QString opsButton READ opsButtonText NOTIFY opsChanged)

    // Stock alerts: the zone counts of the whole list, the sort, the visible rows and the button.
    Q_PROPERTY(int stockStatus READ stockStatus NOTIFY stockChanged)
    Q_PROPERTY(QVariantList stockBadges READ stockBadges NOTIFY stockChanged)
    Q_PROPERTY(int stockSortField READ stockSortField NOTIFY stockChanged)
    Q_PROPERTY(bool stockSortAsc READ stockSortAsc NOTIFY stockChanged)
    Q_PROPERTY(QVariantList stockRows READ stockRows NOTIFY stockChanged)
    Q_PROPERTY(QString stockButton READ stockButtonText NOTIFY stockChanged)
public:
    enum Status { Loading = 0, Ready = 1, Failed = 2 };
    Q_ENUM(Status)
    enum Tone { Good = 0, Bad = 1, Neutral = 2, Middling = 3 };
    Q_ENUM(Tone)
    enum Breakdown { Expenses = 0, Profit = 1, Sales = 2, AvgCheck = 3, Audit = 4, Other = 5 };
    Q_ENUM(Breakdown)

    explicit DashboardScreenController(QObject* parent = nullptr);
    ~DashboardScreenController() override;

    QString warehouseName() const { return m_warehouseName; }
    PeriodFilter* period() const { return m_period; }
    int preset() const { return m_period->preset(); }
    QDate rangeStart() const { return m_period->rangeStart(); }
    QDate rangeEnd() const { return m_period->rangeEnd(); }
    QVariantList quickActions() const;
    int kpiStatus() const { return m_kpiStatus; }
    QVariantList kpis() const { return m_kpiCards; }
    QVariantList expanded() const;
    int breakdownStatus() const { return m_breakdownStatus; }
    QVariantMap breakdown() const { return m_breakdownView; }
    int chartStatus() const { return m_chartStatus; }
    QVariantList chartPoints() const { return m_chartView; }
    QString totalText() const;
    int goodsStatus() const { return m_goodsStatus; }
    QString goodsError() const { return m_goodsError; }
    QVariantMap goods() const;
    QVariantMap services() const;
    QAbstractItemModel* goodsRows() { return &m_goodsRows; }
    QAbstractItemModel* servicesRows() { return &m_servicesRows; }
    const DashboardRowsModel& goodsRowsModel() const { return m_goodsRows; }
    const DashboardRowsModel& servicesRowsModel() const { return m_servicesRows; }
    int topLimit() const { return m_topLimit; }
    int topProductsStatus() const { return m_topProductsStatus; }
    QVariantList topProducts() const;
    QString topProductsButtonText() const;
    int topClientsStatus() const { return m_topClientsStatus; }
    QVariantList topClients() const;
    QString topClientsButtonText() const;
    int opsStatus() const { return m_opsStatus; }
    bool opsEmpty() const { return m_ops.entries.isEmpty(); }
    QAbstractItemModel* opsRows() { return &m_opsRows; }
    const DashboardRowsModel& opsRowsModel() const { return m_opsRows; }
    QString opsButtonText() const;
    int stockStatus() const { return m_stockStatus; }
    QVariantList stockBadges() const;
    int stockSortField() const { return static_cast<int>(m_stockSort.field); }
    bool stockSortAsc() const { return m_stockSort.ascending; }
    QVariantList stockRows() const;
    QString stockButtonText() const;

    // margin, kpiPerRow, actionColumns, largeActions, sideBySide, halfWidthAlerts, bottomSpace, kind
    // (0 narrow, 1 medium, 2 wide).
    Q_INVOKABLE QVariantMap layout(double width) const;

    // Pulls again and recomputes every section.
    Q_INVOKABLE void refresh();
    // The period chips, as `period` has them.
    Q_INVOKABLE void selectPreset(int preset) { m_period->selectPreset(preset); }
    Q_INVOKABLE void startRangePick(velkaro::CompactDateRangeController* picker) const {
        m_period->startRangePick(picker);
    }
    Q_INVOKABLE void applyPickedRange(velkaro::CompactDateRangeController* picker) {
        m_period->applyPickedRange(picker);
    }
    void applyRange(QDate start, QDate end) { m_period->applyRange(start, end); }
    Q_INVOKABLE void toggleCard(int index);
    // A quick action: by location, through the router's guard.
    Q_INVOKABLE void goTo(const QString& route);

    // A header with rows opens or closes its list; an empty card ignores the tap.
    Q_INVOKABLE void toggleGoods();
    Q_INVOKABLE void toggleServices();
    // 5, 10 or 20: both top lists follow.
    Q_INVOKABLE void setTopLimit(int limit);
    Q_INVOKABLE void toggleTopProductsAll();
    // Opens the row, or closes it when it is the open one.
    Q_INVOKABLE void tapTopProduct(int index);
    Q_INVOKABLE void toggleTopClientsAll();
    // The first tap on an operation opens it (closing another); a tap on the opened one goes to the
    // journal on the reports screen, opened on that operation.
    Q_INVOKABLE void tapOperation(int index);
    // Ten more operations, or back to the first five with none opened.
    Q_INVOKABLE void tapOpsButton();
    // 0 quantity, 1 velocity, 2 stale.
    Q_INVOKABLE void tapStockSort(int field);
    Q_INVOKABLE void tapStockRow(int index);
    Q_INVOKABLE void tapStockButton();

signals:
    void headerChanged();
    void periodChanged();
    void kpisChanged();
    void expandedChanged();
    void breakdownChanged();
    void chartChanged();
    void goodsChanged();
    void topProductsChanged();
    void topClientsChanged();
    void stockChanged();
    void opsChanged();

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    void rebuildKpis();
    void rebuildBreakdown();
    void rebuildChart();
    void followBreakdown();
    void rebuildGoodsRows();
    void followOps();
    void rebuildOps();

    std::vector<vx::Subscription> m_subscriptions;
    vx::Subscription m_breakdownSub;
    bool m_followingBreakdown = false;
    PriceFormatter m_format;
    bool m_arrivalAsExpense = false;

    QString m_warehouseName;
    PeriodFilter* m_period;

    int m_kpiStatus = Loading;
    QList<DashboardKpi> m_kpis;
    QVariantList m_kpiCards;
    QList<bool> m_expanded;

    int m_breakdownStatus = Loading;
    KpiBreakdown m_breakdown;
    QVariantMap m_breakdownView;

    int m_chartStatus = Loading;
    QList<ChartPoint> m_chart;
    QVariantList m_chartView;
    double m_total = 0;  // the latest known total; 0 until one is known

    int m_goodsStatus = Loading;
    QString m_goodsError;
    GoodsServicesBreakdown m_goods;
    bool m_goodsExpanded = false;
    bool m_servicesExpanded = false;
    DashboardRowsModel m_goodsRows;
    DashboardRowsModel m_servicesRows;

    int m_topLimit = 5;
    int m_topProductsStatus = Loading;
    QList<TopProduct> m_topProducts;
    bool m_topProductsAll = false;
    int m_topOpened = -1;  // kept across new lists: it then opens the product at that place
    int m_topClientsStatus = Loading;
    QList<TopClient> m_topClients;
    bool m_topClientsAll = false;

    // The journal's first page, as long as the visible count; a longer page is asked for when more
    // rows are shown, the shorter one stays in view until it comes.
    int m_opsStatus = Loading;
    JournalPage m_ops;
    int m_opsVisible = kOpsFirstRows;
    int m_opsOpened = -1;  // kept across new lists: it then opens the operation at that place
    int m_opsLimit = 0;    // the page followed
    bool m_opsPaging = false;
    vx::Subscription m_opsSub;
    DashboardRowsModel m_opsRows;

    int m_stockStatus = Loading;
    QList<Product> m_stock;
    StockSort m_stockSort;
    int m_stockVisible = kStockFirstRows;
    int m_stockOpened = -1;
};

}  // namespace velkaro::dashboard
