// Peak resident memory (VmHWM) of the velkaro program, host and module, with the products screen open
// online over one warehouse of many products, against the same program at its sign-in form in the same
// run (the least it takes).
// The products go to the backend scripts/bench runs (VELKARO_TEST_BACKEND_*, VELKARO_TEST_PG_URI). The
// owner signs in through the backend once here, and the session goes into a keyring on a private session
// bus through the program's own protected store, as an earlier sign-in leaves it; the program restores
// it, and its test hooks (VELKARO_TEST_HOOKS=1) open the products screen and report the list's size.
// Memory is read once the whole list is there, and again after a short settle; the larger counts.
//   bench_program_memory [products]   (default 50000; uses $DISPLAY, else the offscreen platform)

#include "data/auth_repository.h"
#include "data/backend/supabase.h"
#include "data/secure_store.h"
#include "support/backend_env.h"
#include "support/bench_products.h"
#include "support/peak_memory.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <cstdio>
#include <functional>
#include <memory>

using namespace velkaro;

namespace {

// Runs psql on the run's database with `sql` on its input; the secret reaches it through its environment.
bool Psql(const QString& uri, const QByteArray& sql, const QString& secret = {}) {
    QProcess psql;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    if (!secret.isEmpty()) e.insert("VELKARO_SIGNIN_SECRET", secret);
    psql.setProcessEnvironment(e);
    psql.start("psql", {"-X", "-q", "-v", "ON_ERROR_STOP=1", uri});
    psql.write(sql);
    psql.closeWriteChannel();
    return psql.waitForFinished(60000) && psql.exitStatus() == QProcess::NormalExit && psql.exitCode() == 0;
}

// A session bus of its own with an unlocked keyring; gives its address, or empty.
QString StartKeyring(const QString& dir, QList<QProcess*>* processes) {
    auto* bus = new QProcess;
    processes->append(bus);
    bus->start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    if (!bus->waitForStarted(10000) || !bus->waitForReadyRead(10000)) {
        std::fprintf(stderr, "dbus-daemon: %s\n", bus->readAllStandardError().constData());
        return {};
    }
    const QString address = QString::fromUtf8(bus->readLine()).trimmed();
    QDir(dir).mkpath("data");
    QDir(dir).mkpath("run");
    QFile::setPermissions(dir + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    auto* keyring = new QProcess;
    processes->append(keyring);
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("DBUS_SESSION_BUS_ADDRESS", address);
    e.insert("XDG_DATA_HOME", dir + "/data");
    e.insert("XDG_RUNTIME_DIR", dir + "/run");
    keyring->setProcessEnvironment(e);
    keyring->start("gnome-keyring-daemon", {"--foreground", "--unlock", "--components=secrets"});
    if (!keyring->waitForStarted(10000)) return {};
    keyring->write("velkaro-bench-" + QUuid::createUuid().toByteArray(QUuid::Id128));
    // No event loop runs here: the password is written out before the end of input is sent.
    keyring->waitForBytesWritten(5000);
    keyring->closeWriteChannel();
    for (int i = 0; i < 100; ++i) {
        QProcess ask;
        ask.setProcessEnvironment(e);
        ask.start("dbus-send", {"--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
                                "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.secrets"});
        ask.waitForFinished(5000);
        if (ask.readAllStandardOutput().contains("boolean true")) return address;
        QThread::msleep(100);
    }
    std::fprintf(stderr, "gnome-keyring-daemon on %s: %s%s\n", qPrintable(address),
                 keyring->readAllStandardOutput().constData(), keyring->readAllStandardError().constData());
    return {};
}

// Starts the program until `done` says its standard error shows what is measured; gives the peak memory
// then (and after a short settle), or -1.
double ProgramMemory(const QString& program, const QProcessEnvironment& environment,
                     const std::function<bool(const QByteArray&)>& done, int timeoutMs) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, {});
    QByteArray seen;
    QElapsedTimer clock;
    clock.start();
    double peak = -1;
    while (clock.elapsed() < timeoutMs) {
        const bool more = process.waitForReadyRead(50);
        seen += process.readAllStandardError();
        if (done(seen)) {
            QElapsedTimer settle;
            settle.start();
            while (settle.elapsed() < 1500) process.waitForReadyRead(50);
            peak = test::peakMemoryMb(process.processId());
            break;
        }
        if (!more && process.state() == QProcess::NotRunning) break;
    }
    if (peak < 0) std::fprintf(stderr, "%s\n", seen.right(4000).constData());
    process.kill();
    process.waitForFinished();
    return peak;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 50000;
    const auto env = test::BackendEnv::fromEnvironment();
    const QString pgUri = qEnvironmentVariable("VELKARO_TEST_PG_URI");
    if (!env.available() || pgUri.isEmpty()) {
        std::fprintf(stderr,
                     "bench_program_memory: set VELKARO_TEST_BACKEND_* and VELKARO_TEST_PG_URI "
                     "(scripts/bench does)\n");
        return 2;
    }
    const QDir bin(QCoreApplication::applicationDirPath());
    QTemporaryDir scratch;

    // The owner's credential and the token secret of the sign-in functions, as the tests' set-up gives.
    QFile ownerSql(QStringLiteral("backend/seed/010_demo_owner.sql"));
    if (!ownerSql.open(QIODevice::ReadOnly) ||
        !Psql(pgUri,
              "\\getenv secret VELKARO_SIGNIN_SECRET\n"
              "INSERT INTO velkaro_private.settings (key, value) VALUES ('jwt_secret', :'secret')\n"
              "  ON CONFLICT (key) DO UPDATE SET value = excluded.value;\n",
              qEnvironmentVariable("VELKARO_TEST_JWT_SECRET")) ||
        !Psql(pgUri, ownerSql.readAll())) {
        std::fprintf(
            stderr,
            "bench_program_memory: could not set up the owner's sign-in (run from the repository root)\n");
        return 1;
    }

    // One warehouse of `count` products.
    const QString company = QString::fromLatin1(test::kDemoCompanyId);
    const QString runId = QUuid::createUuid().toString(QUuid::Id128).left(10);
    const QString warehouse = QStringLiteral("bench-m-") + runId;
    SupabaseClient client(QUrl(env.url), QString::fromUtf8(env.key));
    client.setSessionToken(QString::fromUtf8(env.tokenFor(company, test::kDemoAdminId)));
    test::seedBenchWarehouse(client, company, warehouse, QStringLiteral("Склад замера памяти"), runId, count);

    // The owner signs in; the session, working in that warehouse, is stored as the program stores it.
    SupabaseClient signInClient(QUrl(env.url), QString::fromUtf8(env.key));
    AuthRepository auth(&signInClient, nullptr);
    const SignInOutcome outcome =
        runTask(auth.verifyOwner(QStringLiteral("demo-company"), QStringLiteral("velkaro-demo-owner")));
    if (outcome.status != SignInOutcome::Signed || !outcome.session->company) {
        std::fprintf(stderr, "bench_program_memory: the owner's sign-in failed\n");
        return 1;
    }
    QJsonArray warehouses;
    bool listed = false;
    for (const Warehouse& w : outcome.session->warehouses) {
        warehouses.append(w.toJson());
        listed = listed || w.id() == warehouse;
    }
    if (!listed) {
        std::fprintf(stderr, "bench_program_memory: the session does not list the measured warehouse\n");
        return 1;
    }
    const QJsonObject session{{"company", outcome.session->company->toJson()},
                              {"mode", "owner"},
                              {"warehouses", warehouses},
                              {"warehouseId", warehouse},
                              {"token", outcome.session->token},
                              {"expiresAt", double(outcome.session->expiresAt)}};

    QList<QProcess*> services;
    const auto stopServices = [&] {
        for (QProcess* p : services) {
            p->kill();
            p->waitForFinished();
            delete p;
        }
        services.clear();
    };
    const QString address = StartKeyring(scratch.filePath("keyring"), &services);
    if (address.isEmpty()) {
        std::fprintf(stderr, "bench_program_memory: no keyring (dbus-daemon, gnome-keyring-daemon)\n");
        stopServices();
        return 1;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    {
        std::unique_ptr<SecureStore> store =
            runTask(KeychainSecureStore::open(QStringLiteral("Velkaro"), secureStoreKeys()));
        store->write(QStringLiteral("velkaro_cached_session"),
                     QString::fromUtf8(QJsonDocument(session).toJson(QJsonDocument::Compact)));
        runTask(store->flush());
        if (!store->isPersistent()) {
            std::fprintf(stderr, "bench_program_memory: the keyring did not keep the session\n");
            stopServices();
            return 1;
        }
    }

    QProcessEnvironment base = QProcessEnvironment::systemEnvironment();
    if (!base.contains("DISPLAY") && !base.contains("WAYLAND_DISPLAY") && !base.contains("QT_QPA_PLATFORM"))
        base.insert("QT_QPA_PLATFORM", "offscreen");
    base.insert("VELKARO_BACKEND_URL", env.url);
    base.insert("VELKARO_BACKEND_KEY", QString::fromUtf8(env.key));
    base.insert("QT_LOGGING_RULES", "velkaro.auth.form.info=true\nvelkaro.app.info=true");
    const auto throwaway = [&](QProcessEnvironment e, const QString& name) {
        const QString home = scratch.filePath(name);
        QDir().mkpath(home);
        e.insert("HOME", home);
        e.insert("XDG_CONFIG_HOME", home + "/config");
        e.insert("XDG_DATA_HOME", home + "/data");
        e.insert("XDG_CACHE_HOME", home + "/cache");
        e.insert("VELKARO_CONFIG", home + "/velkaro.conf");
        e.insert("VELKARO_DB_PATH", home + "/velkaro.db");
        return e;
    };

    // The floor: the same program at its sign-in form, no session and no keyring.
    QProcessEnvironment atForm = throwaway(base, "form");
    atForm.remove("DBUS_SESSION_BUS_ADDRESS");
    const double form = ProgramMemory(
        bin.filePath("velkaro"), atForm, [](const QByteArray& s) { return s.contains("sign-in form shown"); },
        30000);

    QProcessEnvironment online = throwaway(base, "online");
    online.insert("DBUS_SESSION_BUS_ADDRESS", address);
    online.insert("VELKARO_TEST_HOOKS", "1");
    online.insert("VELKARO_TEST_ROUTE", "/inventory");
    const QByteArray full = "test hook: products listed: " + QByteArray::number(count) + "\n";
    const double screen = ProgramMemory(
        bin.filePath("velkaro"), online, [&](const QByteArray& s) { return s.contains(full); }, 180000);
    stopServices();
    if (form < 0 || screen < 0) {
        std::fprintf(stderr, "bench_program_memory: the program did not reach its %s\n",
                     form < 0 ? "sign-in form" : "products list in full");
        return 1;
    }
    std::printf(
        "program memory (VmHWM): products screen open online over %d products %.0f MB; at the sign-in form "
        "%.0f MB\n",
        count, screen, form);
    std::printf(
        "ROW\tprogram memory, products screen open online (%d products) (bench/program_memory)\t"
        "program at its sign-in form %.0f MB\t%.0f MB\t%.2f×\t≤ 200 MB\t%s\n",
        count, form, screen, form > 0 ? screen / form : 0.0, screen <= 200 ? "yes" : "NO");
    return 0;
}
