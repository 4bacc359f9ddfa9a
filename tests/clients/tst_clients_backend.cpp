// The client book against velkaro-backend over the shipped schema and the demo company: what a create
// stores (on the backend and locally), what an edit leaves alone, repayments (floor, null debt, two at
// once, one behind a queued sale), and the live list (a change made elsewhere arrives; a snapshot leaves a row with a queued
// change as it is). Fixture clients get fresh ids and names.

#include "support/backend_env.h"
#include "support/run_task.h"
#include "support/settle.h"
#include "support/test_snack_bars.h"
#include "support/test_root.h"
#include "data/client_repository.h"
#include "data/power_sync_db.h"
#include "data/realtime/supabase_realtime_service.h"
#include "data/sync/supabase_sync.h"
#include "data/sync/sync_outbox.h"
#include "providers/auth_provider.h"
#include "providers/client_provider.h"
#include "providers/client_repository_provider.h"
#include "screens/clients/client_profile_controller.h"

#include <QSignalSpy>

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest/QtTest>

using namespace velkaro;
using velkaro::test::BackendEnv;
using velkaro::test::kDemoCompanyId;

namespace {

QString freshId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

}  // namespace

class TestClientsBackend : public QObject {
    Q_OBJECT

    BackendEnv env;
    QTemporaryDir dir;
    std::unique_ptr<SupabaseClient> service;  // bypasses row-level security, for fixtures and checks
    std::unique_ptr<SupabaseClient> owner;
    std::unique_ptr<SupabaseRealtimeService> realtime;
    std::unique_ptr<AppRoot> root;

    std::unique_ptr<SupabaseClient> client(const QByteArray& token) {
        auto c = std::make_unique<SupabaseClient>(QUrl(env.url), QString::fromUtf8(env.key));
        c->setSessionToken(QString::fromUtf8(token));
        return c;
    }
    vx::ProviderContainer& container() { return root->container(); }
    std::shared_ptr<ClientRepository> repo() { return container().read(clientRepositoryProvider); }
    PowerSyncDb* db() { return container().read(powerSyncDbProvider); }

    QJsonObject backendRow(const QString& id) {
        return runTask(service->from("clients").select().eq("id", id).maybeSingle().execute()).toObject();
    }
    std::optional<Row> localRow(const QString& id) {
        return runTask(db()->getOptional("SELECT * FROM clients WHERE id = ?", {id}));
    }
    QString insertClient(const QJsonObject& more = {}) {
        QJsonObject row{{"id", freshId()}, {"company_id", kDemoCompanyId}, {"name", "Тест " + freshId().left(6)}};
        for (auto it = more.begin(); it != more.end(); ++it) row.insert(it.key(), it.value());
        runTask(service->from("clients").insert(row).execute());
        return row.value("id").toString();
    }

    // A sale to the client as the till leaves it while it waits in the write queue: the local counters
    // raised (debt 150, two purchases) and queued as a move (+50, one purchase).
    void queueSale(const QString& id) {
        SyncOutbox* outbox = container().read(syncOutboxProvider);
        const std::function<void(Transaction&)> sale = [outbox, id](Transaction& tx) {
            tx.execute("UPDATE clients SET debt = 150, purchases_count = 2 WHERE id = ?", {id});
            outbox->enqueueMove(tx, "clients", id, {{"debt", 50.0}, {"purchases_count", 1}}, false);
        };
        runTask(db()->writeTransaction(sale));
    }

private slots:
    void initTestCase() {
        VELKARO_REQUIRE_BACKEND();
        env = BackendEnv::fromEnvironment();
        service = client(env.serviceToken());
        owner = client(env.tokenFor(kDemoCompanyId, velkaro::test::kDemoAdminId));
        realtime = std::make_unique<SupabaseRealtimeService>(owner.get());
        Company::Data company;
        company.id = kDemoCompanyId;
        company.title = "Демо";
        // The root's own backend answers nothing, so its queue never pushes the fixture's entries.
        root = testing::makeRoot(dir.filePath("velkaro.db"),
                                 {testing::snackBarsOverride(),
                                  supabaseClientProvider.overrideWithValue(owner.get()),
                                  realtimeServiceProvider.overrideWithValue(realtime.get()),
                                  currentCompanyProvider.overrideWithValue(Company(company))});
    }

    void createStoresTheRowAndItsLocalCopy() {
        ClientValues v;
        v.name = "Новый " + freshId().left(6);
        v.type = "vip";
        const Client made = runTask(repo()->createClient(kDemoCompanyId, v));
        QVERIFY(!made.id().isEmpty());  // the backend's id
        const QJsonObject stored = backendRow(made.id());
        QCOMPARE(stored["name"].toString(), v.name);
        QCOMPARE(stored["type"].toString(), "vip");
        for (const char* column : {"phone", "email", "notes"}) QVERIFY2(stored[column].isNull(), column);
        QCOMPARE(stored["total_spent"].toDouble(-1), 0.0);
        QCOMPARE(stored["debt"].toDouble(-1), 0.0);
        QCOMPARE(stored["purchases_count"].toInt(-1), 0);
        QCOMPARE(stored["is_active"].toBool(), true);
        QVERIFY(!stored["created_at"].toString().isEmpty());
        QCOMPARE(stored["created_at"], stored["updated_at"]);
        const std::optional<Row> local = localRow(made.id());
        QVERIFY(local);
        QCOMPARE(local->value("name").toString(), v.name);
        QCOMPARE(local->value("debt").toDouble(), 0.0);
        QCOMPARE(local->value("purchases_count").toInt(), 0);
        QCOMPARE(local->value("company_id").toString(), QString(kDemoCompanyId));
    }

    void updateWithoutOptionalsKeepsThem() {
        const QString id = insertClient({{"phone", "+996555000111"}, {"email", "a@b.kg"}, {"notes", "VIP-гость"}});
        runTask(repo()->cacheRows(QJsonArray{backendRow(id)}));
        ClientValues v;
        v.name = "Переименован";
        v.type = "wholesale";
        runTask(repo()->updateClient(id, v));
        const QJsonObject stored = backendRow(id);
        QCOMPARE(stored["name"].toString(), "Переименован");
        QCOMPARE(stored["type"].toString(), "wholesale");
        QCOMPARE(stored["phone"].toString(), "+996555000111");
        QCOMPARE(stored["email"].toString(), "a@b.kg");
        QCOMPARE(stored["notes"].toString(), "VIP-гость");
        const Row local = *localRow(id);
        QCOMPARE(local.value("name").toString(), "Переименован");
        QCOMPARE(local.value("phone").toString(), "+996555000111");
        // No such client: a failure, not a silent success.
        bool threw = false;
        try {
            runTask(repo()->updateClient(freshId(), v));
        } catch (const std::exception&) {
            threw = true;
        }
        QVERIFY(threw);
    }

    void repaymentFloorsAndReadsNullAsZero() {
        const QString over = insertClient({{"debt", 100.0}});
        const QString none = insertClient({{"debt", QJsonValue::Null}});
        runTask(repo()->cacheRows(QJsonArray{backendRow(over), backendRow(none)}));
        QCOMPARE(runTask(repo()->payDebt(over, 250)), 0.0);
        QCOMPARE(runTask(repo()->payDebt(none, 10)), 0.0);
        QCOMPARE(backendRow(over)["debt"].toDouble(-1), 0.0);
        QCOMPARE(backendRow(none)["debt"].toDouble(-1), 0.0);
        QCOMPARE(localRow(over)->value("debt").toDouble(), 0.0);
        const QString fraction = insertClient({{"debt", 100.0}});
        QCOMPARE(runTask(repo()->payDebt(fraction, 12.5)), 87.5);
    }

    void twoRepaymentsAtOnceLoseNone() {
        const QString id = insertClient({{"debt", 1000.0}});
        runTask(repo()->cacheRows(QJsonArray{backendRow(id)}));
        auto repository = repo();
        int done = 0;
        auto pay = [&]() -> QCoro::Task<> {
            co_await repository->payDebt(id, 300);
            ++done;
        };
        QCoro::Task<> a = pay();
        QCoro::Task<> b = pay();
        QTRY_COMPARE_WITH_TIMEOUT(done, 2, 10000);
        QCOMPARE(backendRow(id)["debt"].toDouble(), 400.0);
        QCOMPARE(localRow(id)->value("debt").toDouble(), 400.0);
    }

    // A repayment while a sale to the client still waits in the write queue: the local debt is lowered by
    // the amount, and the sale's queued move adds to the repaid figure, so neither undoes the other.
    void repaymentOutlivesAQueuedSale() {
        const QString id = insertClient({{"debt", 100.0}, {"purchases_count", 1}});
        runTask(repo()->cacheRows(QJsonArray{backendRow(id)}));
        queueSale(id);
        SyncOutbox* outbox = container().read(syncOutboxProvider);
        QCOMPARE(runTask(repo()->payDebt(id, 30)), 70.0);  // the backend does not hold the sale yet
        QCOMPARE(localRow(id)->value("debt").toDouble(), 120.0);

        SupabaseSync sync(owner.get());
        SyncOutbox pusher(db(), &sync);
        pusher.setCompany(kDemoCompanyId);
        QTRY_VERIFY(!outbox->isFlushing());
        runTask(pusher.flush());
        const QJsonObject stored = backendRow(id);
        QCOMPARE(stored["debt"].toDouble(), 120.0);
        QCOMPARE(stored["purchases_count"].toInt(), 2);
    }

    // "Внести" twice while the first runs: one repayment; a decimal comma is read.
    void profileRepaysOnceOnADoublePress() {
        const QString id = insertClient({{"debt", 1000.0}});
        clients::ClientProfileController profile(&container(), Client::fromJson(backendRow(id)));
        QSignalSpy paid(&profile, &clients::ClientProfileController::paid);
        profile.payDebt("12,5");
        profile.payDebt("12,5");
        QVERIFY(settle(profile));
        QCOMPARE(paid.count(), 1);
        QCOMPARE(backendRow(id)["debt"].toDouble(), 987.5);
    }

    void liveListFollowsTheBackendAndKeepsQueuedRows() {
        // A local row whose sale is still queued: the snapshot must not lose the sale. Its counters become
        // the backend's plus the sale's unsent move (debt 50 + 50, purchases 1 + 1).
        const QString queued = insertClient({{"debt", 50.0}, {"purchases_count", 1}});
        runTask(repo()->cacheRows(QJsonArray{backendRow(queued)}));
        queueSale(queued);

        ClientListState seen = ClientListState::loading();
        vx::Subscription sub = container().listen(
            clientListProvider, [&](const ClientListState& s) { seen = s; }, true);
        auto listed = [&](const QString& id) {
            if (!seen.hasValue()) return false;
            for (const Client& c : seen.value())
                if (c.id() == id) return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(listed(queued), 10000);
        // A client added elsewhere reaches the list, and its row the local table.
        const QString elsewhere = insertClient({{"debt", 70.0}});
        QTRY_VERIFY_WITH_TIMEOUT(listed(elsewhere), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(localRow(elsewhere).has_value(), 5000);
        QCOMPARE(localRow(elsewhere)->value("debt").toDouble(), 70.0);
        QCOMPARE(localRow(queued)->value("debt").toDouble(), 100.0);
        QCOMPARE(localRow(queued)->value("purchases_count").toInt(), 2);
    }

    // A snapshot read before a flush reaches the local copy after it: the row the flush sent is newer
    // than the snapshot, so with the mark taken before the read it keeps its local figures.
    void snapshotOlderThanAFlushKeepsTheSentRow() {
        const QString id = insertClient({{"debt", 100.0}, {"purchases_count", 1}});
        runTask(repo()->cacheRows(QJsonArray{backendRow(id)}));
        const QueueMark asked = runTask(repo()->queueMark());
        const QJsonObject stale = backendRow(id);
        queueSale(id);
        SupabaseSync sync(owner.get());
        SyncOutbox pusher(db(), &sync);
        pusher.setCompany(kDemoCompanyId);
        QTRY_VERIFY(!container().read(syncOutboxProvider)->isFlushing());
        runTask(pusher.flush());
        QCOMPARE(backendRow(id)["debt"].toDouble(), 150.0);

        const CachedRows cached = runTask(repo()->cacheRows(QJsonArray{stale}, asked));
        QVERIFY(cached.pending.contains(id));
        QCOMPARE(cached.written, 0);
        QCOMPARE(localRow(id)->value("debt").toDouble(), 150.0);
        QCOMPARE(localRow(id)->value("purchases_count").toInt(), 2);
        // A snapshot asked for after the flush is taken as it is.
        runTask(repo()->cacheRows(QJsonArray{backendRow(id)}, runTask(repo()->queueMark())));
        QCOMPARE(localRow(id)->value("debt").toDouble(), 150.0);
    }

    void cleanupTestCase() {
        root.reset();
        realtime.reset();
    }
};

QTEST_MAIN(TestClientsBackend)
#include "tst_clients_backend.moc"
