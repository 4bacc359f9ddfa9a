/*
 * Keeps the draft of a transfer and turns it into a stored one. The notifier holds the lines,
 * while separate state providers hold the destination, comment, photos, valuation mode and the
 * catalogue's search and sort. The catalogue, total, piece count and destinations are derived by
 * watching these, the inventory and the session. sendTransfer reads the draft once, looks up the
 * warehouse names, passes a complete transfer to the repository and resets the draft only after
 * that succeeds. Selecting another warehouse clears the draft too.
 */
#include "providers/transfer_provider.h"

#include "common/error_text.h"
#include "common/ids.h"
#include "data/power_sync_db.h"
#include "providers/auth_provider.h"
#include "providers/transfer_repository_provider.h"

#include <QPointer>

#include <algorithm>

namespace velkaro {

namespace {

// What a warehouse switch resets; the valuation mode stays.
void resetForWarehouse(vx::ProviderContainer& c, CurrentTransferNotifier* draft) {
    // The draft is null once its notifier is gone; the other fields are reset all the same.
    if (draft) draft->clear();
    c.setState(transferCommentProvider, QString());
    c.setState(transferPhotosProvider, QStringList());
    c.setState(transferDestinationProvider, std::nullopt);
}

// Every case compares strictly, as std::stable_sort requires, so equal products compare false both
// ways and keep their incoming order. Descending cases use > because a negated < would be true for
// equal values and break that requirement.
bool lessBy(TransferSortType sort, const Product& a, const Product& b) {
    switch (sort) {
        case TransferSortType::name: return a.name() < b.name();  // code unit by code unit
        // A product without a cost price sorts as if it cost 0.
        case TransferSortType::costPriceAsc: return a.costPrice().value_or(0) < b.costPrice().value_or(0);
        case TransferSortType::costPriceDesc: return a.costPrice().value_or(0) > b.costPrice().value_or(0);
        case TransferSortType::stockAsc: return a.quantity() < b.quantity();
        case TransferSortType::stockDesc: return a.quantity() > b.quantity();
    }
    return false;
}

QList<Product> catalogue(const QList<Product>& products, const QString& search, SearchType type,
                         TransferSortType sort) {
    // Normalised once for all products: " Ab " searches for "ab", and a search of blanks alone
    // filters nothing.
    const QString query = search.trimmed().toLower();
    QList<Product> kept;
    for (const Product& p : products) {
        // Matches addProduct, which refuses to start a line for a product without stock.
        if (p.quantity() <= 0) continue;
        if (!query.isEmpty()) {
            if (type == SearchType::barcode) {
                // A product without a barcode never matches a barcode search. The query may sit
                // anywhere in the code, so "60" finds "4601". The other search type accepts a
                // match in either the name or the SKU.
                if (!p.barcode() || !p.barcode()->toLower().contains(query)) continue;
            } else if (!p.name().toLower().contains(query) &&
                       !(p.sku() && p.sku()->toLower().contains(query))) {
                continue;
            }
        }
        kept << p;
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [sort](const Product& a, const Product& b) { return lessBy(sort, a, b); });
    return kept;
}

// The ids are taken by value because the coroutine uses them after suspending, when a caller's
// strings may be gone. The database is a plain pointer and must outlive the task.
QCoro::Task<QList<Warehouse>> readDestinations(PowerSyncDb* db, QString warehouseId, QString companyId) {
    QList<Warehouse> out;
    QVariantList groupParams;
    groupParams << warehouseId;
    const auto own = co_await db->getOptional(QStringLiteral("SELECT group_id FROM warehouses WHERE id = ?"),
                                              groupParams);
    // A missing row and a null group_id both end as an empty string, so one test covers them.
    const QString group = own ? own->value(QStringLiteral("group_id")).toString() : QString();
    if (group.isEmpty()) co_return out;  // a warehouse outside any group cannot send
    QVariantList params;
    params << group << warehouseId << companyId;
    // The sending warehouse is left out, and the company condition keeps out group members that
    // belong to another organization.
    const Rows rows = co_await db->getAll(
        QStringLiteral("SELECT * FROM warehouses WHERE group_id = ? AND id != ? AND organization_id = ? ORDER BY name"),
        params);
    for (const Row& row : rows) out << Warehouse::fromJson(row);
    co_return out;
}

QCoro::Task<QList<Warehouse>> noDestinations() {
    co_return QList<Warehouse>();
}

QCoro::Task<std::optional<QString>> warehouseName(PowerSyncDb* db, QString id) {
    QVariantList params;
    params << id;
    const auto row = co_await db->getOptional(QStringLiteral("SELECT name FROM warehouses WHERE id = ?"), params);
    std::optional<QString> name;
    // A missing row and a null name both give no value, which lets sendTransfer fall back to
    // another source. An empty name counts as a name.
    if (row && !row->value(QStringLiteral("name")).isNull()) name = row->value(QStringLiteral("name")).toString();
    co_return name;
}

}  // namespace

// sendTransfer stores these strings with the transfer, so a changed spelling would no longer match
// rows already written.
QString transferPricingModeName(TransferPricingMode mode) {
    switch (mode) {
        case TransferPricingMode::cost: return QStringLiteral("cost");
        case TransferPricingMode::selling: return QStringLiteral("selling");
        case TransferPricingMode::simple: return QStringLiteral("simple");
    }
    return QStringLiteral("cost");
}

double transferUnitPrice(const Product& product, TransferPricingMode mode) {
    switch (mode) {
        case TransferPricingMode::cost: return product.costPrice().value_or(0.0);
        case TransferPricingMode::selling: return product.sellingPrice();
        case TransferPricingMode::simple: return 0.0;
    }
    return 0.0;
}

// Works on a copy of the list and publishes it only on success, so a refusal leaves the state
// untouched. With a snapshot stock of 3, a line of 2 grows to 3 and the next call is refused, even
// if the product passed in now reports 10.
bool CurrentTransferNotifier::addProduct(const Product& product) {
    QList<TransferItemDraft> items = state();
    for (TransferItemDraft& item : items) {
        if (item.product.id() != product.id()) continue;
        // The line's own snapshot bounds it, not the record handed in now.
        if (item.quantity >= item.product.quantity()) return false;
        item = item.copyWith(item.quantity + 1);
        // The move empties the list being iterated, so the function has to return right after it.
        setState(std::move(items));
        return true;
    }
    if (product.quantity() <= 0) return false;
    items.append(TransferItemDraft{product, 1});
    setState(std::move(items));
    return true;
}

void CurrentTransferNotifier::updateQuantity(const QString& productId, int quantity) {
    // Handled before the clamp below, which would otherwise raise 0 to 1 and keep the line.
    if (quantity <= 0) {
        removeProduct(productId);
        return;
    }
    QList<TransferItemDraft> items = state();
    for (TransferItemDraft& item : items) {
        if (item.product.id() != productId) continue;
        // std::clamp is undefined when the upper bound is below the lower, so the stock is raised
        // to at least 1 first. With a stock of 5, a request for 9 gives 5 and a request for 3
        // stays 3.
        item = item.copyWith(std::clamp(quantity, 1, std::max(1, int(item.product.quantity()))));
        setState(std::move(items));
        return;
    }
}

void CurrentTransferNotifier::removeProduct(const QString& productId) {
    QList<TransferItemDraft> items = state();
    items.removeIf([&](const TransferItemDraft& item) { return item.product.id() == productId; });
    setState(std::move(items));
}

void CurrentTransferNotifier::clear() {
    setState({});
}

const vx::NotifierProvider<CurrentTransferNotifier> currentTransferProvider{
    "currentTransferProvider", [](vx::Ref& ref) {
        auto notifier = std::make_unique<CurrentTransferNotifier>();
        vx::ProviderContainer* c = &ref.container();
        // Ownership leaves with the returned unique_ptr, so the listener keeps a QPointer that
        // turns null when the notifier is destroyed.
        QPointer<CurrentTransferNotifier> draft = notifier.get();
        // Only later changes count: the warehouse of the draft's creation is where it starts.
        ref.listen(selectedWarehouseIdProvider, [c, draft](const std::optional<std::optional<QString>>& previous,
                                                           const std::optional<QString>& next) {
            // The outer optional says whether there was an earlier value, the inner one whether a
            // warehouse was selected. Going from w1 to none therefore resets the draft, while w1
            // to w1 does not.
            if (previous && *previous != next) resetForWarehouse(*c, draft);
        });
        return notifier;
    }};

const vx::StateProvider<std::optional<QString>> transferDestinationProvider{
    "transferDestinationProvider", [](vx::Ref&) { return std::optional<QString>(); }};
const vx::StateProvider<QString> transferCommentProvider{"transferCommentProvider",
                                                         [](vx::Ref&) { return QString(); }};
const vx::StateProvider<QStringList> transferPhotosProvider{"transferPhotosProvider",
                                                            [](vx::Ref&) { return QStringList(); }};
// sendTransfer returns to this same default after a successful send, so change both together.
const vx::StateProvider<TransferPricingMode> transferPricingModeProvider{
    "transferPricingModeProvider", [](vx::Ref&) { return TransferPricingMode::cost; }};
const vx::StateProvider<QString> transferSearchQueryProvider{"transferSearchQueryProvider",
                                                             [](vx::Ref&) { return QString(); }};
const vx::StateProvider<SearchType> transferSearchTypeProvider{"transferSearchTypeProvider",
                                                               [](vx::Ref&) { return SearchType::name; }};
const vx::StateProvider<TransferSortType> transferSortProvider{"transferSortProvider",
                                                               [](vx::Ref&) { return TransferSortType::name; }};

const vx::Provider<ProductListState> filteredTransferProductsProvider{
    "filteredTransferProductsProvider", [](vx::Ref& ref) -> ProductListState {
        // All four are watched before any return, so a search typed while the inventory is still
        // loading is taken into account.
        const ProductListState products = ref.watch(inventoryProvider);
        const QString query = ref.watch(transferSearchQueryProvider);
        const SearchType type = ref.watch(transferSearchTypeProvider);
        const TransferSortType sort = ref.watch(transferSortProvider);
        // Tested before the missing value, so a failed inventory read shows as an error and not as
        // endless loading.
        if (products.hasError()) return ProductListState::error(products.errorMessage());
        if (!products.hasValue()) return ProductListState::loading();
        return ProductListState::data(catalogue(products.value(), query, type, sort));
    }};

// Prices come from each line's product snapshot, so a later price change in the inventory does not
// move the total. Three pieces at 2.50 and one at 4.00 give 11.50.
const vx::Provider<double> transferTotalAmountProvider{"transferTotalAmountProvider", [](vx::Ref& ref) {
                                                           const auto items = ref.watch(currentTransferProvider);
                                                           const auto mode = ref.watch(transferPricingModeProvider);
                                                           double total = 0.0;
                                                           for (const TransferItemDraft& item : items)
                                                               total += transferUnitPrice(item.product, mode) *
                                                                        item.quantity;
                                                           return total;
                                                       }};

// Lines of 3 and 1 pieces count as 4.
const vx::Provider<int> transferItemCountProvider{"transferItemCountProvider", [](vx::Ref& ref) {
                                                      int pieces = 0;
                                                      for (const TransferItemDraft& item :
                                                           ref.watch(currentTransferProvider))
                                                          pieces += item.quantity;
                                                      return pieces;
                                                  }};

const vx::FutureProvider<QList<Warehouse>> transferDestinationsProvider{
    "transferDestinationsProvider", [](vx::Ref& ref) -> QCoro::Task<QList<Warehouse>> {
        // The whole session state is watched here, so any change to it reads the destinations
        // again.
        const AuthState auth = ref.watch(authProvider);
        PowerSyncDb* db = optionalPowerSyncDb(ref);
        if (!auth.currentCompany || !auth.selectedWarehouseId || !db) return noDestinations();
        return readDestinations(db, *auth.selectedWarehouseId, auth.currentCompany->id());
    }};

QCoro::Task<bool> sendTransfer(vx::ProviderContainer& container) {
    // Everything is read before the first await, so edits made while the names are looked up do
    // not get into this transfer. The container is held by reference and must outlive the task.
    const QList<TransferItemDraft> items = container.read(currentTransferProvider);
    const std::optional<QString> destination = container.read(transferDestinationProvider);
    const QString comment = container.read(transferCommentProvider);
    const QStringList photos = container.read(transferPhotosProvider);
    const AuthState auth = container.read(authProvider);
    const auto repository = container.read(transferRepositoryProvider);
    const TransferPricingMode mode = container.read(transferPricingModeProvider);
    // Checked before the optionals are dereferenced and before the database is touched.
    if (items.isEmpty() || !destination || !auth.currentCompany || !auth.selectedWarehouseId) co_return false;

    PowerSyncDb* db = container.read(powerSyncDbProvider);
    std::optional<QString> fromName = co_await warehouseName(db, *auth.selectedWarehouseId);
    // The session's own record supplies the name when the local table has none. The destination
    // has no such fallback, and its name may stay unset.
    if (!fromName)
        if (const auto selected = auth.selectedWarehouse()) fromName = selected->name();
    const std::optional<QString> toName = co_await warehouseName(db, *destination);

    Transfer::Data d;
    d.id = newUuid();
    d.companyId = auth.currentCompany->id();
    d.fromWarehouseId = *auth.selectedWarehouseId;
    d.toWarehouseId = *destination;
    d.fromWarehouseName = fromName;
    d.toWarehouseName = toName;
    // Without an employee in the session the sender fields stay unset and the transfer is still
    // sent.
    if (auth.currentEmployee) {
        d.senderEmployeeId = auth.currentEmployee->id();
        d.senderEmployeeName = auth.currentEmployee->name();
    }
    // Passed to the repository as a draft; this function does not set a later status itself.
    d.status = TransferStatus::draft;
    // An empty comment leaves the notes unset instead of storing an empty text.
    if (!comment.isEmpty()) d.senderNotes = comment;
    d.senderPhotos = photos;
    d.pricingMode = transferPricingModeName(mode);
    // One clock reading serves both fields, so a new transfer starts with equal times.
    d.createdAt = d.updatedAt = QDateTime::currentDateTime();
    for (const TransferItemDraft& item : items) {
        TransferItem::Data line;
        line.id = newUuid();
        line.productId = item.product.id();
        line.productName = item.product.name();
        line.productSku = item.product.sku();
        line.productBarcode = item.product.barcode();
        line.quantitySent = item.quantity;
        // Holds the price under the chosen mode, not always the cost: the selling price in mode
        // selling and 0 in mode simple.
        line.costPrice = transferUnitPrice(item.product, mode);
        d.items << TransferItem(std::move(line));
    }
    Transfer transfer(std::move(d));
    // The reset comes after this block, so a failed store returns with lines, destination, comment
    // and photos intact for another try.
    try {
        co_await repository->createTransfer(std::move(transfer));
    } catch (const std::exception& e) {
        qCWarning(lcTransfers).noquote() << "sendTransfer error:" << errorText(e);
        co_return false;
    }
    // Unlike a warehouse switch, a finished send also resets the valuation mode.
    if (auto* draft = container.notifier(currentTransferProvider)) draft->clear();
    container.setState(transferDestinationProvider, std::nullopt);
    container.setState(transferCommentProvider, QString());
    container.setState(transferPhotosProvider, QStringList());
    container.setState(transferPricingModeProvider, TransferPricingMode::cost);
    // The product list, the transfer lists and the incoming count follow the local tables written.
    co_return true;
}

}  // namespace velkaro
