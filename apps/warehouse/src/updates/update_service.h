#pragma once

// The update check the shell starts once after it first appears: the newest release listed for this
// platform, offered only when it is newer than the running build and its publisher signed it with the
// configured release key. Nothing is offered without that key, and the user never sees a failing check.

#include "updates/app_release.h"

#include <qcorotask.h>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace vx {
class ProviderContainer;
}

namespace velkaro {
class SupabaseClient;
}

namespace velkaro::updates {

// The running program's version and build number, as texts.
struct PackageInfo {
    QString version;
    QString buildNumber;
};

// The build taken for a program whose own build number cannot be read.
inline constexpr qint64 kFallbackBuildNumber = 137;

// "3.0.49+150" gives 3.0.49 and 150; without a plus sign the build number is empty.
PackageInfo packageInfoFromProductVersion(const QString& productVersion);
// This build's product version, as the host's version resource carries it.
PackageInfo readProgramPackageInfo();
// The build number `read` gives, or kFallbackBuildNumber when it is no whole number or `read` throws.
qint64 localBuildNumber(const std::function<PackageInfo()>& read);
// The platform's name as app_versions knows it: "windows" on Windows; none elsewhere, where the
// program never installs itself.
std::optional<QString> currentPlatform();

struct UpdateCheck {
    SupabaseClient* client = nullptr;
    std::optional<QString> platform;
    QString releaseKey;  // the publisher's public key; empty: nothing is offered
    std::function<PackageInfo()> packageInfo;
};

class UpdateService {
public:
    // The release to offer: the newest listed for the platform, newer than the running build and
    // validly signed. Never throws; every reason for none is logged.
    static QCoro::Task<std::optional<AppRelease>> findUpdate(UpdateCheck check);
    // The shell's call: looks for a release with what `container` provides and, when one is found and
    // `context` is still there, opens the update dialog over its window.
    static void checkForUpdate(vx::ProviderContainer& container, QObject* context);
    // Opens the update dialog for `release` in the window of `context` (or of the nearest item above
    // it); the dialog, or null when there is no window. The dialog deletes itself when closed.
    static QObject* openDialog(QObject* context, const AppRelease& release);
};

// What updateCheckProvider gives: checkForUpdate in `container`.
std::function<void(QObject*)> updateCheckIn(vx::ProviderContainer& container);

}  // namespace velkaro::updates
