/*
 * Stands in for push registration: one method logs a line, the others do nothing.
 */
#include "services/push/firebase_push_bootstrap.h"

#include <QLoggingCategory>

namespace velkaro {

namespace {
Q_LOGGING_CATEGORY(lcPush, "velkaro.push")
}

QCoro::Task<> FirebasePushBootstrap::initialize() {
    qCInfo(lcPush).noquote()
        << "[Push] Skipping Firebase Messaging on unsupported platform (only in-app notifs will work)";
    co_return;
}

QCoro::Task<> FirebasePushBootstrap::reRegisterToken(std::optional<QString>) {
    // co_return makes this empty body a coroutine, which supplies the Task to return.
    co_return;
}

QCoro::Task<> FirebasePushBootstrap::updateNotificationPreferences(bool) {
    co_return;
}

}  // namespace velkaro
