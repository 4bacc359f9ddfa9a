#pragma once

// The signed-in company's own payment methods, read from the local table and changed through
// PaymentMethodsRepository (local first, queued for the backend).

#include "data/payment_methods_repository.h"
#include "models/payment_method.h"
#include "providers/product_photo_provider.h"
#include "state/async_value.h"
#include "state/provider.h"

#include <qcorotask.h>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace velkaro {

using PaymentMethodsState = vx::AsyncValue<QList<PaymentMethod>>;

class PaymentMethodsNotifier : public vx::Notifier<PaymentMethodsState> {
public:
    explicit PaymentMethodsNotifier(std::shared_ptr<PaymentMethodsRepository> repository);

    // Loading (no list meanwhile), then the company's methods oldest first, or the error. Never throws.
    QCoro::Task<> loadMethods(QString companyId);
    // Creates a method (no id) or changes the one with the id, then starts a reload without waiting
    // for it. A failed local write throws before anything else changes.
    QCoro::Task<> saveMethod(QString companyId, std::optional<QString> methodId, bool isActive, QString name,
                             std::optional<QString> qrImageUrl);
    // Both change a loaded list in place (order kept) and leave any other state alone. A failed local
    // write throws before the list changes.
    QCoro::Task<> toggleStatus(QString methodId, bool isActive);
    QCoro::Task<> deleteMethod(QString methodId);
    void setEmpty();

private:
    std::shared_ptr<PaymentMethodsRepository> m_repository;
};

// Built afresh when the signed-in company's id changes: it loads that company's methods, or is an empty
// list at once without a company.
extern const vx::NotifierProvider<PaymentMethodsNotifier> paymentMethodsProvider;

// Where the QR picture of a method goes when its sheet is saved (bucket "images").
extern const vx::Provider<inventory::PhotoUploader> paymentMethodPhotoUploaderProvider;

// The methods offered at the till: the active ones of a loaded list, in its order; while no list is
// loaded (loading or failed), the built-in "cash" and "card".
QList<PaymentMethod> paymentMethodsInUse(const PaymentMethodsState& state);

}  // namespace velkaro
