// The dashboard page's controllers over the shared period state: the chips and the range dialog set
// the period the figures read, refresh raises the pull counter, the cards load their breakdown only
// once opened and share it, failures stay in their section, the quick actions navigate; and the
// first-run guide over a real preference file.

#include "support/screen_window.h"
#include "app/provider_scope.h"
#include "data/preferences.h"
#include "providers/currency_provider.h"
#include "providers/dashboard_figures_provider.h"
#include "providers/dashboard_provider.h"
#include "providers/preferences_provider.h"
#include "screens/dashboard/dashboard_onboarding_controller.h"
#include "screens/dashboard/dashboard_screen_controller.h"
#include "screens/dashboard/revenue_line_chart.h"

#include <qcorotimer.h>
#include <QtQml/qqmlextensionplugin.h>
#include <QColor>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <stdexcept>

// The QML modules are linked in statically, so nothing else would refer to their plugin classes.
// The imports keep them in the binary and register their types with the engine; without them
// loading DashboardScreen would fail.
Q_IMPORT_QML_PLUGIN(Velkaro_DesignSystemPlugin)
Q_IMPORT_QML_PLUGIN(Velkaro_AppPlugin)

using namespace velkaro;
using namespace velkaro::dashboard;

namespace {

// The clock override returns 14:35 on this date, so period bounds and printed dates do not depend
// on the day the tests run. Expected strings such as "05.03 09:07" and "04.03.2026" rest on dates
// written out near it.
const QDate kToday(2026, 3, 5);

// Raised each time the breakdown provider's override runs, which lets a test prove that closed
// cards cost nothing and that opened cards share one result. init() sets it back to zero.
int g_breakdownBuilds = 0;
// A plain global that no provider watches. It is read when the KPI task runs, so a test has to set
// it before attaching a controller; changing it later triggers no new read.
bool g_kpisFail = false;

// Three sales of 900, 300 and 500, which add up to the 1700 given as the breakdown's total
// revenue. The average of 566.67 and the median of 500 expected later come from these figures.
const vx::StateProvider<SaleAmounts> testSaleAmountsProvider{
    "testSaleAmounts", [](vx::Ref&) { return SaleAmounts{3, 900, 300, 500}; }};

// The argument is taken by value because the coroutine outlives the call: after the suspension a
// reference to the caller's local breakdown would dangle.
QCoro::Task<KpiBreakdown> slowBreakdown(KpiBreakdown b) {
    // The delay keeps the breakdown loading for a while, so tests must wait for it with the QTRY
    // macros, and a reload that should not happen cannot pass unnoticed as an instant one.
    co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    co_return b;
}

// One sample for each way a change is shown: infinity for growth from nothing, a fall below zero,
// no change, and a fractional percentage. The trailing flag decides between money and a plain
// number, so 1200 reads "1200.00 с" while 12 stays "12".
QCoro::Task<QList<DashboardKpi>> kpisFor(QString compare) {
    // Thrown inside a coroutine, the exception is stored in the returned task and surfaces where
    // the task is awaited, just as a failed database read would.
    if (g_kpisFail) throw std::runtime_error("disk I/O error");
    co_return QList<DashboardKpi>{
        {QStringLiteral("Расходы"), 1200, std::numeric_limits<double>::infinity(), compare,
         QStringLiteral("account_balance"), 0xFFF59E0B, true},
        {QStringLiteral("Убыток"), 300, -150, compare, QStringLiteral("trending_down"), 0xFFEF4444, true},
        {QStringLiteral("Продаж"), 12, 0, compare, QStringLiteral("shopping_bag"), 0xFF3B82F6, false},
        {QStringLiteral("Средний чек"), 450.5, -7.25, compare, QStringLiteral("receipt"), 0xFFF59E0B, true}};
}

// Wraps a value in a task that finishes without suspending, for overrides that must return a task
// but have nothing to wait for.
template <class T>
QCoro::Task<T> ready(T value) {
    co_return value;
}

// Both inputs arrive as arguments already read by the provider, so the coroutine itself does not
// touch the provider reference.
QCoro::Task<GoodsServicesBreakdown> goodsFrom(GoodsServicesBreakdown b, bool fail) {
    if (fail) throw std::runtime_error("no such table: sale_items");
    co_return b;
}

// Goods and services, driven by the test; a fault gives the provider's error.
const vx::StateProvider<GoodsServicesBreakdown> testGoodsProvider{
    "testGoods", [](vx::Ref&) { return GoodsServicesBreakdown(); }};
// Being a provider and not a global, this flag can be flipped while a controller is attached: the
// goods override watches it and runs again.
const vx::StateProvider<bool> testGoodsFailProvider{"testGoodsFail", [](vx::Ref&) { return false; }};
// How many clients the top list gives; the top products give as many as the limit.
const vx::StateProvider<int> testClientCountProvider{"testClientCount", [](vx::Ref&) { return 4; }};
// These two counters show that choosing another limit reads both top lists again; topLists
// compares the values before and after the change.
int g_topProductReads = 0;
int g_topClientReads = 0;

// Builds exactly `limit` products numbered from `first`. Raising `first` from 1 to 100 puts other
// products in the same places, so "Товар 102" takes the third place from "Товар 3"; this shows
// whether an opened row follows the place or the product.
QList<TopProduct> productsUpTo(int limit, int first) {
    QList<TopProduct> list;
    for (int i = 0; i < limit; ++i) {
        TopProduct p;
        p.productName = QStringLiteral("Товар %1").arg(first + i);
        p.totalQty = 20 - i;
        p.revenue = 1000 - i;
        // The second product alone is sold at a loss. Its negative margin is expected to appear as
        // a dash, while 33.333 is shown as "33.3%".
        p.profit = i == 1 ? -40 : 100;
        p.marginPercent = i == 1 ? -1 : 33.333;
        p.lastSold = QDateTime(QDate(2026, 3, 4), QTime(18, 0));
        list << p;
    }
    return list;
}

// Number of the first top product. Setting it replaces the whole list without touching the limit.
const vx::StateProvider<int> testTopFirstProvider{"testTopFirst", [](vx::Ref&) { return 1; }};

// Seven alerts: two critical, four low, one excess; sorted by quantity in the chosen direction.
QList<Product> stockAlerts(bool ascending) {
    QList<Product> list;
    // With a minimum of 10 these fall into the groups the badges count: 0 and 1 critical, 4 to 7
    // low, 60 excess.
    const int quantities[] = {0, 1, 4, 5, 6, 7, 60};
    for (int q : quantities) {
        Product::Data d;
        d.name = QStringLiteral("Остаток %1").arg(q);
        d.quantity = q;
        d.minStock = 10;
        // Sales and a last sale date go to the item with quantity 4 alone, third in ascending
        // order. The stock test opens that row and compares it with the first one, which has
        // neither.
        d.soldLast30Days = q == 4 ? 3 : 0;
        if (q == 4) d.lastSoldAt = json::LazyDateTime(QDateTime(QDate(2026, 3, 1), QTime(12, 0)));
        list << Product(std::move(d));
    }
    // The source array is ascending, so reversing it gives the descending order: 60 comes first
    // and 0 last.
    if (!ascending) std::reverse(list.begin(), list.end());
    return list;
}
// Counts reads of the stock list, so a test can tell that a new sort order asks the provider
// again.
int g_stockReads = 0;

// The journal's page: `count` operations, a sale, an audit and a transfer taking turns; a fault gives the
// provider's error.
const vx::StateProvider<int> testOpsCountProvider{"testOpsCount", [](vx::Ref&) { return 7; }};
// Watched by the operations override, so an opened page can be switched to the error and back.
const vx::StateProvider<bool> testOpsFailProvider{"testOpsFail", [](vx::Ref&) { return false; }};

// The page is cut at `limit`, but its total still names every operation. With a limit of 5 and a
// count of 7 it holds five entries and a total of 7, from which the two remaining can be worked
// out. A count of 0 gives an empty page.
QCoro::Task<JournalPage> opsPage(int limit, int count, bool fail) {
    if (fail) throw std::runtime_error("database is locked");
    JournalPage page;
    page.total = count;
    const QString types[] = {QStringLiteral("sale"), QStringLiteral("audit"), QStringLiteral("transfer")};
    for (int i = 0; i < std::min(limit, count); ++i) {
        JournalEntry e;
        e.id = QStringLiteral("op-%1").arg(i);
        // Types repeat every three entries: op-0 is a sale, op-1 an audit, op-2 a transfer, op-3 a
        // sale again.
        e.type = types[i % 3];
        e.title = QStringLiteral("Операция %1").arg(i + 1);
        e.total = 100.0 * (i + 1);
        e.itemsCount = 2;
        e.totalQty = 4;
        e.employeeName = QStringLiteral("Бакыт");
        e.paymentMethod = QStringLiteral("cash");
        // Each entry is ten minutes older than the one before, from 12:00 for the first down to
        // 11:00 for the seventh, so the list is newest first and lies before the fixed clock time.
        e.dateTime = QDateTime(kToday, QTime(12, 0)).addSecs(-600 * i);
        page.entries << e;
    }
    co_return page;
}

// Returns the rows by value, so a list taken earlier does not change with the model; a waiting
// check has to call this again on every try.
QList<QVariantMap> rowsOf(const DashboardRowsModel& model) {
    return model.rows();
}

// Two points whose sum, 350.5, is the total expected above the chart.
QCoro::Task<QList<ChartPoint>> chartNow() {
    co_return QList<ChartPoint>{{QStringLiteral("09:00"), 100}, {QStringLiteral("10:00"), 250.5}};
}

// Replaces the data sources under the controllers and leaves period, limit and sort state real, so
// the tests exercise the true links between them. The preference pointer is stored without
// ownership and must outlive the container built from this list. The price formatter is fixed to
// two decimals, which keeps expected texts free of the locale.
std::vector<vx::Override> overrides(Preferences* prefs) {
    return {
        sharedPreferencesProvider.overrideWithValue(prefs),
        priceFormatterProvider.overrideWithValue(
            PriceFormatter([](double v) { return QString::number(v, 'f', 2) + QStringLiteral(" с"); })),
        dashboardClockProvider.overrideWithValue(
            std::function<QDateTime()>([] { return QDateTime(kToday, QTime(14, 35)); })),
        warehouseNameProvider.overrideWithValue(vx::AsyncValue<QString>::data(QStringLiteral("Главный склад"))),
        dashboardKpisProvider.overrideWith(
            [](vx::Ref& ref) { return kpisFor(ref.watch(compareLabelProvider)); }),
        kpiBreakdownProvider.overrideWith([](vx::Ref& ref) {
            // Counted before the task starts, so even a build whose result is dropped is seen.
            ++g_breakdownBuilds;
            // The value is not needed; watching it makes the breakdown depend on the period, so a
            // new period computes it again.
            ref.watch(dateRangeProvider);
            KpiBreakdown b;
            b.totalIncome = 5000;
            b.writeOffCosts = 300;
            b.employeeExpenses = 700;
            b.totalRevenue = 1700;
            b.salesCount = 3;
            // Watched so that a test can change the sale amounts under opened cards and have the
            // breakdown rebuilt.
            b.saleAmounts = ref.watch(testSaleAmountsProvider);
            // The less profitable product is listed first, so the expected order by profit must
            // come from the controller's sorting. The margins of 30 and 30.1 lie on either side of
            // the bound between the middling and the good tone.
            TopProduct low, high;
            low.productName = QStringLiteral("Чай");
            low.profit = 50;
            low.marginPercent = 30;
            low.totalQty = 9;
            high.productName = QStringLiteral("Кофе");
            high.profit = 400;
            high.marginPercent = 30.1;
            high.totalQty = 2;
            b.topProducts = {low, high};
            // The first item has a fractional count, which is expected to be cut to 7 and not
            // rounded to 8. The second carries nothing but a loss, to exercise the fallbacks for a
            // missing name and counts.
            b.auditShortageItems = {QVariantMap{{"product_name", "Сахар"}, {"expected", 10}, {"actual", 7.9},
                                                {"loss", 150}},
                                    QVariantMap{{"loss", 20}}};
            return slowBreakdown(b);
        }),
        revenueChartProvider.overrideWith([](vx::Ref&) { return chartNow(); }),
        goodsServicesProvider.overrideWith([](vx::Ref& ref) {
            // Watching both states means a change of either the data or the failure flag starts a
            // new task.
            return goodsFrom(ref.watch(testGoodsProvider), ref.watch(testGoodsFailProvider));
        }),
        topProductsProvider.overrideWith([](vx::Ref& ref) {
            ++g_topProductReads;
            // The list follows the shared limit, so a limit of 10 yields ten products.
            return ready(productsUpTo(ref.watch(topLimitProvider), ref.watch(testTopFirstProvider)));
        }),
        topClientsProvider.overrideWith([](vx::Ref& ref) {
            ++g_topClientReads;
            // There may be fewer clients than the limit asks for: with the default limit of 5 and
            // four clients the list has four entries.
            const int n = std::min(ref.watch(topLimitProvider), ref.watch(testClientCountProvider));
            QList<TopClient> list;
            // The first client has a real date; the others carry the 1970 epoch, standing for a
            // date that is not known, which must come out as empty text.
            for (int i = 0; i < n; ++i)
                list << TopClient{QStringLiteral("Клиент %1").arg(i + 1), 5 - i, 900.0 - i,
                                  i == 0 ? QDateTime(QDate(2026, 3, 2), QTime(10, 0))
                                         : QDateTime(QDate(1970, 1, 1), QTime(0, 0))};
            return ready(list);
        }),
        recentOpsPageProvider.overrideWith([](vx::Ref& ref, const int& limit) {
            // The limit is the provider's argument, so pages of different length are separate
            // results; count and failure are watched inside each of them.
            return opsPage(limit, ref.watch(testOpsCountProvider), ref.watch(testOpsFailProvider));
        }),
        stockAlertsProvider.overrideWith([](vx::Ref& ref) {
            ++g_stockReads;
            // The sort key is watched so that a new key causes a new read, though the sample order
            // depends on the direction alone.
            ref.watch(stockSortFieldProvider);
            return ready(stockAlerts(ref.watch(stockSortAscProvider)));
        }),
    };
}

using test::findAll;
using test::tapMiddle;

// The lookup is limited to visible items, so a null result means hidden as well as not created.
// Checks that the guide or a details block is gone rely on this.
QQuickItem* findItem(QQuickItem* item, const QString& name) {
    return test::findItem(item, name, test::Seen::visible);
}

// A condition shared by the waits, since the KPI figures arrive asynchronously after a controller
// is attached or the period changes.
bool kpisReady(const DashboardScreenController& ctl) {
    return ctl.kpiStatus() == DashboardScreenController::Ready;
}

}  // namespace

// Two kinds of test share this fixture. Most attach a controller directly to the container and
// check its values; those that call open() load the real page in a window and act through its
// items. Each test function and each data row gets a new container and preference file, so no
// state passes between them.
class TestDashboardScreen : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Referred to by the container's overrides through a raw pointer, so it is created before the
    // container and destroyed after it.
    std::unique_ptr<Preferences> m_prefs;
    std::unique_ptr<vx::ProviderContainer> m_container;
    // Numbers the preference files (prefs1.ini, prefs2.ini and so on), because the temporary
    // directory is shared by the whole run and a reused name would bring back stored settings.
    int m_run = 0;

    // Scope, engine and window stay empty unless a test calls open(); resetting empty pointers in
    // cleanup() does nothing.
    std::unique_ptr<ProviderScope> m_scope;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_window;

    // Loads the page at the given width and a height of 900 and returns once the figures are
    // ready. A null result means the window did not load, holds no controller, or the figures did
    // not become ready in time, so callers verify it first. The fixture owns the window.
    QQuickWindow* open(int width) {
        m_scope = std::make_unique<ProviderScope>(*m_container);
        m_engine = std::make_unique<QQmlEngine>();
        // The QML modules live in the resource system under this path, so the engine has to be
        // told to look for imports there.
        m_engine->addImportPath("qrc:/qt/qml");
        QQuickWindow* window =
            test::openInWindow(*m_engine, *m_scope, m_window, width, 900, "DashboardScreen { anchors.fill: parent }");
        if (!window) return nullptr;
        auto* ctl = m_window->findChild<DashboardScreenController*>();
        // Waits for Ready and nothing else: a failed KPI read also ends in null, so a test of that
        // failure has to use a bare controller.
        if (!ctl || !QTest::qWaitFor([ctl] { return kpisReady(*ctl); })) return nullptr;
        return window;
    }

private slots:
    // Runs once before all tests. The style must be chosen before any Qt Quick Controls type is
    // loaded, as a later call has no effect.
    void initTestCase() {
        // Sends standard paths to a test location, so the run does not touch the user's own
        // settings.
        QStandardPaths::setTestModeEnabled(true);
        QQuickStyle::setStyle("Material");
    }

    // Runs before every test function and every data row. The counters are globals and would
    // otherwise carry over from the test before.
    void init() {
        g_breakdownBuilds = 0;
        g_kpisFail = false;
        g_topProductReads = 0;
        g_topClientReads = 0;
        g_stockReads = 0;
        // A fresh preference store for every test.
        m_prefs = std::make_unique<Preferences>(m_dir.filePath(QStringLiteral("prefs%1.ini").arg(++m_run)));
        // Built after the preferences because the override list takes their address.
        m_container = std::make_unique<vx::ProviderContainer>(overrides(m_prefs.get()));
    }
    // Tears down in the reverse order of use: items before the engine that runs them, the engine
    // before the scope, the scope before its container, the container before the preferences it
    // points to. It also runs after a failed test, so a window left open by an early return is
    // closed here.
    void cleanup() {
        m_window.reset();
        m_engine.reset();
        m_scope.reset();
        m_container.reset();
        m_prefs.reset();
    }

    // Checks the chips against the shared period state. The default is today, where start and end
    // are the same day; the week ends today and starts earlier.
    void periodChips() {
        DashboardScreenController ctl;
        ctl.attach(m_container.get());
        QCOMPARE(ctl.warehouseName(), QStringLiteral("Главный склад"));
        QCOMPARE(ctl.preset(), int(DatePreset::today));
        QCOMPARE(ctl.rangeStart(), kToday);
        QCOMPARE(ctl.rangeEnd(), kToday);

        ctl.selectPreset(int(DatePreset::week));
        QVERIFY(m_container->read(datePresetProvider) == DatePreset::week);
        QCOMPARE(ctl.rangeEnd(), kToday);
        QCOMPARE(ctl.rangeStart(), m_container->read(dateRangeProvider).start);
        QVERIFY(ctl.rangeStart() < kToday);
        // The custom chip goes through the range dialog only; nonsense is ignored.
        ctl.selectPreset(int(DatePreset::custom));
        // Out of the enum's range. Together with the custom chip above, it must leave the week
        // chosen.
        ctl.selectPreset(-1);
        QVERIFY(m_container->read(datePresetProvider) == DatePreset::week);
        // The figures compare with the caption of the chosen period.
        QTRY_VERIFY(kpisReady(ctl));
        // A change of 0 is worded as no change, without the comparison caption that the next
        // figure carries.
        QVERIFY(ctl.kpis()[2].toMap()[QStringLiteral("badgeText")].toString() == QStringLiteral("без изменений"));
        // -7.25 lies exactly halfway between two tenths, so the expected -7.3 also fixes the
        // rounding away from zero.
        QCOMPARE(ctl.kpis()[3].toMap()[QStringLiteral("badgeText")].toString(),
                 QStringLiteral("-7.3% vs прошл. неделя"));
    }

    // Applying a range changes two pieces of state, the preset and the custom dates. The test
    // first stores a custom range and goes back to the week, so that the old dates are waiting:
    // switching the preset before the dates would make listeners see the January range for a
    // moment.
    void pickedRange() {
        DashboardScreenController ctl;
        ctl.attach(m_container.get());
        const DatePeriod before{QDate(2026, 1, 10), QDate(2026, 1, 12)};
        ctl.applyRange(before.start, before.end);
        ctl.selectPreset(int(DatePreset::week));
        QList<DatePeriod> seen;
        // The subscription lasts as long as `sub` does. It writes into `seen`, which is declared
        // first and therefore destroyed after it.
        auto sub = m_container->listen(dateRangeProvider, [&](const DatePeriod& p) { seen.append(p); });
        const DatePeriod picked{QDate(2026, 2, 1), QDate(2026, 2, 10)};
        // Returned back to front, as a range still reads.
        ctl.applyRange(picked.end, picked.start);
        QVERIFY(m_container->read(datePresetProvider) == DatePreset::custom);
        QVERIFY(m_container->read(dateRangeProvider) == picked);
        // No figure ever saw the custom preset with the range chosen before.
        QVERIFY(!seen.isEmpty());
        // `seen` holds every value listeners were given, so this catches a wrong value in between
        // that the final state would hide.
        QVERIFY(!seen.contains(before));
        QVERIFY(seen.last() == picked);
        // The dialog opened again starts on the range chosen before, and what it applies is taken.
        CompactDateRangeController picker;
        // Hands the current range to the picker, which then opens on 1 to 10 February.
        ctl.startRangePick(&picker);
        QCOMPARE(picker.start(), picked.start);
        QCOMPARE(picker.end(), picked.end);
        // Stands for the user choosing other dates in the dialog; the controller then takes the
        // range from the picker.
        picker.open(QDate(2026, 2, 3), QDate(2026, 2, 4));
        ctl.applyPickedRange(&picker);
        // The parentheses around the braces are needed: the preprocessor does not group by braces
        // and would split the macro's argument at the comma.
        QVERIFY(m_container->read(dateRangeProvider) == (DatePeriod{QDate(2026, 2, 3), QDate(2026, 2, 4)}));
        // Puts the first picked range back, so the checks below have a known value to compare
        // with.
        ctl.applyRange(picked.start, picked.end);
        // A dialog closed without a range calls nothing; an invalid one changes nothing either.
        ctl.applyRange(QDate(), QDate());
        QVERIFY(m_container->read(dateRangeProvider) == picked);
        // Another controller (the page built again, or the reports screen) sees the same period.
        DashboardScreenController again;
        // Nothing is chosen on this controller: the period it reports comes from the container,
        // where the first one stored it.
        again.attach(m_container.get());
        QCOMPARE(again.preset(), int(DatePreset::custom));
        QCOMPARE(again.rangeStart(), picked.start);
    }

    // The counter starts at 0 in a new container and goes up by one for each call, so two quick
    // calls are not merged.
    void refreshRaisesCounter() {
        DashboardScreenController ctl;
        ctl.attach(m_container.get());
        ctl.refresh();
        ctl.refresh();
        QCOMPARE(m_container->read(dashboardRefreshProvider), 2);
    }

    // Follows the cards from closed to open. The figures load at once, the breakdown only with the
    // first opened card; afterwards the texts, tones and orders derived from it are checked, and
    // then how it reacts to new amounts and to the receipts setting.
    void cardsAndSharedBreakdown() {
        DashboardScreenController ctl;
        ctl.attach(m_container.get());
        QTRY_VERIFY(kpisReady(ctl));
        const QVariantList cards = ctl.kpis();
        QCOMPARE(cards.size(), 4);
        const QVariantMap expenses = cards[0].toMap();
        QCOMPARE(expenses["valueText"].toString(), QStringLiteral("1200.00 с"));
        // Infinity has no meaningful percentage, so the badge says "new". On the expenses card
        // growth is bad, hence the tone.
        QCOMPARE(expenses["badgeText"].toString(), QStringLiteral("↑ новое"));
        QCOMPARE(expenses["badgeTone"].toInt(), int(DashboardScreenController::Bad));
        QCOMPARE(expenses["kind"].toInt(), int(DashboardScreenController::Expenses));
        // A fall into loss is bad news on the loss card.
        QCOMPARE(cards[1].toMap()["badgeTone"].toInt(), int(DashboardScreenController::Bad));
        QCOMPARE(cards[2].toMap()["valueText"].toString(), QStringLiteral("12"));

        // Closed cards never compute the breakdown.
        QTest::qWait(50);
        // The counter rises when the build starts, so even a breakdown still loading would be
        // caught.
        QCOMPARE(g_breakdownBuilds, 0);
        ctl.toggleCard(0);
        // A second card opened while the breakdown is still loading must join the same build.
        ctl.toggleCard(3);
        QCOMPARE(ctl.expanded(), (QVariantList{true, false, false, true}));
        QTRY_COMPARE(ctl.breakdownStatus(), int(DashboardScreenController::Ready));
        // Card 0 is closed and opened again while card 3 stays open. The breakdown remains in use,
        // so it is Ready at once and the count stays at 1.
        ctl.toggleCard(0);
        ctl.toggleCard(0);
        QCOMPARE(ctl.breakdownStatus(), int(DashboardScreenController::Ready));
        QCOMPARE(g_breakdownBuilds, 1);

        const QVariantMap b = ctl.breakdown();
        // Receipts do not count as expenses here, so they are no part of the expenses card.
        const QVariantList parts = b["expenseParts"].toList();
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts[0].toMap()["label"].toString(), QStringLiteral("Списания"));
        // 300 of write-offs out of 300 + 700 is 30 percent.
        QCOMPARE(parts[0].toMap()["weight"].toInt(), 30);
        QCOMPARE(parts[1].toMap()["amountText"].toString(), QStringLiteral("700.00 с"));
        const QVariantList profit = b["profitRows"].toList();
        // Profit rows go from the highest profit down, 400 before 50, although the source lists
        // them the other way round.
        QCOMPARE(profit[0].toMap()["name"].toString(), QStringLiteral("Кофе"));
        QCOMPARE(profit[0].toMap()["marginTone"].toInt(), int(DashboardScreenController::Good));
        QCOMPARE(profit[1].toMap()["marginTone"].toInt(), int(DashboardScreenController::Middling));
        // This list is ordered by quantity, so the tea with 9 sold comes before the coffee with 2.
        QCOMPARE(b["salesRows"].toList()[0].toMap()["qtyText"].toString(), QStringLiteral("9 шт"));
        const QVariantMap avg = b["avgCheck"].toMap();
        // 1700 of revenue over 3 sales, rounded to two decimals.
        QCOMPARE(avg["avgText"].toString(), QStringLiteral("566.67 с"));
        QVariantList stats = avg["stats"].toList();
        QCOMPARE(stats.size(), 3);
        QCOMPARE(stats[2].toMap()["valueText"].toString(), QStringLiteral("500.00 с"));
        const QVariantList audit = b["auditRows"].toList();
        QCOMPARE(audit[0].toMap()["countsText"].toString(), QStringLiteral("7/10"));
        QCOMPARE(audit[1].toMap()["name"].toString(), QStringLiteral("?"));
        QCOMPARE(audit[1].toMap()["countsText"].toString(), QStringLiteral("0/0"));
        // The source holds the loss as a positive 20; the minus sign is added for display.
        QCOMPARE(audit[1].toMap()["lossText"].toString(), QStringLiteral("-20.00 с"));

        // Two sales: no median.
        m_container->setState(testSaleAmountsProvider, SaleAmounts{2, 900, 300, 300});
        // The new amounts rebuild the breakdown, which takes the 20 ms delay again, so the check
        // has to wait.
        QTRY_COMPARE(ctl.breakdown()["avgCheck"].toMap()["stats"].toList().size(), 2);

        // The receipts setting brings the purchases into the expenses card's parts.
        m_container->notifier(arrivalAsExpenseProvider)->toggle();
        // Checked without waiting: the breakdown override does not watch this setting, so the
        // parts are regrouped from figures already loaded.
        QCOMPARE(ctl.breakdown()["expenseParts"].toList()[0].toMap()["label"].toString(), QStringLiteral("Закупки"));
    }

    // One failing source must not hold back the others: the KPI section reports Failed while the
    // chart still loads and sums its points.
    void sectionsFailApart() {
        // Set before attach(), since the KPI task reads it when it runs.
        g_kpisFail = true;
        DashboardScreenController ctl;
        ctl.attach(m_container.get());
        QTRY_COMPARE(ctl.kpiStatus(), int(DashboardScreenController::Failed));
        QTRY_COMPARE(ctl.chartStatus(), int(DashboardScreenController::Ready));
        QCOMPARE(ctl.chartPoints()[1].toMap()["valueText"].toString(), QStringLiteral("250.50 с"));
        QCOMPARE(ctl.totalText(), QStringLiteral("350.50 с"));
    }

    // Takes the goods and services card through its states in turn: empty, filled, one row
    // changed, failed. The same breakdown object is edited and set again, so each step differs
    // from the last by a known amount.
    void goodsAndServices() {
        DashboardScreenController ctl;
        ctl.attach(m_container.get());
        QTRY_COMPARE(ctl.goodsStatus(), int(DashboardScreenController::Ready));
        // Nothing sold: zero totals, zero profit in green, and headers that ignore taps.
        QVariantMap goods = ctl.goods();
        QCOMPARE(goods["totalText"].toString(), QStringLiteral("0.00 с"));
        QCOMPARE(goods["profitText"].toString(), QStringLiteral("Прибыль: 0.00 с"));
        QCOMPARE(goods["profitColor"].value<QColor>(), QColor::fromRgba(kGreen));
        QVERIFY(!goods["canExpand"].toBool());
        ctl.toggleGoods();
        ctl.toggleServices();
        QVERIFY(!ctl.goods()["expanded"].toBool());
        QVERIFY(!ctl.services()["expanded"].toBool());

        GoodsServicesBreakdown b;
        b.goodsTotal = 1500;
        b.goodsProfit = -250;
        b.servicesTotal = 800;
        // The rows differ where it matters: the last one has a null name, and the first alone has
        // a date that can be parsed.
        for (int i = 0; i < 5; ++i)
            b.goodsList << QVariantMap{{"product_name", i == 4 ? QVariant() : QVariant(QStringLiteral("Товар %1").arg(i))},
                                       {"qty", 2.5},
                                       {"total", 300},
                                       {"total_cost", 350},
                                       {"last_sold_at", i == 0 ? "2026-03-05T09:07:00" : "когда-то"}};
        b.servicesList = {QVariantMap{{"product_name", "Стрижка"}, {"qty", 2}, {"total", 500},
                                      {"executor_name", "Анна"}, {"last_sold_at", "2026-03-04 16:30:00"}},
                          QVariantMap{{"product_name", "Стрижка"}, {"qty", 1}, {"total", 300}}};
        m_container->setState(testGoodsProvider, b);
        QTRY_COMPARE(ctl.goodsRowsModel().count(), 5);
        goods = ctl.goods();
        // A loss keeps its minus sign and turns red.
        QCOMPARE(goods["profitText"].toString(), QStringLiteral("Прибыль: -250.00 с"));
        QCOMPARE(goods["profitColor"].value<QColor>(), QColor::fromRgba(kRed));
        const QList<QVariantMap> rows = rowsOf(ctl.goodsRowsModel());
        // 2.5 is shown as 2: the quantity is cut to a whole number.
        QCOMPARE(rows[0]["qtyText"].toString(), QStringLiteral("2 шт"));
        QCOMPARE(rows[0]["whenText"].toString(), QStringLiteral("05.03 09:07"));
        // A date that cannot be parsed gives an empty text and not an error.
        QCOMPARE(rows[1]["whenText"].toString(), QString());
        QCOMPARE(rows[0]["costText"].toString(), QStringLiteral("Себест: 350.00 с"));
        QCOMPARE(rows[4]["name"].toString(), QStringLiteral("—"));
        QList<bool> tints;
        for (const QVariantMap& r : rows) tints << r["tinted"].toBool();
        // The tint marks the first three places and stops there.
        QCOMPARE(tints, (QList<bool>{true, true, true, false, false}));
        ctl.toggleGoods();
        QVERIFY(ctl.goods()["expanded"].toBool());
        // Goods and services open independently of each other.
        QVERIFY(!ctl.services()["expanded"].toBool());
        // The same service by two executors: two rows; the one without an executor names none.
        const QList<QVariantMap> services = rowsOf(ctl.servicesRowsModel());
        QCOMPARE(services[0]["executor"].toString(), QStringLiteral("Анна"));
        // Service rows show the day alone, while goods rows add the time.
        QCOMPARE(services[0]["whenText"].toString(), QStringLiteral("04.03"));
        QCOMPARE(services[1]["name"].toString(), QStringLiteral("Стрижка"));
        QCOMPARE(services[1]["executor"].toString(), QString());
        QCOMPARE(ctl.services()["totalText"].toString(), QStringLiteral("800.00 с"));

        // A new list of the same products updates the changed row in place.
        const DashboardRowsModel& model = ctl.goodsRowsModel();
        // The spies are created after the first fill, so they record the second list only.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        b.goodsList[3][QStringLiteral("total")] = 900;
        m_container->setState(testGoodsProvider, b);
        QTRY_COMPARE(rowsOf(model)[3]["totalText"].toString(), QStringLiteral("900.00 с"));
        // One signal for one row shows that the other four were compared and left alone. A reset
        // would make a view rebuild every row.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed[0][0].value<QModelIndex>().row(), 3);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(model.count(), 5);

        m_container->setState(testGoodsFailProvider, true);
        QTRY_COMPARE(ctl.goodsStatus(), int(DashboardScreenController::Failed));
        // The provider's own message reaches the section's error text.
        QVERIFY(ctl.goodsError().contains(QStringLiteral("no such table")));
    }

    // Separates what is loaded from what is shown: the limit decides how many entries are read,
    // the show-all flag whether the list is folded to three. The opened product is remembered by
    // place.
    void topLists() {
        DashboardScreenController ctl;
        ctl.attach(m_container.get());
        QTRY_COMPARE(ctl.topProductsStatus(), int(DashboardScreenController::Ready));
        QTRY_COMPARE(ctl.topClientsStatus(), int(DashboardScreenController::Ready));
        QCOMPARE(ctl.topLimit(), 5);
        // Five are loaded for the default limit, but the folded list shows three.
        QCOMPARE(ctl.topProducts().size(), 3);
        QCOMPARE(ctl.topProductsButtonText(), QStringLiteral("Показать все"));
        QVariantList rows = ctl.topProducts();
        QCOMPARE(rows[0].toMap()["qtyText"].toString(), QStringLiteral("20 шт"));
        QVERIFY(rows[2].toMap()["tinted"].toBool());
        QCOMPARE(rows[0].toMap()["marginText"].toString(), QStringLiteral("33.3%"));
        QCOMPARE(rows[1].toMap()["marginText"].toString(), QStringLiteral("—"));
        QCOMPARE(rows[0].toMap()["lastSoldText"].toString(), QStringLiteral("04.03.2026"));

        // Four clients: three rows and the button with the count; the date only after 2000.
        QVariantList clients = ctl.topClients();
        QCOMPARE(clients.size(), 3);
        QCOMPARE(ctl.topClientsButtonText(), QStringLiteral("Показать всех (4)"));
        QCOMPARE(clients[0].toMap()["dateText"].toString(), QStringLiteral("02.03.2026"));
        QCOMPARE(clients[1].toMap()["dateText"].toString(), QString());
        QCOMPARE(clients[0].toMap()["countText"].toString(), QStringLiteral("5 покупок"));
        ctl.toggleTopClientsAll();
        QCOMPARE(ctl.topClients().size(), 4);
        QCOMPARE(ctl.topClientsButtonText(), QStringLiteral("Свернуть"));

        // Opening the third row, then choosing 10: both lists are read again, the show-all flag and
        // the opened place stay.
        ctl.tapTopProduct(2);
        ctl.toggleTopProductsAll();
        QCOMPARE(ctl.topProducts().size(), 5);
        QCOMPARE(ctl.topProductsButtonText(), QStringLiteral("Скрыть"));
        // Taken just before the change, so the comparison below does not depend on how many reads
        // came earlier.
        const int productReads = g_topProductReads;
        const int clientReads = g_topClientReads;
        ctl.setTopLimit(10);
        QCOMPARE(m_container->read(topLimitProvider), 10);
        QTRY_COMPARE(ctl.topProducts().size(), 10);
        QCOMPARE(ctl.topLimit(), 10);
        QTRY_VERIFY(g_topClientReads > clientReads);
        QVERIFY(g_topProductReads > productReads);
        // Nonsense limits are ignored; the chosen one read again changes nothing.
        ctl.setTopLimit(7);
        // 10 is already chosen at this point, and 7 must have left it in place.
        ctl.setTopLimit(10);
        QCOMPARE(m_container->read(topLimitProvider), 10);
        // A new list opens the product now in third place.
        m_container->setState(testTopFirstProvider, 100);
        QTRY_COMPARE(ctl.topProducts()[2].toMap()["name"].toString(), QStringLiteral("Товар 102"));
        rows = ctl.topProducts();
        QVERIFY(rows[2].toMap()["opened"].toBool());
        ctl.tapTopProduct(0);
        rows = ctl.topProducts();
        // One product is open at a time: opening the first closes the third. A second tap on the
        // same row, below, closes it.
        QVERIFY(rows[0].toMap()["opened"].toBool());
        QVERIFY(!rows[2].toMap()["opened"].toBool());
        ctl.tapTopProduct(0);
        QVERIFY(!ctl.topProducts()[0].toMap()["opened"].toBool());

        // Exactly three clients: no button, and its tap does nothing.
        ctl.toggleTopClientsAll();
        m_container->setState(testClientCountProvider, 3);
        QTRY_COMPARE(ctl.topClients().size(), 3);
        QCOMPARE(ctl.topClientsButtonText(), QString());
    }

    // Follows the stock card through badges, folding, the opened row and sorting, starting in
    // ascending order.
    void stockCard() {
        DashboardScreenController ctl;
        ctl.attach(m_container.get());
        QTRY_COMPARE(ctl.stockStatus(), int(DashboardScreenController::Ready));
        QVariantList badges = ctl.stockBadges();
        QCOMPARE(badges.size(), 3);
        QCOMPARE(badges[0].toMap()["count"].toInt(), 2);
        QCOMPARE(badges[1].toMap()["count"].toInt(), 4);
        QCOMPARE(badges[2].toMap()["count"].toInt(), 1);
        QCOMPARE(ctl.stockRows().size(), 5);
        // Seven alerts with five shown leave two. The number after "Ещё" is the size of the step,
        // not of what remains.
        QCOMPARE(ctl.stockButtonText(), QStringLiteral("Ещё 10 (2 осталось)"));

        // The opened row: zone, sales of the period, last sale only when there is one.
        ctl.selectPreset(int(DatePreset::month));
        // The third row in ascending order is the item with quantity 4, the one with sales and a
        // last sale date. The month preset chosen just before appears in its sales label.
        ctl.tapStockRow(2);
        QVariantMap opened = ctl.stockRows()[2].toMap();
        QVERIFY(opened["opened"].toBool());
        QCOMPARE(opened["zoneText"].toString(), QStringLiteral("Обратить внимание"));
        QCOMPARE(opened["soldLabel"].toString(), QStringLiteral("Продано (месяц)"));
        QCOMPARE(opened["soldText"].toString(), QStringLiteral("3 шт"));
        QCOMPARE(opened["lastSoldText"].toString(), QStringLiteral("01.03.2026"));
        QCOMPARE(ctl.stockRows()[0].toMap()["lastSoldText"].toString(), QString());
        QCOMPARE(ctl.stockRows()[0].toMap()["soldText"].toString(), QStringLiteral("0 шт"));

        ctl.tapStockButton();
        QCOMPARE(ctl.stockRows().size(), 7);
        QCOMPARE(ctl.stockButtonText(), QStringLiteral("Свернуть"));
        ctl.tapStockButton();
        QCOMPARE(ctl.stockRows().size(), 5);
        // Folding the list also closes the opened row.
        QVERIFY(!ctl.stockRows()[2].toMap()["opened"].toBool());

        // The chosen key flips its direction and the list is read again in the new order; another key
        // keeps the direction.
        const int reads = g_stockReads;
        ctl.tapStockSort(int(StockSortField::quantity));
        // Quantity is the key chosen from the start, so tapping it turns ascending into
        // descending.
        QVERIFY(!m_container->read(stockSortAscProvider));
        QTRY_COMPARE(ctl.stockRows()[0].toMap()["qtyText"].toString(), QStringLiteral("60 шт"));
        QVERIFY(g_stockReads > reads);
        QVERIFY(!ctl.stockSortAsc());
        ctl.tapStockSort(int(StockSortField::stale));
        QCOMPARE(ctl.stockSortField(), int(StockSortField::stale));
        // Changing the key keeps the descending order left by the tap before.
        QVERIFY(!ctl.stockSortAsc());
    }

    // The cards forward their taps: a limit chip sets the shared limit, the chosen sort key flips.
    void viewTapsReachProviders() {
        // Preferences are empty here, so the guide covers the page and must be closed before a tap
        // can reach the cards.
        QQuickWindow* w = open(1280);
        QVERIFY(w);
        auto* page = qobject_cast<QQuickItem*>(findItem(w->contentItem(), "dashboardPage"));
        QVERIFY(page);
        // The first-run guide lies over the page on a fresh device.
        QQuickItem* close = findItem(w->contentItem(), "guideClose");
        QVERIFY(close);
        tapMiddle(w, close);
        QTRY_VERIFY(!findItem(w->contentItem(), "onboardingOverlay"));
        // Waits for the item, scrolls it to 100 pixels below the top of the view, gives the layout
        // 50 ms to settle and taps its middle. A tap is sent to window coordinates, so an item
        // outside the view would be missed. Returns false when the item does not appear.
        const auto tapScrolled = [&](const char* name) {
            QQuickItem* item = nullptr;
            if (!QTest::qWaitFor([&] { return (item = findItem(w->contentItem(), name)) != nullptr; })) return false;
            auto* content = page->property("contentItem").value<QQuickItem*>();
            // The position is measured inside the scrolled content, so it does not depend on where
            // the page is scrolled now.
            page->setProperty("contentY", item->mapToItem(content, QPointF(0, 0)).y() - 100);
            QTest::qWait(50);
            tapMiddle(w, item);
            return true;
        };
        QVERIFY(tapScrolled("topLimit10"));
        QTRY_COMPARE(m_container->read(topLimitProvider), 10);
        QVERIFY(tapScrolled("stockSort0"));
        QTRY_VERIFY(!m_container->read(stockSortAscProvider));
        QVERIFY(m_container->read(stockSortFieldProvider) == StockSortField::quantity);
    }

    // The operations card: five rows and the button, a tap opens a row with its lines, the button shows
    // the rest; a failing journal shows its error. The goods card makes its rows only once opened.
    void viewOperationsAndGoods() {
        // Stored before the page opens, so the guide does not cover it.
        m_prefs->setBool("has_onboarded_overlay", true);
        GoodsServicesBreakdown b;
        for (int i = 0; i < 12; ++i)
            b.goodsList << QVariantMap{{"product_name", QStringLiteral("Товар %1").arg(i)}, {"qty", 1}, {"total", 10}};
        m_container->setState(testGoodsProvider, b);
        QQuickWindow* w = open(390);
        QVERIFY(w);
        auto* page = qobject_cast<QQuickItem*>(findItem(w->contentItem(), "dashboardPage"));
        auto* content = page->property("contentItem").value<QQuickItem*>();
        // Same placement as in the test above, for items already found.
        const auto scrollTo = [&](QQuickItem* item) {
            page->setProperty("contentY", item->mapToItem(content, QPointF(0, 0)).y() - 100);
            QTest::qWait(50);
        };

        QTRY_COMPARE(findAll(w->contentItem(), "opsRow").size(), 5);
        QQuickItem* more = findItem(w->contentItem(), "opsMore");
        QVERIFY(more);
        QCOMPARE(more->property("text").toString(), QStringLiteral("Ещё 10 (2 осталось)"));
        QVERIFY(!findItem(w->contentItem(), "opsDetails"));
        QQuickItem* row = findAll(w->contentItem(), "opsRow")[1];
        scrollTo(row);
        tapMiddle(w, row->childItems().value(1));
        QTRY_VERIFY(findItem(w->contentItem(), "opsDetails"));
        // The details opened above can push the button down, so its position is measured again.
        scrollTo(more);
        tapMiddle(w, more);
        QTRY_COMPARE(findAll(w->contentItem(), "opsRow").size(), 7);
        QCOMPARE(more->property("text").toString(), QStringLiteral("Свернуть"));

        QVERIFY(findAll(w->contentItem(), "goodsRow").isEmpty());
        // The controller is called directly: this step is about the rows being created on opening,
        // not about the tap on the header.
        auto* ctl = m_window->findChild<DashboardScreenController*>();
        ctl->toggleGoods();
        QTRY_COMPARE(findAll(w->contentItem(), "goodsRow").size(), 12);

        m_container->setState(testOpsFailProvider, true);
        QTRY_VERIFY(findItem(w->contentItem(), "opsError"));
        // The error takes the place of the rows loaded earlier; old data does not stay beside it.
        QVERIFY(findAll(w->contentItem(), "opsRow").isEmpty());
        m_container->setState(testOpsFailProvider, false);
        // Clearing the failure and the count are two separate changes, so the seven rows may
        // return briefly; the wait below is for the final empty state.
        m_container->setState(testOpsCountProvider, 0);
        QTRY_VERIFY(findItem(w->contentItem(), "opsEmpty"));
        QVERIFY(!findItem(w->contentItem(), "opsMore"));
    }

    // Navigation goes through a callback, so the test records the routes instead of changing
    // pages. The order of the actions is part of what is checked.
    void quickActionsNavigate() {
        DashboardScreenController ctl;
        QStringList went;
        ctl.setNavigator([&](const QString& to) { went << to; });
        ctl.attach(m_container.get());
        QStringList routes;
        for (const QVariant& a : ctl.quickActions()) routes << a.toMap()["route"].toString();
        QCOMPARE(routes, (QStringList{"/sales", "/income", "/transfer", "/audit"}));
        ctl.goTo(QStringLiteral("/sales"));
        QCOMPARE(went, QStringList{"/sales"});
    }

    // With a width of 416 and 8 left free on each side, five points stand at 8, 108, 208, 308 and
    // 408.
    void chartHitTest() {
        RevenueLineChart chart;
        chart.setSize(QSizeF(416, 200));
        QVariantList points;
        for (int i = 0; i < 5; ++i)
            points << QVariantMap{{"label", QString::number(i)}, {"value", i * 10.0}, {"valueText", "x"}};
        chart.setPoints(points);
        // Points stand 100 apart from x = 8; the nearest within 10 is taken.
        QCOMPARE(chart.indexAt(8), 0);
        // 415 is 7 away from the last point at 408, within reach; 114 below is 6 away from 108.
        QCOMPARE(chart.indexAt(415), 4);
        QCOMPARE(chart.indexAt(114), 1);
        // 160 is 52 from one neighbour and 48 from the other, too far from both, so no point is
        // taken.
        QCOMPARE(chart.indexAt(160), -1);
        // The axis lies 24 above the bottom edge of the 200 high chart.
        QCOMPARE(chart.positionOf(0).y(), 176.0);  // value 0 stands on the axis
        chart.setSelectedIndex(4);
        chart.setPoints(points.mid(0, 2));
        // Index 4 does not exist in a list of two points, so the selection is dropped and not left
        // pointing past the end.
        QCOMPARE(chart.selectedIndex(), -1);
    }

    void curveAndAxis() {
        // Smoothness 0 is the polyline; 0.2 pulls the control points along the neighbours' span.
        const QList<QPointF> pts{{0, 0}, {10, 10}, {20, 0}};
        const QList<CurveSegment> flat = smoothCurve(pts, 0);
        // Each pair of neighbouring points gives one segment, so three points give two.
        QCOMPARE(flat.size(), 2);
        // Without smoothing the control points fall on the segment's ends, which draws a straight
        // line.
        QCOMPARE(flat[0].c1, QPointF(0, 0));
        QCOMPARE(flat[0].c2, QPointF(10, 10));
        const QList<CurveSegment> smooth = smoothCurve(pts, 0.2);
        QCOMPARE(smooth[0].c1, QPointF(1, 1));    // first point: half the span to its only neighbour
        QCOMPARE(smooth[0].c2, QPointF(8, 10));   // middle point: tangent (20, 0) / 2 * 0.2
        // The same tangent of 2 that gave 8 on the left of the middle point is added on its right,
        // so the curve passes through without a corner.
        QCOMPARE(smooth[1].c1, QPointF(12, 10));
        // A maximum of zero still gets an axis of height 1, which avoids dividing by zero when
        // values are scaled.
        QCOMPARE(niceAxis(0), std::make_pair(1.0, 1.0));
        // The pair is the axis top and its step: 950 rounds up to 1000 in four steps of 250, and
        // 12345 to 15000 in three steps of 5000.
        QCOMPARE(niceAxis(950), std::make_pair(1000.0, 250.0));
        QCOMPARE(niceAxis(12345), std::make_pair(15000.0, 5000.0));
    }


    // The page at the layout bounds: four cards a row from 1100, two below; the guide lies over a page
    // on a fresh device and its close button stores it.
    void viewLayoutAndGuide_data() {
        // Column names and types must match the QFETCH calls in the test itself.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("perRow");
        QTest::addColumn<int>("margin");
        QTest::newRow("wide at 1100") << 1100 << 4 << 24;
        QTest::newRow("medium at 600") << 600 << 2 << 16;
        QTest::newRow("narrow") << 390 << 2 << 12;
    }
    // Runs once per data row, each time with a new preference file, so the guide shows at every
    // width.
    void viewLayoutAndGuide() {
        QFETCH(int, width);
        QFETCH(int, perRow);
        QFETCH(int, margin);
        QQuickWindow* w = open(width);
        QVERIFY(w);
        QTRY_COMPARE(findAll(w->contentItem(), "kpiCard").size(), 4);
        const QList<QQuickItem*> cards = findAll(w->contentItem(), "kpiCard");
        // The page's margins and the gaps of 12 are taken off before dividing. At 1100: (1100 - 48
        // - 36) / 4 = 254; at 600: (600 - 32 - 12) / 2 = 278; at 390: (390 - 24 - 12) / 2 = 177.
        const double cardWidth = (width - 2 * margin - (perRow - 1) * 12.0) / perRow;
        QCOMPARE(cards[0]->width(), cardWidth);
        // Side by side up to perRow, then the next row.
        QCOMPARE(cards[perRow - 1]->y(), cards[0]->y());
        // With two cards a row, the third must start at least one card height below the first.
        // With four a row this only asks that the last card is not above the first.
        QVERIFY(cards[perRow == 4 ? 3 : 2]->y() >= cards[0]->y() + (perRow == 4 ? 0 : cards[0]->height()));

        QQuickItem* close = findItem(w->contentItem(), "guideClose");
        QVERIFY(close);
        tapMiddle(w, close);
        // Read right after the tap: the flag is stored at once, while the overlay goes later and
        // has to be waited for.
        QCOMPARE(m_prefs->getBool("has_onboarded_overlay"), std::optional<bool>(true));
        QTRY_VERIFY(!findItem(w->contentItem(), "onboardingOverlay"));
    }

    void viewChipsAndCards() {
        m_prefs->setBool("has_onboarded_overlay", true);
        QQuickWindow* w = open(1280);
        QVERIFY(w);
        QVERIFY(!findItem(w->contentItem(), "onboardingOverlay"));
        auto* ctl = m_window->findChild<DashboardScreenController*>();
        tapMiddle(w, findItem(w->contentItem(), "periodChip1"));
        QVERIFY(m_container->read(datePresetProvider) == DatePreset::yesterday);
        // "Период..." dismissed changes nothing.
        tapMiddle(w, findItem(w->contentItem(), "periodChip4"));
        // The dialog is looked up as a plain object, since a Qt Quick popup is not an item in the
        // visual tree that findItem walks.
        QObject* dialog = m_window->findChild<QObject*>("rangeDialog");
        QVERIFY(dialog);
        // A popup reports opened after its entering transition ends, so closing waits until it is
        // fully shown.
        QTRY_VERIFY(dialog->property("opened").toBool());
        QMetaObject::invokeMethod(dialog, "close");
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QVERIFY(m_container->read(datePresetProvider) == DatePreset::yesterday);

        QTRY_VERIFY(kpisReady(*ctl));
        QTRY_COMPARE(findAll(w->contentItem(), "kpiCard").size(), 4);
        QQuickItem* card = findAll(w->contentItem(), "kpiCard")[0];
        // Height before opening, to compare with once the breakdown has loaded and the card has
        // grown.
        const double closed = card->height();
        tapMiddle(w, card);
        QCOMPARE(ctl->expanded().value(0).toBool(), true);
        QTRY_VERIFY(findItem(w->contentItem(), "changeBadge"));
        QTRY_VERIFY(card->height() > closed);
        QTRY_VERIFY(findItem(w->contentItem(), "expensesBar"));
        QTRY_VERIFY(findItem(w->contentItem(), "revenueLine"));
    }

    // Walks through the guide as the view would: next() asks for a fade, and the step changes when
    // the view reports its end through fadedOut().
    void guideSteps() {
        DashboardOnboardingController guide;
        QSignalSpy fadeOut(&guide, &DashboardOnboardingController::fadeOutRequested);
        guide.attach(m_container.get());
        QVERIFY(guide.shown());
        QCOMPARE(guide.stepText(), QStringLiteral("Шаг 1 из 3"));
        QCOMPARE(guide.align(), QStringLiteral("center"));
        QCOMPARE(guide.buttonText(), QStringLiteral("Далее"));
        // A second press during the fade-out: the fade's end advances one step only.
        guide.next();
        guide.next();
        guide.fadedOut();
        guide.fadedOut();  // a cut-short fade never reports; a stray report changes nothing
        QCOMPARE(guide.step(), 1);
        QCOMPARE(guide.align(), QStringLiteral("bottomRight"));
        guide.next();
        guide.fadedOut();
        QCOMPARE(guide.step(), 2);
        QCOMPARE(guide.title(), QStringLiteral("Быстрые операции"));
        QCOMPARE(guide.buttonText(), QStringLiteral("Понятно"));
        guide.next();
        // Stored at once; hidden when the fade has run out.
        QCOMPARE(m_prefs->getBool("has_onboarded_overlay"), std::optional<bool>(true));
        QVERIFY(guide.shown());
        guide.fadedOut();
        QVERIFY(!guide.shown());
        // Four calls of next() gave four requests, the repeated press included; it is fadedOut()
        // that keeps the double press from skipping a step.
        QCOMPARE(fadeOut.size(), 4);

        // A new controller reads the stored flag on attach and stays hidden.
        DashboardOnboardingController later;
        later.attach(m_container.get());
        QVERIFY(!later.shown());
    }

    // The step lives in the controller and is lost with it; the seen flag lives in the preferences
    // and is written when the guide is finished or closed, not when the page is left.
    void guideClosedOrLeft() {
        {
            // Left at step 2: the page built again starts over.
            DashboardOnboardingController guide;
            guide.attach(m_container.get());
            guide.next();
            guide.fadedOut();
            QCOMPARE(guide.step(), 1);
        }
        DashboardOnboardingController again;
        again.attach(m_container.get());
        QVERIFY(again.shown());
        QCOMPARE(again.step(), 0);
        // The close button on the first step stores the guide as seen.
        again.finish();
        QCOMPARE(m_prefs->getBool("has_onboarded_overlay"), std::optional<bool>(true));
        again.next();  // a press while it fades away changes nothing
        again.fadedOut();
        QVERIFY(!again.shown());
        // Closing hides the guide without moving on, and the late press did not turn into a step.
        QCOMPARE(again.step(), 0);
    }
};

// Generates main(), which creates the application object and runs the private slots. The class is
// declared in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(TestDashboardScreen)
#include "tst_dashboard_screen.moc"
