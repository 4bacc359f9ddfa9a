/*
 * Supplies the staff dialog with a provider container and with the warehouses its employee form
 * offers. In normal use the container is the root one and the warehouses come from a query on the
 * local database, which follows the current company. With VELKARO_STAFF_DEMO set, demoScope builds
 * a second container once: its overrides fix the company, rights, roles and warehouses, and its
 * client sends requests to demoBackend instead of a server. The demo roles feed both the backend's
 * answer and the roles override, so the two agree.
 */
#include "screens/staff/staff_scope.h"

#include "app/app_scope.h"
#include "data/employee_repository.h"
#include "data/power_sync_db.h"
#include "providers/auth_provider.h"
#include "providers/employee_provider.h"
#include "screens/staff/staff_rights.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <memory>

namespace velkaro::staff {

namespace {

// companyId is taken by value because the coroutine suspends at the query, and a reference to the
// caller's string could be gone by then. The db pointer is not owned and has to stay valid until
// the query returns.
QCoro::Task<QList<Warehouse>> readLocalWarehouses(PowerSyncDb* db, QString companyId) {
    const QString sql =
        QString::fromLatin1("SELECT * FROM warehouses WHERE organization_id = ? ORDER BY name");
    const QVariantList params{companyId};
    const Rows rows = co_await db->getAll(sql, params);
    QList<Warehouse> out;
    for (const Row& row : rows) out << Warehouse::fromJson(row);
    co_return out;
}

// Wraps a list that is already at hand in a task, so that callers needing no query match the
// provider's return type. The parameter is by value, which puts the list in the coroutine's own
// frame.
QCoro::Task<QList<Warehouse>> fixedWarehouses(QList<Warehouse> warehouses) {
    co_return warehouses;
}

}  // namespace

// The lambda is a plain function that returns a task, not a coroutine: both watches run before any
// suspension, and ref is not used after the lambda returns.
const vx::FutureProvider<QList<Warehouse>> localWarehousesForDialogProvider{
    "localWarehousesForDialog", [](vx::Ref& ref) -> QCoro::Task<QList<Warehouse>> {
        const std::optional<Company> company = ref.watch(currentCompanyProvider);
        // Without a company the list is empty and the database provider is not watched at all.
        if (!company) return fixedWarehouses({});
        return readLocalWarehouses(ref.watch(powerSyncDbProvider), company->id());
    }};

vx::ProviderContainer* applicationScope() {
    return rootContainer();
}

namespace {

constexpr auto kDemoCompany = "demo-company";

// role is a QJsonValue rather than a string so that a row can carry a JSON null, as e-1 does for
// an employee with no role.
QJsonObject employeeRow(const char* id, const char* name, const char* login, const QJsonValue& role,
                        bool active) {
    return {{"id", id},
            {"company_id", kDemoCompany},
            {"name", QString::fromUtf8(name)},
            {"pin_code", login},
            {"role_id", role},
            {"is_active", active},
            {"salary_type", "monthly"}};
}

QJsonObject roleRow(const char* id, const char* name, const char* permissions, bool system = false) {
    return {{"id", id},
            {"company_id", kDemoCompany},
            {"name", QString::fromUtf8(name)},
            {"permissions", permissions},
            {"is_system", system}};
}

// The rows cover the cases the list has to draw: an inactive employee (e-4), a role id that
// demoRoles does not contain (e-3) and no role at all (e-1).
QJsonArray demoEmployees() {
    // By name from Z to A, as the backend answers.
    return {employeeRow("e-5", "Эрмек Токтогулов", "QK7M-2XWP", "r-manager", true),
            employeeRow("e-4", "Нурлан Осмонов", "H3ZP-9R4T", "r-cashier", false),
            employeeRow("e-3", "Мария Ким", "B8NW-TT62", "r-deleted", true),
            employeeRow("e-2", "Айгуль Бекова", "DEMO-CASH", "r-cashier", true),
            employeeRow("e-1", "Азамат Джумабаев", "AZ4M-7KQE", QJsonValue(), true)};
}

// Permissions are one string in braces, not a JSON array. Only r-system is marked as a system
// role; the others take the default false.
QJsonArray demoRoles() {
    return {roleRow("r-manager", "Менеджер", "{dashboard,sales,income,transfer,inventory,clients,reports}"),
            roleRow("r-cashier", "Кассир", "{sales,clients}"),
            roleRow("r-system", "Администратор", "{dashboard,sales,income,employees,settings}", true),
            roleRow("r-kitchen", "Кухня", "{inventory,kitchen_display}")};
}

// Answers the staff requests of the demo from canned rows.
QCoro::Task<HttpResponse> demoBackend(HttpRequest request, bool empty) {
    HttpResponse response;
    response.status = 200;
    const QString path = request.url.path();
    QJsonValue body;
    // Paths are matched by their ending, so the base address does not matter. The query string is
    // not part of path(), so filters and sorting in a request have no effect on the rows returned.
    if (path.endsWith(QLatin1String("/rpc/is_login_taken")))
        body = false;
    else if (path.endsWith(QLatin1String("/rpc/role_has_pin")))
        body = true;
    else if (path.endsWith(QLatin1String("/employees")))
        body = empty ? QJsonArray() : demoEmployees();
    else if (path.endsWith(QLatin1String("/roles")))
        body = empty ? QJsonArray() : demoRoles();
    else
        body = QJsonArray();
    // A JSON document made from a variant holds only an object or an array, so a boolean body
    // comes out empty here. The next line writes the literal true or false for that case.
    response.body = QJsonDocument::fromVariant(body.toVariant()).toJson(QJsonDocument::Compact);
    if (body.isBool()) response.body = body.toBool() ? "true" : "false";
    co_return response;
}

// The container keeps a raw pointer to the client through an override. Members are destroyed in
// reverse order, so the container has to stay declared after the client.
struct DemoScope {
    std::unique_ptr<SupabaseClient> client;
    std::unique_ptr<vx::ProviderContainer> container;
};

}  // namespace

vx::ProviderContainer* demoScope() {
    static std::unique_ptr<DemoScope> scope;  // lives as long as the screenshot process
    // The variable is read on each call, before the cached scope is looked at: once it is unset
    // the result is null again. Changing it from "demo" to "empty" after the first build has no
    // effect, and any value other than "empty" gives the filled demo.
    const QString kind = qEnvironmentVariable("VELKARO_STAFF_DEMO");
    if (kind.isEmpty()) return nullptr;
    if (scope) return scope->container.get();
    const bool empty = kind == QLatin1String("empty");
    auto next = std::make_unique<DemoScope>();
    next->client =
        std::make_unique<SupabaseClient>(QUrl(QStringLiteral("http://demo.invalid")), QStringLiteral("demo"));
    // The flag goes to demoBackend as an argument, so it is stored in the coroutine's frame and
    // does not depend on this lambda while a request runs.
    next->client->setTransport([empty](HttpRequest r) { return demoBackend(std::move(r), empty); });
    SupabaseClient* client = next->client.get();

    Company::Data company;
    company.id = QString::fromLatin1(kDemoCompany);
    company.title = QStringLiteral("Демо компания");

    QList<Role> roles;
    if (!empty)
        for (const QJsonValue row : demoRoles()) roles << Role::fromJson(row.toObject());
    QList<Warehouse> warehouses;
    if (!empty) {
        for (const char* name : {"Магазин на Советской", "Центральный склад", "Склад Ош"}) {
            Warehouse::Data w;
            // The size is read before the append, so the ids run w-1, w-2, w-3.
            w.id = QStringLiteral("w-") + QString::number(warehouses.size() + 1);
            w.companyId = company.id;
            w.name = QString::fromUtf8(name);
            warehouses << Warehouse(std::move(w));
        }
    }
    // company is moved from here, so its id must be used before this point, as the warehouse loop
    // does. The override lambdas hold copies of roles and warehouses because they can run long
    // after this function has returned.
    next->container = std::make_unique<vx::ProviderContainer>(std::vector<vx::Override>{
        supabaseClientProvider.overrideWithValue(client),
        currentCompanyProvider.overrideWithValue(Company(std::move(company))),
        tableChangeSourceProvider.overrideWithValue(noTableChanges()),
        staffRightsProvider.overrideWithValue(StaffRights{true, {}}),
        rolesListProvider.overrideWith(
            [roles](vx::Ref&, vx::StreamSink<QList<Role>> sink) { sink.add(sortRolesByName(roles)); }),
        localWarehousesForDialogProvider.overrideWith(
            [warehouses](vx::Ref&) { return fixedWarehouses(warehouses); })});
    // Stored only when complete: if building throws, scope stays null and the next call starts
    // afresh.
    scope = std::move(next);
    return scope->container.get();
}

}  // namespace velkaro::staff
