/*
 * Loads the receipt settings and the default printer from the device's preferences when their
 * notifiers are built, and writes changes back. Both setters change the state first and store
 * afterwards, so the new value holds even without a preference store. Receipt settings are one
 * JSON text under a key per company, while the printer uses fixed keys shared by all companies.
 */
#include "providers/receipt_settings_provider.h"

#include "providers/preferences_provider.h"
#include "providers/session_company_id.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace velkaro {

namespace {

ReceiptConfig loadReceiptConfig(const Preferences* preferences, const std::optional<QString>& companyId) {
    if (!preferences || !companyId) return {};
    const std::optional<QString> text = preferences->getString(ReceiptConfigNotifier::storageKey(*companyId));
    if (!text) return {};
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8());
    // Text that does not parse gives a null document and fails this test too, as does valid JSON
    // of another shape, such as an array.
    if (!doc.isObject()) return {};
    try {
        return ReceiptConfig::fromJson(doc.object());
    } catch (const RecordTypeError&) {
        return {};  // one wrong value discards the stored settings whole
    }
}

}  // namespace

// The base is initialised before the members, so the stored settings are looked up by `companyId`
// before it is moved from.
ReceiptConfigNotifier::ReceiptConfigNotifier(Preferences* preferences, std::optional<QString> companyId)
    : vx::Notifier<ReceiptConfig>(loadReceiptConfig(preferences, companyId)),
      m_preferences(preferences),
      m_companyId(std::move(companyId)) {}

// QCoro tasks start at once and this one never suspends, so the state and the store are both
// updated when the call returns.
QCoro::Task<> ReceiptConfigNotifier::updateConfig(ReceiptConfig config) {
    setState(config);
    if (m_preferences && m_companyId) m_preferences->setString(storageKey(*m_companyId), config.toJsonText());
    co_return;
}

PrinterConfigData PrinterSettingsNotifier::load(const Preferences& preferences) {
    PrinterConfigData c;
    c.printerName = preferences.getString(QLatin1String(kPrinterKey));
    c.isThermal = preferences.getBool(QLatin1String(kIsThermalKey)).value_or(false);
    // A missing entry counts as index 0, the same number setDefaultPrinter stores for Bluetooth.
    c.thermalType =
        thermalPrinterKindFromIndex(preferences.getInt(QLatin1String(kThermalTypeKey)).value_or(0));
    // n of ESC t n is one byte.
    const int codePage =
        preferences.getInt(QLatin1String(kCodePageKey)).value_or(PrinterConfigData::kDefaultCodePage);
    // Both ends are allowed: 255 is kept, while 256 or -1 gives the default.
    c.thermalCodePage = codePage >= 0 && codePage <= 255 ? codePage : PrinterConfigData::kDefaultCodePage;
    return c;
}

PrinterSettingsNotifier::PrinterSettingsNotifier(Preferences* preferences)
    : vx::Notifier<PrinterConfigData>(preferences ? load(*preferences) : PrinterConfigData{}),
      m_preferences(preferences) {}

void PrinterSettingsNotifier::setDefaultPrinter(std::optional<QString> name, bool isThermal) {
    // Starting from the current state keeps the code page, which this method neither changes nor
    // stores.
    PrinterConfigData next = state();
    next.printerName = name;
    next.isThermal = isThermal;
    next.thermalType = ThermalPrinterKind::bluetooth;
    setState(next);
    if (!m_preferences) return;
    // With the three keys gone, the next load finds no name, not thermal and kind 0; the stored
    // code page remains.
    if (!name) {
        m_preferences->remove(QLatin1String(kPrinterKey));
        m_preferences->remove(QLatin1String(kIsThermalKey));
        m_preferences->remove(QLatin1String(kThermalTypeKey));
        return;
    }
    m_preferences->setString(QLatin1String(kPrinterKey), *name);
    m_preferences->setBool(QLatin1String(kIsThermalKey), isThermal);
    m_preferences->setInt(QLatin1String(kThermalTypeKey), 0);
}

const vx::NotifierProvider<ReceiptConfigNotifier> receiptConfigProvider{
    "receiptConfigProvider", [](vx::Ref& ref) {
        Preferences* preferences = ref.watch(sharedPreferencesProvider);
        return std::make_unique<ReceiptConfigNotifier>(preferences, companyIdRebuildingOnChange(ref));
    }};

const vx::NotifierProvider<PrinterSettingsNotifier> defaultPrinterConfigProvider{
    "defaultPrinterConfigProvider", [](vx::Ref& ref) {
        return std::make_unique<PrinterSettingsNotifier>(ref.watch(sharedPreferencesProvider));
    }};

}  // namespace velkaro
