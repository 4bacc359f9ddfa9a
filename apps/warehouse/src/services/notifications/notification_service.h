#pragma once

// The notification service of a run, made by the composition root and reached through
// notificationServiceProvider. This platform shows no system notification; what it does is sound:
// the short new-order alert and the order sound that loops until stopped. Both play through the sound
// module (data/sound), loaded when a sound first plays, so a start never loads the multimedia library.

#include "services/notifications/sound_module.h"
#include "state/provider.h"

#include <qcorotask.h>
#include <QObject>
#include <QString>

#include <QVariantMap>

#include <memory>
#include <optional>
#include <stdexcept>

namespace velkaro {

class NotificationService : public QObject {
    Q_OBJECT
public:
    // `soundModule`: the module's file; empty, data/sound beside the program.
    explicit NotificationService(QString soundModule = {}, QObject* parent = nullptr);
    ~NotificationService() override;

    // Prepares the notification channels (none on this platform); a failure propagates to the caller.
    QCoro::Task<> initialize();
    bool isInitialized() const { return m_initialized; }

    // Starts the order sound looping at full volume; does nothing while it loops. After a playback
    // error it stays "looping" (silent) until stopOrderLoop, so repeated starts do not retry a broken
    // device. Errors are only logged.
    QCoro::Task<> startOrderLoop();
    // Stops the order sound; does nothing while it is silent.
    QCoro::Task<> stopOrderLoop();
    bool isOrderLoopOn() const { return m_looping; }

    // The new-order alert: the short sound twice, 300 ms apart; never waits, errors are only logged.
    void playNewOrderAlert();

    static QString defaultSoundModule();

signals:
    // The order sound reached its end and started over.
    void orderLoopRestarted();

private:
    // The module's player, made on first use; null when the module cannot be loaded.
    sound::SoundPlayer* player();
    void startLoopNow();
    void stopLoopNow();

    QString m_soundModule;
    std::unique_ptr<sound::SoundPlayer> m_player;
    bool m_playerTried = false;
    bool m_initialized = false;
    bool m_looping = false;
};

// The run's notification service; the composition root provides it.
inline const vx::Provider<NotificationService*> notificationServiceProvider{
    "notificationService", [](vx::Ref&) -> NotificationService* {
        throw std::logic_error("the notification service is made at start-up and given to the root scope");
    }};

// The reaction to a push message received in the background: the order sound starts for a new or
// assigned order. Nothing registers it on this platform, which receives no push messages.
struct PushMessage {
    std::optional<QString> title;  // of the notification part; none without one
    QVariantMap data;
};
// Logs the message and tells whether its data ("type", else "event") asks for the order sound.
bool startsOrderSound(const PushMessage& message);
QCoro::Task<> firebaseBackgroundHandler(PushMessage message, NotificationService* service);

}  // namespace velkaro
