/*
 * Keeps a theme choice per employee in the preferences and works out whether a mode shows as dark.
 * The provider follows the session: a new employee id loads that employee's stored value, and a
 * missing one resets to the system's theme. A toggle changes the state first and then saves that
 * state under the remembered id, so loading and saving must build the same key.
 */
#include "providers/theme_mode_provider.h"

#include "providers/auth_provider.h"

#include <QGuiApplication>
#include <QPalette>

namespace velkaro {

ThemeMode themeModeForEmployee(const Preferences* preferences, const QString& employeeId) {
    if (!preferences || employeeId.isEmpty()) return ThemeMode::System;
    const QString stored = preferences->getString(QStringLiteral("theme_") + employeeId).value_or(QString());
    if (stored == QLatin1String("dark")) return ThemeMode::Dark;
    if (stored == QLatin1String("light")) return ThemeMode::Light;
    return ThemeMode::System;
}

ThemeModeNotifier::ThemeModeNotifier(Preferences* preferences, ThemeMode initial)
    : vx::Notifier<ThemeMode>(initial), m_preferences(preferences) {}

void ThemeModeNotifier::loadForUser(const QString& employeeId) {
    m_employeeId = employeeId;
    setState(themeModeForEmployee(m_preferences, employeeId));
}

void ThemeModeNotifier::reset() {
    m_employeeId.reset();
    setState(ThemeMode::System);
}

void ThemeModeNotifier::toggleTheme() {
    setState(state() == ThemeMode::Dark ? ThemeMode::Light : ThemeMode::Dark);
    _saveCurrentTheme();
}

void ThemeModeNotifier::_saveCurrentTheme() {
    // Without an employee the change lasts until the next sign-in or start.
    if (!m_preferences || !m_employeeId) return;
    m_preferences->setString(QStringLiteral("theme_") + *m_employeeId,
                             state() == ThemeMode::Dark ? QStringLiteral("dark") : QStringLiteral("light"));
}

const vx::NotifierProvider<ThemeModeNotifier> themeModeProvider{
    "themeModeProvider", [](vx::Ref& ref) {
        auto notifier = std::make_unique<ThemeModeNotifier>(ref.watch(sharedPreferencesProvider));
        // The closures below keep this plain pointer, since the unique_ptr is handed over on
        // return while the object stays at its address.
        ThemeModeNotifier* holder = notifier.get();
        // Only a change of the employee's id counts: the session changes for many other reasons.
        auto follow = [holder](const AuthState& session) {
            std::optional<QString> id;
            if (session.currentEmployee && !session.currentEmployee->id().isEmpty())
                id = session.currentEmployee->id();
            // Stops here for the same employee, so the preferences are not read again.
            if (id == holder->employeeId()) return;
            if (id)
                holder->loadForUser(*id);
            else
                holder->reset();
        };
        // Applies the session already there, without waiting for its next change.
        follow(ref.read(authProvider));
        ref.listen(authProvider, [follow](const AuthState& session) { follow(session); });
        return notifier;
    }};

bool isDarkThemeMode(ThemeMode mode, bool systemPrefersDark) {
    switch (mode) {
        case ThemeMode::Dark:
            return true;
        case ThemeMode::Light:
            return false;
        case ThemeMode::System:
            break;
    }
    return systemPrefersDark;
}

bool systemPrefersDark() {
    // The palette belongs to a QGuiApplication; with a plain core application or none, the answer
    // is light.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    // Lightness runs from 0 to 255, so a window colour at 30 counts as dark and one at 128 or 240
    // as light.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

}  // namespace velkaro
