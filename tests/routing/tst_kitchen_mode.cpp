// The kitchen-mode flag from the local store categories and the backend's answer, in either order.

#include "localdb/run_task.h"
#include "data/backend/supabase.h"
#include "data/power_sync_db.h"
#include "providers/auth_provider.h"
#include "providers/kitchen_mode_provider.h"

#include <qcorofuture.h>
#include <QPromise>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <memory>

using namespace velkaro;

namespace {

// Plays the selected warehouse: the override in init() watches it, so select() can switch
// warehouses with setState. It starts as nullopt, so a new container begins with no warehouse.
const vx::StateProvider<std::optional<QString>> testWarehouseProvider{
    "testWarehouse", [](vx::Ref&) { return std::optional<QString>(); }};

// Suspends until release() finishes the promise. The shared pointer is taken by value, so the
// coroutine keeps its own hold on the promise while it waits.
QCoro::Task<HttpResponse> answerLater(std::shared_ptr<QPromise<HttpResponse>> promise) {
    co_return co_await promise->future();
}

QCoro::Task<HttpResponse> answerNow(HttpResponse response) {
    co_return response;
}

// Builds the rows the way the backend sends them: {"cafe"} becomes the body
// [{"store_category_id":"cafe"}] with status 200.
HttpResponse categoriesAnswer(const QStringList& ids) {
    QJsonArray rows;
    for (const QString& id : ids) rows.append(QJsonObject{{"store_category_id", id}});
    return HttpResponse{200, {}, QJsonDocument(rows).toJson(QJsonDocument::Compact), {}};
}

}  // namespace

// Each test drives the flag through select(), which changes the warehouse and reads the flag. The
// provider then draws on the local table and on a request through the transport set in init().
// That transport looks up m_answers when the request arrives, so a test has to set the answer
// before it selects the warehouse.
class TstKitchenMode : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<PowerSyncDb> m_db;
    std::unique_ptr<SupabaseClient> m_client;
    std::unique_ptr<vx::ProviderContainer> m_container;
    vx::Subscription m_flagSub;
    QList<bool> m_flags;  // every published value of the flag
    QStringList m_requests;
    // Per warehouse: the backend's answer, or none to hold the answer until the test releases it.
    std::map<QString, std::optional<HttpResponse>> m_answers;
    // Filled by the transport when a request meets a nullopt answer. A second held request for the
    // same warehouse replaces the first entry.
    std::map<QString, std::shared_ptr<QPromise<HttpResponse>>> m_held;

    bool flag() { return m_container->read(isKitchenModeProvider); }

    // The flag is read right after the change so that it is asked for under the new warehouse
    // before the test goes on; the value itself is dropped.
    void select(const std::optional<QString>& warehouseId) {
        m_container->setState(testWarehouseProvider, warehouseId);
        (void)flag();
    }

    // Waits until the local list has loaded, even if it is empty. Without this, a check that the
    // flag is off could pass merely because nothing had arrived yet.
    void waitForLocalAnswer(const QString& warehouseId) {
        QTRY_VERIFY(m_container->read(warehouseCategoriesProvider(warehouseId)).kind() ==
                    vx::AsyncValue<QStringList>::Kind::Data);
    }

    // Needs a request already held for this warehouse, since at() throws otherwise. The result
    // goes in before finish(), because a finished promise takes no more results.
    void release(const QString& warehouseId, const HttpResponse& response) {
        auto promise = m_held.at(warehouseId);
        promise->addResult(response);
        promise->finish();
    }

    void insertCategory(const QString& warehouseId, const QString& category) {
        runTask(
            m_db->execute("INSERT INTO warehouse_store_categories (id, warehouse_id, store_category_id) "
                          "VALUES (uuid(), ?, ?)",
                          {warehouseId, category}));
    }

private slots:
    // Qt Test runs this before each test function and each data row, on one shared fixture object,
    // so whatever a test leaves in the members has to be reset here.
    void init() {
        QVERIFY(m_dir.isValid());
        // The directory is shared by all tests, so a random number in the file name gives each run
        // its own database and no rows carry over.
        m_db = runTask(
            PowerSyncDb::open(m_dir.filePath(QString("k%1.db").arg(QRandomGenerator::global()->generate()))));
        m_client = std::make_unique<SupabaseClient>(QUrl("http://backend.test"), "public-key");
        m_requests.clear();
        m_answers.clear();
        m_held.clear();
        m_client->setTransport([this](HttpRequest request) -> QCoro::Task<HttpResponse> {
            // Decoded first, so that the warehouse filter can be matched as plain text below.
            const QString url = QUrl::fromPercentEncoding(request.url.toEncoded());
            m_requests.append(url);
            for (auto& [warehouse, answer] : m_answers) {
                // This is a substring match: a key "wh-1" would also match a request for "wh-10",
                // so no test id may be the beginning of another.
                if (!url.contains("warehouse_id=eq." + warehouse)) continue;
                if (answer) return answerNow(*answer);
                auto promise = std::make_shared<QPromise<HttpResponse>>();
                promise->start();
                m_held[warehouse] = promise;
                return answerLater(promise);
            }
            // A warehouse without an entry in m_answers gets status 0, which plays the unreachable
            // backend.
            return answerNow(HttpResponse{0, "unreachable", {}, {}});
        });
        // The overrides hand out raw pointers while the fixture keeps ownership, so the database
        // and the client must outlive the container.
        m_container = std::make_unique<vx::ProviderContainer>(std::vector<vx::Override>{
            powerSyncDbProvider.overrideWithValue(m_db.get()),
            supabaseClientProvider.overrideWithValue(m_client.get()),
            selectedWarehouseIdProvider.overrideWith(
                [](vx::Ref& ref) { return ref.watch(testWarehouseProvider); }),
        });
        m_flags.clear();
        m_flagSub = m_container->listen(isKitchenModeProvider, [this](const bool& v) { m_flags.append(v); });
    }

    // The order matters: the listener goes first, then the container, and only then the objects
    // its overrides point to.
    void cleanup() {
        m_flagSub.close();
        m_container.reset();
        m_db.reset();
        m_client.reset();
    }

    // One kitchen category anywhere in the list is enough, as "cafe" after "retail" shows. The
    // match is case-sensitive, so "Food" does not count.
    void kitchenCategories_data() {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<bool>("kitchen");
        QTest::newRow("cafe and retail") << QStringList{"retail", "cafe"} << true;
        QTest::newRow("food") << QStringList{"food"} << true;
        QTest::newRow("restaurant") << QStringList{"restaurant"} << true;
        QTest::newRow("other case") << QStringList{"Food"} << false;
        QTest::newRow("none") << QStringList{} << false;
    }
    void kitchenCategories() {
        QFETCH(QStringList, ids);
        QFETCH(bool, kitchen);
        QCOMPARE(hasKitchenCategory(ids), kitchen);
    }

    void noWarehouseIsOff() {
        select(std::nullopt);
        QVERIFY(!flag());
        QVERIFY(m_requests.isEmpty());
    }

    // The local table is empty at first; the backend's later answer turns kitchen mode on.
    void localFirstThenBackend() {
        m_answers["wh-1"] = std::nullopt;
        select("wh-1");
        waitForLocalAnswer("wh-1");
        QVERIFY(!flag());
        // One request is out and still held, so the flag was off on the local answer alone.
        QCOMPARE(m_requests.size(), 1);
        release("wh-1", categoriesAnswer({"cafe", "retail"}));
        QTRY_VERIFY(flag());
    }

    // The backend answers first; a later empty local answer leaves kitchen mode on.
    void backendFirstThenLocal() {
        m_answers["wh-1"] = categoriesAnswer({"restaurant"});
        select("wh-1");
        QTRY_VERIFY(flag());
        waitForLocalAnswer("wh-1");
        // A change of the local table sends this warehouse's (still empty) list again.
        int deliveries = 0;
        auto sub = m_container->listen(warehouseCategoriesProvider("wh-1"),
                                       [&deliveries](const vx::AsyncValue<QStringList>&) { ++deliveries; });
        // The row belongs to another warehouse: the table changes, yet the list for "wh-1" stays
        // empty.
        insertCategory("wh-other", "cafe");
        QTRY_VERIFY(deliveries > 0);
        QVERIFY(flag());
        // Never switched off once on.
        QVERIFY(!m_flags.mid(m_flags.indexOf(true)).contains(false));
    }

    // The backend decides even against a local kitchen category.
    void backendDecidesAgainstLocal() {
        insertCategory("wh-1", "cafe");
        m_answers["wh-1"] = std::nullopt;
        select("wh-1");
        // The backend's answer is still held here, so only the local row can have turned the flag
        // on.
        QTRY_VERIFY(flag());
        release("wh-1", categoriesAnswer({"retail"}));
        QTRY_VERIFY(!flag());
    }

    void unreachableBackendKeepsLocalValue() {
        insertCategory("wh-1", "food");
        select("wh-1");  // no answer configured: unreachable
        QTRY_VERIFY(flag());
        // Shows that the backend was really asked, so the flag stayed on despite a failed answer
        // and not for lack of a request.
        QCOMPARE(m_requests.size(), 1);
        QVERIFY(flag());

        select("wh-2");  // no local rows, unreachable
        waitForLocalAnswer("wh-2");
        QVERIFY(!flag());
    }

    void selectingAnotherWarehouseRecomputes() {
        m_answers["wh-1"] = categoriesAnswer({"cafe"});
        m_answers["wh-2"] = categoriesAnswer({"retail"});
        select("wh-1");
        QTRY_VERIFY(flag());
        select("wh-2");
        QTRY_VERIFY(!flag());
        QCOMPARE(m_requests.size(), 2);
        select("wh-1");
        QTRY_VERIFY(flag());
        // Coming back to "wh-1" asks the backend again; its first answer is not reused.
        QCOMPARE(m_requests.size(), 3);
    }
};

QTEST_GUILESS_MAIN(TstKitchenMode)
#include "tst_kitchen_mode.moc"
