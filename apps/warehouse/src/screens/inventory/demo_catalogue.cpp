/*
 * Fills a local database with fixed sample rows in one write transaction. The categories go in
 * first and the products after them, pointing to them by id; the "empty" kind stops between the
 * two steps. The rows are varied on purpose in their stock levels and absent values, so that the
 * screen's different displays have something to show.
 */
#include "screens/inventory/demo_catalogue.h"

#include <functional>

namespace velkaro::inventory {

// Any kind other than "empty" gives the full catalogue. The database is held by reference across
// the suspension, so it must outlive the task.
QCoro::Task<> seedDemoCatalogue(PowerSyncDb& db, QString kind) {
    const bool empty = kind == QLatin1String("empty");
    // The closure captures just the flag, by value, and builds the ids itself, so it refers to
    // nothing in the enclosing function.
    const std::function<void(Transaction&)> write = [empty](Transaction& tx) {
        const QString company = QString::fromLatin1(kDemoCompanyId);
        const QString warehouse = QString::fromLatin1(kDemoWarehouseId);
        const char* categories[][2] = {
            {"cat-drinks", "Напитки"}, {"cat-grocery", "Бакалея"}, {"cat-home", "Бытовая химия"}};
        // Ids are plain ASCII, but the names are Cyrillic and must be read as UTF-8; fromLatin1
        // would garble them.
        for (const auto& c : categories)
            tx.execute(
                QStringLiteral("INSERT INTO categories (id, company_id, name, created_at) VALUES (?, ?, ?, "
                               "'2025-01-10T09:00:00.000000')"),
                {QString::fromLatin1(c[0]), company, QString::fromUtf8(c[1])});
        if (empty) return;
        // A null pointer means the column has no value. Cost uses a negative number for that,
        // because 0 is a cost in its own right: the coffee is stored with 0, the carrier bag with
        // none.
        struct Item {
            const char* category;
            const char* name;
            const char* sku;
            const char* barcode;
            double cost;
            double price;
            int quantity, minStock, maxStock, sold;
        };
        // Quantities sit on different sides of the limits: the tea has 8 against a minimum of 10,
        // the oil 400 against a maximum of 60, the dish soap 0.
        const Item items[] = {
            {"cat-drinks", "Вода минеральная 0,5 л", "DR-001", "4870001000017", 25, 40, 120, 20, 200, 64},
            {"cat-drinks", "Сок яблочный 1 л", "DR-002", "4870001000024", 70, 110, 35, 10, 80, 21},
            {"cat-drinks", "Чай чёрный 100 пакетиков", "DR-003", "4870001000031", 180, 260, 8, 10, 50, 12},
            {"cat-drinks", "Кофе молотый 250 г", "DR-004", nullptr, 0, 540, 14, 5, 40, 3},
            {"cat-grocery", "Рис девзира 1 кг", "GR-001", "4870001000048", 120, 170, 60, 15, 150, 33},
            {"cat-grocery", "Мука высший сорт 2 кг", "GR-002", "4870001000055", 95, 140, 2, 10, 100, 18},
            {"cat-grocery", "Масло подсолнечное 1 л", "GR-003", "4870001000062", 150, 205, 400, 12, 60, 9},
            {"cat-grocery", "Сахар-песок 1 кг", "GR-004", "4870001000093", 78, 99.5, 1250, 50, 2000, 140},
            {"cat-home", "Средство для посуды 500 мл", "HC-001", "4870001000079", 85, 130, 0, 5, 40, 7},
            {"cat-home", "Стиральный порошок 3 кг", "HC-002", "4870001000086", 420, 590, 14, 5, 30, 20},
            {nullptr, "Пакет-майка большой", nullptr, nullptr, -1, 5, 3500, 100, 2000, 410},
        };
        // Ids follow the position in the table, demo-p1 to demo-p11, so a row inserted in the
        // middle renumbers those after it.
        int n = 0;
        for (const Item& i : items) {
            ++n;
            // Thirteen values fill the placeholders by position; the unit, is_public and both
            // timestamps are literals inside the statement. A new column needs its place in both
            // lists.
            tx.execute(
                QStringLiteral(
                    "INSERT INTO products (id, company_id, warehouse_id, category_id, name, sku, barcode, "
                    "cost_price, selling_price, quantity, unit, min_stock, max_stock, sold_last_30_days, "
                    "is_public, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'шт', ?, ?, "
                    "?, 0, '2025-01-10T09:00:00.000000', '2025-01-10T09:00:00.000000')"),
                {QStringLiteral("demo-p%1").arg(n), company, warehouse,
                 i.category ? QVariant(QString::fromLatin1(i.category)) : QVariant(),
                 QString::fromUtf8(i.name), i.sku ? QVariant(QString::fromLatin1(i.sku)) : QVariant(),
                 i.barcode ? QVariant(QString::fromLatin1(i.barcode)) : QVariant(),
                 i.cost < 0 ? QVariant() : QVariant(i.cost), i.price, i.quantity, i.minStock, i.maxStock,
                 i.sold});
        }
    };
    // Awaiting here keeps the closure alive in the coroutine frame until the transaction is over.
    co_await db.writeTransaction(write);
}

}  // namespace velkaro::inventory
