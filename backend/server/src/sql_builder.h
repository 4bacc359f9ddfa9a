#pragma once

#include "pg.h"
#include "query_parser.h"
#include "schema_cache.h"

#include <QSet>

namespace velkaro::backend {

struct Sql {
    QByteArray text;
    SqlParams params;
    // The first row is taken from the array of rows (a one-row answer is "[" row "]") rather than
    // computed in SQL, which would parse the whole array again for every page.
    bool firstFromRows = false;
};

// Every statement built here answers one row: total (or NULL), rows in the page, the rows as a JSON
// array, the first row as a JSON object (or NULL, see Sql::firstFromRows), and for inserts whether
// any row was new.
struct ReadRange {
    std::optional<qint64> limit;
    qint64 offset = 0;
};

struct InsertGroup {
    QStringList columns;
    QByteArray rowsJson;  // JSON array of objects
    int rowCount = 0;
};

enum class OnConflict { None, Merge, Ignore };

struct RpcCall {
    const Function* function = nullptr;
    QByteArray argsJson;  // JSON object of named arguments, or the whole body for a json parameter
    QStringList argNames;
};

// Builds SQL from a parsed request. Names come from the schema cache only (checked and quoted); every
// value a request carries becomes a bound parameter.
class SqlBuilder {
public:
    SqlBuilder(const SchemaCache& cache, const ApiQuery& query);

    Sql read(const Table& table, const ReadRange& range, bool count);
    Sql insert(const Table& table, const QList<InsertGroup>& groups, OnConflict conflict,
               const QStringList& conflictColumns, bool representation);
    Sql update(const Table& table, const QStringList& columns, const QByteArray& rowJson,
               bool representation);
    Sql remove(const Table& table, bool representation);
    Sql rpc(const RpcCall& call, const Table* resultTable, const ReadRange& range, bool count);

    static QString quoteIdent(const QString& name);

private:
    struct Relationship {
        const Table* target = nullptr;
        QStringList localColumns;
        QStringList targetColumns;
        bool toOne = false;
    };

    QString param(const SqlParam& value);
    QString newAlias();
    QString columnExpr(const Table& table, const QString& alias, const ColumnRef& ref);
    QString allColumns(const Table& table, const QString& alias);
    QString selectList(const Table& table, const QString& alias, const QString& path,
                       const QList<SelectNode>& nodes);
    QString embed(const Table& table, const QString& alias, const QString& path, const SelectNode& node);
    QString whereClause(const Table& table, const QString& alias, const QString& path,
                        const QList<SelectNode>& nodes);
    QString innerExists(const Table& table, const QString& alias, const QString& path,
                        const QList<SelectNode>& nodes);
    QString condition(const Table& table, const QString& alias, const Condition& c);
    QString leaf(const Table& table, const QString& alias, const Filter& f);
    QString orderBy(const Table& table, const QString& alias, const QString& path);
    QString paging(const QString& path, const ReadRange* top);
    Relationship resolve(const Table& from, const SelectNode& node);
    static QString join(const Relationship& r, const QString& parentAlias, const QString& childAlias);
    Sql wrapWrite(const QString& ctes, const Table& table, bool representation, bool insertedFlag);
    void checkPaths() const;
    static QString childPath(const QString& path, const SelectNode& node);

    const SchemaCache& m_cache;
    const ApiQuery& m_query;
    SqlParams m_params;
    int m_aliasCounter = 0;
    QSet<QString> m_paths;  // embed paths the select names; filters may only address these
};

}  // namespace velkaro::backend
