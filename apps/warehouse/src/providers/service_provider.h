#pragma once

// The company's service catalogue as the services screen and the point of sale's service catalogue
// see it: loading, the list, or the error of a failed local read. It follows the backend's changes of
// table `services`, and its own writes load it again once they are stored.

#include "app/task_runner.h"
#include "data/service_repository.h"
#include "models/service.h"
#include "providers/inventory_provider.h"
#include "providers/product_photo_provider.h"
#include "state/async_value.h"
#include "state/provider.h"

#include <qcorotask.h>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace velkaro {

using ServiceListState = vx::AsyncValue<QList<Service>>;

class ServiceListNotifier : public vx::Notifier<ServiceListState> {
public:
    // Loads at once and, with a company, again on every delivery of the table's change source.
    ServiceListNotifier(std::shared_ptr<ServiceRepository> repository, std::optional<QString> companyId,
                        TableChangeSource changes = {});
    ~ServiceListNotifier() override;

    // Shows loading, then the list (or the error when even the local read failed). Never throws.
    QCoro::Task<> load();
    // The new service once the list has loaded again; none without a company or when it could not be
    // stored.
    QCoro::Task<std::optional<Service>> create(QString name, std::optional<QString> category,
                                               std::optional<QString> description,
                                               std::optional<QString> imageUrl, double price);
    // True once stored and the list has loaded again; false when it could not be stored.
    QCoro::Task<bool> update(QString serviceId, QString name, std::optional<QString> category,
                             std::optional<QString> description, double price, std::optional<QString> imageUrl,
                             bool clearPhoto);

    const std::optional<QString>& companyId() const { return m_companyId; }

private:
    void _setupRealtimeSubscription(const TableChangeSource& changes);
    void loadInBackground();

    std::shared_ptr<ServiceRepository> m_repository;
    std::optional<QString> m_companyId;
    vx::Subscription m_subscription;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    TaskRunner m_tasks;  // the tasks this object starts
};

// Auto-disposed; made anew when the signed-in company changes.
extern const vx::NotifierProvider<ServiceListNotifier> serviceListProvider;

// Where a service's picked photo goes when the editor saves: the bucket "images" of the run's backend.
extern const vx::Provider<inventory::PhotoUploader> servicePhotoUploaderProvider;

}  // namespace velkaro
