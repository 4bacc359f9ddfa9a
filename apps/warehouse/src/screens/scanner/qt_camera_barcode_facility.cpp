#include "screens/scanner/qt_camera_barcode_facility.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCameraModule, "velkaro.camera.module")

namespace velkaro::scanner {

namespace {

// Loaded once and kept for the rest of the run: sessions made by it may outlive any one page.
QLibrary* cameraModule() {
    static QLibrary* const module = [] {
        auto* library = new QLibrary(QtCameraBarcodeFacility::modulePath());
        if (library->load()) return library;
        qCWarning(lcCameraModule) << "the camera module could not be loaded:" << library->errorString();
        delete library;
        return static_cast<QLibrary*>(nullptr);
    }();
    return module;
}

template <class Entry>
Entry moduleEntry(const char* name) {
    QLibrary* module = cameraModule();
    if (!module) return nullptr;
    auto found = reinterpret_cast<Entry>(module->resolve(name));
    if (!found) qCWarning(lcCameraModule) << "the camera module has no entry" << name;
    return found;
}

CameraSessionEntry cameraEntry() {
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
    const CameraCountEntry count = moduleEntry<CameraCountEntry>(kCameraCountEntry);
    return count && count() > 0;
}

QString QtCameraBarcodeFacility::modulePath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/camera"));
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
    m_session.reset(entry(&events));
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
