/*
 * Builds a posted sale's receipt in two forms from one handover: the lines of the on-screen card
 * and the data the printers take. The constructor makes the card's lines once, so the card keeps
 * the values and time it was opened with. Printing and saving run as coroutines through tasks(),
 * and each ends in a callback that shows a message unless m_silent is set, then calls
 * actionDone(). That last call matters because retire() may come while work is pending, and the
 * controller then deletes itself only when the final task finishes.
 */
#include "screens/sales/receipt_dialog_controller.h"

#include "common/error_text.h"
#include "providers/printer_services_provider.h"
#include "services/printing/printer_service.h"
#include "services/printing/thermal_printer_service.h"
#include "utils/export_helper.h"
#include "utils/snack_bar.h"

#include <qcorosignal.h>
#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QSharedPointer>
#include <QTemporaryDir>

#include <chrono>
#include <exception>
#include <stdexcept>

namespace velkaro::sales {

namespace {

using namespace std::chrono_literals;

// Covers a missing grab, one that does not arrive in time, an image that cannot be encoded, and a
// failure whose own text is empty.
const QString kNoPicture = QStringLiteral("Не удалось создать картинку чека");

// At most one of the three fields is set: a path on success, cancelled for a dismissed dialog, or
// the error text.
struct SavedPicture {
    bool cancelled = false;
    QString path;   // where the picture went
    QString error;  // the failure's text; empty on success or a cancelled dialog
};

// The grabbed card as PNG, staged in this receipt's own folder (a shared temporary folder would let
// another user plant or read "receipt_<N>.png"), then written where the user chooses.
QCoro::Task<SavedPicture> saveCardPicture(QSharedPointer<QQuickItemGrabResult> grab, QString stagingFolder,
                                          QString fileName, QPointer<QObject> context) {
    // The parameters are values because the coroutine goes on after its caller has returned;
    // references would dangle at the first wait.
    SavedPicture out;
    try {
        if (!grab) throw std::runtime_error(kNoPicture.toStdString());
        // A window that no longer draws never delivers the grab.
        const auto ready = co_await qCoro(grab.data(), &QQuickItemGrabResult::ready, 5s);
        // The wait gives an empty result when five seconds pass without the signal.
        if (!ready) throw std::runtime_error(kNoPicture.toStdString());
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (grab->image().isNull() || !grab->image().save(&buffer, "PNG") || png.isEmpty())
            throw std::runtime_error(kNoPicture.toStdString());
        // An empty folder would make QDir resolve the name against the working directory, so it
        // stops here.
        if (stagingFolder.isEmpty()) throw std::runtime_error("no temporary folder");
        QString error;
        if (!ExportHelper::writeFile(QDir(stagingFolder).filePath(fileName), png, &error))
            throw std::runtime_error(error.toStdString());
        const std::shared_ptr<SaveFileDialog> dialog = ExportHelper::saveFileDialog();  // kept across the wait
        const QString path =
            co_await dialog->getSaveFileName(context.data(), QStringLiteral("Сохранить чек как"), fileName,
                                             QStringLiteral("png"));
        // A dismissed dialog is no failure: the error stays empty and the callback shows nothing.
        if (path.isEmpty()) {
            out.cancelled = true;
            co_return out;
        }
        // Writes the bytes held in memory, so the result does not depend on the staged copy still
        // being there.
        if (!ExportHelper::writeFile(path, png, &error)) throw std::runtime_error(error.toStdString());
        out.path = path;
    } catch (const std::exception& e) {
        out.error = errorText(e);
        if (out.error.isEmpty()) out.error = kNoPicture;
    }
    co_return out;
}

// Used when no warehouse is chosen, when the chosen id is not in the list, or when its address is
// missing or blank.
const QString kDefaultAddress = QStringLiteral("г. Бишкек");

ReceiptCardLine text(const QString& value, int size = 11, bool centred = false, bool bold = false) {
    ReceiptCardLine line;
    line.left = value;
    line.size = size;
    line.centred = centred;
    line.bold = bold;
    return line;
}

ReceiptCardLine row(const QString& left, const QString& right, bool bold = false, bool accent = false) {
    ReceiptCardLine line;
    line.kind = ReceiptCardLine::Row;
    line.left = left;
    line.right = right;
    line.bold = bold;
    line.accent = accent;
    return line;
}

// A narrow receipt gets 28 line characters, any other 38; the text itself draws the rule.
ReceiptCardLine rule(const ReceiptConfig& config) {
    ReceiptCardLine line;
    line.kind = ReceiptCardLine::Rule;
    line.left = QString(config.isNarrow() ? 28 : 38, QChar(0x2500));
    return line;
}

}  // namespace

// The first warehouse with the selected id decides. Trimming serves only the blank test: an
// address of spaces gives the default, while one with text is returned with its outer spaces kept.
QString receiptAddress(const QList<Warehouse>& warehouses, const std::optional<QString>& selectedId) {
    if (!selectedId) return kDefaultAddress;
    for (const Warehouse& w : warehouses) {
        if (w.id() != *selectedId) continue;
        if (!w.address() || w.address()->trimmed().isEmpty()) return kDefaultAddress;
        return *w.address();
    }
    return kDefaultAddress;
}

ReceiptData assembleReceipt(const ReceiptHandover& receipt, const QDateTime& time) {
    ReceiptData data;
    data.companyName = receipt.companyTitle.value_or(QStringLiteral("Velkaro"));
    if (receipt.config.showAddress) data.address = receiptAddress(receipt.warehouses, receipt.selectedWarehouseId);
    data.cashierName = receipt.employeeName.value_or(QStringLiteral("Владелец"));
    data.receiptNumber = receipt.receiptNumber;
    data.dateTime = time;
    // Each amount is price times quantity, so 3 at 150 gives 450. The total and discount are
    // copied from the handover, not summed from these lines.
    for (const SaleItemData& line : receipt.lines)
        data.items.append(ReceiptLineItem{line.productName, line.quantity, line.sellingPrice * line.quantity});
    data.total = receipt.total;
    data.discount = receipt.discount;
    data.paymentLabel = receipt.paymentLabel;
    data.currencySymbol = receipt.currencySymbol;
    return data;
}

QVariantMap ReceiptCardLine::toMap() const {
    return {{QStringLiteral("kind"), int(kind)},   {QStringLiteral("left"), left},
            {QStringLiteral("right"), right},      {QStringLiteral("bold"), bold},
            {QStringLiteral("size"), size},        {QStringLiteral("centred"), centred},
            {QStringLiteral("accent"), accent}};
}

// Lines come out in printing order, and the config's flags drop single lines but not the rules
// between sections. With every flag on, two items and no discount the card has 15 lines; a
// discount adds a rule and a row, making 17.
QList<ReceiptCardLine> receiptCardLines(const ReceiptHandover& receipt, const QDateTime& time) {
    const ReceiptConfig& config = receipt.config;
    const QString& symbol = receipt.currencySymbol;
    QList<ReceiptCardLine> out;
    if (config.showCompanyName) out << text(receipt.companyTitle.value_or(QStringLiteral("Velkaro")), 14, true, true);
    if (config.showAddress) out << text(receiptAddress(receipt.warehouses, receipt.selectedWarehouseId), 10, true);
    out << rule(config);
    if (config.showReceiptNumber) out << text(QStringLiteral("Чек №: ") + receipt.receiptNumber);
    if (config.showDateTime) out << text(time.toString(QStringLiteral("dd.MM.yyyy  HH:mm")));
    if (config.showCashier)
        out << text(QStringLiteral("Кассир: ") + receipt.employeeName.value_or(QStringLiteral("Не указан")));
    out << rule(config);
    for (const SaleItemData& line : receipt.lines)
        out << row(line.productName + QStringLiteral(" x") + QString::number(line.quantity),
                   receiptAmountText(line.sellingPrice * line.quantity, symbol));
    // The discount brings its own rule, so a zero discount leaves no empty section behind.
    if (receipt.discount > 0) {
        out << rule(config);
        out << row(QStringLiteral("Скидка:"), QStringLiteral("-") + receiptAmountText(receipt.discount, symbol), false,
                   true);
    }
    out << rule(config);
    out << row(QStringLiteral("ИТОГО:"), receiptAmountText(receipt.total, symbol), true);
    if (config.showPaymentMethod) out << text(QStringLiteral("Оплата: ") + paymentDisplayLabel(receipt.paymentLabel));
    out << rule(config);
    out << text(config.footerText.isEmpty() ? QStringLiteral("Спасибо за покупку!") : config.footerText, 10, true);
    out << rule(config);
    return out;
}

// Gives one string per card line in the same order; a row's two sides are joined by " | ", and
// other kinds give their left text alone.
QStringList receiptCardText(const QList<ReceiptCardLine>& lines) {
    QStringList out;
    for (const ReceiptCardLine& line : lines)
        out << (line.kind == ReceiptCardLine::Row ? line.left + QStringLiteral(" | ") + line.right : line.left);
    return out;
}

// Returns true only when the chosen service reports success; a missing service, a failed
// connection or an exception all give false. The services are plain pointers, so they must outlive
// the run.
QCoro::Task<bool> printReceiptOn(PrinterService* pdf, ThermalPrinterService* thermal, ReceiptData data,
                                 ReceiptConfig config, PrinterConfigData printer) {
    try {
        // The thermal path needs both the flag and a non-empty name; a thermal printer without a
        // name goes to the PDF service.
        const bool named = printer.printerName && !printer.printerName->isEmpty();
        if (!printer.isThermal || !named) {
            if (!pdf) co_return false;
            const bool sent = co_await pdf->printReceipt(std::move(data), std::move(config), printer.printerName);
            co_return sent;
        }
        if (!thermal) co_return false;
        const ThermalPrinterDevice device{QStringLiteral("Printer"), printer.printerName};
        const bool connected = co_await thermal->connect(device, printer.thermalType);
        if (!connected) co_return false;
        // The result is held so that the connection is closed before it is reported, also when
        // printing returned false.
        const bool printed = co_await thermal->printReceipt(std::move(data), std::move(config), printer.thermalCodePage);
        co_await thermal->disconnect();
        co_return printed;
    } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("Receipt print error: ") + QString::fromUtf8(e.what());
    } catch (...) {
        qWarning().noquote() << QStringLiteral("Receipt print error");
    }
    co_return false;
}

ReceiptDialogController::ReceiptDialogController(vx::ProviderContainer* container, ReceiptHandover receipt,
                                                 QDateTime time, QObject* parent)
    : ScreenController(parent), m_receipt(std::move(receipt)), m_time(std::move(time)) {
    // Reads the members, because the parameters have already been moved from.
    m_lines = receiptCardLines(m_receipt, m_time);
    if (container) {
        // The services live as long as the container; the receipt keeps the ones of its checkout.
        m_printerService = container->read(printerServiceProvider);
        m_thermalService = container->read(thermalPrinterServiceProvider);
    }
    attach(container);
}

// Defined where QTemporaryDir is a complete type, which deleting m_pictures requires.
ReceiptDialogController::~ReceiptDialogController() = default;

void ReceiptDialogController::print() {
    tasks().run(printReceiptOn(m_printerService, m_thermalService, receiptData(), m_receipt.config, m_receipt.printer),
                [this](bool printed) {
                    // m_silent is read when the print ends, so a change made during the run still
                    // counts.
                    if (!m_silent && printed) showInfoSnackBar(*m_container, QStringLiteral("Чек отправлен на печать"));
                    if (!m_silent && !printed) showErrorSnackBar(m_container, QStringLiteral("Ошибка печати"));
                    actionDone();
                });
}

void ReceiptDialogController::saveCard(QQuickItem* card) {
    // Grabbing needs a visible item inside a window; without one, or without a container, the call
    // does nothing and shows no message.
    if (!card || !card->isVisible() || !card->window() || !m_container) return;
    showInfoSnackBar(*m_container, QStringLiteral("Сохранение чека..."));
    // Created on the first save and reused by later ones. If it could not be created, the empty
    // path below turns into a save error.
    if (!m_pictures) m_pictures = std::make_unique<QTemporaryDir>();
    const QString folder = m_pictures->isValid() ? m_pictures->path() : QString();
    // Drawn at the window's pixel density: the picture shows the card as it is on screen.
    QSharedPointer<QQuickItemGrabResult> grab = card->grabToImage();
    // The QPointer becomes null if the card is destroyed during the waits, so the dialog is not
    // handed a dangling parent.
    tasks().run(saveCardPicture(std::move(grab), folder, fileName(), QPointer<QObject>(card)),
                [this](const SavedPicture& saved) {
                    if (!m_silent && !saved.error.isEmpty())
                        showErrorSnackBar(m_container, QStringLiteral("Ошибка сохранения: ") + saved.error);
                    else if (!m_silent && !saved.cancelled)
                        showInfoSnackBar(*m_container, QStringLiteral("Чек сохранен в: ") + saved.path);
                    actionDone();
                });
}

// Deletes the controller at once when idle, through the event loop; otherwise the last running
// action does it.
void ReceiptDialogController::retire() {
    m_retired = true;
    if (pendingTasks() == 0) deleteLater();
}

// Called from a continuation, whose own task still counts as pending.
void ReceiptDialogController::actionDone() {
    // The finishing task is itself counted, hence 1 and not 0. With a print and a save running,
    // the first to end sees 2 and leaves the controller alive; the second sees 1 and deletes it.
    if (m_retired && pendingTasks() <= 1) deleteLater();
}

QVariantList ReceiptDialogController::lines() const {
    QVariantList out;
    for (const ReceiptCardLine& line : m_lines) out << line.toMap();
    return out;
}

}  // namespace velkaro::sales
