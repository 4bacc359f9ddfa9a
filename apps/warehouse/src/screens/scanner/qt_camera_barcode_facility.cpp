/*
 * Passes camera calls on to a session made by a function looked up in the camera module. The
 * session is created on the first start and reused afterwards, and its callbacks are emitted again
 * as this object's signals. Before a session exists, stopping and switching the torch do nothing.
 */
#include "screens/scanner/qt_camera_barcode_facility.h"

#include "app/program_module.h"

namespace velkaro::scanner {

namespace {

template <class Entry>
Entry moduleEntry(const char* name) {
    return programModuleEntry<Entry>(QtCameraBarcodeFacility::modulePath(), name);
}

CameraSessionEntry cameraEntry() {
    // Looked up once per run; a null entry is kept as well, so later starts don't look again.
    static const CameraSessionEntry entry = moduleEntry<CameraSessionEntry>(kCameraSessionEntry);
    return entry;
}

}  // namespace

QtCameraBarcodeFacility::QtCameraBarcodeFacility(QObject* parent) : CameraBarcodeFacility(parent) {}

QtCameraBarcodeFacility::~QtCameraBarcodeFacility() {
    // The session stops and waits for a frame being read before it goes.
    m_session.reset();
}

bool QtCameraBarcodeFacility::cameraPresent() {
    // Looked up and called on each request, so the answer follows the cameras connected at that
    // moment.
    const CameraCountEntry count = moduleEntry<CameraCountEntry>(kCameraCountEntry);
    return count && count() > 0;
}

QString QtCameraBarcodeFacility::modulePath() {
    return programModulePath(QStringLiteral("camera"));
}

bool QtCameraBarcodeFacility::ensureSession() {
    if (m_session) return true;
    const CameraSessionEntry entry = cameraEntry();
    if (!entry) return false;
    // Reports come on the UI thread; none arrives once this facility is gone (the session goes first).
    QPointer<QtCameraBarcodeFacility> self(this);
    CameraEvents events;
    events.detected = [self](const QList<DetectedBarcode>& barcodes) {
        if (self) emit self->detected(barcodes);
    };
    events.failed = [self](CameraErrorKind kind, const std::optional<QString>& message) {
        if (self) emit self->failed(kind, message);
    };
    // If the entry returns null, m_session stays empty, start() reports NotSupported, and the next
    // start() calls the entry again.
    m_session.reset(entry(&events));
    // The page may have set its output before the first start; the QPointer is null if that object
    // has since been destroyed.
    if (m_session && m_output) m_session->setVideoOutput(m_output);
    return bool(m_session);
}

void QtCameraBarcodeFacility::start() {
    if (!ensureSession()) {
        emit failed(CameraErrorKind::NotSupported, std::nullopt);
        return;
    }
    m_session->start();
}

void QtCameraBarcodeFacility::stop() {
    if (m_session) m_session->stop();
}

void QtCameraBarcodeFacility::toggleTorch() {
    if (m_session) m_session->toggleTorch();
}

void QtCameraBarcodeFacility::setVideoOutput(QObject* output) {
    m_output = output;
    if (m_session) m_session->setVideoOutput(output);
}

}  // namespace velkaro::scanner
