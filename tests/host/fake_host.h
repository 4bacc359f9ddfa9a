/*
 * Lets a test run the host without a real desktop: the test sets the answers, the host calls the
 * fakes, and the fakes append short text entries to one shared log whose order the test compares.
 * CreateTopLevel ties a window to the platform, after which Deliver can send it messages, and
 * CreateViewController leaves a pointer through which the test draws frames. The loop returns as
 * soon as duringLoop has run, so whatever should happen while the program is running goes into
 * that callback. The log is held by reference and must outlive the fakes, because releasing the
 * controller still writes to it.
 */
#pragma once

// A scripted platform and engine that record, in one log, every call the host makes of them.

#include "core/engine.h"
#include "core/platform.h"
#include "core/win32_window.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velkaro::host::testing {

using Log = std::vector<std::string>;

// Compares whole entries, so "loop" is not found in a log that holds just "loop-end" or
// "engine-loop".
inline bool Contains(const Log& log, const std::string& entry) {
    for (const auto& e : log)
        if (e == entry) return true;
    return false;
}

// Gives the position of the first match; an absent entry gives -1, which compares as earlier than
// every real position.
inline int IndexOf(const Log& log, const std::string& entry) {
    for (std::size_t i = 0; i < log.size(); ++i)
        if (log[i] == entry) return int(i);
    return -1;
}

// Writes the corner and the size, not the far edges: {100, 50, 1700, 950} becomes "100,50
// 1600x900".
inline std::string RectText(Rect r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

class FakePlatform final : public Platform {
public:
    explicit FakePlatform(Log& log) : log_(log) {}

    // Script.
    bool parentConsole = true;
    bool debugger = false;
    bool allocates = true;
    bool reopensOutput = true;
    bool reopensError = true;
    // The first item is the program's own path; an empty optional stands for a command line that
    // could not be split.
    std::optional<std::vector<std::u16string>> commandLine = std::vector<std::u16string>{u"C:\\Velkaro.exe"};
    int dpi = 96;
    bool creationFails = false;
    // Smaller than the 1280x720 window expected at 96 dpi, so a view sized from the outer bounds
    // would show up in the log.
    Rect client{0, 0, 1264, 681};
    std::optional<std::uint32_t> appsUseLightTheme;
    std::function<void()> duringLoop;  // what happens while the loop runs (frames, the user)
    // Differs from the 0 expected for messages the window handles itself, so lastResult tells
    // which side answered.
    std::optional<MessageResult> defaultResult = 7;

    // Observed.
    Rect createdBounds;
    std::string createdTitle;
    // The window that delivered messages go to: null before creation and after destruction, and
    // replaced when another window is created.
    Win32Window* owner = nullptr;
    WindowHandle window = reinterpret_cast<WindowHandle>(0x1000);
    std::optional<int> quitCode;

    // Without a window the message is dropped and lastResult keeps its earlier value.
    void Deliver(const Message& message) {
        if (owner) lastResult = owner->HandleMessage(window, message);
    }
    void Deliver(MessageKind kind) {
        Message message;
        message.kind = kind;
        Deliver(message);
    }
    MessageResult lastResult = -1;

    // The comma operator logs the call first and then yields the scripted answer.
    bool AttachParentConsole() override { return record("attach-console"), parentConsole; }
    // Leaves no log entry, like MonitorDpiNear and ClientRect, so expected logs do not list it.
    bool DebuggerPresent() override { return debugger; }
    bool AllocateConsole() override { return record("alloc-console"), allocates; }
    bool ReopenOnConsole(StandardStream s) override {
        record(s == StandardStream::Output ? "reopen-out" : "reopen-err");
        return s == StandardStream::Output ? reopensOutput : reopensError;
    }
    void DuplicateStandardOutput(StandardStream s) override {
        record(s == StandardStream::Output ? "dup-out" : "dup-err");
    }
    void SyncRuntimeStreams() override { record("sync-streams"); }
    bool InitializeCom() override { return record("com-init"), true; }
    void UninitializeCom() override { record("com-uninit"); }
    std::optional<std::vector<std::u16string>> SplitCommandLine() override { return commandLine; }
    std::string ModuleFileName() const override { return "app.so"; }
    char PathSeparator() const override { return '\\'; }

    void RegisterWindowClass() override { record("register-class"); }
    void UnregisterWindowClass() override { record("unregister-class"); }
    int MonitorDpiNear(Point) override { return dpi; }
    WindowHandle CreateTopLevel(const std::string& title, Rect bounds, Win32Window* creator) override {
        record("create-window");
        // The attempt is already logged, but owner stays null, so a later Deliver has nobody to
        // reach.
        if (creationFails) return nullptr;
        createdTitle = title;
        createdBounds = bounds;
        owner = creator;
        // The window gets its handle before this call returns, so it can already use it when
        // creation is reported back.
        creator->AdoptHandle(window);
        return window;
    }
    void DestroyTopLevel(WindowHandle handle) override {
        record("destroy-window");
        Win32Window* o = owner;
        // Cleared before the message goes out, so a second destroy from inside the handler sends
        // no further Destroy and later deliveries are dropped.
        owner = nullptr;
        Message message;
        message.kind = MessageKind::Destroy;
        if (o) o->HandleMessage(handle, message);
    }
    void ShowNormal(WindowHandle) override { record("show"); }
    Rect ClientRect(WindowHandle) override { return client; }
    void MoveTopLevel(WindowHandle, Rect bounds) override { record("move-window " + RectText(bounds)); }
    void SetContentParent(ContentHandle, WindowHandle) override { record("parent-content"); }
    void MoveContent(ContentHandle, Rect bounds, bool) override {
        record("move-content " + RectText(bounds));
    }
    void FocusContent(ContentHandle) override { record("focus-content"); }
    std::optional<std::uint32_t> ReadAppsUseLightTheme() override { return appsUseLightTheme; }
    void SetDarkTitleBar(WindowHandle, bool dark) override {
        record(dark ? "title-bar dark" : "title-bar light");
    }
    MessageResult DefaultProcedure(WindowHandle, const Message&) override {
        record("default");
        return *defaultResult;
    }
    void PostQuit(int code) override {
        record("quit " + std::to_string(code));
        quitCode = code;
    }
    int RunMessageLoop() override {
        record("loop");
        if (duringLoop) duringLoop();
        record("loop-end");
        // The -1 tells a loop that ended without PostQuit from one that was closed with code 0.
        return quitCode.value_or(-1);
    }

private:
    void record(const std::string& entry) { log_.push_back(entry); }
    Log& log_;
};

class FakeController final : public ViewController {
public:
    FakeController(Log& log, bool engine, bool view) : log_(log), engine_(engine), view_(view) {}
    ~FakeController() override { log_.push_back("release-engine"); }

    std::optional<MessageResult> handles;  // what the view answers to every message, if anything
    std::function<void()> frameAction;

    // The engine draws a frame: a pending next-frame action runs once.
    void DrawFrame() {
        log_.push_back("frame");
        // Empties frameAction before the call, so an action that asks for another frame is kept
        // for the next DrawFrame instead of being erased.
        if (auto action = std::exchange(frameAction, nullptr)) action();
    }

    bool HasEngine() const override { return engine_; }
    bool HasView() const override { return view_; }
    ContentHandle NativeWindow() override { return reinterpret_cast<ContentHandle>(0x2000); }
    bool EmbedIn(WindowHandle parent) override {
        // The two texts make a missing parent visible when logs are compared.
        log_.push_back(parent ? "embed-view" : "embed-view without parent");
        return false;
    }
    std::optional<MessageResult> OfferMessage(WindowHandle, const Message&) override {
        log_.push_back("offer");
        return handles;
    }
    void ReloadSystemFonts() override { log_.push_back("reload-fonts"); }
    void OnNextFrame(std::function<void()> action) override {
        log_.push_back("next-frame");
        // Holds one action at a time: a second request before the frame replaces the first.
        frameAction = std::move(action);
    }
    void ForceRedraw() override { log_.push_back("redraw"); }
    PluginRegistrar* GetRegistrar(const std::string& name) override {
        log_.push_back("registrar " + name);
        // Each call makes a new registrar, even for a repeated name. Holding them by pointer keeps
        // earlier addresses valid while the vector grows; they live as long as the controller.
        registrars_.push_back(std::make_unique<Registrar>(name));
        return registrars_.back().get();
    }

private:
    struct Registrar final : PluginRegistrar {
        explicit Registrar(std::string n) : name(std::move(n)) {}
        std::string Name() const override { return name; }
        std::string name;
    };
    Log& log_;
    bool engine_;
    bool view_;
    std::vector<std::unique_ptr<Registrar>> registrars_;
};

class FakeEngine final : public EngineLibrary {
public:
    explicit FakeEngine(Log& log) : log_(log) {}

    // With this or makesView false a controller is still returned; it reports the missing part
    // through HasEngine or HasView.
    bool makesEngine = true;
    bool makesView = true;
    EngineProject project;
    // Not owned: the caller of CreateViewController holds the controller, so use this pointer only
    // until "release-engine" is logged.
    FakeController* controller = nullptr;

    std::unique_ptr<ViewController> CreateViewController(int width, int height,
                                                         const EngineProject& p) override {
        log_.push_back("create-engine " + std::to_string(width) + "x" + std::to_string(height));
        // Copied, so a test can still read the project after the run is over.
        project = p;
        auto made = std::make_unique<FakeController>(log_, makesEngine, makesView);
        controller = made.get();
        return made;
    }
    void ResyncOutputStreams() override { log_.push_back("engine-resync"); }
    std::function<std::optional<int>()> eventLoop;  // none: the platform's loop runs the program
    std::optional<int> RunEventLoop() override { return eventLoop ? eventLoop() : std::nullopt; }

private:
    Log& log_;
};

// Plug-ins that note their registration in the log, under the real names and order.
inline std::vector<NativePlugin> RecordingPlugins(Log& log, const std::vector<std::string>& names) {
    // Each entry takes its name from the registrar received, not from the list, so a plug-in given
    // the wrong registrar shows in the log. The callbacks keep a reference to the log, which must
    // outlive them.
    std::vector<NativePlugin> plugins;
    for (const std::string& name : names)
        plugins.push_back(
            {name, [&log](PluginRegistrar* registrar) { log.push_back("register " + registrar->Name()); }});
    return plugins;
}

}  // namespace velkaro::host::testing
