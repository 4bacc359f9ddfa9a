#pragma once

// The host's platform layer on Windows, written against the Win32 API.

#include "core/platform.h"

#include <windows.h>

namespace velkaro::host {

// The window class's procedure: finds the window object and hands it the message.
LRESULT CALLBACK StaticWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Win32 message to the host's message, keeping the raw values for default processing.
Message ToHostMessage(UINT message, WPARAM wparam, LPARAM lparam);

class Win32Platform final : public Platform {
public:
    bool AttachParentConsole() override;
    bool DebuggerPresent() override;
    bool AllocateConsole() override;
    bool ReopenOnConsole(StandardStream stream) override;
    void DuplicateStandardOutput(StandardStream stream) override;
    void SyncRuntimeStreams() override;
    bool InitializeCom() override;
    void UninitializeCom() override;
    std::optional<std::vector<std::u16string>> SplitCommandLine() override;
    std::string ModuleFileName() const override { return "app.dll"; }
    char PathSeparator() const override { return '\\'; }

    void RegisterWindowClass() override;
    void UnregisterWindowClass() override;
    int MonitorDpiNear(Point point) override;
    WindowHandle CreateTopLevel(const std::string& title, Rect bounds, Win32Window* owner) override;
    void DestroyTopLevel(WindowHandle window) override;
    void ShowNormal(WindowHandle window) override;
    Rect ClientRect(WindowHandle window) override;
    void MoveTopLevel(WindowHandle window, Rect bounds) override;
    void SetContentParent(ContentHandle content, WindowHandle parent) override;
    void MoveContent(ContentHandle content, Rect bounds, bool repaint) override;
    void FocusContent(ContentHandle content) override;
    std::optional<std::uint32_t> ReadAppsUseLightTheme() override;
    void SetDarkTitleBar(WindowHandle window, bool dark) override;
    MessageResult DefaultProcedure(WindowHandle window, const Message& message) override;
    void PostQuit(int code) override;
    int RunMessageLoop() override;
};

}  // namespace velkaro::host
