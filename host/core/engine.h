#pragma once

// What the host needs of the UI engine: a view controller that runs the application module and
// gives a native child window to show it in.

#include "host_types.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velkaro::host {

// Where the application module lies; the paths are relative and handed to the engine as they are.
struct EngineProject {
    std::string assetsDirectory;
    std::string icuDataFile;
    std::string moduleFile;
    std::vector<std::string> entrypointArguments;  // UTF-8
};

// Built from the folder name, e.g. "data": "data/assets", "data/icudtl.dat", "data/app.so".
EngineProject MakeEngineProject(const std::string& folder, char separator, const std::string& moduleFileName);

// Hands a native plug-in its place in the engine.
class PluginRegistrar {
public:
    virtual ~PluginRegistrar() = default;
    virtual std::string Name() const = 0;
};

struct NativePlugin {
    std::string name;
    std::function<void(PluginRegistrar*)> registerWith;
};

class ViewController {
public:
    virtual ~ViewController() = default;  // shuts down view and engine
    virtual bool HasEngine() const = 0;
    virtual bool HasView() const = 0;
    virtual ContentHandle NativeWindow() = 0;
    // Puts the view into the top-level window itself, so that the engine knows its parent (focus,
    // activation, global coordinates of popups). False leaves the placing to the platform layer alone.
    virtual bool EmbedIn(WindowHandle parent) {
        (void)parent;
        return false;
    }
    // The view sees every top-level message first; a result means it handled the message.
    virtual std::optional<MessageResult> OfferMessage(WindowHandle window, const Message& message) = 0;
    virtual void ReloadSystemFonts() = 0;
    // Runs the action once, on the UI thread, when the engine has drawn its next frame.
    virtual void OnNextFrame(std::function<void()> action) = 0;
    // Schedules a frame even when the first one has already been drawn.
    virtual void ForceRedraw() = 0;
    virtual PluginRegistrar* GetRegistrar(const std::string& pluginName) = 0;
};

class EngineLibrary {
public:
    virtual ~EngineLibrary() = default;
    // Starts an engine with the module and a view of the given size (physical pixels).
    virtual std::unique_ptr<ViewController> CreateViewController(int width, int height,
                                                                 const EngineProject& project) = 0;
    // Called after the standard streams were pointed at a new console.
    virtual void ResyncOutputStreams() = 0;
    // An engine with an event loop of its own runs the program in it: the loop dispatches every message
    // of the thread to its window, and ends with the platform's quit message, whose code it returns.
    // None leaves the loop to the platform.
    virtual std::optional<int> RunEventLoop() { return std::nullopt; }
};

}  // namespace velkaro::host
