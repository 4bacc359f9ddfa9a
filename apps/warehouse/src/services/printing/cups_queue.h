#pragma once

// Jobs on the print server (CUPS). Every call here blocks on the server: run them off the UI thread.

#include <QByteArray>
#include <QString>

namespace velkaro::printing {

struct CupsJobResult {
    bool accepted = false;
    int jobId = 0;
    QString error;  // why the server refused, when it did
};

// Whether the server has a queue of this name.
bool cupsQueueExists(const QString& queue);

// One job of one document; `format` is a MIME type ("application/pdf", or "application/vnd.cups-raw"
// for bytes the printer takes as they are).
CupsJobResult submitCupsJob(const QString& queue, const QString& title, const QByteArray& document,
                            const char* format);

}  // namespace velkaro::printing
