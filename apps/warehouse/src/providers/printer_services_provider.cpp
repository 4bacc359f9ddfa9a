#include "providers/printer_services_provider.h"

#include "services/printing/printer_service.h"
#include "services/printing/thermal_printer_service.h"

namespace velkaro {

// One of each for the container's life (it watches nothing, so it is never rebuilt): the thermal
// one holds the one open printer connection.
const vx::Provider<PrinterService*> printerServiceProvider{"printerServiceProvider", [](vx::Ref& ref) {
                                                               auto* service = new PrinterService;
                                                               ref.onDispose([service] { delete service; });
                                                               return service;
                                                           }};

const vx::Provider<ThermalPrinterService*> thermalPrinterServiceProvider{
    "thermalPrinterServiceProvider", [](vx::Ref& ref) {
        auto* service = new ThermalPrinterService;
        ref.onDispose([service] { delete service; });
        return service;
    }};

const vx::FutureProvider<QList<SystemPrinter>> availablePrintersProvider{
    "availablePrintersProvider", [](vx::Ref& ref) -> QCoro::Task<QList<SystemPrinter>> {
        PrinterService* service = ref.watch(printerServiceProvider);
        co_return co_await service->getAvailablePrinters();
    }};

}  // namespace velkaro
