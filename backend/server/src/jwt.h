#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace velkaro::backend {

struct JwtCheck {
    bool ok = false;
    QJsonObject claims;
    QString error;  // the reason, as the REST service words it
};

// HS256 only; any other algorithm (and "none") is refused. exp and nbf are honoured when present.
JwtCheck verifyJwt(const QByteArray& token, const QByteArray& secret, qint64 nowSeconds);
QByteArray signJwt(const QJsonObject& claims, const QByteArray& secret);

}  // namespace velkaro::backend
