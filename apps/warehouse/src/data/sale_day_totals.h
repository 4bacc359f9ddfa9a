#pragma once

// Per-day sums of the till's completed sales ("pos" or no type), kept by triggers on sales and
// sale_items, so that every writer of those tables keeps them (the till, the pull's cache writer, a
// reset): the dashboard's key figures, its chart and the operations summary read a few rows per day
// instead of every sale and line of the period.
//
// A day is the first ten characters of created_at, compared as text with the period's bounds exactly
// as the statements over sales compare created_at, so a sale counts in the same period either way and
// no time zone enters the table. The chart needs a sale's local date as the time parser gives it; for
// a time written in the local form that is its text's date, except on a day whose clock changes (a
// time in the skipped hour cannot be read). So the chart's sums leave out the sales whose time is in
// any other form (counted in odd_times), and the chart reads the sales of such days, and of the days
// around a clock change, themselves.

#include <QString>

namespace velkaro {

class SqliteConnection;

// The table's columns after company_id, warehouse (warehouseKey) and day.
//   sales          completed till sales of the day
//   revenue        their total_amount (NULL as 0)
//   goods_cost     their lines' cost_price * quantity (NULL as 0)
//   chart_revenue  total_amount of those with a total above 0 and a time in the local form
//   odd_times      those with a total above 0 and a time in any other form
inline constexpr const char* kSaleDayTotals = "sale_day_totals";

// "warehouse = 'w' || ?": the table keeps a warehouse id as 'w' followed by the id, and '' for a sale
// without one, which a warehouse's figures never include.
QString saleDayWarehouseClause();

// Creates the table and its triggers when missing or written by another build, and then fills the
// table from the sales present. Also turns on recursive triggers for the connection, so that a row
// that INSERT OR REPLACE deletes leaves the sums too. Run at open, inside the schema's transaction.
void applySaleDayTotals(SqliteConnection& connection);

// The table's rows computed afresh from sales and sale_items, ordered by company_id, day, warehouse.
QString recomputedSaleDayTotalsSql();

}  // namespace velkaro
