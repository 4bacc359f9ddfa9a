/*
 * Fills a SQLite file with a repeatable trading history for a shop. generateTrading opens a RawDb,
 * prepares one statement per table and sends each row through insert, which binds the values with
 * bindAll and steps the statement. One random generator feeds the whole run, so the rows depend on
 * the order in which numbers are drawn as well as on the seed. The tables must already exist in
 * the file. A statement that fails to prepare or insert ends the process before COMMIT, so a
 * half-written history is not kept.
 */
#include "dashboard_demo_data.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace velkaro::demo {

RawDb::RawDb(const QString& path) {
    sqlite3_open(path.toUtf8().constData(), &db);
    // Runs before any transaction because SQLite cannot change the journal mode inside one. With
    // WAL, NORMAL syncs at checkpoints instead of at every commit.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
}

RawDb::~RawDb() {
    // sqlite3_close refuses to close a connection that still has live statements, so whoever calls
    // prepare must finalize the result before the RawDb goes out of scope.
    sqlite3_close(db);
}

void RawDb::exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "sql: %s\n", err);
        // std::exit does not unwind the stack, so ~RawDb is skipped and an open transaction stays
        // uncommitted; SQLite discards its rows.
        std::exit(1);
    }
}

// The caller owns the returned statement and must finalize it. Preparing already checks table and
// column names, so a schema mismatch stops here and not at the first row.
sqlite3_stmt* RawDb::prepare(const QString& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "prepare: %s\n%s\n", sqlite3_errmsg(db), qPrintable(sql));
        std::exit(1);
    }
    return st;
}

void bindAll(sqlite3_stmt* st, const QVariantList& values) {
    // A statement that has been stepped rejects new bindings until it is reset. Reset keeps the
    // old bindings, so a list shorter than the placeholders would carry over values of the
    // previous row.
    sqlite3_reset(st);
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values[i];
        // SQLite numbers parameters from 1, hence i + 1. An invalid QVariant is how callers ask
        // for NULL; an empty string is still valid and is bound as text. A bool would also land in
        // the text branch, so flags have to be passed as int.
        if (!v.isValid()) sqlite3_bind_null(st, i + 1);
        else if (v.typeId() == QMetaType::Double) sqlite3_bind_double(st, i + 1, v.toDouble());
        else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) sqlite3_bind_int64(st, i + 1, v.toLongLong());
        else {
            const QByteArray b = v.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes at once, which is needed because b is
            // destroyed at the end of this block, before the statement is stepped.
            sqlite3_bind_text(st, i + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        }
    }
}

namespace {

void insert(sqlite3_stmt* st, const QVariantList& values) {
    bindAll(st, values);
    // An INSERT returns no rows, so SQLITE_DONE is the one successful result. The statement is
    // left stepped; the reset in the next bindAll makes it usable again.
    if (sqlite3_step(st) != SQLITE_DONE) {
        std::fprintf(stderr, "insert failed\n");
        std::exit(1);
    }
}

QString at(QDate day, int secs) {
    // The three literal zeros pad milliseconds to six fraction digits: 28800 seconds gives
    // "T08:00:00.000000". The fixed width lets the text sort in time order. QTime wraps at
    // midnight, so secs must stay below 86400.
    return QDateTime(day, QTime(0, 0).addSecs(secs)).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz000"));
}

// Two thousand clients (a busy year has many), their names taken in turn from a short list.
QList<DemoParty> defaultClients() {
    QStringList names;
    for (const char* name : {"Асель Жумабекова", "Бакыт Асанов", "Гульнара Исакова", "Данияр Токтогулов",
                             "Елена Ким", "Жылдыз Сыдыкова", "Игорь Петренко", "Канат Мамытов",
                             "Мээрим Абдыкадырова", "Нурбек Осмонов", "Ольга Смирнова", "Руслан Алиев",
                             "Салтанат Бекова", "Тимур Эркинбеков", "Чолпон Касымова", "Эрлан Дуйшеев"})
        names << QString::fromUtf8(name);
    QList<DemoParty> out;
    // Ids run from c0 to c1999 while the 16 names repeat, so c0 and c16 are different clients with
    // the same name. Only the id tells them apart.
    for (int c = 0; c < 2000; ++c) out.append({QStringLiteral("c%1").arg(c), names[c % names.size()]});
    return out;
}

const QStringList& defaultServices() {
    // Static, so the returned reference stays valid and generateTrading can hold either this list
    // or the plan's own without a copy.
    static const QStringList list{QStringLiteral("Доставка по городу"), QStringLiteral("Подарочная упаковка"),
                                  QStringLiteral("Сборка мебели"), QStringLiteral("Гравировка")};
    return list;
}

const QStringList& defaultExecutors() {
    static const QStringList list{QStringLiteral("Азамат"), QStringLiteral("Айгуль"),
                                  QStringLiteral("Эрмек")};
    return list;
}

}  // namespace

// Needs at least one warehouse and one product, since both counts are used as divisors. Ids are
// built from day and row numbers and written with plain INSERTs, so a second run on the same file
// would produce the same ids again.
TradingCounts generateTrading(const QString& path, const TradingPlan& plan) {
    RawDb raw(path);
    // The same plan gives the same rows. An extra draw anywhere shifts every value drawn after it.
    QRandomGenerator rng(plan.seed);
    // Without one enclosing transaction each insert would commit by itself. The default plan
    // writes 365 * 500 = 182500 sales with about four lines each, so that would be very slow.
    raw.exec("BEGIN");
    const QStringList& warehouses = plan.warehouses;
    const QDate today = plan.today;
    const QString& company = plan.companyId;
    const bool own = plan.catalogue.isEmpty();
    const int count = own ? plan.productsPerWarehouse : int(plan.catalogue.size());
    // Products written here are separate per warehouse ("w1-p0", "w2-p0"), while a catalogue
    // product keeps one id in every warehouse and w is ignored.
    const auto productId = [&](const QString& w, int i) {
        return own ? QStringLiteral("%1-p%2").arg(w).arg(i) : plan.catalogue[i].id;
    };
    const auto productName = [&](int i) {
        return own ? QStringLiteral("Товар %1").arg(i) : plan.catalogue[i].name;
    };
    const QList<DemoParty> clients = plan.clients.isEmpty() ? defaultClients() : plan.clients;
    const QStringList& services = plan.services.isEmpty() ? defaultServices() : plan.services;
    const QStringList& executors = plan.executors.isEmpty() ? defaultExecutors() : plan.executors;
    // Today's times are squeezed into the part of the day already gone, so nothing lies ahead.
    const int daySoFar = plan.until.isValid() && plan.until.date() == today
                             ? std::max(1, plan.until.time().msecsSinceStartOfDay() / 1000 - 1)
                             : 86400;
    // Scales a time of day into the elapsed part and keeps the order. With until at 12:00:00,
    // daySoFar is 43199 and 08:00 (28800) becomes 14399, which is 03:59:59. The product can exceed
    // 32 bits, hence qint64.
    const auto stamp = [&](QDate day, int secs) {
        return at(day, day == today && daySoFar < 86400 ? int(qint64(secs) * daySoFar / 86400) : secs);
    };
    std::vector<double> price(count), cost(count);
    if (own) {
        sqlite3_stmt* product = raw.prepare(
            "INSERT INTO products (id, company_id, warehouse_id, name, quantity, min_stock, max_stock, cost_price, "
            "selling_price, unit, last_sold_at, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'шт', ?, '2025-01-01T00:00:00.000000')");
        for (int i = 0; i < count; ++i) {
            // Prices run from 50 to 2049, with cost at 60 percent: 1000 costs 600. They are kept
            // by product index, so the same product number costs the same in every warehouse and
            // the sales below can look it up.
            price[i] = 50 + rng.bounded(2000);
            cost[i] = price[i] * 0.6;
        }
        // Each warehouse gets the full product list with its own stock figures. About one product
        // in four has no last sale; the others get a date 400 days back, before the default
        // 365-day history begins.
        for (const QString& w : warehouses)
            for (int i = 0; i < count; ++i)
                insert(product, {productId(w, i), company, w, productName(i), int(rng.bounded(300)), int(rng.bounded(30)),
                                 250, cost[i], price[i],
                                 rng.bounded(4) ? QVariant(at(today.addDays(-400), 3600)) : QVariant()});
        sqlite3_finalize(product);
    } else {
        for (int i = 0; i < count; ++i) {
            price[i] = plan.catalogue[i].price;
            cost[i] = plan.catalogue[i].cost;
        }
    }
    const int nw = int(warehouses.size());
    sqlite3_stmt* sale = raw.prepare(
        "INSERT INTO sales (id, company_id, warehouse_id, client_id, client_name, total_amount, status, sale_type, "
        "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    sqlite3_stmt* item = raw.prepare(
        "INSERT INTO sale_items (id, sale_id, product_id, product_name, quantity, selling_price, cost_price, "
        "item_type, executor_name) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Cancelled sales and their lines are counted too; the other documents are not.
    TradingCounts counts;
    // Goes from the oldest day to today (d = 0), so rows are inserted in day order.
    for (int d = plan.days - 1; d >= 0; --d) {
        const QDate day = today.addDays(-d);
        for (int k = 0; k < plan.salesPerDay; ++k) {
            const QString id = QStringLiteral("s%1-%2").arg(d).arg(k);
            const QString w = warehouses[rng.bounded(nw)];
            const int n = 1 + rng.bounded(7);
            double total = 0;
            // The lines go in before their sale because the sale row needs the total they add up
            // to. SQLite does not check foreign keys by default, so this order is accepted.
            for (int j = 0; j < n; ++j) {
                const int p = rng.bounded(count);
                const int qty = 1 + rng.bounded(3);
                // Out of 100: 0 to 4 is a service, 5 to 14 a product line with a NULL item_type,
                // and the rest an explicit "product". Readers therefore have to handle a line
                // without a type.
                const int kind = rng.bounded(100);
                const bool service = kind < 5;
                total += qty * price[p];
                // A service line has no product id or cost but still takes the price at index p.
                // With the built-in lists, p = 7 picks service 7 % 4 = 3 and executor 7 % 3 = 1.
                insert(item, {QStringLiteral("%1-%2").arg(id).arg(j), id,
                              service ? QVariant() : QVariant(productId(w, p)),
                              service ? services[p % services.size()] : productName(p), qty, price[p],
                              service ? QVariant() : QVariant(cost[p]),
                              service ? QVariant(QStringLiteral("service"))
                                      : (kind < 15 ? QVariant() : QVariant(QStringLiteral("product"))),
                              service ? QVariant(executors[p % executors.size()]) : QVariant()});
                ++counts.lines;
            }
            // 0 to 2 leaves sale_type NULL, 3 and 4 give "delivery", and the remaining 95 percent
            // are "pos".
            const int r = rng.bounded(100);
            const bool client = rng.bounded(100) < 30;
            // Drawn even when the sale has no client, so the draws that follow do not depend on
            // that choice.
            const DemoParty& buyer = clients[rng.bounded(int(clients.size()))];
            insert(sale,
                   {id, company, w, client ? QVariant(buyer.id) : QVariant(),
                    client ? QVariant(buyer.name) : QVariant(), total,
                    rng.bounded(100) < 2 ? QStringLiteral("cancelled") : QStringLiteral("completed"),
                    r < 3 ? QVariant()
                          : (r < 5 ? QVariant(QStringLiteral("delivery")) : QVariant(QStringLiteral("pos"))),
                    stamp(day, 8 * 3600 + rng.bounded(14 * 3600))});
            ++counts.sales;
        }
    }
    sqlite3_stmt* arrival = raw.prepare("INSERT INTO arrivals (id, company_id, warehouse_id, status, total_amount, created_at) VALUES (?, ?, ?, ?, ?, ?)");
    sqlite3_stmt* arrivalItem = raw.prepare("INSERT INTO arrival_items (id, arrival_id, product_id, product_name, quantity, cost_price) VALUES (?, ?, ?, ?, ?, ?)");
    sqlite3_stmt* transfer = raw.prepare("INSERT INTO transfers (id, company_id, from_warehouse_id, to_warehouse_id, status, pricing_mode, total_amount, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    sqlite3_stmt* writeOff = raw.prepare("INSERT INTO write_offs (id, company_id, warehouse_id, status, total_cost, created_at) VALUES (?, ?, ?, ?, ?, ?)");
    sqlite3_stmt* expense = raw.prepare("INSERT INTO employee_expenses (id, company_id, warehouse_id, amount, status, created_at) VALUES (?, ?, ?, ?, ?, ?)");
    sqlite3_stmt* audit = raw.prepare("INSERT INTO audits (id, company_id, warehouse_id, status, created_at) VALUES (?, ?, ?, ?, ?)");
    sqlite3_stmt* auditItem = raw.prepare("INSERT INTO audit_items (id, audit_id, product_name, snapshot_quantity, movements_during_audit, actual_quantity, cost_price, is_checked) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    const QStringList statuses{"sent", "received", "completed", "accepted", "partiallyAccepted", "rejected"};
    // The invalid QVariant is a fourth choice, so about a quarter of the transfers have a NULL
    // pricing_mode.
    const QVariantList modes{QStringLiteral("simple"), QStringLiteral("cost"), QStringLiteral("markup"), QVariant()};
    // Audit lines index cost by j, so they must not outnumber the products.
    const int auditLines = std::min(plan.auditItems, count);
    // A second pass over the days, after all sales are drawn: changes to the draws below leave the
    // sales of a given seed as they were.
    for (int d = plan.days - 1; d >= 0; --d) {
        const QDate day = today.addDays(-d);
        for (int k = 0; k < 5; ++k) {
            const QString id = QStringLiteral("a%1-%2").arg(d).arg(k);
            // The first arrival of each day is a draft and the other four are completed, ten
            // minutes apart from 07:00. The cast to double makes the amount bind as a real number.
            insert(arrival, {id, company, warehouses[k % nw],
                             k ? QStringLiteral("completed") : QStringLiteral("draft"),
                             double(10000 + rng.bounded(50000)), stamp(day, 7 * 3600 + k * 600)});
            for (int j = 0; j < 30; ++j)
                insert(arrivalItem, {QStringLiteral("%1-%2").arg(id).arg(j), id, productId(warehouses[0], j % count),
                                     productName(j % count), 10, 100.0});
        }
        for (int k = 0; k < 2; ++k)
            insert(transfer, {QStringLiteral("t%1-%2").arg(d).arg(k), company, warehouses[k % nw],
                              warehouses[(k + 1) % nw], statuses[rng.bounded(statuses.size())],
                              modes[rng.bounded(modes.size())], double(1000 + rng.bounded(9000)),
                              stamp(day, 12 * 3600 + k)});
        // Every day whose distance from today divides by four, today included, gets a draft
        // write-off.
        insert(writeOff, {QStringLiteral("wo%1").arg(d), company, warehouses[d % nw],
                          d % 4 ? QStringLiteral("completed") : QStringLiteral("draft"),
                          double(100 + rng.bounded(900)), stamp(day, 18 * 3600)});
        for (int k = 0; k < 2; ++k)
            insert(expense, {QStringLiteral("e%1-%2").arg(d).arg(k), company, warehouses[k % nw],
                             double(500 + rng.bounded(500)),
                             rng.bounded(10) ? QVariant() : QVariant(QStringLiteral("deleted")),
                             stamp(day, 19 * 3600 + k)});
        if (day.day() == 1 || day.day() == 15) {
            const QString id = QStringLiteral("au%1").arg(d);
            // The 1st's audit is the first warehouse's and the 15th's the next one's, so the month so far
            // holds an audit of the first warehouse whatever today's date is.
            insert(audit, {id, company, warehouses[(day.day() == 1 ? 0 : 1) % nw], QStringLiteral("completed"),
                           stamp(day, 6 * 3600)});
            for (int j = 0; j < auditLines; ++j) {
                // Kept in a variable because the row stores it and also derives the counted
                // quantity from it: a snapshot of 50 with a draw of 3 gives 47, and 1 with 3 is
                // held at 0.
                const int snap = int(rng.bounded(100));
                insert(auditItem, {QStringLiteral("%1-%2").arg(id).arg(j), id, productName(j), snap,
                                   rng.bounded(3) ? QVariant() : QVariant(int(rng.bounded(5))),
                                   std::max(0, snap - int(rng.bounded(4))), cost[j], int(rng.bounded(10) != 0)});
            }
        }
    }
    // Every statement has to be finalized before raw is destroyed, or the connection would not
    // close.
    for (sqlite3_stmt* st : {sale, item, arrival, arrivalItem, transfer, writeOff, expense, audit, auditItem})
        sqlite3_finalize(st);
    raw.exec("COMMIT");
    // Collects table statistics for SQLite's query planner, after the commit so that it sees the
    // finished data.
    raw.exec("ANALYZE");
    return counts;
}

}  // namespace velkaro::demo
