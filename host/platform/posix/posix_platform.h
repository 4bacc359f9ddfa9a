#pragma once

// The host's platform layer on Linux and other POSIX systems, on top of Qt's window system support:
// the top-level window is a plain QWindow whose child is the engine's view.

#include "core/platform.h"

#include <QDBusVariant>
#include <QGuiApplication>
#include <QObject>
#include <QString>
#include <QWindow>

#include <memory>
#include <optional>

namespace velkaro::host {

// The desktop's colour-scheme preference mapped onto the app-mode value: 0 dark, 1 light.
// From the settings portal's "color-scheme" (1 prefers dark, 0 none, 2 light).
std::optional<std::uint32_t> AppModeFromPortalColorScheme(std::optional<std::uint32_t> value);
// From the desktop settings tool's output ("'prefer-dark'", "'default'", "'prefer-light'").
std::optional<std::uint32_t> AppModeFromSettingsOutput(const QString& output);

class TopLevelWindow final : public QWindow {
    Q_OBJECT
public:
    explicit TopLevelWindow(Win32Window* owner);
    void Detach() { owner_ = nullptr; }
    Win32Window* Owner() const { return owner_; }
    bool DefaultEvent(QEvent* event) { return QWindow::event(event); }
    // Delivers a message to the owner as the window system would.
    void Dispatch(const Message& message);

protected:
    bool event(QEvent* event) override;

private:
    Win32Window* owner_;
};

class PosixPlatform final : public QObject, public Platform {
    Q_OBJECT
public:
    // Qt's window system is this platform: the Qt application is made here.
    PosixPlatform(int& argc, char** argv);
    ~PosixPlatform() override;

    bool AttachParentConsole() override;
    bool DebuggerPresent() override;
    bool AllocateConsole() override { return false; }
    bool ReopenOnConsole(StandardStream) override { return false; }
    void DuplicateStandardOutput(StandardStream stream) override;
    void SyncRuntimeStreams() override;
    bool InitializeCom() override { return true; }
    void UninitializeCom() override {}
    std::optional<std::vector<std::u16string>> SplitCommandLine() override;
    std::string ModuleFileName() const override { return "app.so"; }
    char PathSeparator() const override { return '/'; }

    void RegisterWindowClass() override;
    void UnregisterWindowClass() override {}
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

private slots:
    void onPortalSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void WatchColorScheme();
    void LookUpColorScheme();
    void AskSettingsTool();
    void ColorSchemeAnswered(std::optional<std::uint32_t> mode);
    void DispatchColorSchemeChange();
    std::unique_ptr<QGuiApplication> app_;
    bool watching_ = false;
    std::optional<std::uint32_t> appMode_;  // the desktop's last answer
    bool lookingUp_ = false;
    bool answering_ = false;
};

}  // namespace velkaro::host
