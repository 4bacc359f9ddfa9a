#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>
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

using RoleSettings = QList<QPair<QByteArray, QByteArray>>;  // name, value

// The public schema as the catalogue describes it: what names a request may use; and the time limits
// the database gives each API role, which a request applies when it takes that role.
class SchemaCache {
public:
    bool load(PgConnection& db, QString* error);

    const Table* table(const QString& name) const;
    QList<Function> functions(const QString& name) const { return m_functions.value(name); }
    const QList<ForeignKey>& foreignKeys() const { return m_foreignKeys; }
    RoleSettings roleSettings(const QString& role) const { return m_roleSettings.value(role); }
    // The database's schema version when this was read (it grows with every change of the schema).
    qint64 version() const { return m_version; }

private:
    QHash<QString, Table> m_tables;
    QHash<QString, QList<Function>> m_functions;
    QList<ForeignKey> m_foreignKeys;
    QHash<QString, RoleSettings> m_roleSettings;
    qint64 m_version = -1;
};

// The schema as last read, shared by all request workers. It is read again when the database announces
// a change, and when a name is missing and the database's schema version has moved on since; an unknown
// name alone never causes a reload.
class SchemaStore {
public:
    std::shared_ptr<const SchemaCache> current() const;
    bool reload(PgConnection& db, QString* error);
    // The current schema, read again first when the database's version differs from it.
    std::shared_ptr<const SchemaCache> refreshIfChanged(PgConnection& db);

private:
    mutable QMutex m_mutex;
    QMutex m_reloading;
    std::shared_ptr<const SchemaCache> m_current = std::make_shared<SchemaCache>();
};

qint64 schemaVersion(PgConnection& db);

}  // namespace velkaro::backend
