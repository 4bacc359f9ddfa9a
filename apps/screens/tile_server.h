#pragma once

// Serves demo map tiles over HTTP on a loopback port, for the pictures of the zone editor: every
// "…/{z}/{x}/{y}.png" is drawn on request (land, a street grid, blocks, parks and a river), the same
// pattern at every zoom, as the way a tile service answers the map.

#include <QTcpServer>
#include <QString>

namespace velkaro::screens {

class TileServer : public QObject {
    Q_OBJECT
public:
    // Throws when no loopback port can be opened.
    explicit TileServer(QObject* parent = nullptr);

    // A template for the map: "{s}" stands as the first path segment on this one host.
    QString urlTemplate() const;

private:
    void serve(QTcpSocket* socket);

    QTcpServer m_server;
};

}  // namespace velkaro::screens
