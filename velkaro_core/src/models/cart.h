#pragma once

// The point of sale's cart as values: its lines, the whole-receipt discount and the totals.

#include "models/product.h"
#include "models/service.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

namespace velkaro {

// One cart line: a product (as it was when the line was made) or a service with the employee who
// performs it. Exactly one of product and service is set.
class CartItem {
    Q_GADGET
    Q_PROPERTY(QString key READ key CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(bool isService READ isService CONSTANT)
    Q_PROPERTY(int quantity READ quantity CONSTANT)
    Q_PROPERTY(double unitPrice READ unitPrice CONSTANT)
    Q_PROPERTY(double subtotal READ subtotal CONSTANT)
    Q_PROPERTY(double total READ total CONSTANT)
    Q_PROPERTY(QVariant executorId READ executorIdValue CONSTANT)
    Q_PROPERTY(QVariant executorName READ executorNameValue CONSTANT)
public:
    CartItem() = default;
    static CartItem ofProduct(Product product, int quantity = 1);
    static CartItem ofService(Service service, std::optional<QString> executorId,
                              std::optional<QString> executorName, int quantity = 1);

    const std::optional<Product>& product() const { return m_product; }
    const std::optional<Service>& service() const { return m_service; }
    bool isService() const { return m_service.has_value(); }
    int quantity() const { return m_quantity; }
    double discount() const { return m_discount; }
    const std::optional<QString>& executorId() const { return m_executorId; }
    const std::optional<QString>& executorName() const { return m_executorName; }

    // The product's id for a product line, the service's id for a service line.
    QString key() const;
    QString name() const;
    // The product's selling price or the service's price.
    double unitPrice() const;
    double subtotal() const { return unitPrice() * m_quantity; }
    double total() const { return subtotal() - m_discount; }

    // The same line (same snapshot, same executor) with another quantity.
    CartItem copyWith(int quantity) const;
    // The same line with another executor; none for both removes it.
    CartItem withExecutor(std::optional<QString> executorId, std::optional<QString> executorName) const;

    friend bool operator==(const CartItem& a, const CartItem& b) {
        return a.m_product == b.m_product && a.m_service == b.m_service && a.m_quantity == b.m_quantity &&
               a.m_discount == b.m_discount && a.m_executorId == b.m_executorId &&
               a.m_executorName == b.m_executorName;
    }

private:
    QVariant executorIdValue() const { return json::variant(m_executorId); }
    QVariant executorNameValue() const { return json::variant(m_executorName); }

    std::optional<Product> m_product;
    std::optional<Service> m_service;
    int m_quantity = 1;
    double m_discount = 0.0;
    std::optional<QString> m_executorId;
    std::optional<QString> m_executorName;
};

enum class DiscountType { percentage, fixedAmount };

QString discountTypeName(DiscountType type);

// The cart's whole-receipt discount: a percent of the base or an amount in som.
struct Discount {
    DiscountType type = DiscountType::percentage;
    double value = 0.0;

    // The amount taken off `base`: 0 for a value of 0 or less, never more than the base.
    double calculate(double base) const;

    bool operator==(const Discount&) const = default;
};

// The cart's totals, rebuilt on every change of its lines or its discount.
struct CartSummary {
    QList<CartItem> items;
    std::optional<Discount> globalDiscount;

    double itemsSubtotal() const;
    double itemsDiscountTotal() const;
    double subtotalAfterItemsDiscount() const;
    double globalDiscountAmount() const;
    double finalTotal() const { return subtotalAfterItemsDiscount() - globalDiscountAmount(); }
    // Units, not lines.
    int totalItems() const;

    bool operator==(const CartSummary&) const = default;
};

}  // namespace velkaro
