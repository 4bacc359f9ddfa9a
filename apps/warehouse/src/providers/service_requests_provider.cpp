/*
 * Loads the company's service requests into an async state and sends changes back through the
 * repository. Both updateStatus and complete build an object of column values and pass it to
 * write, which loads the list again after a success, so the state comes from the backend and not
 * from a local edit. The coroutines share m_alive, a flag that can outlive the notifier: they copy
 * it before the first await and test it before touching the object again. The badge's count is
 * derived from the same state.
 */
#include "providers/service_requests_provider.h"

#include "common/error_text.h"
#include "models/record_json.h"
#include "providers/auth_provider.h"
#include "providers/service_repository_provider.h"

#include <QDateTime>
#include <QJsonObject>

#include <exception>

namespace velkaro {

namespace {

// Kept out of the coroutines: this compiler cannot place a string literal's array in a coroutine frame.
void logFailure(const char* what, const QString& error) {
    qCWarning(lcServices).noquote() << QStringLiteral("❌ %1 error: ").arg(QLatin1String(what)) + error;
}

QJsonObject statusChange(const QString& status) {
    return QJsonObject{{QStringLiteral("status"), status}};
}

// An absent price or note leaves its key out instead of sending null, so a completion with neither
// carries just the status and the time, taken from this device's clock.
QJsonObject completion(const std::optional<QString>& notes, const std::optional<double>& priceFinal) {
    QJsonObject values{{QStringLiteral("status"), request_status::completed},
                       {QStringLiteral("completed_at"), json::formatDateTime(QDateTime::currentDateTime())}};
    if (priceFinal) values.insert(QStringLiteral("price_final"), *priceFinal);
    if (notes) values.insert(QStringLiteral("notes"), *notes);
    return values;
}

}  // namespace

ServiceRequestsNotifier::ServiceRequestsNotifier(std::shared_ptr<ServiceRepository> repository,
                                                 std::optional<QString> companyId)
    : vx::Notifier<ServiceRequestsState>(ServiceRequestsState::loading()),
      m_repository(std::move(repository)),
      m_companyId(std::move(companyId)) {
    m_tasks.run(load());
}

// A coroutine that resumes after this still holds its own copy of the pointer, reads false and
// leaves the object alone.
ServiceRequestsNotifier::~ServiceRequestsNotifier() {
    *m_alive = false;
}

QCoro::Task<> ServiceRequestsNotifier::load() {
    // No company gives an empty list rather than an error, and the repository is not asked.
    if (!m_companyId) {
        setState(ServiceRequestsState::data({}));
        co_return;
    }
    setState(ServiceRequestsState::loading());
    // Copied into the frame before the await, because the notifier may be gone when the answer
    // arrives; the copied pointer also keeps the repository alive during the call.
    const std::shared_ptr<bool> alive = m_alive;
    const auto repository = m_repository;
    const QString companyId = *m_companyId;
    QString failure;
    try {
        QList<ServiceRequest> list = co_await repository->getServiceRequests(companyId);
        if (!*alive) co_return;
        setState(ServiceRequestsState::data(std::move(list)));
        co_return;
    } catch (const std::exception& e) {
        failure = errorText(e);
    }
    // Logged even when the notifier is gone; only the state needs it alive.
    logFailure("serviceRequestsProvider", failure);
    if (*alive) setState(ServiceRequestsState::error(failure));
}

QCoro::Task<bool> ServiceRequestsNotifier::write(QString requestId, QJsonObject values, const char* what) {
    const std::shared_ptr<bool> alive = m_alive;
    const auto repository = m_repository;
    try {
        co_await repository->updateServiceRequest(std::move(requestId), std::move(values));
    } catch (const std::exception& e) {
        logFailure(what, errorText(e));
        co_return false;
    }
    // load turns its own failure into the error state, so true still means the write went through,
    // even when the reload after it failed.
    if (*alive) co_await load();
    co_return true;
}

QCoro::Task<bool> ServiceRequestsNotifier::updateStatus(QString requestId, QString status) {
    QJsonObject values = statusChange(status);
    co_return co_await write(std::move(requestId), std::move(values), "updateStatus");
}

QCoro::Task<bool> ServiceRequestsNotifier::complete(QString requestId, std::optional<QString> notes,
                                                    std::optional<double> priceFinal) {
    QJsonObject values = completion(notes, priceFinal);
    co_return co_await write(std::move(requestId), std::move(values), "complete");
}

const vx::NotifierProvider<ServiceRequestsNotifier> serviceRequestsProvider{
    "serviceRequests", [](vx::Ref& ref) {
        const std::optional<Company> company = ref.watch(currentCompanyProvider);
        std::optional<QString> companyId;
        if (company) companyId = company->id();
        return std::make_unique<ServiceRequestsNotifier>(ref.read(serviceRepositoryProvider), companyId);
    }};

const vx::Provider<int> activeServiceRequestsCountProvider{"activeServiceRequestsCount", [](vx::Ref& ref) {
    const ServiceRequestsState state = ref.watch(serviceRequestsProvider);
    // A reload passes through the loading state, so the count falls to 0 until the new list is
    // there.
    if (state.kind() != ServiceRequestsState::Kind::Data) return 0;
    int count = 0;
    for (const ServiceRequest& r : state.value())
        if (r.isActive()) ++count;
    return count;
}};

}  // namespace velkaro
