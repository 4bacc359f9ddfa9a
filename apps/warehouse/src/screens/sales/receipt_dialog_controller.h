#pragma once

// The receipt shown after a checkout: the card's lines as the receipt settings lay them out, the
// receipt's content for the printers, and the dialog's two lasting actions, printing and saving the
// card as a picture. Built once from the posted sale; nothing of it is stored. Both actions run on
// after the dialog has closed and never touch the posted sale; their messages need this controller
// (a child of the cart pane's) to be alive.

#include "app/screen_controller.h"
#include "models/receipt.h"
#include "screens/sales/checkout.h"

#include <QtQml/qqmlregistration.h>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QQuickItem>
#include <QString>
#include <QVariantList>

#include <memory>

class QTemporaryDir;

namespace velkaro {
class PrinterService;
class ThermalPrinterService;
}  // namespace velkaro

namespace velkaro::sales {

// The address of the selected warehouse in the list, or "г. Бишкек" when it is missing or blank.
QString receiptAddress(const QList<Warehouse>& warehouses, const std::optional<QString>& selectedId);

// The receipt's content for the printers: the cashier is "Владелец" when no employee is signed in and
// the payment label is passed as it is.
ReceiptData assembleReceipt(const ReceiptHandover& receipt, const QDateTime& time);

// One line of the drawn card.
struct ReceiptCardLine {
    enum Kind { Text = 0, Rule = 1, Row = 2 };
    Kind kind = Text;
    QString left;   // the text of a Text line, the left side of a Row, the characters of a Rule
    QString right;  // a Row's amount
    bool bold = false;
    int size = 11;
    bool centred = false;
    bool accent = false;  // the discount's amount, in red

    QVariantMap toMap() const;
};

// The card's lines top to bottom, without the logo and the closing name below the last rule.
QList<ReceiptCardLine> receiptCardLines(const ReceiptHandover& receipt, const QDateTime& time);

// The card as plain text, one entry per line, a row's sides joined by " | ": what tests compare.
QStringList receiptCardText(const QList<ReceiptCardLine>& lines);

class ReceiptDialogController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the cart pane after a sale")
    Q_PROPERTY(int cardWidth READ cardWidth CONSTANT)
    Q_PROPERTY(QVariantList lines READ lines CONSTANT)
    Q_PROPERTY(QString fileName READ fileName CONSTANT)
public:
    ReceiptDialogController(vx::ProviderContainer* container, ReceiptHandover receipt, QDateTime time,
                            QObject* parent = nullptr);
    ~ReceiptDialogController() override;

    // 220 logical pixels on 58 mm paper, 300 otherwise.
    int cardWidth() const { return m_receipt.config.isNarrow() ? 220 : 300; }
    QVariantList lines() const;
    // The proposed name of the saved picture: "receipt_<N>.png".
    QString fileName() const { return QStringLiteral("receipt_") + m_receipt.receiptNumber + QStringLiteral(".png"); }
    const QList<ReceiptCardLine>& cardLines() const { return m_lines; }
    // What "Печать" hands to the printers.
    ReceiptData receiptData() const { return assembleReceipt(m_receipt, m_time); }
    const ReceiptHandover& handover() const { return m_receipt; }

    // "Печать": on the default printer, as a PDF or on the thermal printer; "Чек отправлен на печать"
    // or "Ошибка печати".
    Q_INVOKABLE void print();
    // "В галерею": the drawn card as a PNG, first into a folder of this receipt's own, then where the
    // save dialog says. Nothing happens when the card is not on screen.
    Q_INVOKABLE void saveCard(QQuickItem* card);
    // The cart sheet under the dialog is closing (a narrow window): the actions still running finish
    // without a message, as they would once the sheet has gone.
    Q_INVOKABLE void sheetClosing() { m_silent = true; }
    // A newer receipt takes this one's place: it goes once its running actions have reported.
    void retire();

protected:
    void attached(vx::ProviderContainer*) override {}

private:
    void actionDone();

    ReceiptHandover m_receipt;
    QDateTime m_time;
    QList<ReceiptCardLine> m_lines;
    PrinterService* m_printerService = nullptr;
    ThermalPrinterService* m_thermalService = nullptr;
    std::unique_ptr<QTemporaryDir> m_pictures;  // made at the first save
    bool m_retired = false;
    bool m_silent = false;
};

// Prints the receipt by the default printer's kind: a PDF through the print server (to the named
// queue, or through the print dialog), or ESC/POS to the thermal printer at the stored address.
// Every failure, thrown or not, is false.
QCoro::Task<bool> printReceiptOn(PrinterService* pdf, ThermalPrinterService* thermal, ReceiptData data,
                                 ReceiptConfig config, PrinterConfigData printer);

}  // namespace velkaro::sales
