/*
 * Builds the local SQLite tables and indexes from two constant lists of text, and brings an older
 * database file up to the same shape. The table list is parsed once into DeclaredTable values,
 * which drive both the CREATE TABLE text and the search for columns a file lacks; the index list
 * becomes ready statements. applyDeclaredSchema works in one transaction: tables and columns
 * first, then indexes, the removal of superseded ones, the sale day totals and the write queue's
 * newer columns. The write queue table itself is created only by applySyncOutboxSchema, and either
 * function can run first.
 */
#include "data/local_schema.h"

#include "data/sale_day_totals.h"
#include "data/sqlite_connection.h"

#include <QSet>

namespace velkaro {

namespace {

// Each entry: table name, then its columns after `id` as "name TYPE" pairs.
const char* const kTables[][2] = {
    {"companies", "name TEXT, owner_name TEXT, created_at TEXT, updated_at TEXT"},
    {"roles",
     "company_id TEXT, name TEXT, permissions TEXT, pin_code TEXT, is_system INTEGER, created_at TEXT"},
    {"warehouse_groups", "company_id TEXT, name TEXT, created_at TEXT"},
    {"employees",
     "company_id TEXT, name TEXT, role_id TEXT, pin_code TEXT, allowed_warehouses TEXT, is_active INTEGER, "
     "inn TEXT, passport_number TEXT, passport_issued_by TEXT, passport_issued_date TEXT, phone TEXT, "
     "photo_url TEXT, salary_type TEXT, salary_amount REAL, salary_auto_deduct INTEGER, created_at TEXT, "
     "updated_at TEXT"},
    {"warehouses",
     "organization_id TEXT, group_id TEXT, name TEXT, address TEXT, latitude REAL, longitude REAL, "
     "floor_info TEXT, is_active INTEGER, created_at TEXT, updated_at TEXT"},
    {"categories",
     "company_id TEXT, name TEXT, parent_id TEXT, sort_order INTEGER, image_url TEXT, created_at TEXT"},
    {"products",
     "company_id TEXT, warehouse_id TEXT, category_id TEXT, name TEXT, sku TEXT, barcode TEXT, "
     "description TEXT, cost_price REAL, selling_price REAL, quantity INTEGER, unit TEXT, min_stock INTEGER, "
     "max_stock INTEGER, sold_last_30_days INTEGER, days_of_stock_left REAL, stock_zone TEXT, "
     "last_sold_at TEXT, image_url TEXT, is_public INTEGER, b2c_description TEXT, b2c_price REAL, "
     "product_type TEXT, created_at TEXT, updated_at TEXT"},
    {"product_images", "product_id TEXT, image_url TEXT, sort_order INTEGER, created_at TEXT"},
    {"sales",
     "company_id TEXT, employee_id TEXT, client_id TEXT, client_name TEXT, warehouse_id TEXT, "
     "total_amount REAL, discount_amount REAL, received_amount REAL, payment_method TEXT, status TEXT, "
     "notes TEXT, sale_type TEXT, created_at TEXT, updated_at TEXT"},
    {"sale_items",
     "sale_id TEXT, product_id TEXT, product_name TEXT, quantity INTEGER, selling_price REAL, "
     "cost_price REAL, discount_amount REAL, item_type TEXT, executor_id TEXT, executor_name TEXT, "
     "created_at TEXT"},
    {"arrivals",
     "company_id TEXT, employee_id TEXT, warehouse_id TEXT, supplier TEXT, status TEXT, total_amount REAL, "
     "notes TEXT, created_at TEXT, updated_at TEXT"},
    {"arrival_items",
     "arrival_id TEXT, product_id TEXT, product_name TEXT, quantity INTEGER, cost_price REAL, "
     "selling_price REAL, created_at TEXT"},
    {"transfers",
     "company_id TEXT, from_warehouse_id TEXT, to_warehouse_id TEXT, from_warehouse_name TEXT, "
     "to_warehouse_name TEXT, sender_employee_id TEXT, sender_employee_name TEXT, receiver_employee_id TEXT, "
     "receiver_employee_name TEXT, status TEXT, total_amount REAL, sender_notes TEXT, receiver_notes TEXT, "
     "sender_photos TEXT, receiver_photos TEXT, pricing_mode TEXT, created_at TEXT, updated_at TEXT"},
    {"transfer_items",
     "transfer_id TEXT, product_id TEXT, product_name TEXT, product_sku TEXT, product_barcode TEXT, "
     "quantity_sent INTEGER, quantity_received INTEGER, cost_price REAL, created_at TEXT"},
    {"audits",
     "company_id TEXT, warehouse_id TEXT, warehouse_name TEXT, employee_id TEXT, employee_name TEXT, "
     "type TEXT, status TEXT, category_id TEXT, category_name TEXT, notes TEXT, started_at TEXT, "
     "completed_at TEXT, created_at TEXT, updated_at TEXT"},
    {"audit_items",
     "audit_id TEXT, product_id TEXT, product_name TEXT, product_sku TEXT, product_barcode TEXT, "
     "product_image_url TEXT, snapshot_quantity INTEGER, movements_during_audit INTEGER, "
     "actual_quantity INTEGER, cost_price REAL, is_checked INTEGER, comment TEXT, photos TEXT, "
     "created_at TEXT"},
    {"services",
     "company_id TEXT, name TEXT, category TEXT, description TEXT, price REAL, duration_minutes INTEGER, "
     "is_active INTEGER, image_url TEXT, created_at TEXT, updated_at TEXT"},
    {"clients",
     "company_id TEXT, name TEXT, phone TEXT, email TEXT, type TEXT, total_spent REAL, debt REAL, "
     "purchases_count INTEGER, notes TEXT, is_active INTEGER, created_at TEXT, updated_at TEXT"},
    {"write_offs",
     "company_id TEXT, warehouse_id TEXT, employee_id TEXT, employee_name TEXT, total_cost REAL, "
     "items_count INTEGER, status TEXT, created_at TEXT"},
    {"write_off_items",
     "write_off_id TEXT, product_id TEXT, product_name TEXT, quantity INTEGER, cost_price REAL, reason TEXT, "
     "comment TEXT, created_at TEXT"},
    {"employee_expenses",
     "company_id TEXT, warehouse_id TEXT, employee_id TEXT, employee_name TEXT, amount REAL, comment TEXT, "
     "created_by TEXT, status TEXT, deleted_by TEXT, deleted_at TEXT, created_at TEXT"},
    {"payment_methods",
     "company_id TEXT, name TEXT, is_active INTEGER, qr_image_url TEXT, created_at TEXT, updated_at TEXT"},
    {"store_categories",
     "name TEXT, name_kg TEXT, icon TEXT, color TEXT, sort_order INTEGER, is_active INTEGER, created_at "
     "TEXT"},
    {"warehouse_store_categories", "warehouse_id TEXT, store_category_id TEXT, created_at TEXT"},
    {"product_modifier_groups",
     "product_id TEXT, name TEXT, type TEXT, min_selections INTEGER, max_selections INTEGER, "
     "sort_order INTEGER, created_at TEXT"},
    {"product_modifiers",
     "group_id TEXT, name TEXT, price_delta REAL, is_default INTEGER, is_available INTEGER, "
     "sort_order INTEGER, created_at TEXT"},
    {"delivery_order_item_modifiers",
     "order_item_id TEXT, modifier_id TEXT, modifier_name TEXT, group_name TEXT, price_delta REAL, "
     "created_at TEXT"},
    {"recipes", "dish_id TEXT, ingredient_id TEXT, quantity_required REAL, created_at TEXT"},
};

// Index name, table and columns.
const char* const kIndexes[][3] = {
    {"idx_product_images_product", "product_images", "product_id, sort_order"},
    {"idx_sale_items_sale", "sale_items", "sale_id"},
    {"idx_sale_items_product", "sale_items", "product_id"},
    {"idx_arrival_items_arrival", "arrival_items", "arrival_id"},
    {"idx_transfer_items_transfer", "transfer_items", "transfer_id"},
    // A stock count's lines by count, holding what its losses are worked out from, so a period's losses
    // are read from the index alone.
    {"idx_audit_items_audit_counts", "audit_items",
     "audit_id, is_checked, actual_quantity, snapshot_quantity, movements_during_audit, cost_price"},
    {"idx_write_off_items_write_off", "write_off_items", "write_off_id"},
    {"idx_product_modifier_groups_product", "product_modifier_groups", "product_id"},
    {"idx_product_modifiers_group", "product_modifiers", "group_id"},
    {"idx_recipes_dish", "recipes", "dish_id"},
    {"idx_recipes_ingredient", "recipes", "ingredient_id"},
    {"idx_warehouse_store_categories_warehouse", "warehouse_store_categories", "warehouse_id"},
    // A period's sales by company; it also holds what the dashboard reads of each sale (status, kind,
    // warehouse, amount), so a long period's amounts are read from the index alone.
    {"idx_sales_company_period", "sales", "company_id, created_at, status, sale_type, warehouse_id, total_amount"},
    {"idx_sales_client_created", "sales", "client_id, created_at"},
    {"idx_sales_employee_created", "sales", "employee_id, created_at"},
    // A warehouse's orders by status (the open table orders, the kitchen's sales) in time order.
    {"idx_sales_warehouse_status_created", "sales", "warehouse_id, status, created_at"},
    // The kitchen analytics' expenses of one warehouse.
    {"idx_employee_expenses_warehouse", "employee_expenses", "warehouse_id"},
    {"idx_products_warehouse_name", "products", "warehouse_id, name"},
    {"idx_products_warehouse_barcode", "products", "warehouse_id, barcode"},
    {"idx_products_company", "products", "company_id"},
    // The dashboard's and the journal's period filters.
    {"idx_arrivals_company_created", "arrivals", "company_id, created_at"},
    {"idx_transfers_company_created", "transfers", "company_id, created_at"},
    {"idx_audits_company_created", "audits", "company_id, created_at"},
    {"idx_write_offs_company_created", "write_offs", "company_id, created_at"},
    {"idx_employee_expenses_company_created", "employee_expenses", "company_id, created_at"},
    {"idx_employee_expenses_employee_created", "employee_expenses", "employee_id, created_at"},
    {"idx_products_company_warehouse", "products", "company_id, warehouse_id"},
};

// The column text is parsed strictly by its separators: a comma and one space between columns, one
// space between name and type. "name TEXT, created_at TEXT" gives {name, TEXT} and {created_at,
// TEXT}. Written as "a TEXT,b TEXT", the pair would stay one piece and give column a the type
// "TEXT,b".
QList<DeclaredTable> buildTables() {
    QList<DeclaredTable> tables;
    for (const auto& entry : kTables) {
        // The column list leaves out `id`, which applyDeclaredSchema puts in front itself; an `id`
        // in kTables would be declared twice and CREATE TABLE would fail.
        DeclaredTable t{QString::fromLatin1(entry[0]), {}};
        for (const QString& column : QString::fromLatin1(entry[1]).split(QStringLiteral(", "))) {
            const QStringList parts = column.split(u' ');
            // Only the first two words are kept, so a constraint or default written after the type
            // would be dropped without an error. A name without a type breaks the precondition of
            // at(1).
            t.columns.append({parts.at(0), parts.at(1)});
        }
        tables.append(t);
    }
    return tables;
}

}  // namespace

// AUTOINCREMENT keeps seq rising and never reuses a number, even after the newest rows are
// deleted, so seq gives the order of queueing. The UNIQUE id refuses a second row with the same
// id. A column added here must also go into addSyncOutboxColumns, or files that already have the
// table will not get it.
const char* const kSyncOutboxDdl =
    "CREATE TABLE IF NOT EXISTS sync_outbox ("
    "seq INTEGER PRIMARY KEY AUTOINCREMENT, "
    "id TEXT NOT NULL UNIQUE, "
    "table_name TEXT NOT NULL, "
    "operation TEXT NOT NULL, "
    "payload TEXT NOT NULL, "
    "created_at TEXT NOT NULL, "
    "attempts INTEGER NOT NULL DEFAULT 0, "
    "last_error TEXT, "
    "synced_at TEXT, "
    "company_id TEXT, "
    "rejected_at TEXT, "
    "document_id TEXT)";

// Rows with the same synced_at, NULL included, lie together in seq order, so the unsynced rows can
// be read oldest first without a sort.
const char* const kSyncOutboxIndexDdl =
    "CREATE INDEX IF NOT EXISTS idx_sync_outbox_pending ON sync_outbox(synced_at, seq)";

// The list is parsed on the first call and kept until the program ends, so the returned reference
// stays valid. C++ makes the first initialisation of a local static safe when several threads call
// at once.
const QList<DeclaredTable>& declaredTables() {
    static const QList<DeclaredTable> tables = buildTables();
    return tables;
}

// IF NOT EXISTS compares the index name only. If the columns of an entry change under the same
// name, files that have the index keep the old columns; a changed index therefore needs a new name
// and a DROP of the old one in applyDeclaredSchema.
const QStringList& localIndexStatements() {
    static const QStringList statements = [] {
        QStringList list;
        // The three texts of an entry fill %1, %2 and %3: the idx_recipes_dish entry becomes
        // "CREATE INDEX IF NOT EXISTS idx_recipes_dish ON recipes(dish_id)".
        for (const auto& i : kIndexes)
            list.append(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2(%3)")
                            .arg(QLatin1String(i[0]), QLatin1String(i[1]), QLatin1String(i[2])));
        // The till's completed sales by amount: a long period's middle amount is reached by walking half
        // of them in order instead of reading and sorting every one.
        list.append(
            QStringLiteral(
                "CREATE INDEX IF NOT EXISTS %1 ON sales(company_id, total_amount, created_at, "
                "warehouse_id) WHERE status = 'completed' AND (sale_type = 'pos' OR sale_type IS NULL)")
                .arg(QLatin1String(kSalesTillAmountIndex)));
        return list;
    }();
    return statements;
}

namespace {

// Columns the write queue gained after its first release; a file written before has them added.
void addSyncOutboxColumns(SqliteConnection& connection) {
    // These columns allow NULL and have no default, so rows already in the queue read NULL in
    // them. SQLite would refuse to add a NOT NULL column without a default.
    static const DeclaredColumn added[] = {{QStringLiteral("company_id"), QStringLiteral("TEXT")},
                                           {QStringLiteral("rejected_at"), QStringLiteral("TEXT")},
                                           // Rows of one posting share it; rows queued before have none.
                                           {QStringLiteral("document_id"), QStringLiteral("TEXT")}};
    QSet<QString> present;
    const Rows info = connection.query(QStringLiteral("SELECT name FROM pragma_table_info(?)"),
                                       {QStringLiteral("sync_outbox")});
    if (info.isEmpty()) return;  // not created yet: it is created whole
    for (const Row& r : info) present.insert(r.value(QStringLiteral("name")).toString());
    // SQLite's ADD COLUMN has no IF NOT EXISTS form and fails on a duplicate name, so the check
    // against the present names is what lets this run again on an up-to-date file.
    for (const DeclaredColumn& c : added)
        if (!present.contains(c.name))
            connection.exec(QStringLiteral("ALTER TABLE sync_outbox ADD COLUMN %1 %2").arg(c.name, c.type));
}

}  // namespace

// Must be called with no transaction open on the connection, since SQLite does not nest BEGIN. It
// can be run again on the same file: a step whose result is already there changes nothing.
void applyDeclaredSchema(SqliteConnection& connection) {
    // IMMEDIATE takes the write lock at once, so a competing writer shows up here and not halfway
    // through the changes. It stands before the try because a failed BEGIN leaves nothing to roll
    // back.
    connection.exec(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        for (const DeclaredTable& t : declaredTables()) {
            // The key goes first, then the declared columns in their order; roles becomes "id TEXT
            // NOT NULL PRIMARY KEY, company_id TEXT, name TEXT" and so on.
            QStringList columns{QStringLiteral("id TEXT NOT NULL PRIMARY KEY")};
            for (const DeclaredColumn& c : t.columns) columns.append(c.name + u' ' + c.type);
            // A table that already exists is left exactly as it is, with its rows, even if it
            // lacks declared columns; the comparison below fills those in.
            connection.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)")
                                .arg(t.name, columns.join(QStringLiteral(", "))));
            // Read after the CREATE, so a new table shows all its columns and gets no ALTER. A
            // products table from before b2c_price gets "ALTER TABLE products ADD COLUMN b2c_price
            // REAL".
            QSet<QString> present;
            const Rows info =
                connection.query(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {t.name});
            for (const Row& r : info) present.insert(r.value(QStringLiteral("name")).toString());
            // Only names are compared. A type changed in kTables reaches new files but not a
            // column that already exists, and a renamed column is added as a new, empty one beside
            // the old.
            for (const DeclaredColumn& c : t.columns) {
                if (!present.contains(c.name))
                    connection.exec(
                        QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(t.name, c.name, c.type));
            }
        }
        // The indexes come after the whole table loop because CREATE INDEX fails when a column it
        // names is missing, as it could be in an older file.
        for (const QString& statement : localIndexStatements()) connection.exec(statement);
        // Replaced by a wider index that starts with the same columns.
        connection.exec(QStringLiteral("DROP INDEX IF EXISTS idx_sales_company_created"));
        // IF EXISTS makes these drops do nothing in a file that never had the old indexes.
        connection.exec(QStringLiteral("DROP INDEX IF EXISTS idx_sales_warehouse_created"));
        connection.exec(QStringLiteral("DROP INDEX IF EXISTS idx_audit_items_audit"));
        // Runs on the same connection before COMMIT and after the sales table has its declared
        // columns, so its changes are kept or undone together with the rest.
        applySaleDayTotals(connection);
        // Does nothing when the queue table is absent; applySyncOutboxSchema later creates it with
        // these columns already in place.
        addSyncOutboxColumns(connection);
        // COMMIT is inside the try because it can fail too, for example on a full disk, and the
        // transaction must then be rolled back like after any other failed step.
        connection.exec(QStringLiteral("COMMIT"));
    } catch (...) {
        connection.rollbackQuietly();
        // Rethrows the same exception with its type, so the caller sees the step that failed and
        // not the rollback.
        throw;
    }
}

// Opens no transaction of its own. Each step can be repeated, so a run that stopped partway is
// completed by calling it again.
void applySyncOutboxSchema(SqliteConnection& connection) {
    connection.exec(QString::fromLatin1(kSyncOutboxDdl));
    // The table exists by now, so the early return for a missing table is not taken: a new table
    // already has the columns and an older one gains them.
    addSyncOutboxColumns(connection);
    connection.exec(QString::fromLatin1(kSyncOutboxIndexDdl));
}

}  // namespace velkaro
