#pragma once

// Serves the demo product photos over HTTP on a loopback port, so the photos reach the screens the
// way a stored product photo does: by its web address, through the image cache.

#include <QDir>
#include <QTcpServer>
#include <QUrl>

namespace velkaro::screens {

class PhotoServer : public QObject {
    Q_OBJECT
public:
    // Serves the files of `directory` by name; throws when no loopback port can be opened.
    explicit PhotoServer(QString directory, QObject* parent = nullptr);

    // The address of a file of the directory.
    QUrl urlOf(const QString& fileName) const;

private:
    void serve(QTcpSocket* socket);

    QDir m_directory;
    QTcpServer m_server;
};

}  // namespace velkaro::screens
