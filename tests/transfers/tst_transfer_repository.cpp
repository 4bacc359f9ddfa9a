// The store of transfers on a real SQLite file: sending (rows, stock, queue order, a failure keeping
// nothing), settling (received counts, returns, a destination copy for an article it lacks, the guard
// against settling twice) and the local lists when the backend cannot be reached.

#include "data/local_schema.h"
#include "data/power_sync_db.h"
#include "data/sync/sync_outbox.h"
#include "data/transfer_repository.h"
#include "providers/transfer_lists_provider.h"
#include "models/record_json.h"
#include "support/local_queue.h"
#include "support/run_task.h"

#include <QStandardPaths>
#include <QTest>

using namespace velkaro;
using velkaro::test::payloadOf;

namespace {

// Waits for a repository task and hands back its result. An exception thrown in the task comes out
// here, which failedSendKeepsNothing relies on.
template <class T>
T run(QCoro::Task<T>&& task) {
    return runTask(std::move(task));
}

// Given to the repository as its clock in init(), so times taken from it are the same on every
// run.
const QDateTime kNow(QDate(2025, 3, 1), QTime(14, 5, 9, 123));

// Makes a line as the sender fills it in: the received quantity stays unset until the transfer is
// settled.
TransferItem line(const QString& productId, int quantity, double price, std::optional<QString> barcode) {
    TransferItem::Data d;
    d.productId = productId;
    d.productName = "Товар " + productId;
    d.productBarcode = std::move(barcode);
    d.quantitySent = quantity;
    d.costPrice = price;
    return TransferItem(d);
}

// A transfer from w1 to w2 that has not been stored. It sets no id, status or total; tests read
// those from the transfer that createTransfer returns.
Transfer draft(QList<TransferItem> items, std::optional<QString> notes = std::nullopt) {
    Transfer::Data d;
    d.companyId = "co1";
    d.fromWarehouseId = "w1";
    d.toWarehouseId = "w2";
    d.fromWarehouseName = "Главный";
    d.toWarehouseName = "Филиал";
    d.senderEmployeeId = "owner-co1";
    d.senderEmployeeName = "Владелец";
    d.senderNotes = std::move(notes);
    d.items = std::move(items);
    d.pricingMode = "cost";
    return Transfer(d);
}

}  // namespace

// QObject has to be the first base for moc. The LocalQueue base supplies the database, outbox and
// client that the repository works on, along with openQueue() and closeQueue().
class TestTransferRepository : public QObject, protected test::LocalQueue {
    Q_OBJECT

    std::unique_ptr<TransferRepository> m_repo;

    void exec(const QString& sql, const QVariantList& params = {}) { run(m_db->execute(sql, params)); }
    // Returns the first value of the row, so it serves for a count or any other single number,
    // such as one quantity.
    qint64 count(const QString& sql, const QVariantList& params = {}) {
        return run(m_db->get(sql, params)).first().toLongLong();
    }
    Row row(const QString& sql, const QVariantList& params = {}) { return run(m_db->get(sql, params)); }
    // Reads the stored quantity straight from the table, so it shows what was really written
    // rather than what the repository reports.
    int stock(const QString& id) {
        return row("SELECT quantity FROM products WHERE id = ?", {id}).value("quantity").toInt();
    }
    QString status(const QString& id) {
        return row("SELECT status FROM transfers WHERE id = ?", {id}).value("status").toString();
    }
    // Lists the outbox as "table:operation" in seq order, the order in which the entries were
    // queued; tests compare it whole, so an extra or misplaced entry fails them.
    QStringList queue() {
        QStringList out;
        for (const Row& r : run(m_db->getAll("SELECT table_name, operation FROM sync_outbox ORDER BY seq")))
            out << r.value("table_name").toString() + ":" + r.value("operation").toString();
        return out;
    }
    // The outbox rows of one table in queue order, so first() is the earliest entry and last() the
    // latest.
    Rows queued(const QString& table) {
        return run(m_db->getAll("SELECT * FROM sync_outbox WHERE table_name = ? ORDER BY seq", {table}));
    }
    // P1 (barcode 111, 10 sent) and P2 (barcode 222, which w2 lacks, 4 sent), stored and with the
    // queue emptied, so each test sees only the settling's own rows.
    QString sent() {
        const Transfer t = run(m_repo->createTransfer(
            draft({line("P1", 10, 150, QString("111")), line("P2", 4, 80, QString("222"))})));
        exec("DELETE FROM sync_outbox");
        return t.id();
    }

private slots:
    // Sends QStandardPaths to test locations, so a run leaves the user's own application data
    // alone.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // openQueue() comes first because the repository is given raw pointers to the database and the
    // outbox it opens.
    void init() {
        openQueue();
        m_repo = std::make_unique<TransferRepository>(m_db.get(), m_outbox.get(), &m_client);
        m_repo->setClock([] { return kNow; });
        // D1 in w2 shares barcode 111 with P1, so P1 has a counterpart at the destination. The
        // barcode of P2 is missing there, and P3 has neither barcode, SKU nor cost, leaving its
        // name to match by.
        exec(
            "INSERT INTO products (id, company_id, warehouse_id, name, barcode, sku, quantity, selling_price, "
            "cost_price, category_id, unit, image_url) VALUES "
            "('P1', 'co1', 'w1', 'Чай', '111', 'T-1', 20, 200, 150, 'c1', 'шт', NULL), "
            "('P2', 'co1', 'w1', 'Сахар', '222', 'S-2', 10, 120, 80, 'c2', 'кг', 'http://img/s.png'), "
            "('P3', 'co1', 'w1', 'Без кода', NULL, NULL, 4, 50, NULL, 'c1', 'шт', NULL), "
            "('D1', 'co1', 'w2', 'Чай', '111', 'T-1', 2, 200, 150, 'c1', 'шт', NULL)");
    }

    // The repository goes first, as it holds raw pointers to what the queue owns.
    void cleanup() {
        m_repo.reset();
        closeQueue();
    }

    void sendStoresRowsStockAndQueue() {
        // One line with a barcode and a price, one with neither; the total is 2 × 150 + 1 × 0 =
        // 300.
        const Transfer t =
            run(m_repo->createTransfer(draft({line("P1", 2, 150, QString("111")), line("P3", 1, 0, std::nullopt)})));
        QCOMPARE(t.status(), TransferStatus::pending);
        QCOMPARE(t.totalAmount(), 300.0);
        const Row r = row("SELECT * FROM transfers WHERE id = ?", {t.id()});
        QCOMPARE(r.value("status").toString(), QStringLiteral("pending"));
        QCOMPARE(r.value("total_amount").toDouble(), 300.0);
        QVERIFY(r.value("sender_notes").isNull());
        QCOMPARE(r.value("receiver_photos").toString(), QString());
        // NULL means "not counted yet", which must stay distinct from a count of 0.
        QCOMPARE(count("SELECT COUNT(*) FROM transfer_items WHERE transfer_id = ? AND quantity_received IS NULL",
                       {t.id()}),
                 2);
        // Stock leaves the source when the transfer is sent, not when it is accepted: 20 − 2 and 4
        // − 1.
        QCOMPARE(stock("P1"), 18);
        QCOMPARE(stock("P3"), 3);
        // One move per line goes ahead of the header, and the header ahead of its lines.
        QCOMPARE(queue(), (QStringList{"products:move", "products:move", "transfers:upsert",
                                       "transfer_items:upsert", "transfer_items:upsert"}));
        const QVariantMap header = payloadOf(queued("transfers").first());
        // The exact key count makes any field added to or dropped from the header payload show up
        // here; the line payload is held to 10 keys below.
        QCOMPARE(header.size(), 15);
        // Receiver fields are unknown at this stage, so they are left out instead of being sent as
        // null.
        QVERIFY(!header.contains("receiver_employee_id"));
        // What was sent, not the figure left: the source's sales on other tills still count.
        QCOMPARE(payloadOf(queued("products").first()).value("deltas").toMap().value("quantity").toInt(), -2);
        QCOMPARE(payloadOf(queued("transfer_items").first()).size(), 10);
    }

    // The repository does not check stock: sending 6 of 4 leaves −2. Holding quantities to the
    // stock is the job of the draft, not of this layer.
    void sendMayTakeStockBelowZero() {
        run(m_repo->createTransfer(draft({line("P3", 6, 0, std::nullopt)})));
        QCOMPARE(stock("P3"), -2);
    }

    void failedSendKeepsNothing() {
        // Only the line of P3 is refused. It is the second one, so the failure comes after other
        // work of the same send may have been done, and all of that has to be undone.
        exec("CREATE TRIGGER refuse_line BEFORE INSERT ON transfer_items WHEN NEW.product_id = 'P3' "
             "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        // A failed store is reported by an exception, unlike a refused settlement, which returns
        // false.
        bool failed = false;
        try {
            run(m_repo->createTransfer(draft({line("P1", 2, 150, QString("111")), line("P3", 1, 0, std::nullopt)})));
        } catch (const std::exception&) {
            failed = true;
        }
        QVERIFY(failed);
        QCOMPARE(count("SELECT COUNT(*) FROM transfers"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM transfer_items"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM sync_outbox"), 0);
        // Back at 20, so the decrease belongs to the same transaction as the rows and the queue
        // entries.
        QCOMPARE(stock("P1"), 20);
    }

    // The map gives the counted quantity by product id. What was counted goes to the destination
    // and the shortfall returns to the source.
    void acceptPartly() {
        const QString id = sent();  // P1 20 → 10, P2 10 → 6
        QVERIFY(run(m_repo->acceptTransfer(id, {{"P1", 7}, {"P2", 0}}, "e2", "Нурлан", std::nullopt)));
        // D1 had 2 and gains the 7 counted; P1 had 10 left and gets back the 3 of 10 that were
        // missing.
        QCOMPARE(stock("D1"), 9);
        QCOMPARE(stock("P1"), 13);
        QCOMPARE(stock("P2"), 10);  // counted 0: everything back, no copy made
        QCOMPARE(count("SELECT COUNT(*) FROM products WHERE warehouse_id = 'w2'"), 1);
        QCOMPARE(status(id), QStringLiteral("partiallyAccepted"));
        // The item row keeps the received figure beside the sent one, so the shortage can still be
        // seen later.
        QCOMPARE(count("SELECT quantity_received FROM transfer_items WHERE product_id = 'P1'"), 7);
        // The settlement first; its moves follow it and go only if it went through.
        QCOMPARE(queue(), (QStringList{"transfers:update", "transfer_items:update", "transfer_items:update",
                                       "products:move", "products:move", "products:move"}));
        // The three moves are D1 +7, P1 +3 and P2 +4. Each names the transfer's update under
        // "after", which ties it to the outcome of the settlement.
        for (const Row& r : queued("products"))
            QCOMPARE(payloadOf(r).value("after").toString(), "transfers:" + id + ":update");
        QCOMPARE(payloadOf(queued("transfer_items").first()).value("quantity_received").toInt(), 7);
        const QVariantMap change = payloadOf(queued("transfers").first());
        QCOMPARE(change.value("status").toString(), QStringLiteral("partiallyAccepted"));
        QCOMPARE(change.value("receiver_photos").toString(), QString());
        // Missing notes travel as an explicit null: the key is present, unlike the receiver fields
        // in the payload of a send.
        QVERIFY(change.contains("receiver_notes") && change.value("receiver_notes").isNull());
    }

    void acceptInFullCopiesAnUnknownArticle() {
        const QString id = sent();
        // An empty map means that everything arrived as sent, not that nothing was counted.
        QVERIFY(run(m_repo->acceptTransfer(id, {}, "e2", "Нурлан", QString("всё на месте"))));
        QCOMPARE(status(id), QStringLiteral("accepted"));
        // 2 + 10 for D1. Nothing returns, so P1 stays at the 10 and P2 at the 6 left after
        // sending.
        QCOMPARE(stock("D1"), 12);
        QCOMPARE(stock("P1"), 10);
        QCOMPARE(stock("P2"), 6);
        // w2 had no article with this barcode, so the row found is the one made by accepting. Its
        // descriptive fields and prices come from P2, but it has an id of its own.
        const Row copy = row("SELECT * FROM products WHERE warehouse_id = 'w2' AND barcode = '222'");
        QCOMPARE(copy.value("quantity").toInt(), 4);
        QCOMPARE(copy.value("name").toString(), QStringLiteral("Сахар"));
        QCOMPARE(copy.value("sku").toString(), QStringLiteral("S-2"));
        QCOMPARE(copy.value("cost_price").toDouble(), 80.0);
        QCOMPARE(copy.value("selling_price").toDouble(), 120.0);
        QCOMPARE(copy.value("unit").toString(), QStringLiteral("кг"));
        QCOMPARE(copy.value("image_url").toString(), QStringLiteral("http://img/s.png"));
        QCOMPARE(copy.value("company_id").toString(), QStringLiteral("co1"));
        QVERIFY(copy.value("id").toString() != QStringLiteral("P2"));
        // The copy arrives empty and is filled by its own move, which a refused settlement drops.
        QCOMPARE(queue(), (QStringList{"transfers:update", "products:upsert", "transfer_items:update",
                                       "transfer_items:update", "products:move", "products:move"}));
        const Rows products = queued("products");
        // Queued with 0 although the local row already holds 4. The move of +4 brings the rest, so
        // a copy queued with 4 would be counted twice.
        QCOMPARE(payloadOf(products.first()).value("quantity").toInt(), 0);
        QCOMPARE(payloadOf(products.last()).value("id"), copy.value("id"));
        QCOMPARE(payloadOf(products.last()).value("deltas").toMap().value("quantity").toInt(), 4);
        QCOMPARE(row("SELECT receiver_notes FROM transfers WHERE id = ?", {id}).value("receiver_notes").toString(),
                 QStringLiteral("всё на месте"));
    }

    // An article without a barcode is known at the destination by its name: a second delivery adds to
    // the row the first one made.
    void articleWithoutBarcodeLandsOnOneRow() {
        // The first round creates the row in w2 and the second has to find it: one row with
        // quantity 2, while P3 goes from 4 to 2.
        for (int delivery = 1; delivery <= 2; ++delivery) {
            const Transfer t = run(m_repo->createTransfer(draft({line("P3", 1, 0, std::nullopt)})));
            QVERIFY(run(m_repo->acceptTransfer(t.id(), {}, "e2", "Нурлан", std::nullopt)));
        }
        QCOMPARE(count("SELECT COUNT(*) FROM products WHERE warehouse_id = 'w2' AND name = 'Без кода'"), 1);
        QCOMPARE(count("SELECT quantity FROM products WHERE warehouse_id = 'w2' AND name = 'Без кода'"), 2);
        QCOMPARE(stock("P3"), 2);
    }

    // The two ways differ in the lines. Rejecting records 0 received on both and queues their
    // updates; cancelling leaves them NULL and queues none. The stock moves are the same.
    void rejectAndCancelReturnEverything_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QVariant>("received");
        QTest::addColumn<QStringList>("queued");
        const QString stock = QStringLiteral("products:move");
        const QString line = QStringLiteral("transfer_items:update");
        const QString header = QStringLiteral("transfers:update");
        QTest::newRow("reject") << "reject" << "rejected" << QVariant(0)
                                << QStringList{header, line, line, stock, stock};
        // The default QVariant is null, which stands for "still not counted" in the comparison
        // below.
        QTest::newRow("cancel") << "cancel" << "cancelled" << QVariant() << QStringList{header, stock, stock};
    }
    void rejectAndCancelReturnEverything() {
        QFETCH(QString, op);
        QFETCH(QString, status);
        QFETCH(QVariant, received);
        QFETCH(QStringList, queued);
        const QString id = sent();
        // Rejecting is done by the receiver and takes an employee and notes; cancelling needs just
        // the id.
        const bool ok = op == "reject" ? run(m_repo->rejectTransfer(id, "e2", "Нурлан", std::nullopt))
                                       : run(m_repo->cancelTransfer(id));
        QVERIFY(ok);
        // The fetched variables hide the methods status() and queued(), hence this-> here and
        // further down.
        QCOMPARE(this->status(id), status);
        // Sending left 10 and 6; the returned 10 and 4 restore the original stock, and D1 at the
        // destination is untouched.
        QCOMPARE(stock("P1"), 20);
        QCOMPARE(stock("P2"), 10);
        QCOMPARE(stock("D1"), 2);
        // Compares only whether the value is null, which is what separates a rejected line from a
        // cancelled one.
        for (const Row& r : run(m_db->getAll("SELECT quantity_received FROM transfer_items")))
            QCOMPARE(r.value("quantity_received").isNull(), received.isNull());
        // Cancelling queues the returned quantities too, so the backend's stock follows.
        QCOMPARE(queue(), queued);
        // The delta is positive 10, the opposite of the one queued for P1 when it was sent.
        QCOMPARE(payloadOf(this->queued("products").first()).value("deltas").toMap().value("quantity").toInt(), 10);
    }

    // Each final status is paired with the label that the refusal shows to the user.
    void settledTransfersAreRefused_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("label");
        QTest::newRow("accepted") << "accepted" << "Принято";
        QTest::newRow("partiallyAccepted") << "partiallyAccepted" << "Частично";
        QTest::newRow("rejected") << "rejected" << "Отклонено";
        QTest::newRow("cancelled") << "cancelled" << "Отменено";
    }
    void settledTransfersAreRefused() {
        QFETCH(QString, stored);
        QFETCH(QString, label);
        const QString id = sent();
        // Sets the status by plain SQL, which moves no stock and queues nothing, so any change
        // seen afterwards would come from the refused calls.
        exec("UPDATE transfers SET status = ? WHERE id = ?", {stored, id});
        // Accept, reject and cancel are tried in turn on the same transfer, and all must refuse
        // with the same text. The reason comes back through the optional last argument.
        for (int op = 0; op < 3; ++op) {
            QString refusal;
            const bool ok = op == 0   ? run(m_repo->acceptTransfer(id, {}, "e2", "Н", std::nullopt, &refusal))
                            : op == 1 ? run(m_repo->rejectTransfer(id, "e2", "Н", std::nullopt, &refusal))
                                      : run(m_repo->cancelTransfer(id, &refusal));
            QVERIFY(!ok);
            QCOMPARE(refusal, "Перемещение уже обработано (" + label + ")");
        }
        QCOMPARE(status(id), stored);
        // Still the figure left by sending: a refusal must neither return goods to the source nor
        // add them to the destination.
        QCOMPARE(stock("P1"), 10);
        QCOMPARE(stock("D1"), 2);
        QCOMPARE(count("SELECT COUNT(*) FROM sync_outbox"), 0);
        // In transit is still on its way.
        exec("UPDATE transfers SET status = 'inTransit' WHERE id = ?", {id});
        // Status inTransit is treated like pending and can still be settled, here by cancelling.
        QVERIFY(run(m_repo->cancelTransfer(id)));
    }

    // An id that matches no transfer gives false instead of an exception, and nothing reaches the
    // queue.
    void unknownTransferIsRefused() {
        QVERIFY(!run(m_repo->acceptTransfer("nope", {}, "e2", "Н", std::nullopt)));
        QVERIFY(!run(m_repo->rejectTransfer("nope", "e2", "Н", std::nullopt)));
        QVERIFY(!run(m_repo->cancelTransfer("nope")));
        QCOMPARE(count("SELECT COUNT(*) FROM sync_outbox"), 0);
    }

    void overlappingAcceptsSettleOnce() {
        const QString id = sent();
        // QCoro tasks start when called, so both accepts are under way before either is waited
        // for. The second must not act on a status it read before the first had settled.
        auto first = m_repo->acceptTransfer(id, {}, "e2", "Н", std::nullopt);
        auto second = m_repo->acceptTransfer(id, {}, "e3", "М", std::nullopt);
        const bool a = run(std::move(first));
        const bool b = run(std::move(second));
        // Exactly one succeeds; which of the two is deliberately left open.
        QVERIFY(a != b);
        // 2 + 10 once, where a double settlement would give 22. The two rows in w2 are D1 and a
        // single copy of P2.
        QCOMPARE(stock("D1"), 12);
        QCOMPARE(count("SELECT COUNT(*) FROM products WHERE warehouse_id = 'w2'"), 2);
    }

    void listsReadTheLocalCopyWithoutBackend() {
        const QString id = sent();
        const Transfer other = run(m_repo->createTransfer(draft({line("P3", 1, 0, std::nullopt)})));
        // Leaves one pending and one accepted transfer on the same route, so the pending lists and
        // the general list must differ.
        exec("UPDATE transfers SET status = 'accepted' WHERE id = ?", {other.id()});
        const QList<Transfer> incoming = run(m_repo->getPendingIncoming("co1", "w2"));
        QCOMPARE(incoming.size(), 1);
        QCOMPARE(incoming.first().id(), id);
        // The lists bring the lines along with the header, not the header alone.
        QCOMPARE(incoming.first().items().size(), 2);
        QCOMPARE(run(m_repo->getPendingOutgoing("co1", "w1")).size(), 1);
        // Direction counts: w2 is the receiver in both transfers, so it has nothing outgoing, just
        // as w1 below has nothing incoming.
        QCOMPARE(run(m_repo->getPendingOutgoing("co1", "w2")).size(), 0);
        // The general list takes in settled transfers too. Without a warehouse it covers the whole
        // company, and another company sees none of them.
        QCOMPARE(run(m_repo->getTransfers("co1", QString("w2"))).size(), 2);
        QCOMPARE(run(m_repo->getTransfers("co1", std::nullopt)).size(), 2);
        QCOMPARE(run(m_repo->getTransfers("co2", std::nullopt)).size(), 0);
        QCOMPARE(run(m_repo->countPendingIncoming("co1", "w2")), 1);
        QCOMPARE(run(m_repo->countPendingIncoming("co1", "w1")), 0);
    }

    void listHolderReloadsOnEachEvent() {
        // Keeps the callback that the list holder passes when subscribing, so the test can play
        // the part of a change event.
        std::function<void()> deliver;
        int subscriptions = 0;
        const TableChangeSource changes = [&](const QString& company, const QString& table,
                                              const std::optional<QString>& warehouse, std::function<void()> onDelivery,
                                              std::function<void(const QString&)>) {
            ++subscriptions;
            // By company only, as the realtime service serves transfers.
            if (company == "co1" && table == "transfers" && !warehouse) deliver = onDelivery;
            return vx::Subscription([] {});
        };
        // The holder wants a shared pointer, but m_repo owns the repository, so the deleter does
        // nothing; an ordinary one would delete the object twice.
        auto repo = std::shared_ptr<TransferRepository>(m_repo.get(), [](TransferRepository*) {});
        TransferListSession session{QString("co1"), QString("w2")};
        // Subscribing and the first load both begin on construction: no other call is made before
        // they are checked.
        TransferListNotifier incoming(TransferListNotifier::Kind::Incoming, repo, [&] { return session; }, changes);
        QVERIFY(incoming.isSubscribed());
        QTRY_VERIFY(incoming.state().hasValue());
        QCOMPARE(incoming.state().value().size(), 0);
        sent();
        QVERIFY(deliver);
        // Plays a delivered change. The list then reloads from the repository and finds the
        // transfer that sent() stored.
        deliver();
        QTRY_COMPARE(incoming.state().valueOr({}).size(), 1);

        // Without a warehouse the pending lists are empty and follow nothing; the general list follows the company.
        TransferListSession noWarehouse{QString("co1"), std::nullopt};
        TransferListNotifier outgoing(TransferListNotifier::Kind::Outgoing, repo, [&] { return noWarehouse; }, changes);
        QVERIFY(!outgoing.isSubscribed());
        QTRY_VERIFY(outgoing.state().hasValue());
        QCOMPARE(outgoing.state().value().size(), 0);
        TransferListNotifier all(TransferListNotifier::Kind::All, repo, [&] { return noWarehouse; }, changes);
        QVERIFY(all.isSubscribed());
        // The same session that leaves the outgoing list empty gives the general list its one
        // transfer, since that list needs only the company.
        QTRY_COMPARE(all.state().valueOr({}).size(), 1);
        // Neither company nor warehouse, as when nobody is signed in: even the general list has
        // nothing to follow.
        TransferListSession nobody;
        TransferListNotifier none(TransferListNotifier::Kind::All, repo, [&] { return nobody; }, changes);
        QVERIFY(!none.isSubscribed());
        // Counts the incoming and the general list; the outgoing one without a warehouse and the
        // one without a company never asked for a subscription.
        QCOMPARE(subscriptions, 2);
    }
};

// A core application without a GUI is enough here, as these tests need just an event loop for the
// tasks and the waits.
QTEST_GUILESS_MAIN(TestTransferRepository)
#include "tst_transfer_repository.moc"
