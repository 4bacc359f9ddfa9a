// The write-off screen's controller over a real database file: who sees costs, the lines' validity and
// the posting's texts, the catalogue's taps and bounds, and posting (checked, confirmed once, refused
// without a company or warehouse, kept whole on a failure).

#include "data/inventory_repository.h"
#include "data/power_sync_db.h"
#include "data/write_off_repository.h"
#include "localdb/run_task.h"
#include "providers/inventory_provider.h"
#include "providers/inventory_repository_provider.h"
#include "providers/write_off_provider.h"
#include "screens/common/picked_photos.h"
#include "screens/writeoff/write_off_item.h"
#include "screens/writeoff/write_off_screen_controller.h"
#include "support/local_queue.h"
#include "support/settle.h"
#include "support/test_snack_bars.h"

#include <QDir>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Declared before any use, so every build sees it as the type's metatype id.
Q_DECLARE_METATYPE(velkaro::AuthState)

using namespace velkaro;
using namespace velkaro::writeoff;

namespace {

// Waits for the task and returns its value, so the tests can read the database in plain sequence.
// An exception in the task fails the test that called it.
template <class T>
T run(QCoro::Task<T>&& task) {
    return runTask(std::move(task));
}

// An employee of company c1. Without a roleId the employee has no role at all, which is a
// different case from a roleId whose role could not be found.
Employee employee(const QString& id, std::optional<QString> roleId) {
    Employee::Data d;
    d.id = id;
    d.companyId = "c1";
    d.name = "Айгуль";
    d.roleId = std::move(roleId);
    return Employee(d);
}

Role role(QStringList permissions) {
    Role::Data d;
    d.id = "r1";
    d.companyId = "c1";
    d.permissions = std::move(permissions);
    return Role(d);
}

// Builds the signed-in state. The two flags leave the company or the warehouse unset, which is how
// the refusals are provoked; by default both are there.
AuthState session(std::optional<Employee> who, std::optional<Role> role, bool company = true,
                  bool warehouse = true) {
    AuthState s;
    if (company) s.currentCompany = Company(Company::Data{"c1", "Магазин", {}, {}});
    s.currentEmployee = std::move(who);
    s.currentRole = std::move(role);
    if (warehouse) s.selectedWarehouseId = QStringLiteral("w1");
    return s;
}

// A product without a cost, enough for checks on names, quantities and validity that need no
// database.
Product product(const QString& id, const QString& name, int quantity) {
    Product::Data d;
    d.id = id;
    d.name = name;
    d.quantity = quantity;
    return Product(d);
}

}  // namespace

// The controller is driven as the view would drive it, and the results are read from its lines,
// its signals, the snack bar and the database. Members are destroyed from the last to the first,
// so the controller goes before the container, and the container before the queue and the
// database.
class TestWriteOffScreen : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<PowerSyncDb> m_db;
    std::unique_ptr<velkaro::test::QueueOver> m_queue;
    std::unique_ptr<vx::ProviderContainer> m_container;
    std::unique_ptr<WriteOffScreenController> m_screen;

    int count(const char* sql) { return run(m_db->get(QString::fromLatin1(sql))).first().toInt(); }
    // The stock in the database. shownStock() gives the one in the product list, which may lag
    // behind until the list is read again.
    int stock(const QString& id) {
        return run(m_db->get("SELECT quantity FROM products WHERE id = ?", {id})).value("quantity").toInt();
    }
    // Gives the row in the list as it is shown now, so a product hidden by the search gives -1.
    int rowOf(const QString& id) {
        const QList<Product>& shown = m_screen->productModel().products();
        for (int i = 0; i < shown.size(); ++i)
            if (shown[i].id() == id) return i;
        return -1;
    }
    // Gives -1 instead of failing while the product is not in the list, so it can be polled during
    // a reload.
    int shownStock(const QString& id) {
        const int row = rowOf(id);
        return row < 0 ? -1 : m_screen->productModel().products().at(row).quantity();
    }
    // Looks the row up again for each tap, since the list may have been reordered or reloaded in
    // between.
    void tap(const QString& id, int times = 1) {
        for (int i = 0; i < times; ++i) m_screen->tapProduct(rowOf(id));
    }
    QList<int> quantities() {
        QList<int> out;
        for (const WriteOffItem& i : m_screen->items()) out << i.quantity;
        return out;
    }
    QString snack() { return testing::snackBars().message(); }
    // Starts the screen anew for the given session. Database and queue are kept, so a test can
    // call this again after init() and still find its products.
    void open(const AuthState& auth) {
        // The controller is attached to the container by a plain pointer, so it has to be gone
        // before the container is.
        m_screen.reset();
        m_container.reset();
        // The inventory gets its company and warehouse from fixed values and not from the session.
        // The catalogue therefore has products to tap even in the tests where the session lacks a
        // company or a warehouse.
        m_container = std::make_unique<vx::ProviderContainer>(std::vector<vx::Override>{
            testing::snackBarsOverride(),
            powerSyncDbProvider.overrideWithValue(m_db.get()),
            writeOffRepositoryProvider.overrideWithValue(std::make_shared<WriteOffRepository>(m_db.get(), m_queue->get())),
            writeOffSessionProvider.overrideWithValue(auth),
            inventoryRepositoryProvider.overrideWithValue(std::make_shared<InventoryRepository>(nullptr, m_db.get(), m_queue->get())),
            tableChangeSourceProvider.overrideWithValue(noTableChanges()),
            inventoryCompanyIdProvider.overrideWithValue(QStringLiteral("c1")),
            inventoryWarehouseIdProvider.overrideWithValue(QStringLiteral("w1"))});
        m_screen = std::make_unique<WriteOffScreenController>();
        m_screen->setWindowWidth(1280);
        m_screen->attach(m_container.get());
        // The products load asynchronously; a tap before Ready would find no row.
        QTRY_COMPARE(m_screen->catalogueStatus(), int(WriteOffScreenController::Ready));
    }
    // Two valid lines: tea x2 (cost 90) and bread x1 (no cost).
    void twoValidLines() {
        tap("p1", 2);
        tap("p2");
        // A line needs a comment or a photo to be posted. The index is the line's place in the
        // order of tapping: 0 is tea, 1 is bread.
        m_screen->setComment(0, "бой");
        m_screen->setComment(1, "плесень");
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        // The folder is the same for the whole run, so the file of the previous test is removed to
        // start from an empty database. cleanup() has closed it by then.
        QFile::remove(m_dir.filePath("velkaro.db"));
        m_db = run(PowerSyncDb::open(m_dir.filePath("velkaro.db")));
        m_queue = std::make_unique<velkaro::test::QueueOver>(m_db.get());
        // Three cases in one set: p0 has no stock, p1 has a barcode and a stock of 3, p2 has no
        // cost.
        run(m_db->execute(
            "INSERT INTO products (id, company_id, warehouse_id, name, barcode, quantity, cost_price) VALUES "
            "('p0', 'c1', 'w1', 'Соль', NULL, 0, 10), ('p1', 'c1', 'w1', 'Чай', 'XABC1', 3, 90), "
            "('p2', 'c1', 'w1', 'Хлеб', NULL, 10, NULL)"));
        // The snack bar object outlives the tests. Its last text is wiped, as one case of
        // refusedOrFailedKeepsTheLines expects an empty message.
        testing::snackBars().showInfo(QString());
        open(session(std::nullopt, std::nullopt));
    }

    // Taken down from the user to the used: the screen needs the container, the container's
    // repositories need the queue and the database.
    void cleanup() {
        m_screen.reset();
        m_container.reset();
        m_queue.reset();
        m_db.reset();
    }

    // A session without an employee counts as the owner, and so does the id "owner-" plus the
    // company's id. Anyone else needs a role that is present and holds more than write_offs:
    // "reports" or "settings" will do. A role id with no role behind it gives false, so costs stay
    // hidden while the role is unknown.
    void ownerRule_data() {
        QTest::addColumn<AuthState>("auth");
        QTest::addColumn<bool>("owner");
        QTest::newRow("no employee") << session(std::nullopt, std::nullopt) << true;
        QTest::newRow("owner id") << session(employee("owner-c1", std::nullopt), std::nullopt) << true;
        QTest::newRow("role missing") << session(employee("e1", QString("r1")), std::nullopt) << false;
        QTest::newRow("no role id") << session(employee("e1", std::nullopt), std::nullopt) << false;
        QTest::newRow("write_offs only") << session(employee("e1", QString("r1")), role({"write_offs"})) << false;
        QTest::newRow("with reports") << session(employee("e1", QString("r1")), role({"write_offs", "reports"}))
                                      << true;
        QTest::newRow("settings") << session(employee("e1", QString("r1")), role({"settings"})) << true;
    }
    void ownerRule() {
        QFETCH(AuthState, auth);
        QFETCH(bool, owner);
        QCOMPARE(isOwner(auth), owner);
    }

    // A line is valid with a photo or with a comment that is more than spaces. The spaces are
    // ignored for this check alone; " бой " counts as filled.
    void validityAndTexts() {
        WriteOffItem line(product("p1", "Чай", 3));
        QVERIFY(!line.isValid());
        line.comment = "   ";
        QVERIFY(!line.isValid());
        line.photos = {"/tmp/a.jpg"};
        QVERIFY(line.isValid());
        line.photos.clear();
        line.comment = " бой ";
        QVERIFY(line.isValid());

        WriteOffItem bad(product("p2", "Хлеб", 1));
        // Names just the lines that fail, in their order: the first line is valid and left out.
        QCOMPARE(invalidLinesMessage({line, bad, WriteOffItem(product("p3", "Мёд", 1))}),
                 QStringLiteral("Укажите комментарий или фото для: Хлеб, Мёд"));
        // An empty text is the sign that nothing is missing.
        QCOMPARE(invalidLinesMessage({line}), QString());

        // The form of the noun follows the number, "1 позиция" but "2 позиции". A sum of 0 is
        // still shown when amounts are allowed.
        QCOMPARE(confirmationText(1, true, "сом", 0),
                 QStringLiteral("Будет списана 1 позиция на сумму сом 0.\n\nЭто действие нельзя отменить."));
        // With amounts switched off the 500 passed in must not show up anywhere in the text.
        QCOMPARE(confirmationText(2, false, "сом", 500),
                 QStringLiteral("Будет списано 2 позиции.\n\nЭто действие нельзя отменить."));
        // The sum is rounded to whole units, 1234567.9 to 1234568, and grouped by thousands.
        QCOMPARE(
            confirmationText(3, true, "$", 1234567.9),
            QStringLiteral("Будет списано 3 позиции на сумму $ 1 234 568.\n\nЭто действие нельзя отменить."));
    }

    void photoSources() {
        QCOMPARE(photoSource("https://x.kg/a.png"), QUrl("https://x.kg/a.png"));
        QTemporaryDir outside;
        const QString foreign = outside.filePath("a.png");
        // Creates the file, so the refusal below comes from where it lies and not from its
        // absence.
        QFile(foreign).open(QIODevice::WriteOnly);
        QCOMPARE(photoSource(foreign), QUrl());
        // Test mode is on since initTestCase, so this is not the user's real data folder.
        const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QDir().mkpath(data);
        QFile(data + "/own.png").open(QIODevice::WriteOnly);
        QVERIFY(photoSource(data + "/own.png").isLocalFile());
        // As text this path begins with the data folder, yet it leads out of it. Comparing the
        // beginnings without resolving ".." would let it through.
        QCOMPARE(photoSource(data + "/../../../etc/passwd"), QUrl());

        // A photo picked on a line is readable from then on.
        tap("p1");
        m_screen->addPhotos(0, {QUrl::fromLocalFile(foreign)});
        QCOMPARE(m_screen->items()[0].photos, QStringList{foreign});
        QVERIFY(photoSource(foreign).isLocalFile());
        // The list of picked photos is not part of the controller and would stay for later tests,
        // so it is emptied here.
        velkaro::forgetPickedPhotosForTesting();
    }

    void tapsAndSteppersBounded() {
        tap("p0");
        QCOMPARE(m_screen->lineCount(), 0);  // no stock, no line
        // The first tap makes the line with 1, the next two raise it to the stock of 3, and the
        // last two change nothing.
        tap("p1", 5);
        QCOMPARE(quantities(), QList<int>{3});
        m_screen->increment(0);
        QCOMPARE(quantities(), QList<int>{3});
        // Two steps take 3 down to 1 and the other two do nothing: stepping down does not remove a
        // line.
        for (int i = 0; i < 4; ++i) m_screen->decrement(0);
        QCOMPARE(quantities(), QList<int>{1});

        // Bread's line is made at 10; the stock then falls to 4.
        tap("p2");
        run(m_db->execute("UPDATE products SET quantity = 4 WHERE id = 'p2'"));
        // The stock was changed behind the provider's back by plain SQL, so the provider is told
        // to read it again.
        m_container->invalidate(inventoryProvider);
        QTRY_COMPARE(shownStock("p2"), 4);
        // The line stands at 1, so six taps would make 7; they stop at 4, the stock on the tile.
        tap("p2", 6);  // the tile compares with the stock shown now
        QCOMPARE(quantities(), (QList<int>{1, 4}));
        // From 4, eight steps would make 12; they stop at 10, the stock the line copied when it
        // was made. The two limits differ on purpose of the test, and the larger one belongs to
        // the line.
        for (int i = 0; i < 8; ++i) m_screen->increment(1);  // the line with its own copy
        QCOMPARE(quantities(), (QList<int>{1, 10}));
        QCOMPARE(m_screen->totalQty(), 11);
    }

    void searchLowerCasedNotTrimmed() {
        // The query is kept in lower case and found inside the barcode XABC1, so neither case nor
        // position matters.
        m_screen->setSearchQuery("ABC");
        QCOMPARE(m_screen->searchQuery(), QStringLiteral("abc"));
        QCOMPARE(m_screen->productCount(), 1);  // by barcode
        m_screen->setSearchQuery("ХЛЕ");
        QCOMPARE(m_screen->productModel().products().at(0).id(), QStringLiteral("p2"));
        // The leading space is part of the query, and no name contains " хлеб".
        m_screen->setSearchQuery(" хлеб");
        QCOMPARE(m_screen->productCount(), 0);
    }

    void clearRemovesEverything() {
        twoValidLines();
        m_screen->addPhotos(0, {QUrl::fromLocalFile(m_dir.filePath("x.jpg"))});
        m_screen->clearLines();
        QCOMPARE(m_screen->lineCount(), 0);
        // The comment and photos belong to the line and not to the product, so tapping the same
        // product again starts with neither.
        tap("p1");
        QCOMPARE(m_screen->items()[0].comment, QString());
        QVERIFY(m_screen->items()[0].photos.isEmpty());
    }

    // The second column is the argument expected in posted(): true at 390, where the sheet is to
    // close, and false at 700.
    void postingChecksConfirmsOnceAndClears_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("closeSheet");
        QTest::newRow("390") << 390 << true;
        QTest::newRow("700") << 700 << false;
    }
    void postingChecksConfirmsOnceAndClears() {
        QFETCH(int, width);
        QFETCH(bool, closeSheet);
        m_screen->setWindowWidth(width);
        // The spies are connected before the first request, so a signal sent too early is counted
        // as well.
        QSignalSpy asked(m_screen.get(), &WriteOffScreenController::confirmRequested);
        QSignalSpy posted(m_screen.get(), &WriteOffScreenController::posted);

        m_screen->requestWriteOff();  // no lines: nothing
        QCOMPARE(asked.count(), 0);
        tap("p1", 2);
        tap("p2");
        m_screen->setComment(0, "  ");
        m_screen->requestWriteOff();
        QCOMPARE(snack(), QStringLiteral("Укажите комментарий или фото для: Чай, Хлеб"));
        // A photo makes the bread valid without a comment, so the next message names the tea
        // alone.
        m_screen->addPhotos(1, {QUrl::fromLocalFile(m_dir.filePath("bread.jpg"))});
        m_screen->requestWriteOff();
        QCOMPARE(snack(), QStringLiteral("Укажите комментарий или фото для: Чай"));
        QCOMPARE(asked.count(), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM write_offs"), 0);

        m_screen->setComment(0, "бой");
        m_screen->confirmWriteOff();  // no open confirmation: nothing
        m_screen->requestWriteOff();
        m_screen->requestWriteOff();  // already asking
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked[0][0].toString(), QStringLiteral("Подтвердить списание?"));
        // Two teas at 90 make 180; the bread has no cost and adds nothing.
        QCOMPARE(
            asked[0][1].toString(),
            QStringLiteral("Будет списано 2 позиции на сумму сом 180.\n\nЭто действие нельзя отменить."));
        m_screen->confirmWriteOff();
        // Comes before the first posting has been waited for. It must find no open confirmation,
        // or the stock would be lowered twice and a second header written.
        m_screen->confirmWriteOff();  // a double press
        QVERIFY(settle(*m_screen));

        QCOMPARE(count("SELECT COUNT(*) FROM write_offs"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM write_off_items"), 2);
        // Tea goes from 3 to 1 and bread from 10 to 9, each lowered once in spite of the double
        // press.
        QCOMPARE(stock("p1"), 1);
        QCOMPARE(stock("p2"), 9);
        QCOMPARE(snack(), QStringLiteral("Списано 2 позиции"));
        QCOMPARE(posted.count(), 1);
        // The signal tells the view whether to close the sheet, decided by the window width.
        QCOMPARE(posted[0][0].toBool(), closeSheet);
        QCOMPARE(m_screen->lineCount(), 0);
        QVERIFY(!m_screen->posting());
        // The product list follows the local table by itself.
        QTRY_COMPARE(shownStock("p1"), 1);
    }

    void nonOwnerConfirmsWithoutAmount() {
        // A role with write_offs alone may post but is not treated as the owner, so the text must
        // leave out the sum.
        open(session(employee("e1", QString("r1")), role({"write_offs"})));
        QVERIFY(!m_screen->owner());
        QSignalSpy asked(m_screen.get(), &WriteOffScreenController::confirmRequested);
        twoValidLines();
        m_screen->requestWriteOff();
        QCOMPARE(asked[0][1].toString(),
                 QStringLiteral("Будет списано 2 позиции.\n\nЭто действие нельзя отменить."));
        m_screen->cancelWriteOff();
        QCOMPARE(count("SELECT COUNT(*) FROM write_offs"), 0);
        // Works only because the cancel kept the lines: a request without lines asks nothing.
        m_screen->requestWriteOff();  // asks again after a cancel
        QCOMPARE(asked.count(), 2);
        m_screen->confirmWriteOff();
        QVERIFY(settle(*m_screen));
        // The write-off is signed with the employee of the session.
        QCOMPARE(run(m_db->get("SELECT employee_id, employee_name FROM write_offs")).values(),
                 (QVariantList{"e1", "Айгуль"}));
    }

    // The two refusals come with a text for the user. The failing write is provoked by a trigger
    // on the second product, after the first one's turn, and expects no snack bar text.
    void refusedOrFailedKeepsTheLines_data() {
        QTest::addColumn<AuthState>("auth");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("message");
        QTest::newRow("no company") << session(std::nullopt, std::nullopt, false) << QString()
                                    << "Списание не проведено: компания не определена";
        QTest::newRow("no warehouse") << session(std::nullopt, std::nullopt, true, false) << QString()
                                      << "Списание не проведено: склад не выбран";
        QTest::newRow("write fails") << session(std::nullopt, std::nullopt)
                                     << "CREATE TRIGGER refuse BEFORE UPDATE ON products WHEN OLD.id = 'p2' "
                                        "BEGIN SELECT RAISE(ABORT, 'disk full'); END"
                                     << "";
    }
    void refusedOrFailedKeepsTheLines() {
        QFETCH(AuthState, auth);
        QFETCH(QString, trigger);
        QFETCH(QString, message);
        // Replaces the screen that init() opened with one for this row's session.
        open(auth);
        if (!trigger.isEmpty()) run(m_db->execute(trigger));
        twoValidLines();
        m_screen->requestWriteOff();
        m_screen->confirmWriteOff();
        QVERIFY(settle(*m_screen));
        QCOMPARE(snack(), message);
        QCOMPARE(count("SELECT COUNT(*) FROM write_offs"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM write_off_items"), 0);
        QCOMPARE(stock("p1"), 3);
        // The lines keep their quantities, 2 and 1, so the user can put the cause right and post
        // again without entering them anew.
        QCOMPARE(quantities(), (QList<int>{2, 1}));
        // The busy mark has to fall after a failure too, or the screen would stay locked in
        // posting.
        QVERIFY(!m_screen->posting());
    }
};

QTEST_MAIN(TestWriteOffScreen)
#include "tst_write_off_screen.moc"
