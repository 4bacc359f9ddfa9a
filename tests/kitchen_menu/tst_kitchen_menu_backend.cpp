// Dishes against velkaro-backend with its PostgreSQL and real local databases: a new dish reaches the
// backend as a dish once the queue is flushed, and both a product reload and the dashboard's pull on
// another device keep its kind; an edit leaves the cost a recipe wrote on the backend alone; the
// stop-list switch reaches the backend.

#include "support/backend_company.h"
#include "support/products_device.h"
#include "data/backend/supabase.h"
#include "data/dashboard_repository.h"
#include "inventory/inventory_test_support.h"

#include <QTest>

#include <memory>

using namespace velkaro;
using inventory_test::run;
using Device = velkaro::test::ProductsDevice;

class TestKitchenMenuBackend : public QObject {
    Q_OBJECT

    test::BackendCompany m_co;
    std::unique_ptr<SupabaseClient> m_client;

    Product newDish(const QString& dishId) const {
        Product::Data d;
        d.id = dishId;
        d.companyId = m_co.company();
        d.warehouseId = m_co.warehouse();
        d.categoryId = m_co.id(QStringLiteral("soups"));
        d.name = QStringLiteral("Шорпо");
        d.sellingPrice = 12.5;
        d.productType = QStringLiteral("dish");
        return Product(std::move(d));
    }

private slots:
    void initTestCase() {
        VELKARO_REQUIRE_BACKEND();
        m_co.createForEmployees();
        m_client = m_co.signedIn(m_co.id(QStringLiteral("e1")));
    }

    void newDishArrivesAsADishAndReloadsKeepItsKind() {
        const QString dishId = m_co.id(QStringLiteral("shorpo"));
        {
            Device device(m_client.get(), m_co.company());
            run(device.products->saveDish(newDish(dishId), true));
            device.flush();
            QCOMPARE(
                m_co.text("SELECT product_type || ' ' || is_public || ' ' || price || ' ' || selling_price "
                          "|| ' ' || (cost_price IS NULL) FROM products WHERE id = $1",
                          {dishId}),
                QStringLiteral("dish true 12.5 12.5 true"));
            // The device's own reload keeps the row a dish.
            run(device.products->getProducts(m_co.company(), m_co.warehouse()));
            QCOMPARE(device.local.value("SELECT product_type FROM products WHERE id = ?", {dishId}).toString(),
                     QStringLiteral("dish"));
        }
        // Another device learns of it by a reload and by the dashboard's pull.
        Device other(m_client.get(), m_co.company());
        const QList<Product> loaded = run(other.products->getProducts(m_co.company(), m_co.warehouse()));
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(loaded.first().productType(), QStringLiteral("dish"));
        QVERIFY(loaded.first().isPublic());
        DashboardRepository dashboard(m_client.get(), other.local.get());
        run(dashboard.syncFromSupabase(m_co.company(), DashboardRepository::PullRequest::Fresh));
        QCOMPARE(other.local.value("SELECT product_type FROM products WHERE id = ?", {dishId}).toString(),
                 QStringLiteral("dish"));
    }

    void editKeepsTheBackendCostAndTheSwitchArrives() {
        const QString dishId = m_co.id(QStringLiteral("lagman"));
        Device device(m_client.get(), m_co.company());
        run(device.products->saveDish(newDish(dishId), true));
        device.flush();
        // A recipe on another device set the cost meanwhile.
        m_co.sql("UPDATE products SET cost_price = 41.25 WHERE id = $1", {dishId});

        Product::Data d = newDish(dishId).data();
        d.name = QStringLiteral("Шорпо из баранины");
        d.sellingPrice = 99.5;
        run(device.products->saveDish(Product(d), false));
        run(device.products->setProductPublic(dishId, false));
        device.flush();
        QCOMPARE(m_co.text("SELECT name || ' ' || price || ' ' || selling_price || ' ' || cost_price || ' ' "
                           "|| is_public || ' ' || product_type FROM products WHERE id = $1",
                           {dishId}),
                 QStringLiteral("Шорпо из баранины 99.5 99.5 41.25 false dish"));
    }
};

QTEST_GUILESS_MAIN(TestKitchenMenuBackend)
#include "tst_kitchen_menu_backend.moc"
