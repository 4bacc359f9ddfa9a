/*
 * Opens a byte link to a thermal printer over TCP, a CUPS raw queue or a Bluetooth socket, and
 * holds one such link for printing receipts. openThermalConnection picks the connection class by
 * printer kind, and failures below the service travel as exceptions. ThermalPrinterService catches
 * them in connect and printReceipt, logs a warning and gives false. The socket classes wait in
 * coroutines for signals, so the thread that uses them needs a running Qt event loop. Blocking
 * CUPS calls go to the thread pool instead.
 */
#include "services/printing/thermal_printer_service.h"

#include "app/program_module.h"
#include "services/printing/bluetooth_module.h"
#include "services/printing/cups_queue.h"
#include "services/printing/thermal_receipt.h"

#include <qcorofuture.h>
#include <qcorosignal.h>
#include <QDeadlineTimer>
#include <QDebug>
#include <QTcpSocket>
#include <QtConcurrent/QtConcurrentRun>

#include <cups/cups.h>

#include <algorithm>
#include <stdexcept>

namespace velkaro {

namespace {

[[noreturn]] void fail(const QString& message) {
    throw std::runtime_error(message.toStdString());
}

// How long is left of a limit, for the next wait on a signal.
std::chrono::milliseconds remaining(const QDeadlineTimer& deadline) {
    // Measures against one fixed deadline, so repeated signals cannot stretch the total: with 5000
    // ms allowed and 1200 ms gone, the next wait gets 3800 ms. The floor of 0 matters because a
    // negative timeout would mean waiting without limit.
    return std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 0));
}

class NetworkConnection : public ThermalConnection {
public:
    explicit NetworkConnection(std::chrono::milliseconds sendTimeout) : m_timeout(sendTimeout) {}

    QCoro::Task<> open(QString host, quint16 port, std::chrono::milliseconds timeout) {
        m_socket.connectToHost(host, port);
        const QDeadlineTimer deadline(timeout);
        // stateChanged also fires for steps on the way, such as host lookup, so each wake-up tests
        // the state again. Success is tested before the deadline: a link made in the last moment
        // still counts.
        while (m_socket.state() != QAbstractSocket::ConnectedState) {
            // connectToHost has already left the unconnected state, so being back in it means the
            // attempt failed.
            if (m_socket.state() == QAbstractSocket::UnconnectedState) fail(m_socket.errorString());
            if (deadline.hasExpired()) {
                m_socket.abort();
                fail(QStringLiteral("no answer from %1:%2 in %3 ms").arg(host).arg(port).arg(timeout.count()));
            }
            co_await qCoro(&m_socket, &QAbstractSocket::stateChanged, remaining(deadline));
        }
    }

    QCoro::Task<> send(QByteArray bytes) override {
        if (m_socket.state() != QAbstractSocket::ConnectedState) fail(QStringLiteral("the printer hung up"));
        // write() puts the bytes in the socket's buffer; the event loop sends them later, hence
        // the loop below.
        if (m_socket.write(bytes) != bytes.size()) fail(m_socket.errorString());
        const QDeadlineTimer deadline(m_timeout);
        // An empty buffer means the operating system has taken the bytes, not that the printer has
        // printed them.
        while (m_socket.bytesToWrite() > 0) {
            if (m_socket.state() != QAbstractSocket::ConnectedState) fail(m_socket.errorString());
            if (deadline.hasExpired()) fail(QStringLiteral("sending timed out"));
            // The cast makes the pointer's type match QIODevice, the class that declares
            // bytesWritten.
            co_await qCoro(static_cast<QIODevice*>(&m_socket), &QIODevice::bytesWritten, remaining(deadline));
        }
    }

    QCoro::Task<> close() override {
        m_socket.disconnectFromHost();
        const QDeadlineTimer deadline(m_timeout);
        // disconnectFromHost first lets buffered bytes go out, so the socket may stay in its
        // closing state for a while. Running out of time is no error here: abort() then drops the
        // link.
        while (m_socket.state() != QAbstractSocket::UnconnectedState && !deadline.hasExpired())
            co_await qCoro(&m_socket, &QAbstractSocket::stateChanged, remaining(deadline));
        m_socket.abort();
    }

private:
    std::chrono::milliseconds m_timeout;
    QTcpSocket m_socket;
};

// A print server queue that passes raw jobs to the printer (a USB printer set up by its name).
class QueueConnection : public ThermalConnection {
public:
    explicit QueueConnection(QString queue) : m_queue(std::move(queue)) {}

    QCoro::Task<> send(QByteArray bytes) override {
        // Named, not temporaries of the awaiting expression: this compiler destroys those twice.
        const auto job = [queue = m_queue, bytes] {
            // The raw format tells CUPS to pass the ESC/POS bytes on without converting them as a
            // document.
            return printing::submitCupsJob(queue, QStringLiteral("Receipt"), bytes, CUPS_FORMAT_RAW);
        };
        // The print server call blocks, so it runs on a pool thread. The job holds its own copies
        // of the queue name and bytes, and m_timeout-style limits do not apply to it.
        QFuture<printing::CupsJobResult> future = QtConcurrent::run(job);
        const printing::CupsJobResult result = co_await future;
        if (!result.accepted) fail(result.error);
    }

    // Each send submits a job of its own, so no link stays open between receipts.
    QCoro::Task<> close() override { co_return; }

private:
    QString m_queue;
};

// The Bluetooth socket's reports as signals, so a coroutine can wait for the next one.
class BluetoothSignals : public QObject {
    Q_OBJECT
signals:
    // Stands for both a state change and written bytes, so whoever wakes must look at the socket
    // to learn which it was.
    void changed();
};

// Over a socket of the Bluetooth module (data/bluetooth), which the first such connection loads.
class BluetoothConnection : public ThermalConnection {
public:
    explicit BluetoothConnection(std::chrono::milliseconds sendTimeout) : m_timeout(sendTimeout) {
        const auto entry = programModuleEntry<bluetooth::SocketEntry>(bluetoothModulePath(), bluetooth::kSocketEntry);
        if (!entry) fail(QStringLiteral("Bluetooth недоступен на этом компьютере"));
        bluetooth::SocketEvents events;
        // Both callbacks capture this, so the object must stay at one address while the socket
        // lives; openThermalConnection keeps it on the heap.
        events.stateChanged = [this] { emit m_signals.changed(); };
        events.bytesWritten = [this] { emit m_signals.changed(); };
        m_socket.reset(entry(&events));
    }

    QCoro::Task<> open(QString address, std::chrono::milliseconds timeout) {
        if (!m_socket->connectToSerialPort(address)) fail(QStringLiteral("not a Bluetooth address: ") + address);
        const QDeadlineTimer deadline(timeout);
        while (m_socket->state() != bluetooth::SocketState::Connected) {
            if (m_socket->state() == bluetooth::SocketState::Unconnected) fail(m_socket->errorString());
            if (deadline.hasExpired()) {
                m_socket->abort();
                fail(QStringLiteral("no answer from ") + address);
            }
            co_await qCoro(&m_signals, &BluetoothSignals::changed, remaining(deadline));
        }
    }

    QCoro::Task<> send(QByteArray bytes) override {
        if (m_socket->write(bytes) != bytes.size()) fail(m_socket->errorString());
        const QDeadlineTimer deadline(m_timeout);
        // changed() also fires on a state change, so a lost link wakes this loop and is reported
        // before the deadline.
        while (m_socket->bytesToWrite() > 0) {
            if (m_socket->state() != bluetooth::SocketState::Connected) fail(m_socket->errorString());
            if (deadline.hasExpired()) fail(QStringLiteral("sending timed out"));
            co_await qCoro(&m_signals, &BluetoothSignals::changed, remaining(deadline));
        }
    }

    // Asks for the disconnect and returns without waiting for it to finish.
    QCoro::Task<> close() override {
        m_socket->disconnectFromService();
        co_return;
    }

private:
    std::chrono::milliseconds m_timeout;
    BluetoothSignals m_signals;
    // Declared after m_signals so that it is destroyed first: a callback during the socket's
    // destruction still finds m_signals alive.
    std::unique_ptr<bluetooth::Socket> m_socket;
};

}  // namespace

// The parameters are taken by value because a coroutine's caller may drop its arguments while this
// one is suspended.
QCoro::Task<std::unique_ptr<ThermalConnection>> openThermalConnection(ThermalPrinterDevice device,
                                                                      ThermalPrinterKind kind,
                                                                      ThermalConnectOptions options) {
    switch (kind) {
        case ThermalPrinterKind::network: {
            if (!device.address || device.address->trimmed().isEmpty())
                fail(QStringLiteral("a network printer needs an address"));
            auto connection = std::make_unique<NetworkConnection>(options.sendTimeout);
            // If open throws, the local unique_ptr destroys the half-open connection and the
            // caller gets just the exception.
            co_await connection->open(device.address->trimmed(), options.networkPort, options.connectTimeout);
            co_return connection;
        }
        case ThermalPrinterKind::usb: {
            // This kind goes by the device's name; the address is not looked at. Checking the
            // queue now makes a wrong name fail at connect rather than at the first receipt.
            const QString queue = device.name;
            const auto lookup = [queue] { return printing::cupsQueueExists(queue); };
            QFuture<bool> exists = QtConcurrent::run(lookup);
            if (!co_await exists) fail(QStringLiteral("no print queue named \"%1\"").arg(queue));
            co_return std::make_unique<QueueConnection>(queue);
        }
        case ThermalPrinterKind::bluetooth: {
            if (!device.address || device.address->trimmed().isEmpty())
                fail(QStringLiteral("a Bluetooth printer needs an address"));
            auto connection = std::make_unique<BluetoothConnection>(options.sendTimeout);
            co_await connection->open(device.address->trimmed(), options.connectTimeout);
            co_return connection;
        }
    }
    // Reached when kind holds a value outside the enumeration.
    fail(QStringLiteral("unknown printer kind"));
}

ThermalPrinterService::ThermalPrinterService(ThermalConnectOptions options, DiscoveryFactory discovery)
    : ThermalPrinterService(
          [options](ThermalPrinterDevice device, ThermalPrinterKind kind) {
              // The lambda keeps its own copy of the options, so every later connect uses the same
              // port and timeouts.
              return openThermalConnection(std::move(device), kind, options);
          },
          std::move(discovery)) {}

ThermalPrinterService::ThermalPrinterService(Connector connector, DiscoveryFactory discovery)
    : m_connector(std::move(connector)), m_discovery(std::move(discovery)) {
    // Fills in a default so that discoverPrinters can call the factory without a check.
    if (!m_discovery) m_discovery = [] { return std::make_unique<BluetoothPrinterDiscovery>(); };
}

// A destructor cannot await close(), so an open connection is simply destroyed; call disconnect
// first for an orderly end.
ThermalPrinterService::~ThermalPrinterService() = default;

QCoro::Task<bool> ThermalPrinterService::connect(ThermalPrinterDevice device, ThermalPrinterKind kind) {
    try {
        // The new link is opened before the old one is touched. If a network printer fails to
        // answer while a USB queue is connected, this gives false and the USB queue stays in use.
        std::unique_ptr<ThermalConnection> connection = co_await m_connector(std::move(device), kind);
        if (m_connection) {
            try {
                co_await m_connection->close();
            } catch (const std::exception&) {
                // the old printer is left either way
            }
        }
        // Set together with m_kind, with no wait in between, so other code on this thread does not
        // see one without the other.
        m_connection = std::move(connection);
        m_kind = kind;
        co_return true;
    } catch (const std::exception& e) {
        // fail() stored the message as UTF-8, so it is read back as UTF-8 to keep Cyrillic text
        // intact.
        qWarning().noquote() << QStringLiteral("ThermalPrinter connect error: ") + QString::fromUtf8(e.what());
        co_return false;
    }
}

QCoro::Task<bool> ThermalPrinterService::printReceipt(ReceiptData data, ReceiptConfig config, int codePage) {
    if (!m_kind || !m_connection) co_return false;
    try {
        // Built whole before the first byte leaves.
        const QByteArray bytes = printing::thermalReceiptBytes(data, config, codePage);
        // Await the result before calling connect or disconnect, since both destroy the connection
        // that send() is working on. A failed send leaves the connection and its kind in place.
        co_await m_connection->send(bytes);
        co_return true;
    } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("ThermalPrinter send error: ") + QString::fromUtf8(e.what());
        co_return false;
    }
}

QCoro::Task<> ThermalPrinterService::disconnect() {
    if (!m_kind) co_return;
    // Both members are cleared before the wait below, so a printReceipt or second disconnect
    // arriving during the close returns at once. The local pointer keeps the connection alive
    // until close() ends.
    std::unique_ptr<ThermalConnection> connection = std::move(m_connection);
    m_kind.reset();
    if (!connection) co_return;
    try {
        co_await connection->close();
    } catch (const std::exception&) {
        // the connection is dropped either way
    }
}

std::unique_ptr<PrinterDiscovery> ThermalPrinterService::discoverPrinters() const {
    return m_discovery();
}

}  // namespace velkaro

#include "thermal_printer_service.moc"
