#pragma once

// The goods-receipt draft and the state the receipt section's views share: the catalogue, its
// search and sort, and the comment.

#include "data/arrival_repository.h"
#include "models/arrival.h"
#include "models/product.h"
#include "providers/inventory_provider.h"
#include "providers/search_type.h"
#include "state/provider.h"

#include <qcorotask.h>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velkaro {

enum class ArrivalSortType { name, costPriceAsc, costPriceDesc, stockAsc, stockDesc };

// Who composes the receipt and where; taken from the session.
struct ArrivalSession {
    QString companyId;                  // empty when nobody is signed in
    std::optional<QString> employeeId;  // the owner's stand-in id for an owner
    QString warehouseId;                // empty when none is selected
    bool operator==(const ArrivalSession&) const = default;
};

class CurrentArrivalNotifier : public vx::Notifier<Arrival> {
public:
    CurrentArrivalNotifier(std::shared_ptr<ArrivalRepository> repository, ArrivalSession session);

    // Adds the quantity to the product's line or appends a line. A quantity below 1 is ignored:
    // a receipt never lowers stock.
    void addItem(const Product& product, int quantity = 1);
    void removeItem(const QString& itemId);
    // Below 1 removes the line.
    void updateItemQuantity(const QString& itemId, int quantity);
    // A none keeps that price.
    void updateItemPrices(const QString& itemId, std::optional<double> costPrice,
                          std::optional<double> sellingPrice);
    void clear();

    // Posts the draft with the comment as its notes. True once it is stored; then the catalogue and
    // the stock views are refreshed and a new draft starts with whatever was added while the posting
    // ran (only the posted lines and quantities leave). False for an empty draft, while another
    // posting of this draft runs, or when the store refuses or fails (lastError() says why); the
    // draft then stays as it was.
    QCoro::Task<bool> saveArrival(vx::ProviderContainer& container);
    bool isPosting() const { return m_posting; }
    const QString& lastError() const { return m_lastError; }

private:
    Arrival newDraft() const;
    void startAfterPosting(const Arrival& posted);
    void recompute(QList<ArrivalItem> items);

    std::shared_ptr<ArrivalRepository> m_repository;
    ArrivalSession m_session;
    bool m_posting = false;
    QString m_lastError;
};

// The first product of the list whose barcode equals the code exactly.
std::optional<Product> findProductByBarcode(const QList<Product>& products, const QString& code);

extern const vx::Provider<ArrivalSession> arrivalSessionProvider;
extern const vx::NotifierProvider<CurrentArrivalNotifier> currentArrivalProvider;
// The local products' count, total stock and newest update, new after each write that changes them.
extern const vx::StreamProvider<QString> arrivalLocalProductsProvider;
extern const vx::FutureProvider<QList<Product>> arrivalAllProductsProvider;
extern const vx::StateProvider<QString> arrivalSearchQueryProvider;
extern const vx::StateProvider<SearchType> arrivalSearchTypeProvider;
extern const vx::StateProvider<ArrivalSortType> arrivalSortProvider;
extern const vx::StateProvider<QString> arrivalCommentProvider;
// The catalogue of arrivalAllProductsProvider with its search keys, built on a pool thread once per
// load, and its row order under the chosen sort, sorted once per sort change; a keystroke only walks it.
extern const vx::FutureProvider<std::shared_ptr<const ProductCatalogue>> arrivalCatalogueProvider;
extern const vx::Provider<std::shared_ptr<const std::vector<qsizetype>>> arrivalSortedOrderProvider;
// The catalogue's row order under a sort (stable: equal keys keep the list's order).
std::vector<qsizetype> arrivalOrder(const ProductCatalogue& catalogue, ArrivalSortType sort);
// The catalogue's rows matching the search text in the given mode (a name or SKU part, or a barcode
// part), in a precomputed order: its rows, not copies of the products.
FilteredInventory searchArrivalCatalogue(std::shared_ptr<const ProductCatalogue> catalogue,
                                         const std::vector<qsizetype>& order, const QString& searchText,
                                         SearchType type);
extern const vx::Provider<FilteredInventory> arrivalProductsSearchProvider;

}  // namespace velkaro
