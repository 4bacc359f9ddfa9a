// The employee profile over the application's own services and a real SQLite file (the backend
// unreachable): the info lines, the analytics read afresh whenever their tab shows, and the expense
// book: an addition with a comma that is written once however often it is pressed, a failed write
// that keeps the dialog, a removal that leaves the list at once, and the dashboard figures that count
// expenses following both.

#include "support/settle.h"
#include "support/test_root.h"
#include "data/power_sync_db.h"
#include "providers/auth_provider.h"
#include "providers/currency_provider.h"
#include "providers/dashboard_figures_provider.h"
#include "providers/employee_provider.h"
#include "providers/warehouses_provider.h"
#include "screens/employees/employee_profile_controller.h"

#include <QFile>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QtTest>

#include <sqlite3.h>

using namespace velkaro;
using namespace velkaro::employees;

namespace {

// Runs an employee profile controller inside a real provider container and compares what it
// reports with rows in a SQLite file. Before each test the container is built with a fixed
// company, one role and one warehouse, and the controller is created on top of it; afterwards the
// two go down in the opposite order. Tests seed and inspect the database through the container's
// own PowerSyncDb, so controller, dashboard providers and assertions share the same rows. Results
// that arrive later are awaited by retried comparisons or settle() before they are read.
const QString kCompany = "co-1";

Company company() {
    Company::Data d;
    d.id = kCompany;
    d.title = "Ромашка";
    return Company(d);
}

// The values are picked for infoLines(): "w-x" matches no warehouse in init() and must show as
// unknown, is_active is false, and 5 with percent_sales must read "5%".
Employee employee() {
    return Employee::fromJson(QJsonObject{{"id", "e-1"},
                                          {"company_id", kCompany},
                                          {"name", "Айбек Осмонов"},
                                          {"pin_code", "AB-12"},
                                          {"role_id", "r-1"},
                                          {"allowed_warehouses", "w-2,w-x"},
                                          {"is_active", false},
                                          {"salary_type", "percent_sales"},
                                          {"salary_amount", 5},
                                          {"created_at", "2026-03-05T09:05:00.000"}});
}

}  // namespace

class TestEmployeeProfile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after the temporary directory and before the controller: members are destroyed from
    // the last to the first, so the database file outlasts its user.
    std::unique_ptr<AppRoot> m_root;
    std::unique_ptr<EmployeeProfileController> m_profile;

    // Usable only between init() and cleanup(), because m_root is null outside them; the helpers
    // below depend on it as well.
    vx::ProviderContainer& c() { return m_root->container(); }
    PowerSyncDb& db() { return *c().read(powerSyncDbProvider); }
    Rows rows(const QString& sql, const QVariantList& params = {}) { return runTask(db().getAll(sql, params)); }
    void exec(const QString& sql, const QVariantList& params = {}) { runTask(db().execute(sql, params)); }
    // Writes one completed sale with one item line whose figures agree: 2 × 125 = 250. The NULL
    // product name makes the analytics fall back to their "unknown" label, and the item id is
    // derived from the sale, "s1" giving "s1-1".
    void sale(const QString& id, const QDateTime& at) {
        exec("INSERT INTO sales (id, company_id, employee_id, warehouse_id, total_amount, status, created_at) "
             "VALUES (?, ?, 'e-1', 'w-1', 250, 'completed', ?)",
             {id, kCompany, json::formatDateTime(at)});
        exec("INSERT INTO sale_items (id, sale_id, product_id, product_name, quantity, selling_price) "
             "VALUES (?, ?, 'p-1', NULL, 2, 125)",
             {id + "-1", id});
    }

private slots:
    // The database file is named after the running test, so no test meets another's rows.
    // addAndRemoveExpense() rebuilds the same path by hand, so both patterns must change together.
    void init() {
        m_root = testing::makeRoot(
            m_dir.filePath(QString("velkaro-%1.db").arg(QTest::currentTestFunction())),
            {currentCompanyProvider.overrideWithValue(std::optional(company())),
             rolesListProvider.overrideWith([](vx::Ref&, vx::StreamSink<QList<Role>> sink) {
                 sink.add({Role::fromJson(QJsonObject{{"id", "r-1"}, {"company_id", kCompany}, {"name", "Кассир"}})});
             }),
             warehousesProvider.overrideWith([](vx::Ref&, vx::StreamSink<QList<Warehouse>> sink) {
                 // Only "w-2" is supplied, which leaves the employee's second id, "w-x", without a
                 // name.
                 sink.add({Warehouse::fromJson(QJsonObject{{"id", "w-2"}, {"organization_id", kCompany}, {"name", "Магазин"}})});
             })});
        m_profile = std::make_unique<EmployeeProfileController>(&c(), employee());
    }
    // The controller was given a pointer to the container that m_root owns, so it has to go first.
    void cleanup() {
        m_profile.reset();
        m_root.reset();
    }

    void infoLines() {
        EmployeeProfileController& p = *m_profile;
        QCOMPARE(p.initialsText(), "АО");
        QVERIFY(!p.active());
        QCOMPARE(p.roleText(), "Кассир");
        QCOMPARE(p.warehousesText(), "Магазин, Неизвестный склад");
        QCOMPARE(p.pinText(), "Установлен (••••)");
        QCOMPARE(p.createdText(), "05.03.2026");
        QCOMPARE(p.rateText(), "5%");
        QCOMPARE(p.deleteQuestion(),
                 "Вы уверены что хотите удалить \"Айбек Осмонов\"? Это скроет его из списков, его статистика всё "
                 "равно останется в истории операций.");
        // The spy must be connected before the call; the request to close is expected by the time
        // deleteEmployee() returns, as nothing is awaited in between.
        QSignalSpy closing(&p, &EmployeeProfileController::closeRequested);
        p.deleteEmployee();
        QCOMPARE(closing.size(), 1);
    }

    // Each showing of the tab starts at 30 days and reads the sales again.
    void analyticsReadAfreshWhenShown() {
        EmployeeProfileController& p = *m_profile;
        // Ten days back lies within the 30 day period but outside today, so the same sale must
        // count as 1 first and as 0 after the switch.
        sale("s1", QDateTime::currentDateTime().addDays(-10));
        p.showTab(EmployeeProfileController::AnalyticsTab);
        QCOMPARE(p.period(), "30days");
        QTRY_COMPARE(p.activityStatus(), int(EmployeeProfileController::Ready));
        QCOMPARE(p.salesCountText(), "1");
        QCOMPARE(p.topItems().first().toMap().value("name").toString(), "Неизвестно");
        QCOMPARE(p.topItems().first().toMap().value("qty").toString(), "2");

        p.selectPeriod("today");
        QCOMPARE(p.period(), "today");
        QTRY_COMPARE(p.activityStatus(), int(EmployeeProfileController::Ready));
        QCOMPARE(p.salesCountText(), "0");
        QVERIFY(p.topItems().isEmpty());
        // A key the controller does not accept leaves the chosen period as it was.
        p.selectPeriod("yesterday");
        QCOMPARE(p.period(), "today");

        // With the earlier sale this makes 2. Figures kept from the first showing would still say
        // 1, so the count proves a new read.
        sale("s2", QDateTime::currentDateTime().addSecs(-60));
        p.showTab(EmployeeProfileController::InfoTab);
        // Lets the event loop run between leaving the tab and opening it again.
        QTest::qWait(1);
        p.showTab(EmployeeProfileController::AnalyticsTab);
        QCOMPARE(p.period(), "30days");
        QTRY_COMPARE(p.activityStatus(), int(EmployeeProfileController::Ready));
        QCOMPARE(p.salesCountText(), "2");
    }

    // An addition with a comma, pressed twice, is written once with its queue row; the book and the
    // dashboard's expense figures follow it, and a removal leaves the list at once.
    void addAndRemoveExpense() {
        EmployeeProfileController& p = *m_profile;
        // The three handles live until the test ends, so the dashboard providers stay listened to
        // while expenses change. The callbacks are empty because the values are polled below.
        auto kpis = c().listen(dashboardKpisProvider, [](const auto&) {});
        auto breakdown = c().listen(kpiBreakdownProvider, [](const auto&) {});
        auto summary = c().listen(operationsSummaryProvider, [](const auto&) {});
        // Gives -1 while there is no value or a reload is running, so a figure left from before a
        // write cannot pass for the awaited 0 or 1.5.
        const auto expensesCounted = [this] {
            const auto b = c().read(kpiBreakdownProvider);
            return b.hasValue() && !b.isLoading() ? b.value().employeeExpenses : -1.0;
        };
        QTRY_COMPARE_WITH_TIMEOUT(expensesCounted(), 0.0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(c().read(dashboardKpisProvider).hasValue(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(c().read(operationsSummaryProvider).hasValue(), 10000);
        // Kept for comparison: after the addition the summary only has to differ from this one.
        const QVariantMap summaryBefore = c().read(operationsSummaryProvider).value();

        p.showTab(EmployeeProfileController::ExpensesTab);
        QTRY_COMPARE(p.expensesStatus(), int(EmployeeProfileController::Ready));
        QVERIFY(p.expenses().isEmpty());

        QSignalSpy added(&p, &EmployeeProfileController::expenseAdded);
        // Neither text is an amount above zero, so no write starts and the button stays free.
        p.addExpense("abc", "");
        p.addExpense("0", "");
        QVERIFY(!p.adding());
        // The second press arrives while the first write waits on the database's write lock, which
        // another connection holds meanwhile (a free lock can finish the write before the press).
        sqlite3* blocker = nullptr;
        const QString path = m_dir.filePath(QString("velkaro-%1.db").arg(QTest::currentTestFunction()));
        const QByteArray file = QFile::encodeName(path);
        QCOMPARE(sqlite3_open(file.constData(), &blocker), SQLITE_OK);
        // BEGIN IMMEDIATE takes SQLite's write lock at once; a plain BEGIN would take it only at
        // the first write and hold nobody up.
        QCOMPARE(sqlite3_exec(blocker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        p.addExpense("1,5", "  обед  ");
        // The flag must be up as soon as addExpense() returns, with the write still blocked, for
        // the second press to arrive in that state.
        QVERIFY(p.adding());
        p.addExpense("1,5", "  обед  ");
        // Frees the lock without changing the file. It has to come before settle(), since the
        // pending write is waiting for it.
        sqlite3_exec(blocker, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(blocker);
        QVERIFY(settle(p));
        QCOMPARE(added.size(), 1);
        const Rows stored = rows("SELECT * FROM employee_expenses");
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().value("amount").toDouble(), 1.5);
        QCOMPARE(stored.first().value("comment").toString(), "обед");
        QCOMPARE(stored.first().value("created_by").toString(), "Ромашка");
        QCOMPARE(stored.first().value("employee_name").toString(), "Айбек Осмонов");
        QCOMPARE(rows("SELECT * FROM sync_outbox WHERE table_name = 'employee_expenses'").size(), 1);

        QTRY_COMPARE(p.expenses().size(), 1);
        QCOMPARE(p.expenses().first().toMap().value("comment").toString(), "обед");
        QCOMPARE(p.expensesCountText(), "1 запись");
        QTRY_COMPARE_WITH_TIMEOUT(expensesCounted(), 1.5, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(c().read(dashboardKpisProvider).hasValue() && !c().read(dashboardKpisProvider).isLoading(),
                                 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!c().read(operationsSummaryProvider).isLoading() &&
                                     c().read(operationsSummaryProvider).value() != summaryBefore,
                                 10000);

        const QString id = stored.first().value("id").toString();
        // The question rounds the amount to whole units, while the stored row keeps 1.5.
        QVERIFY(p.removeQuestion(id).startsWith("Вы уверены, что хотите удалить этот расход на сумму 2 "));  // 1.5 rounds half away from zero
        p.removeExpense(id);
        // Checked before settle(): the row and its share of the total must go without waiting for
        // the database.
        QVERIFY(p.expenses().isEmpty());
        QCOMPARE(p.expensesTotalText(), c().read(priceFormatterProvider)(0));
        QVERIFY(settle(p));
        // Joining both columns into one text lets a single value prove that the row is still
        // there, marked as deleted, and who removed it.
        QCOMPARE(rows("SELECT status || '|' || deleted_by FROM employee_expenses").first().first().toString(),
                 "deleted|Ромашка");
        QTRY_COMPARE_WITH_TIMEOUT(expensesCounted(), 0.0, 10000);
        // Leaves time for a late list update, which must not bring the removed row back.
        QTest::qWait(100);
        QVERIFY(p.expenses().isEmpty());
    }

    // A local write that fails keeps the dialog: nothing is answered and the button is free again.
    void failedAddKeepsTheDialog() {
        EmployeeProfileController& p = *m_profile;
        // Without its table the insert fails inside SQLite itself. The file belongs to this test
        // alone, so the rename reaches no other.
        exec("ALTER TABLE employee_expenses RENAME TO employee_expenses_gone");
        QSignalSpy added(&p, &EmployeeProfileController::expenseAdded);
        p.addExpense("100", "");
        // Zero signals prove something only once the attempt is over, so this wait comes before
        // the counts.
        QVERIFY(settle(p));
        QCOMPARE(added.size(), 0);
        QVERIFY(!p.adding());
        // The failed addition must not leave a queue row behind either, or an expense that was
        // never stored would wait to be sent.
        QVERIFY(rows("SELECT * FROM sync_outbox").isEmpty());
    }
};

QTEST_MAIN(TestEmployeeProfile)
#include "tst_employee_profile.moc"
