#include "providers/arrival_provider.h"

#include "common/error_text.h"
#include "common/ids.h"
#include "data/power_sync_db.h"
#include "providers/arrival_repository_provider.h"
#include "providers/auth_provider.h"
#include "providers/inventory_provider.h"

#include <QHash>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace velkaro {

namespace {

// The warehouse alone, so the comment is emptied only when it really changes.
const vx::Provider<QString> arrivalWarehouseIdProvider{
    "arrivalWarehouseId", [](vx::Ref& ref) { return ref.watch(arrivalSessionProvider).warehouseId; }};

// The local products' count, total stock and newest update as one text, as the local table's
// summary gives them (a number as SQLite's value reads).
QString summaryText(const QVariant& count, const QVariant& stock, const QVariant& newest) {
    return QStringLiteral("%1|%2|%3").arg(count.toString(), stock.toString(), newest.toString());
}

// The same summary of a list of products.
QString localProductsSummary(const QList<Product>& products) {
    double stock = 0;
    QString newest;
    for (const Product& p : products) {
        stock += p.quantity();
        const QString t = p.data().updatedAt.text();
        if (t > newest) newest = t;
    }
    return summaryText(QVariant(qint64(products.size())), QVariant(stock),
                       products.isEmpty() ? QVariant() : QVariant(newest));
}

// The receipt catalogue of one session as last read, with the catalogue and order built from it,
// and the products a posting of this session is changing: the read that follows a posting takes only
// those rows and patches the list, its search keys and its order in place. A patch stands only when
// the patched list sums up as the local table does; else the whole catalogue is read again.
class ArrivalProductsStore {
public:
    // Before a posting's write: its products are the rows to read again after it.
    void expect(const QList<ArrivalItem>& items) {
        for (const ArrivalItem& item : items) m_expected.insert(item.productId());
    }

    static QCoro::Task<QList<Product>> load(std::shared_ptr<ArrivalProductsStore> store,
                                            std::shared_ptr<ArrivalRepository> repository,
                                            ArrivalSession session, QString summary) {
        const quint64 generation = ++store->m_generation;
        // A posting may begin while this read runs; its rows stay expected for the read after it.
        const QSet<QString> expectedAtStart = store->m_expected;
        const std::optional<QString> warehouse =
            session.warehouseId.isEmpty() ? std::nullopt : std::optional(session.warehouseId);
        // Asked again before the local table's summary has moved past the last list (another input
        // changed first): that list still is the table's, and the posting's rows stay expected.
        if (store->m_loaded && !store->m_expected.isEmpty() && !summary.isEmpty() &&
            localProductsSummary(store->m_last) == summary) {
            QList<Product> last = store->m_last;  // a copy: the coroutine library moves from what it returns
            co_return last;
        }
        if (store->m_loaded && !store->m_expected.isEmpty() && store->m_expected.size() <= kMaxPatchedRows &&
            !summary.isEmpty()) {
            const QStringList ids(store->m_expected.begin(), store->m_expected.end());
            std::optional<QList<Product>> rows;
            try {
                rows = co_await repository->productsById(session.companyId, warehouse, ids);
            } catch (const std::exception& e) {
                qCDebug(lcArrivals).noquote() << "receipt catalogue rows unreadable, read whole:" << errorText(e);
            }
            if (rows && generation == store->m_generation) {
                if (std::optional<QList<Product>> patched = store->patch(*rows, summary)) {
                    for (const QString& id : ids) store->m_expected.remove(id);
                    co_return *patched;
                }
            }
        }
        QList<Product> all = co_await repository->searchProducts(session.companyId, warehouse);
        if (generation == store->m_generation) {
            store->m_last = all;
            store->m_loaded = true;
            for (const QString& id : expectedAtStart) store->m_expected.remove(id);
            store->m_patch.reset();
        }
        co_return all;
    }

    // The catalogue of `products`: the last one for the same list, patched from the last one when
    // `products` is the list last patched from its products, else none (to be built whole).
    // Each call starts a new request: a whole build still running for an earlier one must not
    // replace what this one gives (see `builtCatalogue`).
    std::shared_ptr<const ProductCatalogue> patchedCatalogue(const QList<Product>& products) {
        ++m_request;
        const auto previous = m_catalogue.lock();
        if (previous && previous->products().constData() == products.constData() &&
            previous->size() == products.size())
            return previous;  // the same list
        if (!previous || !m_patch || products.constData() != m_patch->after.constData() ||
            previous->products().constData() != m_patch->before.constData())
            return nullptr;
        auto catalogue = std::make_shared<const ProductCatalogue>(previous, products, m_patch->rows);
        m_catalogue = catalogue;
        return catalogue;
    }
    // The request a whole build answers: taken right after `patchedCatalogue` gave none.
    quint64 request() const { return m_request; }
    // A superseded build finishes too (its task is dropped, not stopped); only the latest request's
    // catalogue is the one shown, so only it is kept to patch from.
    void builtCatalogue(const std::shared_ptr<const ProductCatalogue>& catalogue, quint64 request) {
        if (request == m_request) m_catalogue = catalogue;
    }
    bool loaded() const { return m_loaded; }
    const QList<Product>& last() const { return m_last; }

    // The order of a catalogue under a sort: the last order with the patched rows put in place when
    // the catalogue was patched from the last one ordered under the same sort, else a full sort.
    std::shared_ptr<const std::vector<qsizetype>> order(const std::shared_ptr<const ProductCatalogue>& catalogue,
                                                        ArrivalSortType sort) {
        const auto lastCatalogue = m_ordered.lock();
        std::shared_ptr<const std::vector<qsizetype>> order;
        if (m_order && lastCatalogue == catalogue && m_orderSort == sort) return m_order;
        if (m_order && lastCatalogue && m_orderSort == sort && catalogue->patchedFrom(lastCatalogue)) {
            const auto [field, ascending] = sortKey(sort);
            order = std::make_shared<const std::vector<qsizetype>>(
                patchedOrder(*catalogue, *m_order, catalogue->patchedRows(), field, ascending));
        } else {
            order = std::make_shared<const std::vector<qsizetype>>(arrivalOrder(*catalogue, sort));
        }
        m_ordered = catalogue;
        m_orderSort = sort;
        m_order = order;
        return order;
    }

    static std::pair<InventorySortField, bool> sortKey(ArrivalSortType sort) {
        switch (sort) {
            case ArrivalSortType::name:
                return {InventorySortField::name, true};
            case ArrivalSortType::costPriceAsc:
                return {InventorySortField::costPrice, true};
            case ArrivalSortType::costPriceDesc:
                return {InventorySortField::costPrice, false};
            case ArrivalSortType::stockAsc:
                return {InventorySortField::quantity, true};
            case ArrivalSortType::stockDesc:
                return {InventorySortField::quantity, false};
        }
        return {InventorySortField::name, true};
    }

private:
    // More products than this on one posting are read with the whole catalogue.
    static constexpr qsizetype kMaxPatchedRows = 500;

    // The last list with `rows` replaced by id, when each is in it under the same name (so the
    // list's name order holds) and the result sums up to `summary`; none otherwise.
    std::optional<QList<Product>> patch(const QList<Product>& rows, const QString& summary) {
        QHash<QString, qsizetype> at;
        at.reserve(m_last.size());
        for (qsizetype i = 0; i < m_last.size(); ++i) at.insert(m_last.at(i).id(), i);
        QList<Product> list = m_last;
        std::vector<qsizetype> replaced;
        for (const Product& p : rows) {
            const qsizetype i = at.value(p.id(), -1);
            if (i < 0 || list.at(i).name() != p.name()) return std::nullopt;
            list[i] = p;
            replaced.push_back(i);
        }
        if (localProductsSummary(list) != summary) return std::nullopt;
        std::sort(replaced.begin(), replaced.end());
        replaced.erase(std::unique(replaced.begin(), replaced.end()), replaced.end());
        m_patch = Patch{m_last, list, std::move(replaced)};
        m_last = list;
        return list;
    }

    struct Patch {
        QList<Product> before;  // held, so the addresses name the lists
        QList<Product> after;
        std::vector<qsizetype> rows;  // ascending
    };
    QList<Product> m_last;
    bool m_loaded = false;
    QSet<QString> m_expected;
    quint64 m_generation = 0;
    std::optional<Patch> m_patch;
    std::weak_ptr<const ProductCatalogue> m_catalogue;
    quint64 m_request = 0;
    std::weak_ptr<const ProductCatalogue> m_ordered;
    ArrivalSortType m_orderSort = ArrivalSortType::name;
    std::shared_ptr<const std::vector<qsizetype>> m_order;
};

// One store per session and repository, alive while the receipt's catalogue is.
const vx::Provider<std::shared_ptr<ArrivalProductsStore>> arrivalProductsStoreProvider{
    "arrivalProductsStore",
    [](vx::Ref& ref) {
        ref.watch(arrivalSessionProvider);
        ref.watch(arrivalRepositoryProvider);
        return std::make_shared<ArrivalProductsStore>();
    },
    /*autoDispose=*/true};

}  // namespace

CurrentArrivalNotifier::CurrentArrivalNotifier(std::shared_ptr<ArrivalRepository> repository,
                                               ArrivalSession session)
    : m_repository(std::move(repository)), m_session(std::move(session)) {
    setState(newDraft());
}

Arrival CurrentArrivalNotifier::newDraft() const {
    const QDateTime now = QDateTime::currentDateTime();
    Arrival::Data d;
    d.id = newUuid();
    d.companyId = m_session.companyId;
    d.employeeId = m_session.employeeId;
    d.warehouseId = m_session.warehouseId;
    d.date = now;
    d.createdAt = now;
    d.updatedAt = now;
    return Arrival(std::move(d));
}

void CurrentArrivalNotifier::recompute(QList<ArrivalItem> items) {
    double total = 0.0;
    for (const ArrivalItem& item : items) total += item.quantity() * item.costPrice();
    setState(state().copyWith(
        {.items = std::move(items), .totalAmount = total, .updatedAt = QDateTime::currentDateTime()}));
}

void CurrentArrivalNotifier::addItem(const Product& product, int quantity) {
    if (quantity < 1) return;
    QList<ArrivalItem> items = state().items();
    for (ArrivalItem& item : items) {
        if (item.productId() == product.id()) {
            item = item.copyWith({.quantity = item.quantity() + quantity});
            recompute(std::move(items));
            return;
        }
    }
    items.append(
        ArrivalItem({newUuid(), state().id(), product.id(), product.name(), product.sku(), product.barcode(),
                     quantity, product.costPrice().value_or(0.0), product.sellingPrice()}));
    recompute(std::move(items));
}

void CurrentArrivalNotifier::removeItem(const QString& itemId) {
    QList<ArrivalItem> items = state().items();
    items.removeIf([&](const ArrivalItem& i) { return i.id() == itemId; });
    recompute(std::move(items));
}

void CurrentArrivalNotifier::updateItemQuantity(const QString& itemId, int quantity) {
    if (quantity < 1) {
        removeItem(itemId);
        return;
    }
    QList<ArrivalItem> items = state().items();
    for (ArrivalItem& item : items)
        if (item.id() == itemId) item = item.copyWith({.quantity = quantity});
    recompute(std::move(items));
}

void CurrentArrivalNotifier::updateItemPrices(const QString& itemId, std::optional<double> costPrice,
                                              std::optional<double> sellingPrice) {
    QList<ArrivalItem> items = state().items();
    for (ArrivalItem& item : items)
        if (item.id() == itemId) item = item.copyWith({.costPrice = costPrice, .sellingPrice = sellingPrice});
    recompute(std::move(items));
}

void CurrentArrivalNotifier::clear() {
    setState(newDraft());
}

QCoro::Task<bool> CurrentArrivalNotifier::saveArrival(vx::ProviderContainer& container) {
    // One posting at a time: the button and the key repeat of F2 both end here.
    if (m_posting || state().items().isEmpty()) co_return false;
    m_posting = true;
    m_lastError.clear();
    QPointer<CurrentArrivalNotifier> self(this);
    const QString comment = container.read(arrivalCommentProvider);
    const Arrival draft = state();
    Arrival::Changes posted;
    posted.status = ArrivalStatus::completed;
    posted.notes = json::nonEmpty(comment);
    const Arrival posting = draft.copyWith(posted);
    // The catalogue, when shown, reads only these products again after the posting.
    if (container.exists(arrivalProductsStoreProvider))
        container.read(arrivalProductsStoreProvider)->expect(posting.items());
    QString error;
    try {
        co_await m_repository->createArrival(posting);
    } catch (const std::exception& e) {
        error = errorText(e);
    }
    if (!self) co_return error.isNull();  // the session changed meanwhile; this draft is gone
    m_posting = false;
    if (!error.isNull()) {
        m_lastError = error;
        co_return false;
    }
    // The catalogue follows the local products table, which the posting has just changed.
    if (self) startAfterPosting(draft);
    co_return true;
}

void CurrentArrivalNotifier::startAfterPosting(const Arrival& posted) {
    // Lines added while the posting ran were not posted: they move to the new draft, and so does
    // what was added to a posted line meanwhile. Each gets a new id, as the posted ids are taken.
    QHash<QString, int> postedQuantity;
    for (const ArrivalItem& item : posted.items()) postedQuantity.insert(item.id(), item.quantity());
    const Arrival next = newDraft();
    QList<ArrivalItem> left;
    for (const ArrivalItem& item : state().items()) {
        const int quantity = item.quantity() - postedQuantity.value(item.id(), 0);
        if (quantity < 1) continue;
        left.append(ArrivalItem({postedQuantity.contains(item.id()) ? newUuid() : item.id(), next.id(),
                                 item.productId(), item.productName(), item.productSku(),
                                 item.productBarcode(), quantity, item.costPrice(), item.sellingPrice()}));
    }
    setState(next);
    if (!left.isEmpty()) recompute(std::move(left));
}

std::optional<Product> findProductByBarcode(const QList<Product>& products, const QString& code) {
    if (code.isEmpty()) return std::nullopt;
    for (const Product& p : products)
        if (p.barcode() && *p.barcode() == code) return p;
    return std::nullopt;
}

const vx::Provider<ArrivalSession> arrivalSessionProvider{
    "arrivalSession", [](vx::Ref& ref) {
        const AuthState& auth = ref.watch(authProvider);
        ArrivalSession s;
        if (auth.currentCompany) s.companyId = auth.currentCompany->id();
        if (auth.currentEmployee) s.employeeId = auth.currentEmployee->id();
        s.warehouseId = auth.selectedWarehouseId.value_or(QString());
        return s;
    }};

const vx::NotifierProvider<CurrentArrivalNotifier> currentArrivalProvider{
    "currentArrivalProvider", [](vx::Ref& ref) {
        return std::make_unique<CurrentArrivalNotifier>(ref.watch(arrivalRepositoryProvider),
                                                        ref.watch(arrivalSessionProvider));
    }};

// A fingerprint of the local products of the session's company and warehouse, new after every write
// that changes them (a posting, a quick creation, a cache refresh): the receipt's catalogue follows it.
const vx::StreamProvider<QString> arrivalLocalProductsProvider{
    "arrivalLocalProducts",
    [](vx::Ref& ref, vx::StreamSink<QString> sink) {
        const ArrivalSession session = ref.watch(arrivalSessionProvider);
        if (session.companyId.isEmpty() || !optionalPowerSyncDb(ref)) {
            sink.add(QString());
            return;
        }
        QString sql = QStringLiteral(
            "SELECT count(*) AS n, total(quantity) AS stock, max(updated_at) AS newest FROM products "
            "WHERE company_id = ?");
        QVariantList params{session.companyId};
        if (!session.warehouseId.isEmpty()) {
            sql += QStringLiteral(" AND warehouse_id = ?");
            params.append(session.warehouseId);
        }
        watchQueryInto<QString>(ref, std::move(sink), sql, params, [](const Rows& rows) {
            const Row row = rows.value(0);
            return summaryText(row.value(QStringLiteral("n")), row.value(QStringLiteral("stock")),
                               row.value(QStringLiteral("newest")));
        });
    },
    /*autoDispose=*/true};

const vx::FutureProvider<QList<Product>> arrivalAllProductsProvider{
    "arrivalAllProductsProvider",
    [](vx::Ref& ref) -> QCoro::Task<QList<Product>> {
        const auto repository = ref.watch(arrivalRepositoryProvider);
        const ArrivalSession session = ref.watch(arrivalSessionProvider);
        // Read again after each change of the local rows (only a posting's own rows after a posting).
        const auto summaryState = ref.watch(arrivalLocalProductsProvider);
        const QString summary = summaryState.valueOr(QString());
        const auto store = ref.watch(arrivalProductsStoreProvider);
        if (session.companyId.isEmpty()) return []() -> QCoro::Task<QList<Product>> { co_return {}; }();
        // The summary is being read again: the list read last stands until it is known.
        if (summaryState.isLoading() && !summaryState.hasValue() && store->loaded())
            return [](QList<Product> last) -> QCoro::Task<QList<Product>> { co_return last; }(store->last());
        return ArrivalProductsStore::load(store, repository, session, summary);
    },
    /*autoDispose=*/true};

const vx::StateProvider<QString> arrivalSearchQueryProvider{"arrivalSearchQuery",
                                                            [](vx::Ref&) { return QString(); }};
const vx::StateProvider<SearchType> arrivalSearchTypeProvider{"arrivalSearchType",
                                                              [](vx::Ref&) { return SearchType::name; }};
const vx::StateProvider<ArrivalSortType> arrivalSortProvider{"arrivalSort",
                                                             [](vx::Ref&) { return ArrivalSortType::name; }};
const vx::StateProvider<QString> arrivalCommentProvider{"arrivalComment", [](vx::Ref& ref) {
                                                            ref.watch(arrivalWarehouseIdProvider);
                                                            return QString();
                                                        }};

std::vector<qsizetype> arrivalOrder(const ProductCatalogue& catalogue, ArrivalSortType sort) {
    // The display order with equal keys in list order is the stable sort's.
    const auto [field, ascending] = ArrivalProductsStore::sortKey(sort);
    return sortedOrder(catalogue, field, ascending);
}

FilteredInventory searchArrivalCatalogue(std::shared_ptr<const ProductCatalogue> catalogue,
                                         const std::vector<qsizetype>& order, const QString& searchText,
                                         SearchType type) {
    const QString query = searchText.toLower().trimmed();
    if (query.isEmpty()) return FilteredInventory(std::move(catalogue), order);
    std::vector<qsizetype> rows;
    for (qsizetype i : order) {
        const bool hit = type == SearchType::barcode ? catalogue->barcodeMatches(i, query)
                                                     : catalogue->nameOrSkuMatches(i, query);
        if (hit) rows.push_back(i);
    }
    return FilteredInventory(std::move(catalogue), std::move(rows));
}

const vx::FutureProvider<std::shared_ptr<const ProductCatalogue>> arrivalCatalogueProvider{
    "arrivalCatalogue",
    [](vx::Ref& ref) -> QCoro::Task<std::shared_ptr<const ProductCatalogue>> {
        const auto all = ref.watch(arrivalAllProductsProvider).valueOrNull().value_or(QList<Product>{});
        const auto store = ref.watch(arrivalProductsStoreProvider);
        if (auto patched = store->patchedCatalogue(all))
            return [](std::shared_ptr<const ProductCatalogue> c) -> QCoro::Task<std::shared_ptr<const ProductCatalogue>> {
                co_return c;
            }(std::move(patched));
        return [](std::shared_ptr<ArrivalProductsStore> store, QList<Product> all,
                  quint64 request) -> QCoro::Task<std::shared_ptr<const ProductCatalogue>> {
            std::shared_ptr<const ProductCatalogue> catalogue = co_await buildCatalogue(std::move(all));
            store->builtCatalogue(catalogue, request);
            co_return catalogue;
        }(store, all, store->request());
    },
    /*autoDispose=*/true};

const vx::Provider<std::shared_ptr<const std::vector<qsizetype>>> arrivalSortedOrderProvider{
    "arrivalSortedOrder", [](vx::Ref& ref) {
        const auto catalogue = ref.watch(arrivalCatalogueProvider).valueOrNull();
        if (!catalogue || !*catalogue) return std::make_shared<const std::vector<qsizetype>>();
        return ref.watch(arrivalProductsStoreProvider)->order(*catalogue, ref.watch(arrivalSortProvider));
    }};

const vx::Provider<FilteredInventory> arrivalProductsSearchProvider{
    "arrivalProductsSearch", [](vx::Ref& ref) {
        const auto catalogue = ref.watch(arrivalCatalogueProvider).valueOrNull();
        const auto order = ref.watch(arrivalSortedOrderProvider);
        if (!catalogue || !*catalogue || order->size() != size_t((*catalogue)->size()))
            return FilteredInventory();
        return searchArrivalCatalogue(*catalogue, *order, ref.watch(arrivalSearchQueryProvider),
                                      ref.watch(arrivalSearchTypeProvider));
    }};

}  // namespace velkaro
