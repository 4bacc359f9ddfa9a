// Entry of the camera module, looked up by name when the scanner first opens.

#include "camera_session.h"

extern "C" Q_DECL_EXPORT velkaro::scanner::CameraSession* velkaro_camera_session(
    const velkaro::scanner::CameraEvents* events) {
    return new velkaro::scanner::QtCameraSession(events ? *events : velkaro::scanner::CameraEvents{});
}
