// The Bluetooth printer chooser over a scripted discovery (no adapter on a build machine).

#include "data/preferences.h"
#include "providers/preferences_provider.h"
#include "providers/printer_services_provider.h"
#include "providers/receipt_settings_provider.h"
#include "screens/printing/thermal_printer_selector_controller.h"
#include "services/printing/thermal_printer_service.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

using namespace velkaro;
using velkaro::printing::ThermalPrinterSelectorController;

namespace {

// A discovery the test drives: each one made is kept so the test can report devices through it.
class ScriptedDiscovery : public PrinterDiscovery {
public:
    // Starting only counts, so no device turns up until the test calls report() or emits
    // finished() or failed() itself.
    void start() override { ++starts; }
    void stop() override { ++stops; }
    // The address is optional because a discovery may see a device without learning its address,
    // and the controller has to cope with that.
    void report(const QString& name, std::optional<QString> address) { emit deviceFound({name, address}); }
    int starts = 0;
    int stops = 0;
};

// Expected after a scan has ended without devices. During a scan, or with devices in the list,
// emptyText() is an empty string.
const QString kEmpty = QStringLiteral("Принтеры не найдены. Включите Bluetooth.");

}  // namespace

// The controller reaches the service through the container, and the service asks the factory set
// in init() for a discovery on each scan. The tests then act as the Bluetooth side through
// latest() and read the result from the controller.
class TstThermalPrinterSelector : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Numbers the settings files, so a default printer stored by one test is not read by the next.
    int m_files = 0;
    std::unique_ptr<Preferences> m_preferences;
    // Watches the discoveries without owning them. A QPointer turns null when its object is
    // deleted, and that is how the tests see that a scan was dropped.
    QList<QPointer<ScriptedDiscovery>> m_made;
    std::unique_ptr<ThermalPrinterService> m_service;
    std::unique_ptr<vx::ProviderContainer> m_container;

    // Null when no scan was made and also when the newest one is already deleted.
    ScriptedDiscovery* latest() const { return m_made.isEmpty() ? nullptr : m_made.last().data(); }

private slots:
    void init() {
        m_preferences = std::make_unique<Preferences>(m_dir.filePath(QStringLiteral("prefs-%1.ini").arg(++m_files)));
        m_made.clear();
        m_service = std::make_unique<ThermalPrinterService>(ThermalConnectOptions{}, [this] {
            auto d = std::make_unique<ScriptedDiscovery>();
            // The pointer has to be noted before the next line moves the ownership to the caller.
            m_made.append(d.get());
            return std::unique_ptr<PrinterDiscovery>(std::move(d));
        });
        // The overrides hold plain pointers to the preferences and the service, so both must
        // outlive the container.
        m_container = std::make_unique<vx::ProviderContainer>(std::vector<vx::Override>{
            sharedPreferencesProvider.overrideWithValue(m_preferences.get()),
            thermalPrinterServiceProvider.overrideWithValue(m_service.get())});
    }
    void cleanup() {
        // The container goes before the service it points to. The preferences stay until the next
        // init() replaces them, and the controllers are locals of the tests, so they are gone by
        // now.
        m_container.reset();
        m_service.reset();
    }

    // Two reports count as one device when name and address both match, so five reports leave
    // three entries. A device without an address is dropped because it could not be connected to,
    // while one without a name is listed as "Unknown Printer".
    void listsEachDeviceOnce() {
        ThermalPrinterSelectorController ctl;
        ctl.attach(m_container.get());
        QVERIFY(latest());
        QCOMPARE(latest()->starts, 1);  // a scan as soon as it is shown
        QVERIFY(ctl.scanning());
        QCOMPARE(ctl.emptyText(), QString());

        latest()->report(QStringLiteral("XP-58"), QStringLiteral("66:22:AA:01"));
        latest()->report(QStringLiteral("XP-58"), QStringLiteral("66:22:AA:01"));    // again: once
        latest()->report(QStringLiteral("XP-58 II"), QStringLiteral("66:22:AA:01"));  // other name: listed
        latest()->report(QStringLiteral("Headset"), std::nullopt);                    // no address: dropped
        latest()->report(QString(), QStringLiteral("66:22:AA:02"));
        const QVariantList devices = ctl.devices();
        QCOMPARE(devices.size(), 3);
        QCOMPARE(devices[0].toMap().value("name").toString(), QStringLiteral("XP-58"));
        QCOMPARE(devices[1].toMap().value("name").toString(), QStringLiteral("XP-58 II"));
        QCOMPARE(devices[2].toMap().value("name").toString(), QStringLiteral("Unknown Printer"));
        QCOMPARE(devices[2].toMap().value("address").toString(), QStringLiteral("66:22:AA:02"));

        // The end of a scan changes the indicator and keeps the list.
        emit latest()->finished();
        QVERIFY(!ctl.scanning());
        QCOMPARE(ctl.devices().size(), 3);
        QCOMPARE(ctl.emptyText(), QString());
    }

    void emptyScanAndARescan() {
        ThermalPrinterSelectorController ctl;
        ctl.attach(m_container.get());
        // A guarded pointer is needed here: startScan() deletes this discovery, and a plain
        // pointer could not show that.
        QPointer<ScriptedDiscovery> first = latest();
        emit first->finished();
        QCOMPARE(ctl.emptyText(), kEmpty);

        ctl.startScan();  // "Поиск"
        QVERIFY(first.isNull());  // the old scan is gone
        QCOMPARE(m_made.size(), 2);
        QVERIFY(ctl.scanning());
        QCOMPARE(ctl.emptyText(), QString());
        latest()->report(QStringLiteral("XP-80"), QStringLiteral("66:22:AA:03"));
        emit latest()->failed(QStringLiteral("adapter off"));  // an error only stops the indicator
        QVERIFY(!ctl.scanning());
        QCOMPARE(ctl.devices().size(), 1);
    }

    void rescanStartsFromAnEmptyList() {
        ThermalPrinterSelectorController ctl;
        ctl.attach(m_container.get());
        // A device is listed first, so the empty list after startScan() can only come from
        // clearing it.
        latest()->report(QStringLiteral("XP-58"), QStringLiteral("66:22:AA:01"));
        ctl.startScan();
        QVERIFY(ctl.devices().isEmpty());
        QVERIFY(ctl.scanning());
    }

    void choosingMakesTheDefaultPrinter() {
        ThermalPrinterSelectorController ctl;
        ctl.attach(m_container.get());
        latest()->report(QStringLiteral("XP-58"), QStringLiteral("66:22:AA:01"));
        latest()->report(QStringLiteral("XP-80"), QStringLiteral("66:22:AA:03"));
        // The choice is made by address alone; the controller supplies the rest of the stored
        // config.
        ctl.choose(QStringLiteral("66:22:AA:03"));
        QCOMPARE(m_container->read(defaultPrinterConfigProvider),
                 (PrinterConfigData{QStringLiteral("66:22:AA:03"), true, ThermalPrinterKind::bluetooth}));
        // The address must also reach the preferences, not just the provider, or the choice would
        // be lost at the next start.
        QCOMPARE(m_preferences->getString("velkaro_default_printer"), std::optional<QString>("66:22:AA:03"));
        QVERIFY(!ctl.devices()[0].toMap().value("chosen").toBool());
        QVERIFY(ctl.devices()[1].toMap().value("chosen").toBool());

        // A system printer of the same name is not a chosen thermal one.
        m_container->notifier(defaultPrinterConfigProvider)->setDefaultPrinter(QStringLiteral("66:22:AA:03"), false);
        // The flag follows the current default printer each time the list is read, so the same
        // address stored as a system printer clears it.
        QVERIFY(!ctl.devices()[1].toMap().value("chosen").toBool());
    }

    void goingAwayEndsTheScan() {
        QPointer<ScriptedDiscovery> scan;
        {
            ThermalPrinterSelectorController ctl;
            ctl.attach(m_container.get());
            scan = latest();
            // Makes sure that a scan existed, so the null pointer after the block means deleted
            // and not never made.
            QVERIFY(scan);
        }
        QVERIFY(scan.isNull());
    }
};

QTEST_GUILESS_MAIN(TstThermalPrinterSelector)
#include "tst_thermal_printer_selector.moc"
