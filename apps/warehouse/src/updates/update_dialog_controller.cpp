/*
 * Downloads a release's installer over https and starts it only while its size and SHA-256 match
 * the release. startUpdate prepares the file, the running hash and the counters, then connects a
 * network reply to onMetaData, onData and onFinished, which share that state and do nothing once
 * m_reply is null. A failure after the download stage has begun goes through fail, which leaves
 * the Error stage, from where startUpdate may run again. Only the Done stage lets launchInstaller
 * proceed.
 */
#include "updates/update_dialog_controller.h"

#include "providers/update_provider.h"

#include <QDesktopServices>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace velkaro::updates {

namespace {

const QString kUnavailable = QStringLiteral("Ссылка для скачивания недоступна.");
const QString kDownloadFailed = QStringLiteral("Не удалось скачать: ");
const QString kLaunchFailed = QStringLiteral("Не удалось запустить установку: ");
// Starts in lower case because it is appended to either kDownloadFailed or kLaunchFailed.
const QString kNotAuthentic = QStringLiteral("файл не прошёл проверку подлинности");

bool isHttps(const QUrl& url) {
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

// The file has exactly the release's signed size and SHA-256.
bool fileMatches(const QString& path, const AppRelease& release) {
    QFile file(path);
    // The size is compared first, so a file of the wrong length is never hashed. toHex gives
    // lowercase digits, so release.sha256 must be lowercase too.
    if (!file.open(QIODevice::ReadOnly) || file.size() != release.sizeBytes) return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) return false;
    return hash.result().toHex() == release.sha256;
}

}  // namespace

UpdateDialogController::UpdateDialogController(QObject* parent)
    : ScreenController(parent), m_opener([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {}

UpdateDialogController::~UpdateDialogController() { dropReply(); }

void UpdateDialogController::attached(vx::ProviderContainer*) {}

void UpdateDialogController::setRelease(const AppRelease& release) {
    m_release = release;
    // Both signals are needed: version, notes and forced notify through releaseChanged, while
    // dismissible also depends on the release's forceUpdate but notifies through changed.
    emit releaseChanged();
    emit changed();
}

QString UpdateDialogController::stageName() const {
    switch (m_stage) {
        case UpdateStage::Downloading:
            return QStringLiteral("downloading");
        case UpdateStage::Done:
            return QStringLiteral("done");
        case UpdateStage::Error:
            return QStringLiteral("error");
        case UpdateStage::Prompt:
            break;
    }
    return QStringLiteral("prompt");
}

QString UpdateDialogController::title() const {
    switch (m_stage) {
        case UpdateStage::Done:
            return QStringLiteral("Обновление загружено");
        case UpdateStage::Error:
            return QStringLiteral("Ошибка обновления");
        default:
            return QStringLiteral("Доступно обновление");
    }
}

QString UpdateDialogController::installerPath() const {
    // Empty until startUpdate has made the folder.
    return m_dir ? m_dir->path() + QStringLiteral("/Velkaro-update.exe") : QString();
}

QString UpdateDialogController::megabytes(qint64 bytes) {
    // Units of 1024 * 1024 bytes with one decimal: 1572864 bytes gives "1.5".
    return QString::number(double(bytes) / 1024.0 / 1024.0, 'f', 1);
}

void UpdateDialogController::setStage(UpdateStage stage) {
    m_stage = stage;
    emit changed();
}

void UpdateDialogController::startUpdate() {
    // A second call during a download is ignored. From the other stages the download starts from
    // the beginning.
    if (m_stage == UpdateStage::Downloading) return;
    // Strict parsing makes a malformed address invalid instead of repairing it, so it ends in the
    // Error stage below.
    const QUrl url(m_release.downloadUrl.trimmed(), QUrl::StrictMode);
    if (!isHttps(url)) {
        m_errorText = kUnavailable;
        setStage(UpdateStage::Error);
        return;
    }
    m_progress = 0;
    m_statusText = QStringLiteral("Подготовка...");
    m_errorText.clear();
    setStage(UpdateStage::Downloading);

    // The folder is kept for later attempts. It moves into m_dir only when valid, so a non-null
    // m_dir means a usable folder, and a failed creation is tried again next time.
    if (!m_dir) {
        // Private to this user (0700), so nothing else can swap the file between the check and the start.
        auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/velkaro-update-XXXXXX"));
        if (!dir->isValid()) {
            fail(dir->errorString());
            return;
        }
        m_dir = std::move(dir);
    }
    QFile::remove(installerPath());
    m_file.setFileName(installerPath());
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail(m_file.errorString());
        return;
    }
    // Bytes of an earlier attempt must not count towards this one, in the hash or in the size.
    m_hash.reset();
    m_expected = 0;
    m_received = 0;

    if (!m_network) {
        m_network = m_container ? m_container->read(updateNetworkProvider)(this) : new QNetworkAccessManager(this);
    }
    QNetworkRequest request(url);
    // With this policy the reply waits at each redirect until redirectAllowed is emitted, which
    // the handler below does or refuses.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    // The timeout runs only while no bytes arrive, so a slow but steady download may take longer
    // than 30 seconds.
    request.setTransferTimeout(kStallTimeoutMs);
    m_reply = m_network->get(request);
    QNetworkReply* reply = m_reply;
    const QString host = url.host();
    // A redirect is followed only to https on the same host.
    connect(reply, &QNetworkReply::redirected, this, [this, reply, host](const QUrl& to) {
        if (to.scheme() == QLatin1String("https") && to.host() == host) emit reply->redirectAllowed();
        else fail(QStringLiteral("Exception: перенаправление на другой адрес"));
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, &UpdateDialogController::onMetaData);
    connect(reply, &QNetworkReply::readyRead, this, &UpdateDialogController::onData);
    connect(reply, &QNetworkReply::finished, this, &UpdateDialogController::onFinished);
}

void UpdateDialogController::dropReply() {
    // The member is cleared and the signals are disconnected before abort, because abort emits
    // finished at once and would re-enter onFinished. Deletion is deferred since callers may be
    // running inside one of the reply's own signals.
    if (!m_reply) return;
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
}

void UpdateDialogController::fail(const QString& text) {
    // The reply goes first so that no more data arrives, and the file is closed before removal
    // because Windows does not delete an open file. m_dir is still null when creating the folder
    // failed.
    dropReply();
    m_file.close();
    if (m_dir) QFile::remove(installerPath());
    m_errorText = kDownloadFailed + text;
    setStage(UpdateStage::Error);
}

void UpdateDialogController::rejectFile() { fail(kNotAuthentic); }

void UpdateDialogController::onMetaData() {
    if (!m_reply) return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200) return;  // a redirect, or a failure that onData and onFinished report
    // Without a Content-Length header this is 0, meaning unknown; the size is then checked only by
    // onData and onFinished.
    m_expected = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    // A length other than the signed size is the wrong file: nothing of it is written.
    if (m_expected > 0 && m_expected != m_release.sizeBytes) rejectFile();
}

void UpdateDialogController::onData() {
    if (!m_reply) return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200) {
        if (status >= 300 && status < 400) return;  // the redirect's own body
        fail(QStringLiteral("Exception: HTTP %1").arg(status));
        return;
    }
    // The limit is tested before writing: with a signed size of 100, 90 bytes received and a chunk
    // of 20, the sum 110 rejects the download and the chunk is not written.
    const QByteArray chunk = m_reply->readAll();
    if (chunk.isEmpty()) return;
    // Never more than the signed size is kept.
    if (m_received + chunk.size() > m_release.sizeBytes) {
        rejectFile();
        return;
    }
    if (m_file.write(chunk) != chunk.size()) {
        fail(m_file.errorString());
        return;
    }
    m_hash.addData(chunk);
    m_received += chunk.size();
    // With an unknown length the progress stays 0 and only the received amount is shown. Otherwise
    // 5242880 of 20971520 bytes gives 0.25 and "5.0 / 20.0".
    if (m_expected < 1) {
        m_statusText = QStringLiteral("Загрузка: %1 МБ...").arg(megabytes(m_received));
    } else {
        m_progress = double(m_received) / double(m_expected);
        m_statusText = QStringLiteral("Загрузка: %1 / %2 МБ").arg(megabytes(m_received), megabytes(m_expected));
    }
    emit changed();
}

void UpdateDialogController::onFinished() {
    if (!m_reply) return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status 0 means that no HTTP response came, for example when the connection failed; the
    // reply's own error text is reported below in that case.
    if (status != 0 && status != 200) {
        fail(QStringLiteral("Exception: HTTP %1").arg(status));
        return;
    }
    if (m_reply->error() != QNetworkReply::NoError) {
        fail(m_reply->errorString());
        return;
    }
    // Takes whatever is still buffered in the reply. This may itself fail and change the stage,
    // hence the check that follows.
    onData();
    if (m_stage != UpdateStage::Downloading) return;
    dropReply();
    m_file.close();
    // The length check catches a body that ended early. rejectFile may be called here although the
    // reply is already dropped and the file closed.
    if (m_received != m_release.sizeBytes || m_hash.result().toHex() != m_release.sha256) {
        rejectFile();
        return;
    }
    setStage(UpdateStage::Done);
}

void UpdateDialogController::launchInstaller() {
    if (m_stage != UpdateStage::Done) return;
    const QString path = installerPath();
    // The file may have changed since it was checked: only what still matches the signature starts.
    if (!fileMatches(path, m_release)) {
        QFile::remove(path);
        m_errorText = kLaunchFailed + kNotAuthentic;
        setStage(UpdateStage::Error);
        return;
    }
    const std::shared_ptr<InstallerLauncher> launcher =
        m_container ? m_container->read(installerLauncherProvider) : std::make_shared<ProcessInstallerLauncher>();
    const QString error = launcher->startDetached(
        path, {QStringLiteral("/SILENT"), QStringLiteral("/CLOSEAPPLICATIONS"), QStringLiteral("/RESTARTAPPLICATIONS")});
    if (!error.isEmpty()) {
        // The file stays on disk, but the stage is no longer Done, so another launch needs a new
        // download first.
        m_errorText = kLaunchFailed + error;
        setStage(UpdateStage::Error);
        return;
    }
    // The installer runs from the folder after this program has ended.
    m_dir->setAutoRemove(false);
    launcher->exitApplication();
}

void UpdateDialogController::openInBrowser() {
    const QUrl url(m_release.downloadUrl.trimmed(), QUrl::StrictMode);
    if (isHttps(url) && m_opener) (void)m_opener(url);
}

}  // namespace velkaro::updates
