#pragma once

#include <qcorotask.h>

namespace velkaro {

// The one notification service of the process. Until desktop notifications are built it only
// records that it was initialised.
class NotificationService {
public:
    static NotificationService& instance();

    // Prepares the notification channels; a failure propagates to the caller.
    QCoro::Task<> initialize();
    bool isInitialized() const { return m_initialized; }

private:
    NotificationService() = default;
    bool m_initialized = false;
};

}  // namespace velkaro
