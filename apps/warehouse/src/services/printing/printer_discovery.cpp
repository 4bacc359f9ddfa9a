/*
 * Runs a Bluetooth search through the separately loaded module and turns its callbacks into this
 * object's signals. The search object in m_search lives from start() until stop(), a new start()
 * or destruction, and deleting it is what ends the search.
 */
#include "services/printing/printer_discovery.h"

#include "app/program_module.h"
#include "services/printing/bluetooth_module.h"

namespace velkaro {

QString bluetoothModulePath() {
    return programModulePath(QStringLiteral("bluetooth"));
}

BluetoothPrinterDiscovery::BluetoothPrinterDiscovery(QObject* parent, QString module)
    : PrinterDiscovery(parent), m_module(module.isEmpty() ? bluetoothModulePath() : std::move(module)) {}

// Defined here because deleting the search needs its complete type. The callbacks capture this, so
// the search must end before the object does.
BluetoothPrinterDiscovery::~BluetoothPrinterDiscovery() {
    stop();
}

void BluetoothPrinterDiscovery::start() {
    stop();
    const auto entry = programModuleEntry<bluetooth::DiscoveryEntry>(m_module, bluetooth::kDiscoveryEntry);
    if (!entry) {
        // Reported as a search would, after start() has returned.
        QMetaObject::invokeMethod(
            this, [this] { emit failed(QStringLiteral("Bluetooth недоступен на этом компьютере")); },
            Qt::QueuedConnection);
        return;
    }
    bluetooth::DiscoveryEvents events;
    // The module's empty address becomes no address at all, so receivers test only the optional.
    events.found = [this](const QString& name, const QString& address) {
        emit deviceFound({name, address.isEmpty() ? std::nullopt : std::optional<QString>(address)});
    };
    events.finished = [this] { emit finished(); };
    events.failed = [this](const QString& error) { emit failed(error); };
    m_search.reset(entry(&events));
    m_search->start();
}

void BluetoothPrinterDiscovery::stop() {
    m_search.reset();  // stops with no further report
}

}  // namespace velkaro
