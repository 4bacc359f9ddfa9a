// The host's start-up sequence and window logic against a scripted platform and engine.

#include "core/host_main.h"
#include "core/host_window.h"
#include "fake_host.h"

#include <QTest>

#include <algorithm>

using namespace velkaro::host;
using namespace velkaro::host::testing;

namespace {

// Puts the whole log on one line for failure messages, where the order of entries is what a reader
// needs to see.
QString Joined(const Log& log) {
    QStringList out;
    for (const auto& e : log) out << QString::fromStdString(e);
    return out.join(QStringLiteral(" | "));
}

}  // namespace

// Qt Test runs each slot once per row of the _data slot with the same name. Tests build their own
// log, platform and engine, in that order, so the log is destroyed last and can take entries
// written during teardown. The registration of the window class is the exception: it is shared by
// the whole process.
class TstHost : public QObject {
    Q_OBJECT

private slots:
    void wideToUtf8_data() {
        QTest::addColumn<bool>("none");
        QTest::addColumn<QString>("utf16");
        QTest::addColumn<QByteArray>("utf8");
        // A null pointer and an empty string both give an empty result; the flag is needed because
        // a QString column cannot carry a null pointer to the function.
        QTest::newRow("none") << true << QString() << QByteArray();
        QTest::newRow("empty") << false << QString() << QByteArray();
        QTest::newRow("ascii") << false << QStringLiteral("--route=/income") << QByteArray("--route=/income");
        // The last byte and the "1" are separate literals because a hex escape takes in every hex
        // digit that follows, so "\x961" would be read as one escape. The same split is used below
        // before "b" and "abc".
        QTest::newRow("cyrillic") << false << QStringLiteral("Склад №1")
                                  << QByteArray(
                                         "\xD0\xA1\xD0\xBA\xD0\xBB\xD0\xB0\xD0\xB4 \xE2\x84\x96"
                                         "1");
        // U+1F600 is the pair D83D DE00 in UTF-16 and must become one four-byte sequence, F0 9F 98
        // 80, not two three-byte ones.
        QTest::newRow("surrogate pair") << false << QString::fromUtf16(u"a\U0001F600b")
                                        << QByteArray(
                                               "a\xF0\x9F\x98\x80"
                                               "b");
        QTest::newRow("highest code point")
            << false << QString::fromUtf16(u"\U0010FFFF") << QByteArray("\xF4\x8F\xBF\xBF");
        // Ill-formed UTF-16 empties the whole result: the valid "abc" before the stray surrogate
        // is not returned either.
        QTest::newRow("lone high surrogate at end")
            << false << QString::fromUtf16(u"abc\xD83D") << QByteArray();
        QTest::newRow("high surrogate before text") << false
                                                    << QString::fromUtf16(
                                                           u"\xD83D"
                                                           u"abc")
                                                    << QByteArray();
        QTest::newRow("lone low surrogate") << false << QString::fromUtf16(u"ab\xDE00") << QByteArray();
        // Both halves are present but in the wrong order, so checking that surrogates come in twos
        // is not enough; the high one must come first.
        QTest::newRow("swapped pair") << false << QString::fromUtf16(u"\xDE00\xD83D") << QByteArray();
    }
    void wideToUtf8() {
        QFETCH(bool, none);
        QFETCH(QString, utf16);
        QFETCH(QByteArray, utf8);
        // Built from pointer and length, so the unpaired surrogates reach the function unchanged;
        // c_str() then supplies the terminating zero that marks the end.
        const std::u16string text(reinterpret_cast<const char16_t*>(utf16.utf16()), utf16.size());
        const std::string out = WideToUtf8(none ? nullptr : text.c_str());
        QCOMPARE(QByteArray::fromStdString(out), utf8);
    }

    void commandLineArguments_data() {
        QTest::addColumn<bool>("splits");
        QTest::addColumn<QStringList>("commandLine");
        QTest::addColumn<QStringList>("expected");
        // A command line that cannot be split is not fatal: the run still has to return 0, just
        // with no arguments.
        QTest::newRow("split fails") << false << QStringList() << QStringList();
        QTest::newRow("no arguments: own path never passed")
            << true << QStringList{"C:\\Program Files\\Velkaro\\Velkaro.exe"} << QStringList();
        QTest::newRow("in order") << true << QStringList{"Velkaro.exe", "--a", "Склад", "b c"}
                                  << QStringList{"--a", "Склад", "b c"};
        // The bad argument becomes an empty string instead of being dropped, so "y" stays third
        // and the later arguments keep their positions.
        QTest::newRow("lone surrogate blanks only its own argument")
            << true << QStringList{"Velkaro.exe", "x", QString::fromUtf16(u"bad\xD800"), "y"}
            << QStringList{"x", "", "y"};
    }
    void commandLineArguments() {
        QFETCH(bool, splits);
        QFETCH(QStringList, commandLine);
        QFETCH(QStringList, expected);
        Log log;
        FakePlatform platform(log);
        FakeEngine engine(log);
        if (splits) {
            std::vector<std::u16string> split;
            for (const QString& a : commandLine)
                split.emplace_back(reinterpret_cast<const char16_t*>(a.utf16()), a.size());
            platform.commandLine = split;
        } else {
            // An empty optional means the split failed, which is different from a list that holds
            // no arguments.
            platform.commandLine.reset();
        }
        // Closing the window makes the host post quit code 0, which the fake loop then returns.
        // Without this the loop would end with -1 and the check for 0 would fail.
        platform.duringLoop = [&] { platform.Deliver(MessageKind::Destroy); };
        QCOMPARE(RunHost(platform, engine, {}), 0);

        QStringList received;
        // The window and controller are gone by now, but the fake engine kept its own copy of the
        // project.
        for (const auto& a : engine.project.entrypointArguments) received << QString::fromStdString(a);
        QCOMPARE(received, expected);
        // The module and its data are found relative to "data", joined the platform's way.
        QCOMPARE(engine.project.moduleFile, std::string("data\\app.so"));
        QCOMPARE(engine.project.icuDataFile, std::string("data\\icudtl.dat"));
    }

    void placementFollowsMonitorDpi_data() {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QString>("bounds");
        // At 96 dpi the factor is 1, so this row shows the unscaled placement that the other rows
        // multiply by dpi / 96.
        QTest::newRow("96") << 96 << "10,10 1280x720";
        // The factor is 1.25: 10 becomes 12.5 and is cut to 12, while 1280x720 becomes exactly
        // 1600x900.
        QTest::newRow("120") << 120 << "12,12 1600x900";
        QTest::newRow("144") << 144 << "15,15 1920x1080";
        // The factor is 1.75: 10 becomes 17.5 and is cut to 17, where rounding would give 18; 1280
        // becomes 2240 and 720 becomes 1260.
        QTest::newRow("168: products cut toward zero") << 168 << "17,17 2240x1260";
    }
    void placementFollowsMonitorDpi() {
        QFETCH(int, dpi);
        QFETCH(QString, bounds);
        Log log;
        FakePlatform platform(log);
        FakeEngine engine(log);
        // Must be set before RunHost, because the monitor is asked for its dpi while the window is
        // being placed.
        platform.dpi = dpi;
        platform.duringLoop = [&] { platform.Deliver(MessageKind::Destroy); };
        QCOMPARE(RunHost(platform, engine, {}), 0);
        QCOMPARE(QString::fromStdString(RectText(platform.createdBounds)), bounds);
        QCOMPARE(platform.createdTitle, std::string("Velkaro"));
        // The engine's view starts at the size of the client area.
        QVERIFY(Contains(log, "create-engine 1264x681"));
    }

    void titleBarFollowsAppMode_data() {
        QTest::addColumn<int>("atStart");  // -1: the setting cannot be read
        QTest::addColumn<int>("later");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("dark, then light") << 0 << 1 << QStringList{"title-bar dark", "title-bar light"};
        QTest::newRow("light, then dark") << 1 << 0 << QStringList{"title-bar light", "title-bar dark"};
        QTest::newRow("any non-zero value is light")
            << 2 << 0 << QStringList{"title-bar light", "title-bar dark"};
        QTest::newRow("unreadable: system default kept") << -1 << -1 << QStringList();
        // No title-bar entry is expected at the start, so the single dark one can come only from
        // the later change message.
        QTest::newRow("becomes readable later") << -1 << 0 << QStringList{"title-bar dark"};
    }
    void titleBarFollowsAppMode() {
        QFETCH(int, atStart);
        QFETCH(int, later);
        QFETCH(QStringList, expected);
        // Turns the -1 of the table into an empty optional, which is how the platform reports an
        // unreadable setting.
        auto value = [](int v) { return v < 0 ? std::nullopt : std::optional<std::uint32_t>(v); };
        Log log;
        FakePlatform platform(log);
        FakeEngine engine(log);
        platform.appsUseLightTheme = value(atStart);
        platform.duringLoop = [&] {
            // The setting changes before the message is delivered, since the message carries no
            // value and the host has to read the setting again.
            platform.appsUseLightTheme = value(later);
            platform.Deliver(MessageKind::ColorizationChanged);
            platform.Deliver(MessageKind::Destroy);
        };
        QCOMPARE(RunHost(platform, engine, {}), 0);
        QStringList titleBar;
        // rfind with position 0 can match only at the start of the entry, so this keeps the
        // entries that begin with "title-bar", in log order.
        for (const auto& e : log)
            if (e.rfind("title-bar", 0) == 0) titleBar << QString::fromStdString(e);
        QCOMPARE(titleBar, expected);
        // Applied once the window exists, before the engine starts.
        if (atStart >= 0)
            QVERIFY(IndexOf(log, "create-window") < IndexOf(log, expected.first().toStdString()));
    }

    // The whole run: services before content, the window shown only with the first frame and only once,
    // a normal close ending the loop with 0.
    void normalRun() {
        Log log;
        FakePlatform platform(log);
        FakeEngine engine(log);
        // Two frames are drawn so that a window shown again on the second one would add another
        // "show" to the log.
        platform.duringLoop = [&] {
            engine.controller->DrawFrame();
            engine.controller->DrawFrame();
            platform.Deliver(MessageKind::Destroy);  // the user closes the window
        };
        const int code = RunHost(platform, engine, RecordingPlugins(log, NativePluginNames()));
        QCOMPARE(code, 0);

        std::vector<std::string> registration;
        // Each plug-in asks for its registrar and registers before the next one starts, so the
        // entries come in pairs rather than in two blocks.
        for (const auto& name : NativePluginNames()) {
            registration.push_back("registrar " + name);
            registration.push_back("register " + name);
        }
        const std::vector<std::string> expectedNames{
            "app_links",    "audio_playback", "file_dialogs",         "push_cloud_core",
            "gallery_save", "geolocation",    "local_authentication", "sync_sqlite_extension",
            "pdf_printing", "sqlite",         "thermal_printers",     "url_launch"};
        // Spells the names out, because the expected log above is built from the same function and
        // would follow a changed list without complaint.
        QCOMPARE(NativePluginNames(), expectedNames);

        // The parent console is attached, so no console is allocated, and the theme setting is
        // unreadable by default, so no title-bar entry appears.
        std::vector<std::string> expected{"attach-console", "com-init", "register-class", "create-window",
                                          "create-engine 1264x681"};
        expected.insert(expected.end(), registration.begin(), registration.end());
        // The show action is queued with "next-frame" before "redraw" asks for a frame, so the
        // first frame cannot come too early and leave the window hidden. On closing, the engine is
        // released before the quit code is posted.
        for (const char* e : {"embed-view", "parent-content", "move-content 0,0 1264x681", "focus-content",
                              "next-frame", "redraw", "loop", "frame", "show", "frame", "offer",
                              "release-engine", "quit 0", "loop-end", "com-uninit", "unregister-class"})
            expected.push_back(e);
        // Compares the complete log, so an extra, missing or moved call fails the test; a new
        // logged call in the host has to be added to the expected list.
        QVERIFY2(log == expected, qPrintable(Joined(log)));
    }

    // An engine with an event loop of its own runs the program in it; closing the window ends that loop
    // and the program with the quit code, and the platform's bare loop is never started.
    void engineEventLoopRunsTheProgram() {
        Log log;
        FakePlatform platform(log);
        FakeEngine engine(log);
        // Stands in for the engine's own loop. It returns the quit code set by the Destroy
        // message, and a value here tells the host that the program has already run.
        engine.eventLoop = [&]() -> std::optional<int> {
            log.push_back("engine-loop");
            engine.controller->DrawFrame();
            platform.Deliver(MessageKind::Destroy);
            log.push_back("engine-loop-end");
            return platform.quitCode;
        };
        QCOMPARE(RunHost(platform, engine, {}), 0);
        // Contains matches whole entries, so "engine-loop" does not count as the platform's
        // "loop".
        QVERIFY2(!Contains(log, "loop"), qPrintable(Joined(log)));
        const int shown = IndexOf(log, "show");
        const int quit = IndexOf(log, "quit 0");
        // The window is shown and the quit code posted while the engine's loop is still running;
        // COM is closed after that loop has ended.
        QVERIFY2(IndexOf(log, "engine-loop") < shown && shown < quit &&
                     quit < IndexOf(log, "engine-loop-end") &&
                     IndexOf(log, "engine-loop-end") < IndexOf(log, "com-uninit"),
                 qPrintable(Joined(log)));
    }

    void failureExitsWithOneAndShowsNothing_data() {
        QTest::addColumn<bool>("windowFails");
        QTest::addColumn<bool>("engineFails");
        QTest::addColumn<bool>("viewFails");
        // One step fails per row. A failed window stops the run before an engine is made, while in
        // the other two rows a controller exists but lacks its engine or its view.
        QTest::newRow("window") << true << false << false;
        QTest::newRow("engine") << false << true << false;
        QTest::newRow("view") << false << false << true;
    }
    void failureExitsWithOneAndShowsNothing() {
        QFETCH(bool, windowFails);
        QFETCH(bool, engineFails);
        QFETCH(bool, viewFails);
        Log log;
        FakePlatform platform(log);
        FakeEngine engine(log);
        platform.creationFails = windowFails;
        engine.makesEngine = !engineFails;
        engine.makesView = !viewFails;
        QCOMPARE(RunHost(platform, engine, RecordingPlugins(log, NativePluginNames())), 1);
        // "app_links" is the first plug-in in the list, so its absence shows that registration
        // never began. A failed run also ends without the "com-uninit" that a normal run logs
        // after its loop.
        for (const char* never : {"show", "loop", "register app_links", "parent-content", "com-uninit"})
            QVERIFY2(!Contains(log, never), qPrintable(Joined(log)));
        // The engine that did start is shut down with the window.
        if (!windowFails) QVERIFY(Contains(log, "release-engine"));
    }

    // "offer" comes first in each row because the view sees a message before the window acts on
    // it. A result of 0 means the window answered itself; 7 is the fake's default procedure.
    void windowMessages_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("result");
        QTest::newRow("size: content fills the client area")
            << int(MessageKind::Size) << QStringList{"offer", "move-content 0,0 800x600"} << 0;
        QTest::newRow("activate: focus to the content")
            << int(MessageKind::Activate) << QStringList{"offer", "focus-content"} << 0;
        QTest::newRow("dpi change: the proposed rectangle")
            << int(MessageKind::DpiChanged) << QStringList{"offer", "move-window 100,50 1600x900"} << 0;
        // The window reacts but does not consume the message: default processing still follows and
        // supplies the result 7.
        QTest::newRow("font change: fonts reloaded, then default")
            << int(MessageKind::FontChange) << QStringList{"offer", "reload-fonts", "default"} << 7;
        QTest::newRow("other: default processing")
            << int(MessageKind::Other) << QStringList{"offer", "default"} << 7;
    }
    void windowMessages() {
        QFETCH(int, kind);
        QFETCH(QStringList, expected);
        QFETCH(int, result);
        Log log;
        FakePlatform platform(log);
        FakeEngine engine(log);
        // Uses the window directly, without RunHost, so no console or COM entries appear. It is
        // declared last and destroyed first, while the platform and engine it refers to still
        // exist.
        HostWindow window(platform, engine, {}, {});
        QVERIFY(window.Open("Velkaro", {10, 10}, {1280, 720}));
        // Changed after opening, so "move-content 0,0 800x600" proves that the client area is read
        // again when the size message arrives.
        platform.client = Rect{0, 0, 800, 600};
        // Drops the entries made while opening, leaving just the reaction to the one message sent
        // below.
        log.clear();
        Message message;
        message.kind = MessageKind(kind);
        // The edges give 1700 - 100 = 1600 and 950 - 50 = 900, the size expected in the
        // "move-window" entry. The other kinds are sent the same rectangle and must ignore it.
        message.suggested = Rect{100, 50, 1700, 950};
        platform.Deliver(message);
        QStringList got;
        for (const auto& e : log) got << QString::fromStdString(e);
        QCOMPARE(got, expected);
        QCOMPARE(int(platform.lastResult), result);
    }

    void messageHandledByTheViewStopsThere() {
        Log log;
        FakePlatform platform(log);
        FakeEngine engine(log);
        HostWindow window(platform, engine, {}, {});
        QVERIFY(window.Open("Velkaro", {10, 10}, {1280, 720}));
        // Can be set only after Open, which creates the controller. 42 differs from both 0 and 7,
        // so the result must have come from the view.
        engine.controller->handles = 42;
        window.SetExitOnClose(true);
        log.clear();
        for (MessageKind kind : {MessageKind::Other, MessageKind::Size, MessageKind::FontChange}) {
            platform.Deliver(kind);
            QCOMPARE(int(platform.lastResult), 42);
        }
        // Size and font change would otherwise add "move-content" and "reload-fonts"; their
        // absence shows that the window did nothing after the view had answered.
        QCOMPARE(log, (Log{"offer", "offer", "offer"}));
    }

    void debugConsole_data() {
        QTest::addColumn<bool>("parentConsole");
        QTest::addColumn<bool>("debugger");
        QTest::addColumn<bool>("allocates");
        QTest::addColumn<bool>("reopensOutput");
        QTest::addColumn<QStringList>("expected");
        // The debugger is present here too, so the row shows that an attached parent console takes
        // precedence over creating a new one.
        QTest::newRow("started from a console: attached, none created")
            << true << true << true << true << QStringList{"attach-console"};
        QTest::newRow("double-click without a debugger: no console")
            << false << false << true << true << QStringList{"attach-console"};
        QTest::newRow("debugger: new console")
            << false << true << true << true
            << QStringList{"attach-console", "alloc-console", "reopen-out",
                           "reopen-err",     "sync-streams",  "engine-resync"};
        // The duplicate replaces standard output alone; the error stream is still reopened, and
        // both stream syncs follow as usual.
        QTest::newRow("output cannot be reopened: duplicated")
            << false << true << true << false
            << QStringList{"attach-console", "alloc-console", "reopen-out",   "dup-out",
                           "reopen-err",     "sync-streams",  "engine-resync"};
        // Without a console there is nothing to reopen, so the stream steps and the syncs are all
        // skipped.
        QTest::newRow("no console could be allocated")
            << false << true << false << true << QStringList{"attach-console", "alloc-console"};
    }
    void debugConsole() {
        QFETCH(bool, parentConsole);
        QFETCH(bool, debugger);
        QFETCH(bool, allocates);
        QFETCH(bool, reopensOutput);
        QFETCH(QStringList, expected);
        Log log;
        FakePlatform platform(log);
        FakeEngine engine(log);
        platform.parentConsole = parentConsole;
        platform.debugger = debugger;
        platform.allocates = allocates;
        platform.reopensOutput = reopensOutput;
        platform.creationFails = true;  // only the start matters here
        RunHost(platform, engine, {});
        QStringList got;
        for (const auto& e : log) {
            // COM starts right after the console step, so the entries before "com-init" are the
            // console's own.
            if (e == "com-init") break;
            got << QString::fromStdString(e);
        }
        QCOMPARE(got, expected);
    }

    // The class is registered once per process and unregistered with the last window object.
    void windowClassLifetime() {
        Log log;
        FakePlatform platform(log);
        FakeEngine engine(log);
        {
            // Both objects live in an inner block, so their destructors run before the checks that
            // follow it.
            Win32Window first(platform);
            Win32Window second(platform);
            QVERIFY(first.Open("a", {0, 0}, {10, 10}));
            QVERIFY(second.Open("b", {0, 0}, {10, 10}));
            first.Close();
            QVERIFY(Win32Window::ClassRegistered());
        }
        QVERIFY(!Win32Window::ClassRegistered());
        // Two windows were opened but one registration is expected, so the second one must have
        // reused the class. The count also relies on earlier tests having left the class
        // unregistered.
        QCOMPARE(std::count(log.begin(), log.end(), "register-class"), 1);
        QCOMPARE(std::count(log.begin(), log.end(), "unregister-class"), 1);
        // Shows that unregistering leaves the process able to start over: a new window registers
        // the class a second time.
        Win32Window again(platform);
        QVERIFY(again.Open("c", {0, 0}, {10, 10}));
        QCOMPARE(std::count(log.begin(), log.end(), "register-class"), 2);
    }
};

// The fakes replace the desktop, so the tests need no GUI application object and can run without a
// display.
QTEST_GUILESS_MAIN(TstHost)
#include "tst_host.moc"
