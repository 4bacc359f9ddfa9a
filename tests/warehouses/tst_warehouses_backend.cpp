// The warehouse structure against velkaro-backend with its PostgreSQL and a real local database:
// a warehouse created in (or moved into) a group receives zero-stock copies of the group's products on
// both sides; renames, moves and taking out of a group reach the backend; a user without the right to
// change the structure is refused by the backend.

#include "support/backend_env.h"
#include "support/pg_rows.h"
#include "data/backend/supabase.h"
#include "data/sync/supabase_sync.h"
#include "data/sync/sync_outbox.h"
#include "data/warehouse_repository.h"
#include "inventory/inventory_test_support.h"
#include "src/pg.h"

#include <QTest>
#include <QUuid>

#include <memory>

using namespace velkaro;
using inventory_test::LocalDb;
using inventory_test::run;
using velkaro::backend::PgConnection;

// Each test pairs a LocalDb with a Device and compares two sides: the local database right after a
// repository call, and PostgreSQL once Device::sent() has pushed the queue. The company, its roles
// and employees are created once and shared by all tests. Rows are not removed afterwards; ids
// that carry the run's suffix keep the runs apart.
class TestWarehousesBackend : public QObject {
    Q_OBJECT

    test::BackendEnv m_env;
    // Goes straight to PostgreSQL, past the backend and its checks of rights. It is used to seed
    // rows and to read what the backend really stored.
    std::unique_ptr<PgConnection> m_pg;
    // Twelve hexadecimal digits, set once in initTestCase(). It must be set before id() is first
    // called, otherwise the ids of different runs would collide.
    QString m_run;
    // Counts on through the whole run, so product ids stay distinct even between tests that share
    // the company.
    int m_serial = 0;

    // With a run of "0123456789ab", "w-in-a" becomes "w-in-a-0123456789ab".
    QString id(const QString& name) const { return name + QLatin1Char('-') + m_run; }
    QString company() const { return id(QStringLiteral("co")); }
    // The subject of an owner's session, built from the company id. It has no row among the
    // employees.
    QString owner() const { return QStringLiteral("owner-") + company(); }

    // Runs one statement on PostgreSQL. A failure marks the test as failed, but QVERIFY returns
    // only from this helper, so the calling test goes on.
    void sql(const QByteArray& text, const QStringList& params = {}) {
        QVERIFY(test::pgExec(*m_pg, text, params));
    }
    QStringList pgColumn(const QByteArray& text, const QStringList& params) {
        return test::pgColumn(*m_pg, text, params);
    }
    // Reads a single value as text. SQL NULL comes back as "<null>", which is how the tests tell a
    // cleared group from an empty one.
    QString pgText(const QByteArray& text, const QStringList& params) {
        return test::pgText(*m_pg, text, params);
    }

    // A client signed in as the given subject of this run's company. Device takes it as a raw
    // pointer, so the tests declare the client before the device and it outlives it.
    std::unique_ptr<SupabaseClient> clientFor(const QString& employeeId) {
        auto client = std::make_unique<SupabaseClient>(QUrl(m_env.url), QString::fromUtf8(m_env.key));
        client->setSessionToken(QString::fromUtf8(m_env.tokenFor(company(), employeeId)));
        return client;
    }

    // The repository of one device with its write queue; `sent()` waits until the queue has pushed
    // what it holds, so the backend can be read.
    struct Device {
        // The order of the members matters: the outbox is given the address of sync and the
        // repository that of outbox, and they are destroyed in the reverse order.
        SupabaseSync sync;
        SyncOutbox outbox;
        WarehouseRepository repo;
        // Belongs to the test's LocalDb, which therefore has to be declared before the device.
        PowerSyncDb* db;
        Device(SupabaseClient* client, PowerSyncDb* local, const QString& company)
            : sync(client), outbox(local, &sync), repo(client, local, &outbox), db(local) {
            outbox.setCompany(company);
        }
        // A flush still running uses the members, so it has to end before they are destroyed.
        ~Device() { settle(); }
        // The short wait gives the event loop a turn, so that a flush already queued there can
        // begin before isFlushing() is read. Without it the check could pass just before the flush
        // starts.
        void settle() {
            QTest::qWait(1);
            QTRY_VERIFY(!outbox.isFlushing());
        }
        // A flush that was already running may have begun before the last write, so once it has
        // ended another one is run for what is left. Rows may still remain afterwards if the
        // backend did not take them; waiting() and refused() tell which.
        void sent() {
            settle();
            run(outbox.flush());
        }
        // Writes that the backend has neither accepted nor refused, and which are therefore still
        // to be sent.
        int waiting() const {
            return run(db->get("SELECT count(*) AS n FROM sync_outbox WHERE synced_at IS NULL AND rejected_at IS NULL"))
                .value("n")
                .toInt();
        }
        // Refused writes keep their row with rejected_at set, so they can be counted here and are
        // no longer among those waiting.
        int refused() const {
            return run(db->get("SELECT count(*) AS n FROM sync_outbox WHERE rejected_at IS NOT NULL"))
                .value("n")
                .toInt();
        }
    };

    // A warehouse on both sides (the backend has no is_active; the device keeps it, or not).
    void addWarehouse(LocalDb& local, const QString& wid, const QString& group, const QVariant& active) {
        // The id serves as the name as well. Both rows are inserted directly and not through the
        // repository, so they put nothing in the outbox and do not disturb the counts of
        // waiting().
        sql("INSERT INTO warehouses (id, organization_id, group_id, name, created_at) VALUES ($1, $2, $3, "
            "$1, 'x')",
            {wid, company(), group});
        // A null `active` is stored as NULL and counts as active, 1 is active as well, and only 0
        // takes the warehouse out of the copying.
        local.exec(
            "INSERT INTO warehouses (id, organization_id, group_id, name, is_active) VALUES (?, ?, ?, ?, ?)",
            {wid, company(), group, wid, active});
    }
    // Adds a product to the device only, without queueing it, so the backend never learns of it.
    // Only copies made by the repository can therefore appear among the backend's products. The
    // quantity of 40 is not zero on purpose of the comparison: a copy with 0 has really been
    // reset.
    void addProduct(LocalDb& local, const QString& warehouse, const QString& name, const QVariant& barcode,
                    const QString& createdAt, const QVariant& zone = {}, const QVariant& cost = {}) {
        local.exec(
            "INSERT INTO products (id, company_id, warehouse_id, category_id, name, barcode, cost_price, "
            "selling_price, quantity, unit, min_stock, max_stock, stock_zone, image_url, is_public, "
            "created_at, updated_at) VALUES (?, ?, ?, 'cat', ?, ?, ?, 150, 40, 'кг', 3, 90, ?, "
            "'http://img/x.png', 0, ?, ?)",
            {id(QStringLiteral("p%1").arg(++m_serial)), company(), warehouse, name, barcode, cost, zone,
             createdAt, createdAt});
    }

private slots:
    void initTestCase() {
        VELKARO_REQUIRE_BACKEND();
        m_env = test::BackendEnv::fromEnvironment();
        // Id128 gives 32 hexadecimal digits without dashes or braces, of which 12 are kept to hold
        // the ids short.
        m_run = QUuid::createUuid().toString(QUuid::Id128).left(12);
        m_pg = std::make_unique<PgConnection>(m_env.pgUri);
        QString error;
        QVERIFY2(m_pg->connect(&error), qPrintable(error));
        sql("INSERT INTO companies (id, title, name) VALUES ($1, 'Тест', 'Тест')", {company()});
        // An owner's session lasts while the company has its owner credential.
        sql("INSERT INTO velkaro_private.owner_credentials (company_id, login, password_hash) VALUES ($1, "
            "$1, '-')",
            {company()});
        // Both roles may sell, and only the first has `settings`, the permission that decides
        // about changes to the structure.
        sql("INSERT INTO roles (id, company_id, name, permissions) VALUES ($1, $3, 'Админ', "
            "'{settings,sales}'), "
            "($2, $3, 'Кассир', '{sales,employees}')",
            {id("r-settings"), id("r-sales"), company()});
        // The first four parameters serve as id and as pin code. The dismissed employee has the
        // role with settings, so a refusal comes from is_active and not from a missing permission.
        // The employee with no role stands for full access.
        sql("INSERT INTO employees (id, company_id, name, role_id, pin_code, is_active) VALUES "
            "($1, $5, 'Админ', $6, $1, true), ($2, $5, 'Кассир', $7, $2, true), "
            "($3, $5, 'Без роли', NULL, $3, true), ($4, $5, 'Уволен', $6, $4, false)",
            {id("e-settings"), id("e-sales"), id("e-norole"), id("e-gone"), company(), id("r-settings"),
             id("r-sales")});
    }

    void creatingInAGroupCopiesTheSiblingsProductsOnBothSides() {
        LocalDb local;
        const QString group = id("g-copy");
        // The group itself is created on the device only. The warehouses on the backend just carry
        // its id.
        local.exec("INSERT INTO warehouse_groups (id, company_id, name) VALUES (?, ?, 'Сеть')",
                   {group, company()});
        const QString w1 = id("w-sib1"), w2 = id("w-sib2"), off = id("w-off");
        addWarehouse(local, w1, group, QVariant());  // seeded from the backend: no is_active, so active
        addWarehouse(local, w2, group, 1);
        addWarehouse(local, off, group, 0);
        // One barcode, two names: the older one is copied.
        addProduct(local, w2, "Кола 1л (новая)", "4870001", "2025-03-02T10:00:00.000");
        // Older by one day but inserted second, so the order of insertion cannot be what selects
        // it. Only this one has a zone and a cost, which makes it recognizable in the copy.
        addProduct(local, w1, "Кола 1л", "4870001", "2025-03-01T10:00:00.000", "low", 55.5);
        // An empty and a missing barcode with one name: told apart by name, so one copy.
        addProduct(local, w1, "Лепёшка", "", "2025-03-01T11:00:00.000");
        addProduct(local, w2, "Лепёшка", QVariant(), "2025-03-03T11:00:00.000");
        // Only the second sibling has this product, so the copies must be gathered from all active
        // siblings and not from the first one alone.
        addProduct(local, w2, "Чай", QVariant(), "2025-03-01T12:00:00.000");
        // Products of an inactive warehouse stay there.
        addProduct(local, off, "Старый товар", "999", "2025-03-01T12:00:00.000");

        auto client = clientFor(owner());
        Device device(client.get(), local.get(), company());
        WarehouseRepository& repo = device.repo;
        // Fixes the time, so that created_at of the copies can be compared exactly: 1 April 2025,
        // 9:30, is stored with six digits after the seconds.
        repo.setClock([] { return QDateTime(QDate(2025, 4, 1), QTime(9, 30)); });
        const std::optional<Warehouse> created = run(repo.createWarehouse(
            company(), "Новый", QStringLiteral("ул. Токтогула, 1"), 42.87, 74.59, std::nullopt, group));
        QVERIFY(created);
        QCOMPARE(created->groupId(), std::optional<QString>(group));
        QVERIFY(created->isActive());

        // Sorted by name, so the positions used below are fixed: 0 is the cola, 1 the flatbread, 2
        // the tea.
        const Rows copies = local.rows(
            "SELECT name, barcode, quantity, cost_price, selling_price, unit, min_stock, max_stock, "
            "stock_zone, "
            "image_url, is_public, created_at FROM products WHERE warehouse_id = ? ORDER BY name",
            {created->id()});
        QStringList names;
        for (const Row& r : copies) names << r.value("name").toString();
        // Five products in the two active siblings come down to three copies. A mismatch ends the
        // test here, so the indexes below stay within range.
        QCOMPARE(names, (QStringList{"Кола 1л", "Лепёшка", "Чай"}));
        for (const Row& r : copies) QCOMPARE(r.value("quantity").toInt(), 0);
        // The zone and the cost of 55.5 come from the older cola, since the newer one has neither.
        QCOMPARE(copies[0].value("stock_zone").toString(), "low");
        QCOMPARE(copies[0].value("cost_price").toDouble(), 55.5);
        QCOMPARE(copies[1].value("stock_zone").toString(), "normal");  // none becomes normal
        QCOMPARE(copies[1].value("cost_price").toDouble(), 0.0);       // none becomes 0
        QCOMPARE(copies[1].value("unit").toString(), "кг");
        QCOMPARE(copies[1].value("max_stock").toInt(), 90);
        QCOMPARE(copies[1].value("is_public").toInt(), 0);
        QCOMPARE(copies[1].value("created_at").toString(), "2025-04-01T09:30:00.000000");

        // Until here only the local side was read. The backend is read after the queue has been
        // pushed.
        device.sent();
        QCOMPARE(device.waiting(), 0);
        // The backend has the warehouse row and the same copies.
        QCOMPARE(pgText("SELECT group_id FROM warehouses WHERE id = $1", {created->id()}), group);
        QCOMPARE(pgText("SELECT address FROM warehouses WHERE id = $1", {created->id()}), "ул. Токтогула, 1");
        // In SQL a NULL in any part would make the whole joined text NULL, so the unit is replaced
        // by a dash when it is missing.
        QCOMPARE(pgColumn("SELECT name || '|' || quantity || '|' || coalesce(unit, '-') || '|' || stock_zone "
                          "FROM products WHERE warehouse_id = $1 ORDER BY name",
                          {created->id()}),
                 (QStringList{"Кола 1л|0|кг|low", "Лепёшка|0|кг|normal", "Чай|0|кг|normal"}));
        // The backend's price column carries the selling price, as for any new product.
        QCOMPARE(pgColumn("SELECT DISTINCT price FROM products WHERE warehouse_id = $1", {created->id()}),
                 QStringList{"150"});
    }

    void withoutAGroupOrActiveSiblingsNothingIsCopied() {
        LocalDb local;
        const QString group = id("g-idle");
        const QString idle = id("w-idle");
        // The only sibling is inactive, so its product must not be copied even though the group is
        // not empty.
        addWarehouse(local, idle, group, 0);
        addProduct(local, idle, "Сахар", "1", "2025-03-01T10:00:00.000");
        auto client = clientFor(owner());
        Device device(client.get(), local.get(), company());
        WarehouseRepository& repo = device.repo;
        // Two ways to have nothing to copy: a group without an active warehouse, and no group at
        // all. The second also passes a floor, which has to reach the backend.
        const auto inGroup = run(repo.createWarehouse(company(), "В группе", {}, {}, {}, {}, group));
        const auto alone =
            run(repo.createWarehouse(company(), "Один", {}, {}, {}, QStringLiteral("2 этаж"), {}));
        QVERIFY(inGroup && alone);
        QCOMPARE(local
                     .value("SELECT count(*) FROM products WHERE warehouse_id IN (?, ?)",
                            {inGroup->id(), alone->id()})
                     .toInt(),
                 0);
        device.sent();
        QCOMPARE(pgText("SELECT floor_info FROM warehouses WHERE id = $1", {alone->id()}), "2 этаж");
        // Without a group the column must be NULL, not an empty text.
        QCOMPARE(pgText("SELECT group_id FROM warehouses WHERE id = $1", {alone->id()}), "<null>");
    }

    void renameMoveAndRemoveRoundTrip() {
        LocalDb local;
        auto client = clientFor(owner());
        Device device(client.get(), local.get(), company());
        WarehouseRepository& repo = device.repo;
        const auto a = run(repo.createWarehouseGroup(company(), "Группа А"));
        const auto b = run(repo.createWarehouseGroup(company(), "Группа Б"));
        QVERIFY(a && b);
        // Pushed before the warehouses are added, so the groups are on the backend when warehouses
        // refer to them.
        device.sent();
        QCOMPARE(pgText("SELECT name FROM warehouse_groups WHERE id = $1", {a->id()}), "Группа А");
        QCOMPARE(pgText("SELECT company_id FROM warehouse_groups WHERE id = $1", {a->id()}), company());

        // Group A holds a product; group B another.
        const QString inA = id("w-in-a"), inB = id("w-in-b");
        // One active warehouse in each group, with one product of its own, so the name of a copy
        // tells which group it came from.
        addWarehouse(local, inA, a->id(), 1);
        addWarehouse(local, inB, b->id(), 1);
        addProduct(local, inA, "Мука", "100", "2025-03-01T10:00:00.000");
        addProduct(local, inB, "Соль", "200", "2025-03-01T10:00:00.000");

        // Created outside any group, so it starts without copies, and what it gets later comes
        // from the moves.
        const auto w = run(repo.createWarehouse(company(), "Склад", {}, {}, {}, {}, {}));
        QVERIFY(w);
        addProduct(local, w->id(), "Своё", "100", "2025-03-01T10:00:00.000");  // same barcode as A's

        run(repo.renameWarehouse(w->id(), "Склад №1"));
        // The device shows the new name at once, before anything has been sent.
        QCOMPARE(local.value("SELECT name FROM warehouses WHERE id = ?", {w->id()}).toString(), "Склад №1");
        device.sent();
        QCOMPARE(pgText("SELECT name FROM warehouses WHERE id = $1", {w->id()}), "Склад №1");

        // The moves are pushed one by one, so that each group_id can be seen on the backend before
        // the next move replaces it.
        run(repo.updateWarehouseGroup(w->id(), a->id(), company()));
        device.sent();
        QCOMPARE(pgText("SELECT group_id FROM warehouses WHERE id = $1", {w->id()}), a->id());
        // Moving on does not take back what the first move brought. The warehouse holds one
        // product of its own, gets one copy from A and one from B, which makes three.
        run(repo.updateWarehouseGroup(w->id(), b->id(), company()));
        device.sent();
        QCOMPARE(pgText("SELECT group_id FROM warehouses WHERE id = $1", {w->id()}), b->id());
        // Its own product stays beside A's copy (even with the same barcode), and B's is added.
        const QStringList local1 = [&] {
            QStringList n;
            for (const Row& r :
                 local.rows("SELECT name FROM products WHERE warehouse_id = ? ORDER BY name", {w->id()}))
                n << r.value("name").toString();
            return n;
        }();
        QCOMPARE(local1, (QStringList{"Мука", "Своё", "Соль"}));
        // The warehouse's own product was inserted past the outbox, so the backend has just the
        // two copies.
        QCOMPARE(pgColumn("SELECT name FROM products WHERE warehouse_id = $1 ORDER BY name", {w->id()}),
                 (QStringList{"Мука", "Соль"}));

        // Taking a warehouse out only clears its group. The three products stay, as the count
        // below shows.
        run(repo.removeWarehouseFromGroup(w->id()));
        QVERIFY(local.value("SELECT group_id FROM warehouses WHERE id = ?", {w->id()}).isNull());
        device.sent();
        QCOMPARE(pgText("SELECT group_id FROM warehouses WHERE id = $1", {w->id()}), "<null>");
        QCOMPARE(local.value("SELECT count(*) FROM products WHERE warehouse_id = ?", {w->id()}).toInt(), 3);

        run(repo.renameWarehouseGroup(a->id(), "Север"));
        QCOMPARE(local.value("SELECT name FROM warehouse_groups WHERE id = ?", {a->id()}).toString(),
                 "Север");
        device.sent();
        QCOMPARE(pgText("SELECT name FROM warehouse_groups WHERE id = $1", {a->id()}), "Север");
        // Checked at the end for the whole chain: none of the writes above was refused or left
        // behind.
        QCOMPARE(device.waiting(), 0);
        QCOMPARE(device.refused(), 0);
    }

    void aFailedLocalUpdateReachesTheCaller() {
        LocalDb local;
        // Without the table each local write to the groups fails, before the backend plays any
        // part.
        local.exec("DROP TABLE warehouse_groups");
        auto client = clientFor(owner());
        Device device(client.get(), local.get(), company());
        WarehouseRepository& repo = device.repo;
        // The two calls report failure differently: renaming lets the exception through to the
        // caller, while creating catches it, logs a warning and returns an empty result.
        QVERIFY_THROWS_EXCEPTION(std::exception, run(repo.renameWarehouseGroup(id("g-x"), "Новое")));
        // Has to come before the call. Qt Test also fails the test if the expected warning does
        // not appear.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Error creating warehouse group: "));
        QVERIFY(!run(repo.createWarehouseGroup(company(), "Не выйдет")));
    }

    void onlyTheOwnerFullAccessOrSettingsMayChangeTheStructure_data() {
        QTest::addColumn<QString>("employee");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("owner") << "owner" << true;
        QTest::newRow("employee without a role") << "e-norole" << true;
        QTest::newRow("role with settings") << "e-settings" << true;
        QTest::newRow("role without settings") << "e-sales" << false;
        QTest::newRow("deactivated employee") << "e-gone" << false;
        QTest::newRow("unknown employee") << "e-nobody" << false;
    }
    void onlyTheOwnerFullAccessOrSettingsMayChangeTheStructure() {
        QFETCH(QString, employee);
        QFETCH(bool, allowed);
        // The rows hold short names, and only here do they become the ids of this run. "e-nobody"
        // turns into an id that no employee has.
        const QString subject = employee == "owner" ? owner() : id(employee);
        // A warehouse and a group that exist on the backend already.
        const QString wid = id("w-rights-" + employee), gid = id("g-rights-" + employee);
        // Inserted directly, past the rights, so each subject finds the same starting point. The
        // ids contain the row's name, so the rows do not meet in the shared database.
        sql("INSERT INTO warehouses (id, organization_id, name) VALUES ($1, $2, 'Было')", {wid, company()});
        sql("INSERT INTO warehouse_groups (id, company_id, name) VALUES ($1, $2, 'Было')", {gid, company()});
        LocalDb local;
        local.exec("INSERT INTO warehouses (id, organization_id, name) VALUES (?, ?, 'Было')",
                   {wid, company()});
        local.exec("INSERT INTO warehouse_groups (id, company_id, name) VALUES (?, ?, 'Было')",
                   {gid, company()});

        auto client = clientFor(subject);
        Device device(client.get(), local.get(), company());
        WarehouseRepository& repo = device.repo;
        // The first of three writes: one group created, one warehouse and one group renamed. The
        // counts of 3 below refer to these.
        const auto group = run(repo.createWarehouseGroup(company(), "Новая " + employee));
        QVERIFY(group);  // the local write always happens; the screen checks the right before it
        run(repo.renameWarehouse(wid, "Стало"));
        run(repo.renameWarehouseGroup(gid, "Стало"));
        device.sent();
        // Refused writes stay on the device, marked, and block nothing; an ended session waits to retry.
        if (allowed) {
            QCOMPARE(device.waiting(), 0);
            QCOMPARE(device.refused(), 0);
        } else if (employee == "e-sales") {
            // The session is valid and only the permission is missing, so each of the three writes
            // is tried and refused. The first refusal must not hold up the other two.
            QCOMPARE(device.refused(), 3);
        } else {
            // Here the session itself is not accepted. A write may then be waiting or marked as
            // refused, so only the sum is fixed: none of the three got through.
            QCOMPARE(device.waiting() + device.refused(), 3);
        }

        // The result has one entry per row found, so its size tells whether the new group reached
        // the backend.
        QCOMPARE(pgColumn("SELECT name FROM warehouse_groups WHERE id = $1", {group->id()}).size(),
                 allowed ? 1 : 0);
        QCOMPARE(pgText("SELECT name FROM warehouses WHERE id = $1", {wid}), allowed ? "Стало" : "Было");
        QCOMPARE(pgText("SELECT name FROM warehouse_groups WHERE id = $1", {gid}),
                 allowed ? "Стало" : "Было");
        // Reading stays open to everybody of the company; a session of an employee who is gone has ended.
        if (employee == "e-gone" || employee == "e-nobody") {
            try {
                run(client->from("warehouses").select("id").eq("id", wid).fetchAll());
                QFAIL("an ended session still reads");
            } catch (const BackendError& e) {
                // 401 means that the session is not accepted at all, as opposed to a valid session
                // without the right.
                QCOMPARE(e.status(), 401);
            }
            return;
        }
        // Reached by the employee without settings too: the writes were refused, but the same
        // client can still read the warehouse.
        const QJsonArray rows = run(client->from("warehouses").select("id").eq("id", wid).fetchAll());
        QCOMPARE(rows.size(), 1);
    }
};

// No window is opened here, so a plain core application is enough. It still provides the event
// loop that the waits and requests need.
QTEST_GUILESS_MAIN(TestWarehousesBackend)
#include "tst_warehouses_backend.moc"
