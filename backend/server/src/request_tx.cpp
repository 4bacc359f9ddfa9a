#include "request_tx.h"

#include <QJsonDocument>

namespace velkaro::backend {

PgResult beginRequest(PgConnection& db, const SchemaCache& schema, const AuthContext& auth, bool readOnly,
                      const QByteArray& method, const QString& path) {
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
    const QByteArray claims = QJsonDocument(auth.claims).toJson(QJsonDocument::Compact);
    r = db.exec(
        "SELECT set_config('statement_timeout', $5, true), set_config('lock_timeout', $6, true), "
        "set_config('role', $1, true), set_config('request.jwt.claims', $2, true), "
        "set_config('request.method', $3, true), set_config('request.path', $4, true)",
        {auth.role.toUtf8(), claims, method, path.toUtf8(), statementTimeout, lockTimeout});
    if (r.ok()) r = db.exec("SELECT auth.check_request()");
    if (!r.ok()) db.exec("ROLLBACK");
    return r;
}

}  // namespace velkaro::backend
