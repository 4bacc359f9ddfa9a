/*
 * Answers GET requests for the .jpg files of one folder. The constructor listens and connects each
 * new socket to serve(), which sends one reply and closes; urlOf() builds addresses with the port
 * in use.
 */
#include "photo_server.h"

#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>

#include <stdexcept>

namespace velkaro::screens {

PhotoServer::PhotoServer(QString directory, QObject* parent)
    : QObject(parent), m_directory(std::move(directory)) {
    // Port 0 lets the system pick a free one, so several runs can work side by side.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("no loopback port for the demo photos: " +
                                 m_server.errorString().toStdString());
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        }
    });
}

QUrl PhotoServer::urlOf(const QString& fileName) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(m_server.serverPort()).arg(fileName));
}

void PhotoServer::serve(QTcpSocket* socket) {
    // The request line may arrive in pieces; without a full line the method returns and the next
    // readyRead tries again.
    if (!socket->canReadLine()) return;
    // "GET /product-1.jpg HTTP/1.1": only plain file names of the folder are served.
    static const QRegularExpression request(QStringLiteral("^GET /([A-Za-z0-9_-]+\\.jpg) HTTP/1\\.[01]"));
    const auto match = request.match(QString::fromLatin1(socket->readLine()));
    // A request that does not match gets an empty file name and the 404 reply.
    QFile file(match.hasMatch() ? m_directory.filePath(match.captured(1)) : QString());
    QByteArray reply;
    if (match.hasMatch() && file.open(QIODevice::ReadOnly)) {
        const QByteArray body = file.readAll();
        reply = "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: " +
                QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    } else {
        reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    }
    socket->readAll();
    socket->write(reply);
    // Closes after the written bytes have gone out, so the reply is not cut short.
    socket->disconnectFromHost();
}

}  // namespace velkaro::screens
