#pragma once

// The update dialog's stages over the shell: a release offered (optional and forced), its download
// half-way, downloaded, and failed. The download runs through a canned network of this program.

#include "scenes.h"

#include <QList>

namespace velkaro::screens {

QList<Scene> updateScenes();

}  // namespace velkaro::screens
