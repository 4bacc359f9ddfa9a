// The host program: opens the main window, starts the UI engine with the application module from
// "data" beside the executable, and runs the event loop until the window is closed.

#include "core/host_main.h"
#include "engine/engine_factory.h"
#include "platform/posix/posix_platform.h"

int main(int argc, char** argv) {
    velkaro::host::PosixPlatform platform(argc, argv);
    const auto engine = velkaro::host::CreateEngineLibrary(argc, argv);
    return velkaro::host::RunHost(platform, *engine, velkaro::host::CreateNativePlugins());
}
