#pragma once

// The transfer draft of the selected warehouse and what its screen shares: the lines, destination,
// comment, photos and valuation mode, the catalogue of products that can be sent, the draft's total
// and piece count, and the warehouses the goods may go to. All of it lives for the whole run; a
// change of the selected warehouse empties the draft (the valuation mode stays), a send resets it.

#include "data/transfer_repository.h"
#include "models/product.h"
#include "models/warehouse.h"
#include "providers/arrival_provider.h"
#include "providers/inventory_provider.h"
#include "state/async_value.h"
#include "state/provider.h"

#include <qcorotask.h>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velkaro {

// One draft line. The product is the record as it was when the line was made; its stock bounds the
// line for the line's whole life.
struct TransferItemDraft {
    Product product;
    int quantity = 1;
    TransferItemDraft copyWith(int newQuantity) const { return {product, newQuantity}; }
    bool operator==(const TransferItemDraft& o) const {
        return product.id() == o.product.id() && quantity == o.quantity;
    }
};

// The valuation of a transfer, stored by name in transfers.pricing_mode.
enum class TransferPricingMode { cost, selling, simple };
QString transferPricingModeName(TransferPricingMode mode);
// A line's unit price under the mode: cost price (none counts 0), selling price, or 0.
double transferUnitPrice(const Product& product, TransferPricingMode mode);

enum class TransferSortType { name, costPriceAsc, costPriceDesc, stockAsc, stockDesc };

class CurrentTransferNotifier : public vx::Notifier<QList<TransferItemDraft>> {
public:
    // A new line needs stock above 0; a line grows only below the stock of its own snapshot. False
    // when refused (nothing changes then).
    bool addProduct(const Product& product);
    // Clamped to 1 .. the line's stock; 0 or less removes the line; an unknown id changes nothing.
    void updateQuantity(const QString& productId, int quantity);
    void removeProduct(const QString& productId);
    void clear();
};

extern const vx::NotifierProvider<CurrentTransferNotifier> currentTransferProvider;
extern const vx::StateProvider<std::optional<QString>> transferDestinationProvider;
extern const vx::StateProvider<QString> transferCommentProvider;
extern const vx::StateProvider<QStringList> transferPhotosProvider;
extern const vx::StateProvider<TransferPricingMode> transferPricingModeProvider;
extern const vx::StateProvider<QString> transferSearchQueryProvider;
extern const vx::StateProvider<SearchType> transferSearchTypeProvider;
extern const vx::StateProvider<TransferSortType> transferSortProvider;

// The selected warehouse's products in stock, filtered by the search and sorted; follows
// inventoryProvider (loading and errors pass through).
extern const vx::Provider<ProductListState> filteredTransferProductsProvider;
// Sum of unit price × quantity; 0.0 in mode simple.
extern const vx::Provider<double> transferTotalAmountProvider;
// Pieces, not lines.
extern const vx::Provider<int> transferItemCountProvider;
// The other warehouses of the selected warehouse's group, by name; none without a group.
extern const vx::FutureProvider<QList<Warehouse>> transferDestinationsProvider;

// Stores the draft as a pending transfer and resets it (destination, comment, photos, mode cost);
// the transfer lists follow the local rows it writes. False, changing nothing, for an empty draft,
// no destination, no company or no selected warehouse, and when storing fails (the draft then stays).
QCoro::Task<bool> sendTransfer(vx::ProviderContainer& container);

}  // namespace velkaro
