#include "data/sale_day_totals.h"

#include "data/sqlite_connection.h"

#include <QStringList>

namespace velkaro {

namespace {

// The parts of one sale row `r` (NEW, OLD or a table alias) as the table counts it.
struct SaleParts {
    QString counted, warehouse, day, revenue, cost, chart, odd;

    explicit SaleParts(const QString& r) {
        counted = QStringLiteral("(%1.company_id IS NOT NULL AND typeof(%1.created_at) = 'text' AND "
                                 "%1.status = 'completed' AND (%1.sale_type = 'pos' OR %1.sale_type IS NULL))")
                      .arg(r);
        warehouse = QStringLiteral("(CASE typeof(%1.warehouse_id) WHEN 'null' THEN '' WHEN 'text' THEN 'w' || "
                                   "%1.warehouse_id ELSE 'x' END)")
                        .arg(r);
        day = QStringLiteral("substr(%1.created_at, 1, 10)").arg(r);
        revenue = QStringLiteral("COALESCE(%1.total_amount, 0)").arg(r);
        cost = QStringLiteral("(SELECT COALESCE(SUM(si.cost_price * si.quantity), 0) FROM sale_items si "
                              "WHERE si.sale_id = %1.id)")
                   .arg(r);
        // The local form "yyyy-MM-ddTHH:mm:ss[.digits]" of a real date and time: the parser reads it
        // as that local date (unless the clock skips that hour, which the chart checks itself).
        const QString t = r + QStringLiteral(".created_at");
        const QString plain =
            QStringLiteral("(%1 GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9]*' "
                           "AND (length(%1) = 19 OR (substr(%1, 20, 1) = '.' AND length(%1) > 20 "
                           "AND substr(%1, 21) NOT GLOB '*[^0-9]*')) "
                           "AND substr(%1, 12, 2) <= '23' AND substr(%1, 1, 4) <> '0000' "
                           "AND date(substr(%1, 1, 10)) IS substr(%1, 1, 10))")
                .arg(t);
        chart = QStringLiteral("(CASE WHEN %1.total_amount > 0 AND %2 THEN %1.total_amount ELSE 0 END)").arg(r, plain);
        odd = QStringLiteral("(CASE WHEN %1.total_amount > 0 AND NOT %2 THEN 1 ELSE 0 END)").arg(r, plain);
    }
};

QString addSale(const QString& r) {
    const SaleParts p(r);
    return QStringLiteral("INSERT INTO sale_day_totals (company_id, warehouse, day, sales, revenue, goods_cost, "
                          "chart_revenue, odd_times) SELECT %1.company_id, %2, %3, 1, %4, %5, %6, %7 WHERE %8 "
                          "ON CONFLICT (company_id, day, warehouse) DO UPDATE SET sales = sales + excluded.sales, "
                          "revenue = revenue + excluded.revenue, goods_cost = goods_cost + excluded.goods_cost, "
                          "chart_revenue = chart_revenue + excluded.chart_revenue, "
                          "odd_times = odd_times + excluded.odd_times;")
        .arg(r, p.warehouse, p.day, p.revenue, p.cost, p.chart, p.odd, p.counted);
}

QString removeSale(const QString& r) {
    const SaleParts p(r);
    const QString key = QStringLiteral("company_id = %1.company_id AND day = %2 AND warehouse = %3").arg(r, p.day, p.warehouse);
    // A day left without sales goes, so no rounding remainder outlives its sales.
    return QStringLiteral("UPDATE sale_day_totals SET sales = sales - 1, revenue = revenue - %1, "
                          "goods_cost = goods_cost - %2, chart_revenue = chart_revenue - %3, "
                          "odd_times = odd_times - %4 WHERE %5 AND %6; "
                          "DELETE FROM sale_day_totals WHERE sales <= 0 AND %6;")
        .arg(p.revenue, p.cost, p.chart, p.odd, p.counted, key);
}

// A line's cost moves with its sale's day; a line of a sale not counted (or not present) adds nothing.
// One look-up of the sale, then the day's row by its key (a counted sale's day always has one).
QString lineCost(const QString& r, const char* sign) {
    const SaleParts s(QStringLiteral("s"));
    return QStringLiteral("INSERT INTO sale_day_totals (company_id, warehouse, day, sales, revenue, goods_cost, "
                          "chart_revenue, odd_times) SELECT s.company_id, %1, %2, 0, 0, "
                          "COALESCE(%3.cost_price * %3.quantity, 0), 0, 0 FROM sales s WHERE s.id = %3.sale_id AND %4 "
                          "ON CONFLICT (company_id, day, warehouse) DO UPDATE SET "
                          "goods_cost = goods_cost %5 excluded.goods_cost;")
        .arg(s.warehouse, s.day, r, s.counted, QLatin1String(sign));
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
};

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
        const QString n = QString::fromLatin1(name);
        QString sql = QStringLiteral("CREATE TRIGGER %1 AFTER %2 ").arg(n, QLatin1String(event));
        if (!when.isEmpty()) sql += QStringLiteral("WHEN %1 ").arg(when);
        sql += QStringLiteral("BEGIN %1 END").arg(body);
        return Trigger{n, sql};
    };
    return {make("sale_day_totals_sale_insert", "INSERT ON sales FOR EACH ROW", {}, addSale(neu)),
            make("sale_day_totals_sale_delete", "DELETE ON sales FOR EACH ROW", {}, removeSale(old)),
            make("sale_day_totals_sale_update", "UPDATE ON sales FOR EACH ROW", saleChanged,
                 removeSale(old) + QLatin1Char(' ') + addSale(neu)),
            make("sale_day_totals_line_insert", "INSERT ON sale_items FOR EACH ROW", {}, lineCost(neu, "+")),
            make("sale_day_totals_line_delete", "DELETE ON sale_items FOR EACH ROW", {}, lineCost(old, "-")),
            make("sale_day_totals_line_update", "UPDATE ON sale_items FOR EACH ROW", lineChanged,
                 lineCost(old, "-") + QLatin1Char(' ') + lineCost(neu, "+"))};
}

}  // namespace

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
    QStringList names{QString::fromLatin1(kSaleDayTotals)};
    QStringList expected{tableSql()};
    for (const Trigger& t : triggers()) {
        names << t.name;
        expected << t.sql;
    }
    // Kept as they are when this build made them; otherwise made again and filled afresh, since
    // writes made without these triggers are not in the sums.
    bool current = true;
    for (qsizetype i = 0; i < names.size() && current; ++i) {
        const std::optional<Row> row =
            connection.queryFirst(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"), {names[i]});
        current = row && row->value(QStringLiteral("sql")).toString() == expected[i];
    }
    if (current) return;
    for (qsizetype i = 1; i < names.size(); ++i)
        connection.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(names[i]));
    connection.exec(QStringLiteral("DROP TABLE IF EXISTS sale_day_totals"));
    for (const QString& sql : expected) connection.exec(sql);
    connection.exec(QStringLiteral("INSERT INTO sale_day_totals (company_id, warehouse, day, sales, revenue, "
                                   "goods_cost, chart_revenue, odd_times) ") +
                    recomputedSaleDayTotalsSql());
}

}  // namespace velkaro
