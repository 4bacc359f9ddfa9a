/*
 * Runs one scan from starting the camera to a single result. A code read and the back action both
 * end in close(), which stores the result, lets the camera go and then announces the closing.
 * Camera errors only change the text shown and leave the page open. Once closed, the controller
 * can't be started again.
 */
#include "screens/scanner/scanner_page_controller.h"

#include "screens/scanner/qt_camera_barcode_facility.h"

namespace velkaro::scanner {

namespace {

QString kindName(CameraErrorKind kind) {
    switch (kind) {
        case CameraErrorKind::PermissionDenied:
            return QStringLiteral("permissionDenied");
        case CameraErrorKind::NotSupported:
            return QStringLiteral("notSupported");
        case CameraErrorKind::Failure:
            break;
    }
    return QStringLiteral("cameraFailure");
}

}  // namespace

QString scannerErrorMessage(CameraErrorKind kind, const std::optional<QString>& message) {
    switch (kind) {
        case CameraErrorKind::PermissionDenied:
            return QStringLiteral(
                "Разрешение на использование камеры отклонено.\n\n"
                "Откройте Настройки → Приложения → Velkaro → Камера → Разрешить");
        case CameraErrorKind::NotSupported:
            return QStringLiteral("Камера не поддерживается на этом устройстве");
        case CameraErrorKind::Failure:
            break;
    }
    // Only Failure gets this far. A message "timeout" is shown as it is after the prefix, while a
    // missing or empty one is replaced by "cameraFailure".
    const QString detail = message && !message->isEmpty() ? *message : kindName(kind);
    return QStringLiteral("Ошибка камеры: ") + detail;
}

ScannerPageController::ScannerPageController(QObject* parent) : QObject(parent) {}

ScannerPageController::~ScannerPageController() {
    // close() empties m_facility, so this stops the camera only when the page is destroyed without
    // having been closed.
    if (m_facility) m_facility->stop();
}

void ScannerPageController::setFacility(std::unique_ptr<CameraBarcodeFacility> facility) {
    // The signals are connected in start(), so a camera set here is not heard until then.
    m_facility = std::move(facility);
}

void ScannerPageController::start() {
    if (m_closed) return;
    if (!m_facility) m_facility = std::make_unique<QtCameraBarcodeFacility>();
    // start() can be called again from QML after the automatic start; unique connections keep each
    // report from being handled twice.
    connect(m_facility.get(), &CameraBarcodeFacility::detected, this, &ScannerPageController::onDetected,
            Qt::UniqueConnection);
    connect(m_facility.get(), &CameraBarcodeFacility::failed, this, &ScannerPageController::onFailed,
            Qt::UniqueConnection);
    // The output may have been set before the facility existed, when there was nothing to pass it
    // to.
    m_facility->setVideoOutput(m_videoOutput);
    m_facility->start();
}

void ScannerPageController::back() {
    close(std::nullopt);
}

void ScannerPageController::toggleTorch() {
    if (m_facility) m_facility->toggleTorch();
    m_torchOn = !m_torchOn;
    emit torchOnChanged();
}

void ScannerPageController::setVideoOutput(QObject* output) {
    if (m_videoOutput == output) return;
    m_videoOutput = output;
    if (m_facility) m_facility->setVideoOutput(output);
    emit videoOutputChanged();
}

void ScannerPageController::onDetected(const QList<DetectedBarcode>& barcodes) {
    if (m_handled || barcodes.isEmpty()) return;
    const auto& first = barcodes.first();
    // Only the first barcode of a frame counts: if it has no text, the whole frame is skipped,
    // even when a later barcode could be read. An empty string still closes the page.
    if (!first.rawValue) return;
    m_handled = true;
    close(first.rawValue);
}

void ScannerPageController::onFailed(CameraErrorKind kind, const std::optional<QString>& message) {
    const QString text = scannerErrorMessage(kind, message);
    if (text == m_errorMessage) return;
    m_errorMessage = text;
    emit errorChanged();
}

void ScannerPageController::close(std::optional<QString> result) {
    if (m_closed) return;
    // Set before the camera is stopped, so a report arriving during the stop can't close the page
    // twice.
    m_closed = true;
    m_result = std::move(result);
    // The camera may be the one reporting right now; let it finish before it goes.
    if (m_facility) {
        m_facility->stop();
        // Keeps late reports from reaching the controller while the camera waits for its deferred
        // deletion.
        disconnect(m_facility.get(), nullptr, this, nullptr);
        // Ownership is given up first, so only the event loop deletes the camera, and the null
        // pointer makes the destructor and toggleTorch() skip it.
        m_facility.release()->deleteLater();
    }
    // Comes last because listeners such as openScanner read result() in their handler.
    emit closed();
}

}  // namespace velkaro::scanner
