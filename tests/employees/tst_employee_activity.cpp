// An employee's sales over a period, from the local sales of a real SQLite file: the period keys, what
// counts (completed sales only, any warehouse, from the period's start), the five best products and
// a sale posted after a first view.

#include "expense_test_support.h"

#include <QVariantList>

using namespace velkaro;
using expense_test::Device;
using expense_test::run;

namespace {

const QString kCompany = "co-1";
const QString kEmployee = "emp-1";
// Wednesday 18 March 2026, 10:30 local time.
const QDateTime kNow(QDate(2026, 3, 18), QTime(10, 30));

QString at(const QDateTime& t) {
    return json::formatDateTime(t);
}

}  // namespace

class TestEmployeeActivity : public QObject {
    Q_OBJECT

    int m_lines = 0;

    // One sale with its lines of (product, quantity, price).
    void sale(Device& d, const QString& id, const QString& employee, const QString& status, const QDateTime& when,
              double total, const QList<std::tuple<QString, int, double>>& lines,
              const QString& warehouse = "w-1") {
        d.exec("INSERT INTO sales (id, company_id, employee_id, warehouse_id, total_amount, status, sale_type, "
               "created_at) VALUES (?, ?, ?, ?, ?, ?, 'pos', ?)",
               {id, kCompany, employee, warehouse, total, status, at(when)});
        for (const auto& [product, qty, price] : lines)
            d.exec("INSERT INTO sale_items (id, sale_id, product_id, product_name, quantity, selling_price, "
                   "discount_amount) VALUES (?, ?, ?, ?, ?, ?, 5)",
                   {QString("line-%1").arg(++m_lines), id, "p-" + product, product, qty, price});
    }

private slots:
    void periodKeys_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("employee");
        QTest::addColumn<QDateTime>("start");  // invalid: none (the store's 30 days)
        QTest::newRow("id alone") << "emp-1" << "emp-1" << QDateTime(QDate(2026, 2, 16), QTime(10, 30));
        QTest::newRow("today") << "emp-1:today" << "emp-1" << QDateTime(QDate(2026, 3, 18), QTime(0, 0));
        QTest::newRow("7days") << "emp-1:7days" << "emp-1" << QDateTime(QDate(2026, 3, 11), QTime(10, 30));
        QTest::newRow("30days") << "emp-1:30days" << "emp-1" << QDateTime(QDate(2026, 2, 16), QTime(10, 30));
        QTest::newRow("month") << "emp-1:month" << "emp-1" << QDateTime(QDate(2026, 3, 1), QTime(0, 0));
        QTest::newRow("bogus") << "emp-1:bogus" << "emp-1" << QDateTime();
        QTest::newRow("extra piece") << "emp-1:today:x" << "emp-1" << QDateTime(QDate(2026, 3, 18), QTime(0, 0));
    }
    void periodKeys() {
        QFETCH(QString, key);
        QFETCH(QString, employee);
        QFETCH(QDateTime, start);
        const ActivityKey parsed = parseActivityKey(key, kNow);
        QCOMPARE(parsed.employeeId, employee);
        QCOMPARE(parsed.start.has_value(), start.isValid());
        if (start.isValid()) QCOMPARE(*parsed.start, start);
    }

    // Completed sales of any warehouse count; pending, cancelled, older ones and other employees' do
    // not. The top lists the five largest quantities, without the lines' discounts.
    void countsCompletedSalesAndTopFive() {
        Device d(kCompany);
        d.repository->setClock([] { return kNow; });
        sale(d, "s1", kEmployee, "completed", kNow.addSecs(-3600), 500,
             {{"Хлеб", 10, 20}, {"Молоко", 3, 60}, {"Сыр", 1, 20}});
        sale(d, "s2", kEmployee, "completed", kNow.addDays(-2), 700,
             {{"Хлеб", 2, 20}, {"Чай", 6, 50}, {"Сахар", 4, 40}, {"Кофе", 5, 50}}, "w-2");
        sale(d, "s3", kEmployee, "pending", kNow.addSecs(-60), 9000, {{"Икра", 100, 90}});
        sale(d, "s4", kEmployee, "cancelled", kNow.addSecs(-60), 9000, {{"Икра", 100, 90}});
        sale(d, "s5", "emp-2", "completed", kNow.addSecs(-60), 9000, {{"Икра", 100, 90}});
        sale(d, "s6", kEmployee, "completed", kNow.addDays(-40), 9000, {{"Икра", 100, 90}});

        const QVariantMap a = run(d.repository->getEmployeeActivity(kEmployee, std::nullopt));
        QCOMPARE(a.value("salesCount").toInt(), 2);
        QCOMPARE(a.value("totalRevenue").toDouble(), 1200.0);
        const QVariantList top = a.value("topItems").toList();
        QStringList names;
        for (const QVariant& item : top) names << item.toMap().value("product_name").toString();
        QCOMPARE(names, (QStringList{"Хлеб", "Чай", "Кофе", "Сахар", "Молоко"}));
        QCOMPARE(top.first().toMap().value("total_qty").toInt(), 12);
        QCOMPARE(top.first().toMap().value("total_sum").toDouble(), 240.0);

        // "today" counts only since midnight.
        const QVariantMap today = run(d.repository->getEmployeeActivity(kEmployee, QDateTime(kNow.date(), QTime(0, 0))));
        QCOMPARE(today.value("salesCount").toInt(), 1);
        QCOMPARE(today.value("totalRevenue").toDouble(), 500.0);
    }

    void nothingSold() {
        Device d(kCompany);
        const QVariantMap a = run(d.repository->getEmployeeActivity("nobody", std::nullopt));
        QCOMPARE(a.value("salesCount"), QVariant(0));
        QCOMPARE(a.value("totalRevenue").typeId(), QMetaType::Double);
        QCOMPARE(a.value("totalRevenue").toDouble(), 0.0);
        QVERIFY(a.value("topItems").toList().isEmpty());
    }

    // The figures are read again when a view shows the key again, so a sale made meanwhile shows.
    void aLaterSaleShowsWhenShownAgain() {
        Device d(kCompany);
        d.repository->setClock([] { return kNow; });
        sale(d, "s1", kEmployee, "completed", kNow.addSecs(-60), 100, {{"Хлеб", 1, 100}});
        auto c = expense_test::scope(d, kCompany);
        const auto& key = employeeActivityProvider(kEmployee + ":today");
        auto count = [&] {
            std::optional<int> n;
            vx::Subscription s = c->listen(key, [](const vx::AsyncValue<QVariantMap>&) {});
            if (QTest::qWaitFor([&] { return c->read(key).hasValue(); }, 5000))
                n = c->read(key).value().value("salesCount").toInt();
            return n;
        };
        QCOMPARE(count(), 1);
        sale(d, "s2", kEmployee, "completed", kNow.addSecs(-30), 100, {{"Хлеб", 1, 100}});
        QTest::qWait(1);  // the closed view lets the figures go
        QCOMPARE(count(), 2);
    }
};

QTEST_MAIN(TestEmployeeActivity)
#include "tst_employee_activity.moc"
