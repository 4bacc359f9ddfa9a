/*
 * Plays a scripted printer search. start() queues one callback that reports the stored devices in
 * list order and then, if `ends` was given, signals the end; stop() raises the flag that the
 * callback tests before each report.
 */
#include "demo_printers.h"

#include <QTimer>

namespace velkaro::screens {

DemoPrinterDiscovery::DemoPrinterDiscovery(QList<ThermalPrinterDevice> devices, bool ends)
    : m_devices(std::move(devices)), m_ends(ends) {}

void DemoPrinterDiscovery::start() {
    m_stopped = false;
    // The zero delay lets start() return before the first report, and `this` as context drops the
    // callback if the object is destroyed first.
    QTimer::singleShot(0, this, [this] {
        for (const ThermalPrinterDevice& d : m_devices) {
            if (m_stopped) return;
            emit deviceFound(d);
        }
        if (m_ends && !m_stopped) emit finished();
    });
}

void DemoPrinterDiscovery::stop() {
    m_stopped = true;
}

std::function<std::unique_ptr<PrinterDiscovery>()> DemoPrinterDiscovery::factory(QList<ThermalPrinterDevice> devices,
                                                                                 bool ends) {
    // The list is copied into the closure, so each call makes a fresh search over the same
    // devices.
    return [devices, ends] { return std::make_unique<DemoPrinterDiscovery>(devices, ends); };
}

}  // namespace velkaro::screens
