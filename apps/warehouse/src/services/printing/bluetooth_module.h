#pragma once

// What passes between the application and its Bluetooth module (data/bluetooth beside the program),
// which holds the Bluetooth library, loaded when a printer search or a Bluetooth printer is first
// used. Only Qt's own types and this header's cross; nothing of either side's QObjects.

#include <QByteArray>
#include <QString>

#include <functional>

namespace velkaro::bluetooth {

// What a search reports, on the thread that made it.
struct DiscoveryEvents {
    // A classic device in range; `address` is empty when it has none.
    std::function<void(const QString& name, const QString& address)> found;
    std::function<void()> finished;  // also when stopped
    std::function<void(const QString& error)> failed;
};

// A search for classic Bluetooth devices in range.
class Discovery {
public:
    virtual ~Discovery() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};

enum class SocketState { Unconnected, Connecting, Connected, Closing };

// What a socket reports, on the thread that made it.
struct SocketEvents {
    std::function<void()> stateChanged;
    std::function<void()> bytesWritten;
};

// A serial port profile (RFCOMM) connection to one device.
class Socket {
public:
    virtual ~Socket() = default;
    // Starts connecting to the device's serial port service; false when `address` is no address.
    virtual bool connectToSerialPort(const QString& address) = 0;
    virtual SocketState state() const = 0;
    virtual QString errorString() const = 0;
    // Bytes taken, or -1.
    virtual qint64 write(const QByteArray& bytes) = 0;
    virtual qint64 bytesToWrite() const = 0;
    virtual void disconnectFromService() = 0;
    virtual void abort() = 0;
};

// The module's entries: a new search or socket reporting through `events` (the caller deletes it).
using DiscoveryEntry = Discovery* (*)(const DiscoveryEvents* events);
inline constexpr char kDiscoveryEntry[] = "velkaro_bluetooth_discovery";
using SocketEntry = Socket* (*)(const SocketEvents* events);
inline constexpr char kSocketEntry[] = "velkaro_bluetooth_socket";

}  // namespace velkaro::bluetooth
