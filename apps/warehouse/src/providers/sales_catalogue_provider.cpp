/*
 * Turns the warehouse's catalogue into the rows the sale screen shows. The sorted order has a
 * provider of its own that does not watch the search text, so typing reruns the filter alone. Both
 * steps work on row indexes into one shared catalogue. Loading and failure of the product list are
 * settled before any filtering.
 */
#include "providers/sales_catalogue_provider.h"

#include "common/error_text.h"

#include <QDebug>

#include <exception>

namespace velkaro {

const vx::StateProvider<SearchType> salesSearchTypeProvider{"salesSearchTypeProvider",
                                                            [](vx::Ref&) { return SearchType::name; }};
const vx::StateProvider<QString> salesSearchQueryProvider{"salesSearchQueryProvider",
                                                          [](vx::Ref&) { return QString(); }};
const vx::StateProvider<SortType> salesSortProvider{"salesSortProvider",
                                                    [](vx::Ref&) { return SortType::popularity; }};

std::vector<qsizetype> salesOrder(const ProductCatalogue& catalogue, SortType sort) {
    switch (sort) {
        case SortType::popularity:
            return sortedOrder(catalogue, InventorySortField::soldLast30Days, false);
        case SortType::name:
            return sortedOrder(catalogue, InventorySortField::name, true);
        case SortType::priceAsc:
            return sortedOrder(catalogue, InventorySortField::sellingPrice, true);
        case SortType::priceDesc:
            return sortedOrder(catalogue, InventorySortField::sellingPrice, false);
    }
    // Reached only by a value outside the enumerators, which then sorts by popularity.
    return sortedOrder(catalogue, InventorySortField::soldLast30Days, false);
}

FilteredInventory searchSalesCatalogue(std::shared_ptr<const ProductCatalogue> catalogue,
                                       const std::vector<qsizetype>& order, const QString& query,
                                       SearchType type) {
    // The catalogue's text is already lower case, so the query must be as well: "  Milk " is
    // searched as "milk". A query of spaces alone becomes empty and returns the whole order.
    const QString q = query.trimmed().toLower();
    if (q.isEmpty()) return FilteredInventory(std::move(catalogue), order);
    std::vector<qsizetype> rows;
    rows.reserve(order.size());
    // Walking `order` instead of the catalogue keeps the hits sorted: with order {2, 0, 1} and
    // hits on rows 0 and 2, the result is {2, 0}.
    for (qsizetype i : order) {
        const bool hit = type == SearchType::barcode ? catalogue->barcodeMatches(i, q)
                                                     : catalogue->nameOrSkuMatches(i, q);
        if (hit) rows.push_back(i);
    }
    return FilteredInventory(std::move(catalogue), std::move(rows));
}

// The indexes mean something only for the catalogue they were sorted from. This provider and the
// filter below watch the same catalogue provider, so order and rows belong together.
const vx::Provider<std::shared_ptr<const std::vector<qsizetype>>> salesSortedOrderProvider{
    "salesSortedOrderProvider", [](vx::Ref& ref) {
        const auto catalogue = ref.watch(inventoryCatalogueProvider);
        return std::make_shared<const std::vector<qsizetype>>(salesOrder(*catalogue, ref.watch(salesSortProvider)));
    }};

const vx::Provider<SalesProductsState> filteredSalesProductsProvider{
    "filteredSalesProductsProvider", [](vx::Ref& ref) -> SalesProductsState {
        const ProductListState list = ref.watch(inventoryProvider);
        // An error that still carries a value is not treated as a failure here: its products go on
        // to the filter.
        if (list.hasError() && !list.hasValue()) {
            qDebug().noquote() << QStringLiteral("Error in products provider: ") + list.errorMessage();
            return SalesProductsState::data({});
        }
        if (!list.hasValue()) return SalesProductsState::loading();
        const auto catalogue = ref.watch(inventoryCatalogueProvider);
        const QString query = ref.watch(salesSearchQueryProvider);
        const SearchType type = ref.watch(salesSearchTypeProvider);
        try {
            const auto order = ref.watch(salesSortedOrderProvider);
            return SalesProductsState::data(searchSalesCatalogue(catalogue, *order, query, type));
        } catch (const std::exception& e) {
            // The whole list as loaded rather than nothing.
            qDebug().noquote() << QStringLiteral("Error filtering products: ") + errorText(e);
            // Row i stands at place i, so three products give {0, 1, 2}; neither the search text
            // nor the chosen sort applies.
            std::vector<qsizetype> all(size_t(catalogue->size()));
            for (qsizetype i = 0; i < catalogue->size(); ++i) all[size_t(i)] = i;
            return SalesProductsState::data(FilteredInventory(catalogue, std::move(all)));
        }
    }};

}  // namespace velkaro
