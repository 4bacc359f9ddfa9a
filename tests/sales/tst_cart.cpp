// The point of sale's cart: its operations, the discount arithmetic and totals, the rules by which it
// follows the warehouse, the company, the client and the discount settings, and the keyboard wedge
// on "/sales" adding to it.

#include "data/preferences.h"
#include "providers/auth_provider.h"
#include "providers/cart_provider.h"
#include "providers/client_discount_settings_provider.h"
#include "providers/preferences_provider.h"
#include "support/run_task.h"
#include "utils/barcode/barcode_router.h"

#include <QTemporaryDir>
#include <QTest>

using namespace velkaro;

// Lets the test tables carry the enum as a column type. It has to stand at global scope, outside
// the unnamed namespace, and before the first addColumn or QFETCH that uses it.
Q_DECLARE_METATYPE(velkaro::DiscountType)

namespace {

// The id doubles as the name, so the messages of the barcode test can be compared with the same
// short word. `stock` is the quantity the cart checks additions against.
Product product(const QString& id, int stock, double price = 100.0, std::optional<QString> barcode = {}) {
    Product::Data d;
    d.id = id;
    d.name = id;
    d.barcode = std::move(barcode);
    d.sellingPrice = price;
    d.quantity = stock;
    return Product(std::move(d));
}

Service service(const QString& id, double price = 500.0) {
    Service::Data d;
    d.id = id;
    d.name = id;
    d.price = price;
    return Service(std::move(d));
}

// `type` is what the discount rules look at: the tests use "wholesale", "vip" and "retail".
Client client(const QString& id, const QString& type) {
    Client::Data d;
    d.id = id;
    d.name = id;
    d.type = type;
    return Client(std::move(d));
}

Company company(const QString& id) {
    Company::Data d;
    d.id = id;
    d.title = id;
    return Company(std::move(d));
}

// The session as the test sets it.
const vx::StateProvider<std::optional<QString>> testWarehouse{
    "testWarehouse", [](vx::Ref&) { return std::optional<QString>("w1"); }};
const vx::StateProvider<std::optional<Company>> testCompany{
    "testCompany", [](vx::Ref&) { return std::optional<Company>(company("c1")); }};

// "milk:2 cut/e1:1" — each line's key, its executor when it has one, and its quantity.
QString describe(const QList<CartItem>& items) {
    // The key alone does not tell two executors of one service apart, so the executor is added:
    // service "cut" done twice by e1 reads "cut/e1:2". An empty cart gives an empty string.
    QStringList parts;
    for (const CartItem& item : items) {
        QString part = item.key();
        if (item.executorId()) part += u'/' + *item.executorId();
        parts << part + u':' + QString::number(item.quantity());
    }
    return parts.join(u' ');
}

// The number is printed without trailing zeros, so 10.0 reads "percentage 10" and 7.5 reads
// "percentage 7.5".
QString describe(const std::optional<Discount>& d) {
    if (!d) return QStringLiteral("none");
    return discountTypeName(d->type) + u' ' + QString::number(d->value);
}

// Records what would be shown, in order and with its kind in front, so one list comparison checks
// texts, kinds and sequence together.
class Messages : public barcode::BarcodeMessages {
public:
    void showInfoSnackBar(const QString& m, int) override { shown << QStringLiteral("info ") + m; }
    void showErrorSnackBar(const QString& m) override { shown << QStringLiteral("error ") + m; }
    QStringList shown;
};

// Offers a fixed product list to the barcode router. Scanning does not lower the stock in it, so a
// refusal after repeated scans comes from what the cart already holds.
class Inventory : public barcode::InventoryTarget {
public:
    QList<Product> products() const override { return list; }
    void setSearchQuery(const QString&) override {}
    QList<Product> list;
};

}  // namespace

class TestCart : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared before the container, which keeps a raw pointer to it, so that it is also destroyed
    // after the container.
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<vx::ProviderContainer> m_container;

    vx::ProviderContainer& c() { return *m_container; }
    // Asking for the notifier is what creates the cart and starts its rules, which is why some
    // tests call this and ignore the result.
    CartNotifier& cart() { return *c().notifier(cartProvider); }
    QString lines() { return describe(c().read(cartProvider)); }
    QString discount() { return describe(c().read(globalDiscountProvider)); }

private slots:
    void init() {
        // Runs before each test and each data row. The directory is shared by the whole run, so
        // the time in the file name separates one test's settings from another's.
        m_preferences = std::make_unique<Preferences>(
            m_dir.filePath(QStringLiteral("prefs-%1.ini").arg(QDateTime::currentMSecsSinceEpoch())));
        // The cart and discount providers are the real ones. Only the session is replaced, by
        // providers that watch testWarehouse and testCompany, so a setState on those acts like a
        // user switching.
        m_container = std::make_unique<vx::ProviderContainer>(std::vector<vx::Override>{
            sharedPreferencesProvider.overrideWithValue(m_preferences.get()),
            selectedWarehouseIdProvider.overrideWith([](vx::Ref& ref) { return ref.watch(testWarehouse); }),
            currentCompanyProvider.overrideWith([](vx::Ref& ref) { return ref.watch(testCompany); }),
        });
    }
    // The container must go before the next init(), which replaces the preferences first and would
    // otherwise leave the old container pointing at a deleted object.
    void cleanup() { m_container.reset(); }

    // Each step: "p ID STOCK [PRICE]" addProduct (its answer is recorded), "s ID [EXECUTOR]" addService,
    // "q ID N" updateQuantity, "r ID" removeProduct, "x ID [EXECUTOR]" updateExecutor.
    void operations_data() {
        // `answers` gets one letter per "p" step and nothing for the others, so rows without
        // products expect an empty string.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("answers");
        QTest::addColumn<QString>("cart");
        QTest::newRow("stock 0 is refused") << QStringList{"p milk 0"} << "F"
                                            << "";
        QTest::newRow("stock 3: the fourth is refused")
            << QStringList{"p milk 3", "p milk 3", "p milk 3", "p milk 3"} << "TTTF"
            << "milk:3";
        // Two milk are in the cart when the third add reports a stock of 2, so it is refused. The
        // line still holds its first snapshot with 5, so quantity 5 is accepted and 6 leaves the
        // line at 5.
        QTest::newRow("the stock given now counts for adding, the snapshot's for a quantity")
            << QStringList{"p milk 5", "p milk 5", "p milk 2", "q milk 5", "q milk 6"} << "TTF"
            << "milk:5";
        QTest::newRow("0 removes") << QStringList{"p milk 5", "p bread 5", "q milk 0"} << "TT"
                                   << "bread:1";
        QTest::newRow("-1 removes") << QStringList{"p milk 5", "q milk -1"} << "T"
                                    << "";
        QTest::newRow("an unknown id changes nothing")
            << QStringList{"p milk 5", "q salt 3", "x salt e1", "r salt"} << "T"
            << "milk:1";
        QTest::newRow("new lines go last, a grown line keeps its place")
            << QStringList{"p milk 5", "p bread 5", "p milk 5"} << "TTT"
            << "milk:2 bread:1";
        QTest::newRow("a service with one executor is one line") << QStringList{"s cut e1", "s cut e1"} << ""
                                                                 << "cut/e1:2";
        QTest::newRow("two executors are two lines") << QStringList{"s cut e1", "s cut e2", "s cut e1"} << ""
                                                     << "cut/e1:2 cut/e2:1";
        QTest::newRow("no executor twice is one line") << QStringList{"s cut", "s cut"} << ""
                                                       << "cut:2";
        QTest::newRow("a service has no upper limit") << QStringList{"s cut", "q cut 1000"} << ""
                                                      << "cut:1000";
        // The product added between the two service lines shows that removal goes by id and leaves
        // other lines alone.
        QTest::newRow("remove takes every line of the service")
            << QStringList{"s cut e1", "p milk 5", "s cut e2", "r cut"} << "T"
            << "milk:1";
        // updateQuantity is given only the service id, so with two executors it cannot name a
        // line; the earliest one, e1, gets the 7.
        QTest::newRow("a quantity changes the first matching line")
            << QStringList{"s cut e1", "s cut e2", "q cut 7"} << ""
            << "cut/e1:7 cut/e2:1";
        // Merging happens when adding, not when editing: both lines now belong to e2 and still
        // stay separate with 1 each.
        QTest::newRow("an executor changes the first matching line, without merging")
            << QStringList{"s cut e1", "s cut e2", "x cut e2"} << ""
            << "cut/e2:1 cut/e2:1";
        QTest::newRow("the executor can be removed") << QStringList{"s cut e1", "x cut"} << ""
                                                     << "cut:1";
    }
    void operations() {
        QFETCH(QStringList, steps);
        QFETCH(QString, answers);
        QFETCH(QString, cart);
        QString answered;
        for (const QString& step : steps) {
            const QStringList a = step.split(u' ');
            // The optional word at position i, or none when the step is shorter: "s cut e1" gives
            // e1 and "s cut" gives no executor.
            const auto executor = [&](int i) { return a.size() > i ? std::optional(a[i]) : std::nullopt; };
            if (a[0] == u"p") {
                answered += cartRef().addProduct(product(a[1], a[2].toInt())) ? u'T' : u'F';
            } else if (a[0] == u"s") {
                const auto name =
                    executor(2) ? std::optional(QStringLiteral("Мастер ") + a[2]) : std::nullopt;
                // addService has to succeed each time, so its answer is checked here and not
                // recorded among the letters.
                QVERIFY(cartRef().addService(service(a[1]), executor(2), name));
            } else if (a[0] == u"q") {
                cartRef().updateQuantity(a[1], a[2].toInt());
            } else if (a[0] == u"r") {
                cartRef().removeProduct(a[1]);
            } else if (a[0] == u"x") {
                // The id is passed as the name as well, because describe() prints only the id.
                cartRef().updateExecutor(a[1], executor(2), executor(2));
            }
        }
        QCOMPARE(answered, answers);
        QCOMPARE(lines(), cart);
    }

    void aLineKeepsTheFirstSnapshotsPrice() {
        QVERIFY(cart().addProduct(product("milk", 5, 80.0)));
        QVERIFY(cart().addProduct(product("milk", 5, 95.0)));
        // The second add merges into the first line and brings no new price: 2 × 80 = 160, not 80
        // + 95. No discount is set on the line, so total and subtotal agree.
        const CartItem line = c().read(cartProvider).first();
        QCOMPARE(line.unitPrice(), 80.0);
        QCOMPARE(line.subtotal(), 160.0);
        QCOMPARE(line.total(), 160.0);
    }

    void calculate_data() {
        // The amount taken off stays between 0 and the base: 150 % of 1000 is cut to 1000, and -5
        // becomes 0.
        QTest::addColumn<double>("base");
        QTest::addColumn<DiscountType>("type");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("amount");
        QTest::newRow("10 %") << 1000.0 << DiscountType::percentage << 10.0 << 100.0;
        QTest::newRow("150 % is the whole base") << 1000.0 << DiscountType::percentage << 150.0 << 1000.0;
        QTest::newRow("fixed 1200 is the whole base")
            << 1000.0 << DiscountType::fixedAmount << 1200.0 << 1000.0;
        QTest::newRow("fixed 0") << 1000.0 << DiscountType::fixedAmount << 0.0 << 0.0;
        QTest::newRow("fixed -5") << 1000.0 << DiscountType::fixedAmount << -5.0 << 0.0;
        QTest::newRow("-10 %") << 1000.0 << DiscountType::percentage << -10.0 << 0.0;
        // 999 × 0.125 = 124.875, so the result is not rounded to whole units or to cents.
        QTest::newRow("12.5 % of 999") << 999.0 << DiscountType::percentage << 12.5 << 124.875;
        QTest::newRow("nothing to take off") << 0.0 << DiscountType::fixedAmount << 50.0 << 0.0;
    }
    void calculate() {
        QFETCH(double, base);
        QFETCH(DiscountType, type);
        QFETCH(double, value);
        QFETCH(double, amount);
        // The extra parentheses are needed because the macro would otherwise split its arguments
        // at the comma inside the braces.
        QCOMPARE((Discount{type, value}.calculate(base)), amount);
    }

    void summaryFollowsLinesAndDiscount() {
        QVERIFY(cart().addProduct(product("tea", 5, 150.0)));
        QVERIFY(cart().addProduct(product("tea", 5, 150.0)));
        QVERIFY(cart().addProduct(product("cake", 5, 200.0)));
        c().setState(globalDiscountProvider, Discount{DiscountType::percentage, 10.0});
        const CartSummary s = c().read(cartSummaryProvider);
        // Two teas at 150 and a cake at 200 make 500; 10 % of that is 50, which leaves 450.
        // totalItems counts pieces, so it is 3 although there are two lines.
        QCOMPARE(s.itemsSubtotal(), 500.0);
        QCOMPARE(s.itemsDiscountTotal(), 0.0);
        QCOMPARE(s.subtotalAfterItemsDiscount(), 500.0);
        QCOMPARE(s.globalDiscountAmount(), 50.0);
        QCOMPARE(s.finalTotal(), 450.0);
        QCOMPARE(s.totalItems(), 3);
        // A fixed discount above the total leaves 0, never less.
        c().setState(globalDiscountProvider, Discount{DiscountType::fixedAmount, 900.0});
        QCOMPARE(c().read(cartSummaryProvider).finalTotal(), 0.0);
        cart().clear();
        QCOMPARE(c().read(cartSummaryProvider).totalItems(), 0);
    }

    void clientTypeSetsAndDropsTheAutomaticDiscount() {
        cart();  // the rules hold from the cart's creation on
        // The preferences file is new, so the default percentages apply: 10 for wholesale and 5
        // for VIP.
        c().setState(selectedClientProvider, client("k1", "wholesale"));
        QCOMPARE(discount(), "percentage 10");
        c().setState(selectedClientProvider, client("k2", "retail"));
        QCOMPARE(discount(), "none");
        c().setState(selectedClientProvider, client("k3", "vip"));
        QCOMPARE(discount(), "percentage 5");
        // Whatever its type, a discount of an automatic value goes with a retail client.
        c().setState(globalDiscountProvider, Discount{DiscountType::fixedAmount, 10.0});
        // The client leaving is a VIP with 5, yet the 10 is dropped: the value is matched against
        // the wholesale percentage too, not only against that of the previous client.
        c().setState(selectedClientProvider, client("k2", "retail"));
        QCOMPARE(discount(), "none");
        // One of another value was set by hand and stays; a wholesale client replaces it.
        c().setState(globalDiscountProvider, Discount{DiscountType::fixedAmount, 300.0});
        c().setState(selectedClientProvider, client("k4", "retail"));
        QCOMPARE(discount(), "fixedAmount 300");
        c().setState(selectedClientProvider, client("k1", "wholesale"));
        QCOMPARE(discount(), "percentage 10");
    }

    void clearingTheClientEndsTheDebtSale() {
        cart();
        c().setState(selectedClientProvider, client("k1", "wholesale"));
        c().setState(isDebtPaymentProvider, true);
        // Clearing the client does two things at once: the debt flag falls, since a debt needs
        // somebody to owe it, and the automatic 10 % goes as well.
        c().setState(selectedClientProvider, std::nullopt);
        QCOMPARE(c().read(isDebtPaymentProvider), false);
        QCOMPARE(discount(), "none");
    }

    void settingsCarryTheAutomaticDiscountAlong() {
        cart();
        c().setState(selectedClientProvider, client("k1", "wholesale"));
        // The first number is the wholesale percentage, the second the VIP one. The discount still
        // equals the old wholesale 10, so it counts as automatic and moves to 12.
        c().setState(clientDiscountSettingsProvider, ClientDiscountSettings{12.0, 5.0});
        QCOMPARE(discount(), "percentage 12");
        // Set by hand to 7: a later change of the settings leaves it.
        c().setState(globalDiscountProvider, Discount{DiscountType::percentage, 7.0});
        // The wholesale percentage goes from 12 to 15, but the discount is 7 and matches neither,
        // so it is kept.
        c().setState(clientDiscountSettingsProvider, ClientDiscountSettings{15.0, 5.0});
        QCOMPARE(discount(), "percentage 7");
        // The VIP percentage moves a VIP client's discount only.
        c().setState(selectedClientProvider, client("k2", "vip"));
        QCOMPARE(discount(), "percentage 5");
        c().setState(clientDiscountSettingsProvider, ClientDiscountSettings{15.0, 8.0});
        QCOMPARE(discount(), "percentage 8");
        // No client: nothing moves.
        c().setState(selectedClientProvider, std::nullopt);
        // 15 equals the current wholesale percentage on purpose: a matching value alone must not
        // make it follow the change to 20 when no client is selected.
        c().setState(globalDiscountProvider, Discount{DiscountType::percentage, 15.0});
        c().setState(clientDiscountSettingsProvider, ClientDiscountSettings{20.0, 8.0});
        QCOMPARE(discount(), "percentage 15");
    }

    void settingsAreReadFromThePreferences() {
        // Stored before anything reads the settings, so they start with 7.5. The VIP key stays
        // unset, which is why the VIP client below still gets 5.
        m_preferences->setDouble(QString::fromLatin1(ClientDiscountSettings::kWholesaleKey), 7.5);
        cart();
        c().setState(selectedClientProvider, client("k1", "wholesale"));
        QCOMPARE(discount(), "percentage 7.5");
        c().setState(selectedClientProvider, client("k2", "vip"));
        QCOMPARE(discount(), "percentage 5");
    }

    void warehouseChangeResetsAllButTheClient() {
        const Client kept = client("k1", "wholesale");
        // Used twice, since each warehouse change empties what it sets. A failing QVERIFY in here
        // leaves only the lambda, not the test.
        const auto fill = [&] {
            QVERIFY(cart().addProduct(product("milk", 5)));
            c().setState(selectedClientProvider, kept);
            // Has to come after the client: selecting a wholesale client sets 10 %, which would
            // replace the 50 if the order were turned round.
            c().setState(globalDiscountProvider, Discount{DiscountType::fixedAmount, 50.0});
            c().setState(orderCommentProvider, QStringLiteral("без пакета"));
            c().setState(orderPhotosProvider, QStringList{"photo.jpg"});
            c().setState(paymentMethodProvider, QStringLiteral("card"));
            c().setState(cashReceivedProvider, 1000.0);
            c().setState(isDebtPaymentProvider, true);
        };
        // Flattens the whole order into eight strings, so a single comparison covers every field
        // and a field that was missed shows up at its own position. `filled` must keep the same
        // order.
        const auto snapshot = [&] {
            return QStringList{
                lines(),
                discount(),
                c().read(orderCommentProvider),
                c().read(orderPhotosProvider).join(u','),
                c().read(paymentMethodProvider),
                c().read(cashReceivedProvider) ? QString::number(*c().read(cashReceivedProvider))
                                               : QStringLiteral("none"),
                c().read(isDebtPaymentProvider) ? QStringLiteral("debt") : QStringLiteral("paid"),
                c().read(selectedClientProvider) ? c().read(selectedClientProvider)->id()
                                                 : QStringLiteral("no client")};
        };
        const QStringList filled{"milk:1", "fixedAmount 50", "без пакета", "photo.jpg",
                                 "card",   "1000",           "debt",       "k1"};
        fill();
        c().setState(testWarehouse, std::optional<QString>("w1"));  // the same id: nothing happens
        QCOMPARE(snapshot(), filled);
        c().setState(testWarehouse, std::optional<QString>("w2"));
        // The payment method returns to "cash" and not to empty, and k1 alone survives. The
        // wholesale client stays selected, but the 10 % is not applied again.
        QCOMPARE(snapshot(), (QStringList{"", "none", "", "", "cash", "none", "paid", "k1"}));
        fill();
        c().setState(testWarehouse, std::nullopt);  // to none counts as a change too
        QCOMPARE(snapshot(), (QStringList{"", "none", "", "", "cash", "none", "paid", "k1"}));
    }

    void anotherCompanyResetsTheClientToo() {
        QVERIFY(cart().addProduct(product("milk", 5)));
        c().setState(selectedClientProvider, client("k1", "vip"));
        // This is a new object with the same id, so the client surviving shows that such an update
        // does not count as a change of company.
        c().setState(testCompany, company("c1"));  // the same company again
        QCOMPARE(c().read(selectedClientProvider)->id(), "k1");
        c().setState(testCompany, std::nullopt);  // signed out
        QVERIFY(!c().read(selectedClientProvider));
        QCOMPARE(lines(), "");
        QCOMPARE(discount(), "none");
    }

    void wedgeOnSalesAddsToTheCart() {
        auto inventory = std::make_shared<Inventory>();
        inventory->list = {product("milk", 2, 80.0, "4600000000011"),
                           product("bread", 0, 40.0, "4600000000028")};
        auto messages = std::make_shared<Messages>();
        // The targets come from the test's own container, so scans reach the real cart; only the
        // product source is swapped for the fixed list.
        barcode::BarcodeTargets targets = barcode::sectionTargets(c());
        targets.inventory = inventory;
        // Each scan is run to its end before the next one starts, so the message order and the
        // stock check are predictable.
        const auto scan = [&](const QString& code) {
            runTask(barcode::routeBarcode(code, QStringLiteral("/sales"), targets, messages,
                                          [] { return true; }));
        };
        scan("4600000000011");
        scan("4600000000011");
        scan("4600000000011");  // the stock of 2 is in the cart
        scan("4600000000028");
        // Milk has a stock of 2, so the third scan is refused; bread has 0 and is refused at once.
        // Neither refusal touches the cart, which ends at "milk:2".
        QCOMPARE(messages->shown,
                 (QStringList{"info \"milk\" добавлен в чек", "info \"milk\" добавлен в чек",
                              "error \"milk\" — нет в наличии", "error \"bread\" — нет в наличии"}));
        QCOMPARE(lines(), "milk:2");
    }

private:
    // Needed in operations(), where the fetched column `cart` is a local variable that hides the
    // method of the same name.
    CartNotifier& cartRef() { return cart(); }
};

// Starts the tests with a core application only, as nothing here opens a window.
QTEST_GUILESS_MAIN(TestCart)
#include "tst_cart.moc"
