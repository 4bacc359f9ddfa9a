#pragma once

// The host's start-up sequence, written against the platform and engine interfaces so that the same
// steps run on every platform and under test.

#include "engine.h"
#include "platform.h"

#include <string>
#include <vector>

namespace velkaro::host {

// UTF-16 (null-terminated, or none) to UTF-8. Text that is not valid UTF-16 (an unpaired surrogate)
// gives an empty text, as does none.
std::string WideToUtf8(const char16_t* text);

// The program's arguments without its own path, as UTF-8; empty when the command line cannot be split.
std::vector<std::string> ReadCommandLineArguments(Platform& platform);

// Gives a debugged program a console and points the standard streams at it.
void AttachDebugConsole(Platform& platform, EngineLibrary& engine);

inline constexpr const char* kWindowTitle = "Velkaro";
inline constexpr Point kWindowOrigin{10, 10};
inline constexpr Size kWindowSize{1280, 720};
inline constexpr const char* kModuleFolder = "data";

// The whole program: console, COM, project, window, message loop. Returns the process's exit code:
// 1 when the window or the engine cannot be made (nothing is shown), else the quit code, 0 after a
// normal close.
int RunHost(Platform& platform, EngineLibrary& engine, std::vector<NativePlugin> plugins);

}  // namespace velkaro::host
