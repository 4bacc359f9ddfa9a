/*
 * Posts counter sales and takes table orders from pending through ready to completed or cancelled,
 * writing both to the local database and to the queue of changes for the backend. A counter sale
 * and the completion of an order share one path: checkStock refuses a shortage before anything is
 * written and hands the product types it read to takeStock, which lowers stock line by line while
 * filling ProductMoves and the list of used ingredients. The moves are then queued and the
 * ingredients stored as one write-off. A pending order moves no stock until it is completed. Each
 * operation does its local writes and queue entries in the same write transaction, and a failure
 * there is logged and rethrown.
 */
#include "data/sales_repository.h"

#include "common/error_text.h"
#include "common/ids.h"
#include "data/power_sync_db.h"
#include "data/repository_queue.h"
#include "data/sync/sync_outbox.h"
#include "models/record_json.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace velkaro {

Q_LOGGING_CATEGORY(lcSales, "velkaro.sales")

SaleArgumentError::SaleArgumentError(const QString& message)
    : std::invalid_argument(QStringLiteral("Invalid argument(s): %1").arg(message).toStdString()),
      m_message(message) {}

// The base class receives the prefixed text for what(), while m_message keeps the message exactly
// as it was passed in.
SaleStateError::SaleStateError(const QString& message)
    : std::logic_error(QStringLiteral("Bad state: %1").arg(message).toStdString()), m_message(message) {}

namespace {

// These names are used for queue entries; the SQL below spells its tables out, so a renamed table
// has to change in both places.
const QString kSales = QStringLiteral("sales");
const QString kSaleItems = QStringLiteral("sale_items");
const QString kProducts = QStringLiteral("products");
const QString kClients = QStringLiteral("clients");
const QString kWriteOffs = QStringLiteral("write_offs");
const QString kWriteOffItems = QStringLiteral("write_off_items");
const QString kUpsert = QStringLiteral("upsert");
const QString kUpdate = QStringLiteral("update");

// A table order starts as pending, may become ready, and ends as completed or cancelled; a counter
// sale is stored as completed at once. kMarkReady spells two of these values inside its SQL, so
// they must be kept equal by hand.
const QString kCompleted = QStringLiteral("completed");
const QString kPending = QStringLiteral("pending");
const QString kReady = QStringLiteral("ready");
const QString kCancelled = QStringLiteral("cancelled");
const QString kProductionUsage = QStringLiteral("production_usage");
const QString kDish = QStringLiteral("dish");
// Stands in on a write-off when the sale has no employee id or the employee's name cannot be
// found.
const QString kCashierName = QStringLiteral("Кассир");

// Upper bound applied before amounts are scaled by kPerUnit: the largest result is about 10^12,
// which fits a qint64 and is still exact in a double.
constexpr double kMaxStock = 999999999.0;
// Ingredient amounts are kept in thousandths of their unit (grams of a кг), so many small portions
// add up exactly instead of drifting.
constexpr double kPerUnit = 1000.0;

// This list drives both the INSERT text and the order of the bound values, since saleParams splits
// it at ", ". Keep that exact separator, and keep the number of placeholders in kInsertSale equal
// to the number of columns.
const QString kSaleColumns = QStringLiteral(
    "id, company_id, employee_id, warehouse_id, total_amount, discount_amount, payment_method, status, "
    "notes, client_id, client_name, received_amount, sale_type, created_at, updated_at");
const QString kInsertSale =
    QStringLiteral("INSERT INTO sales (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .arg(kSaleColumns);
// The columns stand in the same order as kOrder in insertItem; a column added to one must be added
// at the same place in the other.
const QString kInsertItem = QStringLiteral(
    "INSERT INTO sale_items (id, sale_id, product_id, product_name, quantity, selling_price, cost_price, "
    "discount_amount, item_type, executor_id, executor_name, created_at) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
const QString kProductForCheck =
    QStringLiteral("SELECT quantity, name, product_type FROM products WHERE id = ?");
// One portion's ingredients with their current stock and cost, in recipe order.
const QString kRecipe = QStringLiteral(
    "SELECT r.ingredient_id, r.quantity_required, p.name, p.quantity, p.cost_price FROM recipes r "
    "JOIN products p ON p.id = r.ingredient_id WHERE r.dish_id = ? ORDER BY r.rowid");
// Counters a synced row may lack start from 0.
const QString kTakeIngredient = QStringLiteral(
    "UPDATE products SET quantity = ?, sold_last_30_days = COALESCE(sold_last_30_days, 0) + ?, "
    "updated_at = ? WHERE id = ? RETURNING quantity, sold_last_30_days");
// RETURNING yields a row only if the product exists; the caller uses that to decide whether to
// queue a move and ignores the returned figures.
const QString kCountDish = QStringLiteral(
    "UPDATE products SET sold_last_30_days = COALESCE(sold_last_30_days, 0) + ?, updated_at = ? "
    "WHERE id = ? RETURNING sold_last_30_days");
// The sold quantity is bound twice, once for the stock and once for the counter. MAX stops the
// local stock at 0: with 2 left and 5 sold it becomes 0, while the counter still rises by 5.
const QString kTakeProduct = QStringLiteral(
    "UPDATE products SET quantity = MAX(COALESCE(quantity, 0) - ?, 0), "
    "sold_last_30_days = COALESCE(sold_last_30_days, 0) + ?, updated_at = ? WHERE id = ? "
    "RETURNING quantity, sold_last_30_days");
const QString kEmployeeName = QStringLiteral("SELECT name FROM employees WHERE id = ?");
const QString kInsertWriteOff = QStringLiteral(
    "INSERT INTO write_offs (id, company_id, warehouse_id, employee_id, employee_name, total_cost, "
    "items_count, status, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
const QString kInsertWriteOffItem = QStringLiteral(
    "INSERT INTO write_off_items (id, write_off_id, product_id, product_name, quantity, cost_price, reason, "
    "comment, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
// The first value is the full amount due and the second only its unpaid part, so total_spent grows
// by the whole sale even when some of it becomes debt.
const QString kUpdateClient = QStringLiteral(
    "UPDATE clients SET purchases_count = COALESCE(purchases_count, 0) + 1, "
    "total_spent = COALESCE(total_spent, 0) + ?, debt = COALESCE(debt, 0) + ?, updated_at = ? WHERE id = ? "
    "RETURNING purchases_count, total_spent, debt");
const QString kOpenSale =
    QStringLiteral("SELECT status, company_id, warehouse_id, employee_id FROM sales WHERE id = ?");
// The executor columns are not read, because completing an order only checks and takes stock. Rows
// come back in the order they were inserted.
const QString kSaleLines = QStringLiteral(
    "SELECT product_id, product_name, quantity, selling_price, cost_price, discount_amount, item_type "
    "FROM sale_items WHERE sale_id = ? ORDER BY rowid");
// The total and the lines stay as they were when the order was created; only the status, the
// payment and the update time change.
const QString kCompleteSale = QStringLiteral(
    "UPDATE sales SET status = ?, payment_method = ?, received_amount = ?, updated_at = ? WHERE id = ?");
const QString kCancelSale = QStringLiteral("UPDATE sales SET status = ?, updated_at = ? WHERE id = ?");
const QString kReplacedSale = QStringLiteral("SELECT status, company_id FROM sales WHERE id = ?");
const QString kDeleteSaleLines = QStringLiteral("DELETE FROM sale_items WHERE sale_id = ?");
const QString kDeleteSale = QStringLiteral("DELETE FROM sales WHERE id = ?");
const QString kMarkReady =
    QStringLiteral("UPDATE sales SET status = 'ready', updated_at = ? WHERE id = ? AND status = 'pending'");

// The sales row's values in the order of kSaleColumns.
QVariantList saleParams(const QVariantMap& row) {
    // Split once and reused by later calls. The map keys must match the column names exactly,
    // because a key that is not in the row yields an empty QVariant instead of an error.
    static const QStringList keys = kSaleColumns.split(QStringLiteral(", "));
    QVariantList params;
    params.reserve(keys.size());
    for (const QString& key : keys) params.append(row.value(key));
    return params;
}

// An unset optional becomes a default QVariant, for which isNull() is true; employeeName relies on
// this to recognise a sale without an employee.
QVariant optional(const std::optional<QString>& v) {
    return v ? QVariant(*v) : QVariant();
}

// The signed-in owner's id matches no employee: it is stored as none.
std::optional<QString> storedEmployeeId(const std::optional<QString>& id) {
    // Only the prefix is tested, so an id like "owner-1" becomes nullopt. A write-off for such a
    // sale then carries the kCashierName fallback.
    if (id && id->startsWith(QLatin1String("owner-"))) return std::nullopt;
    return id;
}

QVariant column(const Row& row, const char* name) {
    return row.value(QString::fromLatin1(name));
}

// An amount in whole thousandths of its unit, halves away from zero, within 0 and the largest stock.
qint64 thousandths(double amount) {
    // Clamping comes before scaling, so the conversion to qint64 cannot overflow and a negative
    // stock counts as 0. For example 0.45 gives 450 and -2 gives 0.
    return qint64(std::round(std::clamp(amount, 0.0, kMaxStock) * kPerUnit));
}

// One portion's amount times the portions, in thousandths: what a sale takes and what it checks.
qint64 requiredThousandths(const QVariant& perPortion, int portions) {
    // The multiplication comes before the rounding, so tiny portions are not lost: 0.0004 for 5
    // portions is 0.002 and gives 2, whereas rounding a single portion first would give 0. The
    // check and the stock update both call this, so they agree on the amount.
    return thousandths(perPortion.toDouble() * portions);
}

// NULL reads as an empty string here; callers that must tell the two apart test
// column(...).isNull() first.
QString text(const Row& row, const char* name) {
    return column(row, name).toString();
}

// The values of a sale that its write-off repeats, so a counter sale and a completed order can
// pass them on in the same form.
struct Posting {
    QString id;  // the sale's id
    QString companyId;
    QString warehouseId;
    QVariant employeeId;  // NULL for none
    QString now;
};

// One ingredient of one dish line. Entries are not merged, so two dish lines using the same
// ingredient give two write-off lines.
struct WriteOffEntry {
    QString productId;
    QString productName;
    double quantity = 0.0;  // in the ingredient's unit, to 0.001
    double costPrice = 0.0;
};

// The stock and counters a posting moves, summed per product and queued as one move each, in the
// order the products were first touched. A sale never takes stock below 0, so neither does the backend.
class ProductMoves {
public:
    void add(const QString& id, const QString& column, double amount) {
        // The test must come before m_byId[id], which creates the entry; after it the id would
        // never look new and m_order would stay empty.
        if (!m_byId.contains(id)) m_order.append(id);
        QVariantMap& deltas = m_byId[id];
        // Summed in thousandths, so -0.15 three times queues -0.45, not -0.45000000000000007.
        const double sum = deltas.value(column).toDouble() + amount;
        // Rounding after each addition keeps an error in the last digits from building up over
        // many lines.
        deltas.insert(column, std::round(sum * kPerUnit) / kPerUnit);
    }
    // `after`: the settlement the moves belong to (a table order's completion).
    void enqueue(Transaction& tx, SyncOutbox* outbox, const QString& after = {}) const {
        // Walks m_order because a QHash has no stable order of its own.
        for (const QString& id : m_order) outbox->enqueueMove(tx, kProducts, id, m_byId.value(id), true, after);
    }

private:
    QStringList m_order;
    QHash<QString, QVariantMap> m_byId;
};

// The product type of each product line's row, as the stock check read it; a missing row is absent.
using ProductTypes = QHash<QString, QString>;

// At least one decimal (10.0), more only where the amount has them (0.45).
QString amountText(double v) {
    // Formats with three decimals, then drops trailing zeros but keeps one after the point: 10
    // goes "10.000", "10.00", "10.0" and stops, while 0.45 goes "0.450", "0.45".
    QString t = QString::number(v, 'f', 3);
    while (t.endsWith(QLatin1Char('0')) && !t.endsWith(QLatin1String(".0"))) t.chop(1);
    return t;
}

// Runs before anything is written: every product line's stock, every dish's ingredients.
ProductTypes checkStock(Transaction& tx, const QList<SaleItemData>& items) {
    ProductTypes types;
    for (const SaleItemData& item : items) {
        // Services and lines without a product id have no stock to check and get no entry in the
        // result.
        if (!item.isProduct() || item.productId.isEmpty()) continue;
        const std::optional<Row> product = tx.getOptional(kProductForCheck, {item.productId});
        // A line whose product row is not in the local database does not block the sale. takeStock
        // later finds no type for it, treats it as an ordinary product, and its UPDATE matches no
        // row.
        if (!product) continue;
        const QString type = text(*product, "product_type");
        types.insert(item.productId, type);
        // The current name from the products table is preferred in messages; the name stored on
        // the line is the fallback.
        const QString name = column(*product, "name").isNull() ? item.productName : text(*product, "name");
        if (type == kDish) {
            for (const Row& r : tx.getAll(kRecipe, {item.productId})) {
                const QVariant perPortion = column(r, "quantity_required");
                const QVariant stock = column(r, "quantity");
                if (perPortion.isNull() || stock.isNull())
                    throw SaleStateError(
                        QStringLiteral("В рецепте блюда «%1» не указано количество ингредиента «%2»")
                            .arg(name, text(r, "name")));
                const qint64 required = requiredThousandths(perPortion, item.quantity);
                // Whole thousandths are compared, not doubles. With 0.3 in stock and 3 portions of
                // 0.1, both sides are 300 and the sale passes, whereas the double product
                // 0.30000000000000004 would be refused.
                if (thousandths(stock.toDouble()) < required)
                    throw SaleStateError(
                        QStringLiteral(
                            "Недостаточно ингредиента «%1» для приготовления «%2»: доступно %3, требуется %4")
                            .arg(text(r, "name"), name, amountText(stock.toDouble()),
                                 amountText(double(required) / kPerUnit)));
            }
        } else {
            // Ordinary products are sold in whole pieces, so integers are compared. A NULL stock
            // reads as 0 and refuses any positive quantity.
            const qint64 stock = column(*product, "quantity").toLongLong();
            if (stock < item.quantity)
                throw SaleStateError(
                    QStringLiteral("Недостаточно товара «%1» на складе: доступно %2, запрошено %3")
                        .arg(name)
                        .arg(stock)
                        .arg(item.quantity));
        }
    }
    return types;
}

// Takes the sold goods off the stock: an ordinary product's own row (never below 0), or a dish's
// ingredients by its recipe, which are collected for the write-off; a dish's own row only counts the
// portions sold.
void takeStock(Transaction& tx, const SaleItemData& item, const ProductTypes& types, const QString& now,
               ProductMoves& moves, QList<WriteOffEntry>& writeOff) {
    // A service has no stock of its own, so nothing is taken or counted for it.
    if (!item.isProduct()) return;
    const QString type = types.value(item.productId);  // no row: an ordinary product
    if (type == kDish) {
        // The recipe is read again for each dish line, so its stock column already includes what
        // earlier lines of this sale took. The figures seen by checkStock would be out of date
        // here.
        for (const Row& r : tx.getAll(kRecipe, {item.productId})) {
            const QString ingredientId = text(r, "ingredient_id");
            const qint64 required = requiredThousandths(column(r, "quantity_required"), item.quantity);
            const qint64 before = thousandths(column(r, "quantity").toDouble());
            // Subtracts in thousandths and stops at 0: a stock of 1.0 less 3 portions of 0.15 is
            // 1000 - 450 = 550, stored as 0.55.
            const double newStock = double(std::max<qint64>(before - required, 0)) / kPerUnit;
            const double amount = double(required) / kPerUnit;
            const std::optional<Row> after =
                tx.getOptional(kTakeIngredient, {newStock, item.quantity, now, ingredientId});
            if (after) {
                // What the recipe used, as for goods: the backend may hold more than this till saw.
                moves.add(ingredientId, QStringLiteral("quantity"), -amount);
                // An ingredient's counter rises by the number of portions, not by the amount used:
                // 3 portions of 0.15 add 3.
                moves.add(ingredientId, QStringLiteral("sold_last_30_days"), double(item.quantity));
            }
            // Records the full amount the recipe calls for, with the ingredient's cost price at
            // the time of posting.
            writeOff.append({ingredientId, text(r, "name"), amount, column(r, "cost_price").toDouble()});
        }
        // The dish's own quantity is left alone, since its stock is that of its ingredients.
        const std::optional<Row> dish = tx.getOptional(kCountDish, {item.quantity, now, item.productId});
        if (dish) moves.add(item.productId, QStringLiteral("sold_last_30_days"), double(item.quantity));
        return;
    }
    // No row comes back when the product is not known locally, and then no move is queued for it.
    const std::optional<Row> after =
        tx.getOptional(kTakeProduct, {item.quantity, item.quantity, now, item.productId});
    if (after) {
        // What was sold, not what the local figure dropped by: the backend may hold more stock.
        moves.add(item.productId, QStringLiteral("quantity"), -double(item.quantity));
        moves.add(item.productId, QStringLiteral("sold_last_30_days"), double(item.quantity));
    }
}

// Looks the name up at posting time, because the write-off stores it as text next to the id. A
// missing employee or an empty name column does not stop the sale.
QString employeeName(Transaction& tx, const QVariant& employeeId) {
    if (employeeId.isNull()) return kCashierName;
    const std::optional<Row> row = tx.getOptional(kEmployeeName, {employeeId});
    if (!row || column(*row, "name").isNull()) return kCashierName;
    return text(*row, "name");
}

// One write-off of status "production_usage" for all ingredients the dishes of a sale consumed,
// stored and queued (the write-off first, then its lines).
void writeOffIngredients(Transaction& tx, SyncOutbox* outbox, const Posting& p,
                         const QList<WriteOffEntry>& entries) {
    // A sale without dishes leaves no write-off at all, not an empty one.
    if (entries.isEmpty()) return;
    const QString writeOffId = newUuid();
    double totalCost = 0.0;
    // The total is built from the same amounts and cost prices the lines store, so the two agree:
    // 0.45 at a cost of 200 adds 90.
    for (const WriteOffEntry& e : entries) totalCost += e.quantity * e.costPrice;
    const QString name = employeeName(tx, p.employeeId);
    // This map goes to the queue, and the INSERT below binds the same values again by position. A
    // new column has to be added to both, or the local row and the queued one will differ.
    const QVariantMap header{{"id", writeOffId},
                             {"company_id", p.companyId},
                             {"warehouse_id", p.warehouseId},
                             {"employee_id", p.employeeId},
                             {"employee_name", name},
                             {"total_cost", totalCost},
                             {"items_count", qint64(entries.size())},
                             {"status", kProductionUsage},
                             {"created_at", p.now}};
    tx.execute(kInsertWriteOff, {writeOffId, p.companyId, p.warehouseId, p.employeeId, name, totalCost,
                                 qint64(entries.size()), kProductionUsage, p.now});
    // The sale's id in the comment is what ties the write-off to its sale; no column of the
    // write-off holds it.
    const QString comment = QStringLiteral("Списание сырья при продаже блюд (Чек: %1)").arg(p.id);
    QList<QVariantMap> lines;
    for (const WriteOffEntry& e : entries) {
        // The id is created once per line and used for both the local row and the queued one, so
        // both name the same record.
        const QString lineId = newUuid();
        tx.execute(kInsertWriteOffItem, {lineId, writeOffId, e.productId, e.productName, e.quantity,
                                         e.costPrice, kProductionUsage, comment, p.now});
        lines.append({{"id", lineId},
                      {"write_off_id", writeOffId},
                      {"product_id", e.productId},
                      {"product_name", e.productName},
                      {"quantity", e.quantity},
                      {"cost_price", e.costPrice},
                      {"reason", kProductionUsage},
                      {"comment", comment},
                      {"created_at", p.now}});
    }
    outbox->enqueueIn(tx, kWriteOffs, kUpsert, header);
    for (const QVariantMap& line : lines) outbox->enqueueIn(tx, kWriteOffItems, kUpsert, line);
}

// The line's row, the same locally and in the queue.
QVariantMap itemRow(const SaleItemData& item, const QString& saleId, const QString& now) {
    // Each call creates a new id, so build the row once and use that same map for the insert and
    // for the queue. For an owner the executor id is dropped, but the executor's name is kept.
    return {{"id", newUuid()},
            {"sale_id", saleId},
            {"product_id", item.productId},
            {"product_name", item.productName},
            {"quantity", item.quantity},
            {"selling_price", item.sellingPrice},
            {"cost_price", item.costPrice},
            {"discount_amount", item.discountAmount},
            {"item_type", item.itemType},
            {"executor_id", optional(storedEmployeeId(item.executorId))},
            {"executor_name", optional(item.executorName)},
            {"created_at", now}};
}

void insertItem(Transaction& tx, const QVariantMap& row) {
    // Positions matter here: the values are bound to the placeholders of kInsertItem in this
    // order.
    static const char* const kOrder[] = {"id",        "sale_id",       "product_id",    "product_name",
                                         "quantity",  "selling_price", "cost_price",    "discount_amount",
                                         "item_type", "executor_id",   "executor_name", "created_at"};
    QVariantList params;
    params.reserve(12);
    for (const char* key : kOrder) params.append(column(row, key));
    tx.execute(kInsertItem, params);
}

// A line read back from sale_items: what completing an order needs of it.
SaleItemData storedLine(const Row& row) {
    // The executor fields stay unset because kSaleLines does not select them, so do not write this
    // item back as a full line.
    SaleItemData item;
    item.productId = text(row, "product_id");
    item.productName = text(row, "product_name");
    item.quantity = int(column(row, "quantity").toLongLong());
    item.sellingPrice = column(row, "selling_price").toDouble();
    item.costPrice = column(row, "cost_price").toDouble();
    item.discountAmount = column(row, "discount_amount").toDouble();
    // A line without a type counts as a product; otherwise isProduct() would be false and its
    // stock would be neither checked nor taken.
    item.itemType = column(row, "item_type").isNull() ? QStringLiteral("product") : text(row, "item_type");
    return item;
}

// The status of a stored sale that may still be completed or cancelled; throws otherwise.
Row openSale(Transaction& tx, const QString& saleId, const QString& action) {
    // Runs inside the caller's write transaction, so the status is judged together with the update
    // that follows. A second completion finds the order already completed and throws, which keeps
    // its stock from being taken twice. The returned row also carries the company, warehouse and
    // employee that the write-off needs.
    const std::optional<Row> sale = tx.getOptional(kOpenSale, {saleId});
    if (!sale) throw SaleArgumentError(QStringLiteral("Sale %1 not found").arg(saleId));
    const QVariant status = column(*sale, "status");
    if (status.isNull() || (status.toString() != kPending && status.toString() != kReady))
        throw SaleStateError(
            QStringLiteral("Sale %1 cannot be %2: its status is %3")
                .arg(saleId, action, status.isNull() ? QStringLiteral("empty") : status.toString()));
    return *sale;
}

}  // namespace

// The clock is kept as a callable, and nowText is the one place here that reads it.
SalesRepository::SalesRepository(PowerSyncDb* db, SyncOutbox* outbox)
    : m_db(db), m_outbox(requireQueue(db, outbox)), m_now([] { return QDateTime::currentDateTime(); }) {}

// Each operation calls this once and reuses the text, so all rows it writes or queues carry the
// same time.
QString SalesRepository::nowText() const {
    return json::formatDateTime(m_now());
}

// The argument is taken by value because the coroutine may suspend, and a reference could outlive
// the caller's object. The argument checks throw inside the coroutine, so the caller meets them
// when it awaits the task.
QCoro::Task<QString> SalesRepository::createSale(NewSale sale) {
    if (sale.items.isEmpty()) throw SaleArgumentError(QStringLiteral("Sale must contain at least one item"));
    if (sale.companyId.isEmpty()) throw SaleArgumentError(QStringLiteral("Company ID is required"));
    if (sale.warehouseId.isEmpty()) throw SaleArgumentError(QStringLiteral("Warehouse ID is required"));

    Posting p{newUuid(), sale.companyId, sale.warehouseId, optional(storedEmployeeId(sale.employeeId)),
              nowText()};
    // The total is taken as the amount due as it stands. The discount is stored beside it and is
    // not subtracted here.
    const double due = sale.totalAmount;
    // No received amount means paid in full. With 1000 due, 700 received leaves a debt of 300;
    // 1200 received leaves 0, because the max() below cuts off the negative difference.
    const double received = sale.receivedAmount.value_or(due);
    const QVariantMap saleRow{{"id", p.id},
                              {"company_id", p.companyId},
                              {"employee_id", p.employeeId},
                              {"warehouse_id", p.warehouseId},
                              {"total_amount", due},
                              {"discount_amount", sale.discount},
                              {"payment_method", sale.paymentMethod},
                              {"status", kCompleted},
                              {"notes", optional(sale.notes)},
                              {"client_id", optional(sale.clientId)},
                              {"client_name", optional(sale.clientName)},
                              {"received_amount", received},
                              {"sale_type", QStringLiteral("pos")},
                              {"created_at", p.now},
                              {"updated_at", p.now}};
    // Built before the transaction so that the insert and the queue entry share each line's id.
    // The list runs parallel to sale.items, and the loop below pairs the two by index.
    QList<QVariantMap> itemRows;
    for (const SaleItemData& item : sale.items) itemRows.append(itemRow(item, p.id, p.now));

    SyncOutbox* outbox = m_outbox;
    auto post = [p, sale, saleRow, itemRows, due, received, outbox](Transaction& tx) {
        const DocumentScope document(tx);
        // Must stay ahead of the first write: it throws on a shortage, and takeStock depends on
        // the types it returns.
        const ProductTypes types = checkStock(tx, sale.items);

        tx.execute(kInsertSale, saleParams(saleRow));

        ProductMoves moves;
        QList<WriteOffEntry> writeOff;
        for (qsizetype i = 0; i < sale.items.size(); ++i) {
            insertItem(tx, itemRows.at(i));
            takeStock(tx, sale.items.at(i), types, p.now, moves, writeOff);
        }
        // Comes after the loop because it needs the ingredients of all lines to make a single
        // write-off.
        writeOffIngredients(tx, outbox, p, writeOff);

        std::optional<Row> client;
        // The client stays unset when no client was chosen or the id matches no local row. In the
        // second case the sale keeps its client_id but no client move is queued.
        if (sale.clientId)
            client =
                tx.getOptional(kUpdateClient, {due, std::max(due - received, 0.0), p.now, *sale.clientId});

        // The sale is queued before its lines, so that a line does not arrive ahead of the sale it
        // refers to.
        outbox->enqueueIn(tx, kSales, kUpsert, saleRow);
        for (const QVariantMap& row : itemRows) outbox->enqueueIn(tx, kSaleItems, kUpsert, row);
        moves.enqueue(tx, outbox);
        if (client)
            outbox->enqueueMove(tx, kClients, *sale.clientId,
                                {{"purchases_count", 1}, {"total_spent", due}, {"debt", std::max(due - received, 0.0)}},
                                false);
    };
    // The bare throw passes on the same exception object, so a caller can still tell a
    // SaleStateError from other failures.
    try {
        co_await m_db->writeTransaction(post);
    } catch (const std::exception& e) {
        qCWarning(lcSales).noquote() << "SalesRepository createSale error:" << errorText(e);
        throw;
    }
    qCDebug(lcSales).noquote() << "[SalesRepository] Sale posted:" << p.id;
    co_return p.id;
}

// Stores an order without checking or taking stock; that happens at completion, against the stock
// of that moment. A replacement also gets a new id, so the caller must go on with the returned
// one.
QCoro::Task<QString> SalesRepository::createPendingSale(NewPendingSale order) {
    const QString id = newUuid();
    const QString now = nowText();
    // The payment method and the received amount are placeholders until completePendingSale
    // overwrites them. The table's name is kept in client_name.
    const QVariantMap saleRow{{"id", id},
                              {"company_id", order.companyId},
                              {"employee_id", optional(storedEmployeeId(order.employeeId))},
                              {"warehouse_id", order.warehouseId},
                              {"total_amount", order.total},
                              {"discount_amount", 0.0},
                              {"payment_method", QStringLiteral("cash")},
                              {"status", kPending},
                              {"notes", optional(order.comment)},
                              {"client_name", order.tableName},
                              {"received_amount", 0.0},
                              {"sale_type", QStringLiteral("pos")},
                              {"created_at", now},
                              {"updated_at", now}};
    QList<QVariantMap> itemRows;
    for (const SaleItemData& item : order.items) itemRows.append(itemRow(item, id, now));

    SyncOutbox* outbox = m_outbox;
    const std::optional<QString> replaced = order.replacesId;
    auto store = [saleRow, itemRows, replaced, outbox](Transaction& tx) {
        const DocumentScope document(tx);
        if (replaced) {
            // Read here, in the write: an order paid or cancelled meanwhile stays, and these lines
            // become an order of their own.
            const std::optional<Row> old = tx.getOptional(kReplacedSale, {*replaced});
            // An order that is not found, or that has no status, gives an empty string and so
            // skips the deletion.
            const QString status = old ? text(*old, "status") : QString();
            if (status == kPending || status == kReady) {
                // The lines go before their order, so they are not left pointing at a sale that no
                // longer exists.
                tx.execute(kDeleteSaleLines, {*replaced});
                tx.execute(kDeleteSale, {*replaced});
                // The backend drops the lines with their order, and leaves an order that was settled there.
                QVariantMap queued{{"id", *replaced}};
                if (!json::isNone(column(*old, "company_id"))) queued.insert("company_id", column(*old, "company_id"));
                outbox->enqueueIn(tx, kSales, QStringLiteral("delete"), queued);
            }
        }
        // client_id is left NULL: a table order has no client.
        tx.execute(kInsertSale, saleParams(saleRow));
        for (const QVariantMap& row : itemRows) insertItem(tx, row);
        outbox->enqueueIn(tx, kSales, kUpsert, saleRow);
        for (const QVariantMap& row : itemRows) outbox->enqueueIn(tx, kSaleItems, kUpsert, row);
    };
    try {
        co_await m_db->writeTransaction(store);
    } catch (const std::exception& e) {
        qCWarning(lcSales).noquote() << "SalesRepository createPendingSale error:" << errorText(e);
        throw;
    }
    co_return id;
}

// Takes only the payment details; the lines come from the stored order. The received amount is
// recorded on the sale, and no client's counters or debt change here.
QCoro::Task<> SalesRepository::completePendingSale(QString paymentMethod, QString saleId,
                                                   double receivedAmount) {
    const QString now = nowText();
    SyncOutbox* outbox = m_outbox;
    auto complete = [paymentMethod, saleId, receivedAmount, now, outbox](Transaction& tx) {
        const DocumentScope document(tx);
        const Row sale = openSale(tx, saleId, QStringLiteral("completed"));
        QList<SaleItemData> lines;
        // Read inside the transaction, so the lines match the order whose status was just checked.
        for (const Row& row : tx.getAll(kSaleLines, {saleId})) lines.append(storedLine(row));
        // This is the first stock check the order meets. If it throws, the order has not been
        // touched and can still be completed later.
        const ProductTypes types = checkStock(tx, lines);

        const Posting p{saleId, text(sale, "company_id"), text(sale, "warehouse_id"),
                        column(sale, "employee_id"), now};
        tx.execute(kCompleteSale, {kCompleted, paymentMethod, receivedAmount, now, saleId});
        ProductMoves moves;
        QList<WriteOffEntry> writeOff;
        for (const SaleItemData& line : lines) takeStock(tx, line, types, now, moves, writeOff);
        // The completion first: the backend takes it once, from whichever device comes first; its stock
        // moves follow and go only if it went through.
        outbox->enqueueIn(tx, kSales, kUpdate,
                          {{"id", saleId},
                           {"status", kCompleted},
                           {"payment_method", paymentMethod},
                           {"received_amount", receivedAmount},
                           {"updated_at", now}});
        // The key is made of the table, the sale's id and the kind of the entry queued just above,
        // so it must be changed together with that entry.
        moves.enqueue(tx, outbox, QStringLiteral("sales:") + saleId + QStringLiteral(":update"));
        writeOffIngredients(tx, outbox, p, writeOff);
    };
    try {
        co_await m_db->writeTransaction(complete);
    } catch (const std::exception& e) {
        qCWarning(lcSales).noquote() << "SalesRepository completePendingSale error:" << errorText(e);
        throw;
    }
}

// Nothing is returned to stock, because a pending or ready order has not taken anything yet.
QCoro::Task<> SalesRepository::cancelPendingSale(QString saleId) {
    const QString now = nowText();
    SyncOutbox* outbox = m_outbox;
    auto cancel = [saleId, now, outbox](Transaction& tx) {
        const DocumentScope document(tx);
        // Called only for its check: it throws if the order is missing or already settled, and the
        // returned row is not needed.
        openSale(tx, saleId, QStringLiteral("cancelled"));
        tx.execute(kCancelSale, {kCancelled, now, saleId});
        outbox->enqueueIn(tx, kSales, kUpdate, {{"id", saleId}, {"status", kCancelled}, {"updated_at", now}});
    };
    try {
        co_await m_db->writeTransaction(cancel);
    } catch (const std::exception& e) {
        qCWarning(lcSales).noquote() << "SalesRepository cancelPendingSale error:" << errorText(e);
        throw;
    }
}

// The result tells whether the order moved. An unknown id or an order that is no longer pending
// gives false, not an exception.
QCoro::Task<bool> SalesRepository::markReady(QString saleId) {
    const QString now = nowText();
    SyncOutbox* outbox = m_outbox;
    auto mark = [saleId, now, outbox](Transaction& tx) {
        // Only a pending order moves: one paid, cancelled or re-sent meanwhile is left as it is.
        if (tx.execute(kMarkReady, {now, saleId}).changes == 0) return false;
        outbox->enqueueIn(tx, kSales, kUpdate, {{"id", saleId}, {"status", kReady}, {"updated_at", now}});
        return true;
    };
    try {
        // The co_await has to stay inside the try: a failure of the write surfaces at this point,
        // and only here can the handler below log it.
        co_return co_await m_db->writeTransaction(mark);
    } catch (const std::exception& e) {
        qCWarning(lcSales).noquote() << "SalesRepository markReady error:" << errorText(e);
        throw;
    }
}

}  // namespace velkaro
