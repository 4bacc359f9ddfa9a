#pragma once

// The ingredients of the selected warehouse's kitchen, by name, as a live query of the local products
// table (every write there delivers the list again). Without a selected warehouse nothing is
// delivered, so readers stay loading.

#include "models/product.h"
#include "state/provider.h"

#include <QList>

namespace velkaro {

extern const vx::StreamProvider<QList<Product>> kitchenIngredientsProvider;

}  // namespace velkaro
