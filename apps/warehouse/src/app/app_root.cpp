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
#include "providers/auth_provider.h"
#include "providers/preferences_provider.h"
#include "services/notifications/notification_service.h"
#include "utils/snack_bar.h"
#include "widgets/cached_image_cache.h"

#include <stdexcept>

namespace velkaro {

namespace {

QCoro::Task<> seedInBackground(std::shared_ptr<InventoryRepository> repository, QString companyId) {
    co_await repository->seedLocalDbFromSupabase(std::move(companyId));
}

template <class T>
void require(const std::unique_ptr<T>& part, const char* name) {
    if (!part) throw std::invalid_argument(std::string("the application root needs ") + name);
}

}  // namespace

SessionHooks seedingSessionHooks(vx::ProviderContainer& container) {
    SessionHooks hooks;
    vx::ProviderContainer* scope = &container;
    hooks.seedLocalDb = [scope](const QString& companyId) {
        spawn(seedInBackground(scope->read(inventoryRepositoryProvider), companyId));
    };
    return hooks;
}

AppRoot::AppRoot(AppRootParts parts)
    : m_config(std::move(parts.config)),
      m_backend(std::move(parts.backend)),
      m_database(std::move(parts.database)),
      m_sync(std::move(parts.backendMirror)),
      m_outbox(std::move(parts.outbox)),
      m_preferences(std::move(parts.preferences)),
      m_secureStore(std::move(parts.secureStore)) {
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
        sessionHooksProvider.overrideWith([](vx::Ref& ref) { return seedingSessionHooks(ref.container()); }),
    };
    for (vx::Override& o : parts.overrides) overrides.push_back(std::move(o));
    m_container = std::make_unique<vx::ProviderContainer>(std::move(overrides));
    m_scope = std::make_unique<ProviderScope>(*m_container);
}

AppRoot::~AppRoot() {
    // What the providers hold (subscriptions, repositories) goes before the services they use.
    m_scope.reset();
    m_container.reset();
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
    parts.overrides = std::move(options.overrides);
    auto root = std::make_unique<AppRoot>(std::move(parts));
    if (options.startOutbox) co_await root->outbox().start();
    co_return root;
}

}  // namespace velkaro
