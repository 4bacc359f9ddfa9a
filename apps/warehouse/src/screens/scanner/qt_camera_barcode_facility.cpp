#include "screens/scanner/qt_camera_barcode_facility.h"

#include "models/record_json.h"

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

QtCameraBarcodeFacility::QtCameraBarcodeFacility(QObject* parent) : CameraBarcodeFacility(parent) {
    connect(&m_decoding, &QFutureWatcher<QList<DetectedBarcode>>::finished, this, [this] {
        if (!m_camera) return;  // stopped meanwhile
        emit detected(m_decoding.result());
    });
}

QtCameraBarcodeFacility::~QtCameraBarcodeFacility() {
    stop();
    m_decoding.waitForFinished();
}

void QtCameraBarcodeFacility::start() {
    if (m_camera) return;
    const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
    if (inputs.isEmpty()) {
        qCInfo(lcCamera) << "no camera on this device";
        emit failed(CameraErrorKind::NotSupported, std::nullopt);
        return;
    }
    QCameraDevice device = QMediaDevices::defaultVideoInput();
    for (const auto& input : inputs)
        if (input.position() == QCameraDevice::BackFace) device = input;

    m_session = std::make_unique<QMediaCaptureSession>();
    m_camera = std::make_unique<QCamera>(device);
    connect(m_camera.get(), &QCamera::errorOccurred, this, [this](QCamera::Error error, const QString& text) {
        if (error == QCamera::NoError) return;
        qCWarning(lcCamera) << "camera error:" << text;
        emit failed(CameraErrorKind::Failure, json::nonEmpty(text));
    });
    m_session->setCamera(m_camera.get());
    if (m_output) m_session->setVideoOutput(m_output);
    connectSink();
    m_camera->start();
}

void QtCameraBarcodeFacility::stop() {
    if (m_camera) m_camera->stop();
    m_session.reset();
    m_camera.reset();
}

void QtCameraBarcodeFacility::toggleTorch() {
    if (!m_camera || !m_camera->isActive() || !m_camera->isTorchModeSupported(QCamera::TorchOn)) return;
    m_camera->setTorchMode(m_camera->torchMode() == QCamera::TorchOn ? QCamera::TorchOff : QCamera::TorchOn);
}

void QtCameraBarcodeFacility::setVideoOutput(QObject* output) {
    m_output = output;
    if (!m_session) return;
    m_session->setVideoOutput(output);
    connectSink();
}

void QtCameraBarcodeFacility::connectSink() {
    if (m_sink) disconnect(m_sink, nullptr, this, nullptr);
    m_sink = m_session ? m_session->videoSink() : nullptr;
    if (m_sink) connect(m_sink, &QVideoSink::videoFrameChanged, this, &QtCameraBarcodeFacility::onFrame);
}

void QtCameraBarcodeFacility::onFrame(const QVideoFrame& frame) {
    if (m_decoding.isRunning() || !frame.isValid()) return;
    // The picture is taken here, where the frame's buffers live; reading it is the slow part.
    const QImage image = frame.toImage();
    m_decoding.setFuture(QtConcurrent::run([image] { return decodeBarcodes(image); }));
}

}  // namespace velkaro::scanner
