#pragma once

// Receipts as PDF pages on ordinary system printers: through the print dialog, or straight to a
// named printer as a print server job; and the list of system printers.

#include "models/receipt.h"

#include <qcorotask.h>
#include <QByteArray>
#include <QList>
#include <QPageSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace velkaro {

struct SystemPrinter {
    QString address;  // the print server's name of the queue
    QString name;
    bool isDefault = false;
    bool isAvailable = true;

    static SystemPrinter fromName(const QString& name) { return {name, name, false, true}; }
    bool operator==(const SystemPrinter&) const = default;
};

class PrinterService {
public:
    // The system print dialog: the queue the user chose, or none when cancelled. Throws when no
    // dialog can be shown.
    using PrintDialog = std::function<QCoro::Task<std::optional<QString>>(QString jobName, QPageSize page)>;

    struct Options {
        // The print server's printers; empty leaves the list to the fallback command.
        std::function<QList<SystemPrinter>()> systemPrinters;
        // Asked when the print server lists none; prints one queue name a line.
        QString fallbackProgram = QStringLiteral("lpstat");
        QStringList fallbackArguments = {QStringLiteral("-e")};
        PrintDialog printDialog;
    };

    PrinterService();
    explicit PrinterService(Options options);

    // With a (non-empty) name the receipt goes straight to that printer; without one the print dialog
    // opens, and a cancelled dialog still gives true. Failures are logged and give false.
    QCoro::Task<bool> printReceipt(ReceiptData data, ReceiptConfig config, std::optional<QString> printerName);
    // True only when the print server accepted the job.
    QCoro::Task<bool> directPrint(ReceiptData data, ReceiptConfig config, SystemPrinter printer);
    // Never fails; at worst empty.
    QCoro::Task<QList<SystemPrinter>> getAvailablePrinters();
    // The document: one page per copy (1 to 10), each as tall as the receipt.
    QCoro::Task<QByteArray> _generateReceiptPdf(ReceiptData data, ReceiptConfig config);

    static QString jobName(const ReceiptData& data) { return QStringLiteral("Чек №") + data.receiptNumber; }
    // 48 mm for 58 mm paper, else 72 mm, in points.
    static double pageWidthPoints(const ReceiptConfig& config);

private:
    Options m_options;
};

namespace printing {
// The receipt document, built at once (the service's task wraps it).
QByteArray receiptPdf(const ReceiptData& data, const ReceiptConfig& config);
}  // namespace printing

}  // namespace velkaro
