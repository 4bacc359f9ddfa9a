/*
 * Works out the kitchen-mode flag from two sources of store category ids: a live local query and
 * one backend request per selected warehouse. Both feed the notifier, which reduces the ids to a
 * single bool. The provider first listens to the local stream, then applies a local list already
 * known, and last starts the request. Once the backend has answered, local deliveries are dropped.
 */
#include "providers/kitchen_mode_provider.h"

#include "app/error_hooks.h"
#include "common/error_text.h"
#include "data/backend/supabase.h"
#include "data/power_sync_db.h"
#include "providers/auth_provider.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

#include <memory>

namespace velkaro {

bool hasKitchenCategory(const QStringList& storeCategoryIds) {
    static const QStringList kitchen = {QStringLiteral("food"), QStringLiteral("cafe"),
                                        QStringLiteral("restaurant")};
    // One match is enough. An empty list gives false, and so does "Cafe", because case counts.
    for (const QString& id : storeCategoryIds)
        if (kitchen.contains(id, Qt::CaseSensitive)) return true;
    return false;
}

const vx::Family<vx::StreamProvider<QStringList>, QString> warehouseCategoriesProvider{
    "warehouseCategories",
    [](vx::Ref& ref, const QString& warehouseId, vx::StreamSink<QStringList> sink) {
        PowerSyncDb* db = nullptr;
        // A database that cannot be obtained becomes a stream error, so listeners see an error
        // state instead of an exception.
        try {
            db = ref.read(powerSyncDbProvider);
        } catch (const std::exception& e) {
            sink.addError(errorText(e));
            return;
        }
        auto watch = std::make_shared<vx::Subscription>(db->watch(
            QStringLiteral("SELECT store_category_id FROM warehouse_store_categories WHERE warehouse_id = ?"),
            {warehouseId},
            [sink](const Rows& rows) {
                QStringList ids;
                ids.reserve(rows.size());
                for (const Row& row : rows)
                    ids.append(row.value(QStringLiteral("store_category_id")).toString());
                sink.add(std::move(ids));
            },
            [sink](const QString& message) { sink.addError(message); }));
        // This callback's copy of the pointer keeps the subscription alive after the function
        // returns, until disposal closes it.
        ref.onDispose([watch] { watch->close(); });
    },
    true};

void KitchenModeNotifier::applyLocalCategories(const QStringList& storeCategoryIds) {
    if (m_backendAnswered) return;
    apply(hasKitchenCategory(storeCategoryIds));
}

void KitchenModeNotifier::applyBackendCategories(const QStringList& storeCategoryIds) {
    // Even an empty list counts as an answer: if a local "food" had given true, the flag turns
    // false here and later local lists are ignored.
    m_backendAnswered = true;
    apply(hasKitchenCategory(storeCategoryIds));
}

void KitchenModeNotifier::apply(bool kitchen) {
    if (kitchen != state()) setState(kitchen);
}

QCoro::Task<> _fetchDirect(QPointer<KitchenModeNotifier> notifier, SupabaseClient* client,
                           QString warehouseId) {
    try {
        PostgrestQuery query = client->from(QStringLiteral("warehouse_store_categories"));
        query.select(QStringLiteral("store_category_id")).eq(QStringLiteral("warehouse_id"), warehouseId);
        const QJsonValue rows = co_await query.execute();
        // The notifier may be destroyed while the request is waiting; the QPointer is then null.
        if (!notifier) co_return;
        QStringList ids;
        for (const QJsonValue& row : rows.toArray())
            ids.append(row.toObject().value(QStringLiteral("store_category_id")).toString());
        notifier->applyBackendCategories(ids);
    } catch (...) {
        // Unreachable backend: the local answer stands.
    }
}

const vx::NotifierProvider<KitchenModeNotifier> isKitchenModeProvider{
    "isKitchenMode", [](vx::Ref& ref) {
        auto notifier = std::make_unique<KitchenModeNotifier>(false);
        // Watching the id builds a new notifier for another warehouse, so m_backendAnswered starts
        // at false again.
        const std::optional<QString> warehouseId = ref.watch(selectedWarehouseIdProvider);
        if (!warehouseId) return notifier;

        QPointer<KitchenModeNotifier> target = notifier.get();
        const auto& categories = warehouseCategoriesProvider(*warehouseId);
        ref.listen(categories, [target](const vx::AsyncValue<QStringList>& value) {
            // Loading and error states leave the flag as it was.
            if (target && value.kind() == vx::AsyncValue<QStringList>::Kind::Data)
                target->applyLocalCategories(value.value());
        });
        // The first value: the local list when it is already known, else false.
        if (const auto known = ref.read(categories); known.kind() == vx::AsyncValue<QStringList>::Kind::Data)
            notifier->applyLocalCategories(known.value());

        SupabaseClient* client = nullptr;
        try {
            client = ref.read(supabaseClientProvider);
        } catch (const std::exception&) {
            return notifier;  // no backend client: local answers only
        }
        // The coroutine takes its parameters by value, so the id stays valid after this callback
        // returns.
        spawn(_fetchDirect(target, client, *warehouseId));
        return notifier;
    }};

}  // namespace velkaro
