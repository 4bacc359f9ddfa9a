#pragma once

// The local products table as the data layer reads and writes it: one column list for every
// statement, and the row maps of a product for the local table and for the backend.

#include "data/power_sync_db.h"
#include "models/product.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace velkaro {

// Every column of the local products table, id first, in declaration order.
const QStringList& productColumns();

// "SELECT <every product column> FROM products"; callers append their conditions.
const QString& productSelectSql();

// The products of a statement over product columns (any of them, in any order), read by column
// index on the database worker, with no row map per product. Throws RecordTypeError on an
// unreadable row, as Product::fromJson does.
QList<Product> readProducts(SqliteConnection& connection, const QString& sql, const QVariantList& params);

// An INSERT of the product columns `row` carries, in list order, and its parameters.
struct ProductInsert {
    QString sql;
    QVariantList params;
};
ProductInsert productInsert(const Row& row);

// A new product's local row: the record's catalogue fields with its unit and product type, none as
// NULL, a missing cost price or maximum stock as 0, its stock zone by name, and both time stamps `now`.
Row productRow(const Product& product, const QString& now);

// The backend's copy of a local row: the same columns, the storefront flag as a boolean and the
// selling price under "price" as well.
QVariantMap backendProductRow(const Row& row);

}  // namespace velkaro
