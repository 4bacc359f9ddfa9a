#pragma once
// What backend tests need of the running velkaro-backend (started by scripts/test): its address and
// key, and session tokens for a company, signed with the run's secret.
//
//   VELKARO_REQUIRE_BACKEND();                       // QSKIP when the backend is not running
//   const auto env = velkaro::test::BackendEnv::fromEnvironment();
//   QByteArray token = env.tokenFor(velkaro::test::kDemoCompanyId, velkaro::test::kDemoAdminId);
//   request.setRawHeader("apikey", env.key);
//   request.setRawHeader("Authorization", "Bearer " + token);

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QString>
#include <QtTest/QtTest>

namespace velkaro::test {

// Ids of the demo company in backend/seed/demo.sql.
inline constexpr auto kDemoCompanyId = "6f1c2a7e-0d4b-4c1e-9a51-3d2f00000001";
inline constexpr auto kDemoAdminId = "6f1c2a7e-0d4b-4c1e-9a51-3d2f00000401";
inline constexpr auto kDemoWarehouseId = "6f1c2a7e-0d4b-4c1e-9a51-3d2f00000301";

struct BackendEnv {
    QString url;        // http://127.0.0.1:<port>, without /rest/v1
    QByteArray key;     // the public key, sent as apikey
    QByteArray secret;  // signs tokens
    QByteArray pgUri;   // libpq URI of the superuser, to check rows directly

    bool available() const { return !url.isEmpty() && !key.isEmpty() && !secret.isEmpty(); }

    static BackendEnv fromEnvironment() {
        return BackendEnv{qEnvironmentVariable("VELKARO_TEST_BACKEND_URL"),
                          qgetenv("VELKARO_TEST_BACKEND_KEY"), qgetenv("VELKARO_TEST_JWT_SECRET"),
                          qgetenv("VELKARO_TEST_PG_URI")};
    }

    // A signed HS256 token with the given claims.
    QByteArray sign(const QJsonObject& claims) const {
        constexpr auto b64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
        const QByteArray input = QByteArray(R"({"alg":"HS256","typ":"JWT"})").toBase64(b64) + '.' +
                                 QJsonDocument(claims).toJson(QJsonDocument::Compact).toBase64(b64);
        return input + '.' +
               QMessageAuthenticationCode::hash(input, secret, QCryptographicHash::Sha256).toBase64(b64);
    }

    // A session token of an employee of a company (role "authenticated"), valid for ttlSeconds; a
    // negative ttl gives an expired token.
    QByteArray tokenFor(const QString& companyId, const QString& employeeId, qint64 ttlSeconds = 3600) const {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        return sign(QJsonObject{{"role", "authenticated"},
                                {"company_id", companyId},
                                {"employee_id", employeeId},
                                {"iat", now},
                                {"exp", now + ttlSeconds}});
    }

    // A token of the service role, which row-level security does not restrict.
    QByteArray serviceToken() const {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        return sign(QJsonObject{{"role", "service_role"}, {"iat", now}, {"exp", now + 3600}});
    }
};

}  // namespace velkaro::test

#define VELKARO_REQUIRE_BACKEND()                                                                   \
    do {                                                                                            \
        if (!velkaro::test::BackendEnv::fromEnvironment().available())                              \
            QSKIP("velkaro-backend is not running (scripts/test starts it; VELKARO_TEST_* unset)"); \
    } while (false)
