/*
 * Splits a location's text into a decoded path and query pairs, and writes such pairs back as
 * text. Splitting is done on the raw text and decoding afterwards, so an encoded separator stays
 * part of its key or value.
 */
#include "routing/route_location.h"

#include <QUrl>

namespace velkaro::routing {

namespace {

QString decodeComponent(QString text) {
    // The plus signs go first, so an encoded one survives: "a+b%2Bc" reads as "a b+c".
    text.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QUrl::fromPercentEncoding(text.toUtf8());
}

QString encodeComponent(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

}  // namespace

RouteLocation RouteLocation::parse(const QString& location) {
    RouteLocation result;
    QString rest = location;
    // The fragment is cut before the query is looked for, as a "?" after the "#" must not start
    // one.
    if (const qsizetype hash = rest.indexOf(QLatin1Char('#')); hash >= 0) rest.truncate(hash);
    const qsizetype mark = rest.indexOf(QLatin1Char('?'));
    result.path = QUrl::fromPercentEncoding((mark >= 0 ? rest.left(mark) : rest).toUtf8());
    if (mark < 0) return result;
    const QStringList pairs = rest.mid(mark + 1).split(QLatin1Char('&'), Qt::SkipEmptyParts);
    for (const QString& pair : pairs) {
        // Only the first "=" separates: "a=b=c" gives the value "b=c", and a bare "flag" gives a
        // key with a null value.
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        const QString key = decodeComponent(eq >= 0 ? pair.left(eq) : pair);
        const QString value = eq >= 0 ? decodeComponent(pair.mid(eq + 1)) : QString();
        result.query.append({key, value});
    }
    return result;
}

QString RouteLocation::build(const QString& path, const QList<QPair<QString, QString>>& query) {
    QString text = path;
    for (qsizetype i = 0; i < query.size(); ++i) {
        text += QLatin1Char(i == 0 ? '?' : '&');
        // A space is written as %20 and a plus as %2B, so parse() reads both back unchanged.
        text += encodeComponent(query[i].first) + QLatin1Char('=') + encodeComponent(query[i].second);
    }
    return text;
}

std::optional<QString> RouteLocation::queryValue(const QString& key) const {
    for (const auto& [k, v] : query)
        if (k == key) return v;
    return std::nullopt;
}

}  // namespace velkaro::routing
