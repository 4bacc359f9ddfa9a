/*
 * Supplies the staff screens with a company's employees and roles, and with one employee's
 * activity and expenses. EmployeeListNotifier holds the list: it loads on construction, reloads
 * silently on each reported table change, and reloads after each successful write before the
 * caller gets its answer. Its coroutines can outlive it, so each takes a copy of a shared alive
 * flag and checks it after a suspension before touching the object. The remaining providers are
 * built from the company, a role id or an employee key, and release their subscriptions on
 * dispose.
 */
#include "providers/employee_provider.h"

#include "app/error_hooks.h"
#include "common/error_text.h"
#include "data/login_conflict.h"
#include "data/realtime/supabase_realtime_service.h"
#include "providers/auth_provider.h"
#include "providers/employee_repository_provider.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace velkaro {

// Without a company the list settles as empty and nothing is subscribed. A change source that
// throws is only logged, so the list still loads but does not follow changes.
EmployeeListNotifier::EmployeeListNotifier(std::shared_ptr<EmployeeRepository> repository,
                                           std::optional<QString> companyId, TableChangeSource changes)
    : vx::Notifier<EmployeeListState>(EmployeeListState::loading()),
      m_repository(std::move(repository)),
      m_companyId(std::move(companyId)) {
    loadInBackground(false);
    if (m_companyId && changes) {
        try {
            m_subscription = changes(
                *m_companyId, QStringLiteral("employees"), std::nullopt, [this] { loadInBackground(true); },
                [](const QString& error) {
                    qCWarning(lcStaff).noquote() << "EmployeeListNotifier realtime error: " + error;
                });
        } catch (const std::exception& e) {
            qCWarning(lcStaff).noquote() << "EmployeeListNotifier realtime error: " << e.what();
        }
    }
}

// The flag is cleared first: a load or write still suspended holds its own copy of the pointer and
// learns from it that this object is gone.
EmployeeListNotifier::~EmployeeListNotifier() {
    *m_alive = false;
    m_subscription.close();
}

void EmployeeListNotifier::loadInBackground(bool silent) {
    m_tasks.run(load(silent));
}

// Loads the list into the state and turns a failure into an error state instead of throwing, so
// callers that await it after a write need no handling of their own.
QCoro::Task<> EmployeeListNotifier::load(bool silent) {
    if (!m_companyId) {
        setState(EmployeeListState::data({}));
        co_return;
    }
    // Loading is shown only when there is no list yet; a reload otherwise leaves the current rows
    // visible until the answer arrives.
    if (!silent && !state().hasValue()) setState(EmployeeListState::loading());
    // Copied into the coroutine because m_alive itself cannot be read once the notifier is
    // destroyed.
    const std::shared_ptr<bool> alive = m_alive;
    try {
        // This copy keeps the repository alive while the request runs, even if the notifier
        // releases its own.
        const auto repository = m_repository;
        QList<Employee> list = co_await repository->getEmployees(*m_companyId);
        if (!*alive) co_return;  // the notifier was disposed meanwhile: the answer is dropped
        setState(EmployeeListState::data(std::move(list)));
    } catch (const std::exception& e) {
        // The previous list travels with the error, so a failed reload does not empty the screen.
        if (*alive) setState(EmployeeListState::error(errorText(e), state().valueOrNull()));
    }
}

// Returns the created employee, or none without a company or after a failure. On failure
// m_loginTaken tells a login conflict from other errors.
QCoro::Task<std::optional<Employee>> EmployeeListNotifier::createEmployee(NewEmployee values) {
    if (!m_companyId) co_return std::nullopt;
    const std::shared_ptr<bool> alive = m_alive;
    // Cleared before the attempt, so a conflict left by an earlier write is not taken for this
    // one's.
    m_loginTaken = false;
    try {
        const auto repository = m_repository;  // outlives the notifier while the write runs
        Employee created = co_await repository->createEmployee(*m_companyId, std::move(values));
        // Awaited so that the list has been read again when the caller resumes. load reports its
        // own failure in the state, so a failed reload does not make a successful creation look
        // failed.
        if (*alive) co_await load(true);
        co_return created;
    } catch (const std::exception& e) {
        qCWarning(lcStaff).noquote() << "createEmployee error: " << e.what();
        if (*alive) m_loginTaken = isLoginConflict(e);
    }
    co_return std::nullopt;
}

// Works like createEmployee, but needs no company: the repository gets only the changes. True
// means the write succeeded, whatever became of the reload.
QCoro::Task<bool> EmployeeListNotifier::updateEmployee(EmployeeChanges changes) {
    const std::shared_ptr<bool> alive = m_alive;
    m_loginTaken = false;
    try {
        const auto repository = m_repository;
        co_await repository->updateEmployee(std::move(changes));
        if (*alive) co_await load(true);
        co_return true;
    } catch (const std::exception& e) {
        qCWarning(lcStaff).noquote() << "updateEmployee error: " << e.what();
        if (*alive) m_loginTaken = isLoginConflict(e);
    }
    co_return false;
}

// Leaves m_loginTaken as it was, since a deletion reports no login conflict.
QCoro::Task<bool> EmployeeListNotifier::deleteEmployee(QString id) {
    const std::shared_ptr<bool> alive = m_alive;
    try {
        const auto repository = m_repository;
        co_await repository->deleteEmployee(std::move(id));
        if (*alive) co_await load(true);
        co_return true;
    } catch (const std::exception& e) {
        qCWarning(lcStaff).noquote() << "deleteEmployee error: " << e.what();
    }
    co_return false;
}

// Unlike the writes, this lets a repository exception reach the caller, so a failed check is not
// mistaken for a free PIN. Without a company the answer is false and nothing is asked.
QCoro::Task<bool> EmployeeListNotifier::isPinCodeTaken(QString pinCode, std::optional<QString> excludeId) {
    if (!m_companyId) co_return false;
    const auto repository = m_repository;
    co_return co_await repository->isPinCodeTaken(*m_companyId, std::move(pinCode), std::move(excludeId));
}

namespace {

// The change source, or none when it cannot be made (no backend client): the list then only loads.
TableChangeSource staffChangeSource(vx::Ref& ref) {
    try {
        return ref.read(tableChangeSourceProvider);
    } catch (const std::exception& e) {
        qCDebug(lcStaff).noquote() << "EmployeeListNotifier subscription setup error: " << e.what();
        return {};
    }
}

}  // namespace

const vx::NotifierProvider<EmployeeListNotifier> employeeListProvider{
    "employeeList", [](vx::Ref& ref) {
        // Watched, so a change of company builds a new notifier with its own list and
        // subscription, and rows of two companies do not mix.
        const std::optional<Company> company = ref.watch(currentCompanyProvider);
        std::optional<QString> companyId;
        if (company) companyId = company->id();
        return std::make_unique<EmployeeListNotifier>(
            ref.read(employeeRepositoryProvider), companyId,
            companyId ? staffChangeSource(ref) : TableChangeSource{});
    }};

// Capitals sort before small letters: "Zoe" comes before "adam" because Z is 90 and a is 97. Roles
// with equal names keep the order they came in.
QList<Role> sortRolesByName(QList<Role> roles) {
    // QString's operator< compares UTF-16 code units, which is the plain character-code order.
    std::stable_sort(roles.begin(), roles.end(),
                     [](const Role& a, const Role& b) { return a.name() < b.name(); });
    return roles;
}

const vx::StreamProvider<QList<Role>> rolesListProvider{
    "rolesList",
    [](vx::Ref& ref, vx::StreamSink<QList<Role>> sink) {
        const std::optional<Company> company = ref.watch(currentCompanyProvider);
        if (!company) {
            // An empty list is sent so that watchers get a value instead of waiting for a stream
            // that is not opened.
            sink.add({});
            return;
        }
        // Straight on the table service: every snapshot of the company's roles, read failures as errors
        // that keep the previous list.
        SupabaseRealtimeService* service = ref.watch(realtimeServiceProvider);
        const TableStream stream = service->subscribeToTable(company->id(), QStringLiteral("roles"));
        auto subscription = std::make_shared<vx::Subscription>(stream.listen(
            [sink](const QJsonArray& rows) {
                // A snapshot is taken whole or not at all: if reading one row throws, none of its
                // roles are added and the error is sent instead.
                try {
                    QList<Role> roles;
                    for (const QJsonValue row : rows) roles << Role::fromJson(row.toObject());
                    sink.add(sortRolesByName(std::move(roles)));
                } catch (const std::exception& e) {
                    sink.addError(errorText(e));
                }
            },
            [sink](const QString& error) { sink.addError(error); }));
        ref.onDispose([subscription] { subscription->close(); });
    },
    true};

const vx::Provider<QList<Warehouse>> employeeWarehouseChoicesProvider{
    "employeeWarehouseChoices", [](vx::Ref& ref) { return ref.watch(authProvider).availableWarehouses; }};

namespace {

// The role id is taken by value because the coroutine may outlast the key it was called with.
QCoro::Task<bool> askRolePinSet(SupabaseClient* client, QString roleId) {
    QJsonObject args;
    args.insert(QStringLiteral("p_role_id"), roleId);
    const QJsonValue answer = co_await client->rpc(QStringLiteral("role_has_pin"), args).execute();
    // Anything but a boolean becomes an error, so that a missing answer is not read as "no PIN".
    if (!answer.isBool()) throw std::runtime_error("role PIN check gave no answer");
    co_return answer.toBool();
}

}  // namespace

const vx::Family<vx::FutureProvider<bool>, QString> rolePinSetProvider{
    "rolePinSet",
    [](vx::Ref& ref, const QString& roleId) {
        return askRolePinSet(ref.watch(supabaseClientProvider), roleId);
    },
    true};

// These names must match the ones parseActivityKey compares with; a name it does not know gives no
// start time.
QStringList activityPeriods() {
    return {QStringLiteral("today"), QStringLiteral("7days"), QStringLiteral("30days"), QStringLiteral("month")};
}

// Splits "employee:period" into the id and the time to count from. "e7" alone means the last 30
// days, and "e7:year" leaves the start unset. Only the first two parts are used, so the id must
// not contain a colon.
ActivityKey parseActivityKey(const QString& key, const QDateTime& now) {
    const QStringList parts = key.split(QLatin1Char(':'));
    const QString period = parts.size() >= 2 ? parts.at(1) : QStringLiteral("30days");
    ActivityKey out{parts.first(), std::nullopt};
    const QDate today = now.date();
    // "today" and "month" start at a local midnight, while the day counts go back from the exact
    // time. On the 20th at 15:40, "month" starts on the 1st at 00:00 and "7days" on the 13th at
    // 15:40.
    if (period == QLatin1String("today"))
        out.start = QDateTime(today, QTime(0, 0));
    else if (period == QLatin1String("7days"))
        out.start = now.addDays(-7);
    else if (period == QLatin1String("30days"))
        out.start = now.addDays(-30);
    else if (period == QLatin1String("month"))
        out.start = QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0));
    return out;
}

namespace {

QCoro::Task<QVariantMap> activity(std::shared_ptr<EmployeeRepository> repository, ActivityKey key) {
    co_return co_await repository->getEmployeeActivity(key.employeeId, key.start);
}

QCoro::Task<QList<QVariantMap>> expenses(std::shared_ptr<EmployeeRepository> repository, QString employeeId,
                                         std::shared_ptr<QString> seenState) {
    ExpenseListing listing = co_await repository->listEmployeeExpenses(employeeId);
    *seenState = listing.localState;
    // The explicit move is needed because a member of a local object is not moved by co_return on
    // its own.
    co_return std::move(listing.rows);
}

// After a local write to the expense table: the book is read again only when the employee's rows
// differ from what the last read left, so the read's own copy does not start another read.
QCoro::Task<> recheckExpenses(std::shared_ptr<EmployeeRepository> repository, QString employeeId,
                              std::shared_ptr<QString> seenState, std::shared_ptr<bool> alive,
                              vx::ProviderContainer* container, const vx::ProviderBase* self) {
    const QString state = co_await repository->expensesLocalState(employeeId);
    // If the last read left state S1 and the table still gives S1, nothing happens; S2 invalidates
    // the provider. The flag is tested first because the provider may have been disposed during
    // the wait.
    if (*alive && state != *seenState) container->invalidate(*self);
}

}  // namespace

const vx::Family<vx::FutureProvider<QVariantMap>, QString> employeeActivityProvider{
    "employeeActivity",
    [](vx::Ref& ref, const QString& key) {
        const auto repository = ref.read(employeeRepositoryProvider);
        // The start is worked out once per build from the repository's clock, so the window does
        // not slide until the provider is built again.
        return activity(repository, parseActivityKey(key, repository->now()));
    },
    true};

const vx::Family<vx::FutureProvider<QList<QVariantMap>>, QString> employeeExpensesProvider{
    "employeeExpenses",
    [](vx::Ref& ref, const QString& employeeId) {
        const auto repository = ref.read(employeeRepositoryProvider);
        // Shared by the read, which writes it, and the rechecks, which compare with it.
        auto seenState = std::make_shared<QString>();
        LocalTableChanges changes;
        try {
            changes = ref.read(localTableChangesProvider);
        } catch (const std::exception&) {
            // a scope without a database follows nothing
        }
        if (changes) {
            auto alive = std::make_shared<bool>(true);
            vx::ProviderContainer* container = &ref.container();
            // Kept beyond this build for the callback, which relies on the family's provider for
            // this id staying at the same address.
            const vx::ProviderBase* self = &employeeExpensesProvider(employeeId);
            auto subscription = std::make_shared<vx::Subscription>(
                changes(QStringLiteral("employee_expenses"), [=] {
                    spawn(recheckExpenses(repository, employeeId, seenState, alive, container, self));
                }));
            // Closing the subscription only stops new rechecks; the flag also keeps one already
            // under way from invalidating the provider.
            ref.onDispose([alive, subscription] {
                *alive = false;
                subscription->close();
            });
        }
        // Started after the subscription is in place, so a local write made during the read is
        // still noticed.
        return expenses(repository, employeeId, seenState);
    },
    true};

}  // namespace velkaro
