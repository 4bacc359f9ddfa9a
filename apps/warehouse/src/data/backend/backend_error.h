#pragma once

#include <QString>

#include <stdexcept>

namespace velkaro {

// A failed backend request. Thrown by every awaited call of the backend client.
//
// For an answer of the backend, `status` is the HTTP status and code/details/hint/message are the
// fields of its error body ({code, details, hint, message}); a body that is not that object ends up
// whole in `message`. When no answer arrived (refused, unreachable, timed out, cut off), `status` is 0,
// isNetwork() holds and what() begins with "Network error: ", so the start-up classifier, which looks
// for words such as "network", "connection" and "timeout" in the text, counts it as a network failure.
// The text never holds the key, the session token or a request URL.
class BackendError : public std::runtime_error {
public:
    BackendError(int status, QString code, QString message, QString details = {}, QString hint = {})
        : std::runtime_error(describe(status, code, message, details, hint).toStdString()),
          m_status(status),
          m_code(std::move(code)),
          m_message(std::move(message)),
          m_details(std::move(details)),
          m_hint(std::move(hint)) {}

    static BackendError network(const QString& reason) { return BackendError(0, QString(), reason); }

    int status() const { return m_status; }
    const QString& code() const { return m_code; }
    const QString& message() const { return m_message; }
    const QString& details() const { return m_details; }
    const QString& hint() const { return m_hint; }
    bool isNetwork() const { return m_status == 0; }
    QString text() const { return QString::fromStdString(what()); }

private:
    static QString describe(int status, const QString& code, const QString& message, const QString& details,
                            const QString& hint) {
        if (status == 0) return QStringLiteral("Network error: ") + message;
        QString text = message;
        if (!code.isEmpty())
            text += QStringLiteral(" (code %1, HTTP %2)").arg(code).arg(status);
        else
            text += QStringLiteral(" (HTTP %1)").arg(status);
        if (!details.isEmpty()) text += QStringLiteral("; details: ") + details;
        if (!hint.isEmpty()) text += QStringLiteral("; hint: ") + hint;
        return text;
    }

    int m_status;
    QString m_code;
    QString m_message;
    QString m_details;
    QString m_hint;
};

}  // namespace velkaro
