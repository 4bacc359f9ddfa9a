/*
 * Builds INSERT text with one placeholder per column and lists a row's values in column order, so
 * both calls need the same column list for the bindings to line up.
 */
#include "data/row_columns.h"

namespace velkaro {

QString sqlMarks(qsizetype n) {
    QStringList marks;
    marks.reserve(n);
    for (qsizetype i = 0; i < n; ++i) marks.append(QStringLiteral("?"));
    return marks.join(QStringLiteral(", "));
}

QString insertSql(const QString& table, const QStringList& columns) {
    return insertSql(QStringLiteral("INSERT"), table, columns);
}

QString insertSql(const QString& verb, const QString& table, const QStringList& columns) {
    // Names enter the text unquoted, so they must already be valid SQL.
    return QStringLiteral("%1 INTO %2 (%3) VALUES (%4)")
        .arg(verb, table, columns.join(QStringLiteral(", ")), sqlMarks(columns.size()));
}

QVariantList valuesOf(const QVariantMap& row, const QStringList& columns) {
    QVariantList values;
    values.reserve(columns.size());
    for (const QString& c : columns) values << row.value(c);
    return values;
}

QVariantMap only(const QVariantMap& row, const QStringList& keys) {
    QVariantMap out;
    // A key listed twice still gives one entry.
    for (const QString& k : keys) out.insert(k, row.value(k));
    return out;
}

}  // namespace velkaro
