// The café menu over a real SQLite file with its write queue (the backend is unreachable, so queued
// rows stay pending): the live dish list, the filter and the chips, the stop-list switch, and the dish
// editor's checks and writes.

#include "support/local_queue.h"
#include "support/run_task.h"
#include "support/settle.h"
#include "data/inventory_repository.h"
#include "data/power_sync_db.h"
#include "providers/auth_provider.h"
#include "providers/currency_provider.h"
#include "providers/inventory_provider.h"
#include "providers/inventory_repository_provider.h"
#include "providers/kitchen_dishes_provider.h"
#include "screens/kitchen/dish_editor_controller.h"
#include "screens/kitchen/kitchen_menu_rules.h"
#include "screens/kitchen/kitchen_menu_screen_controller.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace velkaro;
using namespace velkaro::kitchen;

namespace {

using DishList = vx::AsyncValue<QList<Product>>;

// The ids live in state providers so that a test can change or clear them while the container is
// running; the overrides in makeContainer watch them.
const vx::StateProvider<std::optional<QString>> testWarehouse{
    "testWarehouse", [](vx::Ref&) { return std::optional<QString>("w1"); }};
const vx::StateProvider<std::optional<QString>> testCompany{
    "testCompany", [](vx::Ref&) { return std::optional<QString>("co"); }};

// Builds a dish in memory for the filter test. Fields not set here keep the defaults of
// Product::Data.
Product dish(const QString& id, const QString& name, const QString& category = QStringLiteral("soups")) {
    Product::Data d;
    d.id = id;
    d.name = name;
    d.categoryId = category;
    d.productType = QStringLiteral("dish");
    return Product(std::move(d));
}

QStringList names(const QList<Product>& products) {
    QStringList out;
    for (const Product& p : products) out << p.name();
    return out;
}

// A chip is a map, as QML receives it; the order is kept because the tests compare it too.
QStringList labels(const QVariantList& chips) {
    QStringList out;
    for (const QVariant& chip : chips) out << chip.toMap().value("label").toString();
    return out;
}

QStringList optionNames(const EditDishController& editor) {
    QStringList out;
    for (const QVariant& option : editor.categoryOptions()) out << option.toMap().value("name").toString();
    return out;
}

}  // namespace

// Each test starts with a new database file, five products, four categories and a container over
// them. The menu screen and editor controllers take their providers from that container. Their
// writes land in the local tables and in sync_outbox, so a test triggers an action, waits for it
// with settle, and then compares both places. Controllers are locals of the tests and are gone
// before cleanup drops the container.
class TestKitchenMenu : public QObject, protected test::LocalQueue {
    Q_OBJECT

    std::unique_ptr<vx::ProviderContainer> m_c;

    // Ordering by seq returns the queued rows in the order in which they were added.
    Rows queued() { return rows("SELECT * FROM sync_outbox ORDER BY seq"); }

    // `type`, `isPublic` and `cost` are variants so that a test can store NULL with an empty
    // QVariant. By default a product is public, costs 100, belongs to "w1" and has no cost price.
    void addProduct(const QString& id, const QString& name, const QVariant& type, const QString& categoryId,
                    double price = 100, const QVariant& isPublic = 1, const QString& warehouse = "w1",
                    const QVariant& cost = {}) {
        exec("INSERT INTO products (id, company_id, warehouse_id, category_id, name, selling_price, cost_price, "
             "is_public, product_type, description, created_at, updated_at) VALUES (?, 'co', ?, ?, ?, ?, ?, ?, ?, '', "
             "'2025-01-10T09:00:00.000000', '2025-01-10T09:00:00.000000')",
             {id, warehouse, categoryId, name, price, cost, isPublic, type});
    }
    void addCategory(const QString& id, const QString& name, int order) {
        exec("INSERT INTO categories (id, company_id, name, sort_order, created_at) VALUES (?, 'co', ?, ?, "
             "'2025-01-01T00:00:00.000000')",
             {id, name, order});
    }

    // The repository gets a null backend client with the real database and outbox, so everything
    // here works on local data. Company and warehouse are watched and not fixed, which is how
    // setState in a test reaches the providers that depend on them.
    void makeContainer() {
        PowerSyncDb* db = m_db.get();
        m_c = std::make_unique<vx::ProviderContainer>(std::vector<vx::Override>{
            powerSyncDbProvider.overrideWithValue(db),
            inventoryRepositoryProvider.overrideWithValue(
                std::make_shared<InventoryRepository>(nullptr, db, m_outbox.get())),
            tableChangeSourceProvider.overrideWithValue(noTableChanges()),
            inventoryCompanyIdProvider.overrideWith([](vx::Ref& ref) { return ref.watch(testCompany); }),
            selectedWarehouseIdProvider.overrideWith([](vx::Ref& ref) { return ref.watch(testWarehouse); })});
    }

    // The controller is built without arguments and receives the container through attach, so it
    // has no data before that call.
    std::unique_ptr<KitchenMenuScreenController> screen() {
        auto ctl = std::make_unique<KitchenMenuScreenController>();
        ctl->attach(m_c.get());
        return ctl;
    }

    // Without a product the editor makes a new dish; with one it edits that dish. The currency
    // symbol is handed in directly.
    std::unique_ptr<EditDishController> editor(std::optional<Product> edited = std::nullopt) {
        auto e = std::make_unique<EditDishController>(m_c.get(), std::move(edited), QStringLiteral("сом"));
        return e;
    }

    // Reads the row back as a Product, so an edited dish starts from what the file holds and the
    // result is compared with the stored row.
    Product stored(const QString& id) {
        return Product::fromJson(rows("SELECT * FROM products WHERE id = ?", {id}).value(0));
    }

private slots:
    // Sort numbers run against the alphabet: "Супы" is 1 and "Бакалея" is 4, so ordering by name
    // and by sort_order give different results. Dishes of "w1" are in soups and hot; drinks holds
    // an ingredient and retail a packaged product. That makes five products, three of them dishes,
    // numbers that later checks count on.
    void init() {
        openQueue();
        addCategory("soups", "Супы", 1);
        addCategory("hot", "Горячее", 2);
        addCategory("drinks", "Напитки", 3);
        addCategory("retail", "Бакалея", 4);
        // The empty QVariant stores NULL as the flag, and 350.6 has a fraction that must show
        // rounded.
        addProduct("d1", "Борщ", "dish", "soups", 350.6, QVariant());
        addProduct("d2", "Плов", "dish", "hot", 420);
        addProduct("r1", "Чай в пачке", "retail", "retail");
        addProduct("i1", "Мука", "ingredient", "drinks");
        // A dish of another warehouse, present to prove that lists for "w1" leave it out.
        addProduct("x1", "Лагман", "dish", "hot", 300, 1, "w2");
        makeContainer();
    }
    void cleanup() {
        // The container holds raw pointers to the database and the outbox, so it must go before
        // closeQueue.
        m_c.reset();
        closeQueue();
    }

    // ---- the live dish list ----

    void dishListFollowsTheTableAndNeedsAWarehouse() {
        // The warehouse is cleared before anything listens, so the first state seen is the one
        // without a warehouse.
        m_c->setState(testWarehouse, std::nullopt);
        // The subscription is held for the whole test so that the provider stays active and takes
        // in later changes.
        auto sub = m_c->listen(kitchenDishesProvider, [](const DishList&) {});
        // Nothing is expected to happen, and polling cannot show that, so the test waits a fixed
        // time before checking that the list is still loading.
        QTest::qWait(100);
        QVERIFY(m_c->read(kitchenDishesProvider).isLoading());
        QVERIFY(!m_c->read(kitchenDishesProvider).hasValue());

        m_c->setState(testWarehouse, std::optional<QString>("w1"));
        // Only d1 and d2 qualify: r1 and i1 are of other kinds and x1 belongs to "w2". While the
        // list is loading valueOr gives an empty list, so the comparison simply goes on polling.
        QTRY_COMPARE(names(m_c->read(kitchenDishesProvider).valueOr({})), (QStringList{"Борщ", "Плов"}));
        // The row is written straight into the table, past every controller, so the list can learn
        // of it only by following the table. "Азу" is added last but comes first by name.
        addProduct("d3", "Азу", "dish", "hot");
        QTRY_COMPARE(names(m_c->read(kitchenDishesProvider).valueOr({})), (QStringList{"Азу", "Борщ", "Плов"}));
        exec("DELETE FROM products WHERE id = 'd1'");
        QTRY_COMPARE(names(m_c->read(kitchenDishesProvider).valueOr({})), (QStringList{"Азу", "Плов"}));
    }

    // ---- filter and chips ----

    void filter_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("expected");
        // Expected names stand in the order of the input, since filtering must not sort.
        QTest::newRow("nothing") << "" << "" << QStringList{"Борщ зелёный", "Плов", "ПЛОВ по-узбекски"};
        QTest::newRow("blanks count as empty") << "   " << "" << QStringList{"Борщ зелёный", "Плов", "ПЛОВ по-узбекски"};
        // The blanks around the query are dropped, and letter case is ignored for Cyrillic too:
        // "лов" matches both "Плов" and "ПЛОВ".
        QTest::newRow("lower case finds upper, anywhere") << " лов " << "" << QStringList{"Плов", "ПЛОВ по-узбекски"};
        QTest::newRow("inside the name") << "зел" << "" << QStringList{"Борщ зелёный"};
        QTest::newRow("category") << "" << "hot" << QStringList{"Плов", "ПЛОВ по-узбекски"};
        QTest::newRow("category and query") << "узб" << "hot" << QStringList{"ПЛОВ по-узбекски"};
        // "борщ" does match a dish, but that one is in soups; both conditions must hold for the
        // same dish.
        QTest::newRow("category without a match") << "борщ" << "hot" << QStringList{};
    }
    void filter() {
        QFETCH(QString, typed);
        QFETCH(QString, category);
        QFETCH(QStringList, expected);
        const QList<Product> dishes{dish("a", "Борщ зелёный"), dish("b", "Плов", "hot"),
                                    dish("c", "ПЛОВ по-узбекски", "hot")};
        // An empty cell in the table means no category chosen. It has to become nullopt, because
        // an empty string would be an id to compare with.
        const std::optional<QString> chosen = category.isEmpty() ? std::nullopt : std::optional<QString>(category);
        QCOMPARE(names(filterDishes(dishes, menuQuery(typed), chosen)), expected);
    }

    void pricesShowWholeAfterTheSymbol() {
        // 350.6 is rounded to 351 and not cut to 350, and 12500 gets no thousands separator.
        QCOMPARE(dishPriceText(350.6, "сом"), QStringLiteral("сом 351"));
        QCOMPARE(dishPriceText(12500, "$"), QStringLiteral("$ 12500"));
    }

    void chipsOnlyForDishCategoriesAndEmptyViews() {
        auto ctl = screen();
        QTRY_COMPARE(ctl->listStatus(), int(KitchenMenuScreenController::Ready));
        // The retail and ingredient categories get no chip; the order is the category list's (by name).
        QTRY_COMPARE(labels(ctl->chips()), (QStringList{"Все блюда", "Горячее", "Супы"}));
        // With no category chosen the first chip, "Все блюда", is the selected one.
        QVERIFY(ctl->chips().first().toMap().value("selected").toBool());

        ctl->selectCategory("hot");
        QCOMPARE(names(ctl->shownDishes()), QStringList{"Плов"});
        QVERIFY(ctl->chips().at(1).toMap().value("selected").toBool());
        // "Борщ" is in soups while hot is chosen, so nothing is left. filtered() then tells that
        // the filter emptied the list, which decides between the two empty texts.
        ctl->setSearchText("борщ");
        QVERIFY(ctl->shownDishes().isEmpty());
        QVERIFY(ctl->filtered());  // "Ничего не найдено"
        // Choosing the selected category again clears it. The search text stays, so one dish of
        // the two is shown.
        ctl->selectCategory("hot");  // deselected
        QCOMPARE(names(ctl->shownDishes()), QStringList{"Борщ"});
        // A query of blanks counts as no query, so both dishes return and filtered() is false
        // again.
        ctl->setSearchText("  ");
        QCOMPARE(ctl->shownDishes().size(), 2);
        QVERIFY(!ctl->filtered());

        // Products of other kinds remain in the table, yet the menu is empty. No search or
        // category is set, so filtered() stays false, and the category chips go because no dish
        // uses them.
        exec("DELETE FROM products WHERE product_type = 'dish'");
        QTRY_VERIFY(ctl->shownDishes().isEmpty());
        QVERIFY(!ctl->filtered());  // "Ваше меню пустое"
        QTRY_COMPARE(labels(ctl->chips()), QStringList{"Все блюда"});
    }

    // ---- the stop-list switch ----

    void nullFlagIsStopListAndToggleWritesOneWithItsQueueRow() {
        auto ctl = screen();
        QTRY_COMPARE(ctl->shownDishes().size(), 2);
        // Rows are in name order, so index 0 is "Борщ", d1, whose flag is NULL.
        const QVariantMap borsch = ctl->dishes().first().toMap();
        QCOMPARE(borsch.value("name").toString(), QStringLiteral("Борщ"));
        QCOMPARE(borsch.value("isPublic").toBool(), false);  // NULL reads as off
        QCOMPARE(borsch.value("priceText").toString(), QStringLiteral("сом 351"));

        // The switch works on the row's index in the list. settle waits until the started write
        // has ended; without it the checks could run too early.
        ctl->toggleAvailability(0);
        QVERIFY(settle(*ctl));
        // NULL counts as off, so the first toggle turns it into 1.
        QCOMPARE(value("SELECT is_public FROM products WHERE id = 'd1'").toInt(), 1);
        const Rows q = queued();
        QCOMPARE(q.size(), 1);
        QCOMPARE(q.first().value("operation").toString(), QStringLiteral("update"));
        const QVariantMap payload = test::payloadOf(q.first());
        QCOMPARE(payload.value("id").toString(), QStringLiteral("d1"));
        // The queue carries a boolean although the table stores 1.
        QCOMPARE(payload.value("is_public"), QVariant(true));
        QCOMPARE(payload.value("updated_at"), value("SELECT updated_at FROM products WHERE id = 'd1'"));
        // Just id, is_public and updated_at are sent, so the switch cannot overwrite other columns
        // of the dish on the backend. The timestamp is the one stored in the row.
        QCOMPARE(payload.size(), 3);
        // The list delivers again and the row shows the stored flag.
        QTRY_VERIFY(ctl->dishes().first().toMap().value("isPublic").toBool());

        // The wait above comes first so that this toggle starts from a row already showing the
        // stored 1 and must end at 0.
        ctl->toggleAvailability(0);
        QVERIFY(settle(*ctl));
        QTRY_VERIFY(!ctl->dishes().first().toMap().value("isPublic").toBool());
        QCOMPARE(value("SELECT is_public FROM products WHERE id = 'd1'").toInt(), 0);
    }

    void failedLocalUpdateQueuesNothing() {
        auto ctl = screen();
        QTRY_COMPARE(ctl->shownDishes().size(), 2);
        // The trigger aborts every update of products, which stands for a failing local write
        // while reads go on working.
        exec("CREATE TRIGGER refuse BEFORE UPDATE ON products BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        // The message must be announced before the action. QTest also fails the test if it does
        // not arrive, so this checks that the error is logged.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Error toggling availability: .*disk full"));
        ctl->toggleAvailability(1);
        QVERIFY(settle(*ctl));
        // The queue row depends on the local write: had it been queued, the backend would get a
        // change this device does not have.
        QVERIFY(queued().isEmpty());
        QCOMPARE(value("SELECT is_public FROM products WHERE id = 'd2'").toInt(), 1);
        // Index 1 is "Плов", which was public and must still show so, since the list follows the
        // table.
        QVERIFY(ctl->dishes().at(1).toMap().value("isPublic").toBool());
    }

    // ---- the dish editor ----

    void checks_data() {
        // Each row names the four messages that save() must leave, with an empty string where the
        // field is in order.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("category");
        QTest::addColumn<bool>("newRow");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QStringList>("errors");  // name, category, new category, price
        QTest::newRow("all good") << "Суп" << "soups" << false << "120" << QStringList{"", "", "", ""};
        QTest::newRow("blank name") << "  " << "soups" << false << "120"
                                    << QStringList{"Введите название", "", "", ""};
        QTest::newRow("no category") << "Суп" << "" << false << "120"
                                     << QStringList{"", "Выберите категорию", "", ""};
        // The open row does not stand in for a category: a dish is never written without one.
        QTest::newRow("row open, nothing chosen, no name")
            << "Суп" << "" << true << "120"
            << QStringList{"", "Выберите категорию", "Введите название категории", ""};
        // Once the new category row is open its name is required, even though an existing category
        // is already chosen.
        QTest::newRow("row open with a choice") << "Суп" << "soups" << true << "120"
                                                << QStringList{"", "", "Введите название категории", ""};
        QTest::newRow("letters") << "Суп" << "soups" << false << "12abc"
                                 << QStringList{"", "", "", "Укажите цену"};
        QTest::newRow("empty price") << "Суп" << "soups" << false << ""
                                     << QStringList{"", "", "", "Укажите цену"};
        // A comma is accepted as the decimal separator, so this row expects no error and one more
        // dish.
        QTest::newRow("decimal comma") << "Суп" << "soups" << false << "12,5" << QStringList{"", "", "", ""};
    }
    void checks() {
        QFETCH(QString, name);
        QFETCH(QString, category);
        QFETCH(bool, newRow);
        QFETCH(QString, price);
        QFETCH(QStringList, errors);
        auto e = editor();
        // Name and price are set through the Qt property system, the way the QML form's bindings
        // do it.
        e->setProperty("name", name);
        e->setProperty("price", price);
        if (!category.isEmpty()) e->chooseCategory(category);
        // The row is opened after the choice, so "row open with a choice" also shows that opening
        // it does not drop the chosen category.
        if (newRow) e->toggleNewCategory();
        e->save();
        QVERIFY(settle(*e));
        // All four messages are compared together, which shows that one failing check does not
        // stop the others.
        QCOMPARE((QStringList{e->nameError(), e->categoryError(), e->newCategoryError(), e->priceError()}), errors);
        const bool valid = errors.join(QString()).isEmpty();
        // init stores three dishes, d1, d2 and x1, so a valid form makes four and an invalid one
        // must leave three.
        QCOMPARE(value("SELECT COUNT(*) FROM products WHERE product_type = 'dish'").toInt(), valid ? 4 : 3);
    }

    void newDishIsOnTheMenuWithoutCostAndQueuedWhole() {
        auto e = editor();
        QCOMPARE(e->title(), QStringLiteral("Новое блюдо"));
        // finished() is what tells that the save went through, so the spy has to be in place
        // before save().
        QSignalSpy finished(e.get(), &EditDishController::finished);
        // Blanks around the name must be dropped; the exact match on 'Манты' below would otherwise
        // find no row.
        e->setProperty("name", "  Манты ");
        e->setProperty("price", "12,5");
        e->setProperty("description", "  ");
        e->chooseCategory("hot");
        e->save();
        e->save();  // a double press saves once
        QVERIFY(settle(*e));
        QCOMPARE(finished.size(), 1);

        const Rows made = rows("SELECT * FROM products WHERE name = 'Манты'");
        QCOMPARE(made.size(), 1);
        const Row row = made.first();
        // The editor has no cost for a new dish, so the column stays NULL, which is not the same
        // as a cost of 0.
        QVERIFY(row.value("cost_price").isNull());
        QCOMPARE(row.value("is_public").toInt(), 1);
        QCOMPARE(row.value("product_type").toString(), QStringLiteral("dish"));
        QCOMPARE(row.value("selling_price").toDouble(), 12.5);
        // A description of blanks is stored as empty text.
        QCOMPARE(row.value("description").toString(), QString());
        QCOMPARE(row.value("company_id").toString(), QStringLiteral("co"));
        QCOMPARE(row.value("warehouse_id").toString(), QStringLiteral("w1"));
        QCOMPARE(row.value("category_id").toString(), QStringLiteral("hot"));

        const Rows q = queued();
        QCOMPARE(q.size(), 1);
        QCOMPARE(q.first().value("operation").toString(), QStringLiteral("upsert"));
        const QVariantMap payload = test::payloadOf(q.first());
        QStringList keys = payload.keys();
        // Both key lists are sorted because only their content matters. The comparison is exact,
        // so a key too many fails as well as one too few.
        QStringList expected = InventoryRepository::newDishKeys();
        keys.sort();
        expected.sort();
        QCOMPARE(keys, expected);
        QCOMPARE(payload.value("id"), row.value("id"));
        // The payload carries the price under two names, and both must hold the parsed 12.5.
        QCOMPARE(payload.value("price").toDouble(), 12.5);
        QCOMPARE(payload.value("selling_price").toDouble(), 12.5);
        QVERIFY(payload.value("cost_price").isNull());
        QCOMPARE(payload.value("is_public"), QVariant(true));
        QCOMPARE(payload.value("product_type").toString(), QStringLiteral("dish"));
        // The queued copy has the timestamps of the local row, not a second reading of the clock.
        QCOMPARE(payload.value("created_at"), row.value("created_at"));
        QCOMPARE(payload.value("updated_at"), row.value("updated_at"));
    }

    void editKeepsCostAndFlagAndSendsOnlyItsColumns() {
        // Flag 0 and cost 41.25 are values the editor does not change; they are set so that losing
        // either would be noticed.
        addProduct("d9", "Лагман", "dish", "hot", 99.5, 0, "w1", 41.25);
        auto e = editor(stored("d9"));
        QCOMPARE(e->title(), QStringLiteral("Редактировать блюдо"));
        // A menu price is shown whole, so 99.5 would read 100 there. The editor has to start from
        // the exact text, or saving an untouched price would change it.
        QCOMPARE(e->property("price").toString(), QStringLiteral("99.5"));  // the stored price, exactly
        e->setProperty("name", "Лагман уйгурский");
        e->save();
        QVERIFY(settle(*e));

        const Product after = stored("d9");
        QCOMPARE(after.name(), QStringLiteral("Лагман уйгурский"));
        QCOMPARE(after.sellingPrice(), 99.5);  // an untouched price is not rounded
        QCOMPARE(after.costPrice(), std::optional<double>(41.25));
        QVERIFY(!after.isPublic());  // still on the stop list
        const Rows q = queued();
        QCOMPARE(q.size(), 1);
        QCOMPARE(q.first().value("operation").toString(), QStringLiteral("update"));
        const QVariantMap payload = test::payloadOf(q.first());
        QStringList keys = payload.keys();
        keys.sort();
        // cost_price, is_public and product_type are absent on purpose of the rule that an edit
        // sends its own columns: what the backend holds in them is left alone.
        QCOMPARE(keys, (QStringList{"category_id", "description", "id", "name", "price", "selling_price",
                                    "updated_at"}));
        QCOMPARE(payload.value("price").toDouble(), 99.5);
    }

    void retailCategoriesOfferedOnlyWhenChosen() {
        auto fresh = editor();
        QTRY_COMPARE(fresh->categoriesStatus(), int(EditDishController::Ready));
        // "Бакалея" holds a packaged product and is left out, while "Напитки" is offered although
        // its one product is an ingredient. The chips on the menu screen are stricter and want a
        // dish in the category.
        QTRY_COMPARE(optionNames(*fresh), (QStringList{"Горячее", "Напитки", "Супы"}));

        // A dish filed under the retail category brings that category back into its own editor's
        // options, where it sorts first and must be the selected entry, index 0.
        addProduct("d8", "Печенье", "dish", "retail");
        auto edited = editor(stored("d8"));
        QTRY_COMPARE(optionNames(*edited), (QStringList{"Бакалея", "Горячее", "Напитки", "Супы"}));
        QCOMPARE(edited->categoryIndex(), 0);
    }

    void createdCategoryBecomesTheChoice() {
        auto e = editor();
        QTRY_COMPARE(e->categoriesStatus(), int(EditDishController::Ready));
        e->toggleNewCategory();
        e->setProperty("newCategoryName", "  Десерты ");
        e->createCategory();
        // busy() must hold as soon as createCategory returns, before the write has ended, because
        // save() depends on it.
        QVERIFY(e->busy());
        e->save();  // no save while the category is being made
        QVERIFY(settle(*e));
        QVERIFY(!e->busy());
        // Success closes the row and clears the typed name, so the next opening starts empty.
        QVERIFY(!e->newCategoryOpen());
        QCOMPARE(e->property("newCategoryName").toString(), QString());
        // The lookup by the exact name also proves that the blanks were trimmed.
        const QString id = value("SELECT id FROM categories WHERE name = 'Десерты'").toString();
        QVERIFY(!id.isEmpty());
        QCOMPARE(e->categoryId(), std::optional<QString>(id));
        // The new category has no products at all and is still offered. It takes its place by
        // name, so the chosen index is 1 and not the end of the list.
        QTRY_COMPARE(optionNames(*e), (QStringList{"Горячее", "Десерты", "Напитки", "Супы"}));
        QCOMPARE(e->categoryIndex(), 1);
        QCOMPARE(value("SELECT COUNT(*) FROM sync_outbox WHERE table_name = 'categories'").toInt(), 1);
        QCOMPARE(value("SELECT COUNT(*) FROM sync_outbox WHERE table_name = 'products'").toInt(), 0);
    }

    void noCompanyOrWarehouseWritesNothing_data() {
        // The flag tells whether a company is present: true leaves the company and clears the
        // warehouse, false does the opposite.
        QTest::addColumn<bool>("company");
        QTest::newRow("no company") << false;
        QTest::newRow("no warehouse") << true;
    }
    void noCompanyOrWarehouseWritesNothing() {
        QFETCH(bool, company);
        if (company)
            m_c->setState(testWarehouse, std::nullopt);
        else
            m_c->setState(testCompany, std::nullopt);
        // The form below is filled correctly, so the absent id is the one thing that can stop the
        // save.
        auto e = editor();
        QSignalSpy finished(e.get(), &EditDishController::finished);
        e->setProperty("name", "Суп");
        e->setProperty("price", "100");
        e->chooseCategory("soups");
        e->save();
        QVERIFY(settle(*e));
        // The editor must be usable again, and finished() must not have been sent. The five
        // products are those from init.
        QVERIFY(!e->busy());
        QCOMPARE(finished.size(), 0);
        QCOMPARE(value("SELECT COUNT(*) FROM products").toInt(), 5);
        QVERIFY(queued().isEmpty());
    }

    void failedSaveKeepsTheSheetAndQueuesNothing() {
        // This trigger refuses inserts, so the form passes its checks and the failure comes from
        // the database itself.
        exec("CREATE TRIGGER refuse BEFORE INSERT ON products BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        auto e = editor();
        QSignalSpy finished(e.get(), &EditDishController::finished);
        e->setProperty("name", "Суп");
        e->setProperty("price", "100");
        e->chooseCategory("soups");
        // Announced before save(), since the warning is logged while the write is being carried
        // out.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Save error: .*disk full"));
        e->save();
        QVERIFY(settle(*e));
        QCOMPARE(finished.size(), 0);
        QVERIFY(!e->busy());
        // The typed name stays and busy() is released, so the user can try again without filling
        // in the form anew.
        QCOMPARE(e->property("name").toString(), QStringLiteral("Суп"));
        QVERIFY(queued().isEmpty());
    }
};

// Controllers and providers are tested without any window, so a core application with an event
// loop is enough.
QTEST_GUILESS_MAIN(TestKitchenMenu)
#include "tst_kitchen_menu.moc"
