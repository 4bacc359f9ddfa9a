// The host program's Windows entry point. It reads the command line itself and ignores its parameters.

#include "core/host_main.h"
#include "engine/engine_factory.h"
#include "win32_platform.h"

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
    // Qt reads the real command line on Windows; it only needs a program name here.
    static int argc = 1;
    static char programName[] = "Velkaro";
    static char* argv[] = {programName, nullptr};
    velkaro::host::Win32Platform platform;
    const auto engine = velkaro::host::CreateEngineLibrary(argc, argv);
    return velkaro::host::RunHost(platform, *engine, velkaro::host::CreateNativePlugins());
}
