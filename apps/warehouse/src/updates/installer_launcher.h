#pragma once

// Starting a downloaded installer and ending the program for it. The dialog hands over only a file it
// has just checked against the release's signed hash and size; this layer runs that one path with
// its arguments, without a shell. Tests put a recording launcher in its place (installerLauncherProvider).

#include <QString>
#include <QStringList>

namespace velkaro::updates {

class InstallerLauncher {
public:
    virtual ~InstallerLauncher() = default;
    // Starts the installer detached from this program; empty when it started, else why not.
    virtual QString startDetached(const QString& path, const QStringList& arguments) = 0;
    // Ends the program (exit code 0) so the installer can replace it.
    virtual void exitApplication() = 0;
};

// The program itself: a detached process of its own, then the event loop ends with 0.
class ProcessInstallerLauncher : public InstallerLauncher {
public:
    QString startDetached(const QString& path, const QStringList& arguments) override;
    void exitApplication() override;
};

}  // namespace velkaro::updates
