#include "services/printing/printer_discovery.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>

namespace velkaro {

BluetoothPrinterDiscovery::BluetoothPrinterDiscovery(QObject* parent) : PrinterDiscovery(parent) {}

BluetoothPrinterDiscovery::~BluetoothPrinterDiscovery() {
    stop();
}

void BluetoothPrinterDiscovery::start() {
    stop();
    m_agent = new QBluetoothDeviceDiscoveryAgent(this);
    connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this,
            [this](const QBluetoothDeviceInfo& info) {
                emit deviceFound({info.name(), info.address().isNull()
                                                   ? std::nullopt
                                                   : std::optional<QString>(info.address().toString())});
            });
    connect(m_agent, &QBluetoothDeviceDiscoveryAgent::finished, this, &PrinterDiscovery::finished);
    connect(m_agent, &QBluetoothDeviceDiscoveryAgent::canceled, this, &PrinterDiscovery::finished);
    connect(m_agent, &QBluetoothDeviceDiscoveryAgent::errorOccurred, this,
            [this](QBluetoothDeviceDiscoveryAgent::Error) { emit failed(m_agent->errorString()); });
    m_agent->start(QBluetoothDeviceDiscoveryAgent::ClassicMethod);
}

void BluetoothPrinterDiscovery::stop() {
    if (!m_agent) return;
    m_agent->disconnect(this);
    m_agent->stop();
    m_agent->deleteLater();
    m_agent = nullptr;
}

}  // namespace velkaro
