#include "screens/settings/payment_methods_sheet_controller.h"

#include "app/error_hooks.h"
#include "providers/payment_methods_provider.h"

#include <QVariantMap>

namespace velkaro::settings {

PaymentMethodsSheetController::PaymentMethodsSheetController(QObject* parent) : ScreenController(parent) {}

PaymentMethodsSheetController::~PaymentMethodsSheetController() = default;

void PaymentMethodsSheetController::attached(vx::ProviderContainer* container) {
    m_subscriptions.clear();
    m_subscriptions.push_back(container->listen(
        paymentMethodsProvider,
        [this](const PaymentMethodsState& state) {
            m_loading = state.isLoading();
            m_error = state.hasError() ? QStringLiteral("Ошибка: ") + state.errorMessage() : QString();
            m_methods = state.kind() == PaymentMethodsState::Kind::Data ? state.value() : QList<PaymentMethod>{};
            emit changed();
        },
        true));
}

QVariantList PaymentMethodsSheetController::methods() const {
    QVariantList rows;
    for (const PaymentMethod& method : m_methods)
        // Any stored URL counts as a QR code, an empty one too: the tile says what the row holds.
        rows << QVariantMap{{QStringLiteral("id"), method.id()},
                            {QStringLiteral("name"), method.name()},
                            {QStringLiteral("active"), method.isActive()},
                            {QStringLiteral("hasQr"), method.qrImageUrl().has_value()}};
    return rows;
}

void PaymentMethodsSheetController::toggleStatus(const QString& methodId, bool isActive) {
    if (!m_container) return;
    // Not waited for: the switch follows the list, which the notifier changes once the write is done.
    spawn(m_container->notifier(paymentMethodsProvider)->toggleStatus(methodId, isActive));
}

}  // namespace velkaro::settings
