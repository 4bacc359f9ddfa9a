#include "screens/sales/checkout.h"

#include "common/error_text.h"
#include "data/journal_entry.h"
#include "data/power_sync_db.h"
#include "providers/cart_provider.h"
#include "providers/client_provider.h"

#include <stdexcept>

namespace velkaro::sales {

SaleItemData saleItemOf(const CartItem& item) {
    SaleItemData line;
    if (item.product()) {
        const Product& p = *item.product();
        line.productId = p.id();
        line.productName = p.name();
        line.sellingPrice = p.sellingPrice();
        line.costPrice = p.costPrice().value_or(0.0);
        line.itemType = QStringLiteral("product");
    } else if (item.service()) {
        const Service& s = *item.service();
        line.productId = s.id();
        line.productName = s.name();
        line.sellingPrice = s.price();
        line.costPrice = 0.0;
        line.itemType = QStringLiteral("service");
    }
    line.quantity = item.quantity();
    line.discountAmount = 0.0;
    line.executorId = item.executorId();
    line.executorName = item.executorName();
    return line;
}

QCoro::Task<CheckoutOutcome> runCheckout(vx::ProviderContainer* container, std::shared_ptr<SalesRepository> repository,
                                         NewSale sale) {
    CheckoutOutcome outcome;
    const bool owner = isOwnerEmployeeId(sale.employeeId);
    const QString companyId = sale.companyId;
    try {
        if (!repository) throw std::runtime_error("no sales store");
        outcome.saleId = co_await repository->createSale(std::move(sale));
    } catch (const std::exception& e) {
        outcome.error = errorText(e);
    }
    if (outcome.saleId && owner) {
        std::optional<QString> stored;
        // Named beforehand: this compiler mishandles temporaries in a co_await's arguments.
        const QString sql = QStringLiteral("SELECT owner_name FROM companies WHERE id = ?");
        const QVariantList params{companyId};
        try {
            if (PowerSyncDb* db = container->read(powerSyncDbProvider)) {
                const std::optional<Row> row = co_await db->getOptional(sql, params);
                if (row && !row->value(QStringLiteral("owner_name")).isNull())
                    stored = row->value(QStringLiteral("owner_name")).toString();
            }
        } catch (const std::exception&) {
            // The sale stands; the receipt names the owner by his fallback.
        }
        outcome.ownerName = ownerShownName(stored);
    }
    if (outcome.saleId) {
        // Nothing of the cart is touched before the posting has committed: a failure keeps it whole.
        resetSale(*container, SaleReset::sale);
        // The product list and the dashboard's figures follow the local tables the posting wrote; the
        // client list mirrors the backend table, so it is read afresh.
        container->invalidate(clientListProvider);
    }
    container->setState(saleProcessingProvider, false);
    co_return outcome;
}

}  // namespace velkaro::sales
