#pragma once

// What the keyboard wedge hands a finished code to. The point of sale's cart, the goods-receipt
// draft, the transfer draft and the inventory search each answer through one small interface, so
// the wedge's routing does not depend on how those sections keep their state.

#include "models/product.h"
#include "state/provider.h"

#include <qcorotask.h>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace velkaro::barcode {

// What quick product creation gives back: the new product and the quantity typed for the receipt.
struct CreateProductResult {
    Product product;
    int quantity = 1;
};

// The open receipt of the point of sale.
class CartTarget {
public:
    virtual ~CartTarget() = default;
    // Adds one of the product; false when no stock is left for one more (nothing changes then).
    virtual bool addProduct(const Product& product) = 0;
};

// The transfer draft.
class TransferDraftTarget {
public:
    virtual ~TransferDraftTarget() = default;
    // Adds one of the product; a new line needs stock above 0, and a line grows only below the stock
    // of the product as it was when the line was made. False when refused (nothing changes then).
    virtual bool addProduct(const Product& product) = 0;
};

// The goods-receipt draft with its catalogue and quick product creation.
class ArrivalDraftTarget {
public:
    virtual ~ArrivalDraftTarget() = default;
    // The receipt catalogue as it stands now (empty while it is loading).
    virtual QList<Product> allProducts() const = 0;
    virtual void addItem(const Product& product, int quantity) = 0;
    // Asks the user to create a product for an unknown code; none when cancelled.
    virtual QCoro::Task<std::optional<CreateProductResult>> showQuickCreateProductDialog(QString code) = 0;
    // Reloads the catalogue so a product created meanwhile shows up.
    virtual void reloadAllProducts() = 0;
};

// The warehouse's product list and its search field.
class InventoryTarget {
public:
    virtual ~InventoryTarget() = default;
    // The product list as it stands now (empty while it is loading).
    virtual QList<Product> products() const = 0;
    virtual void setSearchQuery(const QString& query) = 0;
};

// A section whose target is missing takes no codes.
struct BarcodeTargets {
    std::shared_ptr<InventoryTarget> inventory;
    std::shared_ptr<CartTarget> cart;
    std::shared_ptr<ArrivalDraftTarget> arrival;
    std::shared_ptr<TransferDraftTarget> transfer;
};

// The targets of the sections that exist, over the given container (barcode_targets.cpp). A
// section without one takes no codes.
BarcodeTargets sectionTargets(vx::ProviderContainer& container);

inline const vx::Provider<BarcodeTargets> barcodeTargetsProvider{
    "barcodeTargets", [](vx::Ref& ref) { return sectionTargets(ref.container()); }};

}  // namespace velkaro::barcode
