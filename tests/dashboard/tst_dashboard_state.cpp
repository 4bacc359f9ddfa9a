// The dashboard's shared state over a real local database: the period of each preset on fixed days
// (one of them the day after a daylight-saving change), the previous period and the caption; the
// half-open bounds (a midnight row belongs to one day); the figure recipe (it waits for the pull, a
// refresh pulls again, an invalidated figure and a session change do not); the header's warehouse name;
// and the indexes the period filters use. The backend is an address nobody answers: a pull is then
// fourteen failed requests, counted on the way.

#include "data/backend/supabase.h"
#include "data/dashboard_repository.h"
#include "inventory/inventory_test_support.h"
#include "providers/dashboard_provider.h"

#include <QLoggingCategory>
#include <QTest>

#include <ctime>
#include <memory>

// Checks the dashboard's providers by overriding their inputs (database, client, clock, company,
// warehouse) in a vx::ProviderContainer and reading what comes out. A test changes state with
// setState, waits in the event loop until salesCountProvider settles, then compares the count and
// the number of requests sent. The count runs on rows the test itself wrote to LocalDb, so it
// stays exact although the pulls fail. The two metatypes declared here let DatePreset and
// std::optional<QString> serve as columns of the data-driven tests.
Q_DECLARE_METATYPE(velkaro::DatePreset)
Q_DECLARE_METATYPE(std::optional<QString>)

using namespace velkaro;
using inventory_test::LocalDb;
using inventory_test::run;

namespace {

Company company(const QString& id) {
    Company::Data d;
    d.id = id;
    d.title = QStringLiteral("Тест");
    return Company(d);
}

Warehouse warehouse(const QString& id, const QString& name) {
    Warehouse::Data d;
    d.id = id;
    d.name = name;
    return Warehouse(d);
}

// The test's session: which company is signed in, which warehouse is selected.
const vx::StateProvider<std::optional<Company>> testCompanyProvider{
    "testCompany", [](vx::Ref&) { return std::optional<Company>(company(QStringLiteral("co-1"))); }};
// Starts with no warehouse, so counts span all warehouses of the company until a test selects one.
const vx::StateProvider<std::optional<QString>> testWarehouseProvider{
    "testWarehouse", [](vx::Ref&) { return std::optional<QString>(); }};

// The scope comes by value because a coroutine keeps its parameters in its own frame: a reference
// could dangle once the count suspends. The database is only a pointer, so it has to outlive the
// task.
QCoro::Task<int> countSales(PowerSyncDb* db, DashboardScope scope) {
    QString sql = QStringLiteral("SELECT count(*) AS n FROM sales WHERE company_id = ? AND ") + scope.bounds.clause();
    // Placeholders are positional, so the values follow the order of the SQL text: company, then
    // the period bounds, then the optional warehouse, whose clause and value are appended
    // together.
    QVariantList params = QVariantList{scope.companyId} + scope.bounds.params();
    if (scope.warehouseId) {
        sql += QStringLiteral(" AND warehouse_id = ?");
        params.append(*scope.warehouseId);
    }
    const Row row = co_await db->get(sql, params);
    co_return row.value(QStringLiteral("n")).toInt();
}

// A figure as the dashboard builds them: the company's sales in the period (and warehouse).
const vx::FutureProvider<int> salesCountProvider{"salesCount", [](vx::Ref& ref) {
    // The database is read here and not through the repository, which the callback receives but
    // leaves unused. The inner lambda is no coroutine itself: it passes the captured pointer on as
    // an argument, so nothing suspended depends on the lambda still existing.
    PowerSyncDb* db = ref.watch(powerSyncDbProvider);
    // The -1 is the figure's empty value. A count is never negative, so a test can tell "no
    // figure" from a true count of zero.
    return dashboardFigure(ref, -1, [db](std::shared_ptr<DashboardRepository>, DashboardScope scope) {
        return countSales(db, std::move(scope));
    });
}};

// Periods are compared as text, so a failed comparison prints both ranges in readable form. Both
// ends are inclusive days: a single day reads "2026-12-13..2026-12-13".
QString day(const DatePeriod& p) {
    return p.start.toString(Qt::ISODate) + QStringLiteral("..") + p.end.toString(Qt::ISODate);
}

}  // namespace

// One pair of clients serves all tests, while each test builds its own database and container.
// That keeps rows and provider state from leaking between tests; only m_requests carries over.
class TestDashboardState : public QObject {
    Q_OBJECT

    std::unique_ptr<SupabaseClient> m_direct;
    // Declared after m_direct, so it is destroyed first: its transport sends through m_direct,
    // which must still be there.
    std::unique_ptr<SupabaseClient> m_counted;
    // Grows across test functions, as other tests cause pulls too. A test that checks it has to
    // set it to zero first.
    int m_requests = 0;

    // The container receives raw pointers to the database and the client, so the LocalDb must be
    // declared before the container and thus be destroyed after it. Company and warehouse are
    // overridden with providers that watch the test's own state, not with fixed values, so a later
    // setState reaches the figures.
    std::vector<vx::Override> overrides(LocalDb& local, QDateTime now) {
        return {powerSyncDbProvider.overrideWithValue(local.get()),
                supabaseClientProvider.overrideWithValue(m_counted.get()),
                dashboardClockProvider.overrideWithValue([now] { return now; }),
                currentCompanyProvider.overrideWith([](vx::Ref& ref) { return ref.watch(testCompanyProvider); }),
                selectedWarehouseIdProvider.overrideWith(
                    [](vx::Ref& ref) { return ref.watch(testWarehouseProvider); })};
    }

    // Asks for a value and for the end of loading, since an AsyncValue reports the two separately
    // and a value alone could be an earlier count. A figure that ends in an error without a value
    // never settles, so the wait around this runs into its timeout.
    static bool settled(vx::ProviderContainer& c) {
        const vx::AsyncValue<int> v = c.read(salesCountProvider);
        return v.hasValue() && !v.isLoading();
    }

private slots:
    // Qt Test runs this once before the data functions, so the local QDateTime values they build
    // already belong to the Berlin zone.
    void initTestCase() {
        // Periods follow the calendar of a zone with daylight saving.
        qputenv("TZ", "Europe/Berlin");
        // Makes the C library read TZ again; setting the variable alone need not change a zone it
        // has already loaded.
        tzset();
        // Fourteen warnings per failed pull say nothing here.
        QLoggingCategory::setFilterRules(QStringLiteral("velkaro.dashboard=false"));
        m_direct = std::make_unique<SupabaseClient>(QUrl(QStringLiteral("http://127.0.0.1:1")),
                                                    QStringLiteral("public-key"));
        m_counted = std::make_unique<SupabaseClient>(QUrl(QStringLiteral("http://127.0.0.1:1")),
                                                     QStringLiteral("public-key"));
        // Only m_counted has this transport; the real sending goes through m_direct, so a request
        // is counted once. The lambda is a coroutine, and its captured this lives in the lambda
        // object, not in the coroutine frame, so that object has to last until the request has
        // finished.
        m_counted->setTransport([this](HttpRequest request) -> QCoro::Task<HttpResponse> {
            // Counted before the await, so a request counts as soon as it is sent, whether or not
            // it fails.
            ++m_requests;
            HttpResponse response = co_await m_direct->send(std::move(request));
            co_return response;
        });
    }

    // The range and the previous period are inclusive days; the bounds are start and exclusive
    // end, so the end is one day after the last day of the range. The previous period has as many
    // days as the range and ends the day before it starts.
    void presets_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<DatePreset>("preset");
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("bounds");
        const QDateTime dec13(QDate(2026, 12, 13), QTime(14, 35));
        // Exactly midnight on the first of a month: the day must already count as 1 December, and
        // the month so far is that one day.
        const QDateTime dec1(QDate(2026, 12, 1), QTime(0, 0));
        // Summer time began at 02:00 on 29 March: that day had 23 hours.
        const QDateTime mar30(QDate(2026, 3, 30), QTime(0, 30));
        // Summer time ended at 03:00 on 25 October: that day had 25 hours.
        const QDateTime oct26(QDate(2026, 10, 26), QTime(0, 10));
        QTest::newRow("13 Dec today") << dec13 << DatePreset::today << "2026-12-13..2026-12-13"
                                      << "2026-12-12..2026-12-12" << "vs вчера" << "2026-12-13|2026-12-14";
        QTest::newRow("13 Dec yesterday") << dec13 << DatePreset::yesterday << "2026-12-12..2026-12-12"
                                          << "2026-12-11..2026-12-11" << "vs позавчера" << "2026-12-12|2026-12-13";
        // 13 December 2026 is a Sunday, so this row alone fits both a Monday-based week and the
        // last seven days. The 30 March row decides it: a Monday, yet its week starts on Tuesday
        // the 24th.
        QTest::newRow("13 Dec week") << dec13 << DatePreset::week << "2026-12-07..2026-12-13"
                                     << "2026-11-30..2026-12-06" << "vs прошл. неделя" << "2026-12-07|2026-12-14";
        // The previous period is not the whole of November: 1 to 13 December is 13 days, so it is
        // the 13 days before, 18 to 30 November.
        QTest::newRow("13 Dec month") << dec13 << DatePreset::month << "2026-12-01..2026-12-13"
                                      << "2026-11-18..2026-11-30" << "vs прошл. месяц" << "2026-12-01|2026-12-14";
        // With no range picked, custom falls back to today; only the caption differs from the
        // today preset.
        QTest::newRow("13 Dec custom, none picked") << dec13 << DatePreset::custom << "2026-12-13..2026-12-13"
                                                    << "2026-12-12..2026-12-12" << "vs пред. период"
                                                    << "2026-12-13|2026-12-14";
        QTest::newRow("1 Dec month") << dec1 << DatePreset::month << "2026-12-01..2026-12-01"
                                     << "2026-11-30..2026-11-30" << "vs прошл. месяц" << "2026-12-01|2026-12-02";
        QTest::newRow("1 Dec yesterday") << dec1 << DatePreset::yesterday << "2026-11-30..2026-11-30"
                                         << "2026-11-29..2026-11-29" << "vs позавчера" << "2026-11-30|2026-12-01";
        QTest::newRow("after a 23-hour day, yesterday") << mar30 << DatePreset::yesterday << "2026-03-29..2026-03-29"
                                                        << "2026-03-28..2026-03-28" << "vs позавчера"
                                                        << "2026-03-29|2026-03-30";
        QTest::newRow("after a 23-hour day, week") << mar30 << DatePreset::week << "2026-03-24..2026-03-30"
                                                   << "2026-03-17..2026-03-23" << "vs прошл. неделя"
                                                   << "2026-03-24|2026-03-31";
        QTest::newRow("after a 25-hour day, yesterday") << oct26 << DatePreset::yesterday << "2026-10-25..2026-10-25"
                                                        << "2026-10-24..2026-10-24" << "vs позавчера"
                                                        << "2026-10-25|2026-10-26";
    }
    void presets() {
        QFETCH(QDateTime, now);
        QFETCH(DatePreset, preset);
        QFETCH(QString, range);
        QFETCH(QString, previous);
        QFETCH(QString, caption);
        QFETCH(QString, bounds);
        LocalDb local;
        vx::ProviderContainer c(overrides(local, now));
        c.setState(datePresetProvider, preset);
        QCOMPARE(day(c.read(dateRangeProvider)), range);
        QCOMPARE(day(c.read(prevPeriodProvider)), previous);
        QCOMPARE(c.read(compareLabelProvider), caption);
        // The bounds are built from the range the provider gave, so this also checks the step from
        // inclusive days to the half-open pair used in queries.
        const PeriodBounds b = periodBounds(c.read(dateRangeProvider));
        QCOMPARE(b.start + u'|' + b.end, bounds);
    }

    void pickedCustomRange() {
        LocalDb local;
        vx::ProviderContainer c(overrides(local, QDateTime(QDate(2026, 12, 13), QTime(9, 0))));
        c.setState(datePresetProvider, DatePreset::custom);
        // Five days starting on 1 March, so the previous five run back over the end of a 28-day
        // February: 24 to 28 February.
        c.setState(customDateRangeProvider, DatePeriod{QDate(2026, 3, 1), QDate(2026, 3, 5)});
        QCOMPARE(day(c.read(dateRangeProvider)), "2026-03-01..2026-03-05");
        QCOMPARE(day(c.read(prevPeriodProvider)), "2026-02-24..2026-02-28");
        // The range stays when another preset is chosen and back.
        c.setState(datePresetProvider, DatePreset::week);
        c.setState(datePresetProvider, DatePreset::custom);
        QCOMPARE(day(c.read(dateRangeProvider)), "2026-03-01..2026-03-05");
    }

    // Each stored form of a time near midnight counts in exactly one of three days.
    void midnightRowsCountOnce() {
        LocalDb local;
        // The bounds are plain dates and compare as text. "2026-12-13" equals the start bound and
        // is included, and longer forms of that day sort after it, with a space or a T, yet before
        // "2026-12-14". So the first row belongs to the 12th, the next five to the 13th and the
        // last two to the 14th.
        const QStringList times{"2026-12-12T23:59:59.999999", "2026-12-13T00:00:00",   "2026-12-13T00:00:00.000",
                                "2026-12-13",                 "2026-12-13 23:59:59", "2026-12-13T23:59:59.999999",
                                "2026-12-14T00:00:00.000000", "2026-12-14"};
        for (qsizetype i = 0; i < times.size(); ++i)
            local.exec("INSERT INTO sales (id, company_id, status, created_at) VALUES (?, 'co-1', 'completed', ?)",
                       {QStringLiteral("s%1").arg(i), times[i]});
        vx::ProviderContainer c(overrides(local, QDateTime(QDate(2026, 12, 13), QTime(12, 0))));
        auto sub = c.listen(salesCountProvider, [](const vx::AsyncValue<int>&) {});
        // Relies on the figure leaving its settled state once the preset changes; otherwise the
        // earlier count would be returned. A timeout gives -2, which is neither a count nor the
        // empty value -1, so the comparison below fails visibly.
        const auto countFor = [&](DatePreset preset) {
            c.setState(datePresetProvider, preset);
            if (!QTest::qWaitFor([&] { return settled(c); }, 5000)) return -2;
            return c.read(salesCountProvider).value();
        };
        const int yesterday = countFor(DatePreset::yesterday);
        const int today = countFor(DatePreset::today);
        // Picked before the preset becomes custom: without a range, custom means today and would
        // count five rows.
        c.setState(customDateRangeProvider, DatePeriod{QDate(2026, 12, 14), QDate(2026, 12, 14)});
        const int tomorrow = countFor(DatePreset::custom);
        QCOMPARE(yesterday, 1);
        QCOMPARE(today, 5);
        QCOMPARE(tomorrow, 2);
    }

    void figuresWaitForThePull() {
        LocalDb local;
        // Two rows for co-1 in different warehouses and one for co-2, which shares w1. Leaving out
        // the company or the warehouse filter would therefore change a count further down. All
        // rows lie on the clock's day.
        local.exec("INSERT INTO sales (id, company_id, warehouse_id, status, created_at) VALUES "
                   "('a', 'co-1', 'w1', 'completed', '2026-12-13T10:00:00.000'), "
                   "('b', 'co-1', 'w2', 'completed', '2026-12-13T11:00:00.000'), "
                   "('c', 'co-2', 'w1', 'completed', '2026-12-13T12:00:00.000')");
        vx::ProviderContainer c(overrides(local, QDateTime(QDate(2026, 12, 13), QTime(12, 0))));
        m_requests = 0;
        // Keeps the states the listener is given, so a brief wrong value between two settled ones
        // is caught too. It is declared before the subscription and so outlives the callback that
        // writes to it.
        QList<vx::AsyncValue<int>> seen;
        auto sub = c.listen(salesCountProvider, [&](const vx::AsyncValue<int>& v) { seen << v; });
        const auto settle = [&] { return QTest::qWaitFor([&] { return settled(c); }, 5000); };
        // Whole pulls only, as the division drops a rest: 20 requests would still read as one
        // pull. That is why the remainder is checked separately below.
        const auto pulls = [&] { return m_requests / DashboardRepository::pulledTables().size(); };

        // The first figure pulls once, and shows nothing before the pull has ended.
        QVERIFY(c.read(salesCountProvider).isLoading());
        QVERIFY(settle());
        QCOMPARE(c.read(salesCountProvider).value(), 2);
        QCOMPARE(m_requests, 17);  // one request per pulled table

        // Two refreshes in a row pull twice; the figure shows the count again, never its empty value.
        c.setState(dashboardRefreshProvider, 1);
        // Set without returning to the event loop in between, so the second refresh arrives while
        // the first is still under way and must not be merged into it.
        c.setState(dashboardRefreshProvider, 2);
        QVERIFY(c.read(salesCountProvider).isLoading());
        QVERIFY(settle());
        // Retried rather than compared once, since the requests of both refreshes may still be
        // going out when the figure settles. Three is the first pull plus two refreshes: 51
        // requests.
        QTRY_COMPARE(pulls(), 3);
        QCOMPARE(m_requests % 17, 0);

        // A write elsewhere invalidates the figure: counted again, no pull.
        local.exec("INSERT INTO sales (id, company_id, warehouse_id, status, created_at) VALUES "
                   "('d', 'co-1', 'w1', 'completed', '2026-12-13T13:00:00.000')");
        // Row d makes three rows for co-1: a, b and d.
        c.invalidate(salesCountProvider);
        QVERIFY(settle());
        QCOMPARE(c.read(salesCountProvider).value(), 3);
        // The session around the same company changes (a warehouse chosen): counted again, no pull.
        c.setState(testWarehouseProvider, std::optional<QString>(QStringLiteral("w1")));
        QVERIFY(settle());
        QCOMPARE(c.read(salesCountProvider).value(), 2);
        // A new Company object with the same id: what decides about a pull is which company it is,
        // not that the object was replaced.
        c.setState(testCompanyProvider, std::optional<Company>(company(QStringLiteral("co-1"))));
        QVERIFY(settle());
        // Gives an unwanted pull time to send its requests. The figure could settle before they
        // are counted, and the comparison below would then pass too early.
        QTest::qWait(50);
        QCOMPARE(pulls(), 3);

        // Another company pulls again; without a company the figure is empty at once and nothing is pulled.
        c.setState(testCompanyProvider, std::optional<Company>(company(QStringLiteral("co-2"))));
        QVERIFY(settle());
        QCOMPARE(c.read(salesCountProvider).value(), 1);
        QCOMPARE(pulls(), 4);
        // Signed in, the figure never showed its empty value while a pull ran.
        for (const vx::AsyncValue<int>& v : seen) QVERIFY(!v.hasValue() || v.value() != -1);
        // Comes after the check of the recorded states, because from here on -1 is the right
        // value.
        c.setState(testCompanyProvider, std::optional<Company>());
        QVERIFY(settle());
        QCOMPARE(c.read(salesCountProvider).value(), -1);
        // The fallback is true, so this passes only if the provider really holds false; a state
        // without a value would fail.
        QCOMPARE(c.read(dashboardSyncProvider).valueOr(true), false);
        // Still the four pulls from before: signing out has sent nothing.
        QCOMPARE(m_requests, 4 * 17);
    }

    // The rows fix an order of precedence. The session's own list comes first, even while the
    // session loads: the selected id, or the first entry if that id is missing. With an empty
    // list, a loading session gives the loading state, and only after that does the dashboard's
    // current warehouse count.
    void warehouseName_data() {
        QTest::addColumn<std::optional<QString>>("selected");
        QTest::addColumn<QStringList>("available");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<QStringList>("listed");  // warehousesProvider; "<loading>" while it loads
        QTest::addColumn<std::optional<QString>>("dashboardChoice");
        QTest::addColumn<QString>("expected");  // "<loading>" for the loading state
        const std::optional<QString> none;
        QTest::newRow("selected in the session")
            << std::optional<QString>("w2") << QStringList{"w1", "w2"} << true << QStringList{"w3"} << none << "Склад w2";
        QTest::newRow("selected id not in the list: the first")
            << std::optional<QString>("w9") << QStringList{"w1", "w2"} << false << QStringList{} << none << "Склад w1";
        QTest::newRow("first available") << none << QStringList{"w1", "w2"} << false << QStringList{} << none
                                         << "Склад w1";
        // w3 is listed, but must not show: the session may still bring its own warehouses, and the
        // header would then change its name.
        QTest::newRow("session loading") << none << QStringList{} << true << QStringList{"w3"} << none << "<loading>";
        QTest::newRow("first listed") << none << QStringList{} << false << QStringList{"w3", "w4"} << none
                                      << "Склад w3";
        QTest::newRow("listed, chosen on the dashboard")
            << none << QStringList{} << false << QStringList{"w3", "w4"} << std::optional<QString>("w4") << "Склад w4";
        QTest::newRow("chosen id unknown: the first")
            << none << QStringList{} << false << QStringList{"w3", "w4"} << std::optional<QString>("w9") << "Склад w3";
        // An empty list that has finished loading gives an empty name, not the loading state.
        QTest::newRow("nothing listed") << none << QStringList{} << false << QStringList{} << none << "";
        QTest::newRow("list loading") << none << QStringList{} << false << QStringList{"<loading>"} << none
                                      << "<loading>";
    }
    void warehouseName() {
        QFETCH(std::optional<QString>, selected);
        QFETCH(QStringList, available);
        QFETCH(QStringList, listed);
        QFETCH(bool, loading);
        QFETCH(std::optional<QString>, dashboardChoice);
        QFETCH(QString, expected);
        AuthState session;
        session.selectedWarehouseId = selected;
        for (const QString& id : available) session.availableWarehouses << warehouse(id, "Склад " + id);
        session.isLoading = loading;
        // Stays loading only for the "<loading>" marker. An empty list is a finished result and
        // goes through currentWarehouseOf like the others.
        vx::AsyncValue<std::optional<Warehouse>> current = vx::AsyncValue<std::optional<Warehouse>>::loading();
        if (listed != QStringList{"<loading>"}) {
            QList<Warehouse> list;
            for (const QString& id : listed) list << warehouse(id, "Склад " + id);
            current = vx::AsyncValue<std::optional<Warehouse>>::data(
                currentWarehouseOf(list, dashboardChoice));
        }
        const vx::AsyncValue<QString> name = dashboardWarehouseName(session, current);
        // The value is read only when there is no loading state, so both outcomes can be compared
        // as one string.
        const QString shown = name.isLoading() ? QStringLiteral("<loading>") : name.value();
        QCOMPARE(shown, expected);
    }

    void dateTexts() {
        QCOMPARE(formatDate(QDateTime(QDate(2026, 3, 5), QTime(9, 7))), "05.03.2026");
        QCOMPARE(formatDateTime(QDateTime(QDate(2026, 3, 5), QTime(9, 7))), "05.03.2026 09:07");
        // Seconds are cut, not rounded: rounding 23:59:59 up would show the first minute of the
        // next year.
        QCOMPARE(formatDateTime(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59))), "31.12.2026 23:59");
    }

    void periodFiltersUseTheirIndexes_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("index");
        const QString period = QStringLiteral(" AND created_at >= ? AND created_at < ?");
        // Has its own row because its index name ends in "period"; the tables in the loop share
        // the "company_created" pattern.
        QTest::newRow("sales") << QStringLiteral("FROM sales WHERE company_id = ?") + period
                               << "idx_sales_company_period";
        for (const char* table : {"arrivals", "transfers", "audits", "write_offs", "employee_expenses"})
            QTest::newRow(table) << QStringLiteral("FROM %1 WHERE company_id = ?").arg(QLatin1String(table)) + period
                                 << QStringLiteral("idx_%1_company_created").arg(QLatin1String(table));
        QTest::newRow("expenses of an employee")
            << QStringLiteral("FROM employee_expenses WHERE employee_id = ?") + period
            << "idx_employee_expenses_employee_created";
        QTest::newRow("products of a warehouse")
            << "FROM products WHERE company_id = ? AND warehouse_id = ?" << "idx_products_company_warehouse";
    }
    void periodFiltersUseTheirIndexes() {
        QFETCH(QString, filter);
        QFETCH(QString, index);
        LocalDb local;
        const QVariantList params{"co-1", "2026-12-01", "2026-12-14"};
        // The parameter list is cut to the number of placeholders: three for the period filters,
        // two for products, where the first date stands in as warehouse id. The values don't
        // matter, as EXPLAIN QUERY PLAN describes the query without running it.
        const Rows plan = local.rows(QStringLiteral("EXPLAIN QUERY PLAN SELECT * ") + filter,
                                     params.mid(0, filter.count(u'?')));
        QStringList details;
        for (const Row& step : plan) details << step.value(QStringLiteral("detail")).toString();
        // SELECT * matters for this text: if an index held all the columns asked for, SQLite would
        // write "USING COVERING INDEX" and the search would miss it. A full table scan names no
        // index and fails, with the plan as the message.
        QVERIFY2(details.join(u'\n').contains(QStringLiteral("USING INDEX ") + index),
                 qPrintable(details.join(u'\n')));
    }
};

// The test class is declared in a .cpp file, so the moc output has to be included after it;
// without that the Q_OBJECT members would have no definitions at link time.
QTEST_MAIN(TestDashboardState)
#include "tst_dashboard_state.moc"
