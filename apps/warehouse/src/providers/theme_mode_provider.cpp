#include "providers/theme_mode_provider.h"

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
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

}  // namespace velkaro
