#include "screens/arrival/arrival_barcode_target.h"

#include "providers/arrival_provider.h"
#include "providers/quick_create_requests_provider.h"

namespace velkaro::arrival {

QList<Product> ArrivalBarcodeTarget::allProducts() const {
    return m_container.read(arrivalAllProductsProvider).valueOr({});
}

void ArrivalBarcodeTarget::addItem(const Product& product, int quantity) {
    m_container.notifier(currentArrivalProvider)->addItem(product, quantity);
}

QCoro::Task<std::optional<barcode::CreateProductResult>> ArrivalBarcodeTarget::showQuickCreateProductDialog(
    QString code) {
    const auto requests = m_container.read(quickCreateRequestsProvider);  // kept alive while waiting
    const std::optional<CreateProductResult> created = co_await requests->request(code);
    if (!created) co_return std::nullopt;
    co_return barcode::CreateProductResult{created->product, created->quantity};
}

void ArrivalBarcodeTarget::reloadAllProducts() {
    m_container.invalidate(arrivalAllProductsProvider);
}

}  // namespace velkaro::arrival
