// The composition root's session and start-up work: a sign-out drops what the session's screens kept;
// the start-up checks against velkaro-backend (an older schema is reported, queued rows the backend
// still refuses are told once per run); teardown while the checks run.

#include "app/app_root.h"
#include "data/backend/supabase.h"
#include "data/secure_store.h"
#include "data/sync/sync_outbox.h"
#include "providers/arrival_provider.h"
#include "providers/auth_provider.h"
#include "data/transfer_repository.h"
#include "providers/inventory_provider.h"
#include "providers/transfer_repository_provider.h"
#include "support/backend_env.h"
#include "support/backend_session.h"
#include "support/run_task.h"
#include "support/stored_session.h"
#include "utils/snack_bar.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <memory>

using namespace velkaro;
using velkaro::test::storedOwnerSession;

namespace {

QString freshId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

AppConfig configOf(const QString& url, const QString& key) {
    AppConfig config;
    config.backendUrl = QUrl(url);
    config.backendKey = key;
    return config;
}

std::unique_ptr<AppRoot> makeRoot(const QTemporaryDir& dir, AppConfig config,
                                  const QString& storedSession = {},
                                  int requiredSchema = kRequiredSchemaVersion) {
    AppRootOptions options;
    options.config = std::move(config);
    options.databasePath = dir.filePath(QStringLiteral("velkaro.db"));
    options.preferencesFile = dir.filePath(QStringLiteral("prefs.ini"));
    auto store = std::make_unique<MemorySecureStore>();
    if (!storedSession.isEmpty()) store->write(AuthNotifier::kStoredSessionKey, storedSession);
    options.secureStore = std::move(store);
    options.requiredSchemaVersion = requiredSchema;
    return runTask(buildAppRoot(std::move(options)));
}

}  // namespace

class TestAppRoot : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The next user starts clean: what the previous one typed, chose or drafted is gone.
    void signOutDropsTheSessionsState() {
        QTemporaryDir dir;
        auto root = makeRoot(dir, configOf("http://127.0.0.1:1", "public-key"), storedOwnerSession(false));
        vx::ProviderContainer& c = root->container();
        runTask(c.notifier(authProvider)->initialized());
        QVERIFY(c.read(authProvider).isFullyAuthenticated());
        // As the screens hold them while shown.
        std::vector<vx::Subscription> screens;
        const auto keep = [](const auto&) {};
        screens.push_back(c.listen(inventorySearchQueryProvider, keep));
        screens.push_back(c.listen(inventorySelectedCategoryProvider, keep));
        screens.push_back(c.listen(arrivalSearchQueryProvider, keep));
        screens.push_back(c.listen(arrivalCommentProvider, keep));
        c.setState(inventorySearchQueryProvider, QStringLiteral("молоко"));
        c.setState(inventorySelectedCategoryProvider, QStringLiteral("cat-1"));
        c.setState(arrivalSearchQueryProvider, QStringLiteral("4600"));
        c.setState(arrivalCommentProvider, QStringLiteral("накладная 12"));

        runTask(c.notifier(authProvider)->logoutEmployee());
        QVERIFY(!c.read(authProvider).isFullyAuthenticated());
        QCOMPARE(c.read(inventorySearchQueryProvider), QString());
        QCOMPARE(c.read(inventorySelectedCategoryProvider), kAllCategories);
        QCOMPARE(c.read(arrivalSearchQueryProvider), QString());
        QCOMPARE(c.read(arrivalCommentProvider), QString());
        QVERIFY(c.read(currentArrivalProvider).items().isEmpty());
    }

    // Offline nothing is known about the backend, work goes on and nothing is told; a root torn down
    // while its checks run lets them end first (nothing resumes into freed services).
    void startupChecksOfflineAndTeardownWhileRunning() {
        QTemporaryDir dir;
        auto root = makeRoot(dir, configOf("http://127.0.0.1:1", "public-key"), storedOwnerSession(false));
        const StartupReport report = runTask(root->startupChecks());
        QCOMPARE(report.schema.outcome, SchemaCheck::Outcome::Unreachable);
        QCOMPARE(report.rejected, 0);
        for (int i = 0; i < 5; ++i) {
            QTemporaryDir own;
            auto doomed = makeRoot(own, configOf("http://127.0.0.1:1", "public-key"), storedOwnerSession(false));
            bool told = false;
            doomed->startStartupChecks([&told](const QString&) { told = true; });
            QTest::qWait(i);
            doomed.reset();
            QVERIFY(!told);
        }
        QTest::qWait(50);  // anything left over would run now
    }

    // A closed screen's read runs on without its screen; the root it used lets it end before the
    // database and the backend client go (it would resume into them through the event loop).
    void teardownLetsReadsOfClosedScreensEnd() {
        for (int i = 0; i < 5; ++i) {
            QTemporaryDir dir;
            auto root = makeRoot(dir, configOf("http://127.0.0.1:1", "public-key"), storedOwnerSession(false));
            // The screen's provider keeps its repository until the read ends, as here.
            const auto transfers = root->container().read(transferRepositoryProvider);
            {
                TaskRunner screen;
                screen.run(transfers->getPendingOutgoing(QStringLiteral("c-1"), QStringLiteral("w-1")));
                // The first screen closes before the read has had any answer; the others a little later.
                if (i > 0) QTest::qWait(i);
            }
            if (i == 0) QVERIFY(DetachedTask::running() > 0);  // still awaiting the backend
            root.reset();
            QCOMPARE(DetachedTask::running(), 0);
            QTest::qWait(20);  // anything left over would run now
        }
    }

    // A backend older than this build needs is reported with the message for the user, and the
    // queue is not retried against it.
    void olderBackendSchemaIsReported() {
        VELKARO_REQUIRE_BACKEND();
        const auto env = test::BackendEnv::fromEnvironment();
        QTemporaryDir dir, older;
        auto current = makeRoot(dir, configOf(env.url, QString::fromUtf8(env.key)));
        QCOMPARE(runTask(current->startupChecks()).schema.outcome, SchemaCheck::Outcome::Current);

        auto root =
            makeRoot(older, configOf(env.url, QString::fromUtf8(env.key)), {}, kRequiredSchemaVersion + 1);
        const StartupReport report = runTask(root->startupChecks());
        QCOMPARE(report.schema.outcome, SchemaCheck::Outcome::Outdated);
        QCOMPARE(report.schema.serverVersion, kRequiredSchemaVersion);
        QCOMPARE(report.rejected, -1);
        QString told;
        root->startStartupChecks([&told](const QString& message) { told = message; });
        QTRY_VERIFY(!told.isEmpty());
        QCOMPARE(told, outdatedSchemaMessage(kRequiredSchemaVersion + 1, kRequiredSchemaVersion));
        QVERIFY(told.startsWith(QStringLiteral("Сервер не обновлён")));
    }

    // Rows the backend refused are tried again at start; those it still refuses are told once.
    void stillRefusedRowsAreToldOncePerStart() {
        VELKARO_REQUIRE_BACKEND();
        const auto env = test::BackendEnv::fromEnvironment();
        QTemporaryDir dir;
        auto root = makeRoot(dir, configOf(env.url, QString::fromUtf8(env.key)));
        root->backend().setSessionToken(
            QString::fromUtf8(test::sessionToken(env, test::kDemoCompanyId, freshId())));
        // An update of a product nobody has: the backend refuses it for good.
        runTask(root->outbox().enqueue(QStringLiteral("products"), QStringLiteral("update"),
                                       {{"id", freshId()}, {"name", "нет такого"}}));
        QTRY_COMPARE_WITH_TIMEOUT(runTask(root->outbox().rejectedCount()), 1, 15000);

        const StartupReport report = runTask(root->startupChecks());
        QCOMPARE(report.schema.outcome, SchemaCheck::Outcome::Current);
        QCOMPARE(report.rejected, 1);

        SnackBarService& bars = root->snackBars();
        const int before = bars.serial();
        root->startStartupChecks({});
        QTRY_VERIFY_WITH_TIMEOUT(bars.serial() > before, 15000);
        QCOMPARE(bars.message(), QStringLiteral("Не удалось отправить изменений на сервер: 1"));
        const int told = bars.serial();
        root->startStartupChecks({});
        QTRY_COMPARE_WITH_TIMEOUT(root->backgroundTasks(), 0, 15000);
        QCOMPARE(bars.serial(), told);
    }
};

QTEST_MAIN(TestAppRoot)
#include "tst_app_root.moc"
