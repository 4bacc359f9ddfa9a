/*
 * Implements the host's platform calls with Win32: console streams, COM, window creation and
 * placement, DPI, theme and the message loop. The window class is registered before a top-level
 * window is created, since creation finds the class by name. The creation call carries the owning
 * Win32Window into the window procedure, which stores it in the window's user data and from then
 * on turns each message into a host Message for it. Messages the owner leaves to the system can
 * come back through DefaultProcedure with their raw values. The loop runs until PostQuit's message
 * is taken from the queue, and its code becomes the loop's result.
 */
#include "win32_platform.h"

#include "core/win32_window.h"
#include "resource.h"

#include <dwmapi.h>
#include <io.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdio>
#include <iostream>

namespace velkaro::host {

namespace {

constexpr const wchar_t* kWindowClassName = L"VELKARO_HOST_WINDOW";
constexpr const wchar_t* kPersonalizeKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr const wchar_t* kAppsUseLightTheme = L"AppsUseLightTheme";
// Older SDKs lack these names; the values are fixed by Windows.
constexpr DWORD kDarkModeAttribute = 20;
constexpr UINT kDpiChanged = 0x02E0;
constexpr UINT kColorizationChanged = 0x0320;

HWND Hwnd(void* handle) {
    return static_cast<HWND>(handle);
}

// UTF-8 to UTF-16, in two calls: the first measures, the second fills. The length is passed
// explicitly, so no terminator is counted: the two bytes of "é" give a size of 1. Empty text
// returns early because the system call treats a zero length as an error.
std::wstring Widen(const std::string& text) {
    if (text.empty()) return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    if (size <= 0) return {};
    std::wstring out(size_t(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size);
    return out;
}

// Looked up at run time because older Windows lacks the function; without it the frame just stays
// unscaled. It has effect only while WM_NCCREATE is being handled.
void EnableNonClientScaling(HWND window) {
    HMODULE user32 = LoadLibraryW(L"User32.dll");
    if (!user32) return;
    using EnableNonClientDpiScalingFn = BOOL(WINAPI*)(HWND);
    auto enable = reinterpret_cast<EnableNonClientDpiScalingFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable) enable(window);
    FreeLibrary(user32);
}

}  // namespace

Message ToHostMessage(UINT id, WPARAM wparam, LPARAM lparam) {
    Message message;
    message.id = id;
    message.wparam = wparam;
    message.lparam = lparam;
    switch (id) {
        case WM_DESTROY:
            message.kind = MessageKind::Destroy;
            break;
        case kDpiChanged: {
            message.kind = MessageKind::DpiChanged;
            const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
            // The rectangle belongs to the sender and is valid only during this message, so its
            // edges are copied by value.
            if (suggested)
                message.suggested = Rect{int(suggested->left), int(suggested->top), int(suggested->right),
                                         int(suggested->bottom)};
            break;
        }
        case WM_SIZE:
            message.kind = MessageKind::Size;
            break;
        case WM_ACTIVATE:
            message.kind = MessageKind::Activate;
            break;
        case kColorizationChanged:
            message.kind = MessageKind::ColorizationChanged;
            break;
        case WM_FONTCHANGE:
            message.kind = MessageKind::FontChange;
            break;
        default:
            break;
    }
    return message;
}

LRESULT CALLBACK StaticWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // WM_NCCREATE brings the owner passed to CreateWindowExW. Storing it and handing over the
    // handle here, before that call returns, lets the messages sent during creation already reach
    // an owner that has its handle.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        auto* owner = static_cast<Win32Window*>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
        EnableNonClientScaling(window);
        if (owner) owner->AdoptHandle(window);
        return DefWindowProcW(window, message, wparam, lparam);
    }
    auto* owner = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Some messages arrive before WM_NCCREATE, when the user data is still zero; they get the
    // default handling, as do those after the owner is cleared.
    if (!owner) return DefWindowProcW(window, message, wparam, lparam);
    const LRESULT result = owner->HandleMessage(window, ToHostMessage(message, wparam, lparam));
    // The window's last message: later messages must not reach an object that may be gone by then.
    if (message == WM_NCDESTROY) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    return result;
}

bool Win32Platform::AttachParentConsole() {
    return AttachConsole(ATTACH_PARENT_PROCESS) != 0;
}

bool Win32Platform::DebuggerPresent() {
    return IsDebuggerPresent() != 0;
}

bool Win32Platform::AllocateConsole() {
    return AllocConsole() != 0;
}

bool Win32Platform::ReopenOnConsole(StandardStream stream) {
    FILE* reopened = nullptr;
    FILE* target = stream == StandardStream::Output ? stdout : stderr;
    // CONOUT$ names the console's output even when the standard handles are redirected, so a
    // console must be attached first. Zero from freopen_s means success.
    return freopen_s(&reopened, "CONOUT$", "w", target) == 0;
}

void Win32Platform::DuplicateStandardOutput(StandardStream stream) {
    _dup2(_fileno(stdout), stream == StandardStream::Output ? 1 : 2);
}

void Win32Platform::SyncRuntimeStreams() {
    std::ios::sync_with_stdio();
}

bool Win32Platform::InitializeCom() {
    // Success includes the case where COM was already initialised on this thread in the same mode.
    // Each success has to be paired with one UninitializeCom on the same thread.
    return SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

void Win32Platform::UninitializeCom() {
    CoUninitialize();
}

std::optional<std::vector<std::u16string>> Win32Platform::SplitCommandLine() {
    int count = 0;
    wchar_t** split = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!split) return std::nullopt;
    std::vector<std::u16string> arguments;
    // wchar_t is 16 bits on Windows, so the units can be read as char16_t. The strings are copied
    // because the array and its text are one block, released by the single LocalFree below.
    for (int i = 0; i < count; ++i) arguments.emplace_back(reinterpret_cast<const char16_t*>(split[i]));
    LocalFree(split);
    return arguments;
}

void Win32Platform::RegisterWindowClass() {
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = StaticWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(IDI_APP_ICON));
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // No background brush: Windows does not erase the client area, which would flash before the
    // content is drawn.
    windowClass.hbrBackground = nullptr;
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = kWindowClassName;
    RegisterClassW(&windowClass);
}

void Win32Platform::UnregisterWindowClass() {
    UnregisterClassW(kWindowClassName, nullptr);
}

int Win32Platform::MonitorDpiNear(Point point) {
    const HMONITOR monitor = MonitorFromPoint(POINT{point.x, point.y}, MONITOR_DEFAULTTONEAREST);
    // Per-monitor DPI lives in Shcore, which older Windows lacks; then the desktop's DPI stands.
    if (HMODULE shcore = LoadLibraryW(L"Shcore.dll")) {
        using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
        auto getDpi = reinterpret_cast<GetDpiForMonitorFn>(
            reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")));
        UINT dpiX = 0, dpiY = 0;
        // The call must finish before Shcore is released, as the function pointer dies with the
        // library. A monitor at 150 percent scaling gives 144.
        const bool ok = getDpi && SUCCEEDED(getDpi(monitor, 0, &dpiX, &dpiY));
        FreeLibrary(shcore);
        if (ok && dpiX > 0) return int(dpiX);
    }
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

WindowHandle Win32Platform::CreateTopLevel(const std::string& title, Rect bounds, Win32Window* owner) {
    const std::wstring wideTitle = Widen(title);
    // The bounds cover the whole window, frame and title bar included. Without WS_VISIBLE it
    // starts hidden, until ShowNormal. The result is null on failure.
    HWND window =
        CreateWindowExW(0, kWindowClassName, wideTitle.c_str(), WS_OVERLAPPEDWINDOW, bounds.left, bounds.top,
                        bounds.width(), bounds.height(), nullptr, nullptr, GetModuleHandleW(nullptr), owner);
    return window;
}

void Win32Platform::DestroyTopLevel(WindowHandle window) {
    // The destroy messages are sent before this returns, so the owner handles them inside the
    // call.
    DestroyWindow(Hwnd(window));
}

void Win32Platform::ShowNormal(WindowHandle window) {
    ShowWindow(Hwnd(window), SW_SHOWNORMAL);
}

Rect Win32Platform::ClientRect(WindowHandle window) {
    RECT rect{};
    GetClientRect(Hwnd(window), &rect);
    return Rect{int(rect.left), int(rect.top), int(rect.right), int(rect.bottom)};
}

void Win32Platform::MoveTopLevel(WindowHandle window, Rect bounds) {
    SetWindowPos(Hwnd(window), nullptr, bounds.left, bounds.top, bounds.width(), bounds.height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Platform::SetContentParent(ContentHandle content, WindowHandle parent) {
    HWND child = Hwnd(content);
    // A window that SetParent moves must be a child window first: a pop-up or overlapped window keeps
    // its own activation and screen coordinates under a new parent. An engine that placed its view
    // itself has done both already.
    const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
    const LONG_PTR childStyle = (style & ~LONG_PTR(WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU |
                                                   WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) |
                                WS_CHILD | WS_CLIPSIBLINGS;
    if (style != childStyle) SetWindowLongPtrW(child, GWL_STYLE, childStyle);
    // Checked after the style change, because for a pop-up GetParent answers with the owner window
    // instead of the parent.
    if (GetParent(child) != Hwnd(parent)) SetParent(child, Hwnd(parent));
    // Windows caches the frame's measurements; a changed style needs SWP_FRAMECHANGED to take
    // effect, while the other flags keep size, place and order.
    if (style != childStyle)
        SetWindowPos(child, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Shown with its parent: the top-level window stays hidden until the engine's first frame.
    // (IsWindowVisible would answer for the hidden parent too.)
    if (!(GetWindowLongPtrW(child, GWL_STYLE) & WS_VISIBLE)) ShowWindow(child, SW_SHOWNA);
}

void Win32Platform::MoveContent(ContentHandle content, Rect bounds, bool repaint) {
    MoveWindow(Hwnd(content), bounds.left, bounds.top, bounds.width(), bounds.height(),
               repaint ? TRUE : FALSE);
}

void Win32Platform::FocusContent(ContentHandle content) {
    SetFocus(Hwnd(content));
}

std::optional<std::uint32_t> Win32Platform::ReadAppsUseLightTheme() {
    DWORD value = 0;
    DWORD size = sizeof(value);
    const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, kAppsUseLightTheme,
                                        RRF_RT_REG_DWORD, nullptr, &value, &size);
    // A missing value, or one that is not a DWORD, gives no answer rather than a default.
    if (status != ERROR_SUCCESS) return std::nullopt;
    return std::uint32_t(value);
}

void Win32Platform::SetDarkTitleBar(WindowHandle window, bool dark) {
    const BOOL enable = dark ? TRUE : FALSE;
    // The attribute takes a four-byte BOOL, not a C++ bool. Windows versions that don't know it
    // return an error, which is ignored, and the title bar stays as it was.
    DwmSetWindowAttribute(Hwnd(window), kDarkModeAttribute, &enable, sizeof(enable));
}

MessageResult Win32Platform::DefaultProcedure(WindowHandle window, const Message& message) {
    return DefWindowProcW(Hwnd(window), message.id, WPARAM(message.wparam), LPARAM(message.lparam));
}

void Win32Platform::PostQuit(int code) {
    PostQuitMessage(code);
}

int Win32Platform::RunMessageLoop() {
    MSG message{};
    // GetMessageW returns 0 for WM_QUIT and -1 on an error, so comparing with > 0 ends the loop on
    // both.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return int(message.wParam);
}

}  // namespace velkaro::host
