/*
 * Starts a program as a detached process, turning a failed start into an error text, and ends this
 * program's event loop with exit code 0.
 */
#include "updates/installer_launcher.h"

#include <QCoreApplication>
#include <QProcess>

namespace velkaro::updates {

QString ProcessInstallerLauncher::startDetached(const QString& path, const QStringList& arguments) {
    QProcess process;
    process.setProgram(path);
    process.setArguments(arguments);
    if (process.startDetached()) return {};
    return process.errorString();
}

void ProcessInstallerLauncher::exitApplication() { QCoreApplication::exit(0); }

}  // namespace velkaro::updates
