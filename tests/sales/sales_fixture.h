/*
 * Builds a throwaway point of sale for tests: Scope opens a database in a temporary directory,
 * fills it with rows written by product(), and starts a provider container whose overrides point
 * at that database. The pinned providers are the second input: a test sets a new state on one
 * through the container, and the override watching it passes that state on. Products and sales go
 * through real repositories, while the employee, service, client and payment-method lists come
 * from the pins. The container borrows the database and the preferences by raw pointer, so the
 * teardown order in Scope matters.
 */
#pragma once

// A point-of-sale scope over a real database file: the company's products in warehouse w1 (read by
// the product list from the local table), a session of company c1 at w1, preferences of its own, and
// the employee, service, client and payment-method lists pinned to what a test sets.

#include "support/local_queue.h"
#include "support/run_task.h"
#include "support/test_snack_bars.h"
#include "data/inventory_repository.h"
#include "data/power_sync_db.h"
#include "data/preferences.h"
#include "providers/auth_provider.h"
#include "providers/client_provider.h"
#include "providers/employee_provider.h"
#include "providers/inventory_provider.h"
#include "providers/inventory_repository_provider.h"
#include "providers/payment_methods_provider.h"
#include "providers/preferences_provider.h"
#include "providers/sales_repository_provider.h"
#include "providers/service_provider.h"
#include "screens/sales/checkout.h"

#include <QTemporaryDir>

#include <memory>

namespace sales_fixture {

using namespace velkaro;

// The lists the test pins: each provider holds exactly this state until the test sets another.
inline const vx::StateProvider<EmployeeListState> pinnedEmployees{
    "pinnedEmployees", [](vx::Ref&) { return EmployeeListState::data({}); }};
inline const vx::StateProvider<ServiceListState> pinnedServices{
    "pinnedServices", [](vx::Ref&) { return ServiceListState::data({}); }};
inline const vx::StateProvider<ClientListState> pinnedClients{
    "pinnedClients", [](vx::Ref&) { return ClientListState::data({}); }};
// Unlike the three lists above, which start loaded and empty, this one starts as loading, so a
// test that needs a method's name has to set data first.
inline const vx::StateProvider<PaymentMethodsState> pinnedMethods{
    "pinnedMethods", [](vx::Ref&) { return PaymentMethodsState::loading(); }};
// The session the checkout reads: company c1 at w1, no employee, until a test sets another.
inline const vx::StateProvider<AuthState> pinnedSession{"pinnedSession", [](vx::Ref&) {
    AuthState s;
    Company::Data d;
    d.id = QStringLiteral("c1");
    d.title = QStringLiteral("Тест");
    s.currentCompany = Company(std::move(d));
    s.selectedWarehouseId = QStringLiteral("w1");
    return s;
}};
inline const vx::StateProvider<vx::AsyncValue<QList<Warehouse>>> pinnedWarehouses{
    "pinnedWarehouses", [](vx::Ref&) { return vx::AsyncValue<QList<Warehouse>>::loading(); }};

// The notifier classes below give their base null dependencies and put the wanted state in from
// the constructor. They are not updated afterwards: when a pin changes, the watching override in
// Scope builds a new notifier around the new state.
class PinnedEmployees : public EmployeeListNotifier {
public:
    explicit PinnedEmployees(EmployeeListState s) : EmployeeListNotifier(nullptr, std::nullopt) { setState(std::move(s)); }
};
class PinnedServices : public ServiceListNotifier {
public:
    explicit PinnedServices(ServiceListState s) : ServiceListNotifier(nullptr, std::nullopt) { setState(std::move(s)); }
};
class PinnedClients : public ClientListNotifier {
public:
    explicit PinnedClients(ClientListState s) : ClientListNotifier(nullptr, std::nullopt, nullptr) {
        setState(std::move(s));
    }
};
class PinnedMethods : public PaymentMethodsNotifier {
public:
    explicit PinnedMethods(PaymentMethodsState s) : PaymentMethodsNotifier(nullptr) { setState(std::move(s)); }
};

// The builders from here on put every record into company c1, the company the session and the
// product rows also use.
inline Employee employee(const QString& id, const QString& name) {
    Employee::Data d;
    d.id = id;
    d.companyId = QStringLiteral("c1");
    d.name = name;
    return Employee(std::move(d));
}

inline Service service(const QString& id, const QString& name, double price, bool active = true) {
    Service::Data d;
    d.id = id;
    d.companyId = QStringLiteral("c1");
    d.name = name;
    d.price = price;
    d.isActive = active;
    return Service(std::move(d));
}

inline Client client(const QString& id, const QString& name, const QString& type, double debt = 0,
                     std::optional<QString> phone = std::nullopt) {
    Client::Data d;
    d.id = id;
    d.companyId = QStringLiteral("c1");
    d.name = name;
    d.type = type;
    d.debt = debt;
    d.phone = std::move(phone);
    return Client(std::move(d));
}

inline PaymentMethod method(const QString& id, const QString& name, std::optional<QString> qr = std::nullopt,
                            bool active = true) {
    // The fields are filled by position, and the first three are all strings, so a changed order
    // in Data would still compile and put values in the wrong place.
    return PaymentMethod(PaymentMethod::Data{id, QStringLiteral("c1"), name, active, std::move(qr)});
}

// Has the same id and title as the company in pinnedSession. The two reach the code through
// different providers, so change them together.
inline Company company() {
    Company::Data d;
    d.id = QStringLiteral("c1");
    d.title = QStringLiteral("Тест");
    return Company(std::move(d));
}

// Owns everything one test needs. Members are destroyed in reverse order, so the directory,
// declared first, outlives the files opened in it.
struct Scope {
    QTemporaryDir dir;
    std::unique_ptr<PowerSyncDb> db;
    std::unique_ptr<test::QueueOver> queue;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<vx::ProviderContainer> container;

    // `productsSql`: INSERT statements of the warehouse's products. A broken product list (no local
    // database behind its repository) when `brokenProducts`.
    // `warehouse`: the selected warehouse's id, or none.
    // `extra`: further overrides, applied last.
    explicit Scope(const QStringList& productsSql, bool brokenProducts = false,
                   std::optional<QString> warehouse = QStringLiteral("w1"), std::vector<vx::Override> extra = {}) {
        db = runTask(PowerSyncDb::open(dir.filePath(QStringLiteral("velkaro.db"))));
        // The rows go in before the container exists, so the first load of the product list
        // already finds them.
        for (const QString& sql : productsSql) runTask(db->execute(sql));
        queue = std::make_unique<test::QueueOver>(db.get());
        preferences = std::make_unique<Preferences>(dir.filePath(QStringLiteral("prefs.ini")));
        // Only the inventory repository loses its database here; sales and the other readers keep
        // the real one, so a test can break the product list alone.
        PowerSyncDb* local = brokenProducts ? nullptr : db.get();
        // The inventory's company and warehouse are fixed to c1 and w1 whatever `warehouse` says.
        // With no warehouse selected the product list therefore still loads, and a test can fill a
        // cart before the checkout is refused.
        std::vector<vx::Override> overrides{
            testing::snackBarsOverride(),
            powerSyncDbProvider.overrideWithValue(db.get()),
            sharedPreferencesProvider.overrideWithValue(preferences.get()),
            currentCompanyProvider.overrideWithValue(std::optional<Company>(company())),
            selectedWarehouseIdProvider.overrideWithValue(warehouse),
            salesRepositoryProvider.overrideWithValue(std::make_shared<SalesRepository>(db.get(), queue->get())),
            checkoutSessionProvider.overrideWith([](vx::Ref& ref) { return ref.watch(pinnedSession); }),
            checkoutWarehousesProvider.overrideWith([](vx::Ref& ref) { return ref.watch(pinnedWarehouses); }),
            inventoryRepositoryProvider.overrideWithValue(std::make_shared<InventoryRepository>(nullptr, local, queue->get())),
            tableChangeSourceProvider.overrideWithValue(noTableChanges()),
            inventoryCompanyIdProvider.overrideWithValue(QStringLiteral("c1")),
            inventoryWarehouseIdProvider.overrideWithValue(QStringLiteral("w1")),
            employeeListProvider.overrideWith([](vx::Ref& ref) -> std::unique_ptr<EmployeeListNotifier> {
                // Watching, not just reading, is what makes a later setState on the pin rebuild
                // the notifier; the three overrides below work the same way.
                return std::make_unique<PinnedEmployees>(ref.watch(pinnedEmployees));
            }),
            serviceListProvider.overrideWith([](vx::Ref& ref) -> std::unique_ptr<ServiceListNotifier> {
                return std::make_unique<PinnedServices>(ref.watch(pinnedServices));
            }),
            clientListProvider.overrideWith([](vx::Ref& ref) -> std::unique_ptr<ClientListNotifier> {
                return std::make_unique<PinnedClients>(ref.watch(pinnedClients));
            }),
            paymentMethodsProvider.overrideWith([](vx::Ref& ref) -> std::unique_ptr<PaymentMethodsNotifier> {
                return std::make_unique<PinnedMethods>(ref.watch(pinnedMethods));
            })};
        for (vx::Override& o : extra) overrides.push_back(std::move(o));
        container = std::make_unique<vx::ProviderContainer>(std::move(overrides));
    }
    ~Scope() {
        // The container goes first because its providers hold plain pointers to the database and
        // the queue; the queue goes next because it was built over the database.
        container.reset();
        queue.reset();
        // A load the providers started may still be awaiting the database: each barrier lets every such
        // task take its next step, so none is left to touch the database once it is gone.
        for (int step = 0; step < 8; ++step) runTask(db->execute(QStringLiteral("SELECT 1")));
        db.reset();
    }
    vx::ProviderContainer& c() { return *container; }
};

// Returns the INSERT text for one product of c1 in w1, ready for Scope's `productsSql`. The cost
// price is fixed at 1, which is the cost a receipt line then shows.
inline QString product(const QString& id, const QString& name, const QString& sku, const QString& barcode,
                       int quantity, double price, int sold) {
    // An empty sku or barcode becomes a bare NULL and anything else is quoted: "" gives NULL,
    // while "4600001" gives '4600001'.
    const auto text = [](const QString& v) { return v.isEmpty() ? QStringLiteral("NULL") : "'" + v + "'"; };
    // The four strings replace %1 to %4 in a single call; each later arg() then fills the lowest
    // marker left, so quantity, price and sold must follow in that order. With 3, 333.5 and 0 the
    // row ends in 3, 333.5, 1, 0.
    return QStringLiteral("INSERT INTO products (id, company_id, warehouse_id, name, sku, barcode, quantity, "
                          "selling_price, cost_price, sold_last_30_days) VALUES ('%1', 'c1', 'w1', '%2', %3, %4, "
                          "%5, %6, 1, %7)")
        .arg(id, name, text(sku), text(barcode))
        .arg(quantity)
        .arg(price)
        .arg(sold);
}

}  // namespace sales_fixture
