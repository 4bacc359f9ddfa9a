#pragma once

#include "screens/scanner/camera_barcode_facility.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>

#include <memory>
#include <optional>

namespace velkaro::scanner {

// What the error view says for a camera error.
QString scannerErrorMessage(CameraErrorKind kind, const std::optional<QString>& message);

// The camera scanner page: starts the camera when the page is built, closes the page with the
// first code read, or with no result from the back arrow and the error view's button. The camera
// is released as the page closes.
class ScannerPageController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorChanged)
    Q_PROPERTY(bool torchOn READ torchOn NOTIFY torchOnChanged)
    Q_PROPERTY(QObject* videoOutput READ videoOutput WRITE setVideoOutput NOTIFY videoOutputChanged)
    Q_PROPERTY(bool closed READ isClosed NOTIFY closed)
public:
    explicit ScannerPageController(QObject* parent = nullptr);
    ~ScannerPageController() override;

    // Uses this camera instead of the device's (before start()).
    void setFacility(std::unique_ptr<CameraBarcodeFacility> facility);

    Q_INVOKABLE void start();
    // Back arrow and the error view's button: close without a result.
    Q_INVOKABLE void back();
    // Asks the camera to switch its torch and flips the icon, whether or not the torch changed.
    Q_INVOKABLE void toggleTorch();

    bool hasError() const { return !m_errorMessage.isEmpty(); }
    QString errorMessage() const { return m_errorMessage; }
    bool torchOn() const { return m_torchOn; }
    QObject* videoOutput() const { return m_videoOutput; }
    void setVideoOutput(QObject* output);
    bool isClosed() const { return m_closed; }
    // The page's result once closed: the code read, or none.
    const std::optional<QString>& result() const { return m_result; }

    void classBegin() override {}
    void componentComplete() override { start(); }

signals:
    void errorChanged();
    void torchOnChanged();
    void videoOutputChanged();
    void closed();

private:
    void onDetected(const QList<DetectedBarcode>& barcodes);
    void onFailed(CameraErrorKind kind, const std::optional<QString>& message);
    void close(std::optional<QString> result);

    std::unique_ptr<CameraBarcodeFacility> m_facility;
    QPointer<QObject> m_videoOutput;
    QString m_errorMessage;
    std::optional<QString> m_result;
    bool m_handled = false;
    bool m_torchOn = false;
    bool m_closed = false;
};

}  // namespace velkaro::scanner
