#include "screens/arrival/arrival_barcode_target.h"

#include "providers/arrival_provider.h"
#include "providers/arrival_repository_provider.h"
#include "providers/quick_create_requests_provider.h"
#include "utils/barcode/barcode_messages.h"

namespace velkaro::arrival {

QList<Product> ArrivalBarcodeTarget::allProducts() const {
    return m_container.read(arrivalAllProductsProvider).valueOr({});
}

void ArrivalBarcodeTarget::addItem(const Product& product, int quantity) {
    m_container.notifier(currentArrivalProvider)->addItem(product, quantity);
}

QCoro::Task<std::optional<barcode::CreateProductResult>> ArrivalBarcodeTarget::showQuickCreateProductDialog(
    QString code) {
    // The catalogue may not have loaded yet (or may not hold a product another till just made): the
    // database decides whether the code is unknown before creation is offered.
    if (std::optional<Product> known = co_await lookUp(code)) {
        addItem(*known, 1);
        m_container.read(barcode::barcodeMessagesProvider)
            ->showInfoSnackBar(u'"' + known->name() + QStringLiteral("\" добавлен в накладную"), 1000);
        co_return std::nullopt;
    }
    const auto requests = m_container.read(quickCreateRequestsProvider);  // kept alive while waiting
    const std::optional<CreateProductResult> created = co_await requests->request(code);
    if (!created) co_return std::nullopt;
    co_return barcode::CreateProductResult{created->product, created->quantity};
}

QCoro::Task<std::optional<Product>> ArrivalBarcodeTarget::lookUp(QString code) {
    const ArrivalSession session = m_container.read(arrivalSessionProvider);
    if (session.companyId.isEmpty()) co_return std::nullopt;
    const auto repository = m_container.read(arrivalRepositoryProvider);  // kept alive while waiting
    const std::optional<QString> warehouse =
        session.warehouseId.isEmpty() ? std::nullopt : std::optional<QString>(session.warehouseId);
    std::optional<Product> found = co_await repository->findByBarcode(code, session.companyId, warehouse);
    co_return found;
}

void ArrivalBarcodeTarget::reloadAllProducts() {
    m_container.invalidate(arrivalAllProductsProvider);
}

}  // namespace velkaro::arrival
