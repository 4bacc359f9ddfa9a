#pragma once

// The UI engine on Qt Quick: a view controller is a Qt Quick window, shown as the host window's child,
// in which the application module's entry builds its root view.

#include "core/engine.h"

#include <velkaro/host_api.h>

#include <QLibrary>
#include <QPointer>
#include <QQuickWindow>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QGuiApplication;

namespace velkaro::host {

class QtPluginRegistrar final : public PluginRegistrar {
public:
    QtPluginRegistrar(std::string name, ServiceRegistry& registry)
        : name_(std::move(name)), registry_(registry) {}
    std::string Name() const override { return name_; }
    ServiceRegistry& Registry() const { return registry_; }

private:
    std::string name_;
    ServiceRegistry& registry_;
};

class QtViewController final : public ViewController {
public:
    QtViewController(int width, int height, const EngineProject& project, ServiceRegistry& registry);
    ~QtViewController() override;

    bool HasEngine() const override { return entry_ != nullptr; }
    bool HasView() const override { return view_ != nullptr; }
    ContentHandle NativeWindow() override;
    bool EmbedIn(WindowHandle parent) override;
    std::optional<MessageResult> OfferMessage(WindowHandle window, const Message& message) override;
    void ReloadSystemFonts() override;
    void OnNextFrame(std::function<void()> action) override;
    void ForceRedraw() override;
    PluginRegistrar* GetRegistrar(const std::string& pluginName) override;

    QQuickWindow* View() const { return view_.data(); }

private:
    // Runs the frame actions of a hidden window (the host shows it there) once the module's first
    // view is in it, or after kContentWaitMs without one.
    void RevealWithContent();
    void RunFrameActions();

    static constexpr int kContentWaitMs = 3000;

    ServiceRegistry& registry_;
    AppEntry entry_ = nullptr;
    QPointer<QQuickWindow> view_;
    QPointer<QWindow> host_;  // the host's window as Qt knows it, once the view is embedded
    HostContext context_;
    std::vector<std::function<void()>> frameActions_;
    bool revealPending_ = false;
    QMetaObject::Connection contentArrived_;
    bool firstFrameReported_ = false;
    std::map<std::string, std::unique_ptr<QtPluginRegistrar>> registrars_;
};

class QtEngineLibrary final : public EngineLibrary {
public:
    // The Qt application is made on the first view when the platform layer has not made one.
    QtEngineLibrary(int& argc, char** argv);
    ~QtEngineLibrary() override;

    std::unique_ptr<ViewController> CreateViewController(int width, int height,
                                                         const EngineProject& project) override;
    void ResyncOutputStreams() override;
    std::optional<int> RunEventLoop() override;

    ServiceRegistry& Registry() { return registry_; }

private:
    int& argc_;
    char** argv_;
    std::unique_ptr<QGuiApplication> app_;
    ServiceRegistry registry_;  // lives as long as the process: the module may keep what it found
};

}  // namespace velkaro::host
