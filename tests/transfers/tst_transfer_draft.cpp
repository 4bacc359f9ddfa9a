// The transfer draft and its neighbours over the application's own root on a real SQLite file: the
// line rules, totals and pieces, the catalogue, the destinations, the warehouse-switch reset, and
// sending (its refusals, its reset, and a failed store keeping the draft).

#include "data/power_sync_db.h"
#include "data/secure_store.h"
#include "data/sync/sync_outbox.h"
#include "providers/auth_provider.h"
#include "providers/inventory_provider.h"
#include "providers/transfer_lists_provider.h"
#include "providers/transfer_provider.h"
#include "support/stored_session.h"
#include "support/test_root.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace velkaro;
using velkaro::test::storedOwnerSession;

namespace {

// Builds a product in memory that is not written to the database, so tests can give a record any
// stock they need. An empty name becomes "Товар " plus the id, and passing std::nullopt as cost
// makes an article with no known cost price.
Product product(const QString& id, int stock, std::optional<double> cost = 150.0, double selling = 200.0,
                const QString& name = QString(), std::optional<QString> sku = std::nullopt) {
    Product::Data d;
    d.id = id;
    d.name = name.isEmpty() ? "Товар " + id : name;
    d.quantity = stock;
    d.costPrice = cost;
    d.sellingPrice = selling;
    d.sku = std::move(sku);
    d.warehouseId = "w-1";
    return Product(d);
}

// Renders the draft as "id:quantity" in draft order, so one comparison checks which lines exist,
// their quantities and their order.
QStringList lines(const QList<TransferItemDraft>& draft) {
    QStringList out;
    for (const TransferItemDraft& l : draft) out << l.product.id() + ":" + QString::number(l.quantity);
    return out;
}

// Keeps the order of the list, so comparisons against it also check sorting.
QStringList ids(const QList<Product>& products) {
    QStringList out;
    for (const Product& p : products) out << p.id();
    return out;
}

QStringList ids(const QList<Warehouse>& warehouses) {
    QStringList out;
    for (const Warehouse& w : warehouses) out << w.id();
    return out;
}

}  // namespace

// Qt Test calls init() before and cleanup() after each test slot, so every test gets its own root
// and a freshly seeded database file and may change rows and provider states freely.
class TestTransferDraft : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Owns the container that the helpers below read through, so they may be used only between
    // init() and cleanup().
    std::unique_ptr<AppRoot> m_root;

    vx::ProviderContainer& c() { return m_root->container(); }
    PowerSyncDb& db() { return *c().read(powerSyncDbProvider); }
    void exec(const QString& sql, const QVariantList& params = {}) { runTask(db().execute(sql, params)); }
    // Takes the first value of the single row returned, so the query should select one column.
    qint64 count(const QString& sql) { return runTask(db().get(sql)).first().toLongLong(); }
    CurrentTransferNotifier* draft() { return c().notifier(currentTransferProvider); }
    // Invalidates before reading because tests change the warehouses table by plain SQL and need a
    // fresh load. The wait sits in a lambda because QTRY_VERIFY returns without a value on
    // failure, which would not compile in a method returning a list. If the wait fails, the lambda
    // alone is left and an empty list may come back.
    QList<Warehouse> destinations() {
        c().invalidate(transferDestinationsProvider);
        c().read(transferDestinationsProvider);
        [&] { QTRY_VERIFY(!c().read(transferDestinationsProvider).isLoading()); }();
        return c().read(transferDestinationsProvider).valueOr({});
    }

private slots:
    // The order matters: the old file goes before a root opens it, and both the rows and the
    // stored session are in place before the auth provider initializes.
    void init() {
        QFile::remove(m_dir.filePath("velkaro.db"));
        m_root = testing::makeRoot(m_dir.filePath("velkaro.db"));
        // w-0 is inserted after w-2 but comes first by name, which exposes a missing sort. w-3
        // differs from w-1 in organization and w-4 in group, so neither may be offered as a
        // destination.
        exec("INSERT INTO warehouses (id, organization_id, group_id, name) VALUES "
             "('w-1', 'c-1', 'g1', 'Склад'), ('w-2', 'c-1', 'g1', 'Магазин'), ('w-0', 'c-1', 'g1', 'Алмалы'), "
             "('w-3', 'c-2', 'g1', 'Чужой'), ('w-4', 'c-1', 'g2', 'Другая группа')");
        // p2 has no cost, p3 no stock, and p4 lies in another warehouse while sharing barcode 111
        // with p1.
        exec("INSERT INTO products (id, company_id, warehouse_id, name, sku, barcode, quantity, cost_price, "
             "selling_price) VALUES "
             "('p1', 'c-1', 'w-1', 'Чай зелёный', 'GT-1', '111', 5, 150, 200), "
             "('p2', 'c-1', 'w-1', 'Кофе', 'ZX-9', '222', 3, NULL, 300), "
             "('p3', 'c-1', 'w-1', 'Апельсин', NULL, '333', 0, 10, 20), "
             "('p4', 'c-1', 'w-2', 'Чай', NULL, '111', 1, 150, 200)");
        // The session has to be stored before initialized() runs, since that is what restores the
        // signed-in owner.
        c().read(secureStoreProvider)
            ->write(QString::fromLatin1(AuthNotifier::kStoredSessionKey), storedOwnerSession());
        runTask(c().notifier(authProvider)->initialized());
        // A precondition for the tests below: w-1 is the warehouse whose catalogue, destinations
        // and outgoing transfers they expect.
        QCOMPARE(c().read(selectedWarehouseIdProvider), std::optional<QString>("w-1"));
    }

    void cleanup() {
        // A flush still running would outlive its queue.
        QTRY_VERIFY(!c().read(syncOutboxProvider)->isFlushing());
        // Released here so that the next init() does not delete the database file under a living
        // root.
        m_root.reset();
    }

    // A line's upper bound is the stock of the record it was first made from, and neither adding
    // nor setting a quantity may pass it.
    void linesKeepTheirOwnBound() {
        CurrentTransferNotifier* d = draft();
        QStringList results;
        // With stock 3 the first three adds raise the line to 3; the fourth returns false and
        // leaves it there.
        for (int i = 0; i < 4; ++i) results << (d->addProduct(product("a", 3)) ? "true" : "false");
        QCOMPARE(results, (QStringList{"true", "true", "true", "false"}));
        QCOMPARE(lines(d->state()), QStringList{"a:3"});
        QVERIFY(!d->addProduct(product("z", 0)));

        // Made at stock 5; a later record with stock 1 does not lower the line's bound.
        QVERIFY(d->addProduct(product("b", 5)));
        // The line goes from 1 to 2 although this record shows stock 1, and the next call can
        // still raise it to 5.
        QVERIFY(d->addProduct(product("b", 1)));
        d->updateQuantity("b", 5);
        QCOMPARE(lines(d->state()), (QStringList{"a:3", "b:5"}));

        QVERIFY(d->addProduct(product("c", 4)));
        // Asking for 10 with a bound of 4 gives 4: an excessive quantity is clamped, not ignored.
        d->updateQuantity("c", 10);
        QCOMPARE(lines(d->state()), (QStringList{"a:3", "b:5", "c:4"}));
        // An unknown id changes nothing, while zero or a negative quantity removes the line.
        d->updateQuantity("nope", 2);
        d->updateQuantity("a", 0);
        QCOMPARE(lines(d->state()), (QStringList{"b:5", "c:4"}));
        d->updateQuantity("c", -1);
        QCOMPARE(lines(d->state()), QStringList{"b:5"});
    }

    // The total depends on the pricing mode, but the item count does not; it adds up pieces, not
    // lines.
    void totalsFollowTheMode() {
        CurrentTransferNotifier* d = draft();
        d->addProduct(product("a", 5, 150.0));
        d->addProduct(product("a", 5, 150.0));
        d->addProduct(product("n", 5, std::nullopt, 90.0));
        // Cost mode: 2 × 150 for "a", and "n" without a cost adds 0.
        QCOMPARE(c().read(transferTotalAmountProvider), 300.0);
        c().setState(transferPricingModeProvider, TransferPricingMode::selling);
        // Selling mode: 2 × 200 + 1 × 90. Simple mode, next, carries no prices and totals 0.
        QCOMPARE(c().read(transferTotalAmountProvider), 490.0);
        c().setState(transferPricingModeProvider, TransferPricingMode::simple);
        QCOMPARE(c().read(transferTotalAmountProvider), 0.0);
        QCOMPARE(c().read(transferItemCountProvider), 3);
        d->updateQuantity("a", 2);
        d->addProduct(product("m", 9));
        d->updateQuantity("m", 4);
        // Changing a quantity leaves the line in its place, and the pieces come to 2 + 1 + 4 = 7.
        QCOMPARE(lines(d->state()), (QStringList{"a:2", "n:1", "m:4"}));
        QCOMPARE(c().read(transferItemCountProvider), 7);
    }

    void catalogueListsStockBySearch() {
        // The first read starts the load; the wait below lets the rows arrive before they are
        // compared.
        c().read(filteredTransferProductsProvider);
        QTRY_VERIFY(c().read(filteredTransferProductsProvider).hasValue());
        // p3 is left out for its zero stock and p4 for its warehouse. Кофе before Чай is name
        // order, not id order.
        QCOMPARE(ids(c().read(filteredTransferProductsProvider).value()), (QStringList{"p2", "p1"}));
        // Surrounding spaces and letter case are ignored, Cyrillic included. The result is read at
        // once, so filtering must work on the rows already loaded.
        c().setState(transferSearchQueryProvider, QStringLiteral("  ЧАЙ "));
        QCOMPARE(ids(c().read(filteredTransferProductsProvider).value()), QStringList{"p1"});
        // Matches p2 through its SKU ZX-9, so the default search looks beyond the name.
        c().setState(transferSearchQueryProvider, QStringLiteral("zx"));
        QCOMPARE(ids(c().read(filteredTransferProductsProvider).value()), QStringList{"p2"});
        // The name matches p3, but a search must not bring back an article without stock.
        c().setState(transferSearchQueryProvider, QStringLiteral("апельсин"));
        QCOMPARE(ids(c().read(filteredTransferProductsProvider).value()), QStringList());
        // In barcode mode a part is enough: "22" is found inside 222.
        c().setState(transferSearchTypeProvider, SearchType::barcode);
        c().setState(transferSearchQueryProvider, QStringLiteral("22"));
        QCOMPARE(ids(c().read(filteredTransferProductsProvider).value()), QStringList{"p2"});
    }

    void destinationsAreTheGroupsOtherWarehouses() {
        // The current warehouse w-1 is excluded, and Алмалы precedes Магазин by name.
        QCOMPARE(ids(destinations()), (QStringList{"w-0", "w-2"}));
        // A warehouse without a group, be it an empty string here or NULL below, has no
        // destinations at all.
        exec("UPDATE warehouses SET group_id = '' WHERE id = 'w-1'");
        QCOMPARE(ids(destinations()), QStringList());
        exec("UPDATE warehouses SET group_id = NULL WHERE id = 'w-1'");
        QCOMPARE(ids(destinations()), QStringList());
    }

    // Fills each part of the draft with a value unlike its default, so that a part missed by the
    // reset would show.
    void warehouseSwitchKeepsOnlyTheMode() {
        draft()->addProduct(product("a", 3));
        c().setState(transferDestinationProvider, QString("w-2"));
        c().setState(transferCommentProvider, QStringLiteral("осторожно"));
        c().setState(transferPhotosProvider, QStringList{"http://p/1.png"});
        c().setState(transferPricingModeProvider, TransferPricingMode::selling);
        // The states are read right after this call without waiting, so the reset has to be
        // visible by the time it returns.
        c().notifier(authProvider)->selectWarehouse(QStringLiteral("w-2"));
        QVERIFY(c().read(currentTransferProvider).isEmpty());
        QVERIFY(!c().read(transferDestinationProvider));
        QCOMPARE(c().read(transferCommentProvider), QString());
        QVERIFY(c().read(transferPhotosProvider).isEmpty());
        QCOMPARE(c().read(transferPricingModeProvider), TransferPricingMode::selling);
    }

    void sendStoresAndResets() {
        // Refused: empty draft, then no destination.
        QVERIFY(!runTask(sendTransfer(c())));
        // Two adds make one line of two pieces, the basis for the figures checked after the
        // successful send.
        draft()->addProduct(product("p1", 5, 150.0));
        draft()->addProduct(product("p1", 5, 150.0));
        QVERIFY(!runTask(sendTransfer(c())));
        QCOMPARE(count("SELECT COUNT(*) FROM transfers"), 0);

        c().setState(transferDestinationProvider, QString("w-2"));
        c().setState(transferPricingModeProvider, TransferPricingMode::selling);
        QVERIFY(runTask(sendTransfer(c())));
        const Row t = runTask(db().get("SELECT * FROM transfers"));
        QCOMPARE(t.value("from_warehouse_name").toString(), QStringLiteral("Склад"));
        QCOMPARE(t.value("to_warehouse_name").toString(), QStringLiteral("Магазин"));
        QCOMPARE(t.value("sender_employee_id").toString(), QStringLiteral("owner-c-1"));
        QCOMPARE(t.value("pricing_mode").toString(), QStringLiteral("selling"));
        // Two pieces at the selling price of 200, not the cost of 150; the stock of p1 drops from
        // 5 to 3.
        QCOMPARE(t.value("total_amount").toDouble(), 400.0);
        // A comment left empty is stored as NULL, not as an empty string.
        QVERIFY(t.value("sender_notes").isNull());
        QCOMPARE(runTask(db().get("SELECT quantity FROM products WHERE id = 'p1'")).value("quantity").toInt(), 3);
        QVERIFY(c().read(currentTransferProvider).isEmpty());
        QVERIFY(!c().read(transferDestinationProvider));
        // Unlike a warehouse switch, a successful send also puts the pricing mode back to cost.
        QCOMPARE(c().read(transferPricingModeProvider), TransferPricingMode::cost);
    }

    // Uses a root of its own with no session written to its store, so initialization ends without
    // a company. The directory is declared before the root and therefore outlives it.
    void sendRefusedWithoutACompany() {
        QTemporaryDir dir;
        auto root = testing::makeRoot(dir.filePath("velkaro.db"));
        vx::ProviderContainer& c = root->container();
        runTask(c.notifier(authProvider)->initialized());
        QVERIFY(!c.read(currentCompanyProvider));
        c.notifier(currentTransferProvider)->addProduct(product("p1", 5));
        c.setState(transferDestinationProvider, QString("w-2"));
        QVERIFY(!runTask(sendTransfer(c)));
        QCOMPARE(runTask(c.read(powerSyncDbProvider)->get("SELECT COUNT(*) AS n FROM transfers")).value("n").toInt(),
                 0);
        // A refusal returns false and leaves the draft as it was.
        QCOMPARE(lines(c.read(currentTransferProvider)), QStringList{"p1:1"});
    }

    void failedSendKeepsTheDraft() {
        // The trigger fails the insert of a line, not of the header, so the empty transfers table
        // below proves that the whole store is rolled back.
        exec("CREATE TRIGGER refuse BEFORE INSERT ON transfer_items BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        draft()->addProduct(product("p1", 5));
        c().setState(transferDestinationProvider, QString("w-2"));
        c().setState(transferCommentProvider, QStringLiteral("хрупкое"));
        // Simple differs from cost, the mode a successful send resets to, so an unwanted reset
        // would be noticed.
        c().setState(transferPricingModeProvider, TransferPricingMode::simple);
        QVERIFY(!runTask(sendTransfer(c())));
        QCOMPARE(count("SELECT COUNT(*) FROM transfers"), 0);
        QCOMPARE(lines(c().read(currentTransferProvider)), QStringList{"p1:1"});
        QCOMPARE(c().read(transferDestinationProvider), std::optional<QString>("w-2"));
        QCOMPARE(c().read(transferCommentProvider), QStringLiteral("хрупкое"));
        QCOMPARE(c().read(transferPricingModeProvider), TransferPricingMode::simple);
    }

    void pendingCountFollowsTheLocalTable() {
        c().read(pendingTransferCountProvider);
        // The fallback of -1 keeps "not loaded yet" apart from a real count of 0.
        QTRY_COMPARE(c().read(pendingTransferCountProvider).valueOr(-1), 0);
        // All three go to w-1. Pending and inTransit count as awaiting receipt and accepted does
        // not, hence 2.
        exec("INSERT INTO transfers (id, company_id, from_warehouse_id, to_warehouse_id, status, created_at, "
             "updated_at) VALUES ('t1', 'c-1', 'w-2', 'w-1', 'pending', '2025-01-01', '2025-01-01'), "
             "('t2', 'c-1', 'w-2', 'w-1', 'inTransit', '2025-01-02', '2025-01-02'), "
             "('t3', 'c-1', 'w-2', 'w-1', 'accepted', '2025-01-03', '2025-01-03')");
        c().invalidate(pendingTransferCountProvider);
        c().read(pendingTransferCountProvider);
        QTRY_COMPARE(c().read(pendingTransferCountProvider).valueOr(-1), 2);
        // None of the transfers goes to w-2, so the count falls to 0; no invalidation is needed
        // here because it follows the selected warehouse.
        c().notifier(authProvider)->selectWarehouse(QStringLiteral("w-2"));
        QTRY_COMPARE(c().read(pendingTransferCountProvider).valueOr(-1), 0);
    }
};

// Creates the application object whose event loop the waits need. The .moc include follows because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestTransferDraft)
#include "tst_transfer_draft.moc"
