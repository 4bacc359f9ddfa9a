#pragma once

// The boot sequence of the application module: backend client, local database and outbox,
// push/crash kit, preferences, protected store, then the composition root (app/app_root) with its
// root view, then push set-up in the background. Each step is replaceable so tests can make any of
// them fail.

#include "app/app_root.h"
#include "config/app_config.h"

#include <qcorotask.h>
#include <QString>

#include <functional>
#include <memory>

namespace velkaro {

class ViewHost;

struct BootSteps {
    std::function<AppConfig()> loadConfig;
    // Throws when the client cannot be created.
    std::function<std::unique_ptr<SupabaseClient>(const AppConfig&)> initBackend;
    std::function<QCoro::Task<std::unique_ptr<PowerSyncDb>>()> openDatabase;
    std::function<QCoro::Task<>(SyncOutbox&)> startOutbox;
    std::function<void()> initPushKit;  // the kit with its options, then crash collection on
    std::function<std::unique_ptr<Preferences>()> loadPreferences;
    // The protected store the stored session is read from; opened before the session is built.
    std::function<QCoro::Task<std::unique_ptr<SecureStore>>()> openSecureStore;
    std::function<QCoro::Task<>(NotificationService&)> initNotifications;
    std::function<QCoro::Task<>()> initPush;

    // The real steps of the running application.
    static BootSteps defaults();
};

// The message shown when neither the configuration file nor the environment names the backend.
QString missingBackendConfigMessage(const AppConfig& config);

// Checks that the configuration names the backend (Russian message when not), then creates the
// backend client.
std::unique_ptr<SupabaseClient> initBackendClient(const AppConfig& config);

class AppBootstrap {
public:
    explicit AppBootstrap(ViewHost& host, BootSteps steps = BootSteps::defaults(),
                          QString rootView = QStringLiteral("Main"));
    ~AppBootstrap();

    // Awaits the boot sequence; an error escaping it is logged as a fatal boot error and shown.
    QCoro::Task<> run();

    QCoro::Task<> _bootstrapApp();
    QCoro::Task<> _initPushInBackground();

    bool firebaseReady() const { return m_firebaseReady; }
    // The composition root once the sequence has built it, else null.
    AppRoot* root() const { return m_root.get(); }
    vx::ProviderContainer* container() const { return m_root ? &m_root->container() : nullptr; }
    Preferences* preferences() const { return m_root ? &m_root->preferences() : nullptr; }
    SecureStore* secureStore() const { return m_root ? &m_root->secureStore() : nullptr; }

private:
    ViewHost& m_host;
    BootSteps m_steps;
    QString m_rootView;
    bool m_firebaseReady = false;
    std::unique_ptr<AppRoot> m_root;
};

}  // namespace velkaro
