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

// Device-wide, shared by every company and user of the device. The pricing sheet validates before
// it calls these; they store whatever they are given.
class ClientDiscountSettingsNotifier : public vx::Notifier<ClientDiscountSettings> {
public:
    explicit ClientDiscountSettingsNotifier(Preferences* preferences);
    void updateWholesale(double percent);
    void updateVip(double percent);

private:
    Preferences* m_preferences;
};

extern const vx::NotifierProvider<ClientDiscountSettingsNotifier> clientDiscountSettingsProvider;

}  // namespace velkaro
