#pragma once

// The composition root: the services of one run, built once in dependency order (backend client,
// local database, backend mirror, write queue, realtime, protected store, image cache, snack bars,
// notifications, preferences) and handed to the root provider container. Nothing reaches a service
// except through that container.
//
// The application's boot sequence (app/bootstrap) opens the parts step by step and builds the root
// from them. Tests, benchmarks and other programs build the same root with buildAppRoot:
//
//   AppRootOptions options;
//   options.config = AppConfig::load();                 // backend address and key
//   options.databasePath = dir.filePath("demo.db");     // a seeded database, a temporary file, ...
//   options.overrides = {someProvider.overrideWithValue(...)};
//   std::unique_ptr<AppRoot> root = co_await buildAppRoot(std::move(options));
//   root->show(viewHost, "Main");                       // the root view over this root's scope

#include "app/task_runner.h"
#include "config/app_config.h"
#include "data/sync/schema_check.h"
#include "providers/auth_provider.h"
#include "state/provider.h"

#include <qcorotask.h>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QQuickItem;

namespace velkaro {

class ImageCache;
class NotificationService;
class PowerSyncDb;
class Preferences;
class ProviderScope;
class SecureStore;
class SnackBarService;
class SupabaseClient;
class SupabaseRealtimeService;
class SupabaseSync;
class SyncOutbox;
class ViewHost;

// What a root is built from: the parts that need I/O to open, opened by the caller.
struct AppRootParts {
    std::unique_ptr<SupabaseClient> backend;
    std::unique_ptr<PowerSyncDb> database;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<SecureStore> secureStore;
    // Optional: a mirror and write queue made (and started) earlier over `backend` and `database`.
    std::unique_ptr<SupabaseSync> backendMirror;
    std::unique_ptr<SyncOutbox> outbox;
    AppConfig config;
    // Empty: "images" under the cache location.
    QString imageCacheDirectory;
    // What a sign-in sets off besides the local seeding (the program's push re-registration).
    std::function<void(const std::optional<QString>& customUserId)> reRegisterPush;
    // The backend schema version this build needs (tests ask for a newer one).
    int requiredSchemaVersion = kRequiredSchemaVersion;
    // Applied after the services' own, so a caller may replace any provider.
    std::vector<vx::Override> overrides;
};

// What the start-up checks found: the backend's schema, and how many queued rows the backend
// still refuses after their retry (-1 when the queue could not be read or was not retried).
struct StartupReport {
    SchemaCheck schema;
    int rejected = -1;
};

class AppRoot {
public:
    // Throws std::invalid_argument when a part is missing.
    explicit AppRoot(AppRootParts parts);
    ~AppRoot();
    AppRoot(const AppRoot&) = delete;
    AppRoot& operator=(const AppRoot&) = delete;

    vx::ProviderContainer& container() { return *m_container; }

    SupabaseClient& backend() { return *m_backend; }
    PowerSyncDb& database() { return *m_database; }
    SupabaseSync& backendMirror() { return *m_sync; }
    SyncOutbox& outbox() { return *m_outbox; }
    SupabaseRealtimeService& realtime() { return *m_realtime; }
    Preferences& preferences() { return *m_preferences; }
    SecureStore& secureStore() { return *m_secureStore; }
    ImageCache& imageCache() { return *m_imageCache; }
    SnackBarService& snackBars() { return *m_snackBars; }
    NotificationService& notifications() { return *m_notifications; }
    const AppConfig& config() const { return m_config; }

    // Shows the module's view qml/<name>.qml in `host` under this root's ProviderScope; the view's
    // QML singletons (the snack bars) are this root's. Throws like ViewHost::show.
    QQuickItem* show(ViewHost& host, const QString& name);

    // The checks of a start, in the background: the backend's schema version, then (unless the
    // backend is older than this build needs) another try of the queued rows it refused before.
    // An older backend goes to `onOutdatedBackend` with the message for the user; rows still
    // refused are told once per run through the snack bars. This root owns the work: whatever is
    // still running when it goes is let finish its local step first and delivers nothing.
    void startStartupChecks(std::function<void(const QString& message)> onOutdatedBackend);
    // The same checks, awaited (tests); tells nothing by itself.
    QCoro::Task<StartupReport> startupChecks();
    // Background work of this root still running.
    int backgroundTasks() const { return m_background.pending(); }

    // What a sign-in sets off: the company's warehouses copied into the local database first and
    // the session's list read again from them, then the rest of the company's tables; the write
    // queue learns the company and retries what the backend refused. A sign-out drops what the
    // session's screens kept (search texts, filters, drafts).
    SessionHooks sessionHooks();

private:
    QCoro::Task<> seedAfterSignIn(QString companyId);
    QCoro::Task<> retryRejectedAfterSignIn();
    void dropSessionState();
    // Lets running work finish the step it is in until `done` holds (bounded), before the services go.
    static void settle(const std::function<bool()>& done, const char* dropped);
    AppConfig m_config;
    std::unique_ptr<SupabaseClient> m_backend;
    std::unique_ptr<PowerSyncDb> m_database;
    std::unique_ptr<SupabaseSync> m_sync;
    std::unique_ptr<SyncOutbox> m_outbox;
    std::unique_ptr<SupabaseRealtimeService> m_realtime;
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<SecureStore> m_secureStore;
    std::unique_ptr<ImageCache> m_imageCache;
    std::unique_ptr<SnackBarService> m_snackBars;
    std::unique_ptr<NotificationService> m_notifications;
    std::function<void(const std::optional<QString>&)> m_reRegisterPush;
    int m_requiredSchemaVersion = kRequiredSchemaVersion;
    std::unique_ptr<vx::ProviderContainer> m_container;
    std::unique_ptr<ProviderScope> m_scope;
    // Set when teardown starts: background work takes no further step.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_rejectedTold = false;
    TaskRunner m_background;
};

// For tests, benchmarks and other programs: what buildAppRoot opens.
struct AppRootOptions {
    AppConfig config;         // backend address and key (checked like the application's)
    QString databasePath;     // required: the database file, created when missing
    QString preferencesFile;  // empty: the user's preferences
    // Null: a store in memory (nothing reaches the device's keyring).
    std::unique_ptr<SecureStore> secureStore;
    QString imageCacheDirectory;
    std::vector<vx::Override> overrides;
    // Starts the write queue's periodic push (the application does; tests usually do not).
    bool startOutbox = false;
    std::function<void(const std::optional<QString>& customUserId)> reRegisterPush;
    int requiredSchemaVersion = kRequiredSchemaVersion;
};

// Opens the parts in order and builds the root. Throws what opening a part throws.
QCoro::Task<std::unique_ptr<AppRoot>> buildAppRoot(AppRootOptions options);

}  // namespace velkaro
