#pragma once
// Session tokens whose subject exists. The backend ends a session whose employee does not exist (or
// is no longer active), so a test that signs its own token first makes that employee: an active
// employee of the company without a role, which has full access.
//
//   QByteArray token = velkaro::test::sessionToken(env, companyId, employeeId);

#include "backend_env.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace velkaro::test {

// Makes the employee (if it is not there yet) with the service role.
inline void ensureEmployee(const BackendEnv& env, const QString& companyId, const QString& employeeId) {
    QNetworkAccessManager nam;
    QNetworkRequest request(QUrl(env.url + "/rest/v1/employees"));
    request.setRawHeader("apikey", env.key);
    request.setRawHeader("Authorization", "Bearer " + env.serviceToken());
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Prefer", "resolution=ignore-duplicates");
    const QJsonObject row{
        {"id", employeeId}, {"company_id", companyId}, {"name", "Тест"}, {"is_active", true}};
    QNetworkReply* reply = nam.post(request, QJsonDocument(row).toJson(QJsonDocument::Compact));
    if (!QTest::qWaitFor([reply] { return reply->isFinished(); }, 15000))
        qWarning("no answer from velkaro-backend within 15 s");
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 201 && status != 200) qWarning("could not make the test employee: %d", status);
    reply->deleteLater();
}

inline QByteArray sessionToken(const BackendEnv& env, const QString& companyId, const QString& employeeId,
                               qint64 ttlSeconds = 3600) {
    ensureEmployee(env, companyId, employeeId);
    return env.tokenFor(companyId, employeeId, ttlSeconds);
}

}  // namespace velkaro::test
