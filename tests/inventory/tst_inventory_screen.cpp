// The product screen's texts and state over a real local database (backend unreachable), its card
// model under QAbstractItemModelTester, and the edit sheet's rules that need no backend.

#include "common/number_input.h"
#include "providers/currency_provider.h"
#include "providers/inventory_provider.h"
#include "providers/inventory_repository_provider.h"
#include "screens/common/picked_photos.h"
#include "screens/inventory/edit_product_controller.h"
#include "screens/inventory/inventory_format.h"
#include "screens/inventory/inventory_screen_controller.h"
#include "support/screen_scope.h"
#include "support/test_snack_bars.h"
#include "utils/snack_bar.h"

#include <QAbstractItemModelTester>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <qcorosignal.h>

using namespace velkaro;
using namespace velkaro::inventory;

namespace {

// Starts from a sellable product priced 100, with no cost set here, so that a cost of 70 in a row
// reads directly as a 30 % margin. The edit runs last and can overwrite each default. It is called
// without a check, so an empty function throws here.
Product product(std::function<void(Product::Data&)> edit) {
    Product::Data d;
    d.id = "p";
    d.name = "Товар";
    d.sellingPrice = 100;
    edit(d);
    return Product(std::move(d));
}

// A chip without a label comes out as an empty string instead of being dropped, so a malformed
// chip still breaks the comparison.
QStringList chipLabels(const QVariantList& chips) {
    QStringList out;
    for (const QVariant& c : chips) out << c.toMap().value("label").toString();
    return out;
}

// Reads through the model's roles, as a view does, so the result reflects the filter and the sort
// and not the stored list.
QStringList rowIds(QAbstractItemModel* model) {
    QStringList out;
    for (int i = 0; i < model->rowCount(); ++i)
        out << model->index(i, 0).data(ProductListModel::IdRole).toString();
    return out;
}

QStringList rowNames(QAbstractItemModel* model) {
    QStringList out;
    for (int i = 0; i < model->rowCount(); ++i)
        out << model->index(i, 0).data(ProductListModel::NameRole).toString();
    return out;
}

}  // namespace

// The database, the container and the helpers that open them come from ScreenScope. The screen is
// attached to the container by raw pointer. As a member of the derived class it is destroyed
// before the base's members, so at teardown it goes before the container it uses.
class TestInventoryScreen : public QObject, protected test::ScreenScope {
    Q_OBJECT

    std::unique_ptr<InventoryScreenController> m_screen;

    // Rows and overrides a test wants in the first load must be in place before this call, because
    // attaching starts the loading. The waits below leave only this helper when they time out; the
    // calling test then goes on and fails at its own checks.
    void makeScreen(std::vector<vx::Override> extra = {}) {
        provide("co", "w1", std::move(extra));
        m_screen = std::make_unique<InventoryScreenController>();
        m_screen->attach(m_container.get());
        QTRY_COMPARE(m_screen->listStatus(), int(InventoryScreenController::Ready));
        // A failed category load also ends this wait. failuresShowErrors depends on that: its
        // products load while its categories cannot.
        QTRY_VERIFY(m_screen->categoriesStatus() != int(InventoryScreenController::Loading));
    }
    // Inserted with Напитки before Бакалея, so a chip row in name order shows that the app did the
    // ordering. No test puts a product of warehouse w1 into c3, which makes it the category that
    // must not get a chip.
    void addCategories() {
        m_local->exec(
            "INSERT INTO categories (id, company_id, name, created_at) VALUES "
            "('c1', 'co', 'Напитки', '2025-01-01T00:00:00.000000'), "
            "('c2', 'co', 'Бакалея', '2025-01-01T00:00:00.000000'), "
            "('c3', 'co', 'Пустая', '2025-01-01T00:00:00.000000')");
    }

    // A small picture picked from the gallery into the first product's sheet.
    static void pickSmallPhoto(EditProductController* editor, const QTemporaryDir& dir) {
        QImage small(10, 10, QImage::Format_RGB32);
        small.fill(Qt::blue);
        // The suffix selects the PNG format. The caller owns the directory and keeps it to the end
        // of its test, because a QTemporaryDir deletes its files when destroyed.
        QVERIFY(small.save(dir.filePath("s.png")));
        editor->galleryPicked(QUrl::fromLocalFile(dir.filePath("s.png")));
    }

private slots:
    // QtTest runs this before each test function and each data row. The screen goes first, while
    // the container it is attached to still exists; only then is the database opened anew. Picked
    // photos are remembered outside this object, so they need their own reset to keep one test's
    // pick out of the next.
    void init() {
        m_screen.reset();
        openLocal();
        forgetPickedPhotosForTesting();
    }

    // The rows sit on the borders of the card rules: 21 sales in 30 days are fast and 20 are not,
    // and a margin of exactly 30 % is not yet good. The values after each product follow the
    // column order declared here.
    void cardRules_data() {
        QTest::addColumn<Product>("product");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QColor>("zone");
        QTest::addColumn<QString>("margin");
        QTest::addColumn<bool>("marginGood");
        QTest::addColumn<bool>("fast");
        // No cost means the margin is unknown: the text is a dash, and it counts as not good
        // rather than as 100 %.
        QTest::newRow("critical, no cost") << product([](auto& d) {
            d.quantity = 1;
            d.minStock = 10;
            d.soldLast30Days = 21;
        }) << "1 шт · Критично" << QColor(0xEF4444)
                                           << "Маржа —" << false << true;
        // (100 - 70) / 100 is exactly 30 %, which pins the comparison as strictly greater. Sales
        // of 20 pin the other border in the same row.
        QTest::newRow("low, margin exactly 30") << product([](auto& d) {
            d.quantity = 8;
            d.minStock = 10;
            d.costPrice = 70;
            d.soldLast30Days = 20;
        }) << "8 шт · Мало" << QColor(0xF59E0B) << "Маржа 30.0%"
                                                << false << false;
        // (100 - 69.9) / 100 gives 30.1 %, the smallest step above the border that the one-decimal
        // text can show.
        QTest::newRow("normal, margin above 30") << product([](auto& d) {
            d.quantity = 50;
            d.minStock = 10;
            d.costPrice = 69.9;
        }) << "50 шт · Норма" << QColor(0x10B981) << "Маржа 30.1%"
                                                 << true << false;
        // With a price of 0 the margin would divide by zero, so the card shows the same dash as
        // for a missing cost although a cost is set.
        QTest::newRow("excess, price 0") << product([](auto& d) {
            d.quantity = 101;
            d.sellingPrice = 0;
            d.costPrice = 5;
        }) << "101 шт · Избыток" << QColor(0x3B82F6)
                                         << "Маржа —" << false << false;
    }
    void cardRules() {
        // This local hides the helper function of the same name for the rest of the body.
        QFETCH(Product, product);
        QFETCH(QString, badge);
        QFETCH(QColor, zone);
        QFETCH(QString, margin);
        QFETCH(bool, marginGood);
        QFETCH(bool, fast);
        QCOMPARE(stockBadge(product), badge);
        // The colour is checked through stockZone() and the badge through its finished text, so a
        // zone that is right in one place and wrong in the other still shows up.
        QCOMPARE(zoneColor(product.stockZone()), zone);
        QCOMPARE(marginText(product), margin);
        QCOMPARE(isMarginGood(product), marginGood);
        QCOMPARE(isSellingFast(product), fast);
    }

    // An invalid QVariant in the value column means that the text gives no number. That is
    // different from 0, which would be a real price.
    void amountFields_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("point") << "99.5" << QVariant(99.5);
        QTest::newRow("decimal comma") << "12,25" << QVariant(12.25);
        QTest::newRow("spaces around") << " 7 " << QVariant(7.0);
        QTest::newRow("empty") << "" << QVariant();
        QTest::newRow("words") << "дорого" << QVariant();
        // Conversions from text to double commonly accept this word, so the parser has to reject
        // infinity itself; an infinite price would spoil each total it enters.
        QTest::newRow("not finite") << "inf" << QVariant();
    }
    void amountFields() {
        QFETCH(QString, text);
        QFETCH(QVariant, value);
        const std::optional<double> parsed = parseMoney(text);
        // Folds the optional into the column's form: no number becomes an invalid QVariant, which
        // does not compare equal to a QVariant holding 0.
        QCOMPARE(parsed ? QVariant(*parsed) : QVariant(), value);
    }

    // Categories exist but no product uses them, so the single chip left is the one for
    // everything. The totals stay visible as zeros, and the margin of 0 on 0 has to come out as
    // 0.0 % instead of a failed division.
    void emptyWarehouse() {
        addCategories();
        makeScreen();
        QCOMPARE(m_screen->countText(), "0 позиций на складе");
        QVERIFY(m_screen->showTotals());
        QCOMPARE(m_screen->costTotalText(), "сом 0");
        QCOMPARE(m_screen->profitTotalText(), "сом 0");
        QCOMPARE(m_screen->totalMarginText(), "Маржа 0.0%");
        QCOMPARE(chipLabels(m_screen->categoryChips()), QStringList{"Все"});
        QCOMPARE(m_screen->model().rowCount(), 0);
    }

    void listChipsTotalsAndSort() {
        addCategories();
        // After company, warehouse and name come price, cost and quantity, then barcode, category
        // and SKU. An empty cost, as for Боорсок, means unknown and adds 0 to the cost total.
        m_local->addProduct("a", "co", "w1", "Айран", 60, 40, 10, "4870001", "c1", "DR-1");
        m_local->addProduct("b", "co", "w1", "Боорсок", 1234.5, {}, 2, {}, "c2");
        // Sits in the other warehouse and alone uses c3, so a leak between warehouses would change
        // the count, the totals and the chips at once.
        m_local->addProduct("o", "co", "w2", "Другой склад", 1, 1, 1, {}, "c3");
        makeScreen();
        // Stays connected for the rest of the test and checks the model's signals against its
        // contents at each later sort, search and reload.
        QAbstractItemModelTester tester(m_screen->products(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);

        // The noun follows the Russian plural forms: 2 позиции here, 1 позиция after the deletion
        // below, 0 позиций in the empty warehouse.
        QCOMPARE(m_screen->countText(), "2 позиции на складе");
        // 40 x 10 = 400, with nothing for Боорсок. Selling is 60 x 10 + 1234.5 x 2 = 3069, so the
        // margin is (3069 - 400) / 3069 = 86.97 %, shown as 87.0 %.
        QCOMPARE(m_screen->costTotalText(), "сом 400");
        QCOMPARE(m_screen->sellingTotalText(), "сом 3 069");
        QCOMPARE(m_screen->totalMarginText(), "Маржа 87.0%");
        // Only categories this warehouse uses, in the category list's order (name ascending offline).
        QCOMPARE(chipLabels(m_screen->categoryChips()), (QStringList{"Все", "Бакалея", "Напитки"}));
        // Index 2 is Напитки, after the chip for everything and Бакалея. Its sums cover Айран
        // alone: 40 x 10 and 60 x 10.
        QCOMPARE(m_screen->categoryChips()[2].toMap().value("tooltip").toString(),
                 "Напитки\nЗакупка: сом 400\nПродажа: сом 600");

        QCOMPARE(rowNames(m_screen->products()), (QStringList{"Айран", "Боорсок"}));
        const QModelIndex first = m_screen->products()->index(0, 0);
        QCOMPARE(first.data(ProductListModel::PriceTextRole).toString(), "сом 60");
        QCOMPARE(first.data(ProductListModel::CostTextRole).toString(), "Закуп: сом 40");
        QCOMPARE(first.data(ProductListModel::CategoryNameRole).toString(), "Напитки");
        // An unknown cost leaves the line empty; a zero would claim that the product was free.
        QCOMPARE(m_screen->products()->index(1, 0).data(ProductListModel::CostTextRole).toString(),
                 QString());
        QCOMPARE(m_screen->products()->index(1, 0).data(ProductListModel::PriceTextRole).toString(),
                 "сом 1 235");  // 1234.5 rounds half away from zero

        // The first tap on a new chip changes the key and keeps the ascending direction, so 60
        // still stands before 1234.5.
        m_screen->tapSort(int(InventorySortField::sellingPrice));
        QCOMPARE(rowNames(m_screen->products()), (QStringList{"Айран", "Боорсок"}));
        m_screen->tapSort(int(InventorySortField::sellingPrice));  // the same chip reverses
        QCOMPARE(rowNames(m_screen->products()), (QStringList{"Боорсок", "Айран"}));
        QVERIFY(!m_screen->sortAscending());
        m_screen->tapSort(int(InventorySortField::name));  // another chip keeps the direction
        QCOMPARE(rowNames(m_screen->products()), (QStringList{"Боорсок", "Айран"}));

        // Lower-case text finds the SKU DR-1. Боорсок has no SKU, and its name does not hold the
        // query.
        m_screen->setSearchQuery("dr-");
        QCOMPARE(rowNames(m_screen->products()), QStringList{"Айран"});
        m_screen->setSearchQuery("");

        // The selected category keeps its filter after its last product goes, until "Все".
        m_screen->selectCategory("c2");
        QCOMPARE(m_screen->categoryBarTitle(), "Бакалея · 1 товар");
        // 1234.5 x 2 - 0 = 2469: the missing cost counts as 0, so the whole sale is profit.
        QCOMPARE(m_screen->categoryBarProfit(), "Прибыль: сом 2 469");
        // The row is removed behind the app's back, so the provider has to be invalidated for the
        // screen to read again. The new count text marks the reload as done, and the checks after
        // it read without waiting.
        m_local->exec("DELETE FROM products WHERE id = 'b'");
        m_container->invalidate(inventoryProvider);
        QTRY_COMPARE(m_screen->countText(), "1 позиция на складе");
        QCOMPARE(chipLabels(m_screen->categoryChips()), (QStringList{"Все", "Напитки"}));
        // The chip has gone with the last product, yet the selection and the category's name
        // survive, so the user sees an empty filtered list with its reason and not a sudden jump
        // to all products.
        QVERIFY(m_screen->showCategoryBar());
        QCOMPARE(m_screen->categoryBarTitle(), "Бакалея · 0 товаров");
        QCOMPARE(m_screen->model().rowCount(), 0);
        m_screen->selectCategory(kAllCategories);
        QVERIFY(!m_screen->showCategoryBar());
        QCOMPARE(m_screen->model().rowCount(), 1);
    }

    // Searches typed, narrowed, widened and cleared, with the category and the sort changed between
    // keystrokes and a product arriving: after each step the cards are exactly the products whose name,
    // SKU or barcode holds the query in any case (ё and е kept apart), in the display order.
    // Steps: "?text" types a query, "#id" picks a category, "^n" taps sort chip n, "+" adds a product.
    void searchesAsTyped_data() {
        QTest::addColumn<QStringList>("steps");  // "step => ids of the cards, in order"
        // Name order by character code: Latin first, then İ, then Ё, which precedes the other
        // Cyrillic capitals, and last the name that starts with a small letter.
        const QString all = "cola tea toy water tree cake honey still";
        // The text before the separator is typed untrimmed, so the fourth step searches for the
        // word with one trailing space, which both water names contain.
        QTest::newRow("typed and cleared")
            << QStringList{"?В => water tree cake still", "?ВО => water still", "?вОд => water still",
                           "?вода  => water still", "?вода м => water", "? => " + all};
        // Ё and е are different letters to the search: Мёд гречишный is found by both, but by е
        // only because of its second word.
        QTest::newRow("ё and е apart") << QStringList{"?ё => toy honey", "?е => water tree cake honey still",
                                                      "?Ё => toy honey", "?ЁЛ => toy",
                                                      "?Е => water tree cake honey still"};
        // The query 12 hits three different places: the SKU NY-12 and the barcode 2000012, the SKU
        // CK-12, and the middle of the barcode 4870120. Going from 48701 back to 4870 has to bring
        // water back, so a narrowed result cannot be the base for a shorter query.
        QTest::newRow("digits, barcodes and SKUs")
            << QStringList{"?12 => toy cake honey", "?487 => water honey", "?48701 => honey",
                           "?4870 => water honey", "?dr- => water still", "?DR-2 => still",
                           "?2 => toy cake honey still"};
        // İ lowers to i followed by a combining dot, so plain izmir does not match: the dot stands
        // between i and z. The text zmir starts after the dot and does.
        QTest::newRow("Latin and beyond")
            << QStringList{"?coca => cola", "?CC-0 => cola", "?a-c => cola", "?0.5 => cola",
                           "?İzmir => tea", "?izmir => ", "?zmir => tea", "?Ç => tea", "?xyz => ", "?xyzw => ",
                           "? => " + all};
        // Query and category filter together and each survives a change of the other: with ел
        // typed, c1 shows nothing, and clearing the query then shows the whole of c1.
        QTest::newRow("category changed between keystrokes")
            << QStringList{"#c2 => tea toy tree honey", "?е => tree honey", "?ел => tree", "#Все => tree",
                           "#c1 => ", "? => cola water cake still", "?в => water cake still", "#c2 => tree",
                           "#Все => water tree cake still"};
        // Chip 1 orders by price: still 30, water 40, cake 450, tree 2500. The second tap reverses
        // it, and the reversed order has to hold when the query is cleared.
        QTest::newRow("sorted between keystrokes")
            << QStringList{"?в => water tree cake still", "^1 => still water cake tree", "?во => still water",
                           "^1 => water still", "? => tree honey toy cake tea cola water still"};
        // The new product must appear under the query already typed, between water and tree in
        // name order, and take part in the narrower queries that follow.
        QTest::newRow("a product arrives between keystrokes")
            << QStringList{"?в => water tree cake still", "+ => water new tree cake still",
                           "?во => water new still", "?вода н => new"};
    }
    // The steps of one row run on one screen, so each result depends on the query, category and
    // sort left by the steps before it. Each row starts over with a fresh database and screen.
    void searchesAsTyped() {
        QFETCH(QStringList, steps);
        addCategories();
        // id, name, price, barcode, category, SKU
        m_local->addProduct("water", "co", "w1", "Вода Минеральная", 40, {}, 10, "4870001", "c1", "DR-1");
        m_local->addProduct("still", "co", "w1", "вода питьевая 5л", 30, {}, 10, {}, "c1", "DR-2");
        m_local->addProduct("toy", "co", "w1", "Ёлочная игрушка", 500, {}, 10, "2000012", "c2", "NY-12");
        m_local->addProduct("tree", "co", "w1", "Елка искусственная", 2500, {}, 10, {}, "c2", "NY-7");
        m_local->addProduct("honey", "co", "w1", "Мёд гречишный", 700, {}, 10, "4870120", "c2", "HN-1");
        m_local->addProduct("cake", "co", "w1", "Медовик", 450, {}, 10, "4600001", "c1", "CK-12");
        m_local->addProduct("cola", "co", "w1", "COCA-COLA 0.5", 60, {}, 10, "5449000000996", "c1", "cc-05");
        m_local->addProduct("tea", "co", "w1", "İzmir çay", 300, {}, 10, {}, "c2");  // İ lowers to two units
        makeScreen();
        QAbstractItemModelTester tester(m_screen->products(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        for (const QString& step : steps) {
            const QString action = step.section(" => ", 0, 0);
            // Skipping empty parts turns a step with nothing after the separator into an empty
            // list; otherwise it would expect one card with an empty id.
            const QStringList expected = step.section(" => ", 1).split(u' ', Qt::SkipEmptyParts);
            if (action.startsWith(u'?')) {
                m_screen->setSearchQuery(action.mid(1));
            } else if (action.startsWith(u'#')) {
                m_screen->selectCategory(action.mid(1));
            } else if (action.startsWith(u'^')) {
                m_screen->tapSort(action.mid(1).toInt());
            } else {
                // The id is fixed, so a row can use this step once.
                m_local->addProduct("new", "co", "w1", "Вода новая", 10, {}, 10, {}, "c1");
                m_container->invalidate(inventoryProvider);
            }
            // The reload after an added product arrives through the event loop, so the cards are
            // polled, here for up to 3 seconds.
            QTRY_COMPARE_WITH_TIMEOUT(rowIds(m_screen->products()), expected, 3000);
        }
    }

    void failuresShowErrors() {
        m_local->addProduct("a", "co", "w1", "Айран", 60, 40, 10, {}, "c1");
        // Dropped before the screen starts, so the categories never load and the product's c1 has
        // no name to show. The products table goes only later, because makeScreen waits for a
        // ready list.
        m_local->exec("DROP TABLE categories");
        makeScreen();  // the products load; the categories fail
        QCOMPARE(m_screen->products()->index(0, 0).data(ProductListModel::CategoryNameRole).toString(),
                 "Без категории");
        QVERIFY(m_screen->categoriesError().startsWith("Ошибка: "));
        m_local->exec("DROP TABLE products");
        // Invalidating starts afresh with no list to keep, so the failure reaches the screen. A
        // failed reload of a living list would keep the old one, as the list state tests show.
        m_container->invalidate(inventoryProvider);
        QTRY_COMPARE(m_screen->listStatus(), int(InventoryScreenController::Failed));
        QCOMPARE(m_screen->countText(), "Ошибка загрузки");
        QVERIFY(!m_screen->showTotals());
        QVERIFY(m_screen->listError().startsWith("Ошибка: "));
        // The old cards are removed, so no stale product stands beside the error.
        QCOMPARE(m_screen->model().rowCount(), 0);
    }

    void editSheetInitialValues_data() {
        QTest::addColumn<Product>("product");
        QTest::addColumn<QString>("selling");
        QTest::addColumn<QString>("cost");
        QTest::newRow("decimals kept") << product([](auto& d) {
            d.sellingPrice = 99.4;
            d.costPrice = 50.5;
        }) << "99.4"
                                       << "50.5";
        QTest::newRow("no cost is 0") << product([](auto& d) { d.sellingPrice = 10; }) << "10"
                                      << "0";
    }
    void editSheetInitialValues() {
        QFETCH(Product, product);
        QFETCH(QString, selling);
        QFETCH(QString, cost);
        // A null first argument is enough, because this test fills and reads the fields but never
        // saves.
        EditProductController editor(nullptr, product, "сом");
        QCOMPARE(editor.property("sellingPrice").toString(), selling);
        QCOMPARE(editor.property("costPrice").toString(), cost);
        QCOMPARE(editor.sellingPriceLabel(), "Цена продажи (сом)");
        // Saved unchanged, the fields give these numbers; a comma reads as a decimal point.
        QCOMPARE(editor.edited(std::nullopt).sellingPrice(), editor.property("sellingPrice").toDouble());
        // setProperty looks the name up at run time. A misspelt one would silently create a
        // dynamic property and leave the field unchanged.
        editor.setProperty("sellingPrice", "12,5");
        // A cleared cost means unknown, and a barcode of spaces means none, so both come back as
        // no value and not as 0 or blank text.
        editor.setProperty("costPrice", "");
        editor.setProperty("barcode", "  ");
        QCOMPARE(editor.edited(std::nullopt).sellingPrice(), 12.5);
        QCOMPARE(editor.edited(std::nullopt).costPrice(), std::nullopt);
        QCOMPARE(editor.edited(std::nullopt).barcode(), std::nullopt);
        editor.setProperty("sellingPrice", "много");
        // edited() cannot report a bad price: it falls back to the price the product had. The
        // caller has to look at priceError() to learn that the text was refused.
        QCOMPARE(editor.edited(std::nullopt).sellingPrice(), product.sellingPrice());
        QCOMPARE(editor.priceError(), "Цена продажи: введите число, например 12,5");  // and the save stops
    }

    // Decimals survive a save that leaves the prices alone; a refused price stops the save.
    void savingKeepsPriceDecimals() {
        m_local->addProduct("a", "co", "w1", "Айран", 60, 40, 10);
        // Replaces the whole prices before the screen loads, so the sheet opens on decimals and a
        // rounding anywhere on the way to the table and back would show.
        m_local->exec("UPDATE products SET selling_price = 99.4, cost_price = 50.25 WHERE id = 'a'");
        makeScreen();
        EditProductController* editor = m_screen->editorFor(0);
        editor->setProperty("name", "Айран 1 л");
        // Connected before the save, so a signal sent from inside save() would be counted too.
        QSignalSpy done(editor, &EditProductController::finished);
        editor->save();
        QTRY_COMPARE(done.size(), 1);
        QCOMPARE(m_local->value("SELECT selling_price FROM products WHERE id = 'a'").toDouble(), 99.4);
        QCOMPARE(m_local->value("SELECT cost_price FROM products WHERE id = 'a'").toDouble(), 50.25);

        QTRY_COMPARE(m_screen->model().rowCount(), 1);
        // The editor is asked for again after the save, once the list has its card, so that it
        // starts from the saved product.
        editor = m_screen->editorFor(0);
        editor->setProperty("sellingPrice", "1.2.3");
        editor->save();
        // Read straight after save() with no wait: a bad price is refused before any asynchronous
        // work starts, which is also why the editor is not busy.
        QCOMPARE((&testing::snackBars())->message(), "Цена продажи: введите число, например 12,5");
        QVERIFY(!editor->busy());
        QCOMPARE(m_local->value("SELECT selling_price FROM products WHERE id = 'a'").toDouble(), 99.4);
    }

    void photosFromElsewhereAreNotReadOrUploaded() {
        // A photo value from the backend that is not a web address is neither shown nor uploaded.
        m_local->addProduct("a", "co", "w1", "Айран", 60, 40, 10);
        m_local->exec("UPDATE products SET image_url = '/etc/hostname' WHERE id = 'a'");
        int uploads = 0;
        // Replaces the network upload and counts its calls. The counter is captured by reference,
        // so it has to live as long as saves can run in this test.
        makeScreen({productPhotoUploaderProvider.overrideWithValue([&](QString) -> QCoro::Task<QString> {
            ++uploads;
            co_return QStringLiteral("https://files.example/x.jpg");
        })});
        QCOMPARE(m_screen->products()->index(0, 0).data(ProductListModel::PhotoSourceRole).toUrl(), QUrl());
        EditProductController* editor = m_screen->editorFor(0);
        QCOMPARE(editor->photoSource(), QUrl());
        editor->setProperty("name", "Айран 1 л");
        QSignalSpy done(editor, &EditProductController::finished);
        editor->save();
        QTRY_COMPARE(done.size(), 1);
        QCOMPARE(uploads, 0);
        // Saving the other fields leaves the stored value as it was: not uploaded, not cleared,
        // and not shown as a picture.
        QCOMPARE(m_local->value("SELECT image_url FROM products WHERE id = 'a'").toString(), "/etc/hostname");
        QCOMPARE((&testing::snackBars())->message(), "«Айран 1 л» обновлён");

        // A file picked here is shrunk, shown, and uploaded on save; the address is stored.
        QTemporaryDir dir;
        // The longer side is brought down to 1024 and the ratio kept: 1500 x 1024 / 3000 = 512.
        QImage big(3000, 1500, QImage::Format_RGB32);
        big.fill(Qt::red);
        QVERIFY(big.save(dir.filePath("big.png")));
        QTRY_COMPARE(m_screen->model().rowCount(), 1);
        editor = m_screen->editorFor(0);
        editor->galleryPicked(QUrl::fromLocalFile(dir.filePath("big.png")));
        QVERIFY(editor->photoSource().isLocalFile());
        // The photo's value is the path of the shrunk copy. A file that could not be read would
        // give a null image and fail the size check.
        const QImage shrunk(editor->photo().value());
        QCOMPARE(shrunk.size(), QSize(1024, 512));
        QSignalSpy done2(editor, &EditProductController::finished);
        editor->save();
        QTRY_COMPARE(done2.size(), 1);
        QCOMPARE(uploads, 1);
        QCOMPARE(m_local->value("SELECT image_url FROM products WHERE id = 'a'").toString(),
                 "https://files.example/x.jpg");
    }

    // A save with a new photo still writes when the screen is left before the upload ends.
    void photoSaveOutlivesItsScreen() {
        m_local->addProduct("a", "co", "w1", "Айран", 60, 40, 10);
        // The upload waits for this timer, which is not started until the screen is gone. That
        // fixes the order: save, leave, upload ends.
        QTimer gate;
        gate.setSingleShot(true);
        makeScreen({productPhotoUploaderProvider.overrideWithValue([&gate](QString) -> QCoro::Task<QString> {
            co_await qCoro(&gate, &QTimer::timeout);
            co_return QStringLiteral("https://files.example/late.jpg");
        })});
        QTemporaryDir dir;
        EditProductController* editor = m_screen->editorFor(0);
        pickSmallPhoto(editor, dir);
        editor->setProperty("name", "Айран 1 л");
        editor->save();
        // Only the screen is dropped. The container and the database remain with the fixture, and
        // the suspended save needs them to finish.
        m_screen.reset();
        gate.start(0);
        // The test watches the table instead of an editor signal, since the screen is gone. The
        // address is then read without a wait, so it has to be stored by the time the new name is.
        QTRY_COMPARE(m_local->value("SELECT name FROM products WHERE id = 'a'").toString(), "Айран 1 л");
        QCOMPARE(m_local->value("SELECT image_url FROM products WHERE id = 'a'").toString(),
                 "https://files.example/late.jpg");
    }

    void failedUploadSavesNothing() {
        m_local->addProduct("a", "co", "w1", "Айран", 60, 40, 10);
        makeScreen({productPhotoUploaderProvider.overrideWithValue([](QString) -> QCoro::Task<QString> {
            throw std::runtime_error("Exception: Supabase upload error: нет места");
            // Never reached, but its co_return makes the lambda a coroutine. The exception is then
            // kept in the task and raised where the task is awaited, as with a real failed upload,
            // instead of escaping from the call itself.
            co_return QString();
        })});
        QTemporaryDir dir;
        EditProductController* editor = m_screen->editorFor(0);
        pickSmallPhoto(editor, dir);
        editor->setProperty("name", "Новое имя");
        editor->save();
        QTRY_VERIFY(!editor->busy());
        // The message keeps only the last part of the exception text; the technical prefixes are
        // cut off.
        QCOMPARE((&testing::snackBars())->message(), "Ошибка загрузки фото: нет места");
        // The upload comes before the write, so its failure holds back the changed name as well,
        // and no half of the edit is stored.
        QCOMPARE(m_local->value("SELECT name FROM products WHERE id = 'a'").toString(), "Айран");
        editor->removePhoto();
        QVERIFY(!editor->hasPhoto());
    }
};

// Supplies the application object whose event loop the polling macros, the timer and the
// coroutines run on. The moc include after it is needed because the Q_OBJECT class is defined in
// this .cpp file.
QTEST_MAIN(TestInventoryScreen)
#include "tst_inventory_screen.moc"
