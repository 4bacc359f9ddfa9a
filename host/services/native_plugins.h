#pragma once

// The host's native services, one per plug-in name, registered into the registry the module reads.

#include "core/engine.h"

#include <velkaro/host_api.h>

#include <QUrl>

#include <vector>

namespace velkaro::host {

// The twelve plug-ins in registration order, each adding its service through a Qt registrar.
std::vector<NativePlugin> NativePlugins();

// Whether the URL launcher hands this URL to the desktop: web, mail and phone links only, never
// local files or programs.
bool IsLaunchableUrl(const QUrl& url);

}  // namespace velkaro::host
