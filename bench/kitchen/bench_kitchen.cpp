// The kitchen analytics over a fixed-seed year of a busy café in the local schema (on disk, WAL): the
// dashboard's trading generator sells a menu of dishes (with services and untyped lines among them)
// in the café and a second warehouse, about 160 orders a day in the café; on top of it the café's
// table orders (about 150 a day, most paid, some still open or cancelled) and its staff expenses
// with names, comments and every kind of status. The five figures are read through the repository
// (one job on the database worker), cold (a fresh connection) and warm, median of 5; against the
// same five statements run by hand with raw sqlite3 on the same file. Both answers must agree.
//
//   bench_kitchen [folder]   (a temporary folder by default)

#include "dashboard_demo_data.h"
#include "data/kitchen_analytics_repository.h"
#include "data/power_sync_db.h"
#include "support/run_task.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace velkaro;

namespace {

// The one warehouse the figures are asked for: it is bound as the sole parameter of the
// hand-written statements and passed to the repository, so both sides read the same rows.
const QString kCafe = QStringLiteral("w1");
// Fixed instead of read from the clock, so the rows do not depend on the day of the run. With
// kDays the table orders cover 2025-12-15 to 2026-12-14.
const QDate kToday(2026, 12, 14);
constexpr int kDays = 365;
constexpr int kTableOrdersPerDay = 150;

const char* const kDishes[] = {"Плов", "Лагман", "Манты", "Самса", "Шашлык", "Борщ", "Чучвара", "Бешбармак",
                               "Салат Цезарь", "Оливье", "Чай зелёный", "Чай чёрный", "Кофе американо",
                               "Капучино", "Компот", "Лепёшка", "Куурдак", "Ашлям-фу", "Гуляш", "Шорпо"};

// Prices climb in steps of 30 and start over after twelve dishes: dish 0 costs 80, dish 11 costs
// 410, dish 12 costs 80 again. The cost is 38 % of the price rounded to a whole number, so 80
// gives 30 and 410 gives 156.
QList<demo::DemoProduct> menu() {
    QList<demo::DemoProduct> out;
    int i = 0;
    for (const char* dish : kDishes) {
        const double price = 80 + 30 * (i % 12);
        out.append({QStringLiteral("dish-%1").arg(i), QString::fromUtf8(dish), price, std::round(price * 0.38)});
        ++i;
    }
    return out;
}

// secs counts from midnight and must stay below 86400, since QTime wraps round to the same day's
// start. The zeros after zzz are literal and pad milliseconds to six digits: 20 * 3600 + 3 on
// kToday gives 2026-12-14T20:00:03.000000.
QString at(QDate day, int secs) {
    return QDateTime(day, QTime(0, 0).addSecs(secs)).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz000"));
}

// Needs the schema to be in place at path already. The trading rows go in first, then the table
// orders and expenses are added through a second set of statements on their own connection.
void generate(const QString& path) {
    const QList<demo::DemoProduct> dishes = menu();
    demo::TradingPlan plan;
    plan.warehouses = {kCafe, QStringLiteral("w2")};
    plan.today = kToday;
    plan.days = kDays;
    plan.salesPerDay = 320;
    plan.catalogue = dishes;
    plan.services = {QStringLiteral("Доставка"), QStringLiteral("Обслуживание банкета")};
    const demo::TradingCounts n = demo::generateTrading(path, plan);

    // Table orders and the café's expenses, as the waiter terminal and the staff screen write them.
    demo::RawDb raw(path);
    // The fixed seed makes the rows repeatable, but the order of the draws counts as well: one
    // draw added, removed or moved changes all the data after it. Draws inside the braced lists
    // below run left to right, as the language guarantees for such lists.
    QRandomGenerator rng(20261216);
    // One transaction holds all the inserts; without it SQLite would commit each of the 54 750
    // orders, and each of their lines, separately.
    raw.exec("BEGIN");
    sqlite3_stmt* sale = raw.prepare(QStringLiteral(
        "INSERT INTO sales (id, company_id, warehouse_id, client_name, total_amount, status, notes, created_at) "
        "VALUES (?, 'co-1', ?, ?, ?, ?, ?, ?)"));
    sqlite3_stmt* item = raw.prepare(QStringLiteral(
        "INSERT INTO sale_items (id, sale_id, product_id, product_name, quantity, selling_price, cost_price, "
        "item_type, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, 'dish', ?)"));
    sqlite3_stmt* expense = raw.prepare(QStringLiteral(
        "INSERT INTO employee_expenses (id, company_id, warehouse_id, employee_id, employee_name, amount, comment, "
        "status, created_at) VALUES (?, 'co-1', ?, ?, ?, ?, ?, ?, ?)"));
    // Repetition is the weighting: 8 of the 11 entries are completed, so about 109 of a day's 150
    // table orders reach the revenue.
    const QStringList statuses{"completed", "completed", "completed", "completed", "completed", "completed",
                               "completed", "completed", "pending", "ready", "cancelled"};
    const QStringList staff{"Айгуль", "Эрмек", "Азамат", "Нургуль", "Бакыт"};
    const QStringList comments{"Газ", "Продукты на рынке", "Такси", "Уборка", "Ремонт плиты", "Посуда"};
    // Of the four, active and approved count as expenses. In SQL a NULL status compared with
    // 'rejected' gives NULL, not true, so those rows drop out along with the rejected ones.
    const QVariantList expenseStatuses{QStringLiteral("active"), QStringLiteral("approved"),
                                       QStringLiteral("rejected"), QVariant()};
    qint64 orders = 0;
    for (int d = kDays - 1; d >= 0; --d) {
        const QDate day = kToday.addDays(-d);
        for (int k = 0; k < kTableOrdersPerDay; ++k) {
            const QString id = QStringLiteral("t%1-%2").arg(d).arg(k);
            // Falls between 10:00:00 and 21:59:59. The order and its lines share this one time.
            const QString time = at(day, 10 * 3600 + int(rng.bounded(12 * 3600)));
            const int lines = 1 + int(rng.bounded(5));
            double total = 0;
            // The lines are written before their order because the order's total is summed here:
            // two of dish 0 at 80 and one of dish 1 at 110 make 270. A dish may come up twice in
            // an order, so the line id ends in j and not in the dish.
            for (int j = 0; j < lines; ++j) {
                const demo::DemoProduct& dish = dishes[int(rng.bounded(int(dishes.size())))];
                const int qty = 1 + int(rng.bounded(3));
                total += qty * dish.price;
                demo::bindAll(item, {QStringLiteral("%1-%2").arg(id).arg(j), id, dish.id, dish.name, qty, dish.price,
                                     dish.cost, time});
                // The loop calls no sqlite3_reset itself, and SQLite refuses new values on a
                // statement that was stepped and not reset, so running it again relies on bindAll.
                sqlite3_step(item);
            }
            // Three orders in four get no note, as bounded(4) is zero for one value of four. The
            // tables run from 1 to 6, so k = 7 sits at table 2.
            demo::bindAll(sale, {id, kCafe, QStringLiteral("Стол №%1").arg(1 + k % 6), total,
                                 statuses[int(rng.bounded(int(statuses.size())))],
                                 rng.bounded(4) ? QVariant() : QVariant(QStringLiteral("Без лука")), time});
            sqlite3_step(sale);
            ++orders;
        }
        for (int k = 0; k < 6; ++k) {
            // The bound is one above the list size, and that extra value means none: with five
            // people, who = 5 leaves both the employee id and the name null. The comment is drawn
            // the same way, with 6 for none.
            const int who = int(rng.bounded(int(staff.size()) + 1));
            const int what = int(rng.bounded(int(comments.size()) + 1));
            // The sixth expense of a day has no warehouse, so the filter on warehouse_id must
            // leave it out of the café's figures.
            demo::bindAll(expense, {QStringLiteral("ke%1-%2").arg(d).arg(k), k == 5 ? QVariant() : QVariant(kCafe),
                                    who < staff.size() ? QVariant(QStringLiteral("e%1").arg(who)) : QVariant(),
                                    who < staff.size() ? QVariant(staff[who]) : QVariant(),
                                    double(200 + rng.bounded(3000)),
                                    what < comments.size() ? QVariant(comments[what]) : QVariant(),
                                    expenseStatuses[int(rng.bounded(int(expenseStatuses.size())))],
                                    at(day, 20 * 3600 + k)});
            sqlite3_step(expense);
        }
    }
    sqlite3_finalize(sale);
    sqlite3_finalize(item);
    sqlite3_finalize(expense);
    raw.exec("COMMIT");
    // Run after the commit so that the statistics describe the full tables. They are stored in the
    // database file, so connections opened later plan their queries with them.
    raw.exec("ANALYZE");
    std::printf("data: %lld sales and %lld lines in two warehouses, %lld table orders in the café\n", n.sales, n.lines,
                orders);
}

// ---- the same figures by hand ----

QString text(sqlite3_stmt* st, int column) {
    // Expenses without a name or comment form groups of their own, so NULL does reach this point;
    // it becomes a null string.
    if (sqlite3_column_type(st, column) == SQLITE_NULL) return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, column)));
}

// The reference answer for agree(). These statements define what the figures mean here, so a
// change to the repository's rules has to be made in both places or the run reports DIFFER.
KitchenFigures byHand(demo::RawDb& raw) {
    KitchenFigures f;
    // Prepares, binds, reads and finalizes one statement per call. The café id is the only value
    // bound, so each statement passed in must have exactly one placeholder.
    const auto run = [&raw](const char* sql, const std::function<void(sqlite3_stmt*)>& row) {
        sqlite3_stmt* st = raw.prepare(QString::fromUtf8(sql));
        demo::bindAll(st, {kCafe});
        while (sqlite3_step(st) == SQLITE_ROW) row(st);
        sqlite3_finalize(st);
    };
    // With no matching row SUM gives NULL, which sqlite3_column_double reads as 0.
    run("SELECT SUM(total_amount) FROM sales WHERE warehouse_id = ? AND status = 'completed'",
        [&](sqlite3_stmt* st) { f.revenue = sqlite3_column_double(st, 0); });
    // The != test also drops lines whose item_type is NULL, so untyped lines add to the revenue
    // through their sale but not to the food cost.
    run("SELECT SUM(si.cost_price * si.quantity) FROM sale_items si JOIN sales s ON si.sale_id = s.id "
        "WHERE s.warehouse_id = ? AND s.status = 'completed' AND si.item_type != 'service'",
        [&](sqlite3_stmt* st) { f.foodCost = sqlite3_column_double(st, 0); });
    run("SELECT SUM(amount) FROM employee_expenses WHERE warehouse_id = ? AND status != 'rejected'",
        [&](sqlite3_stmt* st) { f.expenses = sqlite3_column_double(st, 0); });
    // There is no item_type filter here, so services can rank among the dishes. Grouping is by
    // name, which merges lines that share a name under different product ids.
    run("SELECT si.product_name, SUM(si.quantity) AS qty, SUM(si.selling_price * si.quantity) FROM sale_items si "
        "JOIN sales s ON si.sale_id = s.id WHERE s.warehouse_id = ? AND s.status = 'completed' "
        "GROUP BY si.product_name ORDER BY qty DESC LIMIT 5",
        [&](sqlite3_stmt* st) {
            f.topItems.append({text(st, 0), sqlite3_column_double(st, 1), sqlite3_column_double(st, 2)});
        });
    // GROUP BY treats NULLs as equal, so nameless expenses with the same comment form one group.
    run("SELECT employee_name, comment, SUM(amount) AS total FROM employee_expenses "
        "WHERE warehouse_id = ? AND status != 'rejected' GROUP BY employee_name, comment ORDER BY total DESC LIMIT 5",
        [&](sqlite3_stmt* st) { f.expenseGroups.append({text(st, 0), text(st, 1), sqlite3_column_double(st, 2)}); });
    return f;
}

// Sums of doubles can differ in the last digits when rows are added in another order. The
// tolerance is relative to a, with a floor for small values: 50 000 000 allows a difference of 50,
// and 0.2 allows 0.000001.
bool near(double a, double b) {
    return std::abs(a - b) <= 1e-6 * std::max(1.0, std::abs(a));
}

// The sizes are compared first, and ok guards both loops, so b is not indexed past its end. Lists
// are matched position by position, which makes the ranking part of the answer.
bool agree(const KitchenFigures& a, const KitchenFigures& b) {
    bool ok = near(a.revenue, b.revenue) && near(a.foodCost, b.foodCost) && near(a.expenses, b.expenses) &&
              a.topItems.size() == b.topItems.size() && a.expenseGroups.size() == b.expenseGroups.size();
    for (qsizetype i = 0; ok && i < a.topItems.size(); ++i)
        ok = a.topItems[i].productName == b.topItems[i].productName && near(a.topItems[i].quantity, b.topItems[i].quantity) &&
             near(a.topItems[i].total, b.topItems[i].total);
    for (qsizetype i = 0; ok && i < a.expenseGroups.size(); ++i)
        ok = a.expenseGroups[i].employeeName == b.expenseGroups[i].employeeName &&
             a.expenseGroups[i].comment == b.expenseGroups[i].comment &&
             near(a.expenseGroups[i].total, b.expenseGroups[i].total);
    return ok;
}

// Takes a copy because sorting would disturb the caller's order. The list must not be empty; five
// samples give the third smallest.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Line buffering lets each finished line show at once even when the output goes to a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QLoggingCategory::setFilterRules(QStringLiteral("velkaro.*=false"));
    QTemporaryDir tmp;
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    const QString path = QDir(dir).filePath(QStringLiteral("kitchen.db"));
    // A database already in the given folder is used as it stands, which saves generating it
    // again. After a change to the plan, the menu or the seed, delete the file, or the old rows
    // are measured.
    if (!QFile::exists(path)) {
        QElapsedTimer t;
        t.start();
        // The handle is dropped at once, so this connection is closed before generate() writes to
        // the same file.
        runTask(PowerSyncDb::open(path)).reset();  // the declared schema and its indexes
        generate(path);
        std::printf("generated in %.1f s\n", t.elapsed() / 1000.0);
    }
    std::vector<double> repoCold, repoWarm, handCold, handWarm;
    KitchenFigures repo, hand;
    // Cold means a new connection with an empty page cache; the system's file cache is not
    // cleared. Opening stays outside the timing on both sides.
    for (int i = 0; i < 5; ++i) {
        std::unique_ptr<PowerSyncDb> db = runTask(PowerSyncDb::open(path));
        KitchenAnalyticsRepository repository(db.get());
        QElapsedTimer t;
        t.start();
        repo = runTask(repository.load(kCafe));
        repoCold.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        repo = runTask(repository.load(kCafe));
        repoWarm.push_back(t.nsecsElapsed() / 1e6);
        // Closes the repository's database before the raw connection opens, so the two do not
        // overlap. The repository was built on this pointer, so no load may follow in this round.
        db.reset();
        demo::RawDb raw(path);
        t.restart();
        hand = byHand(raw);
        handCold.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        hand = byHand(raw);
        handWarm.push_back(t.nsecsElapsed() / 1e6);
    }
    // Compares the last warm answers, since repo and hand are overwritten by each load.
    const bool ok = agree(repo, hand);
    const double rc = median(repoCold), rw = median(repoWarm), hc = median(handCold), hw = median(handWarm);
    std::printf("kitchen analytics (revenue %.0f, food cost %.0f, expenses %.0f): repository cold %.1f ms, warm %.1f ms; "
                "hand-written cold %.1f ms, warm %.1f ms; ratio cold %.2fx, warm %.2fx; answers %s\n",
                repo.revenue, repo.foodCost, repo.expenses, rc, rw, hc, hw, rc / hc, rw / hw, ok ? "agree" : "DIFFER");
    // The hand-written time comes before the repository's, and the ratio is repository over hand,
    // so 2.00x means twice as slow. The 100 ms limit is checked against the repository alone.
    std::printf("ROW\tkitchen analytics, five figures (cold; floor: the lines read by hand, not the same work)\t%.1f ms\t%.1f ms\t%.2fx\t<= 100 ms\t%s\n", hc, rc,
                rc / hc, rc <= 100 ? "yes" : "no");
    std::printf("ROW\tkitchen analytics, five figures (warm; floor: the lines read by hand, not the same work)\t%.1f ms\t%.1f ms\t%.2fx\t<= 100 ms\t%s\n", hw, rw,
                rw / hw, rw <= 100 ? "yes" : "no");
    // The exit code reflects agreement only: a run over the limit prints "no" in its ROW and still
    // returns 0.
    return ok ? 0 : 1;
}
