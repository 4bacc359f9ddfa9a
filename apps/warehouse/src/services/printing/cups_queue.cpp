#include "services/printing/cups_queue.h"

#include <cups/cups.h>

namespace velkaro::printing {

namespace {

QString lastError() {
    return QString::fromUtf8(cupsLastErrorString());
}

}  // namespace

bool cupsQueueExists(const QString& queue) {
    if (queue.isEmpty()) return false;
    const QByteArray name = queue.toUtf8();
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    if (!dest) return false;
    cupsFreeDests(1, dest);
    return true;
}

CupsJobResult submitCupsJob(const QString& queue, const QString& title, const QByteArray& document,
                            const char* format) {
    CupsJobResult result;
    const QByteArray name = queue.toUtf8();
    const QByteArray jobTitle = title.toUtf8();
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), jobTitle.constData(), 0, nullptr);
    if (job == 0) {
        result.error = lastError();
        return result;
    }
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), job, jobTitle.constData(), format, 1) !=
            HTTP_STATUS_CONTINUE ||
        cupsWriteRequestData(CUPS_HTTP_DEFAULT, document.constData(), size_t(document.size())) !=
            HTTP_STATUS_CONTINUE) {
        result.error = lastError();
        cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData());
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        return result;
    }
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData()) > IPP_STATUS_OK_EVENTS_COMPLETE) {
        result.error = lastError();
        return result;
    }
    result.accepted = true;
    result.jobId = job;
    return result;
}

}  // namespace velkaro::printing
