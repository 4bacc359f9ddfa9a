#pragma once

// Builds the byte stream of an ESC/POS receipt: text lines with styles, column rows, rules, feeds
// and the cut. Text is single-byte (code page 866, chosen at the start with ESC t n); every control
// character is dropped from the text first, so no text can carry a command.

#include <QByteArray>
#include <QList>
#include <QString>

namespace velkaro::printing {

enum class EscPosAlign { left = 0, center = 1, right = 2 };

struct EscPosStyle {
    bool bold = false;
    EscPosAlign align = EscPosAlign::left;
    int width = 1;   // 1 or 2
    int height = 1;  // 1 or 2
};

struct EscPosColumn {
    QString text;
    int width = 12;  // twelfths of the line; the columns of a row add up to 12
    EscPosStyle style;
};

class EscPosGenerator {
public:
    // 58 mm paper: 32 characters a line; every other width: 80 mm, 48 characters.
    EscPosGenerator(int paperWidthMm, int codePage);

    static int charsPerLine(int paperWidthMm) { return paperWidthMm == 58 ? 32 : 48; }
    int charsPerLine() const { return m_chars; }

    void text(const QString& line, EscPosStyle style = {});
    void rule();
    // A text longer than its column goes on in the same column on the next lines.
    void row(const QList<EscPosColumn>& columns);
    void feed(int lines);
    // Five line feeds, then a full cut.
    void cut();

    const QByteArray& bytes() const { return m_bytes; }

private:
    int m_chars;
    QByteArray m_bytes;
};

}  // namespace velkaro::printing
