#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace velkaro::backend {

class PgConnection;

struct Column {
    QString name;
    QString type;  // as format_type() writes it
};

struct ForeignKey {
    QString name;
    QString table;
    QStringList columns;
    QString refTable;
    QStringList refColumns;
};

struct Table {
    QString name;
    QList<Column> columns;
    QStringList primaryKey;
    QList<QStringList> uniqueKeys;  // primary key included

    const Column* column(const QString& name) const;
    bool isUnique(const QStringList& cols) const;
};

struct FunctionArg {
    QString name;
    QString type;
    bool hasDefault = false;
};

struct Function {
    QString name;
    QList<FunctionArg> args;  // input arguments only
    bool returnsSet = false;
    bool returnsVoid = false;
    bool returnsScalar = false;   // neither a row type nor a record
    QString returnTable;          // set when it returns rows of a public table
    QList<Column> resultColumns;  // OUT/TABLE columns, or the returned table's columns
    bool singleUnnamedJson() const;
};

// The public schema as the catalogue describes it: what names a request may use.
class SchemaCache {
public:
    bool load(PgConnection& db, QString* error);

    const Table* table(const QString& name) const;
    QList<Function> functions(const QString& name) const { return m_functions.value(name); }
    const QList<ForeignKey>& foreignKeys() const { return m_foreignKeys; }

private:
    QHash<QString, Table> m_tables;
    QHash<QString, QList<Function>> m_functions;
    QList<ForeignKey> m_foreignKeys;
};

}  // namespace velkaro::backend
