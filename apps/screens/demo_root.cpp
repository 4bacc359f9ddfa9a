/*
 * Assembles a runnable application over throwaway demo data. DemoRoot::open() creates a temporary
 * folder, opens and seeds the database, starts the photo and tile servers and the demo backend,
 * writes preferences and a stored session, and replaces some providers. These pieces are collected
 * in AppRootParts and become the AppRoot in the last step, so whatever the application reads at
 * its start has to be in place before that. The DemoRoot keeps the servers and the printer service
 * that the application refers to.
 */
#include "demo_root.h"

#include "dashboard_demo_data.h"

#include "data/backend/supabase.h"
#include "data/preferences.h"
#include "data/secure_store.h"
#include "data/sync/supabase_sync.h"
#include "data/sync/sync_outbox.h"
#include "providers/auth_provider.h"
#include "providers/inventory_provider.h"
#include "providers/printer_services_provider.h"
#include "providers/theme_mode_provider.h"
#include "routing/shell_hooks.h"
#include "services/biometrics/biometric_service.h"
#include "services/printing/thermal_printer_service.h"

#include <QDir>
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

// Builds the role record of an employee session. "cook" gives the id "r-cook" and the permissions
// "{inventory,delivery_orders}", one string in braces and not a JSON array. The owner has no row
// in the table, so "owner" throws like an unknown name.
QJsonObject roleFor(const QString& role) {
    struct R {
        const char* key;
        const char* name;
        const char* permissions;
    };
    static const R roles[] = {
        {"manager", "Управляющий",
         "{dashboard,sales,income,transfer,audit,write_offs,inventory,clients,reports,delivery_orders,employees,"
         "settings}"},
        {"cashier", "Кассир", "{sales,settings}"},
        {"cook", "Повар", "{inventory,delivery_orders}"},
        {"storekeeper", "Кладовщик", "{transfer,audit,write_offs}"},
    };
    for (const R& r : roles)
        if (role == QLatin1String(r.key))
            return {{"id", QStringLiteral("r-") + role},
                    {"company_id", kCompanyId},
                    {"name", QString::fromUtf8(r.name)},
                    {"permissions", r.permissions},
                    {"is_system", false}};
    throw std::runtime_error("unknown role " + role.toStdString() + " (owner, manager, cashier, cook or storekeeper)");
}

// The biometric credentials are written before the session is looked at, so they are also there
// for SignedOut, which returns without storing a session. That is the state in which the re-login
// is offered.
void storeSession(SecureStore& store, const DemoOptions& options) {
    if (options.biometric) {
        // Saved owner credentials for the re-login; nothing checks them here.
        store.write(QString::fromLatin1(AuthNotifier::kBioModeKey), QStringLiteral("owner"));
        store.write(QString::fromLatin1(AuthNotifier::kBioOwnerLoginKey), QStringLiteral("demo"));
        store.write(QString::fromLatin1(AuthNotifier::kBioOwnerPasswordKey), QStringLiteral("demo"));
    }
    const QString warehouse = QString::fromLatin1(kWarehouseId);
    // The stored session is told whether the demo company has warehouses, the same switch that the
    // database seeding receives.
    const bool seeded = options.content.warehouses;
    QString session;
    switch (options.session) {
        case DemoSession::SignedOut:
            return;
        case DemoSession::Owner:
            // An owner session has empty employee and role objects. Owner also leaves the
            // warehouse empty, while OwnerAtWork fills it in.
            session = storedSession({}, {}, {}, seeded);
            break;
        case DemoSession::OwnerAtWork:
            session = storedSession({}, {}, warehouse, seeded);
            break;
        case DemoSession::EmployeeAtWork: {
            // The role comes first because the employee's role_id is taken from it, which keeps
            // the two records in agreement. An unknown role throws here, before a session is
            // written.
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

// Defined here because the header knows ThermalPrinterService by a forward declaration alone, and
// destroying its unique_ptr needs the complete type.
DemoRoot::~DemoRoot() = default;

// `options` is taken by value: the coroutine needs its own copy across the suspensions, and it
// changes that copy when it fills in the storefront pictures.
QCoro::Task<std::unique_ptr<DemoRoot>> DemoRoot::open(DemoOptions options) {
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<DemoRoot> root(new DemoRoot);
    if (!root->m_dir.isValid()) throw std::runtime_error("no temporary folder for the demo database");
    // Arguments of a co_await are made beforehand: GCC 12 may destroy their temporaries twice.
    const QString file = root->m_dir.filePath(QStringLiteral("velkaro.db"));
    AppRootParts parts;
    parts.database = co_await openPowerSync(file);
    const QString photoDir = root->m_dir.filePath(QStringLiteral("photos"));
    root->m_photos = std::make_unique<PhotoServer>(photoDir);
    // The address function holds a raw pointer. It stays valid because the server lives on the
    // heap and is owned by the root, which can change hands without moving it.
    PhotoServer* photos = root->m_photos.get();
    std::function<QString(const QString&)> photoUrl = [photos](const QString& name) {
        return photos->urlOf(name).toString();
    };
    // Seeding has to finish before the trading block, which reads its product catalogue back from
    // this database.
    co_await seedDemoDatabase(*parts.database, options.content, photoDir, photoUrl);
    if (options.content.trading) {
        // The demo catalogue sold over the month up to today, in every demo warehouse.
        const QString catalogueSql =
            QStringLiteral("SELECT id, name, selling_price, cost_price FROM products WHERE warehouse_id = ? ORDER BY id");
        const QVariantList catalogueParams{QString::fromLatin1(kWarehouseId)};
        const Rows rows = co_await parts.database->getAll(catalogueSql, catalogueParams);
        demo::TradingPlan plan;
        plan.companyId = QString::fromLatin1(kCompanyId);
        plan.warehouses = {QString::fromLatin1(kWarehouseId), QStringLiteral("w-2"), QStringLiteral("w-3")};
        // `today` is derived from `until` instead of a second clock reading, so the two cannot
        // fall on different sides of midnight.
        plan.until = QDateTime::currentDateTime();
        plan.today = plan.until.date();
        // The demo company's own clients, services and staff.
        for (const QJsonValue& client : demoClients())
            plan.clients.append(
                {client[QStringLiteral("id")].toString(), client[QStringLiteral("name")].toString()});
        plan.services = demoServiceNames();
        plan.executors = {QStringLiteral("Азамат Джумабаев"), QStringLiteral("Айгуль Бекова"),
                          QStringLiteral("Эрмек Токтогулов")};
        plan.days = 31;
        plan.salesPerDay = 36;
        for (const Row& row : rows)
            plan.catalogue.append({row.value(QStringLiteral("id")).toString(), row.value(QStringLiteral("name")).toString(),
                                   row.value(QStringLiteral("selling_price")).toDouble(),
                                   row.value(QStringLiteral("cost_price")).toDouble()});
        // Sales are made up from these products, so a main warehouse without products stops the
        // opening with a reason.
        if (plan.catalogue.isEmpty()) throw std::runtime_error("the demo catalogue is empty: no trading to show");
        demo::generateTrading(file, plan);
    }

    if (options.backend.storefrontPictures) {
        QDir().mkpath(photoDir);
        // If a picture cannot be drawn, its address is left as the caller gave it and the opening
        // goes on.
        if (drawDemoPhoto(QDir(photoDir).filePath(QStringLiteral("storefront-logo.jpg")), QStringLiteral("В"), 0x2E7D32))
            options.backend.storefrontLogo = photoUrl(QStringLiteral("storefront-logo.jpg"));
        if (drawDemoPhoto(QDir(photoDir).filePath(QStringLiteral("storefront-banner.jpg")), QStringLiteral("С"), 0xF57C00))
            options.backend.storefrontBanner = photoUrl(QStringLiteral("storefront-banner.jpg"));
    }
    // The backend and the local database must tell the same story: a company seeded without staff
    // gets a backend without staff.
    options.backend.staff = options.content.staff;
    parts.backend = makeDemoClient(options.backend);
    parts.config.backendUrl = parts.backend->baseUrl();
    parts.config.backendKey = QStringLiteral("demo-public-key");
    root->m_tiles = std::make_unique<TileServer>();
    parts.config.zoneTileTemplate = root->m_tiles->urlTemplate();
    // The maps that take a plain tile address get the same tiles under one of the template's hosts.
    QString tileBase = root->m_tiles->urlTemplate();
    tileBase.replace(QStringLiteral("{s}"), QStringLiteral("a"));
    // First "{s}" becomes the host "a", then the text from "{z}" onwards is cut off, which leaves
    // the part of the address that stands before the zoom level.
    parts.config.tileUrl = QUrl(tileBase.left(tileBase.indexOf(QStringLiteral("{z}"))));
    parts.config.supportPhone = QStringLiteral("+996 555 123 456");
    parts.config.supportChatUrl = QUrl(QStringLiteral("https://chat.example.org/996555123456"));
    parts.config.supportPageUrl = QUrl(QStringLiteral("https://social.example.org/velkaro"));
    parts.preferences =
        std::make_unique<Preferences>(root->m_dir.filePath(QStringLiteral("preferences.ini")));
    // Pictures of the dashboard show the page; the guide only where a scene asks for it.
    if (!options.dashboardGuide) parts.preferences->setBool(QStringLiteral("has_onboarded_overlay"), true);
    // Filled while the pointer is still at hand; after the move the store belongs to the parts.
    auto store = std::make_unique<MemorySecureStore>();
    storeSession(*store, options);
    parts.secureStore = std::move(store);
    parts.imageCacheDirectory = root->m_dir.filePath(QStringLiteral("images"));

    parts.overrides = {
        // The demo database is already seeded: a restored session copies nothing from the backend.
        sessionHooksProvider.overrideWithValue(SessionHooks{}),
        // Lists load from the demo database; no backend pushes changes.
        tableChangeSourceProvider.overrideWithValue(noTableChanges()),
        // The picture's theme, whoever is signed in.
        themeModeProvider.overrideWith([dark = options.dark](vx::Ref& ref) {
            return std::make_unique<ThemeModeNotifier>(ref.read(sharedPreferencesProvider),
                                                       dark ? ThemeMode::Dark : ThemeMode::Light);
        }),
        pendingDeliveryCountProvider.overrideWith([badge = options.deliveryBadge](vx::Ref&) {
            return std::make_unique<PendingCountNotifier>(badge);
        }),
    };
    if (options.biometric)
        parts.overrides.push_back(biometricServiceProvider.overrideWithValue(
            std::shared_ptr<BiometricService>(std::make_shared<DemoBiometrics>())));
    if (options.printerDiscovery) {
        root->m_thermalPrinters =
            std::make_unique<ThermalPrinterService>(ThermalConnectOptions{}, options.printerDiscovery);
        // The override passes a plain pointer, so the service has to outlive the application.
        // Members are destroyed in reverse order of declaration, and m_app is declared last.
        parts.overrides.push_back(thermalPrinterServiceProvider.overrideWithValue(root->m_thermalPrinters.get()));
    }
    if (options.systemPrinters)
        parts.overrides.push_back(availablePrintersProvider.overrideWith(
            [printers = *options.systemPrinters](vx::Ref&) -> QCoro::Task<QList<SystemPrinter>> {
                co_return printers;
            }));
    if (options.updateNetwork) parts.overrides.push_back(updateNetworkProvider.overrideWithValue(options.updateNetwork));
    // Moving the parts gives the application the database, the stores and the overrides, so
    // nothing may be added to them after this line.
    root->m_app = std::make_unique<AppRoot>(std::move(parts));
    co_return root;
}

}  // namespace velkaro::screens
