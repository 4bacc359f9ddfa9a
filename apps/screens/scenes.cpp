#include "scenes.h"

#include "data/arrival_repository.h"
#include "providers/arrival_provider.h"
#include "providers/quick_create_requests_provider.h"
#include "data/power_sync_db.h"
#include "screens/clients/clients_screen_controller.h"
#include "screens/employees/edit_employee_controller.h"
#include "screens/employees/employees_screen_controller.h"
#include "stage.h"

#include <QAbstractItemModel>
#include <QUrl>

#include <algorithm>
#include <stdexcept>

namespace velkaro::screens {

namespace {

// A code no demo product carries: scanning it offers to create the product.
const QString kUnknownCode = QStringLiteral("4870001999990");

// ---- sign-in ----

QCoro::Task<> signInAttempt(Stage& stage) {
    QObject* login = stage.findClass("LoginScreenController");
    Stage::set(login, "ownerLogin", QStringLiteral("market@velkaro.kg"));
    Stage::set(login, "ownerPassword", QStringLiteral("demo-password"));
    Stage::call(login, "submitOwner");
    co_return;
}

QCoro::Task<> loginEmployee(Stage& stage) {
    Stage::call(stage.findClass("LoginScreenController"), "selectTab", {false});
    co_return;
}

QCoro::Task<> loginError(Stage& stage) {
    co_await signInAttempt(stage);
    QObject* login = stage.findClass("LoginScreenController");
    const std::function<bool()> ready1 = [login] { return !login->property("error").toString().isEmpty(); };
    const QString what1 = QStringLiteral("the sign-in error");
    co_await Stage::waitFor(ready1, what1);
}

QCoro::Task<> loginLoading(Stage& stage) {
    co_await signInAttempt(stage);
    QObject* login = stage.findClass("LoginScreenController");
    const std::function<bool()> ready2 = [login] { return login->property("isLoading").toBool(); };
    const QString what2 = QStringLiteral("the sign-in to start");
    co_await Stage::waitFor(ready2, what2);
}

QCoro::Task<> loginBiometric(Stage& stage) {
    QObject* login = stage.findClass("LoginScreenController");
    const std::function<bool()> ready3 = [login] { return login->property("showBiometric").toBool(); };
    const QString what3 = QStringLiteral("the biometric sign-in");
    co_await Stage::waitFor(ready3, what3);
}

// ---- warehouse choice ----

QCoro::Task<QObject*> warehouseScreen(Stage& stage) {
    QObject* screen = co_await stage.waitForObject("selectWarehouseScreen");
    QObject* ctl = stage.findClass("SelectWarehouseController");
    const std::function<bool()> ready4 = [ctl] { return !ctl->property("sections").toList().isEmpty(); };
    const QString what4 = QStringLiteral("the warehouse list");
    co_await Stage::waitFor(ready4, what4);
    co_return screen;
}

std::function<QCoro::Task<>(Stage&)> warehouseDialog(QString kind, bool onGroup = false) {
    return [kind, onGroup](Stage& stage) -> QCoro::Task<> {
        QObject* screen = co_await warehouseScreen(stage);
        QObject* ctl = stage.findClass("SelectWarehouseController");
        if (kind == QLatin1String("create")) {
            Stage::call(ctl, "openCreateWarehouse");
            co_return;
        }
        const QVariantMap first = ctl->property("sections").toList().first().toMap();
        const QVariantList cards = first.value(QStringLiteral("warehouses")).toList();
        Stage::set(screen, "target", onGroup || cards.isEmpty() ? QVariant(first) : cards.first());
        Stage::call(screen, "open", {kind});
    };
}

// ---- staff ----

QCoro::Task<QObject*> staffDialog(Stage& stage) {
    co_await warehouseScreen(stage);
    Stage::call(stage.findClass("SelectWarehouseController"), "openStaff");
    QObject* staff = stage.findClass("StaffDialogController");
    const std::function<bool()> ready5 = [staff] {
        // Loaded: neither list is still loading (status 0).
        return staff->property("employeesStatus").toInt() != 0 && staff->property("rolesStatus").toInt() != 0;
    };
    const QString what5 = QStringLiteral("the staff lists");
    co_await Stage::waitFor(ready5, what5);
    co_return staff;
}

QCoro::Task<> staffOpen(Stage& stage) {
    co_await staffDialog(stage);
}

QCoro::Task<> staffRoles(Stage& stage) {
    QObject* staff = co_await staffDialog(stage);
    Stage::call(staff, "selectTab", {1});
}

std::function<QCoro::Task<>(Stage&)> staffForm(QString which) {
    return [which](Stage& stage) -> QCoro::Task<> {
        QObject* staff = co_await staffDialog(stage);
        if (which == QLatin1String("newEmployee") || which == QLatin1String("employee")) {
            const QVariant form = which == QLatin1String("newEmployee")
                                      ? Stage::call(staff, "newEmployee")
                                      : Stage::call(staff, "editEmployee", {0});
            Stage::call(stage.find(QStringLiteral("employeeFormDialog")), "openFor", {form});
            co_return;
        }
        Stage::call(staff, "selectTab", {1});
        QVariant form;
        if (which == QLatin1String("newRole")) {
            form = Stage::call(staff, "newRole");
        } else {
            // The first role that is not the system's own.
            const int count = staff->property("roles").toList().size();
            for (int row = 0; row < count && !form.value<QObject*>(); ++row)
                form = Stage::call(staff, "editRole", {row});
        }
        Stage::call(stage.find(QStringLiteral("roleFormDialog")), "openFor", {form});
    };
}

// ---- staff screen ----

QCoro::Task<employees::EmployeesScreenController*> employeesScreen(Stage& stage) {
    auto* ctl = qobject_cast<employees::EmployeesScreenController*>(stage.findClass("EmployeesScreenController"));
    if (!ctl) throw std::runtime_error("the staff screen has no controller");
    const std::function<bool()> loaded = [ctl] {
        return ctl->listStatus() != employees::EmployeesScreenController::Loading;
    };
    const QString what = QStringLiteral("the staff list");
    co_await Stage::waitFor(loaded, what);
    co_return ctl;
}

QCoro::Task<> employeesNotFound(Stage& stage) {
    employees::EmployeesScreenController* ctl = co_await employeesScreen(stage);
    const QString typed = QStringLiteral("Зарина");
    Stage::set(stage.find(QStringLiteral("searchField")), "text", typed);
    ctl->setSearch(typed);
}

QCoro::Task<> employeesNew(Stage& stage) {
    employees::EmployeesScreenController* ctl = co_await employeesScreen(stage);
    ctl->add();
    co_await stage.waitForObject("employeeNameField");
}

// The editor over an employee, as the profile opens it.
QCoro::Task<> employeesEdit(Stage& stage) {
    employees::EmployeesScreenController* ctl = co_await employeesScreen(stage);
    const std::optional<Employee> employee = ctl->employee(QStringLiteral("e-2"));
    if (!employee) throw std::runtime_error("the demo employee e-2 is missing");
    auto* editor = new employees::EditEmployeeController(&stage.root().container(), employee, ctl);
    Stage::call(stage.find(QStringLiteral("editEmployeeSheet")), "openFor",
                {QVariant::fromValue<QObject*>(editor)});
    co_await stage.waitForObject("employeeNameField");
}

// ---- clients screen ----

QCoro::Task<clients::ClientsScreenController*> clientsScreen(Stage& stage) {
    auto* ctl = qobject_cast<clients::ClientsScreenController*>(stage.findClass("ClientsScreenController"));
    if (!ctl) throw std::runtime_error("the clients screen has no controller");
    const std::function<bool()> loaded = [ctl] {
        return ctl->listStatus() != clients::ClientsScreenController::Loading;
    };
    const QString what = QStringLiteral("the client list");
    co_await Stage::waitFor(loaded, what);
    co_return ctl;
}

QCoro::Task<> clientsNotFound(Stage& stage) {
    clients::ClientsScreenController* ctl = co_await clientsScreen(stage);
    const QString typed = QStringLiteral("Зарина");
    Stage::set(stage.find(QStringLiteral("searchField")), "text", typed);
    ctl->setSearch(typed);
}

QCoro::Task<> clientsNew(Stage& stage) {
    clients::ClientsScreenController* ctl = co_await clientsScreen(stage);
    ctl->add();
    co_await stage.waitForObject("clientNameField");
}

// The demo client "cl-1" with seven unpaid purchases and a paid one; the newest has two lines.
QCoro::Task<> seedClientSales(Stage& stage) {
    PowerSyncDb* db = stage.root().container().read(powerSyncDbProvider);
    const std::function<void(Transaction&)> write = [](Transaction& tx) {
        for (int i = 0; i < 8; ++i) {
            const QString id = QStringLiteral("demo-sale-%1").arg(i);
            const double total = 1200 + 350 * i;
            tx.execute(QStringLiteral("INSERT OR REPLACE INTO sales (id, company_id, client_id, employee_id, "
                                      "total_amount, received_amount, discount_amount, payment_method, status, notes, "
                                      "created_at) VALUES (?, ?, 'cl-1', 'e-2', ?, ?, ?, ?, 'completed', ?, ?)"),
                       {id, QString::fromLatin1(kCompanyId), total, i == 7 ? total : total - 600,
                        i == 0 ? 100.0 : 0.0, i % 2 ? QStringLiteral("card") : QStringLiteral("cash"),
                        i == 0 ? QVariant(QStringLiteral("Доставка к 18:00")) : QVariant(),
                        QStringLiteral("2026-02-%1T1%2:15:00").arg(20 - i, 2, 10, QLatin1Char('0')).arg(i % 10)});
        }
        tx.execute(QStringLiteral("INSERT OR REPLACE INTO employees (id, name) VALUES ('e-2', 'Айгерим')"));
        tx.execute(QStringLiteral("INSERT OR REPLACE INTO sale_items (id, sale_id, product_name, quantity, selling_price) "
                                  "VALUES ('demo-line-1', 'demo-sale-0', 'Чай зелёный 100 г', 2, 350), "
                                  "('demo-line-2', 'demo-sale-0', 'Сахар 1 кг', 5, 100)"));
    };
    co_await db->writeTransaction(write);
}

QCoro::Task<> clientsProfile(Stage& stage) {
    clients::ClientsScreenController* ctl = co_await clientsScreen(stage);
    co_await seedClientSales(stage);
    ctl->openProfile(QStringLiteral("cl-1"));
    co_await stage.waitForObject("debtCard");
    QObject* more = co_await stage.waitForObject("moreUnpaid");
    const std::function<bool()> ready = [more] { return !more->property("text").toString().isEmpty(); };
    const QString what = QStringLiteral("the purchase history");
    co_await Stage::waitFor(ready, what);
}

QCoro::Task<> clientsPurchase(Stage& stage) {
    co_await clientsProfile(stage);
    Stage::set(stage.find(QStringLiteral("profileTabs")), "currentIndex", 1);
    // Delegates are no QObject children of the window: the first entry is taken from its list.
    QObject* list = co_await stage.waitForObject("historyList");
    const std::function<bool()> filled = [list] { return list->property("count").toInt() > 0; };
    const QString what = QStringLiteral("the purchases");
    co_await Stage::waitFor(filled, what);
    QObject* entry = Stage::call(list, "itemAtIndex", {0}).value<QObject*>();
    if (!entry) throw std::runtime_error("the first purchase is not shown");
    Stage::set(entry, "expanded", true);
}

QCoro::Task<> clientsPay(Stage& stage) {
    co_await clientsProfile(stage);
    Stage::call(stage.find(QStringLiteral("payDebtDialog")), "open");
    co_await stage.waitForObject("payAmountField");
}

// ---- products ----

QCoro::Task<> inventoryEdit(Stage& stage) {
    QObject* ctl = stage.findClass("InventoryScreenController");
    QObject* grid = co_await stage.waitForObject("productGrid");
    const std::function<bool()> ready6 = [grid] { return grid->property("count").toInt() > 0; };
    const QString what6 = QStringLiteral("the products");
    co_await Stage::waitFor(ready6, what6);
    Stage::call(ctl, "openProduct", {0});
}

// ---- write-offs ----

QCoro::Task<QObject*> writeOffCatalogue(Stage& stage) {
    QObject* ctl = stage.findClass("WriteOffScreenController");
    const std::function<bool()> ready = [ctl] { return ctl->property("productCount").toInt() > 3; };
    const QString what = QStringLiteral("the write-off catalogue");
    co_await Stage::waitFor(ready, what);
    co_return ctl;
}

// Three lines: the first with nothing yet (amber), one with picked photos, one with a comment;
// `valid` gives the first one a comment too.
QCoro::Task<> writeOffLinesWith(Stage& stage, bool valid) {
    QObject* ctl = co_await writeOffCatalogue(stage);
    for (int row : {0, 0, 1, 2}) Stage::call(ctl, "tapProduct", {row});
    Stage::call(ctl, "setComment", {2, QStringLiteral("Разбита упаковка")});
    Stage::call(ctl, "setReason", {1, 2});
    const QString path = stage.root().filePath(QStringLiteral("writeoff.jpg"));
    if (!drawDemoPhoto(path, QStringLiteral("С"), 0xEF4444))
        throw std::runtime_error("the picked photo could not be drawn");
    Stage::call(ctl, "addPhotos", {1, QVariant::fromValue(QList<QUrl>{QUrl::fromLocalFile(path)})});
    Stage::call(ctl, "addPhotos", {1, QVariant::fromValue(QList<QUrl>{QUrl::fromLocalFile(path)})});
    Stage::call(ctl, "setReason", {0, 1});
    if (valid) Stage::call(ctl, "setComment", {0, QStringLiteral("Истёк 10.03")});
    const std::function<bool()> ready = [ctl] { return ctl->property("lineCount").toInt() == 3; };
    const QString what = QStringLiteral("the write-off lines");
    co_await Stage::waitFor(ready, what);
    if (stage.narrow()) Stage::call(stage.find(QStringLiteral("writeOffSheet")), "open");
}

QCoro::Task<> writeOffLines(Stage& stage) {
    co_await writeOffLinesWith(stage, false);
}

QCoro::Task<> writeOffBar(Stage& stage) {
    QObject* ctl = co_await writeOffCatalogue(stage);
    for (int row : {0, 0, 1}) Stage::call(ctl, "tapProduct", {row});
}

QCoro::Task<> writeOffConfirm(Stage& stage) {
    co_await writeOffLinesWith(stage, true);
    QObject* ctl = stage.findClass("WriteOffScreenController");
    Stage::call(ctl, "requestWriteOff");
    QObject* dialog = stage.find(QStringLiteral("confirmDialog"));
    const std::function<bool()> ready = [dialog] { return dialog->property("opened").toBool(); };
    const QString what = QStringLiteral("the write-off confirmation");
    co_await Stage::waitFor(ready, what);
}

// ---- stock counts ----

QCoro::Task<QObject*> auditStarted(Stage& stage) {
    QObject* ctl = stage.findClass("AuditScreenController");
    Stage::call(ctl, "startAudit");
    const std::function<bool()> ready = [ctl] { return ctl->property("lineCount").toInt() > 3; };
    const QString what = QStringLiteral("the audit lines");
    co_await Stage::waitFor(ready, what);
    co_return ctl;
}

// Counts on the first three lines: one matching, one over, one short (with a value lost).
constexpr int kCountOffsets[] = {0, 2, -4};

QCoro::Task<QObject*> auditCounted(Stage& stage) {
    QObject* ctl = co_await auditStarted(stage);
    auto* lines = ctl->property("lines").value<QAbstractItemModel*>();
    const QHash<int, QByteArray> roles = lines->roleNames();
    const int idRole = roles.key("lineId");
    const int expectedRole = roles.key("expected");
    for (int row = 0; row < 3; ++row) {
        const QModelIndex index = lines->index(row, 0);
        const int count = std::max(0, lines->data(index, expectedRole).toInt() + kCountOffsets[row]);
        Stage::call(ctl, "saveQuantity", {lines->data(index, idRole).toString(), QString::number(count)});
    }
    const std::function<bool()> ready = [ctl] {
        return ctl->property("matchCount").toInt() + ctl->property("surplusCount").toInt() +
                   ctl->property("shortageCount").toInt() ==
               3;
    };
    const QString what = QStringLiteral("the counted lines");
    co_await Stage::waitFor(ready, what);
    co_return ctl;
}

QCoro::Task<> auditCount(Stage& stage) {
    co_await auditCounted(stage);
}

QCoro::Task<> auditResume(Stage& stage) {
    QObject* ctl = co_await auditCounted(stage);
    Stage::call(ctl, "saveDraft");
    const std::function<bool()> ready = [ctl] { return ctl->property("resumeVisible").toBool(); };
    const QString what = QStringLiteral("the resume button");
    co_await Stage::waitFor(ready, what);
}

std::function<QCoro::Task<>(Stage&)> auditDialog(const char* request, const char* dialogName) {
    return [request, dialogName](Stage& stage) -> QCoro::Task<> {
        QObject* ctl = co_await auditCounted(stage);
        Stage::call(ctl, request);
        QObject* dialog = stage.find(QString::fromLatin1(dialogName));
        const std::function<bool()> ready = [dialog] { return dialog->property("opened").toBool(); };
        const QString what = QStringLiteral("the audit dialog");
        co_await Stage::waitFor(ready, what);
    };
}

// ---- goods receipt ----

QCoro::Task<QObject*> receiptCatalogue(Stage& stage) {
    QObject* ctl = stage.findClass("ArrivalScreenController");
    const std::function<bool()> ready7 = [ctl] { return ctl->property("productCount").toInt() > 0; };
    const QString what7 = QStringLiteral("the receipt catalogue");
    co_await Stage::waitFor(ready7, what7);
    co_return ctl;
}

QCoro::Task<> receiptLines(Stage& stage) {
    co_await receiptCatalogue(stage);
    vx::ProviderContainer& c = stage.root().container();
    const QList<Product> products = c.read(arrivalAllProductsProvider).valueOr({});
    const std::pair<const char*, int> picked[] = {
        {"demo-p1", 24}, {"demo-p3", 6}, {"demo-p8", 50}, {"demo-p10", 3}};
    for (const auto& [id, quantity] : picked)
        for (const Product& p : products)
            if (p.id() == QLatin1String(id)) c.notifier(currentArrivalProvider)->addItem(p, quantity);
    c.setState(arrivalCommentProvider, QStringLiteral("Поставка от 12.03, накладная №418"));
    QObject* ctl = stage.findClass("ArrivalScreenController");
    const std::function<bool()> ready8 = [ctl] { return ctl->property("lineCount").toInt() == 4; };
    const QString what8 = QStringLiteral("the invoice lines");
    co_await Stage::waitFor(ready8, what8);
}

QCoro::Task<> receiptSheet(Stage& stage) {
    co_await receiptLines(stage);
    // Wide windows show the invoice beside the catalogue; narrow ones in this sheet.
    if (stage.narrow()) Stage::call(stage.find(QStringLiteral("invoiceSheet")), "open");
}

// A scanned code no product carries opens the quick creation; the request waits for the form.
QCoro::Task<QObject*> quickCreate(Stage& stage) {
    co_await receiptCatalogue(stage);
    auto requests = stage.root().container().read(arrival::quickCreateRequestsProvider);
    stage.keep([](std::shared_ptr<arrival::QuickCreateRequests> r) -> QCoro::Task<> {
        co_await r->request(kUnknownCode);
    }(requests));
    QObject* dialog = stage.find(QStringLiteral("quickCreateDialog"));
    const std::function<bool()> ready9 = [dialog] {
        return dialog->property("form").value<QObject*>() != nullptr;
    };
    const QString what9 = QStringLiteral("the quick creation form");
    co_await Stage::waitFor(ready9, what9);
    co_return dialog->property("form").value<QObject*>();
}

QCoro::Task<> receiptCreate(Stage& stage) {
    co_await quickCreate(stage);
}

QString pickedPhoto(Stage& stage) {
    const QString path = stage.root().filePath(QStringLiteral("picked.jpg"));
    if (!drawDemoPhoto(path, QStringLiteral("К"), 0x6366F1))
        throw std::runtime_error("the picked photo could not be drawn");
    return path;
}

QCoro::Task<> receiptPhoto(Stage& stage) {
    QObject* form = co_await quickCreate(stage);
    Stage::call(form, "setPhoto", {pickedPhoto(stage), QStringLiteral("jpg")});
    // Filled in as a user would: the form's fields live in the controller's `fields`.
    QObject* fields = form->property("fields").value<QObject*>();
    if (!fields) throw std::runtime_error("the quick creation form has no fields");
    Stage::set(fields, "name", QStringLiteral("Кефир 2,5% 1 л"));
    Stage::set(fields, "costPrice", QStringLiteral("72"));
    Stage::set(fields, "sellingPrice", QStringLiteral("95"));
    Stage::set(fields, "quantity", QStringLiteral("12"));
}

QCoro::Task<> receiptCrop(Stage& stage) {
    QObject* form = co_await quickCreate(stage);
    Stage::call(form, "photoPicked", {QUrl::fromLocalFile(pickedPhoto(stage))});
    co_await stage.waitForObject("imageCropDialog");
}

// ---- services ----

QCoro::Task<QObject*> servicesCatalogue(Stage& stage) {
    QObject* ctl = stage.findClass("ServicesScreenController");
    const std::function<bool()> ready = [ctl] { return ctl->property("catalogueStatus").toInt() != 0; };
    const QString what = QStringLiteral("the service catalogue");
    co_await Stage::waitFor(ready, what);
    co_return ctl;
}

QCoro::Task<> servicesRequests(Stage& stage) {
    QObject* ctl = co_await servicesCatalogue(stage);
    Stage::call(ctl, "selectTab", {1});
    QObject* requests = stage.findClass("ServiceRequestsTabController");
    const std::function<bool()> ready = [requests] { return requests->property("status").toInt() != 0; };
    const QString what = QStringLiteral("the service requests");
    co_await Stage::waitFor(ready, what);
}

QCoro::Task<> servicesComplete(Stage& stage) {
    co_await servicesRequests(stage);
    // The request in progress offers "Завершить".
    Stage::call(stage.find(QStringLiteral("completeRequestDialog")), "openFor", {QStringLiteral("sr-3")});
}

QCoro::Task<QObject*> servicesEditor(Stage& stage, int row) {
    QObject* ctl = co_await servicesCatalogue(stage);
    if (row < 0)
        Stage::call(ctl, "openNewService");
    else
        Stage::call(ctl, "openService", {row});
    QObject* sheet = co_await stage.waitForObject("editServiceSheet");
    co_return sheet->property("editor").value<QObject*>();
}

QCoro::Task<> servicesNew(Stage& stage) {
    co_await servicesEditor(stage, -1);
}

// The second service of the catalogue (A to Z) has a photo.
QCoro::Task<> servicesEdit(Stage& stage) {
    co_await servicesEditor(stage, 1);
}

QCoro::Task<> servicesPhoto(Stage& stage) {
    QObject* editor = co_await servicesEditor(stage, -1);
    if (!editor) throw std::runtime_error("the service editor did not open");
    Stage::call(editor, "galleryPicked", {QUrl::fromLocalFile(pickedPhoto(stage))});
    Stage::set(editor, "name", QStringLiteral("Чистка ковров"));
    Stage::set(editor, "price", QStringLiteral("1500,5"));
    Stage::set(editor, "category", QStringLiteral("Уборка"));
    Stage::set(editor, "description", QStringLiteral("Выезд на дом, сушка включена"));
}

// ---- shell ----

QCoro::Task<> shellCollapsed(Stage& stage) {
    QObject* shell = co_await stage.waitForObject("appShellController");
    if (!shell->property("collapsed").toBool()) Stage::call(shell, "toggleCollapsed");
}

void noStaff(DemoOptions& o) {
    o.content.staff = false;
}

// The screen's list, by its controller's status and error properties.
struct ListOf {
    const char* controller;
    const char* status;
    const char* error;
};
const ListOf kLists[] = {{"InventoryScreenController", "listStatus", "listError"},
                         {"ArrivalScreenController", "catalogueStatus", "catalogueError"},
                         {"SelectWarehouseController", "listStatus", "listError"},
                         {"EmployeesScreenController", "listStatus", "listError"},
                         {"ServicesScreenController", "catalogueStatus", "catalogueError"},
                         {"ServiceRequestsTabController", "status", "error"}};

}  // namespace

QCoro::Task<> screenLoaded(Stage& stage) {
    for (const ListOf& list : kLists) {
        QObject* ctl = stage.tryFindClass(list.controller);
        if (!ctl) continue;
        const char* status = list.status;
        const QString what = QString::fromLatin1(list.controller) + QStringLiteral(" to load");
        std::function<bool()> loaded = [ctl, status] { return ctl->property(status).toInt() != 0; };
        co_await Stage::waitFor(loaded, what);
        if (ctl->property(status).toInt() == 2)
            throw std::runtime_error(
                QStringLiteral("%1 failed to load: %2")
                    .arg(QString::fromLatin1(list.controller), ctl->property(list.error).toString())
                    .toStdString());
    }
}

DemoSession sessionForRoute(const QString& route) {
    const QString path = route.section(u'?', 0, 0);
    if (path == QLatin1String("/login")) return DemoSession::SignedOut;
    if (path == QLatin1String("/select-warehouse")) return DemoSession::Owner;
    return DemoSession::OwnerAtWork;
}

const QList<Scene>& scenes() {
    static const QList<Scene> list = {
        {"login-employee", "sign-in, employee tab", "/login", {}, loginEmployee, {}},
        {"login-error", "sign-in refused", "/login", {}, loginError, {}},
        {"login-loading",
         "sign-in waiting for the server",
         "/login",
         [](DemoOptions& o) { o.backend.signInHangs = true; },
         loginLoading,
         {}},
        {"login-biometric",
         "sign-in with the biometric re-login offered",
         "/login",
         [](DemoOptions& o) { o.biometric = true; },
         loginBiometric,
         {}},
        {"warehouses-empty",
         "warehouse choice of a company without warehouses",
         "/select-warehouse",
         [](DemoOptions& o) { o.content.warehouses = false; },
         {},
         {}},
        {"warehouse-create",
         "new warehouse dialog (with the map)",
         "/select-warehouse",
         {},
         warehouseDialog(QStringLiteral("create")),
         {}},
        {"warehouse-group",
         "new group dialog",
         "/select-warehouse",
         {},
         warehouseDialog(QStringLiteral("group")),
         {}},
        {"warehouse-rename",
         "rename warehouse dialog",
         "/select-warehouse",
         {},
         warehouseDialog(QStringLiteral("rename")),
         {}},
        {"warehouse-move",
         "move warehouse to a group dialog",
         "/select-warehouse",
         {},
         warehouseDialog(QStringLiteral("move")),
         {}},
        {"warehouse-rename-group",
         "rename group dialog",
         "/select-warehouse",
         {},
         warehouseDialog(QStringLiteral("renameGroup"), true),
         {}},
        {"staff", "staff dialog, employees", "/select-warehouse", {}, staffOpen, {}},
        {"staff-roles", "staff dialog, roles", "/select-warehouse", {}, staffRoles, {}},
        {"staff-empty",
         "staff dialog of a company without staff",
         "/select-warehouse",
         noStaff,
         staffOpen,
         {}},
        {"staff-empty-roles", "staff dialog without roles", "/select-warehouse", noStaff, staffRoles, {}},
        {"staff-new-employee",
         "new employee form",
         "/select-warehouse",
         {},
         staffForm(QStringLiteral("newEmployee")),
         {}},
        {"staff-employee",
         "employee form",
         "/select-warehouse",
         {},
         staffForm(QStringLiteral("employee")),
         {}},
        {"staff-new-role",
         "new role form",
         "/select-warehouse",
         {},
         staffForm(QStringLiteral("newRole")),
         {}},
        {"staff-role", "role form", "/select-warehouse", {}, staffForm(QStringLiteral("role")), {}},
        {"employees-empty", "staff screen of a company without staff", "/employees", noStaff, {}, {}},
        {"employees-not-found",
         "staff screen with a search that finds nobody",
         "/employees",
         {},
         employeesNotFound,
         {}},
        {"employees-new", "employee editor, new employee", "/employees", {}, employeesNew, {}},
        {"employees-edit", "employee editor, an employee", "/employees", {}, employeesEdit, {}},
        {"clients-empty",
         "clients screen of a company without clients",
         "/clients",
         [](DemoOptions& o) { o.backend.clients = false; },
         {},
         {}},
        {"clients-not-found", "clients screen with a search that finds nobody", "/clients", {}, clientsNotFound, {}},
        {"clients-new", "client editor, new client", "/clients", {}, clientsNew, {}},
        {"clients-profile", "client profile with the debt card", "/clients", {}, clientsProfile, {}},
        {"clients-purchase", "client profile, history with an opened purchase", "/clients", {}, clientsPurchase, {}},
        {"clients-pay", "client profile, repayment dialog", "/clients", {}, clientsPay, {}},
        {"inventory-empty",
         "products of a warehouse without products",
         "/inventory",
         [](DemoOptions& o) { o.content.products = false; },
         {},
         {}},
        {"inventory-edit", "product edit sheet", "/inventory", {}, inventoryEdit, {}},
        {"writeoff-lines", "write-off with lines (the sheet on narrow windows)", "/write-offs", {}, writeOffLines, {}},
        {"writeoff-lines-staff",
         "write-off with lines, an employee who sees no costs",
         "/write-offs",
         [](DemoOptions& o) {
             o.session = DemoSession::EmployeeAtWork;
             o.role = QStringLiteral("storekeeper");
         },
         writeOffLines,
         {}},
        {"writeoff-bar", "write-off with lines, the bar of narrow windows", "/write-offs", {}, writeOffBar, {}},
        {"writeoff-confirm", "write-off confirmation", "/write-offs", {}, writeOffConfirm, {}},
        {"audit-count", "stock count with a match, a surplus and a shortage", "/audit", {}, auditCount, {}},
        {"audit-resume", "stock count start view offering a draft", "/audit", {}, auditResume, {}},
        {"audit-exit", "stock count exit dialog", "/audit", {}, auditDialog("requestExit", "exitDialog"), {}},
        {"audit-complete",
         "stock count completion dialog with unchecked lines",
         "/audit",
         {},
         auditDialog("requestComplete", "completeDialog"),
         {}},
        {"income-lines", "goods receipt with invoice lines", "/income", {}, receiptLines, {}},
        {"income-sheet",
         "goods receipt with the invoice sheet open (narrow)",
         "/income",
         {},
         receiptSheet,
         {}},
        {"income-create", "quick product creation for a scanned code", "/income", {}, receiptCreate, {}},
        {"income-photo", "quick product creation with a photo", "/income", {}, receiptPhoto, {}},
        {"income-crop", "photo crop dialog", "/income", {}, receiptCrop, {}},
        {"services-empty",
         "services of a company without services",
         "/services",
         [](DemoOptions& o) { o.content.services = false; },
         {},
         {}},
        {"services-requests", "services, the requests tab", "/services", {}, servicesRequests, {}},
        {"services-requests-empty",
         "services, the requests tab without requests",
         "/services",
         [](DemoOptions& o) { o.backend.serviceRequests = false; },
         servicesRequests,
         {}},
        {"services-new", "new service editor", "/services", {}, servicesNew, {}},
        {"services-edit", "service editor of a service with a photo", "/services", {}, servicesEdit, {}},
        {"services-photo", "new service editor with a picked photo", "/services", {}, servicesPhoto, {}},
        {"services-complete", "completion of a service request", "/services", {}, servicesComplete, {}},
        {"shell-collapsed", "shell with the sidebar collapsed", "/dashboard", {}, shellCollapsed, {}},
        {"shell-kitchen",
         "shell of a café (kitchen mode)",
         "/kitchen-analytics",
         [](DemoOptions& o) { o.backend.kitchen = true; },
         {},
         {}},
        {"map-picker",
         "location picker, empty and on a known place",
         {},
         {},
         {},
         QStringLiteral("qrc:/screens/qml/MapPickerScene.qml")},
        {"gallery", "shared components", {}, {}, {}, QStringLiteral("qrc:/screens/qml/GalleryScene.qml")},
    };
    return list;
}

const Scene* findScene(const QString& name) {
    for (const Scene& s : scenes())
        if (s.name == name) return &s;
    return nullptr;
}

}  // namespace velkaro::screens
