#include "data/kitchen_analytics_repository.h"

#include "data/power_sync_db.h"
#include "data/sale_day_totals.h"
#include "data/sqlite_connection.h"

#include <sqlite3.h>

#include <algorithm>
#include <stdexcept>

namespace velkaro {

namespace {

// The warehouse's rows of the month summaries of the sales and their lines (data/sale_day_totals.h),
// which hold every completed sale whatever its company or type: a year of a busy café is a few rows
// per dish and month instead of every line.
const char* const kWarehouse = "warehouse = 'w' || ?";

// A column's text, or a null string for SQL NULL.
QString text(sqlite3_stmt* row, int column) {
    if (sqlite3_column_type(row, column) == SQLITE_NULL) return {};
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    return QString::fromUtf8(data, sqlite3_column_bytes(row, column));
}

// A single sum; no row or NULL gives 0.
double sum(SqliteConnection& c, const QString& statement, const QVariantList& params) {
    double total = 0;
    c.each(statement, params, [&](sqlite3_stmt* row) { total = sqlite3_column_double(row, 0); });
    return total;
}

}  // namespace

KitchenFigures KitchenAnalyticsRepository::read(SqliteConnection& c, const QString& warehouseId) {
    // The month summaries' pending rows (inserted since their last fold) are added before they are read.
    foldSaleSummaries(c);
    const QVariantList params{warehouseId};
    KitchenFigures f;
    f.revenue = sum(c, QStringLiteral("SELECT TOTAL(revenue) FROM sale_month_totals WHERE ") + QLatin1String(kWarehouse),
                    params);
    // "!=" leaves out the expenses without a status as well as the rejected ones.
    const QString counted = QStringLiteral("FROM employee_expenses WHERE warehouse_id = ? AND status != 'rejected'");
    f.expenses = sum(c, QStringLiteral("SELECT SUM(amount) AS total ") + counted, params);
    // Food cost and the top items in one pass over the summarised lines: each name's quantity, revenue
    // and cost, the cost of the lines typed other than a service only ('' is a line without a type).
    QList<KitchenTopItem> items;
    c.each(QStringLiteral("SELECT CASE name WHEN '' THEN NULL ELSE substr(name, 2) END, SUM(qty), TOTAL(revenue), "
                          "TOTAL(CASE WHEN type NOT IN ('', '=service') THEN cost END) FROM sale_line_totals WHERE ") +
               QLatin1String(kWarehouse) + QStringLiteral(" GROUP BY name"),
           params, [&](sqlite3_stmt* row) {
               items.append({text(row, 0), sqlite3_column_double(row, 1), sqlite3_column_double(row, 2)});
               f.foodCost += sqlite3_column_double(row, 3);
           });
    std::stable_sort(items.begin(), items.end(),
                     [](const KitchenTopItem& a, const KitchenTopItem& b) { return a.quantity > b.quantity; });
    f.topItems = items.mid(0, kListLimit);
    const QVariantList limited{warehouseId, kListLimit};
    c.each(QStringLiteral("SELECT employee_name, SUM(amount) AS total, comment ") + counted +
               QStringLiteral(" GROUP BY employee_name, comment ORDER BY total DESC LIMIT ?"),
           limited, [&](sqlite3_stmt* row) {
               f.expenseGroups.append({text(row, 0), text(row, 2), sqlite3_column_double(row, 1)});
           });
    return f;
}

QCoro::Task<KitchenFigures> KitchenAnalyticsRepository::load(QString warehouseId) {
    if (!m_db) throw std::runtime_error("no local database");
    // Named: GCC 12 destroys a temporary lambda in a co_await expression twice.
    auto job = [warehouseId](SqliteConnection& c) { return read(c, warehouseId); };
    co_return co_await m_db->read<KitchenFigures>(job);
}

}  // namespace velkaro
