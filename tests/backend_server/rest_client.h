/*
 * Sends an HTTP request and spins the event loop until the answer is in, so a test can read
 * status, body and headers as plain values on the next line. send() only adds the REST prefix;
 * sendTo() does the work and also reaches the other services. Values put into a path or query need
 * enc() first, because neither method escapes anything.
 */
#pragma once
// A small HTTP helper for tests that talk to velkaro-backend: one request at a time, raw query strings.

#include "support/backend_env.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

struct RestReply {
    // Stays 0 when no HTTP status arrived, as after a refused connection.
    int status = 0;
    QByteArray body;
    QHash<QByteArray, QByteArray> headers;  // lower-case names
    QJsonDocument json() const { return QJsonDocument::fromJson(body); }
    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
};

class RestClient {
public:
    explicit RestClient(velkaro::test::BackendEnv env) : m_env(std::move(env)) {}

    // pathAndQuery is sent as given after /rest/v1/ (already percent-encoded).
    RestReply send(const QByteArray& method, const QByteArray& pathAndQuery, const QByteArray& token = {},
                   const QByteArray& body = {}, const QList<QPair<QByteArray, QByteArray>>& headers = {},
                   bool withKey = true) {
        return sendTo(method, "/rest/v1/" + pathAndQuery, token, body, headers, withKey);
    }

    // Any of the server's services: path is everything after the address, e.g. /storage/v1/object/...
    RestReply sendTo(const QByteArray& method, const QByteArray& path, const QByteArray& token = {},
                     const QByteArray& body = {}, const QList<QPair<QByteArray, QByteArray>>& headers = {},
                     bool withKey = true) {
        QNetworkRequest request(QUrl::fromEncoded(m_env.url.toUtf8() + path));
        if (withKey) request.setRawHeader("apikey", m_env.key);
        // Without a token the key doubles as the bearer, even when withKey is false and the apikey
        // header is left out.
        request.setRawHeader("Authorization", "Bearer " + (token.isEmpty() ? m_env.key : token));
        if (method != "GET" && method != "HEAD") request.setRawHeader("Content-Type", "application/json");
        // Set last because setRawHeader replaces an earlier value: a caller's Content-Type wins
        // over the JSON default.
        for (const auto& [k, v] : headers) request.setRawHeader(k, v);
        QNetworkReply* reply = m_nam.sendCustomRequest(request, method, body);
        // A timeout only warns; the reply is then read as it stands.
        if (!reply->isFinished() && !QTest::qWaitFor([reply] { return reply->isFinished(); }, 15000))
            qWarning("no answer from velkaro-backend within 15 s");
        RestReply r;
        r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        r.body = reply->readAll();
        for (const auto& [k, v] : reply->rawHeaderPairs()) r.headers.insert(k.toLower(), v);
        reply->deleteLater();
        return r;
    }

private:
    velkaro::test::BackendEnv m_env;
    QNetworkAccessManager m_nam;
};

// Escapes separators too, so "a&b" becomes "a%26b" and stays one value.
inline QByteArray enc(const QString& value) {
    return QUrl::toPercentEncoding(value);
}
