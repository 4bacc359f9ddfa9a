#include "screens/dashboard/dashboard_screen_controller.h"

#include "providers/dashboard_figures_provider.h"
#include "providers/dashboard_provider.h"
#include "screens/dashboard/dashboard_rules.h"
#include "app/error_hooks.h"

#include <QColor>

#include <cmath>
#include <utility>

namespace velkaro::dashboard {

namespace {

template <class T>
int statusOf(const vx::AsyncValue<T>& v) {
    if (v.hasError()) return DashboardScreenController::Failed;
    if (v.isLoading() || !v.hasValue()) return DashboardScreenController::Loading;
    return DashboardScreenController::Ready;
}

QColor argb(std::uint32_t c) {
    return QColor::fromRgba(c);
}

int toneOf(Tone t) {
    switch (t) {
        case Tone::Good: return DashboardScreenController::Good;
        case Tone::Bad: return DashboardScreenController::Bad;
        case Tone::Middling: return DashboardScreenController::Middling;
        case Tone::Neutral: break;
    }
    return DashboardScreenController::Neutral;
}

QString wholeNumber(const QVariant& v) {
    return QString::number(static_cast<long long>(std::trunc(v.toDouble())));
}

}  // namespace

DashboardScreenController::DashboardScreenController(QObject* parent) : ScreenController(parent) {}

DashboardScreenController::~DashboardScreenController() = default;

void DashboardScreenController::attached(vx::ProviderContainer* container) {
    m_subscriptions.clear();
    m_breakdownSub.close();
    m_followingBreakdown = false;
    // A section whose provider cannot even start shows its error; the others still come.
    const auto follow = [this](auto subscribe, int* status = nullptr) {
        try {
            m_subscriptions.push_back(subscribe());
        } catch (const std::exception& e) {
            qCWarning(lcApp).noquote() << "dashboard section unavailable:" << e.what();
            if (status) *status = Failed;
        }
    };
    follow([&] { return container->listen(
        priceFormatterProvider,
        [this](const PriceFormatter& format) {
            m_format = format;
            rebuildKpis();
            rebuildBreakdown();
            rebuildChart();
        },
        true); });
    follow([&] { return container->listen(
        arrivalAsExpenseProvider,
        [this](const bool& on) {
            m_arrivalAsExpense = on;
            rebuildBreakdown();
        },
        true); });
    follow([&] { return container->listen(
        warehouseNameProvider,
        [this](const vx::AsyncValue<QString>& name) {
            m_warehouseName = name.kind() == vx::AsyncValue<QString>::Kind::Data ? name.value() : QString();
            emit headerChanged();
        },
        true); });
    follow([&] { return container->listen(
        datePresetProvider,
        [this](const DatePreset& preset) {
            m_preset = preset;
            emit periodChanged();
        },
        true); });
    follow([&] { return container->listen(
        dateRangeProvider,
        [this](const DatePeriod& range) {
            m_range = range;
            emit periodChanged();
        },
        true); });
    follow([&] { return container->listen(
        dashboardKpisProvider,
        [this](const vx::AsyncValue<QList<DashboardKpi>>& kpis) {
            m_kpiStatus = statusOf(kpis);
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
            if (total.hasValue()) m_total = total.value();
            emit chartChanged();
        },
        true); });
    emit kpisChanged();
    emit chartChanged();
    // A page built again starts with its cards closed; a breakdown already computed is kept by its
    // provider, so opening a card shows it at once.
    for (bool open : m_expanded)
        if (open) {
            followBreakdown();
            break;
        }
}

QString DashboardScreenController::money(double value) const {
    return m_format ? m_format(value) : QString::number(value, 'f', 2);
}

QVariantList DashboardScreenController::quickActions() const {
    const auto action = [](const char* label, const char* route, const char* icon, std::uint32_t color) {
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

QVariantList DashboardScreenController::expanded() const {
    QVariantList list;
    for (bool open : m_expanded) list.append(open);
    return list;
}

QString DashboardScreenController::totalText() const {
    return money(m_total);
}

QVariantMap DashboardScreenController::layout(double width) const {
    const Layout l = layoutFor(width);
    return {{QStringLiteral("kind"), static_cast<int>(l.kind)},
            {QStringLiteral("margin"), l.margin},
            {QStringLiteral("kpiPerRow"), l.kpiPerRow},
            {QStringLiteral("actionColumns"), l.quickActionColumns},
            {QStringLiteral("largeActions"), l.largeQuickActions},
            {QStringLiteral("sideBySide"), l.sideBySide},
            {QStringLiteral("halfWidthAlerts"), l.halfWidthAlerts},
            {QStringLiteral("bottomSpace"), l.bottomSpace}};
}

void DashboardScreenController::refresh() {
    if (!m_container) return;
    m_container->setState(dashboardRefreshProvider, m_container->read(dashboardRefreshProvider) + 1);
}

void DashboardScreenController::selectPreset(int preset) {
    if (!m_container || preset < 0 || preset > static_cast<int>(DatePreset::month)) return;
    m_container->setState(datePresetProvider, static_cast<DatePreset>(preset));
}

void DashboardScreenController::startRangePick(CompactDateRangeController* picker) const {
    if (picker) picker->open(m_range.start, m_range.end);
}

void DashboardScreenController::applyPickedRange(CompactDateRangeController* picker) {
    if (picker) applyRange(picker->start(), picker->end());
}

void DashboardScreenController::applyRange(QDate start, QDate end) {
    if (!m_container || !start.isValid() || !end.isValid()) return;
    if (end < start) std::swap(start, end);
    // The range first: while the preset is not custom it changes no period, so no figure is ever
    // computed for the custom preset with the range before this one.
    m_container->setState(customDateRangeProvider, DatePeriod{start, end});
    m_container->setState(datePresetProvider, DatePreset::custom);
}

void DashboardScreenController::toggleCard(int index) {
    if (index < 0 || index >= m_kpis.size()) return;
    while (m_expanded.size() <= index) m_expanded.append(false);
    m_expanded[index] = !m_expanded[index];
    if (m_expanded[index]) followBreakdown();
    emit expandedChanged();
}

void DashboardScreenController::goTo(const QString& route) {
    navigate(route);
}

void DashboardScreenController::followBreakdown() {
    // Computed when the first card opens; every open card shares the one result.
    if (!m_container || m_followingBreakdown) return;
    m_followingBreakdown = true;
    try {
        m_breakdownSub = m_container->listen(
            kpiBreakdownProvider,
            [this](const vx::AsyncValue<KpiBreakdown>& b) {
                m_breakdownStatus = statusOf(b);
                m_breakdown = m_breakdownStatus == Ready ? b.value() : KpiBreakdown();
                rebuildBreakdown();
            },
            true);
    } catch (const std::exception& e) {
        qCWarning(lcApp).noquote() << "dashboard breakdown unavailable:" << e.what();
        m_breakdownStatus = Failed;
        emit breakdownChanged();
    }
}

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

void DashboardScreenController::rebuildBreakdown() {
    const KpiBreakdown& b = m_breakdown;
    QVariantList parts;
    for (const ExpensePart& p : expenseParts(b, m_arrivalAsExpense))
        parts << QVariantMap{{QStringLiteral("label"), p.label},
                             {QStringLiteral("amountText"), money(p.amount)},
                             {QStringLiteral("color"), argb(p.color)},
                             {QStringLiteral("weight"), p.weight}};

    QVariantList profit;
    int position = 0;
    for (const TopProduct& p : topByProfit(b.topProducts))
        profit << QVariantMap{{QStringLiteral("position"), ++position},
                              {QStringLiteral("name"), p.productName},
                              {QStringLiteral("marginText"), marginText(p.marginPercent)},
                              {QStringLiteral("marginTone"), toneOf(marginTone(p.marginPercent))},
                              {QStringLiteral("profitText"), money(p.profit)}};

    QVariantList sold;
    position = 0;
    for (const TopProduct& p : topBySold(b.topProducts))
        sold << QVariantMap{{QStringLiteral("position"), ++position},
                            {QStringLiteral("name"), p.productName},
                            {QStringLiteral("qtyText"), QString::number(p.totalQty) + QStringLiteral(" шт")}};

    QVariantMap avg;
    if (!b.saleAmounts.isEmpty()) {
        const int n = static_cast<int>(b.saleAmounts.size());
        QVariantList stats{
            QVariantMap{{QStringLiteral("label"), QStringLiteral("Макс. чек")},
                        {QStringLiteral("valueText"), money(b.saleAmounts.first())},
                        {QStringLiteral("color"), argb(kGreen)}},
            QVariantMap{{QStringLiteral("label"), QStringLiteral("Мин. чек")},
                        {QStringLiteral("valueText"), money(b.saleAmounts.last())},
                        {QStringLiteral("color"), argb(kAmber)}}};
        if (const std::optional<int> median = medianIndex(n))
            stats << QVariantMap{{QStringLiteral("label"), QStringLiteral("Медиана")},
                                 {QStringLiteral("valueText"), money(b.saleAmounts[*median])},
                                 {QStringLiteral("color"), argb(kBlue)}};
        avg = {{QStringLiteral("revenueText"), money(b.totalRevenue)},
               {QStringLiteral("countText"), QString::number(b.salesCount) + QStringLiteral(" продаж")},
               {QStringLiteral("avgText"), money(b.salesCount > 0 ? b.totalRevenue / b.salesCount : 0.0)},
               {QStringLiteral("stats"), stats}};
    }

    QVariantList audit;
    for (const QVariantMap& row : b.auditShortageItems) {
        const QString name = row.value(QStringLiteral("product_name")).toString();
        audit << QVariantMap{
            {QStringLiteral("name"), name.isEmpty() ? QStringLiteral("?") : name},
            {QStringLiteral("countsText"), wholeNumber(row.value(QStringLiteral("actual"))) + QStringLiteral("/") +
                                               wholeNumber(row.value(QStringLiteral("expected")))},
            {QStringLiteral("lossText"), QStringLiteral("-") + money(row.value(QStringLiteral("loss")).toDouble())}};
    }

    m_breakdownView = {{QStringLiteral("expenseParts"), parts},
                       {QStringLiteral("profitRows"), profit},
                       {QStringLiteral("salesRows"), sold},
                       {QStringLiteral("avgCheck"), avg},
                       {QStringLiteral("auditRows"), audit}};
    emit breakdownChanged();
}

void DashboardScreenController::rebuildChart() {
    m_chartView.clear();
    for (const ChartPoint& p : m_chart)
        m_chartView << QVariantMap{{QStringLiteral("label"), p.label},
                                   {QStringLiteral("value"), p.value},
                                   {QStringLiteral("valueText"), money(p.value)}};
    emit chartChanged();
}

}  // namespace velkaro::dashboard
