#pragma once

// The program's modules beside it (data/<name>): libraries that only some screens need, loaded at
// their first use rather than with the program, and kept for the rest of the run since what they
// make may outlive any one screen.

#include <QString>

namespace velkaro {

// data/<name> beside the program.
QString programModulePath(const QString& name);

// The entry `entry` of the module at `path`, loading it the first time; null, with a warning, when
// the module or its entry is missing. From any thread.
void* programModuleEntry(const QString& path, const char* entry);

template <class Entry>
Entry programModuleEntry(const QString& path, const char* entry) {
    return reinterpret_cast<Entry>(programModuleEntry(path, entry));
}

}  // namespace velkaro
