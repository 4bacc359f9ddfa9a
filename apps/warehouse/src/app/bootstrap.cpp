#include "app/bootstrap.h"

#include "app/error_hooks.h"
#include "app/error_screen.h"
#include "app/view_host.h"
#include "data/backend/supabase.h"
#include "data/power_sync_db.h"
#include "data/sync/supabase_sync.h"
#include "data/sync/sync_outbox.h"
#include "providers/auth_provider.h"
#include "providers/preferences_provider.h"
#include "routing/router_controller.h"
#include "services/notifications/notification_service.h"
#include "services/push/firebase_push_bootstrap.h"
#include "services/push/push_kit.h"
#include "utils/barcode/barcode_targets.h"

#include <QLoggingCategory>
#include <QQuickItem>
#include <QTimer>

#include <optional>
#include <stdexcept>

namespace velkaro {

BootSteps BootSteps::defaults() {
    BootSteps s;
    s.loadConfig = [] { return AppConfig::load(); };
    s.initBackend = initBackendClient;
    s.openDatabase = [] { return openPowerSync(defaultDatabasePath()); };
    s.startOutbox = [](SyncOutbox& outbox) { return outbox.start(); };
    s.initPushKit = [] {
        PushKit::initializeApp(PushKitOptions::load());
        PushKit::setCrashCollectionEnabled(true);
    };
    s.loadPreferences = [] { return Preferences::load(); };
    s.openSecureStore = [] {
        return KeychainSecureStore::open(QStringLiteral("Velkaro"), secureStoreKeys());
    };
    s.initNotifications = [](NotificationService& service) { return service.initialize(); };
    s.initPush = [] { return FirebasePushBootstrap::initialize(); };
    return s;
}

QString missingBackendConfigMessage(const AppConfig& config) {
    return QStringLiteral(
               "Не заданы адрес сервера и ключ доступа. Укажите их в файле настроек %1 (раздел [backend], "
               "параметры url и key) или в переменных окружения VELKARO_BACKEND_URL и VELKARO_BACKEND_KEY.")
        .arg(config.configFilePath.isEmpty() ? AppConfig::defaultFilePath() : config.configFilePath);
}

std::unique_ptr<SupabaseClient> initBackendClient(const AppConfig& config) {
    if (!config.hasBackend()) throw std::runtime_error(missingBackendConfigMessage(config).toStdString());
    return createSupabaseClient(config);
}

namespace {

// Test hook, read only with VELKARO_TEST_HOOKS=1 (never a user option): VELKARO_TEST_ROUTE=<location>
// opens that section once the shell is up (after a restored session), and, while the product screen is
// shown, its list's size is logged as it changes, so a benchmark can measure the program with it loaded.
void installTestRouteHook(QQuickItem* rootView, vx::ProviderContainer& container) {
    if (qEnvironmentVariable("VELKARO_TEST_HOOKS") != QLatin1String("1") || !rootView) return;
    const QString route = qEnvironmentVariable("VELKARO_TEST_ROUTE");
    if (route.isEmpty()) return;
    auto* timer = new QTimer(rootView);
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, rootView,
                     [rootView, &container, route, opened = false, listed = qsizetype(-1)]() mutable {
                         QObject* router = rootView->findChild<QObject*>(QStringLiteral("router"));
                         if (!router || !router->property("inShell").toBool()) return;
                         if (!opened) {
                             opened = QMetaObject::invokeMethod(router, "go", Q_ARG(QString, route));
                             return;
                         }
                         // Counted only with the screen itself up, not just its list's provider.
                         if (!rootView->findChild<QQuickItem*>(QStringLiteral("inventoryScreen"))) return;
                         const auto targets = container.read(barcode::barcodeTargetsProvider);
                         const qsizetype count =
                             targets.inventory ? targets.inventory->products().size() : -1;
                         if (count == listed) return;
                         listed = count;
                         qCInfo(lcApp).noquote() << "test hook: products listed:" << count;
                     });
    timer->start();
}

}  // namespace

AppBootstrap::AppBootstrap(ViewHost& host, BootSteps steps, QString rootView)
    : m_host(host), m_steps(std::move(steps)), m_rootView(std::move(rootView)) {}

AppBootstrap::~AppBootstrap() = default;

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
    // The root view, then the sign-in screen, compile on the engine's loader thread while the steps
    // below open the database and the protected store. Both are asked for at once: asking once the
    // loader is registering a module's types waits for that registration.
    m_host.preload(m_rootView);
    m_host.preload(routing::screenUrl(QStringLiteral("LoginScreen")));

    // 1. Backend client.
    AppRootParts parts;
    try {
        parts.config = m_steps.loadConfig();
        if (parts.config.ratesUrl.isEmpty()) {
            qCInfo(lcApp).noquote() << QStringLiteral(
                "[Velkaro] No exchange-rates address is set (VELKARO_RATES_URL, or rates_url under [services] in "
                "%1): amounts in other currencies use the built-in rates.")
                .arg(parts.config.configFilePath.isEmpty() ? AppConfig::defaultFilePath()
                                                           : parts.config.configFilePath);
            // Said once here: every download try would only repeat it in other words.
            QLoggingCategory::setFilterRules(QStringLiteral("velkaro.currency.warning=false"));
        }
        parts.backend = m_steps.initBackend(parts.config);
        qCInfo(lcApp).noquote() << "[Velkaro] Supabase initialized ✅";
    } catch (...) {
        const QString error = errorMessage(std::current_exception());
        const QString stack = captureStackTrace();
        qCCritical(lcApp).noquote() << "[Velkaro] Supabase init FAILED:" << error;
        _showErrorOnScreen(m_host, QStringLiteral("Supabase init failed: ") + error, stack);
        co_return;
    }

    // 2. Local database, then the outbox over it.
    std::exception_ptr dbFailure;
    std::optional<QCoro::Task<std::unique_ptr<SecureStore>>> secureStoreReading;
    try {
        // The database opens on a worker.
        auto opening = m_steps.openDatabase();
        // The protected store is read alongside: its keyring answers over the session bus while the
        // database opens, and it is awaited where it was before, ahead of the composition root.
        secureStoreReading.emplace(m_steps.openSecureStore());
        parts.database = co_await std::move(opening);
        if (!parts.database) throw std::runtime_error("the local database could not be opened");
        parts.backendMirror = std::make_unique<SupabaseSync>(parts.backend.get());
        parts.outbox = std::make_unique<SyncOutbox>(parts.database.get(), parts.backendMirror.get());
        SyncOutbox& outbox = *parts.outbox;
        co_await m_steps.startOutbox(outbox);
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
    parts.preferences = m_steps.loadPreferences();
    if (!parts.preferences) throw std::runtime_error("the preference store could not be loaded");

    // 5. The protected store, read before the stored session is restored.
    parts.secureStore = co_await std::move(*secureStoreReading);
    if (!parts.secureStore) throw std::runtime_error("the protected store could not be opened");

    // The root view and the sign-in screen are made once compiled. Waiting for them here, not inside
    // show() and the router's first page, leaves the UI thread to its queue meanwhile: the loader's
    // calls into it, and the fonts' warm-up steps.
    co_await m_host.preloadsCompiled();

    // 6. The composition root over what the steps opened, and the root view under its scope. A
    //    sign-in registers for push under the new user, alongside the screens.
    parts.reRegisterPush = [](const std::optional<QString>& customUserId) {
        spawn(FirebasePushBootstrap::reRegisterToken(customUserId));
    };
    m_root = std::make_unique<AppRoot>(std::move(parts));
    installTestRouteHook(m_root->show(m_host, m_rootView), m_root->container());

    // 7. Alongside the first frames: the backend's schema check and another try of the queued rows
    //    it refused before (owned by the root), and the push set-up. An older backend would refuse
    //    what the queue sends, so the app says so instead of going on.
    m_root->startStartupChecks(
        [this](const QString& message) { _showErrorOnScreen(m_host, message, QString()); });
    if (m_firebaseReady) spawn(_initPushInBackground());
}

QCoro::Task<> AppBootstrap::_initPushInBackground() {
    try {
        NotificationService& notifications = m_root->notifications();
        co_await m_steps.initNotifications(notifications);
        co_await m_steps.initPush();
        qCInfo(lcApp).noquote() << "[Velkaro] Push notifications initialized ✅";
    } catch (...) {
        qCWarning(lcApp).noquote() << "[Velkaro] Push init FAILED (non-fatal):"
                                   << errorMessage(std::current_exception());
    }
}

}  // namespace velkaro
