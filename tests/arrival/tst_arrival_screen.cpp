// The goods receipt screen's controller over a real database file: scan-or-search, quick creation
// from the catalogue and from the keyboard wedge, the invoice's lines, and posting (one at a time,
// failures shown, never reported as done).

#include "support/local_queue.h"
#include "support/settle.h"
#include "support/test_snack_bars.h"
#include "localdb/run_task.h"
#include "data/arrival_repository.h"
#include "data/inventory_repository.h"
#include "data/power_sync_db.h"
#include "providers/arrival_provider.h"
#include "providers/arrival_repository_provider.h"
#include "providers/inventory_provider.h"
#include "providers/inventory_repository_provider.h"
#include "screens/arrival/arrival_barcode_target.h"
#include "screens/arrival/arrival_screen_controller.h"
#include "screens/arrival/quick_create_controller.h"
#include "screens/arrival/quick_create_requests.h"
#include "utils/barcode/barcode_router.h"
#include "utils/snack_bar.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace velkaro;
using namespace velkaro::arrival;

namespace {

// Waits for a task and returns its result. A task that was started earlier can be passed with
// std::move, which lets a test act while the task is suspended and collect the end later.
template <class T>
T run(QCoro::Task<T>&& task) {
    return runTask(std::move(task));
}

// Keeps the model's order, so comparing with a list checks both which products are shown and their
// sequence.
QStringList names(const ArrivalProductModel& model) {
    QStringList out;
    for (const Product& p : model.products().toList()) out << p.name();
    return out;
}

// Stands in for the snack bars during barcode routing and records the texts, infos apart from
// errors, so a test can compare them afterwards. The int that comes with an info message is
// ignored.
class Messages : public barcode::BarcodeMessages {
public:
    void showInfoSnackBar(const QString& message, int) override { infos << message; }
    void showErrorSnackBar(const QString& message) override { errors << message; }
    QStringList infos, errors;
};

}  // namespace

// Drives the controller as the screen would: calls go in, and the results are read from its
// models, its signals and the database. Much of the work finishes later on the event loop, so QTRY
// macros wait for such results before the next step. Every test gets a new database, queue,
// container and controller from init().
class TestArrivalScreen : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared in order of dependence. Members are destroyed in reverse, so the database outlives
    // the queue, container and controller built on it.
    std::unique_ptr<PowerSyncDb> m_db;
    std::unique_ptr<velkaro::test::QueueOver> m_queue;
    std::unique_ptr<vx::ProviderContainer> m_container;
    std::unique_ptr<ArrivalScreenController> m_screen;

    // Reads the column called "n", so every query passed here has to name its result with AS n.
    int count(const char* sql) { return run(m_db->get(QString::fromLatin1(sql))).value("n").toInt(); }
    int stock(const QString& id) {
        return run(m_db->get("SELECT quantity FROM products WHERE id = ?", {id})).value("quantity").toInt();
    }
    // Refers to the model's own list, so tests call it afresh after each action rather than
    // holding on to an element.
    const QList<ArrivalItem>& lines() { return m_screen->lineModel().lines(); }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        // The temporary directory lasts for the whole test class, so the previous test's file has
        // to be removed to begin with an empty database.
        QFile::remove(m_dir.filePath("velkaro.db"));
        m_db = run(PowerSyncDb::open(m_dir.filePath("velkaro.db")));
        m_queue = std::make_unique<velkaro::test::QueueOver>(m_db.get());
        // 60 products; by name the last ten lie past the first fifty.
        const std::function<void(Transaction&)> seed = [](Transaction& tx) {
            // Zero padding makes the names sort in number order, "Товар 01" to "Товар 60". Product
            // 59 gets id p59 and barcode 4600000059; each one starts with stock 2, cost 10 and
            // price 15.
            for (int i = 1; i <= 60; ++i)
                tx.execute(
                    "INSERT INTO products (id, company_id, warehouse_id, name, barcode, quantity, "
                    "cost_price, selling_price) VALUES (?, 'c1', 'w1', ?, ?, 2, 10.0, 15.0)",
                    {QString("p%1").arg(i), QString("Товар %1").arg(i, 2, 10, QChar('0')),
                     QString("46000000%1").arg(i, 2, 10, QChar('0'))});
        };
        run(m_db->writeTransaction(seed));
        auto repo = std::make_shared<ArrivalRepository>(m_db.get(), m_queue->get());
        // The session's company and warehouse must match the seeded c1 and w1, or the catalogue
        // would come up empty. The receipt and inventory repositories share one database and
        // queue, so a posting is visible to both.
        m_container = std::make_unique<vx::ProviderContainer>(std::vector<vx::Override>{
            testing::snackBarsOverride(),
            powerSyncDbProvider.overrideWithValue(m_db.get()),
            arrivalRepositoryProvider.overrideWithValue(repo),
            arrivalSessionProvider.overrideWithValue(ArrivalSession{"c1", QString("e1"), "w1"}),
            inventoryRepositoryProvider.overrideWithValue(
                std::make_shared<InventoryRepository>(nullptr, m_db.get(), m_queue->get())),
            tableChangeSourceProvider.overrideWithValue(noTableChanges()),
            inventoryCompanyIdProvider.overrideWithValue(QStringLiteral("c1")),
            inventoryWarehouseIdProvider.overrideWithValue(QStringLiteral("w1"))});
        m_screen = std::make_unique<ArrivalScreenController>();
        m_screen->setWide(true);
        m_screen->attach(m_container.get());
        // The catalogue loads after attach() has returned, so the tests may begin only once it is
        // ready. The cast is there because the status is exposed as an int.
        QTRY_COMPARE(m_screen->catalogueStatus(), int(ArrivalScreenController::Ready));
    }

    void cleanup() {
        // Takes down users before what they use: the controller works through the container, whose
        // repositories hold raw pointers to the database and queue.
        m_screen.reset();
        m_container.reset();
        m_queue.reset();
        m_db.reset();
    }

    void productPastTheFirstFiftyFoundBySearchAndByScan() {
        QCOMPARE(m_screen->productCount(), 60);
        // Typed in lower case to check that Cyrillic letters match regardless of case, which
        // SQLite's LIKE by default does only for ASCII.
        m_screen->setSearchQuery("товар 58");
        QCOMPARE(names(m_screen->productModel()), QStringList{"Товар 58"});

        // The spy has to exist before the scan, because a signal sent during the call would
        // otherwise be missed.
        QSignalSpy focus(m_screen.get(), &ArrivalScreenController::focusSearchRequested);
        m_screen->scanOrSearch("4600000059");
        QCOMPARE(lines().size(), 1);
        QCOMPARE(lines()[0].productId(), QStringLiteral("p59"));
        QCOMPARE(m_screen->searchQuery(), QString());  // field emptied after a match
        QCOMPARE(m_screen->productCount(), 60);
        QCOMPARE(focus.count(), 1);  // wide window: the field takes the focus again

        // The wedge's lookup (through the registered receipt target) sees the same whole catalogue.
        const barcode::BarcodeTargets targets = m_container->read(barcode::barcodeTargetsProvider);
        QVERIFY(targets.arrival);
        auto messages = std::make_shared<Messages>();
        run(barcode::routeBarcode("4600000060", "/income", targets, messages, [] { return true; }));
        // Product 60 differs from the scanned 59, so it becomes a second line instead of raising
        // the first one's quantity.
        QCOMPARE(lines().size(), 2);
        QCOMPARE(messages->infos, QStringList{"\"Товар 60\" добавлен в накладную"});
    }

    void unknownCodeSearchesAndOffersCreation() {
        QSignalSpy create(m_screen.get(), &ArrivalScreenController::quickCreateRequested);
        m_screen->scanOrSearch("");  // nothing
        QCOMPARE(m_screen->searchQuery(), QString());

        m_screen->setSearchType(int(SearchType::barcode));
        m_screen->scanOrSearch("999");
        QVERIFY(lines().isEmpty());
        // Unlike after a match, the text stays in the field, so that createFromSearch() can hand
        // it to the form as the new product's barcode.
        QCOMPARE(m_screen->searchQuery(), QStringLiteral("999"));
        QCOMPARE(m_screen->productCount(), 0);
        m_screen->createFromSearch();
        // takeFirst() also removes the signal from the spy, so the same call further down reads
        // the second request.
        QCOMPARE(create.takeFirst().at(0).toString(), QStringLiteral("999"));

        // By name the button opens the form with no code; a code in other letter case matches nothing.
        m_screen->setSearchType(int(SearchType::name));
        m_screen->createFromSearch();
        QCOMPARE(create.takeFirst().at(0).toString(), QString());
    }

    // The quantity typed in the form goes to the receipt line, not into stock. The product is
    // stored with 0 and posting adds the 6; storing 6 at once would count the goods twice.
    void quickCreationFromTheCatalogueJoinsTheDraft() {
        QuickCreateProductController* form = m_screen->quickCreateForm();
        QSignalSpy created(form, &QuickCreateProductController::created);
        form->save(
            {{"name", "Кефир"}, {"barcode", "2001234567893"}, {"sellingPrice", "40"}, {"quantity", "6"}});
        QTRY_COMPARE(created.count(), 1);
        // The test plays the dialog's part here: the product joins the draft when the form is
        // reported finished.
        m_screen->quickCreateFinished(form);
        QCOMPARE(lines().size(), 1);
        QCOMPARE(lines()[0].productName(), QStringLiteral("Кефир"));
        QCOMPARE(lines()[0].quantity(), 6);
        // Stored with stock 0; the catalogue was read again and shows it.
        QCOMPARE(count("SELECT quantity AS n FROM products WHERE barcode = '2001234567893'"), 0);
        // The 60 seeded products plus the new one. The catalogue is read again in the background,
        // hence the waiting comparison.
        QTRY_COMPARE(m_screen->productCount(), 61);
    }

    void unknownScanOpensTheFormOnTheShownScreen() {
        auto target = std::make_shared<ArrivalBarcodeTarget>(*m_container);
        auto messages = std::make_shared<Messages>();
        QSignalSpy asked(m_screen.get(), &ArrivalScreenController::quickCreateRequested);
        QuickCreateProductController* form = nullptr;
        // Picks up the form at the moment it is asked for. Each request brings its own form, so
        // the variable must be refreshed before the cancelled case uses it.
        connect(m_screen.get(), &ArrivalScreenController::quickCreateRequested, this,
                [&](const QString&) { form = m_screen->quickCreateForm(); });
        // The task is kept, not waited for: it stays suspended until the form is answered. Passing
        // it to run() here would block before the lines below could give that answer. Only the
        // receipt target is supplied; the others are null.
        auto routed = barcode::routeBarcode("2009876543210", "/income", {nullptr, nullptr, target, nullptr},
                                            messages, [] { return true; });
        QTRY_COMPARE(asked.count(), 1);  // once the database has not found the code either
        QCOMPARE(asked.at(0).at(0).toString(), QStringLiteral("2009876543210"));
        QVERIFY(form);
        QSignalSpy created(form, &QuickCreateProductController::created);
        form->save(
            {{"name", "Ряженка"}, {"barcode", "2009876543210"}, {"sellingPrice", "55"}, {"quantity", "3"}});
        QTRY_COMPARE(created.count(), 1);
        m_screen->quickCreateFinished(form);
        // The form has been finished by now, so the routing can resume, add the line and end.
        run(std::move(routed));
        QCOMPARE(lines().size(), 1);
        QCOMPARE(lines()[0].quantity(), 3);

        // A cancelled form adds nothing; without a shown screen nothing can be asked.
        auto cancelled = barcode::routeBarcode(
            "2000000000017", "/income", {nullptr, nullptr, target, nullptr}, messages, [] { return true; });
        // The slot that stores the form runs within the same signal the spy counts, so once the
        // count is 2 the variable already holds the second form.
        QTRY_COMPARE(asked.count(), 2);
        m_screen->quickCreateFinished(form);  // the new form, closed without saving
        run(std::move(cancelled));
        QCOMPARE(lines().size(), 1);
        m_screen.reset();
        // With the controller gone there is nobody to show the form, so the call must come back
        // empty rather than wait for an answer.
        const auto none = run(target->showQuickCreateProductDialog("2000000000024"));
        QVERIFY(!none);
    }

    void quickFormCategoriesAndPhoto() {
        QuickCreateProductController* form = m_screen->quickCreateForm();
        // Waits for the category list, which loads by itself, before adding to it.
        QTRY_COMPARE(form->categoriesStatus(), 1);
        QSignalSpy createdCategory(form, &QuickCreateProductController::categoryCreated);
        form->createCategory("   ", QString());  // a blank name does nothing
        // The surrounding spaces are trimmed off, as the label "Молочка" shows below. The single
        // signal counted next belongs to this call, so the blank name produced none.
        form->createCategory(" Молочка ", QString());
        QTRY_COMPARE(createdCategory.count(), 1);
        const QString categoryId = form->categoryId();
        QVERIFY(!categoryId.isEmpty());
        // Index 0 would not pass: the new category must be found further down the list.
        QTRY_VERIFY(form->categoryIndex() > 0);  // the new category is listed and chosen
        QCOMPARE(form->categoryItems().at(form->categoryIndex()).toMap().value("label").toString(),
                 "Молочка");

        // A picked photo goes to the crop dialog with its own type; the cropped file keeps that type.
        QSignalSpy crop(form, &QuickCreateProductController::cropRequested);
        QSignalSpy errors(form, &QuickCreateProductController::error);
        // The folder name has a dot and the extension is in capitals: the type must come from the
        // file name's last part and be lower-cased, giving "png".
        form->photoPicked(QUrl::fromLocalFile("/photos/shelf.v2/IMG_1.PNG"));
        QCOMPARE(crop.count(), 1);
        QCOMPARE(crop.at(0).at(1).toString(), QStringLiteral("png"));
        form->cropFinished("/tmp/crops/5f1c.png");
        QCOMPARE(form->photoExtensionText(), QStringLiteral("png"));
        // A GIF is refused with an error, and the photo chosen before stays in place.
        form->photoPicked(QUrl::fromLocalFile("/photos/anim.gif"));
        QCOMPARE(errors.count(), 1);
        QCOMPARE(form->photoPath(), QStringLiteral("/tmp/crops/5f1c.png"));  // unchanged

        // The save stores the chosen category.
        form->setPhoto(QString());
        QSignalSpy created(form, &QuickCreateProductController::created);
        // No quantity is given, and the product is still created.
        form->save({{"name", "Сметана"}, {"barcode", "2001111111116"}, {"sellingPrice", "30"}});
        QTRY_COMPARE(created.count(), 1);
        QCOMPARE(run(m_db->get("SELECT category_id FROM products WHERE barcode = '2001111111116'"))
                     .value("category_id")
                     .toString(),
                 categoryId);
    }

    void invoiceLines() {
        // Narrows the list to one product, because tapProduct() takes a row of what is currently
        // shown; row 0 is then p1.
        m_screen->setSearchQuery("Товар 01");
        m_screen->tapProduct(0);
        m_screen->tapProduct(0);
        // The second tap raises the existing line to 2 instead of adding another, so the counts
        // read one position and two units.
        QCOMPARE(lines()[0].quantity(), 2);
        QCOMPARE(m_screen->countsText(), QStringLiteral("Позиций: 1, Единиц: 2"));
        const QString id = lines()[0].id();
        m_screen->setPrices(id, "", "abc");  // nothing readable: both prices kept
        QCOMPARE(lines()[0].costPrice(), 10.0);
        QCOMPARE(lines()[0].sellingPrice(), 15.0);
        m_screen->setPrices(id, "12.5", "");
        QCOMPARE(lines()[0].costPrice(), 12.5);
        // Each field is judged on its own: "1.2.3" is not a number and leaves the cost at 12.5,
        // while "17,5" is read as 17.5. Dropping the comma would have given 175.
        m_screen->setPrices(id, "1.2.3", "17,5");  // a comma is the decimal point, not dropped
        QCOMPARE(lines()[0].costPrice(), 12.5);
        QCOMPARE(lines()[0].sellingPrice(), 17.5);
        m_screen->setPrices(id, "", "15");
        // The edit fields show the shortest form of a number: 12.5 as "12.5" and 15 as "15", with
        // no trailing zeros.
        QCOMPARE(m_screen->lineModel().index(0).data(ArrivalLineModel::CostFieldRole).toString(), "12.5");
        QCOMPARE(m_screen->lineModel().index(0).data(ArrivalLineModel::SellingFieldRole).toString(), "15");
        // From 2 the first call leaves 1, and the second removes the line, so no line with
        // quantity 0 can remain.
        m_screen->decrement(id);
        m_screen->decrement(id);  // at 1 the line goes away
        QCOMPARE(m_screen->lineCount(), 0);
        QCOMPARE(m_screen->countsText(), QStringLiteral("Позиций: 0, Единиц: 0"));
    }

    void postingOnceWithMessage() {
        // The inventory list is shown elsewhere; it follows the local products table, so the posting
        // reaches it with nobody refreshing it by hand.
        auto inventoryStock = [this] {
            // While the list has no value yet, an empty one is used and the result is -1, which
            // cannot be mistaken for real stock.
            for (const Product& p : m_container->read(inventoryProvider).valueOr({}))
                if (p.id() == "p1") return p.quantity();
            return -1.0;
        };
        // The callback does nothing; the subscription is held so that the inventory stays listened
        // to for the whole test, as it would be with its list on screen.
        vx::Subscription inventory = m_container->listen(inventoryProvider, [](const auto&) {});
        QTRY_COMPARE(inventoryStock(), 2.0);
        m_screen->scanOrSearch("4600000001");
        QTRY_COMPARE(m_screen->lineCount(), 1);  // before the catalogue is in, the scan asks the database
        m_screen->setComment("накладная 7");
        // F2 while held: the repeats must not post again (the first may already be done when a fast
        // local write lets the posting finish at once).
        m_screen->post(true);
        // Whether the first posting is still running or already done, neither later call may store
        // a receipt: one arrival and a stock of 2 + 1 = 3 are expected.
        m_screen->post(true);
        m_screen->post(false);
        QTRY_VERIFY(!m_screen->posting());
        QCOMPARE(count("SELECT COUNT(*) AS n FROM arrivals"), 1);
        QCOMPARE(stock("p1"), 3);
        QCOMPARE(m_screen->lineCount(), 0);
        QCOMPARE(m_screen->comment(), QString());
        QCOMPARE((&testing::snackBars())->message(), QStringLiteral("Приход успешно сохранен! (F2)"));
        QTRY_COMPARE(inventoryStock(), 3.0);

        // An empty invoice does nothing.
        QSignalSpy posted(m_screen.get(), &ArrivalScreenController::posted);
        m_screen->post(false);
        // Lets outstanding work finish before counting. A zero read straight after the call would
        // also appear if the signal were merely late.
        QVERIFY(settle(*m_screen));
        QCOMPARE(posted.count(), 0);
    }

    void failedPostingIsShownAndKeepsTheDraft() {
        // Refuses the receipt's lines, so the posting breaks after it has begun to write and must
        // be rolled back as a whole.
        run(
            m_db->execute("CREATE TRIGGER refuse BEFORE INSERT ON arrival_items "
                          "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
        m_screen->scanOrSearch("4600000001");
        QTRY_COMPARE(m_screen->lineCount(), 1);
        m_screen->setComment("накладная 8");
        QSignalSpy failed(m_screen.get(), &ArrivalScreenController::postFailed);
        QSignalSpy posted(m_screen.get(), &ArrivalScreenController::posted);
        m_screen->post(false);
        QVERIFY(settle(*m_screen));
        QCOMPARE(failed.count(), 1);
        // The database's own error text reaches the user, and the snack bar shows the same message
        // as the signal carries.
        QVERIFY(failed.at(0).at(0).toString().contains("disk full"));
        QCOMPARE((&testing::snackBars())->message(), failed.at(0).at(0).toString());
        QCOMPARE(posted.count(), 0);
        // Lines and comment survive the failure, so the user can post again without entering them
        // anew. The database keeps no arrival, and the stock is still the seeded 2.
        QCOMPARE(m_screen->lineCount(), 1);
        QCOMPARE(m_screen->comment(), QStringLiteral("накладная 8"));
        QCOMPARE(count("SELECT COUNT(*) AS n FROM arrivals"), 0);
        QCOMPARE(stock("p1"), 2);
    }

    void texts() {
        // A new controller searches by name, so this hint is there before any type has been set.
        QCOMPARE(m_screen->searchHint(), QStringLiteral("Поиск по названию или артикулу..."));
        m_screen->setSearchType(int(SearchType::barcode));
        QCOMPARE(m_screen->searchHint(), QStringLiteral("Отсканируйте или введите штрихкод..."));
        m_screen->setSort(int(ArrivalSortType::stockDesc));
        QCOMPARE(m_screen->sortLabel(), QStringLiteral("Остаток ↓"));
        // The entry at index 4 is the stock-descending sort chosen just above, and the menu must
        // mark it as selected.
        QVERIFY(m_screen->sortItems().at(4).toMap().value("selected").toBool());
    }
};

QTEST_MAIN(TestArrivalScreen)
#include "tst_arrival_screen.moc"
