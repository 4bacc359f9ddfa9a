#pragma once

#include <qcorotask.h>

namespace velkaro {

// The notification service of a run, made by the composition root. Until desktop notifications are
// built it only records that it was initialised.
class NotificationService {
public:
    NotificationService() = default;

    // Prepares the notification channels; a failure propagates to the caller.
    QCoro::Task<> initialize();
    bool isInitialized() const { return m_initialized; }

private:
    bool m_initialized = false;
};

}  // namespace velkaro
