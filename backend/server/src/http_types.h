#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

namespace velkaro::backend {

// A request as the services see it, independent of the HTTP library.
struct HttpRequest {
    QByteArray method;                      // upper case
    QString path;                           // decoded, after the service prefix
    QByteArray rawQuery;                    // still percent-encoded
    QHash<QByteArray, QByteArray> headers;  // names lower case; repeated headers joined by ", "
    QByteArray body;
    QByteArray clientAddress;  // the peer's address, as the sign-in limits count it
};

struct HttpResponse {
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
};

}  // namespace velkaro::backend
