#include "http_front.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

Q_LOGGING_CATEGORY(lcFront, "velkaro.backend.front")

namespace velkaro::backend {

std::optional<RequestHead> parseRequestHead(const QByteArray& head) {
    const QList<QByteArray> lines = head.split('\n');
    if (lines.isEmpty()) return std::nullopt;
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.")) return std::nullopt;
    RequestHead r;
    r.method = requestLine[0].toUpper();
    r.target = requestLine[1];
    r.version = requestLine[2];
    r.keepAlive = r.version != "HTTP/1.0";
    bool haveLength = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        r.headers.append({name, value});
        if (name == "content-length") {
            bool ok = false;
            const qint64 n = value.toLongLong(&ok);
            // Two different lengths, or one that is no number, leave the body's end unknown.
            if (!ok || n < 0 || (haveLength && n != r.contentLength)) return std::nullopt;
            r.contentLength = n;
            haveLength = true;
        } else if (name == "transfer-encoding") {
            r.chunked = r.chunked || value.toLower().contains("chunked");
        } else if (name == "upgrade") {
            r.upgrade = value.toLower().contains("websocket");
        } else if (name == "connection") {
            const QByteArray v = value.toLower();
            if (v.contains("close")) r.keepAlive = false;
            if (v.contains("keep-alive")) r.keepAlive = true;
        }
    }
    return r;
}

namespace {

QByteArray headerValue(const RequestHead& head, const QByteArray& name) {
    for (const auto& [n, v] : head.headers)
        if (n == name) return v;
    return {};
}

bool hasToken(const QByteArray& list, const QByteArray& token) {
    for (const QByteArray& t : list.split(','))
        if (t.trimmed().toLower() == token) return true;
    return false;
}

// Only the opening of a realtime socket is handed to the HTTP server behind this front, which keeps
// none of its limits: a complete WebSocket upgrade (RFC 6455: Upgrade and Connection say so, a key of
// 16 bytes, version 13) as a GET of the realtime path over HTTP/1.1 that carries no body.
bool isWebSocketOpening(const RequestHead& head) {
    const qsizetype query = head.target.indexOf('?');
    if (!head.upgrade || head.method != "GET" || head.version != "HTTP/1.1" || head.contentLength != 0 ||
        head.chunked || (query < 0 ? head.target : head.target.left(query)) != "/realtime/v1/websocket")
        return false;
    if (!hasToken(headerValue(head, "connection"), "upgrade") ||
        headerValue(head, "sec-websocket-version").trimmed() != "13")
        return false;
    const auto key = QByteArray::fromBase64Encoding(headerValue(head, "sec-websocket-key").trimmed(),
                                                    QByteArray::AbortOnBase64DecodingErrors);
    return key && key.decoded.size() == 16;
}

QByteArray reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 204:
            return "No Content";
        case 206:
            return "Partial Content";
        case 300:
            return "Multiple Choices";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 406:
            return "Not Acceptable";
        case 409:
            return "Conflict";
        case 411:
            return "Length Required";
        case 408:
            return "Request Timeout";
        case 413:
            return "Payload Too Large";
        case 416:
            return "Range Not Satisfiable";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

}  // namespace

QByteArray HttpFront::serialize(const HttpResponse& response, bool keepAlive, bool head) {
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason(response.status) + "\r\n";
    if (!response.contentType.isEmpty()) out += "Content-Type: " + response.contentType + "\r\n";
    for (const auto& [name, value] : response.headers) out += name + ": " + value + "\r\n";
    if (response.status != 204 && response.status != 304)
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    if (!head) out += response.body;
    return out;
}

struct HttpFront::Connection {
    QPointer<QTcpSocket> socket;
    QByteArray buffer;     // bytes taken from the socket and not yet used
    bool decided = false;  // the first head was read: the connection is this front's
    bool busy = false;     // a request is with the handler
    bool closing = false;
    // Times on the front's clock: since when the connection waits for a request, when the current
    // request's first byte came (-1: none yet), and the body's current window and its bytes then.
    qint64 idleSince = 0;
    qint64 requestStart = -1;
    qint64 windowStart = -1;
    qint64 windowBytes = 0;
    qint64 bodyEnd = 0;  // buffer size at which the body in flight is complete
    QPointer<QTimer> ticker;
};

HttpFront::HttpFront(Handler handler, Limit limit, Refusal refusal, QObject* parent)
    : QTcpServer(parent),
      m_handler(std::move(handler)),
      m_limit(std::move(limit)),
      m_refusal(std::move(refusal)) {
    m_clock.start();
}

void HttpFront::incomingConnection(qintptr descriptor) {
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    const QString address = socket->peerAddress().toString();
    if (m_perAddress.value(address) >= m_maxPerAddress) {
        qCInfo(lcFront).noquote() << "refused a connection over the limit of" << address;
        HttpResponse r;
        r.status = 503;
        r.contentType = "application/json";
        r.body = R"({"message":"Too many connections from this address"})";
        r.headers.append({QByteArray("Retry-After"), QByteArray("5")});
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        socket->write(serialize(r, false, false));
        socket->disconnectFromHost();
        return;
    }
    // Counted until the socket is gone, also after it was handed on as a WebSocket.
    ++m_perAddress[address];
    auto counted = std::make_shared<bool>(true);
    auto release = [this, address, counted] {
        if (!*counted) return;
        *counted = false;
        if (--m_perAddress[address] <= 0) m_perAddress.remove(address);
    };
    connect(socket, &QTcpSocket::disconnected, this, release);
    connect(socket, &QObject::destroyed, this, release);

    auto c = std::make_shared<Connection>();
    c->socket = socket;
    c->idleSince = m_clock.elapsed();
    connect(socket, &QTcpSocket::readyRead, this, [this, c] { onReadable(c); });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    auto* ticker = new QTimer(socket);
    ticker->setInterval(500);
    connect(ticker, &QTimer::timeout, this, [this, c] { checkTime(c); });
    ticker->start();
    c->ticker = ticker;
    // Not offered as a pending connection until the first head says whose it is.
}

void HttpFront::checkTime(const std::shared_ptr<Connection>& c) {
    QTcpSocket* socket = c->socket;
    if (!socket || c->closing || c->busy) return;
    const qint64 now = m_clock.elapsed();
    const qint64 pending = c->decided ? c->buffer.size() : socket->bytesAvailable();
    if (pending == 0 && c->requestStart < 0) {
        if (now - c->idleSince > kIdleMs) {
            c->closing = true;
            socket->disconnectFromHost();
        }
        return;
    }
    if (c->requestStart < 0) c->requestStart = now;
    if (c->windowStart < 0) {
        // Still the head.
        if (now - c->requestStart > kHeadMs) refuse(c, QByteArray(), 408);
        return;
    }
    if (now - c->windowStart < kBodyWindowMs) return;
    const qint64 needed = std::min(kBodyMinBytes, c->bodyEnd - c->windowBytes);
    if (c->buffer.size() - c->windowBytes < needed) return refuse(c, QByteArray(), 408);
    c->windowStart = now;
    c->windowBytes = c->buffer.size();
}

void HttpFront::refuse(const std::shared_ptr<Connection>& c, const QByteArray& target, int status) {
    qCInfo(lcFront).noquote() << "refused a request with" << status << "for" << target.left(80);
    c->closing = true;
    c->buffer.clear();
    c->socket->readAll();
    c->socket->write(m_refusal(target, status));
    c->socket->disconnectFromHost();
}

void HttpFront::onReadable(const std::shared_ptr<Connection>& c) {
    QTcpSocket* socket = c->socket;
    if (!socket) return;
    if (c->closing) {
        socket->readAll();
        return;
    }
    if (!c->decided) {
        // Only looked at, not taken, until it is known whether the connection is handed on.
        if (c->requestStart < 0) c->requestStart = m_clock.elapsed();
        const QByteArray seen = socket->peek(kMaxHeadBytes + 4);
        const qsizetype end = seen.indexOf("\r\n\r\n");
        if (end < 0) {
            if (seen.size() > kMaxHeadBytes) refuse(c, QByteArray(), 431);
            return;
        }
        c->decided = true;
        const auto head = parseRequestHead(seen.left(end));
        if (head && isWebSocketOpening(*head)) {
            // Off this front's clock; the count of the address stays until the socket is gone.
            delete c->ticker;
            disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
            disconnect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            socket->setParent(nullptr);
            addPendingConnection(socket);
            emit newConnection();
            // The HTTP server connects to the socket now; the upgrade request is already waiting.
            emit socket->readyRead();
            return;
        }
        // The socket keeps at most this much unread: while a request is answered the next one waits
        // there, and the sender waits for room, instead of the bytes piling up in memory.
        socket->setReadBufferSize(kMaxHeadBytes);
    }
    if (c->busy) return;  // read once the request before is answered
    c->buffer += socket->readAll();
    if (c->requestStart < 0 && !c->buffer.isEmpty()) c->requestStart = m_clock.elapsed();
    pump(c);
}

void HttpFront::pump(const std::shared_ptr<Connection>& c) {
    while (c->socket && !c->busy && !c->closing) {
        const qsizetype end = c->buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            if (c->buffer.size() > kMaxHeadBytes) refuse(c, QByteArray(), 431);
            return;
        }
        const auto head = parseRequestHead(c->buffer.left(end));
        if (!head) return refuse(c, QByteArray(), 400);
        if (head->chunked) return refuse(c, head->target, 411);
        if (head->contentLength > m_limit(head->target)) return refuse(c, head->target, 413);
        const qint64 total = end + 4 + head->contentLength;
        if (c->buffer.size() < total) {
            // The body is still on its way; from now on it is held to its rate.
            if (c->windowStart < 0) {
                c->windowStart = m_clock.elapsed();
                c->windowBytes = c->buffer.size();
            }
            c->bodyEnd = total;
            return;
        }
        c->windowStart = -1;
        c->requestStart = -1;

        HttpRequest request;
        request.method = head->method;
        for (const auto& [name, value] : head->headers) {
            if (request.headers.contains(name))
                request.headers[name] += ", " + value;
            else
                request.headers.insert(name, value);
        }
        request.body = c->buffer.mid(end + 4, head->contentLength);
        request.clientAddress = c->socket->peerAddress().toString().toUtf8();
        c->buffer.remove(0, total);
        c->busy = true;
        const bool keepAlive = head->keepAlive;
        const bool isHead = head->method == "HEAD";
        std::weak_ptr<Connection> weak = c;
        m_handler(*head, std::move(request), [this, weak, keepAlive, isHead](const HttpResponse& response) {
            auto c = weak.lock();
            if (!c || !c->socket) return;
            c->busy = false;
            c->idleSince = m_clock.elapsed();
            c->socket->write(serialize(response, keepAlive, isHead));
            if (!keepAlive) {
                c->closing = true;
                c->socket->disconnectFromHost();
                return;
            }
            onReadable(c);
        });
    }
}

}  // namespace velkaro::backend
