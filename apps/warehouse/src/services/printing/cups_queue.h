#pragma once

// Jobs on the print server (CUPS). Every call here blocks on the server: run them off the UI thread.

#include <QByteArray>
#include <QList>
#include <QString>

namespace velkaro::printing {

struct CupsJobResult {
    bool accepted = false;
    int jobId = 0;
    QString error;  // why the server refused, when it did
};

// A queue as the server lists it: "name" or "name/instance".
struct CupsQueue {
    QString name;
    bool isDefault = false;
    bool isAvailable = false;  // idle or printing; stopped, or no state given, is not
};

// The server's queues; empty when it cannot be reached.
QList<CupsQueue> cupsQueues();

// Whether the server has a queue of this name.
bool cupsQueueExists(const QString& queue);

// One job of one document; `format` is a MIME type ("application/pdf", or "application/vnd.cups-raw"
// for bytes the printer takes as they are).
CupsJobResult submitCupsJob(const QString& queue, const QString& title, const QByteArray& document,
                            const char* format);

}  // namespace velkaro::printing
