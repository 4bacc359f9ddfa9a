/*
 * Builds cart lines and adds up the receipt. A line takes its key, name and price from the product
 * or service it holds, and the summary sums its lines again on every call. Discounts apply in a
 * fixed order: first those of the lines, then the whole-receipt discount on what remains.
 */
#include "models/cart.h"

#include <algorithm>

namespace velkaro {

// Leaves the service unset, which is what makes isService() false. The quantity is stored
// unchecked, as in ofService.
CartItem CartItem::ofProduct(Product product, int quantity) {
    CartItem item;
    item.m_product = std::move(product);
    item.m_quantity = quantity;
    return item;
}

CartItem CartItem::ofService(Service service, std::optional<QString> executorId,
                             std::optional<QString> executorName, int quantity) {
    CartItem item;
    item.m_service = std::move(service);
    item.m_executorId = std::move(executorId);
    item.m_executorName = std::move(executorName);
    item.m_quantity = quantity;
    return item;
}

// A default-made line holds neither, so key, name and price fall through to an empty text or 0.
QString CartItem::key() const {
    if (m_product) return m_product->id();
    if (m_service) return m_service->id();
    return QString();
}

QString CartItem::name() const {
    if (m_product) return m_product->name();
    if (m_service) return m_service->name();
    return QString();
}

double CartItem::unitPrice() const {
    if (m_product) return m_product->sellingPrice();
    if (m_service) return m_service->price();
    return 0.0;
}

CartItem CartItem::copyWith(int quantity) const {
    CartItem item = *this;
    item.m_quantity = quantity;
    return item;
}

CartItem CartItem::withExecutor(std::optional<QString> executorId,
                                std::optional<QString> executorName) const {
    CartItem item = *this;
    item.m_executorId = std::move(executorId);
    item.m_executorName = std::move(executorName);
    return item;
}

QString discountTypeName(DiscountType type) {
    return type == DiscountType::percentage ? QStringLiteral("percentage") : QStringLiteral("fixedAmount");
}

double Discount::calculate(double base) const {
    // Written as a negation so that NaN ends here too; value <= 0.0 would let it through.
    if (!(value > 0.0)) return 0.0;
    // On a base of 250, 10 percent gives 10 * 250 / 100 = 25, while a fixed 300 is cut to 250.
    const double raw = type == DiscountType::percentage ? value * base / 100.0 : value;
    // A negative base (never from a cart) leaves nothing to take off.
    return std::clamp(raw, 0.0, std::max(base, 0.0));
}

double CartSummary::itemsSubtotal() const {
    double sum = 0.0;
    for (const CartItem& item : items) sum += item.subtotal();
    return sum;
}

double CartSummary::itemsDiscountTotal() const {
    double sum = 0.0;
    for (const CartItem& item : items) sum += item.discount();
    return sum;
}

double CartSummary::subtotalAfterItemsDiscount() const {
    double sum = 0.0;
    for (const CartItem& item : items) sum += item.total();
    return sum;
}

double CartSummary::globalDiscountAmount() const {
    // The base already has the line discounts taken off, so a percentage is never charged on them
    // again.
    return globalDiscount ? globalDiscount->calculate(subtotalAfterItemsDiscount()) : 0.0;
}

int CartSummary::totalItems() const {
    int sum = 0;
    for (const CartItem& item : items) sum += item.quantity();
    return sum;
}

}  // namespace velkaro
