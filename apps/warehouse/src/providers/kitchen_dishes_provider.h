#pragma once

// The dishes of the selected warehouse's menu, by name, as a live query of the local products table:
// every write there (the menu's switch, the dish editor, a cache refresh) delivers the list again.
// Without a selected warehouse nothing is delivered, so readers stay loading.

#include "models/product.h"
#include "state/provider.h"

#include <QList>

namespace velkaro {

extern const vx::StreamProvider<QList<Product>> kitchenDishesProvider;

}  // namespace velkaro
