#pragma once

// A Bluetooth printer search with a fixed outcome, for the printer chooser's pictures: the devices
// are reported just after the start, then the search ends (or never does, to show it running).

#include "services/printing/printer_discovery.h"

#include <QList>

#include <functional>
#include <memory>

namespace velkaro::screens {

class DemoPrinterDiscovery : public PrinterDiscovery {
public:
    DemoPrinterDiscovery(QList<ThermalPrinterDevice> devices, bool ends);
    void start() override;
    void stop() override;

    static std::function<std::unique_ptr<PrinterDiscovery>()> factory(QList<ThermalPrinterDevice> devices, bool ends);

private:
    QList<ThermalPrinterDevice> m_devices;
    bool m_ends;
    bool m_stopped = false;
};

}  // namespace velkaro::screens
