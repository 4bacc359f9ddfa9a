/*
 * Builds the error answers of the REST service and turns database error codes into HTTP statuses.
 * The factories fill in status, code and text for one kind of failure each, and toJson later
 * writes the body in one of two shapes, chosen by the gateway flag. The status mapping stands
 * apart from them: it sees only the SQLSTATE and whether the caller was anonymous.
 */
#include "api_error.h"

namespace velkaro::backend {

QJsonObject ApiError::toJson() const {
    QJsonObject o;
    // The gateway shape leaves out code and details altogether, while the REST shape below keeps
    // all four keys and writes an unset one as null.
    if (gateway) {
        o.insert("message", message);
        o.insert("hint", hint ? QJsonValue(*hint) : QJsonValue(QJsonValue::Null));
        return o;
    }
    o.insert("code", code);
    o.insert("details", details ? QJsonValue(*details) : QJsonValue(QJsonValue::Null));
    o.insert("hint", hint ? QJsonValue(*hint) : QJsonValue(QJsonValue::Null));
    o.insert("message", message);
    return o;
}

ApiError ApiError::parse(const QString& message, const QString& details) {
    ApiError e{400, "PGRST100", message, std::nullopt, std::nullopt, {}};
    // Empty details stay unset, so the body shows null and not an empty string.
    if (!details.isEmpty()) e.details = details;
    return e;
}

ApiError ApiError::badJson(const QString& message) {
    return ApiError{400, "PGRST102", message, std::nullopt, std::nullopt, {}};
}

ApiError ApiError::noTable(const QString& table) {
    return ApiError{404,
                    "PGRST205",
                    QStringLiteral("Could not find the table 'public.%1' in the schema cache").arg(table),
                    std::nullopt,
                    std::nullopt,
                    {}};
}

// For a column absent from the schema cache; missingColumn answers with PostgreSQL's own
// undefined-column code instead. The text names the column first, hence the swapped arguments.
ApiError ApiError::noColumn(const QString& table, const QString& column) {
    return ApiError{
        400,
        "PGRST204",
        QStringLiteral("Could not find the '%1' column of '%2' in the schema cache").arg(column, table),
        std::nullopt,
        std::nullopt,
        {}};
}

ApiError ApiError::missingColumn(const QString& table, const QString& column) {
    return ApiError{
        400,          "42703",      QStringLiteral("column %1.%2 does not exist").arg(table, column),
        std::nullopt, std::nullopt, {}};
}

// Both names go in through one arg call, so a name that itself contains %2 is not substituted
// again.
ApiError ApiError::noRelationship(const QString& from, const QString& to) {
    return ApiError{
        400,
        "PGRST200",
        QStringLiteral("Could not find a relationship between '%1' and '%2' in the schema cache")
            .arg(from, to),
        QStringLiteral("Searched for a foreign key relationship between '%1' and '%2' in the schema "
                       "'public', but no matches were found.")
            .arg(from, to),
        std::nullopt,
        {}};
}

ApiError ApiError::notEmbedded(const QString& path) {
    return ApiError{400,
                    "PGRST108",
                    QStringLiteral("'%1' is not an embedded resource in this request").arg(path),
                    std::nullopt,
                    QStringLiteral("Verify that '%1' is included in the 'select' query parameter.").arg(path),
                    {}};
}

// Exact codes are tested before their classes, and the order matters: 25006 gives 405 although
// class 25 gives 500, 53400 gives 500 although class 53 gives 503, and P0001 gives 400 although
// class P0 gives 500.
int httpStatusForSqlState(const QByteArray& s, bool anonymous) {
    if (s == "23503" || s == "23505") return 409;
    if (s == "25006") return 405;
    if (s == "42501") return anonymous ? 401 : 403;
    if (s == "42883" || s == "42P01") return 404;
    if (s == "P0001") return 400;
    if (s == "53400") return 500;
    // A PT code carries its own status: PT404 answers 404. PT999 is out of range and PTabc is no
    // number, so both fall through to the final 400.
    if (s.startsWith("PT") && s.size() == 5) {
        bool ok = false;
        const int code = s.mid(2).toInt(&ok);
        if (ok && code >= 100 && code <= 599) return code;
    }
    const QByteArray cls = s.left(2);
    if (cls == "08" || cls == "53") return 503;
    if (cls == "0L" || cls == "0P" || cls == "28") return 403;
    static const char* serverClasses[] = {"09", "25", "2D", "38", "39", "3B", "40", "54",
                                          "55", "57", "58", "F0", "HV", "P0", "XX"};
    for (const char* c : serverClasses)
        if (cls == c) return 500;
    // An error without a SQLSTATE counts as a server failure, not as the caller's mistake.
    if (s.isEmpty()) return 500;
    return 400;
}

}  // namespace velkaro::backend
