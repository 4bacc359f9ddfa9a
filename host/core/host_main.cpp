/*
 * Brings the host up and keeps it running until quit. RunHost settles the console and COM first,
 * then gathers the module paths and the UTF-8 arguments into an EngineProject, which moves into
 * the HostWindow together with the plug-ins. Once the window is open, a single message loop holds
 * control, and its code becomes the program's result.
 */
#include "host_main.h"

#include "host_window.h"

namespace velkaro::host {

EngineProject MakeEngineProject(const std::string& folder, char separator,
                                const std::string& moduleFileName) {
    EngineProject project;
    project.assetsDirectory = folder + separator + "assets";
    project.icuDataFile = folder + separator + "icudtl.dat";
    project.moduleFile = folder + separator + moduleFileName;
    return project;
}

// Null gives an empty string, and so does an unpaired surrogate anywhere: the part already
// converted is dropped.
std::string WideToUtf8(const char16_t* text) {
    if (!text) return {};
    std::string out;
    for (const char16_t* p = text; *p; ++p) {
        char32_t c = *p;
        if (c >= 0xD800 && c <= 0xDBFF) {
            // On the last character this reads the terminating zero, which fails the range check,
            // so the walk never passes the end.
            const char32_t low = p[1];
            if (low < 0xDC00 || low > 0xDFFF) return {};
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600, written below as F0 9F 98 80.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            ++p;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return {};
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::vector<std::string> ReadCommandLineArguments(Platform& platform) {
    const std::optional<std::vector<std::u16string>> split = platform.SplitCommandLine();
    if (!split) return {};
    std::vector<std::string> arguments;
    // Starts at 1 to leave out the program's name. A malformed argument stays as an empty string,
    // so later ones keep their positions.
    for (std::size_t i = 1; i < split->size(); ++i) arguments.push_back(WideToUtf8((*split)[i].c_str()));
    return arguments;
}

void AttachDebugConsole(Platform& platform, EngineLibrary& engine) {
    if (!platform.AllocateConsole()) return;
    if (!platform.ReopenOnConsole(StandardStream::Output))
        platform.DuplicateStandardOutput(StandardStream::Output);
    if (!platform.ReopenOnConsole(StandardStream::Error))
        platform.DuplicateStandardOutput(StandardStream::Error);
    platform.SyncRuntimeStreams();
    engine.ResyncOutputStreams();
}

int RunHost(Platform& platform, EngineLibrary& engine, std::vector<NativePlugin> plugins) {
    // The debug console is tried only when no parent console could be attached.
    if (!platform.AttachParentConsole() && platform.DebuggerPresent()) AttachDebugConsole(platform, engine);
    platform.InitializeCom();

    EngineProject project =
        MakeEngineProject(kModuleFolder, platform.PathSeparator(), platform.ModuleFileName());
    project.entrypointArguments = ReadCommandLineArguments(platform);

    auto window = std::make_unique<HostWindow>(platform, engine, std::move(project), std::move(plugins));
    if (!window->Open(kWindowTitle, kWindowOrigin, kWindowSize)) return 1;
    window->SetExitOnClose(true);

    const std::optional<int> engineLoop = engine.RunEventLoop();
    // Tests for presence, not value: an engine loop that ended with 0 must not start the
    // platform's loop.
    const int code = engineLoop ? *engineLoop : platform.RunMessageLoop();

    platform.UninitializeCom();
    window.reset();
    return code;
}

}  // namespace velkaro::host
