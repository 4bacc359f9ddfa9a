#include "data/sale_day_totals.h"

#include "data/plain_sale_fold.h"
#include "data/sqlite_connection.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace velkaro {

namespace {

// Whether the time text `t` is in the local form "yyyy-MM-ddTHH:mm:ss[.digits]" of a real date and
// time: the parser reads it as that local date (unless the clock skips that hour, which the chart
// checks itself), and the journal orders it by its text.
QString localFormTime(const QString& t) {
    return QStringLiteral("(%1 GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9]*' "
                          "AND (length(%1) = 19 OR (substr(%1, 20, 1) = '.' AND length(%1) > 20 "
                          "AND substr(%1, 21) NOT GLOB '*[^0-9]*')) "
                          "AND substr(%1, 12, 2) <= '23' AND substr(%1, 1, 4) <> '0000' "
                          "AND date(substr(%1, 1, 10)) IS substr(%1, 1, 10))")
        .arg(t);
}

// Every row of sales and sale_items above the table's folded rowid (kept in one row of
// sale_summary_folded) is pending: its share is not in the sums yet. Inserts have no trigger at all,
// so a pull's rows and a till's cost no more than the rows themselves; the update and delete triggers
// leave pending rows (and their partners' share through them) out, and foldSaleSummaries adds them
// all at once, then moves the folded rowids up to the tables' last rows.
const QString kFolded = QStringLiteral("sale_summary_folded");
QString pendingSale(const QString& r) {
    return QStringLiteral("(%1.rowid > (SELECT sales FROM sale_summary_folded))").arg(r);
}
QString pendingLine(const QString& r) {
    return QStringLiteral("(%1.rowid > (SELECT lines FROM sale_summary_folded))").arg(r);
}
// The sums' tables of earlier builds, gone since.
const QStringList kFormerTables{QStringLiteral("sale_summary_batch"),
                                QStringLiteral("sale_summary_pending_sales"),
                                QStringLiteral("sale_summary_pending_lines")};

// The parts of one sale row `r` (NEW, OLD or a table alias) as the table counts it.
struct SaleParts {
    QString counted, warehouse, day, revenue, cost, chart, odd;
    // The cost of its lines whose share is in the sums (a trigger's), and of those whose share is not
    // (a fold's, of a sale already in the sums).
    QString keptCost, pendingCost;

    explicit SaleParts(const QString& r) {
        counted = QStringLiteral("(%1.company_id IS NOT NULL AND typeof(%1.created_at) = 'text' AND "
                                 "%1.status = 'completed' AND (%1.sale_type = 'pos' OR %1.sale_type IS NULL))")
                      .arg(r);
        warehouse = QStringLiteral("(CASE typeof(%1.warehouse_id) WHEN 'null' THEN '' WHEN 'text' THEN 'w' || "
                                   "%1.warehouse_id ELSE 'x' END)")
                        .arg(r);
        day = QStringLiteral("substr(%1.created_at, 1, 10)").arg(r);
        revenue = QStringLiteral("COALESCE(%1.total_amount, 0)").arg(r);
        const auto linesCost = [&r](const QString& which) {
            return QStringLiteral(
                       "(SELECT COALESCE(SUM(si.cost_price * si.quantity), 0) FROM sale_items si "
                       "WHERE si.sale_id = %1.id%2)")
                .arg(r, which);
        };
        const QString pending = pendingLine(QStringLiteral("si"));
        cost = linesCost({});
        keptCost = linesCost(QStringLiteral(" AND NOT ") + pending);
        pendingCost = linesCost(QStringLiteral(" AND ") + pending);
        const QString plain = localFormTime(r + QStringLiteral(".created_at"));
        chart = QStringLiteral("(CASE WHEN %1.total_amount > 0 AND %2 THEN %1.total_amount ELSE 0 END)").arg(r, plain);
        odd = QStringLiteral("(CASE WHEN %1.total_amount > 0 AND NOT %2 THEN 1 ELSE 0 END)").arg(r, plain);
    }
};

QString addSale(const QString& r) {
    const SaleParts p(r);
    return QStringLiteral(
               "INSERT INTO sale_day_totals (company_id, warehouse, day, sales, revenue, goods_cost, "
               "chart_revenue, odd_times) SELECT %1.company_id, %2, %3, 1, %4, %5, %6, %7 WHERE %8 "
               "ON CONFLICT (company_id, day, warehouse) DO UPDATE SET sales = sales + excluded.sales, "
               "revenue = revenue + excluded.revenue, goods_cost = goods_cost + excluded.goods_cost, "
               "chart_revenue = chart_revenue + excluded.chart_revenue, "
               "odd_times = odd_times + excluded.odd_times;")
        .arg(r, p.warehouse, p.day, p.revenue, p.keptCost, p.chart, p.odd, p.counted);
}

QString removeSale(const QString& r) {
    const SaleParts p(r);
    const QString key = QStringLiteral("company_id = %1.company_id AND day = %2 AND warehouse = %3").arg(r, p.day, p.warehouse);
    // A day left without sales goes, so no rounding remainder outlives its sales.
    return QStringLiteral(
               "UPDATE sale_day_totals SET sales = sales - 1, revenue = revenue - %1, "
               "goods_cost = goods_cost - %2, chart_revenue = chart_revenue - %3, "
               "odd_times = odd_times - %4 WHERE %5 AND %6; "
               "DELETE FROM sale_day_totals WHERE sales <= 0 AND %6;")
        .arg(p.revenue, p.keptCost, p.chart, p.odd, p.counted, key);
}

// A line's cost moves with its sale's day; a line of a sale not counted (or not present, or whose share
// is not in yet) adds nothing. One look-up of the sale, then the day's row by its key (a counted sale's
// day always has one).
QString lineCost(const QString& r, const char* sign) {
    const SaleParts s(QStringLiteral("s"));
    return QStringLiteral(
               "INSERT INTO sale_day_totals (company_id, warehouse, day, sales, revenue, goods_cost, "
               "chart_revenue, odd_times) SELECT s.company_id, %1, %2, 0, 0, "
               "COALESCE(%3.cost_price * %3.quantity, 0), 0, 0 FROM sales s WHERE s.id = %3.sale_id AND %4 "
               "AND NOT %6 ON CONFLICT (company_id, day, warehouse) DO UPDATE SET "
               "goods_cost = goods_cost %5 excluded.goods_cost;")
        .arg(s.warehouse, s.day, r, s.counted, QLatin1String(sign), pendingSale(QStringLiteral("s")));
}

QString tableSql() {
    return QStringLiteral(
        "CREATE TABLE sale_day_totals (company_id TEXT NOT NULL, warehouse TEXT NOT NULL, day TEXT NOT NULL, "
        "sales INTEGER NOT NULL, revenue REAL NOT NULL, goods_cost REAL NOT NULL, chart_revenue REAL NOT NULL, "
        "odd_times INTEGER NOT NULL, PRIMARY KEY (company_id, day, warehouse)) WITHOUT ROWID");
}

struct Trigger {
    QString name;
    QString sql;
    // As given to trigger(): an insert trigger's event and body, to be merged with the others.
    QString event, when, body;
};

// A table or index of the sums, kept by name as a trigger is.
Trigger schemaObject(const QString& name, const QString& sql) {
    Trigger t;
    t.name = name;
    t.sql = sql;
    return t;
}

// Updates and deletes go through the triggers (a row pulled again unchanged costs nothing there),
// except of a pending row: its share is not in the sums, and is added as the row then is.
Trigger trigger(const char* name, const char* event, const QString& when, const QString& body) {
    const QString n = QString::fromLatin1(name);
    const QLatin1String on(event);
    QString sql = QStringLiteral("CREATE TRIGGER %1 AFTER %2 ").arg(n, on);
    const QString old = on.contains(QLatin1String(" ON sales ")) ? pendingSale(QStringLiteral("OLD"))
                                                                 : pendingLine(QStringLiteral("OLD"));
    const QString guard =
        when.isEmpty() ? QStringLiteral("NOT ") + old : QStringLiteral("(%1) AND NOT %2").arg(when, old);
    sql += QStringLiteral("WHEN %1 BEGIN %2 END").arg(guard, body);
    return Trigger{n, sql, QString::fromLatin1(event), when, body};
}

// The delete triggers of each table as one (a trigger costs every row its own call), which also
// keeps the folded rowid sound: a new row takes the rowid after the table's last, so when the last
// row goes and it was folded, the folded rowid comes down to the row before it, or a new row would
// reuse a rowid counted as folded. Run last, after every sum has taken the row's share away.
QList<Trigger> deleteTriggersMerged(const QList<Trigger>& all) {
    QList<Trigger> out;
    QStringList events;
    QHash<QString, QString> bodies;
    for (const Trigger& t : all) {
        if (!t.event.startsWith(QLatin1String("DELETE ON ")) || !t.when.isEmpty()) {
            out << t;
            continue;
        }
        if (!bodies.contains(t.event)) events << t.event;
        bodies[t.event] += (bodies[t.event].isEmpty() ? QString() : QStringLiteral(" ")) + t.body;
    }
    for (const QString& event : std::as_const(events)) {
        const QString table = event.section(QLatin1Char(' '), 2, 2);
        const QString last = QStringLiteral("(SELECT COALESCE(MAX(rowid), 0) FROM %1)").arg(table);
        const QString lowered =
            QStringLiteral(" UPDATE %1 SET %2 = %3 WHERE OLD.rowid > %3;")
                .arg(kFolded,
                     table == QLatin1String("sales") ? QStringLiteral("sales") : QStringLiteral("lines"),
                     last);
        out << trigger(QStringLiteral("sale_summaries_delete_%1").arg(table).toLatin1().constData(),
                       event.toLatin1().constData(), {}, bodies.value(event) + lowered);
    }
    return out;
}

QList<Trigger> triggers() {
    const QString saleChanged = QStringLiteral(
        "OLD.id IS NOT NEW.id OR OLD.company_id IS NOT NEW.company_id OR OLD.warehouse_id IS NOT NEW.warehouse_id "
        "OR OLD.created_at IS NOT NEW.created_at OR OLD.status IS NOT NEW.status OR OLD.sale_type IS NOT NEW.sale_type "
        "OR OLD.total_amount IS NOT NEW.total_amount");
    const QString lineChanged = QStringLiteral(
        "OLD.sale_id IS NOT NEW.sale_id OR OLD.cost_price IS NOT NEW.cost_price OR OLD.quantity IS NOT NEW.quantity");
    const QString neu = QStringLiteral("NEW");
    const QString old = QStringLiteral("OLD");
    const auto make = [](const char* name, const char* event, const QString& when, const QString& body) {
        return trigger(name, event, when, body);
    };
    return {make("sale_day_totals_sale_delete", "DELETE ON sales FOR EACH ROW", {}, removeSale(old)),
            make("sale_day_totals_sale_update", "UPDATE ON sales FOR EACH ROW", saleChanged,
                 removeSale(old) + QLatin1Char(' ') + addSale(neu)),
            make("sale_day_totals_line_delete", "DELETE ON sale_items FOR EACH ROW", {}, lineCost(old, "-")),
            make("sale_day_totals_line_update", "UPDATE ON sale_items FOR EACH ROW", lineChanged,
                 lineCost(old, "-") + QLatin1Char(' ') + lineCost(neu, "+"))};
}

// ---- the month summaries: completed sales of any type, and their lines ----

// A sale `S` as these summaries key it: company ('' without one), warehouse as the per-day sums keep
// it, month (the first seven characters of created_at, '' without one) and whether it is the till's.
QString saleKeys(const QString& S) {
    return QStringLiteral("COALESCE(%1.company_id, '') AS company, %2 AS warehouse, "
                          "COALESCE(substr(%1.created_at, 1, 7), '') AS month, "
                          "(%1.sale_type = 'pos' OR %1.sale_type IS NULL) AS till")
        .arg(S, SaleParts(S).warehouse);
}
QString completed(const QString& S) {
    return QStringLiteral("%1.status = 'completed'").arg(S);
}
// A text as a key: '' for NULL, '=' before any text, so that keys order as GROUP BY orders the texts.
QString textKey(const QString& column) {
    return QStringLiteral("CASE WHEN %1 IS NULL THEN '' ELSE '=' || %1 END").arg(column);
}

const char* const kMonthKey = "company, warehouse, month, till";
const char* const kLineKey = "company, warehouse, month, till, name, type";

// Adds (sign "+") or takes away (sign "-") the rows of `from` (which names the sale `S` and, for
// lines, the line `L`) grouped by their keys; a summary row left without sales or lines goes.
QString monthDelta(const char* sign, const QString& S, const QString& from) {
    return QStringLiteral("INSERT INTO sale_month_totals (%1, sales, revenue) SELECT %2, %3COUNT(*), "
                          "%3TOTAL(%4.total_amount) %5 AND %6 GROUP BY 1, 2, 3, 4 ON CONFLICT (%1) DO UPDATE SET "
                          "sales = sales + excluded.sales, revenue = revenue + excluded.revenue; "
                          "DELETE FROM sale_month_totals WHERE sales <= 0;")
        .arg(QLatin1String(kMonthKey), saleKeys(S), QLatin1String(sign), S, from, completed(S));
}
// The line summaries' sums over the lines `L`.
QStringList lineSums(const QString& L) {
    return {QStringLiteral("COUNT(*)"), QStringLiteral("COALESCE(SUM(%1.quantity), 0)").arg(L),
            QStringLiteral("TOTAL(%1.selling_price * %1.quantity)").arg(L),
            QStringLiteral("TOTAL(%1.cost_price * %1.quantity)").arg(L)};
}
// How a fold over groups of lines reads an aggregate of the lines (as it is, without one).
using Regrouped = std::function<QString(const QString&)>;
QString lineDelta(const char* sign, const QString& S, const QString& L, const QString& from,
                  const Regrouped& over = {}) {
    QStringList sums;
    for (const QString& s : lineSums(L)) sums << QLatin1String(sign) + (over ? over(s) : s);
    return QStringLiteral(
               "INSERT INTO sale_line_totals (%1, lines, qty, revenue, cost) SELECT %2, %3, %4, "
               "%5 %6 AND %7 GROUP BY 1, 2, 3, 4, 5, 6 "
               "ON CONFLICT (%1) DO UPDATE SET lines = lines + excluded.lines, qty = qty + excluded.qty, "
               "revenue = revenue + excluded.revenue, cost = cost + excluded.cost; "
               "DELETE FROM sale_line_totals WHERE lines <= 0;")
        .arg(QLatin1String(kLineKey), saleKeys(S), textKey(L + QStringLiteral(".product_name")),
             textKey(L + QStringLiteral(".item_type")), sums.join(QStringLiteral(", ")), from, completed(S));
}

QStringList summaryTableSql() {
    return {
        QStringLiteral(
            "CREATE TABLE sale_month_totals (company TEXT NOT NULL, warehouse TEXT NOT NULL, "
            "month TEXT NOT NULL, till INTEGER NOT NULL, sales INTEGER NOT NULL, revenue REAL NOT NULL, "
            "PRIMARY KEY (company, warehouse, month, till)) WITHOUT ROWID"),
        // Emptied rows are found by this (nearly always empty) index, not by a scan.
        QStringLiteral("CREATE INDEX sale_month_totals_empty ON sale_month_totals (sales) WHERE sales <= 0"),
        QStringLiteral("CREATE TABLE sale_line_totals (company TEXT NOT NULL, warehouse TEXT NOT NULL, "
                       "month TEXT NOT NULL, till INTEGER NOT NULL, name TEXT NOT NULL, type TEXT NOT NULL, "
                       "lines INTEGER NOT NULL, qty NOT NULL, revenue REAL NOT NULL, cost REAL NOT NULL, "
                       "PRIMARY KEY (company, warehouse, month, till, name, type)) WITHOUT ROWID"),
        QStringLiteral("CREATE INDEX sale_line_totals_empty ON sale_line_totals (lines) WHERE lines <= 0"),
        QStringLiteral("CREATE TABLE %1 (sales INTEGER NOT NULL, lines INTEGER NOT NULL)").arg(kFolded)};
}

QList<Trigger> summaryTriggers() {
    const QString saleChanged = QStringLiteral(
        "OLD.id IS NOT NEW.id OR OLD.company_id IS NOT NEW.company_id OR OLD.warehouse_id IS NOT NEW.warehouse_id "
        "OR OLD.created_at IS NOT NEW.created_at OR OLD.status IS NOT NEW.status OR OLD.sale_type IS NOT NEW.sale_type");
    const QString lineChanged = QStringLiteral(
        "OLD.sale_id IS NOT NEW.sale_id OR OLD.product_name IS NOT NEW.product_name OR OLD.item_type IS NOT "
        "NEW.item_type OR OLD.quantity IS NOT NEW.quantity OR OLD.selling_price IS NOT NEW.selling_price OR "
        "OLD.cost_price IS NOT NEW.cost_price");
    const QString neu = QStringLiteral("NEW"), old = QStringLiteral("OLD");
    // A sale's lines and a line's sale, leaving out those whose share is not in the sums.
    const auto sale = [](const char* sign, const QString& r) {
        return monthDelta(sign, r, QStringLiteral("WHERE 1")) + QLatin1Char(' ') +
               lineDelta(sign, r, QStringLiteral("L"),
                         QStringLiteral("FROM sale_items L WHERE L.sale_id = %1.id AND NOT %2")
                             .arg(r, pendingLine(QStringLiteral("L"))));
    };
    const auto line = [](const char* sign, const QString& r) {
        return lineDelta(sign, QStringLiteral("S"), r,
                         QStringLiteral("FROM sales S WHERE S.id = %1.sale_id AND NOT %2")
                             .arg(r, pendingSale(QStringLiteral("S"))));
    };
    return {trigger("sale_summaries_sale_delete", "DELETE ON sales FOR EACH ROW", {}, sale("-", old)),
            trigger("sale_summaries_sale_update", "UPDATE ON sales FOR EACH ROW", saleChanged,
                    sale("-", old) + QLatin1Char(' ') + sale("", neu)),
            // The amount alone moves only the sales' sums.
            trigger("sale_summaries_sale_amount", "UPDATE OF total_amount ON sales FOR EACH ROW",
                    QStringLiteral("OLD.total_amount IS NOT NEW.total_amount AND NOT (%1)").arg(saleChanged),
                    monthDelta("-", old, QStringLiteral("WHERE 1")) + QLatin1Char(' ') +
                        monthDelta("", neu, QStringLiteral("WHERE 1"))),
            trigger("sale_summaries_line_delete", "DELETE ON sale_items FOR EACH ROW", {}, line("-", old)),
            trigger("sale_summaries_line_update", "UPDATE ON sale_items FOR EACH ROW", lineChanged,
                    line("-", old) + QLatin1Char(' ') + line("", neu))};
}

// ---- the period summaries of the dashboard's lists: per month, lines by name and by product, sales by client ----

// A sale's month as these summaries key it: the first seven characters of a text time whose first ten
// are not below that month's first day, so that a month's row holds exactly the times a period of
// whole months takes in when it compares created_at with its days; any other text time is kept under
// '' (a reader of such a company goes to the lines). A time that is not text is in no period.
QString periodMonth(const QString& S) {
    return QStringLiteral("(CASE WHEN substr(%1.created_at, 1, 10) >= substr(%1.created_at, 1, 7) || '-01' "
                          "THEN substr(%1.created_at, 1, 7) ELSE '' END)")
        .arg(S);
}
QString periodSale(const QString& S, bool till) {
    QString sql = QStringLiteral("(%1.company_id IS NOT NULL AND typeof(%1.created_at) = 'text' AND "
                                 "%1.status = 'completed'")
                      .arg(S);
    if (till) sql += QStringLiteral(" AND (%1.sale_type = 'pos' OR %1.sale_type IS NULL)").arg(S);
    return sql + QLatin1Char(')');
}
// Goods (typed so or not) as 'g', any other type as '=' and the type; the executor only for a service.
QString lineKind(const QString& L) {
    return QStringLiteral("(CASE WHEN %1.item_type IS NULL OR %1.item_type = 'product' THEN 'g' ELSE '=' || "
                          "%1.item_type END)")
        .arg(L);
}
QString lineExecutor(const QString& L) {
    return QStringLiteral("(CASE WHEN %1.item_type = 'service' THEN %2 ELSE '' END)")
        .arg(L, textKey(L + QStringLiteral(".executor_name")));
}

// One summary: its key and sums as computed over `S` (a sale) and `L` (its line), the sales counted,
// and how to find the latest time of a key again when the sale that held it goes (`R` is the row).
struct PeriodSummary {
    QString table;
    QStringList keyColumns;
    std::function<QStringList(const QString& S, const QString& L)> keys;
    QStringList sumColumns;
    std::function<QStringList(const QString& S, const QString& L)> sums;
    std::function<QString(const QString& S, const QString& L)> counted;
    std::function<QString()> latest;  // over sales S2 and lines L2 of the row's key, row named by table
    // Also kept over all warehouses, under '*', so that the whole company's figures read a third of
    // the rows.
    bool allWarehouses = false;
};

// Till lines by name, kind and executor: lines, quantity, revenue and cost with how many of each were
// not NULL (a sum of none is NULL, as the lines give it), and the latest sale time.
PeriodSummary nameSummary() {
    PeriodSummary p;
    p.table = QString::fromLatin1(kSaleNameTotals);
    p.keyColumns = {"company", "month", "warehouse", "name", "kind", "executor"};
    p.keys = [](const QString& S, const QString& L) {
        return QStringList{S + QStringLiteral(".company_id"), periodMonth(S), SaleParts(S).warehouse,
                           textKey(L + QStringLiteral(".product_name")), lineKind(L), lineExecutor(L)};
    };
    p.sumColumns = {"lines", "qty_n", "qty", "revenue_n", "revenue", "cost"};
    p.sums = [](const QString&, const QString& L) {
        return QStringList{QStringLiteral("COUNT(*)"), QStringLiteral("COUNT(%1.quantity)").arg(L),
                           QStringLiteral("COALESCE(SUM(%1.quantity), 0)").arg(L),
                           QStringLiteral("COUNT(%1.quantity * %1.selling_price)").arg(L),
                           QStringLiteral("COALESCE(SUM(%1.quantity * %1.selling_price), 0)").arg(L),
                           QStringLiteral("COALESCE(SUM(%1.quantity * COALESCE(%1.cost_price, 0)), 0)").arg(L)};
    };
    p.counted = [](const QString& S, const QString&) { return periodSale(S, true); };
    p.allWarehouses = true;
    p.latest = [] {
        const QString R = QString::fromLatin1(kSaleNameTotals);
        return QStringLiteral("SELECT MAX(S2.created_at) FROM sales S2 JOIN sale_items L2 ON L2.sale_id = S2.id "
                              "WHERE S2.company_id = %1.company AND S2.created_at >= %1.month AND S2.created_at < "
                              "%1.month || char(1114111) AND %2 = %1.month AND (%1.warehouse = '*' OR %3 = "
                              "%1.warehouse) AND %4 AND "
                              "%5 = %1.name AND %6 = %1.kind AND %7 = %1.executor")
            .arg(R, periodMonth(QStringLiteral("S2")), SaleParts(QStringLiteral("S2")).warehouse,
                 periodSale(QStringLiteral("S2"), true), textKey(QStringLiteral("L2.product_name")),
                 lineKind(QStringLiteral("L2")), lineExecutor(QStringLiteral("L2")));
    };
    return p;
}

// Lines with a product of every completed sale by product id (as text): lines, units with how many
// were not NULL, and the latest sale time.
PeriodSummary productSummary() {
    PeriodSummary p;
    p.table = QString::fromLatin1(kSaleProductTotals);
    p.keyColumns = {"company", "product", "month", "warehouse"};
    p.keys = [](const QString& S, const QString& L) {
        return QStringList{S + QStringLiteral(".company_id"), QStringLiteral("CAST(%1.product_id AS TEXT)").arg(L),
                           periodMonth(S), SaleParts(S).warehouse};
    };
    p.sumColumns = {"lines", "qty_n", "qty"};
    p.sums = [](const QString&, const QString& L) {
        return QStringList{QStringLiteral("COUNT(*)"), QStringLiteral("COUNT(%1.quantity)").arg(L),
                           QStringLiteral("COALESCE(SUM(%1.quantity), 0)").arg(L)};
    };
    p.counted = [](const QString& S, const QString& L) {
        return QStringLiteral("(%1 AND %2.product_id IS NOT NULL)").arg(periodSale(S, false), L);
    };
    p.latest = [] {
        const QString R = QString::fromLatin1(kSaleProductTotals);
        return QStringLiteral("SELECT MAX(S2.created_at) FROM sale_items L2 JOIN sales S2 ON S2.id = L2.sale_id "
                              "WHERE L2.product_id = %1.product AND CAST(L2.product_id AS TEXT) = %1.product AND "
                              "S2.company_id = %1.company AND %2 = %1.month AND %3 = %1.warehouse AND %4")
            .arg(R, periodMonth(QStringLiteral("S2")), SaleParts(QStringLiteral("S2")).warehouse,
                 periodSale(QStringLiteral("S2"), false));
    };
    return p;
}

// Till sales with a client by client and name: sales, their total with how many were not NULL, and the
// latest time. The client is kept as it is stored (the column has no type), the name as a text key.
PeriodSummary clientSummary() {
    PeriodSummary p;
    p.table = QString::fromLatin1(kSaleClientTotals);
    p.keyColumns = {"company", "month", "warehouse", "client", "client_name"};
    p.keys = [](const QString& S, const QString&) {
        return QStringList{S + QStringLiteral(".company_id"), periodMonth(S), SaleParts(S).warehouse,
                           S + QStringLiteral(".client_id"), textKey(S + QStringLiteral(".client_name"))};
    };
    p.sumColumns = {"sales", "spent_n", "spent"};
    p.sums = [](const QString& S, const QString&) {
        return QStringList{QStringLiteral("COUNT(*)"), QStringLiteral("COUNT(%1.total_amount)").arg(S),
                           QStringLiteral("COALESCE(SUM(%1.total_amount), 0)").arg(S)};
    };
    p.counted = [](const QString& S, const QString&) {
        return QStringLiteral("(%1 AND %2.client_id IS NOT NULL)").arg(periodSale(S, true), S);
    };
    p.allWarehouses = true;
    p.latest = [] {
        const QString R = QString::fromLatin1(kSaleClientTotals);
        return QStringLiteral("SELECT MAX(S2.created_at) FROM sales S2 WHERE S2.client_id = %1.client AND "
                              "S2.created_at >= %1.month AND S2.created_at < %1.month || char(1114111) AND "
                              "S2.company_id = %1.company AND %2 = %1.month AND (%1.warehouse = '*' OR %3 = "
                              "%1.warehouse) AND %4 IS %1.client_name AND %5")
            .arg(R, periodMonth(QStringLiteral("S2")), SaleParts(QStringLiteral("S2")).warehouse,
                 textKey(QStringLiteral("S2.client_name")), periodSale(QStringLiteral("S2"), true));
    };
    return p;
}

QList<PeriodSummary> periodSummaries() {
    return {nameSummary(), productSummary(), clientSummary()};
}

QStringList periodSummaryTableSql() {
    QStringList out;
    for (const PeriodSummary& p : periodSummaries()) {
        QStringList columns;
        for (const QString& k : p.keyColumns)
            // The client keeps its stored type; every other key is text.
            columns << (k == QLatin1String("client") ? k + QStringLiteral(" NOT NULL") : k + QStringLiteral(" TEXT NOT NULL"));
        for (const QString& s : p.sumColumns)
            columns << s + (s.endsWith(QLatin1String("_n")) || s == QLatin1String("lines") || s == QLatin1String("sales")
                                ? QStringLiteral(" INTEGER NOT NULL")
                                : QStringLiteral(" NOT NULL"));
        columns << QStringLiteral("last TEXT NOT NULL");
        out << QStringLiteral("CREATE TABLE %1 (%2, PRIMARY KEY (%3)) WITHOUT ROWID")
                   .arg(p.table, columns.join(QStringLiteral(", ")), p.keyColumns.join(QStringLiteral(", ")));
        out << QStringLiteral("CREATE INDEX %1_empty ON %1 (%2) WHERE %2 <= 0").arg(p.table, p.sumColumns.first());
        // A company's times in an odd form, looked for at every read.
        out << QStringLiteral("CREATE INDEX %1_odd ON %1 (company) WHERE month = ''").arg(p.table);
    }
    return out;
}

// Adds (sign "") or takes away (sign "-") the rows of `from` (naming S and L) grouped by their keys.
// A row left without lines goes; a row whose latest time was that of a sale taken away (`time`) has
// it found again among the sales left.
QString periodDeltaOf(const PeriodSummary& p, bool all, const char* sign, const QString& S, const QString& L,
                      const QString& from, const QString& time) {
    const QString key = p.keyColumns.join(QStringLiteral(", "));
    QStringList keys = p.keys(S, L);
    if (all) keys[p.keyColumns.indexOf(QStringLiteral("warehouse"))] = QStringLiteral("'*'");
    const bool add = QLatin1String(sign).isEmpty();
    QStringList sums;
    for (const QString& s : p.sums(S, L)) sums << QLatin1String(sign) + s;
    QStringList set;
    for (const QString& c : p.sumColumns) set << QStringLiteral("%1 = %1 + excluded.%1").arg(c);
    if (add) set << QStringLiteral("last = MAX(last, excluded.last)");
    QStringList groups;
    for (qsizetype i = 1; i <= p.keyColumns.size(); ++i) groups << QString::number(i);
    QString sql = QStringLiteral("INSERT INTO %1 (%2, %3, last) SELECT %4, %5, MAX(%6.created_at) %7 AND %8 "
                                 "GROUP BY %9 ON CONFLICT (%2) DO UPDATE SET %10;")
                      .arg(p.table, key, p.sumColumns.join(QStringLiteral(", ")), keys.join(QStringLiteral(", ")),
                           sums.join(QStringLiteral(", ")), S, from, p.counted(S, L), groups.join(QStringLiteral(", ")),
                           set.join(QStringLiteral(", ")));
    if (add) return sql;
    sql += QStringLiteral(" DELETE FROM %1 WHERE %2 <= 0;").arg(p.table, p.sumColumns.first());
    sql += QStringLiteral(" UPDATE %1 SET last = (%2) WHERE (%3) IN (SELECT %4 %5 AND %6) AND last = %7;")
               .arg(p.table, p.latest(), key, keys.join(QStringLiteral(", ")), from, p.counted(S, L), time);
    return sql;
}
QString periodDelta(const PeriodSummary& p, const char* sign, const QString& S, const QString& L, const QString& from,
                    const QString& time = {}) {
    QString sql = periodDeltaOf(p, false, sign, S, L, from, time);
    if (p.allWarehouses) sql += QLatin1Char(' ') + periodDeltaOf(p, true, sign, S, L, from, time);
    return sql;
}

QList<Trigger> periodTriggers() {
    const QString saleChanged = QStringLiteral(
        "OLD.id IS NOT NEW.id OR OLD.company_id IS NOT NEW.company_id OR OLD.warehouse_id IS NOT NEW.warehouse_id "
        "OR OLD.created_at IS NOT NEW.created_at OR OLD.status IS NOT NEW.status OR OLD.sale_type IS NOT NEW.sale_type");
    const QString clientChanged = saleChanged + QStringLiteral(
        " OR OLD.client_id IS NOT NEW.client_id OR OLD.client_name IS NOT NEW.client_name "
        "OR OLD.total_amount IS NOT NEW.total_amount");
    const QString lineChanged = QStringLiteral(
        "OLD.sale_id IS NOT NEW.sale_id OR OLD.product_id IS NOT NEW.product_id OR OLD.product_name IS NOT "
        "NEW.product_name OR OLD.item_type IS NOT NEW.item_type OR OLD.executor_name IS NOT NEW.executor_name OR "
        "OLD.quantity IS NOT NEW.quantity OR OLD.selling_price IS NOT NEW.selling_price OR "
        "OLD.cost_price IS NOT NEW.cost_price");
    const PeriodSummary names = nameSummary(), products = productSummary(), clients = clientSummary();
    const QString L = QStringLiteral("L"), S = QStringLiteral("S");
    // A sale's lines, with the sale as NEW or OLD.
    const auto sale = [&](const char* sign, const QString& r) {
        const QString from =
            QStringLiteral("FROM sale_items L WHERE L.sale_id = %1.id AND NOT %2").arg(r, pendingLine(L));
        const QString time = r + QStringLiteral(".created_at");
        return periodDelta(names, sign, r, L, from, time) + QLatin1Char(' ') +
               periodDelta(products, sign, r, L, from, time);
    };
    // A line, with its sale looked up.
    const auto line = [&](const char* sign, const QString& r) {
        const QString from =
            QStringLiteral("FROM sales S WHERE S.id = %1.sale_id AND NOT %2").arg(r, pendingSale(S));
        const QString time = QStringLiteral("(SELECT created_at FROM sales WHERE id = %1.sale_id)").arg(r);
        return periodDelta(names, sign, S, r, from, time) + QLatin1Char(' ') +
               periodDelta(products, sign, S, r, from, time);
    };
    const auto client = [&](const char* sign, const QString& r) {
        return periodDelta(clients, sign, r, L, QStringLiteral("WHERE 1"), r + QStringLiteral(".created_at"));
    };
    return {
        trigger("sale_summaries_items_sale_delete", "DELETE ON sales FOR EACH ROW", {},
                sale("-", QStringLiteral("OLD"))),
        trigger("sale_summaries_items_sale_update", "UPDATE ON sales FOR EACH ROW", saleChanged,
                sale("-", QStringLiteral("OLD")) + QLatin1Char(' ') + sale("", QStringLiteral("NEW"))),
        trigger("sale_summaries_items_line_delete", "DELETE ON sale_items FOR EACH ROW", {},
                line("-", QStringLiteral("OLD"))),
        trigger("sale_summaries_items_line_update", "UPDATE ON sale_items FOR EACH ROW", lineChanged,
                line("-", QStringLiteral("OLD")) + QLatin1Char(' ') + line("", QStringLiteral("NEW"))),
        trigger("sale_summaries_clients_delete", "DELETE ON sales FOR EACH ROW", {},
                client("-", QStringLiteral("OLD"))),
        trigger("sale_summaries_clients_update", "UPDATE ON sales FOR EACH ROW", clientChanged,
                client("-", QStringLiteral("OLD")) + QLatin1Char(' ') + client("", QStringLiteral("NEW")))};
}

// The per-day sums of the sales of `from` with the cost of their lines (`cost` over the sale s), added
// or taken away.
QString dayDelta(const char* sign, const QString& from, const QString& cost) {
    const SaleParts p(QStringLiteral("s"));
    return QStringLiteral(
               "INSERT INTO sale_day_totals (company_id, warehouse, day, sales, revenue, goods_cost, "
               "chart_revenue, odd_times) SELECT s.company_id, %1, %2, %9COUNT(*), %9TOTAL(%3), %9TOTAL(%4), "
               "%9TOTAL(%5), %9TOTAL(%6) %7 AND %8 GROUP BY 1, 2, 3 ON CONFLICT (company_id, day, warehouse) "
               "DO UPDATE SET sales = sales + excluded.sales, revenue = revenue + excluded.revenue, "
               "goods_cost = goods_cost + excluded.goods_cost, chart_revenue = chart_revenue + "
               "excluded.chart_revenue, odd_times = odd_times + excluded.odd_times")
        .arg(p.warehouse, p.day, p.revenue, cost, p.chart, p.odd, from, p.counted, QLatin1String(sign));
}
// The cost of some lines of the sales of `from` (`cost` over the sale s) on their days, added or taken
// away.
QString dayLineDelta(const char* sign, const QString& from, const QString& cost) {
    const SaleParts s(QStringLiteral("s"));
    return QStringLiteral(
               "INSERT INTO sale_day_totals (company_id, warehouse, day, sales, revenue, goods_cost, "
               "chart_revenue, odd_times) SELECT s.company_id, %1, %2, 0, 0, "
               "%5TOTAL(%6), 0, 0 %3 AND %4 GROUP BY 1, 2, 3 "
               "ON CONFLICT (company_id, day, warehouse) DO UPDATE SET "
               "goods_cost = goods_cost + excluded.goods_cost")
        .arg(s.warehouse, s.day, from, s.counted, QLatin1String(sign), cost);
}

// Splits a trigger body's statements for one-by-one execution.
QStringList statementsOf(const QString& body) {
    QStringList out;
    for (const QString& part : body.split(QStringLiteral("; ")))
        if (const QString t = part.trimmed(); !t.isEmpty()) out << (t.endsWith(QLatin1Char(';')) ? t.chopped(1) : t);
    return out;
}

}  // namespace

QStringList saleSummaryTables() {
    return {QString::fromLatin1(kSaleDayTotals),
            QString::fromLatin1(kSaleMonthTotals),
            QString::fromLatin1(kSaleLineTotals),
            QString::fromLatin1(kSaleNameTotals),
            QString::fromLatin1(kSaleProductTotals),
            QString::fromLatin1(kSaleClientTotals),
            kFolded};
}

namespace {

// The rows of `from` added as a fold adds them, each aggregate of the lines read through `over`. A
// summary kept over all warehouses too is grouped by its keys once, into a temporary table, whose few
// rows per key are grouped again for all warehouses.
QStringList periodFold(const PeriodSummary& p, const QString& S, const QString& L, const QString& from,
                       const Regrouped& over) {
    const QString key = p.keyColumns.join(QStringLiteral(", "));
    const QString columns = QStringLiteral("%1, %2, last").arg(key, p.sumColumns.join(QStringLiteral(", ")));
    QStringList groups, set, again, sums;
    for (qsizetype i = 1; i <= p.keyColumns.size(); ++i) groups << QString::number(i);
    for (const QString& c : p.sumColumns) {
        set << QStringLiteral("%1 = %1 + excluded.%1").arg(c);
        again << QStringLiteral("SUM(%1)").arg(c);
    }
    for (const QString& s : p.sums(S, L)) sums << over(s);
    set << QStringLiteral("last = MAX(last, excluded.last)");
    const QString upsert =
        QStringLiteral(" ON CONFLICT (%1) DO UPDATE SET %2").arg(key, set.join(QStringLiteral(", ")));
    const QString select = QStringLiteral("SELECT %1, %2, %3 %4 AND %5 GROUP BY %6")
                               .arg(p.keys(S, L).join(QStringLiteral(", ")), sums.join(QStringLiteral(", ")),
                                    over(QStringLiteral("MAX(%1.created_at)").arg(S)), from, p.counted(S, L),
                                    groups.join(QStringLiteral(", ")));
    if (!p.allWarehouses)
        return {QStringLiteral("INSERT INTO main.%1 (%2) %3").arg(p.table, columns, select) + upsert};
    QStringList all = p.keyColumns;
    all[p.keyColumns.indexOf(QStringLiteral("warehouse"))] = QStringLiteral("'*'");
    return {
        QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS fold_%1 AS SELECT * FROM main.%1 WHERE 0")
            .arg(p.table),
        QStringLiteral("DELETE FROM temp.fold_%1").arg(p.table),
        QStringLiteral("INSERT INTO temp.fold_%1 (%2) %3").arg(p.table, columns, select),
        QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM temp.fold_%1 WHERE 1").arg(p.table, columns) +
            upsert,
        QStringLiteral("INSERT INTO main.%1 (%2) SELECT %3, %4, MAX(last) FROM temp.fold_%1 GROUP BY %5")
                .arg(p.table, columns, all.join(QStringLiteral(", ")), again.join(QStringLiteral(", ")),
                     groups.join(QStringLiteral(", "))) +
            upsert,
        QStringLiteral("DELETE FROM temp.fold_%1").arg(p.table)};
}

// Every row present is in the sums: the folded rowids moved up to the tables' last.
QString foldedToLastSql() {
    return QStringLiteral(
               "UPDATE main.%1 SET sales = (SELECT COALESCE(MAX(rowid), 0) FROM main.sales), "
               "lines = (SELECT COALESCE(MAX(rowid), 0) FROM main.sale_items)")
        .arg(kFolded);
}

// A per-line aggregate split for a fold over groups of lines: `partial` over each group's lines, and
// how the groups' partials (in `column`) add up to what the aggregate gives over all the lines: counts
// are summed, a sum that is NULL without values stays so until its COALESCE, the latest time is the
// latest of the groups'.
struct SplitAggregate {
    QString partial, combined;
};
SplitAggregate splitAggregate(const QString& e, const QString& column) {
    const QString coalesced = QStringLiteral("COALESCE(SUM("), zero = QStringLiteral(", 0)");
    if (e.startsWith(coalesced) && e.endsWith(zero))
        return {e.mid(9, e.size() - 9 - zero.size()), QStringLiteral("COALESCE(SUM(%1), 0)").arg(column)};
    if (e.startsWith(QLatin1String("COUNT("))) return {e, QStringLiteral("SUM(%1)").arg(column)};
    if (e.startsWith(QLatin1String("TOTAL(")) || e.startsWith(QLatin1String("MAX(")))
        return {e, e.section(QLatin1Char('('), 0, 0) + QStringLiteral("(%1)").arg(column)};
    throw std::logic_error("an aggregate the fold cannot split: " + e.toStdString());
}

// The pending rows' share, added at once. The rows are read once into temporary tables so that every
// summary adds them up from there instead of looking each line's sale up again: fold_sales holds the
// pending sales (whole: their own share and that of all their lines) and the sales of the other
// pending lines (whole = 0: only those lines' share); fold_lines every line whose share is added, with
// batch_sale, the rowid of its sale in fold_sales. Each keeps only the columns the sums read (a
// summary reading another fails to prepare).
QStringList foldStatements() {
    const QString saleColumns = QStringLiteral(
        "id, company_id, warehouse_id, created_at, status, sale_type, total_amount, client_id, client_name");
    const QStringList lineColumns{"product_id", "product_name",  "item_type", "executor_name",
                                  "quantity",   "selling_price", "cost_price"};
    QStringList out{
        QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS fold_sales AS SELECT %1, 0 AS whole FROM main.sales "
                       "WHERE 0")
            .arg(saleColumns),
        QStringLiteral("CREATE INDEX IF NOT EXISTS temp.fold_sales_id ON fold_sales (id)"),
        QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS fold_lines AS SELECT %1, 0 AS batch_sale FROM "
                       "main.sale_items WHERE 0")
            .arg(lineColumns.join(QStringLiteral(", "))),
        QStringLiteral("DELETE FROM temp.fold_sales"),
        QStringLiteral("DELETE FROM temp.fold_lines"),
        QStringLiteral("INSERT INTO temp.fold_sales SELECT %2, 1 FROM main.sales WHERE rowid > "
                       "(SELECT sales FROM main.%1)")
            .arg(kFolded, saleColumns),
        QStringLiteral(
            "INSERT INTO temp.fold_sales SELECT %2, 0 FROM main.sales WHERE id IN (SELECT L.sale_id FROM "
            "main.sale_items L WHERE L.rowid > (SELECT lines FROM main.%1)) AND id NOT IN "
            "(SELECT id FROM temp.fold_sales)")
            .arg(kFolded, saleColumns),
        QStringLiteral(
            "INSERT INTO temp.fold_lines SELECT %2, S.rowid FROM temp.fold_sales S JOIN main.sale_items L "
            "ON L.sale_id = S.id WHERE S.whole OR L.rowid > (SELECT lines FROM main.%1)")
            .arg(kFolded, QStringLiteral("L.") + lineColumns.join(QStringLiteral(", L.")))};
    const QString S = QStringLiteral("S"), L = QStringLiteral("L");
    const QString sales = QStringLiteral("FROM temp.fold_sales S WHERE S.whole");
    const QString lines = QStringLiteral(
        "FROM temp.fold_lines L JOIN temp.fold_sales S ON S.rowid = L.batch_sale "
        "WHERE 1");
    // The sales' own share with their lines' cost, each sale's lines summed through the lines' index on
    // their sale (as the sums made afresh sum them) instead of sorting every line by its sale's day;
    // then the cost of the pending lines of the other sales.
    const SaleParts day(QStringLiteral("s"));
    out << dayDelta("", QStringLiteral("FROM temp.fold_sales s WHERE s.whole"), day.cost)
        << dayLineDelta("", QStringLiteral("FROM temp.fold_sales s WHERE NOT s.whole"), day.pendingCost);
    out += statementsOf(monthDelta("", S, sales));
    out += periodFold(clientSummary(), S, L, sales, [](const QString& e) { return e; });
    // The line summaries' keys and filters come from these columns of a sale and its line alone, and
    // their sums add up over groups of lines: the completed sales' lines are grouped by all of them
    // once, into fold_groups (G, as both sale and line), and each summary groups those few rows per
    // key again instead of computing every line's keys.
    const QString G = QStringLiteral("G");
    const QStringList groupSaleColumns{"company_id", "warehouse_id", "created_at", "status", "sale_type"};
    const QStringList groupLineColumns{"product_name", "item_type", "executor_name", "product_id"};
    QStringList partials, perLine, perGroup;
    const auto collect = [&](const QStringList& overLines, const QStringList& overGroups) {
        for (qsizetype i = 0; i < overLines.size(); ++i)
            if (!perGroup.contains(overGroups[i])) {
                perLine << overLines[i];
                perGroup << overGroups[i];
            }
    };
    collect(lineSums(L), lineSums(G));
    const QList<PeriodSummary> itemSummaries{nameSummary(), productSummary()};
    for (const PeriodSummary& p : itemSummaries) collect(p.sums(S, L), p.sums(G, G));
    collect({QStringLiteral("MAX(S.created_at)")}, {QStringLiteral("MAX(G.created_at)")});
    QHash<QString, QString> combined;
    QStringList columns, grouped;
    for (const QString& c : groupSaleColumns) grouped << S + QLatin1Char('.') + c;
    // Every key and filter reads no more of a text time than its month and whether its date is not
    // below that month's first day, which this keeps: the month's first day, or the time's first ten
    // characters as they are (so one row per month, not per day, in the common case).
    grouped[groupSaleColumns.indexOf(QStringLiteral("created_at"))] = QStringLiteral(
        "(CASE WHEN typeof(S.created_at) = 'text' AND substr(S.created_at, 1, 10) >= "
        "substr(S.created_at, 1, 7) || '-01' THEN substr(S.created_at, 1, 7) || '-01' "
        "ELSE substr(S.created_at, 1, 10) END)");
    for (const QString& c : groupLineColumns) grouped << L + QLatin1Char('.') + c;
    for (qsizetype i = 0; i < perLine.size(); ++i) {
        const QString column = QStringLiteral("part%1").arg(i);
        const SplitAggregate split = splitAggregate(perLine[i], QStringLiteral("G.") + column);
        columns << column;
        partials << split.partial;
        combined.insert(perGroup[i], split.combined);
    }
    const Regrouped over = [combined](const QString& e) {
        if (!combined.contains(e))
            throw std::logic_error("an aggregate the fold did not split: " + e.toStdString());
        return combined.value(e);
    };
    QStringList groupNumbers;
    for (qsizetype i = 1; i <= grouped.size(); ++i) groupNumbers << QString::number(i);
    out << QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS fold_groups (%1, %2)")
               .arg((groupSaleColumns + groupLineColumns).join(QStringLiteral(", ")),
                    columns.join(QStringLiteral(", ")))
        << QStringLiteral("DELETE FROM temp.fold_groups")
        << QStringLiteral("INSERT INTO temp.fold_groups SELECT %1, %2 %3 AND %4 GROUP BY %5")
               .arg(grouped.join(QStringLiteral(", ")), partials.join(QStringLiteral(", ")), lines,
                    completed(S), groupNumbers.join(QStringLiteral(", ")));
    const QString groups = QStringLiteral("FROM temp.fold_groups G WHERE 1");
    out += statementsOf(lineDelta("", G, G, groups, over));
    for (const PeriodSummary& p : itemSummaries) out += periodFold(p, G, G, groups, over);
    out << QStringLiteral("DELETE FROM temp.fold_groups") << foldedToLastSql()
        << QStringLiteral("DELETE FROM temp.fold_sales") << QStringLiteral("DELETE FROM temp.fold_lines");
    return out;
}

}  // namespace

QStringList saleSummaryFold() {
    // Made once: a fold runs before reads whenever a row came in since the last one.
    static const QStringList statements = foldStatements();
    return statements;
}

void foldSaleSummaries(SqliteConnection& connection) {
    // Two look-ups of a table's last rowid: a reader with nothing pending pays no more.
    if (!connection.queryFirst(QStringLiteral("SELECT 1 AS pending FROM main.%1 WHERE sales < "
                                              "(SELECT COALESCE(MAX(rowid), 0) FROM main.sales) OR lines < "
                                              "(SELECT COALESCE(MAX(rowid), 0) FROM main.sale_items)")
                                   .arg(kFolded),
                               {}))
        return;
    const bool own = !connection.inTransaction();
    if (own) connection.exec(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        const std::optional<Row> folded =
            connection.queryFirst(QStringLiteral("SELECT sales, lines FROM main.%1").arg(kFolded), {});
        if (folded && foldPlainSales(connection, folded->value(QStringLiteral("sales")).toLongLong(),
                                     folded->value(QStringLiteral("lines")).toLongLong())) {
            connection.execute(foldedToLastSql(), {});
        } else {
            // A pull's year of lines is grouped by sorts far larger than the page cache.
            const SorterThreads sorter(connection.handle());
            for (const QString& sql : saleSummaryFold()) connection.execute(sql, {});
        }
        if (own) connection.exec(QStringLiteral("COMMIT"));
    } catch (...) {
        if (own) connection.rollbackQuietly();
        throw;
    }
}

QString recomputedSaleMonthTotalsSql() {
    const QString S = QStringLiteral("S");
    return QStringLiteral("SELECT %1, COUNT(*) AS sales, TOTAL(S.total_amount) AS revenue FROM sales S WHERE %2 "
                          "GROUP BY 1, 2, 3, 4 ORDER BY 1, 2, 3, 4")
        .arg(saleKeys(S), completed(S));
}

QString recomputedSaleLineTotalsSql() {
    const QString S = QStringLiteral("S");
    return QStringLiteral("SELECT %1, %2, %3, COUNT(*) AS lines, COALESCE(SUM(L.quantity), 0) AS qty, "
                          "TOTAL(L.selling_price * L.quantity) AS revenue, TOTAL(L.cost_price * L.quantity) AS cost "
                          "FROM sales S JOIN sale_items L ON L.sale_id = S.id WHERE %4 "
                          "GROUP BY 1, 2, 3, 4, 5, 6 ORDER BY 1, 2, 3, 4, 5, 6")
        .arg(saleKeys(S), textKey(QStringLiteral("L.product_name")) + QStringLiteral(" AS name"),
             textKey(QStringLiteral("L.item_type")) + QStringLiteral(" AS type"), completed(S));
}

// ---- the sales the journal's count cannot take from the per-day sums ----

QString saleJournalOddClause(const QString& alias) {
    const QString r = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    const auto number = [&r](const char* column) {
        return QStringLiteral("typeof(%1%2) IN ('integer', 'real', 'null')").arg(r, QLatin1String(column));
    };
    return QStringLiteral("NOT (%1status IS 'completed' AND typeof(%1created_at) = 'text' AND %2 AND %3 AND %4 AND %5)")
        .arg(r, number("total_amount"), number("discount_amount"), number("received_amount"),
             localFormTime(r + QStringLiteral("created_at")));
}

QString journalOddIndexSql() {
    return QStringLiteral("CREATE INDEX %1 ON sales (company_id, created_at, status, sale_type, total_amount, "
                          "discount_amount, received_amount, id) WHERE %2")
        .arg(QLatin1String(kSaleJournalOddIndex), saleJournalOddClause({}));
}

QString saleDayWarehouseClause() {
    return QStringLiteral("warehouse = 'w' || ?");
}

QString recomputedSaleDayTotalsSql() {
    const SaleParts p(QStringLiteral("s"));
    return QStringLiteral("SELECT s.company_id AS company_id, %1 AS warehouse, %2 AS day, COUNT(*) AS sales, "
                          "SUM(%3) AS revenue, SUM(%4) AS goods_cost, SUM(%5) AS chart_revenue, "
                          "SUM(%6) AS odd_times FROM sales s WHERE %7 GROUP BY 1, 2, 3 ORDER BY 1, 3, 2")
        .arg(p.warehouse, p.day, p.revenue, p.cost, p.chart, p.odd, p.counted);
}

void applySaleDayTotals(SqliteConnection& connection) {
    connection.exec(QStringLiteral("PRAGMA recursive_triggers = ON"));
    // Every object of the sums, by name, as this build makes it.
    QList<Trigger> objects{schemaObject(QString::fromLatin1(kSaleDayTotals), tableSql())};
    for (const QString& sql : summaryTableSql() + periodSummaryTableSql()) {
        const QStringList words = sql.split(QLatin1Char(' '));
        objects.append(schemaObject(words.at(2), sql));
    }
    objects += deleteTriggersMerged(triggers() + summaryTriggers() + periodTriggers());
    objects.append(schemaObject(QString::fromLatin1(kSaleJournalOddIndex), journalOddIndexSql()));
    // Kept as they are when this build made them; otherwise made again and filled afresh, since writes
    // made without these triggers are not in the sums.
    bool current = true;
    for (qsizetype i = 0; i < objects.size() && current; ++i) {
        const std::optional<Row> row = connection.queryFirst(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"),
                                                             {objects[i].name});
        current = row && row->value(QStringLiteral("sql")).toString() == objects[i].sql;
    }
    if (current) {
        // A pull that stopped before adding its rows' share has it added now.
        foldSaleSummaries(connection);
        return;
    }
    // The triggers of every build so far, then the tables (their indexes go with them).
    const Rows old = connection.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' AND "
                                                     "(name LIKE 'sale\\_day\\_totals\\_%' ESCAPE '\\' OR "
                                                     "name LIKE 'sale\\_summaries\\_%' ESCAPE '\\')"),
                                      {});
    for (const Row& r : old)
        connection.exec(QStringLiteral("DROP TRIGGER IF EXISTS \"%1\"").arg(r.value(QStringLiteral("name")).toString()));
    for (const QString& table : saleSummaryTables() + kFormerTables)
        connection.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
    connection.exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(QLatin1String(kSaleJournalOddIndex)));
    for (const Trigger& o : std::as_const(objects)) connection.exec(o.sql);
    connection.exec(QStringLiteral("INSERT INTO sale_day_totals (company_id, warehouse, day, sales, revenue, "
                                   "goods_cost, chart_revenue, odd_times) ") +
                    recomputedSaleDayTotalsSql());
    connection.exec(QStringLiteral("INSERT INTO sale_month_totals (company, warehouse, month, till, sales, revenue) ") +
                    recomputedSaleMonthTotalsSql());
    connection.exec(QStringLiteral("INSERT INTO sale_line_totals (company, warehouse, month, till, name, type, lines, "
                                   "qty, revenue, cost) ") +
                    recomputedSaleLineTotalsSql());
    for (const PeriodSummary& p : {nameSummary(), productSummary()})
        connection.exec(periodDelta(p, "", QStringLiteral("S"), QStringLiteral("L"),
                                    QStringLiteral("FROM sales S JOIN sale_items L ON L.sale_id = S.id WHERE 1")));
    connection.exec(periodDelta(clientSummary(), "", QStringLiteral("S"), QStringLiteral("L"),
                                QStringLiteral("FROM sales S WHERE 1")));
    // Every row present is in the sums now.
    connection.exec(
        QStringLiteral("INSERT INTO %1 (sales, lines) SELECT (SELECT COALESCE(MAX(rowid), 0) FROM sales), "
                       "(SELECT COALESCE(MAX(rowid), 0) FROM sale_items)")
            .arg(kFolded));
}

}  // namespace velkaro
