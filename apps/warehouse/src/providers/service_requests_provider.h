#pragma once

// The customers' service requests of the signed-in company: the newest hundred, read from the backend
// when first asked for, after a pull of the list and after each successful change, and the number of
// active ones for the badge of the requests tab. Nothing follows the backend's changes: a request that
// arrives later shows at the next load.

#include "app/task_runner.h"
#include "data/service_repository.h"
#include "models/service_request.h"
#include "state/async_value.h"
#include "state/provider.h"

#include <qcorotask.h>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace velkaro {

using ServiceRequestsState = vx::AsyncValue<QList<ServiceRequest>>;

class ServiceRequestsNotifier : public vx::Notifier<ServiceRequestsState> {
public:
    // Starts loading at once.
    ServiceRequestsNotifier(std::shared_ptr<ServiceRepository> repository, std::optional<QString> companyId);
    ~ServiceRequestsNotifier() override;

    // Shows loading, then the list or the error. Never throws.
    QCoro::Task<> load();
    // Writes the status; true once written and loaded again, false (logged, nothing reloaded) when
    // the backend refused or did not answer.
    QCoro::Task<bool> updateStatus(QString requestId, QString status);
    // Completes the request now, with the final price and the notes when given.
    QCoro::Task<bool> complete(QString requestId, std::optional<QString> notes, std::optional<double> priceFinal);

    const std::optional<QString>& companyId() const { return m_companyId; }

private:
    QCoro::Task<bool> write(QString requestId, QJsonObject values, const char* what);

    std::shared_ptr<ServiceRepository> m_repository;
    std::optional<QString> m_companyId;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    TaskRunner m_tasks;  // the tasks this object starts
};

// Lives as long as the signed-in company: made anew when it changes, kept when no screen shows it.
extern const vx::NotifierProvider<ServiceRequestsNotifier> serviceRequestsProvider;

// The active requests of the loaded list; 0 while loading and after a failed load.
extern const vx::Provider<int> activeServiceRequestsCountProvider;

}  // namespace velkaro
