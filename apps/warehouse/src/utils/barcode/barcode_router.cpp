/*
 * Delivers a scanned code to the section of the program that the current location names.
 * routeBarcode looks the code up among the products and adds the match to the cart, transfer or
 * arrival, or searches for it in the inventory, then reports through BarcodeMessages while
 * onScreen still holds. Only the income branch suspends, waiting for a dialog that creates an
 * unknown product.
 */
#include "utils/barcode/barcode_router.h"

#include "utils/barcode/barcode_logging.h"
#include "utils/snack_bar.h"

Q_LOGGING_CATEGORY(lcBarcode, "velkaro.barcode")

namespace velkaro::barcode {

namespace {

constexpr int kAddedMessageMs = 1000;

QString quoted(const QString& name) {
    return u'"' + name + u'"';
}

}  // namespace

void SnackBarBarcodeMessages::showInfoSnackBar(const QString& message, int durationMs) {
    SnackBarOptions options;
    options.duration = std::chrono::milliseconds(durationMs);
    velkaro::showInfoSnackBar(m_container, message, options);
}

void SnackBarBarcodeMessages::showErrorSnackBar(const QString& message) {
    velkaro::showErrorSnackBar(m_container, message);
}

BarcodeSection sectionForLocation(const QString& location) {
    // These are substring tests and the first match wins, so a location holding both "/sales" and
    // "/transfer" counts as Sales.
    if (location.contains(u"/sales")) return BarcodeSection::Sales;
    if (location.contains(u"/income")) return BarcodeSection::Income;
    if (location.contains(u"/transfer")) return BarcodeSection::Transfer;
    if (location.contains(u"/inventory")) return BarcodeSection::Inventory;
    return BarcodeSection::None;
}

std::optional<Product> findByBarcode(const QList<Product>& products, const QString& code) {
    // The comparison is exact and case-sensitive, and products without a barcode are skipped. When
    // several share a code, the first in the list is returned.
    for (const auto& product : products)
        if (product.barcode() && *product.barcode() == code) return product;
    return std::nullopt;
}

// Parameters are taken by value so that they live in the coroutine's frame while the dialog is
// open; the lambdas below refer to those copies.
QCoro::Task<> routeBarcode(QString code, QString location, BarcodeTargets targets,
                           std::shared_ptr<BarcodeMessages> messages, std::function<bool()> onScreen) {
    auto info = [&](const QString& text, int ms) {
        if (onScreen()) messages->showInfoSnackBar(text, ms);
    };
    auto error = [&](const QString& text) {
        if (onScreen()) messages->showErrorSnackBar(text);
    };
    auto inventoryProducts = [&] {
        // Sales and transfer search the inventory's list. Without an inventory target the list is
        // empty, so a code is reported as unknown.
        return targets.inventory ? targets.inventory->products() : QList<Product>{};
    };

    const BarcodeSection section = sectionForLocation(location);
    switch (section) {
        case BarcodeSection::None:
            co_return;
        case BarcodeSection::Sales: {
            if (!targets.cart) co_return;
            const auto product = findByBarcode(inventoryProducts(), code);
            if (!product) {
                error(QStringLiteral("Позиция с этим штрих-кодом не существует"));
            } else if (targets.cart->addProduct(*product)) {
                info(quoted(product->name()) + QStringLiteral(" добавлен в чек"), kAddedMessageMs);
            } else {
                // A false result from addProduct is shown to the user as out of stock; transfer
                // does the same.
                error(quoted(product->name()) + QStringLiteral(" — нет в наличии"));
            }
            co_return;
        }
        case BarcodeSection::Transfer: {
            if (!targets.transfer) co_return;
            const auto product = findByBarcode(inventoryProducts(), code);
            if (!product) {
                error(QStringLiteral("Позиция с этим штрих-кодом не найдена"));
            } else if (targets.transfer->addProduct(*product)) {
                info(quoted(product->name()) + QStringLiteral(" добавлен в перемещение"), kAddedMessageMs);
            } else {
                error(quoted(product->name()) + QStringLiteral(" — нет в наличии"));
            }
            co_return;
        }
        case BarcodeSection::Inventory: {
            if (!targets.inventory) co_return;
            const auto product = findByBarcode(targets.inventory->products(), code);
            if (!product) {
                error(QStringLiteral("Товар с этим штрихкодом не найден"));
                co_return;
            }
            // The search is set to the scanned code, not to the product's name, and only after a
            // match, so an unknown code leaves the current search alone.
            targets.inventory->setSearchQuery(code);
            info(QStringLiteral("Найден: ") + quoted(product->name()), 2000);
            co_return;
        }
        case BarcodeSection::Income: {
            const auto arrival = targets.arrival;  // kept alive across the dialog
            if (!arrival) co_return;
            // Income searches the arrival's own product list, not the inventory's, and each scan
            // of a known code adds a quantity of 1.
            if (const auto product = findByBarcode(arrival->allProducts(), code)) {
                arrival->addItem(*product, 1);
                info(quoted(product->name()) + QStringLiteral(" добавлен в накладную"), kAddedMessageMs);
                co_return;
            }
            // The dialog is not opened once the user has left the screen.
            if (!onScreen()) co_return;
            std::optional<CreateProductResult> created;
            try {
                created = co_await arrival->showQuickCreateProductDialog(code);
            } catch (const std::exception& e) {
                // The failure is only logged; no snack bar appears and the arrival stays
                // unchanged.
                qCWarning(lcBarcode) << "quick product creation failed:" << e.what();
                co_return;
            }
            // The screen is checked again because the user may have left during the wait; a
            // product created by then is not added to the arrival.
            if (!created || !onScreen()) co_return;
            arrival->addItem(created->product, created->quantity);
            // Refreshes the list searched above, so that a later scan of the same code can find
            // the new product instead of opening the dialog again.
            arrival->reloadAllProducts();
            co_return;
        }
    }
}

}  // namespace velkaro::barcode
