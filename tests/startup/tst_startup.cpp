// Start-up: error hooks, the boot sequence with each of its failures, the error screen and the
// root view, in an offscreen window.

#include "localdb/run_task.h"
#include "app/app_locale.h"
#include "app/bootstrap.h"
#include "app/error_hooks.h"
#include "app/error_screen.h"
#include "app/view_host.h"
#include "data/backend/supabase.h"
#include "data/power_sync_db.h"
#include "providers/preferences_provider.h"
#include "providers/theme_mode_provider.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

// Drives the start-up code through replaceable boot steps and checks what the user would see and
// what the log holds. Boot puts a window, an engine and a view host together with steps that note
// their names in a list, so a test can swap one step, run the boot and compare the order reached.
// Messages go through the error hooks into one shared log, which is emptied before each test.
// Other tests cover the hooks, view preloading, the error screen, the database path, the locale
// and the theme mode directly.
Q_IMPORT_QML_PLUGIN(Velkaro_DesignSystemPlugin)
Q_IMPORT_QML_PLUGIN(Velkaro_AppPlugin)

using namespace velkaro;

namespace {

// Filled by capture() and searched by logged(); init() empties it so that a line from one test
// cannot satisfy the next.
QStringList g_log;

// Stores a message as "category|text", for example "velkaro.sync|[SyncOutbox] flush failed:
// connection refused", so that a test can also check which category a line was logged under. A
// null category becomes an empty one.
void capture(QtMsgType, const QMessageLogContext& context, const QString& message) {
    g_log << QStringLiteral("%1|%2").arg(QLatin1String(context.category ? context.category : ""), message);
}

// Matches any part of a stored line, so the category prefix may be given or left out.
bool logged(const QString& text) {
    for (const QString& line : g_log)
        if (line.contains(text)) return true;
    return false;
}

// The names of these two types are test data: the network check looks at the type name as well as
// the text.
struct SocketException : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct TimeoutException : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The co_await makes this a coroutine, so the rethrown error is kept in the returned task and does
// not leave the call itself.
QCoro::Task<> failWith(std::exception_ptr error) {
    co_await QCoro::Task<>([]() -> QCoro::Task<> { co_return; }());
    std::rethrow_exception(error);
}

// Searches the descendants of root by objectName. A missing item or a null root gives "<missing
// name>", so a failed comparison says which item was not found.
QString textOf(QQuickItem* root, const char* name) {
    QObject* item = root ? root->findChild<QObject*>(QLatin1String(name)) : nullptr;
    return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
}

// One boot in an offscreen window, with steps that record what ran.
struct Boot {
    // The member order matters: the host refers to the engine and the window, and the bootstrap to
    // the host, so destruction in reverse order takes each user down before what it uses.
    QQuickWindow window;
    QQmlEngine engine;
    ViewHost host{engine, window};
    QStringList ran;
    BootSteps steps;
    std::unique_ptr<AppBootstrap> bootstrap;

    // The steps capture this, so a Boot has to stay where it was built. A coroutine lambda reads
    // its captures from the closure it was called on, which therefore has to outlive the task. The
    // database path is captured by value because the parameter is gone by the time the step runs.
    Boot(const QString& preferencesFile, const QString& databaseFile) {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        window.resize(800, 600);
        steps.loadConfig = [] {
            AppConfig c;
            c.backendUrl = QUrl(QStringLiteral("http://127.0.0.1:1"));
            c.backendKey = QStringLiteral("public-key");
            return c;
        };
        // The root view's router needs a backend client; nobody answers at this address.
        steps.initBackend = [this](const AppConfig& config) {
            ran << "backend";
            return initBackendClient(config);
        };
        steps.openDatabase = [this, databaseFile]() -> QCoro::Task<std::unique_ptr<PowerSyncDb>> {
            ran << "database";
            co_return co_await openPowerSync(databaseFile);
        };
        steps.startOutbox = [this](SyncOutbox&) -> QCoro::Task<> {
            ran << "outbox";
            co_return;
        };
        // Throws by default, so a plain Boot also exercises start-up without push. Tests that want
        // the notification steps replace it.
        steps.initPushKit = [this] {
            ran << "pushKit";
            throw std::runtime_error("no plug-in");
        };
        steps.loadPreferences = [this, preferencesFile] {
            ran << "preferences";
            return Preferences::load(preferencesFile);
        };
        // A store in memory keeps the tests away from the user's real keyring.
        steps.openSecureStore = [this]() -> QCoro::Task<std::unique_ptr<SecureStore>> {
            ran << "secureStore";
            co_return std::make_unique<MemorySecureStore>();
        };
        steps.initNotifications = [this](NotificationService&) -> QCoro::Task<> {
            ran << "notifications";
            co_return;
        };
        steps.initPush = [this]() -> QCoro::Task<> {
            ran << "push";
            co_return;
        };
    }
    // The bootstrap is built here and not in the constructor, so a test can still replace steps
    // after creating the Boot. The processEvents() call afterwards delivers what the boot left in
    // the queue.
    void run() {
        bootstrap = std::make_unique<AppBootstrap>(host, steps);
        runTask(bootstrap->run());
        QCoreApplication::processEvents();
    }
    // The objectName of the view on show, or an empty string when the host has none.
    QString shown() const { return host.current() ? host.current()->objectName() : QString(); }
};

}  // namespace

class TestStartup : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The preferences and database files sit in one temporary folder that lasts for the whole
    // class, so later tests open what earlier ones left there.
    QString prefsFile() const { return m_dir.filePath(QStringLiteral("preferences.ini")); }

private slots:
    // The order matters: the hooks forward to the handler that was installed before them, so
    // capture() has to be in place first. Installed afterwards, it would replace the hooks. Test
    // mode moves the standard paths to test folders, which the database path test relies on when
    // it writes and removes files.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        qInstallMessageHandler(capture);
        installErrorHooks();  // forwards to capture
    }
    // Qt Test calls this before each test function and also before each data row.
    void init() { g_log.clear(); }
    QString dbFile() const { return m_dir.filePath(QStringLiteral("velkaro.db")); }

    // The rows pin down that keywords match in either case and inside longer words, as in
    // "WebSocketChannelException", and that an empty text is no network error.
    void networkErrorKeywords_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("network");
        QTest::newRow("refused") << "SocketException: Connection refused (OS Error: errno = 111)" << true;
        QTest::newRow("upper case") << "TIMEOUT after 10 s" << true;
        QTest::newRow("inside a word") << "WebSocketChannelException" << true;
        QTest::newRow("handshake") << "HandshakeException: bad certificate" << true;
        QTest::newRow("client") << "ClientException: failed" << true;
        QTest::newRow("os error") << "OS Error: no route" << true;
        QTest::newRow("network") << "Network is unreachable" << true;
        QTest::newRow("state") << "Bad state: No element" << false;
        QTest::newRow("format") << "FormatException: unexpected character" << false;
        QTest::newRow("empty") << "" << false;
    }
    void networkErrorKeywords() {
        QFETCH(QString, text);
        QFETCH(bool, network);
        QCOMPARE(_isNetworkErrorString(text), network);
    }

    // "after 10 s" says nothing about a network, so TimeoutException can be recognised by its type
    // name alone. A thrown int has no message to read and must count as an ordinary error.
    void exceptionTypeNameCounts() {
        QVERIFY(_isNetworkError(std::make_exception_ptr(TimeoutException("after 10 s"))));
        QVERIFY(_isNetworkError(std::make_exception_ptr(SocketException("refused"))));
        QVERIFY(!_isNetworkError(std::make_exception_ptr(std::logic_error("Bad state: No element"))));
        QVERIFY(!_isNetworkError(std::make_exception_ptr(42)));
    }

    // guarded() has to keep both exceptions from leaving it, or the test would end at the first
    // call. The network error is logged as suppressed, the other as a platform error.
    void platformHookSuppressesNetworkErrors() {
        guarded([] { throw SocketException("Connection refused"); });
        guarded([] { throw std::logic_error("Bad state: No element"); });
        QVERIFY(logged("[Velkaro] Network error suppressed: Connection refused"));
        QVERIFY(logged("[Velkaro] Platform error: Bad state: No element"));
        QVERIFY(!logged("Platform error: Connection refused"));
    }

    void zoneLogsUnhandledWithStack() {
        spawn(failWith(std::make_exception_ptr(SocketException("Connection refused"))));
        spawn(failWith(std::make_exception_ptr(std::logic_error("Bad state: No element"))));
        // The "\n#0 " after the message checks that a stack trace follows it in the same log line.
        // The tasks run unattended, so the line is waited for.
        QTRY_VERIFY(logged("[Velkaro] UNHANDLED: Bad state: No element\n#0 "));
        QVERIFY(logged("[Velkaro] Network error suppressed: Connection refused"));
        QVERIFY(!logged("UNHANDLED: Connection refused"));
    }

    void frameworkHookTestsMessageAndStack() {
        const QLoggingCategory quick("qt.qml.network");
        qCWarning(quick) << "QNetworkReply: Connection refused";
        // Not a network message, so it has to come through unchanged and under its own category,
        // while suppressed ones are logged again under velkaro.app.
        qCWarning(quick) << "Binding loop detected for property width";
        const QMessageLogContext context(nullptr, 0, nullptr, "qt.qml");
        // "request failed" alone would not count as a network error. The socket named in the stack
        // text makes it one, which shows that both are searched.
        reportFrameworkError(QtWarningMsg, context, "request failed", "at QWebSocket::open");
        QVERIFY(logged(
            "velkaro.app|[Velkaro] Framework network error suppressed: QNetworkReply: Connection refused"));
        QVERIFY(logged("velkaro.app|[Velkaro] Framework network error suppressed: request failed"));
        QVERIFY(logged("qt.qml.network|Binding loop detected for property width"));
        // Our own lines are never mistaken for the framework's.
        const QLoggingCategory sync("velkaro.sync");
        qCWarning(sync) << "[SyncOutbox] flush failed: connection refused";
        QVERIFY(logged("velkaro.sync|[SyncOutbox] flush failed: connection refused"));
    }

    // The last column lists the steps that noted their names before the boot stopped. A
    // replacement that does not write to the list is absent from it, which is why the database row
    // has "secureStore" but no "database".
    void bootFailuresShowTheErrorScreen_data() {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("logLine");
        QTest::addColumn<QStringList>("ran");
        QTest::newRow("no configuration") << "config"
                                          << "Supabase init failed: Не заданы адрес сервера и ключ доступа"
                                          << "[Velkaro] Supabase init FAILED: Не заданы" << QStringList{};
        QTest::newRow("backend client") << "backend"
                                        << "Supabase init failed: client refused"
                                        << "[Velkaro] Supabase init FAILED: client refused" << QStringList{};
        QTest::newRow("database unreachable")
            << "database"
            << "PowerSync init failed: unable to open database file"
            << "[Velkaro] PowerSync init FAILED: unable to open database file"
            << QStringList{"backend", "secureStore"};
        QTest::newRow("outbox") << "outbox"
                                << "PowerSync init failed: outbox broken"
                                << "[Velkaro] PowerSync init FAILED: outbox broken"
                                << QStringList{"backend", "database", "secureStore", "outbox"};
        // "pushKit" is in the list although that step throws: its failure does not stop the boot,
        // which goes on to the preferences.
        QTest::newRow("preferences") << "preferences"
                                     << "Startup failed: preferences unreadable"
                                     << "[Velkaro] FATAL BOOT ERROR: preferences unreadable"
                                     << QStringList{"backend", "database", "secureStore", "outbox",
                                                    "pushKit"};
    }
    // Replaces one step, runs the boot and expects the error screen with the message, the same
    // message in the log block, the expected steps and no root view. The screen text is compared
    // by its beginning, so details may follow the message.
    void bootFailuresShowTheErrorScreen() {
        QFETCH(QString, failing);
        QFETCH(QString, message);
        QFETCH(QString, logLine);
        QFETCH(QStringList, ran);
        Boot boot(prefsFile(), dbFile());
        if (failing == "config") {
            boot.steps.loadConfig = [] {
                return AppConfig::loadFrom(QStringLiteral("/nonexistent/velkaro.conf"));
            };
            // The plain function replaces the recording step, so this row expects an empty list.
            boot.steps.initBackend = initBackendClient;
        }
        if (failing == "backend")
            boot.steps.initBackend = [](const AppConfig&) -> std::unique_ptr<SupabaseClient> {
                throw std::runtime_error("client refused");
            };
        if (failing == "database") {
            // A regular file where a folder should be: the database cannot be created.
            QFile blocker(m_dir.filePath(QStringLiteral("blocker")));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            const QString path = m_dir.filePath(QStringLiteral("blocker/velkaro.db"));
            boot.steps.openDatabase = [path] { return openPowerSync(path); };
        }
        // The replacement contains no co_await or co_return, so it is an ordinary function: it
        // throws from the call itself, before any task exists, and the boot has to handle that as
        // well. It notes its name first, so the expected list ends with "outbox".
        if (failing == "outbox")
            boot.steps.startOutbox = [&boot](SyncOutbox&) -> QCoro::Task<> {
                boot.ran << "outbox";
                throw std::runtime_error("outbox broken");
            };
        if (failing == "preferences")
            boot.steps.loadPreferences = []() -> std::unique_ptr<Preferences> {
                throw std::runtime_error("preferences unreadable");
            };
        boot.run();
        if (qEnvironmentVariableIsSet("VELKARO_BOOT_LOG")) qDebug() << g_log;
        QCOMPARE(boot.shown(), QStringLiteral("errorApp"));
        QVERIFY2(textOf(boot.host.current(), "errorMessage").startsWith(message),
                 qPrintable(textOf(boot.host.current(), "errorMessage")));
        QCOMPARE(textOf(boot.host.current(), "errorTitle"), QStringLiteral("Velkaro — Ошибка"));
        QVERIFY(logged(logLine));
        QVERIFY(logged(QStringLiteral("🔴 ERROR: ") + message));
        QCOMPARE(boot.ran, ran);
        QVERIFY(!boot.bootstrap->root());
    }

    // The boot waits for the views it preloaded with the UI thread serving its queue (the loader's
    // calls into it, the fonts' warm-up); a failed preload and one dropped by a view shown meanwhile
    // end the wait as a compiled one does.
    void preloadsAreAwaitedWithTheQueueServed() {
        QQuickWindow window;
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        ViewHost host(engine, window);
        host.preload(QStringLiteral("Main"));
        // A view that cannot be loaded: if its failure did not end the wait, runTask() below would
        // not return.
        host.preload(QStringLiteral("NoSuchView"));
        bool served = false;
        // Queued before the wait starts, so it can run in time only if the wait lets the event
        // loop work.
        QMetaObject::invokeMethod(
            &window, [&served] { served = true; }, Qt::QueuedConnection);
        runTask(host.preloadsCompiled());
        QVERIFY(served);

        QQmlEngine second;
        second.addImportPath(QStringLiteral("qrc:/qt/qml"));
        ViewHost other(second, window);
        other.preload(QStringLiteral("Main"));
        bool waited = false;
        // The lambda is kept in a variable because its coroutine reads the captures through it
        // after the first suspension; called as a temporary, it would leave them dangling.
        auto wait = [&other, &waited]() -> QCoro::Task<> {
            co_await other.preloadsCompiled();
            waited = true;
        };
        // The coroutine runs up to its first suspension inside this call, so the check below shows
        // that it is really waiting for the preload.
        auto waiting = wait();
        QVERIFY(!waited);
        // Showing another view drops the pending preload, and that has to release the waiter too.
        other.show(QStringLiteral("ErrorApp"), {{QStringLiteral("message"), QStringLiteral("x")},
                                                {QStringLiteral("stackText"), QString()}});
        QTRY_VERIFY(waited);
    }

    void bootShowsTheRootViewWhenThePushKitFails() {
        Boot boot(prefsFile(), dbFile());
        boot.run();
        QCOMPARE(boot.shown(), QStringLiteral("rootView"));
        // Without a stored session the router opens the login screen.
        QVERIFY(boot.host.current()->findChild<QQuickItem*>(QStringLiteral("routerView")));
        // The router opens the login screen after the root view is up, so it is polled for, while
        // the parts of the root view itself are expected at once.
        QTRY_VERIFY(boot.host.current()->findChild<QQuickItem*>(QStringLiteral("loginScreen")));
        QVERIFY(boot.host.current()->findChild<QQuickItem*>(QStringLiteral("snackBarHost")));
        QVERIFY(boot.bootstrap->root());
        QVERIFY(logged("[Velkaro] Supabase initialized ✅"));
        QVERIFY(logged("[Velkaro] PowerSync initialized ✅"));
        QVERIFY(logged("[Velkaro] Firebase init FAILED: no plug-in"));
        // Gives background work a moment to run: notification or push steps started in spite of
        // the failed kit would then show up in the list below.
        QTest::qWait(20);
        // The keyring is read while the database opens, before the outbox starts over it.
        QCOMPARE(boot.ran,
                 QStringList({"backend", "database", "secureStore", "outbox", "pushKit", "preferences"}));
        QVERIFY(!boot.bootstrap->firebaseReady());
        // The root scope carries the loaded preferences.
        vx::ProviderContainer* root = boot.bootstrap->container();
        QVERIFY(root);
        QCOMPARE(root->read(sharedPreferencesProvider), boot.bootstrap->preferences());
        // Nobody is signed in after this boot, so no employee's stored theme applies.
        QCOMPARE(root->read(themeModeProvider), ThemeMode::System);
        QCOMPARE(root->read(secureStoreProvider), boot.bootstrap->secureStore());
    }

    void pushSetUpRunsInTheBackgroundWhenTheKitIsReady_data() {
        QTest::addColumn<bool>("pushFails");
        QTest::newRow("succeeds") << false;
        QTest::newRow("fails") << true;
    }
    // With a kit that starts, notifications and push are set up after the root view is shown.
    // Whether that succeeds or fails, the root view has to stay.
    void pushSetUpRunsInTheBackgroundWhenTheKitIsReady() {
        QFETCH(bool, pushFails);
        Boot boot(prefsFile(), dbFile());
        boot.steps.initPushKit = [&boot] { boot.ran << "pushKit"; };
        // Like the failing outbox step, this lambda is no coroutine and throws from the call
        // instead of through a task.
        if (pushFails) boot.steps.initPush = []() -> QCoro::Task<> { throw std::runtime_error("no token"); };
        boot.run();
        QCOMPARE(boot.shown(), QStringLiteral("rootView"));
        QVERIFY(logged("[Velkaro] Firebase initialized ✅"));
        if (pushFails) {
            QTRY_VERIFY(logged("[Velkaro] Push init FAILED (non-fatal): no token"));
        } else {
            QTRY_VERIFY(logged("[Velkaro] Push notifications initialized ✅"));
            // The first six entries are the steps up to "preferences", so mid(6) leaves what ran
            // in the background, in its order.
            QCOMPARE(boot.ran.mid(6), QStringList({"notifications", "push"}));
        }
        QCOMPARE(boot.shown(), QStringLiteral("rootView"));
    }

    // The default step is expected to throw on the machine that runs the tests, the same case the
    // default Boot imitates.
    void defaultPushKitFailsAsOnAHostWithoutPlugin() {
        BootSteps steps = BootSteps::defaults();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, steps.initPushKit());
    }

    void errorScreenCutsLongStacks() {
        QQuickWindow window;
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        ViewHost host(engine, window);
        QString stack;
        // Each frame is 10 characters, as in "frame 007\n" with the number padded to three digits,
        // so 300 of them make 3000, more than both limits checked below.
        for (int i = 0; i < 300; ++i) stack += QStringLiteral("frame %1\n").arg(i, 3, 10, QChar(u'0'));
        QCOMPARE(stack.size(), 3000);
        _showErrorOnScreen(host, QStringLiteral("boom"), stack);
        // The screen keeps the first 2000 characters of the stack, while the log block keeps 500.
        QCOMPARE(textOf(host.current(), "errorStack"), stack.left(2000));
        QCOMPARE(textOf(host.current(), "errorMessage"), QStringLiteral("boom"));
        const QStringList block = errorBlockLines(QStringLiteral("boom"), stack);
        QCOMPARE(block.size(), 4);
        // The block opens and closes with the same rule of 39 characters.
        QCOMPARE(block[0], QString(39, QChar(0x2550)));
        QCOMPARE(block[1], QStringLiteral("🔴 ERROR: boom"));
        QCOMPARE(block[2], QStringLiteral("Stack: ") + stack.left(500));
        QCOMPARE(block[3], block[0]);
        QVERIFY(logged(block[2]));
    }

    // The database's folder has a fixed name: a renamed executable opens the same file (and its
    // queue); a file an earlier build kept in the executable's folder is carried over once.
    void databaseFolderDoesNotFollowTheExecutable() {
        const QByteArray savedEnv = qgetenv("VELKARO_DB_PATH");
        const QString savedName = QCoreApplication::applicationName();
        qunsetenv("VELKARO_DB_PATH");
        QCoreApplication::setApplicationName(QStringLiteral("velkaro-old"));
        // AppDataLocation includes the application name, so under "velkaro-old" this is the folder
        // a build with that executable name would have used.
        const QString earlierDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QCoreApplication::setApplicationName(QStringLiteral("velkaro"));
        const QString first = defaultDatabasePath();
        QVERIFY2(first.endsWith(QStringLiteral("/Velkaro/velkaro.db")), qPrintable(first));
        // The carry-over is checked against a free path, so a file left there by an earlier run
        // has to go first.
        QFile::remove(first);
        QVERIFY(QDir().mkpath(earlierDir));
        QFile earlier(QDir(earlierDir).filePath(QStringLiteral("velkaro.db")));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("rows and queue");
        // Closing writes the buffered text to disk before the file is carried over.
        earlier.close();

        QCoreApplication::setApplicationName(QStringLiteral("velkaro-old"));
        // This call returns the fixed path and also brings the earlier file there, as the content
        // read below shows.
        QCOMPARE(defaultDatabasePath(), first);
        QFile carried(first);
        QVERIFY(carried.open(QIODevice::ReadOnly));
        QCOMPARE(carried.readAll(), QByteArray("rows and queue"));
        QCoreApplication::setApplicationName(QStringLiteral("Velkaro Склад (копия)"));
        QCOMPARE(defaultDatabasePath(), first);

        // A path given in the environment takes precedence over the fixed folder and is returned
        // as it stands.
        qputenv("VELKARO_DB_PATH", m_dir.filePath(QStringLiteral("own.db")).toUtf8());
        QCOMPARE(defaultDatabasePath(), m_dir.filePath(QStringLiteral("own.db")));

        QFile::remove(first);
        earlier.remove();
        QCoreApplication::setApplicationName(savedName);
        // qgetenv() returns a null array for an unset variable and an empty one for a variable set
        // to nothing, so isNull() restores either state correctly.
        if (savedEnv.isNull())
            qunsetenv("VELKARO_DB_PATH");
        else
            qputenv("VELKARO_DB_PATH", savedEnv);
    }

    void russianLocale() {
        QVERIFY(installRussianLocale());
        QCOMPARE(QLocale().name(), QStringLiteral("ru_RU"));
        // "QPlatformTheme" is the context of Qt's own standard button texts, so this checks that
        // Qt's translations were loaded and not just the locale set.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
    }

    // An unknown stored value falls back to the system mode, and so does an empty employee id even
    // though "dark" is stored for e1.
    void themeModeOfAnEmployee_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("employee");
        QTest::addColumn<int>("mode");
        QTest::newRow("dark") << "dark"
                              << "e1" << int(ThemeMode::Dark);
        QTest::newRow("light") << "light"
                               << "e1" << int(ThemeMode::Light);
        QTest::newRow("other") << "sepia"
                               << "e1" << int(ThemeMode::System);
        QTest::newRow("nobody signed in") << "dark"
                                          << "" << int(ThemeMode::System);
    }
    void themeModeOfAnEmployee() {
        QFETCH(QString, stored);
        QFETCH(QString, employee);
        QFETCH(int, mode);
        Preferences prefs(m_dir.filePath(QStringLiteral("theme.ini")));
        // The key is "theme_" followed by the employee id. The rows share one file, and each
        // overwrites the value of the row before.
        prefs.setString(QStringLiteral("theme_e1"), stored);
        QCOMPARE(int(themeModeForEmployee(&prefs, employee)), mode);
        // The second argument says whether the system is dark. It decides the result in System
        // mode, while Dark and Light hold against it.
        QVERIFY(isDarkThemeMode(ThemeMode::Dark, false));
        QVERIFY(!isDarkThemeMode(ThemeMode::Light, true));
        QVERIFY(isDarkThemeMode(ThemeMode::System, true));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
