// The host on Qt: its services, the desktop's colour scheme, and the real window with the real module.

#include "core/host_main.h"
#include "core/host_window.h"
#include "engine/qt_engine.h"
#include "platform/posix/posix_platform.h"
#include "services/native_plugins.h"

#include <velkaro/program_info.h>

#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <QScopeGuard>

#include <atomic>
#include <memory>
#include <optional>

using namespace velkaro;
using namespace velkaro::host;

// Tests the host on Qt from its parts up to the whole program: the service registry, the URL and
// colour-scheme rules, then windows opened with a missing and with the real module. QTest runs
// each private slot by itself, and a slot with a matching _data slot once per row. The tests that
// open a HostWindow build platform, engine, project and window in that order, so the window, which
// is given the others, is destroyed first. Waiting is done by spinning the event loop, through the
// QTRY macros, qWait or the platform's own loop, since windows and answers arrive as events.
class TstHostQt : public QObject {
    Q_OBJECT

private slots:
    void servicesRegisteredInOrder() {
        ServiceRegistry registry;
        std::vector<std::unique_ptr<QtPluginRegistrar>> registrars;
        for (const NativePlugin& plugin : NativePlugins()) {
            // Held by pointer, so the address handed to registerWith stays the same when the
            // vector grows and moves its elements.
            registrars.push_back(std::make_unique<QtPluginRegistrar>(plugin.name, registry));
            plugin.registerWith(registrars.back().get());
        }
        QStringList expected;
        for (const std::string& name : NativePluginNames()) expected << QString::fromStdString(name);
        QCOMPARE(registry.names(), expected);
        // The comparison above would still hold if a plug-in vanished from both lists; the fixed
        // count catches that.
        QCOMPARE(registry.names().size(), 12);

        // Stand-ins say so, and every call to them fails with a reason.
        for (const char* standIn :
             {"app_links", "push_cloud_core", "local_authentication", "sync_sqlite_extension"}) {
            HostService* service = registry.find(QString::fromLatin1(standIn));
            QVERIFY(service);
            QVERIFY(!service->available());
            // Declared inside the loop, so each service has to give its own reason and cannot pass
            // on the text left by the one before.
            QString error;
            QVERIFY(!service->call(QStringLiteral("anything"), {}, &error).isValid());
            QVERIFY(!error.isEmpty());
        }
        for (const char* real : {"audio_playback", "file_dialogs", "sqlite", "pdf_printing", "url_launch"})
            QVERIFY(registry.available(QString::fromLatin1(real)));

        QString error;
        // An available service still refuses an argument it does not accept: a file address gives
        // an invalid result and a reason.
        QVERIFY(!registry.find("url_launch")->call("open", {"file:///bin/sh"}, &error).isValid());
        QVERIFY(!error.isEmpty());
        // Only the result is checked here, because error may still hold the text from the call
        // above.
        QVERIFY(!registry.find("url_launch")->call("close", {}, &error).isValid());
    }

    void launchableUrls_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("launchable");
        QTest::newRow("https") << "https://example.org/help?q=1" << true;
        QTest::newRow("http") << "http://example.org" << true;
        // Mail and phone addresses have no host, everything after the colon being path, so the
        // host required of web addresses cannot be required of them.
        QTest::newRow("mail") << "mailto:support@example.org" << true;
        QTest::newRow("phone") << "tel:+996555000000" << true;
        // The scheme alone is not enough: this parses as https with an empty host.
        QTest::newRow("web without host") << "https://" << false;
        QTest::newRow("local file") << "file:///etc/passwd" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("relative") << "help.html" << false;
        QTest::newRow("empty") << "" << false;
    }
    void launchableUrls() {
        QFETCH(QString, url);
        QFETCH(bool, launchable);
        QCOMPARE(IsLaunchableUrl(QUrl(url)), launchable);
    }

    // Plain ints stand for the optional results in the table, with -1 for an empty one. In the
    // results 0 means dark and 1 light, so the portal's 1 (dark) becomes 0 and its 2 (light)
    // becomes 1.
    void colourSchemeToAppMode_data() {
        QTest::addColumn<int>("portal");  // -1: unreadable
        QTest::addColumn<QString>("tool");
        QTest::addColumn<int>("fromPortal");  // -1: none
        QTest::addColumn<int>("fromTool");
        QTest::newRow("dark") << 1 << "'prefer-dark'\n" << 0 << 0;
        QTest::newRow("light") << 2 << "'prefer-light'\n" << 1 << 1;
        // No preference counts as light, while an unknown value gives no answer at all, so a
        // caller can tell the two apart.
        QTest::newRow("no preference") << 0 << "'default'\n" << 1 << 1;
        QTest::newRow("unknown") << 7 << "'something'\n" << -1 << -1;
        QTest::newRow("unreadable") << -1 << "" << -1 << -1;
    }
    void colourSchemeToAppMode() {
        QFETCH(int, portal);
        QFETCH(QString, tool);
        QFETCH(int, fromPortal);
        QFETCH(int, fromTool);
        auto asInt = [](std::optional<std::uint32_t> v) { return v ? int(*v) : -1; };
        // A negative row value becomes an empty optional before the unsigned conversion, which
        // would otherwise turn -1 into 4294967295.
        const auto portalValue = portal < 0 ? std::nullopt : std::optional<std::uint32_t>(portal);
        QCOMPARE(asInt(AppModeFromPortalColorScheme(portalValue)), fromPortal);
        QCOMPARE(asInt(AppModeFromSettingsOutput(tool)), fromTool);
    }

    // The desktop is asked without holding the window: the read gives what is known so far, and the
    // settings tool's answer, once there, reaches the window as a colour-scheme change.
    void colourSchemeIsAskedWithoutWaiting() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The script loops until this file exists, so the test, not timing, decides when the
        // answer comes.
        const QString go = dir.filePath(QStringLiteral("go"));
        QFile tool(dir.filePath(QStringLiteral("gsettings")));
        QVERIFY(tool.open(QIODevice::WriteOnly));
        // A settings tool that answers only once the test lets it.
        tool.write(QStringLiteral("#!/bin/sh\nwhile [ ! -e '%1' ]; do sleep 0.01; done\necho \"'prefer-dark'\"\n")
                       .arg(go)
                       .toUtf8());
        // Closed before it is run: the buffered text must reach the file, and Linux refuses to
        // execute a file still open for writing.
        tool.close();
        QVERIFY(tool.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        // Put in front, so this gsettings is found before an installed one, while the script still
        // finds sleep through the rest of the path.
        qputenv("PATH", dir.path().toUtf8() + ':' + path);
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");  // no portal: the tool is asked
        // A D-Bus client can also look for the session bus socket in this directory, so clearing
        // the bus address alone might leave the portal reachable.
        qunsetenv("XDG_RUNTIME_DIR");
        // Runs on every way out, including the early return of a failed QVERIFY. Being declared
        // before the platform and the window, it restores the environment only after both are
        // destroyed. An address or directory that was empty stays unset.
        auto restore = qScopeGuard([&] {
            qputenv("PATH", path);
            if (!bus.isEmpty()) qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
            if (!runtime.isEmpty()) qputenv("XDG_RUNTIME_DIR", runtime);
        });

        // Counts the colour-scheme messages and passes every message on, so the base window
        // behaves as it would without the counter.
        struct Owner : Win32Window {
            using Win32Window::Win32Window;
            int changes = 0;
            MessageResult HandleMessage(WindowHandle window, const Message& message) override {
                if (message.kind == MessageKind::ColorizationChanged) ++changes;
                return Win32Window::HandleMessage(window, message);
            }
        };
        int argc = 0;
        PosixPlatform platform(argc, nullptr);
        Owner owner(platform);
        QVERIFY(owner.Open("colour scheme", Point{0, 0}, Size{200, 100}));
        // Empty means not known yet, which is neither light nor dark. A read that waited for the
        // tool would never return here, as the file that releases it is created further down.
        QCOMPARE(platform.ReadAppsUseLightTheme(), std::nullopt);  // opened while the tool still runs
        QCOMPARE(owner.changes, 0);

        // Creating the empty file is the whole signal; the script tests only that it exists.
        QFile(go).open(QIODevice::WriteOnly);
        // Spins the event loop while it waits, which lets the tool's answer be taken in and
        // delivered as a message.
        QTRY_COMPARE(owner.changes, 1);
        QCOMPARE(platform.ReadAppsUseLightTheme(), std::optional<std::uint32_t>(0));  // dark
    }

    // The product version must be the other two joined by a plus: version 1.4.0 with build 27
    // would give 1.4.0+27.
    void programInfoCarriesTheBuildVersion() {
        QCOMPARE(QString::fromLatin1(ProgramInfo::kProductVersion),
                 QStringLiteral("%1+%2")
                     .arg(QString::fromLatin1(ProgramInfo::kVersion))
                     .arg(ProgramInfo::kBuildNumber));
        // A build number of 0 would pass the comparison above just as well, so it is ruled out
        // separately.
        QVERIFY(ProgramInfo::kBuildNumber > 0);
    }

    // A failed Open reports false but leaves the top-level window in existence, hidden. That is
    // why the handle must still be valid here, and why visibility is checked on the window itself.
    void missingModuleFailsWithoutShowing() {
        int argc = 0;
        PosixPlatform platform(argc, nullptr);
        QtEngineLibrary engine(argc, nullptr);
        EngineProject project = MakeEngineProject("data", '/', "no_such_module.so");
        HostWindow window(platform, engine, project, NativePlugins());
        QVERIFY(!window.Open(kWindowTitle, kWindowOrigin, kWindowSize));
        auto* topLevel = static_cast<QWindow*>(window.Handle());
        QVERIFY(topLevel);
        // Lets pending events run, so a show that was merely queued would have taken effect before
        // the check.
        QTest::qWait(50);
        QVERIFY(!topLevel->isVisible());
    }

    // The real module in the real window: hidden until its first frame, its view filling the window,
    // the services there, and a close that ends the loop with 0.
    void realModuleShowsAtFirstFrameAndClosesWithZero() {
        int argc = 0;
        PosixPlatform platform(argc, nullptr);
        QtEngineLibrary engine(argc, nullptr);
        EngineProject project = MakeEngineProject("data", '/', platform.ModuleFileName());
        HostWindow window(platform, engine, project, NativePlugins());
        QVERIFY(window.Open(kWindowTitle, kWindowOrigin, kWindowSize));
        // Without this, closing the window would not be what ends RunMessageLoop below.
        window.SetExitOnClose(true);

        auto* topLevel = static_cast<QWindow*>(window.Handle());
        auto* controller = static_cast<QtViewController*>(window.Controller());
        QQuickWindow* view = controller->View();
        QVERIFY(view);
        QVERIFY(!topLevel->isVisible());
        QCOMPARE(topLevel->title(), QStringLiteral("Velkaro"));
        // The program's icon is read without guessing its format.
        QVERIFY(!QGuiApplication::windowIcon().isNull());
        QVERIFY(!topLevel->icon().isNull());
        QCOMPARE(view->parent(), topLevel);
        QCOMPARE(engine.Registry().names().size(), 12);

        // The window shows once, with the module's view already in it, and nothing is drawn before:
        // its first frame on screen is that view, not an empty window or one drawn off screen.
        std::atomic<bool> rendered{false};
        bool renderedBeforeShown = false;
        bool contentWhenShown = false;
        int shown = 0;
        // The direct connection sets the flag at the moment of the frame. A queued one would wait
        // for the GUI thread, and a frame drawn too early could be missed when the window is
        // shown.
        QObject::connect(
            view, &QQuickWindow::afterRendering, view, [&] { rendered = true; }, Qt::DirectConnection);
        QObject::connect(topLevel, &QWindow::visibleChanged, [&](bool visible) {
            if (!visible) return;
            ++shown;
            // Both values are copied at the moment of showing; read after the loop, they would be
            // true for any window that had drawn a frame.
            renderedBeforeShown = rendered;
            contentWhenShown = !view->contentItem()->childItems().isEmpty();
        });
        bool visibleAtClose = false;
        QTimer closer;
        closer.setInterval(20);
        // RunMessageLoop blocks, so the checks on the open window and the close itself have to
        // come from a timer inside it.
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (!topLevel->isVisible()) return;
            closer.stop();
            visibleAtClose = true;
            // On a mismatch QCOMPARE returns from this lambda only, before the close; the loop
            // then runs until the time limit below ends it with 99.
            QCOMPARE(view->size(), topLevel->size());
            topLevel->close();
        });
        closer.start();
        // Keeps a window that never shows from hanging the test: the loop ends with 99, which the
        // comparison with 0 reports.
        QTimer::singleShot(20000, [] { QCoreApplication::exit(99); });
        QCOMPARE(platform.RunMessageLoop(), 0);
        // Proves that the 0 followed a close of the visible window and not a loop that ended by
        // itself.
        QVERIFY(visibleAtClose);
        QCOMPARE(shown, 1);
        QVERIFY(contentWhenShown);
        QVERIFY(!renderedBeforeShown);
        // Closing clears both handles, so topLevel and view must not be used from here on.
        QVERIFY(!window.Handle());
        QVERIFY(!window.Controller());
    }

    // Started as the program starts it, up to the sign-in screen, the module's messages reach the
    // window: the root view's message host sits in the window's popup layer, the views' message
    // service is the one the composition root gave the screens, and a message shown is drawn there
    // until its time is up; and its views build without Qt's warnings.
    void realModuleShowsItsMessagesAndBuildsViewsQuietly() {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        // Named but unreachable: enough for the start to reach the sign-in screen.
        const QList<std::pair<const char*, QString>> environment{
            {"VELKARO_BACKEND_URL", QStringLiteral("http://127.0.0.1:9")},
            {"VELKARO_BACKEND_KEY", QStringLiteral("test-key")},
            {"VELKARO_DB_PATH", home.filePath(QStringLiteral("velkaro.db"))},
            {"VELKARO_CONFIG", home.filePath(QStringLiteral("velkaro.conf"))},
            {"XDG_CONFIG_HOME", home.filePath(QStringLiteral("config"))},
            {"XDG_DATA_HOME", home.filePath(QStringLiteral("data"))},
            {"XDG_CACHE_HOME", home.filePath(QStringLiteral("cache"))},
        };
        // The optional separates a variable that was unset from one set to empty text, which
        // qgetenv alone reports alike; the guard can then unset the first and put back the second.
        QList<std::pair<const char*, std::optional<QByteArray>>> saved;
        for (const auto& [name, value] : environment) {
            saved.append({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
            qputenv(name, value.toUtf8());
        }
        auto restore = qScopeGuard([&] {
            for (const auto& [name, value] : saved) value ? qputenv(name, *value) : qunsetenv(name);
        });

        int argc = 0;
        PosixPlatform platform(argc, nullptr);
        QtEngineLibrary engine(argc, nullptr);
        EngineProject project = MakeEngineProject("data", '/', platform.ModuleFileName());
        HostWindow window(platform, engine, project, NativePlugins());
        QVERIFY(window.Open(kWindowTitle, kWindowOrigin, kWindowSize));
        QQuickWindow* view = static_cast<QtViewController*>(window.Controller())->View();
        QVERIFY(view);

        QQuickItem* root = nullptr;
        // Open returns before the root view need exist, so the search is repeated, with events
        // running in between, for up to 30 seconds. The inner parentheses hold an assignment that
        // keeps the item found.
        QTRY_VERIFY_WITH_TIMEOUT((root = view->findChild<QQuickItem*>(QStringLiteral("rootView"))), 30000);
        auto* host = root->findChild<QQuickItem*>(QStringLiteral("snackBarHost"));
        QVERIFY(host);
        QCOMPARE(host->window(), view);
        QVERIFY(host->parentItem());
        QVERIFY(host->width() > 0 && host->height() > 0);

        // QML singletons exist once per engine, so the service has to be fetched from the engine
        // that built the root view.
        QQmlEngine* qml = qmlEngine(root);
        QVERIFY(qml);
        const int type = qmlTypeId("Velkaro.App", 1, 0, "SnackBarService");
        QVERIFY(type >= 0);
        auto* messages = qml->singletonInstance<QObject*>(type);
        QVERIFY(messages);
        // Fetching the singleton could also succeed with an object of its own; comparing the
        // pointers rules that out.
        QCOMPARE(messages, qml->property("_velkaroSnackBars").value<QObject*>());

        QVERIFY(QMetaObject::invokeMethod(messages, "showError", Q_ARG(QString, QStringLiteral("Склад недоступен"))));
        auto* bar = host->findChild<QQuickItem*>(QStringLiteral("snackBar"));
        QVERIFY(bar);
        // Waits until the bar is fully opaque before its text and place are checked.
        QTRY_COMPARE(bar->opacity(), 1.0);
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->property("message").toString(), QStringLiteral("Склад недоступен"));
        // Mapped to scene coordinates, whose origin is the view's top left corner, so the next
        // check can demand that the whole bar lies inside the view.
        const QRectF shown = bar->mapRectToScene(bar->boundingRect());
        QVERIFY(QRectF(QPointF(0, 0), view->size()).contains(shown));
        QTRY_VERIFY_WITH_TIMEOUT(!bar->isVisible(), 10000);  // its time is up

        // The period panel (the dashboard's date filter) builds its month without a warning per day.
        static QStringList warnings;
        warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext&, const QString& text) {
                // While this handler is installed, messages of other kinds are dropped.
                if (type == QtWarningMsg) warnings << text;
            });
        QQmlComponent panelComponent(qml);
        panelComponent.setData("import QtQuick\nimport Velkaro.App\n"
                               "CompactDateRangePanel { width: 360; height: 520; "
                               "controller: CompactDateRangeController {} }\n",
                               QUrl());
        std::unique_ptr<QObject> panel(panelComponent.create(qmlContext(root)));
        // Put back before the checks, since a failing one returns at once and would leave this
        // handler installed for later tests.
        qInstallMessageHandler(previous);
        QVERIFY2(panel, qPrintable(panelComponent.errorString()));
        // Only warnings that contain this word fail the test, but all those collected are printed
        // to help find the cause.
        QVERIFY2(warnings.filter(QStringLiteral("context")).isEmpty(), qPrintable(warnings.join(u'\n')));
    }
};

// Creates the application object and runs the slots, which QTest finds through the meta-object. As
// the class is declared in a .cpp file, its moc output has to be included after it.
QTEST_MAIN(TstHostQt)
#include "tst_host_qt.moc"
