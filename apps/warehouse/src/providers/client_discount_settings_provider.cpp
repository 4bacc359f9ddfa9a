/*
 * Holds the two automatic discount percentages as notifier state, filled from the preferences at
 * construction and written back one key at a time on change. The cart listens to this state to
 * move a running sale to the new percentage.
 */
#include "providers/client_discount_settings_provider.h"

namespace velkaro {

ClientDiscountSettings ClientDiscountSettings::load(const Preferences& preferences) {
    ClientDiscountSettings s;
    // The fallback is the value the struct was just initialised with, so the defaults are written
    // in one place. A stored 0 is kept, because only a missing value falls back.
    s.wholesaleDiscount = preferences.getDouble(QLatin1String(kWholesaleKey)).value_or(s.wholesaleDiscount);
    s.vipDiscount = preferences.getDouble(QLatin1String(kVipKey)).value_or(s.vipDiscount);
    return s;
}

// Without preferences the notifier starts from the defaults and keeps changes in memory only.
ClientDiscountSettingsNotifier::ClientDiscountSettingsNotifier(Preferences* preferences)
    : vx::Notifier<ClientDiscountSettings>(preferences ? ClientDiscountSettings::load(*preferences)
                                                       : ClientDiscountSettings{}),
      m_preferences(preferences) {}

// The state changes first, so the cart sees the new percentage before the file is written.
void ClientDiscountSettingsNotifier::updateWholesale(double percent) {
    // The state is replaced as a whole, so the other percentage has to be carried over.
    setState({percent, state().vipDiscount});
    if (m_preferences) m_preferences->setDouble(QLatin1String(ClientDiscountSettings::kWholesaleKey), percent);
}

void ClientDiscountSettingsNotifier::updateVip(double percent) {
    setState({state().wholesaleDiscount, percent});
    if (m_preferences) m_preferences->setDouble(QLatin1String(ClientDiscountSettings::kVipKey), percent);
}

const vx::NotifierProvider<ClientDiscountSettingsNotifier> clientDiscountSettingsProvider{
    "clientDiscountSettingsProvider",
    [](vx::Ref& ref) { return std::make_unique<ClientDiscountSettingsNotifier>(ref.watch(sharedPreferencesProvider)); }};

}  // namespace velkaro
