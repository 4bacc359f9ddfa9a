// The delivery orders screen and the pending-delivery badge against velkaro-backend with its
// PostgreSQL: the requests they send, which orders reach which tab, the alarm over successive loads,
// the goods read on their own, an older answer that arrives last, the store's status steps and what
// the backend refuses, the badge's count and its warehouse, and a closed screen that asks no more.
// Every test works in a company of its own; rows are written straight into the database, as the
// marketplace would.

#include "data/backend/supabase.h"
#include "data/realtime/supabase_realtime_service.h"
#include "providers/auth_provider.h"
#include "providers/delivery_badge_provider.h"
#include "screens/delivery/delivery_orders_screen_controller.h"
#include "services/notifications/notification_service.h"
#include "support/backend_env.h"
#include "support/backend_session.h"
#include "support/backend_device.h"
#include "support/pg_rows.h"
#include "support/run_task.h"
#include "support/settle.h"
#include "utils/snack_bar.h"
#include "src/pg.h"

#include <qcorotimer.h>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QUuid>
#include <QtTest>

using namespace velkaro;
using namespace velkaro::delivery;
using velkaro::backend::PgConnection;

namespace {

QString fresh() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QJsonValue runValue(const PostgrestQuery& query) {
    return runTask(query.execute());
}

// Why the backend refused the query; empty when it did not.
QString runError(const PostgrestQuery& query) {
    try {
        runTask(query.execute());
        return {};
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

}  // namespace

class TstDeliveryOrdersBackend : public QObject {
    Q_OBJECT

    test::BackendEnv m_env;
    std::unique_ptr<PgConnection> m_pg;

    using Device = test::BackendDevice;
    using Sent = test::SentRequest;

    std::unique_ptr<Device> device(const QString& company, const QString& warehouse) {
        return Device::withToken(m_env, test::sessionToken(m_env, company, fresh()), warehouse);
    }

    void sql(const QByteArray& text, const QStringList& params = {}) { QVERIFY(test::pgExec(*m_pg, text, params)); }
    QString pgText(const QByteArray& text, const QStringList& params = {}) { return test::pgText(*m_pg, text, params); }

    QString newCompany() { return test::pgNewCompany(*m_pg); }
    QString newWarehouse(const QString& company) { return test::pgNewWarehouse(*m_pg, company); }
    // An order placed `minutesAgo`; items_total null when `itemsTotal` is empty.
    QString addOrder(const QString& warehouse, const QString& status, int minutesAgo, const QString& kind = "store",
                     const QString& itemsTotal = "100", int goods = 1) {
        const QString id = fresh();
        sql("INSERT INTO delivery_orders (id, warehouse_id, order_number, status, delivery_type, items_total, "
            "delivery_fee, payment_method, created_at) "
            "VALUES ($1, $2, $3, $4, $5, $6::float8, 50, 'cash', now() - make_interval(mins => $7::int))",
            {id, warehouse, id.left(4), status, kind, itemsTotal.isEmpty() ? QString() : itemsTotal,
             QString::number(minutesAgo)});
        for (int i = 0; i < goods; ++i)
            sql("INSERT INTO delivery_order_items (order_id, name, quantity, total) VALUES ($1, $2, 1, 100)",
                {id, QString("Товар %1").arg(i + 1)});
        return id;
    }
    void setStatus(const QString& order, const QString& status) {
        sql("UPDATE delivery_orders SET status = $2 WHERE id = $1", {order, status});
    }

    static QStringList ids(const QVariantList& cards) {
        QStringList out;
        for (const QVariant& c : cards) out << c.toMap().value("id").toString();
        return out;
    }

    // Loads once more and waits for that load, and any the channel started meanwhile, to end.
    static void reload(DeliveryOrdersScreenController& screen) {
        screen.refresh();
        QVERIFY(settle(screen));
    }

private slots:
    void initTestCase() {
        VELKARO_REQUIRE_BACKEND();
        m_env = test::BackendEnv::fromEnvironment();
        m_pg = std::make_unique<PgConnection>(m_env.pgUri);
        QString error;
        QVERIFY2(m_pg->connect(&error), qPrintable(error));
    }

    // The list's one request, the goods read on their own only for an order with a goods total, and
    // the badge's count, as the backend receives them.
    void exactRequests() {
        const QString co = newCompany();
        const QString w = newWarehouse(co);
        addOrder(w, "assembling", 5);
        const QString bare = addOrder(w, "ready", 4, "store", "0", 0);
        addOrder(w, "confirmed", 3, "store", QString(), 0);
        auto d = device(co, w);

        DeliveryOrdersScreenController screen;
        QSignalSpy ended(&screen, &DeliveryOrdersScreenController::loadEnded);
        screen.attach(d->container.get());
        QVERIFY(ended.wait(10000));
        QVERIFY(!screen.loading());

        const QList<Sent> orders = d->sentTo("delivery_orders");
        QCOMPARE(orders.size(), 1);
        QCOMPARE(orders[0].method, QByteArray("GET"));
        QCOMPARE(orders[0].query,
                 "select=*,customers(name,phone),delivery_order_items(*,delivery_order_item_modifiers(*))"
                 "&warehouse_id=eq." + w +
                 "&or=(delivery_type.neq.\"freelance\",items_total.gt.\"0\")"
                 "&status=neq.pending&status=neq.courier_assigned&status=neq.payment_sent"
                 "&order=created_at.desc.nullslast&limit=200");
        const QList<Sent> items = d->sentTo("delivery_order_items");
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0].query, "select=*,delivery_order_item_modifiers(*)&order_id=eq." + bare);
        QCOMPARE(screen.assembly().size(), 3);

        d->sent.clear();
        auto badge = d->container->listen(pendingDeliveryCountProvider, [](const int&) {});
        QTRY_COMPARE(d->sentTo("delivery_orders").size(), 1);
        QCOMPARE(d->sentTo("delivery_orders")[0].query,
                 "select=id&warehouse_id=eq." + w +
                     "&or=(delivery_type.neq.\"freelance\",items_total.gt.\"0\")"
                     "&status=in.(\"payment_verified\",\"assembling\")");
        QTRY_COMPARE(d->container->read(pendingDeliveryCountProvider), 1);
    }

    // What each tab holds, and the alarm over successive loads: never at the first load, once for a
    // rise, never for a rise from none or for a fall, which lowers the count.
    void tabsAndAlarm() {
        const QString co = newCompany();
        const QString w = newWarehouse(co);
        const QString verified = addOrder(w, "payment_verified", 10);
        const QString arrived = addOrder(w, "arrived", 9);
        addOrder(w, "pending", 8);
        addOrder(w, "courier_assigned", 7);
        addOrder(w, "payment_sent", 6);
        addOrder(w, "assembling", 5, "freelance", "0");
        const QString freelance = addOrder(w, "assembling", 4, "freelance", "150");
        const QString delivered = addOrder(w, "delivered", 30);
        const QString cancelled = addOrder(w, "cancelled_no_courier", 20);
        addOrder(newWarehouse(co), "assembling", 1);  // another warehouse of the company
        auto d = device(co, w);

        DeliveryOrdersScreenController screen;
        QSignalSpy alarms(&screen, &DeliveryOrdersScreenController::newOrders);
        QSignalSpy ended(&screen, &DeliveryOrdersScreenController::loadEnded);
        screen.attach(d->container.get());
        QVERIFY(ended.wait(10000));
        QCOMPARE(ids(screen.assembly()), (QStringList{freelance, arrived, verified}));
        QCOMPARE(ids(screen.history()), (QStringList{cancelled, delivered}));
        QCOMPARE(screen.activeCount(), 3);
        QCOMPARE(alarms.count(), 0);

        addOrder(w, "confirmed", 0);
        reload(screen);
        QCOMPARE(screen.activeCount(), 4);
        QCOMPARE(alarms.count(), 1);
        QCOMPARE(alarms[0][0].toInt(), 1);
        QCOMPARE(d->snackBars->message(), "Новый заказ (1)");

        // Assembling → delivered moves the card to the history; a fall sounds nothing.
        setStatus(freelance, "delivered");
        setStatus(arrived, "delivered");
        reload(screen);
        QCOMPARE(screen.activeCount(), 2);
        QVERIFY(ids(screen.history()).contains(freelance));
        addOrder(w, "ready", 0);
        reload(screen);
        QCOMPARE(screen.activeCount(), 3);
        QCOMPARE(alarms.count(), 2);
        QCOMPARE(alarms[1][0].toInt(), 1);

        // From none to one: no alarm.
        sql("UPDATE delivery_orders SET status = 'delivered' WHERE warehouse_id = $1", {w});
        reload(screen);
        QCOMPARE(screen.activeCount(), 0);
        addOrder(w, "confirmed", 0);
        reload(screen);
        QCOMPARE(screen.activeCount(), 1);
        QCOMPARE(alarms.count(), 2);
    }

    // An answer that arrives after a newer one is dropped, list and count alike; a failed load keeps
    // what is shown.
    void olderAnswerAndFailureKeepTheList() {
        const QString co = newCompany();
        const QString w = newWarehouse(co);
        const QString first = addOrder(w, "assembling", 5);
        auto d = device(co, w);
        DeliveryOrdersScreenController screen;
        QSignalSpy ended(&screen, &DeliveryOrdersScreenController::loadEnded);
        screen.attach(d->container.get());
        QVERIFY(ended.wait(10000));
        QCOMPARE(screen.activeCount(), 1);

        d->holdPath = "/delivery_orders";
        d->released = false;
        screen.refresh();  // answers with one order, then waits
        QTRY_VERIFY(d->heldAnswered);
        const QString second = addOrder(w, "confirmed", 1);
        screen.refresh();
        QTRY_COMPARE(ids(screen.assembly()), (QStringList{second, first}));
        d->released = true;
        QVERIFY(settle(screen));
        QCOMPARE(ids(screen.assembly()), (QStringList{second, first}));

        d->failing = true;
        reload(screen);
        QCOMPARE(ids(screen.assembly()), (QStringList{second, first}));
    }

    // A step sends the status alone and the list follows; a step the backend refuses, or an order
    // of another company, leaves the orders as they were and says why.
    void steps() {
        const QString co = newCompany();
        const QString w = newWarehouse(co);
        const QString confirmed = addOrder(w, "confirmed", 5);
        const QString ready = addOrder(w, "ready", 4);
        const QString otherCo = newCompany();
        const QString foreign = addOrder(newWarehouse(otherCo), "assembling", 3);
        auto d = device(co, w);
        DeliveryOrdersScreenController screen;
        screen.attach(d->container.get());
        QVERIFY(settle(screen));

        d->sent.clear();
        QSignalSpy ended(&screen, &DeliveryOrdersScreenController::loadEnded);
        screen.setOrderStatus(confirmed, "assembling");
        QVERIFY(screen.stepping());
        QVERIFY(ended.wait(10000));
        QVERIFY(!screen.stepping());
        const Sent patch = d->sentTo("delivery_orders").first();
        QCOMPARE(patch.method, QByteArray("PATCH"));
        QCOMPARE(QJsonDocument::fromJson(patch.body).object(), (QJsonObject{{"status", "assembling"}}));
        QCOMPARE(pgText("SELECT status FROM delivery_orders WHERE id = $1", {confirmed}), "assembling");
        QCOMPARE(screen.assembly().value(ids(screen.assembly()).indexOf(confirmed)).toMap().value("status").toString(),
                 "assembling");

        screen.setOrderStatus(ready, "assembling");
        QVERIFY(settle(screen));
        QCOMPARE(pgText("SELECT status FROM delivery_orders WHERE id = $1", {ready}), "ready");
        QVERIFY2(d->snackBars->message().startsWith("Ошибка: "), qPrintable(d->snackBars->message()));
        QCOMPARE(d->snackBars->color().rgb(), SnackBarService::errorColor().rgb());

        screen.setOrderStatus(foreign, "ready");
        QVERIFY(settle(screen));
        QCOMPARE(pgText("SELECT status FROM delivery_orders WHERE id = $1", {foreign}), "assembling");
        QCOMPARE(d->snackBars->message(), "Ошибка: заказ не найден");
    }

    // What the backend lets a company's session do with the orders, whatever the screen sends.
    void backendRights() {
        const QString co = newCompany();
        const QString w = newWarehouse(co);
        const QString verified = addOrder(w, "payment_verified", 5);
        const QString foreign = addOrder(newWarehouse(newCompany()), "assembling", 3);
        auto d = device(co, w);
        SupabaseClient& c = *d->wire;
        QCOMPARE(runValue(c.from("delivery_orders").select("id").eq("id", foreign)).toArray().size(), 0);
        QCOMPARE(runValue(c.from("delivery_orders").select("id").eq("id", verified)).toArray().size(), 1);
        QVERIFY(!runError(c.from("delivery_orders").update(QJsonObject{{"delivery_fee", 0}}).eq("id", verified)).isEmpty());
        QVERIFY(!runError(c.from("delivery_orders").update(QJsonObject{{"status", "delivered"}}).eq("id", verified)).isEmpty());
        QVERIFY(!runError(c.from("delivery_orders").insert(QJsonObject{{"warehouse_id", w}})).isEmpty());
        QVERIFY(!runError(c.from("delivery_orders").remove().eq("id", verified)).isEmpty());
        QVERIFY(!runError(c.from("delivery_order_items").update(QJsonObject{{"total", 0}}).eq("order_id", verified))
                     .isEmpty());
        QVERIFY(runError(c.from("delivery_orders").update(QJsonObject{{"status", "ready"}}).eq("id", verified)).isEmpty());
        QCOMPARE(pgText("SELECT status || '|' || delivery_fee FROM delivery_orders WHERE id = $1", {verified}), "ready|50");
    }

    // The badge: the warehouse's orders that wait for the store, kept on a failure, followed through
    // the warehouse's channel, and started again for another warehouse.
    void badge() {
        const QString co = newCompany();
        const QString w = newWarehouse(co);
        const QString other = newWarehouse(co);
        addOrder(w, "payment_verified", 5);
        addOrder(w, "payment_verified", 4);
        addOrder(w, "assembling", 3);
        addOrder(w, "ready", 2);
        addOrder(w, "assembling", 1, "freelance", "0");
        addOrder(other, "assembling", 1);
        auto d = device(co, w);
        auto sub = d->container->listen(pendingDeliveryCountProvider, [](const int&) {});
        QTRY_COMPARE(d->container->read(pendingDeliveryCountProvider), 3);

        // A change of the warehouse's orders is counted at once, through the channel.
        const QString added = addOrder(w, "assembling", 0);
        QTRY_COMPARE_WITH_TIMEOUT(d->container->read(pendingDeliveryCountProvider), 4, 10000);

        d->failing = true;
        d->container->notifier(pendingDeliveryCountProvider)->recount();
        QTRY_VERIFY(!d->sentTo("delivery_orders").isEmpty());
        QTest::qWait(50);
        QCOMPARE(d->container->read(pendingDeliveryCountProvider), 4);
        d->failing = false;

        QList<int> seen;
        auto watch = d->container->listen(pendingDeliveryCountProvider, [&](const int& n) { seen << n; });
        d->setWarehouse(other);
        QTRY_COMPARE(d->container->read(pendingDeliveryCountProvider), 1);
        QCOMPARE(seen.first(), 0);
        Q_UNUSED(added);
    }

    // A realtime change of the warehouse's orders reloads the open screen; once it is closed, neither
    // the poll nor the channel asks again.
    void closingStopsPollAndChannel() {
        const QString co = newCompany();
        const QString w = newWarehouse(co);
        const QString order = addOrder(w, "confirmed", 5);
        auto d = device(co, w);
        {
            DeliveryOrdersScreenController screen;
            screen.setPollInterval(100);
            screen.attach(d->container.get());
            QVERIFY(settle(screen));
            const int before = int(d->sentTo("delivery_orders").size());
            QTRY_VERIFY(d->sentTo("delivery_orders").size() > before + 1);  // the poll

            screen.setPollInterval(60000);
            QTest::qWait(150);
            QVERIFY(settle(screen));
            setStatus(order, "assembling");
            QTRY_COMPARE_WITH_TIMEOUT(screen.assembly().value(0).toMap().value("status").toString(),
                                      QString("assembling"), 10000);
            screen.setPollInterval(100);
            QVERIFY(settle(screen));
        }
        const int closed = int(d->sentTo("delivery_orders").size());
        setStatus(order, "ready");
        QTest::qWait(400);
        QCOMPARE(int(d->sentTo("delivery_orders").size()), closed);
    }
};

QTEST_MAIN(TstDeliveryOrdersBackend)
#include "tst_delivery_orders_backend.moc"
