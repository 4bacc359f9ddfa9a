#include "providers/inventory_provider.h"

#include "common/error_text.h"
#include "data/power_sync_db.h"
#include "data/realtime/supabase_realtime_service.h"
#include "providers/auth_provider.h"

#include <QRegularExpression>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

namespace velkaro {

const vx::Provider<std::optional<QString>> inventoryCompanyIdProvider{
    "inventoryCompanyId", [](vx::Ref& ref) -> std::optional<QString> {
        const std::optional<Company> company = ref.watch(currentCompanyProvider);
        return company ? std::optional<QString>(company->id()) : std::nullopt;
    }};

const vx::Provider<std::optional<QString>> inventoryWarehouseIdProvider{
    "inventoryWarehouseId", [](vx::Ref& ref) { return ref.watch(selectedWarehouseIdProvider); }};

const vx::Provider<TableChangeSource> tableChangeSourceProvider{
    "tableChangeSource", [](vx::Ref& ref) -> TableChangeSource {
        SupabaseRealtimeService* service = ref.watch(realtimeServiceProvider);
        return [service](const QString& companyId, const QString& table,
                         const std::optional<QString>& warehouseId, std::function<void()> onDelivery,
                         std::function<void(const QString&)> onError) {
            const TableStream stream =
                service->subscribeToTable(companyId, table, warehouseId.value_or(QString()));
            return stream.listen([onDelivery](const QJsonArray&) { onDelivery(); },
                                 [onError](const QString& error) {
                                     if (onError) onError(error);
                                 });
        };
    }};

TableChangeSource noTableChanges() {
    return [](const QString&, const QString&, const std::optional<QString>&, std::function<void()>,
              std::function<void(const QString&)>) { return vx::Subscription(); };
}

const vx::Provider<LocalTableChanges> localTableChangesProvider{
    "localTableChanges", [](vx::Ref& ref) -> LocalTableChanges {
        PowerSyncDb* db = ref.watch(powerSyncDbProvider);
        return [db](const QString& table, std::function<void()> onChange) {
            // Table names come from code; anything else is refused rather than put into SQL.
            static const QRegularExpression name(QStringLiteral("^[a-z_]+$"));
            if (!name.match(table).hasMatch()) throw std::invalid_argument("not a table name");
            // Reads no row, but names the table: the watch runs again after each change to it.
            auto first = std::make_shared<bool>(true);
            return db->watch(QStringLiteral("SELECT 1 FROM %1 WHERE 0").arg(table), {},
                             [first, onChange](const Rows&) {
                                 if (std::exchange(*first, false)) return;  // the initial run
                                 onChange();
                             });
        };
    }};

namespace {

// The local change source, or none when the scope has no local database.
LocalTableChanges localChanges(vx::Ref& ref) {
    try {
        return ref.read(localTableChangesProvider);
    } catch (const std::exception& e) {
        qCDebug(lcInventory).noquote() << QStringLiteral("local changes unavailable: ") + QString::fromUtf8(e.what());
        return {};
    }
}

// The change source, or none when it cannot be made (no backend client): the lists then only load.
TableChangeSource changeSource(vx::Ref& ref, const char* owner) {
    try {
        return ref.read(tableChangeSourceProvider);
    } catch (const std::exception& e) {
        qCDebug(lcInventory).noquote() << QString::fromLatin1(owner) +
                                              QStringLiteral(" subscription setup error: ") +
                                              errorText(e);
        return {};
    }
}

}  // namespace

// ---- InventoryNotifier ----

InventoryNotifier::InventoryNotifier(std::optional<QString> companyId, std::optional<QString> warehouseId,
                                     std::shared_ptr<InventoryRepository> repository,
                                     TableChangeSource changes, LocalTableChanges localChanges)
    : vx::Notifier<ProductListState>(ProductListState::loading()),
      m_companyId(std::move(companyId)),
      m_warehouseId(std::move(warehouseId)),
      m_repository(std::move(repository)),
      m_changes(std::move(changes)) {
    loadInBackground();
    _setupRealtimeSubscription();
    if (m_companyId && localChanges)
        m_localSubscription = localChanges(QStringLiteral("products"), [this] { loadInBackground(); });
}

InventoryNotifier::~InventoryNotifier() {
    _subscription.close();
    m_localSubscription.close();
}

void InventoryNotifier::loadInBackground() {
    m_tasks.run(_loadProducts());
}

QCoro::Task<> InventoryNotifier::_loadProducts() {
    if (!m_companyId) {
        setState(ProductListState::data({}));
        co_return;
    }
    if (state().kind() != ProductListState::Kind::Data) setState(ProductListState::loading());
    QPointer<InventoryNotifier> self(this);
    const auto repository = m_repository;  // the notifier may be gone when the load ends
    std::optional<QList<Product>> products;
    std::exception_ptr failure;
    try {
        products = co_await repository->getProducts(*m_companyId, m_warehouseId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (products) {
        setState(ProductListState::data(std::move(*products)));
    } else if (state().kind() == ProductListState::Kind::Data) {
        qCDebug(lcInventory).noquote()
            << QStringLiteral("InventoryNotifier load error (keeping existing data): ") + errorText(failure);
    } else {
        setState(ProductListState::error(errorText(failure)));
    }
}

void InventoryNotifier::_setupRealtimeSubscription() {
    if (!m_companyId || !m_changes) return;
    try {
        _subscription = m_changes(
            *m_companyId, QStringLiteral("products"), m_warehouseId, [this] { loadInBackground(); },
            [](const QString& error) {
                qCDebug(lcInventory).noquote()
                    << QStringLiteral("InventoryNotifier realtime error: ") + error;
            });
    } catch (const std::exception& e) {
        qCDebug(lcInventory).noquote()
            << QStringLiteral("InventoryNotifier subscription setup error: ") + errorText(e);
    }
}

const vx::NotifierProvider<InventoryNotifier> inventoryProvider{
    "inventoryProvider", [](vx::Ref& ref) {
        return std::make_unique<InventoryNotifier>(
            ref.watch(inventoryCompanyIdProvider), ref.watch(inventoryWarehouseIdProvider),
            ref.read(inventoryRepositoryProvider), changeSource(ref, "InventoryNotifier"), localChanges(ref));
    }};

// ---- CategoriesNotifier ----

CategoriesNotifier::CategoriesNotifier(std::optional<QString> companyId,
                                       std::shared_ptr<InventoryRepository> repository,
                                       TableChangeSource changes)
    : vx::Notifier<CategoryListState>(CategoryListState::loading()),
      m_companyId(std::move(companyId)),
      m_repository(std::move(repository)) {
    loadInBackground();
    if (!m_companyId || !changes) return;
    try {
        _subscription = changes(
            *m_companyId, QStringLiteral("categories"), std::nullopt, [this] { loadInBackground(); },
            [](const QString& error) {
                qCDebug(lcInventory).noquote()
                    << QStringLiteral("CategoriesNotifier realtime error: ") + error;
            });
    } catch (const std::exception& e) {
        qCDebug(lcInventory).noquote()
            << QStringLiteral("CategoriesNotifier subscription setup error: ") + errorText(e);
    }
}

CategoriesNotifier::~CategoriesNotifier() {
    _subscription.close();
}

void CategoriesNotifier::loadInBackground() {
    m_tasks.run(_loadCategories());
}

QCoro::Task<> CategoriesNotifier::_loadCategories() {
    if (!m_companyId) {
        setState(CategoryListState::data({}));
        co_return;
    }
    setState(CategoryListState::loading());
    QPointer<CategoriesNotifier> self(this);
    const auto repository = m_repository;
    std::optional<QList<Category>> categories;
    std::exception_ptr failure;
    try {
        categories = co_await repository->getCategories(*m_companyId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    setState(categories ? CategoryListState::data(std::move(*categories))
                        : CategoryListState::error(errorText(failure)));
}

const vx::NotifierProvider<CategoriesNotifier> categoriesProvider{
    "categoriesProvider", [](vx::Ref& ref) {
        return std::make_unique<CategoriesNotifier>(ref.watch(inventoryCompanyIdProvider),
                                                    ref.read(inventoryRepositoryProvider),
                                                    changeSource(ref, "CategoriesNotifier"));
    }};

// ---- catalogue, sort and filter ----

ProductCatalogue::ProductCatalogue(QList<Product> products) : m_products(std::move(products)) {
    m_search.reserve(size_t(m_products.size()));
    for (const Product& p : m_products) {
        QString text = p.name().toLower();
        text += QLatin1Char('\n');
        if (p.sku()) text += p.sku()->toLower();
        text += QLatin1Char('\n');
        if (p.barcode()) text += p.barcode()->toLower();
        m_search.push_back(std::move(text));
    }
}

bool ProductCatalogue::matches(qsizetype i, const QString& lowerQuery) const {
    if (lowerQuery.isEmpty()) return true;
    const QString& text = m_search[size_t(i)];
    // A query holding a line feed could otherwise match across two fields.
    if (!lowerQuery.contains(QLatin1Char('\n'))) return text.contains(lowerQuery);
    const Product& p = m_products.at(i);
    return p.name().toLower().contains(lowerQuery) || (p.sku() && p.sku()->toLower().contains(lowerQuery)) ||
           (p.barcode() && p.barcode()->toLower().contains(lowerQuery));
}

namespace {

double marginOrZero(const Product& p) {
    return p.margin().value_or(0.0);
}

}  // namespace

bool lessBy(InventorySortField field, const Product& a, const Product& b) {
    switch (field) {
        case InventorySortField::name:
            return a.name().compare(b.name()) < 0;  // character codes, case-sensitive
        case InventorySortField::sellingPrice:
            return a.sellingPrice() < b.sellingPrice();
        case InventorySortField::costPrice:
            return a.costPrice().value_or(0.0) < b.costPrice().value_or(0.0);
        case InventorySortField::quantity:
            return a.quantity() < b.quantity();
        case InventorySortField::margin:
            return marginOrZero(a) < marginOrZero(b);
        case InventorySortField::barcode:
            return a.barcode().value_or(QString()).compare(b.barcode().value_or(QString())) < 0;
        case InventorySortField::soldLast30Days:
            return a.soldLast30Days() < b.soldLast30Days();
    }
    return false;
}

std::vector<qsizetype> sortedOrder(const ProductCatalogue& catalogue, InventorySortField field,
                                   bool ascending) {
    std::vector<qsizetype> order(size_t(catalogue.size()));
    for (qsizetype i = 0; i < catalogue.size(); ++i) order[size_t(i)] = i;
    std::sort(order.begin(), order.end(), [&](qsizetype x, qsizetype y) {
        return ascending ? lessBy(field, catalogue.at(x), catalogue.at(y))
                         : lessBy(field, catalogue.at(y), catalogue.at(x));
    });
    return order;
}

QList<Product> FilteredInventory::toList() const {
    QList<Product> out;
    out.reserve(size());
    for (qsizetype i = 0; i < size(); ++i) out.append(at(i));
    return out;
}

FilteredInventory filterInventory(std::shared_ptr<const ProductCatalogue> catalogue,
                                  const std::vector<qsizetype>& order, const QString& query,
                                  const QString& category) {
    const QString lower = query.toLower();
    const bool anyCategory = category == kAllCategories;
    std::vector<qsizetype> rows;
    if (lower.isEmpty() && anyCategory) {
        rows = order;
    } else {
        rows.reserve(order.size());
        for (qsizetype i : order) {
            if (!anyCategory && catalogue->at(i).categoryId() != category) continue;
            if (catalogue->matches(i, lower)) rows.push_back(i);
        }
    }
    return FilteredInventory(std::move(catalogue), std::move(rows));
}

const vx::Provider<std::shared_ptr<const ProductCatalogue>> inventoryCatalogueProvider{
    "inventoryCatalogue", [](vx::Ref& ref) {
        const ProductListState list = ref.watch(inventoryProvider);
        return std::make_shared<const ProductCatalogue>(list.valueOr({}));
    }};

const vx::Provider<std::shared_ptr<const std::vector<qsizetype>>> sortedInventoryProvider{
    "sortedInventory", [](vx::Ref& ref) {
        const auto catalogue = ref.watch(inventoryCatalogueProvider);
        return std::make_shared<const std::vector<qsizetype>>(sortedOrder(
            *catalogue, ref.watch(inventorySortFieldProvider), ref.watch(inventorySortAscProvider)));
    }};

const vx::Provider<FilteredInventoryState> filteredInventoryProvider{
    "filteredInventoryProvider", [](vx::Ref& ref) -> FilteredInventoryState {
        const ProductListState list = ref.watch(inventoryProvider);
        if (list.kind() == ProductListState::Kind::Loading && !list.hasValue())
            return FilteredInventoryState::loading();
        if (list.hasError()) return FilteredInventoryState::error(list.errorMessage());
        const auto catalogue = ref.watch(inventoryCatalogueProvider);
        const auto order = ref.watch(sortedInventoryProvider);
        return FilteredInventoryState::data(filterInventory(catalogue, *order,
                                                            ref.watch(inventorySearchQueryProvider),
                                                            ref.watch(inventorySelectedCategoryProvider)));
    }};

// ---- category ids by kind ----

namespace {

void watchCategoryIds(vx::Ref& ref, vx::StreamSink<QSet<QString>> sink, const QString& sql) {
    const std::optional<QString> companyId = ref.watch(inventoryCompanyIdProvider);
    if (!companyId) {
        sink.add({});
        return;
    }
    watchQueryInto(ref, std::move(sink), sql, {*companyId}, [](const Rows& rows) {
        QSet<QString> ids;
        for (const Row& row : rows) ids.insert(row.value(QStringLiteral("category_id")).toString());
        return ids;
    });
}

}  // namespace

const vx::StreamProvider<QSet<QString>> retailCategoryIdsProvider{
    "retailCategoryIdsProvider", [](vx::Ref& ref, vx::StreamSink<QSet<QString>> sink) {
        watchCategoryIds(
            ref, std::move(sink),
            QStringLiteral("SELECT DISTINCT category_id FROM products WHERE company_id = ? AND "
                           "(product_type IS NULL OR product_type = 'retail' OR product_type NOT IN "
                           "('dish', 'ingredient')) AND category_id IS NOT NULL"));
    }};

const vx::StreamProvider<QSet<QString>> dishCategoryIdsProvider{
    "dishCategoryIdsProvider", [](vx::Ref& ref, vx::StreamSink<QSet<QString>> sink) {
        watchCategoryIds(
            ref, std::move(sink),
            QStringLiteral("SELECT DISTINCT category_id FROM products WHERE company_id = ? AND "
                           "product_type IN ('dish', 'ingredient') AND category_id IS NOT NULL"));
    }};

}  // namespace velkaro
