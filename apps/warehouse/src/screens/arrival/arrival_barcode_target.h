#pragma once

#include "state/provider.h"
#include "utils/barcode/barcode_targets.h"

namespace velkaro::arrival {

// The goods receipt as the keyboard wedge sees it: the receipt catalogue, the draft, and quick
// product creation shown by the open receipt screen. A code the catalogue in memory does not know is
// looked up in the database first; a product found there is added to the draft instead (and no
// product is created), so a scan before the catalogue has loaded does not offer a duplicate.
class ArrivalBarcodeTarget : public barcode::ArrivalDraftTarget {
public:
    explicit ArrivalBarcodeTarget(vx::ProviderContainer& container) : m_container(container) {}
    QList<Product> allProducts() const override;
    void addItem(const Product& product, int quantity) override;
    QCoro::Task<std::optional<barcode::CreateProductResult>> showQuickCreateProductDialog(
        QString code) override;
    void reloadAllProducts() override;

private:
    QCoro::Task<std::optional<Product>> lookUp(QString code);

    vx::ProviderContainer& m_container;
};

}  // namespace velkaro::arrival
