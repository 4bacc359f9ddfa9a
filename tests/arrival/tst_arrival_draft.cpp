// The goods-receipt draft over a real database file, the catalogue's search and sort, and a scan
// that arrives before the catalogue has loaded.

#include "localdb/run_task.h"
#include "data/arrival_repository.h"
#include "data/power_sync_db.h"
#include "providers/arrival_provider.h"
#include "providers/arrival_repository_provider.h"
#include "screens/arrival/arrival_barcode_target.h"
#include "providers/quick_create_requests_provider.h"
#include "screens/arrival/quick_create_requests.h"
#include "support/local_queue.h"
#include "utils/barcode/barcode_router.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace velkaro;

// The data-driven test below keeps these enums in QTest columns, which store values by meta type.
// The macros must stand outside any namespace.
Q_DECLARE_METATYPE(velkaro::SearchType)
Q_DECLARE_METATYPE(velkaro::ArrivalSortType)

namespace {

// Runs a task to its end and hands back its result. It also serves tasks without a result, since a
// void function may return a void expression.
template <class T>
T run(QCoro::Task<T>&& task) {
    return runTask(std::move(task));
}

// Builds a product in memory only; the database rows are separate. The selling price is fixed at
// 99, unlike the 20 and 8 stored by init(), so a line's price shows that it came from the product
// passed in.
Product product(const QString& id, const QString& name, std::optional<double> cost, int quantity,
                std::optional<QString> barcode = std::nullopt, std::optional<QString> sku = std::nullopt) {
    Product::Data d;
    d.id = id;
    d.companyId = "c1";
    d.warehouseId = "w1";
    d.name = name;
    d.costPrice = cost;
    d.sellingPrice = 99;
    d.quantity = quantity;
    d.barcode = barcode;
    d.sku = sku;
    return Product(std::move(d));
}

// The session the draft is built for; tests switch it.
const vx::StateProvider<ArrivalSession> testSession{"testSession", [](vx::Ref&) {
                                                        return ArrivalSession{"c1", QString("e1"), "w1"};
                                                    }};

// Records each message as one string of kind, duration and text, so a test can compare the exact
// messages and their order in a single check.
class Messages : public barcode::BarcodeMessages {
public:
    void showInfoSnackBar(const QString& m, int ms) override {
        shown << QStringLiteral("info %1 %2").arg(ms).arg(m);
    }
    void showErrorSnackBar(const QString& m) override { shown << QStringLiteral("error %1").arg(m); }
    QStringList shown;
};

QStringList ids(const QList<Product>& products) {
    QStringList out;
    for (const Product& p : products) out << p.id();
    return out;
}

}  // namespace

class TestArrivalDraft : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The repository and the queue are built on raw pointers to this database, so it must outlive
    // both.
    std::unique_ptr<PowerSyncDb> m_db;
    std::unique_ptr<velkaro::test::QueueOver> m_queue;
    std::shared_ptr<ArrivalRepository> m_repo;
    std::unique_ptr<vx::ProviderContainer> m_container;
    // Keeps the draft provider listened to for the length of a test, as a shown screen would.
    vx::Subscription m_keep;
    std::shared_ptr<Messages> m_messages;

    CurrentArrivalNotifier& draft() { return *m_container->notifier(currentArrivalProvider); }
    // Returns a copy, so a state saved before an action can be compared with the one after it.
    Arrival state() { return m_container->read(currentArrivalProvider); }
    // Reads the stored quantity from the database, not from the draft or the catalogue, so it
    // shows what a posting really wrote.
    int stock(const QString& id) {
        return run(m_db->get("SELECT quantity FROM products WHERE id = ?", {id})).value("quantity").toInt();
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        // Each test starts from a new file. On the first run there is nothing to remove, and the
        // false result is ignored.
        QFile::remove(m_dir.filePath("velkaro.db"));
        m_db = run(PowerSyncDb::open(m_dir.filePath("velkaro.db")));
        m_queue = std::make_unique<velkaro::test::QueueOver>(m_db.get());
        // Two rows cover the main cases: p1 has a stock of 5 and a cost of 10, p2 has no stock and
        // a NULL cost. The expected quantities in the tests below start from these figures.
        run(
            m_db->execute("INSERT INTO products (id, company_id, warehouse_id, name, quantity, cost_price, "
                          "selling_price) VALUES ('p1', 'c1', 'w1', 'Молоко', 5, 10.0, 20.0), "
                          "('p2', 'c1', 'w1', 'Хлеб', 0, NULL, 8.0)"));
        m_repo = std::make_shared<ArrivalRepository>(m_db.get(), m_queue->get());
        m_messages = std::make_shared<Messages>();
        m_container = std::make_unique<vx::ProviderContainer>(std::vector<vx::Override>{
            arrivalRepositoryProvider.overrideWithValue(m_repo),
            barcode::barcodeMessagesProvider.overrideWithValue(
                std::shared_ptr<barcode::BarcodeMessages>(m_messages)),
            arrivalSessionProvider.overrideWith([](vx::Ref& ref) { return ref.watch(testSession); })});
        m_keep = m_container->listen(currentArrivalProvider, [](const Arrival&) {});
    }

    void cleanup() {
        // Users go before what they use: the subscription before its container, the repository
        // before the queue, and the database last.
        m_keep.close();
        m_container.reset();
        m_repo.reset();
        m_queue.reset();
        m_db.reset();
    }

    void linesAndTotal() {
        const Product milk = product("p1", "Молоко", 10.0, 5);
        const Product bread = product("p2", "Хлеб", std::nullopt, 0);
        draft().addItem(milk);
        draft().addItem(milk);
        draft().addItem(bread, 2);
        draft().addItem(milk);
        draft().addItem(bread, 0);  // never a line that lowers or keeps stock
        draft().addItem(milk, -4);
        // Adding the same product again raises its line: milk was added three times with the
        // default of one, giving 3, and bread stays at 2. The total is 3 × 10 + 2 × 0 = 30.
        QCOMPARE(state().items().size(), 2);
        QCOMPARE(state().items()[0].quantity(), 3);
        QCOMPARE(state().items()[1].costPrice(), 0.0);  // no cost: adds nothing
        QCOMPARE(state().totalAmount(), 30.0);

        const QString milkLine = state().items()[0].id();
        // A missing price leaves the old one alone, so the selling price stays 99 while the total
        // becomes 3 × 12 = 36.
        draft().updateItemPrices(milkLine, 12.0, std::nullopt);
        QCOMPARE(state().items()[0].sellingPrice(), 99.0);
        QCOMPARE(state().totalAmount(), 36.0);
        // The total follows the changed cost: 7 × 12 = 84.
        draft().updateItemQuantity(milkLine, 7);
        QCOMPARE(state().totalAmount(), 84.0);
        // Setting the quantity to zero removes the line. Only bread remains, and without a cost it
        // brings the total to 0.
        draft().updateItemQuantity(milkLine, 0);
        QCOMPARE(state().items().size(), 1);
        QCOMPARE(state().totalAmount(), 0.0);
    }

    void postingStoresAndStartsANewDraft() {
        QVERIFY(!run(draft().saveArrival(*m_container)));  // no lines: nothing posted

        draft().addItem(product("p1", "Молоко", 10.0, 5), 4);
        m_container->setState(arrivalCommentProvider, QStringLiteral("  накладная №5 "));
        // The id is taken before posting, because a successful save replaces the draft with one
        // that has a new id.
        const QString firstId = state().id();
        QVERIFY(run(draft().saveArrival(*m_container)));
        // The stock of 5 grows by the 4 received. The comment is stored as typed, with its outer
        // spaces.
        QCOMPARE(stock("p1"), 9);
        QCOMPARE(
            run(m_db->get("SELECT notes FROM arrivals WHERE id = ?", {firstId})).value("notes").toString(),
            QStringLiteral("  накладная №5 "));
        QVERIFY(state().id() != firstId);
        QVERIFY(state().items().isEmpty());
        QCOMPARE(state().totalAmount(), 0.0);
        // The new draft takes its warehouse and employee from the session again, so the next
        // receipt can start at once.
        QCOMPARE(state().warehouseId(), QStringLiteral("w1"));
        QCOMPARE(state().employeeId(), std::optional<QString>("e1"));

        // An empty comment gives no notes.
        m_container->setState(arrivalCommentProvider, QString());
        // A line is needed here, since a draft without lines is refused before any notes are
        // stored.
        draft().addItem(product("p2", "Хлеб", std::nullopt, 0));
        const QString secondId = state().id();
        QVERIFY(run(draft().saveArrival(*m_container)));
        QVERIFY(
            run(m_db->get("SELECT notes FROM arrivals WHERE id = ?", {secondId})).value("notes").isNull());
    }

    // After a posting the catalogue reads only the posted products again and patches its rows, search
    // keys and order in place; any other write to the products reads the catalogue whole.
    void postingPatchesOnlyItsRowsOfTheCatalogue() {
        // The thirty extra rows have stocks from 0 to 4 and names that repeat every seven rows, so
        // sorting meets many ties. Together with p1 and p2 they make the 32 rows expected below.
        run(m_db->writeTransaction([](Transaction& tx) {
            for (int i = 0; i < 30; ++i)
                tx.execute("INSERT INTO products (id, company_id, warehouse_id, name, quantity, updated_at) "
                           "VALUES (?, 'c1', 'w1', ?, ?, '2025-01-01T00:00:00.000000')",
                           {QStringLiteral("x%1").arg(i), QStringLiteral("Товар %1").arg(i % 7), i % 5});
        }));
        // A scope with the database, so the catalogue follows the local products table.
        vx::ProviderContainer c(std::vector<vx::Override>{
            powerSyncDbProvider.overrideWithValue(m_db.get()), arrivalRepositoryProvider.overrideWithValue(m_repo),
            arrivalSessionProvider.overrideWithValue(ArrivalSession{"c1", QString("e1"), "w1"})});
        c.setState(arrivalSortProvider, ArrivalSortType::stockDesc);
        // Listening to the search keeps the chain from products to catalogue to results following
        // changes, as an open screen would.
        const auto search = c.listen(arrivalProductsSearchProvider, [](const FilteredInventory&) {});
        // Gives null while the catalogue has no value, which is why the conditions below test it
        // before using it.
        const auto catalogue = [&c] { return c.read(arrivalCatalogueProvider).valueOrNull().value_or(nullptr); };
        auto& draft = *c.notifier(currentArrivalProvider);
        // Returns the row's position in the catalogue, not its place in the sorted order, or -1
        // when the id is absent.
        const auto rowOf = [](const ProductCatalogue& c, const QString& id) {
            for (qsizetype i = 0; i < c.size(); ++i)
                if (c.at(i).id() == id) return i;
            return qsizetype(-1);
        };
        // Settled: the local summary is in and the catalogue is the one built from the last read (an
        // earlier read, made before the summary arrived, may still be shown for a moment).
        const auto settled = [&] {
            const auto all = c.read(arrivalAllProductsProvider);
            // Comparing the data addresses tells more than comparing contents: Qt lists share
            // their storage when copied, so equal addresses mean that the catalogue was built from
            // this very read.
            return c.read(arrivalLocalProductsProvider).hasValue() && all.hasValue() && !all.isLoading() &&
                   catalogue() && catalogue()->size() == 32 &&
                   catalogue()->products().constData() == all.valueOrNull()->constData();
        };
        QTRY_VERIFY(settled());
        // Notices of the set-up's own writes may still be on their way (coalesced, or late on a busy
        // machine) and start one more read; the posting must meet a catalogue no read is replacing.
        auto before = catalogue();
        // Each round waits 200 ms and then for a settled state. The same catalogue object twice
        // running means that no late read replaced it; otherwise the newer one becomes the
        // reference, for at most 50 rounds.
        for (int calm = 0; calm < 50; ++calm) {
            QTest::qWait(200);
            QTRY_VERIFY(settled());
            if (catalogue() == before) break;
            before = catalogue();
        }
        const qsizetype milk = rowOf(*before, "p1");

        // Every catalogue shown from here on: the first one after the posting must be the patch.
        std::vector<std::shared_ptr<const ProductCatalogue>> shown;
        // Records each new catalogue once, skipping missing values and immediate repeats. Holding
        // shared pointers keeps the objects alive, so a later catalogue can't reuse an address and
        // be taken for an earlier one.
        const auto follow = c.listen(arrivalCatalogueProvider, [&shown, &catalogue](const auto&) {
            if (const auto now = catalogue(); now && (shown.empty() || shown.back() != now)) shown.push_back(now);
        });
        draft.addItem(product("p1", "Молоко", 10.0, 5), 4);
        QVERIFY(run(draft.saveArrival(c)));
        // The stock goes from 5 to 9. The row index found before the posting is still used, which
        // relies on a patch leaving rows in their places.
        QTRY_VERIFY(catalogue() && catalogue()->at(milk).quantity() == 9);
        // The listener may also fire while the old catalogue is still shown, so that one is taken
        // out before the first new one is examined.
        std::erase(shown, before);
        QVERIFY(!shown.empty());
        QString seen;
        // Describes every recorded catalogue, so a failure shows whether a full read came before
        // the patch.
        for (const auto& one : shown)
            seen += QStringLiteral("[%1 patched=%2 q=%3] ").arg(one->size()).arg(one->patchedFrom(before)).arg(one->at(milk).quantity());
        QVERIFY2(shown.front()->patchedFrom(before), qPrintable(seen));
        const auto after = shown.front();
        QCOMPARE(after->patchedRows(), std::vector<qsizetype>{milk});
        QCOMPARE(after->size(), 32);
        QVERIFY(after->nameOrSkuMatches(milk, "молоко"));
        // The order adjusted in place must equal a full sort of the patched catalogue.
        QCOMPARE(*c.read(arrivalSortedOrderProvider), arrivalOrder(*after, ArrivalSortType::stockDesc));
        // With 9 in stock p1 leads the descending order, as the extra rows hold at most 4.
        QCOMPARE(c.read(arrivalProductsSearchProvider).at(0).id(), QStringLiteral("p1"));

        // A write from elsewhere: the whole catalogue is read and built again.
        run(m_db->execute("UPDATE products SET quantity = 50, updated_at = '2026-01-01T00:00:00.000000' "
                          "WHERE id = 'x3'"));
        // The row is looked up afresh each time, because a whole new read need not keep the
        // earlier positions. A stock of 50 then puts x3 ahead of p1 with its 9.
        QTRY_VERIFY(catalogue() && catalogue()->at(rowOf(*catalogue(), "x3")).quantity() == 50);
        QVERIFY(!catalogue()->patchedFrom(after));
        QCOMPARE(c.read(arrivalProductsSearchProvider).at(0).id(), QStringLiteral("x3"));
    }

    void failedPostingKeepsTheDraft() {
        // The trigger fails the insert of the receipt's lines, so the posting breaks inside the
        // database with a text that can be recognised in lastError().
        run(
            m_db->execute("CREATE TRIGGER refuse BEFORE INSERT ON arrival_items "
                          "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
        draft().addItem(product("p1", "Молоко", 10.0, 5), 2);
        const Arrival before = state();
        QVERIFY(!run(draft().saveArrival(*m_container)));
        QVERIFY(draft().lastError().contains("disk full"));
        QCOMPARE(state().id(), before.id());
        QCOMPARE(state().items().size(), 1);
        // The stock is still 5, so nothing of the failed posting was kept. The posting flag must
        // be cleared as well, or the retry below would be refused as a second posting.
        QCOMPARE(stock("p1"), 5);
        QVERIFY(!draft().isPosting());

        run(m_db->execute("DROP TRIGGER refuse"));
        QVERIFY(run(draft().saveArrival(*m_container)));
        // The same draft goes through once the trigger is gone: 5 + 2 = 7, counted once despite
        // the two attempts.
        QCOMPARE(stock("p1"), 7);
    }

    void secondPostingWhileTheFirstRunsIsRefused() {
        draft().addItem(product("p1", "Молоко", 10.0, 5), 2);
        // Keep the database worker busy so the first posting is still waiting for its write.
        auto busy = m_db->writeTransaction([](Transaction&) { QThread::msleep(300); });
        auto first = draft().saveArrival(*m_container);  // runs up to its first await
        QVERIFY(draft().isPosting());
        // This call returns false at once while the first one is still waiting for its write, and
        // the first then finishes normally.
        QVERIFY(!run(draft().saveArrival(*m_container)));
        QVERIFY(run(std::move(first)));
        run(std::move(busy));
        // One posting of 2 gives 7; a second would have given 9 and another row in arrivals.
        QCOMPARE(stock("p1"), 7);
        QCOMPARE(run(m_db->get("SELECT COUNT(*) AS n FROM arrivals")).value("n").toInt(), 1);
    }

    void linesAddedWhilePostingStay() {
        const Product milk = product("p1", "Молоко", 10.0, 5);
        const Product bread = product("p2", "Хлеб", std::nullopt, 0);
        draft().addItem(milk, 2);
        // A copy of the line as it is being posted, kept to compare its id with the line left over
        // afterwards.
        const ArrivalItem postedLine = state().items().first();
        // Keep the database worker busy so the posting is still waiting for its write.
        auto busy = m_db->writeTransaction([](Transaction&) { QThread::msleep(300); });
        auto posting = draft().saveArrival(*m_container);
        QVERIFY(draft().isPosting());
        draft().addItem(bread, 3);  // a new line
        draft().addItem(milk, 1);   // one more of a line being posted
        QVERIFY(run(std::move(posting)));
        run(std::move(busy));
        // Only what the draft held when the posting started is stored: two of milk, giving 7, and
        // no bread yet.
        QCOMPARE(stock("p1"), 7);
        QCOMPARE(stock("p2"), 0);

        const Arrival next = state();
        // What was added meanwhile forms the next draft: milk has 3 - 2 = 1 left and bread keeps
        // its 3. The lines must carry the new draft's id, and the total is 1 × 10 + 3 × 0 = 10.
        QCOMPARE(next.items().size(), 2);
        QCOMPARE(next.items()[0].productId(), QStringLiteral("p1"));
        QCOMPARE(next.items()[0].quantity(), 1);
        QVERIFY(next.items()[0].id() != postedLine.id());  // that id is the posted line's
        QCOMPARE(next.items()[1].productId(), QStringLiteral("p2"));
        QCOMPARE(next.items()[1].quantity(), 3);
        for (const ArrivalItem& item : next.items()) QCOMPARE(item.arrivalId(), next.id());
        QCOMPARE(next.totalAmount(), 10.0);

        // The lines left over are posted in their turn.
        QVERIFY(run(draft().saveArrival(*m_container)));
        // The second posting adds just the remainder: 7 + 1 = 8 for milk and 0 + 3 = 3 for bread.
        QCOMPARE(stock("p1"), 8);
        QCOMPARE(stock("p2"), 3);
        QVERIFY(state().items().isEmpty());
    }

    void earlyScanFindsTheProductInTheDatabase() {
        run(m_db->execute("UPDATE products SET barcode = '4600000000011' WHERE id = 'p1'"));
        // Creation would be offered through the screen's form; record whether it was.
        QStringList offered;
        QObject presenter;
        const auto requests = m_container->read(arrival::quickCreateRequestsProvider);
        requests->setPresenter(&presenter);
        // Each request is noted and answered at once with no product. The presenter is also the
        // connection's context object, so the connection ends with it.
        QObject::connect(requests.get(), &arrival::QuickCreateRequests::requested, &presenter,
                         [&offered](arrival::QuickCreateRequest* request) {
                             offered << request->code();
                             request->answer(std::nullopt);
                         });
        const auto target = std::make_shared<arrival::ArrivalBarcodeTarget>(*m_container);
        // The database is busy, so the catalogue has not loaded when the code arrives.
        auto busy = m_db->writeTransaction([](Transaction&) { QThread::msleep(200); });
        // Confirms the premise: the target has no products to search in memory, so a match can
        // only come from the database once it is free.
        QVERIFY(target->allProducts().isEmpty());
        barcode::BarcodeTargets targets;
        targets.arrival = target;
        const std::shared_ptr<Messages> messages = m_messages;
        run(barcode::routeBarcode("4600000000011", "/income", targets, messages, [] { return true; }));

        // The product was found, so no creation was offered and exactly one line was added. The
        // recorded message also fixes the duration of 1000 ms.
        QCOMPARE(offered, QStringList());
        QCOMPARE(state().items().size(), 1);
        QCOMPARE(state().items().first().productId(), QStringLiteral("p1"));
        QCOMPARE(messages->shown, QStringList{"info 1000 \"Молоко\" добавлен в накладную"});
        run(std::move(busy));

        // A code that is nowhere still offers creation.
        run(barcode::routeBarcode("4600000000099", "/income", targets, messages, [] { return true; }));
        // The unknown code leads to one offer, and declining it leaves the draft's single line as
        // it was.
        QCOMPARE(offered, QStringList{"4600000000099"});
        QCOMPARE(state().items().size(), 1);
    }

    void anotherWarehouseDiscardsDraftAndComment() {
        draft().addItem(product("p1", "Молоко", 10.0, 5));
        m_container->setState(arrivalCommentProvider, QStringLiteral("примечание"));
        // Only the warehouse changes, from w1 to w2. The draft belongs to the old one, so its
        // lines and comment are dropped and not carried into a receipt for the other warehouse.
        m_container->setState(testSession, ArrivalSession{"c1", QString("e1"), "w2"});
        QVERIFY(state().items().isEmpty());
        QCOMPARE(state().warehouseId(), QStringLiteral("w2"));
        QCOMPARE(m_container->read(arrivalCommentProvider), QString());
    }

    void searchAndSort_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<SearchType>("type");
        QTest::addColumn<ArrivalSortType>("sort");
        QTest::addColumn<QStringList>("expected");
        // Names compare by character code: B is 0x42, a is 0x61, Я is 0x42F and я is 0x44F.
        QTest::newRow("all by name: capitals first, Latin before Cyrillic")
            << "" << SearchType::name << ArrivalSortType::name << QStringList{"B", "a", "Я", "я"};
        // The first hit comes from the name "abc молоко", the second from the SKU "SKU-abc".
        QTest::newRow("name or SKU, trimmed, any case")
            << "  ABC " << SearchType::name << ArrivalSortType::name << QStringList{"a", "Я"};
        // The text may stand anywhere in the barcode: 1467 matches as well as 4600, while 222 does
        // not.
        QTest::newRow("barcode: products without one never match")
            << "46" << SearchType::barcode << ArrivalSortType::name << QStringList{"B", "я"};
        // The costs are 0 for the missing one, then 5, 7 and 20.
        QTest::newRow("cost ascending, none as 0")
            << "" << SearchType::name << ArrivalSortType::costPriceAsc << QStringList{"a", "я", "Я", "B"};
        QTest::newRow("cost descending")
            << "" << SearchType::name << ArrivalSortType::costPriceDesc << QStringList{"B", "Я", "я", "a"};
        // The stocks are 0, 2, 3 and 9.
        QTest::newRow("stock ascending")
            << "" << SearchType::name << ArrivalSortType::stockAsc << QStringList{"Я", "B", "a", "я"};
        QTest::newRow("stock descending")
            << "" << SearchType::name << ArrivalSortType::stockDesc << QStringList{"я", "a", "B", "Я"};
    }
    void searchAndSort() {
        QFETCH(QString, text);
        QFETCH(SearchType, type);
        QFETCH(ArrivalSortType, sort);
        QFETCH(QStringList, expected);
        const QList<Product> list{product("a", "abc молоко", std::nullopt, 3, std::nullopt),
                                  product("я", "яблоко", 5.0, 9, QString("4600")),
                                  product("B", "Bread", 20.0, 2, QString("1467")),
                                  product("Я", "Яйца", 7.0, 0, QString("222"), QString("SKU-abc"))};
        const auto catalogue = std::make_shared<const ProductCatalogue>(list);
        // The order is worked out for the whole catalogue first and the search then picks from it,
        // so the matches keep the chosen sort.
        QCOMPARE(ids(searchArrivalCatalogue(catalogue, arrivalOrder(*catalogue, sort), text, type).toList()),
                 expected);
    }

    void scanLookup() {
        const QList<Product> list{product("1", "a", 1.0, 1, QString("ABC")),
                                  product("2", "b", 1.0, 1, QString("abc")),
                                  product("3", "c", 1.0, 1, QString("abc"))};
        // Product 1 comes first in the list but has "ABC", so the exact comparison passes over it
        // and takes the earlier of the two with "abc".
        QCOMPARE(findProductByBarcode(list, "abc")->id(), QStringLiteral("2"));  // exact, first in order
        // There is no fallback that ignores case, so "Abc" finds none of the three.
        QVERIFY(!findProductByBarcode(list, "Abc"));
        QVERIFY(!findProductByBarcode(list, ""));
    }
};

// The tests use providers and the database but no windows, so a core application is enough.
QTEST_GUILESS_MAIN(TestArrivalDraft)
#include "tst_arrival_draft.moc"
