/*
 * Shows short messages one at a time and keeps the user's switch for informational ones. The free
 * functions find the SnackBarService in a provider container and call showError or showInfo, which
 * fill in defaults and end in show; a single-shot timer then hides the message. Only
 * showInfoSnackBar asks the switch first, so errors and the "always" variant appear regardless.
 * The service and the switch are both read from providers, and a failed read is logged instead of
 * reaching the caller.
 */
#include "utils/snack_bar.h"

#include "app/error_hooks.h"
#include "providers/preferences_provider.h"
#include "services/push/firebase_push_bootstrap.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSnackBar, "velkaro.snackbar")

namespace velkaro {

using namespace std::chrono_literals;

const vx::Provider<NotificationPreferencesHandOver> notificationPreferencesHandOverProvider{
    "notificationPreferencesHandOver", [](vx::Ref&) -> NotificationPreferencesHandOver {
        // The update is started as a separate task, so toggling the switch does not wait for it.
        return [](bool enabled) { spawn(FirebasePushBootstrap::updateNotificationPreferences(enabled)); };
    }};

// Starts switched on when there are no preferences or no value has been stored yet.
NotificationSettingsNotifier::NotificationSettingsNotifier(Preferences* preferences,
                                                           NotificationPreferencesHandOver handOver)
    : vx::Notifier<bool>(preferences ? preferences->getBool(QLatin1String(preferenceKey)).value_or(true) : true),
      m_preferences(preferences),
      m_handOver(std::move(handOver)) {}

// Changes the state first, then stores it and hands it over. Without preferences the switch still
// works, but its value is not saved.
void NotificationSettingsNotifier::toggle() {
    const bool next = !state();
    setState(next);
    if (m_preferences) m_preferences->setBool(QLatin1String(preferenceKey), next);
    if (m_handOver) m_handOver(next);
}

const vx::NotifierProvider<NotificationSettingsNotifier> showNotificationsProvider{
    "showNotificationsProvider", [](vx::Ref& ref) {
        return std::make_unique<NotificationSettingsNotifier>(ref.read(sharedPreferencesProvider),
                                                              ref.read(notificationPreferencesHandOverProvider));
    }};

namespace {
// The dynamic property of a QML engine that names its snack bars.
constexpr const char* kEngineProperty = "_velkaroSnackBars";
}  // namespace

// Gives QML the service attached to its engine, so QML and C++ share one set of messages; an
// engine with none attached gets a fresh instance.
SnackBarService* SnackBarService::create(QQmlEngine* engine, QJSEngine*) {
    if (engine) {
        if (auto* attached = qobject_cast<SnackBarService*>(engine->property(kEngineProperty).value<QObject*>())) {
            // Without this the engine could take ownership of a service that C++ code owns and
            // delete it.
            QJSEngine::setObjectOwnership(attached, QJSEngine::CppOwnership);
            return attached;
        }
    }
    return new SnackBarService();  // the engine owns it
}

void SnackBarService::attachTo(QQmlEngine& engine) {
    engine.setProperty(kEngineProperty, QVariant::fromValue<QObject*>(this));
}

SnackBarService::SnackBarService() {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SnackBarService::hide);
}

// Replaces the message on display, if any; there is no queue. Restarting the timer gives the new
// message its full duration instead of what was left of the old one.
void SnackBarService::show(const QString& message, const QString& icon, const QColor& color,
                           std::chrono::milliseconds duration, const QMarginsF& margin) {
    m_timer.stop();
    m_visible = true;
    m_message = message;
    m_icon = icon;
    m_color = color;
    // Overrides whatever transparency the given colour had.
    m_color.setAlphaF(0.95f);
    m_margin = margin;
    // Goes up with every message, so showing the same text twice in a row can still be told apart.
    ++m_serial;
    m_timer.setInterval(int(duration.count()));
    m_timer.start();
    emit changed();
}

void SnackBarService::hide() {
    m_timer.stop();
    // Hiding twice emits nothing the second time.
    if (!m_visible) return;
    m_visible = false;
    emit changed();
}

void SnackBarService::showError(const QString& message, const SnackBarOptions& options) {
    // A duration of zero or less means the default, 3000 ms here and 2000 ms for informational
    // messages.
    show(message, QStringLiteral("error_outline"), errorColor(), options.duration > 0ms ? options.duration : 3000ms,
         options.margin);
}

void SnackBarService::showInfo(const QString& message, const SnackBarOptions& options) {
    show(message, QStringLiteral("check_circle"), options.backgroundColor.value_or(infoColor()),
         options.duration > 0ms ? options.duration : 2000ms, options.margin);
}

SnackBarService& snackBars(vx::ProviderContainer& container) {
    return *container.read(snackBarServiceProvider);
}

namespace {

// A message never breaks the work that shows it: a scope without snack bars (some tests) logs it.
template <class F>
void showIn(vx::ProviderContainer& container, const QString& message, F show) {
    // The call to show stays outside the try block, so only a failure to obtain the service is
    // swallowed, not one raised while showing.
    SnackBarService* service = nullptr;
    try {
        service = container.read(snackBarServiceProvider);
    } catch (const std::exception& e) {
        qCWarning(lcSnackBar).noquote() << "[SnackBar] not shown:" << message << "-" << e.what();
        return;
    }
    show(*service);
}

}  // namespace

void showErrorSnackBar(vx::ProviderContainer& container, const QString& message, const SnackBarOptions& options) {
    showIn(container, message, [&](SnackBarService& s) { s.showError(message, options); });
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

// A null container is accepted and shows nothing.
void showErrorSnackBar(vx::ProviderContainer* container, const QString& message, const SnackBarOptions& options) {
    if (container) showErrorSnackBar(*container, message, options);
}

// Skips the notifications switch, for messages that must appear even when the user has turned it
// off.
void showInfoSnackBarAlways(vx::ProviderContainer* container, const QString& message,
                            const SnackBarOptions& options) {
    if (container) showIn(*container, message, [&](SnackBarService& s) { s.showInfo(message, options); });
}

void showInfoSnackBar(vx::ProviderContainer& ref, const QString& message, const SnackBarOptions& options) {
    if (notificationsOn(ref)) showIn(ref, message, [&](SnackBarService& s) { s.showInfo(message, options); });
}

void showInfoSnackBar(vx::Ref& ref, const QString& message, const SnackBarOptions& options) {
    // A provider's Ref is used for reading the switch, while the service is looked up through its
    // container.
    if (notificationsOn(ref)) showIn(ref.container(), message, [&](SnackBarService& s) { s.showInfo(message, options); });
}

}  // namespace velkaro
