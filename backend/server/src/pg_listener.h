#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

struct pg_conn;
class QSocketNotifier;

namespace velkaro::backend {

// A database connection of its own that LISTENs on one notification channel and hands each payload
// to the event loop. It reconnects by itself when the database goes away.
class PgListener : public QObject {
    Q_OBJECT
public:
    PgListener(QByteArray conninfo, QByteArray channel, QObject* parent = nullptr);
    ~PgListener() override;

    bool start(QString* error);

signals:
    void notified(const QByteArray& payload);
    // Listening again after the connection was lost: notifications of the time between are gone.
    void reconnected();

private:
    bool connectAndListen(QString* error);
    void drop();
    void onReadable();

    QByteArray m_conninfo;
    QByteArray m_channel;
    pg_conn* m_conn = nullptr;
    QSocketNotifier* m_notifier = nullptr;
    QTimer m_retry;
};

}  // namespace velkaro::backend
