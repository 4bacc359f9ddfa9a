/*
 * Runs a camera and reports the barcodes it sees. start() picks a device and joins camera, output
 * and capture session; frames then flow from the session's video sink to onFrame(), which hands a
 * copy of the picture to a worker thread. The future watcher brings the result back to this
 * object's thread, where it goes to the detected callback. A non-null m_camera marks the session
 * as started, and the output may be set before or after that.
 */
#include "camera_session.h"

#include <QCamera>
#include <QCameraDevice>
#include <QImage>
#include <QLoggingCategory>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtConcurrent/QtConcurrentRun>

Q_LOGGING_CATEGORY(lcCamera, "velkaro.camera")

namespace velkaro::scanner {

QtCameraSession::QtCameraSession(CameraEvents events) : m_events(std::move(events)) {
    connect(&m_decoding, &QFutureWatcher<QList<DetectedBarcode>>::finished, this, [this] {
        if (!m_camera) return;  // stopped meanwhile
        if (m_events.detected) m_events.detected(m_decoding.result());
    });
}

QtCameraSession::~QtCameraSession() {
    stop();
    // A decode cannot be interrupted, so the destructor waits for the one in flight and no worker
    // outlasts the session.
    m_decoding.waitForFinished();
}

void QtCameraSession::fail(CameraErrorKind kind, const std::optional<QString>& message) {
    if (m_events.failed) m_events.failed(kind, message);
}

void QtCameraSession::start() {
    if (m_camera) return;
    const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
    if (inputs.isEmpty()) {
        qCInfo(lcCamera) << "no camera on this device";
        fail(CameraErrorKind::NotSupported, std::nullopt);
        return;
    }
    QCameraDevice device = QMediaDevices::defaultVideoInput();
    // A back camera is preferred over the system default. The loop does not stop at a match, so
    // with several back cameras the last one listed is used.
    for (const auto& input : inputs)
        if (input.position() == QCameraDevice::BackFace) device = input;

    m_session = std::make_unique<QMediaCaptureSession>();
    m_camera = std::make_unique<QCamera>(device);
    connect(m_camera.get(), &QCamera::errorOccurred, this, [this](QCamera::Error error, const QString& text) {
        if (error == QCamera::NoError) return;
        qCWarning(lcCamera) << "camera error:" << text;
        fail(CameraErrorKind::Failure, text.isEmpty() ? std::nullopt : std::optional<QString>(text));
    });
    m_session->setCamera(m_camera.get());
    if (m_output) m_session->setVideoOutput(m_output);
    connectSink();
    m_camera->start();
}

void QtCameraSession::stop() {
    if (m_camera) m_camera->stop();
    m_session.reset();
    m_camera.reset();
}

void QtCameraSession::toggleTorch() {
    if (!m_camera || !m_camera->isActive() || !m_camera->isTorchModeSupported(QCamera::TorchOn)) return;
    m_camera->setTorchMode(m_camera->torchMode() == QCamera::TorchOn ? QCamera::TorchOff : QCamera::TorchOn);
}

void QtCameraSession::setVideoOutput(QObject* output) {
    m_output = output;
    if (!m_session) return;
    m_session->setVideoOutput(output);
    // A new output can bring its own sink, so the frame connection has to follow it; otherwise
    // onFrame() would stay tied to the former one.
    connectSink();
}

void QtCameraSession::connectSink() {
    // Without this cut, connecting again to the same sink would deliver its frames twice.
    if (m_sink) disconnect(m_sink, nullptr, this, nullptr);
    m_sink = m_session ? m_session->videoSink() : nullptr;
    if (m_sink) connect(m_sink, &QVideoSink::videoFrameChanged, this, &QtCameraSession::onFrame);
}

void QtCameraSession::onFrame(const QVideoFrame& frame) {
    if (m_decoding.isRunning() || !frame.isValid()) return;
    // The picture is taken here, where the frame's buffers live; reading it is the slow part.
    const QImage image = frame.toImage();
    m_decoding.setFuture(QtConcurrent::run([image] { return decodeBarcodes(image); }));
}

}  // namespace velkaro::scanner
