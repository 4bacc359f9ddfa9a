#pragma once

// Prints receipts on ESC/POS thermal printers: one connected printer at a time (connect, then
// printReceipt, then disconnect), and the search for Bluetooth printers.

#include "models/receipt.h"
#include "services/printing/printer_discovery.h"

#include <qcorotask.h>
#include <QByteArray>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace velkaro {

// One open connection to a printer; both calls throw on a failure.
class ThermalConnection {
public:
    virtual ~ThermalConnection() = default;
    virtual QCoro::Task<> send(QByteArray bytes) = 0;
    virtual QCoro::Task<> close() = 0;
};

struct ThermalConnectOptions {
    quint16 networkPort = 9100;
    std::chrono::milliseconds connectTimeout{5000};
    // How long one send may take before it counts as failed.
    std::chrono::milliseconds sendTimeout{15000};
};

// Opens a connection of the given kind (bluetooth: an RFCOMM serial link to the address; usb: the
// print server's queue of the device's name, taking raw jobs; network: TCP to the address). Throws
// when the printer cannot be reached.
QCoro::Task<std::unique_ptr<ThermalConnection>> openThermalConnection(ThermalPrinterDevice device,
                                                                      ThermalPrinterKind kind,
                                                                      ThermalConnectOptions options);

class ThermalPrinterService {
public:
    using Connector = std::function<QCoro::Task<std::unique_ptr<ThermalConnection>>(ThermalPrinterDevice,
                                                                                   ThermalPrinterKind)>;
    using DiscoveryFactory = std::function<std::unique_ptr<PrinterDiscovery>()>;

    explicit ThermalPrinterService(ThermalConnectOptions options = {}, DiscoveryFactory discovery = {});
    ThermalPrinterService(Connector connector, DiscoveryFactory discovery);
    ~ThermalPrinterService();

    // True once connected; a failure is logged ("ThermalPrinter connect error: ") and gives false.
    // A second connect replaces the first.
    QCoro::Task<bool> connect(ThermalPrinterDevice device, ThermalPrinterKind kind);
    // False at once while not connected. The whole receipt is built before anything is sent;
    // `codePage` is n of ESC t n (the device's setting).
    QCoro::Task<bool> printReceipt(ReceiptData data, ReceiptConfig config,
                                   int codePage = PrinterConfigData::kDefaultCodePage);
    // Never fails; nothing happens while not connected.
    QCoro::Task<> disconnect();

    bool isConnected() const { return m_kind.has_value(); }
    std::optional<ThermalPrinterKind> connectedKind() const { return m_kind; }

    // A new search for Bluetooth printers, not yet started.
    std::unique_ptr<PrinterDiscovery> discoverPrinters() const;

private:
    Connector m_connector;
    DiscoveryFactory m_discovery;
    std::unique_ptr<ThermalConnection> m_connection;
    std::optional<ThermalPrinterKind> m_kind;
};

}  // namespace velkaro
