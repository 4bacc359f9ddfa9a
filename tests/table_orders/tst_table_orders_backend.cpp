// Table orders against velkaro-backend with its PostgreSQL and real local databases. One device runs an
// order through its whole life (send, the kitchen's ticket and "ready", the tile, payment with its
// stock effects, a re-send); two devices show that an order sent on the terminal reaches the other's
// kitchen display by realtime alone, and its "ready" comes back; a re-send of an order another device
// paid meanwhile deletes nothing there.

#include "support/backend_device.h"
#include "support/backend_env.h"
#include "support/backend_session.h"
#include "support/local_queue.h"
#include "support/pg_rows.h"
#include "support/run_task.h"
#include "support/settle.h"
#include "data/kitchen_analytics_repository.h"
#include "data/power_sync_db.h"
#include "data/sales_repository.h"
#include "data/sync/supabase_sync.h"
#include "data/sync/sync_outbox.h"
#include "providers/checkout_provider.h"
#include "providers/sales_repository_provider.h"
#include "providers/table_orders_provider.h"
#include "screens/kitchen/kds_screen_controller.h"
#include "screens/kitchen/table_order_sheet_controller.h"
#include "screens/kitchen/waiter_terminal_screen_controller.h"
#include "src/pg.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <memory>

using namespace velkaro;
using namespace velkaro::kitchen;
using velkaro::backend::PgConnection;

namespace {

// A till of the café: its own database and write queue pushing to the backend, and a scope with the
// app's realtime over the same backend.
struct Till {
    QTemporaryDir dir;
    std::unique_ptr<PowerSyncDb> db;
    std::unique_ptr<SupabaseClient> pushClient;
    std::unique_ptr<SupabaseSync> sync;
    std::unique_ptr<SyncOutbox> outbox;
    std::shared_ptr<SalesRepository> sales;
    std::unique_ptr<test::BackendDevice> device;
    vx::Subscription follow;

    // `following`: the till follows the warehouse's orders for its whole life, as an open terminal does.
    Till(const test::BackendEnv& env, const QString& company, const QString& warehouse, bool following = true) {
        db = runTask(PowerSyncDb::open(dir.filePath(QStringLiteral("velkaro.db"))));
        runTask(db->execute(QString::fromLatin1(kSyncOutboxDdl)));
        pushClient = std::make_unique<SupabaseClient>(QUrl(env.url), QString::fromUtf8(env.key));
        pushClient->setSessionToken(QString::fromUtf8(
            test::sessionToken(env, company, QUuid::createUuid().toString(QUuid::WithoutBraces))));
        sync = std::make_unique<SupabaseSync>(pushClient.get());
        outbox = std::make_unique<SyncOutbox>(db.get(), sync.get());
        outbox->setCompany(company);
        sales = std::make_shared<SalesRepository>(db.get(), outbox.get());
        AuthState session;
        session.currentCompany = Company(Company::Data{company, QStringLiteral("Кафе"), {}, {}});
        session.selectedWarehouseId = warehouse;
        device = test::BackendDevice::make(env, company, warehouse,
                                           {powerSyncDbProvider.overrideWithValue(db.get()),
                                            salesRepositoryProvider.overrideWithValue(sales),
                                            checkoutSessionProvider.overrideWithValue(session)});
        // Held for the till's life, so that its reads end before the client and the database go.
        if (following) follow = scope()->listen(tableOrdersFollowProvider, [](int) {});
    }
    ~Till() {
        TableOrdersFollow* following = scope()->notifier(tableOrdersFollowProvider);
        // No more changes come in while the last ones are applied.
        device->realtime->realtime().disconnectSocket();
        QTRY_VERIFY_WITH_TIMEOUT(following->idle(), 10000);
        follow.close();
        device.reset();
        QTRY_VERIFY(!outbox->isFlushing());
        sales.reset();
        outbox.reset();
        db.reset();
    }
    vx::ProviderContainer* scope() const { return device->container.get(); }
    void flush() {
        QTRY_VERIFY(!outbox->isFlushing());
        runTask(outbox->flush());
        QCOMPARE(value("SELECT count(*) FROM sync_outbox WHERE synced_at IS NULL").toInt(), 0);
    }
    QVariant value(const QString& sql, const QVariantList& params = {}) {
        const Rows r = runTask(db->getAll(sql, params));
        return r.isEmpty() ? QVariant() : r.first().first();
    }
    void exec(const QString& sql, const QVariantList& params = {}) { runTask(db->execute(sql, params)); }
};

}  // namespace

class TestTableOrdersBackend : public QObject {
    Q_OBJECT

    test::BackendEnv m_env;
    std::unique_ptr<PgConnection> m_pg;
    QString m_run;

    QString id(const QString& name) const { return name + QLatin1Char('-') + m_run; }
    QString company() const { return id(QStringLiteral("co")); }
    QString warehouse() const { return id(QStringLiteral("w")); }
    QString pgText(const QByteArray& text, const QStringList& params = {}) { return test::pgText(*m_pg, text, params); }
    void sql(const QByteArray& text, const QStringList& params = {}) { QVERIFY(test::pgExec(*m_pg, text, params)); }

    // The dish "Плов" takes 1 of the ingredient "Рис" (10 in stock) per portion, here and on the backend.
    void menuOn(Till& till) {
        till.exec("INSERT INTO products (id, company_id, warehouse_id, name, selling_price, cost_price, quantity, "
                  "is_public, product_type) VALUES (?, ?, ?, 'Плов', 300, 90, 0, 1, 'dish')",
                  {id("plov"), company(), warehouse()});
        till.exec("INSERT INTO products (id, company_id, warehouse_id, name, cost_price, quantity, product_type) "
                  "VALUES (?, ?, ?, 'Рис', 40, 10, 'ingredient')",
                  {id("ris"), company(), warehouse()});
        till.exec("INSERT INTO recipes (id, dish_id, ingredient_id, quantity_required) VALUES (?, ?, ?, 1)",
                  {id("r") + QUuid::createUuid().toString(QUuid::Id128).left(6), id("plov"), id("ris")});
    }

    std::unique_ptr<TableOrderSheetController> sheet(Till& till, int table) {
        WaiterTerminalScreenController terminal;
        terminal.attach(till.scope());
        [&] { QTRY_COMPARE(terminal.status(), int(WaiterTerminalScreenController::Ready)); }();
        const QString label = QStringLiteral("Стол №%1").arg(table);
        auto s = std::make_unique<TableOrderSheetController>(till.scope(), label, terminal.orderOf(label));
        [&] { QTRY_VERIFY(settle(*s) && s->dishesStatus() == TableOrderSheetController::Ready); }();
        return s;
    }

private slots:
    void initTestCase() {
        VELKARO_REQUIRE_BACKEND();
        m_env = test::BackendEnv::fromEnvironment();
        m_run = QUuid::createUuid().toString(QUuid::Id128).left(12);
        m_pg = std::make_unique<PgConnection>(m_env.pgUri);
        QString error;
        QVERIFY2(m_pg->connect(&error), qPrintable(error));
        sql("INSERT INTO companies (id, title, name) VALUES ($1, 'Кафе', 'Кафе')", {company()});
        sql("INSERT INTO products (id, company_id, warehouse_id, name, selling_price, quantity, product_type) "
            "VALUES ($1, $2, $3, 'Плов', 300, 0, 'dish'), ($4, $2, $3, 'Рис', 0, 10, 'ingredient')",
            {id("plov"), company(), warehouse(), id("ris")});
    }

    // Send → ticket → "Готово к выдаче" → "Готово к подаче" → a re-send → payment: every step on the
    // backend once flushed, the ingredient taken there by the payment's moves.
    void anOrderThroughItsLife() {
        Till till(m_env, company(), warehouse());
        menuOn(till);
        auto s = sheet(till, 3);
        s->addDish(0);
        s->addDish(0);
        s->setComment(" Без лука ");
        s->send();
        QVERIFY(settle(*s));
        till.flush();
        const QString first = till.value("SELECT id FROM sales").toString();
        QCOMPARE(pgText("SELECT status || ' ' || client_name || ' ' || notes || ' ' || total_amount FROM sales "
                        "WHERE id = $1", {first}),
                 QString("pending Стол №3 Без лука 600"));
        QCOMPARE(pgText("SELECT sum(quantity)::text FROM sale_items WHERE sale_id = $1", {first}), QString("2"));

        KitchenKdsScreenController kds;
        kds.attach(till.scope());
        QTRY_COMPARE(kds.tickets()->rowCount(), 1);
        kds.markReady(0);
        QVERIFY(settle(kds));
        QTRY_COMPARE(kds.tickets()->rowCount(), 0);
        till.flush();
        QCOMPARE(pgText("SELECT status FROM sales WHERE id = $1", {first}), QString("ready"));
        WaiterTerminalScreenController terminal;
        terminal.attach(till.scope());
        QTRY_COMPARE(terminal.tables().at(2).toMap().value("stateText").toString(), QString("Готово к подаче"));

        // A re-send: a new pending order with a new id and time; the old one gone on both sides.
        const QString firstAt = till.value("SELECT created_at FROM sales").toString();
        QTest::qWait(5);
        auto again = sheet(till, 3);
        again->addDish(0);
        again->send();
        QVERIFY(settle(*again));
        till.flush();
        const QString second = till.value("SELECT id FROM sales").toString();
        QVERIFY(second != first);
        QCOMPARE(till.value("SELECT count(*) FROM sales").toInt(), 1);
        QCOMPARE(pgText("SELECT count(*)::text FROM sales WHERE id = $1", {first}), QString("0"));
        QCOMPARE(pgText("SELECT count(*)::text FROM sale_items WHERE sale_id = $1", {first}), QString("0"));
        QCOMPARE(pgText("SELECT status || ' ' || (created_at > $2) FROM sales WHERE id = $1",
                        {second, firstAt}),
                 QString("pending true"));
        QTRY_COMPARE(terminal.tables().at(2).toMap().value("stateText").toString(), QString("Готовится"));

        auto pay = sheet(till, 3);
        pay->pay("qr");
        QVERIFY(settle(*pay));
        till.flush();
        QCOMPARE(pgText("SELECT status || ' ' || payment_method || ' ' || received_amount FROM sales WHERE id = $1",
                        {second}),
                 QString("completed qr 900"));
        // Three portions of 1.
        QCOMPARE(pgText("SELECT quantity::text FROM products WHERE id = $1", {id("ris")}).toDouble(), 7.0);
        QTRY_COMPARE(terminal.tables().at(2).toMap().value("stateText").toString(), QString("Свободен"));
        // The paid order counts in the café's figures; the replaced one never did.
        const QString shop = warehouse();
        const KitchenFigures figures = runTask(till.db->read<KitchenFigures>(
            [shop](SqliteConnection& c) { return KitchenAnalyticsRepository::read(c, shop); }));
        QCOMPARE(figures.revenue, 900.0);
        QCOMPARE(figures.topItems.size(), 1);
        QCOMPARE(figures.topItems.first().quantity, 3.0);
    }

    // Two tills: the kitchen's display shows an order sent on the terminal by realtime alone, and its
    // "ready" reaches the terminal the same way.
    void twoTillsFollowEachOther() {
        Till waiter(m_env, company(), warehouse());
        Till kitchen(m_env, company(), warehouse());
        menuOn(waiter);
        KitchenKdsScreenController kds;
        kds.attach(kitchen.scope());
        QTRY_VERIFY_WITH_TIMEOUT(kitchen.scope()->read(tableOrdersFollowProvider) >= 1, 10000);
        WaiterTerminalScreenController terminal;
        terminal.attach(waiter.scope());
        QTRY_VERIFY_WITH_TIMEOUT(waiter.scope()->read(tableOrdersFollowProvider) >= 1, 10000);
        const int before = kds.tickets()->rowCount();

        auto s = sheet(waiter, 6);
        s->addDish(0);
        s->setComment("Острое");
        s->send();
        QVERIFY(settle(*s));
        waiter.flush();
        QElapsedTimer arrival;
        arrival.start();
        QTRY_COMPARE(kds.tickets()->rowCount(), before + 1);
        qInfo("the order reached the kitchen %lld ms after its flush", arrival.elapsed());
        const int row = kds.tickets()->rowCount() - 1;
        const auto ticket = [&](int role) { return kds.tickets()->data(kds.tickets()->index(row), role); };
        QCOMPARE(ticket(KdsTicketModel::TableTextRole).toString(), QString("Стол №6"));
        QCOMPARE(ticket(KdsTicketModel::NotesRole).toString(), QString("Острое"));
        QTRY_COMPARE(ticket(KdsTicketModel::LinesRole).toList().size(), 1);

        kds.markReady(row);
        QVERIFY(settle(kds));
        kitchen.flush();
        QTRY_COMPARE(terminal.tables().at(5).toMap().value("stateText").toString(), QString("Готово к подаче"));
    }

    // The kitchen till paid the order meanwhile; the waiter's re-send, made before it heard, deletes
    // nothing on the backend: the paid sale stays counted and the lines arrive as an order of their own.
    void resendOfAnOrderPaidElsewhere() {
        Till waiter(m_env, company(), warehouse(), false);  // has not heard of the payment
        Till other(m_env, company(), warehouse());
        menuOn(waiter);
        menuOn(other);
        NewPendingSale order;
        order.companyId = company();
        order.warehouseId = warehouse();
        order.tableName = QStringLiteral("Стол №4");
        SaleItemData item;
        item.productId = id("plov");
        item.productName = QStringLiteral("Плов");
        item.quantity = 1;
        item.sellingPrice = 300;
        order.items = {item};
        order.total = 300;
        const QString old = runTask(waiter.sales->createPendingSale(order));
        waiter.flush();
        // The other till follows the warehouse: the order and its line arrive there; it takes payment.
        QTRY_COMPARE(other.value("SELECT count(*) FROM sale_items WHERE sale_id = ?", {old}).toInt(), 1);
        runTask(other.sales->completePendingSale("cash", old, 300));
        other.flush();

        order.replacesId = old;
        const QString fresh = runTask(waiter.sales->createPendingSale(order));
        waiter.flush();
        QCOMPARE(waiter.value("SELECT count(*) FROM sync_outbox WHERE operation = 'delete'").toInt(), 1);
        QCOMPARE(waiter.value("SELECT count(*) FROM sync_outbox WHERE rejected_at IS NOT NULL").toInt(), 0);
        QCOMPARE(pgText("SELECT status FROM sales WHERE id = $1", {old}), QString("completed"));
        QCOMPARE(pgText("SELECT count(*)::text FROM sale_items WHERE sale_id = $1", {old}), QString("1"));
        QCOMPARE(pgText("SELECT status FROM sales WHERE id = $1", {fresh}), QString("pending"));
    }
};

QTEST_MAIN(TestTableOrdersBackend)
#include "tst_table_orders_backend.moc"
