/*
 * Keeps the lines of the running sale and ties the rest of the sale to the session, the chosen
 * client and the discount settings. Each edit of the lines copies the list, changes the copy and
 * hands it to setState, so a refused edit leaves the state as it was. The ties are listeners set
 * up while cartProvider is built, so they act only once something has asked for the cart. A change
 * of session ends in resetSale; a change of client or settings rewrites globalDiscountProvider,
 * which cartSummaryProvider then combines with the lines.
 */
#include "providers/cart_provider.h"

#include "providers/auth_provider.h"
#include "providers/client_discount_settings_provider.h"
#include "providers/session_company_id.h"

#include <QPointer>

namespace velkaro {

namespace {

// Both the starting payment method and the one resetSale puts back, so the two must stay the same
// value.
const QString kCash = QStringLiteral("cash");
// These two are compared with Client::type(); a client of another type gets no automatic discount.
const QString kWholesale = QStringLiteral("wholesale");
const QString kVip = QStringLiteral("vip");

// Runs when another client is chosen or the chosen one changes type. With the default settings a
// wholesale client brings 10 percent; moving on to a retail client finds the value 10 and drops
// it, while a discount of 7 stays.
void applyClientRule(vx::ProviderContainer& c, const std::optional<Client>& client) {
    const ClientDiscountSettings settings = c.read(clientDiscountSettingsProvider);
    // A debt is booked on a client, so the mark cannot outlive the choice of one.
    if (!client) c.setState(isDebtPaymentProvider, false);
    const QString type = client ? client->type() : QString();
    // A wholesale or VIP client replaces whatever discount is set, one entered by hand included.
    if (type == kWholesale) {
        c.setState(globalDiscountProvider, Discount{DiscountType::percentage, settings.wholesaleDiscount});
    } else if (type == kVip) {
        c.setState(globalDiscountProvider, Discount{DiscountType::percentage, settings.vipDiscount});
    } else if (const auto discount = c.read(globalDiscountProvider);
               discount &&
               (discount->value == settings.wholesaleDiscount || discount->value == settings.vipDiscount)) {
        // An automatic discount goes with the client who had it; a discount of another value was set by hand.
        c.setState(globalDiscountProvider, std::nullopt);
    }
}

// The old settings are needed to tell an automatic discount from a manual one. If wholesale goes
// from 10 to 12 while a wholesale client has 10, the discount becomes 12; had the cashier set 15,
// it would stay 15.
void applySettingsRule(vx::ProviderContainer& c, const ClientDiscountSettings& previous,
                       const ClientDiscountSettings& next) {
    const auto client = c.read(selectedClientProvider);
    const auto discount = c.read(globalDiscountProvider);
    if (!client || !discount) return;
    if (client->type() == kWholesale && discount->value == previous.wholesaleDiscount)
        c.setState(globalDiscountProvider, Discount{DiscountType::percentage, next.wholesaleDiscount});
    else if (client->type() == kVip && discount->value == previous.vipDiscount)
        c.setState(globalDiscountProvider, Discount{DiscountType::percentage, next.vipDiscount});
}

// Compares only what the discount rule depends on. A client whose phone was edited counts as the
// same, one moved from retail to VIP does not; two absent clients are equal.
bool sameClient(const std::optional<Client>& a, const std::optional<Client>& b) {
    if (!a || !b) return !a && !b;
    return a->id() == b->id() && a->type() == b->type();
}

}  // namespace

// The scopes nest: each early return ends a narrower reset, so a new field belongs above the
// return of the smallest scope that should clear it. The client goes last, when the discount and
// the debt mark are already cleared, which leaves its listener nothing to undo.
void resetSale(vx::ProviderContainer& c, SaleReset scope) {
    c.notifier(cartProvider)->clear();
    c.setState(globalDiscountProvider, std::nullopt);
    c.setState(orderCommentProvider, QString());
    c.setState(orderPhotosProvider, QStringList());
    c.setState(cashReceivedProvider, std::nullopt);
    if (scope == SaleReset::lines) return;
    c.setState(paymentMethodProvider, kCash);
    c.setState(isDebtPaymentProvider, false);
    if (scope == SaleReset::warehouse) return;
    c.setState(selectedClientProvider, std::nullopt);
}

// Gives the first match or -1. A service done by two executors has two lines under one id, and
// only the earlier one is found here.
qsizetype CartNotifier::indexOf(const QString& id) const {
    const QList<CartItem>& items = state();
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items.at(i).key() == id) return i;
    return -1;
}

// With a stock of 3, a line at 2 grows to 3 and the next call is refused, because 3 >= 3.
bool CartNotifier::addProduct(const Product& product) {
    QList<CartItem> items = state();
    for (CartItem& item : items) {
        // Service lines hold no product and are passed over.
        if (!item.product() || item.product()->id() != product.id()) continue;
        // The stock of the product as it is now, not of the line's snapshot.
        if (item.quantity() >= product.quantity()) return false;
        item = item.copyWith(item.quantity() + 1);
        setState(std::move(items));
        return true;
    }
    if (product.quantity() < 1) return false;
    items.append(CartItem::ofProduct(product));
    setState(std::move(items));
    return true;
}

// A line is identified by service and executor together, so the same service by another executor
// opens a line of its own. Services have no stock, hence no refusal.
bool CartNotifier::addService(const Service& service, std::optional<QString> executorId,
                              std::optional<QString> executorName) {
    QList<CartItem> items = state();
    for (CartItem& item : items) {
        if (!item.service() || item.service()->id() != service.id() || item.executorId() != executorId)
            continue;
        // The growing line keeps the executor name it already has; the name passed in is used only
        // for a new line.
        item = item.copyWith(item.quantity() + 1);
        setState(std::move(items));
        return true;
    }
    items.append(CartItem::ofService(service, std::move(executorId), std::move(executorName)));
    setState(std::move(items));
    return true;
}

// Sets an absolute quantity, unlike the add methods, which step by one.
void CartNotifier::updateQuantity(const QString& id, int quantity) {
    if (quantity <= 0) {
        removeProduct(id);
        return;
    }
    const qsizetype i = indexOf(id);
    if (i < 0) return;
    const CartItem& item = state().at(i);
    // Only the line is at hand here, so the limit is the stock recorded in it, not a fresh figure
    // as in addProduct. Service lines have no limit.
    if (item.product() && quantity > item.product()->quantity()) return;
    QList<CartItem> items = state();
    items[i] = item.copyWith(quantity);
    setState(std::move(items));
}

// When nothing matches, no new state is set.
void CartNotifier::removeProduct(const QString& id) {
    QList<CartItem> items = state();
    if (items.removeIf([&](const CartItem& item) { return item.key() == id; }) == 0) return;
    setState(std::move(items));
}

// If a service stands on two lines, the second keeps its executor, as indexOf stops at the first.
void CartNotifier::updateExecutor(const QString& id, std::optional<QString> executorId,
                                  std::optional<QString> executorName) {
    const qsizetype i = indexOf(id);
    if (i < 0) return;
    QList<CartItem> items = state();
    items[i] = items.at(i).withExecutor(std::move(executorId), std::move(executorName));
    setState(std::move(items));
}

// Empties the lines only; the discount, comment, photos and payment fields are left to resetSale.
void CartNotifier::clear() {
    setState({});
}

// The callbacks take the container by pointer because they write to other providers long after
// this builder has returned.
const vx::NotifierProvider<CartNotifier> cartProvider{
    "cartProvider", [](vx::Ref& ref) {
        auto notifier = std::make_unique<CartNotifier>();
        vx::ProviderContainer* c = &ref.container();
        // Listeners end with the cart; the guard only keeps a reset from building the cart anew.
        QPointer<CartNotifier> cart = notifier.get();
        // The session as it is now is where this cart starts; only later changes count.
        ref.listen(selectedWarehouseIdProvider,
                   [c, cart](const std::optional<std::optional<QString>>& previous,
                             const std::optional<QString>& next) {
                       // Deselecting the warehouse counts as a change too, since an empty optional
                       // differs from a set one.
                       if (cart && previous && *previous != next) resetSale(*c, SaleReset::warehouse);
                   });
        // A client belongs to one company: a sale must never carry one of another company.
        ref.listen(currentCompanyProvider, [c, cart](const std::optional<std::optional<Company>>& previous,
                                                     const std::optional<Company>& next) {
            // Compares ids rather than whole companies, so a renewed session that brings the same
            // company with fresh details leaves the sale alone.
            if (cart && previous && companyIdOf(*previous) != companyIdOf(next)) resetSale(*c, SaleReset::sale);
        });
        // Without the sameClient check, editing the phone of a wholesale client would put 10
        // percent back over a discount the cashier had set by hand. No cart guard is needed, as
        // the rule does not touch the lines.
        ref.listen(selectedClientProvider, [c](const std::optional<std::optional<Client>>& previous,
                                               const std::optional<Client>& next) {
            if (previous && sameClient(*previous, next)) return;
            applyClientRule(*c, next);
        });
        // Needs the previous percentages, without which an automatic discount could not be
        // recognised.
        ref.listen(clientDiscountSettingsProvider, [c](const std::optional<ClientDiscountSettings>& previous,
                                                       const ClientDiscountSettings& next) {
            if (previous) applySettingsRule(*c, *previous, next);
        });
        return notifier;
    }};

const vx::StateProvider<std::optional<Discount>> globalDiscountProvider{
    "globalDiscountProvider", [](vx::Ref&) { return std::optional<Discount>(); }};
const vx::StateProvider<std::optional<Client>> selectedClientProvider{
    "selectedClientProvider", [](vx::Ref&) { return std::optional<Client>(); }};
const vx::StateProvider<bool> isDebtPaymentProvider{"isDebtPaymentProvider", [](vx::Ref&) { return false; }};
const vx::StateProvider<std::optional<double>> cashReceivedProvider{
    "cashReceivedProvider", [](vx::Ref&) { return std::optional<double>(); }};
const vx::StateProvider<QString> paymentMethodProvider{"paymentMethodProvider",
                                                       [](vx::Ref&) { return kCash; }};
const vx::StateProvider<QString> orderCommentProvider{"orderCommentProvider",
                                                      [](vx::Ref&) { return QString(); }};
const vx::StateProvider<QStringList> orderPhotosProvider{"orderPhotosProvider",
                                                         [](vx::Ref&) { return QStringList(); }};
// Watches both inputs, so the totals follow a change of the lines as well as one of the discount.
const vx::Provider<CartSummary> cartSummaryProvider{
    "cartSummaryProvider", [](vx::Ref& ref) {
        return CartSummary{ref.watch(cartProvider), ref.watch(globalDiscountProvider)};
    }};
const vx::StateProvider<bool> saleProcessingProvider{"saleProcessingProvider",
                                                     [](vx::Ref&) { return false; }};

}  // namespace velkaro
