#pragma once

#include "screens/scanner/camera_barcode_facility.h"

#include <QPointer>
#include <QString>

#include <memory>

namespace velkaro::scanner {

// The device camera through the camera module (data/camera beside the program), loaded on the
// first start, so the program itself starts without the multimedia and barcode libraries. Without
// the module the camera is reported as not supported.
class QtCameraBarcodeFacility : public CameraBarcodeFacility {
    Q_OBJECT
public:
    explicit QtCameraBarcodeFacility(QObject* parent = nullptr);
    ~QtCameraBarcodeFacility() override;

    void start() override;
    void stop() override;
    void toggleTorch() override;
    void setVideoOutput(QObject* output) override;

    // Where the module is looked for: "data/camera" beside the program, its suffix left to the loader.
    static QString modulePath();
    // Whether the system has a camera now (loads the module; none without it).
    static bool cameraPresent();

private:
    bool ensureSession();

    std::unique_ptr<CameraSession> m_session;
    QPointer<QObject> m_output;
};

}  // namespace velkaro::scanner
