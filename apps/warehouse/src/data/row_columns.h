#pragma once

// Building a statement from a row kept as a map of column to value, for repositories that write
// documents column by column.

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace velkaro {

// "?, ?, ?" for `n` parameters.
QString sqlMarks(qsizetype n);
// "INSERT INTO table (a, b) VALUES (?, ?)"; `verb` replaces INSERT (e.g. "INSERT OR REPLACE").
QString insertSql(const QString& table, const QStringList& columns);
QString insertSql(const QString& verb, const QString& table, const QStringList& columns);
// The row's values in the order of `columns` (none for a missing column).
QVariantList valuesOf(const QVariantMap& row, const QStringList& columns);
// The row cut to `keys`, each present (none where the row lacks it).
QVariantMap only(const QVariantMap& row, const QStringList& keys);

}  // namespace velkaro
