#pragma once

// What the host needs of the operating system. The window logic and the start-up sequence are written
// against this interface only; platform/posix and platform/win implement it, tests fake it.

#include "host_types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velkaro::host {

class Win32Window;

enum class StandardStream { Output, Error };

class Platform {
public:
    virtual ~Platform() = default;

    // Process set-up.
    virtual bool AttachParentConsole() = 0;
    virtual bool DebuggerPresent() = 0;
    virtual bool AllocateConsole() = 0;
    // Reopens the stream for writing on the new console; false when that fails.
    virtual bool ReopenOnConsole(StandardStream stream) = 0;
    // Makes the stream's descriptor a duplicate of standard output's own descriptor.
    virtual void DuplicateStandardOutput(StandardStream stream) = 0;
    // Resynchronises the run-time library's stream objects with the standard streams.
    virtual void SyncRuntimeStreams() = 0;
    virtual bool InitializeCom() = 0;
    virtual void UninitializeCom() = 0;
    // The process's command line split into arguments (the program's path first); none when splitting fails.
    virtual std::optional<std::vector<std::u16string>> SplitCommandLine() = 0;
    // How the application module's file is called and how paths are joined here.
    virtual std::string ModuleFileName() const = 0;
    virtual char PathSeparator() const = 0;

    // Windows.
    virtual void RegisterWindowClass() = 0;
    virtual void UnregisterWindowClass() = 0;
    // DPI of the monitor nearest to the point (96 = 100 %).
    virtual int MonitorDpiNear(Point point) = 0;
    // Creates a hidden top-level window with outer bounds in physical pixels. The owner receives the
    // window's messages (HandleMessage) from creation on. Returns none on failure.
    virtual WindowHandle CreateTopLevel(const std::string& title, Rect bounds, Win32Window* owner) = 0;
    // Destroys the window; the owner receives the Destroy message while it goes.
    virtual void DestroyTopLevel(WindowHandle window) = 0;
    virtual void ShowNormal(WindowHandle window) = 0;
    virtual Rect ClientRect(WindowHandle window) = 0;
    virtual void MoveTopLevel(WindowHandle window, Rect bounds) = 0;
    virtual void SetContentParent(ContentHandle content, WindowHandle parent) = 0;
    virtual void MoveContent(ContentHandle content, Rect bounds, bool repaint) = 0;
    virtual void FocusContent(ContentHandle content) = 0;
    // The user's app mode: 0 means dark; none when the setting cannot be read.
    virtual std::optional<std::uint32_t> ReadAppsUseLightTheme() = 0;
    virtual void SetDarkTitleBar(WindowHandle window, bool dark) = 0;
    virtual MessageResult DefaultProcedure(WindowHandle window, const Message& message) = 0;

    // Message loop.
    virtual void PostQuit(int code) = 0;
    // Runs until the quit message arrives; returns its code.
    virtual int RunMessageLoop() = 0;
};

}  // namespace velkaro::host
