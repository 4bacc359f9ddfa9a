// The dashboard's recent operations card over a real local database: the rows of the journal's first
// page with their marks, amounts and times, ten more at a time counted from the period's total (the
// rows added in place, the list not rebuilt), back to five, the first tap opening an operation and the
// second going to the reports with the id and type encoded; a new list keeps the count and the opened
// place.

#include "data/backend/supabase.h"
#include "data/preferences.h"
#include "inventory/inventory_test_support.h"
#include "providers/currency_provider.h"
#include "providers/dashboard_figures_provider.h"
#include "providers/dashboard_provider.h"
#include "providers/preferences_provider.h"
#include "routing/route_location.h"
#include "screens/dashboard/dashboard_screen_controller.h"

#include <QColor>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTest>

#include <ctime>

using namespace velkaro;
using namespace velkaro::dashboard;
using inventory_test::LocalDb;

namespace {

const QString kOddId = QStringLiteral("s 19+&x=ф");

// Warehouse w1: twenty sales (one with an id that needs encoding), a goods receipt, an expense and a
// write-off, 23 in all; w2: four sales and a completed audit; w3: four sales. The expense belongs to the
// whole company, so it is listed for every warehouse: 6 operations in w2, 5 in w3.
void fixture(LocalDb& db) {
    db.exec("INSERT INTO companies (id, name, owner_name) VALUES ('co-1', 'Лавка', 'Алия')");
    db.exec("INSERT INTO employees (id, company_id, name) VALUES ('e1', 'co-1', 'Бакыт')");
    for (int i = 0; i < 20; ++i) {
        const QTime t = QTime(9, 0).addSecs(i * 600);
        const QString id = i == 18 ? kOddId : QStringLiteral("s-%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        db.exec(QStringLiteral("INSERT INTO sales (id, company_id, warehouse_id, employee_id, total_amount, "
                               "discount_amount, payment_method, status, sale_type, notes, created_at) VALUES "
                               "(?, 'co-1', 'w1', 'e1', ?, ?, ?, 'completed', 'pos', ?, ?)"),
                {id, 100 + i, i == 19 ? 50 : 0, i == 19 ? "card" : "cash", i == 19 ? QVariant("у окна") : QVariant(),
                 QStringLiteral("2026-03-05T") + t.toString(QStringLiteral("HH:mm:ss"))});
    }
    db.exec("INSERT INTO sale_items (id, sale_id, product_name, quantity, selling_price, cost_price, created_at) VALUES "
            "('si1', 's-20', 'Хлеб', 2, 20, 10, '2026-03-05T12:10:00'), "
            "('si2', 's-20', 'Мыло', 3, 30, 4, '2026-03-05T12:10:00')");
    db.exec("INSERT INTO arrivals (id, company_id, warehouse_id, employee_id, supplier, status, total_amount, notes, "
            "created_at) VALUES ('a1', 'co-1', 'w1', NULL, NULL, NULL, 800, NULL, '2026-03-05T07:00:00')");
    db.exec("INSERT INTO employee_expenses (id, company_id, warehouse_id, employee_id, employee_name, amount, comment, "
            "created_by, status, created_at) VALUES "
            "('x1', 'co-1', 'w1', 'e1', 'Бакыт', 150, 'такси', NULL, 'active', '2026-03-05T07:10:00')");
    db.exec("INSERT INTO write_offs (id, company_id, warehouse_id, employee_name, total_cost, items_count, status, "
            "created_at) VALUES ('wo1', 'co-1', 'w1', NULL, 250, 1, 'completed', '2026-03-05T07:20:00')");
    for (int i = 0; i < 4; ++i) {
        for (const char* w : {"w2", "w3"})
            db.exec(QStringLiteral("INSERT INTO sales (id, company_id, warehouse_id, total_amount, discount_amount, "
                                   "payment_method, status, sale_type, created_at) VALUES "
                                   "(?, 'co-1', ?, 10, 0, 'cash', 'completed', 'pos', ?)"),
                    {QStringLiteral("%1-%2").arg(QLatin1String(w)).arg(i), QString::fromLatin1(w),
                     QStringLiteral("2026-03-05T1%1:00:00").arg(i)});
    }
    db.exec("INSERT INTO audits (id, company_id, warehouse_id, warehouse_name, employee_name, type, status, created_at) "
            "VALUES ('au1', 'co-1', 'w2', 'Второй', 'Сер', 'full', 'completed', '2026-03-05T18:00:00')");
    db.exec("INSERT INTO audit_items (id, audit_id, product_name, snapshot_quantity, movements_during_audit, "
            "actual_quantity, cost_price, is_checked) VALUES "
            "('l1', 'au1', 'a', 5, 0, 5, 10, 1), ('l2', 'au1', 'b', 5, 0, 4, 10, 1)");
}

const vx::StateProvider<std::optional<Company>> testCompanyProvider{"opsTestCompany", [](vx::Ref&) {
    Company::Data d;
    d.id = QStringLiteral("co-1");
    return std::optional<Company>(Company(d));
}};
const vx::StateProvider<std::optional<QString>> testWarehouseProvider{
    "opsTestWarehouse", [](vx::Ref&) { return std::optional<QString>(QStringLiteral("w1")); }};

QStringList column(const DashboardRowsModel& model, const QString& key) {
    QStringList out;
    for (const QVariantMap& row : model.rows()) out << row.value(key).toString();
    return out;
}

int openedRow(const DashboardRowsModel& model) {
    for (int i = 0; i < model.count(); ++i)
        if (model.rows()[i].value(QStringLiteral("opened")).toBool()) return i;
    return -1;
}

bool settled(const DashboardScreenController& ctl, int rows) {
    return ctl.opsStatus() == DashboardScreenController::Ready && ctl.opsRowsModel().count() == rows;
}

}  // namespace

class TestDashboardOps : public QObject {
    Q_OBJECT

    LocalDb m_local;
    std::unique_ptr<SupabaseClient> m_backend;
    std::unique_ptr<Preferences> m_prefs;
    std::unique_ptr<vx::ProviderContainer> m_container;

private slots:
    void initTestCase() {
        qputenv("TZ", "Europe/Berlin");
        tzset();
        QLoggingCategory::setFilterRules(QStringLiteral("velkaro.dashboard=false"));
        fixture(m_local);
        // Nothing listens there: the pull fails at once and the figures read the local file.
        m_backend = std::make_unique<SupabaseClient>(QUrl(QStringLiteral("http://127.0.0.1:1")),
                                                     QStringLiteral("public-key"));
        m_prefs = std::make_unique<Preferences>(m_local.dir.filePath(QStringLiteral("prefs.ini")));
    }

    void init() {
        m_container = std::make_unique<vx::ProviderContainer>(std::vector<vx::Override>{
            powerSyncDbProvider.overrideWithValue(m_local.get()),
            supabaseClientProvider.overrideWithValue(m_backend.get()),
            sharedPreferencesProvider.overrideWithValue(m_prefs.get()),
            priceFormatterProvider.overrideWithValue(
                PriceFormatter([](double v) { return QString::number(v, 'f', 2) + QStringLiteral(" с"); })),
            dashboardClockProvider.overrideWithValue([] { return QDateTime(QDate(2026, 3, 5), QTime(20, 0)); }),
            currentCompanyProvider.overrideWith([](vx::Ref& ref) { return ref.watch(testCompanyProvider); }),
            selectedWarehouseIdProvider.overrideWith([](vx::Ref& ref) { return ref.watch(testWarehouseProvider); }),
        });
    }
    void cleanup() { m_container.reset(); }

    void rowsAndMore() {
        DashboardScreenController ctl;
        ctl.attach(m_container.get());
        QTRY_VERIFY_WITH_TIMEOUT(settled(ctl, 5), 10000);
        const DashboardRowsModel& rows = ctl.opsRowsModel();
        // Newest first, the sale's amount in its colour, the time as dd.MM.yyyy HH:mm.
        const QVariantMap first = rows.rows().first();
        QCOMPARE(first["icon"].toString(), QStringLiteral("shopping_cart"));
        QCOMPARE(first["tint"].value<QColor>(), QColor::fromRgba(0xFF6C5CE7));
        QCOMPARE(first["whenText"].toString(), QStringLiteral("05.03.2026 12:10"));
        QCOMPARE(first["amountText"].toString(), QStringLiteral("119.00 с"));
        QVERIFY(!first["opened"].toBool());
        QCOMPARE(ctl.opsButtonText(), QStringLiteral("Ещё 10 (18 осталось)"));

        // More rows come in place: added at the end, the shown rows kept.
        QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
        QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
        ctl.tapOpsButton();
        QTRY_VERIFY_WITH_TIMEOUT(settled(ctl, 15), 10000);
        QCOMPARE(ctl.opsButtonText(), QStringLiteral("Ещё 10 (8 осталось)"));
        ctl.tapOpsButton();
        QTRY_VERIFY_WITH_TIMEOUT(settled(ctl, 23), 10000);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(removed.size(), 0);
        QCOMPARE(inserted.size(), 2);
        QCOMPARE(ctl.opsButtonText(), QStringLiteral("Свернуть"));
        // The oldest: the write-off, the expense, the goods receipt (receipt and expense share the mark).
        const QStringList icons = column(rows, QStringLiteral("icon"));
        QCOMPARE(icons.mid(20), (QStringList{"delete_sweep", "download", "download"}));
        QCOMPARE(column(rows, QStringLiteral("amountText")).mid(20),
                 (QStringList{"250.00 с", "150.00 с", "800.00 с"}));

        // Back to five, nothing opened.
        ctl.tapOperation(21);
        QCOMPARE(openedRow(rows), 21);
        ctl.tapOpsButton();
        QCOMPARE(rows.count(), 5);
        QCOMPARE(openedRow(rows), -1);
        QTRY_VERIFY_WITH_TIMEOUT(settled(ctl, 5), 10000);
        QCOMPARE(ctl.opsButtonText(), QStringLiteral("Ещё 10 (18 осталось)"));
        QCOMPARE(resets.size(), 0);
    }

    void openThenReports() {
        DashboardScreenController ctl;
        QStringList went;
        ctl.setNavigator([&](const QString& to) { went << to; });
        ctl.attach(m_container.get());
        QTRY_VERIFY_WITH_TIMEOUT(settled(ctl, 5), 10000);
        const DashboardRowsModel& rows = ctl.opsRowsModel();

        ctl.tapOperation(0);
        QCOMPARE(openedRow(rows), 0);
        QStringList lines;
        for (const QVariant& l : rows.rows()[0]["details"].toList())
            lines << l.toMap()["label"].toString() + QStringLiteral(": ") + l.toMap()["value"].toString();
        QCOMPARE(lines, (QStringList{"Сотрудник: Бакыт", "Оплата: Карта", "Скидка: 50.00 с", "Товаров: 2 поз. (5 шт)",
                                     "Комментарий: у окна"}));
        // A tap on row 2 while row 1 is open opens row 2; the next tap on it goes to the reports.
        ctl.tapOperation(1);
        QCOMPARE(openedRow(rows), 1);
        QVERIFY(rows.rows()[0]["details"].toList().isEmpty());
        QVERIFY(went.isEmpty());
        ctl.tapOperation(1);
        QCOMPARE(went.size(), 1);
        QVERIFY(!went[0].contains(QLatin1Char('+')) && !went[0].contains(QLatin1Char(' ')));
        const routing::RouteLocation to = routing::RouteLocation::parse(went[0]);
        QCOMPARE(to.path, QStringLiteral("/reports"));
        QCOMPARE(to.queryValue(QStringLiteral("id")), std::optional<QString>(kOddId));
        QCOMPARE(to.queryValue(QStringLiteral("type")), std::optional<QString>(QStringLiteral("sale")));
        QCOMPARE(to.query.size(), 2);
        // The card stays as it was.
        QCOMPARE(openedRow(rows), 1);
        // Rows not shown are not tapped.
        ctl.tapOperation(5);
        QCOMPARE(went.size(), 1);
        QCOMPARE(openedRow(rows), 1);
    }

    void fiveAndSix() {
        DashboardScreenController ctl;
        ctl.attach(m_container.get());
        QTRY_VERIFY_WITH_TIMEOUT(settled(ctl, 5), 10000);
        ctl.tapOperation(1);

        // Another warehouse: the visible count and the opened place are kept on its list.
        m_container->setState(testWarehouseProvider, std::optional<QString>(QStringLiteral("w2")));
        QTRY_VERIFY_WITH_TIMEOUT(settled(ctl, 5) && ctl.opsRowsModel().rows()[0]["icon"].toString() == QStringLiteral("checklist"), 10000);
        const DashboardRowsModel& rows = ctl.opsRowsModel();
        QCOMPARE(openedRow(rows), 1);
        QCOMPARE(rows.rows()[0]["amountText"].toString(), QStringLiteral("2 поз."));
        QCOMPARE(ctl.opsButtonText(), QStringLiteral("Ещё 10 (1 осталось)"));
        ctl.tapOpsButton();
        QTRY_VERIFY_WITH_TIMEOUT(settled(ctl, 6), 10000);
        QCOMPARE(ctl.opsButtonText(), QStringLiteral("Свернуть"));
        ctl.tapOpsButton();
        QTRY_VERIFY_WITH_TIMEOUT(settled(ctl, 5), 10000);
        QCOMPARE(openedRow(rows), -1);

        // Exactly five: no button, and its tap does nothing.
        m_container->setState(testWarehouseProvider, std::optional<QString>(QStringLiteral("w3")));
        QTRY_VERIFY_WITH_TIMEOUT(settled(ctl, 5) && ctl.opsRowsModel().rows()[0]["amountText"].toString() == QStringLiteral("10.00 с"), 10000);
        QCOMPARE(ctl.opsButtonText(), QString());
        ctl.tapOpsButton();
        QCOMPARE(rows.count(), 5);

        // A company without operations: the empty card.
        Company::Data other;
        other.id = QStringLiteral("co-2");
        m_container->setState(testCompanyProvider, std::optional<Company>(Company(other)));
        QTRY_VERIFY_WITH_TIMEOUT(ctl.opsStatus() == DashboardScreenController::Ready && ctl.opsEmpty(), 10000);
        QCOMPARE(rows.count(), 0);
        QCOMPARE(ctl.opsButtonText(), QString());
    }
};

QTEST_MAIN(TestDashboardOps)
#include "tst_dashboard_ops.moc"
