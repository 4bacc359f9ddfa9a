#pragma once

#include "state/provider.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace velkaro {

// Addresses and keys of the services the program talks to. Nothing here is built in:
// the values come from the user's configuration file, overridden by the environment.
struct AppConfig {
    QUrl backendUrl;        // VELKARO_BACKEND_URL, [backend] url
    QString backendKey;     // VELKARO_BACKEND_KEY, [backend] key (the public key; never logged)
    QUrl ratesUrl;          // VELKARO_RATES_URL, [services] rates_url: the bank's daily XML
    QUrl tileUrl;           // VELKARO_TILE_URL, [services] tile_url: raster tiles ending in {z}/{x}/{y}.png
    QUrl geocodingUrl;      // VELKARO_GEOCODING_URL, [services] geocoding_url
    // VELKARO_ZONE_TILE_URL, [services] zone_tile_url: the zone editor's tile style, a template with
    // {z}, {x}, {y} and optionally {s} (taken in turn from a, b, c, d), e.g.
    // "https://{s}.tiles.example/rastertiles/voyager/{z}/{x}/{y}.png".
    QString zoneTileTemplate;
    QString supportPhone;   // VELKARO_SUPPORT_PHONE, [support] phone: shown on the help screen
    QUrl supportChatUrl;    // VELKARO_SUPPORT_CHAT_URL, [support] chat_url: messenger chat with that number
    QUrl supportPageUrl;    // VELKARO_SUPPORT_PAGE_URL, [support] page_url: the support team's social page
    // VELKARO_RELEASE_PUBLIC_KEY, [updates] release_public_key: the Ed25519 public key releases are
    // signed with (base64 of its DER form); without it no update is offered.
    QString releasePublicKey;
    QString configFilePath;  // where the file was looked for

    bool hasBackend() const { return backendUrl.isValid() && !backendUrl.isEmpty() && !backendKey.isEmpty(); }

    // <config>/Velkaro/velkaro.conf unless VELKARO_CONFIG names another file.
    static AppConfig load();
    static AppConfig loadFrom(const QString& filePath);
    static QString defaultFilePath();
};

// Overridden at start-up with the loaded configuration; tests override it with their own.
inline const vx::Provider<AppConfig> appConfigProvider{"appConfig", [](vx::Ref&) { return AppConfig::load(); }};

}  // namespace velkaro
