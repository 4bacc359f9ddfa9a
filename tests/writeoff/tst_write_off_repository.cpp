// The store of write-offs on a real SQLite file: the header, its lines, the stock taken (below zero
// too) and the queue rows in order with the same ids; refusals and a failure half-way keep nothing.

#include "data/local_schema.h"
#include "data/power_sync_db.h"
#include "data/sync/sync_outbox.h"
#include "data/write_off_repository.h"
#include "localdb/run_task.h"
#include "support/local_queue.h"
#include "models/record_json.h"

#include <QStandardPaths>
#include <QTest>

using namespace velkaro;
using velkaro::test::payloadOf;

namespace {

// Blocks until the task ends and hands back its result. An exception thrown in the task comes out
// of this call, which failure() relies on.
template <class T>
T run(QCoro::Task<T>&& task) {
    return runTask(std::move(task));
}

// A fixed time lets the tests compare created_at and updated_at for equality.
const QDateTime kNow(QDate(2025, 3, 1), QTime(14, 5, 9, 123));

// Three lines of 5: tea (cost 90), bread (no cost), milk (cost 40.5) with a comment of spaces.
NewWriteOff fixture() {
    return {.companyId = "co1",
            .warehouseId = "w1",
            .employeeId = "owner-co1",
            .employeeName = "Владелец",
            .lines = {{"P1", "Чай", 5, 90.0, WriteOffReason::damage, "разбит"},
                      {"P2", "Хлеб", 5, std::nullopt, WriteOffReason::expired, "срок"},
                      {"P3", "Молоко", 5, 40.5, WriteOffReason::other, "  "}}};
}

}  // namespace

// init opens the queue, the repository and three products before a test or data row, and cleanup
// closes them after it. The tests then read the tables directly, so what they check is the stored
// rows and not the repository's own view of them.
class TestWriteOffRepository : public QObject, protected test::LocalQueue {
    Q_OBJECT

    std::unique_ptr<WriteOffRepository> m_repo;
    // Made by the models' own formatter, so it can be compared as text with the stored columns,
    // also inside an SQL condition.
    const QString m_now = json::formatDateTime(kNow);

    void exec(const QString& sql, const QVariantList& params = {}) { run(m_db->execute(sql, params)); }
    Rows rows(const QString& sql, const QVariantList& params = {}) { return run(m_db->getAll(sql, params)); }
    // Meant for queries that give one row, as COUNT(*) does even on an empty table; reads its
    // first column.
    qint64 count(const QString& sql) { return run(m_db->get(sql)).first().toLongLong(); }
    QStringList stocks() {
        QStringList out;
        for (const Row& r : rows("SELECT id, quantity FROM products ORDER BY id"))
            out << r.value("id").toString() + "=" + r.value("quantity").toString();
        return out;
    }
    // Gives the text of the exception, or an empty string when the task succeeds. Comparing the
    // result with a text that is not empty therefore also proves that the task threw.
    QString failure(QCoro::Task<QString>&& task) {
        try {
            run(std::move(task));
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }
    // Checks that a refused or failed posting left no trace in the write-off tables, the queue or
    // the stock. The expected stocks are the ones init inserts, so the two have to be changed
    // together.
    void verifyUntouched() {
        QCOMPARE(count("SELECT COUNT(*) FROM write_offs"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM write_off_items"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM sync_outbox"), 0);
        QCOMPARE(stocks(), (QStringList{"P1=10", "P2=3", "P3=7"}));
        // init leaves updated_at unset, so a value here would mean that a product update was kept
        // even if its quantity looks right.
        QCOMPARE(count("SELECT COUNT(*) FROM products WHERE updated_at IS NOT NULL"), 0);
    }

private slots:
    // Sends the standard locations to Qt's test folders, away from the user's own data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        openQueue();
        m_repo = std::make_unique<WriteOffRepository>(m_db.get(), m_outbox.get());
        // Has to come before a posting, or the rows would carry the real time and not match m_now.
        m_repo->setClock([] { return kNow; });
        // P2's stock fell to 3 after its line of 5 was made.
        exec(
            "INSERT INTO products (id, company_id, warehouse_id, name, quantity, cost_price) VALUES "
            "('P1', 'co1', 'w1', 'Чай', 10, 90), ('P2', 'co1', 'w1', 'Хлеб', 3, NULL), "
            "('P3', 'co1', 'w1', 'Молоко', 7, 40.5)");
    }

    void cleanup() {
        // The repository holds pointers to the database and the outbox, so it is dropped before
        // closeQueue() ends them.
        m_repo.reset();
        closeQueue();
    }

    void postingWritesEveryRowAndQueuesInOrder() {
        const QString id = run(m_repo->createWriteOff(fixture()));

        const Rows header = rows("SELECT * FROM write_offs");
        QCOMPARE(header.size(), 1);
        // The total is 5 x 90 + 5 x 40.5 = 652.5, with the bread adding nothing for want of a
        // cost. items_count is 3 lines, not 15 units.
        const QVariantMap expected{{"id", id},
                                   {"company_id", "co1"},
                                   {"warehouse_id", "w1"},
                                   {"employee_id", "owner-co1"},
                                   {"employee_name", "Владелец"},
                                   {"total_cost", 5 * 90.0 + 5 * 40.5},
                                   {"items_count", 3},
                                   {"status", "completed"},
                                   {"created_at", m_now}};
        // Both sides are compared as text, so it makes no difference whether SQLite hands a number
        // back as an integer or a real.
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QCOMPARE(header.first().value(it.key()).toString(), it.value().toString());

        QStringList lines;
        // The rowid follows the order of insertion, so this also checks that the lines are stored
        // in the order of the fixture. The header's id and the clock's time have to be on every
        // line.
        for (const Row& r : rows("SELECT * FROM write_off_items ORDER BY rowid")) {
            QCOMPARE(r.value("write_off_id").toString(), id);
            QCOMPARE(r.value("created_at").toString(), m_now);
            lines << QStringList{r.value("product_id").toString(), r.value("product_name").toString(),
                                 r.value("quantity").toString(), r.value("cost_price").toString(),
                                 r.value("reason").toString(), "[" + r.value("comment").toString() + "]"}
                         .join(' ');
        }
        // A missing cost is stored as 0, and a comment of spaces is stored untrimmed; the brackets
        // make those spaces visible in a failure message.
        QCOMPARE(lines, (QStringList{"P1 Чай 5 90 damage [разбит]", "P2 Хлеб 5 0 expired [срок]",
                                     "P3 Молоко 5 40.5 other [  ]"}));
        // No lower bound: bread had 3 left.
        QCOMPARE(stocks(), (QStringList{"P1=5", "P2=-2", "P3=2"}));
        // Each of the three products is stamped with the same time as the header and the lines.
        QCOMPARE(count("SELECT COUNT(*) FROM products WHERE updated_at = '" + m_now + "'"), 3);

        QStringList order;
        // seq gives the order in which the rows were queued. The checks below use positions in
        // this list: 0 to 2 are the stock moves, 3 is the header, 4 to 6 are the lines.
        const Rows queued = rows("SELECT * FROM sync_outbox ORDER BY seq");
        for (const Row& r : queued)
            order << r.value("table_name").toString() + ":" + r.value("operation").toString();
        // The header has to stand before its lines, since a line refers to it by write_off_id and
        // the server would refuse a line whose header is not there yet.
        QCOMPARE(order, (QStringList{"products:move", "products:move", "products:move",
                                     "write_offs:upsert", "write_off_items:upsert", "write_off_items:upsert",
                                     "write_off_items:upsert"}));
        // What was written off, not the figure left: not floored, as the local stock is not.
        QCOMPARE(payloadOf(queued.at(1)),
                 (QVariantMap{{"id", "P2"}, {"deltas", QVariantMap{{"quantity", -5}}}, {"floor", false}}));
        QCOMPARE(payloadOf(queued.at(3)).value("id").toString(), id);
        QCOMPARE(payloadOf(queued.at(3)).value("items_count").toInt(), 3);
        // The queue carries the local rows' own ids.
        const Rows localLines = rows("SELECT id, cost_price FROM write_off_items ORDER BY rowid");
        // Line i by rowid belongs to queue row 4 + i, so the bread, i = 1, is row 5 and has the
        // cost 0 in both places.
        for (int i = 0; i < 3; ++i) {
            const QVariantMap p = payloadOf(queued.at(4 + i));
            QCOMPARE(p.value("id").toString(), localLines.at(i).value("id").toString());
            QCOMPARE(p.value("write_off_id").toString(), id);
            QCOMPARE(p.value("cost_price").toDouble(), localLines.at(i).value("cost_price").toDouble());
        }
    }

    // Each row breaks one of the three conditions and leaves the other two in order, so the
    // message tells which check refused.
    void refusedWithoutCompanyWarehouseOrLines_data() {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<bool>("lines");
        QTest::addColumn<QString>("message");
        QTest::newRow("no company") << "" << "w1" << true << "компания не определена";
        QTest::newRow("no warehouse") << "co1" << "" << true << "склад не выбран";
        QTest::newRow("no lines") << "co1" << "w1" << false << "нет позиций";
    }
    void refusedWithoutCompanyWarehouseOrLines() {
        QFETCH(QString, company);
        QFETCH(QString, warehouse);
        QFETCH(bool, lines);
        QFETCH(QString, message);
        // Starts from a posting that is known to succeed, so a refusal can come from nothing but
        // the part changed below.
        NewWriteOff w = fixture();
        w.companyId = company;
        w.warehouseId = warehouse;
        if (!lines) w.lines.clear();
        QCOMPARE(failure(m_repo->createWriteOff(w)), message);
        verifyUntouched();
    }

    // The triggers make SQLite fail at a chosen point. RAISE(ABORT) undoes just the statement it
    // stops, so the rows written before it vanish only if the whole posting is one transaction
    // that gets rolled back.
    void failureHalfWayKeepsNothing_data() {
        QTest::addColumn<QString>("trigger");
        // P2 is the second line, so the failure comes after the line of P1 has been inserted.
        QTest::newRow("second line") << "CREATE TRIGGER refuse BEFORE INSERT ON write_off_items "
                                        "WHEN NEW.product_id = 'P2' BEGIN SELECT RAISE(ABORT, 'disk full'); END";
        // P3 is the last product of the fixture, so the stock of P1 and P2 is already lowered when
        // this one fails.
        QTest::newRow("last stock") << "CREATE TRIGGER refuse BEFORE UPDATE ON products "
                                       "WHEN OLD.id = 'P3' BEGIN SELECT RAISE(ABORT, 'disk full'); END";
    }
    void failureHalfWayKeepsNothing() {
        QFETCH(QString, trigger);
        exec(trigger);
        // The database's own error text reaches the caller unchanged, not replaced by a general
        // message.
        QCOMPARE(failure(m_repo->createWriteOff(fixture())), QStringLiteral("disk full"));
        verifyUntouched();
        exec("DROP TRIGGER refuse");
    }

    // A product may be deleted between making the line and posting it. The line is still recorded
    // with the name and cost it carries, but as there is no stock row to lower, no move is queued
    // and the other products stay as they were.
    void missingProductRowIsWrittenOffWithoutStock() {
        NewWriteOff w = fixture();
        w.lines = {{"gone", "Удалённый", 2, 10.0, WriteOffReason::loss, "нет"}};
        run(m_repo->createWriteOff(w));
        QCOMPARE(count("SELECT COUNT(*) FROM write_off_items WHERE product_id = 'gone'"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM sync_outbox WHERE table_name = 'products'"), 0);
        QCOMPARE(stocks(), (QStringList{"P1=10", "P2=3", "P3=7"}));
    }
};

QTEST_MAIN(TestWriteOffRepository)
#include "tst_write_off_repository.moc"
