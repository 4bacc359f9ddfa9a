#pragma once

// What the shell shows and starts on behalf of other areas. Until those areas provide them, the
// stand-ins below show no badge and check for nothing.

#include "state/provider.h"

#include <QObject>

#include <functional>

namespace velkaro {

// Pending delivery orders of the selected warehouse: the badge on the delivery-orders item.
inline const vx::StateProvider<int> pendingDeliveryCountProvider{"pendingDeliveryCount",
                                                                 [](vx::Ref&) { return 0; }};

// The update check the shell starts once, 2 s after it first appears; `context` is the shell.
inline const vx::Provider<std::function<void(QObject* context)>> updateCheckProvider{
    "updateCheck", [](vx::Ref&) { return std::function<void(QObject*)>([](QObject*) {}); }};

}  // namespace velkaro
