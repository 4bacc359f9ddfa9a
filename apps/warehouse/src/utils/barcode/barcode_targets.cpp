#include "utils/barcode/barcode_targets.h"

#include "providers/cart_provider.h"
#include "providers/transfer_provider.h"
#include "screens/arrival/arrival_barcode_target.h"
#include "screens/inventory/inventory_barcode_target.h"

namespace velkaro::barcode {

namespace {

// The point of sale's cart, which lives for the whole run: a scan reaches it even before the sale
// screen has been opened.
class CartProviderTarget : public CartTarget {
public:
    explicit CartProviderTarget(vx::ProviderContainer& container) : m_container(container) {}
    bool addProduct(const Product& product) override {
        return m_container.notifier(cartProvider)->addProduct(product);
    }

private:
    vx::ProviderContainer& m_container;
};

// The transfer draft, which lives for the whole run like the cart.
class TransferProviderTarget : public TransferDraftTarget {
public:
    explicit TransferProviderTarget(vx::ProviderContainer& container) : m_container(container) {}
    bool addProduct(const Product& product) override {
        return m_container.notifier(currentTransferProvider)->addProduct(product);
    }

private:
    vx::ProviderContainer& m_container;
};

}  // namespace

BarcodeTargets sectionTargets(vx::ProviderContainer& container) {
    BarcodeTargets targets;
    targets.inventory = std::make_shared<inventory::InventoryBarcodeTarget>(container);
    targets.cart = std::make_shared<CartProviderTarget>(container);
    targets.arrival = std::make_shared<arrival::ArrivalBarcodeTarget>(container);
    targets.transfer = std::make_shared<TransferProviderTarget>(container);
    return targets;
}

}  // namespace velkaro::barcode
