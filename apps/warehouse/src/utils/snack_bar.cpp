#include "utils/snack_bar.h"

#include "providers/preferences_provider.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSnackBar, "velkaro.snackbar")

namespace velkaro {

using namespace std::chrono_literals;

NotificationSettingsNotifier::NotificationSettingsNotifier(const Preferences* preferences)
    : vx::Notifier<bool>(preferences ? preferences->getBool(QLatin1String(preferenceKey)).value_or(true)
                                     : true) {}

const vx::NotifierProvider<NotificationSettingsNotifier> showNotificationsProvider{
    "showNotificationsProvider", [](vx::Ref& ref) {
        return std::make_unique<NotificationSettingsNotifier>(ref.read(sharedPreferencesProvider));
    }};

SnackBarService* SnackBarService::instance() {
    static SnackBarService service;
    return &service;
}

SnackBarService::SnackBarService() {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SnackBarService::hide);
}

void SnackBarService::show(const QString& message, const QString& icon, const QColor& color,
                           std::chrono::milliseconds duration, const QMarginsF& margin) {
    m_timer.stop();
    m_visible = true;
    m_message = message;
    m_icon = icon;
    m_color = color;
    m_color.setAlphaF(0.95f);
    m_margin = margin;
    ++m_serial;
    m_timer.setInterval(int(duration.count()));
    m_timer.start();
    emit changed();
}

void SnackBarService::hide() {
    m_timer.stop();
    if (!m_visible) return;
    m_visible = false;
    emit changed();
}

void SnackBarService::showError(const QString& message) {
    showErrorSnackBar(message);
}

void SnackBarService::showInfo(const QString& message) {
    showInfoSnackBar(message);
}

void showErrorSnackBar(const QString& message, const SnackBarOptions& options) {
    SnackBarService::instance()->show(message, QStringLiteral("error_outline"), SnackBarService::errorColor(),
                                      options.duration > 0ms ? options.duration : 3000ms, options.margin);
}

void showInfoSnackBar(const QString& message, const SnackBarOptions& options) {
    SnackBarService::instance()->show(message, QStringLiteral("check_circle"),
                                      options.backgroundColor.value_or(SnackBarService::infoColor()),
                                      options.duration > 0ms ? options.duration : 2000ms, options.margin);
}

namespace {

// The switch is read, not watched: a later change does not recall a shown message.
template <class R>
bool notificationsOn(R& ref) {
    try {
        return ref.read(showNotificationsProvider);
    } catch (const std::exception& e) {
        // Without preferences there is no switch to honour; the default is on.
        qCWarning(lcSnackBar) << "[SnackBar] notifications switch unreadable:" << e.what();
        return true;
    }
}

}  // namespace

void showInfoSnackBar(vx::ProviderContainer& ref, const QString& message, const SnackBarOptions& options) {
    if (notificationsOn(ref)) showInfoSnackBar(message, options);
}

void showInfoSnackBar(vx::Ref& ref, const QString& message, const SnackBarOptions& options) {
    if (notificationsOn(ref)) showInfoSnackBar(message, options);
}

}  // namespace velkaro
