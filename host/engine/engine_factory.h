#pragma once

// The Qt engine and the native plug-ins, reachable from platform code that does not see Qt.

#include "core/engine.h"

#include <memory>
#include <vector>

namespace velkaro::host {

// Creates the Qt application on first use when the platform layer has not made one.
std::unique_ptr<EngineLibrary> CreateEngineLibrary(int& argc, char** argv);

std::vector<NativePlugin> CreateNativePlugins();

}  // namespace velkaro::host
