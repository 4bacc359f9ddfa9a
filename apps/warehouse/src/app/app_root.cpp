#include "app/app_root.h"

#include "app/error_hooks.h"
#include "app/provider_scope.h"
#include "app/view_host.h"
#include "data/backend/supabase.h"
#include "data/inventory_repository.h"
#include "data/power_sync_db.h"
#include "data/preferences.h"
#include "data/realtime/supabase_realtime_service.h"
#include "data/secure_store.h"
#include "data/sync/supabase_sync.h"
#include "data/sync/sync_outbox.h"
#include "data/warehouse_repository.h"
#include "providers/arrival_provider.h"
#include "providers/auth_provider.h"
#include "providers/employee_provider.h"
#include "providers/inventory_provider.h"
#include "providers/inventory_repository_provider.h"
#include "providers/preferences_provider.h"
#include "providers/warehouse_repository_provider.h"
#include "services/notifications/notification_service.h"
#include "utils/snack_bar.h"
#include "widgets/cached_image_cache.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <stdexcept>

namespace velkaro {

namespace {

// How long teardown lets running background work finish the step it is in. A request still
// waiting for the backend after that is dropped with the client and never resumes.
constexpr int kSettleMs = 3000;

template <class T>
void require(const std::unique_ptr<T>& part, const char* name) {
    if (!part) throw std::invalid_argument(std::string("the application root needs ") + name);
}

}  // namespace

AppRoot::AppRoot(AppRootParts parts)
    : m_config(std::move(parts.config)),
      m_backend(std::move(parts.backend)),
      m_database(std::move(parts.database)),
      m_sync(std::move(parts.backendMirror)),
      m_outbox(std::move(parts.outbox)),
      m_preferences(std::move(parts.preferences)),
      m_secureStore(std::move(parts.secureStore)),
      m_reRegisterPush(std::move(parts.reRegisterPush)),
      m_requiredSchemaVersion(parts.requiredSchemaVersion) {
    require(m_backend, "a backend client");
    require(m_database, "a local database");
    require(m_preferences, "preferences");
    require(m_secureStore, "a protected store");
    if (!m_sync) m_sync = std::make_unique<SupabaseSync>(m_backend.get());
    if (!m_outbox) m_outbox = std::make_unique<SyncOutbox>(m_database.get(), m_sync.get());
    m_realtime = std::make_unique<SupabaseRealtimeService>(m_backend.get());
    const QString images =
        parts.imageCacheDirectory.isEmpty() ? ImageCache::defaultDirectory() : parts.imageCacheDirectory;
    m_imageCache = std::make_unique<ImageCache>(images);
    m_snackBars = std::make_unique<SnackBarService>();
    m_notifications = std::make_unique<NotificationService>();

    std::vector<vx::Override> overrides{
        appConfigProvider.overrideWithValue(m_config),
        supabaseClientProvider.overrideWithValue(m_backend.get()),
        powerSyncDbProvider.overrideWithValue(m_database.get()),
        supabaseSyncProvider.overrideWithValue(m_sync.get()),
        syncOutboxProvider.overrideWithValue(m_outbox.get()),
        realtimeServiceProvider.overrideWithValue(m_realtime.get()),
        sharedPreferencesProvider.overrideWithValue(m_preferences.get()),
        secureStoreProvider.overrideWithValue(m_secureStore.get()),
        imageCacheProvider.overrideWithValue(m_imageCache.get()),
        snackBarServiceProvider.overrideWithValue(m_snackBars.get()),
        notificationServiceProvider.overrideWithValue(m_notifications.get()),
        sessionHooksProvider.overrideWith([this](vx::Ref&) { return sessionHooks(); }),
    };
    for (vx::Override& o : parts.overrides) overrides.push_back(std::move(o));
    m_container = std::make_unique<vx::ProviderContainer>(std::move(overrides));
    m_scope = std::make_unique<ProviderScope>(*m_container);
}

AppRoot::~AppRoot() {
    *m_alive = false;
    settle([this] { return m_background.pending() == 0; },
           "background work still waits for the backend at teardown; dropped");
    // What the providers hold (subscriptions, repositories) goes before the services they use.
    m_scope.reset();
    m_container.reset();
    // Reads of closed screens and dropped providers run on with the services below; they end first.
    settle([] { return DetachedTask::running() == 0; },
           "reads of closed screens still wait for the backend at teardown; dropped");
}

void AppRoot::settle(const std::function<bool()>& done, const char* dropped) {
    // A step awaiting the local database resumes through the event loop; once the database is gone
    // it would resume into freed objects. So the steps in flight are let end here.
    if (done()) return;
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || clock.hasExpired(kSettleMs)) loop.quit();
    });
    poll.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!done()) qCWarning(lcApp) << dropped;
}

SessionHooks AppRoot::sessionHooks() {
    SessionHooks hooks;
    hooks.seedLocalDb = [this](const QString& companyId) {
        // The queue learns whose rows it takes, and rows the backend refused earlier get another try
        // now that this company's session may allow them.
        m_outbox->setCompany(companyId);
        m_background.run(seedAfterSignIn(companyId));
        m_background.run(retryRejectedAfterSignIn());
    };
    hooks.reRegisterPush = m_reRegisterPush;
    hooks.sessionEnded = [this] {
        // Until the next session's company is known, the queue holds every company's deletes.
        m_outbox->setCompany(QString());
        dropSessionState();
    };
    return hooks;
}

QCoro::Task<> AppRoot::seedAfterSignIn(QString companyId) {
    const std::shared_ptr<bool> alive = m_alive;
    vx::ProviderContainer* container = m_container.get();
    // The warehouses first: the selection screen and the session's list read them locally.
    const std::shared_ptr<WarehouseRepository> warehouses = container->read(warehouseRepositoryProvider);
    const bool seeded = co_await warehouses->seedWarehouses(companyId);
    if (!*alive) co_return;
    if (seeded) {
        AuthNotifier* auth = container->notifier(authProvider);
        const std::optional<Company> company = container->read(currentCompanyProvider);
        if (company && company->id() == companyId) co_await auth->refreshWarehouses();
        if (!*alive) co_return;
    }
    const std::shared_ptr<InventoryRepository> inventory = container->read(inventoryRepositoryProvider);
    co_await inventory->seedLocalDbFromSupabase(companyId);
}

QCoro::Task<> AppRoot::retryRejectedAfterSignIn() {
    co_await m_outbox->retryRejected();
}

void AppRoot::dropSessionState() {
    // What one user's screens kept must not greet the next one. Lists that follow the session
    // rebuild by themselves; these hold what the user typed or chose.
    vx::ProviderContainer& c = *m_container;
    c.invalidate(inventorySearchQueryProvider);
    c.invalidate(inventorySelectedCategoryProvider);
    c.invalidate(inventorySortFieldProvider);
    c.invalidate(inventorySortAscProvider);
    c.invalidate(inventoryProvider);
    c.invalidate(categoriesProvider);
    c.invalidate(arrivalSearchQueryProvider);
    c.invalidate(arrivalSearchTypeProvider);
    c.invalidate(arrivalSortProvider);
    c.invalidate(arrivalCommentProvider);
    c.invalidate(currentArrivalProvider);
    c.invalidate(arrivalAllProductsProvider);
    c.invalidate(employeeListProvider);
}

void AppRoot::startStartupChecks(std::function<void(const QString& message)> onOutdatedBackend) {
    m_background.run(startupChecks(), [this, onOutdatedBackend](StartupReport report) {
        if (!*m_alive) return;  // ended during teardown: nobody to tell
        if (report.schema.outcome == SchemaCheck::Outcome::Outdated) {
            if (onOutdatedBackend) onOutdatedBackend(report.schema.message);
            return;
        }
        if (report.rejected > 0 && !m_rejectedTold) {
            m_rejectedTold = true;
            m_snackBars->showError(SyncOutbox::rejectedMessage(report.rejected));
        }
    });
}

QCoro::Task<StartupReport> AppRoot::startupChecks() {
    const std::shared_ptr<bool> alive = m_alive;
    StartupReport report;
    report.schema = co_await checkBackendSchema(*m_backend, m_requiredSchemaVersion);
    if (!*alive) co_return report;
    if (report.schema.outcome == SchemaCheck::Outcome::Outdated) {
        // Rows sent now would only be refused: they stay queued for the updated backend.
        qCCritical(lcApp).noquote() << "[Velkaro] Backend schema outdated:" << report.schema.message;
        co_return report;
    }
    if (const std::optional<Company> company = m_container->read(currentCompanyProvider))
        m_outbox->setCompany(company->id());
    report.rejected = co_await m_outbox->retryRejected();
    co_return report;
}

QQuickItem* AppRoot::show(ViewHost& host, const QString& name) {
    m_snackBars->attachTo(host.engine());
    return host.show(name, {}, m_scope.get());
}

QCoro::Task<std::unique_ptr<AppRoot>> buildAppRoot(AppRootOptions options) {
    AppRootParts parts;
    parts.config = options.config;
    parts.backend = createSupabaseClient(options.config);
    if (options.databasePath.isEmpty())
        throw std::invalid_argument("the application root needs a database path");
    parts.database = co_await openPowerSync(options.databasePath);
    parts.preferences = Preferences::load(options.preferencesFile);
    parts.secureStore =
        options.secureStore ? std::move(options.secureStore) : std::make_unique<MemorySecureStore>();
    parts.imageCacheDirectory = options.imageCacheDirectory;
    parts.reRegisterPush = std::move(options.reRegisterPush);
    parts.requiredSchemaVersion = options.requiredSchemaVersion;
    parts.overrides = std::move(options.overrides);
    auto root = std::make_unique<AppRoot>(std::move(parts));
    if (options.startOutbox) co_await root->outbox().start();
    co_return root;
}

}  // namespace velkaro
