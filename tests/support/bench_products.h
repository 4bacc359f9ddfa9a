/*
 * Builds a catalogue in which names, codes, prices and stock are computed from a row's index, so
 * the same arguments send the same rows. The warehouse row is sent first, then the products that
 * carry its id, page by page.
 */
#pragma once

// The benchmarks' catalogue: product names as a shop's read, and one warehouse of them on the backend,
// written in pages of 5 000 rows.

#include "data/backend/supabase.h"
#include "support/run_task.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <algorithm>

namespace velkaro::test {

// The number keeps names distinct though the ten words repeat: 12 gives "Чай чёрный 12". `i` must
// not be negative, as it indexes the array.
inline QString benchProductName(int i) {
    static const char* const kNames[] = {
        "Вода минеральная",   "Сок яблочный", "Чай чёрный",          "Рис девзира", "Мука",
        "Масло подсолнечное", "Сахар",        "Средство для посуды", "Порошок",     "Хлеб"};
    return QStringLiteral("%1 %2").arg(QString::fromUtf8(kNames[i % 10])).arg(i);
}

// The warehouse `warehouse` named `name` of `company`, with `count` products whose ids start with `runId`.
inline void seedBenchWarehouse(SupabaseClient& client, const QString& company, const QString& warehouse,
                               const QString& name, const QString& runId, int count) {
    PostgrestQuery w = client.from(QStringLiteral("warehouses"));
    w.upsert(QJsonObject{{"id", warehouse},
                         {"organization_id", company},
                         {"name", name},
                         {"created_at", "2025-01-10T09:00:00.000000"}});
    runTask(w.execute());
    // A count of 12000 makes pages from 0, 5000 and 10000, the last cut to 2000 rows; a count of 0
    // sends the warehouse alone.
    for (int from = 0; from < count; from += 5000) {
        QJsonArray rows;
        // Row 750 gets SKU-000750, cost 260, price 65 and quantity 150: the remainders wrap
        // separately, so a price can be below its cost.
        for (int i = from; i < std::min(count, from + 5000); ++i)
            rows.append(QJsonObject{{"id", QStringLiteral("%1-p%2").arg(runId).arg(i)},
                                    {"company_id", company},
                                    {"warehouse_id", warehouse},
                                    {"name", benchProductName(i)},
                                    {"sku", QStringLiteral("SKU-%1").arg(i, 6, 10, QLatin1Char('0'))},
                                    {"barcode", QStringLiteral("487%1").arg(i, 10, 10, QLatin1Char('0'))},
                                    {"cost_price", 10.0 + i % 500},
                                    {"selling_price", 15.0 + i % 700},
                                    {"quantity", i % 300},
                                    {"min_stock", 10},
                                    {"created_at", "2025-01-10T09:00:00.000000"},
                                    {"updated_at", "2025-01-10T09:00:00.000000"}});
        PostgrestQuery insert = client.from(QStringLiteral("products"));
        // Product ids hold only `runId` and the index, so two warehouses need different `runId`s
        // to keep their rows apart.
        insert.upsert(rows);
        runTask(insert.execute());
    }
}

}  // namespace velkaro::test
