#pragma once

#include "screens/scanner/camera_barcode_facility.h"

#include <QFutureWatcher>
#include <QPointer>

#include <memory>

class QCamera;
class QMediaCaptureSession;
class QVideoFrame;
class QVideoSink;

namespace velkaro::scanner {

// The camera through Qt Multimedia, each frame read by the barcode decoder off the UI thread.
// Frames that arrive while one is being read are skipped, so a slow reader never falls behind.
class QtCameraBarcodeFacility : public CameraBarcodeFacility {
    Q_OBJECT
public:
    explicit QtCameraBarcodeFacility(QObject* parent = nullptr);
    ~QtCameraBarcodeFacility() override;

    void start() override;
    void stop() override;
    void toggleTorch() override;
    void setVideoOutput(QObject* output) override;

private:
    void onFrame(const QVideoFrame& frame);
    void connectSink();

    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QCamera> m_camera;
    QPointer<QObject> m_output;
    QPointer<QVideoSink> m_sink;
    QFutureWatcher<QList<DetectedBarcode>> m_decoding;
};

}  // namespace velkaro::scanner
