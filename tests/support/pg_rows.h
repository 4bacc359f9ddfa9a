#pragma once
// Reading and writing the backend's PostgreSQL straight from a test, to set up rows and to check what
// arrived. Values go as text parameters; a null QString is SQL NULL.

#include "src/pg.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QtTest/QtTest>

namespace velkaro::test {

inline backend::SqlParams pgParams(const QStringList& params) {
    backend::SqlParams p;
    for (const QString& v : params) p << (v.isNull() ? std::nullopt : std::optional<QByteArray>(v.toUtf8()));
    return p;
}

// Runs a statement; false (and the test fails at the caller's QVERIFY) when PostgreSQL refuses it.
[[nodiscard]] inline bool pgExec(backend::PgConnection& pg, const QByteArray& text,
                                 const QStringList& params = {}) {
    auto r = pg.exec(text, pgParams(params));
    if (!r.ok()) qWarning().noquote() << "PostgreSQL refused a test statement:" << r.message();
    return r.ok();
}

// The rows of one column as text ("<null>" for NULL, "<error> …" when the statement failed).
inline QStringList pgColumn(backend::PgConnection& pg, const QByteArray& text,
                            const QStringList& params = {}) {
    auto r = pg.exec(text, pgParams(params));
    if (!r.ok()) return {QStringLiteral("<error> ") + r.message()};
    QStringList out;
    for (int i = 0; i < r.rows(); ++i) out << (r.isNull(i, 0) ? QStringLiteral("<null>") : r.text(i, 0));
    return out;
}

// The first value as text; "<none>" without a row.
inline QString pgText(backend::PgConnection& pg, const QByteArray& text, const QStringList& params = {}) {
    const QStringList column = pgColumn(pg, text, params);
    return column.isEmpty() ? QStringLiteral("<none>") : column.first();
}

// A new company and a warehouse of it, each with a fresh id ("" when PostgreSQL refused the row).
inline QString pgNewCompany(backend::PgConnection& pg) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return pgExec(pg, "INSERT INTO companies (id, title, name) VALUES ($1, 'Тест', 'Тест')", {id}) ? id : QString();
}
inline QString pgNewWarehouse(backend::PgConnection& pg, const QString& company) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return pgExec(pg, "INSERT INTO warehouses (id, organization_id, name) VALUES ($1, $2, 'Склад')", {id, company})
        ? id
        : QString();
}

}  // namespace velkaro::test
