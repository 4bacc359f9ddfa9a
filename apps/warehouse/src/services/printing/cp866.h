#pragma once

// Code page 866 (DOS Cyrillic), the page thermal printers select with ESC t 17 on the common
// firmwares. Our own table: the printer has no Unicode, and Latin-1 cannot carry a Russian receipt.

#include <QByteArray>
#include <QChar>
#include <QString>

namespace velkaro::printing {

// The character of a byte 0x80..0xFF (bytes below 0x80 are ASCII).
QChar cp866Char(unsigned char byte);

// Each character as its byte. One outside the page is first written as what the page holds (« » as ",
// — as -, ө ү ң as о у н, ₽ ₸ € as руб, тг, EUR); anything else becomes "?" (one "?" for a surrogate
// pair).
QByteArray encodeCp866(const QString& text);

// The text without C0 controls (0x00-0x1F) and DEL, so no field can carry a printer command.
QString stripControls(const QString& text);

}  // namespace velkaro::printing
