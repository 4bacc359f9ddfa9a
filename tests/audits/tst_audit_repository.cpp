// The store of stock counts on a real SQLite file, with a backend nobody listens on: the snapshot and
// its queue rows, the movements counted since the start, completion (the stock set to the count,
// clamped, refused once closed), counts and status changes with their queue rows, a failure half-way
// keeping nothing, and the local lists.

#include "data/audit_repository.h"
#include "data/local_schema.h"
#include "data/power_sync_db.h"
#include "data/sync/sync_outbox.h"
#include "models/record_json.h"
#include "support/local_queue.h"
#include "support/run_task.h"

#include <QStandardPaths>
#include <QTest>

using namespace velkaro;
using velkaro::test::payloadOf;

namespace {

// Turns a repository or database coroutine into a plain call that returns its result, or throws
// what the coroutine threw.
template <class T>
T run(QCoro::Task<T>&& task) {
    return runTask(std::move(task));
}

// The repository's clock is fixed to this moment, so it is the start of each audit created here.
// kBefore lies one second earlier and kAfter one hour later, which puts sales and receipts on a
// chosen side of the start.
const QDateTime kNow(QDate(2026, 3, 5), QTime(10, 0, 0));
const QString kBefore = QStringLiteral("2026-03-05T09:59:59.000000");
const QString kAfter = QStringLiteral("2026-03-05T11:00:00.000000");

}  // namespace

// LocalQueue supplies the database, the outbox and the client, opened and closed around each test.
// The usual pattern is to create an audit, empty the queue, act through the repository, then
// compare the local rows with what was queued. QObject has to stay the first base class, as moc
// requires.
class TestAuditRepository : public QObject, protected test::LocalQueue {
    Q_OBJECT

    std::unique_ptr<AuditRepository> m_repo;

    void exec(const QString& sql, const QVariantList& params = {}) { run(m_db->execute(sql, params)); }
    // Reads the first value of the row, so the query should select a single column.
    qint64 count(const QString& sql, const QVariantList& params = {}) {
        return run(m_db->get(sql, params)).first().toLongLong();
    }
    Row row(const QString& sql, const QVariantList& params = {}) { return run(m_db->get(sql, params)); }
    // Returns a QVariant and not an int, so that a NULL stock can be told from a stock of 0.
    QVariant stock(const QString& id) {
        return row("SELECT quantity FROM products WHERE id = ?", {id}).value("quantity");
    }
    // Lists the queue as "table:operation" in seq order, so a comparison checks the order of the
    // rows as well as their number.
    QStringList queue() {
        QStringList out;
        for (const Row& r : run(m_db->getAll("SELECT table_name, operation FROM sync_outbox ORDER BY seq")))
            out << r.value("table_name").toString() + ":" + r.value("operation").toString();
        return out;
    }
    Rows queued(const QString& table) {
        return run(m_db->getAll("SELECT * FROM sync_outbox WHERE table_name = ? ORDER BY seq", {table}));
    }
    // Creates the standard audit of w1 and drops the queue rows this produced, so a test sees only
    // what its own actions queue. Tests about creation call createAudit directly.
    Audit created() {
        const Audit a = run(m_repo->createAudit("co1", QString("owner-co1"), QString("Владелец"), "w1",
                                                QString("Главный")));
        exec("DELETE FROM sync_outbox");
        return a;
    }
    // Finds a line's id by its product, since tests do not know line ids in advance. Returns an
    // empty string when the audit has no such product.
    QString lineOf(const Audit& audit, const QString& productId) {
        for (const AuditItem& i : audit.items())
            if (i.productId() == productId) return i.id();
        return {};
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The queue must be open before the repository is built, because the repository takes pointers
    // to its database and outbox.
    void init() {
        openQueue();
        m_repo = std::make_unique<AuditRepository>(m_db.get(), m_outbox.get(), &m_client);
        m_repo->setClock([] { return kNow; });
        // P1 is a complete product, P2 has neither quantity nor cost, and P3 has a picture under a
        // local path. X1 shares P1's barcode but belongs to w2, so it must stay out of audits of
        // w1.
        exec("INSERT INTO products (id, company_id, warehouse_id, name, sku, barcode, quantity, cost_price, "
             "image_url) VALUES "
             "('P1', 'co1', 'w1', 'Чай', 'T-1', '111', 10, 150, 'http://img/t.png'), "
             "('P2', 'co1', 'w1', 'Сахар', NULL, '222', NULL, NULL, NULL), "
             "('P3', 'co1', 'w1', 'Бумага', NULL, NULL, 4, 20, '/data/p.png'), "
             "('X1', 'co1', 'w2', 'Чужой', NULL, '111', 7, 1, NULL)");
    }

    // The repository points into the queue's objects, so it goes first.
    void cleanup() {
        m_repo.reset();
        closeQueue();
    }

    void createCopiesTheWarehouseAndQueuesIt() {
        const Audit a = run(m_repo->createAudit("co1", QString("owner-co1"), QString("Владелец"), "w1",
                                                QString("Главный")));
        QCOMPARE(a.status(), AuditStatus::inProgress);
        // The owner's id "owner-co1" is stored as "co1", without its prefix.
        QCOMPARE(a.employeeId(), std::optional<QString>("co1"));
        QStringList names;
        for (const AuditItem& i : a.items()) names << i.productName();
        // Lines come back sorted by name, not in the order the products were inserted, and X1 from
        // the other warehouse is absent. Later tests rely on this order when they read queue rows.
        QCOMPARE(names, (QStringList{"Бумага", "Сахар", "Чай"}));
        const AuditItem& sugar = a.items().at(1);
        // P2's NULL quantity and cost become 0 in the snapshot. The actual quantity stays empty
        // instead, because an uncounted line differs from one counted as 0.
        QCOMPARE(sugar.snapshotQuantity(), 0);
        QCOMPARE(sugar.costPrice(), 0.0);
        QVERIFY(!sugar.actualQuantity() && !sugar.isChecked());

        const Row stored = row("SELECT * FROM audits WHERE id = ?", {a.id()});
        QCOMPARE(stored.value("employee_id").toString(), QStringLiteral("co1"));
        QCOMPARE(stored.value("status").toString(), QStringLiteral("inProgress"));
        QCOMPARE(stored.value("type").toString(), QStringLiteral("full"));
        QCOMPARE(stored.value("started_at").toString(), json::formatDateTime(kNow));
        QCOMPARE(count("SELECT COUNT(*) FROM audit_items WHERE audit_id = ? AND is_checked = 0 AND "
                       "movements_during_audit = 0 AND actual_quantity IS NULL",
                       {a.id()}),
                 3);
        // The picture is kept on the local line, but the queued payload leaves it out, as checked
        // below.
        QCOMPARE(row("SELECT product_image_url FROM audit_items WHERE product_id = 'P3'").value("product_image_url"),
                 QVariant("/data/p.png"));

        // The audit's own row is queued ahead of its lines, so it is pushed before the rows that
        // refer to it.
        QCOMPARE(queue(), (QStringList{"audits:upsert", "audit_items:upsert", "audit_items:upsert",
                                       "audit_items:upsert"}));
        // The exact sizes, 13 fields here and 14 for a line, make the test fail when a column is
        // added to or dropped from a payload.
        QCOMPARE(payloadOf(queued("audits").first()).size(), 13);
        const QVariantMap line = payloadOf(queued("audit_items").first());
        QCOMPARE(line.size(), 14);
        QVERIFY(!line.contains("product_image_url"));
        // The local column holds 0 or 1, while the payload carries a real boolean. Photos are sent
        // as an empty string and the missing count as null.
        QCOMPARE(line.value("is_checked"), QVariant(false));
        QCOMPARE(line.value("photos"), QVariant(QString()));
        QVERIFY(line.value("actual_quantity").isNull());
    }

    void createWithoutProductsAnywhereHasNoLines() {
        // No local rows for w9 and the backend cannot be reached.
        const Audit a = run(m_repo->createAudit("co1", std::nullopt, std::nullopt, "w9", std::nullopt));
        // An unreachable backend is not an error here: the audit is still stored, with no lines.
        QCOMPARE(a.items().size(), 0);
        QVERIFY(!a.employeeId());
        QCOMPARE(count("SELECT COUNT(*) FROM audits WHERE id = ?", {a.id()}), 1);
    }

    void createFailingHalfWayKeepsNothing() {
        // Refuses the line of P2, the second of three by name, so creation breaks off partway
        // through its writes.
        exec("CREATE TRIGGER refuse_line BEFORE INSERT ON audit_items WHEN NEW.product_id = 'P2' "
             "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        QVERIFY_THROWS_EXCEPTION(std::exception, run(m_repo->createAudit("co1", std::nullopt, std::nullopt, "w1",
                                                                          std::nullopt)));
        // The audit, its lines and the queue rows must vanish together, which requires them to
        // share one transaction.
        QCOMPARE(count("SELECT COUNT(*) FROM audits"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM audit_items"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM sync_outbox"), 0);
    }

    // Each case gives the statements to run after the audit starts and the movement expected for
    // P1: sales count as negative, receipts as positive.
    void movements_data() {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<int>("movements");
        // The status is inserted as raw SQL, so callers pass either a quoted word or NULL.
        const QString sale = "INSERT INTO sales (id, warehouse_id, status, created_at) VALUES ('s', '%1', %2, '%3');"
                             "INSERT INTO sale_items (id, sale_id, product_id, quantity) VALUES ('si', 's', 'P1', %4)";
        const QString receipt =
            "INSERT INTO arrivals (id, warehouse_id, status, created_at) VALUES ('a', '%1', %2, '%3');"
            "INSERT INTO arrival_items (id, arrival_id, product_id, quantity) VALUES ('ai', 'a', 'P1', %4)";
        // The first arg call fills %1 to %3 in one pass and the second fills %4. The text is then
        // split at semicolons to be run one statement at a time, so no value may contain one.
        auto s = [&](const QString& w, const QString& status, const QString& at, int q) {
            return sale.arg(w, status, at).arg(q).split(';');
        };
        auto r = [&](const QString& w, const QString& status, const QString& at, int q) {
            return receipt.arg(w, status, at).arg(q).split(';');
        };
        // Sale and receipt are summed with their signs: -3 + 5 = 2.
        QTest::newRow("sale 3 + receipt 5") << s("w1", "'completed'", kAfter, 3) + r("w1", "'posted'", kAfter, 5) << 2;
        // A sale with no status counts like a completed one, and a receipt with no status like a
        // posted one.
        QTest::newRow("sale without status") << s("w1", "NULL", kAfter, 3) << -3;
        QTest::newRow("receipt without status") << r("w1", "NULL", kAfter, 5) << 5;
        // Sales in these states leave the movement at 0, as do draft and cancelled receipts below.
        for (const char* status : {"pending", "ready", "cancelled"})
            QTest::newRow(qPrintable(QString("sale %1").arg(status)))
                << s("w1", QString("'%1'").arg(status), kAfter, 3) << 0;
        for (const char* status : {"draft", "cancelled"})
            QTest::newRow(qPrintable(QString("receipt %1").arg(status)))
                << r("w1", QString("'%1'").arg(status), kAfter, 5) << 0;
        QTest::newRow("another warehouse") << s("w2", "'completed'", kAfter, 3) + r("w2", "'posted'", kAfter, 5) << 0;
        QTest::newRow("before the start") << s("w1", "'completed'", kBefore, 3) << 0;
        // Neither a transfer out of the warehouse nor a write-off enters the figure. If both were
        // counted the result would be -4 - 2 = -6.
        QTest::newRow("transfer and write-off")
            << QStringList{"INSERT INTO transfers (id, from_warehouse_id, status, created_at) VALUES ('t', 'w1', "
                           "'pending', '" + kAfter + "')",
                           "INSERT INTO transfer_items (id, transfer_id, product_id, quantity_sent) VALUES ('ti', 't', "
                           "'P1', 4)",
                           "INSERT INTO write_offs (id, warehouse_id, status, created_at) VALUES ('wo', 'w1', "
                           "'completed', '" + kAfter + "')",
                           "INSERT INTO write_off_items (id, write_off_id, product_id, quantity) VALUES ('woi', 'wo', "
                           "'P1', 2)"}
            << 0;
    }
    void movements() {
        QFETCH(QStringList, statements);
        QFETCH(int, movements);
        const Audit a = created();
        for (const QString& sql : statements) exec(sql);
        run(m_repo->recalcMovements(a.id()));
        QCOMPARE(row("SELECT movements_during_audit FROM audit_items WHERE id = ?", {lineOf(a, "P1")})
                     .value("movements_during_audit")
                     .toInt(),
                 movements);
        QCOMPARE(count("SELECT COUNT(*) FROM sync_outbox"), 0);  // movements stay on this device
    }

    void completeSetsStockToTheCount() {
        const Audit a = created();
        // Writes an oversized count straight into the table, so that completion itself has to
        // clamp it to kMaxQuantity.
        exec("UPDATE audit_items SET actual_quantity = 1234567890, is_checked = 1 WHERE id = ?", {lineOf(a, "P1")});
        // P3 starts with a stock of 4 and is counted as 2.
        run(m_repo->updateActualQuantity(lineOf(a, "P3"), 2));
        // A sale meanwhile: recounted as a movement, not added to the count.
        exec("INSERT INTO sales (id, warehouse_id, status, created_at) VALUES ('s', 'w1', 'completed', ?)", {kAfter});
        exec("INSERT INTO sale_items (id, sale_id, product_id, quantity) VALUES ('si', 's', 'P3', 1)");
        exec("DELETE FROM sync_outbox");

        QVERIFY(run(m_repo->completeAudit(a.id())));
        QCOMPARE(stock("P1").toInt(), AuditRepository::kMaxQuantity);
        // The stock becomes the count itself. The later sale of one shows up as a movement of -1
        // and does not turn the 2 into 1.
        QCOMPARE(stock("P3").toInt(), 2);
        QVERIFY(stock("P2").isNull());  // unchecked: untouched
        QCOMPARE(row("SELECT movements_during_audit FROM audit_items WHERE id = ?", {lineOf(a, "P3")})
                     .value("movements_during_audit")
                     .toInt(),
                 -1);
        const Row stored = row("SELECT * FROM audits WHERE id = ?", {a.id()});
        QCOMPARE(stored.value("status").toString(), QStringLiteral("completed"));
        // Both columns must carry the same timestamp, in the local row and in the queued payload
        // alike.
        QCOMPARE(stored.value("completed_at"), stored.value("updated_at"));
        // The count moves the stock by its difference from the figure it replaced, so sales made on other
        // tills meanwhile still count on the backend.
        QCOMPARE(queue(), (QStringList{"products:move", "products:move", "audits:update"}));
        const QVariantMap p3 = payloadOf(queued("products").first());
        QCOMPARE(p3.value("id").toString(), QStringLiteral("P3"));
        // The count minus the replaced stock: 2 - 4 = -2. P1 likewise sends kMaxQuantity - 10. P3
        // comes first because lines are handled in name order.
        QCOMPARE(p3.value("deltas").toMap().value("quantity").toInt(), -2);
        const QVariantMap p1 = payloadOf(queued("products").last());
        QCOMPARE(p1.value("id").toString(), QStringLiteral("P1"));
        QCOMPARE(p1.value("deltas").toMap().value("quantity").toLongLong(), AuditRepository::kMaxQuantity - 10);
        QVERIFY(p1.value("floor").toBool());
        const QVariantMap done = payloadOf(queued("audits").first());
        QCOMPARE(done.value("status").toString(), QStringLiteral("completed"));
        QCOMPARE(done.value("completed_at"), done.value("updated_at"));
    }

    // Lines whose product has no local row (the warehouse was listed from the backend) still send their
    // count; a product deleted here sends none.
    void completeSendsCountsOfProductsWithoutALocalRow() {
        const Audit a = created();
        run(m_repo->updateActualQuantity(lineOf(a, "P1"), 4));
        run(m_repo->updateActualQuantity(lineOf(a, "P3"), 2));
        // Removes the rows behind the repository's back, so no deletion is queued for either
        // product. The insert below adds one for P3 alone, which is what marks it as deleted on
        // this device.
        exec("DELETE FROM products WHERE id IN ('P1', 'P3')");
        exec("DELETE FROM sync_outbox");
        exec("INSERT INTO sync_outbox (id, table_name, operation, payload, created_at) "
             "VALUES ('products:P3:delete', 'products', 'delete', '{\"id\":\"P3\"}', '2025-03-01T10:00:00.000')");

        QVERIFY(run(m_repo->completeAudit(a.id())));
        // The existing deletion stays in place and P3 gets no move after it; only P1's count is
        // sent.
        QCOMPARE(queue(), (QStringList{"products:delete", "products:move", "audits:update"}));
        // Without a local row the replaced figure is the audit's: the stock at its start (10).
        const QVariantMap sent = payloadOf(queued("products").last());
        QCOMPARE(sent.value("id").toString(), QStringLiteral("P1"));
        // 4 counted minus the 10 in the snapshot gives -6.
        QCOMPARE(sent.value("deltas").toMap().value("quantity").toInt(), -6);
    }

    void completeRefusedOnceClosed_data() {
        QTest::addColumn<bool>("cancelFirst");
        QTest::newRow("completed") << false;
        QTest::newRow("cancelled") << true;
    }
    void completeRefusedOnceClosed() {
        QFETCH(bool, cancelFirst);
        const Audit a = created();
        run(m_repo->updateActualQuantity(lineOf(a, "P1"), 3));
        if (cancelFirst)
            run(m_repo->cancelAudit(a.id()));
        else
            QVERIFY(run(m_repo->completeAudit(a.id())));
        // In the completed case the stock is now 3, the same as the count, so a second completion
        // would leave no trace. Setting it back to 10 makes one visible.
        exec("UPDATE products SET quantity = 10 WHERE id = 'P1'");
        exec("DELETE FROM sync_outbox");
        // Keeps the whole row, so that a change to any column by the refused call is noticed.
        const Row before = row("SELECT * FROM audits WHERE id = ?", {a.id()});

        QVERIFY(!run(m_repo->completeAudit(a.id())));
        QCOMPARE(stock("P1").toInt(), 10);
        QCOMPARE(row("SELECT * FROM audits WHERE id = ?", {a.id()}), before);
        QCOMPARE(count("SELECT COUNT(*) FROM sync_outbox"), 0);
        // An unknown id is answered with false as well, not with an exception.
        QVERIFY(!run(m_repo->completeAudit("no-such-audit")));
    }

    void completeFailingHalfWayKeepsNothing() {
        const Audit a = created();
        run(m_repo->updateActualQuantity(lineOf(a, "P1"), 3));
        exec("DELETE FROM sync_outbox");
        // Lets the rest of the completion run but refuses the status change, so the stock update
        // has to be undone with it.
        exec("CREATE TRIGGER refuse_close BEFORE UPDATE OF status ON audits BEGIN SELECT RAISE(ABORT, 'disk full'); "
             "END");
        // completeAudit reports a failed write by returning false, whereas createAudit lets the
        // exception through.
        QVERIFY(!run(m_repo->completeAudit(a.id())));
        QCOMPARE(stock("P1").toInt(), 10);
        QCOMPARE(row("SELECT status FROM audits WHERE id = ?", {a.id()}).value("status").toString(),
                 QStringLiteral("inProgress"));
        QCOMPARE(count("SELECT COUNT(*) FROM sync_outbox"), 0);
    }

    void countsAndTheirQueueRows() {
        const Audit a = created();
        const QString tea = lineOf(a, "P1");
        // The first scan of an uncounted line takes it from empty to 1. Later scans add one to
        // whatever is there, so the typed 5 becomes 6 below.
        run(m_repo->scanItem(tea));
        QCOMPARE(row("SELECT actual_quantity FROM audit_items WHERE id = ?", {tea}).value("actual_quantity").toInt(), 1);
        exec("UPDATE audit_items SET comment = 'мятая', photos = 'a.jpg' WHERE id = ?", {tea});
        // Called without a comment or photos, this clears the stored ones to NULL.
        run(m_repo->updateActualQuantity(tea, 5));
        const Row typed = row("SELECT * FROM audit_items WHERE id = ?", {tea});
        QVERIFY(typed.value("comment").isNull() && typed.value("photos").isNull());
        run(m_repo->scanItem(tea));
        QCOMPARE(row("SELECT actual_quantity FROM audit_items WHERE id = ?", {tea}).value("actual_quantity").toInt(), 6);
        // Scanning an unknown line neither throws nor adds a queue row.
        run(m_repo->scanItem("no-such-line"));

        // One queued update per line, carrying the newest count.
        const Rows rows = queued("audit_items");
        QCOMPARE(rows.size(), 1);
        const QVariantMap p = payloadOf(rows.first());
        QCOMPARE(p.value("actual_quantity").toInt(), 6);
        QCOMPARE(p.value("is_checked"), QVariant(true));
        // The comment must be present as an explicit null: a missing key would not say that it was
        // cleared.
        QVERIFY(p.contains("comment") && p.value("comment").isNull());
    }

    void statusChangesAreQueued() {
        const Audit a = created();
        run(m_repo->saveDraft(a.id()));
        QCOMPARE(row("SELECT status FROM audits WHERE id = ?", {a.id()}).value("status").toString(),
                 QStringLiteral("draft"));
        // Only the changed columns are sent along with the id. The keys come out sorted because
        // the payload is a QVariantMap.
        QCOMPARE(payloadOf(queued("audits").first()).keys(), (QStringList{"id", "status", "updated_at"}));
        run(m_repo->resumeAudit(a.id()));
        // The first queued row now holds the new status, since a later change updates the waiting
        // row instead of adding another.
        QCOMPARE(payloadOf(queued("audits").first()).value("status").toString(), QStringLiteral("inProgress"));
        run(m_repo->cancelAudit(a.id()));
        const Row stored = row("SELECT * FROM audits WHERE id = ?", {a.id()});
        QCOMPARE(stored.value("status").toString(), QStringLiteral("cancelled"));
        // Cancelling also closes the audit, so completed_at is set, and the payload gains that
        // key.
        QCOMPARE(stored.value("completed_at").toString(), json::formatDateTime(kNow));
        const QVariantMap p = payloadOf(queued("audits").first());
        QCOMPARE(p.keys(), (QStringList{"completed_at", "id", "status", "updated_at"}));
        QCOMPARE(queued("audits").size(), 1);
    }

    void offlineReadsAreLocal() {
        const Audit a = created();
        run(m_repo->updateActualQuantity(lineOf(a, "P2"), 7));
        const std::optional<Audit> read = run(m_repo->getAuditWithItems(a.id()));
        QVERIFY(read);
        QCOMPARE(read->items().size(), 3);
        QCOMPARE(read->checkedItems(), 1);
        // An id found neither locally nor on the backend gives an empty optional.
        QVERIFY(!run(m_repo->getAuditWithItems("nope")));

        // The dates are chosen so that the two lists sort differently: 'old' has the earliest
        // creation date but the latest update, one day after kNow.
        exec("INSERT INTO audits (id, company_id, warehouse_id, status, created_at, updated_at) VALUES "
             "('old', 'co1', 'w1', 'draft', '2026-01-01T00:00:00.000', '2026-03-06T00:00:00.000'), "
             "('done', 'co1', 'w1', 'completed', '2026-02-01T00:00:00.000', '2026-02-01T00:00:00.000'), "
             "('other', 'co1', 'w2', 'draft', '2026-02-02T00:00:00.000', '2026-02-02T00:00:00.000')");
        QStringList drafts;
        for (const Audit& d : run(m_repo->getDrafts("co1", QString("w1")))) drafts << d.id();
        // Drafts are ordered by last update, newest first, and include the audit still in
        // progress. 'done' is left out as closed and 'other' because it belongs to w2.
        QCOMPARE(drafts, (QStringList{"old", a.id()}));
        QStringList all;
        for (const Audit& d : run(m_repo->getAudits("co1", std::nullopt))) all << d.id();
        // The full list is ordered by creation, newest first, so 'old' drops to the end. With no
        // warehouse given, audits of w2 are included too.
        QCOMPARE(all, (QStringList{a.id(), "other", "done", "old"}));
    }
};

// The tests need an event loop but no windows, so the application is created without a GUI.
QTEST_GUILESS_MAIN(TestAuditRepository)
#include "tst_audit_repository.moc"
