#pragma once

// The main window: owns the engine's view controller, starts it when the window opens, registers the
// native plug-ins, puts the view in as content and shows the window with the engine's first frame.

#include "engine.h"
#include "win32_window.h"

#include <memory>
#include <string>
#include <vector>

namespace velkaro::host {

// The native plug-ins' names, in the order they are registered.
const std::vector<std::string>& NativePluginNames();

void RegisterNativePlugins(ViewController& controller, const std::vector<NativePlugin>& plugins);

class HostWindow : public Win32Window {
public:
    HostWindow(Platform& platform, EngineLibrary& engine, EngineProject project,
               std::vector<NativePlugin> plugins);
    ~HostWindow() override;

    MessageResult HandleMessage(WindowHandle window, const Message& message) override;
    ViewController* Controller() const { return controller_.get(); }

protected:
    bool OnOpened() override;
    void OnClosing() override;

private:
    EngineLibrary& engine_;
    EngineProject project_;
    std::vector<NativePlugin> plugins_;
    std::unique_ptr<ViewController> controller_;
};

}  // namespace velkaro::host
