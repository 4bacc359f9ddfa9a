#pragma once

// What the host program hands the application module. Both sides are built from this header.

#include <QStringList>

class QQuickWindow;

namespace velkaro {

inline constexpr int kHostApiVersion = 1;
inline constexpr const char* kAppEntrySymbol = "velkaro_app_main";

struct HostContext {
    int apiVersion = kHostApiVersion;
    QQuickWindow* window = nullptr;  // owned by the host; the module fills its content
    QStringList arguments;           // the host's own arguments, without the program name
};

// Returns 0 when the module's view is attached to the window.
using AppEntry = int (*)(HostContext*);

}  // namespace velkaro
