#pragma once

// Shared by the services tests: a fresh local database with the write queue, a backend client that
// either passes requests to velkaro-backend or answers none (offline), and a provider scope signed in
// as one company over them.

#include "support/run_task.h"
#include "support/test_snack_bars.h"
#include "data/backend/supabase.h"
#include "data/local_schema.h"
#include "data/power_sync_db.h"
#include "data/service_repository.h"
#include "data/sync/supabase_sync.h"
#include "data/sync/sync_outbox.h"
#include "models/company.h"
#include "providers/auth_provider.h"
#include "providers/inventory_provider.h"
#include "providers/service_provider.h"
#include "providers/service_repository_provider.h"

#include <QTemporaryDir>
#include <QtTest/QtTest>

#include <memory>

namespace services_test {

template <class T>
T run(QCoro::Task<T>&& task) {
    return runTask(std::move(task));
}

inline QString snack() {
    auto* s = &testing::snackBars();
    return s->isVisible() ? s->message() : QString();
}
inline void clearSnack() {
    (&testing::snackBars())->hide();
}

// One device: its database, write queue and service store, over a client that reaches the backend
// only while `offline` is false (then through `online`, when given).
struct Device {
    QTemporaryDir dir;
    std::unique_ptr<velkaro::PowerSyncDb> db;
    velkaro::SupabaseClient client;
    velkaro::SupabaseSync sync{&client};
    std::unique_ptr<velkaro::SyncOutbox> outbox;
    std::shared_ptr<velkaro::ServiceRepository> repository;
    bool offline = true;
    int requests = 0;  // requests that reached the backend

    // With `online`, the same address and keys as that client, so addresses made here (a photo's)
    // are the backend's.
    explicit Device(const QString& company, velkaro::SupabaseClient* online = nullptr)
        : client(online ? online->baseUrl() : QUrl(QStringLiteral("http://127.0.0.1:1")),
                 online ? online->publicKey() : QStringLiteral("public-key")) {
        if (online && online->hasSessionToken()) client.setSessionToken(online->accessToken());
        db = runTask(velkaro::PowerSyncDb::open(dir.filePath(QStringLiteral("velkaro.db"))));
        runTask(db->execute(QString::fromLatin1(velkaro::kSyncOutboxDdl)));
        client.setTransport([this, online](velkaro::HttpRequest request) -> QCoro::Task<velkaro::HttpResponse> {
            if (offline || !online) co_return velkaro::HttpResponse{0, QStringLiteral("Connection refused"), {}, {}};
            ++requests;
            velkaro::HttpResponse response = co_await online->send(std::move(request));
            co_return response;
        });
        outbox = std::make_unique<velkaro::SyncOutbox>(db.get(), &sync);
        outbox->setCompany(company);
        repository = std::make_shared<velkaro::ServiceRepository>(&client, db.get(), outbox.get());
    }
    ~Device() {
        QTest::qWait(1);
        (void)QTest::qWaitFor([this] { return !outbox->isFlushing(); }, 10000);
    }

    velkaro::Rows rows(const QString& sql, const QVariantList& params = {}) {
        return runTask(db->getAll(sql, params));
    }
    QVariant value(const QString& sql, const QVariantList& params = {}) {
        const velkaro::Rows r = rows(sql, params);
        return r.isEmpty() ? QVariant() : r.first().first();
    }
    int pending() { return value(QStringLiteral("SELECT count(*) FROM sync_outbox WHERE synced_at IS NULL")).toInt(); }
    void settle() {
        QTest::qWait(1);
        (void)QTest::qWaitFor([this] { return !outbox->isFlushing(); }, 10000);
    }
};

inline velkaro::Company company(const QString& id) {
    velkaro::Company::Data d;
    d.id = id;
    d.title = QStringLiteral("Тест");
    return velkaro::Company(d);
}

// A scope signed in as `companyId` (none: nobody) over the device's store; extra overrides last.
inline std::unique_ptr<vx::ProviderContainer> scope(Device& device, std::optional<QString> companyId,
                                                    std::vector<vx::Override> extra = {}) {
    std::vector<vx::Override> overrides{
        testing::snackBarsOverride(),
        velkaro::supabaseClientProvider.overrideWithValue(&device.client),
        velkaro::serviceRepositoryProvider.overrideWithValue(device.repository),
        velkaro::currentCompanyProvider.overrideWithValue(companyId ? std::optional(company(*companyId))
                                                                    : std::nullopt),
        velkaro::tableChangeSourceProvider.overrideWithValue(velkaro::noTableChanges())};
    for (auto& o : extra) overrides.push_back(std::move(o));
    return std::make_unique<vx::ProviderContainer>(std::move(overrides));
}

}  // namespace services_test
