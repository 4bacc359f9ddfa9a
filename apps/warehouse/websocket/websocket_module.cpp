// Entry of the websocket module, looked up by name when the realtime client first connects.

#include "data/realtime/websocket_module.h"

#include <QWebSocket>

namespace {

class QtWebSocket final : public velkaro::realtime::WebSocket {
public:
    // Each callback may be unset, so every lambda tests its own before calling it. The lambdas
    // capture this, which ties them to the address of this object for as long as the socket can
    // emit.
    explicit QtWebSocket(velkaro::realtime::WebSocketEvents events) : m_events(std::move(events)) {
        QObject::connect(&m_socket, &QWebSocket::connected, [this] {
            if (m_events.connected) m_events.connected();
        });
        QObject::connect(&m_socket, &QWebSocket::disconnected, [this] {
            if (m_events.disconnected) m_events.disconnected();
        });
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, [this](const QString& text) {
            if (m_events.textReceived) m_events.textReceived(text);
        });
    }

    ~QtWebSocket() override {
        // No event reaches a caller that is deleting its socket.
        m_socket.disconnect();
        // Aborting an open socket emits disconnected, so this has to follow the disconnect above.
        m_socket.abort();
    }

    void open(const QUrl& url) override { m_socket.open(url); }
    void close(const QString& reason) override { m_socket.close(QWebSocketProtocol::CloseCodeNormal, reason); }
    void abort() override { m_socket.abort(); }
    void sendText(const QString& text) override { m_socket.sendTextMessage(text); }
    QAbstractSocket::SocketState state() const override { return m_socket.state(); }

private:
    // Declared before the socket so that it is destroyed after it, and the callbacks outlive what
    // calls them.
    velkaro::realtime::WebSocketEvents m_events;
    QWebSocket m_socket;
};

}  // namespace

// The caller owns the returned object and must delete it. Null events give a socket that reports
// nothing.
extern "C" Q_DECL_EXPORT velkaro::realtime::WebSocket* velkaro_websocket(
    const velkaro::realtime::WebSocketEvents* events) {
    return new QtWebSocket(events ? *events : velkaro::realtime::WebSocketEvents{});
}
