#pragma once

// What passes between the application and its camera module (data/camera beside the program), which
// holds the camera and barcode reading and the libraries they need, loaded when the scanner first
// opens. Only Qt's own types and this header's cross; nothing of either side's QObjects.

#include "screens/scanner/barcode_decoder.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace velkaro::scanner {

// Why the camera could not be used.
enum class CameraErrorKind { PermissionDenied, NotSupported, Failure };

// What the camera reports, on the UI thread.
struct CameraEvents {
    // The barcodes of one camera frame, in the order they were found (possibly none).
    std::function<void(const QList<DetectedBarcode>&)> detected;
    std::function<void(CameraErrorKind, const std::optional<QString>&)> failed;
};

// One use of the back camera with a preview and a reader over its frames.
class CameraSession {
public:
    virtual ~CameraSession() = default;
    // Starts the back camera, or reports `failed`.
    virtual void start() = 0;
    virtual void stop() = 0;
    // Switches the torch; does nothing unless the camera runs and has a torch.
    virtual void toggleTorch() = 0;
    // Where the preview goes (a VideoOutput of the page).
    virtual void setVideoOutput(QObject* output) = 0;
};

// The module's entries: a new session reporting through `events` (the caller deletes it), and the
// number of cameras the system has now.
using CameraSessionEntry = CameraSession* (*)(const CameraEvents* events);
inline constexpr char kCameraSessionEntry[] = "velkaro_camera_session";
using CameraCountEntry = int (*)();
inline constexpr char kCameraCountEntry[] = "velkaro_camera_count";

}  // namespace velkaro::scanner
