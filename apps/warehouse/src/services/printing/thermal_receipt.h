#pragma once

// The ESC/POS byte stream of one receipt on a thermal printer.

#include "models/receipt.h"

#include <QByteArray>
#include <QString>

namespace velkaro::printing {

// Day.month.year, two spaces, hour:minute (31.01.2026  09:05): the same on paper and in the PDF.
QString receiptDateText(const QDateTime& dateTime);

// The whole receipt: printed once, whatever the number of copies; `codePage` is n of ESC t n.
QByteArray thermalReceiptBytes(const ReceiptData& data, const ReceiptConfig& config, int codePage);

}  // namespace velkaro::printing
