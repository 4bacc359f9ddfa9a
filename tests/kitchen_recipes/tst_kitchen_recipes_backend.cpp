// Ingredients, recipes and modifiers against velkaro-backend with its PostgreSQL: after a flush the
// backend holds the ingredient with its unit and fractional stock, the recipe lines and the dish cost
// they add up to, the modifier rows and their deletions; another device's pull brings the recipes
// and modifiers along.

#include "support/backend_env.h"
#include "support/backend_session.h"
#include "support/pg_rows.h"
#include "data/backend/supabase.h"
#include "data/dashboard_repository.h"
#include "data/inventory_repository.h"
#include "data/kitchen_recipes_repository.h"
#include "data/modifiers_repository.h"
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

class TestKitchenRecipesBackend : public QObject {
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
        KitchenRecipesRepository recipes;
        ModifiersRepository modifiers;
        Device(SupabaseClient* client, const QString& company)
            : sync(client),
              outbox(local.get(), &sync),
              products(client, local.get(), &outbox),
              recipes(local.get(), &outbox),
              modifiers(local.get(), &outbox) {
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

    void recipesAndModifiersArrive() {
        Device device(m_client.get(), company());
        Product::Data d;
        d.id = id(QStringLiteral("plov"));
        d.companyId = company();
        d.warehouseId = warehouse();
        d.name = QStringLiteral("Плов");
        d.sellingPrice = 350;
        d.productType = QStringLiteral("dish");
        const QString dish = d.id;
        run(device.products.saveDish(Product(d), true));
        const QString beef = run(device.recipes.createIngredient(
            {company(), warehouse(), QStringLiteral("Говядина"), 600, 2.5, QStringLiteral("кг")}));
        run(device.recipes.addLine(dish, beef, 0.15));
        run(device.recipes.addLine(dish, beef, 0.15));
        const QString lastLine = run(device.recipes.loadRecipe(dish)).last().id;
        run(device.recipes.deleteLine(lastLine));

        const QString sauce = run(device.modifiers.addGroup(dish, QStringLiteral("Соус"), 0, 2, 0));
        const QString doneness = run(device.modifiers.addGroup(dish, QStringLiteral("Прожарка"), 1, 1, 1));
        const QString cheese = run(device.modifiers.addOption(sauce, QStringLiteral("Сырный"), 50, 0));
        const QString tomato = run(device.modifiers.addOption(sauce, QStringLiteral("Томатный"), 0, 1));
        run(device.modifiers.addOption(doneness, QStringLiteral("Medium"), 0, 0));
        run(device.modifiers.setAvailable(cheese, false));
        run(device.modifiers.deleteOption(tomato));
        device.flush();

        QCOMPARE(pgText("SELECT concat_ws(' ', name, unit, quantity, cost_price, is_public::text, product_type) "
                        "FROM products WHERE id = $1",
                        {beef}),
                 QStringLiteral("Говядина кг 2.5 600 false ingredient"));
        QCOMPARE(pgText("SELECT string_agg(concat_ws(' ', ingredient_id, quantity_required), ',') FROM recipes "
                        "WHERE dish_id = $1",
                        {dish}),
                 beef + QStringLiteral(" 0.15"));
        QCOMPARE(pgText("SELECT cost_price FROM products WHERE id = $1", {dish}), QStringLiteral("90"));
        QCOMPARE(pgText("SELECT string_agg(concat_ws(' ', name, min_selections, max_selections, sort_order), ',' "
                        "ORDER BY sort_order) FROM product_modifier_groups WHERE product_id = $1",
                        {dish}),
                 QStringLiteral("Соус 0 2 0,Прожарка 1 1 1"));
        QCOMPARE(pgText("SELECT string_agg(concat_ws(' ', name, price_delta, is_available::text, is_default::text), ',' "
                        "ORDER BY name) FROM product_modifiers WHERE group_id = $1",
                        {sauce}),
                 QStringLiteral("Сырный 50 false false"));

        // Another till's pull brings the recipe and the modifiers: its sale writes the ingredient off too.
        Device other(m_client.get(), company());
        DashboardRepository dashboard(m_client.get(), other.local.get());
        run(dashboard.syncFromSupabase(company(), DashboardRepository::PullRequest::Fresh));
        QCOMPARE(other.local.value("SELECT quantity_required FROM recipes WHERE dish_id = ?", {dish}).toDouble(), 0.15);
        QCOMPARE(other.local.value("SELECT count(*) FROM product_modifier_groups WHERE product_id = ?", {dish}).toInt(), 2);
        QCOMPARE(other.local.value("SELECT is_available FROM product_modifiers WHERE id = ?", {cheese}).toInt(), 0);
        QCOMPARE(other.local.value("SELECT quantity FROM products WHERE id = ?", {beef}).toDouble(), 2.5);

        // A group's delete takes its options on the backend too.
        run(device.modifiers.deleteGroup(sauce));
        run(device.modifiers.deleteGroup(doneness));
        device.flush();
        QCOMPARE(pgText("SELECT count(*) FROM product_modifier_groups WHERE product_id = $1", {dish}),
                 QStringLiteral("0"));
        QCOMPARE(pgText("SELECT count(*) FROM product_modifiers WHERE group_id IN ($1, $2)", {sauce, doneness}),
                 QStringLiteral("0"));
    }
};

QTEST_GUILESS_MAIN(TestKitchenRecipesBackend)
#include "tst_kitchen_recipes_backend.moc"
