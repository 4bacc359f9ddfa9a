#pragma once

#include "screens/scanner/camera_module.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>

#include <memory>

class QCamera;
class QMediaCaptureSession;
class QVideoFrame;
class QVideoSink;

namespace velkaro::scanner {

// The camera through Qt Multimedia, each frame read by the barcode decoder off the UI thread.
// Frames that arrive while one is being read are skipped, so a slow reader never falls behind.
class QtCameraSession : public QObject, public CameraSession {
    Q_OBJECT
public:
    explicit QtCameraSession(CameraEvents events);
    ~QtCameraSession() override;

    void start() override;
    void stop() override;
    void toggleTorch() override;
    void setVideoOutput(QObject* output) override;

private:
    void onFrame(const QVideoFrame& frame);
    void connectSink();
    void fail(CameraErrorKind kind, const std::optional<QString>& message);

    CameraEvents m_events;
    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QCamera> m_camera;
    QPointer<QObject> m_output;
    QPointer<QVideoSink> m_sink;
    QFutureWatcher<QList<DetectedBarcode>> m_decoding;
};

}  // namespace velkaro::scanner
