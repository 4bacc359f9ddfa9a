#pragma once

// Shared by the session tests: waiting for a task, a stored session text and an offline client.

#include "support/run_task.h"
#include "data/backend/supabase.h"
#include "providers/auth_provider.h"

#include <qcorotask.h>
#include <QDateTime>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <exception>
#include <optional>
#include <type_traits>

namespace authtest {

// Waits for a task, rethrowing what it threw.
template <class T>
T await(QCoro::Task<T> task) {
    return runTask(std::move(task));
}

inline constexpr auto kCompany = "c-1";

inline QJsonObject companyJson(const QString& id = kCompany) {
    return {{"id", id},
            {"title", "Тест"},
            {"created_at", "2025-01-01T00:00:00.000"},
            {"updated_at", "2025-01-01T00:00:00.000"}};
}

inline QJsonObject employeeJson(const QString& id, const QJsonValue& roleId, const QJsonValue& allowed = {}) {
    return {
        {"id", id},          {"company_id", kCompany},        {"name", "Айгуль"}, {"pin_code", "ABCD-1234"},
        {"role_id", roleId}, {"allowed_warehouses", allowed}, {"is_active", true}};
}

inline QJsonObject roleJson(const QString& id, const QString& pin = {}) {
    return {{"id", id},         {"company_id", kCompany},
            {"name", "Кассир"}, {"permissions", "{sales,clients}"},
            {"pin_code", pin},  {"is_system", false}};
}

inline QJsonObject warehouseJson(const QString& id, const QString& name) {
    return {{"id", id}, {"company_id", kCompany}, {"name", name}};
}

// A stored session as the notifier writes it, with members replaced and members left out.
inline QString storedSession(const QJsonObject& overrides = {}, const QStringList& without = {}) {
    QJsonObject s{{"company", companyJson()},
                  {"employee", employeeJson("e-1", "r-1")},
                  {"role", roleJson("r-1")},
                  {"warehouses", QJsonArray{warehouseJson("w-1", "Склад"), warehouseJson("w-2", "Магазин")}},
                  {"warehouseId", "w-1"},
                  {"mode", "employee"},
                  {"token", "t.o.k"},
                  {"expiresAt", double(QDateTime::currentSecsSinceEpoch() + 3600)}};
    for (auto it = overrides.begin(); it != overrides.end(); ++it) s.insert(it.key(), it.value());
    for (const QString& key : without) s.remove(key);
    return QString::fromUtf8(QJsonDocument(s).toJson(QJsonDocument::Compact));
}

// A client whose every request finds no server.
inline void makeOffline(velkaro::SupabaseClient& client) {
    client.setTransport([](velkaro::HttpRequest) -> QCoro::Task<velkaro::HttpResponse> {
        velkaro::HttpResponse r;
        r.networkError = "Connection refused";
        co_return r;
    });
}

}  // namespace authtest
