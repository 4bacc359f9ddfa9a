/*
 * Turns a receipt into ESC/POS bytes by feeding one generator from top to bottom: heading,
 * details, items, discount, total and footer, then the cut. The order of calls is the order on
 * paper, and the config flags drop optional lines.
 */
#include "services/printing/thermal_receipt.h"

#include "services/printing/escpos_generator.h"

#include <cmath>

namespace velkaro::printing {

namespace {

// The amount cut toward zero, digits only.
QString wholeAmount(double amount) {
    // 1299.99 becomes 1299, with no rounding up. The value must be finite and fit in qint64, or
    // the cast is undefined.
    return QString::number(static_cast<qint64>(std::trunc(amount)));
}

}  // namespace

QString receiptDateText(const QDateTime& dateTime) {
    // Case matters: MM is the month, mm the minutes.
    return dateTime.toString(QStringLiteral("dd.MM.yyyy  HH:mm"));
}

QByteArray thermalReceiptBytes(const ReceiptData& data, const ReceiptConfig& config, int codePage) {
    EscPosGenerator g(config.isNarrow() ? 58 : 80, codePage);
    const EscPosStyle centred{.align = EscPosAlign::center};
    const EscPosStyle right{.align = EscPosAlign::right};

    if (config.showCompanyName) {
        g.text(data.companyName, {.bold = true, .align = EscPosAlign::center, .width = 2, .height = 2});
        g.feed(1);
    }
    if (config.showAddress && data.address) {
        g.text(*data.address, centred);
        g.feed(1);
    }
    g.rule();
    if (config.showReceiptNumber) g.text(QStringLiteral("Check No: ") + data.receiptNumber);
    if (config.showDateTime) g.text(receiptDateText(data.dateTime));
    if (config.showCashier && data.cashierName) g.text(QStringLiteral("Cashier: ") + *data.cashierName);
    g.rule();
    for (const ReceiptLineItem& item : data.items) {
        // Column widths add up to 12 in every row: 8 + 4 here, 6 + 6 for the total.
        g.row({{item.name + QStringLiteral(" x") + QString::number(item.quantity), 8, {}},
               {data.currencySymbol + u' ' + wholeAmount(item.total), 4, right}});
    }
    // A zero or negative discount prints neither the line nor its rule.
    if (data.discount > 0) {
        g.rule();
        g.row({{QStringLiteral("Discount:"), 8, {}},
               {u'-' + data.currencySymbol + u' ' + wholeAmount(data.discount), 4, right}});
    }
    g.rule();
    g.row({{QStringLiteral("TOTAL:"), 6, {.bold = true}},
           {data.currencySymbol + u' ' + wholeAmount(data.total), 6, {.bold = true, .align = EscPosAlign::right}}});
    if (config.showPaymentMethod) g.text(QStringLiteral("Payment: ") + data.paymentLabel);
    g.rule();
    g.text(config.footerText.isEmpty() ? QStringLiteral("Thank you!") : config.footerText, centred);
    // Moves the footer up before the paper is cut.
    g.feed(2);
    g.cut();
    return g.bytes();
}

}  // namespace velkaro::printing
