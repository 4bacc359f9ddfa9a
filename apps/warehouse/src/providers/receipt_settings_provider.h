#pragma once

// The company's receipt settings (kept per company in the device's preferences) and the device's
// default printer.

#include "data/preferences.h"
#include "models/receipt.h"
#include "state/provider.h"

#include <qcorotask.h>
#include <QString>

#include <optional>

namespace velkaro {

class ReceiptConfigNotifier : public vx::Notifier<ReceiptConfig> {
public:
    static QString storageKey(const QString& companyId) {
        return QStringLiteral("receipt_config_") + companyId;
    }

    // The company's stored settings, or the defaults when there are none or they cannot be read whole.
    ReceiptConfigNotifier(Preferences* preferences, std::optional<QString> companyId);

    // Takes the settings, and stores them when a company is known (in memory only otherwise).
    QCoro::Task<> updateConfig(ReceiptConfig config);

private:
    Preferences* m_preferences;
    std::optional<QString> m_companyId;
};

class PrinterSettingsNotifier : public vx::Notifier<PrinterConfigData> {
public:
    static constexpr auto kPrinterKey = "velkaro_default_printer";
    static constexpr auto kIsThermalKey = "velkaro_printer_is_thermal";
    static constexpr auto kThermalTypeKey = "velkaro_thermal_printer_type";
    static constexpr auto kCodePageKey = "velkaro_thermal_code_page";

    explicit PrinterSettingsNotifier(Preferences* preferences);

    // A chosen printer is always taken as a Bluetooth one; none removes the stored printer (the flag
    // given stays in the state until the next start).
    void setDefaultPrinter(std::optional<QString> name, bool isThermal);

    static PrinterConfigData load(const Preferences& preferences);

private:
    Preferences* m_preferences;
};

// Built afresh when the preference store or the signed-in company's id changes.
extern const vx::NotifierProvider<ReceiptConfigNotifier> receiptConfigProvider;
// Built afresh when the preference store changes.
extern const vx::NotifierProvider<PrinterSettingsNotifier> defaultPrinterConfigProvider;

}  // namespace velkaro
