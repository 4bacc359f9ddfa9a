// Dishes against velkaro-backend with its PostgreSQL and real local databases: a new dish reaches the
// backend as a dish once the queue is flushed, and both a product reload and the dashboard's pull on
// another device keep its kind; an edit leaves the cost a recipe wrote on the backend alone; the
// stop-list switch reaches the backend.

#include "support/backend_env.h"
#include "support/backend_session.h"
#include "support/pg_rows.h"
#include "data/backend/supabase.h"
#include "data/dashboard_repository.h"
#include "data/inventory_repository.h"
#include "data/sync/supabase_sync.h"
#include "data/sync/sync_outbox.h"
#include "inventory/inventory_test_support.h"
#include "src/pg.h"

#include <QTest>
#include <QUuid>

#include <memory>

using namespace velkaro;
using inventory_test::LocalDb;
using inventory_test::run;
using velkaro::backend::PgConnection;

class TestKitchenMenuBackend : public QObject {
    Q_OBJECT

    test::BackendEnv m_env;
    std::unique_ptr<PgConnection> m_pg;
    std::unique_ptr<SupabaseClient> m_client;
    QString m_run;

    QString id(const QString& name) const { return name + QLatin1Char('-') + m_run; }
    QString company() const { return id(QStringLiteral("co")); }
    QString warehouse() const { return id(QStringLiteral("w")); }

    void sql(const QByteArray& text, const QStringList& params = {}) { QVERIFY(test::pgExec(*m_pg, text, params)); }
    QString pgText(const QByteArray& text, const QStringList& params) { return test::pgText(*m_pg, text, params); }

    struct Device {
        LocalDb local;
        SupabaseSync sync;
        SyncOutbox outbox;
        InventoryRepository products;
        Device(SupabaseClient* client, const QString& company)
            : sync(client), outbox(local.get(), &sync), products(client, local.get(), &outbox) {
            outbox.setCompany(company);
        }
        void flush() {
            QTest::qWait(1);
            QTRY_VERIFY(!outbox.isFlushing());
            run(outbox.flush());
            QCOMPARE(local.value("SELECT count(*) FROM sync_outbox WHERE synced_at IS NULL").toInt(), 0);
        }
        ~Device() { QTRY_VERIFY(!outbox.isFlushing()); }
    };

    Product newDish(const QString& dishId) const {
        Product::Data d;
        d.id = dishId;
        d.companyId = company();
        d.warehouseId = warehouse();
        d.categoryId = id(QStringLiteral("soups"));
        d.name = QStringLiteral("Шорпо");
        d.sellingPrice = 12.5;
        d.productType = QStringLiteral("dish");
        return Product(std::move(d));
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
        m_client = std::make_unique<SupabaseClient>(QUrl(m_env.url), QString::fromUtf8(m_env.key));
        m_client->setSessionToken(
            QString::fromUtf8(velkaro::test::sessionToken(m_env, company(), id(QStringLiteral("e1")))));
    }

    void newDishArrivesAsADishAndReloadsKeepItsKind() {
        const QString dishId = id(QStringLiteral("shorpo"));
        {
            Device device(m_client.get(), company());
            run(device.products.saveDish(newDish(dishId), true));
            device.flush();
            QCOMPARE(pgText("SELECT product_type || ' ' || is_public || ' ' || price || ' ' || selling_price || ' ' || "
                            "(cost_price IS NULL) FROM products WHERE id = $1",
                            {dishId}),
                     QStringLiteral("dish true 12.5 12.5 true"));
            // The device's own reload keeps the row a dish.
            run(device.products.getProducts(company(), warehouse()));
            QCOMPARE(device.local.value("SELECT product_type FROM products WHERE id = ?", {dishId}).toString(),
                     QStringLiteral("dish"));
        }
        // Another device learns of it by a reload and by the dashboard's pull.
        Device other(m_client.get(), company());
        const QList<Product> loaded = run(other.products.getProducts(company(), warehouse()));
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(loaded.first().productType(), QStringLiteral("dish"));
        QVERIFY(loaded.first().isPublic());
        DashboardRepository dashboard(m_client.get(), other.local.get());
        run(dashboard.syncFromSupabase(company(), DashboardRepository::PullRequest::Fresh));
        QCOMPARE(other.local.value("SELECT product_type FROM products WHERE id = ?", {dishId}).toString(),
                 QStringLiteral("dish"));
    }

    void editKeepsTheBackendCostAndTheSwitchArrives() {
        const QString dishId = id(QStringLiteral("lagman"));
        Device device(m_client.get(), company());
        run(device.products.saveDish(newDish(dishId), true));
        device.flush();
        // A recipe on another device set the cost meanwhile.
        sql("UPDATE products SET cost_price = 41.25 WHERE id = $1", {dishId});

        Product::Data d = newDish(dishId).data();
        d.name = QStringLiteral("Шорпо из баранины");
        d.sellingPrice = 99.5;
        run(device.products.saveDish(Product(d), false));
        run(device.products.setProductPublic(dishId, false));
        device.flush();
        QCOMPARE(pgText("SELECT name || ' ' || price || ' ' || selling_price || ' ' || cost_price || ' ' || is_public "
                        "|| ' ' || product_type FROM products WHERE id = $1",
                        {dishId}),
                 QStringLiteral("Шорпо из баранины 99.5 99.5 41.25 false dish"));
    }
};

QTEST_GUILESS_MAIN(TestKitchenMenuBackend)
#include "tst_kitchen_menu_backend.moc"
