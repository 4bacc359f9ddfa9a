#pragma once

// The sale sums' fold done in the program in one read of the pending rows: a pull's year of sales and
// lines is added up in hash maps and written key by key in the keys' order, instead of each summary
// computing every line's keys again and sorting them. It takes only rows in the form the program's own
// writers give them (texts as text, numbers as numbers, a time in the local form), for which its
// figures are those of the fold's statements; a batch with any other row is left to the statements.

#include <QtGlobal>

namespace velkaro {

class SqliteConnection;

// Adds the share of the sales above rowid `sales` and the lines above rowid `lines` (a pending sale
// with all its lines, a pending line of an older sale with that sale's keys) to every sum, inside the
// caller's transaction, and gives true. Gives false, having written nothing, when one of those rows
// (or the sale of such a line) is in another form or a whole-number sum would overflow.
bool foldPlainSales(SqliteConnection& connection, qint64 sales, qint64 lines);

}  // namespace velkaro
