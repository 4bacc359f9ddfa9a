// The update dialog and the release check without the backend: a release's signature against the
// configured key, the running build number, and the download over a loopback HTTPS server with its
// progress, its checks of size and hash, the start of the installer and what stops it; the dialog's
// closing rules in a window.

#include "release_fixture.h"
#include "support/screen_window.h"

#include "app/provider_scope.h"
#include "providers/update_provider.h"
#include "updates/update_dialog_controller.h"
#include "updates/update_service.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QQuickStyle>
#include <QtTest>

// Answers name only the fields they change; the others keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

Q_IMPORT_QML_PLUGIN(Velkaro_DesignSystemPlugin)
Q_IMPORT_QML_PLUGIN(Velkaro_AppPlugin)

using namespace velkaro;
using namespace velkaro::updates;

namespace {

// Binary megabyte, 1048576 bytes. The progress texts count in the same unit, so a body of 10 * kMb
// is shown as "10.0 МБ".
constexpr qint64 kMb = 1024 * 1024;

// Makes the same bytes for the same size and seed, so a test can compare what arrived with what
// was served. 7919 leaves 7 when divided by 23, so with seed 'a' the content runs a, h, o, v, f
// and repeats every 23 bytes, staying between 'a' and 'w'. The buffer starts uninitialized because
// the loop writes each byte.
QByteArray installerBytes(qint64 size, char seed = 'a') {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i) bytes[i] = char(seed + (i * 7919) % 23);
    return bytes;
}

}  // namespace

// Drives UpdateDialogController directly in most tests and through the real QML dialog in
// closing(). The key pair lives for the whole run, while server, launcher and container are built
// anew for each test function and data row. A test signs a release with m_keys, tells m_server
// what to answer, calls the controller and then reads the outcome from the controller and from
// m_launcher.
class TestUpdateDialog : public QObject {
    Q_OBJECT

    test::ReleaseKeys m_keys;
    // Rebuilt before each row, so request counts and held answers do not carry over from one row
    // to the next.
    std::unique_ptr<test::ReleaseServer> m_server;
    // Shared with the override inside m_container. The test keeps the concrete type so that it can
    // read the recorded starts and exits.
    std::shared_ptr<test::RecordingLauncher> m_launcher;
    // Controllers receive this as a raw pointer and do not own it. Those made by dialogFor() are
    // locals of their test, so they are gone before cleanup() resets the container.
    std::unique_ptr<vx::ProviderContainer> m_container;

    // Gives a controller in the prompt stage, owned by the caller. The download begins only with
    // startUpdate(), so a test can still change the server's answer or the link opener in between.
    std::unique_ptr<UpdateDialogController> dialogFor(const AppRelease& release) {
        auto ctl = std::make_unique<UpdateDialogController>();
        ctl->attach(m_container.get());
        ctl->setRelease(release);
        return ctl;
    }

    // Runs the event loop until the download stage is left, for at most 20 seconds, and returns
    // false on timeout. True says only that the stage is another one, whether done or error, so
    // callers compare stageName() afterwards.
    static bool settled(const UpdateDialogController& ctl) {
        return QTest::qWaitFor([&ctl] { return ctl.stage() != UpdateStage::Downloading; }, 20000);
    }

private slots:
    // The style has to be chosen before any QML that uses Qt Quick Controls is loaded, which
    // closing() does later.
    void initTestCase() {
        QQuickStyle::setStyle("Material");
        QVERIFY(m_keys.make());
    }

    // Qt Test calls this before every test function and, for data-driven ones, before every row.
    void init() {
        m_server = std::make_unique<test::ReleaseServer>(m_keys);
        m_launcher = std::make_shared<test::RecordingLauncher>();
        // The launcher is overridden under its interface type, which is what the provider hands
        // out. A launch made by the controller therefore ends up in m_launcher, where the test can
        // count it.
        m_container = std::make_unique<vx::ProviderContainer>(std::vector<vx::Override>{
            installerLauncherProvider.overrideWithValue(std::shared_ptr<InstallerLauncher>(m_launcher))});
    }

    // Runs after a failed test too. The launcher stays until init() replaces it.
    void cleanup() {
        m_container.reset();
        m_server.reset();
    }

    // Only the manifest the publisher signed, with the configured key, passes; any field changed after
    // signing, another key, or no key at all does not. The key may be set in any of its three forms.
    void signature_data() {
        // The value picks one branch in signature(). The empty value matches none of them and
        // leaves release and key as they were signed.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("valid");
        QTest::newRow("as signed") << "" << true;
        QTest::newRow("key as PEM") << "pem" << true;
        QTest::newRow("key as raw bytes") << "raw" << true;
        QTest::newRow("build raised") << "build" << false;
        QTest::newRow("version changed") << "version" << false;
        QTest::newRow("hash changed") << "sha" << false;
        QTest::newRow("size changed") << "size" << false;
        QTest::newRow("other platform") << "platform" << false;
        QTest::newRow("version with a line break") << "newline" << false;
        QTest::newRow("no signature") << "nosig" << false;
        QTest::newRow("another key") << "otherkey" << false;
        QTest::newRow("no key") << "nokey" << false;
        QTest::newRow("key that is no key") << "badkey" << false;
    }
    // The release is signed first and then one thing is changed, so in the field rows the
    // signature no longer covers what the release says. In the key rows the release stays intact
    // and only the configured key differs.
    void signature() {
        QFETCH(QString, change);
        QFETCH(bool, valid);
        AppRelease r = m_keys.release(installerBytes(1000), 151, "https://example.org/a.exe");
        QString key = m_keys.publicKey;
        // openssl derives the public half from the same private key, so only the wrapping changes.
        // The raw form takes the last 32 bytes of the decoded key and encodes them again.
        if (change == "pem")
            key = QString::fromLatin1(test::openssl(m_keys.dir.path(), {"pkey", "-in", "release.key", "-pubout"}));
        else if (change == "raw")
            key = QString::fromLatin1(QByteArray::fromBase64(m_keys.publicKey.toLatin1()).right(32).toBase64());
        else if (change == "build") r.buildNumber = 152;
        else if (change == "version") r.version = "9.9.9";
        else if (change == "sha") r.sha256 = QByteArray(64, 'f');
        else if (change == "size") r.sizeBytes += 1;
        else if (change == "platform") r.platform = "linux";
        else if (change == "newline") {
            // This text would read as a further field once the version is written on a line of its
            // own. The release is signed again after the change, so the row expects the line break
            // itself to be refused and not a stale signature.
            r.version = "3.1\nsize_bytes=1";
            r.signature = m_keys.sign(r);
        } else if (change == "nosig") r.signature.clear();
        else if (change == "otherkey") {
            // A complete, valid key pair of its own, while the release stays signed by m_keys.
            // Only the public key text is kept after this block ends.
            test::ReleaseKeys other;
            QVERIFY(other.make());
            key = other.publicKey;
        } else if (change == "nokey") key.clear();
        else if (change == "badkey") key = QStringLiteral("bm90IGEga2V5");
        // The function returns a description of the problem, and an empty one means the release
        // passes. The rows fix whether there is a problem, not its wording.
        QCOMPARE(releaseSignatureProblem(r, key).isEmpty(), valid);
    }

    // The build number follows the plus sign of the product version; anything unreadable is 137.
    void localBuild_data() {
        QTest::addColumn<QString>("productVersion");
        // When set, the reader itself throws and productVersion is not used.
        QTest::addColumn<bool>("throws");
        QTest::addColumn<qint64>("build");
        QTest::newRow("version+build") << "3.0.49+150" << false << qint64(150);
        QTest::newRow("no plus sign") << "3.0.49" << false << qint64(137);
        QTest::newRow("not a number") << "3.0.49+beta" << false << qint64(137);
        QTest::newRow("unreadable") << "" << true << qint64(137);
    }
    void localBuild() {
        QFETCH(QString, productVersion);
        QFETCH(bool, throws);
        QFETCH(qint64, build);
        // localBuildNumber() takes a function rather than a value, so a failure while reading
        // happens inside it and can be turned into the fallback. "3.0.49+150" gives 150, while
        // "3.0.49+beta" and a throwing reader both give 137.
        const auto read = [&]() -> PackageInfo {
            if (throws) throw std::runtime_error("no version resource");
            return packageInfoFromProductVersion(productVersion);
        };
        QCOMPARE(localBuildNumber(read), build);
        QCOMPARE(packageInfoFromProductVersion("3.0.49+150").version, QString("3.0.49"));
        // This build's own number comes from the build system.
        QVERIFY(localBuildNumber(&readProgramPackageInfo) != kFallbackBuildNumber);
    }

    // A good release: half-way the bar is half full with "5.0 / 10.0 МБ", then the checked file starts
    // with the three arguments and the program ends.
    void goodReleaseStarts() {
        const QByteArray file = installerBytes(10 * kMb);
        // The server stops after 5 of 10 MB until release() is called, which keeps the half-way
        // state still: 5 / 10 is the 0.5 awaited below. Without the hold the download could finish
        // before the text is read.
        m_server->answer("/setup.exe", {.body = file, .holdAfter = 5 * kMb});
        const AppRelease release = m_keys.release(file, 151, m_server->url("/setup.exe"));
        auto ctl = dialogFor(release);
        QCOMPARE(ctl->stageName(), QString("prompt"));
        QCOMPARE(ctl->title(), QString("Доступно обновление"));
        QCOMPARE(ctl->versionText(), QString("v3.1.151"));

        ctl->startUpdate();
        // Compared without a turn of the event loop, so startUpdate() has to enter the downloading
        // stage before it returns. The preparing text stands until the first progress arrives.
        QCOMPARE(ctl->stageName(), QString("downloading"));
        QCOMPARE(ctl->statusText(), QString("Подготовка..."));
        QVERIFY(!ctl->dismissible());
        QTRY_COMPARE_WITH_TIMEOUT(ctl->progress(), 0.5, 20000);
        // Read at once after the wait for 0.5, so bar and text have to be updated together.
        QCOMPARE(ctl->statusText(), QString("Загрузка: 5.0 / 10.0 МБ"));
        m_server->release();
        QVERIFY(settled(*ctl));
        QCOMPARE(ctl->stageName(), QString("done"));
        QCOMPARE(ctl->title(), QString("Обновление загружено"));
        QVERIFY(ctl->installerPath().endsWith("/Velkaro-update.exe"));
        // Looks at the directory holding the file, not at the file. None of the read and write
        // bits for group and others may be set, so other accounts can neither list the directory
        // nor put another file in place of the checked one.
        QCOMPARE(QFileInfo(QFileInfo(ctl->installerPath()).path()).permissions() &
                     (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
                 QFile::Permissions());

        ctl->launchInstaller();
        // One start in total, so the finished download must not have started the installer on its
        // own before launchInstaller() was called.
        QCOMPARE(m_launcher->starts, 1);
        QCOMPARE(m_launcher->path, ctl->installerPath());
        QCOMPARE(m_launcher->arguments, (QStringList{"/SILENT", "/CLOSEAPPLICATIONS", "/RESTARTAPPLICATIONS"}));
        QCOMPARE(m_launcher->startedBytes, file);
        QCOMPARE(m_launcher->exits, 1);
    }

    // Without a length only the received megabytes show, and the bar runs without a value.
    void noLengthShowsReceived() {
        const QByteArray file = installerBytes(3 * kMb);
        // The release is signed with its size of 3 MB, yet that size is not used as a total:
        // without a length in the answer the progress stays 0.0 and the text shows just the 2 MB
        // received.
        m_server->answer("/setup.exe", {.body = file, .withLength = false, .holdAfter = 2 * kMb});
        auto ctl = dialogFor(m_keys.release(file, 151, m_server->url("/setup.exe")));
        ctl->startUpdate();
        QTRY_COMPARE_WITH_TIMEOUT(ctl->statusText(), QString("Загрузка: 2.0 МБ..."), 20000);
        QCOMPARE(ctl->progress(), 0.0);
        m_server->release();
        QVERIFY(settled(*ctl));
        QCOMPARE(ctl->stageName(), QString("done"));
    }

    // Whatever goes wrong before the file is checked, nothing starts, no file is left, and the
    // dialog says why and offers the manual download and a retry.
    void failuresStartNothing_data() {
        QTest::addColumn<QString>("kind");
        // An empty value means that only the opening words of the message are compared, not the
        // rest.
        QTest::addColumn<QString>("error");
        const QString notAuthentic = "Не удалось скачать: файл не прошёл проверку подлинности";
        QTest::newRow("404") << "404" << "Не удалось скачать: Exception: HTTP 404";
        QTest::newRow("tampered file") << "tampered" << notAuthentic;
        QTest::newRow("longer than signed") << "longer" << notAuthentic;
        QTest::newRow("longer, without a length") << "longerNoLength" << notAuthentic;
        QTest::newRow("shorter, without a length") << "shorterNoLength" << notAuthentic;
        QTest::newRow("cut off") << "truncated" << "";
        QTest::newRow("redirect to another host") << "redirect" << "";
        QTest::newRow("http address") << "http" << "Ссылка для скачивания недоступна.";
        QTest::newRow("no address") << "empty" << "Ссылка для скачивания недоступна.";
    }
    void failuresStartNothing() {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        const QByteArray file = installerBytes(kMb);
        // Signed for the good file in each row, so the failure comes from what the server sends or
        // from the address, not from the release data.
        AppRelease release = m_keys.release(file, 151, m_server->url("/setup.exe"));
        QByteArray tampered = file;
        // Flips the lowest bit of one byte. The size stays right, so only the hash can tell this
        // file from the signed one.
        tampered[100] = char(tampered[100] ^ 1);
        // Starts as the correct answer, and each branch spoils one thing. The two address rows
        // leave it correct, so a request made by mistake would succeed and be noticed. Without a
        // length, the one byte too many or too few shows only in the bytes received.
        test::ReleaseServer::Answer a{.body = file};
        if (kind == "404") a = {.status = 404, .body = "missing"};
        else if (kind == "tampered") a.body = tampered;
        else if (kind == "longer") a.body = file + "x";
        else if (kind == "longerNoLength") a = {.body = file + "x", .withLength = false};
        else if (kind == "shorterNoLength") a = {.body = file.left(file.size() - 1), .withLength = false};
        else if (kind == "truncated") a.body = file.left(kMb / 2), a.declaredLength = kMb;
        else if (kind == "redirect") a = {.status = 302, .location = "https://localhost/setup.exe"};
        else if (kind == "http") release.downloadUrl = "http://127.0.0.1/setup.exe";
        else if (kind == "empty") release.downloadUrl.clear();
        m_server->answer("/setup.exe", a);

        auto ctl = dialogFor(release);
        ctl->startUpdate();
        QVERIFY(settled(*ctl));
        QCOMPARE(ctl->stageName(), QString("error"));
        QCOMPARE(ctl->title(), QString("Ошибка обновления"));
        if (!error.isEmpty()) QCOMPARE(ctl->errorText(), error);
        else QVERIFY(ctl->errorText().startsWith("Не удалось скачать: "));
        // A refused address has to fail before any connection is made, hence the count of
        // requests. In the other rows data may have been written, so the file itself must be gone.
        if (kind == "http" || kind == "empty") QCOMPARE(m_server->requests(), 0);
        else QVERIFY(!QFile::exists(ctl->installerPath()));
        ctl->launchInstaller();  // not offered in this stage; does nothing
        QCOMPARE(m_launcher->starts, 0);

        // "Повторить" downloads again; with the right file it ends ready to install.
        if (kind == "http" || kind == "empty") return;
        // Replaces the answer under the same path and goes on with the same controller, so an
        // error must leave nothing behind that spoils the next attempt. The address rows return
        // earlier because their release would be refused again.
        m_server->answer("/setup.exe", {.body = file});
        ctl->startUpdate();
        QVERIFY(settled(*ctl));
        QCOMPARE(ctl->stageName(), QString("done"));
    }

    // A file changed after it was checked is not started; neither is one whose start fails.
    void launchChecksAgain() {
        const QByteArray file = installerBytes(kMb);
        m_server->answer("/setup.exe", {.body = file});
        auto ctl = dialogFor(m_keys.release(file, 151, m_server->url("/setup.exe")));
        ctl->startUpdate();
        QVERIFY(settled(*ctl));
        QCOMPARE(ctl->stageName(), QString("done"));
        {
            // The block closes the file, so the change is on disk before launchInstaller() reads
            // it. Four bytes are overwritten in place, "bipw" at offset 10 becoming "evil": the
            // size stays equal and only a new hash can show the change.
            QFile f(ctl->installerPath());
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.seek(10);
            f.write("evil");
        }
        ctl->launchInstaller();
        QCOMPARE(m_launcher->starts, 0);
        QCOMPARE(ctl->stageName(), QString("error"));
        QCOMPARE(ctl->errorText(), QString("Не удалось запустить установку: файл не прошёл проверку подлинности"));
        QVERIFY(!QFile::exists(ctl->installerPath()));

        // The rejected file was deleted, so this has to fetch it anew before the second launch.
        ctl->startUpdate();
        QVERIFY(settled(*ctl));
        m_launcher->failWith = "Отказано в доступе";
        ctl->launchInstaller();
        // The attempt counts as a start although it fails, and the earlier rejected launch never
        // reached the launcher, hence 1. The program must not end here, or the user would not see
        // the error.
        QCOMPARE(m_launcher->starts, 1);
        QCOMPARE(m_launcher->exits, 0);
        QCOMPARE(ctl->errorText(), QString("Не удалось запустить установку: Отказано в доступе"));
    }

    // "Скачать вручную" hands only an https address to the system and leaves the stage as it is.
    void manualDownload_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://releases.example.org/setup.exe" << true;
        QTest::newRow("http") << "http://releases.example.org/setup.exe" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("empty") << "" << false;
    }
    void manualDownload() {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        AppRelease release = m_keys.release(installerBytes(10), 151, url);
        auto ctl = dialogFor(release);
        QStringList seen;
        // Stands in for the system's opener and records each address it is given. It answers
        // false, and the stage has to remain at the prompt all the same.
        ctl->setLinkOpener([&seen](const QUrl& u) {
            seen << u.toString();
            return false;
        });
        ctl->openInBrowser();
        QCOMPARE(seen, opened ? QStringList{url} : QStringList{});
        QCOMPARE(ctl->stageName(), QString("prompt"));
    }

    // Escape and a tap outside close the dialog unless the update is forced; a forced one shows its
    // note in place of "Позже".
    void closing_data() {
        QTest::addColumn<bool>("forced");
        QTest::newRow("optional") << false;
        QTest::newRow("forced") << true;
    }
    void closing() {
        QFETCH(bool, forced);
        ProviderScope scope(*m_container);
        QQmlEngine engine;
        // The QML modules are linked into the test and found under this resource path.
        engine.addImportPath("qrc:/qt/qml");
        std::unique_ptr<QObject> holder;
        QQuickWindow* window = test::openInWindow(engine, scope, holder, 390, 800,
                                                  "Item { objectName: \"host\"; anchors.fill: parent }");
        QVERIFY(window);
        QQuickItem* host = test::findItem(window->contentItem(), "host");
        AppRelease release = m_keys.release(installerBytes(10), 151, "https://example.org/a.exe");
        release.forceUpdate = forced;
        // The dialog is destroyed once it has closed. QPointer then turns null, which the optional
        // row waits for at the end.
        QPointer<QObject> dialog = UpdateService::openDialog(host, release);
        QVERIFY(dialog);
        // Wait until the dialog is fully open, so that the key and the click below reach it and
        // not a dialog still on its way in.
        QTRY_VERIFY(dialog->property("opened").toBool());
        // Items are looked up from the popup's own content, because a popup is shown in the
        // window's overlay and not among the children of host.
        QQuickItem* content = dialog->property("contentItem").value<QQuickItem*>();
        QCOMPARE(test::shown(content, "updateLaterButton"), !forced);
        QCOMPARE(test::shown(content, "updateForcedNote"), forced);
        QVERIFY(test::shown(content, "updateNotes"));
        QCOMPARE(test::findItem(content, "updateVersion")->property("text").toString(), QString("v3.1.151"));

        // Either of the two may close the optional dialog, while the forced one has to withstand
        // both. The point (5, 5) is in the window's corner, outside the dialog.
        QTest::keyClick(window, Qt::Key_Escape);
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        if (forced) {
            // There is no signal to wait for when nothing should happen, so the events get 50 ms
            // to take effect before the check.
            QTest::qWait(50);
            QVERIFY(dialog && dialog->property("visible").toBool());
        } else {
            QTRY_VERIFY(!dialog);  // closed and gone
        }
    }
};

// closing() opens a window, so the test needs a GUI application object.
QTEST_MAIN(TestUpdateDialog)
#include "tst_update_dialog.moc"
