#include "app/root_view_controller.h"

#include "app/app_scope.h"
#include "app/error_hooks.h"
#include "theme/app_theme.h"

namespace velkaro {

RootViewController::RootViewController(QObject* parent) : QObject(parent) {
    vx::ProviderContainer* container = rootContainer();
    if (!container) {
        apply(ThemeMode::System);
        return;
    }
    guarded([&] {
        m_themeMode = container->listen(
            themeModeProvider, [this](const ThemeMode& mode) { apply(mode); }, true);
    });
}

bool RootViewController::darkFor(ThemeMode mode) {
    const QString forced = qEnvironmentVariable("VELKARO_THEME");
    if (forced == QLatin1String("dark")) return true;
    if (forced == QLatin1String("light")) return false;
    return isDarkThemeMode(mode, systemPrefersDark());
}

void RootViewController::apply(ThemeMode mode) {
    const bool dark = darkFor(mode);
    AppTheme::instance()->setDark(dark);
    if (m_dark == dark) return;
    m_dark = dark;
    emit darkChanged();
}

}  // namespace velkaro
