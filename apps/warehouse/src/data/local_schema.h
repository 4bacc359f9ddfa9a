#pragma once

// The local tables: the declared tables with their columns, the write queue and the indexes
// the queries need.

#include <QList>
#include <QString>
#include <QStringList>

namespace velkaro {

class SqliteConnection;

struct DeclaredColumn {
    QString name;
    QString type;  // TEXT, INTEGER or REAL
};

struct DeclaredTable {
    QString name;
    QList<DeclaredColumn> columns;  // after the implicit `id` TEXT primary key
};

// The declared tables, in declaration order.
const QList<DeclaredTable>& declaredTables();

// Indexes that speed up the program's queries; they change no result.
const QStringList& localIndexStatements();
// Of them, the till's completed sales by company and amount (a partial index: a statement names the
// till's completed sales as `status = 'completed' AND (sale_type = 'pos' OR sale_type IS NULL)`).
inline constexpr const char* kSalesTillAmountIndex = "idx_sales_till_amount";

extern const char* const kSyncOutboxDdl;
extern const char* const kSyncOutboxIndexDdl;

// Creates missing declared tables, adds declared columns missing from a file written by an older
// build (columns it does not know are kept), and creates the indexes. One transaction: either all
// of it is applied or none. A write queue table written by an older build gains its newer columns
// here too. Throws DatabaseError.
void applyDeclaredSchema(SqliteConnection& connection);

// Creates the write queue table and its index (both idempotent), adding the newer columns to an
// older table.
void applySyncOutboxSchema(SqliteConnection& connection);

}  // namespace velkaro
