#include "record_json.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace velkaro::json {

namespace {

[[noreturn]] void fail(const QString& key, const char* what) {
    throw RecordTypeError(QStringLiteral("\"%1\": %2").arg(key, QLatin1String(what)).toStdString());
}

QJsonValue at(const QJsonObject& o, const QString& key) {
    return o.value(key);
}

bool isNone(const QJsonValue& v) {
    return v.isNull() || v.isUndefined();
}

int toIntChecked(double d, const QString& key) {
    if (!std::isfinite(d) || d > std::numeric_limits<int>::max() || d < std::numeric_limits<int>::min())
        fail(key, "number out of range");
    return static_cast<int>(d);
}

}  // namespace

bool has(const QJsonObject& o, const QString& key) {
    return !isNone(at(o, key));
}

bool isInteger(const QJsonValue& v) {
    if (!v.isDouble()) return false;
    const int type = v.toVariant().typeId();
    return type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::ULongLong ||
           type == QMetaType::UInt;
}

QString requireText(const QJsonObject& o, const QString& key) {
    const QJsonValue v = at(o, key);
    if (!v.isString()) fail(key, isNone(v) ? "required text is missing" : "expected a text");
    return v.toString();
}

std::optional<QString> optText(const QJsonObject& o, const QString& key) {
    const QJsonValue v = at(o, key);
    if (isNone(v)) return std::nullopt;
    if (!v.isString()) fail(key, "expected a text");
    return v.toString();
}

QString textOr(const QJsonObject& o, const QString& key, const QString& fallback) {
    return optText(o, key).value_or(fallback);
}

bool flag(const QJsonObject& o, const QString& key) {
    const QJsonValue v = at(o, key);
    if (v.isBool()) return v.toBool();
    if (v.isDouble()) return v.toDouble() == 1.0;
    return false;
}

std::optional<double> optReal(const QJsonObject& o, const QString& key) {
    const QJsonValue v = at(o, key);
    if (isNone(v)) return std::nullopt;
    if (!v.isDouble()) fail(key, "expected a number");
    return v.toDouble();
}

double requireReal(const QJsonObject& o, const QString& key) {
    if (!has(o, key)) fail(key, "required number is missing");
    return *optReal(o, key);
}

double realOr(const QJsonObject& o, const QString& key, double fallback) {
    return optReal(o, key).value_or(fallback);
}

std::optional<int> optInteger(const QJsonObject& o, const QString& key) {
    const QJsonValue v = at(o, key);
    if (isNone(v)) return std::nullopt;
    if (!v.isDouble()) fail(key, "expected a number");
    if (isInteger(v)) {
        const qint64 i = v.toInteger();
        if (i > std::numeric_limits<int>::max() || i < std::numeric_limits<int>::min())
            fail(key, "number out of range");
        return static_cast<int>(i);
    }
    return toIntChecked(std::trunc(v.toDouble()), key);
}

int integerOr(const QJsonObject& o, const QString& key, int fallback) {
    return optInteger(o, key).value_or(fallback);
}

std::optional<int> optStrictInt(const QJsonObject& o, const QString& key) {
    const QJsonValue v = at(o, key);
    if (isNone(v)) return std::nullopt;
    if (!isInteger(v)) fail(key, "expected an integer");
    return optInteger(o, key);
}

int strictIntOr(const QJsonObject& o, const QString& key, int fallback) {
    return optStrictInt(o, key).value_or(fallback);
}

int requireStrictInt(const QJsonObject& o, const QString& key) {
    if (!has(o, key)) fail(key, "required integer is missing");
    return *optStrictInt(o, key);
}

QDateTime parseDateTime(const QString& text) {
    static const QRegularExpression re(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:[Tt ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?\s*(Z|z|[+-]\d{2}(?::?\d{2})?)?)?$)"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch()) return {};
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid()) return {};
    int ms = 0;
    if (const QString fraction = m.captured(7); !fraction.isEmpty())
        ms = (fraction + QStringLiteral("00")).left(3).toInt();  // finer digits are dropped
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
    if (!time.isValid()) return {};
    const QString zone = m.captured(8);
    if (zone.isEmpty()) return QDateTime(date, time);  // local time as written
    int offset = 0;
    if (zone != QLatin1String("Z") && zone != QLatin1String("z")) {
        const QString digits = zone.mid(1).remove(QLatin1Char(':'));
        const int hours = digits.left(2).toInt();
        const int minutes = digits.size() > 2 ? digits.mid(2, 2).toInt() : 0;
        if (hours > 23 || minutes > 59) return {};
        offset = (hours * 3600 + minutes * 60) * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
    }
    return QDateTime(date, time, Qt::OffsetFromUTC, offset).toLocalTime();
}

QString formatDateTime(const QDateTime& dt) {
    return dt.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QStringLiteral("000");
}

std::optional<QDateTime> optDateTime(const QJsonObject& o, const QString& key) {
    const QJsonValue v = at(o, key);
    if (isNone(v)) return std::nullopt;
    if (!v.isString()) fail(key, "expected a date-time text");
    const QDateTime dt = parseDateTime(v.toString());
    if (!dt.isValid()) fail(key, "unparsable date-time");
    return dt;
}

QDateTime requireDateTime(const QJsonObject& o, const QString& key) {
    if (!has(o, key)) fail(key, "required date-time is missing");
    return *optDateTime(o, key);
}

QDateTime dateTimeOrNow(const QJsonObject& o, const QString& key) {
    if (auto dt = optDateTime(o, key)) return *dt;
    return QDateTime::currentDateTime();
}

QStringList photoList(const QJsonObject& o, const QString& key) {
    const auto text = optText(o, key);
    if (!text) return {};
    return text->split(QLatin1Char(','), Qt::SkipEmptyParts);
}

QString pickKey(const QJsonObject& o, const QString& first, const QString& second) {
    return has(o, first) ? first : second;
}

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

}  // namespace velkaro::json
