/*
 * Plays the order sounds through a player that is made on first use and then kept. The public
 * coroutines wrap plain functions that do the work and turn exceptions into log lines, so awaiting
 * callers see none from the sound. m_looping records that the loop was asked for, not that it is
 * heard. A background push message reaches the same loop through firebaseBackgroundHandler.
 */
#include "services/notifications/notification_service.h"

#include "app/program_module.h"
#include "common/error_text.h"

#include <QLoggingCategory>

#include <exception>

namespace velkaro {

namespace {
Q_LOGGING_CATEGORY(lcNotifications, "velkaro.notifications")

// Kept out of the coroutines: this compiler cannot place a string literal's array in a coroutine frame.
void logLine(const QString& line) {
    qCInfo(lcNotifications).noquote() << line;
}

// Loaded once per module file and kept for the rest of the run: players made by it live as long.
sound::SoundPlayerEntry soundEntry(const QString& path) {
    return programModuleEntry<sound::SoundPlayerEntry>(path, sound::kSoundPlayerEntry);
}

}  // namespace

NotificationService::NotificationService(QString soundModule, QObject* parent)
    : QObject(parent), m_soundModule(soundModule.isEmpty() ? defaultSoundModule() : std::move(soundModule)) {}

NotificationService::~NotificationService() = default;

QString NotificationService::defaultSoundModule() {
    return programModulePath(QStringLiteral("sound"));
}

QCoro::Task<> NotificationService::initialize() {
    m_initialized = true;
    logLine(QStringLiteral("[Notif] Warehouse NotificationService initialized ✅"));
    co_return;
}

sound::SoundPlayer* NotificationService::player() {
    if (m_player || m_playerTried) return m_player.get();
    // Set before loading, so a module that fails to load is tried once per service and later calls
    // return null at once.
    m_playerTried = true;
    const sound::SoundPlayerEntry entry = soundEntry(m_soundModule);
    if (!entry) return nullptr;
    sound::SoundEvents events;
    events.alertFailed = [](const QString& error) { logLine(QStringLiteral("Sound error: ") + error); };
    events.loopFailed = [](const QString& error) { logLine(QStringLiteral("[Notif] Loop error: ") + error); };
    // The callback holds this service; the player is its member and is deleted with it.
    events.looped = [this] { emit orderLoopRestarted(); };
    // events is a local, so the player has to copy what it needs before the entry returns.
    m_player.reset(entry(&events));
    return m_player.get();
}

// The work is synchronous; the coroutines only keep the asynchronous shape callers await.
void NotificationService::startLoopNow() {
    if (m_looping) return;
    // Set before anything can fail, so an error leaves it on and only stopLoopNow clears it.
    m_looping = true;
    try {
        sound::SoundPlayer* p = player();
        // Thrown to reach the catch below, which logs a missing module like a playback error.
        if (!p) throw std::runtime_error("the sound module is not available");
        p->startLoop(1.0);
        logLine(QStringLiteral("[Notif] Started looping sound: warehouse_order"));
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[Notif] Loop error: ") + errorText(e));
    }
}

void NotificationService::stopLoopNow() {
    if (!m_looping) return;
    m_looping = false;
    try {
        // Uses m_player rather than player(), so stopping never loads the module.
        if (m_player) m_player->stopLoop();
        logLine(QStringLiteral("[Notif] Stopped looping sound"));
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[Notif] Error stopping sound: ") + errorText(e));
    }
}

QCoro::Task<> NotificationService::startOrderLoop() {
    // A QCoro task starts running when called, so the loop is requested even if the caller never
    // awaits the result.
    startLoopNow();
    co_return;
}

QCoro::Task<> NotificationService::stopOrderLoop() {
    stopLoopNow();
    co_return;
}

void NotificationService::playNewOrderAlert() {
    sound::SoundPlayer* p = player();
    if (!p) {
        logLine(QStringLiteral("Sound error: the sound module is not available"));
        return;
    }
    // Leaves m_looping alone, so the alert neither starts nor stops the order loop.
    p->playAlert(2, 300);
}

bool startsOrderSound(const PushMessage& message) {
    logLine(QStringLiteral("[Push] Background: ") + message.title.value_or(QStringLiteral("null")));
    QVariant kind = message.data.value(QStringLiteral("type"));
    // "event" counts only when "type" is missing or null: type "chat" with event "new_order" gives
    // false.
    if (kind.isNull()) kind = message.data.value(QStringLiteral("event"));
    const QString value = kind.isNull() ? QString() : kind.toString();
    return value == QLatin1String("new_order") || value == QLatin1String("order_assigned");
}

// The message is taken by value, so the coroutine owns its copy; service is used only for a
// matching message and must be valid then.
QCoro::Task<> firebaseBackgroundHandler(PushMessage message, NotificationService* service) {
    if (startsOrderSound(message)) co_await service->startOrderLoop();
}

}  // namespace velkaro
