/*
 * Loads the kitchen's figures for the selected warehouse and turns them into ready-made texts for
 * the view. A load runs as a task and returns an AnalyticsLoad, which carries either figures or an
 * error; loaded() decides whether it replaces m_figures. The cards and both lists are built from
 * m_figures and m_symbol whenever they are read, so emitting changed is all it takes to refresh
 * them. Loads may overlap, and a running number keeps an older result from replacing a newer one.
 */
#include "screens/kitchen/kitchen_analytics_screen_controller.h"

#include "common/error_text.h"
#include "common/money.h"
#include "providers/auth_provider.h"
#include "providers/currency_provider.h"
#include "providers/kitchen_analytics_repository_provider.h"

#include <QLoggingCategory>

#include <memory>

namespace velkaro::kitchen {

namespace {

Q_LOGGING_CATEGORY(lcKitchenAnalytics, "velkaro.kitchen.analytics")

namespace colors {
// Written as alpha, red, green, blue; the leading FF makes each colour opaque, and card() reads it
// with fromRgba, which keeps the alpha.
constexpr QRgb indigo = 0xFF4F46E5;
constexpr QRgb sky = 0xFF0EA5E9;
constexpr QRgb red = 0xFFEF4444;
constexpr QRgb green = 0xFF10B981;
}  // namespace colors

// The keys are the names the view reads from each card, so renaming one here means renaming it
// there.
QVariantMap card(const QString& title, const QString& value, QRgb color, const char* icon) {
    return {{QStringLiteral("title"), title},
            {QStringLiteral("value"), value},
            {QStringLiteral("color"), QColor::fromRgba(color)},
            {QStringLiteral("icon"), QString::fromLatin1(icon)}};
}

// The failure is caught here and handed back as a value: the screen keeps its figures and logs it.
QCoro::Task<AnalyticsLoad> fetchFigures(std::shared_ptr<KitchenAnalyticsRepository> repository, QString warehouseId) {
    AnalyticsLoad result;
    try {
        result.figures = co_await repository->load(warehouseId);
    } catch (const std::exception& e) {
        result.error = errorText(e);
    }
    co_return result;
}

}  // namespace

QString analyticsAmount(double amount, const QString& symbol) {
    MoneyFormat format = MoneyFormat::symbolFirst(symbol);
    format.groupSeparator = QChar();
    return formatMoney(amount, format);
}

// Costs of 300 on revenue of 1200 give 300 / 1200 * 100 = 25. Zero or negative revenue gives 0,
// which also avoids dividing by zero.
double foodCostShare(double foodCost, double revenue) {
    return revenue > 0 ? foodCost / revenue * 100.0 : 0.0;
}

KitchenAnalyticsScreenController::KitchenAnalyticsScreenController(QObject* parent) : ScreenController(parent) {}

KitchenAnalyticsScreenController::~KitchenAnalyticsScreenController() = default;

void KitchenAnalyticsScreenController::attached(vx::ProviderContainer* container) {
    m_subscriptions.clear();
    // A change of currency needs no new load: the amounts are kept as numbers and get their symbol
    // when the cards and rows are read.
    m_subscriptions.push_back(container->listen(currencyProvider, [this](const AppCurrency& currency) {
        m_symbol = currencySymbol(currency);
        emit changed();
    }));
    // The symbol is read before the load starts, so the first figures to arrive are already
    // written with it.
    m_symbol = currencySymbol(container->read(currencyProvider));
    loadAnalytics();
}

void KitchenAnalyticsScreenController::loadAnalytics() {
    if (!m_container) return;
    const std::optional<QString> warehouse = m_container->read(selectedWarehouseIdProvider);
    // The router opens this screen only with a warehouse chosen; without one there is nothing to read.
    if (!warehouse || warehouse->isEmpty()) return;
    // Each load carries its own number, counted from 1, so loaded() can tell in which order the
    // loads were started, not just in which order they ended.
    const quint64 number = ++m_loadsStarted;
    tasks().run(fetchFigures(m_container->read(kitchenAnalyticsRepositoryProvider), *warehouse),
                [this, number](const AnalyticsLoad& result) { loaded(number, result); });
}

// If loads 1 and 2 overlap and 2 ends first, 2 > 0 applies it and sets m_loadApplied to 2; load 1
// then fails 1 > 2 and is dropped. A failed load leaves m_loadApplied alone, so had 2 failed, 1
// would still be applied.
void KitchenAnalyticsScreenController::loaded(quint64 number, const AnalyticsLoad& result) {
    if (!result.error.isEmpty()) {
        qCWarning(lcKitchenAnalytics).noquote() << QStringLiteral("Error loading analytics: ") + result.error;
    } else if (number > m_loadApplied) {
        // Loads overlap (a refresh pulled twice); one that ends after a newer one is dropped.
        m_loadApplied = number;
        m_figures = result.figures;
    }
    m_loading = false;  // on only until the first load ends, whatever its outcome
    emit changed();
    // Emitted for failed and dropped loads too, so a view waiting on a refresh is released in each
    // case.
    emit loadEnded();
}

// With revenue 1000, food cost 250 and expenses 900, the share is 25 and the profit 1000 - 250 -
// 900 = -150, so the last card turns red. A profit of exactly 0 is still green.
QVariantList KitchenAnalyticsScreenController::cards() const {
    const KitchenFigures& f = m_figures;
    const double profit = netProfit();
    const double share = foodCostShare(f.foodCost, f.revenue);
    // A format without a currency symbol, used for the percentage.
    MoneyFormat whole;
    whole.groupSeparator = QChar();
    return {
        card(QStringLiteral("Выручка"), analyticsAmount(f.revenue, m_symbol), colors::indigo, "payments"),
        card(QStringLiteral("Food Cost (Сырье)"),
             analyticsAmount(f.foodCost, m_symbol) + QStringLiteral(" (") + formatMoney(share, whole) +
                 QStringLiteral("%)"),
             colors::sky, "restaurant"),
        card(QStringLiteral("Расходы (ОПЭКС)"), analyticsAmount(f.expenses, m_symbol), colors::red, "wallet"),
        card(QStringLiteral("Чистая прибыль"), analyticsAmount(profit, m_symbol),
             profit >= 0 ? colors::green : colors::red, "trending_up"),
    };
}

QVariantList KitchenAnalyticsScreenController::topItems() const {
    QVariantList out;
    MoneyFormat whole;
    whole.groupSeparator = QChar();
    // The order comes from the loaded figures and isn't changed here. An item without a name gets
    // a placeholder title, so its row is never blank.
    for (const KitchenTopItem& item : m_figures.topItems)
        out << QVariantMap{
            {QStringLiteral("title"), item.productName.isEmpty() ? QStringLiteral("Неизвестно") : item.productName},
            {QStringLiteral("subtitle"), QStringLiteral("Продано: ") + formatMoney(item.quantity, whole) +
                                         QStringLiteral(" порций")},
            {QStringLiteral("amount"), analyticsAmount(item.total, m_symbol)},
        };
    return out;
}

QVariantList KitchenAnalyticsScreenController::expenseRows() const {
    QVariantList out;
    // The minus in front of the amount is plain text: group.total is formatted with its own sign.
    // An empty comment or employee name is replaced by a general label.
    for (const KitchenExpenseGroup& group : m_figures.expenseGroups)
        out << QVariantMap{
            {QStringLiteral("title"), group.comment.isEmpty() ? QStringLiteral("Расход") : group.comment},
            {QStringLiteral("subtitle"),
             QStringLiteral("Исполнитель: ") +
                 (group.employeeName.isEmpty() ? QStringLiteral("Касса") : group.employeeName)},
            {QStringLiteral("amount"), QStringLiteral("- ") + analyticsAmount(group.total, m_symbol)},
        };
    return out;
}

}  // namespace velkaro::kitchen
