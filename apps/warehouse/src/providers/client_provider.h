#pragma once

// The company's client book for the whole application: the live client list (exactly what the
// backend's `clients` table holds, delivered again after every change) with the only operations that
// create and edit clients, and one client's purchase history.

#include "app/task_runner.h"
#include "data/client_repository.h"
#include "models/client.h"
#include "state/async_value.h"
#include "state/provider.h"

#include <qcorotask.h>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace velkaro {

using ClientListState = vx::AsyncValue<QList<Client>>;

class ClientListNotifier : public vx::Notifier<ClientListState> {
public:
    // Loading until the first snapshot; without a company at once an empty list, nothing subscribed.
    // `container` is where the live table is listened to.
    ClientListNotifier(std::shared_ptr<ClientRepository> repository, std::optional<QString> companyId,
                       vx::ProviderContainer* container);
    ~ClientListNotifier() override;

    // The new client, or none without a company or on any failure. The list follows by the stream.
    QCoro::Task<std::optional<Client>> create(ClientValues values);
    // True once stored, false on any failure.
    QCoro::Task<bool> update(QString clientId, ClientValues values);

    const std::optional<QString>& companyId() const { return m_companyId; }

    // One delivered snapshot: the state becomes its clients, and the rows go to the local table.
    void applySnapshot(const QJsonArray& rows);

private:
    void _setupRealtimeSubscription(vx::ProviderContainer* container);

    std::shared_ptr<ClientRepository> m_repository;
    std::optional<QString> m_companyId;
    vx::Subscription m_subscription;
    TaskRunner m_tasks;  // the local writes of snapshots
    // The write queue when the last snapshot arrived: the next one was read after it, so it is the
    // mark that snapshot is cached with (an older mark only keeps more rows as they are).
    std::shared_ptr<QueueMark> m_asked = std::make_shared<QueueMark>();
};

// Kept alive; made anew when the signed-in company changes or when invalidated (after a sale).
extern const vx::NotifierProvider<ClientListNotifier> clientListProvider;

// One client's purchase history, newest first; read again each time a profile opens (auto-disposed).
extern const vx::Family<vx::FutureProvider<QList<QVariantMap>>, QString> clientSalesProvider;

// The label of a stored client type: "VIP", "Оптовый", anything else "Розничный".
QString clientTypeLabel(const QString& type);

// The clients screen's match: the search text as typed (lower-cased, not trimmed) within the name or
// the phone, lower-cased; an empty search matches all.
bool clientMatchesSearch(const Client& client, const QString& search);

}  // namespace velkaro
