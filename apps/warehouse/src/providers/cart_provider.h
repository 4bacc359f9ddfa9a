#pragma once

// The sale being rung up at the point of sale: its lines (cartProvider), the client, the
// whole-receipt discount, the payment choice, the cash handed over, the comment and photos, and the
// totals. All of it lives for the whole run and is shared by the sale screens, the checkout and the
// keyboard wedge; nothing of it is stored.
//
// Once created, the cart follows the session by itself: another warehouse (or none) empties it and
// resets everything but the client; another company (a sign-out, or a sign-in elsewhere) resets the
// client too. Choosing a client sets or drops its automatic discount, and a change of the discount
// settings carries an automatic discount along to the new percentage.

#include "models/cart.h"
#include "models/client.h"
#include "models/product.h"
#include "models/service.h"
#include "state/provider.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velkaro {

class CartNotifier : public vx::Notifier<QList<CartItem>> {
public:
    CartNotifier() = default;

    // One more of the product: a new line needs stock of at least 1, a line grows only while it stays
    // below the stock of the product given now. False when refused (nothing changes then).
    bool addProduct(const Product& product);
    // One more of the service done by that executor (none is an executor of its own). Always true.
    bool addService(const Service& service, std::optional<QString> executorId,
                    std::optional<QString> executorName);
    // The first line of that product or service id. 0 or less removes every line of the id; a product
    // line takes no more than the stock of its own snapshot (more is ignored).
    void updateQuantity(const QString& id, int quantity);
    // Every line of the id, whatever its executor.
    void removeProduct(const QString& id);
    // The first line of the id gets the executor; none for both removes it.
    void updateExecutor(const QString& id, std::optional<QString> executorId,
                        std::optional<QString> executorName);
    void clear();

private:
    qsizetype indexOf(const QString& id) const;
};

extern const vx::NotifierProvider<CartNotifier> cartProvider;
// The whole-receipt discount, or none.
extern const vx::StateProvider<std::optional<Discount>> globalDiscountProvider;
extern const vx::StateProvider<std::optional<Client>> selectedClientProvider;
// The sale is booked as the client's debt.
extern const vx::StateProvider<bool> isDebtPaymentProvider;
// The cash the client handed over; none until entered.
extern const vx::StateProvider<std::optional<double>> cashReceivedProvider;
// "cash", "card" or the id of one of the company's payment methods.
extern const vx::StateProvider<QString> paymentMethodProvider;
extern const vx::StateProvider<QString> orderCommentProvider;
extern const vx::StateProvider<QStringList> orderPhotosProvider;
extern const vx::Provider<CartSummary> cartSummaryProvider;
// A checkout is running; the checkout's guard against a second start.
extern const vx::StateProvider<bool> saleProcessingProvider;

// What of the sale being rung up goes back to its start, in one place for every caller:
// `lines` (the cart pane's clear button): the lines, the discount, the comment, the photos and the cash;
// `warehouse` (another warehouse): that, the payment choice and the debt mark;
// `sale` (a sale booked, another company): all of it, the client too.
enum class SaleReset { lines, warehouse, sale };
void resetSale(vx::ProviderContainer& container, SaleReset scope);

}  // namespace velkaro
