#include "data/sync/supabase_sync.h"

#include "common/error_text.h"
#include "data/backend/supabase.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QStringList>

#include <exception>

namespace velkaro {

namespace {

Q_LOGGING_CATEGORY(lcSupabaseSync, "velkaro.sync.backend")

bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Double:
        case QMetaType::Float:
            return true;
        default:
            return false;
    }
}

QJsonObject toJson(const QVariantMap& row) {
    return QJsonObject::fromVariantMap(row);
}

}  // namespace

SupabaseSync::SupabaseSync(SupabaseClient* client) : _supabase(client) {}

SupabaseClient& SupabaseSync::client() {
    if (!_supabase) throw std::logic_error("the backend mirror has no client");
    return *_supabase;
}

QVariantMap SupabaseSync::_sanitize(const QString& table, const QVariantMap& row) {
    QVariantMap out = row;
    for (auto it = out.begin(); it != out.end(); ++it) {
        if (!it.key().startsWith(QLatin1String("is_")) && it.key() != QLatin1String("salary_auto_deduct"))
            continue;
        if (!isNumber(it.value())) continue;
        const double n = it.value().toDouble();
        if (n == 1)
            it.value() = true;
        else if (n == 0)
            it.value() = false;
    }
    if (table == QLatin1String("warehouses"))
        out.remove(QStringLiteral("is_active"));
    else if (table == QLatin1String("categories"))
        out.remove(QStringLiteral("sort_order"));
    return out;
}

QCoro::Task<> SupabaseSync::upsert(QString table, QVariantMap row) {
    try {
        const QJsonObject clean = toJson(_sanitize(table, row));
        co_await client().from(table).upsert(clean).execute();
        qCDebug(lcSupabaseSync).noquote() << QStringLiteral("✅ SupabaseSync.upsert(%1) OK: %2")
                                                 .arg(table, row.value(QStringLiteral("id")).toString());
    } catch (const std::exception& e) {
        qCWarning(lcSupabaseSync).noquote()
            << QStringLiteral("❌ SupabaseSync.upsert(%1) FAILED: %2").arg(table, errorText(e));
        qCWarning(lcSupabaseSync).noquote()
            << QStringLiteral("   Data: ") + row.keys().join(QStringLiteral(", "));
    }
}

QCoro::Task<> SupabaseSync::update(QString table, QString id, QVariantMap row) {
    try {
        QVariantMap clean = _sanitize(table, row);
        clean.remove(QStringLiteral("id"));
        co_await client().from(table).update(toJson(clean)).eq(QStringLiteral("id"), id).execute();
    } catch (const std::exception& e) {
        qCWarning(lcSupabaseSync).noquote()
            << QStringLiteral("⚠️ SupabaseSync.update(%1, %2) error: %3").arg(table, id, errorText(e));
    }
}

QCoro::Task<> SupabaseSync::remove(QString table, QString id) {
    try {
        co_await client().from(table).remove().eq(QStringLiteral("id"), id).execute();
    } catch (const std::exception& e) {
        qCWarning(lcSupabaseSync).noquote()
            << QStringLiteral("⚠️ SupabaseSync.delete(%1, %2) error: %3").arg(table, id, errorText(e));
    }
}

QCoro::Task<> SupabaseSync::upsertAll(QString table, QList<QVariantMap> rows) {
    if (rows.isEmpty()) co_return;
    try {
        QJsonArray clean;
        for (const QVariantMap& row : rows) clean.append(toJson(_sanitize(table, row)));
        co_await client().from(table).upsert(clean).execute();
    } catch (const std::exception& e) {
        qCWarning(lcSupabaseSync).noquote()
            << QStringLiteral("⚠️ SupabaseSync.upsertAll(%1, %2 rows) error: %3")
                   .arg(table)
                   .arg(rows.size())
                   .arg(errorText(e));
    }
}

QCoro::Task<bool> SupabaseSync::tryPush(QString table, QString operation, QVariantMap row) {
    try {
        QVariantMap clean = _sanitize(table, row);
        if (operation == QLatin1String("update")) {
            const QVariant id = row.value(QStringLiteral("id"));
            if (!id.isValid() || id.isNull()) co_return false;
            clean.remove(QStringLiteral("id"));
            co_await client().from(table).update(toJson(clean)).eq(QStringLiteral("id"), id).execute();
        } else {
            co_await client().from(table).upsert(toJson(clean)).execute();
        }
        co_return true;
    } catch (const std::exception& e) {
        qCWarning(lcSupabaseSync).noquote()
            << QStringLiteral("❌ SupabaseSync.tryPush(%1/%2) FAILED: %3").arg(table, operation, errorText(e));
    }
    co_return false;
}

}  // namespace velkaro
