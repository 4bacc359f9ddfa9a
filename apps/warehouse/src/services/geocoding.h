#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <optional>

namespace velkaro::geocoding {

// Every request to the geocoding service identifies the program with this header.
inline constexpr const char* userAgent = "Velkaro-Warehouse/1.0";

// One hit of the address search.
struct SearchResult {
    QString displayName;
    double latitude = 0;
    double longitude = 0;
};

// Search and reverse requests against the service at `base` (its path is kept; "/search" or
// "/reverse" is appended). The user's text is percent-encoded as one query value.
QUrl searchUrl(const QUrl& base, const QString& query);
QUrl reverseUrl(const QUrl& base, double latitude, double longitude);
QNetworkRequest request(const QUrl& url);

// The shortest fixed-point text that reads back as the same number.
QString coordinateText(double value);

// A 200 reply of the search: a JSON array of objects, else nothing (a failure).
std::optional<QList<SearchResult>> parseSearch(const QByteArray& body);

// A 200 reply of the reverse lookup: nothing on a failure (not an object, a display name that is
// not text); otherwise the short address, which is itself empty when the service gave none.
std::optional<std::optional<QString>> parseReverse(const QByteArray& body);

// The first three comma-separated parts of a display name, trimmed and joined with ", ".
std::optional<QString> shortAddress(const QString& displayName);

// A search row: the first two parts as title; the third and fourth as subtitle when there are
// at least three parts (empty when they are).
QString resultTitle(const QString& displayName);
QString resultSubtitle(const QString& displayName);

}  // namespace velkaro::geocoding
