#pragma once

// What the application knows about the products of the selected warehouse: the product list
// (inventoryProvider), the company's categories, the product screen's search, category filter and
// sort with the filtered list built from them, and the sets of category ids used by retail products
// and by dishes. The lists follow the backend's change channels and are rebuilt by whoever changes
// stock or products (invalidate inventoryProvider).
//
// Filtering is cheap per keystroke: the list is lower-cased once per load and sorted once per sort
// change; a new search only walks the sorted index and hands the screen row numbers, not copies.

#include "app/task_runner.h"
#include "data/inventory_repository.h"
#include "models/category.h"
#include "models/product.h"
#include "state/async_value.h"
#include "state/provider.h"

#include <qcorotask.h>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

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
                      LocalTableChanges localChanges = {});
    ~InventoryNotifier() override;

    // Loads the list again; a list already shown stays shown meanwhile.
    QCoro::Task<> _loadProducts();

private:
    void _setupRealtimeSubscription();
    void loadInBackground();

    std::optional<QString> m_companyId;
    std::optional<QString> m_warehouseId;
    std::shared_ptr<InventoryRepository> m_repository;
    TableChangeSource m_changes;
    vx::Subscription _subscription;
    vx::Subscription m_localSubscription;
    TaskRunner m_tasks;  // the tasks this object starts
};

// Depends on the session's company and warehouse, the backend's products table and the local
// products table: any of them changing reloads the list; no writer refreshes it by hand.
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

// The product list with each product's lower-cased search texts, built once per load.
class ProductCatalogue {
public:
    explicit ProductCatalogue(QList<Product> products);
    qsizetype size() const { return m_products.size(); }
    const Product& at(qsizetype i) const { return m_products.at(i); }
    const QList<Product>& products() const { return m_products; }
    // Name, SKU or barcode contains the (already lower-cased) query.
    bool matches(qsizetype i, const QString& lowerQuery) const;

private:
    QList<Product> m_products;
    std::vector<QString> m_search;  // name, sku and barcode of each product, lower case, "\n"-joined
};

// The row order of a catalogue under one sort key and direction.
std::vector<qsizetype> sortedOrder(const ProductCatalogue& catalogue, InventorySortField field,
                                   bool ascending);
// True when a comes before b in ascending order of the sort key.
bool lessBy(InventorySortField field, const Product& a, const Product& b);

// The filtered list: rows of a catalogue, in display order.
class FilteredInventory {
public:
    FilteredInventory() = default;
    FilteredInventory(std::shared_ptr<const ProductCatalogue> catalogue, std::vector<qsizetype> rows)
        : m_catalogue(std::move(catalogue)), m_rows(std::move(rows)) {}
    qsizetype size() const { return qsizetype(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    const Product& at(qsizetype i) const { return m_catalogue->at(m_rows[size_t(i)]); }
    QList<Product> toList() const;

private:
    std::shared_ptr<const ProductCatalogue> m_catalogue;
    std::vector<qsizetype> m_rows;
};

// Filters one catalogue in a given order: name, SKU or barcode contains the query (case-insensitive,
// untrimmed), and the category is the chosen one unless it is "Все".
FilteredInventory filterInventory(std::shared_ptr<const ProductCatalogue> catalogue,
                                  const std::vector<qsizetype>& order, const QString& query,
                                  const QString& category);

using FilteredInventoryState = vx::AsyncValue<FilteredInventory>;

extern const vx::Provider<std::shared_ptr<const ProductCatalogue>> inventoryCatalogueProvider;
extern const vx::Provider<std::shared_ptr<const std::vector<qsizetype>>> sortedInventoryProvider;
extern const vx::Provider<FilteredInventoryState> filteredInventoryProvider;

// ---- category ids by kind, from the local database ----

extern const vx::StreamProvider<QSet<QString>> retailCategoryIdsProvider;
extern const vx::StreamProvider<QSet<QString>> dishCategoryIdsProvider;

}  // namespace velkaro
