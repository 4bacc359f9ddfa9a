/*
 * Carries a top-level window from creation to destruction and keeps its content filling the client
 * area. Open creates the window hidden and hands over to OnOpened, where a derived class can
 * attach content; Reveal shows it later. Close and the Destroy message both run OnClosing, so that
 * hook must tolerate repeated calls. The window class is shared by the whole process and tied to
 * the count of live objects.
 */
#include "win32_window.h"

namespace velkaro::host {

namespace {

int g_liveWindows = 0;
bool g_classRegistered = false;

// Each product is cut toward zero, as the platform takes whole pixels.
int Scale(int value, double scale) {
    return static_cast<int>(value * scale);
}

}  // namespace

void ApplySystemTheme(Platform& platform, WindowHandle window) {
    const std::optional<std::uint32_t> light = platform.ReadAppsUseLightTheme();
    if (!light) return;
    platform.SetDarkTitleBar(window, *light == 0);
}

Win32Window::Win32Window(Platform& platform) : platform_(platform) {
    ++g_liveWindows;
}

Win32Window::~Win32Window() {
    // Counted out before Close, so that the last object's Close finds zero and unregisters the
    // class.
    --g_liveWindows;
    Close();
}

int Win32Window::LiveWindowCount() {
    return g_liveWindows;
}
bool Win32Window::ClassRegistered() {
    return g_classRegistered;
}

bool Win32Window::Open(const std::string& title, Point origin, Size size) {
    Close();
    if (!g_classRegistered) {
        platform_.RegisterWindowClass();
        g_classRegistered = true;
    }
    const double scale = platform_.MonitorDpiNear(origin) / 96.0;
    const int x = Scale(origin.x, scale);
    const int y = Scale(origin.y, scale);
    // The size is scaled apart from the origin: at 120 DPI the scale is 1.25, so x 10 becomes 12
    // and width 1280 becomes 1600, giving right 1612.
    const Rect bounds{x, y, x + Scale(size.width, scale), y + Scale(size.height, scale)};
    WindowHandle window = platform_.CreateTopLevel(title, bounds, this);
    if (!window) return false;
    handle_ = window;
    ApplySystemTheme(platform_, handle_);
    // On false the hidden window still exists; Close or the destructor destroys it.
    return OnOpened();
}

void Win32Window::Reveal() {
    if (handle_) platform_.ShowNormal(handle_);
}

void Win32Window::Close() {
    OnClosing();
    if (handle_) {
        WindowHandle window = handle_;
        // Cleared first because Destroy arrives during the call below; a nested Close then finds
        // nothing to destroy twice.
        handle_ = nullptr;
        platform_.DestroyTopLevel(window);
    }
    UnregisterClassIfUnused();
}

void Win32Window::UnregisterClassIfUnused() {
    if (g_liveWindows == 0 && g_classRegistered) {
        platform_.UnregisterWindowClass();
        g_classRegistered = false;
    }
}

void Win32Window::AttachContent(ContentHandle content) {
    content_ = content;
    platform_.SetContentParent(content, handle_);
    platform_.MoveContent(content, ClientBounds(), true);
    platform_.FocusContent(content);
}

Rect Win32Window::ClientBounds() {
    return handle_ ? platform_.ClientRect(handle_) : Rect{};
}

MessageResult Win32Window::HandleMessage(WindowHandle window, const Message& message) {
    switch (message.kind) {
        case MessageKind::Destroy:
            // The window can also go without Close, so the handle is dropped here too.
            handle_ = nullptr;
            OnClosing();
            UnregisterClassIfUnused();
            if (exitOnClose_) platform_.PostQuit(0);
            return 0;
        case MessageKind::DpiChanged:
            platform_.MoveTopLevel(window, message.suggested);
            return 0;
        case MessageKind::Size:
            if (content_) platform_.MoveContent(content_, ClientBounds(), true);
            return 0;
        case MessageKind::Activate:
            if (content_) platform_.FocusContent(content_);
            return 0;
        case MessageKind::ColorizationChanged:
            ApplySystemTheme(platform_, window);
            return 0;
        case MessageKind::FontChange:
        case MessageKind::Other:
            break;
    }
    return platform_.DefaultProcedure(window, message);
}

}  // namespace velkaro::host
