/*
 * Holds the catalogue of named pictures and the coroutines that bring the application into the
 * state each one shows. An entry of scenes() has a name, a description, a route, a hook that
 * changes the demo options before the company is opened, a driver that runs once the page is up,
 * and a QML file for scenes without a route. Drivers look up controllers and items through Stage,
 * wait for a condition and then act, since data arrives asynchronously. Smaller drivers build on
 * shared loaders that return the controller once its data is there.
 */
#include "scenes.h"

#include "data/arrival_repository.h"
#include "providers/arrival_provider.h"
#include "providers/cart_provider.h"
#include "providers/client_provider.h"
#include "providers/currency_provider.h"
#include "providers/employee_provider.h"
#include "providers/inventory_provider.h"
#include "providers/payment_methods_provider.h"
#include "providers/quick_create_requests_provider.h"
#include "providers/receipt_settings_provider.h"
#include "data/power_sync_db.h"
#include "models/record_json.h"
#include "screens/clients/clients_screen_controller.h"
#include "screens/employees/edit_employee_controller.h"
#include "screens/employees/employees_screen_controller.h"
#include "demo_printers.h"
#include "stage.h"
#include "update_scenes.h"

#include <qcorotimer.h>
#include <QAbstractItemModel>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace velkaro::screens {

namespace {

// ---- receipt printers ----

QList<ThermalPrinterDevice> demoPrinters() {
    // The third printer has no name, so the chooser also shows how it lists such a device.
    // choosePrinter() depends on this list: it waits for three entries and picks the second by its
    // address, so a change here has to be made there too.
    return {{QStringLiteral("XP-58 Касса 1"), QStringLiteral("66:22:AA:01:5C:10")},
            {QStringLiteral("MPT-II"), QStringLiteral("86:67:7A:12:0B:3E")},
            {QString(), QStringLiteral("DC:0D:30:4F:21:A7")}};
}

// The second printer found becomes the default one, as a tap on its row makes it.
QCoro::Task<> choosePrinter(Stage& stage) {
    QObject* chooser = stage.find(QStringLiteral("thermalPrinterSelectorCtl"));
    // Waits for the full count and not for the first device, because the search reports them one
    // by one and the second must be listed before it can be chosen. The condition is a named local
    // so that it outlives the wait.
    const std::function<bool()> found = [chooser] { return chooser->property("devices").toList().size() == 3; };
    co_await Stage::waitFor(found, QStringLiteral("the printers to be found"));
    Stage::call(chooser, "choose", {QStringLiteral("86:67:7A:12:0B:3E")});
}

// ---- settings sheets ----

const QString kSettingsSheets = QStringLiteral("qrc:/screens/qml/SettingsSheetsScene.qml");

// The first printer has the same text as name and label, the second an address as its name and a
// readable label, so the settings sheet shows both kinds.
QList<SystemPrinter> demoSystemPrinters() {
    return {SystemPrinter{QStringLiteral("Office-Laser"), QStringLiteral("Office-Laser"), false, true},
            SystemPrinter{QStringLiteral("ipp://192.168.1.40/printers/kassa"), QStringLiteral("Касса 2 (PDF)"),
                          false, true}};
}

// Declared ahead of its definition in the point of sale section, because the settings sheets below
// need the same payment methods.
QCoro::Task<> salePaymentMethods(Stage& stage);

// The three payment methods of the point of sale, one with a QR picture, then a sheet of the scene.
QCoro::Task<> openSettingsSheet(Stage& stage, const char* function, QVariantList args = {}) {
    vx::ProviderContainer& c = stage.root().container();
    // The product list has to be there first: salePaymentMethods() borrows a product's picture as
    // the QR code, and with no products read yet the method would have no picture.
    const std::function<bool()> stocked = [&c] { return c.read(inventoryProvider).hasValue(); };
    const QString what = QStringLiteral("the product list");
    co_await Stage::waitFor(stocked, what);
    co_await salePaymentMethods(stage);
    Stage::call(stage.find(QStringLiteral("settingsSheetsScene")), function, args);
    // No property is watched for the opened sheet. The fixed pause gives it time to appear before
    // the caller looks for controls inside it, as the 58 mm receipt scene does right after this
    // returns.
    co_await QCoro::sleepFor(std::chrono::milliseconds(400));
}

// A code no demo product carries: scanning it offers to create the product.
const QString kUnknownCode = QStringLiteral("4870001999990");

// ---- sign-in ----

QCoro::Task<> signInAttempt(Stage& stage) {
    // Fills in the owner's form and submits it without waiting for the answer. loginError() and
    // loginLoading() share it and differ in what they wait for afterwards: the refusal or the
    // running request.
    QObject* login = stage.findClass("LoginScreenController");
    Stage::set(login, "ownerLogin", QStringLiteral("market@velkaro.kg"));
    Stage::set(login, "ownerPassword", QStringLiteral("demo-password"));
    Stage::call(login, "submitOwner");
    // There is nothing to await here, so this statement is what makes the function a coroutine
    // with a task to return.
    co_return;
}

QCoro::Task<> loginEmployee(Stage& stage) {
    // The argument false selects the employee side of the sign-in form.
    Stage::call(stage.findClass("LoginScreenController"), "selectTab", {false});
    co_return;
}

QCoro::Task<> loginError(Stage& stage) {
    co_await signInAttempt(stage);
    QObject* login = stage.findClass("LoginScreenController");
    // The refusal comes back later from the backend and shows up as a text in `error`, so an empty
    // text means that the answer is still on its way.
    const std::function<bool()> ready1 = [login] { return !login->property("error").toString().isEmpty(); };
    const QString what1 = QStringLiteral("the sign-in error");
    co_await Stage::waitFor(ready1, what1);
}

QCoro::Task<> loginLoading(Stage& stage) {
    co_await signInAttempt(stage);
    QObject* login = stage.findClass("LoginScreenController");
    // Works together with the scene's signInHangs option: the backend does not answer, so the
    // controller remains in its loading state while the picture is taken.
    const std::function<bool()> ready2 = [login] { return login->property("isLoading").toBool(); };
    const QString what2 = QStringLiteral("the sign-in to start");
    co_await Stage::waitFor(ready2, what2);
}

QCoro::Task<> loginBiometric(Stage& stage) {
    QObject* login = stage.findClass("LoginScreenController");
    // The offer depends on the `biometric` option, which stores saved owner credentials and
    // replaces the biometric service. In a scene without that option this wait would have nothing
    // to wait for.
    const std::function<bool()> ready3 = [login] { return login->property("showBiometric").toBool(); };
    const QString what3 = QStringLiteral("the biometric sign-in");
    co_await Stage::waitFor(ready3, what3);
}

// ---- warehouse choice ----

QCoro::Task<QObject*> warehouseScreen(Stage& stage) {
    // Returns the page item, not the controller, because the dialogs are opened through functions
    // of the page. It expects at least one section, so the scene of a company without warehouses
    // goes without this driver.
    QObject* screen = co_await stage.waitForObject("selectWarehouseScreen");
    QObject* ctl = stage.findClass("SelectWarehouseController");
    const std::function<bool()> ready4 = [ctl] { return !ctl->property("sections").toList().isEmpty(); };
    const QString what4 = QStringLiteral("the warehouse list");
    co_await Stage::waitFor(ready4, what4);
    co_return screen;
}

// Makes the driver for one dialog of the warehouse page. `kind` is handed to the page's open()
// function, apart from "create", which has a function of its own in the controller.
std::function<QCoro::Task<>(Stage&)> warehouseDialog(QString kind, bool onGroup = false) {
    return [kind, onGroup](Stage& stage) -> QCoro::Task<> {
        QObject* screen = co_await warehouseScreen(stage);
        QObject* ctl = stage.findClass("SelectWarehouseController");
        // A new warehouse needs no target, so this case leaves before one is chosen.
        if (kind == QLatin1String("create")) {
            Stage::call(ctl, "openCreateWarehouse");
            co_return;
        }
        const QVariantMap first = ctl->property("sections").toList().first().toMap();
        const QVariantList cards = first.value(QStringLiteral("warehouses")).toList();
        // The target is the first card of the first section. With `onGroup`, or when that section
        // has no cards, it is the section itself: renaming a group passes onGroup = true for this
        // reason.
        Stage::set(screen, "target", onGroup || cards.isEmpty() ? QVariant(first) : cards.first());
        // open() receives the kind alone, so the target has to be set on the page before this
        // call.
        Stage::call(screen, "open", {kind});
    };
}

// ---- settings ----

// Opens the sheet of a settings key and waits until what it lists has loaded.
std::function<QCoro::Task<>(Stage&)> settingsSheet(QString key) {
    return [key](Stage& stage) -> QCoro::Task<> {
        QObject* ctl = stage.find(QStringLiteral("settingsScreenController"));
        Stage::call(ctl, "_openSubScreen", {key});
        QObject* loader = stage.find(QStringLiteral("settingsSheetLoader"));
        // The loader's item is null until the sheet's component has been created, so a non-null
        // item shows that the sheet exists.
        const std::function<bool()> shown = [loader] { return loader->property("item").value<QObject*>() != nullptr; };
        co_await Stage::waitFor(shown, QStringLiteral("the settings sheet"));
        // Three sheets show lists that load separately, and each has its own status property.
        // "company", "warehouses" and "pricing" fall through to nullptr and are done as soon as
        // the sheet exists.
        const char* status = key == QLatin1String("roles")      ? "rolesStatus"
                             : key == QLatin1String("security") ? "employeesStatus"
                             : key == QLatin1String("groups")   ? "groupsStatus"
                                                                : nullptr;
        if (status) {
            // A status other than "loading" ends the wait, so a list that failed to load also lets
            // the scene go on and appears in the picture as it is.
            const std::function<bool()> loaded = [ctl, status] {
                return ctl->property(status).toString() != QLatin1String("loading");
            };
            co_await Stage::waitFor(loaded, QStringLiteral("the sheet's list"));
        }
    };
}

// The groups sheet of a company whose groups are gone from the local copy.
QCoro::Task<> settingsNoGroups(Stage& stage) {
    PowerSyncDb* db = stage.root().app().container().read(powerSyncDbProvider);
    const QString sql = QStringLiteral("DELETE FROM warehouse_groups");
    // The rows go before the sheet is opened, so the list is empty when the sheet shows it.
    // Deleting them changes just this run's temporary database.
    co_await db->execute(sql);
    // The closure made here is a temporary that lives until the whole co_await expression ends.
    // The coroutine needs that, because the captured key is stored in the closure and not in the
    // coroutine's frame.
    co_await settingsSheet(QStringLiteral("groups"))(stage);
}

// The pricing sheet after "Сохранить" with a negative percentage: the texts stay as typed.
QCoro::Task<> settingsPricingError(Stage& stage) {
    co_await settingsSheet(QStringLiteral("pricing"))(stage);
    // The sheet can exist before its fields do, so the field is awaited instead of looked up
    // directly.
    QObject* wholesale = co_await stage.waitForObject("pricingWholesale");
    // The same -1 goes to the field and to savePricing(): the text is what the picture shows,
    // while the function takes its values as arguments and not from the field.
    Stage::set(wholesale, "text", QStringLiteral("-1"));
    Stage::call(stage.find(QStringLiteral("settingsScreenController")), "savePricing",
                {QStringLiteral("-1"), QStringLiteral("5.0")});
}

std::function<QCoro::Task<>(Stage&)> settingsCurrency(bool offline) {
    // Opens the picker and waits for the rates in both variants; `offline` decides whether the
    // result is then replaced by an error.
    return [offline](Stage& stage) -> QCoro::Task<> {
        QObject* ctl = stage.find(QStringLiteral("settingsScreenController"));
        Stage::call(ctl, "_showCurrencyPicker");
        const std::function<bool()> loaded = [ctl] {
            return ctl->property("ratesStatus").toString() != QLatin1String("loading");
        };
        co_await Stage::waitFor(loaded, QStringLiteral("the exchange rates"));
        // The error is put in place after the loading has ended. Set earlier, it could be
        // overwritten when the rates arrive.
        if (offline)
            stage.root().app().container().setState(exchangeRatesProvider,
                                                    RatesState::error(QStringLiteral("offline")));
    };
}

// ---- staff ----

QCoro::Task<QObject*> staffDialog(Stage& stage) {
    // The staff dialog belongs to the warehouse page, so that page has to be loaded first. The
    // controller is returned for the scenes that go on to another tab or a form.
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
    // The dialog opens on its employees side, so this scene has nothing to add after the lists are
    // loaded.
    co_await staffDialog(stage);
}

QCoro::Task<> staffRoles(Stage& stage) {
    QObject* staff = co_await staffDialog(stage);
    // Tab 1 holds the roles; the employees are tab 0.
    Stage::call(staff, "selectTab", {1});
}

// Makes the driver for one of four forms. "newEmployee" and "employee" open the employee form,
// "newRole" an empty role form, and whatever else is passed leads to editing an existing role.
std::function<QCoro::Task<>(Stage&)> staffForm(QString which) {
    return [which](Stage& stage) -> QCoro::Task<> {
        QObject* staff = co_await staffDialog(stage);
        if (which == QLatin1String("newEmployee") || which == QLatin1String("employee")) {
            // The controller creates the form object and returns it in a QVariant, which is then
            // passed to the dialog. An existing employee is taken from row 0 of the list.
            const QVariant form = which == QLatin1String("newEmployee")
                                      ? Stage::call(staff, "newEmployee")
                                      : Stage::call(staff, "editEmployee", {0});
            Stage::call(stage.find(QStringLiteral("employeeFormDialog")), "openFor", {form});
            co_return;
        }
        // The roles tab is selected first, so that the form lies over the list it belongs to.
        Stage::call(staff, "selectTab", {1});
        QVariant form;
        if (which == QLatin1String("newRole")) {
            form = Stage::call(staff, "newRole");
        } else {
            // The first role that is not the system's own.
            const int count = staff->property("roles").toList().size();
            // editRole() is tried row by row until it returns an object: if rows 0 and 1 give none
            // and row 2 does, the loop ends with the form of row 2. Rows without an object are
            // passed over.
            for (int row = 0; row < count && !form.value<QObject*>(); ++row)
                form = Stage::call(staff, "editRole", {row});
        }
        Stage::call(stage.find(QStringLiteral("roleFormDialog")), "openFor", {form});
    };
}

// ---- staff screen ----

QCoro::Task<employees::EmployeesScreenController*> employeesScreen(Stage& stage) {
    // The cast gives typed access to the controller, so its methods can be called directly instead
    // of by name. A missing controller is reported here, before the pointer is used.
    auto* ctl = qobject_cast<employees::EmployeesScreenController*>(stage.findClass("EmployeesScreenController"));
    if (!ctl) throw std::runtime_error("the staff screen has no controller");
    const std::function<bool()> loaded = [ctl] {
        // A state other than Loading ends the wait, which covers the empty list as well as the
        // filled one.
        return ctl->listStatus() != employees::EmployeesScreenController::Loading;
    };
    const QString what = QStringLiteral("the staff list");
    co_await Stage::waitFor(loaded, what);
    co_return ctl;
}

QCoro::Task<> employeesNotFound(Stage& stage) {
    employees::EmployeesScreenController* ctl = co_await employeesScreen(stage);
    const QString typed = QStringLiteral("Зарина");
    // The field and the controller both get the name. The field is what the picture shows and the
    // controller narrows the list, so leaving out either would give a picture that contradicts
    // itself.
    Stage::set(stage.find(QStringLiteral("searchField")), "text", typed);
    ctl->setSearch(typed);
}

QCoro::Task<> employeesNew(Stage& stage) {
    employees::EmployeesScreenController* ctl = co_await employeesScreen(stage);
    ctl->add();
    // The name field belongs to the editor, so finding it shows that the sheet has been built and
    // not merely asked for.
    co_await stage.waitForObject("employeeNameField");
}

// The editor over an employee, as the profile opens it.
QCoro::Task<> employeesEdit(Stage& stage) {
    employees::EmployeesScreenController* ctl = co_await employeesScreen(stage);
    // The employee is fetched from the loaded list, which is why employeesScreen() has to finish
    // first. An absent e-2 stops the scene with a reason instead of opening an editor for nobody.
    const std::optional<Employee> employee = ctl->employee(QStringLiteral("e-2"));
    if (!employee) throw std::runtime_error("the demo employee e-2 is missing");
    auto* editor = new employees::EditEmployeeController(&stage.root().container(), employee, ctl);
    // The template argument matters: it stores the pointer in the QVariant as a plain QObject*,
    // the type in which the sheet receives objects, and not as the derived class.
    Stage::call(stage.find(QStringLiteral("editEmployeeSheet")), "openFor",
                {QVariant::fromValue<QObject*>(editor)});
    co_await stage.waitForObject("employeeNameField");
}

// Sales and expenses of the demo cashier e-2 over the last days, for her profile.
QCoro::Task<> seedEmployeeActivity(Stage& stage) {
    PowerSyncDb* db = stage.root().container().read(powerSyncDbProvider);
    // One clock reading serves the whole seeding, so the ages of the rows keep exact distances
    // from each other.
    const QDateTime now = QDateTime::currentDateTime();
    // The rows are written in one transaction, so a reader sees the finished set and not a part of
    // it. The ids are fixed, which lets INSERT OR REPLACE overwrite the same rows if the seeding
    // runs twice.
    const std::function<void(Transaction&)> write = [now](Transaction& tx) {
        const char* products[] = {"Чай зелёный 100 г", "Сахар 1 кг", "Молоко 1 л", "Хлеб белый", "Кофе 250 г", "Сыр"};
        // Twelve sales, two hours apart, go through six products twice. For i = 4 the sale is
        // eight hours old and its line is "Кофе 250 г", 1 + 4 = 5 pieces at 90 + 160 = 250.
        for (int i = 0; i < 12; ++i) {
            const QString id = QStringLiteral("demo-staff-sale-%1").arg(i);
            tx.execute(QStringLiteral("INSERT OR REPLACE INTO sales (id, company_id, employee_id, total_amount, status, "
                                      "created_at) VALUES (?, ?, 'e-2', ?, 'completed', ?)"),
                       {id, QString::fromLatin1(kCompanyId), 850 + 125 * i, json::formatDateTime(now.addSecs(-7200 * i))});
            tx.execute(QStringLiteral("INSERT OR REPLACE INTO sale_items (id, sale_id, product_id, product_name, quantity, "
                                      "selling_price) VALUES (?, ?, ?, ?, ?, ?)"),
                       {id + QStringLiteral("-1"), id, QStringLiteral("p-%1").arg(i % 6),
                        QString::fromUtf8(products[i % 6]), 1 + (i % 6), 90 + 40 * (i % 6)});
        }
        const char* comments[] = {"Обед", "Такси до склада и обратно, вечерняя смена", "", "Канцтовары"};
        // The amounts are 350, 750, 1150 and 1550, and the dates go back one hour plus i days. The
        // third comment is an empty text, which the check below turns into NULL, so one expense
        // appears without a comment.
        for (int i = 0; i < 4; ++i)
            tx.execute(QStringLiteral("INSERT OR REPLACE INTO employee_expenses (id, company_id, employee_id, "
                                      "employee_name, amount, comment, created_by, status, created_at) "
                                      "VALUES (?, ?, 'e-2', 'Айгуль Бекова', ?, ?, 'Азамат Джумабаев', 'active', ?)"),
                       {QStringLiteral("demo-expense-%1").arg(i), QString::fromLatin1(kCompanyId), 350 + 400 * i,
                        *comments[i] ? QVariant(QString::fromUtf8(comments[i])) : QVariant(),
                        json::formatDateTime(now.addSecs(-86400 * i - 3600))});
    };
    co_await db->writeTransaction(write);
}

// The profile of a demo employee on one of its tabs (0 info, 1 analytics, 2 expenses).
QCoro::Task<> employeesProfile(Stage& stage, QString id, int tab, bool seeded) {
    employees::EmployeesScreenController* ctl = co_await employeesScreen(stage);
    // The activity is written before the profile is opened, so that the profile finds it when it
    // loads its figures.
    if (seeded) co_await seedEmployeeActivity(stage);
    ctl->openProfile(id);
    // The tabs belong to the profile, so waiting for them shows that it has opened and that a tab
    // can be chosen.
    QObject* tabs = co_await stage.waitForObject("profileTabs");
    Stage::set(tabs, "currentIndex", tab);
    auto* profile = qobject_cast<employees::EmployeeProfileController*>(stage.findClass("EmployeeProfileController"));
    if (!profile) throw std::runtime_error("the profile has no controller");
    // Each tab has its own loading state: tab 1 watches the sales activity and tab 2 the expenses.
    // Tab 0 shows the employee's own data, so there is nothing more to wait for.
    const std::function<bool()> ready = [profile, tab] {
        if (tab == 1) return profile->activityStatus() != employees::EmployeeProfileController::Loading;
        if (tab == 2) return profile->expensesStatus() != employees::EmployeeProfileController::Loading;
        return true;
    };
    const QString what = QStringLiteral("the profile's tab");
    co_await Stage::waitFor(ready, what);
}

std::function<QCoro::Task<>(Stage&)> employeesProfileAt(const char* id, int tab, bool seeded) {
    // This closure is no coroutine itself: it hands copies of its values to employeesProfile(),
    // whose frame keeps them. The stored `id` pointer refers to a string literal and stays valid
    // for the whole run.
    return [id, tab, seeded](Stage& stage) { return employeesProfile(stage, QString::fromLatin1(id), tab, seeded); };
}

QCoro::Task<> employeesExpenseAdd(Stage& stage) {
    // Starts from the expenses tab with the activity seeded, so the dialog is shown over a filled
    // list.
    co_await employeesProfile(stage, QStringLiteral("e-2"), 2, true);
    Stage::call(stage.find(QStringLiteral("addExpenseDialog")), "open");
    co_await stage.waitForObject("expenseAmountField");
}

QCoro::Task<> employeesExpenseRemove(Stage& stage) {
    co_await employeesProfile(stage, QStringLiteral("e-2"), 2, true);
    // "demo-expense-1" comes from seedEmployeeActivity(): it is the second expense, of 750. The
    // dialog is therefore asked about an entry that the list behind it really contains.
    Stage::call(stage.find(QStringLiteral("removeExpenseDialog")), "ask",
                {QStringLiteral("demo-expense-1"), QVariant::fromValue<QObject*>(nullptr)});
}

QCoro::Task<> employeesDelete(Stage& stage) {
    // The question is asked on the info tab, so no sales or expenses are seeded for it.
    co_await employeesProfile(stage, QStringLiteral("e-2"), 0, false);
    Stage::call(stage.find(QStringLiteral("deleteEmployeeDialog")), "open");
}

// ---- clients screen ----

QCoro::Task<clients::ClientsScreenController*> clientsScreen(Stage& stage) {
    // The same arrangement as for the staff page: a typed controller, a clear failure if it is
    // absent, and a wait until the list has left its loading state.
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
    // As on the staff page, the text goes both to the visible field and to the controller's
    // search.
    Stage::set(stage.find(QStringLiteral("searchField")), "text", typed);
    ctl->setSearch(typed);
}

QCoro::Task<> clientsNew(Stage& stage) {
    clients::ClientsScreenController* ctl = co_await clientsScreen(stage);
    ctl->add();
    // The editor is built after add() is called; its name field is taken as the sign that it can
    // be photographed.
    co_await stage.waitForObject("clientNameField");
}

// The demo client "cl-1" with seven unpaid purchases and a paid one; the newest has two lines.
QCoro::Task<> seedClientSales(Stage& stage) {
    PowerSyncDb* db = stage.root().container().read(powerSyncDbProvider);
    const std::function<void(Transaction&)> write = [](Transaction& tx) {
        // Sales 0 to 6 are paid 600 short of their totals of 1200 to 3300, and sale 7 is paid in
        // full with 3650. Sale 0 is the newest, on the 20th at 10:15, and sale 7 the oldest, on
        // the 13th at 17:15, as the day falls while the hour rises.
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
        // The two lines agree with the total of sale 0: 2 x 350 + 5 x 100 = 1200. A change to the
        // formula of the totals has to be followed here.
        tx.execute(QStringLiteral("INSERT OR REPLACE INTO sale_items (id, sale_id, product_name, quantity, selling_price) "
                                  "VALUES ('demo-line-1', 'demo-sale-0', 'Чай зелёный 100 г', 2, 350), "
                                  "('demo-line-2', 'demo-sale-0', 'Сахар 1 кг', 5, 100)"));
    };
    co_await db->writeTransaction(write);
}

QCoro::Task<> clientsProfile(Stage& stage) {
    clients::ClientsScreenController* ctl = co_await clientsScreen(stage);
    // The purchases are written before openProfile(), so the profile counts them when it works out
    // the debt.
    co_await seedClientSales(stage);
    ctl->openProfile(QStringLiteral("cl-1"));
    co_await stage.waitForObject("debtCard");
    QObject* more = co_await stage.waitForObject("moreUnpaid");
    // The item is there before its text is filled in from the history, so its text is watched and
    // not merely its existence.
    const std::function<bool()> ready = [more] { return !more->property("text").toString().isEmpty(); };
    const QString what = QStringLiteral("the purchase history");
    co_await Stage::waitFor(ready, what);
}

QCoro::Task<> clientsPurchase(Stage& stage) {
    co_await clientsProfile(stage);
    // Tab 1 of the profile is the purchase history; the profile itself was opened by
    // clientsProfile().
    Stage::set(stage.find(QStringLiteral("profileTabs")), "currentIndex", 1);
    // Delegates are no QObject children of the window: the first entry is taken from its list.
    QObject* list = co_await stage.waitForObject("historyList");
    // The count tells that the list has its data. Before that there is no first entry to ask for.
    const std::function<bool()> filled = [list] { return list->property("count").toInt() > 0; };
    const QString what = QStringLiteral("the purchases");
    co_await Stage::waitFor(filled, what);
    // A list view creates items just for the part it shows, and itemAtIndex() gives null for an
    // entry without one. That is why the result is tested before it is used.
    QObject* entry = Stage::call(list, "itemAtIndex", {0}).value<QObject*>();
    if (!entry) throw std::runtime_error("the first purchase is not shown");
    Stage::set(entry, "expanded", true);
}

QCoro::Task<> clientsPay(Stage& stage) {
    // The repayment dialog is shown over the profile with its debt, so the seeded purchases come
    // with it.
    co_await clientsProfile(stage);
    Stage::call(stage.find(QStringLiteral("payDebtDialog")), "open");
    co_await stage.waitForObject("payAmountField");
}

// ---- products ----

QCoro::Task<> inventoryEdit(Stage& stage) {
    QObject* ctl = stage.findClass("InventoryScreenController");
    QObject* grid = co_await stage.waitForObject("productGrid");
    // Row 0 is opened next, so the grid must hold at least one product. The empty warehouse has a
    // scene of its own without this driver.
    const std::function<bool()> ready6 = [grid] { return grid->property("count").toInt() > 0; };
    const QString what6 = QStringLiteral("the products");
    co_await Stage::waitFor(ready6, what6);
    Stage::call(ctl, "openProduct", {0});
}

// ---- table orders ----

void cafeOrders(DemoOptions& o) {
    // Kitchen mode is a setting of the backend, whereas dishes and table orders are rows of the
    // seeded database, so a café at work needs both kinds of option.
    o.backend.kitchen = true;
    o.content.dishes = true;
    o.content.tableOrders = true;
}

void cafeNoOrders(DemoOptions& o) {
    // The same café without the orders: the tables are there and free, and the kitchen display has
    // nothing to show.
    o.backend.kitchen = true;
    o.content.dishes = true;
}

// The order sheet of the terminal's table `table` (0 = "Стол №1"), its lines loaded.
QCoro::Task<QObject*> tableSheet(Stage& stage, int table) {
    QObject* ctl = stage.findClass("WaiterTerminalScreenController");
    // Status 1 stands for a loaded list. Opening a table by its index needs the tables to be there
    // first.
    const std::function<bool()> listed = [ctl] { return ctl->property("status").toInt() == 1; };
    co_await Stage::waitFor(listed, QStringLiteral("the tables"));
    Stage::call(ctl, "openTable", {table});
    QObject* sheet = stage.find(QStringLiteral("tableOrderSheet"));
    // The order object is read anew on each check, because the sheet has none until the table is
    // opened. It must also have stopped working and have its dishes loaded before lines can be
    // changed.
    const std::function<bool()> open = [sheet] {
        QObject* order = sheet->property("order").value<QObject*>();
        return order && !order->property("busy").toBool() && order->property("dishesStatus").toInt() == 1;
    };
    co_await Stage::waitFor(open, QStringLiteral("the order sheet"));
    co_return sheet->property("order").value<QObject*>();
}

QCoro::Task<> tableFree(Stage& stage) {
    // Index 2 is the third table, which has no order in the demo data, so the sheet shows a free
    // table.
    co_await tableSheet(stage, 2);
}

QCoro::Task<> tableUnsent(Stage& stage) {
    QObject* order = co_await tableSheet(stage, 0);
    Stage::call(order, "addDish", {2});
    Stage::call(order, "changeQuantity", {0, 1});
}

QCoro::Task<> tableCancel(Stage& stage) {
    co_await tableSheet(stage, 0);
    // The question needs the table's label as an argument, and it is the label of the table opened
    // one line before.
    Stage::call(stage.find(QStringLiteral("cancelOrderDialog")), "ask", {QStringLiteral("Стол №1")});
}

QCoro::Task<> tablePayment(Stage& stage) {
    QObject* order = co_await tableSheet(stage, 1);
    // Label and amount are read from the order itself, so the dialog shows the same sum as the
    // sheet beneath it.
    Stage::call(stage.find(QStringLiteral("paymentDialog")), "ask",
                {order->property("tableLabel"), order->property("paymentAmountText")});
}

QCoro::Task<> tablePaymentFailed(Stage& stage) {
    co_await tableSheet(stage, 1);
    // No payment is attempted: the error dialog is given its text directly. The picture thus does
    // not depend on how much stock the demo ingredients have.
    Stage::call(stage.find(QStringLiteral("paymentErrorDialog")), "show",
                {QStringLiteral("Bad state: Недостаточно ингредиента «Мука» для приготовления «Чак-чак с мёдом»: "
                                "доступно 0.1, требуется 0.4")});
}

// ---- the café menu ----

void cafeMenu(DemoOptions& o) {
    // Gives the café its dishes but no table orders, which is enough for the menu pages.
    o.backend.kitchen = true;
    o.content.dishes = true;
}

QCoro::Task<QObject*> kitchenMenuLoaded(Stage& stage) {
    QObject* ctl = stage.findClass("KitchenMenuScreenController");
    // At least one dish is expected, since the callers open or search the list. The scene of an
    // empty menu therefore runs without a driver.
    const std::function<bool()> ready = [ctl] { return ctl->property("dishes").toList().size() > 0; };
    const QString what = QStringLiteral("the dishes");
    co_await Stage::waitFor(ready, what);
    co_return ctl;
}

QCoro::Task<> kitchenMenuNotFound(Stage& stage) {
    QObject* ctl = co_await kitchenMenuLoaded(stage);
    // The search is sent after the dishes are loaded, so the empty result comes from the search
    // and not from a list that has yet to arrive.
    Stage::call(ctl, "setSearchText", {QStringLiteral("пицца")});
}

QCoro::Task<> dishNew(Stage& stage) {
    QObject* ctl = co_await kitchenMenuLoaded(stage);
    Stage::call(ctl, "newDish");
    // The name field is part of the editor, so its appearance marks the end of the opening.
    co_await stage.waitForObject("dishNameField");
}

QCoro::Task<> dishEditNewCategory(Stage& stage) {
    QObject* ctl = co_await kitchenMenuLoaded(stage);
    Stage::call(ctl, "editDish", {0});
    QObject* sheet = stage.find(QStringLiteral("dishEditorSheet"));
    // The sheet's `editor` is null until a dish is being edited. It is watched here and read again
    // below, when it is known to be set.
    const std::function<bool()> open = [sheet] { return sheet->property("editor").value<QObject*>() != nullptr; };
    const QString what = QStringLiteral("the dish editor");
    co_await Stage::waitFor(open, what);
    QObject* editor = sheet->property("editor").value<QObject*>();
    // The row for a new category is switched on first and then given a name, so the text lands in
    // a row that is visible.
    Stage::call(editor, "toggleNewCategory");
    Stage::set(editor, "newCategoryName", QStringLiteral("Салаты"));
}

// ---- recipes, ingredients and modifiers ----

void cafeRecipes(DemoOptions& o) {
    // Recipes refer to dishes, so this builds on the café menu and adds the recipe content to it.
    cafeMenu(o);
    o.content.recipes = true;
}

QCoro::Task<QObject*> recipesLoaded(Stage& stage) {
    QObject* ctl = stage.findClass("KitchenRecipesScreenController");
    // Two lists load independently, and a recipe card uses both: the dish itself and the
    // ingredients it is made of. Waiting for one of them could show a card with half of its
    // content.
    const std::function<bool()> ready = [ctl] {
        return ctl->property("dishes").toList().size() > 0 && ctl->property("ingredientsStatus").toInt() == 1;
    };
    const QString what = QStringLiteral("the dishes and ingredients");
    co_await Stage::waitFor(ready, what);
    co_return ctl;
}

// Selects the dish and waits for its card; `dialog`: then opens it.
std::function<QCoro::Task<>(Stage&)> recipeOf(QString dishId, QString dialog = {}) {
    return [dishId, dialog](Stage& stage) -> QCoro::Task<> {
        QObject* ctl = co_await recipesLoaded(stage);
        const QVariantList dishes = ctl->property("dishes").toList();
        // selectDish() takes a row and not an id, so the row is searched for. If no dish has the
        // id, nothing is selected and the page stays as it was.
        for (int row = 0; row < dishes.size(); ++row)
            if (dishes.at(row).toMap().value("id").toString() == dishId) Stage::call(ctl, "selectDish", {row});
        // The card is ready when the loading flag is off. This also holds for a dish without a
        // recipe, which has a scene of its own.
        const std::function<bool()> shown = [ctl] { return !ctl->property("recipeLoading").toBool(); };
        const QString what = QStringLiteral("the recipe");
        co_await Stage::waitFor(shown, what);
        if (!dialog.isEmpty()) Stage::call(stage.find(dialog), "open");
    };
}

// The ingredient store tab; `dialog`: then opens it.
std::function<QCoro::Task<>(Stage&)> ingredientStore(QString dialog = {}) {
    return [dialog](Stage& stage) -> QCoro::Task<> {
        // Waits for the page alone and not for ingredients, because the same driver also makes the
        // picture of an empty store, where a wait for rows would not end.
        co_await stage.waitForObject("kitchenRecipesScreen");
        QObject* ctl = stage.findClass("KitchenRecipesScreenController");
        // Tab 1 is the ingredient store. It is chosen before the dialog opens, as the add dialog
        // belongs to that side of the page.
        Stage::call(ctl, "selectTab", {1});
        if (!dialog.isEmpty()) Stage::call(stage.find(dialog), "open");
    };
}

QCoro::Task<> pilafModifiers(Stage& stage) {
    QObject* ctl = co_await kitchenMenuLoaded(stage);
    const QVariantList dishes = ctl->property("dishes").toList();
    // The editor is opened by row, so the row of "dish-1" is looked up first and does not depend
    // on how the menu is sorted.
    for (int row = 0; row < dishes.size(); ++row)
        if (dishes.at(row).toMap().value("id").toString() == QLatin1String("dish-1"))
            Stage::call(ctl, "showModifiersEditor", {row});
    QObject* dialog = co_await stage.waitForObject("modifiersCtl");
    // The dialog's controller appears before its groups do, so the groups are awaited separately.
    const std::function<bool()> loaded = [dialog] { return dialog->property("groups").toList().size() > 0; };
    const QString what = QStringLiteral("the modifier groups");
    co_await Stage::waitFor(loaded, what);
}

// ---- write-offs ----

QCoro::Task<QObject*> writeOffCatalogue(Stage& stage) {
    QObject* ctl = stage.findClass("WriteOffScreenController");
    // The drivers below tap rows up to index 2, so a catalogue of more than three products has the
    // rows they need.
    const std::function<bool()> ready = [ctl] { return ctl->property("productCount").toInt() > 3; };
    const QString what = QStringLiteral("the write-off catalogue");
    co_await Stage::waitFor(ready, what);
    co_return ctl;
}

// Three lines: the first with nothing yet (amber), one with picked photos, one with a comment;
// `valid` gives the first one a comment too.
QCoro::Task<> writeOffLinesWith(Stage& stage, bool valid) {
    QObject* ctl = co_await writeOffCatalogue(stage);
    // A second tap on a product raises its quantity instead of adding a line: the four taps on
    // rows 0, 0, 1 and 2 make three lines, the first with two pieces. The wait for three lines
    // below relies on this.
    for (int row : {0, 0, 1, 2}) Stage::call(ctl, "tapProduct", {row});
    Stage::call(ctl, "setComment", {2, QStringLiteral("Разбита упаковка")});
    Stage::call(ctl, "setReason", {1, 2});
    // The picture is drawn into the demo root's temporary folder and then added by its local
    // address, as if it had been picked on this machine.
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
    // A narrow window keeps the lines in a sheet that has to be opened; in a wide one they are
    // already visible.
    if (stage.narrow()) Stage::call(stage.find(QStringLiteral("writeOffSheet")), "open");
}

QCoro::Task<> writeOffLines(Stage& stage) {
    co_await writeOffLinesWith(stage, false);
}

QCoro::Task<> writeOffBar(Stage& stage) {
    QObject* ctl = co_await writeOffCatalogue(stage);
    // Makes two lines of three pieces altogether and leaves the sheet closed, so that the bar at
    // the bottom of a narrow window can be seen.
    for (int row : {0, 0, 1}) Stage::call(ctl, "tapProduct", {row});
}

QCoro::Task<> writeOffConfirm(Stage& stage) {
    // Uses the variant with the extra comment, because the confirmation is meant for a write-off
    // whose lines are complete.
    co_await writeOffLinesWith(stage, true);
    QObject* ctl = stage.findClass("WriteOffScreenController");
    Stage::call(ctl, "requestWriteOff");
    QObject* dialog = stage.find(QStringLiteral("confirmDialog"));
    // `opened` becomes true after the opening animation has ended, so the dialog is not
    // photographed half way.
    const std::function<bool()> ready = [dialog] { return dialog->property("opened").toBool(); };
    const QString what = QStringLiteral("the write-off confirmation");
    co_await Stage::waitFor(ready, what);
}

// ---- point of sale ----

QCoro::Task<QObject*> saleCatalogue(Stage& stage) {
    QObject* ctl = stage.findClass("SalesScreenController");
    // One product is enough here; saleLines() does its own choosing by stock.
    const std::function<bool()> ready = [ctl] { return ctl->property("productCount").toInt() > 0; };
    const QString what = QStringLiteral("the sale catalogue");
    co_await Stage::waitFor(ready, what);
    co_return ctl;
}

// The company's own methods beside cash and card; one shows a QR code (a demo picture).
QCoro::Task<> salePaymentMethods(Stage& stage) {
    vx::ProviderContainer& c = stage.root().container();
    const QList<Product> products = c.read(inventoryProvider).valueOr({});
    QString qr;
    // The loop runs to the end, so the last product with a picture supplies the QR image.
    for (const Product& p : products)
        if (p.imageUrl() && !p.imageUrl()->isEmpty()) qr = *p.imageUrl();
    PowerSyncDb* db = c.read(powerSyncDbProvider);
    // The third column is a mark and not an address: a non-empty text means that the row gets the
    // picture, an empty one that its picture column is NULL. Just "pm-mbank" has the mark.
    const char* rows[][3] = {{"cash", "Наличные", ""}, {"card", "Карта", ""}, {"pm-mbank", "MBank", "qr"}};
    int n = 0;
    const QString sql = QStringLiteral("INSERT OR REPLACE INTO payment_methods (id, company_id, name, is_active, "
                                       "qr_image_url, created_at) VALUES (?, ?, ?, 1, ?, ?)");
    for (const auto& row : rows) {
        // Named, not temporaries: they must outlive the wait.
        const QVariantList values{QString::fromLatin1(row[0]), QString::fromLatin1(kCompanyId),
                                  QString::fromUtf8(row[1]), row[2][0] ? QVariant(qr) : QVariant(),
                                  QStringLiteral("2025-01-0%1T09:00:00.000").arg(++n)};
        co_await db->execute(sql, values);
    }
    // The provider may already hold the methods from before the insert, so it is told to read
    // again. The wait then asks for exactly three, which the replaced ids keep true even on a
    // second call.
    c.invalidate(paymentMethodsProvider);
    const std::function<bool()> loaded = [&c] { return c.read(paymentMethodsProvider).valueOr({}).size() == 3; };
    const QString what = QStringLiteral("the payment methods");
    co_await Stage::waitFor(loaded, what);
}

// Two lines (three pieces), a wholesale client with the automatic discount, cash with the amount handed over.
QCoro::Task<> saleLines(Stage& stage) {
    co_await saleCatalogue(stage);
    co_await salePaymentMethods(stage);
    vx::ProviderContainer& c = stage.root().container();
    const QList<Product> products = c.read(inventoryProvider).valueOr({});
    int added = 0;
    for (const Product& p : products) {
        // Takes the first two products with at least three pieces in stock, so that the quantities
        // asked for are available. Once two are in the cart, the remaining products are passed
        // over.
        if (p.quantity() < 3 || added == 2) continue;
        c.notifier(cartProvider)->addProduct(p);
        // The first product is added twice: its line has two pieces and the second product's line
        // has one, three pieces in all.
        if (added == 0) c.notifier(cartProvider)->addProduct(p);
        ++added;
    }
    // The client is chosen from this list, so it must hold at least one entry. The fallback below
    // takes the first one without asking again.
    const std::function<bool()> clientsLoaded = [&c] { return !c.read(clientListProvider).valueOr({}).isEmpty(); };
    const QString what = QStringLiteral("the client list");
    co_await Stage::waitFor(clientsLoaded, what);
    // The first wholesale client is preferred, because that type brings the automatic discount
    // with it.
    for (const Client& client : c.read(clientListProvider).value())
        if (client.type() == QLatin1String("wholesale")) {
            c.setState(selectedClientProvider, std::optional<Client>(client));
            break;
        }
    // Applies when no client is selected after the search, so the sale has a client even if the
    // list holds no wholesale one.
    if (!c.read(selectedClientProvider))
        c.setState(selectedClientProvider, std::optional<Client>(c.read(clientListProvider).value().first()));
    // Cash is chosen because the amount handed over and the change belong to it; saleReceived()
    // waits for the field of that amount.
    c.setState(paymentMethodProvider, QStringLiteral("cash"));
}

QCoro::Task<QObject*> saleOpenPane(Stage& stage) {
    // Wide windows show the pane beside the catalogue; narrow ones in the cart sheet.
    if (stage.narrow()) Stage::call(stage.find(QStringLiteral("cartSheet")), "open");
    // Both layouts use the same pane controller. In a narrow window it is awaited after the cart
    // sheet has been asked to open.
    QObject* pane = co_await stage.waitForObject("cartPaneController");
    co_return pane;
}

QCoro::Task<> saleReceived(Stage& stage) {
    co_await saleLines(stage);
    QObject* pane = co_await saleOpenPane(stage);
    QObject* field = co_await stage.waitForObject("receivedField");
    // The field shows the sum and the controller works out the change, so the same 5000 is given
    // to both.
    Stage::set(field, "text", QStringLiteral("5000"));
    Stage::call(pane, "setReceived", {QStringLiteral("5000")});
    // The pane's list scrolled to its end, where the change box is.
    QObject* body = stage.find(QStringLiteral("cartBody"));
    // Until the content is taller than the visible part there is nothing to scroll, and the
    // heights cannot be relied on yet.
    const std::function<bool()> laidOut = [body] {
        return body->property("contentHeight").toReal() > body->property("height").toReal();
    };
    const QString what = QStringLiteral("the cart pane's layout");
    co_await Stage::waitFor(laidOut, what);
    // The last scroll position is the content height minus the visible height: 900 of content in a
    // view of 600 gives 300. The maximum with 0 keeps the position from going negative if the
    // heights change in between.
    Stage::set(body, "contentY",
               std::max(0.0, body->property("contentHeight").toReal() - body->property("height").toReal()));
}

QCoro::Task<> saleBar(Stage& stage) {
    // The cart is filled but its sheet stays closed, so a narrow window shows the bar with the
    // totals.
    co_await saleLines(stage);
}

QCoro::Task<> saleServices(Stage& stage) {
    QObject* ctl = stage.findClass("SalesScreenController");
    // Tab 1 of the till holds the services; the products are the other side.
    Stage::set(ctl, "tab", 1);
    const std::function<bool()> ready = [ctl] { return ctl->property("serviceCount").toInt() > 0; };
    const QString what = QStringLiteral("the services");
    co_await Stage::waitFor(ready, what);
}

QCoro::Task<> saleExecutor(Stage& stage) {
    co_await saleServices(stage);
    vx::ProviderContainer& c = stage.root().container();
    // Tapping a service asks who performed it, and that question lists the employees, so they have
    // to be loaded before the tap.
    const std::function<bool()> staff = [&c] { return !c.read(employeeListProvider).valueOr({}).isEmpty(); };
    const QString what = QStringLiteral("the employees");
    co_await Stage::waitFor(staff, what);
    Stage::call(stage.findClass("SalesScreenController"), "tapService", {0});
}

// Shared by the pictures of a dialog over the cart. The pane is opened first, because the dialog
// is part of it and is looked for afterwards.
QCoro::Task<> salePopup(Stage& stage, const char* name) {
    co_await saleLines(stage);
    co_await saleOpenPane(stage);
    QObject* popup = co_await stage.waitForObject(name);
    Stage::call(popup, "open");
}

QCoro::Task<> saleClientPicker(Stage& stage) {
    co_await salePopup(stage, "clientPicker");
}

QCoro::Task<> saleDiscount(Stage& stage) {
    co_await salePopup(stage, "discountDialog");
}

QCoro::Task<> saleQr(Stage& stage) {
    co_await saleLines(stage);
    QObject* pane = co_await saleOpenPane(stage);
    // "pm-mbank" is the method that salePaymentMethods() stored with a picture; saleLines() has
    // already seen to that. Choosing it is what brings up the QR dialog.
    Stage::call(pane, "tapChip", {QStringLiteral("pm-mbank")});
}

// The receipt dialog after checking out saleLines' cart (its client's discount included), on paper of
// `paperWidth` mm.
QCoro::Task<> saleReceipt(Stage& stage, int paperWidth) {
    vx::ProviderContainer& c = stage.root().container();
    // A copy of the current settings is changed and written back, so that the other receipt
    // settings keep their values.
    ReceiptConfig config = c.read(receiptConfigProvider);
    config.paperWidth = paperWidth;
    // Awaited before the sale is made, so that the receipt is laid out for the new width from the
    // start.
    co_await c.notifier(receiptConfigProvider)->updateConfig(config);
    co_await saleLines(stage);
    QObject* pane = co_await saleOpenPane(stage);
    Stage::call(pane, "completeSale");
    // Checking out takes several steps in the background; the receipt card appears when they are
    // done, so it serves as the signal.
    co_await stage.waitForObject("receiptCard");
}

QCoro::Task<> saleReceipt80(Stage& stage) {
    co_await saleReceipt(stage, 80);
}

QCoro::Task<> saleReceipt58(Stage& stage) {
    co_await saleReceipt(stage, 58);
}

// ---- transfers ----

QCoro::Task<QObject*> transferCatalogue(Stage& stage) {
    QObject* ctl = stage.findClass("TransferScreenController");
    // More than three products are needed because row 3 is tapped, and at least one destination
    // because index 0 is chosen.
    const std::function<bool()> ready = [ctl] {
        return ctl->property("productCount").toInt() > 3 && ctl->property("destinationNames").toStringList().size() > 0;
    };
    const QString what = QStringLiteral("the transfer catalogue");
    co_await Stage::waitFor(ready, what);
    co_return ctl;
}

// Three lines to "Магазин на Дордое" under the valuation `mode` (0 cost, 1 selling, 2 simple).
QCoro::Task<> transferLinesIn(Stage& stage, int mode, bool sheet) {
    QObject* ctl = co_await transferCatalogue(stage);
    // Rows 0, 0, 1 and 3 give three lines, the first with two pieces. Row 2 is left out, so the
    // catalogue also shows an untouched product between the chosen ones.
    for (int row : {0, 0, 1, 3}) Stage::call(ctl, "tapProduct", {row});
    Stage::call(ctl, "setDestination", {0});
    Stage::call(ctl, "setPricingMode", {mode});
    // `sheet` is false for the picture of the bar, which an open sheet would cover.
    if (sheet && stage.narrow()) Stage::call(stage.find(QStringLiteral("invoiceSheet")), "open");
}

QCoro::Task<> transferCost(Stage& stage) {
    co_await transferLinesIn(stage, 0, true);
}
QCoro::Task<> transferSelling(Stage& stage) {
    co_await transferLinesIn(stage, 1, true);
}
QCoro::Task<> transferSimple(Stage& stage) {
    co_await transferLinesIn(stage, 2, true);
}
QCoro::Task<> transferBar(Stage& stage) {
    co_await transferLinesIn(stage, 0, false);
}

// Two transfers on their way here (one of five lines with a comment) and one sent from here.
QCoro::Task<> seedTransfers(Stage& stage) {
    PowerSyncDb& db = stage.root().db();
    const QString company = QString::fromLatin1(kCompanyId);
    // A plain function that returns the database's task, so the caller awaits the insert. Creation
    // and update get the same time, and an absent note becomes NULL.
    const auto transfer = [&](const char* id, const char* from, const char* fromName, const char* to,
                              const char* toName, const char* notes, const char* mode, const char* at) {
        return db.execute(QStringLiteral("INSERT INTO transfers (id, company_id, from_warehouse_id, from_warehouse_name, "
                                         "to_warehouse_id, to_warehouse_name, sender_employee_name, status, sender_notes, "
                                         "pricing_mode, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, 'Айгуль', "
                                         "'pending', ?, ?, ?, ?)"),
                          {QString::fromLatin1(id), company, QString::fromLatin1(from), QString::fromUtf8(fromName),
                           QString::fromLatin1(to), QString::fromUtf8(toName),
                           notes ? QVariant(QString::fromUtf8(notes)) : QVariant(), QString::fromLatin1(mode),
                           QString::fromLatin1(at), QString::fromLatin1(at)});
    };
    // `n` runs from 1 to 8 over the three transfers and is not restarted, so the item ids and the
    // product ids differ throughout: the first is "t-in-1-1", the last "t-out-1-8".
    const auto item = [&](const char* transferId, int n, const char* name, int quantity) {
        return db.execute(QStringLiteral("INSERT INTO transfer_items (id, transfer_id, product_id, product_name, "
                                         "quantity_sent, cost_price) VALUES (?, ?, ?, ?, ?, 100)"),
                          {QStringLiteral("%1-%2").arg(QString::fromLatin1(transferId)).arg(n),
                           QString::fromLatin1(transferId), QStringLiteral("p-x%1").arg(n), QString::fromUtf8(name),
                           quantity});
    };
    // The lines first: the lists reload when the transfers appear.
    co_await item("t-in-1", 1, "Вода минеральная 0,5 л", 24);
    co_await item("t-in-1", 2, "Сок яблочный 1 л", 12);
    co_await item("t-in-1", 3, "Чай чёрный 100 пакетиков", 6);
    co_await item("t-in-1", 4, "Рис девзира 1 кг", 10);
    co_await item("t-in-1", 5, "Сахар-песок 1 кг", 40);
    co_await item("t-in-2", 6, "Масло подсолнечное 1 л", 8);
    co_await item("t-out-1", 7, "Стиральный порошок 3 кг", 3);
    co_await item("t-out-1", 8, "Средство для посуды 500 мл", 5);
    // The direction follows from the warehouse "w-1": two transfers lead to it and one leaves it.
    // Each uses a different valuation, so that the lists show the three kinds.
    co_await transfer("t-in-1", "w-2", "Магазин на Дордое", "w-1", "Центральный склад", "Срочно, до вечера",
                      "selling", "2026-03-01T10:00:00");
    co_await transfer("t-in-2", "w-3", "Ош Базар", "w-1", "Центральный склад", nullptr, "cost",
                      "2026-03-02T09:30:00");
    co_await transfer("t-out-1", "w-1", "Центральный склад", "w-2", "Магазин на Дордое", "Для витрины", "simple",
                      "2026-03-02T11:00:00");
}

QCoro::Task<QObject*> transferTab(Stage& stage, int index, bool seeded) {
    QObject* screen = co_await stage.waitForObject("transferScreen");
    // Written before the tab is shown. The empty variants skip this and show the tabs without
    // transfers.
    if (seeded) co_await seedTransfers(stage);
    Stage::call(screen, "showTab", {index});
    // Index 1 is the incoming side; the other value in use, 2, is the outgoing one. The two sides
    // have separate controllers.
    QObject* ctl = stage.find(QString::fromLatin1(index == 1 ? "inboxController" : "outboxController"));
    // The list must be loaded and also match what was asked for: some rows when seeded, none
    // otherwise. Checking the status alone could catch the list before the new transfers have
    // reached it.
    const std::function<bool()> ready = [ctl, seeded] {
        return ctl->property("status").toInt() == 1 && (ctl->property("count").toInt() > 0) == seeded;
    };
    const QString what = QStringLiteral("the transfer list");
    co_await Stage::waitFor(ready, what);
    co_return ctl;
}

QCoro::Task<> transferInbox(Stage& stage) {
    co_await transferTab(stage, 1, true);
}
QCoro::Task<> transferOutbox(Stage& stage) {
    co_await transferTab(stage, 2, true);
}
QCoro::Task<> transferInboxEmpty(Stage& stage) {
    co_await transferTab(stage, 1, false);
}
QCoro::Task<> transferOutboxEmpty(Stage& stage) {
    co_await transferTab(stage, 2, false);
}

// Used by the transfer dialogs. It looks the dialog up by name and waits until its opening has
// finished.
QCoro::Task<> waitOpened(Stage& stage, const char* dialogName) {
    QObject* dialog = stage.find(QString::fromLatin1(dialogName));
    const std::function<bool()> ready = [dialog] { return dialog->property("opened").toBool(); };
    const QString what = QString::fromLatin1(dialogName);
    co_await Stage::waitFor(ready, what);
}

// The five-line transfer counted: the second line short (amber), the others in full (green).
QCoro::Task<> transferAccept(Stage& stage) {
    QObject* ctl = co_await transferTab(stage, 1, true);
    // Row 1 is the transfer with five lines: it is a day older than the other incoming one and so
    // stands second in the list.
    Stage::call(ctl, "openAccept", {1});
    Stage::call(ctl, "stepCount", {1, -1});
    Stage::call(ctl, "stepCount", {1, -1});
    co_await waitOpened(stage, "acceptDialog");
}

QCoro::Task<> transferReject(Stage& stage) {
    QObject* ctl = co_await transferTab(stage, 1, true);
    // The same five-line transfer as in the acceptance scene is rejected here; its comment is
    // shown along with it.
    Stage::call(ctl, "openReject", {1});
    co_await waitOpened(stage, "rejectDialog");
}

QCoro::Task<> transferCancel(Stage& stage) {
    QObject* ctl = co_await transferTab(stage, 2, true);
    // The outgoing list holds the single transfer "t-out-1", so it is row 0.
    Stage::call(ctl, "openCancel", {0});
    co_await waitOpened(stage, "cancelDialog");
}

// ---- stock counts ----

QCoro::Task<QObject*> auditStarted(Stage& stage) {
    QObject* ctl = stage.findClass("AuditScreenController");
    Stage::call(ctl, "startAudit");
    // Three lines are counted by auditCounted(). With more than three in the list at least one
    // stays unchecked, which the completion dialog is meant to show.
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
    // The numbers of the roles belong to the model and can change, so they are looked up by their
    // names.
    const QHash<int, QByteArray> roles = lines->roleNames();
    const int idRole = roles.key("lineId");
    const int expectedRole = roles.key("expected");
    for (int row = 0; row < 3; ++row) {
        const QModelIndex index = lines->index(row, 0);
        // With 10 expected, the three lines would get 10, 12 and 6. The lower bound matters for
        // small stock: 3 expected and an offset of -4 gives 0 and not -1.
        const int count = std::max(0, lines->data(index, expectedRole).toInt() + kCountOffsets[row]);
        // The line is named by its id and not by its row, so a list that sorts itself anew after a
        // count does not affect which line is saved.
        Stage::call(ctl, "saveQuantity", {lines->data(index, idRole).toString(), QString::number(count)});
    }
    // The sum of the three outcomes is watched and not one of each. A short line whose expected
    // stock is 0 counts as a match, and the sum still reaches 3.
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
    // Saving the draft leads back to the start view, where the resume button tells that a draft
    // was found.
    Stage::call(ctl, "saveDraft");
    const std::function<bool()> ready = [ctl] { return ctl->property("resumeVisible").toBool(); };
    const QString what = QStringLiteral("the resume button");
    co_await Stage::waitFor(ready, what);
}

std::function<QCoro::Task<>(Stage&)> auditDialog(const char* request, const char* dialogName) {
    // `request` is the controller's function that asks for the dialog and `dialogName` the dialog
    // it opens. Both point to string literals, so storing the pointers is enough.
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
    // Also used by the scenes of quick creation, which need the page ready but pick nothing from
    // the catalogue.
    const std::function<bool()> ready7 = [ctl] { return ctl->property("productCount").toInt() > 0; };
    const QString what7 = QStringLiteral("the receipt catalogue");
    co_await Stage::waitFor(ready7, what7);
    co_return ctl;
}

QCoro::Task<> receiptLines(Stage& stage) {
    co_await receiptCatalogue(stage);
    vx::ProviderContainer& c = stage.root().container();
    const QList<Product> products = c.read(arrivalAllProductsProvider).valueOr({});
    // Products are named by their ids and not by position, so sorting does not matter. An id that
    // is absent adds nothing, and the wait for four lines then shows that something is wrong.
    const std::pair<const char*, int> picked[] = {
        {"demo-p1", 24}, {"demo-p3", 6}, {"demo-p8", 50}, {"demo-p10", 3}};
    for (const auto& [id, quantity] : picked)
        for (const Product& p : products)
            if (p.id() == QLatin1String(id)) c.notifier(currentArrivalProvider)->addItem(p, quantity);
    // Put into the provider directly; the invoice shows it as the comment of this receipt.
    c.setState(arrivalCommentProvider, QStringLiteral("Поставка от 12.03, накладная №418"));
    QObject* ctl = stage.findClass("ArrivalScreenController");
    // The lines were added through the cart's provider, so the controller's own count is awaited
    // to be sure that the page has followed.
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
    // The request ends when the form is answered, which does not happen here, so it is left with
    // the stage instead of being awaited. The shared pointer is a parameter and not a capture:
    // parameters live in the coroutine's frame and outlast this temporary lambda.
    stage.keep([](std::shared_ptr<arrival::QuickCreateRequests> r) -> QCoro::Task<> {
        co_await r->request(kUnknownCode);
    }(requests));
    QObject* dialog = stage.find(QStringLiteral("quickCreateDialog"));
    // The form appears on the dialog after the request has been taken up; until then the property
    // is null.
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

// Draws the picture that stands for a photo chosen by the user and returns its path. The path is
// the same for each call, so the scenes of receipts, services and the storefront share it.
QString pickedPhoto(Stage& stage) {
    const QString path = stage.root().filePath(QStringLiteral("picked.jpg"));
    if (!drawDemoPhoto(path, QStringLiteral("К"), 0x6366F1))
        throw std::runtime_error("the picked photo could not be drawn");
    return path;
}

QCoro::Task<> receiptPhoto(Stage& stage) {
    QObject* form = co_await quickCreate(stage);
    // Sets the finished photo with its file type and so passes by the crop step, which
    // receiptCrop() shows.
    Stage::call(form, "setPhoto", {pickedPhoto(stage), QStringLiteral("jpg")});
    // Filled in as a user would: the form's fields live in the controller's `fields`.
    QObject* fields = form->property("fields").value<QObject*>();
    if (!fields) throw std::runtime_error("the quick creation form has no fields");
    Stage::set(fields, "name", QStringLiteral("Кефир 2,5% 1 л"));
    // Prices and quantity are texts, because these are the contents of input fields that have not
    // been converted yet.
    Stage::set(fields, "costPrice", QStringLiteral("72"));
    Stage::set(fields, "sellingPrice", QStringLiteral("95"));
    Stage::set(fields, "quantity", QStringLiteral("12"));
}

QCoro::Task<> receiptCrop(Stage& stage) {
    QObject* form = co_await quickCreate(stage);
    // Goes in one step earlier than receiptPhoto(): the picked file is reported by its address,
    // and this opens the crop dialog.
    Stage::call(form, "photoPicked", {QUrl::fromLocalFile(pickedPhoto(stage))});
    co_await stage.waitForObject("imageCropDialog");
}

// ---- storefront catalogue ----

QCoro::Task<QObject*> trivoCatalogLoaded(Stage& stage) {
    QObject* ctl = stage.findClass("TrivoCatalogScreenController");
    // The loading flag is watched and not the number of products, so the same wait serves the
    // empty warehouse.
    const std::function<bool()> ready = [ctl] { return !ctl->property("loading").toBool(); };
    const QString what = QStringLiteral("the storefront catalogue");
    co_await Stage::waitFor(ready, what);
    co_return ctl;
}

QCoro::Task<> trivoCatalog(Stage& stage) {
    co_await trivoCatalogLoaded(stage);
}

QCoro::Task<> trivoCatalogNotFound(Stage& stage) {
    QObject* ctl = co_await trivoCatalogLoaded(stage);
    // Sent when the catalogue is complete, so the empty list is the answer to the search.
    Stage::call(ctl, "setSearchText", {QStringLiteral("пицца")});
}

// `ask`: the screen's function that asks; `dialog`: the question it opens.
std::function<QCoro::Task<>(Stage&)> trivoConfirm(const char* ask, const char* dialog) {
    return [ask, dialog](Stage& stage) -> QCoro::Task<> {
        co_await trivoCatalogLoaded(stage);
        // The question is raised through the page's own function and nobody answers it, so the
        // products stay as they are.
        Stage::call(stage.find(QStringLiteral("trivoCatalogScreen")), ask);
        QObject* popup = stage.find(QString::fromLatin1(dialog));
        const std::function<bool()> opened = [popup] { return popup->property("opened").toBool(); };
        const QString what = QStringLiteral("the question");
        co_await Stage::waitFor(opened, what);
    };
}

// The editor of the first product the search finds; `upload`: a photo is on its way up.
std::function<QCoro::Task<>(Stage&)> trivoEditor(const char* query, bool upload) {
    return [query, upload](Stage& stage) -> QCoro::Task<> {
        QObject* ctl = co_await trivoCatalogLoaded(stage);
        // The search narrows the list first, so that row 0 is the product wanted, wherever it
        // stands in the full catalogue.
        Stage::call(ctl, "setSearchText", {QString::fromUtf8(query)});
        Stage::call(stage.find(QStringLiteral("trivoCatalogScreen")), "openEditor", {0});
        co_await stage.waitForObject("trivoProductEditor");
        // Without an upload the open editor is the whole picture.
        if (!upload) co_return;
        QObject* editor = stage.findClass("TrivoProductEditorController");
        // The call starts the upload. Together with the uploadHangs option of its scene the photo
        // remains on its way while the picture is taken.
        Stage::call(editor, "pickExtra", {QUrl::fromLocalFile(pickedPhoto(stage))});
    };
}

// ---- delivery orders ----

QCoro::Task<QObject*> deliveryOrdersLoaded(Stage& stage) {
    QObject* ctl = stage.findClass("DeliveryOrdersScreenController");
    // The flag goes off for an empty answer too, so the scenes without orders can use the same
    // function.
    const std::function<bool()> ready = [ctl] { return !ctl->property("loading").toBool(); };
    const QString what = QStringLiteral("the delivery orders");
    co_await Stage::waitFor(ready, what);
    co_return ctl;
}

QCoro::Task<> deliveryAssembly(Stage& stage) {
    co_await deliveryOrdersLoaded(stage);
}

QCoro::Task<> deliveryHistory(Stage& stage) {
    QObject* ctl = co_await deliveryOrdersLoaded(stage);
    // The tab is changed after loading; tab 0 is the assembly side, which deliveryAssembly() shows
    // unchanged.
    Stage::set(ctl, "currentTab", 1);
}

QCoro::Task<> deliveryStep(Stage& stage) {
    QObject* ctl = co_await deliveryOrdersLoaded(stage);
    // The order has to be among the demo orders of the backend. The call is not followed by a
    // wait, because the scene lets this step hang and shows the order while it is being changed.
    Stage::call(ctl, "setOrderStatus", {QStringLiteral("do-41"), QStringLiteral("assembling")});
}

// ---- couriers ----

QCoro::Task<QObject*> couriersLoaded(Stage& stage) {
    QObject* ctl = stage.findClass("CourierManagementScreenController");
    // Serves the staffed and the empty warehouse alike, as it does not ask for a courier to be
    // there.
    const std::function<bool()> ready = [ctl] { return !ctl->property("loading").toBool(); };
    const QString what = QStringLiteral("the couriers");
    co_await Stage::waitFor(ready, what);
    co_return ctl;
}

QCoro::Task<> couriersList(Stage& stage) {
    co_await couriersLoaded(stage);
}

QCoro::Task<> courierInvitations(Stage& stage) {
    QObject* ctl = co_await couriersLoaded(stage);
    // Tab 1 holds the invitations that were sent.
    Stage::set(ctl, "currentTab", 1);
}

// The invite dialog with a number too short to be one.
// The invite dialog once it has opened (opening clears its fields).
QCoro::Task<QObject*> inviteDialogOpen(Stage& stage) {
    QObject* ctl = co_await couriersLoaded(stage);
    Stage::call(ctl, "openInviteDialog");
    QObject* dialog = co_await stage.waitForObject("inviteCourierDialog");
    // The fields may be filled once this wait is over. The callers write into them, and text
    // entered during the opening would be lost.
    const std::function<bool()> open = [dialog] { return dialog->property("opened").toBool(); };
    const QString what = QStringLiteral("the invite dialog");
    co_await Stage::waitFor(open, what);
    co_return ctl;
}

QCoro::Task<> courierInviteError(Stage& stage) {
    QObject* ctl = co_await inviteDialogOpen(stage);
    Stage::set(stage.find(QStringLiteral("invitePhone")), "text", QStringLiteral("555 12"));
    // The number has five digits. The field shows it and invite() receives it again as an
    // argument, since the function does not read the field.
    Stage::call(ctl, "invite", {QStringLiteral("555 12"), QString(), QStringLiteral("bicycle")});
}

// The invite dialog while the invitation is on its way.
QCoro::Task<> courierInviteBusy(Stage& stage) {
    QObject* ctl = co_await inviteDialogOpen(stage);
    Stage::set(stage.find(QStringLiteral("invitePhone")), "text", QStringLiteral("555 123 456"));
    Stage::set(stage.find(QStringLiteral("inviteName")), "text", QStringLiteral("Азамат"));
    // The inviteHangs option of the scene holds the answer back, so the dialog stays in its
    // waiting state. The values match the two fields set above.
    Stage::call(ctl, "invite", {QStringLiteral("555 123 456"), QStringLiteral("Азамат"), QStringLiteral("bicycle")});
}

// ---- delivery analytics ----

QCoro::Task<> analyticsPeriod(Stage& stage, const QString& period) {
    // `period` may be a reference to the caller's temporary text, because that text lives until
    // the co_await expression in the caller ends.
    QObject* ctl = stage.findClass("DeliveryAnalyticsScreenController");
    Stage::call(ctl, "selectPeriod", {period});
    // The flag is read after the period has been chosen, so it speaks for the new figures.
    const std::function<bool()> ready = [ctl] { return !ctl->property("loading").toBool(); };
    const QString what = QStringLiteral("the delivery analytics");
    co_await Stage::waitFor(ready, what);
}

QCoro::Task<> analyticsMonth(Stage& stage) {
    co_await analyticsPeriod(stage, QStringLiteral("month"));
}

QCoro::Task<> analyticsToday(Stage& stage) {
    co_await analyticsPeriod(stage, QStringLiteral("today"));
}

// ---- delivery zones ----

QCoro::Task<QObject*> deliveryZonesLoaded(Stage& stage) {
    QObject* ctl = stage.findClass("DeliveryZonesScreenController");
    // Does not ask for a zone to exist, so the scene without zones uses it too.
    const std::function<bool()> ready = [ctl] { return !ctl->property("loading").toBool(); };
    const QString what = QStringLiteral("the delivery zones");
    co_await Stage::waitFor(ready, what);
    co_return ctl;
}

QCoro::Task<> deliveryZones(Stage& stage) {
    co_await deliveryZonesLoaded(stage);
}

// The name is taken by value, so the coroutine has its own copy to use after the first wait.
QCoro::Task<> openZoneDialog(Stage& stage, QString dialogName) {
    co_await deliveryZonesLoaded(stage);
    QObject* dialog = stage.find(dialogName);
    if (!dialog) throw std::runtime_error("no zone dialog on the screen");
    Stage::call(dialog, "open");
}

std::function<QCoro::Task<>(Stage&)> deliveryZoneDialog(const char* dialogName) {
    // The name is converted once, when the list of scenes is built, and the closure keeps it for
    // the drive.
    const QString name = QString::fromLatin1(dialogName);
    return [name](Stage& stage) { return openZoneDialog(stage, name); };
}

QCoro::Task<> deliveryZoneCities(Stage& stage) {
    const QString name = QStringLiteral("cityZoneDialog");
    co_await openZoneDialog(stage, name);
    QObject* dialog = stage.find(name);
    // The dialog allows several cities at once: two calls tick two entries and leave the rest as
    // they were.
    Stage::call(dialog, "toggle", {QStringLiteral("Бишкек")});
    Stage::call(dialog, "toggle", {QStringLiteral("Кант")});
}

// The editor with its areas loaded and the given boundary drawn.
QCoro::Task<> drawZone(Stage& stage, QList<QPointF> points) {
    co_await deliveryZonesLoaded(stage);
    QObject* dialog = stage.find(QStringLiteral("polygonZoneDialog"));
    if (!dialog) throw std::runtime_error("no polygon editor on the screen");
    // Starting the dialog creates the editor, so the property is read after this call and checked
    // before use.
    Stage::call(dialog, "start");
    QObject* editor = dialog->property("editor").value<QObject*>();
    if (!editor) throw std::runtime_error("the polygon editor was not made");
    // The wait ends when the loading is over, with or without areas. That lets the scene in which
    // they cannot be read go through the same steps.
    const std::function<bool()> ready = [editor] { return !editor->property("loading").toBool(); };
    const QString what = QStringLiteral("the served areas");
    co_await Stage::waitFor(ready, what);
    // The points are added in the order given, and that order is the outline of the zone. They
    // come last, so that the editor can judge them against the areas it has loaded.
    for (const QPointF& p : points) Stage::call(editor, "addPoint", {p.x(), p.y()});
}

std::function<QCoro::Task<>(Stage&)> deliveryZoneEditor(QList<QPointF> points) {
    // A plain closure that passes a copy of the points to drawZone(), where they live in the
    // coroutine's frame.
    return [points](Stage& stage) { return drawZone(stage, points); };
}

// ---- delivery settings and the storefront ----

QCoro::Task<QObject*> deliverySettingsLoaded(Stage& stage) {
    QObject* ctl = stage.findClass("DeliverySettingsScreenController");
    // The settings and the zones load separately and both appear on the page, so both flags have
    // to be off.
    const std::function<bool()> ready = [ctl] {
        return !ctl->property("loading").toBool() && !ctl->property("zonesLoading").toBool();
    };
    const QString what = QStringLiteral("the delivery settings");
    co_await Stage::waitFor(ready, what);
    co_return ctl;
}

QCoro::Task<> deliverySettings(Stage& stage) {
    co_await deliverySettingsLoaded(stage);
}

QCoro::Task<> deliverySettingsEditing(Stage& stage) {
    QObject* ctl = co_await deliverySettingsLoaded(stage);
    // Editing begins after the values are there, so the fields open with the stored address and
    // place.
    Stage::call(ctl, "startEditing");
}

// The sheet opened over a page, with pictures on some of the company's categories.
std::function<QCoro::Task<>(Stage&)> storefrontSheet(bool pictures) {
    return [pictures](Stage& stage) -> QCoro::Task<> {
        // The categories get their pictures before the sheet is created further down, so it finds
        // them when it loads.
        if (pictures) {
            // Arguments of a co_await are made beforehand: GCC 12 may destroy their temporaries twice.
            const QString categoriesSql = QStringLiteral("SELECT id FROM categories ORDER BY name LIMIT 3");
            const QString photosSql = QStringLiteral(
                "SELECT DISTINCT image_url FROM products WHERE image_url IS NOT NULL ORDER BY image_url LIMIT 3");
            const Rows categories = co_await stage.root().db().getAll(categoriesSql);
            const Rows photos = co_await stage.root().db().getAll(photosSql);
            const QString update = QStringLiteral("UPDATE categories SET image_url = ? WHERE id = ?");
            // Goes as far as the shorter of the two lists: three categories and two photos give
            // two updates, and the third category stays without a picture.
            for (qsizetype i = 0; i < std::min(categories.size(), photos.size()); ++i) {
                const QVariantList params{photos[i].value(QStringLiteral("image_url")),
                                          categories[i].value(QStringLiteral("id"))};
                co_await stage.root().db().execute(update, params);
            }
        }
        // Switching the loader on is what creates the sheet and its controller, so the controller
        // is awaited after this and not looked up before.
        Stage::set(stage.find(QStringLiteral("storefrontLoader")), "active", true);
        QObject* ctl = co_await stage.waitForObject("storefrontController");
        // The loading flag alone is not enough: the list of store kinds must have arrived too,
        // since the sheet shows which of them are chosen.
        const std::function<bool()> ready = [ctl] {
            return !ctl->property("loading").toBool() && !ctl->property("storeKinds").toList().isEmpty();
        };
        const QString what = QStringLiteral("the storefront sheet");
        co_await Stage::waitFor(ready, what);
    };
}

// ---- help ----

std::function<QCoro::Task<>(Stage&)> helpSearch(QString text) {
    return [text](Stage& stage) -> QCoro::Task<> {
        QObject* ctl = co_await stage.waitForObject("helpScreenController");
        // The search works on the help texts themselves, so there is no status to wait for; the
        // settling before the picture covers the redraw.
        Stage::call(ctl, "setSearch", {text});
    };
}

// ---- services ----

QCoro::Task<QObject*> servicesCatalogue(Stage& stage) {
    QObject* ctl = stage.findClass("ServicesScreenController");
    // Status 0 means loading. Each other value ends the wait, so an empty catalogue or a failed
    // one passes as well.
    const std::function<bool()> ready = [ctl] { return ctl->property("catalogueStatus").toInt() != 0; };
    const QString what = QStringLiteral("the service catalogue");
    co_await Stage::waitFor(ready, what);
    co_return ctl;
}

QCoro::Task<> servicesRequests(Stage& stage) {
    QObject* ctl = co_await servicesCatalogue(stage);
    // The tab is opened first, and the controller of the requests is looked for after that.
    Stage::call(ctl, "selectTab", {1});
    QObject* requests = stage.findClass("ServiceRequestsTabController");
    // The requests have a status of their own, separate from that of the catalogue awaited above.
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
    // A negative row stands for a new service, so one function serves both ways of opening the
    // editor.
    if (row < 0)
        Stage::call(ctl, "openNewService");
    else
        Stage::call(ctl, "openService", {row});
    QObject* sheet = co_await stage.waitForObject("editServiceSheet");
    // Can be null if the sheet has no editor yet; servicesPhoto(), which goes on to use the
    // result, tests it.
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
    // The photo is given first and the fields after it, as a file picked from the gallery.
    Stage::call(editor, "galleryPicked", {QUrl::fromLocalFile(pickedPhoto(stage))});
    Stage::set(editor, "name", QStringLiteral("Чистка ковров"));
    // Written with a decimal comma, as it would be typed on a Russian keyboard; the editor keeps
    // the text.
    Stage::set(editor, "price", QStringLiteral("1500,5"));
    Stage::set(editor, "category", QStringLiteral("Уборка"));
    Stage::set(editor, "description", QStringLiteral("Выезд на дом, сушка включена"));
}

// ---- reports ----

// Lines for today's write-off and first transfer of the demo trading (which writes none), a part
// payment with a note on the warehouse's latest sale, and today's first expense deleted.
QCoro::Task<> seedReportLines(Stage& stage) {
    // Relies on ids that the demo trading creates: write-off "wo0", transfer "t0-0" and expense
    // "e0-0". The scenes that use it therefore switch the trading on.
    PowerSyncDb& db = stage.root().db();
    const QString now = QDateTime::currentDateTime().toString(Qt::ISODate);
    // Adds one line to the write-off "wo0". The line number is part of the id, and a missing
    // comment is stored as NULL.
    const auto writeOff = [&](int n, const char* name, const char* reason, int quantity, double cost,
                              const char* comment) {
        return db.execute(QStringLiteral("INSERT INTO write_off_items (id, write_off_id, product_name, quantity, "
                                         "cost_price, reason, comment, created_at) VALUES (?, 'wo0', ?, ?, ?, ?, ?, ?)"),
                          {QStringLiteral("wo0-%1").arg(n), QString::fromUtf8(name), quantity, cost,
                           QString::fromLatin1(reason), comment ? QVariant(QString::fromUtf8(comment)) : QVariant(),
                           now});
    };
    // `received` is a QVariant so that it can be left empty: a line that was not counted on
    // arrival differs from one counted as zero.
    const auto transfer = [&](int n, const char* name, int sent, QVariant received, double cost) {
        return db.execute(QStringLiteral("INSERT INTO transfer_items (id, transfer_id, product_name, quantity_sent, "
                                         "quantity_received, cost_price) VALUES (?, 't0-0', ?, ?, ?, ?)"),
                          {QStringLiteral("t0-0-%1").arg(n), QString::fromUtf8(name), sent, received, cost});
    };
    co_await writeOff(1, "Молоко 3,2% 1 л", "expired", 6, 78, nullptr);
    co_await writeOff(2, "Яйца С1, 10 шт", "damage", 2, 115, "Разбиты при разгрузке");
    co_await writeOff(3, "Хлеб пшеничный", "spoilage", 4, 32, nullptr);
    // The write-off's head agrees with its lines, as a posting writes it.
    co_await db.execute(QStringLiteral(
        "UPDATE write_offs SET items_count = (SELECT COUNT(*) FROM write_off_items WHERE write_off_id = "
        "'wo0'), "
        "total_cost = (SELECT SUM(quantity * cost_price) FROM write_off_items WHERE write_off_id = 'wo0'), "
        "status = 'completed', employee_id = 'e-2', employee_name = 'Айгуль Бекова' WHERE id = 'wo0'"));
    co_await transfer(1, "Вода минеральная 0,5 л", 24, 24, 35);
    // This line has no received quantity, while the one before it arrived in full, so the opened
    // transfer shows both cases.
    co_await transfer(2, "Сок яблочный 1 л", 12, QVariant(), 92);
    // Half of the total counts as paid: a sale of 900 gets 450 and leaves a debt of 450. The inner
    // query picks the latest completed sale of the main warehouse, so the change touches one sale.
    const QString debt = QStringLiteral(
        "UPDATE sales SET received_amount = round(total_amount / 2), payment_method = 'cash', notes = 'Остаток "
        "заплатит в пятницу' WHERE id = (SELECT id FROM sales WHERE warehouse_id = ? AND status = 'completed' "
        "ORDER BY created_at DESC LIMIT 1)");
    const QVariantList warehouse{QString::fromLatin1(kWarehouseId)};
    co_await db.execute(debt, warehouse);
    // The expense stays in the table and is marked as deleted, with who did it and when, so the
    // journal can still show it.
    const QString deleted = QStringLiteral(
        "UPDATE employee_expenses SET status = 'deleted', created_by = 'Айгуль', deleted_by = 'Владелец', "
        "deleted_at = ? WHERE id = 'e0-0'");
    const QVariantList deletedAt{now};
    co_await db.execute(deleted, deletedAt);
}

// Compares the whole label, so the text has to be exactly the one on the page.
bool hasSummaryChip(QObject* ctl, const QString& label) {
    for (const QVariant& chip : ctl->property("summaryChips").toList())
        if (chip.toMap().value(QStringLiteral("label")).toString() == label) return true;
    return false;
}

// The month's journal; with `type`, that chip chosen and the first row of it opened (for sales the
// first with a debt, for expenses the first deleted one).
std::function<QCoro::Task<>(Stage&)> reportsScene(QString type) {
    return [=](Stage& stage) -> QCoro::Task<> {
        // Written before the period is chosen, so that the journal of the month already contains
        // the changed rows.
        co_await seedReportLines(stage);
        QObject* ctl = stage.findClass("ReportsScreenController");
        Stage::call(ctl, "selectPreset", {3});
        // The month's summary counts the audits of the 1st and the 15th.
        const std::function<bool()> month = [ctl] {
            return !ctl->property("listLoading").toBool() && hasSummaryChip(ctl, QStringLiteral("Ревизии"));
        };
        co_await Stage::waitFor(month, QStringLiteral("the month's journal"), 20000);
        if (type.isEmpty()) co_return;
        Stage::call(ctl, "selectType", {type});
        // A sale with a debt and a deleted expense are what those pictures show; else the first row.
        const bool special = type == QLatin1String("sale") || type == QLatin1String("expense");
        // Returns the id of the first suitable row, or an empty text while there is none. The wait
        // and the opening share it, so the row that ended the wait is chosen by the same rule as
        // the one opened.
        const auto pick = [ctl, type, special]() -> QString {
            for (const QVariant& v : ctl->property("rows").toList()) {
                const QVariantMap row = v.toMap();
                if (row.value(QStringLiteral("type")).toString() != type) continue;
                // For the two special types a row needs a debt or a title with "Удалён" in it;
                // rows without either are passed over. The other types take their first row.
                if (!special || !row.value(QStringLiteral("debtText")).toString().isEmpty() ||
                    row.value(QStringLiteral("title")).toString().contains(QStringLiteral("Удалён")))
                    return row.value(QStringLiteral("id")).toString();
            }
            return {};
        };
        const std::function<bool()> listed = [pick] { return !pick().isEmpty(); };
        co_await Stage::waitFor(listed, QStringLiteral("a row to open"), 20000);
        Stage::call(ctl, "toggleRow", {pick()});
        // The details are read when the row is opened, so they need a wait of their own.
        const std::function<bool()> loaded = [ctl] { return !ctl->property("detailLoading").toBool(); };
        co_await Stage::waitFor(loaded, QStringLiteral("the operation's detail"), 20000);
    };
}

// Opened from a link (the dashboard's recent operations): the route's entry shows its detail.
QCoro::Task<> reportsRouted(Stage& stage) {
    QObject* ctl = stage.findClass("ReportsScreenController");
    // The link itself chooses the entry, so nothing is tapped here: both the list and the opened
    // entry have to finish loading.
    const std::function<bool()> loaded = [ctl] {
        return !ctl->property("listLoading").toBool() && !ctl->property("detailLoading").toBool();
    };
    co_await Stage::waitFor(loaded, QStringLiteral("the linked operation"), 20000);
}

// ---- dashboard ----

bool dashboardSettled(QObject* ctl) {
    // Status 0 means loading, and the figures and the chart load separately. A part that failed
    // counts as settled too.
    return ctl->property("kpiStatus").toInt() != 0 && ctl->property("chartStatus").toInt() != 0;
}

QCoro::Task<QObject*> dashboardLoaded(Stage& stage) {
    QObject* ctl = stage.findClass("DashboardScreenController");
    const std::function<bool()> ready = [ctl] { return dashboardSettled(ctl); };
    const QString what = QStringLiteral("the dashboard's figures");
    co_await Stage::waitFor(ready, what, 20000);
    co_return ctl;
}

// A period chip (0 today … 3 month), every card opened with its breakdown, the tooltip of one chart
// point (-1: none; past the end: the last point).
std::function<QCoro::Task<>(Stage&)> dashboardScene(int preset, bool expand, int tooltip) {
    return [=](Stage& stage) -> QCoro::Task<> {
        QObject* ctl = co_await dashboardLoaded(stage);
        // The page opens on preset 0, so there is nothing to select for it. After another choice
        // the figures and the chart are awaited a second time.
        if (preset != 0) {
            Stage::call(ctl, "selectPreset", {preset});
            co_await dashboardLoaded(stage);
        }
        if (expand) {
            // The number of cards depends on the period, four or five in these scenes, so it is
            // taken from the page.
            const int cards = ctl->property("kpis").toList().size();
            for (int i = 0; i < cards; ++i) Stage::call(ctl, "toggleCard", {i});
            const std::function<bool()> ready = [ctl] { return ctl->property("breakdownStatus").toInt() != 0; };
            const QString what = QStringLiteral("the key figures' breakdown");
            co_await Stage::waitFor(ready, what, 20000);
        }
        if (tooltip >= 0) {
            QObject* chart = co_await stage.waitForObject("revenueLine");
            const int count = ctl->property("chartPoints").toList().size();
            // An index past the end becomes the last point: 99 with seven days gives 6. With no
            // points at all the result is -1, which shows no tooltip.
            Stage::set(chart, "selectedIndex", std::min(tooltip, count - 1));
        }
    };
}

void withTrading(DemoOptions& o) {
    // Switches on the month of made-up trading, which DemoRoot::open() writes while the database
    // is prepared.
    o.content.trading = true;
}

// The month's lower cards (goods and services, top lists, stock alerts), opened and unfolded when
// asked, with the page scrolled to the card named `target`.
std::function<QCoro::Task<>(Stage&)> dashboardCards(QString target, bool open) {
    return [=](Stage& stage) -> QCoro::Task<> {
        QObject* ctl = co_await dashboardLoaded(stage);
        Stage::call(ctl, "selectPreset", {3});
        // Four parts of the page load on their own. The wait covers them whichever card is asked
        // for, because a card that loads late changes the height of the page and with it the
        // position of the others.
        const std::function<bool()> ready = [ctl] {
            return ctl->property("goodsStatus").toInt() != 0 && ctl->property("topProductsStatus").toInt() != 0 &&
                   ctl->property("topClientsStatus").toInt() != 0 && ctl->property("stockStatus").toInt() != 0;
        };
        const QString what = QStringLiteral("the dashboard's lists");
        co_await Stage::waitFor(ready, what, 20000);
        // Goods and services are two halves of one card and are opened separately.
        if (open && target == QStringLiteral("goodsCard")) {
            Stage::call(ctl, "toggleGoods");
            Stage::call(ctl, "toggleServices");
        }
        if (open && target == QStringLiteral("topProductsCard")) {
            Stage::call(ctl, "tapTopProduct", {0});
            Stage::call(ctl, "toggleTopProductsAll");
        }
        // Both targets unfold the clients and the stock list together, so the two scenes show the
        // same state and differ in where the page is scrolled to.
        if (open && (target == QStringLiteral("topClientsCard") || target == QStringLiteral("stockAlertsCard"))) {
            Stage::call(ctl, "toggleTopClientsAll");
            Stage::call(ctl, "tapStockRow", {1});
            Stage::call(ctl, "tapStockButton");
        }
        if (target == QStringLiteral("recentOperationsCard")) {
            // The operations are awaited for their own card alone; the other scenes do not depend
            // on them.
            const std::function<bool()> ops = [ctl] { return ctl->property("opsStatus").toInt() != 0; };
            const QString opsWhat = QStringLiteral("the recent operations");
            co_await Stage::waitFor(ops, opsWhat, 20000);
            if (open) {
                // The first operation is opened before more are asked for, while row 0 is already
                // known to the page.
                Stage::call(ctl, "tapOperation", {0});
                Stage::call(ctl, "tapOpsButton");
                auto* rows = ctl->property("opsRows").value<QAbstractItemModel*>();
                // More than five rows show that the additional operations have arrived. The model
                // can be missing for a moment, so the pointer is tested as well.
                const std::function<bool()> more = [rows] { return rows && rows->rowCount() > 5; };
                const QString moreWhat = QStringLiteral("ten more operations");
                co_await Stage::waitFor(more, moreWhat, 20000);
            }
        }
        // The page lays the opened cards out before it is scrolled.
        co_await QCoro::sleepFor(std::chrono::milliseconds(600));
        auto* page = qobject_cast<QQuickItem*>(co_await stage.waitForObject("dashboardPage"));
        auto* card = qobject_cast<QQuickItem*>(co_await stage.waitForObject(target.toUtf8().constData()));
        if (page && card) {
            auto* content = page->property("contentItem").value<QQuickItem*>();
            // The position is measured within the scrolled content, so it does not depend on where
            // the page stands now. Eight pixels above the card remain visible.
            const double y = card->mapToItem(content, QPointF(0, 0)).y() - 8;
            const double bottom = page->property("contentHeight").toDouble() - page->height();
            // Keeps the page within its limits: with 2000 of content and a height of 720 the last
            // position is 1280, so a card at 1500 stops there. On a page shorter than the window
            // the limit is negative and the result is 0.
            Stage::set(page, "contentY", std::max(0.0, std::min(y, bottom)));
        }
    };
}

// The first-run guide at a step (0-based), each reached by its button as a user would.
std::function<QCoro::Task<>(Stage&)> dashboardGuide(int step) {
    return [step](Stage& stage) -> QCoro::Task<> {
        co_await dashboardLoaded(stage);
        QObject* guide = co_await stage.waitForObject("onboardingController");
        // Step 0 presses nothing and step 2 presses twice. Waiting after each press makes sure
        // that the next one meets the step it is meant for.
        for (int i = 1; i <= step; ++i) {
            Stage::call(guide, "next");
            const std::function<bool()> moved = [guide, i] { return guide->property("step").toInt() == i; };
            const QString what = QStringLiteral("the guide's next step");
            co_await Stage::waitFor(moved, what);
        }
    };
}

// ---- café analytics, tables and promotions ----

// A café's paid table orders and its expenses in the demo warehouse; with `loss` the expenses
// outweigh what was earned. The analytics screen reads them again afterwards.
QCoro::Task<> seedCafe(Stage& stage, bool loss) {
    PowerSyncDb* db = stage.root().container().read(powerSyncDbProvider);
    const QDateTime now = QDateTime::currentDateTime();
    // Sales, their lines and the expenses go into one transaction, so the analytics cannot read
    // sales without their lines.
    const std::function<void(Transaction&)> write = [now, loss](Transaction& tx) {
        struct Dish {
            const char* name;
            double price;
            double cost;
        };
        const Dish dishes[] = {{"Плов", 320, 120},  {"Лагман", 280, 95},  {"Манты", 260, 90},
                               {"Самса", 90, 30},   {"Чай зелёный", 60, 8}, {"Шашлык", 450, 210}};
        // The number for a dish is how far it reaches: it can appear in the sales numbered below
        // it. "Шашлык" with 6 is found in the first six sales at most, "Чай зелёный" with 26 in
        // the whole range, which makes some dishes sell better.
        const int counts[] = {14, 9, 11, 20, 26, 6};
        int line = 0;
        for (int i = 0; i < 24; ++i) {
            const QString id = QStringLiteral("demo-cafe-sale-%1").arg(i);
            double total = 0;
            for (int j = 0; j < 6; ++j) {
                // Leaves gaps so that the orders differ. Sale 0 skips dishes 0 and 4 and consists
                // of 2 x 280, 1 x 260, 2 x 90 and 2 x 450, a total of 1900.
                if ((i + j) % 4 == 0 || counts[j] <= i) continue;
                const int qty = 1 + (i + j) % 2;
                total += qty * dishes[j].price;
                tx.execute(QStringLiteral("INSERT OR REPLACE INTO sale_items (id, sale_id, product_id, product_name, "
                                          "quantity, selling_price, cost_price, item_type) VALUES (?, ?, ?, ?, ?, ?, ?, 'dish')"),
                           {QStringLiteral("demo-cafe-line-%1").arg(++line), id, QStringLiteral("demo-dish-%1").arg(j),
                            QString::fromUtf8(dishes[j].name), qty, dishes[j].price, dishes[j].cost});
            }
            // The sale follows its lines because its total is added up from them. The sales lie an
            // hour and a half apart, and the table names repeat after six.
            tx.execute(QStringLiteral("INSERT OR REPLACE INTO sales (id, company_id, warehouse_id, client_name, "
                                      "total_amount, status, created_at) VALUES (?, ?, ?, ?, ?, 'completed', ?)"),
                       {id, QString::fromLatin1(kCompanyId), QString::fromLatin1(kWarehouseId),
                        QStringLiteral("Стол №%1").arg(1 + i % 6), total, json::formatDateTime(now.addSecs(-5400 * i))});
        }
        struct Spent {
            const char* employee;
            const char* comment;
            double amount;
        };
        // One entry has neither employee nor comment, and both are stored as NULL, so the page
        // also has an unnamed expense to show.
        const Spent spent[] = {{"Айгуль Бекова", "Продукты на рынке", 2400}, {"Айгуль Бекова", "Продукты на рынке", 1850},
                               {"Эрмек Токтогулов", "Газ для кухни", 1200},  {nullptr, nullptr, 650},
                               {"Азамат Джумабаев", "Такси для поваров", 480}, {"Эрмек Токтогулов", "Посуда", 300}};
        int n = 0;
        for (const Spent& e : spent)
            tx.execute(QStringLiteral("INSERT OR REPLACE INTO employee_expenses (id, company_id, warehouse_id, "
                                      "employee_name, amount, comment, status, created_at) VALUES (?, ?, ?, ?, ?, ?, 'active', ?)"),
                       {QStringLiteral("demo-cafe-expense-%1").arg(++n), QString::fromLatin1(kCompanyId),
                        QString::fromLatin1(kWarehouseId), e.employee ? QVariant(QString::fromUtf8(e.employee)) : QVariant(),
                        loss ? e.amount * 12 : e.amount, e.comment ? QVariant(QString::fromUtf8(e.comment)) : QVariant(),
                        json::formatDateTime(now.addSecs(-86400 * n))});
    };
    co_await db->writeTransaction(write);
}

std::function<QCoro::Task<>(Stage&)> cafeAnalytics(bool loss) {
    return [loss](Stage& stage) -> QCoro::Task<> {
        co_await stage.waitForObject("analyticsPage");
        co_await seedCafe(stage, loss);
        QObject* ctl = stage.findClass("KitchenAnalyticsScreenController");
        // The page has read its figures before the rows were written, so it is asked to load them
        // again.
        Stage::call(ctl, "loadAnalytics");
        // Both conditions are needed: the list of dishes proves that the new rows were found, and
        // the flag that the loading is complete.
        const std::function<bool()> ready = [ctl] {
            return !ctl->property("topItems").toList().isEmpty() && !ctl->property("loading").toBool();
        };
        co_await Stage::waitFor(ready, QStringLiteral("the café's figures"));
    };
}

void cafe(DemoOptions& o) {
    // A café with kitchen mode and no dishes, for the pages that add their own data or show
    // themselves empty.
    o.backend.kitchen = true;
}

std::function<QCoro::Task<>(Stage&)> openDialog(const char* screen, const char* dialog) {
    return [screen, dialog](Stage& stage) -> QCoro::Task<> {
        // Waits for the page by the name of its item; the dialog is a part of it and can be looked
        // up after that.
        co_await stage.waitForObject(screen);
        Stage::call(stage.find(QString::fromLatin1(dialog)), "open");
    };
}

QCoro::Task<> tableQr(Stage& stage) {
    co_await stage.waitForObject("kitchenTablesScreen");
    // The dialog takes its title and zone as arguments, so the picture does not depend on a
    // particular row of the table list.
    Stage::call(stage.find(QStringLiteral("qrDialog")), "show", {QStringLiteral("Стол №1"), QStringLiteral("Зона: Зал")});
}

// ---- shell ----

QCoro::Task<> shellCollapsed(Stage& stage) {
    QObject* shell = co_await stage.waitForObject("appShellController");
    // The function toggles, so the state is tested first: a sidebar that is already collapsed
    // would otherwise open.
    if (!shell->property("collapsed").toBool()) Stage::call(shell, "toggleCollapsed");
}

void noStaff(DemoOptions& o) {
    // Applies to the local database, and through DemoRoot::open() to the backend as well, so
    // neither side knows an employee.
    o.content.staff = false;
}

// The screen's list, by its controller's status and error properties.
struct ListOf {
    // The class name by which the controller is searched, the property with its loading state (0
    // for loading, 2 for failed) and the property with the text of the failure.
    const char* controller;
    const char* status;
    const char* error;
};
// Pages whose controller is not listed are not awaited by screenLoaded(); their scenes wait in
// their own drivers. A new page with a list of this kind gets an entry here.
const ListOf kLists[] = {{"InventoryScreenController", "listStatus", "listError"},
                         {"ArrivalScreenController", "catalogueStatus", "catalogueError"},
                         {"SalesScreenController", "productStatus", "serviceMessage"},
                         {"SelectWarehouseController", "listStatus", "listError"},
                         {"EmployeesScreenController", "listStatus", "listError"},
                         {"ServicesScreenController", "catalogueStatus", "catalogueError"},
                         {"ServiceRequestsTabController", "status", "error"},
                         {"KitchenMenuScreenController", "listStatus", "listError"}};

}  // namespace

// Goes through the table and waits for those controllers that are present, so one page can have
// several. Called after a route is opened and before the scene's driver.
QCoro::Task<> screenLoaded(Stage& stage) {
    for (const ListOf& list : kLists) {
        QObject* ctl = stage.tryFindClass(list.controller);
        if (!ctl) continue;
        const char* status = list.status;
        const QString what = QString::fromLatin1(list.controller) + QStringLiteral(" to load");
        // The screen may be replaced while it loads (a session that lands on another page first).
        const QPointer<QObject> watched(ctl);
        std::function<bool()> loaded = [watched, status] { return !watched || watched->property(status).toInt() != 0; };
        co_await Stage::waitFor(loaded, what);
        if (!watched) continue;
        // A list that failed to load stops the picture with the page's own error text, so that an
        // error page is not saved as if it were the wanted one.
        if (ctl->property(status).toInt() == 2)
            throw std::runtime_error(
                QStringLiteral("%1 failed to load: %2")
                    .arg(QString::fromLatin1(list.controller), ctl->property(list.error).toString())
                    .toStdString());
    }
}

// The query does not count, so "/login?x=1" is still the sign-in page. An empty route, as scenes
// with their own view have, leads to the owner in the main warehouse. A scene can change the
// result in its option hook.
DemoSession sessionForRoute(const QString& route) {
    const QString path = route.section(u'?', 0, 0);
    if (path == QLatin1String("/login")) return DemoSession::SignedOut;
    if (path == QLatin1String("/select-warehouse")) return DemoSession::Owner;
    return DemoSession::OwnerAtWork;
}

const QList<Scene>& scenes() {
    // Built on the first call and kept for the whole run. This matters twice: findScene() returns
    // pointers into the list, and the drivers are closures whose captured values must exist for as
    // long as their coroutines run.
    static const QList<Scene> list = QList<Scene>{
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
        {"settings-manager",
         "settings of a manager, who may manage employees",
         "/settings",
         [](DemoOptions& o) {
             // The scene sets the session itself, after the --role option has been applied, so it
             // shows a manager whatever role was given on the command line.
             o.session = DemoSession::EmployeeAtWork;
             o.role = QStringLiteral("manager");
         },
         {},
         {}},
        {"settings-cashier",
         "settings of a cashier, without the access section",
         "/settings",
         [](DemoOptions& o) {
             // As with the manager, the role is fixed by the scene. A cashier's permissions are
             // "{sales,settings}", so the page opens but has less to offer.
             o.session = DemoSession::EmployeeAtWork;
             o.role = QStringLiteral("cashier");
         },
         {},
         {}},
        {"settings-company", "settings, company profile", "/settings", {}, settingsSheet(QStringLiteral("company")), {}},
        {"settings-groups", "settings, warehouse groups", "/settings", {}, settingsSheet(QStringLiteral("groups")), {}},
        {"settings-groups-empty", "settings, warehouse groups of a company without any", "/settings", {},
         settingsNoGroups, {}},
        {"settings-warehouses", "settings, warehouses", "/settings", {}, settingsSheet(QStringLiteral("warehouses")), {}},
        {"settings-roles", "settings, roles and permissions", "/settings", {}, settingsSheet(QStringLiteral("roles")), {}},
        {"settings-roles-empty",
         "settings, roles of a company without any",
         "/settings",
         [](DemoOptions& o) { o.content.staff = false; },
         settingsSheet(QStringLiteral("roles")),
         {}},
        {"settings-security", "settings, employees' PIN status", "/settings", {}, settingsSheet(QStringLiteral("security")), {}},
        {"settings-security-empty",
         "settings, security of a company without employees",
         "/settings",
         [](DemoOptions& o) { o.content.staff = false; },
         settingsSheet(QStringLiteral("security")),
         {}},
        {"settings-pricing", "settings, pricing rules", "/settings", {}, settingsSheet(QStringLiteral("pricing")), {}},
        {"settings-pricing-error", "settings, pricing rules refusing a negative percentage", "/settings", {},
         settingsPricingError, {}},
        {"settings-currency", "settings, currency picker with the bank's rates", "/settings", {}, settingsCurrency(false), {}},
        {"settings-currency-offline", "settings, currency picker without fresh rates", "/settings", {},
         settingsCurrency(true), {}},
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
        {"employees-profile", "employee profile, info", "/employees", {}, employeesProfileAt("e-2", 0, false), {}},
        {"employees-profile-owner", "employee profile of the owner, info", "/employees", {},
         employeesProfileAt("e-1", 0, false), {}},
        {"employees-analytics", "employee profile, sales", "/employees", {}, employeesProfileAt("e-2", 1, true), {}},
        {"employees-analytics-empty", "employee profile, no sales", "/employees", {},
         employeesProfileAt("e-1", 1, false), {}},
        {"employees-expenses", "employee profile, expenses", "/employees", {}, employeesProfileAt("e-2", 2, true), {}},
        {"employees-expenses-empty", "employee profile, no expenses", "/employees", {},
         employeesProfileAt("e-1", 2, false), {}},
        {"employees-expense-add", "employee profile, new expense", "/employees", {}, employeesExpenseAdd, {}},
        {"employees-expense-remove", "employee profile, removing an expense", "/employees", {}, employeesExpenseRemove,
         {}},
        {"employees-delete", "employee profile, deleting the employee", "/employees", {}, employeesDelete, {}},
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
        {"trivo-catalog", "storefront catalogue", "/trivo-catalog", {}, trivoCatalog, {}},
        {"trivo-catalog-empty",
         "storefront catalogue of a warehouse without products",
         "/trivo-catalog",
         [](DemoOptions& o) { o.content.products = false; },
         trivoCatalog,
         {}},
        {"trivo-catalog-not-found", "storefront catalogue with a search that finds nothing", "/trivo-catalog", {},
         trivoCatalogNotFound, {}},
        {"trivo-enable-all", "storefront catalogue, enable all asked", "/trivo-catalog", {},
         trivoConfirm("askEnableAll", "enableAllDialog"), {}},
        {"trivo-disable-all", "storefront catalogue, disable all asked", "/trivo-catalog", {},
         trivoConfirm("askDisableAll", "disableAllDialog"), {}},
        {"trivo-editor", "storefront editor with photos and the preview", "/trivo-catalog", {},
         trivoEditor("Вода", false), {}},
        {"trivo-editor-no-photos", "storefront editor of a product without photos", "/trivo-catalog", {},
         trivoEditor("Чай", false), {}},
        {"trivo-editor-uploading",
         "storefront editor while a photo goes up",
         "/trivo-catalog",
         [](DemoOptions& o) { o.backend.uploadHangs = true; },
         trivoEditor("Чай", true),
         {}},
        {"waiter-terminal", "waiter terminal: free, cooking and ready tables", "/waiter-terminal", cafeOrders, {}, {}},
        {"waiter-terminal-empty", "waiter terminal with every table free", "/waiter-terminal", cafeNoOrders, {}, {}},
        {"table-order-free", "order sheet of a free table", "/waiter-terminal", cafeOrders, tableFree, {}},
        {"table-order-unsent", "order sheet with changes not sent to the kitchen", "/waiter-terminal", cafeOrders,
         tableUnsent, {}},
        {"table-order-cancel", "order sheet, the cancel question", "/waiter-terminal", cafeOrders, tableCancel, {}},
        {"table-order-payment", "order sheet, the payment dialog", "/waiter-terminal", cafeOrders, tablePayment, {}},
        {"table-order-payment-failed", "order sheet, a payment refused for a shortage", "/waiter-terminal",
         cafeOrders, tablePaymentFailed, {}},
        {"kitchen-kds", "kitchen display with a late ticket and notes", "/kitchen-kds", cafeOrders, {}, {}},
        {"kitchen-kds-empty", "kitchen display with no orders", "/kitchen-kds", cafeNoOrders, {}, {}},
        {"kitchen-menu", "café menu with photos and a dish on the stop list", "/kitchen-menu", cafeMenu, {}, {}},
        {"kitchen-menu-empty",
         "café menu without dishes",
         "/kitchen-menu",
         [](DemoOptions& o) { o.backend.kitchen = true; },
         {},
         {}},
        {"kitchen-menu-not-found", "café menu with a search that finds nothing", "/kitchen-menu", cafeMenu,
         kitchenMenuNotFound, {}},
        {"dish-new", "dish editor, new dish", "/kitchen-menu", cafeMenu, dishNew, {}},
        {"dish-edit", "dish editor, editing with the new-category row open", "/kitchen-menu", cafeMenu,
         dishEditNewCategory, {}},
        {"writeoff-lines", "write-off with lines (the sheet on narrow windows)", "/write-offs", {}, writeOffLines, {}},
        {"writeoff-lines-staff",
         "write-off with lines, an employee who sees no costs",
         "/write-offs",
         [](DemoOptions& o) {
             // The storekeeper may write off goods, with the permissions
             // "{transfer,audit,write_offs}", and serves here as the employee from whom the costs
             // are hidden.
             o.session = DemoSession::EmployeeAtWork;
             o.role = QStringLiteral("storekeeper");
         },
         writeOffLines,
         {}},
        {"writeoff-bar", "write-off with lines, the bar of narrow windows", "/write-offs", {}, writeOffBar, {}},
        {"writeoff-confirm", "write-off confirmation", "/write-offs", {}, writeOffConfirm, {}},
        {"sales-lines", "sale with lines, a client, a discount and change", "/sales", {}, saleReceived, {}},
        {"sales-bar", "sale with lines, the cart bar of narrow windows", "/sales", {}, saleBar, {}},
        {"sales-services", "sale, the services side", "/sales", {}, saleServices, {}},
        {"sales-executor", "sale, who performed the service", "/sales", {}, saleExecutor, {}},
        {"sales-client", "sale, the client picker", "/sales", {}, saleClientPicker, {}},
        {"sales-discount", "sale, the discount dialog", "/sales", {}, saleDiscount, {}},
        {"sales-qr", "sale, the QR payment dialog", "/sales", {}, saleQr, {}},
        {"sales-receipt", "sale posted, the receipt dialog, 80 mm paper", "/sales", {}, saleReceipt80, {}},
        {"sales-receipt-58", "sale posted, the receipt dialog, 58 mm paper", "/sales", {}, saleReceipt58, {}},
        {"transfer-cost", "new transfer valued at cost (the sheet on narrow windows)", "/transfer", {}, transferCost, {}},
        {"transfer-selling", "new transfer valued at selling prices", "/transfer", {}, transferSelling, {}},
        {"transfer-simple", "new simple transfer, without amounts", "/transfer", {}, transferSimple, {}},
        {"transfer-bar", "new transfer with lines, the bar of narrow windows", "/transfer", {}, transferBar, {}},
        {"transfer-inbox", "incoming transfers", "/transfer", {}, transferInbox, {}},
        {"transfer-outbox", "outgoing transfers", "/transfer", {}, transferOutbox, {}},
        {"transfer-inbox-empty", "no incoming transfers", "/transfer", {}, transferInboxEmpty, {}},
        {"transfer-outbox-empty", "no outgoing transfers", "/transfer", {}, transferOutboxEmpty, {}},
        {"transfer-accept", "acceptance of a transfer with counted lines", "/transfer", {}, transferAccept, {}},
        {"transfer-reject", "rejection of a transfer", "/transfer", {}, transferReject, {}},
        {"transfer-cancel", "cancellation of a sent transfer", "/transfer", {}, transferCancel, {}},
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
        {"delivery-zones", "delivery zones of every kind", "/delivery-zones", {}, deliveryZones, {}},
        {"delivery-zones-empty",
         "delivery zones of a warehouse without zones",
         "/delivery-zones",
         [](DemoOptions& o) { o.backend.deliveryZones = false; },
         deliveryZones,
         {}},
        {"delivery-zones-country", "delivery zones, the whole country dialog", "/delivery-zones", {},
         deliveryZoneDialog("countryZoneDialog"), {}},
        {"delivery-zones-city", "delivery zones, the city dialog with two cities ticked", "/delivery-zones", {},
         deliveryZoneCities, {}},
        {"delivery-zones-editor",
         "delivery zones, the boundary editor with a boundary inside the served areas",
         "/delivery-zones",
         {},
         deliveryZoneEditor({{42.90, 74.55}, {42.91, 74.63}, {42.86, 74.66}, {42.84, 74.57}}),
         {}},
        {"delivery-zones-editor-outside",
         "delivery zones, the boundary editor with a point outside the served areas",
         "/delivery-zones",
         {},
         deliveryZoneEditor({{42.90, 74.55}, {42.91, 74.63}, {42.80, 74.80}, {42.84, 74.57}}),
         {}},
        {"delivery-zones-editor-error",
         "delivery zones, the boundary editor when the served areas cannot be read",
         "/delivery-zones",
         [](DemoOptions& o) { o.backend.ecosystemZonesFail = true; },
         deliveryZoneEditor({{42.90, 74.55}, {42.91, 74.63}, {42.86, 74.66}}),
         {}},
        {"services-empty",
         "services of a company without services",
         "/services",
         [](DemoOptions& o) { o.content.services = false; },
         {},
         {}},
        {"services-requests", "services, the requests tab", "/services", {}, servicesRequests, {}},
        {"delivery-orders", "delivery orders, the assembly tab", "/delivery-orders", {}, deliveryAssembly, {}},
        {"delivery-history", "delivery orders, the history tab", "/delivery-orders", {}, deliveryHistory, {}},
        {"delivery-empty",
         "delivery orders of a warehouse without orders, the assembly tab",
         "/delivery-orders",
         [](DemoOptions& o) { o.backend.deliveryOrders = false; },
         deliveryAssembly,
         {}},
        {"delivery-history-empty",
         "delivery orders of a warehouse without orders, the history tab",
         "/delivery-orders",
         [](DemoOptions& o) { o.backend.deliveryOrders = false; },
         deliveryHistory,
         {}},
        {"delivery-step",
         "delivery orders, a status step waiting for the server",
         "/delivery-orders",
         [](DemoOptions& o) { o.backend.deliveryStepHangs = true; },
         deliveryStep,
         {}},
        {"couriers", "couriers of the warehouse, staff and freelance", "/couriers", {}, couriersList, {}},
        {"couriers-invitations", "couriers, the invitations tab", "/couriers", {}, courierInvitations, {}},
        {"couriers-empty",
         "couriers of a warehouse without couriers",
         "/couriers",
         [](DemoOptions& o) { o.backend.couriers = false; },
         couriersList,
         {}},
        {"couriers-invitations-empty",
         "couriers, the invitations tab without invitations",
         "/couriers",
         [](DemoOptions& o) { o.backend.couriers = false; },
         courierInvitations,
         {}},
        {"couriers-invite-error", "the invite dialog with a short number", "/couriers", {}, courierInviteError, {}},
        {"couriers-invite-busy",
         "the invite dialog waiting for the server",
         "/couriers",
         [](DemoOptions& o) { o.backend.inviteHangs = true; },
         courierInviteBusy,
         {}},
        {"delivery-analytics", "delivery analytics of the last month", "/delivery-analytics", {}, analyticsMonth, {}},
        {"delivery-analytics-empty",
         "delivery analytics of a period without orders",
         "/delivery-analytics",
         [](DemoOptions& o) { o.backend.deliveryOrders = false; },
         analyticsToday,
         {}},
        {"help", "help centre, the first section (desktop from 900 wide, mobile below)", "/help", {}, {}, {}},
        {"help-search", "help centre, a search with results", "/help", {}, helpSearch(QStringLiteral("qr")), {}},
        {"help-not-found",
         "help centre, a search without results",
         "/help",
         {},
         helpSearch(QStringLiteral("фывапролдж")),
         {}},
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
        {"dashboard-today", "dashboard, a month of trading, today", "/dashboard", withTrading, dashboardScene(0, false, -1), {}},
        {"dashboard-yesterday",
         "dashboard, yesterday by the hour with a tooltip (four cards)",
         "/dashboard",
         withTrading,
         dashboardScene(1, false, 14),
         {}},
        {"dashboard-week", "dashboard, the week by day with a tooltip", "/dashboard", withTrading,
         dashboardScene(2, false, 99), {}},
        {"dashboard-month",
         "dashboard, the month (five cards with audit losses) by day",
         "/dashboard",
         withTrading,
         dashboardScene(3, false, -1),
         {}},
        {"dashboard-breakdowns",
         "dashboard, the month with every card opened",
         "/dashboard",
         withTrading,
         dashboardScene(3, true, -1),
         {}},
        {"dashboard-goods", "dashboard, the month's goods and services, opened", "/dashboard", withTrading,
         dashboardCards(QStringLiteral("goodsCard"), true), {}},
        {"dashboard-top", "dashboard, the month's top products, unfolded with a row opened", "/dashboard", withTrading,
         dashboardCards(QStringLiteral("topProductsCard"), true), {}},
        {"dashboard-lists", "dashboard, the month's top clients and stock alerts, unfolded", "/dashboard", withTrading,
         dashboardCards(QStringLiteral("topClientsCard"), true), {}},
        {"dashboard-stock", "dashboard, the month's stock alerts, unfolded with a row opened", "/dashboard",
         withTrading, dashboardCards(QStringLiteral("stockAlertsCard"), true), {}},
        {"dashboard-lists-folded", "dashboard, the month's lower cards as they first show", "/dashboard", withTrading,
         dashboardCards(QStringLiteral("goodsCard"), false), {}},
        {"dashboard-empty-lists", "dashboard without trading: the lower cards empty", "/dashboard", {},
         dashboardCards(QStringLiteral("goodsCard"), false), {}},
        {"dashboard-ops", "dashboard, the month's recent operations as they first show", "/dashboard", withTrading,
         dashboardCards(QStringLiteral("recentOperationsCard"), false), {}},
        {"dashboard-ops-open", "dashboard, the month's recent operations, ten more shown and the first opened",
         "/dashboard", withTrading, dashboardCards(QStringLiteral("recentOperationsCard"), true), {}},
        {"dashboard-ops-empty", "dashboard without trading: no operations", "/dashboard", {},
         dashboardCards(QStringLiteral("recentOperationsCard"), false), {}},
        {"reports-month", "reports, the month's journal", "/reports", withTrading, reportsScene({}), {}},
        {"reports-route", "reports opened by a link to today's write-off", "/reports?id=wo0&type=write_off",
         withTrading, reportsRouted, {}},
        {"reports-sale", "reports, a sale paid in part, opened", "/reports", withTrading,
         reportsScene(QStringLiteral("sale")), {}},
        {"reports-transfer", "reports, a transfer with its lines, opened", "/reports", withTrading,
         reportsScene(QStringLiteral("transfer")), {}},
        {"reports-audit", "reports, an audit with its counts, opened", "/reports", withTrading,
         reportsScene(QStringLiteral("audit")), {}},
        {"reports-write-off", "reports, a write-off with its reasons, opened", "/reports", withTrading,
         reportsScene(QStringLiteral("write_off")), {}},
        {"reports-expense", "reports, a deleted employee expense, opened", "/reports", withTrading,
         reportsScene(QStringLiteral("expense")), {}},
        {"dashboard-guide-1",
         "dashboard's first-run guide, step 1",
         "/dashboard",
         [](DemoOptions& o) { o.dashboardGuide = true; },
         dashboardGuide(0),
         {}},
        {"dashboard-guide-2",
         "dashboard's first-run guide, step 2",
         "/dashboard",
         [](DemoOptions& o) { o.dashboardGuide = true; },
         dashboardGuide(1),
         {}},
        {"dashboard-guide-3",
         "dashboard's first-run guide, step 3",
         "/dashboard",
         [](DemoOptions& o) { o.dashboardGuide = true; },
         dashboardGuide(2),
         {}},
        {"shell-collapsed", "shell with the sidebar collapsed", "/dashboard", {}, shellCollapsed, {}},
        {"shell-kitchen",
         "shell of a café (kitchen mode)",
         "/kitchen-analytics",
         [](DemoOptions& o) { o.backend.kitchen = true; },
         {},
         {}},
        {"delivery-settings", "delivery settings of the warehouse", "/delivery-settings", {}, deliverySettings, {}},
        {"delivery-settings-editing",
         "delivery settings with the address and the place being changed",
         "/delivery-settings",
         {},
         deliverySettingsEditing,
         {}},
        {"storefront",
         "storefront sheet with its pictures, hours and chosen store kinds",
         {},
         [](DemoOptions& o) { o.backend.storefrontKinds = true; },
         storefrontSheet(true),
         QStringLiteral("qrc:/screens/qml/StorefrontScene.qml")},
        {"storefront-all-day",
         "storefront sheet open round the clock, without pictures",
         {},
         [](DemoOptions& o) {
             // The three options belong together: chosen kinds, opening round the clock and no
             // pictures. The driver gets false as well, so the categories stay without pictures
             // too.
             o.backend.storefrontKinds = true;
             o.backend.storefrontAllDay = true;
             o.backend.storefrontPictures = false;
         },
         storefrontSheet(false),
         QStringLiteral("qrc:/screens/qml/StorefrontScene.qml")},
        {"kitchen-analytics", "café analytics with paid table orders and expenses", "/kitchen-analytics", cafe,
         cafeAnalytics(false), {}},
        {"kitchen-analytics-loss", "café analytics: expenses above revenue", "/kitchen-analytics", cafe,
         cafeAnalytics(true), {}},
        {"kitchen-tables-add", "café tables, the add dialog", "/kitchen-tables", cafe,
         openDialog("kitchenTablesScreen", "addTableDialog"), {}},
        {"kitchen-tables-qr", "café tables, the QR picture of a table", "/kitchen-tables", cafe, tableQr, {}},
        {"kitchen-recipes", "café recipes: the pilaf's technical card with its cost", "/kitchen-recipes",
         cafeRecipes, recipeOf(QStringLiteral("dish-1")), {}},
        {"kitchen-recipes-empty-card", "café recipes: a dish without a recipe", "/kitchen-recipes", cafeRecipes,
         recipeOf(QStringLiteral("dish-5")), {}},
        {"kitchen-recipes-empty", "café recipes without dishes or ingredients", "/kitchen-recipes", cafe, {}, {}},
        {"kitchen-ingredients-empty", "café ingredient store, empty", "/kitchen-recipes", cafe, ingredientStore(), {}},
        {"kitchen-ingredients", "café ingredient store with fractional stock", "/kitchen-recipes", cafeRecipes,
         ingredientStore(), {}},
        {"ingredient-add", "café ingredient store, the add dialog", "/kitchen-recipes", cafeRecipes,
         ingredientStore(QStringLiteral("addIngredientDialog")), {}},
        {"recipe-add-line", "café recipes, the add-ingredient dialog", "/kitchen-recipes", cafeRecipes,
         recipeOf(QStringLiteral("dish-1"), QStringLiteral("addRecipeLineDialog")), {}},
        {"kitchen-modifiers", "café menu, the pilaf's modifiers dialog", "/kitchen-menu", cafeRecipes, pilafModifiers,
         {}},
        {"kitchen-promos-add", "café promotions, the create dialog", "/kitchen-promos", cafe,
         openDialog("kitchenPromosScreen", "addPromoDialog"), {}},
        {"map-picker",
         "location picker, empty and on a known place",
         {},
         {},
         {},
         QStringLiteral("qrc:/screens/qml/MapPickerScene.qml")},
        {"gallery", "shared components", {}, {}, {}, QStringLiteral("qrc:/screens/qml/GalleryScene.qml")},
        {"printer-chooser-scanning",
         "Bluetooth printer chooser while it scans",
         {},
         [](DemoOptions& o) { o.printerDiscovery = DemoPrinterDiscovery::factory({}, false); },
         {},
         QStringLiteral("qrc:/screens/qml/PrinterChooserScene.qml")},
        {"printer-chooser-devices",
         "Bluetooth printer chooser with printers found, one of them the default",
         {},
         [](DemoOptions& o) { o.printerDiscovery = DemoPrinterDiscovery::factory(demoPrinters(), true); },
         choosePrinter,
         QStringLiteral("qrc:/screens/qml/PrinterChooserScene.qml")},
        {"settings-payment-methods",
         "Payment methods sheet with the three methods of the till, one with a QR code",
         {},
         {},
         [](Stage& stage) { return openSettingsSheet(stage, "openPaymentMethods"); },
         kSettingsSheets},
        {"settings-payment-method-edit",
         "Payment method editor of a method with its QR picture",
         {},
         {},
         [](Stage& stage) { return openSettingsSheet(stage, "openEditPaymentMethod", {QStringLiteral("pm-mbank")}); },
         kSettingsSheets},
        {"settings-payment-method-new",
         "Payment method editor for a new method",
         {},
         {},
         [](Stage& stage) { return openSettingsSheet(stage, "openEditPaymentMethod", {QString()}); },
         kSettingsSheets},
        {"settings-role-new",
         "Role editor for a new role",
         {},
         {},
         [](Stage& stage) { return openSettingsSheet(stage, "openRole", {QString()}); },
         kSettingsSheets},
        {"settings-role-edit",
         "Role editor of an existing role with its PIN set",
         {},
         {},
         [](Stage& stage) { return openSettingsSheet(stage, "openRole", {QStringLiteral("r-manager")}); },
         kSettingsSheets},
        {"settings-role-system",
         "Read-only view of a system role",
         {},
         {},
         [](Stage& stage) { return openSettingsSheet(stage, "openRole", {QStringLiteral("r-system")}); },
         kSettingsSheets},
        {"settings-role-raw-key",
         "Role editor of a role holding a key without a label",
         {},
         {},
         [](Stage& stage) { return openSettingsSheet(stage, "openRole", {QStringLiteral("r-kitchen")}); },
         kSettingsSheets},
        {"settings-receipt",
         "Receipt and printer settings, 80 mm, with two system printers",
         {},
         [](DemoOptions& o) {
             // Both sources of printers are replaced, the Bluetooth search and the system list, so
             // the sheet looks the same on each machine.
             o.printerDiscovery = DemoPrinterDiscovery::factory(demoPrinters(), true);
             o.systemPrinters = demoSystemPrinters();
         },
         [](Stage& stage) { return openSettingsSheet(stage, "openReceiptSettings"); },
         kSettingsSheets},
        {"settings-receipt-58",
         "Receipt and printer settings at 58 mm with some fields off",
         {},
         [](DemoOptions& o) {
             // The same printers as in the 80 mm scene, so the two pictures differ just by the
             // settings changed in the driver.
             o.printerDiscovery = DemoPrinterDiscovery::factory(demoPrinters(), true);
             o.systemPrinters = demoSystemPrinters();
         },
         [](Stage& stage) -> QCoro::Task<> {
             // The sheet has to be open first, because its controller is looked up on the next
             // line.
             co_await openSettingsSheet(stage, "openReceiptSettings");
             QObject* ctl = stage.find(QStringLiteral("receiptSettingsCtl"));
             // Changed through the controller as a user would do it on the sheet: narrow paper,
             // two fields switched off and one more copy.
             Stage::set(ctl, "paperWidth", 58);
             Stage::call(ctl, "setField", {QStringLiteral("showCashier"), false});
             Stage::call(ctl, "setField", {QStringLiteral("showAddress"), false});
             Stage::call(ctl, "increaseCopies");
         },
         kSettingsSheets},
        {"settings-receipt-manual",
         "Receipt and printer settings when the system reports no printer: the manual name field",
         {},
         [](DemoOptions& o) {
             // The search finds nothing and ends, so the sheet does not show it as still running.
             o.printerDiscovery = DemoPrinterDiscovery::factory({}, true);
             // An empty list and not an unset option: empty means that the system has no printer,
             // whereas unset would leave the machine's real list in place.
             o.systemPrinters = QList<SystemPrinter>{};
         },
         [](Stage& stage) { return openSettingsSheet(stage, "openReceiptSettings"); },
         kSettingsSheets},
        {"printer-chooser-empty",
         "Bluetooth printer chooser after a scan that found nothing",
         {},
         [](DemoOptions& o) { o.printerDiscovery = DemoPrinterDiscovery::factory({}, true); },
         {},
         QStringLiteral("qrc:/screens/qml/PrinterChooserScene.qml")},
    } + updateScenes();
    return list;
}

// Compares the full name and returns the first match, or null for an unknown one, which the
// command line reports. The pointer goes into the static list and stays valid until the program
// ends.
const Scene* findScene(const QString& name) {
    for (const Scene& s : scenes())
        if (s.name == name) return &s;
    return nullptr;
}

}  // namespace velkaro::screens
