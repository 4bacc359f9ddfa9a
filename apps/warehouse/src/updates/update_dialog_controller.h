#pragma once

// The update dialog: offers a signed release, downloads its installer into a private temporary
// folder with progress, checks it against the signed size and SHA-256 (while it streams and again
// right before the start), starts it and ends the program. Failures stay in the dialog with a manual
// download and a retry.

#include "app/screen_controller.h"
#include "updates/app_release.h"

#include <QCryptographicHash>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace velkaro::updates {

enum class UpdateStage { Prompt, Downloading, Done, Error };

class UpdateDialogController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString stage READ stageName NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString versionText READ versionText NOTIFY releaseChanged)
    Q_PROPERTY(QString releaseNotes READ releaseNotes NOTIFY releaseChanged)
    Q_PROPERTY(bool forced READ forced NOTIFY releaseChanged)
    Q_PROPERTY(bool dismissible READ dismissible NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

public:
    // Opens an address with the system; false when the system could not.
    using LinkOpener = std::function<bool(const QUrl&)>;

    static constexpr int kStallTimeoutMs = 30000;

    explicit UpdateDialogController(QObject* parent = nullptr);
    ~UpdateDialogController() override;

    void setRelease(const AppRelease& release);

    UpdateStage stage() const { return m_stage; }
    QString stageName() const;
    QString title() const;
    QString versionText() const { return QStringLiteral("v") + m_release.version; }
    QString releaseNotes() const { return m_release.releaseNotes.value_or(QString()); }
    bool forced() const { return m_release.forceUpdate; }
    // Back, Escape or a tap outside close it only then.
    bool dismissible() const { return !forced() && m_stage != UpdateStage::Downloading; }
    double progress() const { return m_progress; }
    QString statusText() const { return m_statusText; }
    QString errorText() const { return m_errorText; }
    // Where the installer is saved: "<private temporary folder>/Velkaro-update.exe".
    QString installerPath() const;

    // "Обновить сейчас" and "Повторить".
    Q_INVOKABLE void startUpdate();
    // "Установить и перезапустить".
    Q_INVOKABLE void launchInstaller();
    // "Скачать вручную": the release's address in the browser, when it is an https address.
    Q_INVOKABLE void openInBrowser();

    static QString megabytes(qint64 bytes);
    void setLinkOpener(LinkOpener opener) { m_opener = std::move(opener); }

signals:
    void changed();
    void releaseChanged();

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    void setStage(UpdateStage stage);
    void fail(const QString& text);
    void dropReply();
    void onMetaData();
    void onData();
    void onFinished();
    void rejectFile();

    AppRelease m_release;
    UpdateStage m_stage = UpdateStage::Prompt;
    double m_progress = 0;
    QString m_statusText;
    QString m_errorText;
    LinkOpener m_opener;

    std::unique_ptr<QTemporaryDir> m_dir;
    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QFile m_file;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    qint64 m_expected = 0;
    qint64 m_received = 0;
};

}  // namespace velkaro::updates
