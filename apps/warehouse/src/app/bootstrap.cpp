#include "app/bootstrap.h"

#include "app/app_scope.h"
#include "app/error_hooks.h"
#include "app/error_screen.h"
#include "app/view_host.h"
#include "data/backend/supabase.h"
#include "data/inventory_repository.h"
#include "data/power_sync_db.h"
#include "data/sync/sync_outbox.h"
#include "providers/auth_provider.h"
#include "providers/preferences_provider.h"
#include "services/notifications/notification_service.h"
#include "services/push/firebase_push_bootstrap.h"
#include "services/push/push_kit.h"

#include <stdexcept>

namespace velkaro {

BootSteps BootSteps::defaults() {
    BootSteps s;
    s.loadConfig = [] { return AppConfig::load(); };
    s.initBackend = initBackendClient;
    s.openDatabase = [] { return initPowerSync(); };
    s.startOutbox = [] { return SyncOutbox::instance().start(); };
    s.initPushKit = [] {
        PushKit::initializeApp(PushKitOptions::load());
        PushKit::setCrashCollectionEnabled(true);
    };
    s.loadPreferences = [] { return Preferences::load(); };
    s.openSecureStore = [] {
        return KeychainSecureStore::open(QStringLiteral("Velkaro"), secureStoreKeys());
    };
    s.initNotifications = [] { return NotificationService::instance().initialize(); };
    s.initPush = [] { return FirebasePushBootstrap::initialize(); };
    return s;
}

QString missingBackendConfigMessage(const AppConfig& config) {
    return QStringLiteral(
               "Не заданы адрес сервера и ключ доступа. Укажите их в файле настроек %1 (раздел [backend], "
               "параметры url и key) или в переменных окружения VELKARO_BACKEND_URL и VELKARO_BACKEND_KEY.")
        .arg(config.configFilePath.isEmpty() ? AppConfig::defaultFilePath() : config.configFilePath);
}

void initBackendClient(const AppConfig& config) {
    if (!config.hasBackend()) throw std::runtime_error(missingBackendConfigMessage(config).toStdString());
    initSupabase(config);
}

namespace {

QCoro::Task<> seedInBackground(std::shared_ptr<InventoryRepository> repository, QString companyId) {
    co_await repository->seedLocalDbFromSupabase(std::move(companyId));
}

// What a sign-in sets off: the company's tables copied into the local database, and the push
// registration under the new user. Both run alongside the screens.
SessionHooks sessionHooks(vx::ProviderContainer* container) {
    SessionHooks hooks;
    hooks.seedLocalDb = [container](const QString& companyId) {
        spawn(seedInBackground(container->read(inventoryRepositoryProvider), companyId));
    };
    hooks.reRegisterPush = [](const std::optional<QString>& customUserId) {
        spawn(FirebasePushBootstrap::reRegisterToken(customUserId));
    };
    return hooks;
}

}  // namespace

AppBootstrap::AppBootstrap(ViewHost& host, BootSteps steps, QString rootView)
    : m_host(host), m_steps(std::move(steps)), m_rootView(std::move(rootView)) {}

AppBootstrap::~AppBootstrap() {
    if (rootContainer() == m_container.get()) setRootContainer(nullptr);
}

QCoro::Task<> AppBootstrap::run() {
    try {
        co_await _bootstrapApp();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        const QString stack = captureStackTrace();
        const QString message = errorMessage(error);
        qCCritical(lcApp).noquote()
            << QStringLiteral("[Velkaro] FATAL BOOT ERROR: %1\n%2").arg(message, stack);
        // Showing the failure beats leaving a process without a window.
        _showErrorOnScreen(m_host, QStringLiteral("Startup failed: ") + message, stack);
    }
}

QCoro::Task<> AppBootstrap::_bootstrapApp() {
    // 1. Backend client.
    try {
        m_steps.initBackend(m_steps.loadConfig());
        qCInfo(lcApp).noquote() << "[Velkaro] Supabase initialized ✅";
    } catch (...) {
        const QString error = errorMessage(std::current_exception());
        const QString stack = captureStackTrace();
        qCCritical(lcApp).noquote() << "[Velkaro] Supabase init FAILED:" << error;
        _showErrorOnScreen(m_host, QStringLiteral("Supabase init failed: ") + error, stack);
        co_return;
    }

    // 2. Local database, then the outbox.
    std::exception_ptr dbFailure;
    try {
        co_await m_steps.openDatabase();
        co_await m_steps.startOutbox();
        qCInfo(lcApp).noquote() << "[Velkaro] PowerSync initialized ✅";
    } catch (...) {
        dbFailure = std::current_exception();
    }
    if (dbFailure) {
        const QString error = errorMessage(dbFailure);
        const QString stack = captureStackTrace();
        qCCritical(lcApp).noquote() << "[Velkaro] PowerSync init FAILED:" << error;
        _showErrorOnScreen(m_host, QStringLiteral("PowerSync init failed: ") + error, stack);
        co_return;
    }

    // 3. Push/crash kit: optional.
    try {
        m_steps.initPushKit();
        m_firebaseReady = true;
        qCInfo(lcApp).noquote() << "[Velkaro] Firebase initialized ✅";
    } catch (...) {
        m_firebaseReady = false;
        qCWarning(lcApp).noquote() << "[Velkaro] Firebase init FAILED:"
                                   << errorMessage(std::current_exception());
    }

    // 4. Preferences; a failure escapes to run().
    m_preferences = m_steps.loadPreferences();
    if (!m_preferences) throw std::runtime_error("the preference store could not be loaded");

    // 5. The protected store, read before the stored session is restored.
    m_secureStore = co_await m_steps.openSecureStore();
    if (!m_secureStore) throw std::runtime_error("the protected store could not be opened");

    // 6. Root scope with the loaded preferences and the store, and the root view.
    m_container = std::make_unique<vx::ProviderContainer>(std::vector<vx::Override>{
        sharedPreferencesProvider.overrideWithValue(m_preferences.get()),
        secureStoreProvider.overrideWithValue(m_secureStore.get()),
        sessionHooksProvider.overrideWith([](vx::Ref& ref) { return sessionHooks(&ref.container()); }),
    });
    setRootContainer(m_container.get());
    m_host.show(m_rootView);

    // 7. Push set-up runs alongside the first frames.
    if (m_firebaseReady) spawn(_initPushInBackground());
}

QCoro::Task<> AppBootstrap::_initPushInBackground() {
    try {
        co_await m_steps.initNotifications();
        co_await m_steps.initPush();
        qCInfo(lcApp).noquote() << "[Velkaro] Push notifications initialized ✅";
    } catch (...) {
        qCWarning(lcApp).noquote() << "[Velkaro] Push init FAILED (non-fatal):"
                                   << errorMessage(std::current_exception());
    }
}

}  // namespace velkaro
