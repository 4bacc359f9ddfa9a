/*
 * Moves products between SQLite statements, Product records and row maps. For reading,
 * readProducts() wraps the running statement in a field reader that finds columns by name once,
 * and Product::fromFields() pulls its values from that reader row by row. For writing,
 * productRow() turns a record into a row map, from which productInsert() builds a parameterized
 * INSERT and backendProductRow() the backend's copy. The SELECT and the INSERT take their columns
 * from productColumns(), so both follow the declared schema.
 */
#include "data/product_rows.h"

#include "data/local_schema.h"
#include "models/record_json.h"

#include <sqlite3.h>

#include <QHash>

#include <array>
#include <limits>

namespace velkaro {

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. The id is put in by hand, ahead of the columns declared for the table.
const QStringList& productColumns() {
    static const QStringList columns = [] {
        QStringList out{QStringLiteral("id")};
        for (const DeclaredTable& table : declaredTables())
            if (table.name == QLatin1String("products"))
                for (const DeclaredColumn& column : table.columns) out << column.name;
        return out;
    }();
    return columns;
}

namespace {

// The current row of a statement, each product field at the column of its name (found once). The
// typed readings take SQLite's own values without a QVariant; a value of another kind goes through
// value() and the json:: readings, which raise the same RecordTypeError as a row map would.
class StatementFields : public ProductFields {
public:
    explicit StatementFields(sqlite3_stmt* stmt) : m_stmt(stmt) {
        // -1 marks a field the statement doesn't select; type() then reports it as NULL, so a
        // partial SELECT reads the missing fields as none.
        m_column.fill(-1);
        const int n = sqlite3_column_count(stmt);
        for (int c = 0; c < n; ++c) {
            const QString name = QString::fromUtf8(sqlite3_column_name(stmt, c));
            // When two result columns carry the same name, the first keeps the field, because a
            // field already placed is skipped. Columns that match no product field are ignored.
            for (int f = 0; f < kProductFieldCount; ++f)
                if (m_column[size_t(f)] < 0 && productFieldName(ProductField(f)) == name)
                    m_column[size_t(f)] = c;
        }
    }
    QVariant value(ProductField field) const override {
        const int c = m_column[size_t(field)];
        if (c < 0) return QVariant();
        if (isRepeatedProductText(field) && sqlite3_column_type(m_stmt, c) == SQLITE_TEXT)
            return shared(field, c);
        return sqliteColumnValue(m_stmt, c);
    }
    bool isNone(ProductField field) const override { return type(field) == SQLITE_NULL; }
    std::optional<QString> text(ProductField field) const override {
        switch (type(field)) {
            case SQLITE_NULL:
                return std::nullopt;
            case SQLITE_TEXT: {
                const int c = m_column[size_t(field)];
                if (isRepeatedProductText(field)) return shared(field, c);
                return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, c)),
                                         sqlite3_column_bytes(m_stmt, c));
            }
            default:
                return ProductFields::text(field);
        }
    }
    std::optional<double> real(ProductField field) const override {
        switch (type(field)) {
            case SQLITE_NULL:
                return std::nullopt;
            case SQLITE_INTEGER:
            case SQLITE_FLOAT:
                // SQLite converts an integer cell here, so a price stored as 5 reads as 5.0.
                return sqlite3_column_double(m_stmt, m_column[size_t(field)]);
            default:
                return ProductFields::real(field);
        }
    }
    std::optional<int> integer(ProductField field) const override {
        switch (type(field)) {
            case SQLITE_NULL:
                return std::nullopt;
            case SQLITE_INTEGER: {
                const qint64 v = sqlite3_column_int64(m_stmt, m_column[size_t(field)]);
                // SQLite integers have 64 bits. 2147483647 still fits an int and is returned,
                // while 2147483648 goes to the base reading.
                if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) return int(v);
                return ProductFields::integer(field);  // out of range: raises
            }
            default:
                return ProductFields::integer(field);
        }
    }
    // Reads a time stamp through the field's cache. A text seen before skips the check, since it
    // passed when it was stored; a new one is checked first and cached after, so a text that
    // raises is not kept. Other fields, and cells that aren't text, take the base reading.
    std::optional<json::LazyDateTime> dateTime(ProductField field) const override {
        if (type(field) != SQLITE_TEXT || !repeatedTime(field)) return ProductFields::dateTime(field);
        const int c = m_column[size_t(field)];
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, c));
        const int size = sqlite3_column_bytes(m_stmt, c);
        QHash<QByteArray, QString>& seen = m_seen[size_t(field)];
        // fromRawData() wraps SQLite's buffer without copying, which is enough for a lookup. The
        // key inserted below has to be a real copy, because SQLite may reuse that buffer on the
        // next step.
        const auto it = seen.constFind(QByteArray::fromRawData(bytes, size));
        if (it != seen.constEnd()) return json::LazyDateTime::fromCheckedText(*it);
        const QString text = QString::fromUtf8(bytes, size);
        std::optional<json::LazyDateTime> value = json::optLazyDateTime(text, productFieldName(field));  // raises
        if (seen.size() < kMaxShared) seen.insert(QByteArray(bytes, size), text);
        return value;
    }

private:
    int type(ProductField field) const {
        const int c = m_column[size_t(field)];
        return c < 0 ? SQLITE_NULL : sqlite3_column_type(m_stmt, c);
    }
    // Import times repeat down a list too: each distinct one is decoded and checked once.
    static bool repeatedTime(ProductField f) {
        return f == ProductField::created_at || f == ProductField::updated_at;
    }
    // Gives equal texts of one field a single implicitly shared QString, so a unit repeated over a
    // thousand rows needn't be decoded and allocated a thousand times.
    QString shared(ProductField field, int c) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, c));
        // The size is asked for after the text, so it counts the bytes of the UTF-8 form just
        // fetched.
        const int size = sqlite3_column_bytes(m_stmt, c);
        QHash<QByteArray, QString>& seen = m_seen[size_t(field)];
        const auto it = seen.constFind(QByteArray::fromRawData(text, size));
        if (it != seen.constEnd()) return *it;
        const QString value = QString::fromUtf8(text, size);
        if (seen.size() < kMaxShared) seen.insert(QByteArray(text, size), value);
        return value;
    }
    // Limit of distinct texts per field. Once it is reached, stored texts are still found, but new
    // ones are decoded on each row and not kept, which bounds the memory a long list can take.
    static constexpr qsizetype kMaxShared = 512;

    sqlite3_stmt* m_stmt;
    std::array<int, kProductFieldCount> m_column;
    // Per field: distinct texts already decoded (for a time, only those that parsed).
    mutable std::array<QHash<QByteArray, QString>, kProductFieldCount> m_seen;
};

}  // namespace

QList<Product> readProducts(SqliteConnection& connection, const QString& sql, const QVariantList& params) {
    QList<Product> products;
    std::optional<StatementFields> fields;
    connection.each(sql, params, [&](sqlite3_stmt* stmt) {
        // Built at the first row, when the statement is at hand, and reused for the rest: the
        // column search runs once and the text caches last for the whole query.
        if (!fields) fields.emplace(stmt);
        products.append(Product::fromFields(*fields));
    });
    return products;
}

const QString& productSelectSql() {
    static const QString sql = QStringLiteral("SELECT ") + productColumns().join(QStringLiteral(", ")) +
                               QStringLiteral(" FROM products");
    return sql;
}

// Values are bound as parameters and column names come from the schema list, so no text of the row
// enters the SQL. A row with "name" and "id" gives "INSERT INTO products (id, name) VALUES (?,
// ?)".
ProductInsert productInsert(const Row& row) {
    QStringList present, marks;
    ProductInsert insert;
    for (const QString& column : productColumns()) {
        // A column that is present with a null value is still inserted; one that is absent is left
        // to the table's default. Keys that aren't product columns are dropped.
        if (!row.contains(column)) continue;
        present << column;
        marks << QStringLiteral("?");
        insert.params << row.value(column);
    }
    insert.sql = QStringLiteral("INSERT INTO products (") + present.join(QStringLiteral(", ")) +
                 QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    return insert;
}

// The record's own time stamps are not used. The flag is stored as 1 or 0, since SQLite has no
// boolean type.
Row productRow(const Product& p, const QString& now) {
    using json::variant;
    return {{QStringLiteral("id"), p.id()},
            {QStringLiteral("company_id"), p.companyId()},
            {QStringLiteral("warehouse_id"), p.warehouseId()},
            {QStringLiteral("category_id"), p.categoryId()},
            {QStringLiteral("name"), p.name()},
            {QStringLiteral("sku"), variant(p.sku())},
            {QStringLiteral("barcode"), variant(p.barcode())},
            {QStringLiteral("description"), variant(p.description())},
            {QStringLiteral("cost_price"), p.costPrice().value_or(0.0)},
            {QStringLiteral("selling_price"), p.sellingPrice()},
            {QStringLiteral("quantity"), p.quantity()},
            {QStringLiteral("unit"), p.unit()},
            {QStringLiteral("min_stock"), p.minStock()},
            {QStringLiteral("max_stock"), p.maxStock().value_or(0)},
            {QStringLiteral("stock_zone"), stockZoneName(p.stockZone())},
            {QStringLiteral("image_url"), variant(p.imageUrl())},
            {QStringLiteral("is_public"), p.isPublic() ? 1 : 0},
            {QStringLiteral("b2c_price"), variant(p.b2cPrice())},
            {QStringLiteral("b2c_description"), variant(p.b2cDescription())},
            {QStringLiteral("product_type"), p.productType()},
            {QStringLiteral("created_at"), now},
            {QStringLiteral("updated_at"), now}};
}

// Works on a copy, so the local row keeps its integer flag. "selling_price" stays in the result
// next to "price".
QVariantMap backendProductRow(const Row& row) {
    QVariantMap out = row;
    out.insert(QStringLiteral("is_public"), json::flag(row, QStringLiteral("is_public")));
    out.insert(QStringLiteral("price"), row.value(QStringLiteral("selling_price")));
    return out;
}

}  // namespace velkaro
