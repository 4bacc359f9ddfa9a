#pragma once

// The receipt shown after a checkout: the card's lines as the receipt settings lay them out, and the
// receipt's content for the printers. Built once from the posted sale; nothing of it is stored.

#include "app/screen_controller.h"
#include "models/receipt.h"
#include "screens/sales/checkout.h"

#include <QtQml/qqmlregistration.h>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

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

    // 220 logical pixels on 58 mm paper, 300 otherwise.
    int cardWidth() const { return m_receipt.config.isNarrow() ? 220 : 300; }
    QVariantList lines() const;
    // The proposed name of the saved picture: "receipt_<N>.png".
    QString fileName() const { return QStringLiteral("receipt_") + m_receipt.receiptNumber + QStringLiteral(".png"); }
    const QList<ReceiptCardLine>& cardLines() const { return m_lines; }
    // What "Печать" hands to the printers.
    ReceiptData receiptData() const { return assembleReceipt(m_receipt, m_time); }
    const ReceiptHandover& handover() const { return m_receipt; }

protected:
    void attached(vx::ProviderContainer*) override {}

private:
    ReceiptHandover m_receipt;
    QDateTime m_time;
    QList<ReceiptCardLine> m_lines;
};

}  // namespace velkaro::sales
