// The product list state over a real local database (the backend is unreachable, so lists come from
// the local fallback): sort and filter rules as tables, the list's life across warehouse switches,
// change deliveries and failures, and the category-id sets.

#include "inventory_test_support.h"
#include "providers/inventory_provider.h"
#include "providers/inventory_repository_provider.h"

#include <sqlite3.h>

#include <QFile>
#include <QTest>
#include <QThread>

#include <map>
#include <numeric>

using namespace velkaro;
using inventory_test::LocalDb;

// Lets the enum be a column of a test table and be fetched back by type. The macro has to stand at
// global scope, outside the namespaces.
Q_DECLARE_METATYPE(InventorySortField)

namespace {

// The id doubles as the name unless the edit changes it, and the price of 100 makes a cost read as
// a percentage: cost 90 is a margin of 10 %. The edit may be left out.
Product product(const QString& id, std::function<void(Product::Data&)> edit = {}) {
    Product::Data d;
    d.id = id;
    d.name = id;
    d.sellingPrice = 100;
    if (edit) edit(d);
    return Product(std::move(d));
}

// Expected order as groups of ids ("a|b": a and b in either order, their keys being equal).
void compareGroups(const QStringList& actual, const QStringList& groups) {
    // Marks where the current group starts in the actual list. With groups neg, none|zero, five,
    // the slices are one id at 0, two at 1 and one at 3, so the two equal keys may swap places but
    // not leave their slice.
    qsizetype at = 0;
    for (const QString& group : groups) {
        const QStringList ids = group.split(u'|');
        QStringList got = actual.mid(at, ids.size());
        QStringList want = ids;
        // Sorting both sides removes the order inside a group and nothing else. If the list is too
        // short, the slice is shorter than the group and the comparison fails.
        got.sort();
        want.sort();
        QCOMPARE(got, want);
        at += ids.size();
    }
    // Catches extra rows after the last group, which the loop never looks at.
    QCOMPARE(at, actual.size());
}

// A change source the test drives: remembers open subscriptions and delivers on demand.
struct FakeChanges {
    // One open subscription as the app asked for it. An empty warehouse means that changes of
    // every warehouse are wanted.
    struct Entry {
        QString table;
        std::optional<QString> warehouse;
        std::function<void()> deliver;
        std::function<void(const QString&)> fail;
    };
    // Holds just the subscriptions that are open now, because closing one erases its entry. Tests
    // read the size to find leaked or missing ones.
    std::map<int, Entry> open;
    int next = 0;

    // The returned function and the subscriptions it hands out keep a pointer to this object, so
    // the object must stay at its address while a container uses it. init() for that reason
    // assigns a fresh value into the same member.
    TableChangeSource source() {
        return [this](const QString&, const QString& table, const std::optional<QString>& warehouse,
                      std::function<void()> onDelivery, std::function<void(const QString&)> onError) {
            // Keys are not reused while the object keeps its value, so closing an old subscription
            // cannot remove a newer one for the same table.
            const int key = next++;
            open[key] = Entry{table, warehouse, std::move(onDelivery), std::move(onError)};
            return vx::Subscription([this, key] { open.erase(key); });
        };
    }
    void deliver(const QString& table) {
        // Walks over a copy, because a delivery may make the app open or close subscriptions, and
        // changing the map during the loop would invalidate its iterators.
        for (auto& [key, e] : std::map<int, Entry>(open))
            if (e.table == table) e.deliver();
    }
    // Tells three cases apart: a warehouse id, no value for a subscription to all warehouses, and
    // the marker text when the table has no subscription at all. With several open, the oldest
    // answers, since the map is ordered by key.
    std::optional<QString> warehouseOf(const QString& table) const {
        for (const auto& [key, e] : open)
            if (e.table == table) return e.warehouse;
        return QStringLiteral("<none>");
    }
};

// A state provider, so a test can switch the warehouse while a list is open. No value means all
// warehouses of the company.
const vx::StateProvider<std::optional<QString>> testWarehouse{
    "testWarehouse", [](vx::Ref&) { return std::optional<QString>("w1"); }};
// Starts as the company that owns the rows added in init(), apart from the one foreign row. No
// value means that no company is chosen.
const vx::StateProvider<std::optional<QString>> testCompany{
    "testCompany", [](vx::Ref&) { return std::optional<QString>("co"); }};

QStringList names(const QList<Product>& products) {
    QStringList out;
    for (const Product& p : products) out << p.name();
    return out;
}

}  // namespace

// Each test builds its container as a local variable. It is therefore destroyed when the test
// returns, before init() replaces the database and the change source it points to.
class TestInventoryState : public QObject {
    Q_OBJECT

    std::unique_ptr<LocalDb> m_local;
    FakeChanges m_changes;

    // Wires the real providers to the test's database and change source. The company and warehouse
    // ids are watched and not read once, so setting testCompany or testWarehouse recomputes all
    // that depends on them.
    std::unique_ptr<vx::ProviderContainer> container() {
        // Borrowed: m_local stays the owner, and the container must not outlive it.
        PowerSyncDb* db = m_local->get();
        return std::make_unique<vx::ProviderContainer>(std::vector<vx::Override>{
            powerSyncDbProvider.overrideWithValue(db),
            inventoryRepositoryProvider.overrideWithValue(std::make_shared<InventoryRepository>(nullptr, db, m_local->queue())),
            tableChangeSourceProvider.overrideWithValue(m_changes.source()),
            inventoryCompanyIdProvider.overrideWith([](vx::Ref& ref) { return ref.watch(testCompany); }),
            inventoryWarehouseIdProvider.overrideWith(
                [](vx::Ref& ref) { return ref.watch(testWarehouse); })});
    }

private slots:
    // Gives each test and data row a new database. The stock of company co in w1 is 5 + 9 = 14, a
    // figure the fingerprint test relies on.
    void init() {
        m_local = std::make_unique<LocalDb>();
        m_changes = FakeChanges();
        m_local->addProduct("a1", "co", "w1", "Айран", 60, 40, 5);
        m_local->addProduct("a2", "co", "w1", "Боорсок", 30, 20, 9);
        m_local->addProduct("b1", "co", "w2", "Вода", 40, 25, 1);
        // Shares the warehouse id w1 but belongs to another company, so a query that filters by
        // warehouse alone would pick it up.
        m_local->addProduct("x1", "other", "w1", "Чужой", 1, 1, 1);
    }

    // Groups joined with a bar are equal keys. For those the tables promise no order, so a row
    // fails only when a real difference in keys is ignored or invented.
    void sortRules_data() {
        QTest::addColumn<QList<Product>>("products");
        QTest::addColumn<InventorySortField>("field");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<QStringList>("expected");

        // Capital A has a smaller code than small a, so Apple precedes apple, and banana comes
        // last whatever the case. A comparison that ignored case would leave the first two tied.
        const QList<Product> named{product("b", [](auto& d) { d.name = "banana"; }),
                                   product("A", [](auto& d) { d.name = "Apple"; }),
                                   product("a", [](auto& d) { d.name = "apple"; })};
        QTest::newRow("name: character codes, capitals first")
            << named << InventorySortField::name << true << QStringList{"A", "a", "b"};
        QTest::newRow("name descending")
            << named << InventorySortField::name << false << QStringList{"b", "a", "A"};

        // A missing cost and a cost of 0 are the same key here, above -1 and below 5, although the
        // edit sheet keeps the two apart.
        const QList<Product> costs{product("five", [](auto& d) { d.costPrice = 5; }), product("none"),
                                   product("zero", [](auto& d) { d.costPrice = 0; }),
                                   product("neg", [](auto& d) { d.costPrice = -1; })};
        QTest::newRow("cost: none counts as 0")
            << costs << InventorySortField::costPrice << true << QStringList{"neg", "none|zero", "five"};

        // By the plain formula a cost of 0 would give a margin of 100 % and a price of 0 would
        // divide by zero. Both count as 0 instead, like a missing cost, and land between the loss
        // of -50 % and the 10 %.
        const QList<Product> margins{product("m50", [](auto& d) { d.costPrice = 50; }),  // 50 %
                                     product("m10", [](auto& d) { d.costPrice = 90; }),  // 10 %
                                     product("noCost"),
                                     product("zeroCost", [](auto& d) { d.costPrice = 0; }),
                                     product("zeroPrice",
                                             [](auto& d) {
                                                 d.costPrice = 10;
                                                 d.sellingPrice = 0;
                                             }),
                                     product("loss", [](auto& d) { d.costPrice = 150; })};  // -50 %
        QTest::newRow("margin: no cost, cost 0, price 0 are 0")
            << margins << InventorySortField::margin << true
            << QStringList{"loss", "noCost|zeroCost|zeroPrice", "m10", "m50"};

        // Barcodes compare as text, so 200 is greater than 1000 because 2 is greater than 1. A
        // missing barcode is the smallest key, which puts it last when descending.
        const QList<Product> codes{product("none"), product("b2", [](auto& d) { d.barcode = "200"; }),
                                   product("b1", [](auto& d) { d.barcode = "1000"; })};
        QTest::newRow("barcode descending: without one last")
            << codes << InventorySortField::barcode << false << QStringList{"b2", "b1", "none"};

        // 7.5 and 7.4 would tie if prices were cut to whole numbers, and the quantity of -2 has to
        // sort below 0. Each of the three fields gives its own order, so sorting by the wrong one
        // is noticed.
        const QList<Product> numbers{product("p",
                                             [](auto& d) {
                                                 d.sellingPrice = 7.5;
                                                 d.quantity = 3;
                                                 d.soldLast30Days = 1;
                                             }),
                                     product("q",
                                             [](auto& d) {
                                                 d.sellingPrice = 7.4;
                                                 d.quantity = -2;
                                                 d.soldLast30Days = 30;
                                             }),
                                     product("r", [](auto& d) {
                                         d.sellingPrice = 100;
                                         d.quantity = 0;
                                         d.soldLast30Days = 5;
                                     })};
        QTest::newRow("selling price")
            << numbers << InventorySortField::sellingPrice << true << QStringList{"q", "p", "r"};
        QTest::newRow("quantity descending")
            << numbers << InventorySortField::quantity << false << QStringList{"p", "r", "q"};
        QTest::newRow("sold in 30 days")
            << numbers << InventorySortField::soldLast30Days << true << QStringList{"p", "r", "q"};
    }
    // sortedOrder gives row positions and not products, and filterInventory turns them into a
    // list. With an empty query and the category for everything nothing is dropped, so the result
    // shows the order alone.
    void sortRules() {
        QFETCH(QList<Product>, products);
        QFETCH(InventorySortField, field);
        QFETCH(bool, ascending);
        QFETCH(QStringList, expected);
        const auto catalogue = std::make_shared<const ProductCatalogue>(products);
        const FilteredInventory list =
            filterInventory(catalogue, sortedOrder(*catalogue, field, ascending), QString(), kAllCategories);
        QStringList ids;
        for (const Product& p : list.toList()) ids << p.id();
        compareGroups(ids, expected);
    }

    // Rows replaced in place (a change from elsewhere) are put back where a full sort puts them,
    // ties included, for every key and direction, while their search keys follow the new texts.
    void patchedOrderIsTheFullSort() {
        // Forty rows with few distinct values in each key: 7 names, 11 prices and 9 quantities at
        // most, so ties are frequent and a row put at the wrong end of a tie is seen.
        QList<Product> before;
        for (int i = 0; i < 40; ++i)
            before << product(QStringLiteral("p%1").arg(i), [i](auto& d) {
                d.name = QStringLiteral("Товар %1").arg(i % 7);  // ties in name
                d.sellingPrice = (i * 13) % 11;
                d.quantity = (i * 5) % 9;
            });
        QList<Product> after = before;
        // In ascending order and including the first and last row, where an insertion is most
        // easily off by one.
        const std::vector<qsizetype> rows{0, 3, 17, 39};
        for (qsizetype i : rows) {
            Product::Data d = after[i].data();
            // Rows 0, 3 and 39 get the same name and row 17 another, so changed rows also tie with
            // each other. The new prices, 0 to 3, tie with unchanged rows as well.
            d.name = QStringLiteral("Сыр %1").arg(i % 3);
            d.sellingPrice = double(i % 4);
            // Negative stock pushes the changed rows to one end. Row 0 gets minus zero, which
            // equals the zero of unchanged rows such as row 9 (45 % 9 = 0).
            d.quantity = -double(i);
            after[i] = Product(d);
        }
        const auto old = std::make_shared<const ProductCatalogue>(before);
        // Takes the old catalogue, the complete new list and the positions that differ. Rows
        // outside those positions must be the same in both lists.
        const auto patched = std::make_shared<const ProductCatalogue>(old, after, rows);
        QVERIFY(patched->patchedFrom(old));
        // Row 17 was renamed and must be found by its new name. Its neighbour 16 was not, and must
        // not pick up the new key.
        QVERIFY(patched->matches(17, QStringLiteral("сыр")));
        QVERIFY(!patched->matches(16, QStringLiteral("сыр")));
        // Built from the new list without any knowledge of the old one, so its orders are the
        // reference for the patched ones.
        const ProductCatalogue whole(after);
        // Three keys in two directions. Each time the old order for that same key and direction is
        // what gets patched; passing an order made for another key would break the precondition.
        for (const auto field : {InventorySortField::name, InventorySortField::sellingPrice, InventorySortField::quantity})
            for (const bool ascending : {true, false})
                QCOMPARE(patchedOrder(*patched, sortedOrder(*old, field, ascending), rows, field, ascending),
                         sortedOrder(whole, field, ascending));
    }

    // A list that arrives in one key's order or its reverse (the backend's names descending) is ordered
    // without a sort: the result is still the full sort's, equal keys in list order.
    void presortedListsOrderAsTheFullSort() {
        // The expected result computed the plain way. Descending swaps the two operands instead of
        // reversing the ascending result, because a reversal would also turn round equal keys,
        // which have to stay in list order.
        const auto reference = [](const ProductCatalogue& c, InventorySortField field, bool ascending) {
            std::vector<qsizetype> order(size_t(c.size()));
            std::iota(order.begin(), order.end(), 0);
            std::stable_sort(order.begin(), order.end(), [&](qsizetype x, qsizetype y) {
                return ascending ? lessBy(field, c.at(x), c.at(y)) : lessBy(field, c.at(y), c.at(x));
            });
            return order;
        };
        // Names fall from Товар 9 to Товар 2 in runs of up to four. The numbers keep one digit, so
        // their order as text is also their order as numbers. Prices follow no such order, so the
        // same list also exercises the ordinary sort.
        QList<Product> byNameDesc;
        for (int i = 0; i < 30; ++i)
            byNameDesc << product(QStringLiteral("p%1").arg(i), [i](auto& d) {
                d.name = QStringLiteral("Товар %1").arg(9 - i / 4);  // runs of equal names
                d.sellingPrice = (i * 7) % 5;
            });
        // The same rows back to front, so the names ascend and the ids inside each run of equal
        // names now descend.
        QList<Product> byNameAsc(byNameDesc.crbegin(), byNameDesc.crend());
        QList<Product> mixed = byNameDesc;
        // Swaps a Товар 9 with a Товар 4. The list is then in neither order, though long stretches
        // still look sorted, and a check that stopped early would be fooled.
        mixed.swapItemsAt(3, 20);
        for (const QList<Product>& list : {byNameDesc, byNameAsc, mixed}) {
            const ProductCatalogue c(list);
            for (const auto field : {InventorySortField::name, InventorySortField::sellingPrice})
                for (const bool ascending : {true, false})
                    QCOMPARE(sortedOrder(c, field, ascending), reference(c, field, ascending));
        }
    }

    void filterRules_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty query, all")
            << "" << kAllCategories << QStringList{"milk", "cheese", "bread", "plain"};
        // The query is lowered just as the texts are, so its case does not matter.
        QTest::newRow("capitals find lower case") << "МОЛ" << kAllCategories << QStringList{"milk"};
        QTest::newRow("sku") << "dr-0" << kAllCategories << QStringList{"milk", "cheese"};
        QTest::newRow("barcode") << "4870" << kAllCategories << QStringList{"bread"};
        // The space counts as part of the query, and no text here has one before that word.
        QTest::newRow("untrimmed") << " сыр" << kAllCategories << QStringList{};
        // A product without SKU and barcode must still be searchable by name alone.
        QTest::newRow("name only without codes") << "простой" << kAllCategories << QStringList{"plain"};
        QTest::newRow("category") << ""
                                  << "dairy" << QStringList{"milk", "cheese"};
        QTest::newRow("category and query") << "сыр"
                                            << "dairy" << QStringList{"cheese"};
        // A category id that no product has gives an empty list; it does not fall back to showing
        // everything.
        QTest::newRow("unknown category") << ""
                                          << "gone" << QStringList{};
        // The name ends with the first half and the SKU begins with the second. If the fields were
        // searched as one text joined by line breaks, this query would match across the border,
        // and it must not.
        QTest::newRow("no match across fields") << "сыр\ndr" << kAllCategories << QStringList{};
    }
    void filterRules() {
        QFETCH(QString, query);
        QFETCH(QString, category);
        QFETCH(QStringList, expected);
        const QList<Product> products{product("milk",
                                              [](auto& d) {
                                                  d.name = "Молоко";
                                                  d.sku = "DR-01";
                                                  d.categoryId = "dairy";
                                              }),
                                      product("cheese",
                                              [](auto& d) {
                                                  d.name = "Сыр";
                                                  d.sku = "DR-02";
                                                  d.barcode = "1";
                                                  d.categoryId = "dairy";
                                              }),
                                      product("bread",
                                              [](auto& d) {
                                                  d.name = "Хлеб";
                                                  d.barcode = "4870001";
                                              }),
                                      product("plain", [](auto& d) { d.name = "Простой товар"; })};
        const auto catalogue = std::make_shared<const ProductCatalogue>(products);
        // The order is simply the list order, so the expected ids show the filter's work and no
        // sorting.
        std::vector<qsizetype> order{0, 1, 2, 3};
        QStringList ids;
        for (const Product& p : filterInventory(catalogue, order, query, category).toList()) ids << p.id();
        QCOMPARE(ids, expected);
    }

    // A search key holds name, SKU and barcode lowered as QString::toLower lowers them, for every
    // letter of the common alphabets and beyond (a letter whose lower case is longer included), and
    // a query still meets each field on its own.
    void searchKeysLowerEveryLetterAsTextDoes() {
        QList<Product> products;
        QStringList queries;
        // 1296 code units, from the space up to the end of the Cyrillic supplement, so Latin with
        // accents, Greek and Cyrillic are all covered.
        for (char16_t u = 0x20; u < 0x530; ++u) {
            const QChar c(u);
            if (c.isSurrogate() || u == u'\n') continue;
            // The letter stands between fixed ones, so a wrong lower case, or one of the wrong
            // length, breaks the match of the whole name.
            const QString name = QStringLiteral("Ab") + c + QStringLiteral("Я");
            products << product(QString::number(u), [&](auto& d) {
                d.name = name;
                d.sku = QStringLiteral("SKU") + c;
                d.barcode = QStringLiteral("Ё") + c;
            });
            // QString::toLower sets the expectation. Queries and products grow together, so the
            // same index means the same letter; the product added after the loop has no query
            // here.
            queries << name.toLower();
        }
        products << product("dotted", [](auto& d) {
            d.name = QStringLiteral("İzmir Чай");  // İ lowers to two code units
            d.sku = QStringLiteral("TR-1");
            d.barcode = QStringLiteral("90");
        });
        const ProductCatalogue catalogue(products);
        for (qsizetype i = 0; i < queries.size(); ++i) {
            // The id printed on failure is the decimal code of the letter that went wrong.
            QVERIFY2(catalogue.nameOrSkuMatches(i, queries[i]), qPrintable(products[i].id()));
            const Product& p = products[i];
            QVERIFY(catalogue.nameOrSkuMatches(i, p.sku()->toLower()));
            QVERIFY(catalogue.barcodeMatches(i, p.barcode()->toLower()));
            // The barcode is kept apart from name and SKU: text that is only in the SKU must not
            // be reported as a barcode hit.
            QVERIFY(!catalogue.barcodeMatches(i, p.sku()->toLower()));
        }
        // The extra product was added last, after those that pair up with queries.
        const qsizetype dotted = products.size() - 1;
        QVERIFY(catalogue.nameOrSkuMatches(dotted, QStringLiteral("İzmir чай").toLower()));
        QVERIFY(catalogue.nameOrSkuMatches(dotted, QStringLiteral("tr-1")));
        QVERIFY(catalogue.barcodeMatches(dotted, QStringLiteral("90")));
        QVERIFY(!catalogue.barcodeMatches(dotted, QStringLiteral("tr")));
    }

    // A list read from the backend carries each record's search key; a record made from an edited copy
    // of its data is searched by its new texts, and a stock change keeps the key of unchanged texts.
    void keysCarriedByRecordsFollowTheirTexts() {
        // Plays a record as it comes from the backend: values are looked up by field name, and a
        // field not in the row gives an invalid value, as a missing column would.
        struct Fields : ProductFields {
            QVariantMap row;
            QVariant value(ProductField f) const override { return row.value(productFieldName(f)); }
        } fields;
        fields.row = {{"id", "t1"}, {"name", "Чай Зелёный"}, {"sku", "SKU-7"}, {"barcode", "4870"}};
        // The second argument asks for the search key to be made while reading. The plain call two
        // lines below makes none, so carrying a key is opt-in.
        const Product keyed = Product::fromFields(fields, true);
        QVERIFY(keyed.searchKey());
        QVERIFY(!Product::fromFields(fields).searchKey());
        // A copy of the data with new texts. If the old key travelled along with it, the product
        // would still be found as чай and not as кофе.
        Product::Data edited = keyed.data();
        edited.name = QStringLiteral("Кофе");
        edited.barcode = QStringLiteral("111");
        // Touches no searchable text, so the copy can keep the key it already has.
        Product::Changes stock;
        stock.quantity = 5;
        // Row 0 is the record as read, row 1 the edited copy and row 2 the copy with new stock;
        // the numbers below refer to these.
        const ProductCatalogue catalogue({keyed, Product(edited), keyed.copyWith(stock)});
        QVERIFY(catalogue.nameOrSkuMatches(0, QStringLiteral("чай зелёный")));
        QVERIFY(catalogue.barcodeMatches(0, QStringLiteral("487")));
        QVERIFY(!catalogue.nameOrSkuMatches(1, QStringLiteral("чай")));
        QVERIFY(catalogue.nameOrSkuMatches(1, QStringLiteral("кофе")));
        // The SKU was not edited, yet it must be found through the new key too: the key is for the
        // whole record and not only for the changed texts.
        QVERIFY(catalogue.nameOrSkuMatches(1, QStringLiteral("sku-7")));
        QVERIFY(!catalogue.barcodeMatches(1, QStringLiteral("487")));
        QVERIFY(catalogue.barcodeMatches(1, QStringLiteral("111")));
        QVERIFY(catalogue.matches(2, QStringLiteral("зелёный")));
        QCOMPARE(catalogue.at(2).quantity(), 5.0);
    }

    void filteredListFollowsInputs() {
        // The database worker is kept busy, so the first read cannot be done before the list is looked at.
        auto busy = m_local->get()->writeTransaction([](Transaction&) { QThread::msleep(200); });
        auto c = container();
        // The returned subscription has to be kept in a variable, since the listener ends with it.
        auto sub = c->listen(filteredInventoryProvider, [](const FilteredInventoryState&) {});
        QVERIFY(c->read(filteredInventoryProvider).isLoading());
        // Waits for the blocking transaction to end. Only then can the list's own read get its
        // turn on the database worker.
        inventory_test::run(std::move(busy));
        QTRY_VERIFY(c->read(filteredInventoryProvider).hasValue());
        QCOMPARE(names(c->read(filteredInventoryProvider).value().toList()),
                 (QStringList{"Айран", "Боорсок"}));
        // The list is already in memory, so a new direction or query is applied at once and the
        // next read sees it without waiting.
        c->setState(inventorySortAscProvider, false);
        QCOMPARE(names(c->read(filteredInventoryProvider).value().toList()),
                 (QStringList{"Боорсок", "Айран"}));
        c->setState(inventorySearchQueryProvider, QStringLiteral("АЙ"));
        QCOMPARE(names(c->read(filteredInventoryProvider).value().toList()), QStringList{"Айран"});
    }

    void noCompanyGivesEmptyLists() {
        auto c = container();
        // Set before anything is read, so no list has been started for the default company.
        c->setState(testCompany, std::nullopt);
        // An empty list is a finished answer: the providers have a value at once and do not stay
        // in the loading state.
        QVERIFY(c->read(inventoryProvider).hasValue());
        QVERIFY(c->read(inventoryProvider).value().isEmpty());
        QVERIFY(c->read(categoriesProvider).value().isEmpty());
        auto sub = c->listen(retailCategoryIdsProvider, [](const vx::AsyncValue<QSet<QString>>&) {});
        QVERIFY(c->read(retailCategoryIdsProvider).value().isEmpty());
        // With no company there is nothing to follow, so not even a subscription may be opened.
        QVERIFY(m_changes.open.empty());
    }

    void warehouseSwitchReplacesListAndSubscription() {
        auto c = container();
        auto sub = c->listen(inventoryProvider, [](const ProductListState&) {});
        QTRY_VERIFY(c->read(inventoryProvider).hasValue());
        // Shows that the subscription is narrowed to the warehouse on screen and does not listen
        // to the whole company.
        QCOMPARE(m_changes.warehouseOf("products"), std::optional<QString>("w1"));
        c->setState(testWarehouse, std::optional<QString>("w2"));
        // valueOr covers the moments while the new warehouse is still loading and there may be no
        // value to read.
        QTRY_COMPARE(names(c->read(inventoryProvider).valueOr({})), QStringList{"Вода"});
        QTRY_COMPARE(m_changes.open.size(), 1u);  // the old warehouse's subscription is gone
        QCOMPARE(m_changes.warehouseOf("products"), std::optional<QString>("w2"));

        // a1, a2 and b1 make three. x1 stays out, because dropping the warehouse filter must not
        // drop the company filter.
        c->setState(testWarehouse, std::nullopt);  // no warehouse: every warehouse of the company
        QTRY_COMPARE(c->read(inventoryProvider).valueOr({}).size(), 3);
    }

    void deliveriesReloadWithoutLoadingAndFailuresKeepTheList() {
        auto c = container();
        QList<ProductListState> seen;
        auto sub = c->listen(inventoryProvider, [&](const ProductListState& s) { seen << s; });
        QTRY_VERIFY(c->read(inventoryProvider).hasValue());
        // Forgets the states of the first load, where loading is expected, so that the loop below
        // judges the reload alone.
        seen.clear();
        // Written past the app, so the list learns of it from the delivery that follows.
        m_local->exec("UPDATE products SET quantity = 77 WHERE id = 'a1'");
        m_changes.deliver("products");
        QTRY_COMPARE(c->read(inventoryProvider).value().first().quantity(), 77);
        for (const ProductListState& s : seen) QVERIFY(!s.isLoading());
        seen.clear();

        // Makes the next read fail without touching the list already in memory.
        m_local->exec("ALTER TABLE products RENAME TO products_gone");
        // Does more than hide the message: QtTest fails the test if it never arrives, which proves
        // that the reload was tried and failed.
        QTest::ignoreMessage(
            QtDebugMsg, QRegularExpression("^InventoryNotifier load error \\(keeping existing data\\): "));
        m_changes.deliver("products");
        const qsizetype before = seen.size();
        // Gives the failed read time to finish. That no state was sent meanwhile is the point:
        // listeners must not see an error while the old list is still good.
        QTest::qWait(100);
        QCOMPARE(seen.size(), before);
        QVERIFY(c->read(inventoryProvider).hasValue());
        QCOMPARE(c->read(inventoryProvider).value().size(), 2);

        // The same failure now has the opposite outcome, since there is no earlier list to fall
        // back on and the error has to be shown.
        c->invalidate(inventoryProvider);  // a fresh notifier has no list to keep
        QTRY_VERIFY(c->read(inventoryProvider).hasError());
    }

    // The list's fingerprint is trusted as long as the database had no write, and read again after any:
    // one on the program's connection or another connection's commit.
    void fingerprintIsReadAgainAfterAnyWrite() {
        InventoryRepository repository(nullptr, m_local->get(), m_local->queue());
        // Hands an earlier summary back to the repository, which returns it untouched if the
        // database had no write since, and counts again otherwise.
        const auto summary = [&](std::optional<InventoryRepository::LocalSummary> known) {
            return inventory_test::run(repository.localSummary("co", "w1", known));
        };
        InventoryRepository::LocalSummary taken = summary(std::nullopt);
        QCOMPARE(taken.count, 2);
        QCOMPARE(taken.stock, 14.0);
        InventoryRepository::LocalSummary marked = taken;
        marked.count = -1;  // told apart from a fresh reading
        // The impossible count comes back as it was given, so no query was run. A fresh reading
        // would have said 2.
        QCOMPARE(summary(marked).count, -1);

        // A write on the program's own connection. The stock becomes 20 + 9 = 29, and the marked
        // summary is not returned any more.
        m_local->exec("UPDATE products SET quantity = 20 WHERE id = 'a1'");
        taken = summary(marked);
        QCOMPARE(taken.count, 2);
        QCOMPARE(taken.stock, 29.0);

        // A second connection to the same file, as another program would have. Its commits do not
        // show in the change counter of the program's own connection, so they have to be noticed
        // in another way.
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(m_local->dir.filePath("velkaro.db")).constData(), &other), SQLITE_OK);
        // Waits up to five seconds for a lock held by the program instead of failing at once with
        // a busy error.
        sqlite3_busy_timeout(other, 5000);
        QCOMPARE(sqlite3_exec(other, "UPDATE products SET quantity = 1 WHERE id = 'a2'", nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(other);
        // Marks the latest reading again, so a count of 2 below can come only from a new one. The
        // stock is then 20 + 1 = 21.
        marked = taken;
        marked.count = -1;
        taken = summary(marked);
        QCOMPARE(taken.count, 2);
        QCOMPARE(taken.stock, 21.0);
    }

    void categoryIdSetsFollowTheTable() {
        // A dish counts to the dish set. The next line uses an unknown type, which counts as
        // retail, so goods with a new or odd type do not vanish from the retail categories.
        m_local->exec("UPDATE products SET product_type = 'dish', category_id = 'menu' WHERE id = 'a2'");
        m_local->exec("UPDATE products SET product_type = 'weird', category_id = 'odd' WHERE id = 'b1'");
        auto c = container();
        // Both sets are listened to from the start, so a later change of the table has someone to
        // reach.
        auto s1 = c->listen(retailCategoryIdsProvider, [](const vx::AsyncValue<QSet<QString>>&) {});
        auto s2 = c->listen(dishCategoryIdsProvider, [](const vx::AsyncValue<QSet<QString>>&) {});
        // The category odd belongs to a product in w2 while w1 is selected, so the sets span the
        // company's warehouses. c1 comes from a1, which has it without being told to in init().
        QTRY_COMPARE(c->read(retailCategoryIdsProvider).valueOr({}), (QSet<QString>{"c1", "odd"}));
        QTRY_COMPARE(c->read(dishCategoryIdsProvider).valueOr({}), QSet<QString>{"menu"});
        // No delivery is sent through the fake source here: these sets follow the writes in the
        // local database itself. An ingredient belongs with the dishes, so c1 leaves one set and
        // enters the other.
        m_local->exec("UPDATE products SET product_type = 'ingredient' WHERE id = 'a1'");
        QTRY_COMPARE(c->read(dishCategoryIdsProvider).valueOr({}), (QSet<QString>{"menu", "c1"}));
        QTRY_COMPARE(c->read(retailCategoryIdsProvider).valueOr({}), QSet<QString>{"odd"});
    }
};

// A core application without a GUI is enough, since nothing here draws or loads images; its event
// loop drives the polling macros.
QTEST_GUILESS_MAIN(TestInventoryState)
#include "tst_inventory_state.moc"
