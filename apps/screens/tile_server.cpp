/*
 * Answers HTTP requests for map tiles with pictures painted on the spot. Each connection is read
 * up to its request line, the zoom and tile numbers are taken from the path, and the PNG or a 404
 * goes back before the connection closes. The drawing depends on those three numbers alone, so
 * nothing is cached and neighbouring tiles join up.
 */
#include "tile_server.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTcpSocket>

#include <stdexcept>

namespace velkaro::screens {

namespace {

// World pixels at zoom 17, so the pattern stays put across zooms.
QByteArray drawTile(int z, int x, int y) {
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(QColor(0xF2, 0xEF, 0xE9));
    QPainter p(&image);
    // World pixels per tile pixel: 4 at zoom 15, and 1 from zoom 17 on. At zoom 15 a tile with x =
    // 10 starts at world pixel 10240 and spans 1024.
    const double scale = z >= 17 ? 1.0 : double(1 << (17 - z));
    const double left = double(x) * 256 * scale, top = double(y) * 256 * scale;
    auto sx = [&](double wx) { return (wx - left) / scale; };
    auto sy = [&](double wy) { return (wy - top) / scale; };
    const double block = 180, major = 1440;
    // Blocks and parks, then streets over them; only when a block is at least a few pixels wide.
    if (block / scale >= 3) {
        // Starts at the block boundary at or before the edge, so a block cut by the tile border is
        // drawn in both tiles. The size test above admits zoom 12 (180 / 32 = 5.6 pixels) but not
        // zoom 11 (2.8).
        for (double wy = std::floor(top / block) * block; wy < top + 256 * scale; wy += block)
            for (double wx = std::floor(left / block) * block; wx < left + 256 * scale; wx += block) {
                // Computed from the block's indices, so a block has the same colour in every tile
                // showing it: column 1, row 5 gives 7 + 15 = 22, a multiple of 11, hence a park.
                const bool park = (qint64(wx / block) * 7 + qint64(wy / block) * 3) % 11 == 0;
                p.fillRect(QRectF(sx(wx + 20), sy(wy + 20), 140 / scale, 140 / scale),
                           park ? QColor(0xC8, 0xE6, 0xBE) : QColor(0xE0, 0xDB, 0xD2));
            }
    }
    p.setPen(Qt::NoPen);
    for (double wx = std::floor(left / major) * major; wx < left + 256 * scale; wx += major)
        p.fillRect(QRectF(sx(wx), 0, std::max(1.5, 16 / scale), 256), QColor(0xFC, 0xD6, 0xA4));
    for (double wy = std::floor(top / major) * major; wy < top + 256 * scale; wy += major)
        p.fillRect(QRectF(0, sy(wy), 256, std::max(1.5, 16 / scale)), QColor(0xFC, 0xD6, 0xA4));
    // A river crossing the world diagonally.
    p.setPen(QPen(QColor(0xAA, 0xD3, 0xDF), std::max(2.0, 80 / scale)));
    const double r0 = 8.0e6;
    // Every tile draws the whole line and the painter clips it to the image.
    p.drawLine(QPointF(sx(0), sy(r0)), QPointF(sx(4.0e7), sy(r0 + 0.35 * 4.0e7)));
    // Painting has to end before the image is saved.
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

}  // namespace

TileServer::TileServer(QObject* parent) : QObject(parent) {
    // Port 0 lets the system pick a free port, which is why urlTemplate() asks the server for it.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("no loopback port for the demo tiles: " + m_server.errorString().toStdString());
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied.
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        }
    });
}

QString TileServer::urlTemplate() const {
    return QStringLiteral("http://127.0.0.1:%1/{s}/rastertiles/voyager/{z}/{x}/{y}.png").arg(m_server.serverPort());
}

void TileServer::serve(QTcpSocket* socket) {
    // A request line may arrive in pieces; the next readyRead tries again.
    if (!socket->canReadLine()) return;
    // The optional prefix takes in the leading segments of urlTemplate(), so
    // "/a/rastertiles/voyager/15/10/12.png" yields 15, 10 and 12.
    static const QRegularExpression request(
        QStringLiteral("^GET /(?:[a-z0-9_/-]+/)?(\\d{1,2})/(\\d{1,7})/(\\d{1,7})\\.png HTTP/1\\.[01]"));
    const auto match = request.match(QString::fromLatin1(socket->readLine()));
    QByteArray reply;
    if (match.hasMatch()) {
        const QByteArray body = drawTile(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
        reply = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " + QByteArray::number(body.size()) +
                "\r\nConnection: close\r\n\r\n" + body;
    } else {
        reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    }
    socket->readAll();
    socket->write(reply);
    // Closes only after the queued reply has been written.
    socket->disconnectFromHost();
}

}  // namespace velkaro::screens
