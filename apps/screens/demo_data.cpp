/*
 * Builds a demo company from constant tables: rows for the local database, JSON rows for staff,
 * requests and clients, and a stored session. Seeding draws the photos first, collects the
 * addresses of those that were saved, and then writes the rows in one transaction chosen by the
 * content flags. The pieces are tied together by fixed string ids: warehouses name groups,
 * employees name roles and warehouses, and orders and recipes name dishes. An id changed in one
 * table therefore has to be changed wherever it is repeated, including inside the SQL texts.
 */
#include "demo_data.h"

#include <QDateTime>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <functional>
#include <utility>

namespace velkaro::screens {

namespace {

// One fixed time for the seeded catalogue rows, so they are the same on every run. Only the open
// table orders take their times from the clock, written in this same shape: six fraction digits
// and no zone.
const QString kCreated = QStringLiteral("2025-01-10T09:00:00.000000");

// Names in these tables are UTF-8 and must be read with fromUtf8; ids are plain ASCII, which is
// why fromLatin1 is enough for them.
struct DemoGroup {
    const char* id;
    const char* name;
};
// The warehouses below refer to these ids. No warehouse names "g-kant", so that group stays empty.
const DemoGroup kGroups[] = {{"g-bishkek", "Бишкек"}, {"g-osh", "Ош"}, {"g-kant", "Кант"}};

// A null group or address means the warehouse has none: it becomes an empty QVariant in the
// database row and a JSON null in the session.
struct DemoWarehouse {
    const char* id;
    const char* name;
    const char* group;
    const char* address;
};
// Shared by the database seeding and the stored session, so both list the same warehouses. "w-1"
// must stay here, because kWarehouseId and the employees' allowed warehouses name it.
const DemoWarehouse kWarehouses[] = {
    {"w-1", "Центральный склад", "g-bishkek", "ул. Киевская, 77, Бишкек"},
    {"w-2", "Магазин на Дордое", "g-bishkek", "рынок Дордой, контейнер 14"},
    {"w-3", "Ош Базар", "g-osh", "ул. Ленина, 205, Ош"},
    {"w-4", "Склад без группы", nullptr, nullptr},
    {"w-5", "Точка у аэропорта", nullptr, "Манас, терминал 1"},
};

struct DemoCategory {
    const char* id;
    const char* name;
};
const DemoCategory kCategories[] = {
    {"cat-drinks", "Напитки"}, {"cat-grocery", "Бакалея"}, {"cat-home", "Бытовая химия"}};

// A product has no id of its own: its position, counted from 1, gives both "demo-pN" and
// "product-N.jpg". Adding or moving a row before the end shifts those numbers, and the storefront
// updates and extra photos at the end of the seeding would then hit other products.
struct DemoProduct {
    const char* category;
    const char* name;
    const char* sku;
    const char* barcode;
    // Zero is kept as a real cost of 0, as for the ground coffee; only a negative value, as for
    // the carrier bag, leaves the column without a value.
    double cost;  // below zero: no cost price
    double price;
    int quantity, minStock, maxStock, sold;
    unsigned photo;  // the photo's colour; 0: no photo
};
// Every stock zone: empty, low, normal and over the maximum.
const DemoProduct kProducts[] = {
    {"cat-drinks", "Вода минеральная 0,5 л", "DR-001", "4870001000017", 25, 40, 120, 20, 200, 64, 0x38BDF8},
    {"cat-drinks", "Сок яблочный 1 л", "DR-002", "4870001000024", 70, 110, 35, 10, 80, 21, 0xF59E0B},
    {"cat-drinks", "Чай чёрный 100 пакетиков", "DR-003", "4870001000031", 180, 260, 8, 10, 50, 12, 0},
    {"cat-drinks", "Кофе молотый 250 г", "DR-004", nullptr, 0, 540, 14, 5, 40, 3, 0x92400E},
    {"cat-grocery", "Рис девзира 1 кг", "GR-001", "4870001000048", 120, 170, 60, 15, 150, 33, 0},
    {"cat-grocery", "Мука высший сорт 2 кг", "GR-002", "4870001000055", 95, 140, 2, 10, 100, 18, 0},
    {"cat-grocery", "Масло подсолнечное 1 л", "GR-003", "4870001000062", 150, 205, 400, 12, 60, 9, 0xEAB308},
    {"cat-grocery", "Сахар-песок 1 кг", "GR-004", "4870001000093", 78, 99.5, 1250, 50, 2000, 140, 0},
    {"cat-home", "Средство для посуды 500 мл", "HC-001", "4870001000079", 85, 130, 0, 5, 40, 7, 0x22C55E},
    {"cat-home", "Стиральный порошок 3 кг", "HC-002", "4870001000086", 420, 590, 14, 5, 30, 20, 0},
    {nullptr, "Пакет-майка большой", nullptr, nullptr, -1, 5, 3500, 100, 2000, 410, 0},
};

// Written only together with the dishes, unlike kCategories, which is written whatever the content
// flags say.
const DemoCategory kDishCategories[] = {
    {"cat-soups", "Супы"}, {"cat-hot", "Горячее"}, {"cat-desserts", "Десерты"}};

// The id is explicit here because it is used elsewhere: it names the photo file, and the table
// orders, the recipe and the modifiers refer to it.
struct DemoDish {
    const char* id;
    const char* category;
    const char* name;
    double price;
    // Stored in is_public, the same column that marks ordinary products as offered in the
    // storefront.
    bool onMenu;     // false: on the stop list
    unsigned photo;  // the photo's colour; 0: no photo
};
// The table orders repeat these names and prices by hand, so a price changed here must be changed
// there too, or an order will disagree with the menu.
const DemoDish kDishes[] = {
    {"dish-1", "cat-hot", "Плов по-ошски", 350.6, true, 0xD97706},
    {"dish-2", "cat-soups", "Шорпо из баранины", 280, true, 0xB45309},
    {"dish-3", "cat-hot", "Лагман уйгурский", 320, false, 0xDC2626},
    {"dish-4", "cat-desserts", "Чак-чак с мёдом", 150, true, 0},
    {"dish-5", "cat-soups", "Борщ", 240, true, 0x9F1239},
};

// Cost and stock count in the same unit, and so do the recipe amounts: 0.15 of "ing-1" is 0.15 kg
// at 650 per kg.
struct DemoIngredient {
    const char* id;
    const char* name;
    double cost;  // per unit
    double stock;
    const char* unit;
};
const DemoIngredient kIngredients[] = {
    {"ing-1", "Говядина", 650, 12.35, "кг"},  {"ing-2", "Рис девзира", 180, 24.5, "кг"},
    {"ing-3", "Морковь", 45, 8.75, "кг"},     {"ing-4", "Масло хлопковое", 210, 6.4, "л"},
    {"ing-5", "Лепёшка", 25, 40, "шт"},
};
// The pilaf's technical card: ingredient and amount for one portion.
const std::pair<const char*, double> kPilafRecipe[] = {{"ing-1", 0.15}, {"ing-2", 0.2}, {"ing-3", 0.12}, {"ing-4", 0.03}};

// The id also names the photo file, for example "s-1.jpg". A null category or description is
// stored as a missing value, not as an empty text.
struct DemoService {
    const char* id;
    const char* name;
    const char* category;
    const char* description;
    double price;
    bool active;
    unsigned photo;  // the photo's colour; 0: no photo
};
// Read from the local copy, as when the backend cannot be reached: by name, A to Z.
const DemoService kServices[] = {
    {"s-1", "Доставка по городу", "Доставка", "В пределах Бишкека, в течение дня", 200, true, 0x0EA5E9},
    {"s-2", "Подарочная упаковка", "Упаковка", nullptr, 150, true, 0xEC4899},
    {"s-3", "Сборка мебели", "Монтаж", "Шкафы, кровати и столы; цена за час работы", 1500.5, true, 0},
    {"s-4", "Установка кондиционера", nullptr, "Выезд мастера и монтаж блока", 4500, false, 0x22C55E},
    {"s-5", "Гравировка", "Подарки", "Надпись на посуде или брелоке", 350, true, 0},
};

// Keeps a missing text apart from an empty one: a null pointer gives an invalid QVariant, while ""
// gives an empty string.
QVariant text(const char* value) {
    return value ? QVariant(QString::fromUtf8(value)) : QVariant();
}

// Mirrors the columns that the seeding writes for a warehouse. The group and address keys are
// present even without a value, then holding JSON null.
QJsonObject warehouseJson(const DemoWarehouse& w) {
    return {{"id", w.id},
            {"organization_id", kCompanyId},
            {"name", QString::fromUtf8(w.name)},
            {"group_id", w.group ? QJsonValue(w.group) : QJsonValue()},
            {"address", w.address ? QJsonValue(QString::fromUtf8(w.address)) : QJsonValue()},
            {"is_active", true},
            {"created_at", "2025-01-01T09:00:00.000"},
            {"updated_at", "2025-01-01T09:00:00.000"}};
}

// Fills the fields common to the staff rows; `more` adds the optional ones and may also replace a
// common one.
QJsonObject employeeRow(const char* id, const char* name, const char* login, const QJsonValue& role,
                        bool active, const QJsonObject& more = {}) {
    QJsonObject row{
        {"id", id},        {"company_id", kCompanyId}, {"name", QString::fromUtf8(name)}, {"pin_code", login},
        {"role_id", role}, {"is_active", active},      {"salary_type", "monthly"}};
    // Inserting an existing key replaces its value, so `more` wins: the employee paid by a share
    // of sales turns "monthly" into "percent_sales" this way. Filling the common fields after this
    // loop would undo that.
    for (auto it = more.begin(); it != more.end(); ++it) row.insert(it.key(), it.value());
    return row;
}

// The permissions stay one string, names in braces separated by commas, and are not turned into a
// JSON array.
QJsonObject roleRow(const char* id, const char* name, const char* permissions, bool system = false) {
    return {{"id", id},
            {"company_id", kCompanyId},
            {"name", QString::fromUtf8(name)},
            {"permissions", permissions},
            {"is_system", system}};
}

}  // namespace

namespace {

// Open table orders of the café: two cooking (one of them late, with a note), one ready to serve, and
// one taken at the bar, outside the terminal's six tables. Times are minutes before `now`.
void writeTableOrders(Transaction& tx, const QString& company, const QDateTime& now) {
    // Name and price are stored with the line itself, so an order can be written even when the
    // dishes are not seeded.
    struct Line {
        const char* dish;
        const char* name;
        int quantity;
        double price;
    };
    // The table's label ends up in the sale's client_name column, as there is no separate table
    // column in the insert.
    struct Order {
        const char* id;
        const char* table;
        const char* status;
        int minutesAgo;
        const char* notes;
        QList<Line> lines;
    };
    const QList<Order> orders{
        {"demo-order-1", "Стол №1", "pending", 4, "Без лука, соус отдельно",
         {{"dish-1", "Плов по-ошски", 2, 350.6}, {"dish-2", "Шорпо из баранины", 1, 280}}},
        {"demo-order-2", "Стол №2", "ready", 11, "", {{"dish-5", "Борщ", 2, 240}, {"dish-4", "Чак-чак с мёдом", 2, 150}}},
        {"demo-order-3", "Стол №5", "pending", 21, "", {{"dish-1", "Плов по-ошски", 3, 350.6}}},
        {"demo-order-4", "Бар", "pending", 0, "С собой", {{"dish-4", "Чак-чак с мёдом", 1, 150}}},
    };
    // Counts on across the orders and is not reset for each one, which keeps the line ids unique:
    // the four orders give demo-order-line-1 to demo-order-line-6.
    int n = 0;
    for (const Order& o : orders) {
        // The extra 20 seconds put even the order of 0 minutes ago slightly in the past; an order
        // of 4 minutes ago is 260 seconds old. The trailing "000" is literal text that pads
        // milliseconds to six digits, as in kCreated.
        const QString at = now.addSecs(-60 * o.minutesAgo - 20).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz000"));
        double total = 0;
        for (const Line& l : o.lines) {
            // Summed from the same lines that are stored, so total and lines agree: the first
            // order is 2 × 350.6 + 280 = 981.2.
            total += l.quantity * l.price;
            tx.execute(QStringLiteral("INSERT INTO sale_items (id, sale_id, product_id, product_name, quantity, "
                                      "selling_price, cost_price, discount_amount, item_type, created_at) "
                                      "VALUES (?, ?, ?, ?, ?, ?, 0, 0, 'product', ?)"),
                       {QStringLiteral("demo-order-line-%1").arg(++n), QString::fromLatin1(o.id),
                        QString::fromLatin1(l.dish), QString::fromUtf8(l.name), l.quantity, l.price, at});
        }
        // Written after its lines because the total is known only then. A received amount of 0
        // leaves the whole sum unpaid.
        tx.execute(QStringLiteral("INSERT INTO sales (id, company_id, warehouse_id, client_name, total_amount, "
                                  "discount_amount, payment_method, status, notes, received_amount, sale_type, "
                                  "created_at, updated_at) VALUES (?, ?, ?, ?, ?, 0, 'cash', ?, ?, 0, 'pos', ?, ?)"),
                   {QString::fromLatin1(o.id), company, QString::fromLatin1(kWarehouseId), QString::fromUtf8(o.table),
                    total, QString::fromLatin1(o.status), QString::fromUtf8(o.notes), at, at});
    }
}

}  // namespace

// The ids are fixed and the statements are plain inserts with no clearing beforehand, so the
// database must not hold these rows yet. The content, folder and address function are taken by
// value and live in the coroutine; the database is a reference and must outlive the wait.
QCoro::Task<> seedDemoDatabase(PowerSyncDb& db, DemoContent content, QString photoDir,
                               std::function<QString(const QString&)> photoUrl) {
    // Keyed by the product's position from 1. A photo that could not be saved gets no entry, and
    // its product is then written without an image address instead of with a dead one.
    QHash<int, QString> photos;
    if (content.products) {
        QDir().mkpath(photoDir);
        int n = 0;
        for (const DemoProduct& p : kProducts) {
            // Counted before the check for a photo, so products without one use up a number too:
            // the dish soap is the fifth product with a photo but gets product-9.jpg. The insert
            // loop counts the same way, which is what makes the lookup match.
            ++n;
            if (!p.photo) continue;
            const QString name = QStringLiteral("product-%1.jpg").arg(n);
            // The name is decoded before its first letter is cut off; taking one byte of the UTF-8
            // text would split a Cyrillic letter.
            if (drawDemoPhoto(QDir(photoDir).filePath(name), QString::fromUtf8(p.name).left(1), p.photo))
                photos.insert(n, photoUrl(name));
        }
    }
    // Keyed by dish id, not by position, so the order of the dishes does not matter for their
    // photos.
    QHash<QString, QString> dishPhotos;
    if (content.dishes) {
        QDir().mkpath(photoDir);
        for (const DemoDish& d : kDishes) {
            if (!d.photo) continue;
            const QString name = QStringLiteral("%1.jpg").arg(QString::fromLatin1(d.id));
            if (drawDemoPhoto(QDir(photoDir).filePath(name), QString::fromUtf8(d.name).left(1), d.photo))
                dishPhotos.insert(QString::fromLatin1(d.id), photoUrl(name));
        }
    }
    QHash<QString, QString> servicePhotos;
    if (content.services) {
        QDir().mkpath(photoDir);
        for (const DemoService& s : kServices) {
            if (!s.photo) continue;
            const QString name = QStringLiteral("%1.jpg").arg(QString::fromLatin1(s.id));
            if (drawDemoPhoto(QDir(photoDir).filePath(name), QString::fromUtf8(s.name).left(1), s.photo))
                servicePhotos.insert(QString::fromLatin1(s.id), photoUrl(name));
        }
    }
    // Read once, so the ages of all table orders are measured from the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    // Captures copies, so the callback does not depend on the locals of this function. Everything
    // runs in one transaction, so the rows appear together.
    const std::function<void(Transaction&)> write = [content, photos, servicePhotos, dishPhotos, now](Transaction& tx) {
        const QString company = QString::fromLatin1(kCompanyId);
        if (content.tableOrders) writeTableOrders(tx, company, now);
        if (content.warehouses) {
            for (const DemoGroup& g : kGroups)
                tx.execute(QStringLiteral("INSERT INTO warehouse_groups (id, company_id, name, created_at) "
                                          "VALUES (?, ?, ?, ?)"),
                           {QString::fromLatin1(g.id), company, QString::fromUtf8(g.name), kCreated});
            for (const DemoWarehouse& w : kWarehouses)
                tx.execute(
                    QStringLiteral("INSERT INTO warehouses (id, organization_id, name, group_id, address, "
                                   "is_active, created_at, updated_at) VALUES (?, ?, ?, ?, ?, 1, ?, ?)"),
                    {QString::fromLatin1(w.id), company, QString::fromUtf8(w.name),
                     w.group ? QVariant(QString::fromLatin1(w.group)) : QVariant(), text(w.address), kCreated,
                     kCreated});
        }
        for (const DemoCategory& c : kCategories)
            tx.execute(QStringLiteral(
                           "INSERT INTO categories (id, company_id, name, created_at) VALUES (?, ?, ?, ?)"),
                       {QString::fromLatin1(c.id), company, QString::fromUtf8(c.name), kCreated});
        if (content.dishes) {
            for (const DemoCategory& c : kDishCategories)
                tx.execute(QStringLiteral(
                               "INSERT INTO categories (id, company_id, name, created_at) VALUES (?, ?, ?, ?)"),
                           {QString::fromLatin1(c.id), company, QString::fromUtf8(c.name), kCreated});
            for (const DemoDish& d : kDishes) {
                const QString id = QString::fromLatin1(d.id);
                // The stop-list dish is still written, with is_public 0; it is not left out. The
                // description is an empty text for each dish.
                tx.execute(QStringLiteral("INSERT INTO products (id, company_id, warehouse_id, category_id, name, "
                                          "selling_price, description, is_public, product_type, image_url, "
                                          "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, '', ?, 'dish', ?, ?, ?)"),
                           {id, company, QString::fromLatin1(kWarehouseId), QString::fromLatin1(d.category),
                            QString::fromUtf8(d.name), d.price, d.onMenu ? 1 : 0,
                            dishPhotos.contains(id) ? QVariant(dishPhotos.value(id)) : QVariant(), kCreated,
                            kCreated});
            }
        }
        // Needs the dishes as well, because the recipe, the cost update and the modifier groups
        // all point at 'dish-1'.
        if (content.dishes && content.recipes) {
            // Ingredients live in the products table too, told apart by product_type. They are not
            // public and get no selling price.
            for (const DemoIngredient& i : kIngredients)
                tx.execute(QStringLiteral("INSERT INTO products (id, company_id, warehouse_id, category_id, name, "
                                          "cost_price, quantity, unit, is_public, product_type, created_at, updated_at) "
                                          "VALUES (?, ?, ?, 'uncategorized', ?, ?, ?, ?, 0, 'ingredient', ?, ?)"),
                           {QString::fromLatin1(i.id), company, QString::fromLatin1(kWarehouseId), QString::fromUtf8(i.name),
                            i.cost, i.stock, QString::fromUtf8(i.unit), kCreated, kCreated});
            int n = 0;
            for (const auto& [ingredient, amount] : kPilafRecipe)
                tx.execute(QStringLiteral("INSERT INTO recipes (id, dish_id, ingredient_id, quantity_required, created_at) "
                                          "VALUES (?, 'dish-1', ?, ?, ?)"),
                           {QStringLiteral("rec-%1").arg(++n), QString::fromLatin1(ingredient), amount, kCreated});
            // Sets the pilaf's cost from its recipe: 0.15 × 650 + 0.2 × 180 + 0.12 × 45 + 0.03 ×
            // 210 = 145.2. It must follow the ingredient and recipe inserts, since SUM over no
            // rows is NULL and the dish would be left without a cost.
            tx.execute(QStringLiteral("UPDATE products SET cost_price = (SELECT SUM(r.quantity_required * p.cost_price) "
                                      "FROM recipes r JOIN products p ON p.id = r.ingredient_id WHERE r.dish_id = "
                                      "'dish-1') WHERE id = 'dish-1'"));
            // The limits show three kinds of choice: exactly one portion size, up to three
            // additions, and at most one sauce. The sauce group gets no modifiers below, so it
            // stands empty.
            tx.execute(QStringLiteral("INSERT INTO product_modifier_groups (id, product_id, name, min_selections, "
                                      "max_selections, sort_order, created_at) VALUES "
                                      "('mg-1', 'dish-1', 'Размер порции', 1, 1, 0, ?), "
                                      "('mg-2', 'dish-1', 'Добавки', 0, 3, 1, ?), "
                                      "('mg-3', 'dish-1', 'Соус', 0, 1, 2, ?)"),
                       {kCreated, kCreated, kCreated});
            // is_available takes three values here: 1, 0 for 'mo-4' and NULL for 'mo-5'. No
            // modifier is a default, so the required portion size starts without a preset choice.
            tx.execute(QStringLiteral("INSERT INTO product_modifiers (id, group_id, name, price_delta, is_default, "
                                      "is_available, sort_order, created_at) VALUES "
                                      "('mo-1', 'mg-1', 'Стандарт', 0, 0, 1, 0, ?), "
                                      "('mo-2', 'mg-1', 'Большая', 120, 0, 1, 1, ?), "
                                      "('mo-3', 'mg-2', 'Перепелиное яйцо', 40, 0, 1, 0, ?), "
                                      "('mo-4', 'mg-2', 'Казы', 150, 0, 0, 1, ?), "
                                      "('mo-5', 'mg-2', 'Салат ачичук', 60, 0, NULL, 2, ?)"),
                       {kCreated, kCreated, kCreated, kCreated, kCreated});
        }
        // Inactive services are written as well, with is_active 0, so the catalogue holds both
        // states.
        if (content.services)
            for (const DemoService& s : kServices) {
                const QString id = QString::fromLatin1(s.id);
                tx.execute(QStringLiteral("INSERT INTO services (id, company_id, name, category, description, price, "
                                          "duration_minutes, is_active, image_url, created_at, updated_at) "
                                          "VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?)"),
                           {id, company, QString::fromUtf8(s.name), text(s.category), text(s.description), s.price,
                            s.active ? 1 : 0, servicePhotos.contains(id) ? QVariant(servicePhotos.value(id)) : QVariant(),
                            kCreated, kCreated});
            }
        // Everything below works on the product rows. Content that does not depend on them has to
        // be written above this return, or it vanishes whenever products are switched off.
        if (!content.products) return;
        int n = 0;
        for (const DemoProduct& p : kProducts) {
            // Must advance exactly as in the photo loop, once for each table row, or products
            // would receive each other's pictures.
            ++n;
            // All products start with is_public 0; the updates that follow open some of them to
            // the storefront.
            tx.execute(
                QStringLiteral(
                    "INSERT INTO products (id, company_id, warehouse_id, category_id, name, sku, barcode, "
                    "cost_price, selling_price, quantity, unit, min_stock, max_stock, sold_last_30_days, "
                    "image_url, is_public, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                    "'шт', "
                    "?, ?, ?, ?, 0, ?, ?)"),
                {QStringLiteral("demo-p%1").arg(n), company, QString::fromLatin1(kWarehouseId),
                 p.category ? QVariant(QString::fromLatin1(p.category)) : QVariant(),
                 QString::fromUtf8(p.name), text(p.sku), text(p.barcode),
                 p.cost < 0 ? QVariant() : QVariant(p.cost), p.price, p.quantity, p.minStock, p.maxStock,
                 p.sold, photos.contains(n) ? QVariant(photos.value(n)) : QVariant(), kCreated, kCreated});
        }
        // The storefront: some products offered, one at a price of its own with a description and
        // extra photos.
        tx.execute(QStringLiteral("UPDATE products SET is_public = 1 WHERE id IN ('demo-p1', 'demo-p2', 'demo-p4', "
                                  "'demo-p7', 'demo-p8')"));
        // The storefront price stands beside the ordinary one and does not replace it: 45 here
        // against a selling price of 40.
        tx.execute(QStringLiteral("UPDATE products SET b2c_price = 45, b2c_description = ? WHERE id = 'demo-p1'"),
                   {QStringLiteral("Природная минеральная вода из горных источников, без газа.")});
        // This one goes the other way, 105 against 110, and has no storefront description.
        tx.execute(QStringLiteral("UPDATE products SET b2c_price = 105 WHERE id = 'demo-p2'"));
        int order = 0;
        // The extra photos of the first product are borrowed from products 2, 4 and 9, which have
        // a photo colour in the table. A number without one would be skipped below.
        for (int shown : {2, 4, 9}) {
            if (!photos.contains(shown)) continue;
            // The sort order grows only when a row is written, so it has no gaps: if photo 4 is
            // missing, photo 9 moves up from 2 to 1.
            tx.execute(QStringLiteral("INSERT INTO product_images (id, product_id, image_url, sort_order, created_at) "
                                      "VALUES (?, 'demo-p1', ?, ?, ?)"),
                       {QStringLiteral("demo-image-%1").arg(shown), photos.value(shown), order++, kCreated});
        }
    };
    // The callback is a named local, so it stays alive in the coroutine until the transaction has
    // finished.
    co_await db.writeTransaction(write);
}

// The rows cover the special cases of a staff list: an empty sign-in code, an inactive employee,
// no role at all, and a role id, "r-deleted", that demoRoles does not contain. Adding that role
// would remove the last case.
QJsonArray demoEmployees() {
    return {employeeRow("e-6", "Эльмира Садыкова", "", "r-kitchen", true, {{"phone", "+996 700 45-12-09"}}),
            employeeRow("e-5", "Эрмек Токтогулов", "QK7M-2XWP", "r-manager", true,
                        {{"phone", "+996 555 30-11-72"}, {"allowed_warehouses", "w-1,w-2"}}),
            employeeRow("e-4", "Нурлан Осмонов", "H3ZP-9R4T", "r-cashier", false),
            employeeRow("e-3", "Мария Ким", "B8NW-TT62", "r-deleted", true),
            employeeRow("e-2", "Айгуль Бекова", "DEMO-CASH", "r-cashier", true,
                        {{"phone", "+996 770 12-34-56"},
                         {"allowed_warehouses", "w-1"},
                         {"inn", "21203199500123"},
                         {"passport_number", "ID 1234567"},
                         {"passport_issued_by", "МКК 50-01"},
                         {"passport_issued_date", "14.03.2019"},
                         {"salary_type", "percent_sales"},
                         {"salary_amount", 12.5}}),
            employeeRow("e-1", "Азамат Джумабаев", "AZ4M-7KQE", QJsonValue(), true)};
}

// The ids are the ones demoEmployees refers to. Only "r-system" is marked as a system role, and
// none of the employees has it.
QJsonArray demoRoles() {
    return {roleRow("r-manager", "Менеджер", "{dashboard,sales,income,transfer,inventory,clients,reports}"),
            roleRow("r-cashier", "Кассир", "{sales,clients}"),
            roleRow("r-system", "Администратор", "{dashboard,sales,income,employees,settings}", true),
            roleRow("r-kitchen", "Кухня", "{inventory,kitchen_display}")};
}

// Builds its rows from a local table without sorting them, so the table itself must stay ordered
// by growing age.
QJsonArray demoServiceRequests(const QDateTime& now) {
    struct Request {
        const char* id;
        const char* service;
        const char* phone;
        const char* address;
        const char* description;
        const char* status;
        // Minutes before `now`: 30 * 60 is thirty hours, 3 * 24 * 60 is three days. The 64-bit
        // type carries over to the multiplication by 60.
        qint64 minutesAgo;
    };
    const Request requests[] = {
        {"sr-1", "Доставка по городу", "+996 555 123 456", "мкр. Асанбай, 12, кв. 40", "Доставить к 18:00",
         "pending", 25},
        {"sr-2", "Сборка мебели", "+996 700 654 321", "ул. Токтогула, 98", nullptr, "accepted", 5 * 60},
        {"sr-3", "Подарочная упаковка", nullptr, "ТЦ «Дордой Плаза», 2 этаж", "Два пакета, хрупкое", "in_progress",
         30 * 60},
        {"sr-4", "Гравировка", "+996 777 000 111", "ул. Ахунбаева, 7", "Надпись «С юбилеем!»", "completed",
         3 * 24 * 60},
        {"sr-5", "Доставка по городу", "+996 555 987 654", "", nullptr, "cancelled", 6 * 24 * 60},
    };
    QJsonArray rows;
    // A missing phone or description becomes JSON null, but an empty address stays an empty
    // string, so a reader meets both forms of "nothing given".
    for (const Request& r : requests)
        rows.append(QJsonObject{
            {"id", r.id},
            {"company_id", kCompanyId},
            {"service_id", "s-1"},
            {"services", QJsonObject{{"name", QString::fromUtf8(r.service)}}},
            {"customer_phone", r.phone ? QJsonValue(QString::fromUtf8(r.phone)) : QJsonValue()},
            {"address", QString::fromUtf8(r.address)},
            {"description", r.description ? QJsonValue(QString::fromUtf8(r.description)) : QJsonValue()},
            {"status", r.status},
            {"created_at", now.addSecs(-60 * r.minutesAgo).toString(Qt::ISODateWithMs)}});
    return rows;
}

// The folder must already exist, which is why the seeding creates it first. Returns false when the
// file cannot be written, and callers then leave the photo out. Drawing text needs a running
// QGuiApplication.
bool drawDemoPhoto(const QString& path, const QString& letter, unsigned rgb) {
    // A new image has undefined pixels; the gradient fill below covers all of them, so no separate
    // clearing is needed.
    QImage image(480, 480, QImage::Format_RGB32);
    // fromRgb ignores the alpha bits, so a plain value such as 0x38BDF8 gives an opaque colour.
    const QColor base = QColor::fromRgb(rgb);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, 480, 480);
    background.setColorAt(0, base.lighter(150));
    background.setColorAt(1, base.darker(120));
    p.fillRect(image.rect(), background);
    // A package standing on a shelf, with the product's first letter on its label.
    p.setPen(Qt::NoPen);
    // A translucent shadow, drawn before the package so that the package covers its upper part: it
    // reaches down to 428 while the package ends at 410, and it sticks out 30 pixels on either
    // side.
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(QRectF(110, 392, 260, 36));
    QPainterPath pack;
    pack.addRoundedRect(QRectF(140, 110, 200, 300), 28, 28);
    // Slightly see-through white, which lets a little of the background tint the package.
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawPath(pack);
    p.setBrush(base);
    p.drawRoundedRect(QRectF(160, 190, 160, 140), 16, 16);
    // The pen was switched off for the shapes and has to be set again, because text is drawn with
    // the pen and not with the brush.
    p.setPen(Qt::white);
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(96);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRectF(160, 190, 160, 140), Qt::AlignCenter, letter);
    // Finishes painting before the image is saved, while the painter still exists in this scope.
    p.end();
    return image.save(path, "JPG", 90);
}

// An empty employee object stands for the owner, and the role is then ignored. `warehousesSeeded`
// should match the content flag used for the database, or the session and the database will list
// different warehouses.
QString storedSession(const QJsonObject& employee, const QJsonObject& role, const QString& warehouseId,
                      bool warehousesSeeded) {
    const QJsonObject company{{"id", kCompanyId},
                              {"title", QString::fromUtf8(kCompanyTitle)},
                              {"created_at", "2025-01-01T00:00:00.000"},
                              {"updated_at", "2025-01-01T00:00:00.000"}};
    QJsonArray warehouses;
    if (warehousesSeeded)
        for (const DemoWarehouse& w : kWarehouses) warehouses.append(warehouseJson(w));
    const bool owner = employee.isEmpty();
    // The expiry is in whole seconds since the epoch, one day from the moment of the call, so the
    // text differs from run to run and should be made shortly before use.
    QJsonObject session{{"company", company},
                        {"mode", owner ? "owner" : "employee"},
                        {"warehouses", warehouses},
                        {"token", "demo.token.value"},
                        {"expiresAt", double(QDateTime::currentSecsSinceEpoch() + 24 * 3600)}};
    // For the owner both keys are absent, not null.
    if (!owner) {
        session.insert(QStringLiteral("employee"), employee);
        session.insert(QStringLiteral("role"), role);
    }
    // The key is left out when no warehouse is chosen, so a reader must not expect it to be there.
    if (!warehouseId.isEmpty()) session.insert(QStringLiteral("warehouseId"), warehouseId);
    return QString::fromUtf8(QJsonDocument(session).toJson(QJsonDocument::Compact));
}

// Includes inactive services too, since the table is read without a filter.
QStringList demoServiceNames() {
    QStringList names;
    for (const DemoService& s : kServices) names << QString::fromUtf8(s.name);
    return names;
}

QJsonArray demoClients() {
    // Sets email and notes to null for each client; a client who has them gets them afterwards.
    // The phone is a QJsonValue so that it can be null as well.
    const auto row = [](const char* id, const char* name, const QJsonValue& phone, const char* type, double spent,
                        double debt, int count) {
        return QJsonObject{{"id", id},
                           {"company_id", kCompanyId},
                           {"name", QString::fromUtf8(name)},
                           {"phone", phone},
                           {"email", QJsonValue::Null},
                           {"type", type},
                           {"total_spent", spent},
                           {"debt", debt},
                           {"purchases_count", count},
                           {"notes", QJsonValue::Null},
                           {"is_active", true},
                           {"created_at", "2026-01-10T09:00:00"},
                           {"updated_at", "2026-02-01T09:00:00"}};
    };
    // Inserting into the finished row replaces its null email and notes. The debt is a separate
    // figure beside the total spent: 5400 owed with 48250.5 spent.
    QJsonObject owing = row("cl-1", "Асанов Бакыт", "+996 700 123 456", "wholesale", 48250.5, 5400, 9);
    owing.insert("email", "bakyt@example.kg");
    owing.insert("notes", QString::fromUtf8("Берёт оптом по пятницам"));
    return {owing,
            row("cl-2", "ТОО «Ала-Тоо Трейд»", "+996 555 010 203", "vip", 215000, 0, 31),
            row("cl-3", "Айгуль Сапарова", QJsonValue::Null, "retail", 3200, 750, 4),
            row("cl-4", "Нурлан Токтосунов", "+996 777 456 789", "retail", 0, 0, 0)};
}

}  // namespace velkaro::screens
