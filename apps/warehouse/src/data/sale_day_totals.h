#pragma once

// Per-day sums of the till's completed sales ("pos" or no type), kept by triggers on sales and
// sale_items and a fold of the rows inserted since the last (see foldSaleSummaries), so that every
// writer of those tables keeps them (the till, the pull's cache writer, a reset): the dashboard's key
// figures, its chart and the operations summary read a few rows per day instead of every sale and line of the
// period.
//
// A day is the first ten characters of created_at, compared as text with the period's bounds exactly
// as the statements over sales compare created_at, so a sale counts in the same period either way and
// no time zone enters the table. The chart needs a sale's local date as the time parser gives it; for
// a time written in the local form that is its text's date, except on a day whose clock changes (a
// time in the skipped hour cannot be read). So the chart's sums leave out the sales whose time is in
// any other form (counted in odd_times), and the chart reads the sales of such days, and of the days
// around a clock change, themselves.

#include <QString>
#include <QStringList>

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

// Beside them, kept the same way, month summaries that read over all sale types and companies:
//   sale_month_totals  completed sales per company ('' without one), warehouse (as above), month (the
//                      first seven characters of created_at, '' without one) and till (the till's or
//                      not): sales, revenue (their total_amount, NULL as 0)
//   sale_line_totals   the lines of completed sales per the same keys, name and type (product_name and
//                      item_type: '' for NULL, else '=' and the text): lines, qty, revenue
//                      (selling_price * quantity) and cost (cost_price * quantity), NULL as 0
inline constexpr const char* kSaleMonthTotals = "sale_month_totals";
inline constexpr const char* kSaleLineTotals = "sale_line_totals";

// And, for the dashboard's lists, per company, month and warehouse (as above; names and clients also
// under '*' for all warehouses together) of completed sales with a text time; month is the time's first seven characters when its first ten are not below that
// month's first day, else '' (such a company's periods are read from the lines):
//   sale_name_totals     till lines by name (as sale_line_totals keys it), kind ('g' for goods, typed
//                        "product" or not, else '=' and the type) and executor ('' but for a service:
//                        then as a name is keyed): lines, qty, revenue (selling_price * quantity),
//                        cost (COALESCE(cost_price, 0) * quantity), each sum with its count of values
//                        (qty_n, revenue_n; cost with qty_n), and last, the latest sale time
//   sale_product_totals  lines with a product of any completed sale by product (the id as text):
//                        lines, qty with qty_n, last
//   sale_client_totals   till sales with a client by client (as stored) and client_name (as a name is
//                        keyed): sales, spent (total_amount) with spent_n, last
inline constexpr const char* kSaleNameTotals = "sale_name_totals";
inline constexpr const char* kSaleProductTotals = "sale_product_totals";
inline constexpr const char* kSaleClientTotals = "sale_client_totals";

// The sales whose journal entry the per-day sums cannot stand for, by company and time: those not
// completed, and the completed ones with a time not in the local form or an amount that is not a
// number (the journal may skip them). A completed till sale outside it is counted by the sums and
// listed by the journal alike. The clause names the columns of `alias` (none: unqualified), in the
// index's own words, so that a statement naming it is served by the index; the index holds every
// column the journal's page reads of those sales, so the page reads them from the index alone.
inline constexpr const char* kSaleJournalOddIndex = "idx_sales_journal_odd";
QString saleJournalOddClause(const QString& alias);
QString journalOddIndexSql();

// Every table of the sums (with the folded rowids').
QStringList saleSummaryTables();

// A row inserted into sales or sale_items has its share left to one fold instead of kept by a
// trigger: inserts have none, so a pull's year of rows (and a till's sale) costs no more than the rows.
// Every row above the rowid its table was last folded to is pending; the update and delete triggers
// leave pending rows out (and the share of a sale or line paired with one), so a pending row changed
// or deleted is added as it then is, or not. foldSaleSummaries adds every pending row's share, each key
// once, and moves the folded rowids up to the tables' last rows: the pull when it ends, every reader
// of the sums before it reads, the schema at open.
//
// The statements that do it, to run in one transaction. foldSaleSummaries (in a transaction of its own
// unless one is open), when anything is pending, adds the rows up in the program when all of them are
// in the program's own form (see plain_sale_fold.h), and runs these otherwise.
QStringList saleSummaryFold();
void foldSaleSummaries(SqliteConnection& connection);

// Creates the table and its triggers when missing or written by another build, and then fills the
// table from the sales present. Also turns on recursive triggers for the connection, so that a row
// that INSERT OR REPLACE deletes leaves the sums too. Run at open, inside the schema's transaction.
void applySaleDayTotals(SqliteConnection& connection);

// The table's rows computed afresh from sales and sale_items, ordered by company_id, day, warehouse.
QString recomputedSaleDayTotalsSql();
// The month summaries computed afresh, ordered by their keys.
QString recomputedSaleMonthTotalsSql();
QString recomputedSaleLineTotalsSql();

}  // namespace velkaro
