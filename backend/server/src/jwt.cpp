/*
 * Checks and creates compact HS256 tokens, three base64url parts joined by dots. Verification goes
 * from the outside in: the parts, the algorithm, the signature, and only then the claims and their
 * time limits. Both directions compute the MAC over the encoded text of the first two parts, so
 * JSON is never written again to compare it. The current time is passed in, and nothing is kept
 * between calls.
 */
#include "jwt.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>

namespace velkaro::backend {

namespace {

constexpr auto kB64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

// Aborts on a character outside the alphabet instead of skipping it; out is written only on
// success.
bool decodeSegment(const QByteArray& segment, QByteArray* out) {
    auto r = QByteArray::fromBase64Encoding(
        segment, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!r) return false;
    *out = *r;
    return true;
}

// Goes through the whole array without stopping at the first difference, so the time taken does
// not tell how many leading bytes matched.
bool constantTimeEquals(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QByteArray mac(const QByteArray& data, const QByteArray& secret) {
    return QMessageAuthenticationCode::hash(data, secret, QCryptographicHash::Sha256);
}

}  // namespace

// Callers must look at ok, not at claims: claims are already filled when the time checks run, so
// an expired token returns them too.
JwtCheck verifyJwt(const QByteArray& token, const QByteArray& secret, qint64 nowSeconds) {
    JwtCheck r;
    const QList<QByteArray> parts = token.split('.');
    if (parts.size() != 3) {
        r.error = QStringLiteral("Expected 3 parts in JWT; got %1").arg(parts.size());
        return r;
    }
    QByteArray headerJson, payloadJson, signature;
    if (!decodeSegment(parts[0], &headerJson) || !decodeSegment(parts[1], &payloadJson) ||
        !decodeSegment(parts[2], &signature)) {
        r.error =
            QStringLiteral("JWSError (CompactDecodeError Invalid number of parts: Expected 3 parts; got 1)");
        return r;
    }
    // A header that is not a JSON object gives an empty one here, so its alg is empty and is
    // refused below.
    const QJsonObject header = QJsonDocument::fromJson(headerJson).object();
    if (header.value("alg").toString() != "HS256") {
        r.error = QStringLiteral("JWSError JWSInvalidSignature");
        return r;
    }
    // An empty secret refuses every token, since anyone could compute a MAC with an empty key.
    if (secret.isEmpty() || !constantTimeEquals(mac(parts[0] + '.' + parts[1], secret), signature)) {
        r.error = QStringLiteral("JWSError JWSInvalidSignature");
        return r;
    }
    QJsonParseError perr;
    const QJsonDocument payload = QJsonDocument::fromJson(payloadJson, &perr);
    if (perr.error != QJsonParseError::NoError || !payload.isObject()) {
        r.error = QStringLiteral("JWT claims are not a JSON object");
        return r;
    }
    r.claims = payload.object();
    // A few seconds of leeway for clocks that disagree, no more: an expired token must stop working.
    constexpr qint64 skew = 5;
    // With exp 1000 the token still passes at 1004 and is expired at 1005. An exp that is not a
    // number counts as expired.
    if (r.claims.contains("exp") && (!r.claims.value("exp").isDouble() ||
                                     qint64(r.claims.value("exp").toDouble()) + skew <= nowSeconds)) {
        r.error = QStringLiteral("JWT expired");
        return r;
    }
    // With nbf 1000 the token is accepted from 995 on.
    if (r.claims.contains("nbf") && qint64(r.claims.value("nbf").toDouble()) - skew > nowSeconds) {
        r.error = QStringLiteral("JWT not yet valid");
        return r;
    }
    r.ok = true;
    return r;
}

// Signs the claims exactly as given: no exp or other claim is added, so the caller sets the
// lifetime.
QByteArray signJwt(const QJsonObject& claims, const QByteArray& secret) {
    const QByteArray header = QByteArray(R"({"alg":"HS256","typ":"JWT"})").toBase64(kB64);
    const QByteArray payload = QJsonDocument(claims).toJson(QJsonDocument::Compact).toBase64(kB64);
    const QByteArray input = header + '.' + payload;
    return input + '.' + mac(input, secret).toBase64(kB64);
}

}  // namespace velkaro::backend
