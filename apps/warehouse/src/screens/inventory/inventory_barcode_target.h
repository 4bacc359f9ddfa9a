#pragma once

#include "providers/inventory_provider.h"
#include "utils/barcode/barcode_targets.h"

#include <memory>

namespace velkaro::inventory {

// The product screen as the keyboard wedge sees it: the warehouse's product list and the search text.
class InventoryBarcodeTarget : public barcode::InventoryTarget {
public:
    explicit InventoryBarcodeTarget(vx::ProviderContainer& container) : m_container(container) {}
    QList<Product> products() const override { return m_container.read(inventoryProvider).valueOr({}); }
    void setSearchQuery(const QString& query) override {
        m_container.setState(inventorySearchQueryProvider, query);
    }

private:
    vx::ProviderContainer& m_container;
};

}  // namespace velkaro::inventory
