// The storefront catalogue and editor against velkaro-backend with its PostgreSQL, through the write
// queue: a switch made offline and flushed after a sale elsewhere leaves the backend's stock as the
// sale left it (and its missing cost and maximum missing); the editor's save, a blank description
// as null, and an extra photo's upsert and delete arrive.

#include "support/backend_company.h"
#include "support/products_device.h"
#include "support/settle.h"
#include "support/test_snack_bars.h"
#include "data/backend/supabase.h"
#include "inventory/inventory_test_support.h"
#include "providers/auth_provider.h"
#include "providers/inventory_repository_provider.h"
#include "providers/product_photo_provider.h"
#include "screens/delivery/trivo_catalog_screen_controller.h"
#include "screens/delivery/trivo_product_editor_controller.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

#include <memory>

using namespace velkaro;
using namespace velkaro::delivery;
using inventory_test::run;

namespace {

// A signal has come (perhaps already, when a local read ended before the caller looked).
bool arrived(QSignalSpy& spy) {
    return QTest::qWaitFor([&spy] { return !spy.isEmpty(); }, 10000);
}

QCoro::Task<QString> cdnUpload(QString) {
    co_return QStringLiteral("https://cdn.test/images/") + QUuid::createUuid().toString(QUuid::Id128) +
        QStringLiteral(".jpg");
}

}  // namespace

class TestStorefrontCatalogBackend : public QObject {
    Q_OBJECT

    test::BackendCompany m_co;
    std::unique_ptr<SupabaseClient> m_client;
    QTemporaryDir m_dir;

    // One till: its own database, its product writes queued to an address nobody listens on
    // (offline) until flush() sends them to the backend (reconnected).
    struct Device : test::ProductsDevice {
        std::unique_ptr<vx::ProviderContainer> container;
        Device(SupabaseClient* client, const QString& company, const QString& warehouse)
            : ProductsDevice(client, company, Writes::offline) {
            container = std::make_unique<vx::ProviderContainer>(std::vector<vx::Override>{
                powerSyncDbProvider.overrideWithValue(local.get()),
                inventoryRepositoryProvider.overrideWithValue(products),
                selectedWarehouseIdProvider.overrideWithValue(std::optional<QString>(warehouse)),
                inventory::productPhotoUploaderProvider.overrideWithValue(inventory::PhotoUploader(cdnUpload)),
                testing::snackBarsOverride()});
        }
        ~Device() { container.reset(); }
    };

    // The same product on the backend and in the device's database, without a cost or a maximum.
    void addProduct(Device& device, const QString& productId, const QString& name) {
        m_co.sql(
            "INSERT INTO products (id, company_id, warehouse_id, name, sku, selling_price, price, quantity, "
            "min_quantity, is_public, description, created_at, updated_at) VALUES ($1, $2, $3, $4, 'S-1', "
            "50, 50, 10, 2, false, 'Обычное описание', '2025-01-10T09:00:00', '2025-01-10T09:00:00')",
            {productId, m_co.company(), m_co.warehouse(), name});
        device.local.exec(
            "INSERT INTO products (id, company_id, warehouse_id, name, sku, selling_price, quantity, "
            "min_stock, is_public, description, unit, created_at, updated_at) VALUES (?, ?, ?, ?, "
            "'S-1', 50, 10, 2, 0, 'Обычное описание', 'шт', '2025-01-10T09:00:00', "
            "'2025-01-10T09:00:00')",
            {productId, m_co.company(), m_co.warehouse(), name});
    }

    std::unique_ptr<TrivoCatalogScreenController> screen(Device& device) {
        auto ctl = std::make_unique<TrivoCatalogScreenController>();
        QSignalSpy loaded(ctl.get(), &TrivoCatalogScreenController::loaded);
        ctl->attach(device.container.get());
        [&] { QVERIFY(arrived(loaded)); }();
        return ctl;
    }

private slots:
    void initTestCase() {
        VELKARO_REQUIRE_BACKEND();
        m_co.createForEmployees();
        m_co.addWarehouse(m_co.warehouse(), QStringLiteral("Склад"));
        m_client = m_co.signedIn(m_co.id(QStringLiteral("e1")));
    }

    void anOfflineSwitchLeavesTheStockSoldElsewhere() {
        const QString productId = m_co.id(QStringLiteral("bread"));
        Device device(m_client.get(), m_co.company(), m_co.warehouse());
        addProduct(device, productId, QStringLiteral("Хлеб"));
        auto ctl = screen(device);
        // Switched while the till is offline: the row waits in the queue.
        ctl->togglePublic(0);
        QVERIFY(settle(*ctl));
        // Meanwhile another till sells three.
        m_co.sql("UPDATE products SET quantity = 7, updated_at = '2025-01-11T10:00:00' WHERE id = $1",
                 {productId});
        device.flush();
        QCOMPARE(
            m_co.text(
                "SELECT quantity || ' ' || is_public || ' ' || coalesce(cost_price::text, 'none') || ' ' || "
                "coalesce(max_quantity::text, 'none') || ' ' || coalesce(stock_zone, 'none') FROM products "
                "WHERE id = $1",
                {productId}),
            QStringLiteral("7 true none none none"));
    }

    void editorSaveAndExtraPhotosArrive() {
        const QString productId = m_co.id(QStringLiteral("honey"));
        Device device(m_client.get(), m_co.company(), m_co.warehouse());
        addProduct(device, productId, QStringLiteral("Мёд"));
        auto ctl = screen(device);
        TrivoProductEditorController* e = ctl->editorFor(0);
        QVERIFY(e);
        QVERIFY(settle(*e));

        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::yellow);
        const QString png = m_dir.filePath(QStringLiteral("honey.png"));
        QVERIFY(image.save(png, "PNG"));
        QSignalSpy uploaded(e, &TrivoProductEditorController::uploadEnded);
        e->pickExtra(QUrl::fromLocalFile(png));
        QVERIFY(arrived(uploaded));
        uploaded.clear();
        e->pickExtra(QUrl::fromLocalFile(png));
        QVERIFY(arrived(uploaded));
        QCOMPARE(e->extras().size(), 2);
        const QString gone = e->extras().first().id;
        QSignalSpy deleted(e, &TrivoProductEditorController::deleteEnded);
        e->deleteExtra(gone);
        QVERIFY(arrived(deleted));

        e->setOffered(true);
        e->setDescription(QStringLiteral("  "));
        QSignalSpy saved(e, &TrivoProductEditorController::saveEnded);
        e->save();
        QVERIFY(arrived(saved));
        QCOMPARE(saved.first().first().toBool(), true);
        device.flush();

        QCOMPARE(m_co.text("SELECT is_public || ' ' || coalesce(b2c_description, 'null') || ' ' || quantity "
                           "FROM products WHERE id = $1",
                           {productId}),
                 QStringLiteral("true null 10"));
        QCOMPARE(m_co.text("SELECT string_agg(sort_order::text, ',' ORDER BY sort_order) FROM product_images "
                           "WHERE product_id = $1",
                           {productId}),
                 QStringLiteral("1"));
        QCOMPARE(m_co.text("SELECT count(*) FROM product_images WHERE id = $1", {gone}), QStringLiteral("0"));
    }
};

QTEST_MAIN(TestStorefrontCatalogBackend)
#include "tst_storefront_catalog_backend.moc"
