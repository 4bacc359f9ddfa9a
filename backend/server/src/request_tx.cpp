/*
 * Opens the transaction that a request's SQL then runs in. beginRequest starts it, works out how
 * much statement time is left, stores limits, role, claims and request data as settings of that
 * transaction, and finally runs the database's own check. settingMilliseconds turns the role's
 * textual statement_timeout into a number, so that time already spent can be taken off. After an
 * ok result the transaction is still open, and the caller has to commit or roll it back.
 */
#include "request_tx.h"

#include <QJsonDocument>

#include <cctype>

namespace velkaro::backend {

// Splits the text into a leading run of digits and dots and a unit; a missing unit counts as
// milliseconds. "1min" gives 1 * 60000 = 60000, while "250us" gives 0.25, cut to 0. Text that does
// not start with a number, such as "-1", also gives 0, which beginRequest treats as no limit.
qint64 settingMilliseconds(const QByteArray& value) {
    const QByteArray v = value.trimmed().toLower();
    qsizetype digits = 0;
    while (digits < v.size() && (std::isdigit(static_cast<unsigned char>(v[digits])) || v[digits] == '.'))
        ++digits;
    bool ok = false;
    const double n = v.left(digits).toDouble(&ok);
    if (!ok) return 0;
    const QByteArray unit = v.mid(digits).trimmed();
    double factor = 1;
    if (unit == "s")
        factor = 1000;
    else if (unit == "min")
        factor = 60000;
    else if (unit == "h")
        factor = 3600000;
    else if (unit == "d")
        factor = 86400000;
    else if (unit == "us")
        factor = 0.001;
    else if (!unit.isEmpty() && unit != "ms")
        return 0;
    return qint64(n * factor);
}

PgResult beginRequest(PgConnection& db, const SchemaCache& schema, const AuthContext& auth, bool readOnly,
                      const QByteArray& method, const QString& path, qint64 spentMs,
                      const QByteArray& clientAddress) {
    const QByteArray begin =
        readOnly ? "BEGIN ISOLATION LEVEL READ COMMITTED READ ONLY" : "BEGIN ISOLATION LEVEL READ COMMITTED";
    PgResult r = db.exec(begin);
    if (!r.ok() && r.connectionLost()) r = db.exec(begin);  // one retry on a fresh connection
    if (!r.ok()) return r;

    // Limits first: they hold for everything that follows, the check included. A role without its
    // own limit runs without one, whatever an earlier request set.
    QByteArray statementTimeout = "0", lockTimeout = "0";
    for (const auto& [name, value] : schema.roleSettings(auth.role)) {
        if (name == "statement_timeout") statementTimeout = value;
        if (name == "lock_timeout") lockTimeout = value;
    }
    // With a limit of "8s" and 3000 ms spent, 5000 is left and is sent as "5000", which PostgreSQL
    // reads as milliseconds. Without a limit or time spent, the role's own text is passed on
    // unchanged.
    if (const qint64 limit = settingMilliseconds(statementTimeout); limit > 0 && spentMs > 0) {
        const qint64 left = limit - spentMs;
        if (left <= 0) {
            // Answered as the database answers a statement that ran out of time.
            db.exec("ROLLBACK");
            // The transaction is already closed here, so this block runs on its own and its error
            // becomes the returned result.
            return db.exec(
                "DO $$BEGIN RAISE SQLSTATE '57014' USING MESSAGE = "
                "'canceling statement due to statement timeout'; END$$");
        }
        statementTimeout = QByteArray::number(left);
    }
    const QByteArray claims = QJsonDocument(auth.claims).toJson(QJsonDocument::Compact);
    // The third argument, true, ties each setting to this transaction: COMMIT or ROLLBACK undoes
    // it, so the next request on the connection does not inherit this role or its claims.
    r = db.exec(
        "SELECT set_config('statement_timeout', $5, true), set_config('lock_timeout', $6, true), "
        "set_config('role', $1, true), set_config('request.jwt.claims', $2, true), "
        "set_config('request.method', $3, true), set_config('request.path', $4, true), "
        "set_config('request.client_address', $7, true)",
        {auth.role.toUtf8(), claims, method, path.toUtf8(), statementTimeout, lockTimeout, clientAddress});
    // Must follow the settings, since the check runs under the role and claims set above.
    if (r.ok()) r = db.exec("SELECT auth.check_request()");
    if (!r.ok()) db.exec("ROLLBACK");
    return r;
}

}  // namespace velkaro::backend
