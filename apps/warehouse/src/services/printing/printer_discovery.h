#pragma once

// A search for thermal printers nearby: devices are reported one by one until the search ends.

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QBluetoothDeviceDiscoveryAgent;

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

// Classic Bluetooth devices in range (printers speak the serial port profile).
class BluetoothPrinterDiscovery : public PrinterDiscovery {
    Q_OBJECT
public:
    explicit BluetoothPrinterDiscovery(QObject* parent = nullptr);
    ~BluetoothPrinterDiscovery() override;
    void start() override;
    void stop() override;

private:
    QBluetoothDeviceDiscoveryAgent* m_agent = nullptr;
};

}  // namespace velkaro
