#pragma once

// The two printing services (one instance each for the life of the program) and the system printer
// list, as the checkout, the receipt dialog and the settings reach them. Defined with the services.

#include "state/provider.h"

#include <QList>

namespace velkaro {

class PrinterService;
class ThermalPrinterService;
struct SystemPrinter;

// The system printers from PrinterService::getAvailablePrinters; fetched on first use, again when
// invalidated.
extern const vx::FutureProvider<QList<SystemPrinter>> availablePrintersProvider;
extern const vx::Provider<PrinterService*> printerServiceProvider;
extern const vx::Provider<ThermalPrinterService*> thermalPrinterServiceProvider;

}  // namespace velkaro
