#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

// A backend row as it arrives over the wire: integers and reals kept apart by the parser.
inline QJsonObject backendRow(const char* jsonText) {
    return QJsonDocument::fromJson(QByteArray(jsonText)).object();
}

// A local SQLite row: column values keep their storage class (qint64, double, QString, null).
inline QVariantMap localRow(const QVariantMap& columns) {
    return columns;
}

// The object with one key set to a value (or removed, for an undefined value).
inline QJsonObject with(QJsonObject o, const QString& key, const QJsonValue& v) {
    if (v.isUndefined())
        o.remove(key);
    else
        o.insert(key, v);
    return o;
}
