/*
 * Builds the server configuration from command line options and environment variables, the option
 * taking precedence. Checks run in order and the first failure ends the load with a message in
 * error and no configuration, so a returned one has passed them all. Port, database and both keys
 * are required; the worker and connection counts keep their defaults when not given. The data
 * folder is taken as it is, without a check.
 */
#include "config.h"

#include <QCommandLineParser>
#include <QFile>

namespace velkaro::backend {

namespace {

std::optional<QByteArray> readSecretFile(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return std::nullopt;
    }
    // Trimming drops the newline that editors put at the end of a file, which would otherwise
    // become part of the secret.
    return f.readAll().trimmed();
}

}  // namespace

std::optional<ServerConfig> loadConfig(const QStringList& arguments, const QProcessEnvironment& env,
                                       QString* error) {
    QCommandLineParser p;
    p.setApplicationDescription("Local REST backend over PostgreSQL; listens on 127.0.0.1 only.");
    p.addHelpOption();
    p.addOption({"port", "TCP port on 127.0.0.1 (VELKARO_BACKEND_PORT).", "port"});
    p.addOption({"db", "libpq connection string (VELKARO_BACKEND_DB).", "conninfo"});
    p.addOption(
        {"jwt-secret-file", "File holding the token secret (VELKARO_BACKEND_JWT_SECRET[_FILE]).", "path"});
    p.addOption(
        {"public-key-file", "File holding the public key (VELKARO_BACKEND_PUBLIC_KEY[_FILE]).", "path"});
    p.addOption({"data-dir", "Folder for stored files (VELKARO_BACKEND_DATA_DIR).", "path"});
    p.addOption({"workers",
                 "Requests served at once, one database connection each (VELKARO_BACKEND_WORKERS).",
                 "count"});
    p.addOption({"connections-per-address",
                 "Open connections one client address may hold (VELKARO_BACKEND_CONNECTIONS_PER_ADDRESS, 64).",
                 "count"});
    p.addOption({"test-hooks",
                 "Enable the realtime test endpoints (VELKARO_BACKEND_TEST_HOOKS=1). Never in normal use."});
    // Unlike process(), parse() does not exit on a bad option, so the caller decides how to report
    // it.
    if (!p.parse(arguments)) {
        *error = p.errorText();
        return std::nullopt;
    }
    if (p.isSet("help")) {
        *error = p.helpText();
        return std::nullopt;
    }

    ServerConfig c;
    const QString port = p.isSet("port") ? p.value("port") : env.value("VELKARO_BACKEND_PORT");
    bool ok = false;
    const uint n = port.toUInt(&ok);
    // An unset port is an empty string, which fails the conversion and gets the same message. The
    // range is checked before narrowing, as 65536 would turn into 0 in a quint16.
    if (!ok || n == 0 || n > 65535) {
        *error = QStringLiteral("a port is required (--port or VELKARO_BACKEND_PORT)");
        return std::nullopt;
    }
    c.port = quint16(n);
    c.database = (p.isSet("db") ? p.value("db") : env.value("VELKARO_BACKEND_DB")).toUtf8();
    if (c.database.isEmpty()) {
        *error = QStringLiteral("a database is required (--db or VELKARO_BACKEND_DB)");
        return std::nullopt;
    }

    // Looks in three places: the file named by the option, the file named by the _FILE variable,
    // then the variable itself. Once a file is named, failing to read it is an error and the plain
    // variable is not tried. A file's content is trimmed, the variable's value is not.
    auto secret = [&](const char* option, const QString& var, QByteArray* out) {
        QString file = p.value(option);
        if (file.isEmpty()) file = env.value(var + "_FILE");
        if (!file.isEmpty()) {
            auto v = readSecretFile(file, error);
            if (!v) return false;
            *out = *v;
        } else {
            *out = env.value(var).toUtf8();
        }
        // Also catches a file that is empty or holds only whitespace.
        if (out->isEmpty()) {
            *error = QStringLiteral("%1 is required (--%2, %1 or %1_FILE)").arg(var, option);
            return false;
        }
        return true;
    };
    // The lambda has already set error when it returns false.
    if (!secret("jwt-secret-file", "VELKARO_BACKEND_JWT_SECRET", &c.jwtSecret)) return std::nullopt;
    if (!secret("public-key-file", "VELKARO_BACKEND_PUBLIC_KEY", &c.publicKey)) return std::nullopt;
    c.dataDir = p.isSet("data-dir") ? p.value("data-dir") : env.value("VELKARO_BACKEND_DATA_DIR");
    // The variable enables the hooks only when it is exactly 1; a value such as true leaves them
    // off.
    c.testHooks = p.isSet("test-hooks") || env.value("VELKARO_BACKEND_TEST_HOOKS") == QLatin1String("1");
    const QString workers = p.isSet("workers") ? p.value("workers") : env.value("VELKARO_BACKEND_WORKERS");
    // Empty keeps the default, but a given value that is no number or out of range stops the load;
    // 0 and 65 are both refused.
    if (!workers.isEmpty()) {
        const int w = workers.toInt(&ok);
        if (!ok || w < 1 || w > 64) {
            *error = QStringLiteral("workers must be a number from 1 to 64");
            return std::nullopt;
        }
        c.workers = w;
    }
    const QString perAddress = p.isSet("connections-per-address")
                                   ? p.value("connections-per-address")
                                   : env.value("VELKARO_BACKEND_CONNECTIONS_PER_ADDRESS");
    if (!perAddress.isEmpty()) {
        const int n = perAddress.toInt(&ok);
        if (!ok || n < 1 || n > 4096) {
            *error = QStringLiteral("connections-per-address must be a number from 1 to 4096");
            return std::nullopt;
        }
        c.maxConnectionsPerAddress = n;
    }
    // Counted in bytes after the trimming above, so a file with 31 characters and a newline is
    // refused.
    if (c.jwtSecret.size() < 32) {
        *error = QStringLiteral("the token secret must be at least 32 characters");
        return std::nullopt;
    }
    return c;
}

}  // namespace velkaro::backend
