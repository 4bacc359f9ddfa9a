/*
 * Builds the requests to the geocoding service and reads its replies; sending them is left to the
 * caller. Both URLs go through withPath, and both parsers report a malformed reply as an empty
 * optional instead of throwing. The text helpers cut a display name at its commas, and the reverse
 * lookup uses one of them for its result.
 */
#include "services/geocoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

namespace velkaro::geocoding {

namespace {

QUrl withPath(const QUrl& base, const QString& path) {
    QUrl url = base;
    // Trailing slashes go first, so a base path of "/api/" gives "/api/search" and not
    // "/api//search".
    QString basePath = url.path();
    while (basePath.endsWith(QLatin1Char('/'))) basePath.chop(1);
    url.setPath(basePath + path);
    return url;
}

double numberFrom(const QJsonValue& value) {
    // The service writes coordinates as text; a number is accepted too.
    if (value.isDouble()) return value.toDouble();
    bool ok = false;
    const double parsed = value.toString().trimmed().toDouble(&ok);
    // Text that does not parse as a number, or a missing value, counts as 0.
    return ok ? parsed : 0;
}

QStringList parts(const QString& displayName) {
    return displayName.split(QLatin1Char(','));
}

}  // namespace

QUrl searchUrl(const QUrl& base, const QString& query) {
    QUrl url = withPath(base, QStringLiteral("/search"));
    // Encoding covers "&" and "=" too: "a&b" becomes "a%26b" and cannot begin another parameter.
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(query));
    url.setQuery(QStringLiteral("format=jsonv2&q=") + encoded +
                     QStringLiteral("&viewbox=74.3,43.1,74.9,42.6&bounded=1&accept-language=ru&limit=5"),
                 QUrl::StrictMode);
    return url;
}

QUrl reverseUrl(const QUrl& base, double latitude, double longitude) {
    QUrl url = withPath(base, QStringLiteral("/reverse"));
    url.setQuery(QStringLiteral("format=jsonv2&lat=") + coordinateText(latitude) + QStringLiteral("&lon=") +
                     coordinateText(longitude) + QStringLiteral("&accept-language=ru&zoom=18"),
                 QUrl::StrictMode);
    return url;
}

QNetworkRequest request(const QUrl& url) {
    QNetworkRequest r(url);
    r.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(userAgent));
    // In milliseconds; Qt aborts the request when no data moves for 15 seconds.
    r.setTransferTimeout(15000);
    return r;
}

QString coordinateText(double value) {
    // Format 'f' never uses an exponent, and QString::number writes a dot whatever the user's
    // locale.
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

std::optional<QList<SearchResult>> parseSearch(const QByteArray& body) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) return std::nullopt;
    QList<SearchResult> results;
    for (const QJsonValue& element : doc.array()) {
        // One element that is not an object fails the whole reply, while an empty array is a
        // success with no hits.
        if (!element.isObject()) return std::nullopt;
        const QJsonObject o = element.toObject();
        results.append({o.value(QLatin1String("display_name")).toString(),
                        numberFrom(o.value(QLatin1String("lat"))),
                        numberFrom(o.value(QLatin1String("lon")))});
    }
    return results;
}

std::optional<std::optional<QString>> parseReverse(const QByteArray& body) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonValue name = doc.object().value(QLatin1String("display_name"));
    // The inner optional is spelled out because a plain nullopt would empty the outer one and read
    // as a failure.
    if (name.isUndefined() || name.isNull()) return std::optional<QString>();
    if (!name.isString()) return std::nullopt;
    return shortAddress(name.toString());
}

std::optional<QString> shortAddress(const QString& displayName) {
    QStringList kept;
    // mid accepts a shorter list, so a name with one or two parts is used whole.
    for (const QString& part : parts(displayName).mid(0, 3)) kept << part.trimmed();
    const QString address = kept.join(QStringLiteral(", "));
    // An empty name still splits into one empty part, which joins to empty text.
    if (address.isEmpty()) return std::nullopt;
    return address;
}

QString resultTitle(const QString& displayName) {
    // Parts keep their own leading spaces, so a bare comma restores the original spelling: "5,
    // Mira, Center, City" gives "5, Mira".
    return parts(displayName).mid(0, 2).join(QLatin1Char(',')).trimmed();
}

QString resultSubtitle(const QString& displayName) {
    const QStringList p = parts(displayName);
    if (p.size() < 3) return {};
    // The same name gives "Center, City" here; with three parts only the third is left.
    return p.mid(2, 2).join(QLatin1Char(',')).trimmed();
}

}  // namespace velkaro::geocoding
