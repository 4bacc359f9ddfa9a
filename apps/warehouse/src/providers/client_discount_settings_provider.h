#pragma once

// The two automatic client discounts (percent): wholesale and VIP clients.

#include "providers/preferences_provider.h"
#include "state/provider.h"

namespace velkaro {

struct ClientDiscountSettings {
    static constexpr auto kWholesaleKey = "velkaro_discount_wholesale";
    static constexpr auto kVipKey = "velkaro_discount_vip";

    double wholesaleDiscount = 10.0;
    double vipDiscount = 5.0;

    // The stored percentages; a missing one keeps its default.
    static ClientDiscountSettings load(const Preferences& preferences);

    bool operator==(const ClientDiscountSettings&) const = default;
};

// Read from the preferences when first used; the pricing settings replace it with setState.
extern const vx::StateProvider<ClientDiscountSettings> clientDiscountSettingsProvider;

}  // namespace velkaro
