/*
 * Decides who a request acts as, in two steps: the API key must be accepted first, then the bearer
 * token sets the role. A failed key gives a gateway error and a failed token a REST error with a
 * WWW-Authenticate header, so the two differ in body shape. Nothing is stored between calls, and
 * the caller passes in the time used to check tokens.
 */
#include "auth.h"

#include "jwt.h"

namespace velkaro::backend {

namespace {

ApiError gatewayError(const QString& message, const QString& hint) {
    ApiError e{401, QString(), message, std::nullopt, hint, {}};
    e.gateway = true;
    return e;
}

ApiError jwtError(const QString& message) {
    ApiError e{401, "PGRST301", message, std::nullopt, std::nullopt, {}};
    e.headers.append({"WWW-Authenticate", QByteArray("Bearer error=\"invalid_token\", error_description=\"") +
                                              message.toUtf8() + '"'});
    return e;
}

// Differences are gathered over the whole length with no early exit, so the time taken does not
// show where the first mismatch is. Only a different length returns at once.
bool keyMatches(const QByteArray& given, const QByteArray& expected) {
    if (given.size() != expected.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < given.size(); ++i) diff |= static_cast<unsigned char>(given[i] ^ expected[i]);
    return diff == 0;
}

}  // namespace

std::variant<AuthContext, ApiError> authenticate(const QHash<QByteArray, QByteArray>& headers,
                                                 const QByteArray& apikeyFromQuery,
                                                 const ServerConfig& config, qint64 nowSeconds) {
    // A header that is present wins even when it is empty; the query value is then not looked at.
    const QByteArray apikey = headers.contains("apikey") ? headers.value("apikey") : apikeyFromQuery;
    if (apikey.isEmpty())
        return gatewayError("No API key found in request",
                            "No `apikey` request header or url param was found.");
    if (!keyMatches(apikey, config.publicKey) && !verifyJwt(apikey, config.jwtSecret, nowSeconds).ok)
        return gatewayError("Invalid API key",
                            "Double check your Supabase `anon` or `service_role` API key.");

    QByteArray bearer;
    const QByteArray authorization = headers.value("authorization");
    // The prefix is 7 characters with its space, matched in any case. Another scheme, or nothing
    // after the prefix, leaves the bearer empty.
    if (authorization.size() > 7 && authorization.left(7).toLower() == "bearer ")
        bearer = authorization.mid(7).trimmed();
    if (bearer.isEmpty() || keyMatches(bearer, config.publicKey)) {
        // The public key acts as anon; a key minted as a token carries its own role.
        if (!keyMatches(apikey, config.publicKey))
            bearer = apikey;
        else
            return AuthContext{"anon", QJsonObject{{"role", "anon"}}};
    }
    // A key standing in for the bearer is verified again here, because its claims are needed and
    // the first check kept only the result.
    const JwtCheck check = verifyJwt(bearer, config.jwtSecret, nowSeconds);
    if (!check.ok) return jwtError(check.error);
    // A token whose role is missing or not a string acts as anon.
    const QString role = check.claims.value("role").toString("anon");
    if (role != "anon" && role != "authenticated" && role != "service_role")
        return jwtError(QStringLiteral("JWT role is not allowed"));
    return AuthContext{role, check.claims};
}

}  // namespace velkaro::backend
