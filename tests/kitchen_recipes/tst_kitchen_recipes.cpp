// Recipes, ingredients and dish modifiers over a real SQLite file with its write queue (the backend
// is unreachable, so queued rows stay pending): the recipes screen's lines and dish cost, the
// ingredient store and its dialog's fields, and the modifiers dialog's groups and options.

#include "support/local_queue.h"
#include "support/run_task.h"
#include "support/settle.h"
#include "data/power_sync_db.h"
#include "providers/auth_provider.h"
#include "providers/kitchen_recipes_repository_provider.h"
#include "screens/kitchen/kitchen_recipes_rules.h"
#include "screens/kitchen/kitchen_recipes_screen_controller.h"
#include "screens/kitchen/modifiers_dialog_controller.h"
#include "screens/reports/operation_detail.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

using namespace velkaro;
using namespace velkaro::kitchen;

namespace {

// Drives the recipes screen controller and the modifiers dialog controller over a local database
// and compares what they expose, what the tables hold and which rows wait in sync_outbox. init()
// opens the queue, seeds two dishes and two ingredients and builds the provider container that the
// controllers attach to; cleanup() undoes this in reverse. Controller writes finish later, so
// settle() has to run between a call and the checks on its result. Two tests only check formatted
// text and use no controller.
Company company() {
    Company::Data d;
    d.id = QStringLiteral("co");
    d.title = QStringLiteral("Кафе");
    return Company(std::move(d));
}

// Collects one key from each map as text, in list order. A missing key gives an empty string
// instead of a shorter list, so positions still match the rows. Bools turn into "true" and
// "false".
QStringList field(const QVariantList& rows, const char* key) {
    QStringList out;
    for (const QVariant& r : rows) out << r.toMap().value(QLatin1String(key)).toString();
    return out;
}

}  // namespace

class TestKitchenRecipes : public QObject, protected test::LocalQueue {
    Q_OBJECT

    std::unique_ptr<vx::ProviderContainer> m_c;

    // Queue rows in order as "table:operation".
    QStringList queue() {
        QStringList out;
        for (const Row& r : rows("SELECT table_name, operation FROM sync_outbox ORDER BY seq"))
            out << r.value("table_name").toString() + ":" + r.value("operation").toString();
        return out;
    }
    // `at` counts from 0 among the rows of this one table, not over the whole queue. Text that
    // doesn't parse as a JSON object gives an empty map.
    QVariantMap payload(const QString& table, int at = 0) {
        const Rows r = rows("SELECT payload FROM sync_outbox WHERE table_name = ? ORDER BY seq", {table});
        return QJsonDocument::fromJson(r.value(at).value("payload").toByteArray()).object().toVariantMap();
    }

    // Writes straight to the table and leaves sync_outbox alone; the exact queue comparisons in
    // the tests depend on that. A null QVariant as cost is stored as NULL, which differs from a
    // cost of 0.
    void addProduct(const QString& id, const QString& name, const QString& type, const QVariant& cost,
                    const QVariant& quantity = 0, const QString& unit = "кг") {
        exec("INSERT INTO products (id, company_id, warehouse_id, category_id, name, selling_price, cost_price, "
             "quantity, unit, is_public, product_type) VALUES (?, 'co', 'w1', 'hot', ?, 350, ?, ?, ?, 1, ?)",
             {id, name, cost, quantity, unit, type});
    }

    // Only attaches: the lists arrive later, so a caller must wait for Ready or for the expected
    // names before it looks up a row. The test owns the controller, which is gone when the test
    // function returns, before cleanup() resets the container it was given.
    std::unique_ptr<KitchenRecipesScreenController> screen() {
        auto ctl = std::make_unique<KitchenRecipesScreenController>();
        ctl->attach(m_c.get());
        return ctl;
    }
    // The controller takes row numbers while the tests know ids. An id that isn't in the list, or
    // a list not yet delivered, gives -1; the same goes for ingredientRow().
    int dishRow(const KitchenRecipesScreenController& ctl, const QString& id) {
        return int(field(ctl.dishes(), "id").indexOf(id));
    }
    int ingredientRow(const KitchenRecipesScreenController& ctl, const QString& id) {
        return int(field(ctl.ingredients(), "id").indexOf(id));
    }
    // The recipes screen with its dishes and ingredients delivered and `dish` selected.
    std::unique_ptr<KitchenRecipesScreenController> onDish(const QString& dish) {
        auto ctl = screen();
        // The QTRY_ and QVERIFY macros leave the function with a plain `return;`, which doesn't
        // compile where a value is returned, hence the void lambda. A failed wait is recorded as a
        // test failure but only leaves the lambda, so the lines after it still run.
        [&] {
            QTRY_COMPARE(ctl->dishesStatus(), int(KitchenRecipesScreenController::Ready));
            QTRY_COMPARE(ctl->ingredientsStatus(), int(KitchenRecipesScreenController::Ready));
        }();
        // Looked up only now that the dishes are delivered. The settle after it lets the selection
        // finish, so a test can read lines() at once.
        ctl->selectDish(dishRow(*ctl, dish));
        [&] { QVERIFY(settle(*ctl)); }();
        return ctl;
    }
    // Returned as a QVariant so that a test can tell NULL, a cost not yet written, from a cost of
    // 0.
    QVariant dishCost(const QString& dish) { return value("SELECT cost_price FROM products WHERE id = ?", {dish}); }

private slots:
    void init() {
        // Must come first: the seeding and the repositories below need the open database and its
        // outbox.
        openQueue();
        // The dishes start with a NULL cost, so a test can see whether any cost was written. Of
        // the ingredients, i2 has neither cost nor unit and brings out the fallbacks.
        addProduct("d1", "Плов", "dish", QVariant());
        addProduct("d2", "Шурпа", "dish", QVariant());
        addProduct("i1", "Говядина", "ingredient", 600.0, 10);
        addProduct("i2", "Лук", "ingredient", QVariant(), 5, QString());
        PowerSyncDb* db = m_db.get();
        // The repositories get the test's own database and outbox, so their writes land where
        // value(), rows() and queue() look. The company id "co" and the warehouse id "w1" are the
        // ones addProduct() writes.
        m_c = std::make_unique<vx::ProviderContainer>(std::vector<vx::Override>{
            powerSyncDbProvider.overrideWithValue(db),
            kitchenRecipesRepositoryProvider.overrideWithValue(
                std::make_shared<KitchenRecipesRepository>(db, m_outbox.get())),
            modifiersRepositoryProvider.overrideWithValue(std::make_shared<ModifiersRepository>(db, m_outbox.get())),
            currentCompanyProvider.overrideWithValue(std::optional<Company>(company())),
            selectedWarehouseIdProvider.overrideWithValue(std::optional<QString>("w1"))});
    }
    void cleanup() {
        // The container's repositories were built on raw pointers to the database and the outbox,
        // so it goes before closeQueue().
        m_c.reset();
        closeQueue();
    }

    // ---- recipe lines and the dish cost ----

    void costFollowsTheLines() {
        auto ctl = onDish("d1");
        QCOMPARE(ctl->cardTitle(), QStringLiteral("Тех. карта: Плов"));
        QVERIFY(ctl->lines().isEmpty());

        // The comma is read as a decimal separator: "0,150" is stored as 0.15, as the payload
        // check below shows.
        QVERIFY(ctl->addLine(ingredientRow(*ctl, "i1"), "0,150"));
        QVERIFY(settle(*ctl));
        QVERIFY(ctl->addLine(ingredientRow(*ctl, "i2"), "1"));
        QVERIFY(settle(*ctl));
        // 0.15 × 600 + 1 × no cost.
        QCOMPARE(dishCost("d1").toDouble(), 90.0);
        QCOMPARE(field(ctl->lines(), "name"), (QStringList{"Говядина", "Лук"}));
        const QStringList texts = field(ctl->lines(), "text");
        // Only the start and the amount are compared, which leaves the currency text between them
        // open. The amount is the line's own cost, 0.15 × 600 = 90.0, not the price per unit.
        QVERIFY2(texts[0].startsWith("Норма расхода: 0.15 кг (Себестоимость: ") && texts[0].endsWith(" 90.0)"),
                 qPrintable(texts[0]));
        QVERIFY2(texts[1].startsWith("Норма расхода: 1.0 шт") && texts[1].endsWith(" 0.0)"), qPrintable(texts[1]));
        QVERIFY(ctl->totalText().endsWith(" 90.0"));
        // Each line queued with the cost it changed; the later cost replaces the earlier one, behind both lines.
        QCOMPARE(queue(), (QStringList{"recipes:upsert", "recipes:upsert", "products:update"}));
        // Pins the number of fields sent for a line, so a field added to or dropped from the
        // payload fails here. payload() without an index reads the first line queued, the one of
        // 0.15.
        QCOMPARE(payload("recipes").size(), 5);
        QCOMPARE(payload("recipes").value("quantity_required").toDouble(), 0.15);
        QCOMPARE(payload("products").value("cost_price").toDouble(), 90.0);

        // The same ingredient twice counts twice.
        QVERIFY(ctl->addLine(ingredientRow(*ctl, "i1"), "0.15"));
        QVERIFY(settle(*ctl));
        QCOMPARE(ctl->lines().size(), 3);
        // 0.15 × 600 + 1 × 0 + 0.15 × 600 = 180.
        QCOMPARE(dishCost("d1").toDouble(), 180.0);

        // A line whose ingredient row is gone is neither shown nor counted.
        exec("DELETE FROM products WHERE id = 'i2'");
        // Index 2 is the second beef line. It relies on lines() still holding the three entries
        // loaded before the ingredient's row was removed, so nothing may settle between the two
        // steps. The recount then leaves one beef line, 0.15 × 600 = 90.
        ctl->deleteLine(ctl->lines().at(2).toMap().value("id").toString());
        QVERIFY(settle(*ctl));
        QCOMPARE(field(ctl->lines(), "name"), QStringList{"Говядина"});
        QCOMPARE(dishCost("d1").toDouble(), 90.0);

        // The last line deleted: 0, not NULL.
        ctl->deleteLine(ctl->lines().at(0).toMap().value("id").toString());
        QVERIFY(settle(*ctl));
        QVERIFY(ctl->lines().isEmpty());
        QVERIFY(!dishCost("d1").isNull());
        QCOMPARE(dishCost("d1").toDouble(), 0.0);
        // One delete for each deleteLine() call. The onion line vanished from the list without
        // being deleted through the screen, so it queues none.
        QCOMPARE(queue().count("recipes:delete"), 2);
    }

    // An empty `error` means that some message is required but its wording isn't pinned. "0.0004"
    // gets the same message as zero although it is positive, and an empty field is treated like
    // "0".
    void amountsAboveZeroOnly_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        QTest::newRow("zero") << "0" << "Количество должно быть больше 0";
        QTest::newRow("empty") << "" << "Количество должно быть больше 0";
        QTest::newRow("negative") << "-1" << "";
        QTest::newRow("letters") << "x" << "";
        QTest::newRow("below a thousandth") << "0.0004" << "Количество должно быть больше 0";
    }
    void amountsAboveZeroOnly() {
        QFETCH(QString, typed);
        QFETCH(QString, error);
        auto ctl = onDish("d1");
        QVERIFY(!ctl->amountError(typed).isEmpty());
        if (!error.isEmpty()) QCOMPARE(ctl->amountError(typed), error);
        // addLine() has to refuse by itself, whether or not amountError() was asked first. A
        // refusal leaves no trace: no line, no queued row, and a dish cost that is still NULL
        // rather than 0.
        QVERIFY(!ctl->addLine(ingredientRow(*ctl, "i1"), typed));
        QVERIFY(settle(*ctl));
        QCOMPARE(value("SELECT COUNT(*) FROM recipes").toInt(), 0);
        QVERIFY(queue().isEmpty());
        QVERIFY(dishCost("d1").isNull());
    }

    void failedCostUpdateKeepsNeitherLineNorQueue() {
        auto ctl = onDish("d1");
        // From here on every UPDATE of products fails, while an insert into recipes is still
        // possible. That makes the cost the step that breaks.
        exec("CREATE TRIGGER refuse_cost BEFORE UPDATE ON products BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
        // true says that the input was accepted, not that it was stored: the write fails
        // afterwards. The line, the dish cost and their queued rows have to be undone together, or
        // the backend would later receive a line whose cost was never saved here.
        QVERIFY(ctl->addLine(ingredientRow(*ctl, "i1"), "0.15"));
        QVERIFY(settle(*ctl));
        QCOMPARE(value("SELECT COUNT(*) FROM recipes").toInt(), 0);
        QVERIFY(queue().isEmpty());
        QVERIFY(ctl->lines().isEmpty());
    }

    void dishSelectionAndTabs() {
        auto ctl = onDish("d2");
        QCOMPARE(ctl->selectedDishId(), QStringLiteral("d2"));
        // The flag is part of each dish's map, so a selection has to show in dishes() as well as
        // in selectedDishId().
        QCOMPARE(field(ctl->dishes(), "selected"), (QStringList{"false", "true"}));
        QCOMPARE(ctl->tab(), 0);
        ctl->selectTab(1);
        QCOMPARE(ctl->tab(), 1);
    }

    // ---- ingredients ----

    void ingredientStoreShowsCostAndStock() {
        addProduct("i3", "Мука", "ingredient", 120.0, 2.5);
        auto ctl = screen();
        // Waits for the three names in this order, since the checks below pick flour and onion by
        // index.
        QTRY_COMPARE(field(ctl->ingredients(), "name"), (QStringList{"Говядина", "Лук", "Мука"}));
        const QVariantMap flour = ctl->ingredients().at(2).toMap();
        QVERIFY2(flour.value("costText").toString().endsWith(" 120.0 за кг"), qPrintable(flour.value("costText").toString()));
        QCOMPARE(flour.value("stockText").toString(), QStringLiteral("В наличии: 2.5 кг"));
        QCOMPARE(flour.value("label").toString(), QStringLiteral("Мука (кг)"));
        // No unit reads as "шт"; no cost as 0.
        const QVariantMap onion = ctl->ingredients().at(1).toMap();
        // Stock and cost are formatted differently: a whole stock prints as "5", while a cost
        // keeps one decimal, "0.0".
        QCOMPARE(onion.value("stockText").toString(), QStringLiteral("В наличии: 5 шт"));
        QVERIFY(onion.value("costText").toString().endsWith(" 0.0 за шт"));
    }

    void ingredientCreated() {
        auto ctl = screen();
        QTRY_COMPARE(ctl->ingredientsStatus(), int(KitchenRecipesScreenController::Ready));
        // Refused numbers create nothing; an empty name is no error and creates nothing either.
        QVERIFY(!ctl->createIngredient("Сыр", "дорого", 0, "1"));
        // "2.5.1" is no number, so a bad stock refuses the ingredient just as the bad cost above
        // does.
        QVERIFY(!ctl->createIngredient("Сыр", "100", 0, "2.5.1"));
        QVERIFY(ctl->createIngredient("   ", "100", 0, "1"));
        QVERIFY(settle(*ctl));
        QCOMPARE(value("SELECT COUNT(*) FROM products WHERE name = 'Сыр'").toInt(), 0);

        // The third argument is a position in the list of units: 1 gives "л". The row is looked up
        // by "Сыр" below, so the lookup succeeds only if the spaces around the name were trimmed.
        QVERIFY(ctl->createIngredient("  Сыр  ", "120", 1, "2,5"));
        QVERIFY(settle(*ctl));
        const Row stored = rows("SELECT * FROM products WHERE name = 'Сыр'").value(0);
        QCOMPARE(stored.value("quantity").toDouble(), 2.5);
        QCOMPARE(stored.value("unit").toString(), QStringLiteral("л"));
        QCOMPARE(stored.value("is_public").toInt(), 0);
        QCOMPARE(stored.value("category_id").toString(), QStringLiteral("uncategorized"));
        QCOMPARE(stored.value("product_type").toString(), QStringLiteral("ingredient"));
        // The first products row in the queue is this ingredient, because the refused and blank
        // attempts queued nothing.
        const QVariantMap sent = payload("products");
        QCOMPARE(sent.keys().size(), 12);
        QCOMPARE(sent.value("unit").toString(), QStringLiteral("л"));
        QCOMPARE(sent.value("quantity").toDouble(), 2.5);
        // The payload carries a JSON boolean where the local column holds 0; a number in its place
        // would fail this comparison.
        QCOMPARE(sent.value("is_public"), QVariant(false));
        QTRY_COMPARE(field(ctl->ingredients(), "name"), (QStringList{"Говядина", "Лук", "Сыр"}));
        // Empty fields take 0.
        QVERIFY(ctl->createIngredient("Соль", "", 0, ""));
        QVERIFY(settle(*ctl));
        QCOMPARE(value("SELECT quantity FROM products WHERE name = 'Соль'").toDouble(), 0.0);
    }

    // A sale's ingredient write-off shows the fraction it took and what that cost.
    void writeOffDetailKeepsFractions() {
        JournalEntry entry;
        entry.id = QStringLiteral("wo");
        entry.type = QStringLiteral("write_off");
        const QVariantMap line{{"product_name", "Говядина"}, {"reason", "production_usage"}, {"quantity", 0.45},
                               {"cost_price", 600.0}};
        const QVariantMap detail{{"items", QVariantList{line}}, {"total_cost", 270.0}};
        // A plain formatter keeps the expected text independent of any price settings.
        const PriceFormatter format = [](double v) { return QString::number(v); };
        const std::optional<reports::DetailTable> table = reports::detailTable(entry, detail, format);
        QVERIFY(table);
        // Cell 2 is the quantity and cell 3 the cost, 0.45 × 600 = 270. A quantity cut to a whole
        // number would read "0" beside a cost of 270.
        QCOMPARE(table->rows.first().at(2).text, QStringLiteral("0.45"));
        QCOMPARE(table->rows.first().at(3).text, moneyText(format, 270.0));
    }

    // ---- modifiers ----

    void ruleAndPriceTexts_data() {
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("rule");
        // The minimum picks the wording: 0 reads as optional and names only the upper bound, while
        // 1 or 2 reads as required and names both. A minimum above the maximum is printed as
        // given, neither swapped nor raised.
        QTest::newRow("defaults") << 0 << 1 << "Необязательно: до 1 позиций";
        QTest::newRow("required") << 1 << 3 << "Обязательно: от 1 до 3 позиций";
        QTest::newRow("min above max kept") << 2 << 1 << "Обязательно: от 2 до 1 позиций";
    }
    void ruleAndPriceTexts() {
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(QString, rule);
        QCOMPARE(groupRuleText(min, max), rule);
        QCOMPARE(optionPriceText(0.0), QStringLiteral("Бесплатно"));
        // A negative or missing price reads as free, just like 0, so no minus sign reaches the
        // text.
        QCOMPARE(optionPriceText(-5.0), QStringLiteral("Бесплатно"));
        QCOMPARE(optionPriceText(std::nullopt), QStringLiteral("Бесплатно"));
        QCOMPARE(optionPriceText(50.0), QStringLiteral("+ 50.0 сом"));
    }

    void groupsAndOptions() {
        ModifiersDialogController dialog;
        // The dish is set before attach(), so the first load already knows which dish's name and
        // groups to fetch.
        dialog.setDishId("d1");
        dialog.attach(m_c.get());
        QVERIFY(settle(dialog));
        QVERIFY(!dialog.loading());
        QCOMPARE(dialog.dishName(), QStringLiteral("Плов"));
        QVERIFY(dialog.groups().isEmpty());

        // A minimum that is no number refuses the group, while an empty one takes its default.
        QVERIFY(!dialog.addGroup("Соус", "x", "1"));
        QVERIFY(dialog.addGroup("  Соус ", "", ""));  // empty min and max: 0 and 1
        QVERIFY(settle(dialog));
        QVERIFY(dialog.addGroup("Прожарка", "1", "1"));
        QVERIFY(settle(dialog));
        QCOMPARE(field(dialog.groups(), "ruleText"),
                 (QStringList{"Необязательно: до 1 позиций", "Обязательно: от 1 до 1 позиций"}));
        const QString sauce = dialog.loadedGroups().at(0).id;
        QVERIFY(dialog.addOption(sauce, "Сырный", "50"));
        QVERIFY(settle(dialog));
        QVERIFY(dialog.addOption(sauce, "Томатный", ""));
        QVERIFY(settle(dialog));
        QCOMPARE(dialog.loadedGroups().at(0).options.size(), 2);
        // The second option takes place 1, behind the one already loaded, which is why the first
        // was settled before it was added.
        QCOMPARE(dialog.loadedGroups().at(0).options.at(1).sortOrder, 1);
        const QVariantList options = dialog.groups().at(0).toMap().value("options").toList();
        QCOMPARE(field(options, "priceText"), (QStringList{"+ 50.0 сом", "Бесплатно"}));
        QCOMPARE(payload("product_modifiers").value("is_available"), QVariant(true));
        QCOMPARE(payload("product_modifiers").value("is_default"), QVariant(false));

        // A NULL availability counts as available: the toggle writes 0.
        const QString cheese = dialog.loadedGroups().at(0).options.at(0).id;
        // Written past the controller, so the dialog sees it only after reload(). It queues
        // nothing either, which the index 2 below depends on.
        exec("UPDATE product_modifiers SET is_available = NULL WHERE id = ?", {cheese});
        dialog.reload();
        QVERIFY(settle(dialog));
        QVERIFY(dialog.loadedGroups().at(0).options.at(0).available);
        dialog.toggleAvailability(cheese);
        QVERIFY(settle(dialog));
        QCOMPARE(value("SELECT is_available FROM product_modifiers WHERE id = ?", {cheese}).toInt(), 0);
        // Rows 0 and 1 for this table are the two options added above, so the toggle's row is at
        // 2.
        QCOMPARE(payload("product_modifiers", 2).value("is_available"), QVariant(false));
        QVERIFY(!dialog.loadedGroups().at(0).options.at(0).available);

        // A group's delete removes every option the database holds (one added elsewhere too), their
        // deletes queued before the group's.
        exec("INSERT INTO product_modifiers (id, group_id, name) VALUES ('late', ?, 'Чесночный')", {sauce});
        // Emptied so that the order check below sees only the deletes. The dialog isn't reloaded
        // after the insert, so the option 'late' is in the table but not in its loaded groups.
        exec("DELETE FROM sync_outbox");
        dialog.deleteGroup(sauce);
        QVERIFY(settle(dialog));
        QCOMPARE(value("SELECT COUNT(*) FROM product_modifiers").toInt(), 0);
        // Three options, "Сырный", "Томатный" and the late one, then their group.
        QCOMPARE(queue(), (QStringList{"product_modifiers:delete", "product_modifiers:delete", "product_modifiers:delete",
                                       "product_modifier_groups:delete"}));
        // The next group takes the count shown: 1, the same as the group left.
        QCOMPARE(dialog.groups().size(), 1);
        QVERIFY(dialog.addGroup("Хлеб", "0", "2"));
        QVERIFY(settle(dialog));
        QCOMPARE(value("SELECT sort_order FROM product_modifier_groups WHERE name = 'Хлеб'").toInt(), 1);
        QVERIFY(dialog.loadedGroups().last().options.isEmpty());
    }
};

QTEST_MAIN(TestKitchenRecipes)
#include "tst_kitchen_recipes.moc"
