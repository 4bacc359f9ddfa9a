#pragma once

// What passes between the application and its websocket module (data/websocket beside the program),
// which holds the websocket library, loaded when the realtime client first connects. Only Qt's own
// types and this header's cross; nothing of either side's QObjects.

#include <QAbstractSocket>
#include <QString>
#include <QUrl>

#include <functional>

namespace velkaro::realtime {

// What the socket reports, on the thread that made it.
struct WebSocketEvents {
    std::function<void()> connected;
    std::function<void()> disconnected;
    std::function<void(const QString&)> textReceived;
};

// One websocket connection, opened again after each close.
class WebSocket {
public:
    virtual ~WebSocket() = default;
    virtual void open(const QUrl& url) = 0;
    // A normal close (code 1000) with `reason`; `disconnected` follows.
    virtual void close(const QString& reason) = 0;
    // Drops the connection at once.
    virtual void abort() = 0;
    virtual void sendText(const QString& text) = 0;
    virtual QAbstractSocket::SocketState state() const = 0;
};

// The module's entry: a new socket reporting through `events` (the caller deletes it).
using WebSocketEntry = WebSocket* (*)(const WebSocketEvents* events);
inline constexpr char kWebSocketEntry[] = "velkaro_websocket";

}  // namespace velkaro::realtime
