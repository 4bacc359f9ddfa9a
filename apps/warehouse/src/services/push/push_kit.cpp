/*
 * Reads the push options from the configuration file, while both kit calls end in
 * std::runtime_error, so a caller must catch it to carry on without push.
 */
#include "services/push/push_kit.h"

#include "config/app_config.h"

#include <QSettings>

#include <stdexcept>

namespace velkaro {

PushKitOptions PushKitOptions::load() {
    QSettings file(AppConfig::defaultFilePath(), QSettings::IniFormat);
    file.beginGroup(QStringLiteral("push"));
    PushKitOptions o;
    // A missing file or key gives an empty string here; load() does not check the values.
    o.apiKey = file.value(QStringLiteral("api_key")).toString();
    o.appId = file.value(QStringLiteral("app_id")).toString();
    o.senderId = file.value(QStringLiteral("sender_id")).toString();
    o.projectId = file.value(QStringLiteral("project_id")).toString();
    o.authDomain = file.value(QStringLiteral("auth_domain")).toString();
    o.storageBucket = file.value(QStringLiteral("storage_bucket")).toString();
    o.measurementId = file.value(QStringLiteral("measurement_id")).toString();
    return o;
}

void PushKit::initializeApp(const PushKitOptions&) {
    throw std::runtime_error("no push and crash-report plug-in is registered on this platform");
}

// Throws for true and false alike, since initializeApp has no way to succeed.
void PushKit::setCrashCollectionEnabled(bool) {
    throw std::runtime_error("the push and crash-report kit is not initialized");
}

}  // namespace velkaro
