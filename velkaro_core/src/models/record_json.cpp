#include "record_json.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace velkaro::json {

namespace {

[[noreturn]] void fail(const QString& key, const char* what) {
    throw RecordTypeError(QStringLiteral("\"%1\": %2").arg(key, QLatin1String(what)).toStdString());
}

QVariant at(const Row& o, const QString& key) {
    return o.value(key);
}

int toIntChecked(double d, const QString& key) {
    if (!std::isfinite(d) || d > std::numeric_limits<int>::max() || d < std::numeric_limits<int>::min())
        fail(key, "number out of range");
    return static_cast<int>(d);
}

}  // namespace

bool isNone(const QVariant& v) {
    const int type = v.typeId();
    return type == QMetaType::UnknownType || type == QMetaType::Nullptr ||
           (type == QMetaType::QJsonValue && v.value<QJsonValue>().isNull());
}

bool isText(const QVariant& v) {
    return v.typeId() == QMetaType::QString;
}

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

QString requireText(const Row& o, const QString& key) {
    const QVariant v = at(o, key);
    if (!isText(v)) fail(key, isNone(v) ? "required text is missing" : "expected a text");
    return v.toString();
}

std::optional<QString> optText(const Row& o, const QString& key) {
    const QVariant v = at(o, key);
    if (isNone(v)) return std::nullopt;
    if (!isText(v)) fail(key, "expected a text");
    return v.toString();
}

QString textOr(const Row& o, const QString& key, const QString& fallback) {
    return optText(o, key).value_or(fallback);
}

QString textOrEmpty(const Row& o, const QString& key) {
    const QVariant v = at(o, key);
    return isText(v) ? v.toString() : QString();
}

bool flag(const Row& o, const QString& key) {
    const QVariant v = at(o, key);
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    if (isNumber(v)) return v.toDouble() == 1.0;
    return false;
}

std::optional<double> optReal(const Row& o, const QString& key) {
    const QVariant v = at(o, key);
    if (isNone(v)) return std::nullopt;
    if (!isNumber(v)) fail(key, "expected a number");
    return v.toDouble();
}

double requireReal(const Row& o, const QString& key) {
    if (!has(o, key)) fail(key, "required number is missing");
    return *optReal(o, key);
}

double realOr(const Row& o, const QString& key, double fallback) {
    return optReal(o, key).value_or(fallback);
}

std::optional<int> optInteger(const Row& o, const QString& key) {
    const QVariant v = at(o, key);
    if (isNone(v)) return std::nullopt;
    if (!isNumber(v)) fail(key, "expected a number");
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

QDateTime dateTimeOrNow(const Row& o, const QString& key) {
    if (auto dt = optDateTime(o, key)) return *dt;
    return QDateTime::currentDateTime();
}

QStringList photoList(const Row& o, const QString& key) {
    const auto text = optText(o, key);
    if (!text) return {};
    return text->split(QLatin1Char(','), Qt::SkipEmptyParts);
}

QString pickKey(const Row& o, const QString& first, const QString& second) {
    return has(o, first) ? first : second;
}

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
