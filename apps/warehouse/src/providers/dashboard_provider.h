#pragma once

// What every dashboard figure and the operations journal share: the chosen period with its range, the
// previous range and the comparison caption; the refresh counter and the pull every figure waits for;
// the warehouse named in the dashboard's header; the journal's employee filter.
//
// A figure is a provider built with dashboardFigure (below): no company gives its empty value at once;
// otherwise it waits for the pull, then queries the local database for the company, the selected
// warehouse and the period. The pull runs when the first figure needs it, again when the company
// changes and at every raise of the refresh counter; invalidating a figure recomputes it locally
// without a new pull.

#include "data/dashboard_records.h"
#include "data/dashboard_repository.h"
#include "models/warehouse.h"
#include "providers/auth_provider.h"
#include "state/provider.h"

#include <qcorofuture.h>
#include <qcorotask.h>
#include <QDate>
#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace velkaro {

// Where "now" comes from for the periods; tests fix it.
extern const vx::Provider<std::function<QDateTime()>> dashboardClockProvider;
// Today's local date; read again just after each local midnight, so "today" never stays behind.
extern const vx::Provider<QDate> dashboardTodayProvider;

extern const vx::StateProvider<DatePreset> datePresetProvider;
// The range a custom choice shows; today..today until one is picked.
extern const vx::StateProvider<DatePeriod> customDateRangeProvider;
extern const vx::Provider<DatePeriod> dateRangeProvider;
extern const vx::Provider<DatePeriod> prevPeriodProvider;
extern const vx::Provider<QString> compareLabelProvider;

// Raised by the dashboard's refresh button: every raise pulls again.
extern const vx::StateProvider<int> dashboardRefreshProvider;
// The pull for the signed-in company (false and no pull without one); true once it has ended.
extern const vx::FutureProvider<bool> dashboardSyncProvider;
// A stream that delivers nothing; the key figures watch it.
extern const vx::StreamProvider<std::monostate> dashboardRealtimeProvider;

// A warehouse chosen for the dashboard; nothing sets it yet.
extern const vx::StateProvider<std::optional<QString>> selectedWarehouseProvider;
// The warehouse of selectedWarehouseProvider among the session's, else the first; none for an empty list.
extern const vx::Provider<vx::AsyncValue<std::optional<Warehouse>>> currentWarehouseProvider;
// The name in the dashboard's header.
extern const vx::Provider<vx::AsyncValue<QString>> warehouseNameProvider;
// The journal's employee filter; none shows every employee.
extern const vx::StateProvider<std::optional<QString>> employeeFilterProvider;

// The warehouse of that id in the list, else the first; none for an empty list.
std::optional<Warehouse> currentWarehouseOf(const QList<Warehouse>& warehouses, const std::optional<QString>& id);
// The header name by precedence: the session's selected warehouse, the first of the session's list,
// loading while the session loads, else the current warehouse's name ("" without one).
vx::AsyncValue<QString> dashboardWarehouseName(const AuthState& session,
                                               const vx::AsyncValue<std::optional<Warehouse>>& current);

// What a figure is computed for.
struct DashboardScope {
    QString companyId;
    std::optional<QString> warehouseId;  // none: every warehouse of the company
    DatePeriod period;
    PeriodBounds bounds;                 // the period's half-open bounds for created_at
};

namespace dashboard_detail {

struct Step {
    enum class Kind { NoCompany, Pulling, Ready };
    Kind kind = Kind::NoCompany;
    DashboardScope scope;
    std::shared_ptr<DashboardRepository> repository;
    QFuture<void> dropped;  // Pulling: finishes when this build is dropped
};

// Watches what a figure depends on, in order: company, pull, warehouse, period.
Step watchFigure(vx::Ref& ref);

template <class T>
QCoro::Task<T> valueNow(T value) {
    co_return value;
}

// A build made while the pull runs waits until the pull's end rebuilds the figure; its value is dropped.
template <class T>
QCoro::Task<T> valueWhenDropped(QFuture<void> dropped, T value) {
    co_await dropped;
    co_return value;
}

}  // namespace dashboard_detail

// The body of a dashboard figure's future provider:
//
//   const vx::FutureProvider<double> revenueProvider{"revenue", [](vx::Ref& ref) {
//       return dashboardFigure(ref, 0.0, [](std::shared_ptr<DashboardRepository> repo, DashboardScope s) {
//           return repo->revenue(s.companyId, s.bounds, s.warehouseId);
//       });
//   }};
//
// `query` takes its arguments by value and returns the task; it is called only once the pull is over.
template <class T, class Query>
QCoro::Task<T> dashboardFigure(vx::Ref& ref, T empty, Query query) {
    dashboard_detail::Step step = dashboard_detail::watchFigure(ref);
    switch (step.kind) {
        case dashboard_detail::Step::Kind::NoCompany:
            return dashboard_detail::valueNow(std::move(empty));
        case dashboard_detail::Step::Kind::Pulling:
            return dashboard_detail::valueWhenDropped(std::move(step.dropped), std::move(empty));
        case dashboard_detail::Step::Kind::Ready:
            break;
    }
    return query(std::move(step.repository), std::move(step.scope));
}

}  // namespace velkaro
