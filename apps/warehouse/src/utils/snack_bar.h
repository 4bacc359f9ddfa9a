#pragma once

#include "data/preferences.h"
#include "state/provider.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QJSEngine>
#include <QMarginsF>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>

namespace velkaro {

// Where a new position of the in-app notifications switch is handed on: the push set-up, which is
// not waited for. Tests replace it to see what is handed over.
using NotificationPreferencesHandOver = std::function<void(bool enabled)>;
extern const vx::Provider<NotificationPreferencesHandOver> notificationPreferencesHandOverProvider;

// The in-app notifications switch: read from the preferences when first used (on when unset).
class NotificationSettingsNotifier : public vx::Notifier<bool> {
public:
    static constexpr const char* preferenceKey = "velkaro_show_notifications";
    explicit NotificationSettingsNotifier(Preferences* preferences, NotificationPreferencesHandOver handOver = {});
    // Flips the switch, stores it and hands the new position to the push set-up.
    void toggle();

private:
    Preferences* m_preferences;
    NotificationPreferencesHandOver m_handOver;
};

extern const vx::NotifierProvider<NotificationSettingsNotifier> showNotificationsProvider;

struct SnackBarOptions {
    std::chrono::milliseconds duration{0};  // 0: the function's own default
    QMarginsF margin{16, 0, 16, 24};        // left, top, right, bottom
    std::optional<QColor> backgroundColor;  // info messages only; green when unset
};

// The one floating message of the window. Showing a message hides the current one at once
// (no queue); the message hides itself when its time is up. SnackBarHost.qml draws it.
class SnackBarService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString icon READ icon NOTIFY changed)
    Q_PROPERTY(QColor color READ color NOTIFY changed)
    Q_PROPERTY(qreal marginLeft READ marginLeft NOTIFY changed)
    Q_PROPERTY(qreal marginTop READ marginTop NOTIFY changed)
    Q_PROPERTY(qreal marginRight READ marginRight NOTIFY changed)
    Q_PROPERTY(qreal marginBottom READ marginBottom NOTIFY changed)
    Q_PROPERTY(int durationMs READ durationMs NOTIFY changed)
    // Bumped by every new message, so the host restarts its entrance even for the same text.
    Q_PROPERTY(int serial READ serial NOTIFY changed)
public:
    SnackBarService();
    // The service the composition root attached to `engine` (see attachTo); an engine without one
    // gets a service of its own. QML reaches it as the singleton SnackBarService (snack_bar_qml.h).
    static SnackBarService* create(QQmlEngine* engine, QJSEngine*);
    // Views of `engine` show this service's messages.
    void attachTo(QQmlEngine& engine);

    static QColor errorColor() { return QColor(0xEF4444); }
    static QColor infoColor() { return QColor(0x10B981); }

    // `color` is the message colour; the box is filled with it at 95 % opacity.
    void show(const QString& message, const QString& icon, const QColor& color,
              std::chrono::milliseconds duration, const QMarginsF& margin);
    Q_INVOKABLE void hide();
    // For views without a controller: the default error and information messages.
    Q_INVOKABLE void showError(const QString& message) { showError(message, {}); }
    Q_INVOKABLE void showInfo(const QString& message) { showInfo(message, {}); }
    // Red message with an error icon, 3 s unless told otherwise. Never silenced.
    void showError(const QString& message, const SnackBarOptions& options);
    // Green (or options.backgroundColor) message with a check icon, 2 s unless told otherwise; always
    // shown (showInfoSnackBar honours the in-app notifications switch).
    void showInfo(const QString& message, const SnackBarOptions& options);

    bool isVisible() const { return m_visible; }
    QString message() const { return m_message; }
    QString icon() const { return m_icon; }
    QColor color() const { return m_color; }
    qreal marginLeft() const { return m_margin.left(); }
    qreal marginTop() const { return m_margin.top(); }
    qreal marginRight() const { return m_margin.right(); }
    qreal marginBottom() const { return m_margin.bottom(); }
    int durationMs() const { return m_timer.interval(); }
    int serial() const { return m_serial; }

signals:
    void changed();

private:
    bool m_visible = false;
    QString m_message;
    QString m_icon;
    QColor m_color;
    QMarginsF m_margin;
    int m_serial = 0;
    QTimer m_timer;
};

// The run's snack bars; the composition root provides them, tests their own.
inline const vx::Provider<SnackBarService*> snackBarServiceProvider{"snackBarService", [](vx::Ref&) -> SnackBarService* {
    throw std::logic_error("the snack bars are made at start-up and given to the root scope");
}};

// The scope's snack bars.
SnackBarService& snackBars(vx::ProviderContainer& container);

// Red message with an error icon, 3 s unless told otherwise. Never silenced.
void showErrorSnackBar(vx::ProviderContainer& container, const QString& message, const SnackBarOptions& options = {});

// The same for a controller's container, which may not be attached yet (then nothing shows).
void showErrorSnackBar(vx::ProviderContainer* container, const QString& message, const SnackBarOptions& options = {});
// An information message that does not ask the in-app notifications switch.
void showInfoSnackBarAlways(vx::ProviderContainer* container, const QString& message,
                            const SnackBarOptions& options = {});

// Green (or options.backgroundColor) message with a check icon, 2 s unless told otherwise. It first
// reads the in-app notifications switch and stays silent while it is off.
void showInfoSnackBar(vx::ProviderContainer& ref, const QString& message,
                      const SnackBarOptions& options = {});
void showInfoSnackBar(vx::Ref& ref, const QString& message, const SnackBarOptions& options = {});

}  // namespace velkaro
