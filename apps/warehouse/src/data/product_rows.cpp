#include "data/product_rows.h"

#include "data/local_schema.h"
#include "models/record_json.h"

namespace velkaro {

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

const QString& productSelectSql() {
    static const QString sql = QStringLiteral("SELECT ") + productColumns().join(QStringLiteral(", ")) +
                               QStringLiteral(" FROM products");
    return sql;
}

ProductInsert productInsert(const Row& row) {
    QStringList present, marks;
    ProductInsert insert;
    for (const QString& column : productColumns()) {
        if (!row.contains(column)) continue;
        present << column;
        marks << QStringLiteral("?");
        insert.params << row.value(column);
    }
    insert.sql = QStringLiteral("INSERT INTO products (") + present.join(QStringLiteral(", ")) +
                 QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    return insert;
}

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

QVariantMap backendProductRow(const Row& row) {
    QVariantMap out = row;
    out.insert(QStringLiteral("is_public"), json::flag(row, QStringLiteral("is_public")));
    out.insert(QStringLiteral("price"), row.value(QStringLiteral("selling_price")));
    return out;
}

}  // namespace velkaro
