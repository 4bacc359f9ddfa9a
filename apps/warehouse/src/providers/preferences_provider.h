#pragma once

#include "data/preferences.h"
#include "state/provider.h"

#include <stdexcept>

namespace velkaro {

// Supplied at start-up (and by tests) through an override; read before that it fails.
inline const vx::Provider<Preferences*> sharedPreferencesProvider{
    "sharedPreferencesProvider",
    [](vx::Ref&) -> Preferences* { throw std::logic_error("sharedPreferencesProvider is not initialized"); }};

}  // namespace velkaro
