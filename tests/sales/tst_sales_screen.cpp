// The point of sale's catalogue over a real database file: the search, mode and order of the
// products, Enter in the search field as a scanner uses it, tile taps, and the executor choice of a
// service. The messages are read from the scope's snack bars.

#include "sales_fixture.h"
#include "support/settle.h"
#include "providers/cart_provider.h"
#include "providers/sales_catalogue_provider.h"
#include "screens/sales/sales_screen_controller.h"

#include <QAbstractItemModelTester>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace velkaro;
using namespace velkaro::sales;
using namespace sales_fixture;

// Drives a SalesScreenController directly, without a window, and checks what it leaves behind in
// its models, its signals and the cart provider. Before each test, and each data row, open()
// builds a fresh Scope filled from warehouse() and attaches a new controller to its container;
// cleanup() takes both down in the opposite order. Products are loaded through that scope and
// arrive later, so tests wait for the Ready status before they filter, scan or tap. Services and
// employees are instead put into the pinned providers by hand. The helpers names(), lines() and
// message() turn the results into plain strings to compare.
Q_DECLARE_METATYPE(velkaro::SearchType)
Q_DECLARE_METATYPE(velkaro::SortType)

namespace {

// Five products of warehouse w1, one of them out of stock, two without a barcode.
QStringList warehouse() {
    // The arguments after the name are SKU, barcode, stock, price and the figure the popularity
    // order sorts by. The values are picked so that the four orders all differ: popularity starts
    // with p3 (20), name with p3 then p5, cheapest with p4 (30), dearest with p5 (200). Changing a
    // number here means tracing the expected lists again.
    return {product("p1", "Молоко", "MLK-1", "4600001", 5, 80, 10),
            product("p2", "молоко козье", "", "4600002AB", 0, 150, 3),
            product("p3", "Apple", "APL", "", 2, 50.5, 20),
            product("p4", "Хлеб", "BR-7", "ab4600", 10, 30, 0),
            product("p5", "apricot", "", "", 1, 200, 5),
            // another warehouse's row is never listed
            "INSERT INTO products (id, company_id, warehouse_id, name, quantity, selling_price) "
            "VALUES ('x1', 'c1', 'w2', 'Чужой', 3, 10)"};
}

QStringList names(const SalesProductModel& model) {
    QStringList out;
    for (const Product& p : model.products().toList()) out << p.name();
    return out;
}

// Writes the cart as "key:quantity", with "@executor" added when there is one, lines parted by a
// space and in cart order. Two units of s1 without an executor and one by бекзат read "s1:2
// s1:1@бекзат", so one comparison covers keys, quantities, executors and order.
QString lines(vx::ProviderContainer& c) {
    QStringList out;
    for (const CartItem& item : c.read(cartProvider))
        out << QStringLiteral("%1:%2%3").arg(item.key()).arg(item.quantity()).arg(
                   item.executorName() ? "@" + *item.executorName() : QString());
    return out.join(' ');
}

// A hidden bar reads as an empty string, which lets a test assert that nothing was reported,
// whatever text the bar held before.
QString message() {
    return testing::snackBars().isVisible() ? testing::snackBars().message() : QString();
}

}  // namespace

class TestSalesScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<Scope> m_scope;
    // Declared after m_scope so that it is destroyed first: the controller is attached to the
    // container the scope owns.
    std::unique_ptr<SalesScreenController> m_screen;

    vx::ProviderContainer& c() { return m_scope->c(); }

    // The old screen goes before its scope is replaced, since it is attached to that scope's
    // container. With brokenProducts the inventory provider ends in an error instead of a list. A
    // test may call this again after init() to swap the whole setup.
    void open(bool brokenProducts = false) {
        m_screen.reset();
        m_scope = std::make_unique<Scope>(warehouse(), brokenProducts);
        // The catalogue's state outlives the screen: each test starts from the initial values.
        m_screen = std::make_unique<SalesScreenController>();
        // Wide is the default for the tests here: the refocusing after Enter depends on it, and a
        // test for narrow windows turns it off itself.
        m_screen->setWide(true);
        m_screen->attach(m_scope->container.get());
        // The snack bars are reached outside the scope, so a message from an earlier test could
        // still be showing. Hiding it last also clears whatever attaching may have shown.
        testing::snackBars().hide();
    }

private slots:
    void init() { open(); }
    void cleanup() {
        m_screen.reset();
        m_scope.reset();
    }

    void filterAndOrder_data() {
        // The column types must be the ones QFETCH names in filterAndOrder(); Qt Test stops the
        // run on a mismatch.
        QTest::addColumn<QString>("query");
        QTest::addColumn<SearchType>("type");
        QTest::addColumn<SortType>("sort");
        QTest::addColumn<QStringList>("expected");
        const auto n = SearchType::name;
        const auto b = SearchType::barcode;
        // The popularity figures run 20, 10, 5, 3, 0. p2 has stock 0 and still takes its place by
        // its 3.
        QTest::newRow("everything by popularity, out of stock included")
            << "" << n << SortType::popularity
            << QStringList{"Apple", "Молоко", "apricot", "молоко козье", "Хлеб"};
        // Compared by code unit: A is U+0041, a U+0061, М U+041C, Х U+0425 and м U+043C. That is
        // why "Хлеб" comes before "молоко козье"; a locale-aware comparison would order them
        // differently.
        QTest::newRow("by name: code units, capitals first, Latin before Cyrillic")
            << "" << n << SortType::name << QStringList{"Apple", "apricot", "Молоко", "Хлеб", "молоко козье"};
        // The prices in order are 30, 50.5, 80, 150 and 200.
        QTest::newRow("cheapest first") << "" << n << SortType::priceAsc
                                        << QStringList{"Хлеб", "Apple", "Молоко", "молоко козье", "apricot"};
        QTest::newRow("dearest first") << "" << n << SortType::priceDesc
                                       << QStringList{"apricot", "молоко козье", "Молоко", "Apple", "Хлеб"};
        // The query becomes "молоко" and the names are lowered too, so both p1 and p2 match; the
        // name order then puts the capital М first.
        QTest::newRow("trimmed and lower-cased") << "  МОЛОКО " << n << SortType::name
                                                 << QStringList{"Молоко", "молоко козье"};
        // "mlk" occurs in no name, only in the SKU "MLK-1" of p1, so name mode has to search the
        // SKU as well.
        QTest::newRow("by SKU") << "mlk" << n << SortType::name << QStringList{"Молоко"};
        // Three barcodes contain "4600", yet none may match while the mode is name.
        QTest::newRow("name mode ignores barcodes") << "4600" << n << SortType::name << QStringList{};
        // Matches the end of "4600002AB" and the start of "ab4600". Popularity 3 goes before 0.
        QTest::newRow("barcode mode: any part, any case")
            << "AB" << b << SortType::popularity << QStringList{"молоко козье", "Хлеб"};
        // "ap" would find Apple and apricot by name, but neither has a barcode to look in.
        QTest::newRow("barcode mode drops products without one") << "ap" << b << SortType::name << QStringList{};
        // Spaces trim down to an empty query, and that switches the filter off entirely: p3 and p5
        // are listed in barcode mode although they have no barcode.
        QTest::newRow("blank query lists all") << "   " << b << SortType::name
                                               << QStringList{"Apple", "apricot", "Молоко", "Хлеб", "молоко козье"};
    }

    void filterAndOrder() {
        QFETCH(QString, query);
        QFETCH(SearchType, type);
        QFETCH(SortType, sort);
        QFETCH(QStringList, expected);
        // Attached before the list has loaded, so it checks the model's signals and indexes
        // through the load and each later change of mode, order and query. In this mode a broken
        // model rule fails the test.
        QAbstractItemModelTester tester(m_screen->products(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Only the load needs waiting for. Filter and order take effect within the setter calls,
        // which is why the comparison further down does not retry.
        QTRY_COMPARE(m_screen->productStatus(), int(SalesScreenController::Ready));
        m_screen->setSearchType(int(type));
        m_screen->setSort(int(sort));
        m_screen->setSearchQuery(query);
        QCOMPARE(names(m_screen->productModel()), expected);
        QCOMPARE(m_screen->searchQuery(), query);  // kept as typed
    }

    void failedProductListShowsNoProducts() {
        open(true);
        QTRY_VERIFY(c().read(inventoryProvider).hasError());
        // The filtered list turns the inventory's failure into an empty value without an error, so
        // the screen reports Ready with 0 products rather than Failed.
        const SalesProductsState state = c().read(filteredSalesProductsProvider);
        QVERIFY(state.hasValue() && !state.hasError());
        QCOMPARE(m_screen->productStatus(), int(SalesScreenController::Ready));
        QCOMPARE(m_screen->productCount(), 0);

        // Enter reads the failed list: the field keeps its text and the failure is told.
        m_screen->setSearchQuery("4600001");
        // Differs from a lookup that merely finds nothing, which empties the field: here the text
        // stays, so the scan can be repeated.
        m_screen->scanOrSearch("4600001");
        QCOMPARE(message(), QStringLiteral("Ошибка при добавлении товара"));
        QCOMPARE(m_screen->searchQuery(), QStringLiteral("4600001"));
        QVERIFY(c().read(cartProvider).isEmpty());
    }

    void enterLooksUpTheBarcode_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expectedMessage");
        QTest::addColumn<QString>("expectedCart");
        QTest::newRow("added") << "4600001" << "\"Молоко\" добавлен в чек"
                               << "p1:1";
        QTest::newRow("surrounding spaces trimmed") << "  4600001 " << "\"Молоко\" добавлен в чек"
                                                    << "p1:1";
        // The barcode exists but p2 has stock 0, so the product is named in the message and the
        // cart stays empty.
        QTest::newRow("out of stock") << "4600002AB" << "\"молоко козье\" — нет в наличии"
                                      << "";
        // Enter compares the whole barcode exactly, unlike the barcode filter, which would find p2
        // for the same text.
        QTest::newRow("case kept: not found") << "4600002ab" << "Позиция с этим штрих-кодом не существует"
                                              << "";
        QTest::newRow("a name is no barcode") << "Молоко" << "Позиция с этим штрих-кодом не существует"
                                              << "";
    }

    void enterLooksUpTheBarcode() {
        QFETCH(QString, typed);
        QFETCH(QString, expectedMessage);
        QFETCH(QString, expectedCart);
        QTRY_COMPARE(m_screen->productStatus(), int(SalesScreenController::Ready));
        // The spy has to exist before the scan, as it records only signals sent after its
        // creation.
        QSignalSpy focus(m_screen.get(), &SalesScreenController::focusSearchRequested);
        // Fills the field as typing would; without it the check that the field is emptied would
        // hold from the start.
        m_screen->setSearchQuery(typed);
        m_screen->scanOrSearch(typed);
        QCOMPARE(message(), expectedMessage);
        QCOMPARE(lines(c()), expectedCart);
        QCOMPARE(m_screen->searchQuery(), QString());  // the field is emptied in every case
        QCOMPARE(focus.count(), 1);                    // and focused again in a wide window
    }

    void enterInANarrowWindowLeavesTheFocus() {
        QTRY_COMPARE(m_screen->productStatus(), int(SalesScreenController::Ready));
        m_screen->setWide(false);
        QSignalSpy focus(m_screen.get(), &SalesScreenController::focusSearchRequested);
        m_screen->scanOrSearch("4600001");
        // An empty Enter returns without a lookup, so the cart keeps the single unit of the scan
        // before it.
        m_screen->scanOrSearch("");  // nothing at all
        QCOMPARE(lines(c()), QStringLiteral("p1:1"));
        QCOMPARE(focus.count(), 0);
        // The clear button focuses the field in any window.
        m_screen->clearSearch();
        QCOMPARE(focus.count(), 1);
    }

    void tileTapAddsUpToTheStock() {
        QTRY_COMPARE(m_screen->productStatus(), int(SalesScreenController::Ready));
        m_screen->setSort(int(SortType::name));
        m_screen->setSearchQuery("apr");
        QCOMPARE(names(m_screen->productModel()), QStringList{"apricot"});
        // The index is a row of the filtered list, not of the whole catalogue: with "apr" typed,
        // row 0 is p5.
        m_screen->tapProduct(0);
        QCOMPARE(message(), QString());  // added: no message
        QCOMPARE(m_screen->searchQuery(), QStringLiteral("apr"));  // a tap keeps the search
        // The check counts what the cart already holds: 1 in the cart plus 1 more exceeds the
        // stock of 1, so the tap is refused and the line stays at 1.
        m_screen->tapProduct(0);  // stock 1 is all in the cart
        QCOMPARE(message(), QStringLiteral("\"apricot\" — нет в наличии"));
        QCOMPARE(lines(c()), QStringLiteral("p5:1"));
        // The cart bar follows: units, and the total cut to whole som.
        QCOMPARE(m_screen->cartItems(), 1);
        QCOMPARE(m_screen->cartTotalText(), QStringLiteral("сом 200"));
    }

    // The sheet that fails to open reports in a plain red bar for 10 s and leaves the cart alone.
    void failedCartSheetReportsAndKeepsTheCart() {
        // Puts a line in the cart first, so that a cart emptied by the failure would show in the
        // comparison at the end.
        c().notifier(cartProvider)->addService(service("s1", "Стрижка", 100), std::nullopt, std::nullopt);
        const QString before = lines(c());
        // Must be registered before the call that logs. It also acts as a check: the test fails if
        // no such message comes. The pattern fixes the first line and its line break and leaves
        // open what follows.
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("^\\[_showCartSheet\\] FATAL: сломано\n")));
        m_screen->cartSheetFailed(QStringLiteral("сломано"), QStringLiteral("at SalesScreen.qml:190"));
        const SnackBarService& bar = testing::snackBars();
        QCOMPARE(message(), QStringLiteral("Ошибка корзины: сломано"));
        QCOMPARE(bar.durationMs(), 10000);
        // rgb() leaves transparency out, so only the colour itself is compared.
        QCOMPARE(bar.color().rgb(), SnackBarService::errorColor().rgb());
        QCOMPARE(bar.icon(), QString());
        QCOMPARE(bar.marginBottom(), 0.0);
        QCOMPARE(lines(c()), before);
    }

    void cartBarTotalIsRoundedHalfAwayFromZero() {
        // 1500.9 is shown as 1 501, where cutting the fraction would give 1 500. The cart itself
        // is given the unrounded price.
        c().notifier(cartProvider)->addService(service("s1", "Стрижка", 1500.9), std::nullopt, std::nullopt);
        QCOMPARE(m_screen->cartLineCount(), 1);
        QCOMPARE(m_screen->cartTotalText(), QStringLiteral("сом 1 501"));
        // The same service without an executor joins the existing line, so cartItems() counts 3
        // units, while cartLineCount() counts lines.
        c().notifier(cartProvider)->addService(service("s1", "Стрижка", 1500.9), std::nullopt, std::nullopt);
        c().notifier(cartProvider)->addService(service("s1", "Стрижка", 1500.9), std::nullopt, std::nullopt);
        QCOMPARE(m_screen->cartItems(), 3);
        c().notifier(cartProvider)->clear();
        QCOMPARE(m_screen->cartLineCount(), 0);
    }

    // Walks one controller through the states of the service list in turn; each setState() is
    // visible at once, so nothing here waits.
    void servicesListOnlyActiveOnes() {
        c().setState(pinnedServices, ServiceListState::loading());
        QCOMPARE(m_screen->serviceStatus(), int(SalesScreenController::Loading));
        c().setState(pinnedServices, ServiceListState::error("нет сети"));
        QCOMPARE(m_screen->serviceStatus(), int(SalesScreenController::Failed));
        QCOMPARE(m_screen->serviceMessage(), QStringLiteral("Ошибка загрузки: нет сети"));
        // The last argument marks the service inactive. A loaded list with nothing active counts
        // as empty and gets its own message, not the error text.
        c().setState(pinnedServices, ServiceListState::data({service("s0", "Архив", 10, false)}));
        QCOMPARE(m_screen->serviceCount(), 0);
        QCOMPARE(m_screen->serviceMessage(), QStringLiteral("Нет активных услуг"));
        // Attached while the model is empty, so the tester sees the change from no rows to two.
        QAbstractItemModelTester tester(m_screen->services(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        c().setState(pinnedServices, ServiceListState::data({service("s0", "Архив", 10, false),
                                                             service("s1", "Стрижка", 500),
                                                             service("s2", "Бритьё", 300)}));
        QCOMPARE(m_screen->serviceCount(), 2);
        // Row 0 is s1 because s0 is dropped, so rows of this model are not positions in the
        // provider's list.
        QCOMPARE(m_screen->serviceModel().services().at(0).name(), QStringLiteral("Стрижка"));
    }

    // One tap has three outcomes, decided by the employee list at that moment: add at once,
    // refuse, or ask and wait for executorChosen(). The steps share one cart, so each expected
    // string builds on the one before.
    void serviceTapAsksWhoPerformedIt() {
        c().setState(pinnedServices, ServiceListState::data({service("s1", "Стрижка", 500)}));
        QSignalSpy asked(m_screen.get(), &SalesScreenController::executorChoiceRequested);

        // Nobody to choose (an empty list, or one still loading): added at once without an executor.
        m_screen->tapService(0);
        QCOMPARE(asked.count(), 0);
        QCOMPARE(message(), QStringLiteral("\"Стрижка\" добавлена в чек"));
        c().setState(pinnedEmployees, EmployeeListState::loading());
        m_screen->tapService(0);
        QCOMPARE(lines(c()), QStringLiteral("s1:2"));

        // A failed list: nothing is added.
        c().setState(pinnedEmployees, EmployeeListState::error("нет сети"));
        m_screen->tapService(0);
        QCOMPARE(message(), QStringLiteral("Ошибка при добавлении услуги"));
        QCOMPARE(lines(c()), QStringLiteral("s1:2"));

        // A choice: the employee's line; a dismissal: the line without an executor.
        c().setState(pinnedEmployees, EmployeeListState::data({employee("e1", "Айгуль"), employee("e2", "бекзат")}));
        m_screen->tapService(0);
        // The spy counts from the start of the test, so 1 also shows that the three earlier taps
        // did not ask.
        QCOMPARE(asked.count(), 1);
        const QVariantList rows = m_screen->executorChoices();
        QCOMPARE(rows.size(), 2);
        // The initial is upper-cased: "бекзат" gives "Б".
        QCOMPARE(rows.at(1).toMap().value("initial").toString(), QStringLiteral("Б"));
        // The argument is a row of executorChoices(), so 1 is бекзат. Lines are kept apart by
        // executor: this adds "s1:1@бекзат" beside "s1:2" instead of making it 3.
        m_screen->executorChosen(1);
        QCOMPARE(message(), QStringLiteral("Услуга \"Стрижка\" добавлена"));
        m_screen->tapService(0);
        // A negative index means the choice was dismissed; the service is still added and raises
        // the line without an executor from 2 to 3.
        m_screen->executorChosen(-1);
        QCOMPARE(lines(c()), QStringLiteral("s1:3 s1:1@бекзат"));
        // An answer uses up the pending service, so a second one finds nothing to add even though
        // row 0 exists.
        m_screen->executorChosen(0);  // no dialog open: nothing
        QCOMPARE(lines(c()), QStringLiteral("s1:3 s1:1@бекзат"));
    }

    void searchStateOutlivesTheScreen() {
        m_screen->setSearchQuery("мол");
        m_screen->setSort(int(SortType::priceDesc));
        m_screen->setTab(1);
        // A second controller on the same container stands for reopening the screen. Query and
        // order live in the container's providers and carry over, while the tab belongs to the
        // controller and starts again at 0.
        auto again = std::make_unique<SalesScreenController>();
        again->attach(m_scope->container.get());
        QCOMPARE(again->searchQuery(), QStringLiteral("мол"));
        QCOMPARE(again->sortLabel(), QStringLiteral("Сначала дорогие"));
        QCOMPARE(again->tab(), 0);  // the screen opens on the products each time
    }
};

QTEST_MAIN(TestSalesScreen)
#include "tst_sales_screen.moc"
