/*
 * Keeps a working copy of the receipt configuration, shows it as switches and a sample receipt,
 * and stores it on save(). attached() reads the configuration once, then follows the printer
 * choice, the printer list, the session and the currency through subscriptions, whose callbacks
 * each fill their own members and emit changed(). The receipt setters change only m_config or
 * m_footer, while a printer choice goes straight to its notifier and needs no save(). testPrint()
 * sends a fixed receipt through printTest().
 */
#include "screens/settings/receipt_settings_controller.h"

#include "app/error_hooks.h"
#include "providers/auth_provider.h"
#include "providers/currency_provider.h"
#include "providers/printer_services_provider.h"
#include "providers/receipt_settings_provider.h"
#include "providers/warehouses_provider.h"
#include "services/printing/thermal_printer_service.h"
#include "utils/snack_bar.h"

#include <QVariantMap>

namespace velkaro::settings {

namespace {

const QString kFallbackAddress = QStringLiteral("г. Бишкек");

// One switch of the screen. The pointer to member ties the key to its flag in ReceiptConfig, so
// fields() reads and setField() writes through the same row and the two cannot drift apart.
struct FieldRow {
    const char* key;
    const char* label;
    bool ReceiptConfig::*flag;
};

// fields() lists the rows in this order. A new flag needs a row here and, to show in the sample,
// its own branch in previewLines().
const FieldRow kFields[] = {
    {"showCompanyName", "Название компании", &ReceiptConfig::showCompanyName},
    {"showAddress", "Адрес", &ReceiptConfig::showAddress},
    {"showDateTime", "Дата и время", &ReceiptConfig::showDateTime},
    {"showCashier", "Кассир", &ReceiptConfig::showCashier},
    {"showReceiptNumber", "Номер чека", &ReceiptConfig::showReceiptNumber},
    {"showPaymentMethod", "Способ оплаты", &ReceiptConfig::showPaymentMethod},
};

// All three keys are set even when a line has no text or amount: the logo line carries empty
// strings, not missing keys.
QVariantMap line(const QString& kind, const QString& text = {}, const QString& amount = {}) {
    return {{QStringLiteral("kind"), kind}, {QStringLiteral("text"), text}, {QStringLiteral("amount"), amount}};
}

// The fixed test receipt; only the address comes from the session.
ReceiptData testReceipt(std::optional<QString> address) {
    ReceiptData data;
    data.companyName = QStringLiteral("Тестовая печать");
    data.address = std::move(address);
    data.receiptNumber = QStringLiteral("0001");
    data.dateTime = QDateTime::currentDateTime();
    // The line, the total and the discount have to be changed together: 1 x 100 less 0 is 100.
    data.items = {ReceiptLineItem{QStringLiteral("Тестовый товар"), 1, 100.0}};
    data.total = 100;
    data.discount = 0;
    data.paymentLabel = QStringLiteral("Наличные");
    data.currencySymbol = QStringLiteral("С");
    return data;
}

// The outcome is not shown: the services log their failures.
QCoro::Task<> printTest(PrinterService* system, ThermalPrinterService* thermal, PrinterConfigData printer,
                        ReceiptData data, ReceiptConfig config) {
    // Needs both the thermal flag and a name to connect to. A thermal choice without a name falls
    // through to the system service, as does a printer that is not thermal.
    if (printer.isThermal && printer.printerName && !printer.printerName->isEmpty()) {
        const ThermalPrinterDevice device{QStringLiteral("Printer"), *printer.printerName};
        if (co_await thermal->connect(device, printer.thermalType)) {
            co_await thermal->printReceipt(std::move(data), std::move(config), printer.thermalCodePage);
            co_await thermal->disconnect();
        }
        // Also reached when the connection fails, so the test does not come out of a system
        // printer instead.
        co_return;
    }
    co_await system->printReceipt(std::move(data), std::move(config), printer.printerName);
}

}  // namespace

ReceiptSettingsController::ReceiptSettingsController(QObject* parent) : ScreenController(parent) {}

ReceiptSettingsController::~ReceiptSettingsController() = default;

void ReceiptSettingsController::attached(vx::ProviderContainer* container) {
    // The working copy: the rest of the application sees no change until the save.
    m_config = container->read(receiptConfigProvider);
    // Held apart from m_config while it is edited; save() puts it back into the configuration.
    m_footer = m_config.footerText;
    m_subscriptions.clear();
    m_subscriptions.push_back(container->listen(
        defaultPrinterConfigProvider,
        [this](const PrinterConfigData& printer) {
            m_printer = printer;
            emit changed();
        },
        true));
    m_subscriptions.push_back(container->listen(
        availablePrintersProvider,
        [this](const vx::AsyncValue<QList<SystemPrinter>>& printers) {
            // Loading, error and list are taken separately. Without loaded data the list is
            // emptied, so rows of an earlier answer do not stay beside an error.
            m_printersLoading = printers.isLoading();
            m_printersError = printers.hasError() ? printers.errorMessage() : QString();
            m_printers = printers.kind() == vx::AsyncValue<QList<SystemPrinter>>::Kind::Data ? printers.value()
                                                                                            : QList<SystemPrinter>{};
            emit changed();
        },
        true));
    m_subscriptions.push_back(container->listen(
        authProvider,
        [this](const AuthState& session) {
            m_companyTitle = session.currentCompany ? session.currentCompany->title() : QString();
            // The resets come first, so that a session without an employee or a warehouse does not
            // keep the previous name or address.
            m_cashier.reset();
            if (session.currentEmployee) m_cashier = session.currentEmployee->name();
            m_warehouseAddress.reset();
            if (const std::optional<Warehouse> warehouse = session.selectedWarehouse())
                m_warehouseAddress = warehouse->address();
            emit changed();
        },
        true));
    m_subscriptions.push_back(container->listen(
        currencyProvider,
        [this](const AppCurrency& currency) {
            m_symbol = currencySymbol(currency);
            emit changed();
        },
        true));
}

QVariantList ReceiptSettingsController::fields() const {
    QVariantList rows;
    // In m_config.*f.flag the f.flag part binds first: it picks the member, and .* reads it from
    // the working copy.
    for (const FieldRow& f : kFields)
        rows << QVariantMap{{QStringLiteral("key"), QString::fromLatin1(f.key)},
                            {QStringLiteral("label"), QString::fromUtf8(f.label)},
                            {QStringLiteral("on"), m_config.*f.flag}};
    return rows;
}

void ReceiptSettingsController::setField(const QString& key, bool on) {
    // A key that is not in the table changes nothing and emits nothing.
    for (const FieldRow& f : kFields)
        if (key == QLatin1String(f.key)) {
            m_config.*f.flag = on;
            emit changed();
        }
}

void ReceiptSettingsController::setPaperWidth(int width) {
    // Other widths are ignored, so a value outside these two can only come from the configuration
    // read in attached().
    if (width != 58 && width != 80) return;
    if (m_config.paperWidth == width) return;
    m_config.paperWidth = width;
    emit changed();
}

void ReceiptSettingsController::decreaseCopies() {
    // Asking again here keeps the count within its limit even if the view calls this with its
    // button disabled; increaseCopies() does the same at the upper end.
    if (!canDecreaseCopies()) return;
    --m_config.printCopies;
    emit changed();
}

void ReceiptSettingsController::increaseCopies() {
    if (!canIncreaseCopies()) return;
    ++m_config.printCopies;
    emit changed();
}

void ReceiptSettingsController::setFooter(const QString& footer) {
    if (m_footer == footer) return;
    m_footer = footer;
    emit changed();
}

QVariantList ReceiptSettingsController::systemPrinters() const {
    QVariantList rows;
    const QString saved = savedPrinterName();
    for (const SystemPrinter& p : m_printers) {
        // The empty check keeps a nameless printer from matching when nothing is saved. With a
        // thermal printer set, a match is marked saved but not chosen.
        const bool isSaved = !saved.isEmpty() && p.name == saved;
        // The print server's queue name; a plain local queue has nothing more to say.
        const QString where = p.address.isEmpty() || p.address == p.name ? QStringLiteral("Локальный") : p.address;
        rows << QVariantMap{{QStringLiteral("name"), p.name},
                            {QStringLiteral("subtitle"), where},
                            {QStringLiteral("saved"), isSaved},
                            {QStringLiteral("chosen"), isSaved && !m_printer.isThermal}};
    }
    return rows;
}

void ReceiptSettingsController::refreshPrinters() {
    // The new answer comes in through the subscription made in attached().
    if (m_container) m_container->invalidate(availablePrintersProvider);
}

void ReceiptSettingsController::chooseSystemPrinter(const QString& name) {
    // An empty name is ignored here, while setManualPrinterName() takes it as clearing the name.
    if (!m_container || name.isEmpty()) return;
    m_container->notifier(defaultPrinterConfigProvider)->setDefaultPrinter(name, false);
}

void ReceiptSettingsController::setManualPrinterName(const QString& text) {
    if (!m_container) return;
    const QString name = text.trimmed();
    // Input of blanks alone is trimmed to nothing and passed on as no name, not as an empty one.
    m_container->notifier(defaultPrinterConfigProvider)
        ->setDefaultPrinter(name.isEmpty() ? std::nullopt : std::optional<QString>(name), false);
}

QString ReceiptSettingsController::separator(const ReceiptConfig& config) {
    return QString(config.isNarrow() ? 28 : 38, QChar(0x2500));
}

QVariantList ReceiptSettingsController::previewLines() const {
    const QString sep = separator(m_config);
    const auto money = [this](int amount) { return m_symbol + QStringLiteral(" %1").arg(amount); };
    QVariantList lines;
    if (m_config.showCompanyName)
        lines << line(QStringLiteral("title"), m_companyTitle.isEmpty() ? QStringLiteral("Velkaro") : m_companyTitle);
    if (m_config.showAddress) {
        // Trimming makes an address of blanks count as missing, so the sample shows the city for
        // both.
        const QString address = m_warehouseAddress ? m_warehouseAddress->trimmed() : QString();
        lines << line(QStringLiteral("center"), address.isEmpty() ? kFallbackAddress : address);
    }
    // Separators do not depend on the switches: with number, date and cashier all off, this one
    // and the next stand directly together.
    lines << line(QStringLiteral("separator"), sep);
    if (m_config.showReceiptNumber) lines << line(QStringLiteral("text"), QStringLiteral("Чек №: 000042"));
    if (m_config.showDateTime) lines << line(QStringLiteral("text"), QStringLiteral("18.03.2026  09:30"));
    if (m_config.showCashier)
        lines << line(QStringLiteral("text"), QStringLiteral("Кассир: ") + m_cashier.value_or(QStringLiteral("Иванов")));
    lines << line(QStringLiteral("separator"), sep);
    // The sample amounts are fixed, not summed: 500 and 300 make the 800 of the total line, so a
    // change to one needs a change to the other.
    lines << line(QStringLiteral("row"), QStringLiteral("Товар 1 x2"), money(500));
    lines << line(QStringLiteral("row"), QStringLiteral("Товар 2 x1"), money(300));
    lines << line(QStringLiteral("separator"), sep);
    lines << line(QStringLiteral("total"), QStringLiteral("ИТОГО:"), money(800));
    if (m_config.showPaymentMethod) lines << line(QStringLiteral("text"), QStringLiteral("Оплата: Наличные"));
    lines << line(QStringLiteral("separator"), sep);
    // An empty footer is previewed as the default text, while m_footer itself stays empty.
    lines << line(QStringLiteral("footer"), m_footer.isEmpty() ? ReceiptConfig::kDefaultFooter : m_footer);
    lines << line(QStringLiteral("separator"), sep);
    lines << line(QStringLiteral("logo"));
    lines << line(QStringLiteral("brand"), QStringLiteral("Velkaro"));
    return lines;
}

void ReceiptSettingsController::save() {
    if (!m_container) return;
    ReceiptConfig config = m_config;
    config.footerText = m_footer;  // an empty field stores an empty footer
    // Not waited for: from now on it is the application's receipt configuration.
    spawn(m_container->notifier(receiptConfigProvider)->updateConfig(config));
    emit finished();
    showInfoSnackBar(*m_container, QStringLiteral("Настройки принтера и чека сохранены"));
}

void ReceiptSettingsController::testPrint() {
    if (!m_container) return;
    const AuthState session = m_container->read(authProvider);
    const vx::AsyncValue<QList<Warehouse>> listed = m_container->read(warehousesProvider);
    // The loaded list is preferred; while it is loading or after it has failed, the warehouses
    // held by the session serve instead.
    const QList<Warehouse> warehouses =
        listed.kind() == vx::AsyncValue<QList<Warehouse>>::Kind::Data ? listed.value() : session.availableWarehouses;
    // A blank address stays blank on paper; only a missing one becomes the city.
    std::optional<QString> address = kFallbackAddress;
    // No selected warehouse, no match or a match without an address leaves the city in place.
    for (const Warehouse& w : warehouses)
        if (session.selectedWarehouseId && w.id() == *session.selectedWarehouseId && w.address())
            address = *w.address();
    // printTest() takes the printer and the configuration by value, so a switch changed while it
    // runs does not reach this print. The switches come from the working copy, so they can be
    // tried on paper before save().
    tasks().run(printTest(m_container->read(printerServiceProvider), m_container->read(thermalPrinterServiceProvider),
                          m_printer, testReceipt(address), m_config),
                [] {});
}

}  // namespace velkaro::settings
