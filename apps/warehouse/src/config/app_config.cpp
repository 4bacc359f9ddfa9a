/*
 * Builds the configuration by asking the environment first and the INI file second, separately for
 * each setting. One variable can therefore override one value while the rest still come from the
 * file. A setting found in neither place ends as an empty string or empty URL, without an error.
 */
#include "config/app_config.h"

#include <QSettings>
#include <QStandardPaths>

namespace velkaro {

namespace {

// Both sources are trimmed, so a variable holding only spaces counts as unset and the file's value
// is used.
QString pick(const char* env, const QSettings& file, const QString& key) {
    const QString fromEnv = qEnvironmentVariable(env).trimmed();
    return fromEnv.isEmpty() ? file.value(key).toString().trimmed() : fromEnv;
}

QUrl pickUrl(const char* env, const QSettings& file, const QString& key) {
    const QString text = pick(env, file, key);
    // Strict parsing turns a malformed address into an invalid QUrl instead of a repaired one, and
    // hasBackend() then answers false for such a backend address.
    return text.isEmpty() ? QUrl() : QUrl(text, QUrl::StrictMode);
}

}  // namespace

QString AppConfig::defaultFilePath() {
    const QString fromEnv = qEnvironmentVariable("VELKARO_CONFIG");
    if (!fromEnv.isEmpty()) return fromEnv;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Velkaro/velkaro.conf");
}

AppConfig AppConfig::load() { return loadFrom(defaultFilePath()); }

AppConfig AppConfig::loadFrom(const QString& filePath) {
    const QSettings file(filePath, QSettings::IniFormat);
    AppConfig c;
    c.configFilePath = filePath;
    c.backendUrl = pickUrl("VELKARO_BACKEND_URL", file, QStringLiteral("backend/url"));
    c.backendKey = pick("VELKARO_BACKEND_KEY", file, QStringLiteral("backend/key"));
    c.ratesUrl = pickUrl("VELKARO_RATES_URL", file, QStringLiteral("services/rates_url"));
    c.tileUrl = pickUrl("VELKARO_TILE_URL", file, QStringLiteral("services/tile_url"));
    c.geocodingUrl = pickUrl("VELKARO_GEOCODING_URL", file, QStringLiteral("services/geocoding_url"));
    c.zoneTileTemplate = pick("VELKARO_ZONE_TILE_URL", file, QStringLiteral("services/zone_tile_url"));
    c.supportPhone = pick("VELKARO_SUPPORT_PHONE", file, QStringLiteral("support/phone"));
    c.supportChatUrl = pickUrl("VELKARO_SUPPORT_CHAT_URL", file, QStringLiteral("support/chat_url"));
    c.supportPageUrl = pickUrl("VELKARO_SUPPORT_PAGE_URL", file, QStringLiteral("support/page_url"));
    c.releasePublicKey = pick("VELKARO_RELEASE_PUBLIC_KEY", file, QStringLiteral("updates/release_public_key"));
    return c;
}

}  // namespace velkaro
