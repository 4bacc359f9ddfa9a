/*
 * Builds the screenshot scenes of the update dialog without touching a real network. Scenes that
 * download put a canned network into the demo options before the root is opened; driving a scene
 * then opens the dialog with a made-up release, starts the update if asked, and waits for the
 * controller to report the expected stage. How many bytes the canned reply delivers, and with
 * which status, decides whether the dialog ends up downloading, done or failed.
 */
#include "update_scenes.h"

#include "providers/update_provider.h"
#include "stage.h"
#include "updates/update_service.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <cstring>

namespace velkaro::screens {

namespace {

constexpr qint64 kInstallerSize = 10 * 1024 * 1024;

// Both the reply body and the checksum in release() come from these bytes, so a full download
// matches its hash. Change them in this one place.
QByteArray installer() { return QByteArray(kInstallerSize, 'v'); }

// An answer made here: a status, and of a body of `total` bytes the first `sent`, which arrive at
// once; it finishes only when all were sent.
class CannedReply : public QNetworkReply {
public:
    CannedReply(const QNetworkRequest& request, int status, QByteArray body, qint64 total, QObject* parent)
        : QNetworkReply(parent), m_body(std::move(body)) {
        setRequest(request);
        setUrl(request.url());
        setOperation(QNetworkAccessManager::GetOperation);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
        // Announces the full size even when less will arrive: 5 MiB sent of 10 MiB leaves the
        // download half-way.
        setHeader(QNetworkRequest::ContentLengthHeader, total);
        const bool complete = m_body.size() == total;
        // Emitted from the event loop, because the caller can connect to the reply only after the
        // constructor has returned.
        QTimer::singleShot(0, this, [this, complete, status] {
            emit metaDataChanged();
            emit readyRead();
            // A partial body never finishes, which holds the dialog in its downloading stage.
            if (!complete) return;
            // The error is set before finished() goes out, so handlers of that signal already see
            // it.
            if (status != 200) setError(QNetworkReply::ContentNotFoundError, QStringLiteral("Not Found"));
            setFinished(true);
            emit finished();
        });
    }
    void abort() override {}
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_body.size() - m_pos + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 max) override {
        const qint64 n = std::min(max, qint64(m_body.size()) - m_pos);
        // Returns -1, the end of the data, only once the reply has finished; until then 0 means
        // nothing to read for now. A partial reply therefore stays at 0 after its last byte.
        if (n <= 0) return m_pos >= m_body.size() && isFinished() ? -1 : 0;
        std::memcpy(data, m_body.constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }

private:
    QByteArray m_body;
    qint64 m_pos = 0;
};

class CannedNetwork : public QNetworkAccessManager {
public:
    CannedNetwork(int status, qint64 sent, QObject* parent) : QNetworkAccessManager(parent), m_status(status), m_sent(sent) {}

protected:
    // The operation, the address and any upload data play no part in the answer: every request
    // gets the same one.
    QNetworkReply* createRequest(Operation, const QNetworkRequest& request, QIODevice*) override {
        // 9 is the length of "Not Found". The two must agree, or the reply would count as partial
        // and never finish.
        if (m_status != 200) return new CannedReply(request, m_status, "Not Found", 9, this);
        return new CannedReply(request, 200, installer().left(m_sent), kInstallerSize, this);
    }

private:
    int m_status;
    qint64 m_sent;
};

updates::AppRelease release(bool forced) {
    updates::AppRelease r;
    r.platform = QStringLiteral("windows");
    r.buildNumber = 151;
    r.version = QStringLiteral("3.1.0");
    r.downloadUrl = QStringLiteral("https://releases.velkaro.example/Velkaro-3.1.0.exe");
    r.releaseNotes = QStringLiteral("• Печать чеков на Bluetooth-принтерах стала быстрее\n"
                                    "• Журнал операций открывается за секунду\n• Исправлены мелкие ошибки");
    r.forceUpdate = forced;
    r.sha256 = QCryptographicHash::hash(installer(), QCryptographicHash::Sha256).toHex();
    r.sizeBytes = kInstallerSize;
    return r;
}

std::function<void(DemoOptions&)> network(int status, qint64 sent) {
    return [status, sent](DemoOptions& o) {
        // Only a factory is stored here; the manager is made when it is called, and belongs to the
        // parent passed in.
        o.updateNetwork = [status, sent](QObject* parent) { return new CannedNetwork(status, sent, parent); };
    };
}

// Opens the dialog over the shell, as the shell's check does, and presses "Обновить сейчас" unless
// the scene shows the offer.
std::function<QCoro::Task<>(Stage&)> openUpdate(bool forced, bool start, QString until) {
    // The captures live in the closure, not in the coroutine's frame, so the function object must
    // outlive the task it returned.
    return [forced, start, until](Stage& stage) -> QCoro::Task<> {
        QObject* shell = stage.findClass("AppShellController");
        QObject* dialog = updates::UpdateService::openDialog(shell, release(forced));
        if (!dialog) throw std::runtime_error("the update dialog did not open");
        // The dialog's controller is reached through its property, as a plain QObject, so its
        // methods and stage are addressed by name.
        QObject* ctl = dialog->property("controller").value<QObject*>();
        if (start) Stage::call(ctl, "startUpdate");
        // Arguments of a co_await are made beforehand: GCC 12 may destroy their temporaries twice.
        const std::function<bool()> reached = [ctl, until] { return ctl->property("stage").toString() == until; };
        const QString what = QStringLiteral("the update dialog to reach ") + until;
        co_await Stage::waitFor(reached, what);
    };
}

}  // namespace

QList<Scene> updateScenes() {
    // Each entry pairs a network with the stage it leads to: half the bytes with "downloading",
    // all of them with "done", a 404 with "error". The two "prompt" scenes start no download and
    // so leave the network option alone.
    return {
        {"update-offer", "update dialog offering a release with its notes", "/dashboard", {},
         openUpdate(false, false, "prompt"), {}},
        {"update-forced", "update dialog of a forced release", "/dashboard", {}, openUpdate(true, false, "prompt"), {}},
        {"update-downloading", "update dialog half-way through the download", "/dashboard",
         network(200, kInstallerSize / 2), openUpdate(false, true, "downloading"), {}},
        {"update-done", "update dialog with the installer downloaded and checked", "/dashboard",
         network(200, kInstallerSize), openUpdate(false, true, "done"), {}},
        {"update-error", "update dialog after a failed download of a forced release", "/dashboard", network(404, 0),
         openUpdate(true, true, "error"), {}},
    };
}

}  // namespace velkaro::screens
