#pragma once

#include "data/preferences.h"
#include "providers/preferences_provider.h"
#include "state/provider.h"

#include <QString>

namespace velkaro {

enum class ThemeMode { System, Light, Dark };

// The stored choice of one employee: preference "theme_" + id, "dark" or "light"; anything else
// (or no employee) follows the system.
ThemeMode themeModeForEmployee(const Preferences* preferences, const QString& employeeId);

// The application's theme mode. Follows the signed-in employee; with nobody signed in it is the
// system's.
inline const vx::StateProvider<ThemeMode> themeModeProvider{
    "themeModeProvider",
    [](vx::Ref& ref) { return themeModeForEmployee(ref.watch(sharedPreferencesProvider), {}); }};

// Whether the given mode shows the dark theme; System asks the desktop (systemPrefersDark).
bool isDarkThemeMode(ThemeMode mode, bool systemPrefersDark);

// The desktop's preference as far as Qt can tell: a dark window colour in its palette.
bool systemPrefersDark();

}  // namespace velkaro
