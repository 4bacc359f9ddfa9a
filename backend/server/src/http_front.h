#pragma once

#include "http_types.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QTcpServer>
#include <functional>
#include <optional>

class QTcpSocket;

namespace velkaro::backend {

// What the head of one request says.
struct RequestHead {
    QByteArray method;
    QByteArray target;  // as sent: path and query, still percent-encoded
    QByteArray version;
    QList<QPair<QByteArray, QByteArray>> headers;  // names lower case, in order
    qint64 contentLength = 0;
    bool chunked = false;
    bool upgrade = false;  // a WebSocket upgrade: what follows is no longer HTTP
    bool keepAlive = true;
};

// Parses a request head (request line and header lines, without the blank line); nullopt when it is
// not one this server accepts (two different lengths, a length that is no number).
std::optional<RequestHead> parseRequestHead(const QByteArray& head);

// The HTTP/1.1 front of the server. It reads each request itself: the head first, and a body larger
// than the limit for its path (or one of unknown length) is refused at once, before it is read, and
// the connection closed. A complete request goes to the handler; the connection waits for its answer
// before the next request on it is taken (its bytes wait unread in the socket), while other
// connections go on. A connection that opens a realtime WebSocket (a complete, valid upgrade: a GET of
// its path, no body) is handed on untouched (pendingConnection, with its bytes unread) to the HTTP
// server that upgrades it; anything else stays here, under this front's limits.
//
// Time limits: a connection that sends nothing is closed after kIdleMs; a head must be complete within
// kHeadMs of its first byte; a body must bring kBodyMinBytes (or its rest) in every kBodyWindowMs. A
// client address holds at most a set number of open connections (WebSockets included; 64 unless configured);
// more are answered 503 and closed.
class HttpFront : public QTcpServer {
    Q_OBJECT
public:
    using Reply = std::function<void(const HttpResponse&)>;
    // Called on this object's thread; reply may be called later, from this thread.
    using Handler = std::function<void(const RequestHead& head, HttpRequest request, Reply reply)>;
    using Limit = std::function<qint64(const QByteArray& target)>;
    // The whole answer for a request refused before its body (status 400, 411, 413 or 431).
    using Refusal = std::function<QByteArray(const QByteArray& target, int status)>;

    HttpFront(Handler handler, Limit limit, Refusal refusal, QObject* parent = nullptr);

    static constexpr qint64 kMaxHeadBytes = 64 * 1024;
    static constexpr qint64 kIdleMs = 60000;
    static constexpr qint64 kHeadMs = 5000;
    static constexpr qint64 kBodyWindowMs = 5000;
    static constexpr qint64 kBodyMinBytes = 16 * 1024;
    void setMaxConnectionsPerAddress(int count) { m_maxPerAddress = count; }
    static QByteArray serialize(const HttpResponse& response, bool keepAlive, bool head);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    struct Connection;
    void onReadable(const std::shared_ptr<Connection>& c);
    void pump(const std::shared_ptr<Connection>& c);
    void refuse(const std::shared_ptr<Connection>& c, const QByteArray& target, int status);
    void checkTime(const std::shared_ptr<Connection>& c);

    Handler m_handler;
    Limit m_limit;
    Refusal m_refusal;
    QElapsedTimer m_clock;
    QHash<QString, int> m_perAddress;  // open connections per client address
    int m_maxPerAddress = 64;
};

}  // namespace velkaro::backend
