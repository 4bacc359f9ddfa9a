#pragma once

#include "screens/scanner/camera_module.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace velkaro::scanner {

// The device camera as the scanner page needs it: a live preview, a stream of detections, a torch
// switch and an error report. The page owns one while it is open.
class CameraBarcodeFacility : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts the back camera, or reports `failed`.
    virtual void start() = 0;
    virtual void stop() = 0;
    // Switches the torch; does nothing unless the camera runs and has a torch.
    virtual void toggleTorch() = 0;
    // Where the preview goes (a VideoOutput of the page).
    virtual void setVideoOutput(QObject* output) = 0;

signals:
    // The barcodes of one camera frame, in the order they were found (possibly none).
    void detected(const QList<velkaro::scanner::DetectedBarcode>& barcodes);
    void failed(velkaro::scanner::CameraErrorKind kind, const std::optional<QString>& message);
};

}  // namespace velkaro::scanner
