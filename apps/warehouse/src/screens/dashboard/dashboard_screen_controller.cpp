/*
 * Feeds the dashboard page: it listens to providers, keeps their latest values and load states,
 * and hands the view finished texts and colours. A listener stores its value, rebuilds what
 * depends on it and emits a change signal; a new money format therefore touches nearly every
 * section. The breakdown and the operations page hold separate subscriptions, because one starts
 * on demand and the other is replaced when the page length changes. Taps either change local
 * state, such as the opened row, or write to a provider and let its listener bring the change
 * back.
 */
#include "screens/dashboard/dashboard_screen_controller.h"

#include "app/error_hooks.h"
#include "common/counted_noun.h"
#include "common/number_input.h"
#include "providers/dashboard_figures_provider.h"
#include "providers/dashboard_provider.h"
#include "screens/common/follow_part.h"
#include "screens/dashboard/dashboard_rules.h"

#include <QColor>

#include <algorithm>
#include <cmath>
#include <utility>

namespace velkaro::dashboard {

namespace {

// An error outweighs a value held beside it, and a running load outweighs an old value. Ready
// therefore means a value with neither, and the listeners below take value() as section data only
// then.
template <class T>
int statusOf(const vx::AsyncValue<T>& v) {
    if (v.hasError()) return DashboardScreenController::Failed;
    if (v.isLoading() || !v.hasValue()) return DashboardScreenController::Loading;
    return DashboardScreenController::Ready;
}

// fromRgba() keeps the alpha byte of the ARGB number, which the QColor constructor taking a QRgb
// ignores.
QColor argb(std::uint32_t c) {
    return QColor::fromRgba(c);
}

// Translated by name, not by number, so the two enums need not list their values in the same
// order.
int toneOf(Tone t) {
    switch (t) {
        case Tone::Good: return DashboardScreenController::Good;
        case Tone::Bad: return DashboardScreenController::Bad;
        case Tone::Middling: return DashboardScreenController::Middling;
        case Tone::Neutral: break;
    }
    return DashboardScreenController::Neutral;
}

// The fraction is cut towards zero; an absent value reads "0".
QString wholeNumber(const QVariant& v) {
    return QString::number(static_cast<long long>(std::trunc(v.toDouble())));
}

// Both cards' rows carry every role, so one delegate reads either.
const QList<QByteArray> kGoodsRoles{"name", "qtyText", "whenText", "totalText", "costText", "executor", "tinted"};
// These names must match the keys written in rebuildOps(): the model looks values up by role name,
// so a key not listed here does not reach the delegate.
const QList<QByteArray> kOpsRoles{"icon", "tint", "title", "whenText", "amountText", "opened", "details"};

}  // namespace

DashboardScreenController::DashboardScreenController(QObject* parent)
    : ScreenController(parent),
      m_period(new PeriodFilter(this)),
      m_goodsRows(kGoodsRoles),
      m_servicesRows(kGoodsRoles),
      m_opsRows(kOpsRoles) {
    connect(m_period, &PeriodFilter::changed, this, &DashboardScreenController::periodChanged);
    // The stock rows name the period in their sold column.
    connect(m_period, &PeriodFilter::changed, this, &DashboardScreenController::stockChanged);
}

DashboardScreenController::~DashboardScreenController() = default;

// Can run again with another container. The old subscriptions go first and the guards of
// followBreakdown() and followOps() are reset, as both return early when they believe they are
// already listening. Folding and opened rows are left as they were.
void DashboardScreenController::attached(vx::ProviderContainer* container) {
    m_subscriptions.clear();
    m_breakdownSub.close();
    m_followingBreakdown = false;
    m_opsSub.close();
    // Makes followOps() see a difference from m_opsVisible and listen again, even when the page
    // length is the same as before.
    m_opsLimit = 0;
    // A section whose provider cannot even start shows its error; the others still come.
    const auto follow = [this](auto subscribe, int* status = nullptr) {
        // A false result marks the section Failed through the pointer. Followers without a load
        // state of their own pass none and simply keep their last value.
        if (!followPart(m_subscriptions, "dashboard section", subscribe) && status) *status = Failed;
    };
    follow([&] { return container->listen(
        priceFormatterProvider,
        [this](const PriceFormatter& format) {
            // Key figures, breakdown, chart, goods rows and operations store finished texts and
            // must be built again. The totals and the top lists are formatted when they are read,
            // so the signals below are enough for them.
            m_format = format;
            rebuildKpis();
            rebuildBreakdown();
            rebuildChart();
            rebuildGoodsRows();
            rebuildOps();
            emit goodsChanged();
            emit topProductsChanged();
            emit topClientsChanged();
        },
        true); });
    follow([&] { return container->listen(
        arrivalAsExpenseProvider,
        [this](const bool& on) {
            // The setting decides whether goods receipts stand among the expense parts, so the
            // breakdown is laid out again from the figures already here.
            m_arrivalAsExpense = on;
            rebuildBreakdown();
        },
        true); });
    follow([&] { return container->listen(
        warehouseNameProvider,
        [this](const vx::AsyncValue<QString>& name) {
            // While the name loads or has failed the header gets an empty one, not the name held
            // before.
            m_warehouseName = name.kind() == vx::AsyncValue<QString>::Kind::Data ? name.value() : QString();
            emit headerChanged();
        },
        true); });
    m_period->attach(container);
    follow([&] { return container->listen(
        dashboardKpisProvider,
        [this](const vx::AsyncValue<QList<DashboardKpi>>& kpis) {
            m_kpiStatus = statusOf(kpis);
            // Anything but Ready empties the list, so old figures do not stand beside a loading or
            // error state. toggleCard() then refuses every index too.
            m_kpis = m_kpiStatus == Ready ? kpis.value() : QList<DashboardKpi>();
            rebuildKpis();
        },
        true); }, &m_kpiStatus);
    follow([&] { return container->listen(
        revenueChartProvider,
        [this](const vx::AsyncValue<QList<ChartPoint>>& chart) {
            m_chartStatus = statusOf(chart);
            m_chart = m_chartStatus == Ready ? chart.value() : QList<ChartPoint>();
            rebuildChart();
        },
        true); }, &m_chartStatus);
    follow([&] { return container->listen(
        periodTotalProvider,
        [this](const vx::AsyncValue<double>& total) {
            // The last known total stays until a new one has a value; unlike the chart's points it
            // is not cleared during a load.
            if (total.hasValue()) m_total = total.value();
            emit chartChanged();
        },
        true); });
    follow([&] { return container->listen(
        goodsServicesProvider,
        [this](const vx::AsyncValue<GoodsServicesBreakdown>& g) {
            m_goodsStatus = statusOf(g);
            m_goodsError = g.hasError() ? g.errorMessage() : QString();
            // A default breakdown has empty lists, so the two lines below also fold both cards
            // whenever the section is loading or has failed.
            m_goods = m_goodsStatus == Ready ? g.value() : GoodsServicesBreakdown();
            // A card whose list emptied has nothing to show open.
            if (m_goods.goodsList.isEmpty()) m_goodsExpanded = false;
            if (m_goods.servicesList.isEmpty()) m_servicesExpanded = false;
            // The row models report their own changes; goodsChanged is for what goods() and
            // services() return, the totals and the open state.
            rebuildGoodsRows();
            emit goodsChanged();
        },
        true); }, &m_goodsStatus);
    follow([&] { return container->listen(
        topLimitProvider,
        [this](const int& limit) {
            m_topLimit = limit;
            emit topProductsChanged();
        },
        true); });
    follow([&] { return container->listen(
        topProductsProvider,
        [this](const vx::AsyncValue<QList<TopProduct>>& list) {
            m_topProductsStatus = statusOf(list);
            m_topProducts = m_topProductsStatus == Ready ? list.value() : QList<TopProduct>();
            emit topProductsChanged();
        },
        true); }, &m_topProductsStatus);
    follow([&] { return container->listen(
        topClientsProvider,
        [this](const vx::AsyncValue<QList<TopClient>>& list) {
            m_topClientsStatus = statusOf(list);
            m_topClients = m_topClientsStatus == Ready ? list.value() : QList<TopClient>();
            emit topClientsChanged();
        },
        true); }, &m_topClientsStatus);
    follow([&] { return container->listen(
        stockSortFieldProvider,
        [this](const StockSortField& field) {
            // m_stockSort is written only by this listener and the next. tapStockSort() changes
            // the providers, so the order shown is the one they hold.
            m_stockSort.field = field;
            emit stockChanged();
        },
        true); });
    follow([&] { return container->listen(
        stockSortAscProvider,
        [this](const bool& asc) {
            m_stockSort.ascending = asc;
            emit stockChanged();
        },
        true); });
    follow([&] { return container->listen(
        stockAlertsProvider,
        [this](const vx::AsyncValue<QList<Product>>& list) {
            m_stockStatus = statusOf(list);
            m_stock = m_stockStatus == Ready ? list.value() : QList<Product>();
            emit stockChanged();
        },
        true); }, &m_stockStatus);
    followOps();
    // A section that could not be followed had its Failed status set with no listener to announce
    // it, so the signals are sent here as well.
    emit kpisChanged();
    emit chartChanged();
    emit goodsChanged();
    emit topProductsChanged();
    emit topClientsChanged();
    emit stockChanged();
    // A page built again starts with its cards closed; a breakdown already computed is kept by its
    // provider, so opening a card shows it at once.
    for (bool open : m_expanded)
        if (open) {
            // Cards still open after a second attached() need the breakdown from the new
            // container. One listener serves them all, so the loop stops at the first open card.
            followBreakdown();
            break;
        }
}

QVariantList DashboardScreenController::quickActions() const {
    const auto action = [](const char* label, const char* route, const char* icon, std::uint32_t color) {
        // Labels are Cyrillic in UTF-8 and fromLatin1() would garble them; routes and icon names
        // are plain ASCII.
        return QVariantMap{{QStringLiteral("label"), QString::fromUtf8(label)},
                           {QStringLiteral("route"), QString::fromLatin1(route)},
                           {QStringLiteral("icon"), QString::fromLatin1(icon)},
                           {QStringLiteral("color"), argb(color)}};
    };
    return {action("Новая продажа", "/sales", "point_of_sale", 0xFF6366F1),
            action("Приход", "/income", "download", 0xFF10B981),
            action("Перемещение", "/transfer", "swap_horiz", 0xFF0EA5E9),
            action("Ревизия", "/audit", "checklist", 0xFFF59E0B)};
}

// m_expanded grows in toggleCard() only as far as the card tapped, so this list can be shorter
// than the row of cards; a position beyond its end means closed.
QVariantList DashboardScreenController::expanded() const {
    QVariantList list;
    for (bool open : m_expanded) list.append(open);
    return list;
}

QString DashboardScreenController::totalText() const {
    return moneyText(m_format, m_total);
}

QVariantMap DashboardScreenController::layout(double width) const {
    const Layout l = layoutFor(width);
    // The keys are the names the view reads. Two differ from the struct's fields: actionColumns
    // and largeActions.
    return {{QStringLiteral("kind"), static_cast<int>(l.kind)},
            {QStringLiteral("margin"), l.margin},
            {QStringLiteral("kpiPerRow"), l.kpiPerRow},
            {QStringLiteral("actionColumns"), l.quickActionColumns},
            {QStringLiteral("largeActions"), l.largeQuickActions},
            {QStringLiteral("sideBySide"), l.sideBySide},
            {QStringLiteral("halfWidthAlerts"), l.halfWidthAlerts},
            {QStringLiteral("bottomSpace"), l.bottomSpace}};
}

// Does nothing before a container is attached. The counter's number has no meaning here; what
// counts is that it changes for whoever watches the provider.
void DashboardScreenController::refresh() {
    if (!m_container) return;
    m_container->setState(dashboardRefreshProvider, m_container->read(dashboardRefreshProvider) + 1);
}

// Open state is kept by position and survives a reload of the figures. Tapping card 2 while
// m_expanded is empty first fills in three closed entries, then opens the third.
void DashboardScreenController::toggleCard(int index) {
    if (index < 0 || index >= m_kpis.size()) return;
    while (m_expanded.size() <= index) m_expanded.append(false);
    m_expanded[index] = !m_expanded[index];
    // Closing a card keeps the subscription, so opening one again has nothing to start.
    if (m_expanded[index]) followBreakdown();
    emit expandedChanged();
}

void DashboardScreenController::goTo(const QString& route) {
    navigate(route);
}

void DashboardScreenController::followBreakdown() {
    // Computed when the first card opens; every open card shares the one result.
    if (!m_container || m_followingBreakdown) return;
    // Set before listen(), so a second call during the start does not subscribe twice. After a
    // failure it stays set: opening further cards does not try again until attached() clears it.
    m_followingBreakdown = true;
    try {
        m_breakdownSub = m_container->listen(
            kpiBreakdownProvider,
            [this](const vx::AsyncValue<KpiBreakdown>& b) {
                m_breakdownStatus = statusOf(b);
                // A breakdown that is not ready is replaced by a default one, so
                // rebuildBreakdown() does not lay out figures from an earlier result.
                m_breakdown = m_breakdownStatus == Ready ? b.value() : KpiBreakdown();
                rebuildBreakdown();
            },
            true);
    } catch (const std::exception& e) {
        qCWarning(lcApp).noquote() << "dashboard breakdown unavailable:" << e.what();
        // The listener did not get to report this failure, so the status and its signal are set by
        // hand.
        m_breakdownStatus = Failed;
        emit breakdownChanged();
    }
}

// Joins each figure with its badge and breakdown kind, both worked out from its label. The cards
// keep the order of m_kpis, and toggleCard() and expanded() count on the same positions.
void DashboardScreenController::rebuildKpis() {
    m_kpiCards.clear();
    for (const DashboardKpi& k : m_kpis) {
        const ChangeBadge badge = changeBadge(k.label, k.changePercent, k.compareLabel);
        m_kpiCards << QVariantMap{{QStringLiteral("label"), k.label},
                                  {QStringLiteral("valueText"), kpiValueText(k.value, k.isMoney, m_format)},
                                  {QStringLiteral("icon"), k.icon},
                                  {QStringLiteral("color"), argb(k.color)},
                                  {QStringLiteral("badgeText"), badge.text},
                                  {QStringLiteral("badgeTone"), toneOf(badge.tone)},
                                  {QStringLiteral("kind"), static_cast<int>(breakdownKindFor(k.label))}};
    }
    emit kpisChanged();
}

// Lays out all five kinds of breakdown at once, whichever cards are open. It works from the raw
// figures in m_breakdown, so a new money format or a changed receipts setting needs no new
// calculation by the provider.
void DashboardScreenController::rebuildBreakdown() {
    const KpiBreakdown& b = m_breakdown;
    QVariantList parts;
    for (const ExpensePart& p : expenseParts(b, m_arrivalAsExpense))
        parts << QVariantMap{{QStringLiteral("label"), p.label},
                             {QStringLiteral("amountText"), moneyText(m_format, p.amount)},
                             {QStringLiteral("color"), argb(p.color)},
                             {QStringLiteral("weight"), p.weight}};

    QVariantList profit;
    int position = 0;
    // The default limit applies, so at most five products are listed; positions count from 1.
    for (const TopProduct& p : topByProfit(b.topProducts))
        profit << QVariantMap{{QStringLiteral("position"), ++position},
                              {QStringLiteral("name"), p.productName},
                              {QStringLiteral("marginText"), marginText(p.marginPercent)},
                              {QStringLiteral("marginTone"), toneOf(marginTone(p.marginPercent))},
                              {QStringLiteral("profitText"), moneyText(m_format, p.profit)}};

    QVariantList sold;
    // Starts the count over, as the products by quantity are ranked separately from those by
    // profit.
    position = 0;
    for (const TopProduct& p : topBySold(b.topProducts))
        sold << QVariantMap{{QStringLiteral("position"), ++position},
                            {QStringLiteral("name"), p.productName},
                            {QStringLiteral("qtyText"), QString::number(p.totalQty) + QStringLiteral(" шт")}};

    QVariantMap avg;
    // Without sale amounts the map stays empty, so the view is given no zeros posing as a largest
    // or smallest sale.
    if (b.saleAmounts.count > 0) {
        const int n = b.saleAmounts.count;
        QVariantList stats{
            QVariantMap{{QStringLiteral("label"), QStringLiteral("Макс. чек")},
                        {QStringLiteral("valueText"), moneyText(m_format, b.saleAmounts.largest)},
                        {QStringLiteral("color"), argb(kGreen)}},
            QVariantMap{{QStringLiteral("label"), QStringLiteral("Мин. чек")},
                        {QStringLiteral("valueText"), moneyText(m_format, b.saleAmounts.smallest)},
                        {QStringLiteral("color"), argb(kAmber)}}};
        // Only whether there is a median is asked here; the amount itself comes with the data.
        // With one or two sales it would merely repeat the largest or the smallest.
        if (medianIndex(n))
            stats << QVariantMap{{QStringLiteral("label"), QStringLiteral("Медиана")},
                                 {QStringLiteral("valueText"), moneyText(m_format, b.saleAmounts.middle)},
                                 {QStringLiteral("color"), argb(kBlue)}};
        // The average is revenue over the number of sales: 9000 over 4 gives 2250. That number is
        // a separate field from the count tested above, hence its own guard against dividing by
        // zero.
        avg = {{QStringLiteral("revenueText"), moneyText(m_format, b.totalRevenue)},
               {QStringLiteral("countText"), countedNoun(b.salesCount, nouns::sale)},
               {QStringLiteral("avgText"), moneyText(m_format, b.salesCount > 0 ? b.totalRevenue / b.salesCount : 0.0)},
               {QStringLiteral("stats"), stats}};
    }

    QVariantList audit;
    // A line with 3 counted of 5 expected reads "3/5". The minus is put in front of the loss here,
    // so the row should carry the loss as a positive amount.
    for (const QVariantMap& row : b.auditShortageItems) {
        const QString name = row.value(QStringLiteral("product_name")).toString();
        audit << QVariantMap{
            {QStringLiteral("name"), name.isEmpty() ? QStringLiteral("?") : name},
            {QStringLiteral("countsText"), wholeNumber(row.value(QStringLiteral("actual"))) + QStringLiteral("/") +
                                               wholeNumber(row.value(QStringLiteral("expected")))},
            {QStringLiteral("lossText"), QStringLiteral("-") + moneyText(m_format, row.value(QStringLiteral("loss")).toDouble())}};
    }

    // The map is replaced as a whole before the one signal, so all its sections come from the same
    // figures.
    m_breakdownView = {{QStringLiteral("expenseParts"), parts},
                       {QStringLiteral("profitRows"), profit},
                       {QStringLiteral("salesRows"), sold},
                       {QStringLiteral("avgCheck"), avg},
                       {QStringLiteral("auditRows"), audit}};
    emit breakdownChanged();
}

// Each point carries the bare number for drawing and the formatted text for reading; the text is
// why a new money format rebuilds the chart.
void DashboardScreenController::rebuildChart() {
    m_chartView.clear();
    for (const ChartPoint& p : m_chart)
        m_chartView << QVariantMap{{QStringLiteral("label"), p.label},
                                   {QStringLiteral("value"), p.value},
                                   {QStringLiteral("valueText"), moneyText(m_format, p.value)}};
    emit chartChanged();
}

// ---- goods and services ----

void DashboardScreenController::rebuildGoodsRows() {
    // Goods and services share one set of roles: a goods row leaves the executor empty and a
    // services row the cost. The list's size before a row is added is that row's index, so the
    // first three rows of each list are tinted.
    QList<QVariantMap> goods;
    for (const QVariantMap& row : m_goods.goodsList) {
        const QString name = row.value(QStringLiteral("product_name")).toString();
        goods << QVariantMap{{QStringLiteral("name"), name.isEmpty() ? QStringLiteral("—") : name},
                             {QStringLiteral("qtyText"), pieces(row.value(QStringLiteral("qty")))},
                             {QStringLiteral("whenText"), goodsSoldWhen(row.value(QStringLiteral("last_sold_at")))},
                             {QStringLiteral("totalText"), moneyText(m_format, row.value(QStringLiteral("total")).toDouble())},
                             {QStringLiteral("costText"), QStringLiteral("Себест: ") +
                                                              moneyText(m_format, row.value(QStringLiteral("total_cost")).toDouble())},
                             {QStringLiteral("executor"), QString()},
                             {QStringLiteral("tinted"), rankTinted(static_cast<int>(goods.size()))}};
    }
    // No goodsChanged from this method: both listeners that call it emit the signal themselves.
    m_goodsRows.setRows(std::move(goods));

    QList<QVariantMap> services;
    // Services show the day of the last sale without the time, and who carried it out instead of
    // the cost.
    for (const QVariantMap& row : m_goods.servicesList) {
        const QString name = row.value(QStringLiteral("product_name")).toString();
        services << QVariantMap{{QStringLiteral("name"), name.isEmpty() ? QStringLiteral("—") : name},
                                {QStringLiteral("qtyText"), pieces(row.value(QStringLiteral("qty")))},
                                {QStringLiteral("whenText"), serviceSoldWhen(row.value(QStringLiteral("last_sold_at")))},
                                {QStringLiteral("totalText"), moneyText(m_format, row.value(QStringLiteral("total")).toDouble())},
                                {QStringLiteral("costText"), QString()},
                                {QStringLiteral("executor"), row.value(QStringLiteral("executor_name")).toString()},
                                {QStringLiteral("tinted"), rankTinted(static_cast<int>(services.size()))}};
    }
    m_servicesRows.setRows(std::move(services));
}

// Read from m_goods on demand. While the section is not ready that is a default breakdown, so the
// card cannot be expanded.
QVariantMap DashboardScreenController::goods() const {
    return {{QStringLiteral("totalText"), moneyText(m_format, m_goods.goodsTotal)},
            {QStringLiteral("profitText"), QStringLiteral("Прибыль: ") + moneyText(m_format, m_goods.goodsProfit)},
            {QStringLiteral("profitColor"), argb(profitColor(m_goods.goodsProfit))},
            {QStringLiteral("canExpand"), !m_goods.goodsList.isEmpty()},
            {QStringLiteral("expanded"), m_goodsExpanded}};
}

QVariantMap DashboardScreenController::services() const {
    return {{QStringLiteral("totalText"), moneyText(m_format, m_goods.servicesTotal)},
            {QStringLiteral("canExpand"), !m_goods.servicesList.isEmpty()},
            {QStringLiteral("expanded"), m_servicesExpanded}};
}

void DashboardScreenController::toggleGoods() {
    // The same condition as canExpand, so a tap on an empty card changes nothing even if the view
    // lets it through.
    if (m_goods.goodsList.isEmpty()) return;
    m_goodsExpanded = !m_goodsExpanded;
    emit goodsChanged();
}

void DashboardScreenController::toggleServices() {
    if (m_goods.servicesList.isEmpty()) return;
    m_servicesExpanded = !m_servicesExpanded;
    // Both cards share this signal, so the goods card is read again too.
    emit goodsChanged();
}

// ---- top lists ----

QVariantList DashboardScreenController::topProducts() const {
    QVariantList rows;
    // Of 10 products, 3 rows are built while the list is folded and 10 once it is unfolded. Rows
    // are made anew on each read, so a change of state needs only the signal.
    const int shown = topShown(m_topProductsAll, static_cast<int>(m_topProducts.size()));
    for (int i = 0; i < shown; ++i) {
        const TopProduct& p = m_topProducts[i];
        rows << QVariantMap{{QStringLiteral("place"), i + 1},
                            {QStringLiteral("tinted"), rankTinted(i)},
                            {QStringLiteral("name"), p.productName},
                            {QStringLiteral("qtyText"), QString::number(p.totalQty) + QStringLiteral(" шт")},
                            {QStringLiteral("opened"), i == m_topOpened},
                            {QStringLiteral("revenueText"), moneyText(m_format, p.revenue)},
                            {QStringLiteral("profitText"), moneyText(m_format, p.profit)},
                            {QStringLiteral("marginText"), marginLine(p.marginPercent)},
                            {QStringLiteral("lastSoldText"), formatDate(p.lastSold)}};
    }
    return rows;
}

QString DashboardScreenController::topProductsButtonText() const {
    // topProductsButton() does not know the list, so the empty case is settled here; for clients
    // the rule itself returns empty text.
    return m_topProducts.isEmpty() ? QString() : topProductsButton(m_topProductsAll);
}

QVariantList DashboardScreenController::topClients() const {
    QVariantList rows;
    const int shown = topShown(m_topClientsAll, static_cast<int>(m_topClients.size()));
    for (int i = 0; i < shown; ++i) {
        // A client row has no opened state, so all its texts are in view at once; the date is
        // empty when no purchase is on record.
        const TopClient& c = m_topClients[i];
        rows << QVariantMap{{QStringLiteral("place"), i + 1},
                            {QStringLiteral("tinted"), rankTinted(i)},
                            {QStringLiteral("name"), c.clientName},
                            {QStringLiteral("spentText"), moneyText(m_format, c.totalSpent)},
                            {QStringLiteral("countText"), countedNoun(c.purchasesCount, nouns::purchase)},
                            {QStringLiteral("dateText"), clientDateText(c.lastPurchaseAt)}};
    }
    return rows;
}

QString DashboardScreenController::topClientsButtonText() const {
    return topClientsButton(m_topClientsAll, static_cast<int>(m_topClients.size()));
}

void DashboardScreenController::setTopLimit(int limit) {
    // Only the three offered sizes are accepted; any other number is ignored.
    if (!m_container || (limit != 5 && limit != 10 && limit != 20)) return;
    if (m_container->read(topLimitProvider) == limit) return;
    // m_topLimit is not touched here: the listener set up in attached() takes the new limit over
    // and emits the signal.
    m_container->setState(topLimitProvider, limit);
}

void DashboardScreenController::toggleTopProductsAll() {
    m_topProductsAll = !m_topProductsAll;
    emit topProductsChanged();
}

void DashboardScreenController::tapTopProduct(int index) {
    if (index < 0 || index >= m_topProducts.size()) return;
    // One index is kept, so opening a product closes the one open before; a second tap stores -1,
    // which matches no row.
    m_topOpened = m_topOpened == index ? -1 : index;
    emit topProductsChanged();
}

void DashboardScreenController::toggleTopClientsAll() {
    // Such a short list is fully in view and has no button, so the state is not flipped unseen.
    if (m_topClients.size() <= 3) return;
    m_topClientsAll = !m_topClientsAll;
    emit topClientsChanged();
}

// ---- recent operations ----

void DashboardScreenController::followOps() {
    // m_opsLimit is the page length being followed and m_opsVisible the one wanted; when they
    // agree there is nothing to start.
    if (!m_container || m_opsLimit == m_opsVisible) return;
    // Another page length: the rows in view stay until the new page comes.
    m_opsPaging = m_opsStatus == Ready;
    // Stays set if listen() fails, so the same length is not asked for again until the length
    // changes or attached() resets it.
    m_opsLimit = m_opsVisible;
    try {
        // Assigned after the new page is followed, so a page still wanted is not dropped in between.
        m_opsSub = m_container->listen(
            recentOpsPageProvider(m_opsLimit),
            [this](const vx::AsyncValue<JournalPage>& page) {
                const int status = statusOf(page);
                // Only the load that follows a change of length is hidden. The first ready or
                // failed page ends the paging, and a later reload of that page shows its loading
                // state.
                if (status == Loading && m_opsPaging) return;
                m_opsPaging = false;
                m_opsStatus = status;
                m_ops = status == Ready ? page.value() : JournalPage();
                rebuildOps();
            },
            true);
    } catch (const std::exception& e) {
        qCWarning(lcApp).noquote() << "dashboard operations unavailable:" << e.what();
        // Cleared so that the load of a later page is not hidden behind rows that are gone.
        m_opsPaging = false;
        m_opsStatus = Failed;
        m_ops = JournalPage();
        rebuildOps();
    }
}

void DashboardScreenController::rebuildOps() {
    const auto format = [this](double v) { return moneyText(m_format, v); };
    QList<QVariantMap> rows;
    // When the wanted length grows from 5 to 15 and the old page still holds 5 entries, 5 rows
    // stay until the new page comes.
    const int shown = std::min(m_opsVisible, static_cast<int>(m_ops.entries.size()));
    for (int i = 0; i < shown; ++i) {
        const JournalEntry& e = m_ops.entries[i];
        const OpsMark mark = opsMark(e.type);
        const bool opened = i == m_opsOpened;
        QVariantList details;
        // Only the opened row gets its lines. The others carry an empty list, so opening a row
        // changes just that row and the one open before.
        if (opened)
            for (const InfoLine& line : opsDetails(e, format))
                details << QVariantMap{{QStringLiteral("label"), line.label}, {QStringLiteral("value"), line.value}};
        rows << QVariantMap{{QStringLiteral("icon"), mark.icon},
                            {QStringLiteral("tint"), argb(mark.color)},
                            {QStringLiteral("title"), e.title},
                            {QStringLiteral("whenText"), formatDateTime(e.dateTime)},
                            {QStringLiteral("amountText"), opsAmountText(e, format)},
                            {QStringLiteral("opened"), opened},
                            {QStringLiteral("details"), details}};
    }
    m_opsRows.setRows(std::move(rows));
    // The rows have reported themselves; this signal is for the button's text and the section's
    // status.
    emit opsChanged();
}

QString DashboardScreenController::opsButtonText() const {
    if (m_opsStatus != Ready) return {};
    // The total decides, not the number of loaded entries: of 23 operations with 15 wanted, 8 are
    // left to show.
    return listMoreButton(m_opsVisible, m_ops.total).text;
}

void DashboardScreenController::tapOperation(int index) {
    // The limit is the number of rows in view, not the page's length, because after folding a
    // longer page may still be loaded.
    if (m_opsStatus != Ready || index < 0 || index >= std::min(m_opsVisible, static_cast<int>(m_ops.entries.size())))
        return;
    // The second tap on an open row goes to the journal and leaves the row open. It closes when
    // another is opened or the list is folded.
    if (index == m_opsOpened) {
        const JournalEntry& e = m_ops.entries[index];
        navigate(opsReportLocation(e.id, e.type));
        return;
    }
    m_opsOpened = index;
    rebuildOps();
}

void DashboardScreenController::tapOpsButton() {
    if (m_opsStatus != Ready) return;
    switch (listMoreButton(m_opsVisible, m_ops.total).action) {
        case MoreAction::More: m_opsVisible += kOpsStep; break;
        case MoreAction::Less:
            m_opsVisible = kOpsFirstRows;
            // The opened row may be among those being hidden, and it should not come back open
            // when the list is unfolded.
            m_opsOpened = -1;
            break;
        case MoreAction::None: return;
    }
    followOps();
    // Needed even though followOps() has run: the new page may still be on its way. Folding from
    // 15 then cuts the old page to 5 rows at once.
    rebuildOps();
}

// ---- stock alerts ----

QVariantList DashboardScreenController::stockBadges() const {
    // No badges at all until the list is ready, so a load does not look like three zeros. The
    // counts cover the full list, not only the rows in view.
    if (m_stockStatus != Ready) return {};
    const ZoneCounts c = zoneCounts(m_stock);
    return {QVariantMap{{QStringLiteral("count"), c.critical}, {QStringLiteral("color"), argb(kRed)}},
            QVariantMap{{QStringLiteral("count"), c.low}, {QStringLiteral("color"), argb(kAmber)}},
            QVariantMap{{QStringLiteral("count"), c.excess}, {QStringLiteral("color"), argb(0xFF1E88E5)}}};
}

QVariantList DashboardScreenController::stockRows() const {
    QVariantList rows;
    const int shown = std::min(m_stockVisible, static_cast<int>(m_stock.size()));
    // Names the chosen period once for all rows, for example "Продано (неделя)".
    const QString sold = soldLabel(m_period->presetValue());
    for (int i = 0; i < shown; ++i) {
        const Product& p = m_stock[i];
        const StockZone zone = p.stockZone();
        // A product without a last sale gets empty text in place of a date.
        const std::optional<QDateTime> last = p.lastSoldAt();
        rows << QVariantMap{{QStringLiteral("name"), p.name()},
                            {QStringLiteral("qtyText"), numberFieldText(p.quantity()) + QStringLiteral(" шт")},
                            {QStringLiteral("color"), argb(zoneColor(zone))},
                            {QStringLiteral("zoneText"), zoneLabel(zone)},
                            {QStringLiteral("opened"), i == m_stockOpened},
                            {QStringLiteral("soldLabel"), sold},
                            {QStringLiteral("soldText"), QString::number(p.soldLast30Days()) + QStringLiteral(" шт")},
                            {QStringLiteral("lastSoldText"), last ? formatDate(*last) : QString()}};
    }
    return rows;
}

QString DashboardScreenController::stockButtonText() const {
    return stockMoreButton(m_stockVisible, static_cast<int>(m_stock.size())).text;
}

void DashboardScreenController::tapStockSort(int field) {
    // The number comes from the view and is checked before the cast. stale is taken as the upper
    // end, so a field declared after it would be refused.
    if (!m_container || field < 0 || field > static_cast<int>(StockSortField::stale)) return;
    const StockSort next = sortTap(m_stockSort, static_cast<StockSortField>(field));
    // sortTap() changes either the field or the direction, so one tap writes to exactly one of the
    // two providers and the list is not sorted twice.
    if (next.field != m_stockSort.field) m_container->setState(stockSortFieldProvider, next.field);
    if (next.ascending != m_stockSort.ascending) m_container->setState(stockSortAscProvider, next.ascending);
}

void DashboardScreenController::tapStockRow(int index) {
    // Only rows in view can be tapped; an index from a longer list shown a moment ago is ignored.
    if (index < 0 || index >= std::min(m_stockVisible, static_cast<int>(m_stock.size()))) return;
    m_stockOpened = m_stockOpened == index ? -1 : index;
    emit stockChanged();
}

void DashboardScreenController::tapStockButton() {
    switch (stockMoreButton(m_stockVisible, static_cast<int>(m_stock.size())).action) {
        // May pass the end of the list: 7 products go from 5 wanted rows to 15. stockRows() stops
        // at 7 and the button then offers to fold. The products are already here, so no new page
        // is followed as for operations.
        case MoreAction::More: m_stockVisible += kStockStep; break;
        case MoreAction::Less:
            m_stockVisible = kStockFirstRows;
            // Closes the opened product along with the fold, since its row may be one of those now
            // hidden.
            m_stockOpened = -1;
            break;
        case MoreAction::None: return;
    }
    emit stockChanged();
}

}  // namespace velkaro::dashboard
