#pragma once

// What the application knows about the products of the selected warehouse: the product list
// (inventoryProvider), the company's categories, the product screen's search, category filter and
// sort with the filtered list built from them, and the sets of category ids used by retail products
// and by dishes. The product list follows the backend's row changes, re-reading only the rows that
// changed, and the local products table, loading again only when a write there changed what it shows.
//
// Filtering is cheap per keystroke: the list is lower-cased once per load and sorted once per sort
// change; a new search only walks the sorted index (a narrowing one only the previous matches) and
// hands the screen row numbers, not copies.

#include "app/task_runner.h"
#include "data/inventory_repository.h"
#include "data/realtime/realtime_client.h"
#include "models/category.h"
#include "models/product.h"
#include "state/async_value.h"
#include "state/provider.h"

#include <qcorotask.h>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velkaro {

// ---- inputs from the session ----

// The signed-in company's id and the selected warehouse's id, from the session; tests set their own.
extern const vx::Provider<std::optional<QString>> inventoryCompanyIdProvider;
extern const vx::Provider<std::optional<QString>> inventoryWarehouseIdProvider;

// Follows one backend table: calls onDelivery after the first read, every (re)subscription and
// every change; closing the subscription stops it. By default the realtime table service.
using TableChangeSource = std::function<vx::Subscription(
    const QString& companyId, const QString& table, const std::optional<QString>& warehouseId,
    std::function<void()> onDelivery, std::function<void(const QString& error)> onError)>;
extern const vx::Provider<TableChangeSource> tableChangeSourceProvider;
// A source that follows nothing (a scope without a backend).
TableChangeSource noTableChanges();

// Follows the row changes of one backend table slice: onChange gets each change as the backend
// reports it (the new row, or the key of a deleted one), onJoined each (re)join of the channel, after
// which changes may have been missed. Closing the subscription stops it. By default a realtime
// channel of the company's rows; none in a scope without a realtime service.
using RowChangeSource = std::function<vx::Subscription(
    const QString& companyId, const QString& table, std::function<void(const PostgresChange&)> onChange,
    std::function<void()> onJoined)>;
extern const vx::Provider<RowChangeSource> rowChangeSourceProvider;

// Follows one local table: calls onChange after every committed write to it (a posting, a cache
// refresh, a quick creation); closing the subscription stops it. By default a database watch.
using LocalTableChanges = std::function<vx::Subscription(const QString& table, std::function<void()> onChange)>;
extern const vx::Provider<LocalTableChanges> localTableChangesProvider;

// ---- the product list ----

using ProductListState = vx::AsyncValue<QList<Product>>;

class InventoryNotifier : public vx::Notifier<ProductListState> {
public:
    InventoryNotifier(std::optional<QString> companyId, std::optional<QString> warehouseId,
                      std::shared_ptr<InventoryRepository> repository, TableChangeSource changes,
                      LocalTableChanges localChanges = {}, RowChangeSource rowChanges = {});
    ~InventoryNotifier() override;

    // Loads the list again; a list already shown stays shown meanwhile.
    QCoro::Task<> _loadProducts();

    // How long row changes are gathered before they are read as one request.
    static constexpr int kRowChangeDebounceMs = 50;
    // At most this many changed rows are named in one request; a longer gathering takes several.
    static constexpr int kMaxRowsByKey = 200;

private:
    void _setupRealtimeSubscription();
    void loadInBackground();
    void rowChanged(const PostgresChange& change);
    void localChanged();
    QCoro::Task<> refreshChanged();
    QCoro::Task<> reloadIfLocalDiffers();
    QCoro::Task<> rememberLocalSummary();
    // Puts re-read products into the shown list: replaced in place, new ones appended, those of
    // another warehouse (moved away) and the removed ids taken out.
    void applyRows(const QList<Product>& rows, const QSet<QString>& removed);

    std::optional<QString> m_companyId;
    std::optional<QString> m_warehouseId;
    std::shared_ptr<InventoryRepository> m_repository;
    TableChangeSource m_changes;
    RowChangeSource m_rowChanges;
    vx::Subscription _subscription;
    vx::Subscription m_localSubscription;
    QSet<QString> m_changedIds;
    QSet<QString> m_removedIds;
    bool m_refreshing = false;
    bool m_followsLocal = false;
    int m_loadsRunning = 0;
    bool m_localChangedInLoad = false;  // a local write arrived while a load ran: checked after it
    QTimer* m_debounce = nullptr;
    std::optional<InventoryRepository::LocalSummary> m_localSummary;  // the local rows as last loaded
    TaskRunner m_tasks;  // the tasks this object starts
};

// Depends on the session's company and warehouse (a change builds a new list), the backend's products
// (a changed row is re-read and replaced in the list) and the local products table (a write that
// changes its rows' count, stock or newest update reloads the list); no writer refreshes it by hand.
extern const vx::NotifierProvider<InventoryNotifier> inventoryProvider;

using CategoryListState = vx::AsyncValue<QList<Category>>;

class CategoriesNotifier : public vx::Notifier<CategoryListState> {
public:
    CategoriesNotifier(std::optional<QString> companyId, std::shared_ptr<InventoryRepository> repository,
                       TableChangeSource changes);
    ~CategoriesNotifier() override;

    QCoro::Task<> _loadCategories();

private:
    void loadInBackground();

    std::optional<QString> m_companyId;
    std::shared_ptr<InventoryRepository> m_repository;
    vx::Subscription _subscription;
    TaskRunner m_tasks;  // the tasks this object starts
};

extern const vx::NotifierProvider<CategoriesNotifier> categoriesProvider;

// ---- search, filter and sort of the product screen ----

// "Все" means every category; any other value is a category id.
inline const QString kAllCategories = QStringLiteral("Все");

enum class InventorySortField { name, sellingPrice, costPrice, quantity, margin, barcode, soldLast30Days };

inline const vx::StateProvider<QString> inventorySearchQueryProvider{"inventorySearchQuery",
                                                                     [](vx::Ref&) { return QString(); }};
inline const vx::StateProvider<QString> inventorySelectedCategoryProvider{
    "inventorySelectedCategory", [](vx::Ref&) { return kAllCategories; }};
inline const vx::StateProvider<InventorySortField> inventorySortFieldProvider{
    "inventorySortField", [](vx::Ref&) { return InventorySortField::name; }};
inline const vx::StateProvider<bool> inventorySortAscProvider{"inventorySortAsc",
                                                              [](vx::Ref&) { return true; }};

// The product list with each product's lower-cased search texts, built once per load (off the UI
// thread where the list is large). The product screen and the goods receipt search the same type.
class ProductCatalogue {
public:
    // `previous`, when given, lends the keys of products that kept their place and texts.
    explicit ProductCatalogue(QList<Product> products, const ProductCatalogue* previous = nullptr);
    // `previous` with the products at `rows` (ascending) replaced in place by those of `products`.
    ProductCatalogue(std::shared_ptr<const ProductCatalogue> previous, QList<Product> products,
                     std::vector<qsizetype> rows);
    qsizetype size() const { return m_products.size(); }
    const Product& at(qsizetype i) const { return m_products.at(i); }
    const QList<Product>& products() const { return m_products; }
    // Name, SKU or barcode contains the (already lower-cased) query.
    bool matches(qsizetype i, const QString& lowerQuery) const;
    // Name or SKU contains it; the barcode contains it (none never does).
    bool nameOrSkuMatches(qsizetype i, const QString& lowerQuery) const;
    bool barcodeMatches(qsizetype i, const QString& lowerQuery) const;
    // Whether this one was patched from `other`, and the rows replaced (none when built whole).
    bool patchedFrom(const std::shared_ptr<const ProductCatalogue>& other) const {
        return !m_patchedRows.empty() && !m_patchedFrom.owner_before(other) && !other.owner_before(m_patchedFrom);
    }
    const std::vector<qsizetype>& patchedRows() const { return m_patchedRows; }

private:
    using Key = ProductSearchKey;
    // The record's own key when it carries one (shared, not made again).
    static Key keyOf(const Product& p);

    QList<Product> m_products;
    std::vector<Key> m_search;
    std::weak_ptr<const ProductCatalogue> m_patchedFrom;  // weak: patches do not keep a chain alive
    std::vector<qsizetype> m_patchedRows;
};

// Builds a catalogue on a pool thread.
QCoro::Task<std::shared_ptr<const ProductCatalogue>> buildCatalogue(QList<Product> products);

// The row order of a catalogue under one sort key and direction.
std::vector<qsizetype> sortedOrder(const ProductCatalogue& catalogue, InventorySortField field,
                                   bool ascending);
// `order` of the catalogue this one was patched from, with the replaced `rows` (ascending) put at
// their places again: what sortedOrder would give.
std::vector<qsizetype> patchedOrder(const ProductCatalogue& catalogue, const std::vector<qsizetype>& order,
                                    const std::vector<qsizetype>& rows, InventorySortField field,
                                    bool ascending);
// True when a comes before b in ascending order of the sort key.
bool lessBy(InventorySortField field, const Product& a, const Product& b);

// The filtered list: rows of a catalogue, in display order.
class FilteredInventory {
public:
    FilteredInventory() = default;
    FilteredInventory(std::shared_ptr<const ProductCatalogue> catalogue, std::vector<qsizetype> rows)
        : m_catalogue(std::move(catalogue)),
          m_rows(std::make_shared<const std::vector<qsizetype>>(std::move(rows))) {}
    qsizetype size() const { return m_rows ? qsizetype(m_rows->size()) : 0; }
    bool isEmpty() const { return size() == 0; }
    const Product& at(qsizetype i) const { return m_catalogue->at((*m_rows)[size_t(i)]); }
    QList<Product> toList() const;
    const std::shared_ptr<const ProductCatalogue>& catalogue() const { return m_catalogue; }
    // The catalogue's rows, in display order; shared by the copies of this list (none when empty).
    const std::shared_ptr<const std::vector<qsizetype>>& rows() const { return m_rows; }

private:
    std::shared_ptr<const ProductCatalogue> m_catalogue;
    std::shared_ptr<const std::vector<qsizetype>> m_rows;
};

// Filters one catalogue in a given order: name, SKU or barcode contains the query (case-insensitive,
// untrimmed), and the category is the chosen one unless it is "Все". `within`, when given, holds the
// rows (in that order) that this filter gave for the same catalogue, order and category and a query
// the new one contains: a narrowing keystroke checks only them, as no other row can match.
FilteredInventory filterInventory(std::shared_ptr<const ProductCatalogue> catalogue,
                                  const std::vector<qsizetype>& order, const QString& query,
                                  const QString& category, const std::vector<qsizetype>* within = nullptr);

using FilteredInventoryState = vx::AsyncValue<FilteredInventory>;

extern const vx::Provider<std::shared_ptr<const ProductCatalogue>> inventoryCatalogueProvider;
extern const vx::Provider<std::shared_ptr<const std::vector<qsizetype>>> sortedInventoryProvider;
extern const vx::Provider<FilteredInventoryState> filteredInventoryProvider;

// ---- category ids by kind, from the local database ----

extern const vx::StreamProvider<QSet<QString>> retailCategoryIdsProvider;
extern const vx::StreamProvider<QSet<QString>> dishCategoryIdsProvider;

}  // namespace velkaro
