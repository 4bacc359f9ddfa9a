/*
 * Runs a printer scan and keeps its results beside the current default printer. Attaching
 * subscribes to the printer configuration and starts a scan at once; the discovery object then
 * reports devices and its end by signals, whose handlers update the list and the scanning flag. A
 * choice is written through the configuration's notifier, and the "chosen" mark comes back through
 * the subscription.
 */
#include "screens/printing/thermal_printer_selector_controller.h"

#include "providers/printer_services_provider.h"
#include "providers/receipt_settings_provider.h"
#include "services/printing/thermal_printer_service.h"

#include <QVariantMap>

namespace velkaro::printing {

ThermalPrinterSelectorController::ThermalPrinterSelectorController(QObject* parent) : ScreenController(parent) {}

// The running scan goes with the chooser.
ThermalPrinterSelectorController::~ThermalPrinterSelectorController() = default;

void ThermalPrinterSelectorController::attached(vx::ProviderContainer* container) {
    m_subscriptions.clear();
    m_subscriptions.push_back(container->listen(
        defaultPrinterConfigProvider,
        [this](const PrinterConfigData& printer) {
            m_printer = printer;
            emit changed();
        },
        true));
    startScan();
}

void ThermalPrinterSelectorController::startScan() {
    if (!m_container) return;
    m_found.clear();
    m_scanning = true;
    // Destroying the old discovery also cuts its connections, so its late end cannot clear the
    // flag of the new scan.
    m_discovery.reset();
    emit changed();
    m_discovery = m_container->read(thermalPrinterServiceProvider)->discoverPrinters();
    PrinterDiscovery* discovery = m_discovery.get();
    // Connected before start(), so that a device or failure reported during that call is not lost.
    connect(discovery, &PrinterDiscovery::deviceFound, this, &ThermalPrinterSelectorController::deviceFound);
    connect(discovery, &PrinterDiscovery::finished, this, &ThermalPrinterSelectorController::scanEnded);
    // A failure ends the scan like a normal finish; devices found before it stay listed.
    connect(discovery, &PrinterDiscovery::failed, this, &ThermalPrinterSelectorController::scanEnded);
    discovery->start();
}

void ThermalPrinterSelectorController::deviceFound(const ThermalPrinterDevice& device) {
    // Without an address there is nothing to connect to.
    if (!device.address || device.address->isEmpty()) return;
    if (m_found.contains(device)) return;
    m_found.append(device);
    emit changed();
}

void ThermalPrinterSelectorController::scanEnded() {
    // If both end signals arrive, the second changes nothing.
    if (!m_scanning) return;
    m_scanning = false;
    emit changed();
}

void ThermalPrinterSelectorController::choose(const QString& address) {
    if (!m_container || address.isEmpty()) return;
    m_container->notifier(defaultPrinterConfigProvider)->setDefaultPrinter(address, true);
}

QVariantList ThermalPrinterSelectorController::devices() const {
    QVariantList list;
    for (const ThermalPrinterDevice& d : m_found) {
        const QString address = d.address.value_or(QString());
        // For a thermal printer printerName holds the address, so both isThermal and the address
        // must match.
        list.append(QVariantMap{
            {QStringLiteral("name"), d.name.isEmpty() ? QStringLiteral("Unknown Printer") : d.name},
            {QStringLiteral("address"), address},
            {QStringLiteral("chosen"), m_printer.isThermal && m_printer.printerName == address},
        });
    }
    return list;
}

QString ThermalPrinterSelectorController::emptyText() const {
    return !m_scanning && m_found.isEmpty() ? QStringLiteral("Принтеры не найдены. Включите Bluetooth.") : QString();
}

}  // namespace velkaro::printing
