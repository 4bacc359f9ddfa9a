#pragma once

// What the shell shows and starts on behalf of other areas.

#include "providers/delivery_badge_provider.h"
#include "state/provider.h"
#include "updates/update_service.h"

#include <QObject>

#include <functional>

namespace velkaro {

// Pending delivery orders of the selected warehouse, the badge on the delivery-orders item, come from
// pendingDeliveryCountProvider (providers/delivery_badge_provider.h).

// The update check the shell starts once, 2 s after it first appears; `context` is the shell.
inline const vx::Provider<std::function<void(QObject* context)>> updateCheckProvider{
    "updateCheck", [](vx::Ref& ref) { return updates::updateCheckIn(ref.container()); }};

}  // namespace velkaro
