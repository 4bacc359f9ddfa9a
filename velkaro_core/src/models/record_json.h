#pragma once

// Reading and writing the fields of domain records from a JSON object, which is either a
// backend row or a local SQLite row turned into an object (integer, real, text, null kept apart).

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

// Present and not null.
bool has(const QJsonObject& o, const QString& key);
bool isInteger(const QJsonValue& v);

QString requireText(const QJsonObject& o, const QString& key);
std::optional<QString> optText(const QJsonObject& o, const QString& key);
QString textOr(const QJsonObject& o, const QString& key, const QString& fallback);

// True for the boolean true or the number 1; false for anything else.
bool flag(const QJsonObject& o, const QString& key);

double requireReal(const QJsonObject& o, const QString& key);
std::optional<double> optReal(const QJsonObject& o, const QString& key);
double realOr(const QJsonObject& o, const QString& key, double fallback);

// Any number, its integer part (cut toward zero).
std::optional<int> optInteger(const QJsonObject& o, const QString& key);
int integerOr(const QJsonObject& o, const QString& key, int fallback);

// Integers only: a real (even 3.0) is a type error.
std::optional<int> optStrictInt(const QJsonObject& o, const QString& key);
int strictIntOr(const QJsonObject& o, const QString& key, int fallback);
int requireStrictInt(const QJsonObject& o, const QString& key);

// ISO-8601 text; an offset or "Z" is converted to local time. Invalid when unparsable.
QDateTime parseDateTime(const QString& text);
// Local ISO-8601 without an offset, with six fraction digits as the local tables keep them.
QString formatDateTime(const QDateTime& dt);

QDateTime requireDateTime(const QJsonObject& o, const QString& key);
std::optional<QDateTime> optDateTime(const QJsonObject& o, const QString& key);
QDateTime dateTimeOrNow(const QJsonObject& o, const QString& key);

// A comma text of URLs; empty parts dropped. None gives an empty list.
QStringList photoList(const QJsonObject& o, const QString& key);

// The first key that has a value, else the second (which may be missing too).
QString pickKey(const QJsonObject& o, const QString& first, const QString& second);

QJsonValue value(const std::optional<QString>& v);
QJsonValue value(const std::optional<double>& v);
QJsonValue value(const std::optional<int>& v);
QJsonValue value(const std::optional<QDateTime>& v);
inline QJsonValue value(const QDateTime& v) {
    return formatDateTime(v);
}

template <class T>
QVariant variant(const std::optional<T>& v) {
    return v ? QVariant::fromValue(*v) : QVariant();
}

}  // namespace json

// Hash of an optional field: none hashes apart from any value.
template <class T>
size_t qHashOptional(const std::optional<T>& v, size_t seed = 0) {
    return v ? qHash(*v, seed) : qHash(-1, seed ^ 0x9e3779b9u);
}

}  // namespace velkaro
