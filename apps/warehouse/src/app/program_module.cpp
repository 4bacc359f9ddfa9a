#include "app/program_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QLibrary>
#include <QLoggingCategory>
#include <QMutex>

Q_LOGGING_CATEGORY(lcProgramModule, "velkaro.module")

namespace velkaro {

QString programModulePath(const QString& name) {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/") + name);
}

void* programModuleEntry(const QString& path, const char* entry) {
    // A module that failed to load is not tried again at every use.
    static QHash<QString, QLibrary*> modules;
    static QMutex guard;  // the camera's presence may be asked from a worker
    const QMutexLocker lock(&guard);
    auto it = modules.find(path);
    if (it == modules.end()) {
        auto* library = new QLibrary(path);
        if (!library->load()) {
            qCWarning(lcProgramModule).noquote() << "the module" << path << "could not be loaded:" << library->errorString();
            delete library;
            library = nullptr;
        }
        it = modules.insert(path, library);
    }
    if (!*it) return nullptr;
    void* found = reinterpret_cast<void*>((*it)->resolve(entry));
    if (!found) qCWarning(lcProgramModule).noquote() << "the module" << path << "has no entry" << entry;
    return found;
}

}  // namespace velkaro
