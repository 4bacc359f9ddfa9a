#pragma once

// A plain top-level window: class registration, creation scaled to the monitor's DPI, the title bar
// that follows the user's app mode, one child window filling the client area, closing.

#include "host_types.h"
#include "platform.h"

#include <string>

namespace velkaro::host {

// Dark title bar when the user's app mode is dark; nothing when the setting cannot be read.
void ApplySystemTheme(Platform& platform, WindowHandle window);

class Win32Window {
public:
    explicit Win32Window(Platform& platform);
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Origin and size in logical pixels (96 per inch). False when the window or its content cannot be made.
    bool Open(const std::string& title, Point origin, Size size);
    void Reveal();
    void Close();
    void AttachContent(ContentHandle content);
    Rect ClientBounds();
    void SetExitOnClose(bool exitOnClose) { exitOnClose_ = exitOnClose; }

    WindowHandle Handle() const { return handle_; }
    ContentHandle Content() const { return content_; }

    // The platform layer reports the handle as soon as the window exists, before creation returns.
    void AdoptHandle(WindowHandle handle) { handle_ = handle; }

    virtual MessageResult HandleMessage(WindowHandle window, const Message& message);

    // Process-wide: live window objects and whether the window class is registered.
    static int LiveWindowCount();
    static bool ClassRegistered();

protected:
    virtual bool OnOpened() { return true; }
    virtual void OnClosing() {}
    Platform& platform() { return platform_; }

private:
    void UnregisterClassIfUnused();

    Platform& platform_;
    bool exitOnClose_ = false;
    WindowHandle handle_ = nullptr;
    ContentHandle content_ = nullptr;
};

}  // namespace velkaro::host
