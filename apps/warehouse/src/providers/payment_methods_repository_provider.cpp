/*
 * Builds the payment method repository over the watched local database and sync outbox; a new
 * value of either one makes the container build it again.
 */
#include "providers/payment_methods_repository_provider.h"

#include "data/power_sync_db.h"
#include "data/sync/sync_outbox.h"

namespace velkaro {

const vx::Provider<std::shared_ptr<PaymentMethodsRepository>> paymentMethodsRepositoryProvider{
    "paymentMethodsRepository", [](vx::Ref& ref) {
        return std::make_shared<PaymentMethodsRepository>(ref.watch(powerSyncDbProvider),
                                                          ref.watch(syncOutboxProvider));
    }};

}  // namespace velkaro
