// A stand-in for the UI engine on Windows, without Qt: its view is a plain window that paints one
// colour, and everything the host asks of it, and every size it is given, goes to a log (UTF-8,
// one line per event) that the driver reads. The host program around it is the real one.
//
// Environment: VELKARO_STANDIN_LOG names the log (else standin.log); VELKARO_STANDIN_FAIL=engine or
// view makes the engine or its view fail to come up.

#include "core/host_main.h"
#include "core/host_window.h"
#include "engine/engine_factory.h"
#include "protocol.h"

#include <windows.h>
#include <windowsx.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>

namespace velkaro::host {

namespace {

// Class of the view window, registered by the engine's constructor and named again when the
// controller creates its view; the two uses must match or creation fails.
constexpr const wchar_t* kViewClass = L"VELKARO_STANDIN_VIEW";
// Private message from ForceRedraw to the view's own procedure. Values from WM_APP up to 0xBFFF
// are left to applications, so it cannot collide with a system message or with the registered
// ones, which start at 0xC000.
constexpr UINT kDrawFrame = WM_APP + 1;

std::wstring Environment(const wchar_t* name) {
    wchar_t buffer[1024];
    // On success the call returns the length without the terminator; when the buffer is too small
    // it returns the size needed, terminator included. So 1023 characters still fit, while a
    // longer value reads as empty, just like an unset one.
    const DWORD length = GetEnvironmentVariableW(name, buffer, DWORD(std::size(buffer)));
    if (length == 0 || length >= std::size(buffer)) return {};
    return std::wstring(buffer, length);
}

// One log for the process, opened at the first Get(), so the environment variable has to be set
// before that. Opening with "wb" empties an earlier log and keeps line ends as a bare \n.
class Log {
public:
    static Log& Get() {
        static Log log;
        return log;
    }
    // Takes a printf format the compiler does not check here: %s needs a narrow string, so pass
    // c_str() and never a std::string. If the log could not be opened, the call does nothing.
    void Line(const char* format, ...) {
        if (!file_) return;
        va_list arguments;
        va_start(arguments, format);
        std::vfprintf(file_, format, arguments);
        va_end(arguments);
        std::fputc('\n', file_);
        // Flushed after each line so that a reader in another process sees the event at once, and
        // so that the lines survive if the host dies.
        std::fflush(file_);
    }

private:
    Log() {
        std::wstring path = Environment(L"VELKARO_STANDIN_LOG");
        if (path.empty()) path = L"standin.log";
        file_ = _wfopen(path.c_str(), L"wb");
    }
    FILE* file_ = nullptr;
};

// A view without a parent is its own root, so this stays false until the view sits inside another
// window and that top-level window is shown.
bool RootVisible(HWND view) {
    const HWND root = GetAncestor(view, GA_ROOT);
    return root && root != view && IsWindowVisible(root);
}

class StandInRegistrar final : public PluginRegistrar {
public:
    explicit StandInRegistrar(std::string name) : name_(std::move(name)) {}
    std::string Name() const override { return name_; }

private:
    std::string name_;
};

class StandInController final : public ViewController {
public:
    // Members have their initial values before the body runs, which matters because
    // CreateWindowExW already sends messages to this object. Without a view, view_ stays null and
    // HasView() answers false.
    StandInController(int width, int height, bool engine, bool view) : engine_(engine) {
        if (!view) return;
        // Made as a hidden pop-up, as an engine that knows nothing of its host would make it: the
        // platform layer must turn it into a child of the host window.
        view_ = CreateWindowExW(0, kViewClass, L"", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                                GetModuleHandleW(nullptr), this);
    }
    ~StandInController() override {
        Log::Get().Line("release");
        // Destroying a host window destroys its children too, so the view may already be gone by
        // now.
        if (view_ && IsWindow(view_)) {
            // Detached first: DestroyWindow sends further messages, and with the pointer cleared
            // ViewProc passes them to default processing instead of to an object being destroyed.
            SetWindowLongPtrW(view_, GWLP_USERDATA, 0);
            DestroyWindow(view_);
        }
    }

    bool HasEngine() const override { return engine_; }
    bool HasView() const override { return view_ != nullptr; }
    ContentHandle NativeWindow() override {
        Log::Get().Line("native-window");
        return view_;
    }
    std::optional<MessageResult> OfferMessage(WindowHandle, const Message& message) override {
        if (message.id != protocol::Message(protocol::kViewHandles)) return std::nullopt;
        Log::Get().Line("view-handled");
        return protocol::kViewResult;
    }
    void ReloadSystemFonts() override { Log::Get().Line("reload-fonts"); }
    void OnNextFrame(std::function<void()> action) override {
        Log::Get().Line("next-frame");
        // Holds one action; a later call before the next frame replaces the earlier one.
        frameAction_ = std::move(action);
    }
    void ForceRedraw() override {
        Log::Get().Line("redraw");
        // Frames are drawn from the loop, as an engine's raster thread would hand them back.
        PostMessageW(view_, kDrawFrame, 0, 0);
    }
    PluginRegistrar* GetRegistrar(const std::string& name) override {
        Log::Get().Line("registrar %s", name.c_str());
        // Held by pointer so that the address handed out stays valid when the vector grows, until
        // the controller is destroyed. Asking twice for one name makes two registrars.
        registrars_.push_back(std::make_unique<StandInRegistrar>(name));
        return registrars_.back().get();
    }

    static LRESULT CALLBACK ViewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        // The controller's pointer travels as the last argument of CreateWindowExW and is stored
        // here, before later messages need it. A message arriving earlier finds null and gets
        // default processing.
        if (message == WM_NCCREATE) {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* self = reinterpret_cast<StandInController*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self) {
            if (const std::optional<LRESULT> result = self->Handle(window, message, wparam, lparam))
                return *result;
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }

private:
    // An empty result sends the message on to DefWindowProcW; a value, even 0, ends its handling.
    std::optional<LRESULT> Handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        if (message == kDrawFrame) {
            ++frames_;
            // Logged before the pending action runs, so visible tells the state the action found:
            // 0 if the host window is still hidden.
            Log::Get().Line("frame %d visible=%d", frames_, RootVisible(window) ? 1 : 0);
            if (frames_ == 1) {
                const HWND root = GetAncestor(window, GA_ROOT);
                Log::Get().Line("class-icon %s", GetClassLongPtrW(root, GCLP_HICON) ? "yes" : "no");
            }
            // Emptied before the call, so the action runs once and may itself register the next
            // one without losing it.
            if (auto action = std::exchange(frameAction_, nullptr)) action();
            InvalidateRect(window, nullptr, FALSE);
            return 0;
        }
        // Registered message ids are known only at run time, so they are compared here and cannot
        // be case labels below.
        if (message == protocol::Message(protocol::kSimulateDpiChange)) {
            // What Windows does when the window reaches a monitor of another DPI.
            RECT suggested{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam), 0, 0};
            // Width and height become edges: position (100, 50) with size 900 by 600 gives right
            // 1000 and bottom 650.
            suggested.right = suggested.left + LOWORD(wparam);
            suggested.bottom = suggested.top + HIWORD(wparam);
            const HWND root = GetAncestor(window, GA_ROOT);
            // 144 DPI is 150% scaling, given for both axes. Sent rather than posted, because
            // lparam points to a local rectangle that must outlive the handling.
            return SendMessageW(root, WM_DPICHANGED, MAKEWPARAM(144, 144),
                                reinterpret_cast<LPARAM>(&suggested));
        }
        if (message == protocol::Message(protocol::kMoveFocusAway)) {
            SetFocus(GetAncestor(window, GA_ROOT));
            // Read after SetFocus returns, so the answer is 0 if the host handed the focus
            // straight back to the view, else 1.
            return GetFocus() == window ? 0 : 1;
        }
        switch (message) {
            case WM_SIZE:
                Log::Get().Line("content-size %d %d", int(LOWORD(lparam)), int(HIWORD(lparam)));
                return 0;
            case WM_SETFOCUS:
                Log::Get().Line("content-focus");
                return 0;
            case WM_PAINT: {
                PAINTSTRUCT paint;
                // BeginPaint also marks the area as painted; without it Windows would keep sending
                // WM_PAINT.
                HDC dc = BeginPaint(window, &paint);
                HBRUSH brush = CreateSolidBrush(RGB(0x1E, 0x88, 0xE5));
                FillRect(dc, &paint.rcPaint, brush);
                DeleteObject(brush);
                EndPaint(window, &paint);
                return 0;
            }
            default:
                return std::nullopt;
        }
    }
    static int GET_X_LPARAM_(LPARAM lparam) { return int(short(LOWORD(lparam))); }
    static int GET_Y_LPARAM_(LPARAM lparam) { return int(short(HIWORD(lparam))); }

    bool engine_;
    HWND view_ = nullptr;
    int frames_ = 0;
    std::function<void()> frameAction_;
    std::vector<std::unique_ptr<StandInRegistrar>> registrars_;
};

class StandInEngine final : public EngineLibrary {
public:
    StandInEngine() {
        WNDCLASSW viewClass{};
        viewClass.lpfnWndProc = StandInController::ViewProc;
        viewClass.hInstance = GetModuleHandleW(nullptr);
        viewClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        viewClass.lpszClassName = kViewClass;
        RegisterClassW(&viewClass);
    }

    std::unique_ptr<ViewController> CreateViewController(int width, int height,
                                                         const EngineProject& project) override {
        Log& log = Log::Get();
        DWORD processes[8];
        // The count is 0 when no console is attached. With more than eight processes the call
        // returns the number needed, which is still above 0.
        log.Line("console %s", GetConsoleProcessList(processes, 8) > 0 ? "yes" : "no");
        log.Line("create-view %d %d", width, height);
        log.Line("assets %s", project.assetsDirectory.c_str());
        log.Line("icu %s", project.icuDataFile.c_str());
        log.Line("module %s", project.moduleFile.c_str());
        log.Line("arguments %d", int(project.entrypointArguments.size()));
        for (const std::string& argument : project.entrypointArguments)
            log.Line("argument [%s]", argument.c_str());
        const std::wstring fail = Environment(L"VELKARO_STANDIN_FAIL");
        // A failure is only reported through HasEngine() or HasView(); a controller is returned
        // either way, and with "engine" the view window is still created.
        return std::make_unique<StandInController>(width, height, fail != L"engine", fail != L"view");
    }
    void ResyncOutputStreams() override { Log::Get().Line("resync-output-streams"); }
};

}  // namespace

std::unique_ptr<EngineLibrary> CreateEngineLibrary(int&, char**) {
    return std::make_unique<StandInEngine>();
}

// Gives one entry for each name in NativePluginNames(). The callback captures nothing and logs the
// name of the registrar it receives, so the log shows which registrar each plugin was given.
std::vector<NativePlugin> CreateNativePlugins() {
    std::vector<NativePlugin> plugins;
    for (const std::string& name : NativePluginNames())
        plugins.push_back({name, [](PluginRegistrar* registrar) {
                               Log::Get().Line("register %s", registrar->Name().c_str());
                           }});
    return plugins;
}

}  // namespace velkaro::host
