#include "providers/arrival_provider.h"

#include "common/error_text.h"
#include "common/ids.h"
#include "data/power_sync_db.h"
#include "providers/auth_provider.h"
#include "providers/inventory_provider.h"

#include <QHash>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace velkaro {

namespace {

// The warehouse alone, so the comment is emptied only when it really changes.
const vx::Provider<QString> arrivalWarehouseIdProvider{
    "arrivalWarehouseId", [](vx::Ref& ref) { return ref.watch(arrivalSessionProvider).warehouseId; }};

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

QList<Product> filterArrivalProducts(QList<Product> products, const QString& searchText, SearchType type,
                                     ArrivalSortType sort) {
    const QString query = searchText.toLower().trimmed();
    if (!query.isEmpty()) {
        products.removeIf([&](const Product& p) {
            if (type == SearchType::barcode) return !p.barcode() || !p.barcode()->toLower().contains(query);
            return !p.name().toLower().contains(query) && !(p.sku() && p.sku()->toLower().contains(query));
        });
    }
    auto cost = [](const Product& p) { return p.costPrice().value_or(0.0); };
    switch (sort) {
        case ArrivalSortType::name:
            // Code unit order, case-sensitive, as stored.
            std::stable_sort(products.begin(), products.end(),
                             [](const Product& a, const Product& b) { return a.name() < b.name(); });
            break;
        case ArrivalSortType::costPriceAsc:
            std::stable_sort(products.begin(), products.end(),
                             [&](const Product& a, const Product& b) { return cost(a) < cost(b); });
            break;
        case ArrivalSortType::costPriceDesc:
            std::stable_sort(products.begin(), products.end(),
                             [&](const Product& a, const Product& b) { return cost(a) > cost(b); });
            break;
        case ArrivalSortType::stockAsc:
            std::stable_sort(products.begin(), products.end(),
                             [](const Product& a, const Product& b) { return a.quantity() < b.quantity(); });
            break;
        case ArrivalSortType::stockDesc:
            std::stable_sort(products.begin(), products.end(),
                             [](const Product& a, const Product& b) { return a.quantity() > b.quantity(); });
            break;
    }
    return products;
}

std::optional<Product> findProductByBarcode(const QList<Product>& products, const QString& code) {
    if (code.isEmpty()) return std::nullopt;
    for (const Product& p : products)
        if (p.barcode() && *p.barcode() == code) return p;
    return std::nullopt;
}

QString formatArrivalAmount(double amount, const QString& symbol) {
    const qint64 whole = qint64(std::trunc(amount));
    QString digits = QString::number(std::llabs(whole));
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char(' '));
    return symbol + QLatin1Char(' ') + (whole < 0 ? QStringLiteral("-") : QString()) + digits;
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

namespace {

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
            return QStringLiteral("%1|%2|%3")
                .arg(row.value(QStringLiteral("n")).toString(), row.value(QStringLiteral("stock")).toString(),
                     row.value(QStringLiteral("newest")).toString());
        });
    },
    /*autoDispose=*/true};

}  // namespace

const vx::FutureProvider<QList<Product>> arrivalAllProductsProvider{
    "arrivalAllProductsProvider",
    [](vx::Ref& ref) -> QCoro::Task<QList<Product>> {
        const auto repository = ref.watch(arrivalRepositoryProvider);
        const ArrivalSession session = ref.watch(arrivalSessionProvider);
        ref.watch(arrivalLocalProductsProvider);  // read again after each change of the local rows
        if (session.companyId.isEmpty()) return []() -> QCoro::Task<QList<Product>> { co_return {}; }();
        return repository->searchProducts(session.companyId, session.warehouseId.isEmpty()
                                                                 ? std::nullopt
                                                                 : std::optional(session.warehouseId));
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
const vx::StateProvider<QDateTime> scannerFocusRequestProvider{
    "scannerFocusRequest", [](vx::Ref&) { return QDateTime::currentDateTime(); }};

std::vector<qsizetype> arrivalOrder(const ProductCatalogue& catalogue, ArrivalSortType sort) {
    std::vector<qsizetype> order(size_t(catalogue.size()));
    for (qsizetype i = 0; i < catalogue.size(); ++i) order[size_t(i)] = i;
    const auto by = [&](auto less) {
        std::stable_sort(order.begin(), order.end(),
                         [&](qsizetype a, qsizetype b) { return less(catalogue.at(a), catalogue.at(b)); });
    };
    const auto cost = [](const Product& p) { return p.costPrice().value_or(0.0); };
    switch (sort) {
        case ArrivalSortType::name:
            by([](const Product& a, const Product& b) { return a.name() < b.name(); });
            break;
        case ArrivalSortType::costPriceAsc:
            by([&](const Product& a, const Product& b) { return cost(a) < cost(b); });
            break;
        case ArrivalSortType::costPriceDesc:
            by([&](const Product& a, const Product& b) { return cost(a) > cost(b); });
            break;
        case ArrivalSortType::stockAsc:
            by([](const Product& a, const Product& b) { return a.quantity() < b.quantity(); });
            break;
        case ArrivalSortType::stockDesc:
            by([](const Product& a, const Product& b) { return a.quantity() > b.quantity(); });
            break;
    }
    return order;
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
        return buildCatalogue(all);
    },
    /*autoDispose=*/true};

const vx::Provider<std::shared_ptr<const std::vector<qsizetype>>> arrivalSortedOrderProvider{
    "arrivalSortedOrder", [](vx::Ref& ref) {
        const auto catalogue = ref.watch(arrivalCatalogueProvider).valueOrNull();
        if (!catalogue || !*catalogue) return std::make_shared<const std::vector<qsizetype>>();
        return std::make_shared<const std::vector<qsizetype>>(arrivalOrder(**catalogue, ref.watch(arrivalSortProvider)));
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
