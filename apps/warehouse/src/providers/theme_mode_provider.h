#pragma once

#include "data/preferences.h"
#include "providers/preferences_provider.h"
#include "state/provider.h"

#include <QString>

#include <optional>

namespace velkaro {

enum class ThemeMode { System, Light, Dark };

// The stored choice of one employee: preference "theme_" + id, "dark" or "light"; anything else
// (or no employee) follows the system.
ThemeMode themeModeForEmployee(const Preferences* preferences, const QString& employeeId);

// The theme of the signed-in employee. The provider's listener on the session calls loadForUser on
// every sign-in or change of employee and reset on sign-out; the settings screen calls toggleTheme.
class ThemeModeNotifier : public vx::Notifier<ThemeMode> {
public:
    explicit ThemeModeNotifier(Preferences* preferences, ThemeMode initial = ThemeMode::System);

    // Remembers the employee and shows his stored theme (the system's when he has none).
    void loadForUser(const QString& employeeId);
    // Nobody is signed in: the system's theme; nothing is written.
    void reset();
    // Dark becomes light; light and system become dark. Stored for the remembered employee only.
    void toggleTheme();

    const std::optional<QString>& employeeId() const { return m_employeeId; }

private:
    void _saveCurrentTheme();

    Preferences* m_preferences;
    std::optional<QString> m_employeeId;
};

// The application's theme mode; follows the session's employee.
extern const vx::NotifierProvider<ThemeModeNotifier> themeModeProvider;

// Whether the given mode shows the dark theme; System asks the desktop (systemPrefersDark).
bool isDarkThemeMode(ThemeMode mode, bool systemPrefersDark);

// The desktop's preference as far as Qt can tell: a dark window colour in its palette.
bool systemPrefersDark();

}  // namespace velkaro
