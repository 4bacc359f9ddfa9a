// Runs the Windows host program (linked with the stand-in engine) as a user and the system would, then
// checks the window it opened and the stand-in engine's log. Prints one line per failed check and ends
// with 0 only when every check held.
//
//   driver <host.exe> <log> <scenario> <dpi>
//   window       started from this console: the whole window at the given DPI, then closed
//   detached     started without a console: none is made
//   debugged     started under this driver as its debugger, without a console: a new console is made
//   engine-fails the engine cannot be created: exit code 1 and no window is ever shown

#include "protocol.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace protocol = velkaro::host::protocol;

constexpr auto kOpenTimeout = 30s;
constexpr auto kExitTimeout = 20s;
constexpr DWORD kHung = 0xDEAD;

int g_failures = 0;

void Check(bool ok, const std::string& what) {
    if (ok) {
        std::printf("ok   %s\n", what.c_str());
    } else {
        std::printf("FAIL %s\n", what.c_str());
        ++g_failures;
    }
    std::fflush(stdout);
}

std::string Text(const RECT& r) {
    std::ostringstream out;
    out << r.left << "," << r.top << " " << (r.right - r.left) << "x" << (r.bottom - r.top);
    return out.str();
}

bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A path from the Unix side becomes one under Wine's drive Z:.
std::wstring WindowsPath(std::wstring path) {
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    if (!path.empty() && path[0] == L'\\') path = L"Z:" + path;
    return path;
}

// Coordinates in physical pixels, as the host itself sees them.
void BecomeDpiAware() {
    using SetContextFn = BOOL(WINAPI*)(HANDLE);
    auto set = reinterpret_cast<SetContextFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext")));
    if (!set || !set(reinterpret_cast<HANDLE>(-4))) SetProcessDPIAware();
}

struct Run {
    PROCESS_INFORMATION process{};
    HANDLE started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> ended{false};
    std::atomic<bool> createFailed{false};
    DWORD exitCode = kHung;
};

// Starts the host and waits for its end on this thread, which a debugger must do.
void Launch(Run& run, std::wstring commandLine, DWORD flags) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr,
                        &startup, &run.process)) {
        run.createFailed = true;
        run.ended = true;
        SetEvent(run.started);
        return;
    }
    SetEvent(run.started);
    const auto deadline = Clock::now() + kOpenTimeout + kExitTimeout + 10s;
    if (flags & DEBUG_ONLY_THIS_PROCESS) {
        while (Clock::now() < deadline) {
            DEBUG_EVENT event{};
            if (!WaitForDebugEvent(&event, 200)) continue;
            DWORD status = DBG_CONTINUE;
            if (event.dwDebugEventCode == CREATE_PROCESS_DEBUG_EVENT && event.u.CreateProcessInfo.hFile)
                CloseHandle(event.u.CreateProcessInfo.hFile);
            if (event.dwDebugEventCode == LOAD_DLL_DEBUG_EVENT && event.u.LoadDll.hFile)
                CloseHandle(event.u.LoadDll.hFile);
            if (event.dwDebugEventCode == EXCEPTION_DEBUG_EVENT &&
                event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT)
                status = DBG_EXCEPTION_NOT_HANDLED;
            if (event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT) {
                run.exitCode = event.u.ExitProcess.dwExitCode;
                ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
                run.ended = true;
                return;
            }
            ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
        }
    } else {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (WaitForSingleObject(run.process.hProcess, DWORD(left.count())) == WAIT_OBJECT_0) {
            GetExitCodeProcess(run.process.hProcess, &run.exitCode);
            run.ended = true;
            return;
        }
    }
    TerminateProcess(run.process.hProcess, kHung);
    run.ended = true;
}

struct Search {
    DWORD processId;
    HWND found = nullptr;
};

HWND HostWindowOf(DWORD processId) {
    Search search{processId};
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto* s = reinterpret_cast<Search*>(context);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            if (owner == s->processId && std::wstring(name) == L"VELKARO_HOST_WINDOW") {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The host window once it is visible; none when the program ends or the time runs out first.
HWND WaitUntilShown(Run& run) {
    const auto deadline = Clock::now() + kOpenTimeout;
    while (Clock::now() < deadline && !run.ended) {
        HWND window = HostWindowOf(run.process.dwProcessId);
        if (window && IsWindowVisible(window)) return window;
        std::this_thread::sleep_for(50ms);
    }
    return nullptr;
}

// True when the program ended in time; a program that did not is ended here.
bool WaitForEnd(Run& run, std::thread& launcher) {
    const auto deadline = Clock::now() + kExitTimeout;
    while (!run.ended && Clock::now() < deadline) std::this_thread::sleep_for(50ms);
    const bool inTime = run.ended;
    if (!inTime) TerminateProcess(run.process.hProcess, kHung);
    launcher.join();
    return inTime && run.exitCode != kHung;
}

RECT WindowBounds(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

RECT ClientArea(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    return r;
}

// The view's rectangle in its parent's client coordinates.
RECT ViewBounds(HWND view, HWND parent) {
    RECT r = WindowBounds(view);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Wine's X11 driver may settle a size a moment after the move returned, with one more WM_SIZE; the
// view must have followed by then.
void CheckViewFillsClient(HWND top, HWND view, const std::string& when) {
    const auto deadline = Clock::now() + 3s;
    RECT client = ClientArea(top);
    RECT bounds = ViewBounds(view, top);
    while (!(bounds == client) && Clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
        client = ClientArea(top);
        bounds = ViewBounds(view, top);
    }
    Check(bounds == client,
          "view fills the client area " + when + ": " + Text(bounds) + ", client " + Text(client));
}

std::vector<std::string> ReadLog(const std::wstring& path) {
    std::vector<std::string> lines;
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file) return lines;
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), file)) > 0;) text.append(buffer, n);
    std::fclose(file);
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

int IndexOf(const std::vector<std::string>& log, const std::string& line) {
    for (size_t i = 0; i < log.size(); ++i)
        if (log[i] == line) return int(i);
    return -1;
}

bool Has(const std::vector<std::string>& log, const std::string& line) {
    return IndexOf(log, line) >= 0;
}

const char* const kPluginsInOrder[] = {
    "app_links",    "audio_playback", "file_dialogs",         "push_cloud_core",
    "gallery_save", "geolocation",    "local_authentication", "sync_sqlite_extension",
    "pdf_printing", "sqlite",         "thermal_printers",     "url_launch"};

// What the engine was told while the window opened: arguments without the program's path, the
// project's paths, the client size, the plug-ins in their order before the view was attached, and the
// first frame drawn while the window was still hidden.
void CheckOpening(const std::vector<std::string>& log, const RECT& openClient) {
    const std::vector<std::string> arguments{"arguments 6",
                                             "argument [--route=/income]",
                                             "argument [\xD0\xA1\xD0\xBA\xD0\xBB\xD0\xB0\xD0\xB4 \xE2\x84\x96"
                                             "1]",
                                             "argument [b c]",
                                             "argument []",
                                             "argument []",
                                             "argument [after]"};
    const int first = IndexOf(log, arguments[0]);
    bool inOrder = first >= 0 && size_t(first) + arguments.size() <= log.size();
    for (size_t i = 1; inOrder && i < arguments.size(); ++i) inOrder = log[size_t(first) + i] == arguments[i];
    Check(inOrder, "the engine receives the arguments without the program's path, a bad one as empty text");
    Check(Has(log, "module data\\app.dll") && Has(log, "icu data\\icudtl.dat") &&
              Has(log, "assets data\\assets"),
          "the project's paths are relative to data");
    const std::string created =
        "create-view " + std::to_string(openClient.right) + " " + std::to_string(openClient.bottom);
    Check(Has(log, created), "the view is created at the client size (" + created + ")");

    const int attached = IndexOf(log, "native-window");
    int previous = IndexOf(log, created);
    bool ordered = attached > 0 && previous >= 0;
    for (const char* name : kPluginsInOrder) {
        const int asked = IndexOf(log, std::string("registrar ") + name);
        const int registered = IndexOf(log, std::string("register ") + name);
        ordered = ordered && asked > previous && registered > asked && registered < attached;
        previous = registered;
    }
    Check(ordered, "the twelve plug-ins are registered in their order before the view is attached");

    const int nextFrame = IndexOf(log, "next-frame");
    const int redraw = IndexOf(log, "redraw");
    const int frame = IndexOf(log, "frame 1 visible=0");
    Check(attached < nextFrame && nextFrame < redraw && redraw < frame,
          "the window is hidden until the first frame, which is asked for after the view is attached");
    Check(Has(log,
              "content-size " + std::to_string(openClient.right) + " " + std::to_string(openClient.bottom)),
          "the view reports the client size");
}

std::string Utf8(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(size_t(size > 0 ? size - 1 : 0), '\0');
    if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), size, nullptr, nullptr);
    return out;
}

// The program's own resources as Windows reads them: version numbers and strings (US English, code
// page 1252), icon 101 and the manifest.
void CheckResources(const std::wstring& host) {
    DWORD ignored = 0;
    std::vector<char> info(GetFileVersionInfoSizeW(host.c_str(), &ignored));
    const bool read = !info.empty() && GetFileVersionInfoW(host.c_str(), 0, DWORD(info.size()), info.data());
    Check(read, "the program has a version resource");
    if (read) {
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length);
        const auto numbers = [](DWORD high, DWORD low) {
            return std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) + "." +
                   std::to_string(HIWORD(low)) + "." + std::to_string(LOWORD(low));
        };
        const std::string expected = std::string(VELKARO_VERSION) + "." + VELKARO_BUILD_NUMBER;
        Check(fixed && numbers(fixed->dwFileVersionMS, fixed->dwFileVersionLS) == expected &&
                  numbers(fixed->dwProductVersionMS, fixed->dwProductVersionLS) == expected,
              "numeric file and product version " + expected);
        const std::string product = std::string(VELKARO_VERSION) + "+" + VELKARO_BUILD_NUMBER;
        const std::pair<const wchar_t*, std::string> strings[] = {{L"CompanyName", "com.velkaro"},
                                                                  {L"FileDescription", "Velkaro"},
                                                                  {L"FileVersion", product},
                                                                  {L"InternalName", "Velkaro"},
                                                                  {L"OriginalFilename", "Velkaro.exe"},
                                                                  {L"ProductName", "Velkaro"},
                                                                  {L"ProductVersion", product}};
        for (const auto& [name, value] : strings) {
            wchar_t* text = nullptr;
            UINT chars = 0;
            const std::wstring path = std::wstring(L"\\StringFileInfo\\040904e4\\") + name;
            const bool found =
                VerQueryValueW(info.data(), path.c_str(), reinterpret_cast<void**>(&text), &chars);
            const std::string got = found && text ? Utf8(text) : "(none)";
            Check(got == value, "version string " + Utf8(name) + " is " + value + " (got " + got + ")");
        }
    }

    HMODULE image =
        LoadLibraryExW(host.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    Check(image != nullptr, "the program's resources can be read");
    if (!image) return;
    Check(FindResourceW(image, MAKEINTRESOURCEW(101), RT_GROUP_ICON) != nullptr, "icon resource 101");
    std::string manifest;
    if (HRSRC found = FindResourceW(image, MAKEINTRESOURCEW(1), RT_MANIFEST)) {
        if (HGLOBAL loaded = LoadResource(image, found))
            manifest.assign(static_cast<const char*>(LockResource(loaded)), SizeofResource(image, found));
    }
    Check(manifest.find("level=\"asInvoker\" uiAccess=\"false\"") != std::string::npos &&
              manifest.find(">PerMonitorV2<") != std::string::npos &&
              manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}") != std::string::npos,
          "the manifest: as the invoking user, PerMonitorV2, Windows 10 and later");
    FreeLibrary(image);
}

// The whole window at the given DPI: placement, title, icon, content, the messages the host handles,
// and the close that ends the program with 0.
void CheckWindow(Run& run, HWND top, int dpi) {
    const double scale = dpi / 96.0;
    const int x = int(10 * scale);
    const RECT expected{x, x, x + int(1280 * scale), x + int(720 * scale)};
    Check(WindowBounds(top) == expected, "placed at origin and size scaled by the DPI: " +
                                             Text(WindowBounds(top)) + ", expected " + Text(expected));
    wchar_t title[64] = {};
    GetWindowTextW(top, title, 64);
    Check(std::wstring(title) == L"Velkaro", "titled Velkaro");
    const LONG_PTR style = GetWindowLongPtrW(top, GWL_STYLE);
    Check((style & WS_OVERLAPPEDWINDOW) == WS_OVERLAPPEDWINDOW && !(style & WS_CHILD),
          "an overlapped top-level window");

    HWND view = FindWindowExW(top, nullptr, L"VELKARO_STANDIN_VIEW", nullptr);
    Check(view != nullptr, "the engine's view is a child of the host window");
    if (!view) return;
    const LONG_PTR viewStyle = GetWindowLongPtrW(view, GWL_STYLE);
    Check((viewStyle & WS_CHILD) && !(viewStyle & WS_POPUP) && IsWindowVisible(view),
          "the view was turned into a visible child window");
    CheckViewFillsClient(top, view, "when opened");

    // Shrinking below the system's minimum tracking size is refused; the view follows.
    const RECT before = WindowBounds(top);
    SetWindowPos(top, nullptr, 0, 0, 1, 1, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    const RECT shrunk = WindowBounds(top);
    Check(shrunk.right - shrunk.left >= GetSystemMetrics(SM_CXMINTRACK) &&
              shrunk.bottom - shrunk.top >= GetSystemMetrics(SM_CYMINTRACK) && shrunk.right - shrunk.left > 1,
          "the minimum size holds: " + Text(shrunk));
    CheckViewFillsClient(top, view, "after shrinking");
    SetWindowPos(top, nullptr, 0, 0, before.right - before.left, before.bottom - before.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CheckViewFillsClient(top, view, "after resizing back");

    // A monitor of another DPI: the window takes the proposed rectangle, the view follows.
    const RECT proposed{40, 30, 40 + 1500, 30 + 850};
    SendMessageW(view, protocol::Message(protocol::kSimulateDpiChange), MAKEWPARAM(1500, 850),
                 MAKELPARAM(40, 30));
    Check(WindowBounds(top) == proposed,
          "a DPI change moves the window to the proposed rectangle: " + Text(WindowBounds(top)));
    CheckViewFillsClient(top, view, "after the DPI change");

    // Activation puts the keyboard focus back into the view.
    const DWORD thread = GetWindowThreadProcessId(top, nullptr);
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    SendMessageW(view, protocol::Message(protocol::kMoveFocusAway), 0, 0);
    GetGUIThreadInfo(thread, &info);
    const bool movedAway = info.hwndFocus != view;
    SendMessageW(top, WM_ACTIVATE, WA_ACTIVE, 0);
    GetGUIThreadInfo(thread, &info);
    Check(movedAway && info.hwndFocus == view, "activating the window focuses the view");

    // The view sees messages first; one it handles never reaches default processing.
    Check(SendMessageW(top, protocol::Message(protocol::kViewHandles), 0, 0) == protocol::kViewResult,
          "a message the view handles returns the view's result");
    SendMessageW(top, WM_FONTCHANGE, 0, 0);
    SendMessageW(top, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    Check(IsWindow(top) && IsWindowVisible(top), "the window stays open through those messages");
    (void)run;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 5) {
        std::printf("usage: driver <host.exe> <log> <window|detached|debugged|engine-fails> <dpi>\n");
        return 2;
    }
    BecomeDpiAware();
    const std::wstring scenario = argv[3];
    const int dpi = _wtoi(argv[4]);
    const std::wstring host = WindowsPath(argv[1]);
    const std::wstring logPath = WindowsPath(argv[2]);
    DeleteFileW(logPath.c_str());
    SetEnvironmentVariableW(L"VELKARO_STANDIN_LOG", logPath.c_str());
    SetEnvironmentVariableW(L"VELKARO_STANDIN_FAIL", scenario == L"engine-fails" ? L"engine" : nullptr);

    // Cyrillic with the numero sign, a space inside quotes, an empty argument, and a lone surrogate
    // that no UTF-8 text can carry.
    std::wstring commandLine =
        L"\"" + host + L"\" --route=/income \"\u0421\u043a\u043b\u0430\u0434 \u21161\" \"b c\" \"\" bad";
    commandLine += wchar_t(0xD800);
    commandLine += L"end after";

    // "Started from a console window": this driver's own. Without a terminal Wine gives a console
    // program only bare standard handles, which no child can attach to; a real console replaces them.
    DWORD processes[4];
    if (scenario == L"window" && GetConsoleProcessList(processes, 4) == 0) {
        FreeConsole();
        AllocConsole();
    }

    DWORD flags = 0;
    if (scenario == L"detached") flags = DETACHED_PROCESS;
    if (scenario == L"debugged") flags = DETACHED_PROCESS | DEBUG_ONLY_THIS_PROCESS;

    Run run;
    std::thread launcher(Launch, std::ref(run), commandLine, flags);
    WaitForSingleObject(run.started, INFINITE);
    if (run.createFailed) {
        launcher.join();
        Check(false, "the host program starts");
        return 1;
    }

    if (scenario == L"engine-fails") {
        const bool ended = WaitForEnd(run, launcher);
        // Polled while it ran: a window that showed even for a moment would have been seen.
        Check(ended && run.exitCode == 1, "ends with exit code 1 (got " + std::to_string(run.exitCode) + ")");
        const std::vector<std::string> log = ReadLog(logPath);
        Check(!Has(log, "native-window") && !Has(log, "next-frame"),
              "no view is attached and nothing is drawn");
        Check(!Has(log, "registrar app_links"), "no plug-in is registered");
        Check(Has(log, "release"), "the failed engine is released");
        return g_failures ? 1 : 0;
    }

    HWND top = WaitUntilShown(run);
    Check(top != nullptr, "the window opens and is shown");
    RECT openClient{};
    if (top) {
        openClient = ClientArea(top);
        if (scenario == L"window") CheckWindow(run, top, dpi);
        PostMessageW(top, WM_CLOSE, 0, 0);
    }
    const bool ended = WaitForEnd(run, launcher);
    Check(ended && run.exitCode == 0,
          "closing the window ends the program with exit code 0 (got " + std::to_string(run.exitCode) + ")");

    const std::vector<std::string> log = ReadLog(logPath);
    Check(!log.empty(), "the stand-in engine wrote its log");
    if (top && scenario == L"window") CheckOpening(log, openClient);
    if (scenario == L"window" && dpi == 96) CheckResources(host);
    if (scenario == L"window") {
        Check(Has(log, "reload-fonts"), "a font change reloads the engine's fonts");
        Check(Has(log, "view-handled"), "the view was offered the message first");
        Check(GetConsoleProcessList(processes, 4) > 0, "the driver runs with a console");
        Check(Has(log, "class-icon yes"), "the window class carries the program's icon");
        Check(Has(log, "console yes") && !Has(log, "resync-output-streams"),
              "started from a console, the program attaches to it and makes none");
    }
    if (scenario == L"detached")
        Check(Has(log, "console no") && !Has(log, "resync-output-streams"),
              "started without a console or debugger, the program has none");
    if (scenario == L"debugged")
        Check(Has(log, "console yes") && Has(log, "resync-output-streams"),
              "started under a debugger without a console, the program makes one");
    Check(!log.empty() && log.back() == "release", "the engine is released when the window closes");
    return g_failures ? 1 : 0;
}
