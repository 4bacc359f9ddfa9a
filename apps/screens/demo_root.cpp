#include "demo_root.h"

#include "data/arrival_repository.h"
#include "data/auth_repository.h"
#include "data/backend/supabase.h"
#include "data/inventory_repository.h"
#include "data/local_schema.h"
#include "data/realtime/realtime_client.h"
#include "data/realtime/supabase_realtime_service.h"
#include "providers/auth_provider.h"
#include "providers/inventory_provider.h"
#include "providers/preferences_provider.h"
#include "providers/theme_mode_provider.h"
#include "routing/shell_hooks.h"
#include "services/biometrics/biometric_service.h"

#include <QJsonObject>

#include <stdexcept>

namespace velkaro::screens {

namespace {

// A device that verifies whoever asks.
class DemoBiometrics : public BiometricService {
public:
    QCoro::Task<bool> canCheckBiometrics() override { co_return true; }
    QCoro::Task<bool> isDeviceSupported() override { co_return true; }
    QCoro::Task<bool> authenticate(QString, BiometricOptions) override { co_return true; }
};

QJsonObject roleFor(const QString& role) {
    struct R {
        const char* key;
        const char* name;
        const char* permissions;
    };
    static const R roles[] = {
        {"manager", "Управляющий",
         "{dashboard,sales,income,transfer,audit,write_offs,inventory,clients,reports,delivery_orders}"},
        {"cashier", "Кассир", "{sales}"},
        {"cook", "Повар", "{inventory,delivery_orders}"},
    };
    for (const R& r : roles)
        if (role == QLatin1String(r.key))
            return {{"id", QStringLiteral("r-") + role},
                    {"company_id", kCompanyId},
                    {"name", QString::fromUtf8(r.name)},
                    {"permissions", r.permissions},
                    {"is_system", false}};
    throw std::runtime_error("unknown role " + role.toStdString() + " (owner, manager, cashier or cook)");
}

void storeSession(SecureStore& store, const DemoOptions& options) {
    if (options.biometric) {
        // Saved owner credentials for the re-login; nothing checks them here.
        store.write(QString::fromLatin1(AuthNotifier::kBioModeKey), QStringLiteral("owner"));
        store.write(QString::fromLatin1(AuthNotifier::kBioOwnerLoginKey), QStringLiteral("demo"));
        store.write(QString::fromLatin1(AuthNotifier::kBioOwnerPasswordKey), QStringLiteral("demo"));
    }
    const QString warehouse = QString::fromLatin1(kWarehouseId);
    const bool seeded = options.content.warehouses;
    QString session;
    switch (options.session) {
        case DemoSession::SignedOut:
            return;
        case DemoSession::Owner:
            session = storedSession({}, {}, {}, seeded);
            break;
        case DemoSession::OwnerAtWork:
            session = storedSession({}, {}, warehouse, seeded);
            break;
        case DemoSession::EmployeeAtWork: {
            const QJsonObject role = roleFor(options.role);
            const QJsonObject employee{{"id", "e-2"},
                                       {"company_id", kCompanyId},
                                       {"name", QStringLiteral("Айгуль Садыкова")},
                                       {"role_id", role.value(QStringLiteral("id"))},
                                       {"is_active", true},
                                       {"salary_type", "monthly"}};
            session = storedSession(employee, role, warehouse, seeded);
            break;
        }
    }
    store.write(QString::fromLatin1(AuthNotifier::kStoredSessionKey), session);
}

}  // namespace

DemoRoot::~DemoRoot() {
    // Providers hold the services below; they go first.
    m_container.reset();
}

QCoro::Task<std::unique_ptr<DemoRoot>> DemoRoot::open(DemoOptions options) {
    std::unique_ptr<DemoRoot> root(new DemoRoot);
    if (!root->m_dir.isValid()) throw std::runtime_error("no temporary folder for the demo database");
    // Arguments of a co_await are made beforehand: GCC 12 may destroy their temporaries twice.
    const QString file = root->m_dir.filePath(QStringLiteral("velkaro.db"));
    root->m_db = co_await PowerSyncDb::open(file);
    const QString outbox = QString::fromLatin1(kSyncOutboxDdl);
    co_await root->m_db->execute(outbox);
    const QString photoDir = root->m_dir.filePath(QStringLiteral("photos"));
    root->m_photos = std::make_unique<PhotoServer>(photoDir);
    PhotoServer* photos = root->m_photos.get();
    std::function<QString(const QString&)> photoUrl = [photos](const QString& name) {
        return photos->urlOf(name).toString();
    };
    co_await seedDemoDatabase(*root->m_db, options.content, photoDir, photoUrl);
    root->m_preferences = std::make_unique<Preferences>(root->m_dir.filePath(QStringLiteral("preferences.ini")));
    options.backend.staff = options.content.staff;
    root->m_client = makeDemoClient(options.backend);
    root->m_realtime = std::make_unique<SupabaseRealtimeService>(root->m_client.get());
    storeSession(root->m_store, options);
    root->buildContainer(options);
    co_return root;
}

// The one place that knows how the application's root container is put together.
void DemoRoot::buildContainer(const DemoOptions& options) {
    PowerSyncDb* db = m_db.get();
    SupabaseClient* client = m_client.get();
    std::vector<vx::Override> overrides{
        powerSyncDbProvider.overrideWithValue(db),
        supabaseClientProvider.overrideWithValue(client),
        realtimeServiceProvider.overrideWithValue(m_realtime.get()),
        sharedPreferencesProvider.overrideWithValue(m_preferences.get()),
        secureStoreProvider.overrideWithValue(static_cast<SecureStore*>(&m_store)),
        authRepositoryProvider.overrideWithValue(std::make_shared<AuthRepository>(client, db)),
        arrivalRepositoryProvider.overrideWithValue(std::make_shared<ArrivalRepository>(db, nullptr, nullptr)),
        // Lists load from the demo database; no backend pushes changes.
        tableChangeSourceProvider.overrideWithValue(noTableChanges()),
        themeModeProvider.overrideWithValue(options.dark ? ThemeMode::Dark : ThemeMode::Light),
        pendingDeliveryCountProvider.overrideWithValue(options.deliveryBadge),
    };
    if (options.biometric)
        overrides.push_back(biometricServiceProvider.overrideWithValue(
            std::shared_ptr<BiometricService>(std::make_shared<DemoBiometrics>())));
    m_container = std::make_unique<vx::ProviderContainer>(std::move(overrides));
}

}  // namespace velkaro::screens
