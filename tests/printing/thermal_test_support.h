#pragma once

// What the thermal printing tests share: a receipt, a decoder of the printed lines, and a loopback
// listener standing in for a network printer.

#include "models/receipt.h"
#include "services/printing/cp866.h"

#include <QByteArray>
#include <QSignalSpy>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace printing_test {

inline velkaro::ReceiptData sampleReceipt() {
    velkaro::ReceiptData d;
    d.companyName = QStringLiteral("Velkaro");
    d.cashierName = QStringLiteral("Айгуль");
    d.receiptNumber = QStringLiteral("00042");
    d.dateTime = QDateTime(QDate(2026, 1, 31), QTime(9, 5));
    d.items = {{QStringLiteral("Хлеб"), 2, 90.5}};
    d.total = 90.5;
    d.paymentLabel = QStringLiteral("Наличные");
    d.currencySymbol = QStringLiteral("сом");
    return d;
}

// The lines as they come out on paper: commands dropped, text decoded, one entry per line feed
// (the trailing feeds of the cut included).
inline QStringList visibleLines(const QByteArray& bytes) {
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == 0x1B || b == 0x1D) {
            // ESC @ takes no argument; every other command the receipt uses takes one byte.
            i += bytes.at(i + 1) == '@' ? 1 : 2;
            continue;
        }
        if (b == 0x0A) {
            lines.append(line);
            line.clear();
            continue;
        }
        line.append(velkaro::printing::cp866Char(b));
    }
    if (!line.isEmpty()) lines.append(line);
    return lines;
}

// Bytes of the C0 range and DEL other than the generator's own commands and line feeds.
inline int strayControlBytes(const QByteArray& bytes) {
    int stray = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == 0x1B || b == 0x1D) {
            i += bytes.at(i + 1) == '@' ? 1 : 2;
            continue;
        }
        if ((b < 0x20 && b != 0x0A) || b == 0x7F) ++stray;
    }
    return stray;
}

// A network printer on loopback: keeps every byte of every connection.
class LoopbackPrinter {
public:
    LoopbackPrinter() {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                ++connections;
                QObject::connect(s, &QTcpSocket::readyRead, [this, s] { received += s->readAll(); });
                QObject::connect(s, &QTcpSocket::disconnected, [this, s] {
                    received += s->readAll();
                    ++closed;
                    s->deleteLater();
                });
            }
        });
    }
    quint16 port() const { return server.serverPort(); }

    QTcpServer server;
    QByteArray received;
    int connections = 0;
    int closed = 0;
};

}  // namespace printing_test
