/*
 * Collects printer commands and encoded text in one growing buffer, which the caller reads through
 * bytes(); nothing is sent from here. The constructor puts the printer in a known state, and
 * text() and row() undo each style they set, so every call can assume left-aligned, normal-size,
 * regular print. One encoded byte is one character cell, which is why all widths are counted in
 * bytes after encoding.
 */
#include "services/printing/escpos_generator.h"

#include "services/printing/cp866.h"

#include <algorithm>
#include <initializer_list>

namespace velkaro::printing {

namespace {

constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;
constexpr char LF = 0x0A;

// Built from a length, not a C string, because many commands end in a zero byte that would
// otherwise be lost.
QByteArray cmd(std::initializer_list<char> bytes) {
    return QByteArray(bytes.begin(), qsizetype(bytes.size()));
}

QByteArray encoded(const QString& text) {
    return encodeCp866(stripControls(text));
}

QByteArray boldOn(bool on) {
    return cmd({ESC, 'E', static_cast<char>(on ? 1 : 0)});
}

// The pieces of a column's text, each at most `width` bytes: broken after a space where one falls
// inside the piece, else hard.
QList<QByteArray> wrap(const QByteArray& text, int width) {
    // The width must be at least 1, or the loop would never shorten the rest. An empty text gives
    // one empty line.
    QList<QByteArray> lines;
    QByteArray rest = text;
    while (rest.size() > width) {
        // The search starts at index width, one past the piece, so "hello world" at width 5 finds
        // the space at 5 and breaks into "hello" and "world".
        qsizetype cut = rest.lastIndexOf(' ', width);
        // No space (-1) or only a leading one (0) would cut nothing off, so the piece is cut at
        // full width.
        if (cut <= 0) cut = width;
        lines.append(rest.left(cut).trimmed());
        rest = rest.mid(cut);
        while (rest.startsWith(' ')) rest.remove(0, 1);
    }
    lines.append(rest);
    return lines;
}

}  // namespace

EscPosGenerator::EscPosGenerator(int paperWidthMm, int codePage) : m_chars(charsPerLine(paperWidthMm)) {
    // The reset comes first, as it would also undo the code page chosen next.
    m_bytes.append(cmd({ESC, '@'}));
    m_bytes.append(cmd({ESC, 't', static_cast<char>(std::clamp(codePage, 0, 255))}));
}

void EscPosGenerator::text(const QString& line, EscPosStyle style) {
    // Width goes in the high four bits and height in the low four, each less one: double width
    // alone is 0x10, both doubled 0x11, normal 0.
    const int size = ((std::clamp(style.width, 1, 2) - 1) << 4) | (std::clamp(style.height, 1, 2) - 1);
    if (style.align != EscPosAlign::left)
        m_bytes.append(cmd({ESC, 'a', static_cast<char>(style.align)}));
    if (style.bold) m_bytes.append(boldOn(true));
    if (size) m_bytes.append(cmd({GS, '!', static_cast<char>(size)}));
    m_bytes.append(encoded(line));
    m_bytes.append(LF);
    if (size) m_bytes.append(cmd({GS, '!', 0}));
    if (style.bold) m_bytes.append(boldOn(false));
    // Alignment takes effect only at the start of a line, so it is set before the text and
    // restored after the line feed.
    if (style.align != EscPosAlign::left) m_bytes.append(cmd({ESC, 'a', 0}));
}

void EscPosGenerator::rule() {
    m_bytes.append(QByteArray(m_chars, '-'));
    m_bytes.append(LF);
}

void EscPosGenerator::row(const QList<EscPosColumn>& columns) {
    struct Cell {
        QList<QByteArray> lines;
        int width;
        EscPosStyle style;
    };
    QList<Cell> cells;
    // With 32 characters, three columns of 4 twelfths get 4 * 32 / 12 = 10, again 10, and the last
    // 32 - 20 = 12.
    int used = 0;
    qsizetype height = 0;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const EscPosColumn& c = columns[i];
        // The last column takes what the rounding of the others left.
        const int width = i + 1 == columns.size() ? m_chars - used : c.width * m_chars / 12;
        used += width;
        Cell cell{wrap(encoded(c.text), std::max(width, 1)), width, c.style};
        height = std::max(height, cell.lines.size());
        cells.append(std::move(cell));
    }
    for (qsizetype l = 0; l < height; ++l) {
        for (const Cell& cell : cells) {
            // A cell that has run out of lines still prints blanks, to keep the columns to its
            // right in place.
            const QByteArray piece = l < cell.lines.size() ? cell.lines[l] : QByteArray();
            // When centred, an odd space goes to the right: 5 blanks split into 2 and 3.
            const QByteArray pad(std::max<qsizetype>(cell.width - piece.size(), 0), ' ');
            // Of a column's style only bold and alignment are used; the widths are counted in
            // normal-size characters.
            if (cell.style.bold) m_bytes.append(boldOn(true));
            if (cell.style.align == EscPosAlign::right)
                m_bytes.append(pad + piece);
            else if (cell.style.align == EscPosAlign::center)
                m_bytes.append(pad.left(pad.size() / 2) + piece + pad.mid(pad.size() / 2));
            else
                m_bytes.append(piece + pad);
            if (cell.style.bold) m_bytes.append(boldOn(false));
        }
        m_bytes.append(LF);
    }
}

void EscPosGenerator::feed(int lines) {
    m_bytes.append(QByteArray(std::max(lines, 0), LF));
}

void EscPosGenerator::cut() {
    // The cutter sits beyond the print head, so the last lines have to be fed past it before the
    // cut.
    m_bytes.append(QByteArray(5, LF));
    m_bytes.append(cmd({GS, 'V', 0}));
}

}  // namespace velkaro::printing
