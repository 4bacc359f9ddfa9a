#pragma once

// The dashboard's store over the local database. Its one backend operation is the pull: the signed-in
// company's rows of fourteen backend tables copied into the local database, so that the dashboard,
// the journal and the other local lists include what was done on other devices.
//
// The pull pages each table past the backend's row cap (by id, one transaction per page) and writes
// through the shared backend-row writer (data/backend_row_cache.h): only the columns it carries, a
// missing key as NULL, local-only values kept, rows with queued local changes left as they are, times
// with an offset stored as local text. Employees come without their login, INN and passport data.
// A table that fails is logged and the pull goes on with the next; it never fails towards its caller.
//
// Pulls never overlap: a request while a pull of the same company runs joins it; a fresh one (a
// refresh, another company) queues one more after it, and several fresh requests meanwhile share it.

#include "data/backend/supabase.h"
#include "data/power_sync_db.h"
#include "state/provider.h"

#include <qcorotask.h>
#include <QFuture>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <memory>

namespace velkaro {

Q_DECLARE_LOGGING_CATEGORY(lcDashboard)

class DashboardRepository {
public:
    enum class PullRequest {
        Join,   // a pull of the company that is running or queued serves it
        Fresh,  // the data must be read after the request: queue one more behind a running pull
    };

    // A null client behaves as an unreachable backend, a null database as an unwritable one.
    DashboardRepository(SupabaseClient* client, PowerSyncDb* db);

    // The tables of the pull, in order.
    static QStringList pulledTables();
    // The columns the pull writes to a local table.
    static QStringList pulledColumns(const QString& table);

    QCoro::Task<> syncFromSupabase(QString companyId, PullRequest request = PullRequest::Join);

private:
    struct Run;
    QCoro::Task<> pull(QString companyId);

    SupabaseClient* m_client;
    PowerSyncDb* m_db;
    std::shared_ptr<Run> m_last;  // the pull started or queued last
};

// One repository over the scope's backend client and local database; read by the dashboard's
// providers, never watched.
inline const vx::Provider<std::shared_ptr<DashboardRepository>> dashboardRepositoryProvider{
    "dashboardRepository", [](vx::Ref& ref) {
        return std::make_shared<DashboardRepository>(ref.watch(supabaseClientProvider),
                                                     optionalPowerSyncDb(ref));
    }};

}  // namespace velkaro
