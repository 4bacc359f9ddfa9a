// The storefront catalogue and editor against velkaro-backend with its PostgreSQL, through the write
// queue: a switch made offline and flushed after a sale elsewhere leaves the backend's stock as the
// sale left it (and its missing cost and maximum missing); the editor's save, a blank description
// as null, and an extra photo's upsert and delete arrive.

#include "support/backend_env.h"
#include "support/backend_session.h"
#include "support/pg_rows.h"
#include "support/settle.h"
#include "support/test_snack_bars.h"
#include "data/backend/supabase.h"
#include "data/inventory_repository.h"
#include "data/sync/supabase_sync.h"
#include "data/sync/sync_outbox.h"
#include "inventory/inventory_test_support.h"
#include "providers/auth_provider.h"
#include "providers/inventory_repository_provider.h"
#include "providers/product_photo_provider.h"
#include "screens/delivery/trivo_catalog_screen_controller.h"
#include "screens/delivery/trivo_product_editor_controller.h"
#include "src/pg.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

#include <memory>

using namespace velkaro;
using namespace velkaro::delivery;
using inventory_test::LocalDb;
using inventory_test::run;
using velkaro::backend::PgConnection;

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

    test::BackendEnv m_env;
    std::unique_ptr<PgConnection> m_pg;
    std::unique_ptr<SupabaseClient> m_client;
    QString m_run;
    QTemporaryDir m_dir;

    QString id(const QString& name) const { return name + QLatin1Char('-') + m_run; }
    QString company() const { return id(QStringLiteral("co")); }
    QString warehouse() const { return id(QStringLiteral("w")); }

    void sql(const QByteArray& text, const QStringList& params = {}) { QVERIFY(test::pgExec(*m_pg, text, params)); }
    QString pgText(const QByteArray& text, const QStringList& params) { return test::pgText(*m_pg, text, params); }

    // One till: its own database, its write queue pushing to an address nobody listens on (offline),
    // and a second queue over the same database that reaches the backend (reconnected).
    struct Device {
        LocalDb local;
        SupabaseClient dead{QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("pk")};
        SupabaseSync offlineSync{&dead};
        SyncOutbox outbox;
        SupabaseSync sync;
        SyncOutbox online;
        std::shared_ptr<InventoryRepository> products;
        std::unique_ptr<vx::ProviderContainer> container;
        Device(SupabaseClient* client, const QString& company, const QString& warehouse)
            : outbox(local.get(), &offlineSync), sync(client), online(local.get(), &sync),
              products(std::make_shared<InventoryRepository>(client, local.get(), &outbox)) {
            outbox.setCompany(company);
            online.setCompany(company);
            container = std::make_unique<vx::ProviderContainer>(std::vector<vx::Override>{
                powerSyncDbProvider.overrideWithValue(local.get()),
                inventoryRepositoryProvider.overrideWithValue(products),
                selectedWarehouseIdProvider.overrideWithValue(std::optional<QString>(warehouse)),
                inventory::productPhotoUploaderProvider.overrideWithValue(inventory::PhotoUploader(cdnUpload)),
                testing::snackBarsOverride()});
        }
        // Reconnected: the queue goes out, all of it.
        void flush() {
            QTRY_VERIFY_WITH_TIMEOUT(!outbox.isFlushing(), 10000);
            run(online.flush());
            QTRY_VERIFY(!online.isFlushing());
            QCOMPARE(local.value("SELECT group_concat(last_error, ' | ') FROM sync_outbox WHERE synced_at IS NULL")
                         .toString(),
                     QString());
            QCOMPARE(local.value("SELECT count(*) FROM sync_outbox WHERE synced_at IS NULL").toInt(), 0);
        }
        ~Device() {
            container.reset();
            QTRY_VERIFY(!outbox.isFlushing());
            QTRY_VERIFY(!online.isFlushing());
        }
    };

    // The same product on the backend and in the device's database, without a cost or a maximum.
    void addProduct(Device& device, const QString& productId, const QString& name) {
        sql("INSERT INTO products (id, company_id, warehouse_id, name, sku, selling_price, price, quantity, "
            "min_quantity, is_public, description, created_at, updated_at) VALUES ($1, $2, $3, $4, 'S-1', 50, 50, 10, "
            "2, false, 'Обычное описание', '2025-01-10T09:00:00', '2025-01-10T09:00:00')",
            {productId, company(), warehouse(), name});
        device.local.exec("INSERT INTO products (id, company_id, warehouse_id, name, sku, selling_price, quantity, "
                          "min_stock, is_public, description, unit, created_at, updated_at) VALUES (?, ?, ?, ?, "
                          "'S-1', 50, 10, 2, 0, 'Обычное описание', 'шт', '2025-01-10T09:00:00', "
                          "'2025-01-10T09:00:00')",
                          {productId, company(), warehouse(), name});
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
        m_env = test::BackendEnv::fromEnvironment();
        m_run = QUuid::createUuid().toString(QUuid::Id128).left(12);
        m_pg = std::make_unique<PgConnection>(m_env.pgUri);
        QString error;
        QVERIFY2(m_pg->connect(&error), qPrintable(error));
        sql("INSERT INTO companies (id, title, name) VALUES ($1, 'Тест', 'Тест')", {company()});
        sql("INSERT INTO warehouses (id, organization_id, name) VALUES ($1, $2, 'Склад')", {warehouse(), company()});
        m_client = std::make_unique<SupabaseClient>(QUrl(m_env.url), QString::fromUtf8(m_env.key));
        m_client->setSessionToken(
            QString::fromUtf8(velkaro::test::sessionToken(m_env, company(), id(QStringLiteral("e1")))));
    }

    void anOfflineSwitchLeavesTheStockSoldElsewhere() {
        const QString productId = id(QStringLiteral("bread"));
        Device device(m_client.get(), company(), warehouse());
        addProduct(device, productId, QStringLiteral("Хлеб"));
        auto ctl = screen(device);
        // Switched while the till is offline: the row waits in the queue.
        ctl->togglePublic(0);
        QVERIFY(settle(*ctl));
        // Meanwhile another till sells three.
        sql("UPDATE products SET quantity = 7, updated_at = '2025-01-11T10:00:00' WHERE id = $1", {productId});
        device.flush();
        QCOMPARE(pgText("SELECT quantity || ' ' || is_public || ' ' || coalesce(cost_price::text, 'none') || ' ' || "
                        "coalesce(max_quantity::text, 'none') || ' ' || coalesce(stock_zone, 'none') FROM products "
                        "WHERE id = $1",
                        {productId}),
                 QStringLiteral("7 true none none none"));
    }

    void editorSaveAndExtraPhotosArrive() {
        const QString productId = id(QStringLiteral("honey"));
        Device device(m_client.get(), company(), warehouse());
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

        QCOMPARE(pgText("SELECT is_public || ' ' || coalesce(b2c_description, 'null') || ' ' || quantity FROM products "
                        "WHERE id = $1",
                        {productId}),
                 QStringLiteral("true null 10"));
        QCOMPARE(pgText("SELECT string_agg(sort_order::text, ',' ORDER BY sort_order) FROM product_images "
                        "WHERE product_id = $1",
                        {productId}),
                 QStringLiteral("1"));
        QCOMPARE(pgText("SELECT count(*) FROM product_images WHERE id = $1", {gone}), QStringLiteral("0"));
    }
};

QTEST_MAIN(TestStorefrontCatalogBackend)
#include "tst_storefront_catalog_backend.moc"
