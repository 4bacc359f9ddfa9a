#include "screens/sales/receipt_dialog_controller.h"

namespace velkaro::sales {

namespace {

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

ReceiptCardLine rule(const ReceiptConfig& config) {
    ReceiptCardLine line;
    line.kind = ReceiptCardLine::Rule;
    line.left = QString(config.isNarrow() ? 28 : 38, QChar(0x2500));
    return line;
}

}  // namespace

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

QStringList receiptCardText(const QList<ReceiptCardLine>& lines) {
    QStringList out;
    for (const ReceiptCardLine& line : lines)
        out << (line.kind == ReceiptCardLine::Row ? line.left + QStringLiteral(" | ") + line.right : line.left);
    return out;
}

ReceiptDialogController::ReceiptDialogController(vx::ProviderContainer* container, ReceiptHandover receipt,
                                                 QDateTime time, QObject* parent)
    : ScreenController(parent), m_receipt(std::move(receipt)), m_time(std::move(time)) {
    m_lines = receiptCardLines(m_receipt, m_time);
    attach(container);
}

QVariantList ReceiptDialogController::lines() const {
    QVariantList out;
    for (const ReceiptCardLine& line : m_lines) out << line.toMap();
    return out;
}

}  // namespace velkaro::sales
