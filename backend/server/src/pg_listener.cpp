/*
 * Keeps one libpq connection subscribed to a channel and turns its notifications into Qt signals.
 * A socket notifier wakes the event loop when data arrives, so nothing blocks while waiting. When
 * the connection breaks it is dropped and a timer tries again until listening succeeds, after
 * which reconnected tells receivers to catch up.
 */
#include "pg_listener.h"

#include <libpq-fe.h>

#include <QLoggingCategory>
#include <QSocketNotifier>

Q_LOGGING_CATEGORY(lcListen, "velkaro.backend.listen")

namespace velkaro::backend {

// The timer is single-shot and armed again after each failed attempt, so the 2 seconds count from
// the end of one attempt to the start of the next.
PgListener::PgListener(QByteArray conninfo, QByteArray channel, QObject* parent)
    : QObject(parent), m_conninfo(std::move(conninfo)), m_channel(std::move(channel)) {
    m_retry.setInterval(2000);
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, [this] {
        QString error;
        if (!connectAndListen(&error)) {
            qCWarning(lcListen) << "cannot listen for row changes:" << error;
            m_retry.start();
            return;
        }
        qCInfo(lcListen) << "listening again on" << m_channel;
        emit reconnected();
    });
}

PgListener::~PgListener() {
    drop();
}

// The first attempt reports failure to the caller and arms no retry; success here does not emit
// reconnected.
bool PgListener::start(QString* error) {
    return connectAndListen(error);
}

// The notifier goes first, because PQfinish closes the socket it watches. Both pointers are
// cleared, so calling it twice does no harm.
void PgListener::drop() {
    delete m_notifier;
    m_notifier = nullptr;
    if (m_conn) PQfinish(m_conn);
    m_conn = nullptr;
}

// Starts from a clean state and ends either fully listening or fully dropped, never with a
// connection that has no subscription.
bool PgListener::connectAndListen(QString* error) {
    drop();
    m_conn = PQconnectdb(m_conninfo.constData());
    if (PQstatus(m_conn) != CONNECTION_OK) {
        *error = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
        drop();
        return false;
    }
    // The channel name is ours, but quote it all the same.
    char* quoted = PQescapeIdentifier(m_conn, m_channel.constData(), size_t(m_channel.size()));
    const QByteArray sql = "LISTEN " + QByteArray(quoted);
    PQfreemem(quoted);
    PGresult* r = PQexec(m_conn, sql.constData());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok) *error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    PQclear(r);
    if (!ok) {
        drop();
        return false;
    }
    // Created only after LISTEN succeeded, since PQexec reads the socket itself while it waits for
    // the answer.
    m_notifier = new QSocketNotifier(PQsocket(m_conn), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { onReadable(); });
    return true;
}

void PgListener::onReadable() {
    if (!m_conn) return;
    if (!PQconsumeInput(m_conn) || PQstatus(m_conn) != CONNECTION_OK) {
        qCWarning(lcListen) << "lost the notification connection; retrying";
        drop();
        m_retry.start();
        return;
    }
    // One read can bring several notifications, and the notifier need not fire again for those
    // already buffered, so the queue is emptied here. The payload is copied before its memory is
    // freed.
    while (PGnotify* n = PQnotifies(m_conn)) {
        const QByteArray payload(n->extra);
        PQfreemem(n);
        emit notified(payload);
    }
}

}  // namespace velkaro::backend
