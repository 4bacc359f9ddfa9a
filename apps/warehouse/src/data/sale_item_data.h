#pragma once

#include <QString>

#include <optional>

namespace velkaro {

// One line of a sale as the sales store takes it: a product of the warehouse or a service with the
// employee who performed it. Built by the cart and by the waiter terminal.
struct SaleItemData {
    QString productId;  // the product's id, or the service's id for a service line
    QString productName;
    int quantity = 0;
    double sellingPrice = 0.0;
    double costPrice = 0.0;
    double discountAmount = 0.0;
    QString itemType = QStringLiteral("product");  // "product" or "service"
    std::optional<QString> executorId;
    std::optional<QString> executorName;

    bool isProduct() const { return itemType == QLatin1String("product"); }
    bool operator==(const SaleItemData&) const = default;
};

}  // namespace velkaro
