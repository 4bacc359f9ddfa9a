#pragma once

// Reading and writing the fields of domain records. Records read a row map: a local SQLite row
// (QVariantMap: qint64, double, QString or null, as stored) or a backend JSON object turned into
// one. Qt's JSON types keep a whole real such as 3.0 as the integer 3, so only the row map tells
// 3.0 from 3; from a QJsonObject a strict integer field can only reject reals with a fraction.

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <stdexcept>

namespace velkaro {

// A required value is missing or a value has the wrong kind; callers treat the row as unreadable.
class RecordTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace json {

using Row = QVariantMap;

// Present and not null.
bool has(const Row& o, const QString& key);
bool isNone(const QVariant& v);
bool isText(const QVariant& v);
bool isNumber(const QVariant& v);
bool isInteger(const QVariant& v);

// The readings below of one value already taken from its row; `key` names it in errors.
QString requireTextValue(const QVariant& v, const QString& key);
std::optional<QString> optTextValue(const QVariant& v, const QString& key);
std::optional<double> optRealValue(const QVariant& v, const QString& key);
std::optional<int> optIntegerValue(const QVariant& v, const QString& key);

QString requireText(const Row& o, const QString& key);
std::optional<QString> optText(const Row& o, const QString& key);
QString textOr(const Row& o, const QString& key, const QString& fallback);
// The text, or an empty text for anything else (for enumerations stored by name).
QString textOrEmpty(const Row& o, const QString& key);

// True for the boolean true or the number 1; false for anything else.
bool flag(const Row& o, const QString& key);

double requireReal(const Row& o, const QString& key);
std::optional<double> optReal(const Row& o, const QString& key);
double realOr(const Row& o, const QString& key, double fallback);

// Any number, its integer part (cut toward zero).
std::optional<int> optInteger(const Row& o, const QString& key);
int integerOr(const Row& o, const QString& key, int fallback);

// Integers only: a real is a type error.
std::optional<int> optStrictInt(const Row& o, const QString& key);
int strictIntOr(const Row& o, const QString& key, int fallback);
int requireStrictInt(const Row& o, const QString& key);

// ISO-8601 text; an offset or "Z" is converted to local time. Invalid when unparsable.
QDateTime parseDateTime(const QString& text);
// True when parseDateTime would give a valid value; checks the text without building one.
bool isDateTimeText(QStringView text);
// Local ISO-8601 without an offset, with six fraction digits as the local tables keep them.
QString formatDateTime(const QDateTime& dt);

// The row as compact JSON text, the same bytes QJsonDocument writes for QJsonObject::fromVariantMap(row),
// without building the JSON object first (the write queue stores one per queued row).
QByteArray compactJson(const Row& row);

QDateTime requireDateTime(const Row& o, const QString& key);
std::optional<QDateTime> optDateTime(const Row& o, const QString& key);
QDateTime dateTimeOrNow(const Row& o, const QString& key);

// A date-time kept as it was read and turned into a QDateTime only when asked: building a local
// QDateTime asks the C library for the zone each time, which dominates reading a large list. A
// default one is the moment it was made.
class LazyDateTime {
public:
    LazyDateTime();
    LazyDateTime(const QDateTime& value) : m_value(value), m_kind(Kind::Value) {}  // NOLINT: implicit
    // Text already checked by isDateTimeText.
    static LazyDateTime fromCheckedText(QString text);

    QDateTime toDateTime() const;
    // The text as read, or the value as the local tables write it; compares in time order among
    // texts of one source.
    QString text() const;
    operator QDateTime() const { return toDateTime(); }  // NOLINT: implicit
    friend bool operator==(const LazyDateTime& a, const LazyDateTime& b) {
        return a.toDateTime() == b.toDateTime();
    }

private:
    enum class Kind { Now, Value, Text };
    QDateTime m_value;
    QString m_text;
    qint64 m_nowMs = 0;
    Kind m_kind;
};

// The value as a lazy date-time: none stays none, a text is checked (a type error when unparsable).
std::optional<LazyDateTime> optLazyDateTime(const QVariant& v, const QString& key);

// A comma text of URLs; empty parts dropped. None gives an empty list.
QStringList photoList(const Row& o, const QString& key);

// The first key that has a value, else the second (which may be missing too).
QString pickKey(const Row& o, const QString& first, const QString& second);

// A list value's elements (QVariantList, QStringList or a JSON array), or none when not a list.
std::optional<QVariantList> list(const QVariant& v);
// A map value (QVariantMap or a JSON object), or none when not a map.
std::optional<Row> map(const QVariant& v);

QJsonValue value(const std::optional<QString>& v);
QJsonValue value(const std::optional<double>& v);
QJsonValue value(const std::optional<int>& v);
QJsonValue value(const std::optional<QDateTime>& v);
inline QJsonValue value(const QDateTime& v) {
    return formatDateTime(v);
}

// None as SQL NULL (a null QVariant); `value` above gives JSON null.
template <class T>
QVariant variant(const std::optional<T>& v) {
    return v ? QVariant::fromValue(*v) : QVariant();
}
// A NULL or missing value replaced by the fallback.
inline QVariant variantOr(const QVariant& v, const QVariant& fallback) {
    return (!v.isValid() || v.isNull()) ? fallback : v;
}
// An empty text stands for none (a field left blank).
inline std::optional<QString> nonEmpty(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

}  // namespace json

// Hash of an optional field: none hashes apart from any value.
template <class T>
size_t qHashOptional(const std::optional<T>& v, size_t seed = 0) {
    return v ? qHash(*v, seed) : qHash(-1, seed ^ 0x9e3779b9u);
}

}  // namespace velkaro
