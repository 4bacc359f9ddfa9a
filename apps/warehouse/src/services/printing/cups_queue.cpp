/*
 * Lists print queues, looks one up and submits documents through the CUPS client library, which is
 * opened at run time. The public functions all take their function pointers from cups(), which
 * resolves them once, and they must check loaded() before calling through any of them. Nothing
 * here throws: a failure comes back as an empty list, false or an error text in the result.
 */
#include "services/printing/cups_queue.h"

#include <QLibrary>
#include <QLoggingCategory>

#include <cups/cups.h>

#include <cstdlib>

Q_LOGGING_CATEGORY(lcCups, "velkaro.printing.cups")

namespace velkaro::printing {

namespace {

// The print server's client library is loaded when a job or a queue is first asked for, not with
// the program: it brings a TLS stack and service discovery that a start has no use for.
struct CupsLibrary {
    // decltype takes only the type from the CUPS header, so the program gets checked signatures
    // without linking to the library.
    decltype(&::cupsLastErrorString) lastErrorString = nullptr;
    decltype(&::cupsGetNamedDest) getNamedDest = nullptr;
    decltype(&::cupsFreeDests) freeDests = nullptr;
    decltype(&::cupsCreateJob) createJob = nullptr;
    decltype(&::cupsStartDocument) startDocument = nullptr;
    decltype(&::cupsWriteRequestData) writeRequestData = nullptr;
    decltype(&::cupsFinishDocument) finishDocument = nullptr;
    decltype(&::cupsCancelJob2) cancelJob = nullptr;
    decltype(&::cupsGetDests2) getDests = nullptr;
    decltype(&::cupsGetOption) getOption = nullptr;

    // All or nothing: a single missing function makes the whole table unusable, so callers need no
    // check for each pointer.
    bool loaded() const {
        return lastErrorString && getNamedDest && freeDests && createJob && startDocument && writeRequestData &&
               finishDocument && cancelJob && getDests && getOption;
    }
};

// F is deduced from the member, so the cast always fits it, but nothing checks that the name
// belongs to it: the two must be kept in step by hand. A name that is not found leaves null.
template <typename F>
void resolve(QLibrary& library, F& function, const char* name) {
    function = reinterpret_cast<F>(library.resolve(name));
}

const CupsLibrary& cups() {
    // Runs once, and a failure is kept as well: a library installed later is noticed only after a
    // restart.
    static const CupsLibrary api = [] {
        CupsLibrary found;
        // The pointers in the static table lead into this library. The QLibrary object going out
        // of scope does not unload it, so they stay valid.
        QLibrary library(QStringLiteral("cups"), 2);  // kept loaded for the rest of the run
        if (!library.load()) {
            qCWarning(lcCups) << "the print server's client library is missing:" << library.errorString();
            return found;
        }
        resolve(library, found.lastErrorString, "cupsLastErrorString");
        resolve(library, found.getNamedDest, "cupsGetNamedDest");
        resolve(library, found.freeDests, "cupsFreeDests");
        resolve(library, found.createJob, "cupsCreateJob");
        resolve(library, found.startDocument, "cupsStartDocument");
        resolve(library, found.writeRequestData, "cupsWriteRequestData");
        resolve(library, found.finishDocument, "cupsFinishDocument");
        resolve(library, found.cancelJob, "cupsCancelJob2");
        resolve(library, found.getDests, "cupsGetDests2");
        resolve(library, found.getOption, "cupsGetOption");
        if (!found.loaded()) qCWarning(lcCups) << "the print server's client library lacks a function it needs";
        return found;
    }();
    return api;
}

QString unavailable() {
    return QStringLiteral("Служба печати (CUPS) недоступна на этом компьютере");
}

// Call it only when the library is loaded, and straight after the failed call, since the library
// remembers just its latest error.
QString lastError() {
    return QString::fromUtf8(cups().lastErrorString());
}

}  // namespace

QList<CupsQueue> cupsQueues() {
    QList<CupsQueue> queues;
    const CupsLibrary& api = cups();
    if (!api.loaded()) return queues;
    cups_dest_t* dests = nullptr;
    const int count = api.getDests(CUPS_HTTP_DEFAULT, &dests);
    for (int i = 0; i < count; ++i) {
        const cups_dest_t& dest = dests[i];
        CupsQueue queue;
        queue.name = QString::fromLocal8Bit(dest.name);
        if (dest.instance) queue.name += u'/' + QString::fromLocal8Bit(dest.instance);
        queue.isDefault = dest.is_default != 0;
        const char* state = api.getOption("printer-state", dest.num_options, dest.options);
        // A missing state becomes 0, which is none of the printer states, so such a queue counts
        // as not available.
        const int value = state ? std::atoi(state) : 0;
        queue.isAvailable = value == IPP_PSTATE_IDLE || value == IPP_PSTATE_PROCESSING;
        queues.append(queue);
    }
    // The queues hold their own copies of the names, so the server's array can go.
    if (dests) api.freeDests(count, dests);
    return queues;
}

bool cupsQueueExists(const QString& queue) {
    if (queue.isEmpty() || !cups().loaded()) return false;
    const QByteArray name = queue.toUtf8();
    cups_dest_t* dest = cups().getNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    if (!dest) return false;
    // The destination found is the caller's to free, as an array of one.
    cups().freeDests(1, dest);
    return true;
}

CupsJobResult submitCupsJob(const QString& queue, const QString& title, const QByteArray& document,
                            const char* format) {
    CupsJobResult result;
    const CupsLibrary& api = cups();
    if (!api.loaded()) {
        result.error = unavailable();
        return result;
    }
    // Named, so that the bytes behind constData() live through all the calls below.
    const QByteArray name = queue.toUtf8();
    const QByteArray jobTitle = title.toUtf8();
    const int job = api.createJob(CUPS_HTTP_DEFAULT, name.constData(), jobTitle.constData(), 0, nullptr);
    // CUPS numbers jobs from 1; 0 means that none was created and there is nothing to cancel.
    if (job == 0) {
        result.error = lastError();
        return result;
    }
    // The final 1 marks this as the job's last document, so that the server can start on it once
    // it is finished. "Continue" is the answer that lets the data follow; if the start is refused,
    // the write is skipped.
    if (api.startDocument(CUPS_HTTP_DEFAULT, name.constData(), job, jobTitle.constData(), format, 1) !=
            HTTP_STATUS_CONTINUE ||
        api.writeRequestData(CUPS_HTTP_DEFAULT, document.constData(), size_t(document.size())) !=
            HTTP_STATUS_CONTINUE) {
        // Read before the two calls below, which would replace the error with their own outcome.
        result.error = lastError();
        // Ends the open request first, so that the connection is free for the cancel, which keeps
        // an empty or half-sent job from staying in the queue.
        api.finishDocument(CUPS_HTTP_DEFAULT, name.constData());
        api.cancelJob(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        return result;
    }
    // IPP success codes come first in the numbering and end with this one; anything above it is a
    // refusal.
    if (api.finishDocument(CUPS_HTTP_DEFAULT, name.constData()) > IPP_STATUS_OK_EVENTS_COMPLETE) {
        result.error = lastError();
        return result;
    }
    // Accepted means that the server has taken the job, not that it is on paper.
    result.accepted = true;
    result.jobId = job;
    return result;
}

}  // namespace velkaro::printing
