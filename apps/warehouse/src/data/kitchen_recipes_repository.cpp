/*
 * Creates ingredients and keeps the lines of a dish's recipe together with the cost stored on the
 * dish. Each write prepares its values first, then runs one transaction that changes the local
 * rows and adds the matching queue rows. Adding or deleting a line ends by adding the dish's cost
 * up again from the rows as they stand inside that transaction, so the line change has to come
 * before it. One time text is taken per write and used for the rows it stamps, locally and in the
 * queue.
 */
#include "data/kitchen_recipes_repository.h"

#include "common/ids.h"
#include "data/repository_queue.h"
#include "models/record_json.h"

namespace velkaro {

namespace {

const QString kProducts = QStringLiteral("products");
const QString kRecipes = QStringLiteral("recipes");

// Both reads join the ingredient: a line whose ingredient row is gone is neither shown nor counted.
const QString kLines = QStringLiteral(
    "SELECT r.*, p.name as ingredient_name, p.unit as ingredient_unit, p.cost_price as ingredient_cost "
    "FROM recipes r JOIN products p ON r.ingredient_id = p.id WHERE r.dish_id = ? ORDER BY r.rowid");
// Joins the ingredient the same way as the lines shown, so the stored cost covers the same lines a
// reader sees. No order is given because the rows are only summed.
const QString kCostRows = QStringLiteral(
    "SELECT r.quantity_required, p.cost_price FROM recipes r JOIN products p ON r.ingredient_id = p.id "
    "WHERE r.dish_id = ?");

std::optional<double> optionalReal(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return std::nullopt;
    return v.toDouble();
}

RecipeLine lineOf(const Row& row) {
    RecipeLine line;
    line.id = row.value(QStringLiteral("id")).toString();
    line.dishId = row.value(QStringLiteral("dish_id")).toString();
    line.ingredientId = row.value(QStringLiteral("ingredient_id")).toString();
    line.quantityRequired = row.value(QStringLiteral("quantity_required")).toDouble();
    line.ingredientName = row.value(QStringLiteral("ingredient_name")).toString();
    const QVariant unit = row.value(QStringLiteral("ingredient_unit"));
    // An empty unit is treated like a missing one, so ingredientUnit never holds an empty string
    // here.
    if (!unit.isNull() && unit.isValid() && !unit.toString().isEmpty()) line.ingredientUnit = unit.toString();
    line.ingredientCost = optionalReal(row.value(QStringLiteral("ingredient_cost")));
    return line;
}

// Stores the dish's cost as its lines now add up and queues the same two columns.
void storeDishCost(Transaction& tx, SyncOutbox* outbox, const QString& dishId, const QString& now) {
    // Reads through the caller's transaction, so it sees a line just inserted or deleted. Lines of
    // 0.5 at 400 and 2 at 30 give 200 + 60 = 260; an ingredient without a cost adds 0, and a dish
    // left without lines is stored with cost 0.
    double sum = 0.0;
    for (const Row& r : tx.getAll(kCostRows, {dishId}))
        sum += r.value(QStringLiteral("quantity_required")).toDouble() *
               optionalReal(r.value(QStringLiteral("cost_price"))).value_or(0.0);
    tx.execute(QStringLiteral("UPDATE products SET cost_price = ?, updated_at = ? WHERE id = ?"), {sum, now, dishId});
    outbox->enqueueIn(tx, kProducts, QStringLiteral("update"),
                      {{QStringLiteral("id"), dishId}, {QStringLiteral("cost_price"), sum},
                       {QStringLiteral("updated_at"), now}});
}

}  // namespace

const QList<KitchenRecipesRepository::Unit>& KitchenRecipesRepository::units() {
    // Label and value differ for three of the four: "литр" is shown but "л" is stored.
    static const QList<Unit> list{{QStringLiteral("кг"), QStringLiteral("кг")},
                                  {QStringLiteral("литр"), QStringLiteral("л")},
                                  {QStringLiteral("штука"), QStringLiteral("шт")},
                                  {QStringLiteral("грамм"), QStringLiteral("г")}};
    return list;
}

const QStringList& KitchenRecipesRepository::ingredientKeys() {
    // createIngredient pairs its values with these keys by position and also builds the INSERT's
    // column list from them. A key added, removed or moved here needs the same change in the
    // values, the placeholders and the index of the public flag.
    static const QStringList keys{"id",   "company_id", "warehouse_id", "category_id", "name",       "cost_price",
                                  "quantity", "unit", "is_public",    "product_type", "created_at", "updated_at"};
    return keys;
}

KitchenRecipesRepository::KitchenRecipesRepository(PowerSyncDb* db, SyncOutbox* outbox)
    : m_db(db), m_outbox(requireQueue(db, outbox)), m_now([] { return QDateTime::currentDateTime(); }) {}

QString KitchenRecipesRepository::nowText() const {
    return json::formatDateTime(m_now());
}

double KitchenRecipesRepository::dishCost(const QList<RecipeLine>& lines) {
    // Works on lines already loaded and counts a missing cost as 0, the same sum storeDishCost
    // makes from the database.
    double sum = 0.0;
    for (const RecipeLine& line : lines) sum += line.cost();
    return sum;
}

QCoro::Task<QString> KitchenRecipesRepository::createIngredient(NewIngredient in) {
    const QString id = newUuid();
    const QString now = nowText();
    // Twelve values in the order of ingredientKeys(); is_public is the ninth, index 8.
    const QVariantList values{id,           in.companyId, in.warehouseId, QStringLiteral("uncategorized"),
                              in.name,      in.costPrice, in.stock,       in.unit,
                              false,        QStringLiteral("ingredient"), now, now};
    QVariantMap queued;
    for (qsizetype i = 0; i < values.size(); ++i) queued.insert(ingredientKeys().at(i), values.at(i));
    QVariantList local = values;
    // Only the local copy changes; the queued map was filled from values and keeps the boolean.
    local[8] = 0;  // the local flag is an integer
    SyncOutbox* outbox = m_outbox;
    // The closure holds copies and the queue pointer instead of `this`, so it does not reach back
    // into the repository while it runs.
    const std::function<void(Transaction&)> write = [local, queued, outbox](Transaction& tx) {
        tx.execute(QStringLiteral("INSERT INTO products (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                       .arg(ingredientKeys().join(QStringLiteral(", "))),
                   local);
        outbox->enqueueIn(tx, kProducts, QStringLiteral("upsert"), queued);
    };
    co_await m_db->writeTransaction(write);
    co_return id;
}

QCoro::Task<QList<RecipeLine>> KitchenRecipesRepository::loadRecipe(QString dishId) {
    const QVariantList params{dishId};
    const Rows rows = co_await m_db->getAll(kLines, params);
    QList<RecipeLine> lines;
    lines.reserve(rows.size());
    for (const Row& row : rows) lines.append(lineOf(row));
    co_return lines;
}

QCoro::Task<> KitchenRecipesRepository::addLine(QString dishId, QString ingredientId, double amount) {
    // Written as a negated comparison so that NaN is refused too; `amount <= 0` would let it
    // through. Inside a coroutine the exception reaches the caller when the task is awaited, and
    // nothing has been written by then.
    if (!(amount > 0)) throw std::invalid_argument("a recipe amount must be above 0");
    const QString now = nowText();
    // The insert and the queue row are both filled from this map, so they share one id and one
    // creation time.
    const QVariantMap row{{QStringLiteral("id"), newUuid()},
                          {QStringLiteral("dish_id"), dishId},
                          {QStringLiteral("ingredient_id"), ingredientId},
                          {QStringLiteral("quantity_required"), amount},
                          {QStringLiteral("created_at"), now}};
    SyncOutbox* outbox = m_outbox;
    const std::function<void(Transaction&)> write = [row, dishId, now, outbox](Transaction& tx) {
        tx.execute(QStringLiteral("INSERT INTO recipes (id, dish_id, ingredient_id, quantity_required, created_at) "
                                  "VALUES (?, ?, ?, ?, ?)"),
                   {row.value("id"), row.value("dish_id"), row.value("ingredient_id"), row.value("quantity_required"),
                    row.value("created_at")});
        outbox->enqueueIn(tx, kRecipes, QStringLiteral("upsert"), row);
        // Has to follow the insert, or the sum would miss the new line.
        storeDishCost(tx, outbox, dishId, now);
    };
    co_await m_db->writeTransaction(write);
}

QCoro::Task<> KitchenRecipesRepository::deleteLine(QString lineId) {
    const QString now = nowText();
    SyncOutbox* outbox = m_outbox;
    const std::function<void(Transaction&)> write = [lineId, now, outbox](Transaction& tx) {
        // The dish is known only from the line itself, so its id is read before the row is
        // deleted. When there is no such line the result is empty and no dish cost is touched.
        const std::optional<Row> line =
            tx.getOptional(QStringLiteral("SELECT dish_id FROM recipes WHERE id = ?"), {lineId});
        tx.execute(QStringLiteral("DELETE FROM recipes WHERE id = ?"), {lineId});
        outbox->enqueueIn(tx, kRecipes, QStringLiteral("delete"), {{QStringLiteral("id"), lineId}});
        // Runs after the delete, so the removed line no longer counts in the sum.
        if (line) storeDishCost(tx, outbox, line->value(QStringLiteral("dish_id")).toString(), now);
    };
    co_await m_db->writeTransaction(write);
}

}  // namespace velkaro
