#pragma once

#include <qcorotask.h>
#include <QString>

#include <optional>

namespace velkaro {

// Push registration. This platform has no push service: only in-app notifications work.
class FirebasePushBootstrap {
public:
    // Logs that push messaging is skipped and completes normally.
    static QCoro::Task<> initialize();
    // Nothing to register here; never fails.
    static QCoro::Task<> reRegisterToken(std::optional<QString> customUserId = std::nullopt);
    // The in-app notification switch changed; no push topic to follow here, so nothing to do.
    static QCoro::Task<> updateNotificationPreferences(bool enabled);
};

}  // namespace velkaro
