#pragma once

// The company's service catalogue and its customers' service requests.
//
// Services: reads ask the backend and copy what they receive into the local table `services`, falling
// back to the local rows when the backend cannot be reached. A new or edited service is written
// locally and its backend write queued in the write queue in the same transaction, so a service made
// offline reaches the backend once it answers again. Until then the local row wins: a cache refresh
// leaves it alone and the list shows it.
//
// Service requests live on the backend only: the newest hundred are read, and their status, final
// price and notes are changed there directly.

#include "data/backend/supabase.h"
#include "data/power_sync_db.h"
#include "data/sync/sync_outbox.h"
#include "models/service.h"
#include "models/service_request.h"
#include "state/provider.h"

#include <qcorotask.h>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace velkaro {

Q_DECLARE_LOGGING_CATEGORY(lcServices)

// One edit of a service as the local statement and the queued backend write give it.
struct ServiceUpdate {
    QString sql;
    QVariantList params;
    QVariantMap queued;  // the backend's columns, with the service's "id"
};

class ServiceRepository {
public:
    static constexpr int kRequestLimit = 100;

    // A null client behaves as an unreachable backend; a null database is a wiring fault, and so is a
    // database without its write queue (thrown here).
    explicit ServiceRepository(SupabaseClient* client, PowerSyncDb* db = nullptr, SyncOutbox* outbox = nullptr);

    // Backend order (name descending, nulls last), the services whose write still waits in the queue
    // as they are locally; or, when the backend or the cache write fails, the local rows by name
    // ascending. Throws only when the local read fails too.
    QCoro::Task<QList<Service>> getServices(QString companyId);
    // Active, no duration, both times now. Throws when the local write fails (nothing is queued then).
    QCoro::Task<Service> createService(QString companyId, QString name, std::optional<QString> category,
                                       std::optional<QString> description, std::optional<QString> imageUrl,
                                       double price);
    // Name and price always; category and description only when given; the photo cleared, replaced or
    // left as it is. Throws when the local write fails (nothing is queued then).
    QCoro::Task<> updateService(QString serviceId, QString name, std::optional<QString> category,
                                std::optional<QString> description, double price,
                                std::optional<QString> imageUrl, bool clearPhoto);

    static ServiceUpdate updateStatement(const QString& serviceId, const QString& name,
                                         const std::optional<QString>& category,
                                         const std::optional<QString>& description, double price,
                                         const std::optional<QString>& imageUrl, bool clearPhoto,
                                         const QString& now);

    // The company's newest requests with their service's name, newest first. Throws on any failure,
    // a row that cannot be read included.
    QCoro::Task<QList<ServiceRequest>> getServiceRequests(QString companyId);
    // Sets the given columns of one request. Throws when the backend refuses, or when no row changed
    // (the request is gone or not this session's to change).
    QCoro::Task<> updateServiceRequest(QString requestId, QJsonObject values);

    // The clock for the times written; tests fix it.
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

private:
    PowerSyncDb& db();
    SupabaseClient& backend();
    QString nowText() const;
    QCoro::Task<QList<Service>> backendServices(QString companyId);

    SupabaseClient* _supabase;
    PowerSyncDb* m_db;
    SyncOutbox* m_outbox;
    std::function<QDateTime()> m_now;
};

}  // namespace velkaro
