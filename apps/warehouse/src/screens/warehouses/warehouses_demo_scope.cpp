/*
 * Builds a throwaway signed-in company on a local database and hands its provider container to a
 * callback. An environment variable picks the data; when it is unset the callback gets null at
 * once. Otherwise a coroutine opens a database in a temporary directory, seeds it, stores a
 * session and overrides the providers for storage and repositories. The finished scope is kept in
 * a static, so later calls get the same container.
 */
#include "warehouses_demo_scope.h"

#include "data/auth_repository.h"
#include "data/backend/supabase.h"
#include "data/local_schema.h"
#include "data/power_sync_db.h"
#include "data/preferences.h"
#include "data/secure_store.h"
#include "providers/auth_provider.h"
#include "providers/preferences_provider.h"
#include "providers/warehouse_repository_provider.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace velkaro::warehouses {

namespace {

Q_LOGGING_CATEGORY(lcWarehousesDemo, "velkaro.warehouses.demo")

constexpr auto kCompany = "demo-company";

// Members are destroyed in reverse order, and that matters: the container goes first, while the
// database, preferences, store and client behind its overrides still exist. The directory goes
// last, after the database and preferences whose files lie in it.
struct DemoScope {
    QTemporaryDir dir;
    std::unique_ptr<PowerSyncDb> db;
    std::unique_ptr<Preferences> preferences;
    MemorySecureStore store;
    std::unique_ptr<SupabaseClient> client;
    std::unique_ptr<vx::ProviderContainer> container;
};

// A kind other than "groups" adds no rows, so a misspelt value gives the same screen as "empty".
QCoro::Task<> seed(PowerSyncDb& db, const QString& kind) {
    if (kind != QLatin1String("groups")) co_return;
    const QString company = QString::fromLatin1(kCompany);
    for (const auto& [id, name] :
         {std::pair{"g-bishkek", "Бишкек"}, std::pair{"g-osh", "Ош"}, std::pair{"g-kant", "Кант"}}) {
        // The names are Cyrillic and must be read as UTF-8; fromLatin1 would garble them and suits
        // just the ASCII ids.
        const QVariantList params{QString::fromLatin1(id), company, QString::fromUtf8(name)};
        co_await db.execute(QStringLiteral("INSERT INTO warehouse_groups (id, company_id, name, created_at) "
                                           "VALUES (?, ?, ?, '2025-01-01T09:00:00.000')"),
                            params);
    }
    struct W {
        const char* id;
        const char* name;
        const char* group;
        const char* address;
    };
    // Covers the layouts of buildSections: with the three groups in the order above, the blocks
    // hold 2, 1, 0 and 2 warehouses, the last two being those without a group.
    const W warehouses[] = {
        {"w-1", "Центральный склад", "g-bishkek", "ул. Киевская, 77, Бишкек"},
        {"w-2", "Магазин на Дордое", "g-bishkek", "рынок Дордой, контейнер 14"},
        {"w-3", "Ош Базар", "g-osh", "ул. Ленина, 205, Ош"},
        {"w-4", "Склад без группы", nullptr, nullptr},
        {"w-5", "Точка у аэропорта", nullptr, "Манас, терминал 1"},
    };
    for (const W& w : warehouses) {
        const QVariantList params{QString::fromLatin1(w.id), company, QString::fromUtf8(w.name),
                                  w.group ? QVariant(QString::fromLatin1(w.group)) : QVariant(),
                                  w.address ? QVariant(QString::fromUtf8(w.address)) : QVariant()};
        co_await db.execute(
            QStringLiteral("INSERT INTO warehouses (id, organization_id, name, group_id, address, is_active, "
                           "created_at, updated_at) VALUES (?, ?, ?, ?, ?, 1, '2025-01-01T09:00:00.000', "
                           "'2025-01-01T09:00:00.000')"),
            params);
    }
}

QString storedOwnerSession() {
    const QJsonObject company{{"id", kCompany},
                              {"title", QStringLiteral("Velkaro Маркет")},
                              {"created_at", "2025-01-01T00:00:00.000"},
                              {"updated_at", "2025-01-01T00:00:00.000"}};
    // The expiry is counted from the current time, 3600 seconds ahead, because a fixed time would
    // sooner or later lie in the past. The warehouse list stays empty, so the warehouses shown
    // have to come from the seeded database.
    const QJsonObject session{{"company", company},
                              {"mode", "owner"},
                              {"warehouses", QJsonArray{}},
                              {"token", "demo.token.value"},
                              {"expiresAt", double(QDateTime::currentSecsSinceEpoch() + 3600)}};
    return QString::fromUtf8(QJsonDocument(session).toJson(QJsonDocument::Compact));
}

// Both parameters are taken by value because the coroutine can suspend and go on after its caller
// has returned; references could dangle by then.
QCoro::Task<> openDemo(QString kind, std::function<void(vx::ProviderContainer*)> ready) {
    static std::unique_ptr<DemoScope> scope;  // lives as long as the screenshot process
    try {
        if (!scope) {
            // Built aside and moved into the static at the end, so an exception halfway leaves
            // `scope` null and a later call starts afresh. Once a scope is in place its data is
            // fixed: a later call with another kind gets the first one's rows.
            auto next = std::make_unique<DemoScope>();
            next->db = co_await PowerSyncDb::open(next->dir.filePath(QStringLiteral("velkaro.db")));
            co_await next->db->execute(QString::fromLatin1(kSyncOutboxDdl));
            co_await seed(*next->db, kind);
            next->preferences =
                std::make_unique<Preferences>(next->dir.filePath(QStringLiteral("prefs.ini")));
            // No backend: every request finds no server, as offline.
            next->client = std::make_unique<SupabaseClient>(QUrl(QStringLiteral("http://127.0.0.1:9")),
                                                            QStringLiteral("demo"));
            // The lambda captures nothing, which matters for a coroutine: captures live in the
            // lambda object, not in the coroutine frame.
            next->client->setTransport([](HttpRequest) -> QCoro::Task<HttpResponse> {
                HttpResponse r;
                r.networkError = QStringLiteral("offline demo");
                co_return r;
            });
            next->store.write(QString::fromLatin1(AuthNotifier::kStoredSessionKey), storedOwnerSession());
            // Raw pointers into `next` stay valid after the move below, since moving the
            // unique_ptr leaves the DemoScope itself where it is.
            PowerSyncDb* db = next->db.get();
            auto repository = std::make_shared<AuthRepository>(next->client.get(), db);
            next->container = std::make_unique<vx::ProviderContainer>(std::vector<vx::Override>{
                powerSyncDbProvider.overrideWithValue(db),
                authRepositoryProvider.overrideWithValue(repository),
                warehouseRepositoryProvider.overrideWithValue(
                    std::make_shared<WarehouseRepository>(next->client.get(), db)),
                sharedPreferencesProvider.overrideWithValue(next->preferences.get()),
                secureStoreProvider.overrideWithValue(static_cast<SecureStore*>(&next->store))});
            scope = std::move(next);
        }
        ready(scope->container.get());
    } catch (const std::exception& e) {
        qCWarning(lcWarehousesDemo).noquote() << "demo company failed: " << e.what();
        ready(nullptr);
    }
}

}  // namespace

void withWarehousesDemoScope(std::function<void(vx::ProviderContainer*)> ready) {
    const QString kind = qEnvironmentVariable("VELKARO_WAREHOUSES_DEMO");
    if (kind.isEmpty()) {
        ready(nullptr);
        return;
    }
    // The task handle is dropped on return; a QCoro coroutine runs on without it, and the result
    // arrives through `ready`.
    [[maybe_unused]] auto task = openDemo(kind, std::move(ready));
}

}  // namespace velkaro::warehouses
