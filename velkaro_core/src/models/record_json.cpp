/*
 * Reads typed fields out of loosely typed rows and writes rows back as compact JSON. The readers
 * build on each other: a value-level function tests the type and throws through fail(), and the
 * row-level variants add a key lookup, a fallback or a "required" rule. Date-times share one
 * parser, parseIso, whose result becomes a local QDateTime at once, through a caching reader, or
 * later on demand. Writing first tries a fast hand-made writer and hands the whole row to Qt when
 * it meets a value it does not cover.
 */
#include "record_json.h"

#include "local_time_reader.h"

#include <QJsonDocument>
#include <QLocale>

#include <cmath>
#include <cstdio>
#include <limits>

namespace velkaro::json {

namespace {

// Being noreturn lets callers treat the code after a failed test as unreachable, for example when
// they dereference an optional they have just tested.
[[noreturn]] void fail(const QString& key, const char* what) {
    throw RecordTypeError(QStringLiteral("\"%1\": %2").arg(key, QLatin1String(what)).toStdString());
}

// A missing key yields an invalid QVariant, which isNone() treats the same as a stored null.
QVariant at(const Row& o, const QString& key) {
    return o.value(key);
}

int toIntChecked(double d, const QString& key) {
    // Infinity and NaN are refused first; NaN compares false with both limits and would otherwise
    // reach the cast, which is undefined for it.
    if (!std::isfinite(d) || d > std::numeric_limits<int>::max() || d < std::numeric_limits<int>::min())
        fail(key, "number out of range");
    return static_cast<int>(d);
}

}  // namespace

// Three forms of "nothing" count as one: an invalid variant, a nullptr and a JSON value holding
// null. An empty text is not among them.
bool isNone(const QVariant& v) {
    const int type = v.typeId();
    return type == QMetaType::UnknownType || type == QMetaType::Nullptr ||
           (type == QMetaType::QJsonValue && v.value<QJsonValue>().isNull());
}

bool isText(const QVariant& v) {
    return v.typeId() == QMetaType::QString;
}

// Bool is left out on purpose of the type list, so true is not accepted where a number is
// expected.
bool isInteger(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return true;
        default:
            return false;
    }
}

bool isNumber(const QVariant& v) {
    return isInteger(v) || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

bool has(const Row& o, const QString& key) {
    return !isNone(at(o, key));
}

// An empty text passes; a missing value and a wrong type differ only in the message.
QString requireTextValue(const QVariant& v, const QString& key) {
    if (!isText(v)) fail(key, isNone(v) ? "required text is missing" : "expected a text");
    return v.toString();
}

std::optional<QString> optTextValue(const QVariant& v, const QString& key) {
    if (isNone(v)) return std::nullopt;
    if (!isText(v)) fail(key, "expected a text");
    return v.toString();
}

QString requireText(const Row& o, const QString& key) {
    return requireTextValue(at(o, key), key);
}

std::optional<QString> optText(const Row& o, const QString& key) {
    return optTextValue(at(o, key), key);
}

// The fallback covers a missing or null value. A value of another type still throws, unlike
// textOrEmpty(), which turns it into an empty text.
QString textOr(const Row& o, const QString& key, const QString& fallback) {
    return optText(o, key).value_or(fallback);
}

QString textOrEmpty(const Row& o, const QString& key) {
    const QVariant v = at(o, key);
    return isText(v) ? v.toString() : QString();
}

// Never throws: a number is true only when it equals 1, so 2 reads as false, and so does the text
// "true".
bool flag(const Row& o, const QString& key) {
    const QVariant v = at(o, key);
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    if (isNumber(v)) return v.toDouble() == 1.0;
    return false;
}

std::optional<double> optRealValue(const QVariant& v, const QString& key) {
    if (isNone(v)) return std::nullopt;
    if (!isNumber(v)) fail(key, "expected a number");
    return v.toDouble();
}

std::optional<double> optReal(const Row& o, const QString& key) {
    return optRealValue(at(o, key), key);
}

double requireReal(const Row& o, const QString& key) {
    // Tested first so that the dereference below has a value; a present value of the wrong type
    // still throws inside optReal().
    if (!has(o, key)) fail(key, "required number is missing");
    return *optReal(o, key);
}

double realOr(const Row& o, const QString& key, double fallback) {
    return optReal(o, key).value_or(fallback);
}

std::optional<int> optInteger(const Row& o, const QString& key) {
    return optIntegerValue(at(o, key), key);
}

std::optional<int> optIntegerValue(const QVariant& v, const QString& key) {
    if (isNone(v)) return std::nullopt;
    if (!isNumber(v)) fail(key, "expected a number");
    // Integers are compared as 64-bit values and never pass through a double. Reals are cut toward
    // zero before the range test: 3.9 gives 3 and -3.9 gives -3.
    if (isInteger(v)) {
        const qint64 i = v.toLongLong();
        if (i > std::numeric_limits<int>::max() || i < std::numeric_limits<int>::min())
            fail(key, "number out of range");
        return static_cast<int>(i);
    }
    return toIntChecked(std::trunc(v.toDouble()), key);
}

int integerOr(const Row& o, const QString& key, int fallback) {
    return optInteger(o, key).value_or(fallback);
}

// Judges the stored type, not the value: a double 3.0 is refused here, while optInteger() reads it
// as 3.
std::optional<int> optStrictInt(const Row& o, const QString& key) {
    const QVariant v = at(o, key);
    if (isNone(v)) return std::nullopt;
    if (!isInteger(v)) fail(key, "expected an integer");
    return optInteger(o, key);
}

int strictIntOr(const Row& o, const QString& key, int fallback) {
    return optStrictInt(o, key).value_or(fallback);
}

int requireStrictInt(const Row& o, const QString& key) {
    if (!has(o, key)) fail(key, "required integer is missing");
    return *optStrictInt(o, key);
}

namespace {

struct IsoParts {
    QDate date;
    QTime time;
    bool zoned = false;
    // Seconds east of UTC; has a meaning only when zoned is true.
    int offsetSeconds = 0;
};

bool isSpace(QChar c) {
    return c.isSpace();
}

// Reads `count` ASCII digits at `pos`; false when any is missing.
bool digits(QStringView s, qsizetype& pos, int count, int& out) {
    // On failure neither pos nor out is changed; both are set only after the last digit has been
    // read.
    if (pos + count > s.size()) return false;
    int v = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = s[pos + i].unicode();
        if (c < u'0' || c > u'9') return false;
        v = v * 10 + (c - u'0');
    }
    pos += count;
    out = v;
    return true;
}

// False past the end of the text, so parseIso can ask about a position without testing the length
// first.
bool at(QStringView s, qsizetype pos, char16_t c) {
    return pos < s.size() && s[pos].unicode() == c;
}

// YYYY-MM-DD, optionally followed by T, t or a space and HH:MM[:SS[.fraction]], blanks and a zone
// (Z, z, ±HH, ±HHMM or ±HH:MM). Finer fraction digits than milliseconds are dropped.
std::optional<IsoParts> parseIso(QStringView text) {
    const QStringView s = text.trimmed();
    qsizetype pos = 0;
    int y = 0, mo = 0, d = 0;
    if (!digits(s, pos, 4, y) || !at(s, pos++, u'-') || !digits(s, pos, 2, mo) || !at(s, pos++, u'-') ||
        !digits(s, pos, 2, d))
        return std::nullopt;
    IsoParts parts;
    parts.date = QDate(y, mo, d);
    // Rejects days the calendar lacks, such as 2023-02-30, which have the right number of digits.
    if (!parts.date.isValid()) return std::nullopt;
    // A date alone means midnight, and it stays unzoned, so it is later read as local time.
    if (pos == s.size()) {
        parts.time = QTime(0, 0);
        return parts;
    }
    const char16_t sep = s[pos].unicode();
    if (sep != u'T' && sep != u't' && sep != u' ') return std::nullopt;
    ++pos;
    int h = 0, mi = 0, sec = 0, ms = 0;
    if (!digits(s, pos, 2, h) || !at(s, pos++, u':') || !digits(s, pos, 2, mi)) return std::nullopt;
    if (at(s, pos, u':')) {
        ++pos;
        if (!digits(s, pos, 2, sec)) return std::nullopt;
        if (at(s, pos, u'.') || at(s, pos, u',')) {
            ++pos;
            int n = 0;
            while (pos < s.size() && s[pos].unicode() >= u'0' && s[pos].unicode() <= u'9') {
                // Digits after the third are consumed but not added. With ".5" ms is 5 and n is 1,
                // and the loop below scales it to 500; ".1234567" gives 123.
                if (n < 3) ms = ms * 10 + (s[pos].unicode() - u'0');
                ++n;
                ++pos;
            }
            if (n == 0) return std::nullopt;
            for (int i = n; i < 3; ++i) ms *= 10;
        }
    }
    parts.time = QTime(h, mi, sec, ms);
    // Refuses fields out of range, such as hour 24 or second 60.
    if (!parts.time.isValid()) return std::nullopt;
    while (pos < s.size() && isSpace(s[pos])) ++pos;
    if (pos == s.size()) return parts;
    const char16_t z = s[pos].unicode();
    if (z == u'Z' || z == u'z') {
        if (pos + 1 != s.size()) return std::nullopt;
        parts.zoned = true;
        return parts;
    }
    if (z != u'+' && z != u'-') return std::nullopt;
    ++pos;
    int oh = 0, om = 0;
    if (!digits(s, pos, 2, oh)) return std::nullopt;
    // Minutes may be absent, so "+05" ends here with om at 0. After a colon they are required:
    // "+05:" fails in digits().
    if (pos < s.size()) {
        if (at(s, pos, u':')) ++pos;
        if (!digits(s, pos, 2, om)) return std::nullopt;
    }
    if (pos != s.size() || oh > 23 || om > 59) return std::nullopt;
    parts.zoned = true;
    // "-05:30" gives (5 * 3600 + 30 * 60) * -1 = -19800.
    parts.offsetSeconds = (oh * 3600 + om * 60) * (z == u'-' ? -1 : 1);
    return parts;
}

}  // namespace

// Text that does not parse gives an invalid QDateTime instead of throwing; callers test isValid().
// A zoned time is converted to the device's zone: 10:00+03:00 becomes 12:00 on a device at UTC+5.
QDateTime parseDateTime(const QString& text) {
    const std::optional<IsoParts> parts = parseIso(text);
    if (!parts) return {};
    if (!parts->zoned) return QDateTime(parts->date, parts->time);  // local time as written
    return QDateTime(parts->date, parts->time, Qt::OffsetFromUTC, parts->offsetSeconds).toLocalTime();
}

// For unzoned text whose date has one known offset, the result is built with that fixed offset,
// sparing a time zone lookup for each value. Its time spec is then OffsetFromUTC, not local time.
// Other text takes the ordinary route.
QDateTime LocalTimeReader::parse(const QString& text) {
    const std::optional<IsoParts> parts = parseIso(text);
    if (!parts || parts->zoned) return parseDateTime(text);
    if (const std::optional<int> offset = offsetOf(parts->date))
        return QDateTime(parts->date, parts->time, Qt::OffsetFromUTC, *offset);
    return QDateTime(parts->date, parts->time);
}

std::optional<int> LocalTimeReader::noonOffset(QDate date) {
    // A stored nullopt is a hit too, so a date without a valid noon is not worked out again.
    if (const auto it = m_noons.constFind(date); it != m_noons.cend()) return *it;
    const QDateTime noon(date, QTime(12, 0));
    const std::optional<int> offset =
        noon.isValid() ? std::optional<int>(noon.offsetFromUtc()) : std::nullopt;
    m_noons.insert(date, offset);
    return offset;
}

// No value means the offset may change around this date, and parse() then lets Qt resolve the
// time. Noons are cached apart from the results because neighbouring dates share them: three dates
// in a row need five noons, not nine.
std::optional<int> LocalTimeReader::offsetOf(QDate date) {
    if (const auto it = m_offsets.constFind(date); it != m_offsets.cend()) return *it;
    // Every local time of the date lies between the noons before and after it; with one offset at all
    // three, the clock does not change there (changes are months apart), so each time has that offset.
    std::optional<int> offset = noonOffset(date);
    // Offsets of 3600, 3600 and 7200 seconds clear the result, and so does a neighbour whose noon
    // has none.
    if (offset && (noonOffset(date.addDays(-1)) != offset || noonOffset(date.addDays(1)) != offset))
        offset.reset();
    m_offsets.insert(date, offset);
    return offset;
}

bool isDateTimeText(QStringView text) {
    return parseIso(text).has_value();
}

// The moment is taken at construction, so reading the value later, or twice, gives the same time.
LazyDateTime::LazyDateTime() : m_nowMs(QDateTime::currentMSecsSinceEpoch()), m_kind(Kind::Now) {}

// The text must already have passed isDateTimeText(); it is not tested again here. With other text
// toDateTime() would return an invalid value.
LazyDateTime LazyDateTime::fromCheckedText(QString text) {
    LazyDateTime out;
    out.m_kind = Kind::Text;
    out.m_text = std::move(text);
    return out;
}

QDateTime LazyDateTime::toDateTime() const {
    switch (m_kind) {
        case Kind::Now:
            return QDateTime::fromMSecsSinceEpoch(m_nowMs);
        case Kind::Value:
            return m_value;
        case Kind::Text:
            // Parsed on each call and not kept, so a caller that needs the value repeatedly should
            // hold on to the result.
            return parseDateTime(m_text);
    }
    return {};
}

// Text that was read comes back unchanged, with its own zone and fraction digits, so copying a row
// does not rewrite its times.
QString LazyDateTime::text() const {
    return m_kind == Kind::Text ? m_text : formatDateTime(toDateTime());
}

std::optional<LazyDateTime> optLazyDateTime(const QVariant& v, const QString& key) {
    if (isNone(v)) return std::nullopt;
    if (!isText(v)) fail(key, "expected a date-time text");
    QString text = v.toString();
    // Bad text fails here, while the key is still known; only the conversion to a QDateTime is put
    // off.
    if (!isDateTimeText(text)) fail(key, "unparsable date-time");
    return LazyDateTime::fromCheckedText(std::move(text));
}

// Writes local time without a zone, which parseDateTime() reads back as local time. The
// milliseconds are followed by "000" to give six fraction digits: 45 ms is written as ".045000".
QString formatDateTime(const QDateTime& dt) {
    const QDateTime local = dt.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    // Written by hand: every queued row and every write stamps a time, and a format pattern is
    // parsed again on each call.
    if (local.isValid() && d.year() >= 1 && d.year() <= 9999) {
        char text[32];
        // With a year of at most four digits the text takes 26 characters and a terminator, which
        // fits the buffer.
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d000", d.year(), d.month(), d.day(),
                      t.hour(), t.minute(), t.second(), t.msec());
        return QString::fromLatin1(text);
    }
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QStringLiteral("000");
}

std::optional<QDateTime> optDateTime(const Row& o, const QString& key) {
    const QVariant v = at(o, key);
    if (isNone(v)) return std::nullopt;
    if (!isText(v)) fail(key, "expected a date-time text");
    const QDateTime dt = parseDateTime(v.toString());
    if (!dt.isValid()) fail(key, "unparsable date-time");
    return dt;
}

QDateTime requireDateTime(const Row& o, const QString& key) {
    if (!has(o, key)) fail(key, "required date-time is missing");
    return *optDateTime(o, key);
}

// The current time stands in for a missing or null value only; unparsable text still throws.
QDateTime dateTimeOrNow(const Row& o, const QString& key) {
    if (auto dt = optDateTime(o, key)) return *dt;
    return QDateTime::currentDateTime();
}

QStringList photoList(const Row& o, const QString& key) {
    const auto text = optText(o, key);
    if (!text) return {};
    // Empty pieces are dropped, so "a,,b" gives two entries; blanks around a piece are kept.
    return text->split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// A null under the first key counts as absent. The second key is returned without a test, so the
// reader called with it decides what a missing value means.
QString pickKey(const Row& o, const QString& first, const QString& second) {
    return has(o, first) ? first : second;
}

// Brings the three list forms to one; a null or any other type gives no value instead of throwing.
std::optional<QVariantList> list(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::QVariantList:
            return v.toList();
        case QMetaType::QStringList: {
            QVariantList out;
            for (const QString& s : v.toStringList()) out << s;
            return out;
        }
        case QMetaType::QJsonArray:
            return v.toJsonArray().toVariantList();
        default:
            return std::nullopt;
    }
}

std::optional<Row> map(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::QVariantMap:
            return v.toMap();
        case QMetaType::QJsonObject:
            return v.toJsonObject().toVariantMap();
        default:
            return std::nullopt;
    }
}

// In these overloads an empty optional becomes an explicit JSON null, not an undefined value, so a
// key given this result stays in the object.
QJsonValue value(const std::optional<QString>& v) {
    return v ? QJsonValue(*v) : QJsonValue();
}
QJsonValue value(const std::optional<double>& v) {
    return v ? QJsonValue(*v) : QJsonValue();
}
QJsonValue value(const std::optional<int>& v) {
    return v ? QJsonValue(*v) : QJsonValue();
}
QJsonValue value(const std::optional<QDateTime>& v) {
    return v ? QJsonValue(formatDateTime(*v)) : QJsonValue();
}

namespace {

char hexDigit(uint v) {
    // Expects 0 to 15; the letters are lower case.
    return char(v < 10 ? '0' + v : 'a' + v - 10);
}

// Writes what Qt's writer writes for these kinds; false for anything else (the caller then lets Qt
// write the whole row, so an unusual value never changes the text).
bool writeCompact(QByteArray& out, const QVariant& v);

bool writeText(QByteArray& out, const QString& text) {
    // Unpaired surrogates are left to Qt, because toUtf8() would replace them.
    if (!QStringView(text).isValidUtf16()) return false;
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    const char* run = utf8.constData();
    const char* const end = run + utf8.size();
    // Bytes that need no escape go in whole runs.
    for (const char* p = run; p != end; ++p) {
        // The unsigned cast keeps the bytes of multi-byte UTF-8 characters, 0x80 and up, from
        // looking like control characters; they are copied as they are.
        const auto u = uchar(*p);
        if (u >= 0x20 && u != '"' && u != '\\') continue;
        // run marks the first byte not yet written. For a"b this appends a, then the escaped
        // quote, and moves run to b, which the append after the loop writes.
        out.append(run, p - run);
        run = p + 1;
        out += '\\';
        switch (u) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '\b': out += 'b'; break;
            case '\f': out += 'f'; break;
            case '\n': out += 'n'; break;
            case '\r': out += 'r'; break;
            case '\t': out += 't'; break;
            default:
                out += "u00";
                out += hexDigit(u >> 4);
                out += hexDigit(u & 0xf);
        }
    }
    out.append(run, end - run);
    out += '"';
    return true;
}

// On false, out already holds part of the object, so the caller must discard it.
bool writeMap(QByteArray& out, const QVariantMap& map) {
    out += '{';
    bool first = true;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        // Qt orders an object's keys its own way; for ASCII keys that is the map's order.
        for (const QChar c : it.key())
            if (c.unicode() >= 0x80) return false;
        if (!first) out += ',';
        first = false;
        if (!writeText(out, it.key())) return false;
        out += ':';
        if (!writeCompact(out, it.value())) return false;
    }
    out += '}';
    return true;
}

bool writeCompact(QByteArray& out, const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            out += "null";
            return true;
        case QMetaType::Bool:
            out += v.toBool() ? "true" : "false";
            return true;
        // ULongLong is not listed, since its upper half does not fit the signed conversion below;
        // it falls to the default and so to Qt.
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
            out += QByteArray::number(v.toLongLong());
            return true;
        case QMetaType::Double: {
            const double d = v.toDouble();
            // Qt keeps a whole real that a double holds exactly as an integer.
            if (std::fabs(d) < 9007199254740992.0 && d == std::trunc(d))
                out += QByteArray::number(qint64(d));
            else
                out += std::isfinite(d) ? QByteArray::number(d, 'g', QLocale::FloatingPointShortest)
                                        : QByteArray("null");
            return true;
        }
        case QMetaType::QString:
            return writeText(out, v.toString());
        case QMetaType::QVariantMap:
            return writeMap(out, v.toMap());
        case QMetaType::QVariantList:
        case QMetaType::QStringList: {
            out += '[';
            bool first = true;
            for (const QVariant& item : v.toList()) {
                if (!first) out += ',';
                first = false;
                if (!writeCompact(out, item)) return false;
            }
            out += ']';
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

// The choice is made for the row as a whole: one value the fast writer refuses, however deeply
// nested, drops the partial text in out, and Qt writes the row from the start.
QByteArray compactJson(const Row& row) {
    QByteArray out;
    out.reserve(256);
    if (writeMap(out, row)) return out;
    return QJsonDocument(QJsonObject::fromVariantMap(row)).toJson(QJsonDocument::Compact);
}

}  // namespace velkaro::json
