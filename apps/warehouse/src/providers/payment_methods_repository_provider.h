#pragma once

#include "data/payment_methods_repository.h"
#include "state/provider.h"

#include <memory>

namespace velkaro {

// The repository over the run's database and write queue.
extern const vx::Provider<std::shared_ptr<PaymentMethodsRepository>> paymentMethodsRepositoryProvider;

}  // namespace velkaro
