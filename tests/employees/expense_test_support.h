#pragma once

// Shared by the employee activity and expense tests: one device with a fresh local database, its
// write queue and the employee store, over a backend client that passes requests to velkaro-backend
// only while `offline` is false; and a provider scope signed in over that device.

#include "support/run_task.h"
#include "support/test_snack_bars.h"
#include "data/backend/supabase.h"
#include "data/employee_repository.h"
#include "data/local_schema.h"
#include "data/power_sync_db.h"
#include "data/sync/supabase_sync.h"
#include "data/sync/sync_outbox.h"
#include "models/company.h"
#include "providers/auth_provider.h"
#include "providers/employee_provider.h"
#include "providers/employee_repository_provider.h"
#include "providers/inventory_provider.h"

#include <QTemporaryDir>
#include <QtTest/QtTest>

#include <memory>

namespace expense_test {

template <class T>
T run(QCoro::Task<T>&& task) {
    return runTask(std::move(task));
}

struct Device {
    QTemporaryDir dir;
    std::unique_ptr<velkaro::PowerSyncDb> db;
    velkaro::SupabaseClient client;
    velkaro::SupabaseSync sync{&client};
    std::unique_ptr<velkaro::SyncOutbox> outbox;
    std::shared_ptr<velkaro::EmployeeRepository> repository;
    bool offline = true;

    // Without `online` the device never reaches a backend.
    explicit Device(const QString& company, velkaro::SupabaseClient* online = nullptr)
        : client(online ? online->baseUrl() : QUrl(QStringLiteral("http://127.0.0.1:1")),
                 online ? online->publicKey() : QStringLiteral("public-key")) {
        if (online && online->hasSessionToken()) client.setSessionToken(online->accessToken());
        db = runTask(velkaro::PowerSyncDb::open(dir.filePath(QStringLiteral("velkaro.db"))));
        runTask(db->execute(QString::fromLatin1(velkaro::kSyncOutboxDdl)));
        client.setTransport([this, online](velkaro::HttpRequest request) -> QCoro::Task<velkaro::HttpResponse> {
            if (offline || !online) co_return velkaro::HttpResponse{0, QStringLiteral("Connection refused"), {}, {}};
            velkaro::HttpResponse response = co_await online->send(std::move(request));
            co_return response;
        });
        outbox = std::make_unique<velkaro::SyncOutbox>(db.get(), &sync);
        outbox->setCompany(company);
        repository = std::make_shared<velkaro::EmployeeRepository>(&client, velkaro::EmployeeRepository::UuidGenerator{},
                                                                   db.get(), outbox.get());
    }
    ~Device() { settle(); }

    velkaro::Rows rows(const QString& sql, const QVariantList& params = {}) {
        return runTask(db->getAll(sql, params));
    }
    QVariant value(const QString& sql, const QVariantList& params = {}) {
        const velkaro::Rows r = rows(sql, params);
        return r.isEmpty() ? QVariant() : r.first().first();
    }
    int pending() {
        return value(QStringLiteral("SELECT count(*) FROM sync_outbox WHERE synced_at IS NULL")).toInt();
    }
    void exec(const QString& sql, const QVariantList& params = {}) { runTask(db->execute(sql, params)); }
    // Waits for the flush that a write started.
    void settle() {
        QTest::qWait(1);
        (void)QTest::qWaitFor([this] { return !outbox->isFlushing(); }, 10000);
    }
};

inline velkaro::Company company(const QString& id, const QString& title = QStringLiteral("Тест")) {
    velkaro::Company::Data d;
    d.id = id;
    d.title = title;
    return velkaro::Company(d);
}

// A scope signed in as the company over the device's store, following its database; extra overrides
// last.
inline std::unique_ptr<vx::ProviderContainer> scope(Device& device, const QString& companyId,
                                                    std::vector<vx::Override> extra = {}) {
    std::vector<vx::Override> overrides{
        testing::snackBarsOverride(),
        velkaro::supabaseClientProvider.overrideWithValue(&device.client),
        velkaro::powerSyncDbProvider.overrideWithValue(device.db.get()),
        velkaro::syncOutboxProvider.overrideWithValue(device.outbox.get()),
        velkaro::employeeRepositoryProvider.overrideWithValue(device.repository),
        velkaro::currentCompanyProvider.overrideWithValue(std::optional(company(companyId))),
        velkaro::tableChangeSourceProvider.overrideWithValue(velkaro::noTableChanges())};
    for (auto& o : extra) overrides.push_back(std::move(o));
    return std::make_unique<vx::ProviderContainer>(std::move(overrides));
}

}  // namespace expense_test
