#pragma once

// A search for thermal printers nearby: devices are reported one by one until the search ends.

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace velkaro::bluetooth {
class Discovery;
}

namespace velkaro {

// A thermal printer as found or as chosen: its Bluetooth or network address, or none.
struct ThermalPrinterDevice {
    QString name;
    std::optional<QString> address;

    bool operator==(const ThermalPrinterDevice&) const = default;
};

class PrinterDiscovery : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Starts the search; each device found is reported by deviceFound, the end by finished or failed.
    virtual void start() = 0;
    // Ends the search with no further signal.
    virtual void stop() = 0;

signals:
    void deviceFound(const velkaro::ThermalPrinterDevice& device);
    void finished();
    void failed(const QString& error);
};

// Classic Bluetooth devices in range (printers speak the serial port profile), searched by the
// Bluetooth module (data/bluetooth), which the first search loads.
class BluetoothPrinterDiscovery : public PrinterDiscovery {
    Q_OBJECT
public:
    // `module`: the module's file; empty, data/bluetooth beside the program.
    explicit BluetoothPrinterDiscovery(QObject* parent = nullptr, QString module = {});
    ~BluetoothPrinterDiscovery() override;
    void start() override;
    void stop() override;

private:
    QString m_module;
    std::unique_ptr<bluetooth::Discovery> m_search;
};

// data/bluetooth beside the program.
QString bluetoothModulePath();

}  // namespace velkaro
