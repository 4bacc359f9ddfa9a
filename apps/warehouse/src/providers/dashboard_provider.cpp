/*
 * Derives everything the dashboard's figures are computed from and decides when each part is
 * computed again. The clock gives today, today and the chosen preset give the period, and the
 * period gives the previous period. Separately, the company and the refresh counter drive the pull
 * from the backend. watchFigure brings both sides together: it stops at the first input that is
 * not ready, so a figure depends only on what it has looked at so far. Where a provider uses read
 * instead of watch, a change of that input deliberately does not rebuild it.
 */
#include "providers/dashboard_provider.h"
#include "providers/dashboard_repository_provider.h"

#include "providers/warehouses_provider.h"

#include <QPromise>
#include <QTime>
#include <QTimer>

namespace velkaro {

namespace {

// The parameters are taken by value so that the repository and the id live in the coroutine while
// the pull is suspended. An exception from the pull passes through, so true means it returned
// normally.
QCoro::Task<bool> pullThenTrue(std::shared_ptr<DashboardRepository> repository, QString companyId,
                               DashboardRepository::PullRequest request) {
    co_await repository->syncFromSupabase(std::move(companyId), request);
    co_return true;
}

// Milliseconds until just after the next local midnight (a minute when that midnight cannot be found).
qint64 untilAfterMidnight(const QDateTime& now) {
    const QDateTime midnight(now.date().addDays(1), QTime(0, 0));
    const qint64 ms = midnight.isValid() ? now.msecsTo(midnight) : -1;
    // At 23:59:30 midnight is 30000 ms away and the result is 31000; the extra second puts the
    // wake-up past the change of date.
    return ms > 0 ? ms + 1000 : 60 * 1000;
}

// Converts the value inside an AsyncValue and keeps its kind. f runs only where a value exists,
// including the earlier value that an error or a reload still carries, so what is on screen
// survives both.
template <class T, class U, class F>
vx::AsyncValue<U> mapAsync(const vx::AsyncValue<T>& value, F f) {
    switch (value.kind()) {
        case vx::AsyncValue<T>::Kind::Data:
            return vx::AsyncValue<U>::data(f(value.value()));
        case vx::AsyncValue<T>::Kind::Error:
            return vx::AsyncValue<U>::error(value.errorMessage(), value.hasValue()
                                                                      ? std::optional<U>(f(value.value()))
                                                                      : std::nullopt);
        case vx::AsyncValue<T>::Kind::Loading:
            break;
    }
    // Loading with no earlier value stays plain loading; with one it becomes a reload that carries
    // the converted value.
    if (!value.hasValue()) return vx::AsyncValue<U>::loading();
    return vx::AsyncValue<U>::loading().asReloadOf(vx::AsyncValue<U>::data(f(value.value())));
}

}  // namespace

// The value is a function, not a time: a provider keeps its value, so a stored time would go
// stale, while each call of the function asks the system clock.
const vx::Provider<std::function<QDateTime()>> dashboardClockProvider{
    "dashboardClock", [](vx::Ref&) -> std::function<QDateTime()> { return [] { return QDateTime::currentDateTime(); }; }};

const vx::Provider<QDate> dashboardTodayProvider{"dashboardToday", [](vx::Ref& ref) {
    const QDateTime now = ref.watch(dashboardClockProvider)();
    // The period presets follow the calendar: after midnight "today" is the new day.
    auto* timer = new QTimer;
    timer->setSingleShot(true);
    // The timeout comes after this build has returned, so the callback keeps the container and not
    // ref.
    vx::ProviderContainer* container = &ref.container();
    QObject::connect(timer, &QTimer::timeout, timer, [container] { container->invalidate(dashboardTodayProvider); });
    timer->start(std::chrono::milliseconds(untilAfterMidnight(now)));
    // The timeout itself triggers the rebuild that disposes this timer, so deletion is left to the
    // event loop instead of destroying the sender during its own signal.
    ref.onDispose([timer] { timer->deleteLater(); });
    return now.date();
}};

const vx::StateProvider<DatePreset> datePresetProvider{"datePreset", [](vx::Ref&) { return DatePreset::today; }};

const vx::StateProvider<DatePeriod> customDateRangeProvider{"customDateRange", [](vx::Ref& ref) {
    // Read, not watched: a rebuild at midnight would replace the range the user picked with the
    // new day.
    const QDate today = ref.read(dashboardTodayProvider);
    return DatePeriod{today, today};
}};

const vx::Provider<DatePeriod> dateRangeProvider{"dateRange", [](vx::Ref& ref) {
    return presetPeriod(ref.watch(datePresetProvider), ref.watch(dashboardTodayProvider),
                        ref.watch(customDateRangeProvider));
}};

const vx::Provider<DatePeriod> prevPeriodProvider{
    "prevPeriod", [](vx::Ref& ref) { return previousPeriod(ref.watch(dateRangeProvider)); }};

const vx::Provider<QString> compareLabelProvider{
    "compareLabel", [](vx::Ref& ref) { return compareLabel(ref.watch(datePresetProvider)); }};

const vx::StateProvider<int> dashboardRefreshProvider{"dashboardRefresh", [](vx::Ref&) { return 0; }};

const vx::FutureProvider<bool> dashboardSyncProvider{
    "dashboardSync", [](vx::Ref& ref) -> QCoro::Task<bool> {
        // Only another company pulls again, not every change of the session around it (a warehouse
        // chosen, the list of warehouses read again).
        const std::optional<Company> company = ref.read(currentCompanyProvider);
        const QString companyId = company ? company->id() : QString();
        vx::ProviderContainer* container = &ref.container();
        // Registered before the early return below, so that signing in after a build without a
        // company still starts a pull. Ids are compared, with "" for no company, so a changed
        // record of the same company does nothing.
        ref.listen(currentCompanyProvider, [container, companyId](const std::optional<Company>& next) {
            if ((next ? next->id() : QString()) != companyId) container->invalidate(dashboardSyncProvider);
        });
        if (companyId.isEmpty()) return dashboard_detail::valueNow(false);
        // The first pull may join one already running; a refresh must read after it was asked for.
        const int refresh = ref.watch(dashboardRefreshProvider);
        const auto repository = ref.read(dashboardRepositoryProvider);
        // Counter 0 joins, 1 or more asks for a fresh pull. While the counter stays above 0, a
        // pull caused by a change of company is fresh too.
        return pullThenTrue(repository, companyId,
                            refresh > 0 ? DashboardRepository::PullRequest::Fresh
                                        : DashboardRepository::PullRequest::Join);
    }};

const vx::StreamProvider<std::monostate> dashboardRealtimeProvider{
    "dashboardRealtime", [](vx::Ref&, vx::StreamSink<std::monostate>) {}};

const vx::StateProvider<std::optional<QString>> selectedWarehouseProvider{
    "selectedWarehouse", [](vx::Ref&) { return std::optional<QString>(); }};

const vx::Provider<vx::AsyncValue<std::optional<Warehouse>>> currentWarehouseProvider{
    "currentWarehouse", [](vx::Ref& ref) {
        const std::optional<QString> wanted = ref.watch(selectedWarehouseProvider);
        // wanted can be captured by reference because mapAsync calls the function before it
        // returns.
        return mapAsync<QList<Warehouse>, std::optional<Warehouse>>(
            ref.watch(warehousesProvider), [&wanted](const QList<Warehouse>& list) { return currentWarehouseOf(list, wanted); });
    }};

std::optional<Warehouse> currentWarehouseOf(const QList<Warehouse>& warehouses, const std::optional<QString>& id) {
    if (warehouses.isEmpty()) return std::nullopt;
    if (id)
        for (const Warehouse& w : warehouses)
            if (w.id() == *id) return w;
    // Also reached when the wanted id is not in the list: with A and B listed, asking for C gives
    // A.
    return warehouses.first();
}

vx::AsyncValue<QString> dashboardWarehouseName(const AuthState& session,
                                               const vx::AsyncValue<std::optional<Warehouse>>& current) {
    if (const std::optional<Warehouse> selected = session.selectedWarehouse())
        return vx::AsyncValue<QString>::data(selected->name());
    if (!session.availableWarehouses.isEmpty())
        return vx::AsyncValue<QString>::data(session.availableWarehouses.first().name());
    if (session.isLoading) return vx::AsyncValue<QString>::loading();
    return mapAsync<std::optional<Warehouse>, QString>(
        current, [](const std::optional<Warehouse>& w) { return w ? w->name() : QString(); });
}

const vx::Provider<vx::AsyncValue<QString>> warehouseNameProvider{"warehouseName", [](vx::Ref& ref) {
    const AuthState session = ref.watch(authProvider);
    // These are the cases dashboardWarehouseName settles from the session alone, so the loading
    // value passed here is not looked at. Returning early keeps the warehouse list from being
    // watched when it is not needed; the condition must stay in step with the branches of that
    // function.
    if (session.selectedWarehouse() || !session.availableWarehouses.isEmpty() || session.isLoading)
        return dashboardWarehouseName(session, vx::AsyncValue<std::optional<Warehouse>>::loading());
    return dashboardWarehouseName(session, ref.watch(currentWarehouseProvider));
}};

const vx::StateProvider<std::optional<QString>> employeeFilterProvider{
    "employeeFilter", [](vx::Ref&) { return std::optional<QString>(); }};

namespace dashboard_detail {

Step watchFigure(vx::Ref& ref) {
    Step step;
    const std::optional<Company> company = ref.watch(currentCompanyProvider);
    if (!company) return step;
    // Only loading holds a figure back. Once the pull has ended, the figure goes on to the local
    // database.
    if (ref.watch(dashboardSyncProvider).isLoading()) {
        // Nothing to compute before the pull ends; its end rebuilds this figure, which drops this build.
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        // Finishing the promise on dispose resumes the coroutine waiting in valueWhenDropped, so
        // it can end. QPromise can only be moved; the shared pointer lets the callback be copied.
        ref.onDispose([promise] { promise->finish(); });
        step.kind = Step::Kind::Pulling;
        step.dropped = promise->future();
        return step;
    }
    step.scope.companyId = company->id();
    const std::optional<QString> warehouse = ref.watch(selectedWarehouseIdProvider);
    // An empty id counts as no warehouse, which widens the figure to the whole company.
    if (warehouse && !warehouse->isEmpty()) step.scope.warehouseId = warehouse;
    step.scope.period = ref.watch(dateRangeProvider);
    step.scope.bounds = periodBounds(step.scope.period);
    step.repository = ref.read(dashboardRepositoryProvider);
    step.kind = Step::Kind::Ready;
    return step;
}

}  // namespace dashboard_detail

}  // namespace velkaro
