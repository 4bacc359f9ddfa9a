#pragma once

// The application's composition root (app/app_root) over the demo company: a seeded database in a
// temporary folder, the in-process stand-in backend, preferences and a protected store of its own,
// and the session the screenshot asks for, all handed in as the root's parts and overrides.

#include "app/app_root.h"
#include "data/power_sync_db.h"
#include "demo_backend.h"
#include "demo_data.h"
#include "photo_server.h"
#include "tile_server.h"
#include "providers/update_provider.h"
#include "services/printing/printer_discovery.h"
#include "services/printing/printer_service.h"
#include "state/provider.h"

#include <qcorotask.h>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

namespace velkaro {
class ThermalPrinterService;
}

namespace velkaro::screens {

// Who is signed in when the screen opens.
enum class DemoSession {
    SignedOut,      // the sign-in screen
    Owner,          // the owner, no warehouse chosen yet
    OwnerAtWork,    // the owner in the main warehouse
    EmployeeAtWork  // an employee with `role` in the main warehouse
};

struct DemoOptions {
    DemoContent content;
    DemoBackendOptions backend;
    DemoSession session = DemoSession::OwnerAtWork;
    QString role;  // manager, cashier, cook or storekeeper for EmployeeAtWork
    bool dark = false;
    bool biometric = false;  // the device verifies the user and credentials are saved
    int deliveryBadge = 3;   // pending delivery orders shown on the menu
    bool dashboardGuide = false;  // the dashboard's first-run guide is still due on this device
    // The Bluetooth printer search of the thermal printing service; none: the real one.
    std::function<std::unique_ptr<PrinterDiscovery>()> printerDiscovery;
    // The system printers the machine reports; none: the real list.
    std::optional<QList<SystemPrinter>> systemPrinters;
    // The update dialog's downloads; none: the real network.
    UpdateNetworkFactory updateNetwork;
};

class DemoRoot {
public:
    ~DemoRoot();
    AppRoot& app() const { return *m_app; }
    vx::ProviderContainer& container() const { return m_app->container(); }
    PowerSyncDb& db() const { return m_app->database(); }
    // A folder for files the scenes make (photos picked on this machine).
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    // Seeds the database and builds the container. Throws with the reason on failure.
    static QCoro::Task<std::unique_ptr<DemoRoot>> open(DemoOptions options);

private:
    DemoRoot() = default;

    QTemporaryDir m_dir;
    std::unique_ptr<PhotoServer> m_photos;
    std::unique_ptr<TileServer> m_tiles;
    std::unique_ptr<ThermalPrinterService> m_thermalPrinters;
    std::unique_ptr<AppRoot> m_app;
};

}  // namespace velkaro::screens
