// Couriers, invitations and delivery analytics against velkaro-backend with its PostgreSQL: the two
// procedures and what they refuse, what the backend lets a company change of a courier, the courier
// screen's lists, switch, removal, cancelling and invite dialog, and the analytics' figures on a fixed
// clock. Every test works in a company of its own; the platform's rows are written straight into the
// database.

#include "screens/delivery/courier_management_screen_controller.h"
#include "screens/delivery/delivery_analytics_screen_controller.h"
#include "support/backend_env.h"
#include "support/backend_session.h"
#include "support/backend_device.h"
#include "support/pg_rows.h"
#include "support/run_task.h"
#include "support/settle.h"
#include "src/pg.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QUuid>
#include <QtTest>

using namespace velkaro;
using namespace velkaro::delivery;
using velkaro::backend::PgConnection;

namespace {

// Without braces the text is the plain hyphenated form, so an id made here can be compared as a
// string with one read back from the database or a card.
QString fresh() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Why the backend refused the call; empty when it did not.
QString runError(const PostgrestQuery& query) {
    // The caller only builds the query; it is sent here. An update whose filter matches no row is
    // no refusal and gives an empty text, so tests of such updates also read the row from the
    // database.
    try {
        runTask(query.execute());
        return {};
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

// Keeps the order of the cards, which lets the tests compare the order of a list as well as its
// content.
QStringList ids(const QVariantList& cards) {
    QStringList out;
    for (const QVariant& c : cards) out << c.toMap().value("id").toString();
    return out;
}

// An id that is not listed gives an empty map, whose flags all read as false. A check that a flag
// is off therefore needs the list's ids checked first, as lists() does.
QVariantMap cardOf(const QVariantList& cards, const QString& id) {
    for (const QVariant& c : cards)
        if (c.toMap().value("id").toString() == id) return c.toMap();
    return {};
}

}  // namespace

// The tests prepare rows over a direct database connection, act through a device that carries a
// session token, and read the result back from the database, the screen or the device's log of
// sent requests. Rights are tried with bare calls on the device's wire, screens by attaching a
// controller to its container. No test removes its rows, so checks have to keep to their own
// warehouse or compare figures taken before and after.
class TstCouriersBackend : public QObject {
    Q_OBJECT

    test::BackendEnv m_env;
    // Goes past the backend and its rights: it can write what no company may, and shows what is
    // really stored whatever the backend answered.
    std::unique_ptr<PgConnection> m_pg;

    // QVERIFY returns only from this helper. A failed statement marks the test as failed, yet the
    // calling test runs on, and addCourier() and the like still return their id.
    void sql(const QByteArray& text, const QStringList& params = {}) { QVERIFY(test::pgExec(*m_pg, text, params)); }
    QString pgText(const QByteArray& text, const QStringList& params = {}) { return test::pgText(*m_pg, text, params); }

    QString newCompany() { return test::pgNewCompany(*m_pg); }
    QString newWarehouse(const QString& company) { return test::pgNewWarehouse(*m_pg, company); }
    // A courier of the platform; `warehouse` empty: nobody's own.
    QString addCourier(const QString& name, const QString& warehouse = {}, const QString& type = "freelance",
                       int minutesAgo = 0) {
        const QString id = fresh();
        // An empty text is passed as a null QString, which stands for NULL, so a courier may lack
        // a name or a warehouse. random() stays below 1, so the number lies between 500000000 and
        // 599999998 and has nine digits each time. `is_active` is left to the column's default.
        sql("INSERT INTO couriers (id, name, phone, transport_type, courier_type, warehouse_id, created_at) "
            "VALUES ($1, $2, '+996' || (500000000 + floor(random() * 99999999))::bigint, 'scooter', $3, $4, "
            "now() - make_interval(mins => $5::int))",
            {id, name.isEmpty() ? QString() : name, type, warehouse.isEmpty() ? QString() : warehouse,
             QString::number(minutesAgo)});
        return id;
    }
    // Leaves `is_active` to the column's default; lists() relies on such a link being active, as
    // the screen asks for active links only.
    void link(const QString& courier, const QString& warehouse) {
        sql("INSERT INTO courier_warehouse (courier_id, warehouse_id) VALUES ($1, $2)", {courier, warehouse});
    }
    QString addInvitation(const QString& warehouse, const QString& status, int minutesAgo) {
        const QString id = fresh();
        // An empty status is stored as NULL, which is how lists() gets its invitation without a
        // status.
        sql("INSERT INTO courier_invitations (id, warehouse_id, phone, status, created_at) "
            "VALUES ($1, $2, '+996555000111', $3, now() - make_interval(mins => $4::int))",
            {id, warehouse, status.isEmpty() ? QString() : status, QString::number(minutesAgo)});
        return id;
    }
    // When the orders' ages are counted from; empty: now.
    QString m_orderBase;

    // A delivery order `hoursAgo`; empty texts are NULL.
    QString addOrder(const QString& warehouse, const QString& status, double hoursAgo, const QString& kind,
                     const QString& earning, const QString& courier = {}, const QString& payment = "cash",
                     const QString& itemsTotal = "100") {
        const QString id = fresh();
        // The age is turned into seconds, so 0.5 hours becomes 1800, and is taken off m_orderBase
        // or, when that is empty, off now(). Fee, total and the courier's earning are the same for
        // each order; the tests vary the items' total and the platform's earning.
        sql("INSERT INTO delivery_orders (id, warehouse_id, courier_id, order_number, status, delivery_type, "
            "items_total, delivery_fee, total, platform_earning, courier_earning, payment_method, created_at) "
            "VALUES ($1, $2, $3, $4, $5, $6, $7::float8, 50, 150, $8::float8, 40, $9, "
            "coalesce($11::timestamptz, now()) - make_interval(secs => $10::float8 * 3600))",
            {id, warehouse, courier.isEmpty() ? QString() : courier, id.left(4), status,
             kind.isEmpty() ? QString() : kind, itemsTotal, earning.isEmpty() ? QString() : earning, payment,
             QString::number(hoursAgo), m_orderBase.isEmpty() ? QString() : m_orderBase});
        return id;
    }
    QByteArray ownerToken(const QString& company) { return test::sessionToken(m_env, company, fresh()); }
    // A session of an employee whose role holds only `permissions`.
    QByteArray roleToken(const QString& company, const QString& permissions) {
        // `permissions` is a PostgreSQL array literal with its braces, such as
        // "{sales,delivery_orders}" for two permissions. The token is made for the new employee,
        // so the backend finds the rights through his role.
        const QString role = fresh(), employee = fresh();
        sql("INSERT INTO roles (id, company_id, name, permissions) VALUES ($1, $2, 'Роль', $3::text[])",
            {role, company, permissions});
        sql("INSERT INTO employees (id, company_id, name, role_id, is_active) VALUES ($1, $2, 'Сотрудник', $3, true)",
            {employee, company, role});
        return m_env.tokenFor(company, employee);
    }
    // The token decides what the backend allows, the warehouse is the one the device has selected.
    // The device must outlive the references to its wire and the screens attached to its
    // container.
    std::unique_ptr<test::BackendDevice> device(const QByteArray& token, const QString& warehouse) {
        return test::BackendDevice::withToken(m_env, token, warehouse);
    }
    // A refusal leaves this helper as an exception, so calls that are meant to be refused are
    // built by hand and passed to runError().
    static QJsonObject invite(SupabaseClient& c, const QString& phone, const QString& warehouse,
                              const QString& name = "Азамат") {
        return runTask(c.rpc("rpc_invite_store_courier", QJsonObject{{"p_phone", phone},
                                                                     {"p_name", name},
                                                                     {"p_warehouse_id", warehouse},
                                                                     {"p_transport_type", "bicycle"}})
                           .execute())
            .toObject();
    }
    // bounded() excludes its upper limit: the digits run from 500000000 to 599999998, which is
    // nine digits after "+996" each time.
    static QString newPhone() {
        return "+996" + QString::number(500000000 + QRandomGenerator::global()->bounded(99999999));
    }

private slots:
    void initTestCase() {
        VELKARO_REQUIRE_BACKEND();
        m_env = test::BackendEnv::fromEnvironment();
        m_pg = std::make_unique<PgConnection>(m_env.pgUri);
        QString error;
        QVERIFY2(m_pg->connect(&error), qPrintable(error));
    }

    // The invite procedure: a new number makes a staff courier of the warehouse with a pending
    // invitation, an existing courier is linked, a linked one is left as he is; another company's
    // warehouse and a role without the delivery settings are refused, as is a number that is none.
    void inviteProcedure() {
        const QString co = newCompany();
        const QString w = newWarehouse(co);
        auto d = device(ownerToken(co), w);
        SupabaseClient& c = *d->wire;

        const QString phone = newPhone();
        const QJsonObject created = invite(c, phone, w);
        QCOMPARE(created.value("action").toString(), "CREATED");
        QCOMPARE(created.value("courier_name").toString(), "Азамат");
        const QString courier = created.value("courier_id").toString();
        // The three columns are joined into one text. If one of them were NULL, the whole text
        // would be NULL and could not match.
        QCOMPARE(pgText("SELECT courier_type || '|' || warehouse_id || '|' || transport_type FROM couriers WHERE id = $1",
                        {courier}),
                 "store|" + w + "|bicycle");
        QCOMPARE(pgText("SELECT string_agg(status, ',') FROM courier_invitations WHERE warehouse_id = $1", {w}),
                 "pending");
        // The same number for the same warehouse again: the answer changes from CREATED to
        // ALREADY_LINKED.
        QCOMPARE(invite(c, phone, w).value("action").toString(), "ALREADY_LINKED");

        // A courier of the platform, known under another store, is linked and keeps his name.
        const QString otherCo = newCompany();
        const QString otherW = newWarehouse(otherCo);
        const QString known = newPhone();
        // The device is a temporary here, but it lives until the end of the whole statement, so
        // its wire holds for the length of the call.
        const QJsonObject elsewhere = invite(*device(ownerToken(otherCo), otherW)->wire, known, otherW, "Бакыт");
        const QJsonObject linked = invite(c, known, w, "");
        // Only the start of the answer is fixed by this test. The name was sent empty, so the one
        // that comes back is the name stored by the other store's invitation.
        QVERIFY(linked.value("action").toString().startsWith("EXISTING"));
        QCOMPARE(linked.value("courier_name").toString(), "Бакыт");
        // Linking adds a row in courier_warehouse and leaves the courier's own warehouse as it
        // was.
        QCOMPARE(pgText("SELECT warehouse_id FROM couriers WHERE id = $1", {elsewhere.value("courier_id").toString()}),
                 otherW);
        // The two are the courier created first and the one linked just now; the repeated
        // invitation added no second link.
        QCOMPARE(pgText("SELECT count(*) FROM courier_warehouse WHERE warehouse_id = $1 AND is_active", {w}), "2");

        // Counted over the whole table, since a refused call might have written for any warehouse.
        // The count is compared after the three refusals.
        const int invitations = pgText("SELECT count(*) FROM courier_invitations").toInt();
        // The number is new and well formed and an empty name is accepted elsewhere, so the other
        // company's warehouse is the only ground for a refusal.
        QVERIFY(!runError(c.rpc("rpc_invite_store_courier", QJsonObject{{"p_phone", newPhone()},
                                                                        {"p_name", ""},
                                                                        {"p_warehouse_id", otherW},
                                                                        {"p_transport_type", "bicycle"}}))
                     .isEmpty());
        // Kept in a variable because the reference to its wire is used after this statement; a
        // temporary device would be gone by then.
        auto cashierDevice = device(roleToken(co, "{sales}"), w);
        SupabaseClient& cashier = *cashierDevice->wire;
        QVERIFY(!runError(cashier.rpc("rpc_invite_store_courier", QJsonObject{{"p_phone", newPhone()},
                                                                              {"p_name", ""},
                                                                              {"p_warehouse_id", w},
                                                                              {"p_transport_type", "bicycle"}}))
                     .isEmpty());
        QVERIFY(!runError(c.rpc("rpc_invite_store_courier", QJsonObject{{"p_phone", "+996abc; drop"},
                                                                        {"p_name", ""},
                                                                        {"p_warehouse_id", w},
                                                                        {"p_transport_type", "bicycle"}}))
                     .isEmpty());
        // None of the refused calls may leave an invitation behind.
        QCOMPARE(pgText("SELECT count(*) FROM courier_invitations").toInt(), invitations);
        // With the permission a role may invite.
        QCOMPARE(invite(*device(roleToken(co, "{delivery_settings}"), w)->wire, newPhone(), w)
                     .value("action")
                     .toString(),
                 "CREATED");
    }

    // The debt procedure: commission of delivered cash orders this week, this month and in all, and
    // the number of deliveries; another company's warehouse and a role without the permission refused.
    void debtProcedure() {
        const QString co = newCompany();
        const QString w = newWarehouse(co);
        // In all, the debt is 100 + 50.5 + 1000 = 1150.5. The order paid by card adds no debt but
        // is still a delivery, so there are 4 deliveries; the cancelled order is in neither
        // figure.
        addOrder(w, "delivered", 1, "store", "100");
        addOrder(w, "delivered", 2, "freelance", "50.5");
        addOrder(w, "delivered", 3, "store", "70", {}, "card");  // paid by card: no debt
        addOrder(w, "cancelled_by_store", 1, "store", "999");
        addOrder(w, "delivered", 24 * 70, "store", "1000");      // long ago
        // A second warehouse of the same company: its 5000 must stay out, as the summary is for
        // one warehouse and not for the company.
        addOrder(newWarehouse(co), "delivered", 1, "store", "5000");
        auto d = device(ownerToken(co), w);
        const QJsonObject debt =
            runTask(d->wire->rpc("rpc_warehouse_debt_summary", QJsonObject{{"p_warehouse_id", w}}).execute()).toObject();
        QCOMPARE(debt.value("total_debt").toDouble(), 1150.5);
        QCOMPARE(debt.value("total_deliveries").toInt(), 4);
        QVERIFY(debt.value("week_debt").toDouble() <= debt.value("month_debt").toDouble());
        // 100 + 50.5 is the most the month can hold, because the 1000 was earned 70 days ago. Only
        // a bound is checked, since the rows' ages are counted from the moment of the run.
        QVERIFY(debt.value("month_debt").toDouble() <= 150.5);

        const QString foreign = newWarehouse(newCompany());
        QVERIFY(!runError(d->wire->rpc("rpc_warehouse_debt_summary", QJsonObject{{"p_warehouse_id", foreign}})).isEmpty());
        // Being allowed to handle delivery orders is not enough to see the debt.
        QVERIFY(!runError(device(roleToken(co, "{sales,delivery_orders}"), w)
                              ->wire->rpc("rpc_warehouse_debt_summary", QJsonObject{{"p_warehouse_id", w}}))
                     .isEmpty());
    }

    // What a company may change of couriers, whatever the app sends: its own couriers' state and
    // warehouse (only to none), its links' state; never another store's courier or a courier's name.
    void backendRights() {
        const QString co = newCompany();
        const QString w = newWarehouse(co);
        const QString other = newWarehouse(newCompany());
        const QString own = addCourier("Свой", w, "store");
        const QString foreign = addCourier("Чужой", other, "store");
        // The link makes the foreign courier one who works for this warehouse too, so what follows
        // shows that a link gives no right over the courier's own row.
        link(foreign, w);
        auto d = device(ownerToken(co), w);
        SupabaseClient& c = *d->wire;

        // No error is expected: another store's courier is simply not among the rows the update
        // reaches. That is why the stored value is read next; "t" and "f" are PostgreSQL's texts
        // for a boolean.
        QVERIFY(runError(c.from("couriers").update(QJsonObject{{"is_active", false}}).eq("id", foreign)).isEmpty());
        QCOMPARE(pgText("SELECT is_active FROM couriers WHERE id = $1", {foreign}), "t");
        // From here to the link's update the calls must fail with an error, unlike the one above:
        // a column or a value that a company may not write is refused even on its own courier.
        QVERIFY(!runError(c.from("couriers").update(QJsonObject{{"name", "X"}}).eq("id", own)).isEmpty());
        QVERIFY(!runError(c.from("couriers").update(QJsonObject{{"warehouse_id", other}}).eq("id", own)).isEmpty());
        QVERIFY(!runError(c.from("couriers").insert(QJsonObject{{"name", "Новый"}})).isEmpty());
        QVERIFY(!runError(c.from("courier_invitations").insert(QJsonObject{{"warehouse_id", w}})).isEmpty());
        QVERIFY(!runError(c.from("courier_warehouse").update(QJsonObject{{"warehouse_id", other}}).eq("courier_id", foreign))
                     .isEmpty());
        // The allowed change comes after the refusals, on the same session, and shows that they
        // were not a refusal of everything. It also leaves the courier switched off for the
        // cashier's attempt below.
        QVERIFY(runError(c.from("couriers").update(QJsonObject{{"is_active", false}}).eq("id", own)).isEmpty());
        QCOMPARE(pgText("SELECT is_active FROM couriers WHERE id = $1", {own}), "f");

        // A role without the delivery settings changes nothing.
        auto cashierDevice = device(roleToken(co, "{sales}"), w);
        SupabaseClient& cashier = *cashierDevice->wire;
        // Asks for true while false is stored, so a write that got through would show in the value
        // read at the end.
        QVERIFY(!runError(cashier.from("couriers").update(QJsonObject{{"is_active", true}}).eq("id", own)).isEmpty());
        QVERIFY(!runError(cashier.from("courier_warehouse").update(QJsonObject{{"is_active", false}}).eq("courier_id", foreign))
                     .isEmpty());
        QCOMPARE(pgText("SELECT is_active FROM couriers WHERE id = $1", {own}), "f");
    }

    // The lists: linked couriers first (one linked own courier listed once, a link without a courier
    // adding nothing), then the own ones newest first; invitations newest first, the badge counting
    // only "pending" while a missing status shows "Ожидает" with the cancel button.
    void lists() {
        const QString co = newCompany();
        const QString w = newWarehouse(co);
        const QString other = newWarehouse(newCompany());
        // By age alone the order would be Эрлан (5 minutes), Бакыт (10), Айбек (30) and the
        // nameless one (60). The list expected below differs, which shows that the linked couriers
        // go first.
        const QString linkedOwn = addCourier("Айбек", w, "store", 30);
        const QString olderOwn = addCourier("", w, "store", 60);
        const QString newerOwn = addCourier("Эрлан", w, "store", 5);
        const QString freelancer = addCourier("Бакыт", other, "store", 10);
        link(linkedOwn, w);
        link(freelancer, w);
        // He belongs to no warehouse and his link is switched off, so neither the request for
        // links nor the one for own couriers returns him.
        const QString gone = addCourier("Ушедший", {}, "freelance", 1);
        link(gone, w);
        sql("UPDATE courier_warehouse SET is_active = false WHERE courier_id = $1", {gone});
        const QString pending = addInvitation(w, "pending", 5);
        const QString accepted = addInvitation(w, "accepted", 10);
        const QString missing = addInvitation(w, "", 1);
        // Another warehouse's invitation, which must appear neither in the list nor in the badge.
        addInvitation(other, "pending", 1);

        auto d = device(ownerToken(co), w);
        CourierManagementScreenController screen;
        screen.setWarehouseId(w);
        // attach() starts the load at once, so the spy has to exist before it. The end cannot be
        // missed, as the answers arrive only while the event loop runs in wait().
        QSignalSpy ended(&screen, &CourierManagementScreenController::loadEnded);
        screen.attach(d->container.get());
        QVERIFY(screen.loading());
        QVERIFY(ended.wait(10000));
        QVERIFY(!screen.loading());

        const QStringList listed = ids(screen.couriers());
        QCOMPARE(listed.size(), 4);
        // The request for links asks for no order, so the two linked couriers are compared as a
        // set. The own ones are asked for newest first and compared as a list.
        QCOMPARE(QSet<QString>(listed.begin(), listed.begin() + 2), (QSet<QString>{linkedOwn, freelancer}));
        QCOMPARE(listed.mid(2), (QStringList{newerOwn, olderOwn}));
        QCOMPARE(screen.courierCount(), 4);
        // Both couriers are linked; what decides is whose warehouse the courier has. Бакыт belongs
        // to the other store and cannot be switched from here.
        QVERIFY(cardOf(screen.couriers(), linkedOwn).value("switchable").toBool());
        QVERIFY(!cardOf(screen.couriers(), freelancer).value("switchable").toBool());
        QCOMPARE(cardOf(screen.couriers(), newerOwn).value("details").toString(), "🛵 Муравей • Активен");
        // This courier was stored without a name, and the question speaks of him as "Курьер".
        QCOMPARE(screen.removeQuestion(olderOwn),
                 "Курьер будет убран из вашего магазина. Он останется фрилансером и сможет брать заказы из других "
                 "магазинов.");

        // The ages are 1, 5 and 10 minutes, so the one without a status leads.
        QCOMPARE(ids(screen.invitations()), (QStringList{missing, pending, accepted}));
        QCOMPARE(screen.pendingCount(), 1);
        const QVariantMap unknown = cardOf(screen.invitations(), missing);
        QVERIFY(unknown.value("details").toString().startsWith("Ожидает • "));
        QVERIFY(unknown.value("cancellable").toBool());
        QVERIFY(!cardOf(screen.invitations(), accepted).value("cancellable").toBool());

        const QList<test::SentRequest> links = d->sentTo("courier_warehouse");
        // Setting the warehouse and then attaching must lead to one load, not two.
        QCOMPARE(links.size(), 1);
        QCOMPARE(links[0].query, "select=*,couriers(*)&warehouse_id=eq." + w + "&is_active=eq.true");
        QCOMPARE(d->sentTo("couriers")[0].query, "select=*&warehouse_id=eq." + w + "&order=created_at.desc.nullslast");
        QCOMPARE(d->sentTo("courier_invitations")[0].query,
                 "select=*&warehouse_id=eq." + w + "&order=created_at.desc.nullslast");

        // A failed load keeps what is shown.
        d->failing = true;
        // settle() must still succeed: a failed load has to end, and the four couriers and three
        // invitations stay listed.
        screen.loadData();
        QVERIFY(settle(screen));
        QCOMPARE(ids(screen.couriers()).size(), 4);
        QCOMPARE(ids(screen.invitations()).size(), 3);
    }

    // The switch writes the negation (the first one false) with the warehouse as a filter and reloads;
    // a failure reaches the user; the freelancer of another store is never switched. Removal sends its
    // two writes with their filters and reloads even when both fail. Cancelling deletes at once.
    void writes() {
        const QString co = newCompany();
        const QString w = newWarehouse(co);
        const QString other = newWarehouse(newCompany());
        const QString own = addCourier("Айбек", w, "store");
        // An unset state counts as active, so the first switch must write false. Taking NULL for
        // "off" would write true.
        sql("UPDATE couriers SET is_active = NULL WHERE id = $1", {own});
        const QString freelancer = addCourier("Бакыт", other, "store");
        link(own, w);
        link(freelancer, w);
        const QString invitation = addInvitation(w, "pending", 1);
        auto d = device(ownerToken(co), w);
        CourierManagementScreenController screen;
        screen.setWarehouseId(w);
        // Fixed to the millisecond because the removal below sends this moment as `left_at`, and
        // the test compares the text.
        screen.setClock([] { return QDateTime(QDate(2025, 3, 5), QTime(9, 7, 1, 250)); });
        screen.attach(d->container.get());
        QVERIFY(settle(screen));

        // Drops the requests of the first load, so that the first one to "couriers" is the
        // switch's PATCH and not a GET.
        d->sent.clear();
        screen.toggleCourier(own);
        QVERIFY(settle(screen));
        const test::SentRequest toggle = d->sentTo("couriers").first();
        QCOMPARE(toggle.method, QByteArray("PATCH"));
        // The warehouse in the filter keeps the write to the store's own courier even if the
        // screen's list is out of date. `select=id` asks for the ids of the changed rows; the case
        // below where no row matches ends in "курьер не найден".
        QCOMPARE(toggle.query, "id=eq." + own + "&warehouse_id=eq." + w + "&select=id");
        QCOMPARE(QJsonDocument::fromJson(toggle.body).object(), (QJsonObject{{"is_active", false}}));
        QCOMPARE(pgText("SELECT is_active FROM couriers WHERE id = $1", {own}), "f");
        QCOMPARE(cardOf(screen.couriers(), own).value("details").toString(), "🛵 Муравей • Отключён");

        d->sent.clear();
        screen.toggleCourier(freelancer);
        QVERIFY(settle(screen));
        // The request is not made at all, and nothing is reloaded either; the screen itself
        // declines.
        QVERIFY(d->sentTo("couriers").isEmpty());
        QCOMPARE(pgText("SELECT is_active FROM couriers WHERE id = $1", {freelancer}), "t");

        // Switched off meanwhile by the platform's service: the store's switch finds no own courier.
        sql("UPDATE couriers SET warehouse_id = NULL WHERE id = $1", {own});
        // The screen has not been reloaded since the change, so its card still counts him as the
        // store's own and the write is tried.
        screen.toggleCourier(own);
        QVERIFY(settle(screen));
        QCOMPARE(d->snackBars->message(), "Ошибка: курьер не найден");
        // Makes him the store's own again and brings the screen up to date, which the removal
        // further down builds on.
        sql("UPDATE couriers SET warehouse_id = $2 WHERE id = $1", {own, w});
        screen.loadData();
        QVERIFY(settle(screen));

        // From here requests to this path fail, so the row must still be there after the first
        // attempt. The path is cleared before the second attempt, which deletes it.
        d->failPath = "/courier_invitations";
        screen.cancelInvitation(invitation);
        QVERIFY(settle(screen));
        QVERIFY(d->snackBars->message().startsWith("Ошибка: "));
        QCOMPARE(pgText("SELECT count(*) FROM courier_invitations WHERE id = $1", {invitation}), "1");
        d->failPath.clear();
        screen.cancelInvitation(invitation);
        QVERIFY(settle(screen));
        QCOMPARE(pgText("SELECT count(*) FROM courier_invitations WHERE id = $1", {invitation}), "0");
        QVERIFY(screen.invitations().isEmpty());

        d->sent.clear();
        screen.removeCourier(own);
        QVERIFY(settle(screen));
        // The reload after the removal is in the log as well, so the GETs are left out and only
        // the two writes remain, in the order they were sent.
        const QList<test::SentRequest> patches = [&] {
            QList<test::SentRequest> out;
            for (const auto& s : d->sent)
                if (s.method == "PATCH") out << s;
            return out;
        }();
        QCOMPARE(patches.size(), 2);
        QVERIFY(patches[0].path.endsWith("/courier_warehouse"));
        // The link is ended first and the courier's own row is released second. Both filters name
        // courier and warehouse, so his links to other stores are not touched.
        QCOMPARE(patches[0].query, "courier_id=eq." + own + "&warehouse_id=eq." + w);
        QCOMPARE(QJsonDocument::fromJson(patches[0].body).object(),
                 (QJsonObject{{"is_active", false}, {"left_at", "2025-03-05T09:07:01.250"}}));
        QVERIFY(patches[1].path.endsWith("/couriers"));
        QCOMPARE(patches[1].query, "id=eq." + own + "&warehouse_id=eq." + w);
        QCOMPARE(QJsonDocument::fromJson(patches[1].body).object(), (QJsonObject{{"warehouse_id", QJsonValue::Null}}));
        // Only the warehouse is cleared: the courier's type stays "store" even though he no longer
        // belongs to one.
        QCOMPARE(pgText("SELECT warehouse_id IS NULL AND courier_type = 'store' FROM couriers WHERE id = $1", {own}), "t");
        // A boolean cast to text reads "false", not "f", and PostgreSQL drops the trailing zero of
        // the seconds, so .250 comes back as .25.
        QCOMPARE(pgText("SELECT is_active::text || left_at::text FROM courier_warehouse WHERE courier_id = $1", {own}),
                 "false2025-03-05 09:07:01.25");
        QCOMPARE(ids(screen.couriers()), (QStringList{freelancer}));

        // Both writes failing: the list is read again all the same.
        d->failing = true;
        d->sent.clear();
        screen.removeCourier(freelancer);
        QVERIFY(settle(screen));
        // Only the last part of each path is kept, giving entries like "PATCH couriers". The
        // second write must be sent although the first one failed. The reads that follow may come
        // in any order, so they are only looked for.
        QStringList order;
        for (const auto& s : d->sent) order << s.method + " " + s.path.section('/', -1);
        QCOMPARE(order.mid(0, 2), (QStringList{"PATCH courier_warehouse", "PATCH couriers"}));
        QVERIFY(order.contains("GET courier_warehouse"));
        QVERIFY(order.contains("GET courier_invitations"));
        // The reading fails too, and the list keeps what it showed before.
        QCOMPARE(ids(screen.couriers()), (QStringList{freelancer}));
    }

    // The invite dialog: a short number is refused at the field, a number with blanks is sent as
    // "+996" and its digits, the three answers give their messages, a refusal stays in the dialog.
    void inviteDialog() {
        const QString co = newCompany();
        const QString w = newWarehouse(co);
        auto d = device(ownerToken(co), w);
        CourierManagementScreenController screen;
        screen.setWarehouseId(w);
        screen.attach(d->container.get());
        QVERIFY(settle(screen));

        screen.openInviteDialog();
        // Emptied so that the check below proves that a refused number sends nothing.
        d->sent.clear();
        // Eight digits, one fewer than the nine that follow "+996" in the numbers used here.
        screen.invite("12345678", "", "bicycle");
        QCOMPARE(screen.inviteError(), "Введите корректный номер");
        QVERIFY(d->sent.isEmpty());

        const QString digits = QString::number(500000000 + QRandomGenerator::global()->bounded(99999999));
        // Nine digits in groups of three: 512345678 is typed as "512 345 678" and must be sent as
        // "+996512345678".
        const QString typed = digits.left(3) + " " + digits.mid(3, 3) + " " + digits.mid(6);
        // A name of blanks only is sent as an empty text.
        screen.invite(typed, "  ", "scooter");
        QVERIFY(screen.inviteError().isEmpty());
        // Checked before the event loop runs again, so the dialog has to be marked busy within the
        // call itself, not when the request is answered.
        QVERIFY(screen.inviteBusy());
        QVERIFY(settle(screen));
        const test::SentRequest call = d->sentTo("rpc_invite_store_courier").first();
        QCOMPARE(QJsonDocument::fromJson(call.body).object(),
                 (QJsonObject{{"p_phone", "+996" + digits}, {"p_name", ""}, {"p_warehouse_id", w},
                              {"p_transport_type", "scooter"}}));
        // Success closes the dialog and reloads the screen: the new courier and his pending
        // invitation are both counted.
        QVERIFY(!screen.inviteOpen());
        QCOMPARE(d->snackBars->message(), "Курьер добавлен и привязан ✓");
        QCOMPARE(screen.courierCount(), 1);
        QCOMPARE(screen.pendingCount(), 1);

        screen.openInviteDialog();
        // The number just added, typed the same way, now takes the branch for a courier who is
        // already linked.
        screen.invite(typed, "", "scooter");
        QVERIFY(settle(screen));
        QCOMPARE(d->snackBars->message(), "Курьер уже привязан к вашему складу");

        // Another company's warehouse: refused, the dialog stays open with the error.
        screen.setWarehouseId(newWarehouse(newCompany()));
        QVERIFY(settle(screen));
        screen.openInviteDialog();
        screen.invite(typed, "", "scooter");
        QVERIFY(settle(screen));
        // Open but no longer busy: the user can correct the input and send it again.
        QVERIFY(screen.inviteOpen());
        QVERIFY(!screen.inviteBusy());
        QVERIFY2(screen.inviteError().startsWith("Ошибка: "), qPrintable(screen.inviteError()));
    }

    // Analytics on a fixed clock: the period's start as sent, sums over delivered orders only, the
    // ranking, the newest ten, the debt banner and settlements that do not follow the period; a failing
    // debt procedure leaves the order figures and shows zeros; without a warehouse nothing is read.
    void analytics() {
        // Noon of today: the day's orders lie after midnight whenever the test runs.
        const QDateTime now(QDate::currentDate(), QTime(12, 0));
        // The text carries the offset from UTC, so PostgreSQL reads the same instant whatever time
        // zone its session has. The orders of up to five hours ago then lie between 07:00 and
        // noon.
        m_orderBase = now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODateWithMs);
        const QString co = newCompany();
        const QString w = newWarehouse(co);
        const QString staff = addCourier("Айбек", w, "store");
        // Five of these orders count for today: the three delivered, the one in assembly and the
        // cancelled one. The debt covers all delivered cash orders of the warehouse whatever their
        // day: 30 + 20 + 10 + 500 = 560.
        addOrder(w, "delivered", 1, "store", "30", staff);
        addOrder(w, "delivered", 2, "", "20");                   // no courier, no kind
        addOrder(w, "delivered", 3, "freelance", "10", {}, "cash", "250");
        addOrder(w, "assembling", 0.5, "store", "99", staff);
        addOrder(w, "cancelled_by_customer", 4, "store", "99", staff);
        addOrder(w, "delivered", 24 * 3, "store", "500", staff);  // in the week only
        addOrder(w, "assembling", 5, "freelance", "0", {}, "cash", "0");  // the platform's own: not read
        addOrder(newWarehouse(co), "delivered", 1, "store", "1000");
        // Later tests count their orders' ages from now() again.
        m_orderBase.clear();

        auto d = device(ownerToken(co), w);
        DeliveryAnalyticsScreenController screen;
        // Set before attach(), which loads at once and works out the start of the period from this
        // clock. The screen is given no warehouse, unlike the courier screen: it takes the one
        // selected on the device.
        screen.setClock([now] { return now; });
        screen.attach(d->container.get());
        QVERIFY(settle(screen));

        const QString start = QDateTime(now.date(), QTime(0, 0)).toString("yyyy-MM-ddTHH:mm:ss.zzz");
        // The `or` leaves out freelance orders with no items' total. The order without a kind
        // passes through its second half, since comparing NULL with "freelance" does not yield
        // true while its total of 100 is above zero.
        QCOMPARE(d->sentTo("delivery_orders").first().query,
                 "select=*,couriers(name)&created_at=gte." + start +
                     "&or=(delivery_type.neq.\"freelance\",items_total.gt.\"0\")&warehouse_id=eq." + w +
                     "&order=created_at.desc.nullslast");

        analytics::Summary s = screen.summary();
        QCOMPARE(s.total, 5);
        QCOMPARE(s.delivered, 3);
        // 3 delivered of 5.
        QCOMPARE(s.successRate(), "60.0");
        QCOMPARE(s.revenue, 450.0);
        QCOMPARE(s.storeCommission, 30.0);
        // The order without a kind counts with the freelance ones: 20 + 10 = 30. With the 30 of
        // the store's order that makes the 60 checked below.
        QCOMPARE(s.freelanceCommission, 30.0);
        QVariantMap f = screen.figures();
        QCOMPARE(f.value("platformEarning").toString(), "60 сом");
        QCOMPARE(f.value("totalDebt").toString(), "560 сом");
        QCOMPARE(f.value("bannerText").toString(), "К оплате: 560 сом (комиссия с наличных).");
        const QVariantList ranking = screen.ranking();
        QCOMPARE(ranking.size(), 2);
        // Delivered orders without a courier form one group named "Курьер". It holds two orders
        // against one of Айбек and therefore comes first.
        QCOMPARE(ranking[0].toMap().value("name").toString(), "Курьер");
        QCOMPARE(ranking[0].toMap().value("count").toString(), "2 заказа");
        QCOMPARE(ranking[0].toMap().value("badge").toString(), "Фриланс");
        QCOMPARE(ranking[1].toMap().value("name").toString(), "Айбек");
        const QVariantList newest = screen.newest();
        QCOMPARE(newest.size(), 5);
        // By age the list runs: assembling (0.5 hours), Айбек's delivered one (1), the one without
        // a kind (2), freelance (3), cancelled (4). The order in assembly shows no platform
        // earning although one is stored.
        QCOMPARE(newest[0].toMap().value("statusLabel").toString(), "Сборка");
        QCOMPARE(newest[0].toMap().value("trivo").toString(), QString());
        QCOMPARE(newest[1].toMap().value("trivo").toString(), "Trivo: 30с");
        QCOMPARE(newest[1].toMap().value("badge").toString(), "Штат");
        QVERIFY(newest[1].toMap().value("staff").toBool());
        QCOMPARE(newest[3].toMap().value("badge").toString(), "Фри");
        QVERIFY(!newest[3].toMap().value("staff").toBool());
        QCOMPARE(newest[2].toMap().value("badge").toString(), QString());  // no kind: no badge

        // Kept to compare with the week's and the month's figures, which must show the same
        // settlements.
        const QVariantMap todaysSettlements = f;
        screen.selectPeriod("week");
        QVERIFY(settle(screen));
        // The order of three days ago joins the three of today.
        QCOMPARE(screen.summary().delivered, 4);
        // The second part of the query is the start of the period. 604800 seconds are seven days
        // counted back from the clock itself, so the week starts at noon, whereas the day starts
        // at midnight.
        QCOMPARE(d->sentTo("delivery_orders").last().query.section('&', 1, 1),
                 "created_at=gte." + now.addSecs(-604800).toString("yyyy-MM-ddTHH:mm:ss.zzz"));
        for (const char* key : {"weekDebt", "monthDebt", "totalDebt", "deliveries"})
            QCOMPARE(screen.figures().value(key), todaysSettlements.value(key));
        screen.selectPeriod("month");
        QVERIFY(settle(screen));
        // 2592000 seconds are 30 days, again counted back from the clock and not from the first of
        // the month.
        QCOMPARE(d->sentTo("delivery_orders").last().query.section('&', 1, 1),
                 "created_at=gte." + now.addSecs(-2592000).toString("yyyy-MM-ddTHH:mm:ss.zzz"));
        QCOMPARE(screen.figures().value("totalDebt"), todaysSettlements.value("totalDebt"));

        // The debt procedure failing: no banner, zeros in the settlements, the figures still there.
        d->failPath = "/rpc_warehouse_debt_summary";
        // The two requests fail apart from each other: the settlements fall back to zero and do
        // not keep the last known debt, while the orders are read as usual. The period is still
        // the month, hence the four deliveries.
        screen.loadAnalytics();
        QVERIFY(settle(screen));
        f = screen.figures();
        QCOMPARE(f.value("bannerLevel").toString(), QString());
        QCOMPARE(f.value("totalDebt").toString(), "0 сом");
        QCOMPARE(f.value("deliveries").toString(), "Всего доставок: 0");
        QCOMPARE(screen.summary().delivered, 4);

        // The orders failing: the previous figures stay.
        d->failPath = "/delivery_orders";
        // Now the other way round: failPath holds one path, so the debt procedure answers again
        // and only the orders fail.
        screen.loadAnalytics();
        QVERIFY(settle(screen));
        QCOMPARE(screen.summary().delivered, 4);
        QVERIFY(!screen.loading());

        // Without a warehouse nothing is read and the period is empty.
        d->failPath.clear();
        d->setWarehouse(std::nullopt);
        d->sent.clear();
        // A new controller, so that no figures of the earlier loads can remain in it.
        DeliveryAnalyticsScreenController blank;
        blank.attach(d->container.get());
        QVERIFY(settle(blank));
        QVERIFY(d->sent.isEmpty());
        QVERIFY(!blank.loading());
        // With no orders there is nothing to divide by; the rate is shown as "0%".
        QCOMPARE(blank.figures().value("successRate").toString(), "0%");
        QVERIFY(blank.ranking().isEmpty());
    }

    // Overlapping loads: an older answer that arrives last is dropped.
    void newestLoadWins() {
        const QString co = newCompany();
        const QString w = newWarehouse(co);
        // Without setClock() the screen takes today from the real clock, and with m_orderBase
        // empty the order is dated six minutes before now().
        addOrder(w, "delivered", 0.1, "store", "10");
        auto d = device(ownerToken(co), w);
        DeliveryAnalyticsScreenController screen;
        screen.attach(d->container.get());
        QVERIFY(settle(screen));
        QCOMPARE(screen.summary().total, 1);

        d->holdPath = "/delivery_orders";
        d->released = false;
        screen.loadAnalytics();
        // Waits until the backend has answered the held request, when there was one order. If the
        // second order were added sooner, both answers could say 2 and the test would prove
        // nothing.
        QTRY_VERIFY(d->heldAnswered);
        addOrder(w, "delivered", 0.05, "store", "10");
        screen.loadAnalytics();
        // Only the first request is held. The second load gets through while `released` is still
        // false, so its answer overtakes the older one.
        QTRY_COMPARE(screen.summary().total, 2);
        QVERIFY(!screen.loading());  // the newest load has answered; the older one no longer counts
        // Lets the older answer, with its single order, reach the screen last. The total must stay
        // at 2, and the screen must not go back to loading.
        d->released = true;
        QVERIFY(settle(screen));
        QCOMPARE(screen.summary().total, 2);
        QVERIFY(!screen.loading());
    }
};

QTEST_MAIN(TstCouriersBackend)
#include "tst_couriers_backend.moc"
