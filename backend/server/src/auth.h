#pragma once

#include "api_error.h"
#include "config.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <variant>

namespace velkaro::backend {

// Who a request acts as: the database role and the claims the policies read.
struct AuthContext {
    QString role;
    QJsonObject claims;
    bool anonymous() const { return role == QLatin1String("anon"); }
};

// Checks the public key (header or query) and the bearer token. The key alone acts as anon; a bearer
// must be a token signed with the configured secret, for one of the API roles.
std::variant<AuthContext, ApiError> authenticate(const QHash<QByteArray, QByteArray>& headers,
                                                 const QByteArray& apikeyFromQuery,
                                                 const ServerConfig& config, qint64 nowSeconds);

}  // namespace velkaro::backend
