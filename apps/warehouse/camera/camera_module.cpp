// Entries of the camera module, looked up by name when the scanner first opens or a form asks
// whether there is a camera at all.

#include "camera_session.h"

#include <QCameraDevice>
#include <QMediaDevices>

extern "C" Q_DECL_EXPORT velkaro::scanner::CameraSession* velkaro_camera_session(
    const velkaro::scanner::CameraEvents* events) {
    return new velkaro::scanner::QtCameraSession(events ? *events : velkaro::scanner::CameraEvents{});
}

extern "C" Q_DECL_EXPORT int velkaro_camera_count() {
    return int(QMediaDevices::videoInputs().size());
}
