// The quick creation form over a real database file: barcode states, generation, photo, save.

#include "data/arrival_repository.h"
#include "data/power_sync_db.h"
#include "localdb/run_task.h"
#include "providers/arrival_provider.h"
#include "providers/arrival_repository_provider.h"
#include "providers/camera_presence_provider.h"
#include "screens/arrival/quick_create_controller.h"
#include "support/local_queue.h"
#include "utils/barcode_generator.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace velkaro;
using namespace velkaro::arrival;

namespace {
// Hands the coroutine to runTask and returns its result directly, so test bodies read as plain
// sequential code.
template <class T>
T run(QCoro::Task<T>&& task) {
    // The named parameter is an lvalue here, so it has to be moved again to bind to an rvalue
    // reference.
    return runTask(std::move(task));
}
}  // namespace

// Qt Test calls init and cleanup around each test slot, so a test starts with a new database,
// queue, provider container and form. Tests drive the form through its public calls, then look at
// its signals and at the rows it left in the products table.
class TestQuickCreateForm : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // These members point into each other from bottom to top, and C++ destroys them in reverse
    // order of declaration. Keep the database first and the form last.
    std::unique_ptr<PowerSyncDb> m_db;
    std::unique_ptr<velkaro::test::QueueOver> m_queue;
    std::unique_ptr<vx::ProviderContainer> m_container;
    std::unique_ptr<QuickCreateProductController> m_form;

    // Spins the event loop until the barcode lookup has ended, or fails on timeout. It passes at
    // once when no lookup is running, so call it after the edit that starts one.
    void settle() { QTRY_VERIFY(!m_form->checking()); }

private slots:
    // Redirects QStandardPaths to test locations, away from the user's real data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The directory is shared by the whole run, so the previous test's file is removed first; on
    // the first run there is nothing to remove and the result is ignored.
    void init() {
        QFile::remove(m_dir.filePath("velkaro.db"));
        m_db = run(PowerSyncDb::open(m_dir.filePath("velkaro.db")));
        m_queue = std::make_unique<velkaro::test::QueueOver>(m_db.get());
        // Both products belong to company c1 but to different warehouses. The session below works
        // in w1, so p1 counts as a clash and p2 does not.
        run(m_db->execute(
            "INSERT INTO products (id, company_id, warehouse_id, name, barcode, quantity) VALUES "
            "('p1', 'c1', 'w1', 'Молоко', '4600001', 5), ('p2', 'c1', 'w2', 'Сыр', '4600002', 1)"));
        // The repository receives raw pointers to the database and the queue, so both must outlive
        // the container that holds it.
        auto repo = std::make_shared<ArrivalRepository>(m_db.get(), m_queue->get());
        m_container = std::make_unique<vx::ProviderContainer>(std::vector<vx::Override>{
            arrivalRepositoryProvider.overrideWithValue(repo),
            arrivalSessionProvider.overrideWithValue(ArrivalSession{"c1", QString("e1"), "w1"})});
        m_form = std::make_unique<QuickCreateProductController>();
        m_form->attach(m_container.get());
    }

    // Tears down in the reverse order of init: the form uses the container, and the container
    // holds the repository that points to the queue and the database.
    void cleanup() {
        m_form.reset();
        m_container.reset();
        m_queue.reset();
        m_db.reset();
    }

    // "Камера" is offered only where the system reports a camera; this machine (and its tests) has none.
    void cameraOfferedOnlyWithACamera() {
        QCOMPARE(m_form->cameraAvailable(), false);
        // Overrides camera presence alone, which is enough because this form neither looks up nor
        // saves anything.
        vx::ProviderContainer withCamera(
            std::vector<vx::Override>{cameraPresentProvider.overrideWithValue(true)});
        QuickCreateProductController form;
        // The spy is connected before attach, since the change signal is expected during that
        // call.
        QSignalSpy changed(&form, &QuickCreateProductController::cameraAvailableChanged);
        form.attach(&withCamera);
        QVERIFY(form.cameraAvailable());
        QCOMPARE(changed.size(), 1);
    }

    void barcodeStates() {
        m_form->barcodeEdited("460");
        QCOMPARE(m_form->barcodeState(), QStringLiteral("open"));  // too short to ask
        m_form->barcodeEdited("4600001");
        settle();
        QCOMPARE(m_form->barcodeState(), QStringLiteral("duplicate"));
        m_form->barcodeEdited("4600002");  // only in another warehouse
        settle();
        QCOMPARE(m_form->barcodeState(), QStringLiteral("unique"));

        // The code is already known to be a duplicate, so save refuses it before returning; the
        // error count is checked without waiting.
        QSignalSpy errors(m_form.get(), &QuickCreateProductController::error);
        m_form->barcodeEdited("4600001");
        settle();
        m_form->save({{"name", "Кефир"}, {"barcode", "4600001"}, {"sellingPrice", "50"}});
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("Этот штрихкод уже используется!"));

        // A lookup that fails is "not checked", never "unique".
        run(m_db->execute("DROP TABLE products"));
        m_form->barcodeEdited("4600009");
        settle();
        QCOMPARE(m_form->barcodeState(), QStringLiteral("notChecked"));
    }

    void generatedCodeIsFreeAndValid() {
        QSignalSpy changed(m_form.get(), &QuickCreateProductController::barcodeChanged);
        m_form->generate();
        settle();
        QCOMPARE(changed.count(), 1);
        // The last digit must match the EAN-13 checksum. For 2001234567893, used below, the digits
        // in odd places sum to 22 and those in even places to 25; 22 + 3 * 25 = 97, so the check
        // digit is 3.
        QVERIFY(isValidEan13(m_form->barcode()));
        QVERIFY(m_form->barcode().startsWith("200"));
        QCOMPARE(m_form->barcodeState(), QStringLiteral("unique"));
    }

    void photoExtensionChecked() {
        QSignalSpy errors(m_form.get(), &QuickCreateProductController::error);
        // The extension is taken from the path and lower-cased.
        m_form->setPhoto("/tmp/pics/Photo.JPG");
        QCOMPARE(m_form->photoExtensionText(), QStringLiteral("jpg"));
        m_form->setPhoto("/tmp/crop/abc.png", "JPG");  // a cropped file keeps the picked extension
        QCOMPARE(m_form->photoExtensionText(), QStringLiteral("jpg"));
        // A refused file emits an error and leaves the earlier photo in place; an empty path,
        // further down, removes it.
        m_form->setPhoto("/tmp/pics/run.sh");
        QCOMPARE(errors.count(), 1);
        QCOMPARE(m_form->photoPath(), QStringLiteral("/tmp/crop/abc.png"));  // unchanged
        m_form->setPhoto("");
        QVERIFY(m_form->photoPath().isEmpty());
    }

    void saveStoresWithZeroStockAndReturnsTheQuantity() {
        QSignalSpy created(m_form.get(), &QuickCreateProductController::created);
        QSignalSpy errors(m_form.get(), &QuickCreateProductController::error);
        // The padded name and barcode, and the decimal comma, check that input is normalised: the
        // row is later found by the trimmed barcode and holds a price of 12.5.
        m_form->save({{"name", " Кефир "},
                      {"barcode", " 2001234567893 "},
                      {"sellingPrice", "12,5"},
                      {"quantity", "4"},
                      {"unit", "л"}});
        QTRY_COMPARE(created.count(), 1);
        QCOMPARE(errors.count(), 0);
        // The entered quantity of 4 travels in the signal and in result(), while the stored
        // product keeps a stock of 0.
        QCOMPARE(created.at(0).at(1).toInt(), 4);
        const Row row = run(m_db->get("SELECT * FROM products WHERE barcode = '2001234567893'"));
        QCOMPARE(row.value("name").toString(), QStringLiteral("Кефир"));
        QCOMPARE(row.value("quantity").toInt(), 0);
        QCOMPARE(row.value("selling_price").toDouble(), 12.5);
        QCOMPARE(row.value("unit").toString(), QStringLiteral("л"));
        QCOMPARE(row.value("warehouse_id").toString(), QStringLiteral("w1"));
        QCOMPARE(m_form->result()->quantity, 4);

        // A store failure keeps the form usable with a message.
        QuickCreateProductController again;
        again.attach(m_container.get());
        QSignalSpy failed(&again, &QuickCreateProductController::error);
        // The trigger makes SQLite abort each insert into products. The barcode below is a new
        // one, so the failure comes from the store and not from the duplicate check.
        run(m_db->execute(
            "CREATE TRIGGER refuse BEFORE INSERT ON products BEGIN SELECT RAISE(ABORT, 'full'); END"));
        again.save({{"name", "Йогурт"}, {"barcode", "2009999999994"}, {"sellingPrice", "30"}});
        QTRY_COMPARE(failed.count(), 1);
        QVERIFY(failed.at(0).at(0).toString().startsWith(QStringLiteral("Ошибка сохранения: ")));
        QVERIFY(!again.saving());
    }

    // The dialog's fields live in the controller: a submit stores what they hold, and opening the
    // form again starts from empty fields instead of the previous product's.
    void submitStoresTheFieldsAndOpeningStartsAfresh() {
        QSignalSpy created(m_form.get(), &QuickCreateProductController::created);
        QSignalSpy errors(m_form.get(), &QuickCreateProductController::error);
        // The pointer is taken before open() and used after it, so open() has to reset this same
        // object and not replace it.
        QuickCreateFields* fields = m_form->fields();
        m_form->open("2001234567893");
        QCOMPARE(fields->quantity(), QStringLiteral("1"));
        fields->setName("Кефир");
        fields->setSellingPrice("12,5");
        fields->setMinStock("3");
        fields->setDescription("Свежий");
        fields->setStorefront(true);
        // Looks the unit up by its text, so the test does not depend on the order of the list.
        fields->setUnitIndex(int(m_form->units().indexOf("л")));
        m_form->submit();
        QTRY_COMPARE(created.count(), 1);
        QCOMPARE(created.at(0).at(1).toInt(), 1);
        const Row row = run(m_db->get("SELECT * FROM products WHERE barcode = '2001234567893'"));
        QCOMPARE(row.value("name").toString(), QStringLiteral("Кефир"));
        QCOMPARE(row.value("selling_price").toDouble(), 12.5);
        QCOMPARE(row.value("unit").toString(), QStringLiteral("л"));
        QCOMPARE(row.value("min_stock").toInt(), 3);
        QCOMPARE(row.value("description").toString(), QStringLiteral("Свежий"));
        QCOMPARE(row.value("is_public").toInt(), 1);

        QuickCreateProductController next;
        next.attach(m_container.get());
        QSignalSpy refused(&next, &QuickCreateProductController::error);
        // Leaves a stale name behind so that open() has something to clear.
        next.fields()->setName("Старое");
        next.open("2007777777773");
        QCOMPARE(next.barcode(), QStringLiteral("2007777777773"));
        // Compares the whole map, so a field added to values() must be added here with its
        // starting value.
        QCOMPARE(next.fields()->values(),
                 (QVariantMap{{"name", ""}, {"sellingPrice", ""}, {"costPrice", ""}, {"quantity", "1"},
                              {"minStock", ""}, {"description", ""}, {"storefront", false}, {"unit", "шт"}}));
        next.submit();
        QCOMPARE(refused.count(), 1);
        QCOMPARE(refused.at(0).at(0).toString(), QStringLiteral("Введите название товара"));
        // This spy watches the first form: its submit raised no error, and the refusal above
        // belongs to the second form alone.
        QCOMPARE(errors.count(), 0);
    }
};

// Runs on QCoreApplication, which gives the coroutines an event loop without needing a display.
QTEST_GUILESS_MAIN(TestQuickCreateForm)
#include "tst_quick_create_form.moc"
