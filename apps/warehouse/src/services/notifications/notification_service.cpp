#include "services/notifications/notification_service.h"

#include <QLoggingCategory>

namespace velkaro {

namespace {
Q_LOGGING_CATEGORY(lcNotifications, "velkaro.notifications")
}

QCoro::Task<> NotificationService::initialize() {
    m_initialized = true;
    qCInfo(lcNotifications).noquote() << "[Notif] Warehouse NotificationService initialized ✅";
    co_return;
}

}  // namespace velkaro
