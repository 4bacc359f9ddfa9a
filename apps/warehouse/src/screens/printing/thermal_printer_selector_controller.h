#pragma once

// The chooser of a Bluetooth receipt printer: scans when first shown and on "Поиск", lists what the
// scan finds (each name and address once), and makes the chosen device the default printer.

#include "app/screen_controller.h"
#include "models/receipt.h"
#include "services/printing/printer_discovery.h"
#include "state/provider.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <memory>
#include <vector>

namespace velkaro::printing {

class ThermalPrinterSelectorController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool scanning READ scanning NOTIFY changed)
    // One map a device: name (shown), address, chosen.
    Q_PROPERTY(QVariantList devices READ devices NOTIFY changed)
    // "Принтеры не найдены. Включите Bluetooth." once a scan has ended with nothing; else empty.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
public:
    explicit ThermalPrinterSelectorController(QObject* parent = nullptr);
    ~ThermalPrinterSelectorController() override;

    bool scanning() const { return m_scanning; }
    QVariantList devices() const;
    QString emptyText() const;
    QList<ThermalPrinterDevice> found() const { return m_found; }

    // Starts afresh: the list emptied, a running scan dropped.
    Q_INVOKABLE void startScan();
    // The device at this address becomes the default printer, a thermal one.
    Q_INVOKABLE void choose(const QString& address);

signals:
    void changed();

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    void deviceFound(const ThermalPrinterDevice& device);
    void scanEnded();

    std::vector<vx::Subscription> m_subscriptions;
    std::unique_ptr<PrinterDiscovery> m_discovery;
    QList<ThermalPrinterDevice> m_found;
    PrinterConfigData m_printer;
    bool m_scanning = false;
};

}  // namespace velkaro::printing
