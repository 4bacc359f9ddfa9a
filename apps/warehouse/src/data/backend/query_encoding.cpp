/*
 * Turns names and values into query string text in two layers. literalText() writes a value as a
 * filter expects it, and quoteElement() and quotedList() wrap that text for lists and groups.
 * encodeQueryComponent() comes last, over the finished key or value, because the server decodes
 * first and only then reads the quotes and commas.
 */
#include "data/backend/query_encoding.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLocale>

namespace velkaro::postgrest {

QByteArray encodeQueryComponent(const QString& text) {
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    // The worst case, where each byte becomes three characters.
    out.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        // A plain char may be negative, which would index outside the hex table. The letter é is
        // the bytes C3 A9 and becomes %C3%A9.
        const auto u = static_cast<unsigned char>(c);
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                           u == '*' || u == '-' || u == '.' || u == '_';
        if (plain) {
            out.append(c);
        } else {
            out.append('%');
            out.append(hex[u >> 4]);
            out.append(hex[u & 0x0F]);
        }
    }
    return out;
}

QString literalText(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return QStringLiteral("null");
    switch (value.typeId()) {
        case QMetaType::Bool:
            return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        case QMetaType::Double:
        case QMetaType::Float:
            // The shortest digits that read back as the same double, so 0.1 stays 0.1.
            return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
        case QMetaType::QDateTime:
            return value.toDateTime().toString(Qt::ISODateWithMs);
        case QMetaType::QJsonValue: {
            const QJsonValue json = value.toJsonValue();
            if (json.isString()) return json.toString();
            if (json.isNull() || json.isUndefined()) return QStringLiteral("null");
            if (json.isBool()) return json.toBool() ? QStringLiteral("true") : QStringLiteral("false");
            // Numbers end up here and pass through the switch again as a plain variant.
            return literalText(json.toVariant());
        }
        default:
            return value.toString();
    }
}

QString quoteElement(const QVariant& value) {
    QString text = literalText(value);
    // Backslashes go first; otherwise those added for the quotes would be doubled as well. The
    // text a"b\c becomes "a\"b\\c".
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString quotedList(const QVariantList& values) {
    QStringList parts;
    parts.reserve(values.size());
    for (const QVariant& v : values) parts.append(quoteElement(v));
    return QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Each double quote flips the state, so id, "unit price" becomes id,"unit price" with the inner
// space kept.
QString compactSelect(const QString& columns) {
    QString out;
    out.reserve(columns.size());
    bool quoted = false;
    for (const QChar c : columns) {
        if (c == QLatin1Char('"')) quoted = !quoted;
        if (!quoted && c.isSpace()) continue;
        out.append(c);
    }
    return out;
}

}  // namespace velkaro::postgrest
