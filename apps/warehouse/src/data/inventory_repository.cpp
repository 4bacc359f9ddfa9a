#include "data/inventory_repository.h"

#include "common/error_text.h"
#include "data/backend/supabase.h"
#include "data/backend_row_cache.h"
#include "data/product_rows.h"
#include "data/repository_queue.h"
#include "data/sync/sync_outbox.h"
#include "models/record_json.h"

#include <qcorofuture.h>
#include <sqlite3.h>

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QVariantMap>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <exception>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace velkaro {

Q_LOGGING_CATEGORY(lcInventory, "velkaro.inventory")

// Products with a change still waiting in the outbox: their local row is newer than the backend's
// (an edit, a stock change, or a delete when there is no local row).
struct PendingProducts {
    QSet<QString> ids;
    QHash<QString, Row> local;  // the local rows of those that still exist
};

namespace {

const QString kProducts = QStringLiteral("products");
const QString kCategories = QStringLiteral("categories");
const QString kId = QStringLiteral("id");

QString nowText() {
    return json::formatDateTime(QDateTime::currentDateTime());
}

// The six tables of the seeding, in order. Built outside the coroutine: braced lists inside a
// coroutine frame are miscompiled by the compiler we build with.
struct SeedStep {
    QString table;
    QString filter;
    QStringList columns;
    bool keepLocal;  // products: a local row wins whole
};

QList<SeedStep> seedSteps() {
    return {
        {kProducts, QStringLiteral("company_id"), InventoryRepository::cachedProductColumns(), true},
        {kCategories, QStringLiteral("company_id"), InventoryRepository::cachedCategoryColumns(), false},
        {QStringLiteral("warehouses"),
         QStringLiteral("organization_id"),
         {"id", "organization_id", "group_id", "name", "address", "latitude", "longitude", "floor_info",
          "is_active", "created_at", "updated_at"},
         false},
        {QStringLiteral("clients"),
         QStringLiteral("company_id"),
         {"id", "company_id", "name", "phone", "email", "type", "total_spent", "debt", "purchases_count",
          "notes", "is_active", "created_at", "updated_at"},
         false},
        {QStringLiteral("payment_methods"),
         QStringLiteral("company_id"),
         {"id", "company_id", "name", "is_active", "qr_image_url", "created_at", "updated_at"},
         false},
        {QStringLiteral("roles"),
         QStringLiteral("company_id"),
         {"id", "company_id", "name", "permissions", "pin_code", "is_system", "created_at"},
         false},
    };
}

QVariantMap categoryRemoteRow(const QVariantMap& map, const QVariant& createdAt) {
    QVariantMap row;
    for (const char* key : {"id", "company_id", "name", "parent_id", "image_url"})
        row.insert(QLatin1String(key), map.value(QLatin1String(key)));
    row.insert(QStringLiteral("created_at"), createdAt);
    return row;
}

// The seven columns the edit sheet changes, under their column names.
QVariantMap productEditValues(const Product& product) {
    QVariantMap values;
    values.insert(QStringLiteral("name"), product.name());
    values.insert(QStringLiteral("selling_price"), product.sellingPrice());
    values.insert(QStringLiteral("cost_price"),
                  json::variant(product.costPrice()));
    values.insert(QStringLiteral("barcode"), json::variant(product.barcode()));
    values.insert(QStringLiteral("description"), json::variant(product.description()));
    values.insert(QStringLiteral("image_url"), json::variant(product.imageUrl()));
    values.insert(QStringLiteral("updated_at"), nowText());
    return values;
}

QVariantList productEditParams(const Product& product) {
    const QVariantMap v = productEditValues(product);
    QVariantList params;
    for (const char* key :
         {"name", "selling_price", "cost_price", "barcode", "description", "image_url", "updated_at"})
        params.append(v.value(QLatin1String(key)));
    params.append(product.id());
    return params;
}

// One local statement with the queue row that mirrors it. Built outside the coroutines (braced
// lists inside a coroutine frame are miscompiled by the compiler we build with).
struct ProductWrite {
    QString sql;
    QVariantList params;
    QString operation;
    QVariantMap queued;
};

ProductWrite publicFlagWrite(const QString& productId, bool isPublic, const QString& now) {
    ProductWrite w;
    w.sql = QStringLiteral("UPDATE products SET is_public = ?, updated_at = ? WHERE id = ?");
    w.params = {isPublic ? 1 : 0, now, productId};
    w.operation = QStringLiteral("update");
    w.queued = {{kId, productId}, {QStringLiteral("is_public"), isPublic}, {QStringLiteral("updated_at"), now}};
    return w;
}

ProductWrite dishWrite(const Product& dish, bool isNew, const QString& now) {
    const QString description = dish.description().value_or(QString());
    ProductWrite w;
    w.queued = {{kId, dish.id()},
                {QStringLiteral("category_id"), dish.categoryId()},
                {QStringLiteral("name"), dish.name()},
                {QStringLiteral("selling_price"), dish.sellingPrice()},
                {QStringLiteral("price"), dish.sellingPrice()},
                {QStringLiteral("description"), description},
                {QStringLiteral("updated_at"), now}};
    if (!isNew) {
        // Only what the editor shows: a whole row arriving late would undo the cost a recipe wrote
        // meanwhile, and the stop-list flag stays as it is.
        w.sql = QStringLiteral("UPDATE products SET name = ?, category_id = ?, selling_price = ?, description = ?, "
                               "updated_at = ? WHERE id = ?");
        w.params = {dish.name(), dish.categoryId(), dish.sellingPrice(), description, now, dish.id()};
        w.operation = QStringLiteral("update");
        return w;
    }
    w.queued.insert(QStringLiteral("company_id"), dish.companyId());
    w.queued.insert(QStringLiteral("warehouse_id"), dish.warehouseId());
    w.queued.insert(QStringLiteral("cost_price"), QVariant());
    w.queued.insert(QStringLiteral("is_public"), true);
    w.queued.insert(QStringLiteral("product_type"), QStringLiteral("dish"));
    w.queued.insert(QStringLiteral("created_at"), now);
    w.sql = QStringLiteral("INSERT INTO products (id, company_id, warehouse_id, category_id, name, selling_price, "
                           "cost_price, description, is_public, product_type, created_at, updated_at) "
                           "VALUES (?, ?, ?, ?, ?, ?, NULL, ?, 1, 'dish', ?, ?)");
    w.params = {dish.id(), dish.companyId(), dish.warehouseId(), dish.categoryId(), dish.name(),
                dish.sellingPrice(), description, now, now};
    w.operation = QStringLiteral("upsert");
    return w;
}

QVariantList categoryInsertParams(const QVariantMap& map, const QVariant& createdAt) {
    QVariantList params;
    for (const char* key : {"id", "company_id", "name", "parent_id", "sort_order"})
        params.append(map.value(QLatin1String(key)));
    params.append(createdAt);
    return params;
}

// Writes a page of backend rows; for products, also reads the local rows of those whose change waits in
// the outbox (left as they are by the writer, or absent when deleted here).
PendingProducts writeBatch(Transaction& tx, const CacheTarget& target, const QJsonArray& rows) {
    const CachedRows cached = writeBackendRows(tx, target, rows);
    if (!cached.skipped.isEmpty()) throw std::runtime_error(cached.skipped.first().toStdString());
    PendingProducts pending;
    if (target.table != kProducts || cached.pending.isEmpty()) return pending;
    pending.ids = cached.pending;
    QJsonArray ids;
    for (const QString& id : cached.pending) ids.append(id);
    const Rows local = tx.getAll(productSelectSql() + QStringLiteral(" WHERE id IN (SELECT value FROM json_each(?))"),
                                 {QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact))});
    for (const Row& row : local) pending.local.insert(row.value(kId).toString(), row);
    return pending;
}

// The texts many products of one list share (their company, warehouse, category, unit and kind), held
// once: a large list otherwise keeps a copy of each in every product.
class SharedTexts {
public:
    QString intern(QString text) {
        if (text.size() > kLongest) return text;
        if (const auto it = m_texts.constFind(text); it != m_texts.cend()) return *it;
        if (m_texts.size() < kMost) m_texts.insert(text);
        return text;
    }

private:
    static constexpr qsizetype kLongest = 64;  // ids and short words; a longer text is rarely shared
    static constexpr qsizetype kMost = 4096;
    QSet<QString> m_texts;
};

// A backend row as a product's fields, its shared texts taken from `shared`.
class SharingJsonFields : public ProductFields {
public:
    SharingJsonFields(const QJsonObject& object, SharedTexts& shared) : m_object(object), m_shared(shared) {}
    QVariant value(ProductField f) const override {
        const auto it = m_object.constFind(productFieldName(f));
        return it == m_object.constEnd() ? QVariant() : it->toVariant();
    }
    std::optional<QString> text(ProductField f) const override {
        std::optional<QString> v = ProductFields::text(f);
        if (v && isRepeatedProductText(f)) v = m_shared.intern(std::move(*v));
        return v;
    }
    // Import and update times repeat down a list too (a batch written at once shares them).
    std::optional<json::LazyDateTime> dateTime(ProductField f) const override {
        std::optional<json::LazyDateTime> v = ProductFields::dateTime(f);  // checked, or raises
        if (v && (f == ProductField::created_at || f == ProductField::updated_at))
            v = json::LazyDateTime::fromCheckedText(m_shared.intern(v->text()));
        return v;
    }

private:
    const QJsonObject& m_object;
    SharedTexts& m_shared;
};

std::optional<QString> timeText(const std::optional<json::LazyDateTime>& t) {
    return t ? std::optional<QString>(t->text()) : std::nullopt;
}

// Every field equal (times as their texts: the same time written differently counts as a change).
bool sameProduct(const Product& a, const Product& b) {
    const Product::Data& x = a.data();
    const Product::Data& y = b.data();
    return x.id == y.id && x.companyId == y.companyId && x.name == y.name && x.sku == y.sku &&
           x.barcode == y.barcode && x.description == y.description && x.categoryId == y.categoryId &&
           x.sellingPrice == y.sellingPrice && x.costPrice == y.costPrice && x.b2cPrice == y.b2cPrice &&
           x.quantity == y.quantity && x.minStock == y.minStock && x.unit == y.unit &&
           x.warehouseId == y.warehouseId && x.imageUrl == y.imageUrl && x.isPublic == y.isPublic &&
           x.b2cDescription == y.b2cDescription && x.productType == y.productType &&
           x.createdAt.text() == y.createdAt.text() && x.updatedAt.text() == y.updatedAt.text() &&
           x.criticalMin == y.criticalMin && x.maxStock == y.maxStock &&
           timeText(x.lastSoldAt) == timeText(y.lastSoldAt) && x.soldLast30Days == y.soldLast30Days;
}

// The backend's order of a list read by key: name descending (by character codes), then id.
bool backendBefore(const Product& a, const Product& b) {
    const int byName = a.name().compare(b.name());
    return byName != 0 ? byName > 0 : a.id() < b.id();
}

void sortAsBackend(QList<Product>& products) {
    // Often already so: a list put in order page by page, with no change of this device's put in since.
    if (!std::is_sorted(products.cbegin(), products.cend(), backendBefore))
        std::sort(products.begin(), products.end(), backendBefore);
}

QList<Product> mergedInBackendOrder(QList<Product> a, QList<Product> b) {
    QList<Product> out;
    out.reserve(a.size() + b.size());
    std::merge(std::make_move_iterator(a.begin()), std::make_move_iterator(a.end()),
               std::make_move_iterator(b.begin()), std::make_move_iterator(b.end()), std::back_inserter(out),
               backendBefore);
    return out;
}

// The pages of a list, each sorted as it comes and merged with the pages before it, runs of about
// equal length at a time: the order costs what one sort of the whole list would, spent while the next
// pages are on their way, and the last page leaves only a merge of a few runs to do.
class RunsInBackendOrder {
public:
    void add(QList<Product> page) {
        std::sort(page.begin(), page.end(), backendBefore);
        m_runs.push_back(std::move(page));
        while (m_runs.size() > 1 && m_runs.back().size() >= m_runs[m_runs.size() - 2].size()) mergeLastTwo();
    }
    QList<Product> take() {
        while (m_runs.size() > 1) mergeLastTwo();
        QList<Product> all = m_runs.empty() ? QList<Product>() : std::move(m_runs.front());
        m_runs.clear();
        return all;
    }

private:
    void mergeLastTwo() {
        QList<Product> last = std::move(m_runs.back());
        m_runs.pop_back();
        m_runs.back() = mergedInBackendOrder(std::move(m_runs.back()), std::move(last));
    }
    std::vector<QList<Product>> m_runs;
};

// What the pages of one load share: the repeated texts, and the list shown before it, whose records
// are kept for rows that did not change, so a reload holds one copy of the products, not two. Then the
// records made so far: in the pages' order, or with `ordered` in runs of the backend's order, and
// their ids.
struct LoadShare {
    SharedTexts texts;
    QList<Product> shown;
    bool ordered = false;
    QList<Product> made;
    RunsInBackendOrder runs;
    QStringList ids;
    QHash<QString, qsizetype> shownAt;  // made at the first page, on the pool

    Product reuse(Product p) {
        if (shown.isEmpty()) return p;
        if (shownAt.isEmpty()) {
            shownAt.reserve(shown.size());
            for (qsizetype i = 0; i < shown.size(); ++i) shownAt.insert(shown.at(i).id(), i);
        }
        const auto it = shownAt.constFind(p.id());
        if (it == shownAt.cend()) return p;
        const Product& old = shown.at(*it);
        return sameProduct(old, p) ? old : p;
    }
};

QList<Product> productsFrom(const QJsonArray& rows, LoadShare& share) {
    QList<Product> products;
    products.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QJsonObject row = rows.at(i).toObject();
        // The search key is made here, on the pool while the next page is on its way, not by the screen
        // after the last page.
        products.append(share.reuse(Product::fromFields(SharingJsonFields(row, share.texts), true)));
    }
    return products;
}

QList<Category> categoriesFrom(const QJsonArray& rows) {
    QList<Category> categories;
    categories.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) categories.append(Category::fromJson(rows.at(i).toObject()));
    return categories;
}

QList<Category> categoriesFrom(const Rows& rows) {
    QList<Category> categories;
    categories.reserve(rows.size());
    for (const Row& row : rows) categories.append(Category::fromJson(row));
    return categories;
}

// A page of backend rows becomes records on a pool thread, so a large list does not stall the screen.
// The pages of one list are converted one after another, so they share `shared` without a lock.
QFuture<void> convertOffUiThread(QJsonArray rows, std::shared_ptr<LoadShare> shared) {
    return QtConcurrent::run([rows = std::move(rows), shared = std::move(shared)] {
        QList<Product> page = productsFrom(rows, *shared);
        if (!shared->ordered) {
            shared->made.append(std::move(page));
            return;
        }
        for (const Product& p : page) shared->ids.append(p.id());
        shared->runs.add(std::move(page));
    });
}

// The list shows what the cache holds: a product whose change waits in the outbox as it is locally,
// and not at all when it was deleted here.
void applyPending(QList<Product>& products, const PendingProducts& pending) {
    if (pending.ids.isEmpty()) return;
    QList<Product> out;
    out.reserve(products.size());
    for (Product& p : products) {
        if (!pending.ids.contains(p.id())) {
            out.append(std::move(p));
        } else if (const auto it = pending.local.constFind(p.id()); it != pending.local.constEnd()) {
            out.append(Product::fromJson(*it));
        }
    }
    products = std::move(out);
}

// A product made on this device whose insert still waits in the outbox is not on the backend yet,
// but it is in the cache: a whole list of its company (and warehouse) shows it too. True when any
// was added (the list's order must then be made again).
bool addPendingCreated(QList<Product>& products, const PendingProducts& pending, const QString& companyId,
                       const std::optional<QString>& warehouseId) {
    if (pending.local.isEmpty()) return false;
    QSet<QString> listed;
    listed.reserve(products.size());
    for (const Product& p : products) listed.insert(p.id());
    bool added = false;
    for (auto it = pending.local.constBegin(); it != pending.local.constEnd(); ++it) {
        const Row& row = it.value();
        if (listed.contains(it.key()) || row.value(QStringLiteral("company_id")).toString() != companyId ||
            (warehouseId && row.value(QStringLiteral("warehouse_id")).toString() != *warehouseId))
            continue;
        products.append(Product::fromJson(row));
        added = true;
    }
    return added;
}

}  // namespace

const QStringList& InventoryRepository::cachedProductColumns() {
    return productColumns();
}

const QStringList& InventoryRepository::cachedCategoryColumns() {
    static const QStringList columns{"id",         "company_id", "name",      "parent_id",
                                     "sort_order", "image_url",  "created_at"};
    return columns;
}

InventoryRepository::InventoryRepository(SupabaseClient* client, PowerSyncDb* db, SyncOutbox* outbox)
    : _supabase(client), m_db(db), m_outbox(requireQueue(db, outbox)) {}

PowerSyncDb& InventoryRepository::db() {
    if (!m_db) throw std::logic_error("the inventory repository has no local database");
    return *m_db;
}

SupabaseClient& InventoryRepository::backend() {
    if (!_supabase) throw std::runtime_error("backend client unavailable");
    return *_supabase;
}

QCoro::Task<PendingProducts> InventoryRepository::cacheRows(QString table, QStringList columns,
                                                            QJsonArray rows, Conflict mode, QueueMark asked) {
    if (rows.isEmpty()) co_return PendingProducts();
    CacheTarget target;
    target.table = table;
    target.columns = columns;
    target.asked = std::move(asked);
    target.existing = mode == Conflict::Ignore ? CacheTarget::Existing::Keep : CacheTarget::Existing::Merge;
    // A named function object: a lambda built inside the awaited expression is destroyed twice by the
    // compiler we build with. The statements are built on the database worker, not the UI thread.
    const std::function<PendingProducts(Transaction&)> write = [target, rows = std::move(rows)](Transaction& tx) {
        return writeBatch(tx, target, rows);
    };
    PendingProducts pending = co_await db().writeTransaction(write);
    co_return pending;
}

QCoro::Task<QList<Product>> InventoryRepository::getProducts(QString companyId,
                                                             std::optional<QString> warehouseId) {
    std::optional<ProductsLoad> load = co_await loadProducts(std::move(companyId), std::move(warehouseId));
    co_return std::move(load->products);  // always wanted: always a list
}

QCoro::Task<std::optional<InventoryRepository::PagesRead>> InventoryRepository::readPages(
    KeyPager pages, QList<Product> shown, std::function<bool()> wanted, bool ordered) {
    PendingProducts pending;
    const auto shared = std::make_shared<LoadShare>();
    shared->shown = std::move(shown);
    shared->ordered = ordered;
    const QueueMark asked = co_await markQueue(db());
    std::optional<QJsonArray> page = co_await pages.next();
    while (page) {
        // Nobody waits for the list any more: no page is asked for, and no request is left in flight.
        if (wanted && !wanted()) co_return std::nullopt;
        // The next page is on its way while this one is written (database worker) and converted (pool):
        // the load then takes about as long as the backend's pages alone.
        QCoro::Task<std::optional<QJsonArray>> nextPage = pages.next();
        QFuture<void> converted = convertOffUiThread(*page, shared);
        std::exception_ptr failure;
        try {
            pending = co_await cacheRows(kProducts, cachedProductColumns(), std::move(*page), Conflict::Merge, asked);
            page.reset();
            co_await converted;
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            // The request in flight reads the pager: it ends before this frame does, its answer unused.
            try {
                co_await nextPage;
            } catch (...) {
            }
            std::rethrow_exception(failure);
        }
        page = co_await nextPage;
    }
    PagesRead read;
    read.ids = std::move(shared->ids);
    // The runs left to merge are a few, the longest made while the pages came; with the pending local
    // stock applied, a change of this device's may have to be put in its place.
    read.products = QtConcurrent::run([shared, pending] {
        QList<Product> products = shared->ordered ? shared->runs.take() : std::move(shared->made);
        applyPending(products, pending);
        if (shared->ordered) sortAsBackend(products);
        return products;
    });
    co_return read;
}

QCoro::Task<std::optional<QList<Product>>> InventoryRepository::cacheAndConvert(
    KeyPager pages, QList<Product> shown, std::function<bool()> wanted) {
    std::optional<PagesRead> read =
        co_await readPages(std::move(pages), std::move(shown), std::move(wanted), false);
    if (!read) co_return std::nullopt;
    QList<Product> products = co_await read->products;
    co_return products;
}

QCoro::Task<> InventoryRepository::forgetProducts(QSet<QString> ids, QueueMark asked) {
    if (ids.isEmpty() || !m_db) co_return;
    const std::function<void(Transaction&)> forget = [ids, asked](Transaction& tx) {
        const QSet<QString> kept = keptLocalIds(tx, kProducts, asked);
        for (const QString& id : ids)
            if (!kept.contains(id)) tx.execute(QStringLiteral("DELETE FROM products WHERE id = ?"), {id});
    };
    co_await db().writeTransaction(forget);
}

QCoro::Task<QList<Product>> InventoryRepository::refreshProducts(QString companyId, QStringList ids) {
    if (ids.isEmpty()) co_return QList<Product>();
    QVariantList values;
    for (const QString& id : ids) values.append(id);
    PostgrestQuery query = backend().from(kProducts);
    query.select().eq(QStringLiteral("company_id"), companyId).in(kId, values);
    std::optional<QList<Product>> products = co_await cacheAndConvert(KeyPager(query));
    co_return std::move(*products);
}

namespace {

// Deletes the local rows of a whole list read from the backend that the backend no longer has (the
// list came in `found`), except those the write queue keeps.
void dropProductsGone(Transaction& tx, const QString& companyId, const std::optional<QString>& warehouseId,
                      const QStringList& found, const QueueMark& asked) {
    QString scope = QStringLiteral(" FROM products WHERE company_id = ?");
    QVariantList params{companyId};
    if (warehouseId) {
        scope += QStringLiteral(" AND warehouse_id = ?");
        params.append(*warehouseId);
    }
    const QSet<QString> kept = keptLocalIds(tx, kProducts, asked);
    // With nothing kept, every row of the list was just written in this scope under its own id: as many
    // local rows as the list has means none is gone, and the scan of the ids is not needed.
    if (kept.isEmpty() &&
        tx.get(QStringLiteral("SELECT count(*) AS n") + scope, params).value(QStringLiteral("n")).toLongLong() ==
            found.size()) {
        return;
    }
    QJsonArray ids;
    for (const QString& id : found) ids.append(id);
    params.append(QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact)));
    const Rows gone =
        tx.getAll(QStringLiteral("SELECT id") + scope + QStringLiteral(" AND id NOT IN (SELECT value FROM json_each(?))"),
                  params);
    for (const Row& row : gone) {
        const QString id = row.value(kId).toString();
        if (!kept.contains(id)) tx.execute(QStringLiteral("DELETE FROM products WHERE id = ?"), {id});
    }
}

// The fingerprint's statement and its reading.
std::pair<QString, QVariantList> summarySql(const QString& companyId, const std::optional<QString>& warehouseId) {
    QString sql = QStringLiteral(
        "SELECT count(*) AS n, total(quantity) AS stock, max(updated_at) AS newest FROM products "
        "WHERE company_id = ?");
    QVariantList params = QVariantList() << companyId;
    if (warehouseId) {
        sql += QStringLiteral(" AND warehouse_id = ?");
        params.append(*warehouseId);
    }
    return {sql, params};
}

InventoryRepository::LocalSummary summaryOf(const Row& row) {
    InventoryRepository::LocalSummary summary;
    summary.count = row.value(QStringLiteral("n")).toLongLong();
    summary.stock = row.value(QStringLiteral("stock")).toDouble();
    summary.newest = row.value(QStringLiteral("newest")).toString();
    return summary;
}

// The write counts first: a commit of another connection between them and the figures makes the
// next check read the figures again rather than trust them.
std::pair<qint64, qint64> writeCounts(SqliteConnection& c) {
    const std::optional<Row> v = c.queryFirst(QStringLiteral("PRAGMA data_version"), {});
    return {sqlite3_total_changes64(c.handle()), v ? v->value(QStringLiteral("data_version")).toLongLong() : -1};
}

InventoryRepository::LocalSummary readSummary(SqliteConnection& c, const QString& companyId,
                                              const std::optional<QString>& warehouseId,
                                              const std::optional<InventoryRepository::LocalSummary>& known = {}) {
    const auto [changes, version] = writeCounts(c);
    if (known && known->changes >= 0 && known->changes == changes && known->version == version) return *known;
    const auto [sql, params] = summarySql(companyId, warehouseId);
    InventoryRepository::LocalSummary summary = summaryOf(c.queryFirst(sql, params).value_or(Row()));
    summary.changes = changes;
    summary.version = version;
    return summary;
}

// The products whose change waits in the write queue, with the local rows of those still there.
PendingProducts readPending(SqliteConnection& c) {
    PendingProducts pending;
    if (!c.queryFirst(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'sync_outbox'"), {}))
        return pending;
    const QString queued = QStringLiteral(
        "SELECT DISTINCT json_extract(payload, '$.id') AS id FROM sync_outbox "
        "WHERE synced_at IS NULL AND table_name = 'products'");
    for (const Row& row : c.query(queued, {})) pending.ids.insert(row.value(kId).toString());
    if (pending.ids.isEmpty()) return pending;
    for (const Row& row : c.query(productSelectSql() + QStringLiteral(" WHERE id IN (") + queued + QStringLiteral(")"), {}))
        pending.local.insert(row.value(kId).toString(), row);
    return pending;
}

}  // namespace

QCoro::Task<InventoryRepository::LocalSummary> InventoryRepository::localSummary(
    QString companyId, std::optional<QString> warehouseId, std::optional<LocalSummary> known) {
    const std::function<LocalSummary(SqliteConnection&)> read = [companyId, warehouseId,
                                                                 known](SqliteConnection& c) {
        return readSummary(c, companyId, warehouseId, known);
    };
    co_return co_await db().read(read);
}

QCoro::Task<std::optional<InventoryRepository::ProductsLoad>> InventoryRepository::loadProducts(
    QString companyId, std::optional<QString> warehouseId, QList<Product> shown,
    std::function<bool()> wanted) {
    ProductsLoad load;
    try {
        const QueueMark asked = co_await markQueue(db());
        PostgrestQuery query = backend().from(kProducts);
        query.select().eq(QStringLiteral("company_id"), companyId);
        if (warehouseId) query.eq(QStringLiteral("warehouse_id"), *warehouseId);
        std::optional<PagesRead> read = co_await readPages(KeyPager(query), std::move(shown), wanted, true);
        if (!read) co_return std::nullopt;
        // The whole list came: a local row it lacks was deleted elsewhere (unless made here and queued).
        // Dropped while a pool thread puts the list in order.
        const QStringList found = std::move(read->ids);
        const std::function<void(Transaction&)> dropGone = [companyId, warehouseId, found, asked](Transaction& tx) {
            dropProductsGone(tx, companyId, warehouseId, found, asked);
        };
        co_await db().writeTransaction(dropGone);
        // A local write after the last page's cache write: its queued rows are put in with the
        // fingerprint, in one step.
        const std::function<std::pair<PendingProducts, LocalSummary>(SqliteConnection&)> finish =
            [companyId, warehouseId](SqliteConnection& c) {
                PendingProducts pending = readPending(c);
                return std::pair{std::move(pending), readSummary(c, companyId, warehouseId)};
            };
        auto [pending, summary] = co_await db().read(finish);
        load.products = co_await read->products;
        applyPending(load.products, pending);
        if (addPendingCreated(load.products, pending, companyId, warehouseId)) sortAsBackend(load.products);
        load.summary = summary;
        co_return load;
    } catch (const std::exception& e) {
        qCDebug(lcInventory).noquote()
            << QStringLiteral("InventoryRepository getProducts Supabase error: ") + errorText(e);
    }
    QString sql = productSelectSql() + QStringLiteral(" WHERE company_id = ?");
    QVariantList params = QVariantList() << companyId;
    if (warehouseId) {
        sql += QStringLiteral(" AND warehouse_id = ?");
        params.append(*warehouseId);
    }
    sql += QStringLiteral(" ORDER BY name");
    const std::function<ProductsLoad(SqliteConnection&)> read = [sql, params, companyId,
                                                                  warehouseId](SqliteConnection& c) {
        ProductsLoad local;
        local.products = readProducts(c, sql, params);
        local.summary = readSummary(c, companyId, warehouseId);
        return local;
    };
    co_return co_await db().read(read);
}

QCoro::Task<QList<Category>> InventoryRepository::getCategories(QString companyId) {
    try {
        PostgrestQuery query = backend().from(kCategories);
        query.select()
            .eq(QStringLiteral("company_id"), companyId)
            .order(QStringLiteral("name"), false, false)
            .order(kId);
        const QueueMark asked = co_await markQueue(db());
        const QJsonArray rows = co_await query.fetchAll();
        co_await cacheRows(kCategories, cachedCategoryColumns(), rows, Conflict::Merge, asked);
        QList<Category> categories = categoriesFrom(rows);
        // A category made here whose queue row has not reached the backend yet is listed all the same.
        const QString queuedSql = QStringLiteral(
            "SELECT c.* FROM categories c WHERE c.company_id = ? AND EXISTS (SELECT 1 FROM sync_outbox o "
            "WHERE o.id = 'categories:' || c.id || ':upsert' AND o.synced_at IS NULL)");
        const QVariantList byCompany{companyId};
        const Rows queued = co_await db().getAll(queuedSql, byCompany);
        for (const Category& local : categoriesFrom(queued)) {
            const auto known = std::find_if(categories.cbegin(), categories.cend(),
                                            [&](const Category& c) { return c.id() == local.id(); });
            if (known != categories.cend()) continue;
            // In the backend's order: by name, last first.
            const auto after = std::find_if(categories.cbegin(), categories.cend(), [&](const Category& c) {
                return QString::localeAwareCompare(c.name(), local.name()) < 0;
            });
            categories.insert(after - categories.cbegin(), local);
        }
        co_return categories;
    } catch (const std::exception& e) {
        qCDebug(lcInventory).noquote()
            << QStringLiteral("InventoryRepository getCategories Supabase error: ") + errorText(e);
    }
    const QVariantList params = QVariantList() << companyId;
    const Rows rows = co_await db().getAll(
        QStringLiteral("SELECT * FROM categories WHERE company_id = ? ORDER BY name"), params);
    co_return categoriesFrom(rows);
}

QCoro::Task<std::optional<Category>> InventoryRepository::createCategory(Category category) {
    const QVariantMap map = category.toJson().toVariantMap();
    const QVariant createdAt = map.contains(QStringLiteral("created_at"))
                                   ? map.value(QStringLiteral("created_at"))
                                   : QVariant(nowText());
    // The local row has no image and the backend row no sort order. Both commit together with the
    // queue row, so a category made offline reaches the backend with the products that use it.
    const QVariantMap remote = categoryRemoteRow(map, createdAt);
    const QVariantList params = categoryInsertParams(map, createdAt);
    SyncOutbox* outbox = m_outbox;
    const std::function<void(Transaction&)> write = [params, remote, outbox](Transaction& tx) {
        tx.execute(QStringLiteral("INSERT INTO categories (id, company_id, name, parent_id, sort_order, "
                                  "created_at) VALUES (?, ?, ?, ?, ?, ?)"),
                   params);
        outbox->enqueueIn(tx, kCategories, QStringLiteral("upsert"), remote);
    };
    try {
        co_await db().writeTransaction(write);
    } catch (const std::exception& e) {
        qCDebug(lcInventory).noquote()
            << QStringLiteral("InventoryRepository createCategory error: ") + errorText(e);
        co_return std::nullopt;
    }
    co_return category;
}

QCoro::Task<bool> InventoryRepository::updateProduct(Product product) {
    // The edit and its queue row commit together; until the row is pushed, reloads keep the local row.
    const QVariantList params = productEditParams(product);
    QVariantMap queued = productEditValues(product);
    queued.insert(kId, product.id());
    SyncOutbox* outbox = m_outbox;
    const std::function<void(Transaction&)> write = [params, queued, outbox](Transaction& tx) {
        tx.execute(QStringLiteral("UPDATE products SET name = ?, selling_price = ?, cost_price = ?, barcode = ?, "
                                  "description = ?, image_url = ?, updated_at = ? WHERE id = ?"),
                   params);
        outbox->enqueueIn(tx, kProducts, QStringLiteral("update"), queued);
    };
    try {
        co_await db().writeTransaction(write);
    } catch (const std::exception& e) {
        qCDebug(lcInventory).noquote()
            << QStringLiteral("InventoryRepository updateProduct error: ") + errorText(e);
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> InventoryRepository::deleteProduct(QString productId) {
    SyncOutbox* outbox = m_outbox;
    const std::function<void(Transaction&)> write = [productId, outbox](Transaction& tx) {
        const QVariantList byId{productId};
        // The queue row belongs to the product's company, whoever is signed in when it is pushed.
        const std::optional<Row> local =
            tx.getOptional(QStringLiteral("SELECT company_id FROM products WHERE id = ?"), byId);
        tx.execute(QStringLiteral("DELETE FROM products WHERE id = ?"), byId);
        QVariantMap queued;
        queued.insert(kId, productId);
        if (local && !json::isNone(local->value(QStringLiteral("company_id"))))
            queued.insert(QStringLiteral("company_id"), local->value(QStringLiteral("company_id")));
        outbox->enqueueIn(tx, kProducts, QStringLiteral("delete"), queued);
    };
    try {
        co_await db().writeTransaction(write);
    } catch (const std::exception& e) {
        qCDebug(lcInventory).noquote()
            << QStringLiteral("InventoryRepository deleteProduct error: ") + errorText(e);
        co_return false;
    }
    co_return true;
}

QCoro::Task<> InventoryRepository::setProductPublic(QString productId, bool isPublic) {
    const ProductWrite change = publicFlagWrite(productId, isPublic, nowText());
    SyncOutbox* outbox = m_outbox;
    const std::function<void(Transaction&)> write = [change, outbox](Transaction& tx) {
        tx.execute(change.sql, change.params);
        outbox->enqueueIn(tx, kProducts, change.operation, change.queued);
    };
    co_await db().writeTransaction(write);
}

QCoro::Task<> InventoryRepository::setProductsPublic(QStringList productIds, bool isPublic) {
    if (productIds.isEmpty()) co_return;
    const QString now = nowText();
    SyncOutbox* outbox = m_outbox;
    const std::function<void(Transaction&)> write = [productIds, isPublic, now, outbox](Transaction& tx) {
        for (const QString& id : productIds) {
            const ProductWrite change = publicFlagWrite(id, isPublic, now);
            tx.execute(change.sql, change.params);
            outbox->enqueueIn(tx, kProducts, change.operation, change.queued);
        }
    };
    co_await db().writeTransaction(write);
}

QCoro::Task<QList<Product>> InventoryRepository::warehouseProducts(QString warehouseId) {
    const QString sql = productSelectSql() + QStringLiteral(" WHERE warehouse_id = ? ORDER BY name");
    QVariantList params;
    params << warehouseId;
    // Read by column index on the database worker, off the UI thread.
    const std::function<QList<Product>(SqliteConnection&)> read = [sql, params](SqliteConnection& c) {
        return readProducts(c, sql, params);
    };
    QList<Product> products = co_await db().read(read);
    co_return products;
}

namespace {

// One statement on a product row and the same columns queued as an update.
QCoro::Task<> updateProductColumns(PowerSyncDb& db, SyncOutbox* outbox, QString productId, QVariantMap columns) {
    columns.insert(QStringLiteral("updated_at"), nowText());
    QStringList sets;
    QVariantList params;
    for (auto it = columns.constBegin(); it != columns.constEnd(); ++it) {
        sets << it.key() + QStringLiteral(" = ?");
        const QVariant& v = it.value();
        params << (v.typeId() == QMetaType::Bool ? QVariant(v.toBool() ? 1 : 0) : v);
    }
    params << productId;
    const QString sql = QStringLiteral("UPDATE products SET ") + sets.join(QStringLiteral(", ")) +
                        QStringLiteral(" WHERE id = ?");
    QVariantMap queued = columns;
    queued.insert(kId, productId);
    const std::function<void(Transaction&)> write = [sql, params, queued, outbox](Transaction& tx) {
        tx.execute(sql, params);
        outbox->enqueueIn(tx, kProducts, QStringLiteral("update"), queued);
    };
    co_await db.writeTransaction(write);
}

const QString kProductImages = QStringLiteral("product_images");

// Built outside the coroutines (see SeedStep).
QVariantMap storefrontColumns(const std::optional<QString>& description, bool isPublic,
                              const std::optional<QString>& imageUrl) {
    return {{QStringLiteral("b2c_description"), json::variant(description)},
            {QStringLiteral("is_public"), isPublic},
            {QStringLiteral("image_url"), json::variant(imageUrl)}};
}

QVariantMap photoColumns(const QString& imageUrl) {
    return {{QStringLiteral("image_url"), imageUrl}};
}

InventoryRepository::ProductImage imageFromRow(const Row& r, const QString& productId) {
    InventoryRepository::ProductImage image;
    image.id = r.value(kId).toString();
    image.productId = productId;
    image.imageUrl = r.value(QStringLiteral("image_url")).toString();
    image.sortOrder = r.value(QStringLiteral("sort_order")).toInt();
    return image;
}

QVariantMap imageRow(const InventoryRepository::ProductImage& image) {
    return {{kId, image.id},
            {QStringLiteral("product_id"), image.productId},
            {QStringLiteral("image_url"), image.imageUrl},
            {QStringLiteral("sort_order"), image.sortOrder},
            {QStringLiteral("created_at"), image.createdAt}};
}

}  // namespace

QCoro::Task<> InventoryRepository::saveStorefrontFields(QString productId, std::optional<QString> description,
                                                        bool isPublic, std::optional<QString> imageUrl) {
    co_await updateProductColumns(db(), m_outbox, productId, storefrontColumns(description, isPublic, imageUrl));
}

QCoro::Task<> InventoryRepository::setProductPhoto(QString productId, QString imageUrl) {
    co_await updateProductColumns(db(), m_outbox, productId, photoColumns(imageUrl));
}

QCoro::Task<QList<InventoryRepository::ProductImage>> InventoryRepository::productImages(QString productId) {
    QVariantList params;
    params << productId;
    const Rows rows = co_await db().getAll(
        QStringLiteral("SELECT id, image_url, sort_order FROM product_images WHERE product_id = ? ORDER BY sort_order"),
        params);
    QList<ProductImage> images;
    images.reserve(rows.size());
    for (const Row& r : rows) images << imageFromRow(r, productId);
    co_return images;
}

QCoro::Task<> InventoryRepository::addProductImage(ProductImage image) {
    const QVariantMap row = imageRow(image);
    SyncOutbox* outbox = m_outbox;
    const std::function<void(Transaction&)> write = [row, outbox](Transaction& tx) {
        QVariantList params;
        for (const char* column : {"id", "product_id", "image_url", "sort_order", "created_at"})
            params << row.value(QString::fromLatin1(column));
        tx.execute(QStringLiteral("INSERT INTO product_images (id, product_id, image_url, sort_order, created_at) "
                                  "VALUES (?, ?, ?, ?, ?)"),
                   params);
        outbox->enqueueIn(tx, kProductImages, QStringLiteral("upsert"), row);
    };
    co_await db().writeTransaction(write);
}

QCoro::Task<> InventoryRepository::deleteProductImage(QString imageId) {
    SyncOutbox* outbox = m_outbox;
    const std::function<void(Transaction&)> write = [imageId, outbox](Transaction& tx) {
        QVariantList params;
        params << imageId;
        tx.execute(QStringLiteral("DELETE FROM product_images WHERE id = ?"), params);
        QVariantMap queued;
        queued.insert(kId, imageId);
        outbox->enqueueIn(tx, kProductImages, QStringLiteral("delete"), queued);
    };
    co_await db().writeTransaction(write);
}

const QStringList& InventoryRepository::newDishKeys() {
    static const QStringList keys{QStringLiteral("id"),          QStringLiteral("company_id"),
                                  QStringLiteral("warehouse_id"), QStringLiteral("category_id"),
                                  QStringLiteral("name"),        QStringLiteral("selling_price"),
                                  QStringLiteral("price"),       QStringLiteral("cost_price"),
                                  QStringLiteral("description"), QStringLiteral("is_public"),
                                  QStringLiteral("product_type"), QStringLiteral("created_at"),
                                  QStringLiteral("updated_at")};
    return keys;
}

QCoro::Task<> InventoryRepository::saveDish(Product dish, bool isNew) {
    const ProductWrite change = dishWrite(dish, isNew, nowText());
    SyncOutbox* outbox = m_outbox;
    const std::function<void(Transaction&)> write = [change, outbox](Transaction& tx) {
        tx.execute(change.sql, change.params);
        outbox->enqueueIn(tx, kProducts, change.operation, change.queued);
    };
    co_await db().writeTransaction(write);
}

QCoro::Task<> InventoryRepository::seedLocalDbFromSupabase(QString companyId) {
    const QList<SeedStep> steps = seedSteps();
    QString current;
    try {
        for (const SeedStep& step : steps) {
            current = step.table;
            // Page by page in id order, each written before the next is asked for.
            PostgrestQuery query = backend().from(step.table);
            query.select().eq(step.filter, companyId);
            KeyPager pages(query);
            qsizetype count = 0;
            const QueueMark asked = co_await markQueue(db());
            while (std::optional<QJsonArray> page = co_await pages.next()) {
                count += page->size();
                co_await cacheRows(step.table, step.columns, std::move(*page),
                                   step.keepLocal ? Conflict::Ignore : Conflict::Merge, asked);
            }
            qCDebug(lcInventory).noquote() << QStringLiteral("[seedLocalDb] %1: %2").arg(step.table).arg(count);
        }
        qCDebug(lcInventory).noquote() << QStringLiteral("[seedLocalDb] ✅ Completed");
    } catch (const std::exception& e) {
        qCDebug(lcInventory).noquote() << QStringLiteral("[seedLocalDb] error: ") + errorText(e) +
                                              QStringLiteral("\n    while seeding ") + current;
    } catch (...) {
        qCDebug(lcInventory).noquote()
            << QStringLiteral("[seedLocalDb] error: unknown\n    while seeding ") + current;
    }
}

}  // namespace velkaro
