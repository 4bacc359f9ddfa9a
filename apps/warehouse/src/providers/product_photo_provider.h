#pragma once

// Where a product's picked photo goes when its sheet is saved.

#include "state/provider.h"

#include <qcorotask.h>
#include <QString>

#include <functional>

namespace velkaro::inventory {

// Uploads a local photo file to the backend's photo storage (bucket "images") and gives its web
// address; throws with the reason when it cannot.
using PhotoUploader = std::function<QCoro::Task<QString>(QString localPath)>;
extern const vx::Provider<PhotoUploader> productPhotoUploaderProvider;

}  // namespace velkaro::inventory
