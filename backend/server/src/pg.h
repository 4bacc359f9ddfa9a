#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

struct pg_conn;
struct pg_result;

namespace velkaro::backend {

using SqlParam = std::optional<QByteArray>;  // text value; nullopt is NULL
using SqlParams = QList<SqlParam>;

// One statement's outcome: rows as text, or the server's error fields.
class PgResult {
public:
    PgResult() = default;
    explicit PgResult(pg_result* r);
    PgResult(PgResult&&) noexcept = default;
    PgResult& operator=(PgResult&&) noexcept = default;

    bool ok() const { return m_ok; }
    int rows() const;
    int columns() const;
    bool isNull(int row, int col) const;
    QByteArray value(int row, int col) const;
    QString text(int row, int col) const { return QString::fromUtf8(value(row, col)); }
    qint64 affected() const;

    QByteArray sqlState() const { return m_sqlState; }
    QString message() const { return m_message; }
    std::optional<QString> detail() const { return m_detail; }
    std::optional<QString> hint() const { return m_hint; }
    bool connectionLost() const { return m_connectionLost; }

    static PgResult connectionFailure(const QString& message);

private:
    struct Deleter {
        void operator()(pg_result* r) const;
    };
    std::unique_ptr<pg_result, Deleter> m_res;
    bool m_ok = false;
    bool m_connectionLost = false;
    QByteArray m_sqlState;
    QString m_message;
    std::optional<QString> m_detail;
    std::optional<QString> m_hint;
};

// One libpq connection used synchronously; reconnects when the server has gone away.
class PgConnection {
public:
    explicit PgConnection(QByteArray conninfo);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    bool connect(QString* error);
    bool isOpen() const;
    // Every value travels as a bound parameter; parameter types are left to the server to infer.
    PgResult exec(const QByteArray& sql, const SqlParams& params = {});

private:
    QByteArray m_conninfo;
    pg_conn* m_conn = nullptr;
};

}  // namespace velkaro::backend
