/*
 * Turns Unicode text into the single bytes the printer takes, and back one byte at a time.
 * encodeCp866 tries each character in a fixed order: ASCII as it is, then the page's own upper
 * half, then a written-out substitute, then "?". Both lookup tables are built on first use and
 * only read afterwards, and the reverse one is derived from kHigh, so that array is the single
 * place where the page is defined. stripControls is a separate step that the caller runs before
 * encoding.
 */
#include "services/printing/cp866.h"

#include <QHash>

namespace velkaro::printing {

namespace {

// 0x80..0xFF in order.
constexpr char16_t kHigh[128] = {
    // 0x80: А..Я
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B,
    0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    // 0xA0: а..п
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F,
    // 0xB0: shades and box drawing
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588,
    0x2584, 0x258C, 0x2590, 0x2580,
    // 0xE0: р..я
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B,
    0x044C, 0x044D, 0x044E, 0x044F,
    // 0xF0: Ё ё Є є Ї ї Ў ў ° ∙ · √ № ¤ ■ no-break space
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x2116, 0x00A4, 0x25A0, 0x00A0,
};

// Inverts kHigh so that encoding is a hash lookup instead of a scan: index 0 holds 0x0410, so that
// letter maps to byte 0x80. No character occurs twice in kHigh, so no entry overwrites another.
const QHash<char16_t, char>& reverseTable() {
    static const QHash<char16_t, char> table = [] {
        QHash<char16_t, char> t;
        for (int i = 0; i < 128; ++i) t.insert(kHigh[i], static_cast<char>(0x80 + i));
        return t;
    }();
    return table;
}

// What the page lacks but receipts carry: typographic quotes and dashes, the letters of the region's
// other languages that Russian has a near twin for, and currency signs, each as text the page holds.
const QHash<char16_t, QString>& substitutes() {
    // Each substitute must itself consist of ASCII or characters in kHigh, because encodeCp866
    // does not look for a substitute of a substitute.
    static const QHash<char16_t, QString> table = [] {
        QHash<char16_t, QString> t;
        for (char16_t quote : {u'«', u'»', u'„', u'“', u'”', u'‟'}) t.insert(quote, QStringLiteral("\""));
        for (char16_t quote : {u'‘', u'’', u'‚', u'‛'}) t.insert(quote, QStringLiteral("'"));
        for (char16_t dash : {u'—', u'–', u'‒', u'―', u'−', u'‑', u'‐'}) t.insert(dash, QStringLiteral("-"));
        for (char16_t space : {u'\u2007', u'\u2009', u'\u202F', u'\u2002', u'\u2003'})
            t.insert(space, QStringLiteral(" "));
        t.insert(u'…', QStringLiteral("..."));
        t.insert(u'×', QStringLiteral("x"));
        // Kyrgyz, Kazakh, Uzbek and Tajik letters with a plain Cyrillic look-alike.
        const std::pair<char16_t, char16_t> letters[] = {
            {u'ө', u'о'}, {u'Ө', u'О'}, {u'ү', u'у'}, {u'Ү', u'У'}, {u'ң', u'н'}, {u'Ң', u'Н'}, {u'ә', u'а'},
            {u'Ә', u'А'}, {u'ғ', u'г'}, {u'Ғ', u'Г'}, {u'қ', u'к'}, {u'Қ', u'К'}, {u'ұ', u'у'}, {u'Ұ', u'У'},
            {u'һ', u'х'}, {u'Һ', u'Х'}, {u'ҳ', u'х'}, {u'Ҳ', u'Х'}, {u'ҷ', u'ч'}, {u'Ҷ', u'Ч'}, {u'ӣ', u'и'},
            {u'Ӣ', u'И'}, {u'ӯ', u'у'}, {u'Ӯ', u'У'}, {u'і', u'i'}, {u'І', u'I'},
        };
        for (const auto& [letter, twin] : letters) t.insert(letter, QString(QChar(twin)));
        t.insert(u'₽', QStringLiteral("руб"));
        t.insert(u'₸', QStringLiteral("тг"));
        t.insert(u'€', QStringLiteral("EUR"));
        t.insert(u'\u20C0', QStringLiteral("сом"));
        return t;
    }();
    return table;
}

}  // namespace

QChar cp866Char(unsigned char byte) {
    // Byte 0xF1, for instance, reads index 0x71 (113) and gives ё.
    return byte < 0x80 ? QChar(byte) : QChar(kHigh[byte - 0x80]);
}

QByteArray encodeCp866(const QString& text) {
    QByteArray out;
    // Only a first guess at the size, as one character can become several bytes: "…" becomes three
    // dots.
    out.reserve(text.size());
    const auto& table = reverseTable();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x80) {
            out.append(static_cast<char>(c));
            continue;
        }
        // Steps over the low half, so that a pair yields one "?" and not two. The high half left
        // in c is in neither table and falls through to that "?", as a lone surrogate does.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ++i;
        if (const auto found = table.constFind(c); found != table.cend()) {
            out.append(*found);
            continue;
        }
        const QString twin = substitutes().value(c);
        // No substitute is an empty string, so an empty result means that the character has none.
        if (twin.isEmpty()) {
            out.append('?');
            continue;
        }
        // Substitutes go through the page as well: "₽" becomes "руб" and so the bytes 0xE0 0xE3
        // 0xA1.
        for (const QChar t : twin)
            out.append(t.unicode() < 0x80 ? char(t.unicode()) : table.value(t.unicode(), '?'));
    }
    return out;
}

// Tabs and line breaks are dropped too, with no space in their place, so "a", a line feed and "b"
// come out as "ab".
QString stripControls(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F) out.append(c);
    return out;
}

}  // namespace velkaro::printing
