#pragma once

// The checkout: the cart posted as one sale, then the cart reset and the receipt's values handed on.
// The posting and the reset run to the end even when the cart pane has gone meanwhile; only the
// messages and the receipt need the pane.

#include "data/sale_item_data.h"
#include "data/sales_repository.h"
#include "models/cart.h"
#include "models/receipt.h"
#include "models/warehouse.h"
#include "providers/checkout_provider.h"
#include "state/provider.h"

#include <qcorotask.h>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace velkaro::sales {

// One cart line as a sale line: a product with its prices, or a service at its price and no cost.
SaleItemData saleItemOf(const CartItem& item);

// What the receipt dialog is opened with, read when the sale has been posted.
struct ReceiptHandover {
    QString paymentLabel;
    std::optional<QString> companyTitle;
    std::optional<QString> employeeName;
    ReceiptConfig config;
    double discount = 0.0;
    double total = 0.0;
    QString currencySymbol;
    PrinterConfigData printer;
    std::optional<QString> selectedWarehouseId;
    QList<Warehouse> warehouses;
    QList<SaleItemData> lines;
    QString receiptNumber;
};

struct CheckoutOutcome {
    std::optional<QString> saleId;  // none: the posting failed
    QString error;                  // the failure's text
    // The owner's shown name when the owner sold (the journal names him the same); none for an employee.
    std::optional<QString> ownerName;
};

// Posts the sale; on success resets the cart in its fixed order and refreshes the client list. The
// processing flag is lowered in every case. The container outlives the run (it is the root's).
QCoro::Task<CheckoutOutcome> runCheckout(vx::ProviderContainer* container, std::shared_ptr<SalesRepository> repository,
                                         NewSale sale);

}  // namespace velkaro::sales
