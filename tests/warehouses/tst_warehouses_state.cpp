// The warehouse lists of a session and the selection screen over a real local database: the allowed
// warehouses by name and their re-delivery, the blocks by group, the empty state, choosing and
// leaving, and the structure changes with their dialogs and the right they need.

#include "support/settle.h"
#include "data/auth_repository.h"
#include "data/backend/supabase.h"
#include "data/preferences.h"
#include "data/secure_store.h"
#include "inventory/inventory_test_support.h"
#include "providers/auth_provider.h"
#include "providers/auth_repository_provider.h"
#include "providers/preferences_provider.h"
#include "providers/warehouse_repository_provider.h"
#include "providers/warehouses_provider.h"
#include "screens/warehouses/select_warehouse_controller.h"
#include "screens/warehouses/warehouse_sections.h"
#include "support/test_snack_bars.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace velkaro;
using inventory_test::LocalDb;
using inventory_test::run;
using warehouses::SelectWarehouseController;

namespace {

// The session helper and the row helpers share this id, so a seeded row belongs to the signed-in
// company unless a test passes another one.
constexpr auto kCompany = "c-1";

QJsonObject companyJson() {
    return {{"id", kCompany},
            {"title", "Ала-Тоо"},
            {"created_at", "2025-01-01T00:00:00.000"},
            {"updated_at", "2025-01-01T00:00:00.000"}};
}

// A stored session: the owner (no permissions given) or an employee with these permissions and allowed
// warehouses; none without a company.
QString storedSession(const QString& mode, const QStringList& permissions = {},
                      const QJsonArray& allowed = {}) {
    // The null string makes Scope::start write nothing to the store, so the container starts with
    // no session to restore.
    if (mode == "none") return {};
    // The stored warehouse list is empty on purpose: names that later turn up in the auth state
    // must have come from the local table. The expiry is computed from the current clock, one hour
    // ahead in seconds, so the session is still valid whenever the tests run.
    QJsonObject s{{"company", companyJson()},
                  {"mode", mode},
                  {"warehouses", QJsonArray{}},
                  {"token", "t.o.k"},
                  {"expiresAt", double(QDateTime::currentSecsSinceEpoch() + 3600)}};
    // An owner session carries neither an employee nor a role; for an owner the permissions and
    // allowed arguments are ignored.
    if (mode == "employee") {
        s.insert("employee", QJsonObject{{"id", "e-1"},
                                         {"company_id", kCompany},
                                         {"name", "Айгуль"},
                                         {"pin_code", "AIGUL"},
                                         {"role_id", "r-1"},
                                         {"allowed_warehouses", allowed},
                                         {"is_active", true}});
        // The permissions travel as one string in PostgreSQL's array text form, not as a JSON
        // array: sales and employees become "{sales,employees}", and an empty list becomes "{}".
        s.insert("role", QJsonObject{{"id", "r-1"},
                                     {"company_id", kCompany},
                                     {"name", "Кассир"},
                                     {"permissions", "{" + permissions.join(',') + "}"},
                                     {"is_system", false}});
    }
    return QString::fromUtf8(QJsonDocument(s).toJson(QJsonDocument::Compact));
}

// Keeps the order of the list, so comparing the result checks sorting as well as membership.
QStringList names(const QList<Warehouse>& list) {
    QStringList out;
    for (const Warehouse& w : list) out << w.name();
    return out;
}

// One scope of the application over a local database, signed in from a stored session, offline.
struct Scope {
    LocalDb local;
    QTemporaryDir dir;
    std::unique_ptr<Preferences> prefs;
    MemorySecureStore store;
    // The address is on the loopback interface and is not meant to be reached, because start()
    // replaces the transport before the container exists.
    SupabaseClient client{QUrl("http://127.0.0.1:9"), "sb_publishable_test"};
    // Declared last so that it is destroyed first: the overrides hold raw pointers to the
    // database, client, preferences and store above, which must outlive the providers using them.
    std::unique_ptr<vx::ProviderContainer> container;

    // Rows inserted before this call are there when the session is restored. Rows inserted after
    // it reach the local table but not the session's own list until that list is read again, a
    // difference tapOnAWarehouseTheSessionDoesNotKnow relies on.
    void start(const QString& session) {
        prefs = std::make_unique<Preferences>(dir.filePath("prefs.ini"));
        // Every request ends as a network error in the response rather than as an exception, so
        // the code under test takes its offline path. It is installed before the container is
        // built, so that restoring the session already meets it.
        client.setTransport([](HttpRequest) -> QCoro::Task<HttpResponse> {
            HttpResponse r;
            r.networkError = "Connection refused";
            co_return r;
        });
        // The session has to be in the store before the notifier is first created, since
        // initialized() works from what is stored.
        if (!session.isEmpty()) store.write(AuthNotifier::kStoredSessionKey, session);
        container = std::make_unique<vx::ProviderContainer>(std::vector<vx::Override>{
            powerSyncDbProvider.overrideWithValue(local.get()),
            authRepositoryProvider.overrideWithValue(std::make_shared<AuthRepository>(&client, local.get())),
            warehouseRepositoryProvider.overrideWithValue(
                std::make_shared<WarehouseRepository>(&client, local.get(), local.queue())),
            sharedPreferencesProvider.overrideWithValue(prefs.get()),
            secureStoreProvider.overrideWithValue(static_cast<SecureStore*>(&store)),
            testing::snackBarsOverride()});
        // Finishes the restore before returning, so tests can read authProvider straight after
        // start() without waiting.
        run(container->notifier(authProvider)->initialized());
    }
    // Writes straight to the table, around the repository. The group and the active flag are
    // QVariants so that a test can store NULL: a default-constructed QVariant binds as NULL, while
    // leaving out the flag stores 1.
    void warehouse(const QString& id, const QString& name, const QVariant& group = {},
                   const QVariant& active = 1, const QString& company = kCompany) {
        local.exec(
            "INSERT INTO warehouses (id, organization_id, name, group_id, is_active) VALUES (?, ?, ?, ?, ?)",
            {id, company, name, group, active});
    }
    void group(const QString& id, const QString& name) {
        local.exec("INSERT INTO warehouse_groups (id, company_id, name) VALUES (?, ?, ?)",
                   {id, kCompany, name});
    }
};

// Builds a warehouse in memory, without a database. The name equals the id, so the expected
// strings of the block tests can be read as ids.
Warehouse w(const QString& id, const QVariant& group = {}) {
    QVariantMap row{{"id", id}, {"organization_id", kCompany}, {"name", id}, {"group_id", group}};
    return Warehouse::fromJson(row);
}

WarehouseGroup g(const QString& id) {
    return WarehouseGroup::fromJson(QVariantMap{{"id", id}, {"company_id", kCompany}, {"name", id}});
}

// "title(a,b)" per block, "-" for a block without heading; "EMPTY" for the empty state.
QString describe(const QList<warehouses::GroupSection>& sections, const QList<WarehouseGroup>& groups) {
    // Checked first because an empty section list would otherwise give an empty string. Groups
    // without warehouses are not the empty state: two of them give "G1() G2()".
    if (warehouses::showsEmptyState(sections, groups)) return "EMPTY";
    QStringList parts;
    for (const auto& s : sections) parts << s.title.value_or("-") + "(" + names(s.warehouses).join(',') + ")";
    return parts.join(' ');
}

}  // namespace

// Qt Test runs each private slot as a test, except initTestCase, which runs once before them, and
// the slots ending in _data, which supply the rows for the test of the same name. Tests that need
// a database build their own Scope, so no rows carry over from one to the next.
class TestWarehousesState : public QObject {
    Q_OBJECT

private slots:
    // Sends the standard paths to Qt's test locations before any test runs, so that files kept
    // there do not mix with the user's own data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void warehousesProviderListsTheAllowedByName_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QJsonArray>("allowed");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("owner: all, active or not")
            << "owner" << QJsonArray{} << QStringList{"Альфа", "Бета", "Гамма"};
        // An empty allowed list means no restriction, not access to nothing, so the employee gets
        // the same result as the owner.
        QTest::newRow("empty allowed list: all")
            << "employee" << QJsonArray{} << QStringList{"Альфа", "Бета", "Гамма"};
        // The ids are given with w-c first, yet the result starts with "Альфа": the list decides
        // which warehouses appear, not their order.
        QTest::newRow("allowed list")
            << "employee" << QJsonArray{"w-c", "w-a"} << QStringList{"Альфа", "Гамма"};
        QTest::newRow("no company") << "none" << QJsonArray{} << QStringList{};
    }
    void warehousesProviderListsTheAllowedByName() {
        QFETCH(QString, mode);
        QFETCH(QJsonArray, allowed);
        QFETCH(QStringList, expected);
        Scope s;
        // The three rows cover an is_active of 0, NULL and 1, and go in out of name order, so
        // neither the insertion order nor a filter on the flag could give the expected list.
        s.warehouse("w-c", "Гамма", {}, 0);
        s.warehouse("w-a", "Альфа", {}, QVariant());
        s.warehouse("w-b", "Бета");
        // Belongs to another company and must be missing from every row's result, including the
        // owner's.
        s.warehouse("w-x", "Чужой", {}, 1, "c-2");
        s.start(storedSession(mode, {"sales"}, allowed));
        // The optional tells "nothing delivered yet" from "an empty list was delivered". The row
        // without a company expects an empty list, so emptiness cannot serve as the signal to wait
        // for.
        std::optional<QList<Warehouse>> latest;
        auto sub = s.container->listen(
            warehousesProvider,
            [&](const vx::AsyncValue<QList<Warehouse>>& v) {
                if (v.hasValue()) latest = v.value();
            },
            true);
        QTRY_VERIFY(latest.has_value());
        QCOMPARE(names(*latest), expected);
        // A warehouse without is_active (as seeded from the backend) counts as active.
        for (const Warehouse& x : *latest) QCOMPARE(x.isActive(), x.id() != "w-c");
    }

    void warehousesProviderDeliversAgainOnTableChanges() {
        Scope s;
        s.warehouse("w-a", "Альфа");
        s.warehouse("w-b", "Бета");
        s.start(storedSession("owner"));
        QList<QStringList> deliveries;
        auto sub = s.container->listen(
            warehousesProvider,
            [&](const vx::AsyncValue<QList<Warehouse>>& v) {
                if (v.hasValue()) deliveries << names(v.value());
            },
            true);
        // value() returns an empty list for the index -1 while nothing has been delivered, where
        // last() would fail on an empty QList. Once this line has passed there is at least one
        // delivery, so the lines below can use last().
        QTRY_COMPARE(deliveries.value(deliveries.size() - 1), (QStringList{"Альфа", "Бета"}));
        // The new name moves w-a from first to last place, so the check needs the list to be
        // sorted again and not just the name replaced.
        s.local.exec("UPDATE warehouses SET name = 'Ясень' WHERE id = 'w-a'");
        QTRY_COMPARE(deliveries.last(), (QStringList{"Бета", "Ясень"}));
        s.warehouse("w-c", "Вишня");
        QTRY_COMPARE(deliveries.last(), (QStringList{"Бета", "Вишня", "Ясень"}));
    }

    void blocksByGroup_data() {
        QTest::addColumn<QList<Warehouse>>("shown");
        QTest::addColumn<QList<WarehouseGroup>>("groups");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing at all") << QList<Warehouse>{} << QList<WarehouseGroup>{} << "EMPTY";
        // Without groups, the group id "gone" matches nothing and makes no difference: a and b
        // share the block without heading, shown as "-(a,b)".
        QTest::newRow("no groups: one block without heading")
            << QList<Warehouse>{w("a"), w("b", "gone")} << QList<WarehouseGroup>{} << "-(a,b)";
        QTest::newRow("groups without warehouses")
            << QList<Warehouse>{} << QList<WarehouseGroup>{g("G1"), g("G2")} << "G1() G2()";
        // G1 takes a and b, and G2 stays as an empty block. In the rest block u comes first
        // although it is third in the input, because it has no group at all. Then come the unknown
        // groups as they were first met: lost2 with x and z, then lost1 with y.
        QTest::newRow("ungrouped after the groups, unknown groups last, in first-seen order")
            << QList<Warehouse>{w("x", "lost2"), w("a", "G1"), w("u"),
                                w("y", "lost1"), w("b", "G1"), w("z", "lost2")}
            << QList<WarehouseGroup>{g("G1"), g("G2")} << "G1(a,b) G2() Без группы(u,x,z,y)";
        QTest::newRow("every warehouse grouped: no rest block")
            << QList<Warehouse>{w("a", "G1")} << QList<WarehouseGroup>{g("G1")} << "G1(a)";
    }
    void blocksByGroup() {
        QFETCH(QList<Warehouse>, shown);
        QFETCH(QList<WarehouseGroup>, groups);
        QFETCH(QString, expected);
        QCOMPARE(describe(warehouses::buildSections(shown, groups), groups), expected);
    }

    void sessionListStandsInForAnEmptyOrMissingLocalList() {
        using Value = vx::AsyncValue<QList<Warehouse>>;
        const QList<Warehouse> session{w("from-session")};
        QCOMPARE(names(warehouses::shownWarehouses(Value::loading(), session)), QStringList{"from-session"});
        QCOMPARE(names(warehouses::shownWarehouses(Value::data({}), session)), QStringList{"from-session"});
        QCOMPARE(names(warehouses::shownWarehouses(Value::error("x"), session)), QStringList{"from-session"});
        // A local list with content replaces the session's list; the two are not merged.
        QCOMPARE(names(warehouses::shownWarehouses(Value::data({w("local")}), session)),
                 QStringList{"local"});
    }

    void screenShowsBlocksAndChoosesAWarehouse() {
        Scope s;
        s.group("g-1", "Север");
        s.group("g-2", "Юг");
        s.warehouse("w-1", "Склад", "g-1");
        s.warehouse("w-2", "Киоск", {});
        s.start(storedSession("owner"));
        SelectWarehouseController ctl;
        QStringList routes;
        // Set before attach(), so that no route the controller asks for is lost.
        ctl.setNavigator([&](const QString& r) { routes << r; });
        ctl.attach(s.container.get());
        // Two groups plus the block for "Киоск", which has no group. The counts and titles below
        // depend on this order: the groups first, the rest block last.
        QTRY_COMPARE(ctl.sections().size(), 3);
        const QVariantMap north = ctl.sections()[0].toMap();
        QCOMPARE(north["title"].toString(), "СЕВЕР");
        QVERIFY(north["hasHeader"].toBool());
        QCOMPARE(north["count"].toInt(), 1);
        // "Юг" has no warehouses but still gets its block, with a note in place of cards.
        QVERIFY(ctl.sections()[1].toMap()["emptyNote"].toBool());
        const QVariantMap rest = ctl.sections()[2].toMap();
        QCOMPARE(rest["title"].toString(), "БЕЗ ГРУППЫ");
        QVERIFY(rest["plainTitle"].toBool() && !rest["hasHeader"].toBool());
        // "Убрать из группы" only for a warehouse in a group.
        QVERIFY(north["warehouses"].toList()[0].toMap()["inGroup"].toBool());
        QVERIFY(!rest["warehouses"].toList()[0].toMap()["inGroup"].toBool());
        QCOMPARE(ctl.companyTitle(), "Ала-Тоо");
        // The owner's session holds no employee record, so this is a fixed label and not a stored
        // name.
        QCOMPARE(ctl.employeeName(), "Владелец");
        QVERIFY(ctl.showStaff() && ctl.canEdit());

        ctl.selectWarehouse("w-1");
        // Compared without waiting: the session already knows w-1, so the choice is in the auth
        // state as soon as the call returns.
        QCOMPARE(s.container->read(authProvider).selectedWarehouseId, std::optional<QString>("w-1"));
        QCOMPARE(routes, QStringList{"/dashboard"});

        // The route is expected at once, while leaving the session may finish later, hence the
        // waiting check on the employee.
        ctl.back();
        QCOMPARE(routes.last(), "/");
        QTRY_VERIFY(!s.container->read(authProvider).currentEmployee);
    }

    // A restart before the local warehouse table is filled (a new database, seeding not done) keeps
    // the stored list and its selection, so the last choice still opens the app offline.
    void restartWithAnEmptyLocalTableKeepsTheSelection() {
        Scope s;
        QJsonObject session = QJsonDocument::fromJson(storedSession("owner").toUtf8()).object();
        // Replaces the empty list that storedSession() puts under this key. The Scope's warehouses
        // table stays empty, so the name found below can only come from the stored session.
        session.insert("warehouses",
                       QJsonArray{QJsonObject{{"id", "w-1"}, {"company_id", kCompany}, {"name", "Склад"}}});
        session.insert("warehouseId", "w-1");
        s.start(QString::fromUtf8(QJsonDocument(session).toJson(QJsonDocument::Compact)));
        const AuthState& auth = s.container->read(authProvider);
        QCOMPARE(names(auth.availableWarehouses), QStringList{"Склад"});
        QCOMPARE(auth.selectedWarehouseId, std::optional<QString>("w-1"));
        // The stored session keeps them for the next start too.
        QVERIFY(s.store.read(AuthNotifier::kStoredSessionKey)->contains("\"warehouseId\":\"w-1\""));
    }

    // A row without is_active (as seeding from the backend writes it) is an active warehouse.
    void localRowWithoutIsActiveIsActive() {
        Scope s;
        s.warehouse("w-1", "Склад", {}, QVariant());
        s.start(storedSession("owner"));
        const AuthState& auth = s.container->read(authProvider);
        QCOMPARE(names(auth.availableWarehouses), QStringList{"Склад"});
        QVERIFY(auth.availableWarehouses[0].isActive());
    }

    // A card the session does not know yet (it reached the local table after the list was read)
    // makes the list be read again; one that is still unknown is said so, and nothing opens.
    void tapOnAWarehouseTheSessionDoesNotKnow() {
        Scope s;
        s.warehouse("w-1", "Склад");
        s.start(storedSession("owner"));
        s.warehouse("w-2", "Новый склад");  // from another till, after the start
        SelectWarehouseController ctl;
        QStringList routes;
        ctl.setNavigator([&](const QString& r) { routes << r; });
        ctl.attach(s.container.get());
        // With no groups, both warehouses fall into a single block, so one section is expected
        // here and not two.
        QTRY_COMPARE(ctl.sections().size(), 1);
        // Makes sure the session still lacks w-2; otherwise the tap below would not need to read
        // the list again.
        QCOMPARE(s.container->read(authProvider).availableWarehouses.size(), 1);

        ctl.selectWarehouse("w-2");
        // Waits, unlike the tap on a known warehouse, because the route follows only after the
        // list has been read again.
        QTRY_COMPARE(routes, QStringList{"/dashboard"});
        QCOMPARE(s.container->read(authProvider).selectedWarehouseId, std::optional<QString>("w-2"));

        // The serial is compared because a message alone could be left over from an earlier snack
        // bar.
        const int serial = testing::snackBars().serial();
        ctl.selectWarehouse("w-gone");
        QTRY_VERIFY(testing::snackBars().serial() > serial);
        QCOMPARE(testing::snackBars().message(), AuthNotifier::kUnknownWarehouse);
        // The failed tap adds no route and leaves the earlier choice of w-2 in place.
        QCOMPARE(routes, QStringList{"/dashboard"});
        QCOMPARE(s.container->read(authProvider).selectedWarehouseId, std::optional<QString>("w-2"));
    }

    void screenShowsTheEmptyStateWithoutCompany() {
        Scope s;
        s.start(storedSession("none"));
        SelectWarehouseController ctl;
        ctl.attach(s.container.get());
        QTRY_VERIFY(ctl.showEmpty());
        QCOMPARE(ctl.companyTitle(), "Компания");
        QCOMPARE(ctl.employeeName(), "");
        QVERIFY(!ctl.showStaff());
    }

    void introductionStartsOnItsFirstPageEveryTime() {
        SelectWarehouseController first;
        QCOMPARE(first.onboardingSteps().size(), 3);
        // Page 2 is the last of the three, counted from 0, so a page carried over to the next
        // controller would show up below.
        first.setOnboardingPage(2);
        first.dismissOnboarding();
        QVERIFY(!first.onboardingVisible());
        SelectWarehouseController again;
        QVERIFY(again.onboardingVisible());
        QCOMPARE(again.onboardingPage(), 0);
    }

    void structureChangesGoThroughTheirDialogs() {
        Scope s;
        s.group("g-1", "Север");
        s.warehouse("w-1", "Склад", "g-1");
        s.start(storedSession("owner"));
        SelectWarehouseController ctl;
        ctl.attach(s.container.get());
        QTRY_COMPARE(ctl.groupList().size(), 1);
        // Both signals carry the dialog's name as their first argument, which the checks below
        // read through first().
        QSignalSpy closed(&ctl, &SelectWarehouseController::closeDialog);
        QSignalSpy opened(&ctl, &SelectWarehouseController::openDialog);

        // Blank or unchanged names close the rename dialogs without writing.
        ctl.submitRenameWarehouse("w-1", "Склад", "  Склад ");
        ctl.submitRenameGroup("g-1", "Север", "   ");
        ctl.submitMoveWarehouse("w-1", "Склад", "g-1", "g-1");
        QCOMPARE(closed.size(), 3);
        // The seeding insert sets no updated_at, so a null here shows that nothing has stamped the
        // row since.
        QCOMPARE(s.local.value("SELECT updated_at FROM warehouses WHERE id = 'w-1'").isNull(), true);

        // A blank new group does nothing; the dialog stays.
        ctl.submitCreateGroup("   ", false);
        // Lets work still under way finish before counting; a count taken straight away could miss
        // a late write.
        QVERIFY(settle(ctl));
        QCOMPARE(s.local.value("SELECT count(*) FROM warehouse_groups").toInt(), 1);

        // The group detour from the warehouse dialog keeps the typed fields and chooses the new group.
        ctl.openCreateWarehouse();
        ctl.createForm()->setName("  Новый склад ");
        // This value is a marker in the group list, not a group id: choosing it opens the group
        // dialog in the form that returns to the warehouse dialog.
        ctl.createForm()->chooseGroup(warehouses::CreateWarehouseForm::kCreateGroupValue);
        QCOMPARE(opened.last().first().toString(), "groupReopen");
        // With true, the group dialog leads back to "create" afterwards, where the earlier call
        // with false stood on its own. The query below finds the group as "Юг", so the spaces
        // around it were trimmed before storing.
        ctl.submitCreateGroup(" Юг ", true);
        QVERIFY(settle(ctl));
        QCOMPARE(opened.last().first().toString(), "create");
        // The id is made during creation, so the test has to look it up by name.
        const QString south = s.local.value("SELECT id FROM warehouse_groups WHERE name = 'Юг'").toString();
        QVERIFY(!south.isEmpty());
        QCOMPARE(ctl.createForm()->groupValue(), south);
        QCOMPARE(ctl.createForm()->name(), "Новый склад");

        // "Создать" waits for a picked location; the picked address fills the field.
        QVERIFY(!ctl.createForm()->canCreate());
        // Called although canCreate() is false, to show that the submit checks for itself and does
        // not rely on a disabled button.
        ctl.submitCreateWarehouse();
        QVERIFY(settle(ctl));
        QCOMPARE(s.local.value("SELECT count(*) FROM warehouses").toInt(), 1);
        ctl.createForm()->locationSelected(42.876543, 74.6, "ул. Токтогула, 1, Бишкек");
        // Coordinates are shown with five decimals: 42.876543 becomes 42.87654 and 74.6 becomes
        // 74.60000.
        QCOMPARE(ctl.createForm()->gpsText(), "GPS: 42.87654, 74.60000");
        QCOMPARE(ctl.createForm()->addressLabel(), "Адрес *");
        // The coordinates are replaced even though the address is kept, which is why the stored
        // latitude is expected to be 42.9 further down.
        ctl.createForm()->locationSelected(42.9, 74.7, "");  // no address found: the typed one stays
        QCOMPARE(ctl.createForm()->address(), "ул. Токтогула, 1, Бишкек");
        ctl.submitCreateWarehouse();
        QVERIFY(settle(ctl));
        const Rows created = s.local.rows(
            "SELECT name, group_id, address, latitude, floor_info FROM warehouses "
            "WHERE id != 'w-1'");
        QCOMPARE(created.size(), 1);
        QCOMPARE(created[0]["name"].toString(), "Новый склад");
        QCOMPARE(created[0]["group_id"].toString(), south);
        QCOMPARE(created[0]["latitude"].toDouble(), 42.9);
        // The floor was never filled in and is stored as NULL, not as an empty string.
        QVERIFY(created[0]["floor_info"].isNull());
        QCOMPARE(closed.last().first().toString(), "create");
        // The session's list is reloaded at once after a creation.
        QTRY_COMPARE(s.container->read(authProvider).availableWarehouses.size(), 2);

        ctl.submitMoveWarehouse("w-1", "Склад", "g-1", south);
        QVERIFY(settle(ctl));
        QCOMPARE(s.local.value("SELECT group_id FROM warehouses WHERE id = 'w-1'").toString(), south);
        // Taking a warehouse out of its group stores NULL as its group id, and the row itself
        // remains.
        ctl.removeFromGroup("w-1", "Склад");
        QVERIFY(settle(ctl));
        QVERIFY(s.local.value("SELECT group_id FROM warehouses WHERE id = 'w-1'").isNull());
    }

    void aLimitedUserCannotChangeTheStructure() {
        Scope s;
        s.group("g-1", "Север");
        s.warehouse("w-1", "Склад", "g-1");
        s.start(storedSession("employee", {"sales", "employees"}));
        SelectWarehouseController ctl;
        ctl.attach(s.container.get());
        QTRY_COMPARE(ctl.groupList().size(), 1);
        QVERIFY(!ctl.canEdit());
        // Seeing the staff entry and changing the structure are separate rights: this employee has
        // the first without the second.
        QVERIFY(ctl.showStaff());
        QSignalSpy opened(&ctl, &SelectWarehouseController::openDialog);
        // The calls go straight to the controller, as if the screen had failed to hide its
        // buttons, so the refusal has to come from the controller or from what it calls.
        ctl.openCreateWarehouse();
        ctl.submitCreateGroup("Юг", false);
        ctl.submitRenameWarehouse("w-1", "Склад", "Другой");
        ctl.submitRenameGroup("g-1", "Север", "Другая");
        ctl.removeFromGroup("w-1", "Склад");
        QVERIFY(settle(ctl));
        QCOMPARE(opened.size(), 0);
        QCOMPARE(s.local.value("SELECT count(*) FROM warehouse_groups").toInt(), 1);
        // Joining the columns checks name and group in one value. In SQLite, joining with NULL
        // gives NULL, so a removed group would fail here just as a changed name would.
        QCOMPARE(s.local.value("SELECT name || group_id FROM warehouses").toString(), "Складg-1");
        QCOMPARE(s.local.value("SELECT name FROM warehouse_groups").toString(), "Север");
    }
};

// Provides main() with an application object and its event loop, which the waiting checks need.
// The moc file is included after it because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(TestWarehousesState)
#include "tst_warehouses_state.moc"
