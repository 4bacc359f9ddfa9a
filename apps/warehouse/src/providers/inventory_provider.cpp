#include "providers/inventory_provider.h"

#include "common/error_text.h"
#include "data/power_sync_db.h"
#include "data/realtime/supabase_realtime_service.h"
#include "providers/auth_provider.h"
#include "providers/inventory_repository_provider.h"

#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>
#include <qcorofuture.h>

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

const vx::Provider<RowChangeSource> rowChangeSourceProvider{
    "rowChangeSource", [](vx::Ref& ref) -> RowChangeSource {
        SupabaseRealtimeService* service = ref.watch(realtimeServiceProvider);
        return [service](const QString& companyId, const QString& table,
                         std::function<void(const PostgresChange&)> onChange, std::function<void()> onJoined) {
            return service->listenToChanges(TableKey{companyId, table, {}}, std::move(onChange),
                                            std::move(onJoined));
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

// Rows a change from elsewhere replaced in place, from one shown list to the next, so the catalogue
// and order built for the first are patched rather than rebuilt. It holds both lists, so their
// addresses name them until the catalogue takes it.
struct InPlaceChange {
    QList<Product> before;
    QList<Product> after;
    std::vector<qsizetype> rows;  // ascending
};
std::optional<InPlaceChange> g_inPlaceChange;

// The local change source, or none when the scope has no local database.
LocalTableChanges localChanges(vx::Ref& ref) {
    try {
        return ref.read(localTableChangesProvider);
    } catch (const std::exception& e) {
        qCDebug(lcInventory).noquote() << QStringLiteral("local changes unavailable: ") + QString::fromUtf8(e.what());
        return {};
    }
}

// The row change source, or none without a realtime service (the table source is used then).
RowChangeSource rowChangeSource(vx::Ref& ref) {
    try {
        return ref.read(rowChangeSourceProvider);
    } catch (const std::exception&) {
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
                                     TableChangeSource changes, LocalTableChanges localChanges,
                                     RowChangeSource rowChanges)
    : vx::Notifier<ProductListState>(ProductListState::loading()),
      m_companyId(std::move(companyId)),
      m_warehouseId(std::move(warehouseId)),
      m_repository(std::move(repository)),
      m_changes(std::move(changes)),
      m_rowChanges(std::move(rowChanges)) {
    m_debounce = new QTimer(this);
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(kRowChangeDebounceMs);
    QObject::connect(m_debounce, &QTimer::timeout, this, [this] { m_tasks.run(refreshChanged()); });
    // Following the local table before the first load: a load may end without waiting (a fast local
    // read), and it keeps its fingerprint only for a list that follows the table.
    if (m_companyId && localChanges) {
        m_localSubscription = localChanges(QStringLiteral("products"), [this] { localChanged(); });
        m_followsLocal = true;
    }
    loadInBackground();
    _setupRealtimeSubscription();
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
    std::optional<InventoryRepository::ProductsLoad> load;
    std::exception_ptr failure;
    // A notifier replaced meanwhile (the company or the channel changed at start-up) stops its load
    // between pages: its list would be dropped, and two full lists would be held at once. Named: a
    // lambda built inside the awaited expression is destroyed twice by the compiler we build with.
    const std::function<bool()> wanted = [self] { return !self.isNull(); };
    ++m_loadsRunning;
    try {
        // The list shown lends its records to the rows that did not change: a reload (the realtime
        // channel joining after the first load, say) then holds one copy of the products, not two.
        load = co_await repository->loadProducts(*m_companyId, m_warehouseId, state().valueOr({}), wanted);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    --m_loadsRunning;
    if (load) {
        // The fingerprint was taken with the list's last read: a local write after it differs from it.
        if (m_followsLocal) m_localSummary = load->summary;
        setState(ProductListState::data(std::move(load->products)));
        if (m_loadsRunning == 0 && std::exchange(m_localChangedInLoad, false)) co_await reloadIfLocalDiffers();
    } else if (state().kind() == ProductListState::Kind::Data) {
        qCDebug(lcInventory).noquote()
            << QStringLiteral("InventoryNotifier load error (keeping existing data): ") + errorText(failure);
    } else {
        setState(ProductListState::error(errorText(failure)));
    }
}

void InventoryNotifier::_setupRealtimeSubscription() {
    if (!m_companyId) return;
    try {
        if (m_rowChanges) {
            // Each change re-reads its own row, not the whole list.
            _subscription = m_rowChanges(
                *m_companyId, QStringLiteral("products"), [this](const PostgresChange& c) { rowChanged(c); },
                [this] {
                    if (state().kind() != ProductListState::Kind::Data) return;  // the first load is running
                    // What changed while the channel was down is unknown: the whole list is read again.
                    // Times written by other tills cannot tell it (their clocks differ from this one's).
                    loadInBackground();
                });
            return;
        }
        if (!m_changes) return;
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

void InventoryNotifier::rowChanged(const PostgresChange& change) {
    const bool removed = change.eventType == QLatin1String("DELETE");
    const QString id = (removed ? change.oldRecord : change.record).value(QStringLiteral("id")).toString();
    if (id.isEmpty()) return;
    if (removed) {
        m_removedIds.insert(id);
        m_changedIds.remove(id);
    } else {
        m_changedIds.insert(id);
        m_removedIds.remove(id);
    }
    m_debounce->start();  // a burst is read once, after it
}

QCoro::Task<> InventoryNotifier::refreshChanged() {
    if (!m_companyId) co_return;
    if (m_refreshing || state().kind() != ProductListState::Kind::Data) {
        m_debounce->start();  // after the running read or the first load
        co_return;
    }
    m_refreshing = true;
    QPointer<InventoryNotifier> self(this);
    const auto repository = m_repository;
    const QString companyId = *m_companyId;
    const QStringList ids(m_changedIds.begin(), m_changedIds.end());
    const QSet<QString> removed = std::exchange(m_removedIds, {});
    m_changedIds.clear();
    std::optional<QList<Product>> rows;
    try {
        // A long burst is read in slices, each request naming at most kMaxRowsByKey rows.
        QList<Product> read;
        for (qsizetype i = 0; i < ids.size(); i += kMaxRowsByKey)
            read += co_await repository->refreshProducts(companyId, ids.mid(i, kMaxRowsByKey));
        rows = std::move(read);
    } catch (const std::exception& e) {
        qCDebug(lcInventory).noquote() << QStringLiteral("InventoryNotifier realtime error: ") + errorText(e);
    }
    if (!self) co_return;
    m_refreshing = false;
    if (!rows) {
        // The rows could not be read: the whole list is loaded again instead.
        co_await _loadProducts();
        co_return;
    }
    QSet<QString> gone = removed;
    // An id asked for that did not come back is gone from this company.
    QSet<QString> found;
    for (const Product& p : *rows) found.insert(p.id());
    for (const QString& id : ids)
        if (!found.contains(id)) gone.insert(id);
    // Deleted elsewhere: the local row goes too, so the receipt's catalogue and the other lists,
    // which read the local copy, follow.
    try {
        co_await repository->forgetProducts(gone);
    } catch (const std::exception& e) {
        qCDebug(lcInventory).noquote() << QStringLiteral("InventoryNotifier local delete error: ") + errorText(e);
    }
    if (!self) co_return;
    applyRows(*rows, gone);
    co_await rememberLocalSummary();
}

void InventoryNotifier::applyRows(const QList<Product>& rows, const QSet<QString>& removed) {
    if (rows.isEmpty() && removed.isEmpty()) return;
    const QList<Product> before = state().valueOr({});
    QList<Product> list = before;
    // A few rows are found by a walk of the list; many through an index of it.
    const bool indexed = rows.size() > 16;
    QHash<QString, qsizetype> at;
    if (indexed) {
        at.reserve(list.size());
        for (qsizetype i = 0; i < list.size(); ++i) at.insert(list.at(i).id(), i);
    }
    const auto find = [&](const QString& id) -> qsizetype {
        if (indexed) return at.value(id, -1);
        for (qsizetype i = 0; i < list.size(); ++i)
            if (list.at(i).id() == id) return i;
        return -1;
    };
    QSet<QString> drop = removed;
    std::vector<qsizetype> replaced;
    bool appended = false;
    for (const Product& p : rows) {
        if (m_warehouseId && p.warehouseId() != *m_warehouseId) {
            drop.insert(p.id());
            continue;
        }
        if (const qsizetype i = find(p.id()); i >= 0) {
            list[i] = p;
            replaced.push_back(i);
        } else {
            if (indexed) at.insert(p.id(), list.size());
            list.append(p);
            appended = true;
        }
    }
    bool dropped = false;
    if (!drop.isEmpty()) {
        const qsizetype size = list.size();
        list.removeIf([&drop](const Product& p) { return drop.contains(p.id()); });
        dropped = list.size() != size;
    }
    if (replaced.empty() && !appended && !dropped) return;
    if (!appended && !dropped) {
        std::sort(replaced.begin(), replaced.end());
        replaced.erase(std::unique(replaced.begin(), replaced.end()), replaced.end());
        g_inPlaceChange = InPlaceChange{before, list, std::move(replaced)};
    } else {
        g_inPlaceChange.reset();
    }
    setState(ProductListState::data(std::move(list)));
}

void InventoryNotifier::localChanged() {
    m_tasks.run(reloadIfLocalDiffers());
}

// A write to the local products table (a posting, a quick creation, an edit, or this list's own cache
// writes) reloads the list only when the rows it shows may have changed.
QCoro::Task<> InventoryNotifier::reloadIfLocalDiffers() {
    // A load running now writes each page it reads to the cache: those writes are its own and come
    // before its fingerprint; any write is checked against that fingerprint once the load ends.
    if (!m_companyId) co_return;
    if (m_loadsRunning > 0) {
        m_localChangedInLoad = true;
        co_return;
    }
    if (state().kind() != ProductListState::Kind::Data) {
        co_await _loadProducts();
        co_return;
    }
    if (!m_localSummary) co_return;  // the load that just ended is taking it
    QPointer<InventoryNotifier> self(this);
    const auto repository = m_repository;
    std::optional<InventoryRepository::LocalSummary> now;
    try {
        // No write since the fingerprint (this list's own cache writes came before it): no scan.
        now = co_await repository->localSummary(*m_companyId, m_warehouseId, m_localSummary);
    } catch (const std::exception&) {
    }
    if (!self) co_return;
    if (now && m_localSummary && *now == *m_localSummary) {
        m_localSummary = now;  // the same figures, read later
        co_return;
    }
    co_await _loadProducts();
}

QCoro::Task<> InventoryNotifier::rememberLocalSummary() {
    if (!m_companyId || !m_followsLocal) co_return;
    QPointer<InventoryNotifier> self(this);
    const auto repository = m_repository;
    std::optional<InventoryRepository::LocalSummary> now;
    try {
        now = co_await repository->localSummary(*m_companyId, m_warehouseId);
    } catch (const std::exception&) {
    }
    if (!self) co_return;
    m_localSummary = now;
}

const vx::NotifierProvider<InventoryNotifier> inventoryProvider{
    "inventoryProvider", [](vx::Ref& ref) {
        return std::make_unique<InventoryNotifier>(
            ref.watch(inventoryCompanyIdProvider), ref.watch(inventoryWarehouseIdProvider),
            ref.read(inventoryRepositoryProvider), changeSource(ref, "InventoryNotifier"), localChanges(ref),
            rowChangeSource(ref));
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

ProductCatalogue::ProductCatalogue(QList<Product> products, const ProductCatalogue* previous)
    : m_products(std::move(products)) {
    m_search.reserve(size_t(m_products.size()));
    for (qsizetype i = 0; i < m_products.size(); ++i) {
        const Product& p = m_products.at(i);
        if (previous && i < previous->size()) {
            const Product& old = previous->at(i);
            if (old.id() == p.id() && old.name() == p.name() && old.sku() == p.sku() &&
                old.barcode() == p.barcode()) {
                m_search.push_back(previous->m_search[size_t(i)]);
                continue;
            }
        }
        m_search.push_back(keyOf(p));
    }
}

ProductCatalogue::ProductCatalogue(std::shared_ptr<const ProductCatalogue> previous, QList<Product> products,
                                   std::vector<qsizetype> rows)
    : m_products(std::move(products)), m_search(previous->m_search), m_patchedRows(std::move(rows)) {
    for (qsizetype i : m_patchedRows) m_search[size_t(i)] = keyOf(m_products.at(i));
    m_patchedFrom = previous;
}

namespace {

// Whether a product's lowered text contains the (non-empty) lowered query: the query's first character
// found by Qt's vectorised scan, the rest compared where it is. For texts as short as a product's this
// beats the general search, which hashes the query and rolls a hash along the text.
bool containsText(QStringView text, QStringView query) {
    const qsizetype n = query.size();
    const qsizetype last = text.size() - n;  // the last place a match may start
    if (last < 0) return false;
    const QChar first = query.front();
    const QStringView rest = query.sliced(1);
    for (qsizetype from = 0; from <= last;) {
        const qsizetype at = text.indexOf(first, from);
        if (at < 0 || at > last) return false;
        if (text.sliced(at + 1, n - 1) == rest) return true;
        from = at + 1;
    }
    return false;
}

}  // namespace

ProductCatalogue::Key ProductCatalogue::keyOf(const Product& p) {
    if (const ProductSearchKey* key = p.searchKey()) return *key;
    return Product::makeSearchKey(p.data());
}

bool ProductCatalogue::matches(qsizetype i, const QString& lowerQuery) const {
    if (lowerQuery.isEmpty()) return true;
    const QString& text = m_search[size_t(i)].text;
    // A query holding a line feed could otherwise match across two fields.
    if (!lowerQuery.contains(QLatin1Char('\n'))) return containsText(text, lowerQuery);
    const Product& p = m_products.at(i);
    return p.name().toLower().contains(lowerQuery) || (p.sku() && p.sku()->toLower().contains(lowerQuery)) ||
           (p.barcode() && p.barcode()->toLower().contains(lowerQuery));
}

bool ProductCatalogue::nameOrSkuMatches(qsizetype i, const QString& lowerQuery) const {
    const Key& key = m_search[size_t(i)];
    const QStringView text(key.text);
    if (!lowerQuery.contains(QLatin1Char('\n')))
        return lowerQuery.isEmpty() || containsText(text.first(key.barcodeAt), lowerQuery);
    const Product& p = m_products.at(i);
    return p.name().toLower().contains(lowerQuery) || (p.sku() && p.sku()->toLower().contains(lowerQuery));
}

bool ProductCatalogue::barcodeMatches(qsizetype i, const QString& lowerQuery) const {
    if (!m_products.at(i).barcode()) return false;
    const Key& key = m_search[size_t(i)];
    return lowerQuery.isEmpty() || containsText(QStringView(key.text).sliced(key.barcodeAt), lowerQuery);
}

QCoro::Task<std::shared_ptr<const ProductCatalogue>> buildCatalogue(QList<Product> products) {
    QFuture<std::shared_ptr<const ProductCatalogue>> future = QtConcurrent::run(
        [products = std::move(products)] { return std::make_shared<const ProductCatalogue>(products); });
    std::shared_ptr<const ProductCatalogue> catalogue = co_await future;
    co_return catalogue;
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

namespace {

// Display order: the sort key in the chosen direction, equal keys by their place in the list, so that
// an order patched for a few changed rows is the order a full sort would give.
auto displayBefore(const ProductCatalogue& catalogue, InventorySortField field, bool ascending) {
    return [&catalogue, field, ascending](qsizetype x, qsizetype y) {
        const Product& a = catalogue.at(x);
        const Product& b = catalogue.at(y);
        if (ascending ? lessBy(field, a, b) : lessBy(field, b, a)) return true;
        if (ascending ? lessBy(field, b, a) : lessBy(field, a, b)) return false;
        return x < y;
    };
}

}  // namespace

std::vector<qsizetype> sortedOrder(const ProductCatalogue& catalogue, InventorySortField field,
                                   bool ascending) {
    std::vector<qsizetype> order(size_t(catalogue.size()));
    for (qsizetype i = 0; i < catalogue.size(); ++i) order[size_t(i)] = i;
    const auto before = displayBefore(catalogue, field, ascending);
    // A list read in this order already needs one pass, not a sort.
    if (std::is_sorted(order.begin(), order.end(), before)) return order;
    // A list read in the opposite order (the backend gives names descending, the screen shows them
    // ascending) is walked from its end, each run of equal keys kept in list order: one pass too.
    const auto keyBefore = [&catalogue, field, ascending](qsizetype x, qsizetype y) {
        return ascending ? lessBy(field, catalogue.at(x), catalogue.at(y))
                         : lessBy(field, catalogue.at(y), catalogue.at(x));
    };
    bool reversed = true;
    for (qsizetype i = 1; i < catalogue.size() && reversed; ++i) reversed = !keyBefore(i - 1, i);
    if (reversed) {
        qsizetype out = 0;
        for (qsizetype end = catalogue.size(); end > 0;) {
            qsizetype start = end - 1;
            while (start > 0 && !keyBefore(start, start - 1)) --start;  // equal keys
            for (qsizetype i = start; i < end; ++i) order[size_t(out++)] = i;
            end = start;
        }
        return order;
    }
    std::sort(order.begin(), order.end(), before);
    return order;
}

std::vector<qsizetype> patchedOrder(const ProductCatalogue& catalogue, const std::vector<qsizetype>& order,
                                    const std::vector<qsizetype>& rows, InventorySortField field,
                                    bool ascending) {
    std::vector<char> moved(size_t(catalogue.size()), 0);
    for (qsizetype i : rows) moved[size_t(i)] = 1;
    std::vector<qsizetype> out;
    out.reserve(order.size());
    for (qsizetype i : order)
        if (!moved[size_t(i)]) out.push_back(i);
    const auto before = displayBefore(catalogue, field, ascending);
    for (qsizetype i : rows) out.insert(std::lower_bound(out.begin(), out.end(), i, before), i);
    return out;
}

QList<Product> FilteredInventory::toList() const {
    QList<Product> out;
    out.reserve(size());
    for (qsizetype i = 0; i < size(); ++i) out.append(at(i));
    return out;
}

FilteredInventory filterInventory(std::shared_ptr<const ProductCatalogue> catalogue,
                                  const std::vector<qsizetype>& order, const QString& query,
                                  const QString& category, const std::vector<qsizetype>* within) {
    const QString lower = query.toLower();
    const bool anyCategory = category == kAllCategories;
    std::vector<qsizetype> rows;
    if (lower.isEmpty() && anyCategory) {
        rows = order;
    } else if (within) {
        // Already in the category and in order.
        rows.reserve(within->size());
        for (qsizetype i : *within)
            if (catalogue->matches(i, lower)) rows.push_back(i);
    } else {
        rows.reserve(order.size());
        for (qsizetype i : order) {
            if (!anyCategory && catalogue->at(i).categoryId() != category) continue;
            if (catalogue->matches(i, lower)) rows.push_back(i);
        }
    }
    return FilteredInventory(std::move(catalogue), std::move(rows));
}

namespace {

// The catalogue and order last built, so that a list changed in a few rows (a change from elsewhere,
// a posting) reuses what did not change instead of lowering and sorting every product again.
std::weak_ptr<const ProductCatalogue> g_lastCatalogue;
struct LastOrder {
    std::weak_ptr<const ProductCatalogue> catalogue;
    InventorySortField field = InventorySortField::name;
    bool ascending = true;
    std::weak_ptr<const std::vector<qsizetype>> order;
};
LastOrder g_lastOrder;

// Same products at the same places with the same sort keys: the old order still holds.
bool sameSortKeys(const ProductCatalogue& a, const ProductCatalogue& b, InventorySortField field) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const Product& x = a.at(i);
        const Product& y = b.at(i);
        if (x.id() != y.id() || lessBy(field, x, y) || lessBy(field, y, x)) return false;
    }
    return true;
}

}  // namespace

const vx::Provider<std::shared_ptr<const ProductCatalogue>> inventoryCatalogueProvider{
    "inventoryCatalogue", [](vx::Ref& ref) {
        const ProductListState list = ref.watch(inventoryProvider);
        auto previous = g_lastCatalogue.lock();
        QList<Product> products = list.valueOr({});
        std::shared_ptr<const ProductCatalogue> catalogue;
        const std::optional<InPlaceChange> change = std::exchange(g_inPlaceChange, std::nullopt);
        if (previous && change && change->before.constData() == previous->products().constData() &&
            change->before.size() == previous->size() && change->after.constData() == products.constData() &&
            change->after.size() == products.size())
            catalogue = std::make_shared<const ProductCatalogue>(std::move(previous), std::move(products),
                                                                 change->rows);
        else
            catalogue = std::make_shared<const ProductCatalogue>(std::move(products), previous.get());
        g_lastCatalogue = catalogue;
        return std::shared_ptr<const ProductCatalogue>(std::move(catalogue));
    }};

const vx::Provider<std::shared_ptr<const std::vector<qsizetype>>> sortedInventoryProvider{
    "sortedInventory", [](vx::Ref& ref) {
        const auto catalogue = ref.watch(inventoryCatalogueProvider);
        const InventorySortField field = ref.watch(inventorySortFieldProvider);
        const bool ascending = ref.watch(inventorySortAscProvider);
        const auto lastCatalogue = g_lastOrder.catalogue.lock();
        auto lastOrder = g_lastOrder.order.lock();
        if (lastOrder && lastCatalogue && g_lastOrder.field == field && g_lastOrder.ascending == ascending) {
            if (catalogue->patchedFrom(lastCatalogue)) {
                // A few rows replaced in place: only they may have moved.
                bool keysKept = true;
                for (qsizetype i : catalogue->patchedRows()) {
                    const Product& was = lastCatalogue->at(i);
                    const Product& now = catalogue->at(i);
                    if (lessBy(field, was, now) || lessBy(field, now, was)) keysKept = false;
                }
                if (!keysKept)
                    lastOrder = std::make_shared<const std::vector<qsizetype>>(
                        patchedOrder(*catalogue, *lastOrder, catalogue->patchedRows(), field, ascending));
                g_lastOrder = LastOrder{catalogue, field, ascending, lastOrder};
                return lastOrder;
            }
            if (sameSortKeys(*lastCatalogue, *catalogue, field)) {
                g_lastOrder.catalogue = catalogue;
                return lastOrder;
            }
        }
        auto order = std::make_shared<const std::vector<qsizetype>>(sortedOrder(*catalogue, field, ascending));
        g_lastOrder = LastOrder{catalogue, field, ascending, order};
        return std::shared_ptr<const std::vector<qsizetype>>(std::move(order));
    }};

namespace {

// The list last filtered, so that a keystroke extending the query checks only the rows it matched.
// Weak: it keeps neither the catalogue nor the rows alive.
struct LastFilter {
    std::weak_ptr<const ProductCatalogue> catalogue;
    std::weak_ptr<const std::vector<qsizetype>> order;
    QString category;
    QString lowerQuery;
    std::weak_ptr<const std::vector<qsizetype>> rows;
};
LastFilter g_lastFilter;

}  // namespace

const vx::Provider<FilteredInventoryState> filteredInventoryProvider{
    "filteredInventoryProvider", [](vx::Ref& ref) -> FilteredInventoryState {
        const ProductListState list = ref.watch(inventoryProvider);
        if (list.kind() == ProductListState::Kind::Loading && !list.hasValue())
            return FilteredInventoryState::loading();
        if (list.hasError()) return FilteredInventoryState::error(list.errorMessage());
        const auto catalogue = ref.watch(inventoryCatalogueProvider);
        const auto order = ref.watch(sortedInventoryProvider);
        const QString query = ref.watch(inventorySearchQueryProvider);
        const QString category = ref.watch(inventorySelectedCategoryProvider);
        const QString lower = query.toLower();
        // Any text holding the new query holds the old one it contains: no other row can match now.
        const auto previous = g_lastFilter.rows.lock();
        const bool narrows = previous && lower.contains(g_lastFilter.lowerQuery) && g_lastFilter.category == category &&
                             g_lastFilter.catalogue.lock() == catalogue && g_lastFilter.order.lock() == order;
        FilteredInventory filtered =
            filterInventory(catalogue, *order, query, category, narrows ? previous.get() : nullptr);
        g_lastFilter = LastFilter{catalogue, order, category, lower, filtered.rows()};
        return FilteredInventoryState::data(std::move(filtered));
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
