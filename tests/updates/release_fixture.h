#pragma once
// What the update tests share: a release key and a TLS certificate made with the openssl command at
// test time, releases signed the way a publisher signs them, a loopback HTTPS server whose answers a
// test shapes (and can hold half-way), and a launcher that records what would be started.

#include "updates/app_release.h"
#include "updates/installer_launcher.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QtTest>

// Answers name only the fields they change; the others keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace velkaro::test {

// Runs openssl with `args` in `dir` (no shell); its standard output, or empty with a warning.
inline QByteArray openssl(const QString& dir, const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForStarted()) {
        qWarning("openssl did not start (scripts/setup installs it)");
        return {};
    }
    if (!input.isEmpty()) p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(30000);
    if (p.exitCode() != 0) qWarning().noquote() << "openssl" << args << "failed:" << p.readAllStandardError();
    return p.readAllStandardOutput();
}

// A publisher's release key and a server certificate for 127.0.0.1, trusted by this process.
struct ReleaseKeys {
    QTemporaryDir dir;
    QString publicKey;  // base64 of the DER public key, as the setting holds it
    QSslCertificate certificate;
    QSslKey certificateKey;

    bool make() {
        const QString d = dir.path();
        openssl(d, {"genpkey", "-algorithm", "ed25519", "-out", "release.key"});
        publicKey = QString::fromLatin1(
            openssl(d, {"pkey", "-in", "release.key", "-pubout", "-outform", "DER"}).toBase64());
        openssl(d, {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                    "-keyout", "tls.key", "-out", "tls.crt", "-days", "1", "-subj", "/CN=127.0.0.1",
                    "-addext", "subjectAltName=IP:127.0.0.1"});
        QFile crt(dir.filePath("tls.crt")), key(dir.filePath("tls.key"));
        if (!crt.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly)) return false;
        certificate = QSslCertificate(crt.readAll());
        certificateKey = QSslKey(key.readAll(), QSsl::Ec);
        // The test's own certificate authority: the downloads trust it as they would a public one.
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.addCaCertificate(certificate);
        QSslConfiguration::setDefaultConfiguration(conf);
        return !publicKey.isEmpty() && !certificate.isNull() && !certificateKey.isNull();
    }

    // The base64 signature of `release`'s manifest, made as a publisher makes it.
    QByteArray sign(const updates::AppRelease& release) const {
        QFile manifest(dir.filePath("manifest.txt"));
        if (!manifest.open(QIODevice::WriteOnly)) return {};
        manifest.write(updates::releaseManifest(release));
        manifest.close();
        return openssl(dir.path(), {"pkeyutl", "-sign", "-inkey", "release.key", "-rawin", "-in", "manifest.txt"})
            .toBase64();
    }

    // A signed release of `file` for Windows.
    updates::AppRelease release(const QByteArray& file, qint64 build, const QString& url) const {
        updates::AppRelease r;
        r.platform = QStringLiteral("windows");
        r.buildNumber = build;
        r.version = QStringLiteral("3.1.%1").arg(build);
        r.downloadUrl = url;
        r.releaseNotes = QStringLiteral("Быстрее печать чеков");
        r.sha256 = QCryptographicHash::hash(file, QCryptographicHash::Sha256).toHex();
        r.sizeBytes = file.size();
        r.signature = sign(r);
        return r;
    }
};

// A loopback HTTPS server answering GET by path.
class ReleaseServer : public QObject {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        bool withLength = true;
        qint64 declaredLength = -1;  // a Content-Length other than the body's (a cut-off download)
        qint64 holdAfter = -1;       // send this many bytes, then wait for release()
        QByteArray location;         // a redirect's target
    };

    explicit ReleaseServer(const ReleaseKeys& keys) {
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.setLocalCertificate(keys.certificate);
        conf.setPrivateKey(keys.certificateKey);
        conf.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server.setSslConfiguration(conf);
        connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (m_server.hasPendingConnections()) {
                auto* socket = static_cast<QSslSocket*>(m_server.nextPendingConnection());
                connect(socket, &QSslSocket::readyRead, this, [this, socket] { onRequest(socket); });
                connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        QVERIFY(m_server.listen(QHostAddress::LocalHost, 0));
    }

    QString url(const QString& path) const {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    void answer(const QString& path, Answer a) { m_answers.insert(path, std::move(a)); }
    int requests() const { return m_requests; }
    bool holding() const { return !m_held.isNull(); }
    // Sends the rest of the held answer.
    void release() {
        if (!m_held) return;
        m_held->write(m_heldRest);
        m_held->disconnectFromHost();
        m_held = nullptr;
    }

private:
    void onRequest(QSslSocket* socket) {
        m_buffers[socket] += socket->readAll();
        const QByteArray& seen = m_buffers[socket];
        if (!seen.contains("\r\n\r\n")) return;
        ++m_requests;
        const QList<QByteArray> line = seen.left(seen.indexOf("\r\n")).split(' ');
        m_buffers.remove(socket);
        const QString path = line.size() > 1 ? QString::fromLatin1(line.at(1)) : QString();
        const Answer a = m_answers.value(path, Answer{404, "not found"});
        QByteArray head = "HTTP/1.1 " + QByteArray::number(a.status) + " X\r\nConnection: close\r\n";
        if (!a.location.isEmpty()) head += "Location: " + a.location + "\r\n";
        if (a.withLength)
            head += "Content-Length: " + QByteArray::number(a.declaredLength >= 0 ? a.declaredLength : a.body.size()) +
                    "\r\n";
        head += "Content-Type: application/octet-stream\r\n\r\n";
        if (a.holdAfter >= 0) {
            socket->write(head + a.body.left(a.holdAfter));
            m_held = socket;
            m_heldRest = a.body.mid(a.holdAfter);
            return;
        }
        socket->write(head + a.body);
        socket->disconnectFromHost();
    }

    QSslServer m_server;
    QHash<QString, Answer> m_answers;
    QHash<QSslSocket*, QByteArray> m_buffers;
    QPointer<QSslSocket> m_held;
    QByteArray m_heldRest;
    int m_requests = 0;
};

// Records what would be started instead of starting it.
struct RecordingLauncher : updates::InstallerLauncher {
    QString path;
    QStringList arguments;
    QByteArray startedBytes;  // the file as it was when it would have started
    int starts = 0;
    int exits = 0;
    QString failWith;

    QString startDetached(const QString& p, const QStringList& args) override {
        ++starts;
        path = p;
        arguments = args;
        QFile f(p);
        if (f.open(QIODevice::ReadOnly)) startedBytes = f.readAll();
        return failWith;
    }
    void exitApplication() override { ++exits; }
};

}  // namespace velkaro::test
