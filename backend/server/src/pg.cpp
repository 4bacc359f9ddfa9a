/*
 * Wraps synchronous libpq calls so that success, a server error and a lost connection come back in
 * one result type. A connection opens on its first statement, and one found broken after a failure
 * is closed, so the next statement opens a new one. Failures are never thrown; callers read ok,
 * the SQLSTATE and the connection-lost flag.
 */
#include "pg.h"

#include <libpq-fe.h>

#include <QLoggingCategory>
#include <vector>

Q_LOGGING_CATEGORY(lcPg, "velkaro.backend.db")

namespace velkaro::backend {

void PgResult::Deleter::operator()(pg_result* r) const {
    if (r) PQclear(r);
}

// Takes ownership of r, which may be null, and copies the error fields out at once.
PgResult::PgResult(pg_result* r) : m_res(r) {
    const auto status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    m_ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (m_ok) return;
    if (!r) {
        m_message = QStringLiteral("no result from the database");
        m_connectionLost = true;
        m_sqlState = "08006";
        return;
    }
    // Keeps an absent field apart from an empty one, which matters for detail and hint.
    auto field = [r](int code) -> std::optional<QString> {
        const char* v = PQresultErrorField(r, code);
        if (!v) return std::nullopt;
        return QString::fromUtf8(v);
    };
    m_sqlState = field(PG_DIAG_SQLSTATE).value_or(QString()).toLatin1();
    m_message = field(PG_DIAG_MESSAGE_PRIMARY).value_or(QString::fromUtf8(PQresultErrorMessage(r)).trimmed());
    m_detail = field(PG_DIAG_MESSAGE_DETAIL);
    m_hint = field(PG_DIAG_MESSAGE_HINT);
    // Errors sent by the server carry an SQLSTATE. One without it was raised by libpq itself, and
    // is treated as a lost connection with 08006.
    if (m_sqlState.isEmpty()) {
        m_sqlState = "08006";
        m_connectionLost = true;
    }
}

// For a statement that was never sent: 08001 means no connection could be made, while 08006 above
// means one failed in use. Without a libpq result, rows and columns report 0.
PgResult PgResult::connectionFailure(const QString& message) {
    PgResult r;
    r.m_ok = false;
    r.m_connectionLost = true;
    r.m_sqlState = "08001";
    r.m_message = message;
    return r;
}

int PgResult::rows() const {
    return m_res ? PQntuples(m_res.get()) : 0;
}
int PgResult::columns() const {
    return m_res ? PQnfields(m_res.get()) : 0;
}
bool PgResult::isNull(int row, int col) const {
    return !m_res || PQgetisnull(m_res.get(), row, col);
}

// SQL NULL and an empty string both come back empty; isNull tells them apart.
QByteArray PgResult::value(int row, int col) const {
    if (!m_res || PQgetisnull(m_res.get(), row, col)) return {};
    return QByteArray(PQgetvalue(m_res.get(), row, col), PQgetlength(m_res.get(), row, col));
}

// Statements without a row count give an empty text here, which converts to 0.
qint64 PgResult::affected() const {
    return m_res ? QByteArray(PQcmdTuples(m_res.get())).toLongLong() : 0;
}

PgConnection::PgConnection(QByteArray conninfo) : m_conninfo(std::move(conninfo)) {}

PgConnection::~PgConnection() {
    if (m_conn) PQfinish(m_conn);
}

bool PgConnection::isOpen() const {
    return m_conn && PQstatus(m_conn) == CONNECTION_OK;
}

// Does nothing when already open; a broken connection is closed first so that it does not leak.
bool PgConnection::connect(QString* error) {
    if (isOpen()) return true;
    if (m_conn) PQfinish(m_conn);
    m_conn = PQconnectdb(m_conninfo.constData());
    if (PQstatus(m_conn) != CONNECTION_OK) {
        if (error) *error = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
        PQfinish(m_conn);
        m_conn = nullptr;
        return false;
    }
    // Texts are decoded with fromUtf8 throughout, so the session must deliver UTF-8 whatever the
    // database's own encoding.
    PQsetClientEncoding(m_conn, "UTF8");
    return true;
}

// A statement that fails because the connection broke is not sent again, since it may already have
// taken effect.
PgResult PgConnection::exec(const QByteArray& sql, const SqlParams& params) {
    QString error;
    if (!isOpen() && !connect(&error)) return PgResult::connectionFailure(error);
    std::vector<const char*> values;
    std::vector<int> lengths;
    values.reserve(params.size());
    lengths.reserve(params.size());
    // The pointers refer to the bytes held in params, which outlives the synchronous call; a null
    // pointer stands for SQL NULL.
    for (const auto& p : params) {
        values.push_back(p ? p->constData() : nullptr);
        lengths.push_back(p ? int(p->size()) : 0);
    }
    PGresult* r = PQexecParams(m_conn, sql.constData(), int(params.size()), nullptr, values.data(),
                               lengths.data(), nullptr, 0);
    PgResult result(r);
    // An ordinary SQL error leaves the connection in use; only a broken one is closed.
    if (!result.ok() && PQstatus(m_conn) != CONNECTION_OK) {
        qCWarning(lcPg) << "database connection lost:" << result.message();
        PQfinish(m_conn);
        m_conn = nullptr;
    }
    return result;
}

}  // namespace velkaro::backend
