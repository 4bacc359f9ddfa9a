// The storefront catalogue and the storefront editor over a real SQLite file with its write queue (the
// backend is unreachable, so queued rows stay pending): the filter and the count, the switch and the
// bulk actions with their queue rows, and the editor's photos, description and save.

#include "support/local_queue.h"
#include "support/run_task.h"
#include "support/settle.h"
#include "support/test_snack_bars.h"
#include "data/inventory_repository.h"
#include "data/power_sync_db.h"
#include "providers/auth_provider.h"
#include "providers/inventory_repository_provider.h"
#include "providers/product_photo_provider.h"
#include "screens/delivery/trivo_catalog_screen_controller.h"
#include "screens/delivery/trivo_product_editor_controller.h"

#include <qcorosignal.h>
#include <QImage>
#include <QImageReader>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace velkaro;
using namespace velkaro::delivery;

namespace {

// A signal has come (perhaps already, when a local read ended before the caller looked).
bool arrived(QSignalSpy& spy) {
    // The condition is checked before waiting, so a signal already recorded counts at once. The
    // spy must be created before the action that emits; after 10 seconds the result is false.
    return QTest::qWaitFor([&spy] { return !spy.isEmpty(); }, 10000);
}

// Stands behind the selected warehouse for the whole container. Its w1 is the warehouse
// addProduct() writes, so those products are the ones the screen loads.
const vx::StateProvider<std::optional<QString>> testWarehouse{
    "testWarehouse", [](vx::Ref&) { return std::optional<QString>("w1"); }};

// What the photo uploads saw, and how they end: with a web address, failing, or held until released.
struct Uploads : QObject {
    Q_OBJECT
public:
    // Paths in the order in which uploads began, including those that later fail.
    QStringList files;
    QString failure;
    bool hold = false;
    // Counts successful uploads and numbers their addresses: the first gives 1.jpg, the fourth
    // 4.jpg.
    int next = 0;
signals:
    void released();
};

// The path is taken by value, so the coroutine owns it while suspended. The failure text is copied
// before the wait, so changing it later has no effect on an upload already held.
QCoro::Task<QString> upload(Uploads* uploads, QString path) {
    uploads->files << path;
    const QString failure = uploads->failure;
    // One released() resumes all uploads that are waiting at that moment.
    if (uploads->hold) co_await qCoro(uploads, &Uploads::released);
    if (!failure.isEmpty()) throw std::runtime_error(failure.toStdString());
    co_return QStringLiteral("https://cdn.test/images/%1.jpg").arg(++uploads->next);
}

}  // namespace

class TestStorefrontCatalog : public QObject, protected test::LocalQueue {
    Q_OBJECT

    std::unique_ptr<vx::ProviderContainer> m_c;
    // A member and not part of the container, because the uploader holds a plain pointer to it and
    // a held upload may resume after the page has gone.
    Uploads m_uploads;

    // The pending rows of one table, oldest first, so q[0] is the first change queued. Payloads
    // are already decoded into maps.
    QList<QVariantMap> queued(const QString& table = QStringLiteral("products")) {
        QList<QVariantMap> out;
        for (const Row& r : rows("SELECT * FROM sync_outbox WHERE table_name = ? ORDER BY seq", {table}))
            out << QVariantMap{{"operation", r.value("operation")}, {"payload", test::payloadOf(r)}};
        return out;
    }
    QString message() const { return testing::snackBars().message(); }

    // Writes straight to the table and so past the queue: whatever queued() returns later comes
    // from the code under test. Arguments left out are stored as NULL, and the fixed old
    // updated_at lets a test see that a write has moved it.
    void addProduct(const QString& id, const QString& name, bool isPublic = false, const QVariant& sku = {},
                    const QVariant& barcode = {}, double price = 100, const QVariant& b2cPrice = {},
                    const QVariant& description = {}, const QVariant& b2cDescription = {},
                    const QVariant& imageUrl = {}) {
        exec("INSERT INTO products (id, company_id, warehouse_id, category_id, name, sku, barcode, selling_price, "
             "b2c_price, quantity, unit, is_public, description, b2c_description, image_url, product_type, created_at, "
             "updated_at) VALUES (?, 'co', 'w1', 'c1', ?, ?, ?, ?, ?, 7, 'шт', ?, ?, ?, ?, 'retail', "
             "'2025-01-10T09:00:00.000000', '2025-01-10T09:00:00.000000')",
             {id, name, sku, barcode, price, b2cPrice, isPublic ? 1 : 0, description, b2cDescription, imageUrl});
    }

    std::unique_ptr<TrivoCatalogScreenController> screen() {
        auto ctl = std::make_unique<TrivoCatalogScreenController>();
        // Set up before attach(), which starts the load, so that the signal can't be missed.
        QSignalSpy loaded(ctl.get(), &TrivoCatalogScreenController::loaded);
        ctl->attach(m_c.get());
        // QVERIFY returns without a value when it fails, which a function returning a pointer
        // can't do, hence the lambda. After a failure the test is marked as failed but still gets
        // its controller.
        [&] { QVERIFY(arrived(loaded)); }();
        return ctl;
    }
    // Reads the model after filtering and sorting, row by row, as the view would show it.
    QStringList shownNames(const TrivoCatalogScreenController& ctl) {
        QStringList out;
        for (int r = 0; r < ctl.model().rowCount(); ++r) out << ctl.model().shownAt(r)->name();
        return out;
    }
    // Returns -1 for a product that is absent or filtered out. Names are unique within a test, so
    // the first match is enough.
    int rowOf(const TrivoCatalogScreenController& ctl, const QString& name) {
        for (int r = 0; r < ctl.model().rowCount(); ++r)
            if (ctl.model().shownAt(r)->name() == name) return r;
        return -1;
    }
    TrivoProductEditorController* editor(TrivoCatalogScreenController& ctl, const QString& name) {
        // Opening an editor starts loads of its own; checking or editing before they end would
        // race with them. Callers test the result for null and do not delete it.
        TrivoProductEditorController* e = ctl.editorFor(rowOf(ctl, name));
        // An editor whose loads never end is no editor to test.
        if (e && !QTest::qWaitFor([e] { return e->pendingTasks() == 0; })) return nullptr;
        return e;
    }
    // The name depends on the width alone, so two calls with the same width write the same file.
    QString pngFile(int width, int height) {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(Qt::darkGreen);
        const QString path = m_dir.filePath(QStringLiteral("picked-%1.png").arg(width));
        image.save(path, "PNG");
        return path;
    }

private slots:
    void init() {
        // Must come first: the overrides below take pointers to the database and the outbox that
        // this opens.
        openQueue();
        m_uploads.files.clear();
        m_uploads.failure.clear();
        m_uploads.hold = false;
        m_uploads.next = 0;
        PowerSyncDb* db = m_db.get();
        Uploads* uploads = &m_uploads;
        // The repository gets no backend, just the test's database and outbox, so its changes land
        // where value() and queued() look. The uploader is replaced by upload(), and the warehouse
        // follows testWarehouse.
        m_c = std::make_unique<vx::ProviderContainer>(std::vector<vx::Override>{
            powerSyncDbProvider.overrideWithValue(db),
            inventoryRepositoryProvider.overrideWithValue(std::make_shared<InventoryRepository>(nullptr, db, m_outbox.get())),
            selectedWarehouseIdProvider.overrideWith([](vx::Ref& ref) { return ref.watch(testWarehouse); }),
            inventory::productPhotoUploaderProvider.overrideWithValue(
                inventory::PhotoUploader([uploads](QString path) { return upload(uploads, std::move(path)); })),
            testing::snackBarsOverride()});
    }
    void cleanup() {
        // The container goes before the queue is closed, since its providers still point to the
        // database and the outbox.
        m_c.reset();
        closeQueue();
    }

    void filterAndCount_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("onlyEnabled");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("emptyText");
        // The products are inserted in another order, so this row also proves the sorting.
        QTest::newRow("everything, by name") << "" << false
            << QStringList{"Айран", "Вода", "Каша", "Лепёшка", "Мёд", "Плов", "Самса", "Сок", "Хлеб", "Чай"} << "";
        QTest::newRow("chip: the two enabled") << "" << true << QStringList{"Вода", "Мёд"} << "";
        // Matches part of ABC-99, so neither the case nor the full length has to agree.
        QTest::newRow("lower case finds a SKU in capitals") << "abc-9" << false << QStringList{"Сок"} << "";
        QTest::newRow("a barcode's letters, any case") << "x47" << false << QStringList{"Чай"} << "";
        QTest::newRow("name, case ignored") << "ХЛЕ" << false << QStringList{"Хлеб"} << "";
        // The same word without the leading blank would find Сок: the query is not trimmed.
        QTest::newRow("blanks are part of the query") << " сок" << false << QStringList{} << "Ничего не найдено";
        QTest::newRow("a query that matches nothing") << "zzz" << false << QStringList{} << "Ничего не найдено";
        // The letter occurs in Вода, Плов and Сок, but of these only Вода is enabled, so both
        // conditions must hold at once.
        QTest::newRow("chip and query") << "о" << true << QStringList{"Вода"} << "";
    }
    void filterAndCount() {
        QFETCH(QString, query);
        QFETCH(bool, onlyEnabled);
        QFETCH(QStringList, shown);
        QFETCH(QString, emptyText);
        const QStringList names{"Хлеб", "Вода", "Сок", "Чай", "Мёд", "Плов", "Самса", "Айран", "Каша", "Лепёшка"};
        for (int i = 0; i < names.size(); ++i)
            addProduct(QStringLiteral("p%1").arg(i), names[i], names[i] == "Вода" || names[i] == "Мёд",
                       names[i] == "Сок" ? QVariant("ABC-99") : QVariant(),
                       names[i] == "Чай" ? QVariant("4870X47") : QVariant());
        addProduct("other", "Чужой", true);
        // addProduct() always writes w1, so the product is moved afterwards. It is enabled: if
        // other warehouses leaked in, the count would read 3 of 11 and not 2 of 10.
        exec("UPDATE products SET warehouse_id = 'w2' WHERE id = 'other'");
        auto ctl = screen();
        ctl->setSearchText(query);
        ctl->setOnlyEnabled(onlyEnabled);
        QCOMPARE(shownNames(*ctl), shown);
        QCOMPARE(ctl->emptyText(), emptyText);
        // The count names every loaded product of the warehouse, whatever the filter shows.
        QCOMPARE(ctl->countLine(), QStringLiteral("2 из 10 товаров в каталоге"));
    }

    void emptyWarehouseAndChipWithNothingEnabled() {
        auto ctl = screen();
        QCOMPARE(ctl->emptyText(), QStringLiteral("Нет товаров на складе"));
        addProduct("p1", "Хлеб");
        // The row was inserted behind the controller's back, so the list has to be read again to
        // contain it.
        ctl->loadProducts();
        QVERIFY(settle(*ctl));
        ctl->setOnlyEnabled(true);
        // One product is loaded but hidden by the chip. Without a search text the answer is the
        // empty-warehouse text, not the "nothing found" one.
        QCOMPARE(ctl->emptyText(), QStringLiteral("Нет товаров на складе"));
    }

    void tileTexts() {
        // The storefront price wins and is rounded to whole units, 120.5 to 121. As it differs
        // from the warehouse price, that one is shown too.
        addProduct("p1", "Хлеб", false, {}, {}, 100, 120.5);
        // Equal prices: the warehouse price would repeat the first and is left out.
        addProduct("p2", "Вода", false, {}, {}, 45, 45);
        // Without a storefront price the selling price is shown, 1250.4 as 1250, and again there
        // is nothing to add.
        addProduct("p3", "Сок", false, {}, {}, 1250.4);
        auto ctl = screen();
        // Looks the row up by name, so the checks don't depend on the sort order.
        const auto text = [&](const QString& name, int role) {
            return ctl->model().data(ctl->model().index(rowOf(*ctl, name)), role).toString();
        };
        QCOMPARE(text("Хлеб", TrivoCatalogModel::PriceTextRole), QStringLiteral("121 сом"));
        QCOMPARE(text("Хлеб", TrivoCatalogModel::WarehousePriceRole), QStringLiteral("(склад: 100)"));
        QCOMPARE(text("Вода", TrivoCatalogModel::WarehousePriceRole), QString());
        QCOMPARE(text("Сок", TrivoCatalogModel::PriceTextRole), QStringLiteral("1250 сом"));
        QCOMPARE(text("Сок", TrivoCatalogModel::WarehousePriceRole), QString());
        QCOMPARE(text("Сок", TrivoCatalogModel::QuantityTextRole), QStringLiteral("7 шт"));
    }

    void switchWritesTheFlagAndQueuesOnlyIt() {
        addProduct("p1", "Хлеб");
        auto ctl = screen();
        ctl->togglePublic(0);
        // No event loop runs between the two calls, so the first is still busy. If the second
        // counted, it would switch the product off again.
        ctl->togglePublic(0);  // a second tap while the first runs does nothing more
        QVERIFY(settle(*ctl));
        QCOMPARE(value("SELECT is_public FROM products WHERE id = 'p1'").toInt(), 1);
        // Timestamps in this fixed format sort as text in the order of time.
        QVERIFY(value("SELECT updated_at FROM products WHERE id = 'p1'").toString() > "2025-01-10T09:00:00.000000");
        QVERIFY(ctl->model().shownAt(0)->isPublic());
        QCOMPARE(ctl->countLine(), QStringLiteral("1 из 1 товаров в каталоге"));
        const QList<QVariantMap> q = queued();
        QCOMPARE(q.size(), 1);
        QCOMPARE(q[0]["operation"].toString(), QStringLiteral("update"));
        const QVariantMap payload = q[0]["payload"].toMap();
        // A map lists its keys alphabetically, hence the order. No other column may be sent, or a
        // stale copy of it could overwrite a newer value elsewhere.
        QCOMPARE(QStringList(payload.keys()), (QStringList{"id", "is_public", "updated_at"}));
        // The table stores 1, while the queue carries a real boolean.
        QCOMPARE(payload["is_public"], QVariant(true));
    }

    void failedLocalWriteQueuesNothingAndKeepsTheList() {
        addProduct("p1", "Хлеб");
        auto ctl = screen();
        // Created after the list was loaded: reading still works, but every UPDATE on products is
        // aborted.
        exec("CREATE TRIGGER no_update BEFORE UPDATE ON products BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
        QSignalSpy toggled(ctl.get(), &TrivoCatalogScreenController::toggled);
        ctl->togglePublic(0);
        QVERIFY(arrived(toggled));
        // The signal also comes after a failure, carrying false, so a waiting page is not left
        // hanging.
        QCOMPARE(toggled.first().first().toBool(), false);
        QVERIFY(!ctl->model().shownAt(0)->isPublic());
        QSignalSpy bulk(ctl.get(), &TrivoCatalogScreenController::bulkEnded);
        ctl->enableAll();
        QVERIFY(arrived(bulk));
        QCOMPARE(bulk.first().first().toBool(), false);
        // A change that was not stored locally must not be queued, or the backend would receive
        // something this device doesn't have.
        QCOMPARE(queued().size(), 0);
        QCOMPARE(value("SELECT is_public FROM products WHERE id = 'p1'").toInt(), 0);
    }

    void enableAllOnAnEmptyListQueuesNothingAndSaysSo() {
        // The snack bars are shared by all tests; clearing them makes sure that the text checked
        // below comes from this run.
        testing::snackBars().hide();
        auto ctl = screen();
        QCOMPARE(ctl->enableAllText(), QStringLiteral("Все 0 товаров станут доступны для заказа через Trivo."));
        ctl->enableAll();
        QVERIFY(settle(*ctl));
        QCOMPARE(queued().size(), 0);
        // With nothing to switch, the action still counts as a success and says so.
        QCOMPARE(message(), QStringLiteral("Все товары включены и синхронизированы"));
    }

    void bulkActionsSwitchTheLoadedProductsOnly() {
        addProduct("p1", "Хлеб");
        addProduct("p2", "Вода", true);
        auto ctl = screen();
        // Joins the warehouse after the list was read: the bulk action leaves it alone.
        addProduct("late", "Поздний");
        // The action goes by the products it has loaded and not by everything in the warehouse, so
        // late keeps its 0.
        ctl->enableAll();
        QVERIFY(settle(*ctl));
        QCOMPARE(value("SELECT group_concat(id || '=' || is_public, ' ') FROM (SELECT * FROM products ORDER BY id)")
                     .toString(),
                 QStringLiteral("late=0 p1=1 p2=1"));
        QList<QVariantMap> q = queued();
        // p2 was enabled already and still gets a row: the action does not leave out products that
        // need no change.
        QCOMPARE(q.size(), 2);
        for (const QVariantMap& row : q)
            QCOMPARE(QStringList(row["payload"].toMap().keys()), (QStringList{"id", "is_public", "updated_at"}));
        QCOMPARE(message(), QStringLiteral("Все товары включены и синхронизированы"));
        // The list was read again: the late product is listed now, and every loaded one goes off.
        QCOMPARE(ctl->loadedCount(), 3);
        // p1 and p2 are on, while late has just joined the list and is still off.
        QCOMPARE(ctl->countLine(), QStringLiteral("2 из 3 товаров в каталоге"));
        ctl->disableAll();
        QVERIFY(settle(*ctl));
        QCOMPARE(value("SELECT sum(is_public) FROM products").toInt(), 0);
        // Each product's pending row now says off (the queue may fold a product's rows into one).
        QHash<QString, QVariant> last;
        // Rows come oldest first and insert() replaces, so each product ends up with its latest
        // flag, whether or not the queue has folded its rows.
        for (const QVariantMap& row : queued())
            last.insert(row["payload"].toMap()["id"].toString(), row["payload"].toMap()["is_public"]);
        QCOMPARE(last.size(), 3);
        for (const QVariant& flag : last) QCOMPARE(flag, QVariant(false));
        QCOMPARE(message(), QStringLiteral("Все товары скрыты"));
    }

    void editorStartsFromTheProductAndSavesOnlyOnSave() {
        // Has a product description but no storefront one, and a SKU but no barcode, to bring out
        // the fallbacks checked below.
        addProduct("p1", "Хлеб", false, "SKU-1", {}, 100, 120, "Свежий хлеб", {});
        auto ctl = screen();
        TrivoProductEditorController* e = editor(*ctl, "Хлеб");
        QVERIFY(e);
        // Without a storefront description the editor starts from the product's own.
        QCOMPARE(e->description(), QStringLiteral("Свежий хлеб"));
        QCOMPARE(e->codesLine(), QStringLiteral("SKU: SKU-1 · —"));
        // The locked row shows the product's price, the preview the storefront price.
        QCOMPARE(e->priceText(), QStringLiteral("100 сом"));
        QCOMPARE(e->previewPriceText(), QStringLiteral("120 сом"));

        e->setOffered(true);
        // Blanks count as no description: the preview returns to the product's text, and saving
        // stores none.
        e->setDescription(QStringLiteral("   "));
        QCOMPARE(e->previewDescription(), QStringLiteral("Свежий хлеб"));
        // Gives a write started too early the chance to show up before the checks that nothing was
        // stored or queued.
        QCoreApplication::processEvents();
        QCOMPARE(queued().size(), 0);
        QCOMPARE(value("SELECT is_public FROM products WHERE id = 'p1'").toInt(), 0);

        QSignalSpy closing(e, &TrivoProductEditorController::closeRequested);
        // Both spies exist before save(), because the list may be read again before the test gets
        // round to waiting for it.
        QSignalSpy reloaded(ctl.get(), &TrivoCatalogScreenController::loaded);
        e->save();
        e->save();  // busy: one save
        QVERIFY(arrived(closing));
        QCOMPARE(closing.first().first().toBool(), true);
        QCOMPARE(message(), QStringLiteral("Сохранено"));
        const Row row = rows("SELECT b2c_description, is_public, image_url FROM products WHERE id = 'p1'").first();
        QVERIFY(json::isNone(row.value("b2c_description")));
        QCOMPARE(row.value("is_public").toInt(), 1);
        const QList<QVariantMap> q = queued();
        QCOMPARE(q.size(), 1);
        const QVariantMap payload = q[0]["payload"].toMap();
        // All the fields the editor can change travel together, even the untouched image_url. The
        // prices, which it merely shows, are not sent.
        QCOMPARE(QStringList(payload.keys()),
                 (QStringList{"b2c_description", "id", "image_url", "is_public", "updated_at"}));
        QVERIFY(json::isNone(payload["b2c_description"]));
        // The catalogue reads its list again after the save.
        QVERIFY(arrived(reloaded));
        QVERIFY(ctl->model().shownAt(0)->isPublic());
    }

    void extraPhotosTakeTheirPlaceOnTheList() {
        addProduct("p1", "Хлеб");
        auto ctl = screen();
        TrivoProductEditorController* e = editor(*ctl, "Хлеб");
        QVERIFY(e);
        QVERIFY(e->previewPhoto().isEmpty());
        const QUrl picked = QUrl::fromLocalFile(pngFile(300, 200));
        for (int i = 0; i < 2; ++i) {
            // A new spy for each round, so the wait is for this upload and can't be satisfied by
            // the previous one.
            QSignalSpy ended(e, &TrivoProductEditorController::uploadEnded);
            e->pickExtra(picked);
            QVERIFY(arrived(ended));
        }
        QCOMPARE(message(), QStringLiteral("Фото загружено"));
        QCOMPARE(value("SELECT group_concat(sort_order, ',') FROM product_images").toString(), QStringLiteral("0,1"));
        // No main photo: the preview takes the first extra one.
        QCOMPARE(e->previewPhoto(), QUrl("https://cdn.test/images/1.jpg"));
        // Deleting the first and adding another: two rows share 1.
        QSignalSpy deleted(e, &TrivoProductEditorController::deleteEnded);
        e->deleteExtra(e->extras().first().id);
        QVERIFY(arrived(deleted));
        QCOMPARE(message(), QStringLiteral("Фото удалено"));
        QSignalSpy ended(e, &TrivoProductEditorController::uploadEnded);
        e->pickExtra(picked);
        QVERIFY(arrived(ended));
        // The new row takes the number of photos left, 1, and not the highest order plus one,
        // which would be 2. So sort_order is not unique, and code reading it must cope with equal
        // values.
        QCOMPARE(value("SELECT group_concat(sort_order, ',') FROM product_images").toString(), QStringLiteral("1,1"));
        QCOMPARE(e->extras().size(), 2);
        const QList<QVariantMap> q = queued("product_images");
        // Two photos added, one deleted, one added: every step keeps its own row, and the deletion
        // is the third.
        QCOMPARE(q.size(), 4);
        QCOMPARE(q[0]["operation"].toString(), QStringLiteral("upsert"));
        QCOMPARE(QStringList(q[0]["payload"].toMap().keys()),
                 (QStringList{"created_at", "id", "image_url", "product_id", "sort_order"}));
        QCOMPARE(q[2]["operation"].toString(), QStringLiteral("delete"));

        // A main photo goes first in the preview, and is stored at once with its queue row.
        ended.clear();
        // The spy was cleared just before, as it still held the extra photo's signal and the wait
        // would have ended at once.
        e->pickMain(picked);
        QVERIFY(arrived(ended));
        // The fourth successful upload, after three extra photos.
        QCOMPARE(e->previewPhoto(), QUrl("https://cdn.test/images/4.jpg"));
        QCOMPARE(value("SELECT image_url FROM products WHERE id = 'p1'").toString(),
                 QStringLiteral("https://cdn.test/images/4.jpg"));
        // Unlike the description and the switch, the main photo doesn't wait for save(), and its
        // row carries no other edited field.
        QCOMPARE(QStringList(queued().last()["payload"].toMap().keys()), (QStringList{"id", "image_url", "updated_at"}));
    }

    void aPickedPngGoesUpAsAJpegAtMost1200Wide() {
        addProduct("p1", "Хлеб");
        auto ctl = screen();
        TrivoProductEditorController* e = editor(*ctl, "Хлеб");
        QVERIFY(e);
        QSignalSpy ended(e, &TrivoProductEditorController::uploadEnded);
        // Twice the permitted width: 2400 x 3000 is halved to 1200 x 1500, so the proportions are
        // kept.
        e->pickMain(QUrl::fromLocalFile(pngFile(2400, 3000)));
        QVERIFY(arrived(ended));
        QCOMPARE(m_uploads.files.size(), 1);
        QVERIFY(m_uploads.files[0].endsWith(".jpg"));
        // Opens the file that was handed to the uploader, not the picked one, so the converted
        // copy must still exist once the upload has ended.
        QImageReader reader(m_uploads.files[0]);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        QCOMPARE(reader.size(), QSize(1200, 1500));
    }

    void aFailedUploadChangesNothing() {
        addProduct("p1", "Хлеб", false, {}, {}, 100, {}, {}, {}, "https://cdn.test/old.jpg");
        auto ctl = screen();
        TrivoProductEditorController* e = editor(*ctl, "Хлеб");
        QVERIFY(e);
        // Set before the picks, since upload() copies the text when it starts.
        m_uploads.failure = QStringLiteral("Supabase upload error: bucket is full");
        QSignalSpy ended(e, &TrivoProductEditorController::uploadEnded);
        e->pickMain(QUrl::fromLocalFile(pngFile(300, 200)));
        e->pickExtra(QUrl::fromLocalFile(pngFile(300, 200)));
        // Both uploads run side by side, and each reports its end even though it fails.
        QTRY_COMPARE(ended.count(), 2);
        QVERIFY(message().startsWith(QStringLiteral("Ошибка загрузки: ")));
        QVERIFY(message().contains(QStringLiteral("Supabase upload error: bucket is full")));
        // The old address stays: the new photo replaces it after a successful upload, not at the
        // moment of picking.
        QCOMPARE(e->mainPhoto(), QUrl("https://cdn.test/old.jpg"));
        QVERIFY(e->extras().isEmpty());
        QVERIFY(!e->uploading());
        QCOMPARE(value("SELECT count(*) FROM product_images").toInt(), 0);
        QCOMPARE(value("SELECT image_url FROM products").toString(), QStringLiteral("https://cdn.test/old.jpg"));
        QCOMPARE(queued().size() + queued("product_images").size(), 0);
    }

    void anUploadEndingAfterThePageClosedStoresNothing() {
        addProduct("p1", "Хлеб");
        auto ctl = screen();
        TrivoProductEditorController* e = editor(*ctl, "Хлеб");
        QVERIFY(e);
        // Both uploads now stop at the released() signal and are still open when the page closes.
        m_uploads.hold = true;
        e->pickMain(QUrl::fromLocalFile(pngFile(300, 200)));
        e->pickExtra(QUrl::fromLocalFile(pngFile(300, 200)));
        QVERIFY(e->uploading());
        QPointer<TrivoProductEditorController> page(e);
        e->back();
        // The page is not destroyed within back() itself, so this waits until it is really gone;
        // releasing earlier would test the wrong case.
        QTRY_VERIFY(page.isNull());
        emit m_uploads.released();
        QCoreApplication::processEvents();
        QTest::qWait(0);
        // Shows that both uploads ran to their end after the page was destroyed. Without this, the
        // empty tables below could simply mean that they were still held.
        QCOMPARE(m_uploads.next, 2);
        QCOMPARE(value("SELECT count(*) FROM product_images").toInt(), 0);
        QVERIFY(json::isNone(value("SELECT image_url FROM products")));
        QCOMPARE(queued().size() + queued("product_images").size(), 0);
    }
};

QTEST_MAIN(TestStorefrontCatalog)
#include "tst_storefront_catalog.moc"
