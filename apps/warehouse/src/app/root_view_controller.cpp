/*
 * Turns the theme mode into a dark flag, hands it to AppTheme and tells QML when the flag changes.
 */
#include "app/root_view_controller.h"

#include "app/error_hooks.h"
#include "theme/app_theme.h"

namespace velkaro {

RootViewController::RootViewController(QObject* parent) : ScreenController(parent) {}

void RootViewController::componentComplete() {
    ScreenController::componentComplete();
    // No container means no theme provider was listened to, so the system's preference is applied
    // instead.
    if (!m_container) apply(ThemeMode::System);
}

void RootViewController::attached(vx::ProviderContainer* container) {
    m_themeMode = container->listen(
        themeModeProvider, [this](const ThemeMode& mode) { apply(mode); }, true);
}

bool RootViewController::darkFor(ThemeMode mode) {
    return isDarkThemeMode(mode, systemPrefersDark());
}

void RootViewController::apply(ThemeMode mode) {
    const bool dark = darkFor(mode);
    // Set ahead of the early return: m_dark starts as false, so a first light result would
    // otherwise never reach AppTheme.
    AppTheme::instance()->setDark(dark);
    if (m_dark == dark) return;
    m_dark = dark;
    emit darkChanged();
}

}  // namespace velkaro
