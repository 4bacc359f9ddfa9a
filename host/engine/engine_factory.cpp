/*
 * Builds the concrete engine and plug-in list behind core types.
 */
#include "engine_factory.h"

#include "engine/qt_engine.h"
#include "services/native_plugins.h"

namespace velkaro::host {

std::unique_ptr<EngineLibrary> CreateEngineLibrary(int& argc, char** argv) {
    // argc is held by reference and must outlive the library.
    return std::make_unique<QtEngineLibrary>(argc, argv);
}

std::vector<NativePlugin> CreateNativePlugins() {
    return NativePlugins();
}

}  // namespace velkaro::host
