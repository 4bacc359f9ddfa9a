// Ingredients, recipes and modifiers against velkaro-backend with its PostgreSQL: after a flush the
// backend holds the ingredient with its unit and fractional stock, the recipe lines and the dish cost
// they add up to, the modifier rows and their deletions; another device's pull brings the recipes
// and modifiers along.

#include "support/backend_company.h"
#include "support/products_device.h"
#include "data/backend/supabase.h"
#include "data/dashboard_repository.h"
#include "data/kitchen_recipes_repository.h"
#include "data/modifiers_repository.h"
#include "inventory/inventory_test_support.h"

#include <QTest>

#include <memory>

using namespace velkaro;
using inventory_test::run;

// Writes a dish, its recipe and its modifiers through the local repositories, flushes the outbox
// and reads the rows back from the backend's database with SQL. A second device then pulls the
// same company and is checked through its own local database. The company and the signed-in client
// are made once in initTestCase() and serve both devices. Local writes reach the backend only with
// flush(), so each group of backend checks follows one.
class TestKitchenRecipesBackend : public QObject {
    Q_OBJECT

    test::BackendCompany m_co;
    // Handed to the devices as a raw pointer. They are locals of the test function, so they are
    // gone before this is.
    std::unique_ptr<SupabaseClient> m_client;

    // The base is constructed before these members, so `local` and `outbox` exist by the time the
    // repositories take their pointers. Both repositories share that one outbox, so a single
    // flush() sends the changes of both.
    struct Device : test::ProductsDevice {
        KitchenRecipesRepository recipes{local.get(), &outbox};
        ModifiersRepository modifiers{local.get(), &outbox};
        using ProductsDevice::ProductsDevice;
    };

private slots:
    void initTestCase() {
        // Stands first because creating the company and signing in both need the backend.
        VELKARO_REQUIRE_BACKEND();
        m_co.createForEmployees();
        m_client = m_co.signedIn(m_co.id(QStringLiteral("e1")));
    }

    void recipesAndModifiersArrive() {
        Device device(m_client.get(), m_co.company());
        Product::Data d;
        d.id = m_co.id(QStringLiteral("plov"));
        d.companyId = m_co.company();
        d.warehouseId = m_co.warehouse();
        d.name = QStringLiteral("Плов");
        d.sellingPrice = 350;
        d.productType = QStringLiteral("dish");
        const QString dish = d.id;
        // The dish is saved before any line, since its row is the one that takes the cost the
        // lines add up to.
        run(device.products->saveDish(Product(d), true));
        const QString beef = run(device.recipes.createIngredient(
            {m_co.company(), m_co.warehouse(), QStringLiteral("Говядина"), 600, 2.5, QStringLiteral("кг")}));
        // Two equal lines make 2 × 0.15 × 600 = 180; deleting one brings the dish back to 90. As
        // they are equal, it makes no difference to the checks which of them comes last.
        run(device.recipes.addLine(dish, beef, 0.15));
        run(device.recipes.addLine(dish, beef, 0.15));
        const QString lastLine = run(device.recipes.loadRecipe(dish)).last().id;
        run(device.recipes.deleteLine(lastLine));

        // The numbers are the minimum, the maximum and the place in the list, as the backend check
        // on the groups shows.
        const QString sauce = run(device.modifiers.addGroup(dish, QStringLiteral("Соус"), 0, 2, 0));
        const QString doneness = run(device.modifiers.addGroup(dish, QStringLiteral("Прожарка"), 1, 1, 1));
        const QString cheese = run(device.modifiers.addOption(sauce, QStringLiteral("Сырный"), 50, 0));
        const QString tomato = run(device.modifiers.addOption(sauce, QStringLiteral("Томатный"), 0, 1));
        run(device.modifiers.addOption(doneness, QStringLiteral("Medium"), 0, 0));
        // The changes follow while the new rows are still unsent, so one flush has to carry
        // creation, update and deletion and still end in the right state.
        run(device.modifiers.setAvailable(cheese, false));
        run(device.modifiers.deleteOption(tomato));
        device.flush();

        // concat_ws skips NULLs, so a column that didn't arrive shortens the text and fails the
        // comparison.
        QCOMPARE(m_co.text(
                     "SELECT concat_ws(' ', name, unit, quantity, cost_price, is_public::text, product_type) "
                     "FROM products WHERE id = $1",
                     {beef}),
                 QStringLiteral("Говядина кг 2.5 600 false ingredient"));
        // No ORDER BY is needed with one line left. A second one would appear after a comma, so
        // this also proves the deletion.
        QCOMPARE(
            m_co.text("SELECT string_agg(concat_ws(' ', ingredient_id, quantity_required), ',') FROM recipes "
                      "WHERE dish_id = $1",
                      {dish}),
            beef + QStringLiteral(" 0.15"));
        // 0.15 × 600 = 90, the cost after the deletion and not the 180 before it.
        QCOMPARE(m_co.text("SELECT cost_price FROM products WHERE id = $1", {dish}), QStringLiteral("90"));
        QCOMPARE(
            m_co.text(
                "SELECT string_agg(concat_ws(' ', name, min_selections, max_selections, sort_order), ',' "
                "ORDER BY sort_order) FROM product_modifier_groups WHERE product_id = $1",
                {dish}),
            QStringLiteral("Соус 0 2 0,Прожарка 1 1 1"));
        // "Томатный" is absent because it was deleted, and the first false is the availability
        // switched off above.
        QCOMPARE(m_co.text("SELECT string_agg(concat_ws(' ', name, price_delta, is_available::text, "
                           "is_default::text), ',' ORDER BY name) FROM product_modifiers WHERE group_id = $1",
                           {sauce}),
                 QStringLiteral("Сырный 50 false false"));

        // Another till's pull brings the recipe and the modifiers: its sale writes the ingredient off too.
        Device other(m_client.get(), m_co.company());
        // Reads through the shared client but fills the second device's database, which has seen
        // none of the first device's local writes.
        DashboardRepository dashboard(m_client.get(), other.local.get());
        run(dashboard.syncFromSupabase(m_co.company(), DashboardRepository::PullRequest::Fresh));
        QCOMPARE(other.local.value("SELECT quantity_required FROM recipes WHERE dish_id = ?", {dish}).toDouble(), 0.15);
        QCOMPARE(other.local.value("SELECT count(*) FROM product_modifier_groups WHERE product_id = ?", {dish}).toInt(), 2);
        // The backend's false has to arrive as 0 in SQLite. A NULL would also give 0 here, since
        // toInt() turns it into 0.
        QCOMPARE(other.local.value("SELECT is_available FROM product_modifiers WHERE id = ?", {cheese}).toInt(), 0);
        QCOMPARE(other.local.value("SELECT quantity FROM products WHERE id = ?", {beef}).toDouble(), 2.5);

        // A group's delete takes its options on the backend too.
        run(device.modifiers.deleteGroup(sauce));
        // Each group still has one option, "Сырный" and "Medium", and neither is deleted by name.
        run(device.modifiers.deleteGroup(doneness));
        device.flush();
        QCOMPARE(m_co.text("SELECT count(*) FROM product_modifier_groups WHERE product_id = $1", {dish}),
                 QStringLiteral("0"));
        // Options are looked up by group id, because their groups are gone and can't lead to them
        // from the dish any more.
        QCOMPARE(
            m_co.text("SELECT count(*) FROM product_modifiers WHERE group_id IN ($1, $2)", {sauce, doneness}),
            QStringLiteral("0"));
    }
};

QTEST_GUILESS_MAIN(TestKitchenRecipesBackend)
#include "tst_kitchen_recipes_backend.moc"
