// Entries of the Bluetooth module, looked up by name when a printer search starts or a Bluetooth
// printer is first connected.

#include "services/printing/bluetooth_module.h"

#include <QBluetoothAddress>
#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothSocket>
#include <QBluetoothUuid>

#include <memory>

namespace {

using namespace velkaro::bluetooth;

// One search through Qt's discovery agent, with a fresh agent for a new start. The connections
// have no context object and their lambdas hold this, so stop() must cut them before the object
// goes; the destructor relies on that.
class QtDiscovery final : public Discovery {
public:
    explicit QtDiscovery(DiscoveryEvents events) : m_events(std::move(events)) {}
    ~QtDiscovery() override { stop(); }

    void start() override {
        stop();
        m_agent = std::make_unique<QBluetoothDeviceDiscoveryAgent>();
        QBluetoothDeviceDiscoveryAgent* agent = m_agent.get();
        QObject::connect(agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered,
                         [this](const QBluetoothDeviceInfo& info) {
                             // A null address goes out as an empty string, since toString() would
                             // give 00:00:00:00:00:00, which looks like a real address.
                             if (m_events.found)
                                 m_events.found(info.name(),
                                                info.address().isNull() ? QString() : info.address().toString());
                         });
        const auto ended = [this] {
            if (m_events.finished) m_events.finished();
        };
        QObject::connect(agent, &QBluetoothDeviceDiscoveryAgent::finished, ended);
        QObject::connect(agent, &QBluetoothDeviceDiscoveryAgent::canceled, ended);
        QObject::connect(agent, &QBluetoothDeviceDiscoveryAgent::errorOccurred,
                         [this, agent](QBluetoothDeviceDiscoveryAgent::Error) {
                             if (m_events.failed) m_events.failed(agent->errorString());
                         });
        agent->start(QBluetoothDeviceDiscoveryAgent::ClassicMethod);
    }

    void stop() override {
        if (!m_agent) return;
        // Stopped with no further report; the agent goes once its own events are done.
        QBluetoothDeviceDiscoveryAgent* agent = m_agent.release();
        // Disconnecting comes first because stop() can make the agent emit canceled, which would
        // reach m_events.finished. Deletion is deferred because stop() may be called from inside a
        // callback the agent is still emitting.
        agent->disconnect();
        agent->stop();
        agent->deleteLater();
    }

private:
    DiscoveryEvents m_events;
    std::unique_ptr<QBluetoothDeviceDiscoveryAgent> m_agent;
};

SocketState stateOf(QBluetoothSocket::SocketState state) {
    switch (state) {
        case QBluetoothSocket::SocketState::ConnectedState:
            return SocketState::Connected;
        case QBluetoothSocket::SocketState::ClosingState:
            return SocketState::Closing;
        case QBluetoothSocket::SocketState::UnconnectedState:
            return SocketState::Unconnected;
        // Service lookup and the connecting step both land here, so a caller sees one Connecting
        // phase until the link is up or has dropped.
        default:
            return SocketState::Connecting;
    }
}

// An RFCOMM socket whose events carry no data: after stateChanged the current values are read
// through state() and errorString().
class QtSocket final : public Socket {
public:
    explicit QtSocket(SocketEvents events)
        : m_events(std::move(events)), m_socket(QBluetoothServiceInfo::RfcommProtocol) {
        QObject::connect(&m_socket, &QBluetoothSocket::stateChanged, [this] {
            if (m_events.stateChanged) m_events.stateChanged();
        });
        QObject::connect(&m_socket, &QIODevice::bytesWritten, [this] {
            if (m_events.bytesWritten) m_events.bytesWritten();
        });
    }
    ~QtSocket() override {
        // No event reaches a caller that is deleting its socket.
        m_socket.disconnect();
        m_socket.abort();
    }

    // False means the address did not parse and nothing was started. True means just that the
    // attempt began; its outcome shows through stateChanged. The service is named by its UUID, so
    // the caller needs no channel number.
    bool connectToSerialPort(const QString& address) override {
        const QBluetoothAddress target(address);
        if (target.isNull()) return false;
        m_socket.connectToService(target, QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::SerialPort));
        return true;
    }
    SocketState state() const override { return stateOf(m_socket.state()); }
    QString errorString() const override { return m_socket.errorString(); }
    qint64 write(const QByteArray& bytes) override { return m_socket.write(bytes); }
    qint64 bytesToWrite() const override { return m_socket.bytesToWrite(); }
    // Bytes still queued are written before the link closes, with the state at Closing meanwhile;
    // abort() drops them and closes at once.
    void disconnectFromService() override { m_socket.disconnectFromService(); }
    void abort() override { m_socket.abort(); }

private:
    SocketEvents m_events;
    QBluetoothSocket m_socket;
};

}  // namespace

// The events are copied, so the caller's struct need not outlive the call; null gives an object
// that reports nothing. The caller owns the result.
extern "C" Q_DECL_EXPORT Discovery* velkaro_bluetooth_discovery(const DiscoveryEvents* events) {
    return new QtDiscovery(events ? *events : DiscoveryEvents{});
}

extern "C" Q_DECL_EXPORT Socket* velkaro_bluetooth_socket(const SocketEvents* events) {
    return new QtSocket(events ? *events : SocketEvents{});
}
