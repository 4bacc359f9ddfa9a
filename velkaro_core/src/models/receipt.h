#pragma once

// What every receipt path shares: one receipt's content, the company's receipt settings, the
// device's default printer, and how the receipt number, the payment label and amounts are written.

#include "models/payment_method.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace velkaro {

// One receipt line: pieces and the line's amount (unit price times quantity).
struct ReceiptLineItem {
    QString name;
    int quantity = 0;
    double total = 0.0;

    bool operator==(const ReceiptLineItem&) const = default;
};

// The content of one receipt. Amounts are som, printed as they are (never converted).
struct ReceiptData {
    QString companyName;
    std::optional<QString> address;      // none: no address line
    std::optional<QString> cashierName;  // none: no cashier line on the printed receipts
    QString receiptNumber;
    QDateTime dateTime;
    QList<ReceiptLineItem> items;  // in cart order
    double total = 0.0;
    double discount = 0.0;  // a discount block is printed only above 0
    QString paymentLabel;
    QString currencySymbol;  // written in front of every amount

    bool operator==(const ReceiptData&) const = default;
};

// The company's receipt settings; the settings sheet edits a copy of its own.
struct ReceiptConfig {
    static constexpr int kMinCopies = 1;
    static constexpr int kMaxCopies = 10;
    static inline const QString kDefaultFooter = QStringLiteral("Спасибо за покупку!");

    bool showCompanyName = true;
    bool showAddress = true;
    bool showDateTime = true;
    bool showCashier = true;
    bool showReceiptNumber = true;
    bool showPaymentMethod = true;
    int paperWidth = 80;  // exactly 58 selects the narrow layout, anything else the 80 mm one
    QString footerText = kDefaultFooter;
    int printCopies = 1;

    bool isNarrow() const { return paperWidth == 58; }

    // A missing key keeps its default; a value of the wrong type throws RecordTypeError (the
    // caller then keeps the defaults whole). The number of copies is brought into 1..10.
    static ReceiptConfig fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    // The stored form: the nine keys in the order above, as compact JSON text.
    QString toJsonText() const;

    bool operator==(const ReceiptConfig&) const = default;
};

// How the default thermal printer is connected; stored by its index.
enum class ThermalPrinterKind { bluetooth = 0, usb = 1, network = 2 };

// 0 bluetooth, 1 usb, 2 network; any other index reads as bluetooth.
ThermalPrinterKind thermalPrinterKindFromIndex(int index);

// The device's default printer.
struct PrinterConfigData {
    // The code page chosen with ESC t n on thermal printers when the device sets none (CP866 on
    // the common ESC/POS firmwares).
    static constexpr int kDefaultCodePage = 17;

    std::optional<QString> printerName;  // a system printer, or a thermal printer's address; none: no default
    bool isThermal = false;
    ThermalPrinterKind thermalType = ThermalPrinterKind::bluetooth;
    int thermalCodePage = kDefaultCodePage;  // n of ESC t n

    bool operator==(const PrinterConfigData&) const = default;
};

// FNV-1a, 32 bit: the same value for the same bytes in every process (unlike qHash, seeded per run).
quint32 fnv1a32(QByteArrayView bytes);
// The hash's unsigned decimal digits, padded with "0" to five characters (a longer number stays whole).
QString formatReceiptNumber(quint32 hash);
// The number printed on the receipt of the sale with this id.
QString receiptNumberForSale(const QString& saleId);

// The amount in whole units (rounded half away from zero), in groups of three from the right with one
// space between (1234567 → "1 234 567"); a negative amount keeps its "-".
QString formatWholeNumber(double amount);
// The symbol, one space and the grouped whole amount: "сом 1 000".
QString receiptAmountText(double amount, const QString& currencySymbol);

// The two methods offered while the company's own are not loaded: "cash" and "card".
QList<PaymentMethod> builtInPaymentMethods();
// The payment text of a receipt: "В долг" for a debt sale, else the name of the first of `methods`
// whose id is the chosen one, else "Наличные".
QString paymentLabel(bool isDebt, const QString& chosenMethodId, const QList<PaymentMethod>& methods);
// The on-screen receipt's payment line: "cash", "card", "qr" and "debt" as words, other text as it is.
QString paymentDisplayLabel(const QString& label);

}  // namespace velkaro
