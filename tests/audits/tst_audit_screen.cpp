// The stock count screen's controller over a real database file: the resume button's label, the start
// failures' texts, scans and typed counts (an emptied field keeps the count), the card's difference
// rows, and completion (once, its messages, the stock and the start view afterwards).

#include "data/audit_repository.h"
#include "data/inventory_repository.h"
#include "data/power_sync_db.h"
#include "providers/audit_provider.h"
#include "providers/audit_repository_provider.h"
#include "providers/inventory_provider.h"
#include "providers/inventory_repository_provider.h"
#include "screens/audit/audit_screen_controller.h"
#include "support/local_queue.h"
#include "support/run_task.h"
#include "support/settle.h"
#include "support/test_snack_bars.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace velkaro;
using namespace velkaro::audit;

namespace {

template <class T>
T run(QCoro::Task<T>&& task) {
    return runTask(std::move(task));
}

// The two flags are independent, so a test can have a company without a warehouse. The warehouse
// w1 is both listed as available and selected, and it belongs to c1, the same ids the seeded
// products carry.
AuthState session(bool company, bool warehouse) {
    AuthState s;
    if (company) s.currentCompany = Company(Company::Data{"c1", "Магазин", {}, {}});
    if (warehouse) {
        Warehouse::Data w;
        w.id = "w1";
        w.companyId = "c1";
        w.name = "Главный";
        s.availableWarehouses = {Warehouse(w)};
        s.selectedWarehouseId = QStringLiteral("w1");
    }
    return s;
}

}  // namespace

// Qt Test calls init() and cleanup() around each test function and each data row, so a row starts
// from a new database file and a new screen and no test depends on another's counts.
class TestAuditScreen : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Each of these four uses the ones above it through raw pointers. Members are destroyed in
    // reverse order of declaration, so keep this order: database, queue, container, screen.
    std::unique_ptr<PowerSyncDb> m_db;
    std::unique_ptr<velkaro::test::QueueOver> m_queue;
    std::unique_ptr<vx::ProviderContainer> m_container;
    std::unique_ptr<AuditScreenController> m_screen;

    void exec(const QString& sql, const QVariantList& params = {}) { run(m_db->execute(sql, params)); }
    QVariant value(const QString& sql, const QVariantList& params = {}) {
        return run(m_db->get(sql, params)).first();
    }
    QString snack() { return testing::snackBars().message(); }
    // Rebuilds the container and the screen for the given session over the database already open.
    // The old screen goes first because it is attached to the old container by raw pointer. A
    // QVERIFY failing in here returns from this helper alone, not from the calling test, though
    // the test is still marked as failed.
    void open(const AuthState& auth) {
        m_screen.reset();
        m_container.reset();
        m_container = std::make_unique<vx::ProviderContainer>(std::vector<vx::Override>{
            testing::snackBarsOverride(),
            powerSyncDbProvider.overrideWithValue(m_db.get()),
            auditRepositoryProvider.overrideWithValue(std::make_shared<AuditRepository>(m_db.get(), m_queue->get(), nullptr)),
            auditSessionProvider.overrideWithValue(auth),
            inventoryRepositoryProvider.overrideWithValue(std::make_shared<InventoryRepository>(nullptr, m_db.get(), m_queue->get())),
            tableChangeSourceProvider.overrideWithValue(noTableChanges()),
            inventoryCompanyIdProvider.overrideWithValue(QStringLiteral("c1")),
            inventoryWarehouseIdProvider.overrideWithValue(QStringLiteral("w1"))});
        m_screen = std::make_unique<AuditScreenController>();
        m_screen->setWindowWidth(390);
        m_screen->attach(m_container.get());
        QVERIFY(settle(*m_screen));
    }
    // Looks the line up by product name in the screen's own model, because line ids are created
    // when the audit starts. An unknown name gives an empty id.
    QString lineOf(const QString& name) {
        const QList<AuditItem>& items = m_screen->lineModel().items();
        for (const AuditItem& i : items)
            if (i.productName() == name) return i.id();
        return {};
    }
    // Reads the count from the database rather than from the controller, so a check through it
    // proves that the count was stored and not merely shown.
    QVariant counted(const QString& lineId) {
        return value("SELECT actual_quantity FROM audit_items WHERE id = ?", {lineId});
    }
    void started() {
        m_screen->startAudit();
        QVERIFY(settle(*m_screen));
        QVERIFY(m_screen->held());
    }

private slots:
    // Test mode points QStandardPaths at separate test locations, which keeps the run away from a
    // user's real files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        QFile::remove(m_dir.filePath("velkaro.db"));
        m_db = run(PowerSyncDb::open(m_dir.filePath("velkaro.db")));
        m_queue = std::make_unique<velkaro::test::QueueOver>(m_db.get());
        exec("INSERT INTO products (id, company_id, warehouse_id, name, barcode, quantity, cost_price, image_url) "
             "VALUES ('p1', 'c1', 'w1', 'Чай', '111', 4, 100, 'http://img/tea.png'), "
             "('p2', 'c1', 'w1', 'Хлеб', '222', 3, 10, NULL), ('p3', 'c1', 'w1', 'Соль', '333', 2, 5, NULL)");
        // The snack bar recorder outlives a single test. Clearing its message stops a text left by
        // an earlier test from satisfying a later comparison.
        testing::snackBars().showInfo(QString());
        open(session(true, true));
    }

    // Tears down from the user to the used: screen, container, queue, database. The database has
    // to be closed last, and before the next init() removes its file.
    void cleanup() {
        m_screen.reset();
        m_container.reset();
        m_queue.reset();
        m_db.reset();
    }

    // Three audits tell the rules apart. a1 was created before a0 but updated after it, so picking
    // a1 shows that the update time decides, while the label prints its creation date, 05.03.2026.
    // a9 is the newest by both dates but completed, so it is not offered.
    void resumeOffersTheLatestOpenAudit() {
        QVERIFY(!m_screen->resumeVisible());
        exec("INSERT INTO audits (id, company_id, warehouse_id, status, created_at, updated_at) VALUES "
             "('a1', 'c1', 'w1', 'draft', '2026-03-05T09:00:00.000', '2026-03-07T09:00:00.000'), "
             "('a0', 'c1', 'w1', 'inProgress', '2026-03-06T09:00:00.000', '2026-03-06T09:00:00.000'), "
             "('a9', 'c1', 'w1', 'completed', '2026-03-08T09:00:00.000', '2026-03-08T09:00:00.000')");
        // Lines l0 to l2 are checked out of twelve, and 3 / 12 gives the 25% in the label and the
        // "3 из 12" after resuming.
        for (int i = 0; i < 12; ++i)
            exec("INSERT INTO audit_items (id, audit_id, product_id, product_name, is_checked) VALUES (?, 'a1', 'p1', "
                 "'Чай', ?)",
                 {QString("l%1").arg(i), i < 3 ? 1 : 0});
        // The rows were inserted by plain SQL after the screen had settled, so the provider is
        // told to read again. The reload is asynchronous, hence the retrying comparison.
        m_container->invalidate(auditDraftsProvider);
        QTRY_COMPARE(m_screen->resumeText(), QStringLiteral("Продолжить (05.03.2026 · 25%)"));
        QVERIFY(m_screen->resumeVisible());

        m_screen->resume();
        QVERIFY(settle(*m_screen));
        QVERIFY(m_screen->held());
        QCOMPARE(m_screen->progressText(), QStringLiteral("Прогресс: 3 из 12"));
        // Resuming also writes to the database: the audit was stored as a draft and is now in
        // progress.
        QCOMPARE(value("SELECT status FROM audits WHERE id = 'a1'").toString(), QStringLiteral("inProgress"));
    }

    // The session never has a warehouse here. The first row therefore lacks both, and its expected
    // text shows that the missing company is reported ahead of the missing warehouse.
    void startFailureTexts_data() {
        QTest::addColumn<bool>("company");
        QTest::addColumn<QString>("text");
        QTest::newRow("no company") << false << "Не удалось начать ревизию: компания не определена";
        QTest::newRow("no warehouse") << true << "Не удалось начать ревизию: склад не выбран";
    }
    void startFailureTexts() {
        QFETCH(bool, company);
        QFETCH(QString, text);
        open(session(company, false));
        m_screen->startAudit();
        QVERIFY(settle(*m_screen));
        QVERIFY(!m_screen->held());
        QCOMPARE(snack(), text);
        // With company and warehouse both present the failure has some other cause, so the text
        // names none.
        QCOMPARE(startFailureText(true, true), QStringLiteral("Не удалось начать ревизию"));
    }

    void scansAndTypedCounts() {
        m_screen->submitScan("333");
        QVERIFY(settle(*m_screen));
        QCOMPARE(snack(), QStringLiteral("Нет активной ревизии"));
        started();
        QCOMPARE(m_screen->lineCount(), 3);
        QCOMPARE(m_screen->lossesText(), QStringLiteral("сом 0"));

        m_screen->submitScan("999");
        QVERIFY(settle(*m_screen));
        QCOMPARE(snack(), QStringLiteral("Товар не найден в ревизии"));
        // The list follows the search text, not the cleared field.
        m_screen->setSearchText("333");
        // Two scans are sent without settling in between, so the second may arrive while the first
        // is still being saved. Both must count, giving 2.
        m_screen->submitScan("333");
        m_screen->submitScan("333");
        QVERIFY(settle(*m_screen));
        QCOMPARE(m_screen->lineCount(), 1);
        QCOMPARE(counted(lineOf("Соль")).toInt(), 2);
        // The search had narrowed the list to one line. It is cleared before the other products
        // are looked up.
        m_screen->setSearchText("");

        const QString tea = lineOf("Чай");
        // Zero is a real count, not an empty field, and the spaces around it are ignored.
        m_screen->saveQuantity(tea, " 0 ");
        QVERIFY(settle(*m_screen));
        QCOMPARE(counted(tea).toInt(), 0);
        for (const char* text : {"", "  ", "abc", "1.5"}) {
            m_screen->saveQuantity(tea, text);
            QVERIFY(settle(*m_screen));
            // Compared as a QVariant because toInt() would turn a NULL into 0 and hide a count
            // that had been erased.
            QCOMPARE(counted(tea), QVariant(0));
        }
        // The three lines now cover each outcome: Соль 2 of 2 matches, Хлеб 5 against 3 is a
        // surplus, Чай 0 against 4 is a shortage. Losses are 4 × 100 = 400; the surplus of 2 × 10
        // is not set off against them.
        m_screen->saveQuantity(lineOf("Хлеб"), "5");
        QVERIFY(settle(*m_screen));
        QCOMPARE(m_screen->matchCount(), 1);
        QCOMPARE(m_screen->surplusCount(), 1);
        QCOMPARE(m_screen->shortageCount(), 1);
        QCOMPARE(m_screen->lossesText(), QStringLiteral("сом 400"));
        QCOMPARE(m_screen->percentText(), QStringLiteral("100%"));
    }

    void differenceRows_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariantMap>("row");
        QTest::newRow("match") << "4" << QVariantMap{{"visible", true}, {"text", "✓ Совпадает"}, {"kind", "match"}};
        QTest::newRow("shortage") << "0"
                                  << QVariantMap{{"visible", true}, {"text", "-4 недостача"}, {"kind", "shortage"}};
        QTest::newRow("surplus") << " 6 "
                                 << QVariantMap{{"visible", true}, {"text", "+2 излишек"}, {"kind", "surplus"}};
        // An emptied field hides the row. Treating it as zero would show "-4 недостача" while the
        // user is still typing.
        QTest::newRow("empty") << "" << QVariantMap{{"visible", false}, {"text", QString()}, {"kind", QString()}};
    }
    void differenceRows() {
        QFETCH(QString, typed);
        QFETCH(QVariantMap, row);
        QCOMPARE(m_screen->difference(4, typed), row);
    }

    // Чай is counted as 7 against a stock of 4 and the other lines stay unchecked, which lets the
    // end of the test tell counted products from uncounted ones.
    void completion() {
        started();
        const QString tea = lineOf("Чай");
        m_screen->saveQuantity(tea, "7");
        QVERIFY(settle(*m_screen));
        // A failing completion keeps the count on screen.
        exec("CREATE TRIGGER refuse BEFORE UPDATE OF quantity ON products BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        m_screen->confirmComplete();
        QVERIFY(settle(*m_screen));
        // The user sees the general text; the trigger's "disk full" does not reach the snack bar.
        QCOMPARE(snack(), QStringLiteral("Ошибка при завершении ревизии"));
        QVERIFY(m_screen->held());
        QCOMPARE(m_screen->checkedCount(), 1);
        exec("DROP TRIGGER refuse");

        // "Применить" pressed twice: one completion.
        m_screen->confirmComplete();
        // Sent before the first has settled. If the second call reported a failure of its own, the
        // success message checked below would be replaced.
        m_screen->confirmComplete();
        QVERIFY(settle(*m_screen));
        QCOMPARE(snack(), QStringLiteral("Ревизия завершена. Остатки обновлены."));
        QVERIFY(!m_screen->held());
        QCOMPARE(value("SELECT quantity FROM products WHERE id = 'p1'").toInt(), 7);
        // Хлеб was never counted, so its stock stays at 3 rather than dropping to zero.
        QCOMPARE(value("SELECT quantity FROM products WHERE id = 'p2'").toInt(), 3);
        // The list behind the resume button reloads asynchronously, so the check retries until the
        // completed audit has left it.
        QTRY_VERIFY(!m_screen->resumeVisible());
    }

    // Both ways of leaving clear the held audit, but they differ afterwards: a saved draft is
    // offered for resuming, a cancelled audit is not.
    void draftAndCancelReturnToTheStartView() {
        started();
        m_screen->saveDraft();
        QVERIFY(settle(*m_screen));
        QVERIFY(!m_screen->held());
        QTRY_VERIFY(m_screen->resumeVisible());
        m_screen->resume();
        QVERIFY(settle(*m_screen));
        QVERIFY(m_screen->held());
        m_screen->cancelAudit();
        QVERIFY(settle(*m_screen));
        QVERIFY(!m_screen->held());
        QTRY_VERIFY(!m_screen->resumeVisible());
    }
};

// The generated .moc file has to be included after the class, because a Q_OBJECT class is defined
// here in a .cpp file.
QTEST_MAIN(TestAuditScreen)
#include "tst_audit_screen.moc"
