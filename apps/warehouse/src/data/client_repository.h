#pragma once

// The company's client book: creates and edits clients and records debt repayments on the backend
// table `clients`, keeps the local `clients` row (which the point of sale counts sales on) in step
// with what the backend accepted, and reads one client's purchase history from the local database.

#include "data/backend/supabase.h"
#include "data/backend_row_cache.h"
#include "data/power_sync_db.h"
#include "data/sync/sync_outbox.h"
#include "models/client.h"
#include "state/provider.h"

#include <qcorotask.h>
#include <QJsonArray>
#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace velkaro {

Q_DECLARE_LOGGING_CATEGORY(lcClients)

// The values the editor sends; an absent optional is null on create and left unchanged on update.
struct ClientValues {
    QString name;
    std::optional<QString> phone;
    std::optional<QString> email;
    QString type = QStringLiteral("retail");
    std::optional<QString> notes;
};

class ClientRepository {
public:
    ClientRepository(SupabaseClient* client, PowerSyncDb* db, SyncOutbox* outbox);

    // The row as the backend stored it (its id is the backend's); then written to the local table.
    QCoro::Task<Client> createClient(QString companyId, ClientValues values);
    // Throws when the backend refuses or no row matched; then the changed fields are written locally.
    QCoro::Task<> updateClient(QString clientId, ClientValues values);
    // Lowers the stored debt by `amount`, never below 0, and gives the new debt. The write is
    // conditional on the debt it read, and read again when another writer changed it meanwhile, so
    // two repayments never lose one. Throws on failure (the stored debt is then unchanged). While a
    // sale of the client is still queued, the local debt is lowered by the amount; the sale's queued
    // move adds to the backend's repaid figure when it arrives.
    QCoro::Task<double> payDebt(QString clientId, double amount);
    // Every column of the client's sales with `employee_name` and `items` (JSON text), newest first.
    QCoro::Task<QList<QVariantMap>> getClientSales(QString clientId);

    // Writes a snapshot of the backend table into the local one, leaving rows with unsynced changes:
    // those queued now and, with `asked` (the write queue when the snapshot was asked for), those
    // queued since or still queued then, which a flush may have sent after the backend answered.
    QCoro::Task<CachedRows> cacheRows(QJsonArray rows, QueueMark asked = {});
    // The write queue now (see markQueue); a default mark without a local database.
    QCoro::Task<QueueMark> queueMark();
    static CacheTarget localTarget();

private:
    SupabaseClient* m_client;
    PowerSyncDb* m_db;
    SyncOutbox* m_outbox;
};

// The purchase history statement (one parameter: the client id).
extern const QString kClientSalesSql;

}  // namespace velkaro
