#pragma once

#include "screens/scanner/qt_camera_barcode_facility.h"
#include "state/provider.h"

namespace velkaro {

// Whether this computer has a camera, asked once per run when a form first offers one; the forms
// show their "Камера" choice only then. Tests and the screenshot program override it.
inline const vx::Provider<bool> cameraPresentProvider{
    "cameraPresent", [](vx::Ref&) { return scanner::QtCameraBarcodeFacility::cameraPresent(); }};

}  // namespace velkaro
