#pragma once

// The local side of the storefront sheet: the company's product categories, the pictures set for
// them, and the warehouse's store kinds once the backend has taken them. Category writes change the
// local rows and queue their backend write in the same transaction.

#include "data/backend/supabase.h"
#include "data/power_sync_db.h"
#include "data/sync/sync_outbox.h"

#include <qcorotask.h>
#include <QString>
#include <QStringList>

namespace velkaro {

class StorefrontSettingsRepository {
public:
    // `db` may be null: reads give nothing and writes fail. The write queue is required with `db`.
    StorefrontSettingsRepository(SupabaseClient* client, PowerSyncDb* db, SyncOutbox* outbox);

    // id, name, image_url, company_id and parent_id of the company's local categories, by name.
    QCoro::Task<Rows> productCategories(QString companyId);
    // Queues an upsert of each of `local` (rows as above) whose id the backend does not hold, so a
    // name or picture changed on another device is not overwritten. Throws when the backend's ids
    // cannot be read or the queue cannot be written; gives how many were queued.
    QCoro::Task<int> sendMissingCategories(QString companyId, Rows local);
    // The category's picture, locally and queued for the backend together. Throws on a failed write.
    QCoro::Task<> setCategoryImage(QString categoryId, QString url);
    // The warehouse's local store kinds become `ids` (the backend already holds them). Throws on a
    // failed write.
    QCoro::Task<> replaceLocalStoreKinds(QString warehouseId, QStringList ids);

private:
    PowerSyncDb& db() const;

    SupabaseClient* m_client;
    PowerSyncDb* m_db;
    SyncOutbox* m_outbox;
};

}  // namespace velkaro
