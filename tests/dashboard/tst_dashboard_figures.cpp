// The dashboard's figures over a real local database with a small fixture of one company's day
// (5 March 2026) and the days around it: which sales, receipts, audits, transfers, write-offs and
// expenses count, with and without a warehouse; the top lists, the cards, goods against services, the
// summary, the chart (hours, days, a daylight-saving change, a row whose time cannot be read) and the
// stock alerts with their sort; the order of the sale amounts, a name sold as goods and as a service,
// and reads shared by several figures taken again after a write. Then through the providers: the receipts setting, and a goods receipt
// written locally recomputing the cards without a pull.

#include "data/backend/supabase.h"
#include "data/dashboard_repository.h"
#include "data/preferences.h"
#include "inventory/inventory_test_support.h"
#include "providers/dashboard_figures_provider.h"
#include "providers/dashboard_provider.h"
#include "providers/preferences_provider.h"

#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <ctime>
#include <limits>
#include <memory>

Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(velkaro::DatePeriod)
Q_DECLARE_METATYPE(velkaro::SaleAmounts)

using namespace velkaro;
using inventory_test::LocalDb;
using inventory_test::run;

namespace {

const QString kCompany = QStringLiteral("co-1");
const std::optional<QString> kAll;
const std::optional<QString> kW1 = QStringLiteral("w1");

DatePeriod day(int month, int d) {
    return {QDate(2026, month, d), QDate(2026, month, d)};
}
PeriodBounds march(int d) {
    return periodBounds(day(3, d));
}

void sale(LocalDb& db, const QString& id, const QString& warehouse, double total, const QString& status,
          QVariant type, QVariant clientId, QVariant clientName, const QString& at, const QString& company = kCompany) {
    db.exec(QStringLiteral("INSERT INTO sales (id, company_id, warehouse_id, total_amount, status, sale_type, client_id, "
                           "client_name, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {id, company, warehouse, total, status, type, clientId, clientName, at});
}

void line(LocalDb& db, const QString& saleId, QVariant productId, QVariant name, int qty, double price, QVariant cost,
          QVariant type = QStringLiteral("product"), QVariant executor = {}) {
    db.exec(QStringLiteral("INSERT INTO sale_items (id, sale_id, product_id, product_name, quantity, selling_price, "
                           "cost_price, item_type, executor_name) VALUES (uuid(), ?, ?, ?, ?, ?, ?, ?, ?)"),
            {saleId, productId, name, qty, price, cost, type, executor});
}

void transfer(LocalDb& db, const QString& from, const QString& to, const QString& status, QVariant mode, double total) {
    db.exec(QStringLiteral("INSERT INTO transfers (id, company_id, from_warehouse_id, to_warehouse_id, status, "
                           "pricing_mode, total_amount, created_at) VALUES (uuid(), ?, ?, ?, ?, ?, ?, "
                           "'2026-03-05T13:00:00')"),
            {kCompany, from, to, status, mode, total});
}

void product(LocalDb& db, const QString& id, const QString& warehouse, int quantity, int minStock, QVariant maxStock,
             QVariant lastSold) {
    db.exec(QStringLiteral("INSERT INTO products (id, company_id, warehouse_id, name, quantity, min_stock, max_stock, "
                           "selling_price, last_sold_at) VALUES (?, ?, ?, ?, ?, ?, ?, 100, ?)"),
            {id, kCompany, warehouse, id, quantity, minStock, maxStock, lastSold});
}

// The day of 5 March 2026, with rows on either side of its bounds and of other kinds and companies.
void fixture(LocalDb& db) {
    const QVariant none;
    const QString pos = QStringLiteral("pos");
    const QString done = QStringLiteral("completed");
    sale(db, "s1", "w1", 300, done, pos, "c1", QStringLiteral("Айбек"), "2026-03-05T10:00:00.000");
    sale(db, "s2", "w2", 200, done, none, "c1", QStringLiteral("Айбек"), "2026-03-05T11:30:00");
    sale(db, "s3", "w1", 1000, done, QStringLiteral("delivery"), "c2", "X", "2026-03-05T12:00:00");
    sale(db, "s4", "w1", 500, QStringLiteral("pending"), pos, "c2", "X", "2026-03-05T12:30:00");
    sale(db, "s5", "w1", 100, done, pos, none, none, "2026-03-06T00:00:00");  // the next day's first instant
    sale(db, "s6", "w1", 50, done, pos, "c3", none, "2026-03-05T00:00:00");   // this day's first instant
    sale(db, "s7", "w1", 999, done, pos, "c1", "Y", "2026-03-05T10:00:00", QStringLiteral("co-2"));
    // Around the start of summer time (29 March, 23 hours); a time with an offset is read as local time.
    sale(db, "d1", "w1", 7, done, pos, none, none, "2026-03-29T12:00:00+00:00");  // 14:00 local
    sale(db, "d2", "w1", 8, done, pos, none, none, "2026-03-29T23:30:00");
    sale(db, "d3", "w1", 9, done, pos, none, none, "2026-03-30T00:30:00");
    line(db, "s1", "p1", QStringLiteral("Хлеб"), 3, 100, 60);
    line(db, "s1", none, none, 10, 0, none);  // a line without a name: never in a list
    line(db, "s2", "p1", QStringLiteral("Хлеб"), 1, 100, 60, none);
    line(db, "s2", none, QStringLiteral("Стрижка"), 1, 100, none, QStringLiteral("service"), QStringLiteral("Аня"));
    line(db, "s6", none, QStringLiteral("Стрижка"), 1, 50, none, QStringLiteral("service"), QStringLiteral("Бек"));
    line(db, "s3", "p1", QStringLiteral("Хлеб"), 5, 200, 60);
    line(db, "s4", "p1", QStringLiteral("Хлеб"), 2, 100, 60);
    line(db, "s5", "p2", QStringLiteral("Молоко"), 1, 100, 80);

    db.exec("INSERT INTO arrivals (id, company_id, warehouse_id, status, total_amount, created_at) VALUES "
            "('a1', 'co-1', 'w1', 'draft', 10000, '2026-03-05T09:00:00'), "
            "('a2', 'co-1', 'w2', 'completed', 500, '2026-03-04T09:00:00')");

    // Created in the period, completed after it: it belongs to the day of its creation.
    db.exec("INSERT INTO audits (id, company_id, warehouse_id, status, created_at, completed_at) VALUES "
            "('au1', 'co-1', 'w1', 'completed', '2026-03-05T08:00:00', '2026-03-07T08:00:00'), "
            "('au2', 'co-1', 'w1', 'in_progress', '2026-03-05T08:00:00', NULL)");
    for (int i = 1; i <= 12; ++i)  // losses 10, 20, ... 120
        db.exec("INSERT INTO audit_items (id, audit_id, product_name, snapshot_quantity, movements_during_audit, "
                "actual_quantity, cost_price, is_checked) VALUES (uuid(), 'au1', ?, 12, ?, ?, 10, 1)",
                {QStringLiteral("item %1").arg(i), i % 2 ? QVariant() : QVariant(-2), i % 2 ? 12 - i : 10 - i});
    db.exec("INSERT INTO audit_items (id, audit_id, product_name, snapshot_quantity, actual_quantity, cost_price, "
            "is_checked) VALUES (uuid(), 'au1', 'unchecked', 100, 0, 10, 0), (uuid(), 'au1', 'surplus', 1, 5, 10, 1), "
            "(uuid(), 'au2', 'open audit', 100, 0, 10, 1)");

    transfer(db, "w1", "w2", "received", QStringLiteral("markup"), 100);
    transfer(db, "w2", "w1", "completed", QStringLiteral("cost"), 200);
    transfer(db, "w1", "w3", "accepted", QStringLiteral("markup"), 400);
    transfer(db, "w2", "w3", "partiallyAccepted", QStringLiteral("cost"), 800);
    transfer(db, "w1", "w2", "received", QStringLiteral("simple"), 1600);
    transfer(db, "w2", "w3", "received", QVariant(), 3200);
    transfer(db, "w3", "w2", "sent", QStringLiteral("markup"), 6400);

    db.exec("INSERT INTO write_offs (id, company_id, warehouse_id, status, total_cost, created_at) VALUES "
            "('wo1', 'co-1', 'w1', 'completed', 70, '2026-03-05T15:00:00'), "
            "('wo2', 'co-1', 'w1', 'draft', 30, '2026-03-05T15:00:00'), "
            "('wo3', 'co-1', 'w2', 'completed', 5, '2026-03-05T15:00:00')");
    db.exec("INSERT INTO employee_expenses (id, company_id, warehouse_id, amount, status, created_at) VALUES "
            "('e1', 'co-1', 'w2', 11, NULL, '2026-03-05T16:00:00'), "
            "('e2', 'co-1', 'w1', 22, 'active', '2026-03-05T16:00:00'), "
            "('e3', 'co-1', 'w1', 44, 'deleted', '2026-03-05T16:00:00')");

    product(db, "p1", "w1", 0, 0, {}, "2026-01-01T10:00:00");      // critical
    product(db, "p2", "w1", 50, 10, 100, {});                      // normal: not listed
    product(db, "p3", "w2", 500, 0, {}, {});                       // excess
    product(db, "p4", "w1", 5, 10, {}, "2026-01-01T10:00:00");     // low, no sale in the period
}

const double inf = std::numeric_limits<double>::infinity();

// The test's session: the company signed in.
const vx::StateProvider<std::optional<Company>> testCompanyProvider{"testCompany", [](vx::Ref&) {
    Company::Data d;
    d.id = kCompany;
    return std::optional<Company>(Company(d));
}};

}  // namespace

class TestDashboardFigures : public QObject {
    Q_OBJECT

    LocalDb m_local;
    std::unique_ptr<DashboardRepository> m_repo;

    template <class T>
    T q(QCoro::Task<T>&& t) {
        return run(std::move(t));
    }

private slots:
    void initTestCase() {
        qputenv("TZ", "Europe/Berlin");
        tzset();
        QLoggingCategory::setFilterRules(QStringLiteral("velkaro.dashboard=false"));
        fixture(m_local);
        m_repo = std::make_unique<DashboardRepository>(nullptr, m_local.get());
    }

    void keyFigures_data() {
        QTest::addColumn<int>("dayOfMarch");
        QTest::addColumn<std::optional<QString>>("warehouse");
        QTest::addColumn<QList<double>>("expected");  // revenue, count, income, audit, transfers, write-offs, expenses, net
        // Only completed till sales (pos or none); the midnight that closes the day belongs to the next.
        // Receipts in any status; completed write-offs; transfers received or completed and priced (an
        // accepted or partly accepted one adds nothing); expenses but the deleted ones, for the whole
        // company.
        QTest::newRow("5 March, every warehouse")
            << 5 << kAll
            << QList<double>{550, 3, 10000, 780, 300, 75, 33, 550 - 240 - 10000 - 780 - 300 - 75 - 33};
        QTest::newRow("5 March, w1") << 5 << kW1
                                     << QList<double>{
                                            350, 2,  10000, 780,
                                            100, 70, 33,    350 - 180 - 10000 - 780 - 100 - 70 - 33};
        QTest::newRow("6 March: the midnight sale") << 6 << kAll << QList<double>{100, 1, 0, 0, 0, 0, 0, 100 - 80};
        QTest::newRow("4 March: a receipt only") << 4 << kAll << QList<double>{0, 0, 500, 0, 0, 0, 0, -500};
    }
    void keyFigures() {
        QFETCH(int, dayOfMarch);
        QFETCH(std::optional<QString>, warehouse);
        QFETCH(QList<double>, expected);
        const KpiData k = q(m_repo->getKpiData(kCompany, march(dayOfMarch), warehouse));
        const QList<double> got{k.totalRevenue, double(k.salesCount), k.totalIncome,  k.auditLosses,
                                k.transferCosts, k.writeOffCosts,      k.employeeExpenses, k.netProfit};
        QCOMPARE(got, expected);
        QCOMPARE(k.avgCheck, k.salesCount ? k.totalRevenue / k.salesCount : 0.0);
    }

    void breakdownLists() {
        // Largest sale first; the shortage list holds the ten largest checked shortfalls of completed audits.
        QCOMPARE(q(m_repo->getSaleAmounts(kCompany, march(5), kAll)), (SaleAmounts{3, 300, 50, 200}));
        const QList<QVariantMap> short10 = q(m_repo->getAuditShortageItems(kCompany, march(5), kAll));
        QCOMPARE(short10.size(), 10);
        QCOMPARE(short10.first().value("product_name").toString(), QStringLiteral("item 12"));
        QCOMPARE(short10.first().value("loss").toDouble(), 120.0);
        QCOMPARE(short10.first().value("expected").toInt(), 12 - 2);
        QCOMPARE(short10.last().value("loss").toDouble(), 30.0);
        QVERIFY(q(m_repo->getAuditShortageItems(kCompany, march(5), QStringLiteral("w2"))).isEmpty());
    }

    void shortLines_data() {
        QTest::addColumn<int>("dayOfMarch");
        QTest::addColumn<std::optional<QString>>("warehouse");
        QTest::addColumn<int>("listed");
        QTest::newRow("more than ten short lines, equal losses across the tenth") << 5 << kAll << 10;
        QTest::newRow("one warehouse's counts") << 5 << kW1 << 10;
        QTest::newRow("fewer than ten, real losses")
            << 5 << std::optional<QString>(QStringLiteral("w2")) << 2;
        QTest::newRow("another day's count, a loss without a cost") << 6 << kAll << 2;
        QTest::newRow("no count") << 4 << kAll << 0;
    }
    void shortLines() {
        // The stock counts' losses of the key figures and the ten largest shortfalls come from one pass
        // over the short lines: both equal their own statements over the lines, whichever is read
        // first. Equal losses are listed in the lines' order, not the index's (by counted quantity),
        // a loss without a cost last.
        QFETCH(int, dayOfMarch);
        QFETCH(std::optional<QString>, warehouse);
        QFETCH(int, listed);
        LocalDb local;
        local.exec(
            "INSERT INTO audits (id, company_id, warehouse_id, status, created_at) VALUES "
            "('au1', 'co-1', 'w1', 'completed', '2026-03-05T08:00:00'), "
            "('au2', 'co-1', 'w2', 'completed', '2026-03-05T09:00:00'), "
            "('au3', 'co-1', 'w1', 'in_progress', '2026-03-05T10:00:00'), "
            "('au4', 'co-1', 'w1', 'completed', '2026-03-06T08:00:00'), "
            "('au5', 'co-2', 'w1', 'completed', '2026-03-05T08:00:00')");
        const QVariant none;
        // audit, snapshot, movements, counted, cost, checked: losses 50 (eight, one of them real), 100,
        // 90, 80, none (no cost), a surplus and an unchecked line; then 15.0 and 4 in w2; none and 5 the
        // next day.
        const QList<QVariantList> lines{
            {"au1", 10, none, 5, 10, 1},   {"au1", 11, none, 6, 10, 1},  {"au1", 10, none, 0, 10, 1},
            {"au1", 4, none, 0, 12.5, 1},  {"au1", 5, none, 0, 10, 1},   {"au1", 10, -1, 0, 10, 1},
            {"au1", 10, none, 0, none, 1}, {"au1", 9, -2, 2, 10, 1},     {"au1", 6, none, 1, 10, 1},
            {"au1", 8, none, 0, 10, 1},    {"au1", 8, none, 3, 10, 1},   {"au1", 7, none, 2, 10, 1},
            {"au1", 1, none, 5, 10, 1},    {"au1", 100, none, 0, 10, 0}, {"au2", 2, none, 1, 4, 1},
            {"au2", 3, none, 1, 7.5, 1},   {"au3", 100, none, 0, 10, 1}, {"au4", 5, none, 0, none, 1},
            {"au4", 5, none, 0, 1, 1},     {"au5", 100, none, 0, 10, 1}};
        for (qsizetype i = 0; i < lines.size(); ++i)
            local.exec(
                "INSERT INTO audit_items (id, audit_id, product_name, snapshot_quantity, "
                "movements_during_audit, "
                "actual_quantity, cost_price, is_checked) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                QVariantList{QStringLiteral("ai%1").arg(i), lines[i][0], QStringLiteral("line %1").arg(i)} +
                    lines[i].mid(1));
        const PeriodBounds b = march(dayOfMarch);
        QVariantList p{kCompany, b.start, b.end};
        QString where = QStringLiteral(
            "FROM audit_items ai JOIN audits a ON ai.audit_id = a.id WHERE a.company_id = ? AND a.created_at "
            ">= ? "
            "AND a.created_at < ? AND a.status = 'completed' AND ai.is_checked = 1 AND ai.actual_quantity < "
            "ai.snapshot_quantity + COALESCE(ai.movements_during_audit, 0)");
        if (warehouse) {
            where += QStringLiteral(" AND a.warehouse_id = ?");
            p << *warehouse;
        }
        const QString loss = QStringLiteral(
            "(ai.snapshot_quantity + COALESCE(ai.movements_during_audit, 0) - ai.actual_quantity) * "
            "ai.cost_price");
        const double total =
            q(local.get()->get(QStringLiteral("SELECT TOTAL(%1) AS t ").arg(loss) + where, p))
                .value("t")
                .toDouble();
        const Rows largest =
            q(local.get()->getAll(QStringLiteral("SELECT ai.product_name AS name, %1 AS loss ").arg(loss) +
                                      where + QStringLiteral(" ORDER BY loss DESC, ai.rowid LIMIT 10"),
                                  p));
        QCOMPARE(largest.size(), listed);
        for (const bool listFirst : {true, false}) {
            DashboardRepository repo(nullptr, local.get());
            QList<QVariantMap> list;
            if (listFirst) list = q(repo.getAuditShortageItems(kCompany, b, warehouse));
            QCOMPARE(q(repo.getKpiData(kCompany, b, warehouse)).auditLosses, total);
            if (!listFirst) list = q(repo.getAuditShortageItems(kCompany, b, warehouse));
            QCOMPARE(list.size(), largest.size());
            for (qsizetype i = 0; i < list.size(); ++i) {
                QCOMPARE(list[i].value("product_name"), largest[i].value("name"));
                QCOMPARE(list[i].value("loss"), largest[i].value("loss"));
            }
        }
    }

    void topLists() {
        // The unnamed line (10 units) would rank first: it is skipped and the list still has its length.
        const QList<TopProduct> one = q(m_repo->getTopProducts(kCompany, march(5), 1, kAll));
        QCOMPARE(one.size(), 1);
        QCOMPARE(one[0].productName, QStringLiteral("Хлеб"));
        QCOMPARE(one[0].totalQty, 4);
        QCOMPARE(one[0].revenue, 400.0);
        QCOMPARE(one[0].profit, 160.0);
        QCOMPARE(one[0].marginPercent, 40.0);
        QCOMPARE(one[0].lastSold, QDateTime(QDate(2026, 3, 5), QTime(11, 30)));
        const QList<TopProduct> all = q(m_repo->getTopProducts(kCompany, march(5), 5, kAll));
        QCOMPARE(all.size(), 2);
        QCOMPARE(all[1].productName, QStringLiteral("Стрижка"));
        QCOMPARE(all[1].marginPercent, -1.0);  // no cost
        QCOMPARE(q(m_repo->getTopProducts(kCompany, march(5), 5, QStringLiteral("w2"))).size(), 2);

        const QList<TopClient> clients = q(m_repo->getTopClients(kCompany, march(5), 5, kAll));
        QCOMPARE(clients.size(), 2);
        QCOMPARE(clients[0].clientName, QStringLiteral("Айбек"));
        QCOMPARE(clients[0].purchasesCount, 2);
        QCOMPARE(clients[0].totalSpent, 500.0);
        QCOMPARE(clients[1].clientName, QStringLiteral("Неизвестно"));
        QVERIFY(q(m_repo->getTopClients(kCompany, march(6), 5, kAll)).isEmpty());  // its one sale has no client
    }

    void goodsAndServices() {
        const GoodsServicesBreakdown b = q(m_repo->getGoodsServicesBreakdown(kCompany, march(5), kAll));
        QCOMPARE(b.goodsTotal, 400.0);   // a NULL type is goods
        QCOMPARE(b.goodsProfit, 160.0);
        QCOMPARE(b.servicesTotal, 150.0);
        QCOMPARE(b.goodsList.size(), 1);  // the unnamed line is left out of the list
        QCOMPARE(b.goodsList[0].value("qty").toInt(), 4);
        QCOMPARE(b.servicesList.size(), 2);  // one row per executor
        QCOMPARE(b.servicesList[0].value("executor_name").toString(), QStringLiteral("Аня"));
        QCOMPARE(b.servicesList[1].value("executor_name").toString(), QStringLiteral("Бек"));
        const GoodsServicesBreakdown w2 = q(m_repo->getGoodsServicesBreakdown(kCompany, march(5), QStringLiteral("w2")));
        QCOMPARE(w2.goodsTotal, 100.0);
        QCOMPARE(w2.servicesList.size(), 1);
    }

    void summary() {
        OperationsSummary all = q(m_repo->getOperationsSummary(kCompany, march(5), kAll));
        OperationsSummary want{3, 550, 1, 10000, 7, 1, 3, 105, 2, 33};  // write-offs in any status
        QCOMPARE(all, want);
        // A warehouse: transfers sent or received by it; expenses still of the whole company.
        want = {2, 350, 1, 10000, 4, 1, 2, 100, 2, 33};
        QCOMPARE(q(m_repo->getOperationsSummary(kCompany, march(5), kW1)), want);
        QCOMPARE(all.toMap().value("transfersCount").toInt(), 7);
    }

    void change_data() {
        QTest::addColumn<double>("current");
        QTest::addColumn<double>("previous");
        QTest::addColumn<double>("percent");
        QTest::newRow("500 from 0") << 500.0 << 0.0 << inf;
        QTest::newRow("-5 from 0") << -5.0 << 0.0 << -inf;
        QTest::newRow("0 from 0") << 0.0 << 0.0 << 0.0;
        QTest::newRow("100 from -50") << 100.0 << -50.0 << 300.0;
        QTest::newRow("0 from 40") << 0.0 << 40.0 << -100.0;
    }
    void change() {
        QFETCH(double, current);
        QFETCH(double, previous);
        QFETCH(double, percent);
        QCOMPARE(changePercent(current, previous), percent);
    }

    void cards() {
        const KpiData now = q(m_repo->getKpiData(kCompany, march(5), kAll));
        const KpiData before = q(m_repo->getKpiData(kCompany, march(4), kAll));
        // Receipts off: they count in neither expenses nor profit.
        QList<DashboardKpi> c = dashboardKpis(now, before, false, QStringLiteral("vs вчера"));
        QCOMPARE(c.size(), 5);
        QCOMPARE(c[0].label, QStringLiteral("Расходы"));
        QCOMPARE(c[0].value, 780.0 + 300 + 75 + 33);
        QCOMPARE(c[0].changePercent, inf);
        QCOMPARE(c[1].label, QStringLiteral("Убыток"));
        QCOMPARE(c[1].value, 878.0);  // 550 - 240 - 1188
        QCOMPARE(c[1].color, 0xFFEF4444u);
        QCOMPARE(c[1].changePercent, -inf);  // previous profit 0 without receipts
        QCOMPARE(c[2].value, 3.0);
        QCOMPARE(c[4].label, QStringLiteral("Потери (ревизия)"));
        QCOMPARE(c[4].compareLabel, QStringLiteral("vs вчера"));
        // Receipts on: expenses grow and profit falls by the receipt.
        c = dashboardKpis(now, before, true, QStringLiteral("vs вчера"));
        QCOMPARE(c[0].value, 780.0 + 300 + 75 + 33 + 10000);
        QCOMPARE(c[1].value, 10878.0);
        QCOMPARE(c[1].changePercent, (-10878.0 + 500) / 500 * 100);
        // No losses now (the day after): four cards although the day before had some.
        const KpiData next = q(m_repo->getKpiData(kCompany, march(6), kAll));
        c = dashboardKpis(next, now, false, QStringLiteral("vs вчера"));
        QCOMPARE(c.size(), 4);
        QCOMPARE(c[1].label, QStringLiteral("Чистая прибыль"));
        QCOMPARE(c[3].changePercent, (100.0 - 550.0 / 3) / (550.0 / 3) * 100);
    }

    void chart_data() {
        QTest::addColumn<DatePeriod>("period");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QList<int>>("nonZero");  // indexes of the points with revenue
        const QDateTime mar5at1435(QDate(2026, 3, 5), QTime(14, 35));
        QTest::newRow("today at 14:35") << day(3, 5) << mar5at1435 << 15 << "00:00" << "14:00" << QList<int>{0, 10, 11};
        QTest::newRow("yesterday") << day(3, 5) << QDateTime(QDate(2026, 3, 6), QTime(9, 0)) << 24 << "00:00"
                                   << "23:00" << QList<int>{0, 10, 11};
        QTest::newRow("week") << DatePeriod{QDate(2026, 2, 28), QDate(2026, 3, 6)} << QDateTime(QDate(2026, 3, 6), QTime(9, 0))
                              << 7 << "28.02" << "06.03" << QList<int>{5, 6};
        // Summer time began on 29 March (a 23-hour day); offsets are read as local time.
        QTest::newRow("across the daylight-saving change")
            << DatePeriod{QDate(2026, 3, 28), QDate(2026, 3, 31)} << QDateTime(QDate(2026, 3, 31), QTime(9, 0)) << 4
            << "28.03" << "31.03" << QList<int>{1, 2};
        QTest::newRow("the daylight-saving day by hour")
            << day(3, 29) << QDateTime(QDate(2026, 3, 31), QTime(9, 0)) << 24 << "00:00" << "23:00" << QList<int>{14, 23};
    }
    void chart() {
        QFETCH(DatePeriod, period);
        QFETCH(QDateTime, now);
        QFETCH(int, points);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QList<int>, nonZero);
        const QList<ChartPoint> got = q(m_repo->getRevenueChartData(kCompany, period, kAll, now));
        QCOMPARE(got.size(), points);
        QCOMPARE(got.first().label, first);
        QCOMPARE(got.last().label, last);
        QList<int> withRevenue;
        for (int i = 0; i < got.size(); ++i)
            if (got[i].value != 0) withRevenue << i;
        QCOMPARE(withRevenue, nonZero);
    }

    void staleSort() {
        // 30 March: a product sold the day before at noon has 0 whole days, one sold 2 March at 00:00 has 28.
        LocalDb local;
        product(local, "never", "w1", 1, 5, {}, {});
        product(local, "noon", "w1", 2, 5, {}, "2026-03-29T12:00:00");
        product(local, "old", "w1", 3, 5, {}, "2026-03-02T00:00:00");
        product(local, "fine", "w1", 9, 5, {}, {});  // normal: not listed
        DashboardRepository repo(nullptr, local.get());
        const QList<Product> alerts = q(repo.getStockAlertProducts(kCompany, march(30), kAll));
        QCOMPARE(alerts.size(), 3);
        const QDate today(2026, 3, 30);
        const auto ids = [](const QList<Product>& list) {
            QStringList out;
            for (const Product& p : list) out << p.id();
            return out;
        };
        QCOMPARE(ids(DashboardRepository::sortStockAlerts(alerts, StockSortField::stale, true, today)),
                 (QStringList{"never", "old", "noon"}));
        QCOMPARE(ids(DashboardRepository::sortStockAlerts(alerts, StockSortField::stale, false, today)),
                 (QStringList{"noon", "old", "never"}));
        QCOMPARE(ids(DashboardRepository::sortStockAlerts(alerts, StockSortField::quantity, false, today)),
                 (QStringList{"old", "noon", "never"}));
        QCOMPARE(DashboardRepository::daysSinceSale(QDateTime(QDate(2026, 3, 29), QTime(12, 0)), today), 0);
        QCOMPARE(DashboardRepository::daysSinceSale(QDateTime(QDate(2026, 3, 2), QTime(0, 0)), today), 28);
        QCOMPARE(DashboardRepository::daysSinceSale(QDateTime(QDate(2026, 3, 31), QTime(10, 0)), today), -1);
    }

    void stockAlerts() {
        // Every completed sale counts, whatever its type; the period does not limit the products.
        QList<Product> all = q(m_repo->getStockAlertProducts(kCompany, march(5), kAll));
        all = DashboardRepository::sortStockAlerts(all, StockSortField::quantity, true, QDate(2026, 3, 5));
        QStringList ids;
        for (const Product& p : all) ids << p.id();
        QCOMPARE(ids, (QStringList{"p1", "p4", "p3"}));
        QCOMPARE(all[0].soldLast30Days(), 9);
        QCOMPARE(all[0].lastSoldAt(), QDateTime(QDate(2026, 3, 5), QTime(12, 0)));
        QCOMPARE(all[1].soldLast30Days(), 0);
        QCOMPARE(all[1].lastSoldAt(), QDateTime(QDate(2026, 1, 1), QTime(10, 0)));  // the stored one
        const QList<Product> w1 = q(m_repo->getStockAlertProducts(kCompany, march(5), kW1));
        QCOMPARE(w1.size(), 2);
        QCOMPARE(w1[0].soldLast30Days(), 8);
    }

    void saleAmounts_data() {
        QTest::addColumn<QVariantList>("amounts");
        QTest::addColumn<SaleAmounts>("expected");
        // As ORDER BY … DESC places them, the middle at place count / 2: a sale without an amount last
        // (as 0), after a negative one; an amount stored as text before every number (as 0).
        QTest::newRow("none") << QVariantList{} << SaleAmounts{};
        QTest::newRow("one sale") << QVariantList{40} << SaleAmounts{1, 40, 40, 40};
        QTest::newRow("numbers and none") << QVariantList{5, QVariant(), -3, 12.5} << SaleAmounts{4, 12.5, 0, -3};
        QTest::newRow("an even count") << QVariantList{10, 40, 30, 20} << SaleAmounts{4, 40, 10, 20};
        QTest::newRow("ties") << QVariantList{7, 7, 3, 7, 3} << SaleAmounts{5, 7, 3, 7};
        QTest::newRow("only none") << QVariantList{QVariant(), QVariant()} << SaleAmounts{2, 0, 0, 0};
        QTest::newRow("a text amount") << QVariantList{5, QStringLiteral("n/a"), QVariant()} << SaleAmounts{3, 0, 0, 5};
    }
    void saleAmounts() {
        QFETCH(QVariantList, amounts);
        QFETCH(SaleAmounts, expected);
        // The period holding most of the company's sales (walked by amount), so for one warehouse past
        // another's sale, and holding only a few of them (read one by one): the same figures.
        enum Scope { Company, Warehouse, FewOfMany };
        for (const Scope scope : {Company, Warehouse, FewOfMany}) {
            LocalDb local;
            for (qsizetype i = 0; i < amounts.size(); ++i)
                local.exec(
                    QStringLiteral("INSERT INTO sales (id, company_id, warehouse_id, total_amount, status, "
                                   "sale_type, created_at) VALUES (?, 'co-1', 'w1', ?, 'completed', 'pos', "
                                   "'2026-03-05T10:00:00')"),
                    {QStringLiteral("s%1").arg(i), amounts[i]});
            // Outside the period, of another kind, cancelled: none of them counts.
            local.exec(
                "INSERT INTO sales (id, company_id, total_amount, status, sale_type, created_at) VALUES "
                "('x1', 'co-1', 999, 'completed', 'pos', '2026-03-06T00:00:00'), "
                "('x2', 'co-1', -999, 'completed', 'delivery', '2026-03-05T11:00:00'), "
                "('x3', 'co-1', 500, 'cancelled', 'pos', '2026-03-05T12:00:00')");
            if (scope == Warehouse)
                local.exec(
                    "INSERT INTO sales (id, company_id, warehouse_id, total_amount, status, sale_type, "
                    "created_at) VALUES ('y1', 'co-1', 'w2', 1500, 'completed', 'pos', "
                    "'2026-03-05T13:00:00')");
            for (int i = 0; scope == FewOfMany && i < 12; ++i)
                local.exec(QStringLiteral(
                               "INSERT INTO sales (id, company_id, total_amount, status, sale_type, "
                               "created_at) VALUES (?, 'co-1', ?, 'completed', NULL, '2026-03-07T09:00:00')"),
                           {QStringLiteral("later%1").arg(i), 2000 + i});
            DashboardRepository repo(nullptr, local.get());
            const SaleAmounts got = q(repo.getSaleAmounts(
                kCompany, march(5),
                scope == Warehouse ? std::optional<QString>(QStringLiteral("w1")) : kAll));
            QCOMPARE(QList<double>({double(got.count), got.largest, got.smallest, got.middle}),
                     QList<double>(
                         {double(expected.count), expected.largest, expected.smallest, expected.middle}));
        }
    }

    void topClientsByClientAndName() {
        // Grouped by client and name as stored, largest total first, a client without any amount last;
        // over one day (read from the sales), over the whole month (from its summary) and from the
        // fifth to the month's end (its summary less the days before the fifth, whose only client goes).
        LocalDb local;
        sale(local, "k1", "w1", 100, "completed", "pos", "c1", "Асель", "2026-03-05T09:00:00");
        sale(local, "k2", "w1", 50, "completed", {}, "c1", "Асель", "2026-03-05T10:00:00");
        sale(local, "k3", "w2", 130, "completed", "pos", "c1", {}, "2026-03-05T11:00:00");
        sale(local, "k5", "w1", 120, "completed", "pos", "c0", "Асель", "2026-03-05T12:00:00");
        local.exec("INSERT INTO sales (id, company_id, warehouse_id, total_amount, status, client_id, client_name, "
                   "created_at) VALUES ('k4', 'co-1', 'w1', NULL, 'completed', 'c2', 'Бек', '2026-03-05T13:00:00')");
        sale(local, "k6", "w1", 500, "completed", "pos", "c9", "Ранний", "2026-03-02T09:00:00");
        sale(local, "k7", "w1", 900, "cancelled", "pos", "c0", "Асель", "2026-03-05T14:00:00");
        DashboardRepository repo(nullptr, local.get());
        const auto shown = [&](const PeriodBounds& b) {
            QStringList out;
            for (const TopClient& c : q(repo.getTopClients(kCompany, b, 10, kAll)))
                out << QStringLiteral("%1 %2 %3 %4").arg(c.clientName).arg(c.purchasesCount).arg(c.totalSpent)
                           .arg(c.lastPurchaseAt.time().hour());
            return out;
        };
        const QStringList day{"Асель 2 150 10", "Неизвестно 1 130 11", "Асель 1 120 12", "Бек 1 0 13"};
        QCOMPARE(shown(march(5)), day);
        QCOMPARE(shown(periodBounds({QDate(2026, 3, 5), QDate(2026, 3, 31)})), day);
        QCOMPARE(shown(periodBounds({QDate(2026, 3, 1), QDate(2026, 3, 31)})), QStringList{"Ранний 1 500 9"} + day);
    }

    void nameWithGoodsAndServices() {
        // A name sold both as goods and as a service: the top list adds every line, the goods list only
        // the goods, whichever kind comes first.
        LocalDb local;
        sale(local, "a", "w1", 0, "completed", "pos", {}, {}, "2026-03-05T09:00:00");
        sale(local, "b", "w1", 0, "completed", "pos", {}, {}, "2026-03-05T10:00:00");
        const QString service = QStringLiteral("service");
        line(local, "a", "k1", QStringLiteral("Набор"), 2, 10, 4);
        line(local, "a", {}, QStringLiteral("Набор"), 1, 5, {}, service, QStringLiteral("Аня"));
        line(local, "b", "k1", QStringLiteral("Набор"), 3, 10, 4, QVariant());
        line(local, "a", {}, QStringLiteral("Мойка"), 1, 7, {}, service, QStringLiteral("Бек"));
        line(local, "b", "k2", QStringLiteral("Мойка"), 4, 1, 1);
        DashboardRepository repo(nullptr, local.get());
        const QList<TopProduct> top = q(repo.getTopProducts(kCompany, march(5), 5, kAll));
        QCOMPARE(top.size(), 2);
        QCOMPARE(top[0].productName, QStringLiteral("Набор"));
        QCOMPARE(top[0].totalQty, 6);
        QCOMPARE(top[0].revenue, 55.0);
        QCOMPARE(top[0].profit, 55.0 - 20);
        QCOMPARE(top[1].totalQty, 5);
        QCOMPARE(top[1].revenue, 11.0);
        const GoodsServicesBreakdown b = q(repo.getGoodsServicesBreakdown(kCompany, march(5), kAll));
        QCOMPARE(b.goodsTotal, 54.0);
        QCOMPARE(b.goodsProfit, 54.0 - 24);
        QCOMPARE(b.goodsList.size(), 2);
        QCOMPARE(b.goodsList[0].value("product_name").toString(), QStringLiteral("Набор"));
        QCOMPARE(b.goodsList[0].value("qty").toInt(), 5);
        QCOMPARE(b.goodsList[1].value("total").toDouble(), 4.0);
        QCOMPARE(b.servicesTotal, 12.0);
        QCOMPARE(b.servicesList.size(), 2);
    }

    void sharedReadsFollowWrites() {
        // What one refresh reads for several figures (the key figures of both periods, the period's
        // lines) is read again after a write.
        LocalDb local;
        fixture(local);
        DashboardRepository repo(nullptr, local.get());
        const KpiData before = q(repo.getKpiData(kCompany, march(5), kAll));
        QCOMPARE(q(repo.getKpiData(kCompany, march(4), kAll)).totalIncome, 500.0);
        QCOMPARE(q(repo.getTopProducts(kCompany, march(5), 1, kAll))[0].totalQty, 4);
        sale(local, "s8", "w1", 70, "completed", "pos", {}, {}, "2026-03-05T18:00:00");
        line(local, "s8", "p1", QStringLiteral("Хлеб"), 2, 35, 20);
        QCOMPARE(q(repo.getKpiData(kCompany, march(5), kAll)).totalRevenue, before.totalRevenue + 70);
        QCOMPARE(q(repo.getTopProducts(kCompany, march(5), 1, kAll))[0].totalQty, 6);
        int sold = -1;
        for (const Product& p : q(repo.getStockAlertProducts(kCompany, march(5), kAll)))
            if (p.id() == QStringLiteral("p1")) sold = p.soldLast30Days();
        QCOMPARE(sold, 9 + 2);
    }

    void badRowsSkipped() {
        // A time that cannot be read costs its own sale only, not the chart.
        LocalDb local;
        sale(local, "ok", "w1", 40, "completed", "pos", {}, {}, "2026-03-05T09:15:00");
        sale(local, "bad", "w1", 60, "completed", "pos", {}, {}, "2026-03-05Tnonsense");
        DashboardRepository repo(nullptr, local.get());
        const QList<ChartPoint> chart =
            q(repo.getRevenueChartData(kCompany, day(3, 5), kAll, QDateTime(QDate(2026, 3, 6), QTime(8, 0))));
        QCOMPARE(chart.size(), 24);
        QCOMPARE(chart[9].value, 40.0);
        double sum = 0;
        for (const ChartPoint& p : chart) sum += p.value;
        QCOMPARE(sum, 40.0);
    }

    void providers() {
        // Through the providers: the receipts setting switches the cards, and a receipt written locally
        // recomputes them without a pull.
        LocalDb local;
        fixture(local);
        QTemporaryDir prefsDir;
        Preferences prefs(prefsDir.filePath("prefs.ini"));
        SupabaseClient backend(QUrl(QStringLiteral("http://127.0.0.1:1")), QStringLiteral("public-key"));
        int requests = 0;
        SupabaseClient direct(QUrl(QStringLiteral("http://127.0.0.1:1")), QStringLiteral("public-key"));
        backend.setTransport([&](HttpRequest request) -> QCoro::Task<HttpResponse> {
            ++requests;
            HttpResponse response = co_await direct.send(std::move(request));
            co_return response;
        });
        vx::ProviderContainer c({powerSyncDbProvider.overrideWithValue(local.get()),
                                 supabaseClientProvider.overrideWithValue(&backend),
                                 sharedPreferencesProvider.overrideWithValue(&prefs),
                                 dashboardClockProvider.overrideWithValue(
                                     [] { return QDateTime(QDate(2026, 3, 5), QTime(14, 35)); }),
                                 currentCompanyProvider.overrideWith([](vx::Ref& ref) { return ref.watch(testCompanyProvider); }),
                                 selectedWarehouseIdProvider.overrideWith([](vx::Ref&) { return std::optional<QString>(); })});
        const auto cards = [&] { return c.read(dashboardKpisProvider); };
        const auto ready = [&] { return cards().hasValue() && !cards().isLoading(); };
        auto keep = c.listen(dashboardKpisProvider, [](const auto&) {});
        auto keepChart = c.listen(periodTotalProvider, [](const auto&) {});
        auto keepBreakdown = c.listen(kpiBreakdownProvider, [](const auto&) {});
        QTRY_VERIFY_WITH_TIMEOUT(ready(), 10000);
        QCOMPARE(cards().value().size(), 5);
        QCOMPARE(cards().value()[0].value, 1188.0);
        QVERIFY(!c.read(arrivalAsExpenseProvider));
        QTRY_COMPARE_WITH_TIMEOUT(c.read(periodTotalProvider).valueOr(-1), 550.0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(c.read(kpiBreakdownProvider).hasValue() && !c.read(kpiBreakdownProvider).isLoading(), 10000);
        QCOMPARE(c.read(kpiBreakdownProvider).value().topProducts.size(), 2);
        QCOMPARE(c.read(kpiBreakdownProvider).value().totalIncome, 10000.0);

        c.notifier(arrivalAsExpenseProvider)->toggle();
        QCOMPARE(prefs.getBool(QString::fromLatin1(ArrivalAsExpenseNotifier::kKey)), std::optional<bool>(true));
        QTRY_COMPARE_WITH_TIMEOUT(ready() ? cards().value()[0].value : -1, 11188.0, 10000);

        const int pulled = requests;
        run(local.get()->writeTransaction([](Transaction& tx) {
            tx.execute("INSERT INTO arrivals (id, company_id, warehouse_id, status, total_amount, created_at) "
                       "VALUES ('a9', 'co-1', 'w1', 'completed', 1000, '2026-03-05T14:30:00')");
        }));
        QTRY_COMPARE_WITH_TIMEOUT(ready() ? cards().value()[0].value : -1, 12188.0, 10000);
        QCOMPARE(requests, pulled);
    }
};

QTEST_MAIN(TestDashboardFigures)
#include "tst_dashboard_figures.moc"
