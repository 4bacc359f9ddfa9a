// The update check against velkaro-backend: who may read and write the releases, which listed release
// is offered to a running build, and the shell's call opening the dialog over its window. Each case
// lists its releases under a platform name of its own, so cases and runs do not see each other's rows.

#include "release_fixture.h"
#include "support/backend_env.h"
#include "support/backend_session.h"
#include "support/pg_rows.h"
#include "support/run_task.h"
#include "support/screen_window.h"

#include "app/provider_scope.h"
#include "config/app_config.h"
#include "data/backend/supabase.h"
#include "providers/update_provider.h"
#include "updates/update_service.h"
#include "src/pg.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QQuickStyle>
#include <QUuid>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(Velkaro_DesignSystemPlugin)
Q_IMPORT_QML_PLUGIN(Velkaro_AppPlugin)

using namespace velkaro;
using namespace velkaro::updates;
using velkaro::backend::PgConnection;

namespace {

QString fresh() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Why the backend refused the query; empty when it did not.
QString runError(const PostgrestQuery& query) {
    try {
        runTask(query.execute());
        return {};
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

}  // namespace

class TestUpdateCheckBackend : public QObject {
    Q_OBJECT

    test::BackendEnv m_env;
    std::unique_ptr<PgConnection> m_pg;
    test::ReleaseKeys m_keys;
    std::unique_ptr<SupabaseClient> m_client;

    // Lists `r` as the publisher does, under `platform`; a build of -1 is listed without one.
    void list(const QString& platform, const AppRelease& r) {
        QVERIFY(test::pgExec(*m_pg,
                             "INSERT INTO app_versions (platform, build_number, version, download_url, "
                             "release_notes, force_update, sha256, size_bytes, signature) "
                             "VALUES ($1, $2::bigint, $3, $4, $5, $6::boolean, $7, $8::bigint, $9)",
                             {platform, r.buildNumber < 0 ? QString() : QString::number(r.buildNumber), r.version,
                              r.downloadUrl, r.releaseNotes.value_or(QString()), r.forceUpdate ? "true" : "false",
                              QString::fromLatin1(r.sha256), QString::number(r.sizeBytes),
                              QString::fromLatin1(r.signature)}));
    }

    // A release signed for `platform`.
    AppRelease signedFor(const QString& platform, qint64 build) {
        AppRelease r = m_keys.release("installer", build, "https://releases.example.org/setup.exe");
        r.platform = platform;
        r.signature = m_keys.sign(r);
        return r;
    }

    UpdateCheck check(const QString& platform, const QString& productVersion = "3.0.49+150") {
        return {m_client.get(), platform, m_keys.publicKey,
                [productVersion] { return packageInfoFromProductVersion(productVersion); }};
    }

private slots:
    void initTestCase() {
        VELKARO_REQUIRE_BACKEND();
        QQuickStyle::setStyle("Material");
        m_env = test::BackendEnv::fromEnvironment();
        m_pg = std::make_unique<PgConnection>(m_env.pgUri);
        QString error;
        QVERIFY2(m_pg->connect(&error), qPrintable(error));
        QVERIFY(m_keys.make());
        m_client = std::make_unique<SupabaseClient>(QUrl(m_env.url), QString::fromUtf8(m_env.key));
        m_client->setSessionToken(
            QString::fromUtf8(test::sessionToken(m_env, test::pgNewCompany(*m_pg), fresh())));
    }

    // Any signed-in session reads the releases; none of the app's sessions lists, changes or removes
    // one, and without a session nothing is read.
    void rights() {
        const QString platform = "rights-" + fresh();
        list(platform, signedFor(platform, 151));
        const QJsonValue rows = runTask(m_client->from("app_versions").select().eq("platform", platform).execute());
        QCOMPARE(rows.toArray().size(), 1);
        QVERIFY(!runError(m_client->from("app_versions").insert(QJsonObject{{"platform", platform},
                                                                          {"build_number", 999}})).isEmpty());
        runError(m_client->from("app_versions").update(QJsonObject{{"force_update", true}}).eq("platform", platform));
        runError(m_client->from("app_versions").remove().eq("platform", platform));
        QCOMPARE(test::pgColumn(*m_pg, "SELECT build_number || ':' || force_update FROM app_versions "
                                       "WHERE platform = $1", {platform}),
                 QStringList{"151:false"});

        SupabaseClient anonymous(QUrl(m_env.url), QString::fromUtf8(m_env.key));
        const QString refused = runError(anonymous.from("app_versions").select().eq("platform", platform));
        QVERIFY(!refused.isEmpty());
    }

    // The newest listed build is offered only when it is above the running one and signed by the
    // configured key; an older signed release never comes back in its place.
    void offered_data() {
        QTest::addColumn<QList<qint64>>("builds");  // listed, each signed; -1: without a build number
        QTest::addColumn<QString>("tamper");        // "": as signed; "version": changed after signing
        QTest::addColumn<QString>("productVersion");
        QTest::addColumn<bool>("withKey");
        QTest::addColumn<qint64>("offered");  // 0: none
        QTest::newRow("equal build") << QList<qint64>{150} << "" << "3.0.49+150" << true << qint64(0);
        QTest::newRow("one above") << QList<qint64>{151} << "" << "3.0.49+150" << true << qint64(151);
        QTest::newRow("newest of several") << QList<qint64>{149, 152, 151} << "" << "3.0.49+150" << true
                                           << qint64(152);
        QTest::newRow("no build number") << QList<qint64>{-1} << "" << "3.0.49+150" << true << qint64(0);
        QTest::newRow("older signed build") << QList<qint64>{140} << "" << "3.0.49+150" << true << qint64(0);
        QTest::newRow("changed after signing") << QList<qint64>{151} << "version" << "3.0.49+150" << true
                                               << qint64(0);
        QTest::newRow("no release key") << QList<qint64>{151} << "" << "3.0.49+150" << false << qint64(0);
        QTest::newRow("unreadable local, 138") << QList<qint64>{138} << "" << "3.0.49" << true << qint64(138);
        QTest::newRow("unreadable local, 137") << QList<qint64>{137} << "" << "3.0.49" << true << qint64(0);
    }
    void offered() {
        QFETCH(QList<qint64>, builds);
        QFETCH(QString, tamper);
        QFETCH(QString, productVersion);
        QFETCH(bool, withKey);
        QFETCH(qint64, offered);
        const QString platform = "windows-" + fresh();
        for (qint64 build : builds) {
            AppRelease r = signedFor(platform, build);
            if (tamper == "version") r.version = "3.9.0";
            list(platform, r);
        }
        UpdateCheck c = check(platform, productVersion);
        if (!withKey) c.releaseKey.clear();
        const std::optional<AppRelease> found = runTask(UpdateService::findUpdate(c));
        QCOMPARE(found ? found->buildNumber : 0, offered);
        if (found) {
            QCOMPARE(found->version, QString("3.1.%1").arg(offered));
            QCOMPARE(found->releaseNotes, std::optional<QString>("Быстрее печать чеков"));
        }
    }

    // The shell's call: with a newer release listed, the dialog opens over the shell's window; a
    // platform without releases (none, here: the desktop of this machine) checks nothing.
    void shellCallOpensDialog() {
        const QString platform = "windows-" + fresh();
        list(platform, signedFor(platform, 151));
        AppConfig config;
        config.releasePublicKey = m_keys.publicKey;
        vx::ProviderContainer container({
            supabaseClientProvider.overrideWithValue(m_client.get()),
            appConfigProvider.overrideWithValue(config),
            updatePlatformProvider.overrideWithValue(std::optional<QString>(platform)),
            packageInfoProvider.overrideWithValue(
                std::function<PackageInfo()>([] { return packageInfoFromProductVersion("3.0.49+150"); })),
        });
        ProviderScope scope(container);
        QQmlEngine engine;
        engine.addImportPath("qrc:/qt/qml");
        std::unique_ptr<QObject> holder;
        QQuickWindow* window = test::openInWindow(engine, scope, holder, 1200, 800,
                                                  "Item { objectName: \"shell\"; anchors.fill: parent }");
        QVERIFY(window);
        QQuickItem* shell = test::findItem(window->contentItem(), "shell");
        updateCheckIn(container)(shell);
        QTRY_VERIFY_WITH_TIMEOUT(shell->findChild<QObject*>("updateDialog"), 15000);
        QObject* dialog = shell->findChild<QObject*>("updateDialog");
        QTRY_VERIFY(dialog->property("opened").toBool());
        auto* content = dialog->property("contentItem").value<QQuickItem*>();
        QCOMPARE(test::findItem(content, "updateVersion")->property("text").toString(), QString("v3.1.151"));
        QVERIFY(test::shown(content, "updateNowButton"));

        // This machine's own platform is none: nothing is asked.
        QVERIFY(!currentPlatform());
    }
};

QTEST_MAIN(TestUpdateCheckBackend)
#include "tst_update_check_backend.moc"
