#pragma once

// The point of sale's product catalogue: its search mode, search text and order, which live as long
// as the run (closing the sale screen or changing the warehouse keeps them), and the products of the
// selected warehouse that pass the search, in that order.
//
// Filtering is cheap per keystroke: the warehouse's list is lowered once per load (the product
// screen's catalogue) and sorted once per order change; a keystroke only walks the sorted index.

#include "providers/inventory_provider.h"
#include "providers/search_type.h"
#include "state/async_value.h"
#include "state/provider.h"

#include <QString>

#include <memory>
#include <vector>

namespace velkaro {

enum class SortType { popularity, name, priceAsc, priceDesc };

extern const vx::StateProvider<SearchType> salesSearchTypeProvider;
// The search field's text exactly as typed.
extern const vx::StateProvider<QString> salesSearchQueryProvider;
extern const vx::StateProvider<SortType> salesSortProvider;

// The row order of a catalogue under one sale order: popularity (sold in the last 30 days, most
// first), name (UTF-16 code units, no collation), selling price up or down.
std::vector<qsizetype> salesOrder(const ProductCatalogue& catalogue, SortType sort);
// The rows of `order` whose product passes the query (trimmed, lower case): by name or SKU, or by
// barcode (a product without one never passes). An empty query passes every product; stock and
// product type do not matter.
FilteredInventory searchSalesCatalogue(std::shared_ptr<const ProductCatalogue> catalogue,
                                       const std::vector<qsizetype>& order, const QString& query,
                                       SearchType type);

using SalesProductsState = vx::AsyncValue<FilteredInventory>;

extern const vx::Provider<std::shared_ptr<const std::vector<qsizetype>>> salesSortedOrderProvider;
// Loading while the product list loads; a failed product list gives an empty list, not an error.
extern const vx::Provider<SalesProductsState> filteredSalesProductsProvider;

}  // namespace velkaro
