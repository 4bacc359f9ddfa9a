#pragma once

// The seams of the update check and the update dialog: the platform, the running build, how the
// installer is started and how it is downloaded. The program uses the defaults; tests and the
// screenshot program override them.

#include "state/provider.h"
#include "updates/installer_launcher.h"
#include "updates/update_service.h"

#include <QNetworkAccessManager>

#include <functional>
#include <memory>
#include <optional>

namespace velkaro {

inline const vx::Provider<std::optional<QString>> updatePlatformProvider{
    "updatePlatform", [](vx::Ref&) { return updates::currentPlatform(); }};

inline const vx::Provider<std::function<updates::PackageInfo()>> packageInfoProvider{
    "packageInfo", [](vx::Ref&) { return std::function<updates::PackageInfo()>(&updates::readProgramPackageInfo); }};

inline const vx::Provider<std::shared_ptr<updates::InstallerLauncher>> installerLauncherProvider{
    "installerLauncher",
    [](vx::Ref&) -> std::shared_ptr<updates::InstallerLauncher> {
        return std::make_shared<updates::ProcessInstallerLauncher>();
    }};

// Makes the network access of one update dialog (owned by `parent`).
using UpdateNetworkFactory = std::function<QNetworkAccessManager*(QObject* parent)>;
inline const vx::Provider<UpdateNetworkFactory> updateNetworkProvider{
    "updateNetwork", [](vx::Ref&) {
        return UpdateNetworkFactory([](QObject* parent) { return new QNetworkAccessManager(parent); });
    }};

}  // namespace velkaro
