#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace velkaro::backend {

// An error answered as the REST service does: an HTTP status and a body {code, details, hint, message}.
struct ApiError {
    int status = 400;
    QString code;
    QString message;
    std::optional<QString> details;
    std::optional<QString> hint;
    // Extra response headers (WWW-Authenticate for token failures).
    QList<QPair<QByteArray, QByteArray>> headers;
    // Answered by the gateway in front of the REST service: only {message, hint}.
    bool gateway = false;

    QJsonObject toJson() const;

    static ApiError parse(const QString& message, const QString& details = {});
    static ApiError badJson(const QString& message);
    static ApiError noTable(const QString& table);
    static ApiError noColumn(const QString& table, const QString& column);
    static ApiError missingColumn(const QString& table, const QString& column);
    static ApiError noRelationship(const QString& from, const QString& to);
    static ApiError notEmbedded(const QString& path);
};

// Status for a PostgreSQL SQLSTATE; 42501 depends on whether the request was anonymous.
int httpStatusForSqlState(const QByteArray& sqlState, bool anonymous);

}  // namespace velkaro::backend
