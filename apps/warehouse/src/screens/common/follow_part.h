#pragma once

// A part of a screen whose provider cannot even start is logged and keeps its default; the
// screen's other parts still come.

#include "app/error_hooks.h"
#include "state/provider.h"

#include <exception>
#include <vector>

namespace velkaro {

// Adds what `subscribe` returns to `subscriptions`; false (logged as "<part> unavailable") when it throws.
template <class Subscribe>
bool followPart(std::vector<vx::Subscription>& subscriptions, const char* part, Subscribe&& subscribe) {
    try {
        subscriptions.push_back(subscribe());
        return true;
    } catch (const std::exception& e) {
        qCWarning(lcApp).noquote() << part << "unavailable:" << e.what();
        return false;
    }
}

}  // namespace velkaro
