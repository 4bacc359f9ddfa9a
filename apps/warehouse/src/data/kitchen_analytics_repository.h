#pragma once

// The kitchen analytics' figures of one warehouse over all time, from the local database: revenue of
// the completed sales, the food cost of their lines that are not services, the operating expenses, the
// five best-selling items and the five largest expense groups. All five are read in one job on the
// database worker, so they describe the same moment.
//
// What counts, as the owner's figures have always counted it: a line without an item type is not food
// cost; an expense without a status or of another warehouse is not counted.

#include <qcorotask.h>
#include <QList>
#include <QString>

namespace velkaro {

class PowerSyncDb;
class SqliteConnection;

struct KitchenTopItem {
    QString productName;  // null when the lines carry no name
    double quantity = 0;
    double total = 0;  // selling price × quantity
};

struct KitchenExpenseGroup {
    QString employeeName;  // null: written without an employee
    QString comment;       // null: written without a comment
    double total = 0;
};

struct KitchenFigures {
    double revenue = 0;
    double foodCost = 0;
    double expenses = 0;
    QList<KitchenTopItem> topItems;          // largest quantity first, at most five
    QList<KitchenExpenseGroup> expenseGroups;  // largest total first, at most five
};

class KitchenAnalyticsRepository {
public:
    static constexpr int kListLimit = 5;

    // A null database fails every read.
    explicit KitchenAnalyticsRepository(PowerSyncDb* db) : m_db(db) {}

    // Throws the database's error when a statement fails.
    QCoro::Task<KitchenFigures> load(QString warehouseId);

    // The five reads on an open connection (the worker's, or a benchmark's).
    static KitchenFigures read(SqliteConnection& connection, const QString& warehouseId);

private:
    PowerSyncDb* m_db;
};

}  // namespace velkaro
