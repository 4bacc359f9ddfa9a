#include "providers/client_discount_settings_provider.h"

namespace velkaro {

ClientDiscountSettings ClientDiscountSettings::load(const Preferences& preferences) {
    ClientDiscountSettings s;
    s.wholesaleDiscount = preferences.getDouble(QLatin1String(kWholesaleKey)).value_or(s.wholesaleDiscount);
    s.vipDiscount = preferences.getDouble(QLatin1String(kVipKey)).value_or(s.vipDiscount);
    return s;
}

const vx::StateProvider<ClientDiscountSettings> clientDiscountSettingsProvider{
    "clientDiscountSettingsProvider",
    [](vx::Ref& ref) { return ClientDiscountSettings::load(*ref.watch(sharedPreferencesProvider)); }};

}  // namespace velkaro
