// The dashboard's full refresh over a fixed-seed year of a busy shop in the local schema (on disk, WAL):
// about 500 sales a day with 1-7 lines, three warehouses of 3 000 products, clients on 30 % of the
// sales, receipts, transfers, audits, write-offs and expenses. Every figure the dashboard shows (both
// key-figure periods, the breakdown, the top lists, goods and services, the chart, the stock alerts and
// the operations summary) is read through the repository, for the month preset and for a year-long
// custom range, cold (a fresh connection) and warm, median of 5; against hand-written SQL run with raw
// sqlite3 on the same file. Both sides are reduced to one checksum per figure, which must agree. Then the
// first page of the year's journal (the dashboard's operations card) against the same merge by hand.
//
//   bench_dashboard [folder]   (a temporary folder by default)

#include "support/run_task.h"
#include "data/dashboard_repository.h"
#include "data/power_sync_db.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

using namespace velkaro;

namespace {

const QString kCompany = QStringLiteral("co-1");
const QDate kToday(2026, 12, 14);

// ---- the data set ----

struct Raw {
    sqlite3* db = nullptr;
    explicit Raw(const QString& path) {
        sqlite3_open(path.toUtf8().constData(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    }
    ~Raw() { sqlite3_close(db); }
    void exec(const char* sql) {
        char* err = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            std::fprintf(stderr, "sql: %s\n", err);
            std::exit(1);
        }
    }
    sqlite3_stmt* prepare(const QString& sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "prepare: %s\n%s\n", sqlite3_errmsg(db), qPrintable(sql));
            std::exit(1);
        }
        return st;
    }
};

void bindAll(sqlite3_stmt* st, const QVariantList& values) {
    sqlite3_reset(st);
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values[i];
        if (!v.isValid()) sqlite3_bind_null(st, i + 1);
        else if (v.typeId() == QMetaType::Double) sqlite3_bind_double(st, i + 1, v.toDouble());
        else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) sqlite3_bind_int64(st, i + 1, v.toLongLong());
        else {
            const QByteArray b = v.toString().toUtf8();
            sqlite3_bind_text(st, i + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        }
    }
}
void insert(sqlite3_stmt* st, const QVariantList& values) {
    bindAll(st, values);
    if (sqlite3_step(st) != SQLITE_DONE) {
        std::fprintf(stderr, "insert failed\n");
        std::exit(1);
    }
}

QString at(QDate day, int secs) {
    return QDateTime(day, QTime(0, 0).addSecs(secs)).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz000"));
}

void generate(const QString& path) {
    Raw raw(path);
    QRandomGenerator rng(20261214);
    raw.exec("BEGIN");
    const QStringList warehouses{"w1", "w2", "w3"};
    sqlite3_stmt* product = raw.prepare(
        "INSERT INTO products (id, company_id, warehouse_id, name, quantity, min_stock, max_stock, cost_price, "
        "selling_price, unit, last_sold_at, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'шт', ?, '2025-01-01T00:00:00.000000')");
    std::vector<double> price(3000), cost(3000);
    for (int i = 0; i < 3000; ++i) {
        price[i] = 50 + rng.bounded(2000);
        cost[i] = price[i] * 0.6;
    }
    for (const QString& w : warehouses)
        for (int i = 0; i < 3000; ++i)
            insert(product, {QStringLiteral("%1-p%2").arg(w).arg(i), kCompany, w, QStringLiteral("Товар %1").arg(i),
                             int(rng.bounded(300)), int(rng.bounded(30)), 250, cost[i], price[i],
                             rng.bounded(4) ? QVariant(at(kToday.addDays(-400), 3600)) : QVariant()});
    sqlite3_stmt* sale = raw.prepare(
        "INSERT INTO sales (id, company_id, warehouse_id, client_id, client_name, total_amount, status, sale_type, "
        "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    sqlite3_stmt* item = raw.prepare(
        "INSERT INTO sale_items (id, sale_id, product_id, product_name, quantity, selling_price, cost_price, "
        "item_type, executor_name) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    qint64 lines = 0, sales = 0;
    for (int d = 364; d >= 0; --d) {
        const QDate day = kToday.addDays(-d);
        for (int k = 0; k < 500; ++k) {
            const QString id = QStringLiteral("s%1-%2").arg(d).arg(k);
            const QString w = warehouses[rng.bounded(3)];
            const int n = 1 + rng.bounded(7);
            double total = 0;
            for (int j = 0; j < n; ++j) {
                const int p = rng.bounded(3000);
                const int qty = 1 + rng.bounded(3);
                const int kind = rng.bounded(100);
                const bool service = kind < 5;
                total += qty * price[p];
                insert(item, {QStringLiteral("%1-%2").arg(id).arg(j), id,
                              service ? QVariant() : QVariant(QStringLiteral("%1-p%2").arg(w).arg(p)),
                              service ? QStringLiteral("Услуга %1").arg(p % 20) : QStringLiteral("Товар %1").arg(p), qty,
                              price[p], service ? QVariant() : QVariant(cost[p]),
                              service ? QVariant(QStringLiteral("service"))
                                      : (kind < 15 ? QVariant() : QVariant(QStringLiteral("product"))),
                              service ? QVariant(QStringLiteral("Мастер %1").arg(p % 4)) : QVariant()});
                ++lines;
            }
            const int r = rng.bounded(100);
            const bool client = rng.bounded(100) < 30;
            const int c = rng.bounded(2000);
            insert(sale, {id, kCompany, w, client ? QVariant(QStringLiteral("c%1").arg(c)) : QVariant(),
                          client ? QVariant(QStringLiteral("Клиент %1").arg(c)) : QVariant(), total,
                          rng.bounded(100) < 2 ? QStringLiteral("cancelled") : QStringLiteral("completed"),
                          r < 3 ? QVariant() : (r < 5 ? QVariant(QStringLiteral("delivery")) : QVariant(QStringLiteral("pos"))),
                          at(day, 8 * 3600 + rng.bounded(14 * 3600))});
            ++sales;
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
    const QVariantList modes{QStringLiteral("simple"), QStringLiteral("cost"), QStringLiteral("markup"), QVariant()};
    for (int d = 364; d >= 0; --d) {
        const QDate day = kToday.addDays(-d);
        for (int k = 0; k < 5; ++k) {
            const QString id = QStringLiteral("a%1-%2").arg(d).arg(k);
            insert(arrival, {id, kCompany, warehouses[k % 3], k ? QStringLiteral("completed") : QStringLiteral("draft"),
                             double(10000 + rng.bounded(50000)), at(day, 7 * 3600 + k * 600)});
            for (int j = 0; j < 30; ++j)
                insert(arrivalItem, {QStringLiteral("%1-%2").arg(id).arg(j), id, QStringLiteral("w1-p%1").arg(j),
                                     QStringLiteral("Товар %1").arg(j), 10, 100.0});
        }
        for (int k = 0; k < 2; ++k)
            insert(transfer, {QStringLiteral("t%1-%2").arg(d).arg(k), kCompany, warehouses[k], warehouses[k + 1],
                              statuses[rng.bounded(statuses.size())], modes[rng.bounded(modes.size())],
                              double(1000 + rng.bounded(9000)), at(day, 12 * 3600 + k)});
        insert(writeOff, {QStringLiteral("wo%1").arg(d), kCompany, warehouses[d % 3],
                          d % 4 ? QStringLiteral("completed") : QStringLiteral("draft"), double(100 + rng.bounded(900)),
                          at(day, 18 * 3600)});
        for (int k = 0; k < 2; ++k)
            insert(expense, {QStringLiteral("e%1-%2").arg(d).arg(k), kCompany, warehouses[k], double(500 + rng.bounded(500)),
                             rng.bounded(10) ? QVariant() : QVariant(QStringLiteral("deleted")), at(day, 19 * 3600 + k)});
        if (day.day() == 1 || day.day() == 15) {
            const QString id = QStringLiteral("au%1").arg(d);
            insert(audit, {id, kCompany, warehouses[d % 3], QStringLiteral("completed"), at(day, 6 * 3600)});
            for (int j = 0; j < 3000; ++j) {
                const int snap = int(rng.bounded(100));
                insert(auditItem, {QStringLiteral("%1-%2").arg(id).arg(j), id, QStringLiteral("Товар %1").arg(j), snap,
                                   rng.bounded(3) ? QVariant() : QVariant(int(rng.bounded(5))),
                                   std::max(0, snap - int(rng.bounded(4))), cost[j], int(rng.bounded(10) != 0)});
            }
        }
    }
    for (sqlite3_stmt* st : {product, sale, item, arrival, arrivalItem, transfer, writeOff, expense, audit, auditItem})
        sqlite3_finalize(st);
    raw.exec("COMMIT");
    raw.exec("ANALYZE");
    std::printf("data: %lld sales, %lld lines, 9000 products\n", sales, lines);
}

// ---- the figures through the repository, each reduced to a checksum ----

using Sums = std::map<QString, double>;

QCoro::Task<Sums> viaRepository(DashboardRepository* repo, DatePeriod period) {
    Sums s;
    const PeriodBounds b = periodBounds(period);
    const PeriodBounds prev = periodBounds(previousPeriod(period));
    const std::optional<QString> all;
    const auto kpi = [](const KpiData& k) {
        return k.totalRevenue + k.salesCount + k.costOfGoods + k.totalIncome + k.auditLosses + k.transferCosts +
               k.writeOffCosts + k.employeeExpenses;
    };
    s["kpi"] = kpi(co_await repo->getKpiData(kCompany, b, all));
    s["kpi previous"] = kpi(co_await repo->getKpiData(kCompany, prev, all));
    // The breakdown reads the key figures again, as its provider does.
    s["breakdown"] = kpi(co_await repo->getKpiData(kCompany, b, all));
    double amounts = 0;
    for (double a : co_await repo->getSaleAmounts(kCompany, b, all)) amounts += a;
    s["sale amounts"] = amounts;
    double loss = 0;
    for (const QVariantMap& r : co_await repo->getAuditShortageItems(kCompany, b, all)) loss += r.value("loss").toDouble();
    s["shortages"] = loss;
    double top = 0;
    for (const TopProduct& p : co_await repo->getTopProducts(kCompany, b, 5, all)) top += p.totalQty + p.revenue;
    s["top products"] = top;
    double clients = 0;
    for (const TopClient& c : co_await repo->getTopClients(kCompany, b, 5, all)) clients += c.purchasesCount + c.totalSpent;
    s["top clients"] = clients;
    const GoodsServicesBreakdown g = co_await repo->getGoodsServicesBreakdown(kCompany, b, all);
    s["goods and services"] = g.goodsTotal + g.servicesTotal + g.goodsProfit + g.goodsList.size() + g.servicesList.size();
    double chart = 0;
    for (const ChartPoint& p : co_await repo->getRevenueChartData(kCompany, period, all, QDateTime(kToday, QTime(23, 0))))
        chart += p.value;
    s["chart"] = chart;
    double alerts = 0;
    for (const Product& p : co_await repo->getStockAlertProducts(kCompany, b, all)) alerts += 1 + p.soldLast30Days();
    s["stock alerts"] = alerts;
    const OperationsSummary o = co_await repo->getOperationsSummary(kCompany, b, all);
    s["summary"] = o.salesCount + o.salesTotal + o.arrivalsCount + o.arrivalsTotal + o.transfersCount + o.auditsCount +
                   o.writeOffsCount + o.writeOffsTotal + o.expensesCount + o.expensesTotal;
    co_return s;
}

// ---- the same figures by hand ----

double sumAll(Raw& raw, const QString& sql, const QVariantList& params) {
    sqlite3_stmt* st = raw.prepare(sql);
    bindAll(st, params);
    double total = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int i = 0; i < sqlite3_column_count(st); ++i) total += sqlite3_column_double(st, i);
    sqlite3_finalize(st);
    return total;
}

Sums byHand(Raw& raw, DatePeriod period) {
    Sums s;
    const PeriodBounds b = periodBounds(period);
    const PeriodBounds prev = periodBounds(previousPeriod(period));
    const QString till = "s.company_id = ?1 AND s.created_at >= ?2 AND s.created_at < ?3 AND s.status = 'completed' "
                         "AND (s.sale_type = 'pos' OR s.sale_type IS NULL)";
    const QString kpi = QStringLiteral(
        "SELECT (SELECT COUNT(*) + COALESCE(SUM(total_amount), 0) FROM sales s WHERE %1), "
        "(SELECT COALESCE(SUM(si.cost_price * si.quantity), 0) FROM sales s JOIN sale_items si ON si.sale_id = s.id WHERE %1), "
        "(SELECT COALESCE(SUM(total_amount), 0) FROM arrivals WHERE company_id = ?1 AND created_at >= ?2 AND created_at < ?3), "
        "(SELECT COALESCE(SUM(CASE WHEN ai.actual_quantity < ai.snapshot_quantity + COALESCE(ai.movements_during_audit, 0) "
        "  THEN (ai.snapshot_quantity + COALESCE(ai.movements_during_audit, 0) - ai.actual_quantity) * ai.cost_price END), 0) "
        "  FROM audits a JOIN audit_items ai ON ai.audit_id = a.id WHERE a.company_id = ?1 AND a.status = 'completed' "
        "  AND a.created_at >= ?2 AND a.created_at < ?3 AND ai.is_checked = 1), "
        "(SELECT COALESCE(SUM(total_amount), 0) FROM transfers WHERE company_id = ?1 AND created_at >= ?2 AND created_at < ?3 "
        "  AND pricing_mode != 'simple' AND status IN ('received', 'completed', 'accepted', 'partiallyAccepted')), "
        "(SELECT COALESCE(SUM(total_cost), 0) FROM write_offs WHERE company_id = ?1 AND status = 'completed' "
        "  AND created_at >= ?2 AND created_at < ?3), "
        "(SELECT COALESCE(SUM(amount), 0) FROM employee_expenses WHERE company_id = ?1 AND created_at >= ?2 "
        "  AND created_at < ?3 AND (status IS NULL OR status != 'deleted'))").arg(till);
    const QVariantList p{kCompany, b.start, b.end};
    s["kpi"] = sumAll(raw, kpi, p);
    s["kpi previous"] = sumAll(raw, kpi, {kCompany, prev.start, prev.end});
    s["breakdown"] = sumAll(raw, kpi, p);
    s["sale amounts"] = sumAll(raw, "SELECT COALESCE(SUM(total_amount), 0) FROM sales s WHERE " + till, p);
    s["shortages"] = sumAll(raw, "SELECT (ai.snapshot_quantity + COALESCE(ai.movements_during_audit, 0) - ai.actual_quantity) * ai.cost_price AS loss "
                                 "FROM audits a JOIN audit_items ai ON ai.audit_id = a.id WHERE a.company_id = ?1 AND a.status = 'completed' "
                                 "AND a.created_at >= ?2 AND a.created_at < ?3 AND ai.is_checked = 1 "
                                 "AND ai.actual_quantity < ai.snapshot_quantity + COALESCE(ai.movements_during_audit, 0) ORDER BY loss DESC LIMIT 10", p);
    s["top products"] = sumAll(raw, "SELECT SUM(si.quantity) AS q, SUM(si.quantity * si.selling_price) FROM sales s JOIN sale_items si "
                                    "ON si.sale_id = s.id WHERE " + till + " AND si.product_name IS NOT NULL "
                                    "GROUP BY si.product_name ORDER BY q DESC LIMIT 5", p);
    s["top clients"] = sumAll(raw, "SELECT COUNT(*), SUM(total_amount) AS t FROM sales s WHERE " + till +
                                   " AND s.client_id IS NOT NULL GROUP BY s.client_id, s.client_name ORDER BY t DESC LIMIT 5", p);
    s["goods and services"] =
        sumAll(raw, "SELECT SUM(si.quantity * si.selling_price) * 2 - SUM(si.quantity * COALESCE(si.cost_price, 0)), "
                    "COUNT(DISTINCT si.product_name) FROM sales s JOIN sale_items si ON si.sale_id = s.id WHERE " + till +
                    " AND (si.item_type = 'product' OR si.item_type IS NULL)", p) +
        sumAll(raw, "SELECT SUM(si.quantity * si.selling_price), COUNT(DISTINCT si.product_name || '|' || COALESCE(si.executor_name, '')) "
                    "FROM sales s JOIN sale_items si ON si.sale_id = s.id WHERE " + till + " AND si.item_type = 'service'", p);
    s["chart"] = sumAll(raw, "SELECT COALESCE(SUM(total_amount), 0) FROM sales s WHERE " + till + " AND s.total_amount > 0", p);
    s["stock alerts"] = sumAll(
        raw, "WITH sold AS (SELECT si.product_id, SUM(si.quantity) AS n FROM sales s JOIN sale_items si ON si.sale_id = s.id "
             "  WHERE s.company_id = ?1 AND s.status = 'completed' AND s.created_at >= ?2 AND s.created_at < ?3 GROUP BY si.product_id), "
             "z AS (SELECT p.id, p.quantity AS q, p.min_stock AS m, "
             "  CASE WHEN p.min_stock < 1 THEN 1 ELSE MIN(MAX((p.min_stock * 2 + 9) / 10, 1), p.min_stock) END AS crit, "
             "  COALESCE(p.max_stock, CASE WHEN p.min_stock < 1 THEN 100 ELSE p.min_stock * 5 END) AS upper FROM products p WHERE p.company_id = ?1) "
             "SELECT 1 + COALESCE(sold.n, 0) FROM z LEFT JOIN sold ON sold.product_id = z.id "
             "WHERE z.q <= z.crit OR (z.m > 0 AND z.q <= z.m) OR z.q > z.upper", p);
    s["summary"] = sumAll(raw, "SELECT COUNT(*) + COALESCE(SUM(total_amount), 0) FROM sales s WHERE " + till, p) +
                   sumAll(raw, "SELECT COUNT(*) + COALESCE(SUM(total_amount), 0) FROM arrivals WHERE company_id = ?1 AND created_at >= ?2 AND created_at < ?3", p) +
                   sumAll(raw, "SELECT COUNT(*) FROM transfers WHERE company_id = ?1 AND created_at >= ?2 AND created_at < ?3", p) +
                   sumAll(raw, "SELECT COUNT(*) FROM audits WHERE company_id = ?1 AND status = 'completed' AND created_at >= ?2 AND created_at < ?3", p) +
                   sumAll(raw, "SELECT COUNT(*) + COALESCE(SUM(total_cost), 0) FROM write_offs WHERE company_id = ?1 AND created_at >= ?2 AND created_at < ?3", p) +
                   sumAll(raw, "SELECT COUNT(*) + COALESCE(SUM(amount), 0) FROM employee_expenses WHERE company_id = ?1 AND created_at >= ?2 AND created_at < ?3 AND (status IS NULL OR status != 'deleted')", p);
    return s;
}

// The journal's first page by hand: the period's operations merged by time, the newest five built.
struct HandPage {
    QStringList ids;
    int total = 0;
};
HandPage journalPageByHand(Raw& raw, const PeriodBounds& b, int limit) {
    const QString merged = QStringLiteral(
        "SELECT id, created_at AS k, 0 AS r FROM sales WHERE company_id = ?1 AND created_at >= ?2 AND created_at < ?3 "
        "  AND (sale_type = 'pos' OR sale_type IS NULL) "
        "UNION ALL SELECT id, created_at, 1 FROM arrivals WHERE company_id = ?1 AND created_at >= ?2 AND created_at < ?3 "
        "UNION ALL SELECT id, created_at, 2 FROM transfers WHERE company_id = ?1 AND created_at >= ?2 AND created_at < ?3 "
        "UNION ALL SELECT id, created_at, 3 FROM audits WHERE company_id = ?1 AND status = 'completed' "
        "  AND created_at >= ?2 AND created_at < ?3 "
        "UNION ALL SELECT id, created_at, 4 FROM write_offs WHERE company_id = ?1 AND created_at >= ?2 AND created_at < ?3 "
        "UNION ALL SELECT id, created_at, 5 FROM employee_expenses WHERE company_id = ?1 AND created_at >= ?2 "
        "  AND created_at < ?3");
    HandPage page;
    page.total = int(sumAll(raw, "SELECT COUNT(*) FROM (" + merged + ")", {kCompany, b.start, b.end}));
    sqlite3_stmt* st = raw.prepare("SELECT id FROM (" + merged + ") ORDER BY k DESC, r, id LIMIT ?4");
    bindAll(st, {kCompany, b.start, b.end, limit});
    while (sqlite3_step(st) == SQLITE_ROW)
        page.ids << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return page;
}

QStringList idsOf(const QList<JournalEntry>& entries) {
    QStringList ids;
    for (const JournalEntry& e : entries) ids << e.id;
    return ids;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool same(const Sums& a, const Sums& b) {
    bool ok = true;
    for (const auto& [key, value] : a) {
        const double other = b.at(key);
        if (std::abs(value - other) > 1e-6 * std::max(1.0, std::abs(value))) {
            std::printf("  MISMATCH %s: repository %.4f, hand %.4f\n", qPrintable(key), value, other);
            ok = false;
        }
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("velkaro.*=false"));
    QTemporaryDir tmp;
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    const QString path = QDir(dir).filePath(QStringLiteral("dashboard.db"));
    if (!QFile::exists(path)) {
        QElapsedTimer t;
        t.start();
        runTask(PowerSyncDb::open(path)).reset();  // the declared schema and its indexes
        generate(path);
        std::printf("generated in %.1f s\n", t.elapsed() / 1000.0);
    }
    const struct {
        const char* name;
        DatePeriod period;
    } ranges[] = {{"month", {QDate(2026, 12, 1), kToday}}, {"year", {kToday.addDays(-364), kToday}}};
    bool allSame = true;
    for (const auto& range : ranges) {
        std::vector<double> repoCold, repoWarm, handCold, handWarm;
        Sums repoSums, handSums;
        for (int i = 0; i < 5; ++i) {
            std::unique_ptr<PowerSyncDb> db = runTask(PowerSyncDb::open(path));
            DashboardRepository repo(nullptr, db.get());
            QElapsedTimer t;
            t.start();
            repoSums = runTask(viaRepository(&repo, range.period));
            repoCold.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            repoSums = runTask(viaRepository(&repo, range.period));
            repoWarm.push_back(t.nsecsElapsed() / 1e6);
            db.reset();

            Raw raw(path);
            t.restart();
            handSums = byHand(raw, range.period);
            handCold.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            handSums = byHand(raw, range.period);
            handWarm.push_back(t.nsecsElapsed() / 1e6);
        }
        const bool ok = same(repoSums, handSums);
        allSame = allSame && ok;
        const double rc = median(repoCold), rw = median(repoWarm), hc = median(handCold), hw = median(handWarm);
        std::printf("%-5s full refresh: repository cold %.1f ms, warm %.1f ms; hand-written cold %.1f ms, warm %.1f ms; "
                    "ratio cold %.2fx, warm %.2fx; answers %s\n",
                    range.name, rc, rw, hc, hw, rc / hc, rw / hw, ok ? "agree" : "DIFFER");
        std::printf("ROW dashboard_%s_warm_ms %.1f ratio %.2f\n", range.name, rw, rw / hw);
    }
    // The dashboard's operations card: the first page of the year's journal, against the same merge by hand.
    {
        const PeriodBounds year = periodBounds({kToday.addDays(-364), kToday});
        std::vector<double> repoCold, repoWarm, handCold, handWarm;
        JournalPage page;
        HandPage hand;
        for (int i = 0; i < 5; ++i) {
            std::unique_ptr<PowerSyncDb> db = runTask(PowerSyncDb::open(path));
            DashboardRepository repo(nullptr, db.get());
            QElapsedTimer t;
            t.start();
            page = runTask(repo.getRecentOperationsPage(kCompany, year, std::nullopt, 5));
            repoCold.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            page = runTask(repo.getRecentOperationsPage(kCompany, year, std::nullopt, 5));
            repoWarm.push_back(t.nsecsElapsed() / 1e6);
            db.reset();
            Raw raw(path);
            t.restart();
            hand = journalPageByHand(raw, year, 5);
            handCold.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            hand = journalPageByHand(raw, year, 5);
            handWarm.push_back(t.nsecsElapsed() / 1e6);
        }
        // The whole year's journal once, as the reports screen reads it: the page must be its head.
        std::unique_ptr<PowerSyncDb> db = runTask(PowerSyncDb::open(path));
        DashboardRepository repo(nullptr, db.get());
        QElapsedTimer t;
        t.start();
        const QList<JournalEntry> all = runTask(repo.getRecentOperations(kCompany, year, std::nullopt));
        const double fullMs = t.nsecsElapsed() / 1e6;
        const bool ok = idsOf(page.entries) == hand.ids && page.total == hand.total &&
                        page.entries == all.mid(0, 5) && page.total == int(all.size());
        allSame = allSame && ok;
        const double rc = median(repoCold), rw = median(repoWarm), hc = median(handCold), hw = median(handWarm);
        std::printf("year journal first page (5 of %d): repository cold %.1f ms, warm %.1f ms; hand-written cold %.1f ms, "
                    "warm %.1f ms; ratio cold %.2fx, warm %.2fx; whole journal %.0f ms; answers %s\n",
                    page.total, rc, rw, hc, hw, rc / hc, rw / hw, fullMs, ok ? "agree" : "DIFFER");
        std::printf("ROW journal_year_first_page_warm_ms %.1f ratio %.2f\n", rw, rw / hw);
    }
    return allSame ? 0 : 1;
}
