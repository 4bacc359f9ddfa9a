// The session value and its holder without a backend: restoring the stored session, moving an old
// plain-preference copy into the protected store, warehouse choice and refresh, logout and the saved
// credentials. The backend is unreachable here, so a restored session stays as stored (offline).

#include "auth_test_support.h"
#include "data/power_sync_db.h"
#include "data/preferences.h"
#include "data/secure_store.h"
#include "providers/auth_provider.h"
#include "providers/auth_repository_provider.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest/QtTest>

using namespace velkaro;
using authtest::await;

// Tests usually build a Fixture, put a session text into its store and then call notifier(), which
// restores it. Since requests fail with a network error, what a test sees comes from the stored
// text and the local database.
class TestAuthSession : public QObject {
    Q_OBJECT

    struct Fixture {
        // Declared first so that it is destroyed last: the preferences file and the optional
        // database lie in this directory.
        QTemporaryDir dir;
        std::unique_ptr<Preferences> prefs;
        MemorySecureStore store;
        // The address serves to construct the client; requests go to the failing transport that
        // the constructor installs.
        SupabaseClient client{QUrl("http://127.0.0.1:9"), "sb_publishable_test"};
        // Stays null unless the fixture is built with withDb, and the repository then gets a null
        // database.
        std::unique_ptr<PowerSyncDb> db;
        std::shared_ptr<AuthRepository> repo;
        // Employee ids passed to the push hook, with "-" for a call without an employee.
        QStringList pushed;

        // The client is made offline before the repository and any notifier can use it. The
        // database must be opened before the repository, which takes its raw pointer.
        explicit Fixture(bool withDb = false) {
            prefs = std::make_unique<Preferences>(dir.filePath("prefs.ini"));
            authtest::makeOffline(client);
            if (withDb) db = await(PowerSyncDb::open(dir.filePath("velkaro.db")));
            repo = std::make_shared<AuthRepository>(&client, db.get());
        }
        // Returns after initialized() has finished, so the restore, the failed renewal and the
        // start-up refresh are done. The fixture must outlive the notifier, which refers to its
        // preferences, store and hook.
        std::unique_ptr<AuthNotifier> notifier() {
            SessionHooks hooks;
            hooks.reRegisterPush = [this](const std::optional<QString>& id) { pushed << id.value_or("-"); };
            auto n = std::make_unique<AuthNotifier>(repo, prefs.get(), &store, hooks);
            await(n->initialized());
            return n;
        }
        // Gives an empty object both when nothing is stored and when the text is not JSON. To
        // check that a session is absent, read the store directly.
        QJsonObject stored() const {
            return QJsonDocument::fromJson(store.read(AuthNotifier::kStoredSessionKey).value_or("").toUtf8())
                .object();
        }
    };

private slots:
    // Permissions come from the role and not from the employee: the owner employee is paired here
    // with a role that has sales and clients, so sales is granted and dashboard is not.
    void copyWithAndDerivedValues() {
        AuthState s;
        QVERIFY(!s.isFullyAuthenticated());
        for (const QString& key : allPermissionKeys()) QVERIFY(!s.hasPermission(key));

        s = s.copyWith({.currentCompany = Company::fromJson(authtest::companyJson()),
                        .currentEmployee = ownerEmployee(authtest::kCompany),
                        .currentRole = Role::fromJson(authtest::roleJson("r-1")),
                        .selectedWarehouseId = QString("w-9"),
                        .availableWarehouses =
                            QList<Warehouse>{Warehouse::fromJson(authtest::warehouseJson("w-1", "A"))},
                        .error = QString("x")});
        QVERIFY(s.isFullyAuthenticated());
        QVERIFY(s.hasPermission("sales"));
        QVERIFY(!s.hasPermission("dashboard"));
        QVERIFY(!s.selectedWarehouse());  // an id outside the list selects nothing
        // Changing just the id to one in the list makes the warehouse appear, since
        // selectedWarehouse() looks the id up in availableWarehouses.
        QCOMPARE(s.copyWith({.selectedWarehouseId = QString("w-1")}).selectedWarehouse()->name(), "A");

        // A clear flag wins over a value given for the same field; other fields are kept.
        const AuthState cleared = s.copyWith({.currentRole = ownerRole(authtest::kCompany),
                                              .error = QString("y"),
                                              .clearEmployee = true,
                                              .clearRole = true,
                                              .clearWarehouse = true,
                                              .clearError = true});
        QVERIFY(!cleared.currentEmployee && !cleared.currentRole && !cleared.selectedWarehouseId &&
                !cleared.error);
        // There was no clear flag for the company or the list, so both come through the copy.
        QVERIFY(cleared.currentCompany);
        QCOMPARE(cleared.availableWarehouses.size(), 1);
    }

    // The owner and the employee without a role have no role row in the database, so their values
    // are built in code from the company id. The fixed ids are compared elsewhere and end up in
    // stored sessions.
    void syntheticRoles() {
        const Employee owner = ownerEmployee("c-7");
        QCOMPARE(owner.id(), "owner-c-7");
        QCOMPARE(owner.name(), "Владелец");
        QVERIFY(owner.isActive() && !owner.roleId() && !owner.allowedWarehouses() &&
                owner.pinCode().isEmpty());
        QCOMPARE(ownerRole("c-7").id(), "system-owner");
        QCOMPARE(ownerRole("c-7").permissions(), allPermissionKeys());
        QCOMPARE(employeeFallbackRole("c-7").id(), "system-employee");
        QCOMPARE(employeeFallbackRole("c-7").name(), "Сотрудник");
        // The backend test expects this role to equal allPermissionKeys(), so a new permission key
        // means changing this number.
        QCOMPARE(employeeFallbackRole("c-7").permissions().size(), 15);
    }

    // The last column is the number of warehouses restored. When restored is false, the test
    // returns before it reads the id columns.
    void restore_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("restored");
        QTest::addColumn<QString>("employeeId");
        QTest::addColumn<QString>("roleId");
        QTest::addColumn<QString>("warehouseId");
        QTest::addColumn<int>("warehouses");

        // A null QString, as opposed to an empty one, tells restore() to write nothing to the
        // store.
        QTest::newRow("nothing stored") << QString() << false << ""
                                        << ""
                                        << "" << 0;
        QTest::newRow("employee") << authtest::storedSession() << true << "e-1"
                                  << "r-1"
                                  << "w-1" << 2;
        // In owner mode the stored employee and role may be null; both are rebuilt from the
        // company id, here "owner-c-1" and "system-owner".
        QTest::newRow("owner") << authtest::storedSession(
                                      {{"mode", "owner"}, {"employee", QJsonValue()}, {"role", QJsonValue()}})
                               << true << "owner-c-1"
                               << "system-owner"
                               << "w-1" << 2;
        // With an employee present but no role, the built-in employee role fills the gap.
        QTest::newRow("employee without a role")
            << authtest::storedSession(
                   {{"employee", authtest::employeeJson("e-2", QJsonValue())}, {"role", QJsonValue()}})
            << true << "e-2"
            << "system-employee"
            << "w-1" << 2;
        // The text still has warehouseId "w-1", but with no list to find it in, the selection is
        // dropped while the session itself is restored.
        QTest::newRow("no warehouses member") << authtest::storedSession({}, {"warehouses"}) << true << "e-1"
                                              << "r-1"
                                              << "" << 0;
        // An id outside the list costs the selection and nothing else: both warehouses remain.
        QTest::newRow("foreign warehouse id")
            << authtest::storedSession({{"warehouseId", "w-other"}}) << true << "e-1"
            << "r-1"
            << "" << 2;
        // A missing employee never stands for the owner.
        QTest::newRow("employee mode, no employee")
            << authtest::storedSession({{"employee", QJsonValue()}}) << false << ""
            << ""
            << "" << 0;
        QTest::newRow("no mode (older copy)")
            << authtest::storedSession({{"employee", QJsonValue()}}, {"mode"}) << false << ""
            << ""
            << "" << 0;
        QTest::newRow("no token") << authtest::storedSession({}, {"token"}) << false << ""
                                  << ""
                                  << "" << 0;
        // An expiry five seconds in the past is enough to refuse the session, although the server
        // cannot be asked.
        QTest::newRow("expired token")
            << authtest::storedSession({{"expiresAt", double(QDateTime::currentSecsSinceEpoch() - 5)}})
            << false << ""
            << ""
            << "" << 0;
        QTest::newRow("no company") << authtest::storedSession({{"company", QJsonValue()}}) << false << ""
                                    << ""
                                    << "" << 0;
        // Text cut off in the middle must lead to the sign-in, not to an exception at start.
        QTest::newRow("not JSON") << QString("{\"company\":") << false << ""
                                  << ""
                                  << "" << 0;
        // Valid JSON with the number 5 where the company id should be a string. It is treated like
        // a missing company.
        QTest::newRow("company of the wrong kind")
            << authtest::storedSession({{"company", QJsonObject{{"id", 5}}}}) << false << ""
            << ""
            << "" << 0;
    }

    void restore() {
        QFETCH(QString, stored);
        QFETCH(bool, restored);
        Fixture f;
        if (!stored.isNull()) f.store.write(AuthNotifier::kStoredSessionKey, stored);
        auto n = f.notifier();  // offline: the renewal fails and the stored session stands
        const AuthState& s = n->state();
        QCOMPARE(s.isFullyAuthenticated(), restored);
        // A rejected session must not be half applied: no company, no role and no token on the
        // client.
        if (!restored) {
            QVERIFY(!s.currentCompany && !s.currentRole);
            QVERIFY(!f.client.hasSessionToken());
            return;
        }
        // QTEST compares with the named column of the current data row.
        QTEST(s.currentEmployee->id(), "employeeId");
        QTEST(s.currentRole->id(), "roleId");
        QTEST(s.selectedWarehouseId.value_or(""), "warehouseId");
        QTEST(int(s.availableWarehouses.size()), "warehouses");
        // The renewal failed during start, yet being offline is not shown as an error and does not
        // leave the state loading.
        QVERIFY(!s.isLoading && !s.error);
        QVERIFY(f.client.hasSessionToken());
        QCOMPARE(f.client.accessToken(), "t.o.k");
        // Registered once, for the restored employee; a repeated call would lengthen the list.
        QCOMPARE(f.pushed, QStringList{s.currentEmployee->id()});
        if (s.currentRole->id() == "system-owner")
            QCOMPARE(s.currentRole->permissions(), allPermissionKeys());
    }

    // An older installation kept the session in the plain preferences: it moves to the protected store
    // without the role's PIN and leaves the preferences.
    void olderPlainCopyMovesToProtectedStore() {
        Fixture f;
        // The PIN 4821 is put into the role so that the checks below can show it is stripped on
        // the way and also gone from the old file.
        f.prefs->setString(AuthNotifier::kStoredSessionKey,
                           authtest::storedSession({{"role", authtest::roleJson("r-1", "4821")}}));
        auto n = f.notifier();
        QVERIFY(!f.prefs->containsKey(AuthNotifier::kStoredSessionKey));
        const QJsonObject moved = f.stored();
        QCOMPARE(moved.value("company").toObject().value("id").toString(), "c-1");
        QVERIFY(!moved.value("role").toObject().contains("pin_code"));
        QVERIFY(n->state().isFullyAuthenticated());
        QFile file(f.prefs->filePath());
        // The file may no longer exist once its entry is removed, so failing to open it passes as
        // well.
        QVERIFY(!file.open(QIODevice::ReadOnly) || !file.readAll().contains("4821"));
    }

    // Starts without a selection, so "w-2" can only come from the call. The foreign id that
    // follows is ignored and does not clear the earlier choice.
    void selectionSavesAndStaysInsideTheList() {
        Fixture f;
        f.store.write(AuthNotifier::kStoredSessionKey,
                      authtest::storedSession({{"warehouseId", QJsonValue()}}));
        auto n = f.notifier();
        n->selectWarehouse("w-2");
        QCOMPARE(n->state().selectedWarehouse()->name(), "Магазин");
        QCOMPARE(f.stored().value("warehouseId").toString(), "w-2");
        n->selectWarehouse("w-foreign");
        QCOMPARE(n->state().selectedWarehouseId.value_or(""), "w-2");

        // The stored text keeps the declared member order and holds no PIN.
        const QString text = *f.store.read(AuthNotifier::kStoredSessionKey);
        QVERIFY(text.indexOf("\"company\"") < text.indexOf("\"employee\""));
        // This is the telling comparison: QJsonObject sorts its keys and would put savedAt before
        // warehouseId. The order holds because the text is written member by member, so do not
        // replace that with a dump of a QJsonObject.
        QVERIFY(text.indexOf("\"warehouseId\"") < text.indexOf("\"savedAt\""));
        QVERIFY(!f.stored().value("role").toObject().contains("pin_code"));
        QCOMPARE(f.stored().value("mode").toString(), "employee");
    }

    // Changes the one warehouse with the given id; w-1 next to it keeps its missing address.
    void updateWarehouseAddress() {
        Fixture f;
        f.store.write(AuthNotifier::kStoredSessionKey, authtest::storedSession());
        auto n = f.notifier();
        n->updateWarehouseAddress("w-2", "ул. Токтогула, 1", 42.5, 74.25);
        QCOMPARE(n->state().availableWarehouses[1].address().value_or(""), "ул. Токтогула, 1");
        QCOMPARE(n->state().availableWarehouses[1].latitude().value_or(0), 42.5);
        QCOMPARE(n->state().availableWarehouses[0].address(), std::nullopt);
        // An unknown id changes nothing but saves the session again.
        f.store.remove(AuthNotifier::kStoredSessionKey);
        n->updateWarehouseAddress("w-none", "x", 1, 2);
        QCOMPARE(n->state().availableWarehouses.size(), 2);
        QVERIFY(f.store.read(AuthNotifier::kStoredSessionKey));
    }

    // Logging out the employee keeps the company in memory but clears the rest of the session, the
    // stored text and the token.
    void logoutClearsAndTheNextStartShowsSignIn() {
        Fixture f;
        f.store.write(AuthNotifier::kStoredSessionKey, authtest::storedSession());
        f.store.write(AuthNotifier::kBioModeKey, "employee");
        f.store.write(AuthNotifier::kBioLoginKey, "ABCD-1234");
        f.store.write(AuthNotifier::kBioPinKey, "4821");
        auto n = f.notifier();
        await(n->logoutEmployee());
        const AuthState& s = n->state();
        QVERIFY(s.currentCompany);
        QVERIFY(!s.currentEmployee && !s.currentRole && !s.selectedWarehouseId && !s.error);
        QVERIFY(s.availableWarehouses.isEmpty());
        QVERIFY(!f.store.read(AuthNotifier::kStoredSessionKey));
        QVERIFY(!f.client.hasSessionToken());
        // Later changes store nothing for a signed-out session.
        n->updateWarehouseAddress("w-1", "x", 1, 2);
        QVERIFY(!f.store.read(AuthNotifier::kStoredSessionKey));

        auto restarted = f.notifier();
        QVERIFY(!restarted->state().isFullyAuthenticated());
        QVERIFY(restarted->hasBiometricCredentials());  // saved credentials outlive the logout
    }

    // The warehouses expected after the start-up refresh, in name order, for each form of the
    // employee's allowed list.
    void refreshWarehousesFromLocalDatabase_data() {
        QTest::addColumn<QJsonValue>("allowed");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("selected");
        QTest::newRow("all when none allowed")
            << QJsonValue() << QStringList{"Альфа", "Бета", "Вега"} << "w-1";
        // An empty list places no limit, just like null; it does not mean "no warehouses".
        QTest::newRow("all when the list is empty")
            << QJsonValue(QJsonArray{}) << QStringList{"Альфа", "Бета", "Вега"} << "w-1";
        // The selection left the list, so it is cleared.
        QTest::newRow("only the allowed")
            << QJsonValue(QJsonArray{"w-3", "w-2"}) << QStringList{"Бета", "Вега"} << "";
    }

    void refreshWarehousesFromLocalDatabase() {
        QFETCH(QJsonValue, allowed);
        Fixture f(true);
        // The rows are built to expose mistakes: "Вега" goes in before "Бета", so insertion order
        // differs from name order, and "Аааа" of company c-2 would come first if the company
        // filter were missing.
        for (const auto& [id, org, name] :
             {std::tuple{"w-1", "c-1", "Альфа"}, std::tuple{"w-2", "c-1", "Вега"},
              std::tuple{"w-3", "c-1", "Бета"}, std::tuple{"w-4", "c-2", "Аааа"}})
            await(f.db->execute("INSERT INTO warehouses (id, organization_id, name) VALUES (?, ?, ?)",
                                {QString(id), QString(org), QString::fromUtf8(name)}));
        // The stored list holds a single warehouse, so a longer or different result must have come
        // from the database.
        f.store.write(
            AuthNotifier::kStoredSessionKey,
            authtest::storedSession({{"employee", authtest::employeeJson("e-1", "r-1", allowed)},
                                     {"warehouses", QJsonArray{authtest::warehouseJson("w-1", "Альфа")}}}));
        auto n = f.notifier();  // the start-up refresh has run
        QStringList names;
        for (const Warehouse& w : n->state().availableWarehouses) names << w.name();
        QTEST(names, "names");
        QTEST(n->state().selectedWarehouseId.value_or(""), "selected");
        // The refreshed list is saved too, so the next start begins with it.
        QCOMPARE(f.stored().value("warehouses").toArray().size(), names.size());
    }

    // A mode by itself is not enough: credentials are usable when the mode is known and the secret
    // that goes with it is not empty.
    void savedCredentials_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<bool>("usable");
        QTest::newRow("employee") << "employee"
                                  << "ABCD-1234"
                                  << "4821" << true;
        QTest::newRow("employee, empty PIN") << "employee"
                                             << "ABCD-1234"
                                             << "" << false;
        QTest::newRow("owner") << "owner"
                               << "demo-company"
                               << "secret" << true;
        QTest::newRow("owner, no password") << "owner"
                                            << "demo-company"
                                            << "" << false;
        QTest::newRow("unknown mode") << "admin"
                                      << "x"
                                      << "y" << false;
        QTest::newRow("nothing saved") << ""
                                       << ""
                                       << "" << false;
    }

    void savedCredentials() {
        QFETCH(QString, mode);
        QFETCH(QString, login);
        QFETCH(QString, secret);
        QFETCH(bool, usable);
        Fixture f;
        if (!mode.isEmpty()) f.store.write(AuthNotifier::kBioModeKey, mode);
        // Owner and employee credentials lie under separate keys, so the pair has to be written
        // where the mode will look for it.
        const bool owner = mode == "owner";
        f.store.write(owner ? AuthNotifier::kBioOwnerLoginKey : AuthNotifier::kBioLoginKey, login);
        f.store.write(owner ? AuthNotifier::kBioOwnerPasswordKey : AuthNotifier::kBioPinKey, secret);
        auto n = f.notifier();
        QCOMPARE(n->hasBiometricCredentials(), usable);
        // Usable credentials would lead to a real sign-in attempt, which is not the subject here.
        if (usable) return;
        int changes = 0;
        // Unusable credentials must be turned down before anything starts: not even a short
        // loading state may reach the listeners.
        connect(n.get(), &vx::NotifierBase::stateChanged, this, [&] { ++changes; });
        QVERIFY(!await(n->loginWithSavedCredentials()));
        QCOMPARE(changes, 0);
    }

    // No server: the sign-in reports a connection failure, not wrong credentials, and stores nothing.
    void signInWithoutServer() {
        Fixture f;
        auto n = f.notifier();
        QVERIFY(!await(n->loginByNameAndPassword("ABCD-1234", "4821")));
        QCOMPARE(n->state().error.value_or(""), AuthNotifier::kServerError);
        QVERIFY(!n->state().isLoading);
        QVERIFY(!f.store.read(AuthNotifier::kStoredSessionKey));
        // Credentials are saved after a successful sign-in, so a failed attempt offers no
        // re-login.
        QVERIFY(!n->hasBiometricCredentials());
        n->clearError();
        QVERIFY(!n->state().error);
    }

    // The container builds its own notifier from the three overrides. The fixture is declared
    // first because the container uses its preferences and store until it is destroyed.
    void providers() {
        Fixture f;
        f.store.write(AuthNotifier::kStoredSessionKey, authtest::storedSession());
        vx::ProviderContainer c({sharedPreferencesProvider.overrideWithValue(f.prefs.get()),
                                 secureStoreProvider.overrideWithValue(&f.store),
                                 authRepositoryProvider.overrideWithValue(f.repo)});
        // Read without waiting for initialized(): the stored session is visible from the first
        // read, before any renewal has finished.
        QCOMPARE(c.read(currentCompanyProvider)->id(), "c-1");
        QCOMPARE(c.read(selectedWarehouseIdProvider).value_or(""), "w-1");
        c.notifier(authProvider)->selectWarehouse("w-2");
        // The derived provider follows the notifier's change, so a cached "w-1" would fail here.
        QCOMPARE(c.read(selectedWarehouseIdProvider).value_or(""), "w-2");
        // This provider has no default value: a container created without the override throws on
        // the first read.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, vx::ProviderContainer().read(sharedPreferencesProvider));
    }
};

// A core application is enough, as nothing here opens a window, and it supplies the event loop
// that await() runs on.
QTEST_GUILESS_MAIN(TestAuthSession)
#include "tst_auth_session.moc"
