#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QStringList>
#include <optional>

namespace velkaro::backend {

// Port, database and keys. Secrets are taken from the environment or from files, so they never show in
// the process list; nothing has a built-in value.
struct ServerConfig {
    quint16 port = 0;
    QByteArray database;     // libpq connection string or URI
    QByteArray jwtSecret;    // HS256 secret that signs session tokens
    QByteArray publicKey;    // the key every request carries as apikey
    QString dataDir;         // storage objects live here; storage answers an error when unset
    // Open connections (WebSockets included) one client address may hold at once.
    int maxConnectionsPerAddress = 64;
    bool testHooks = false;  // realtime test endpoints (forcing channel errors); only for the tests
    int workers = 8;         // requests served at once, each on a database connection of its own
    qint64 maxRestBody = 4LL * 1024 * 1024;
};

std::optional<ServerConfig> loadConfig(const QStringList& arguments, const QProcessEnvironment& env,
                                       QString* error);

}  // namespace velkaro::backend
