// The held stock count and the audit lists over a real database file: which warehouse a start counts,
// scans (exact code, first line by name, overlapping scans each adding one), opening a draft,
// completion keeping the audit when it fails, the line search and the lists without a company.

#include "data/audit_repository.h"
#include "data/power_sync_db.h"
#include "providers/audit_provider.h"
#include "providers/audit_repository_provider.h"
#include "support/local_queue.h"
#include "support/run_task.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

// Declared before any use, so every build sees them as the types' metatype ids.
Q_DECLARE_METATYPE(velkaro::AuditFilter)
Q_DECLARE_METATYPE(velkaro::AuthState)

using namespace velkaro;

namespace {

// Drives a coroutine to its end and returns its result, so the tests can read as plain sequential
// code.
template <class T>
T run(QCoro::Task<T>&& task) {
    return runTask(std::move(task));
}

Warehouse warehouse(const QString& id, const QString& name) {
    Warehouse::Data d;
    d.id = id;
    d.companyId = "co1";
    d.name = name;
    return Warehouse(d);
}

// Selection and available list are passed separately, so a test can have warehouses without a
// selection, or neither.
AuthState session(bool company, std::optional<QString> selected, QList<Warehouse> available) {
    AuthState s;
    if (company) s.currentCompany = Company(Company::Data{"co1", "Магазин", {}, {}});
    s.selectedWarehouseId = std::move(selected);
    s.availableWarehouses = std::move(available);
    return s;
}

// Builds a line with a snapshot quantity of 2 and the name as its id. Giving a count also marks
// the line as checked: 5 makes a surplus, 0 a shortage, 2 a match, and no count leaves it
// unchecked.
AuditItem item(const QString& name, std::optional<QString> sku, std::optional<QString> barcode,
               std::optional<int> counted = std::nullopt) {
    AuditItem::Data d;
    d.id = name;
    d.productName = name;
    d.productSku = std::move(sku);
    d.productBarcode = std::move(barcode);
    d.snapshotQuantity = 2;
    d.actualQuantity = counted;
    d.isChecked = counted.has_value();
    return AuditItem(d);
}

}  // namespace

// Drives the notifier directly, without a screen, and checks both the audit it holds and the rows
// it stores. The database and the container are built anew for each test function and data row.
class TestAuditState : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The queue and the container keep raw pointers into what is declared above them, so this
    // order also gives the right order of destruction.
    std::unique_ptr<PowerSyncDb> m_db;
    std::unique_ptr<velkaro::test::QueueOver> m_queue;
    std::unique_ptr<vx::ProviderContainer> m_container;

    vx::ProviderContainer& c() { return *m_container; }
    CurrentAuditNotifier* audit() { return c().notifier(currentAuditProvider); }
    std::optional<Audit> held() { return c().read(currentAuditProvider); }
    qint64 count(const QString& sql) { return run(m_db->get(sql)).first().toLongLong(); }
    // Replaces the container, and with it any held audit, while the database and its rows stay. A
    // test can therefore insert rows first and then open a session that sees them.
    void open(const AuthState& auth) {
        m_container.reset();
        m_container = std::make_unique<vx::ProviderContainer>(std::vector<vx::Override>{
            powerSyncDbProvider.overrideWithValue(m_db.get()),
            auditRepositoryProvider.overrideWithValue(std::make_shared<AuditRepository>(m_db.get(), m_queue->get(), nullptr)),
            auditSessionProvider.overrideWithValue(auth),
            tableChangeSourceProvider.overrideWithValue(noTableChanges())});
    }
    const AuditItem* line(const QString& productId) {
        // The match is copied into this static, so the returned pointer outlives the audit copy it
        // came from. The next successful call overwrites it: read what you need before calling
        // again.
        static AuditItem found;
        for (const AuditItem& i : held()->items())
            if (i.productId() == productId) {
                found = i;
                return &found;
            }
        return nullptr;
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        QFile::remove(m_dir.filePath("velkaro.db"));
        m_db = run(PowerSyncDb::open(m_dir.filePath("velkaro.db")));
        m_queue = std::make_unique<velkaro::test::QueueOver>(m_db.get());
        // Чай and Хлеб share the code AB1 on purpose, for the scan test. Мыло is the one product
        // in w2, so the number of lines in an audit (3 or 1) tells which warehouse was counted.
        run(m_db->execute(
            "INSERT INTO products (id, company_id, warehouse_id, name, barcode, quantity, cost_price) VALUES "
            "('p1', 'co1', 'w1', 'Чай', 'AB1', 3, 90), ('p2', 'co1', 'w1', 'Хлеб', 'AB1', 10, 5), "
            "('p3', 'co1', 'w1', 'Соль', 'S-9', 1, 5), ('q1', 'co1', 'w2', 'Мыло', 'M1', 4, 5)"));
        open(session(true, QString("w1"), {warehouse("w1", "Главный"), warehouse("w2", "Филиал")}));
    }

    // The container goes first since it holds raw pointers to the database and the queue's object;
    // the database closes last, before init() deletes its file.
    void cleanup() {
        m_container.reset();
        m_queue.reset();
        m_db.reset();
    }

    void startCountsTheRightWarehouse_data() {
        QTest::addColumn<AuthState>("auth");
        QTest::addColumn<bool>("localWarehouse");
        QTest::addColumn<QString>("warehouseId");  // empty: refused
        QTest::addColumn<QString>("warehouseName");
        // w2 comes first in the list, so the selected w1 and the first available warehouse are
        // different answers and cannot be mistaken for each other.
        const QList<Warehouse> two{warehouse("w2", "Филиал"), warehouse("w1", "Главный")};
        QTest::newRow("selected") << session(true, QString("w1"), two) << false << "w1" << "Главный";
        QTest::newRow("first available") << session(true, std::nullopt, two) << false << "w2" << "Филиал";
        // With nothing selected and nothing in the session, the start falls back to the warehouse
        // row in the local database. The name expected is the row's own, "Склад у дома".
        QTest::newRow("first local row") << session(true, std::nullopt, {}) << true << "w1" << "Склад у дома";
        QTest::newRow("no warehouse anywhere") << session(true, std::nullopt, {}) << false << "" << "";
        // A selected warehouse is not enough: without a company the start is refused.
        QTest::newRow("no company") << session(false, QString("w1"), two) << false << "" << "";
    }
    void startCountsTheRightWarehouse() {
        QFETCH(AuthState, auth);
        QFETCH(bool, localWarehouse);
        QFETCH(QString, warehouseId);
        QFETCH(QString, warehouseName);
        if (localWarehouse)
            run(m_db->execute("INSERT INTO warehouses (id, organization_id, name) VALUES ('w1', 'co1', 'Склад у дома')"));
        // Reopened after the optional insert, so the session under test starts with the local
        // warehouse row already in place.
        open(auth);
        const bool started = run(audit()->startAudit());
        QCOMPARE(started, !warehouseId.isEmpty());
        // A refused start must leave nothing behind, neither a held audit nor a row in the
        // database.
        if (!started) {
            QVERIFY(!held());
            QCOMPARE(count("SELECT COUNT(*) FROM audits"), 0);
            return;
        }
        QCOMPARE(held()->warehouseId(), warehouseId);
        QCOMPARE(held()->warehouseName(), std::optional<QString>(warehouseName));
        QCOMPARE(held()->items().size(), warehouseId == "w1" ? 3 : 1);
    }

    void scans() {
        // scanBarcode returns the message to show, and an empty optional means that the scan was
        // counted.
        QCOMPARE(run(audit()->scanBarcode("AB1")), std::optional<QString>("Нет активной ревизии"));
        QVERIFY(run(audit()->startAudit()));
        // Codes are compared exactly: "ab1" does not find the lines coded AB1.
        QCOMPARE(run(audit()->scanBarcode("ab1")), std::optional<QString>("Товар не найден в ревизии"));
        QCOMPARE(run(audit()->scanBarcode("S-9")), std::optional<QString>());
        QCOMPARE(run(audit()->scanBarcode("S-9")), std::optional<QString>());
        // A scan adds one to the count so far, and an uncounted line starts from nothing, so two
        // scans give 2, whatever the stock of 1 says.
        QCOMPARE(line("p3")->actualQuantity(), std::optional<int>(2));
        // A code two lines share counts the first by name (Хлеб before Чай).
        QCOMPARE(run(audit()->scanBarcode("AB1")), std::optional<QString>());
        QCOMPARE(line("p2")->actualQuantity(), std::optional<int>(1));
        // One scan counts one line. Чай has the same code but must stay unchecked.
        QVERIFY(!line("p1")->isChecked());
    }

    void overlappingScansEachAddOne() {
        QVERIFY(run(audit()->startAudit()));
        std::vector<QCoro::Task<std::optional<QString>>> scans;
        // A QCoro task starts running when it is called, not when it is awaited, so all twenty
        // scans are under way before the first result is collected. If each read the old count and
        // then wrote it back plus one, some would be lost and the total would fall short of 20.
        for (int i = 0; i < 20; ++i) scans.push_back(audit()->scanBarcode("S-9"));
        for (auto& s : scans) QCOMPARE(run(std::move(s)), std::optional<QString>());
        QCOMPARE(line("p3")->actualQuantity(), std::optional<int>(20));
        // The stored count is checked as well, since the held audit could be right while a late
        // write left an older number in the table.
        QCOMPARE(run(m_db->get("SELECT actual_quantity FROM audit_items WHERE product_id = 'p3'"))
                     .value("actual_quantity")
                     .toInt(),
                 20);
    }

    void typedCountsDraftsAndOpening() {
        QVERIFY(run(audit()->startAudit()));
        const QString id = held()->id();
        run(audit()->setActualQuantity(line("p1")->id(), 0));
        // The snapshot took 3 of Чай and 0 were counted, so the difference is 0 - 3 = -3.
        QCOMPARE(line("p1")->difference(), -3);
        run(audit()->saveDraft());
        QVERIFY(!held());
        QCOMPARE(run(m_db->get("SELECT status FROM audits WHERE id = ?", {id})).value("status").toString(),
                 QStringLiteral("draft"));
        // A sale since the start shows as a movement once opened.
        run(m_db->execute("INSERT INTO sales (id, warehouse_id, status, created_at) VALUES ('s', 'w1', 'completed', "
                          "'2999-01-01T00:00:00.000')"));
        // One unit sold gives the movement of -1 expected below. The sale is dated 2999 so that it
        // falls after the start of the audit whatever the clock says.
        run(m_db->execute("INSERT INTO sale_items (id, sale_id, product_id, quantity) VALUES ('si', 's', 'p1', 1)"));
        QVERIFY(run(audit()->loadAudit(id)));
        // Opening a draft puts it back in progress.
        QCOMPARE(held()->status(), AuditStatus::inProgress);
        QCOMPARE(line("p1")->movementsDuringAudit(), -1);
        // The sale is reported beside the count and does not alter it: the typed 0 is still 0.
        QCOMPARE(line("p1")->actualQuantity(), std::optional<int>(0));
        // An unknown id is refused, and the audit already held stays as it was.
        QVERIFY(!run(audit()->loadAudit("nope")));
        QCOMPARE(held()->id(), id);

        run(audit()->cancelAudit());
        QVERIFY(!held());
        QCOMPARE(run(m_db->get("SELECT status FROM audits WHERE id = ?", {id})).value("status").toString(),
                 QStringLiteral("cancelled"));
    }

    void failedCompletionKeepsTheAuditHeld() {
        QVERIFY(run(audit()->startAudit()));
        run(audit()->setActualQuantity(line("p1")->id(), 5));
        // A copy, not a reference, so the comparison after the failure covers the whole audit as
        // it stood before.
        const Audit before = *held();
        // The trigger makes the stock update fail inside the database, so completion breaks
        // partway through real work rather than being refused at the outset.
        run(m_db->execute("CREATE TRIGGER refuse BEFORE UPDATE OF quantity ON products BEGIN SELECT RAISE(ABORT, "
                          "'disk full'); END"));
        QVERIFY(!run(audit()->completeAudit()));
        QCOMPARE(*held(), before);
        run(m_db->execute("DROP TRIGGER refuse"));
        // The same held audit completes once the trigger is gone, so the failed attempt left it in
        // a state that can be retried.
        QVERIFY(run(audit()->completeAudit()));
        QVERIFY(!held());
        // Nothing is held any more, and completing again reports false.
        QVERIFY(!run(audit()->completeAudit()));
    }

    void search_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<AuditFilter>("filter");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("name any case, trimmed") << "  ЧАЙ " << AuditFilter::all << QStringList{"Чай зелёный"};
        // Both SK-1 and sk-2 match, and the names come back in the order of the input list.
        QTest::newRow("sku any case") << "sk-" << AuditFilter::all << QStringList{"Чай зелёный", "Мыло"};
        // The query becomes "abc" but the stored barcodes are compared as they are: "xabc"
        // contains it, while "ABC" does not.
        QTest::newRow("barcode lower-cased only") << "AbC" << AuditFilter::all << QStringList{"Соль"};
        // With an empty query the filter alone decides. Against the snapshot of 2, Мыло at 0 is a
        // shortage, Соль at 5 a surplus and Хлеб at 2 a match; Чай зелёный has no count and falls
        // under none of these three.
        QTest::newRow("shortage") << "" << AuditFilter::shortage << QStringList{"Мыло"};
        QTest::newRow("surplus") << "" << AuditFilter::surplus << QStringList{"Соль"};
        QTest::newRow("match") << "" << AuditFilter::match << QStringList{"Хлеб"};
        QTest::newRow("unchecked") << "" << AuditFilter::unchecked << QStringList{"Чай зелёный"};
    }
    void search() {
        QFETCH(QString, query);
        QFETCH(AuditFilter, filter);
        QFETCH(QStringList, names);
        const QList<AuditItem> items{item("Чай зелёный", QString("SK-1"), QString("ABC")),
                                     item("Соль", std::nullopt, QString("xabc"), 5),
                                     item("Мыло", QString("sk-2"), std::nullopt, 0),
                                     item("Хлеб", std::nullopt, QString("abd"), 2)};
        QStringList got;
        for (const AuditItem& i : filterAuditItems(items, query, filter)) got << i.productName();
        QCOMPARE(got, names);
    }

    void listsWithoutACompanyAreEmpty() {
        open(session(false, std::nullopt, {}));
        for (const auto* p : {&auditsListProvider, &auditDraftsProvider}) {
            // Even an empty list arrives asynchronously, so wait for a value before looking at it.
            QTRY_VERIFY(c().read(*p).hasValue());
            QVERIFY(c().read(*p).value().isEmpty());
            // Without a company there is nothing to watch, so the notifier must not have
            // subscribed to table changes.
            QVERIFY(!c().notifier(*p)->isSubscribed());
        }
    }
};

// The notifier and the database need an event loop but no windows, so a core application object is
// enough.
QTEST_GUILESS_MAIN(TestAuditState)
#include "tst_audit_state.moc"
