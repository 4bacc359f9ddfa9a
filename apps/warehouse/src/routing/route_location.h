#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace velkaro::routing {

// A location inside the application: a path and its query ("/reports?id=7&type=sale").
struct RouteLocation {
    QString path;
    QList<QPair<QString, QString>> query;  // decoded, in their order

    // Parses "path?query#fragment"; the fragment is dropped, "+" in the query reads as a space.
    static RouteLocation parse(const QString& location);
    // Builds a location whose query values are percent-encoded, so a value can never add a
    // parameter or change the path.
    static QString build(const QString& path, const QList<QPair<QString, QString>>& query = {});

    // The first value of a query parameter, or none when it is absent.
    std::optional<QString> queryValue(const QString& key) const;
    QString toString() const { return build(path, query); }
    bool operator==(const RouteLocation&) const = default;
};

}  // namespace velkaro::routing
