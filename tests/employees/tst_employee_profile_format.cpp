// What the employee profile writes of an employee and of the typed expense: the role, warehouse,
// passport and salary lines, who entered an expense, the amount read from the field and the dates.

#include "screens/employees/employee_profile_format.h"
#include "screens/employees/employees_format.h"

#include <QJsonObject>
#include <QtTest/QtTest>

using namespace velkaro;
using namespace velkaro::employees;

namespace {

// Passes small employees, warehouses and raw texts to the profile's formatting functions and
// compares the exact wording that comes back. The employee row starts from four defaults and the
// given keys are laid over them, so a test names only the fields it varies and can also replace a
// default, as with an empty name. Table tests come in pairs: the _data slot declares columns and
// rows, and its partner fetches them by the same names and types. No container or database takes
// part.
Employee employee(const QJsonObject& more = {}) {
    QJsonObject row{{"id", "e-1"}, {"company_id", "c"}, {"name", "Айбек Осмонов"}, {"is_active", true}};
    for (auto it = more.begin(); it != more.end(); ++it) row.insert(it.key(), it.value());
    return Employee::fromJson(row);
}

Warehouse warehouse(const QString& id, const QString& name) {
    return Warehouse::fromJson(QJsonObject{{"id", id}, {"organization_id", "c"}, {"name", name}});
}

using Warehouses = vx::AsyncValue<QList<Warehouse>>;

}  // namespace

class TestEmployeeProfileFormat : public QObject {
    Q_OBJECT

private slots:
    void role_data() {
        QTest::addColumn<QJsonValue>("roleId");
        QTest::addColumn<bool>("rolesLoaded");
        QTest::addColumn<QString>("label");
        // The owner label doubles as the fallback: it is expected without a role, for an id
        // missing from the list, and while the roles are not loaded, even if the id would be found
        // later.
        const QString owner = "Владелец (полный доступ)";
        QTest::newRow("no role") << QJsonValue() << true << owner;
        QTest::newRow("listed") << QJsonValue("r-1") << true << "Кассир";
        QTest::newRow("not listed") << QJsonValue("r-9") << true << owner;
        QTest::newRow("roles not there") << QJsonValue("r-1") << false << owner;
    }
    void role() {
        QFETCH(QJsonValue, roleId);
        QFETCH(bool, rolesLoaded);
        QFETCH(QString, label);
        // Roles that are not loaded are passed as nullopt, which is not the same input as a loaded
        // but empty list.
        const QList<Role> roles{Role::fromJson(QJsonObject{{"id", "r-1"}, {"company_id", "c"}, {"name", "Кассир"}})};
        QCOMPARE(profileRoleLabel(employee({{"role_id", roleId}}), rolesLoaded ? std::optional(roles) : std::nullopt),
                 label);
    }

    void warehouses_data() {
        QTest::addColumn<QJsonValue>("allowed");
        QTest::addColumn<int>("state");  // 0 loading, 1 loaded, 2 failed
        QTest::addColumn<QString>("label");
        // A null value means no restriction, so the answer needs no names and is given even while
        // the warehouses load.
        QTest::newRow("none: all") << QJsonValue() << 0 << "Все склады";
        // An empty array is the opposite of null: no warehouse at all.
        QTest::newRow("empty list") << QJsonValue(QJsonArray()) << 1 << "Нет доступа к складам";
        // The stored order counts, not that of the loaded list: "w-2,w-1" gives Магазин first
        // although w-1 is loaded first.
        QTest::newRow("names in stored order") << QJsonValue("w-2,w-1") << 1 << "Магазин, Склад";
        QTest::newRow("unknown id") << QJsonValue("w-1,w-x") << 1 << "Склад, Неизвестный склад";
        QTest::newRow("loading") << QJsonValue("w-1") << 0 << "Загрузка...";
        // Without names the label falls back to the number of stored ids, here two, with the noun
        // in the matching form.
        QTest::newRow("failed") << QJsonValue("w-1,w-2") << 2 << "2 склада";
    }
    void warehouses() {
        QFETCH(QJsonValue, allowed);
        QFETCH(int, state);
        QFETCH(QString, label);
        const Warehouses value = state == 0   ? Warehouses::loading()
                                 : state == 1 ? Warehouses::data({warehouse("w-1", "Склад"), warehouse("w-2", "Магазин")})
                                              : Warehouses::error("нет связи");
        QCOMPARE(profileWarehousesLabel(employee({{"allowed_warehouses", allowed}}), value), label);
    }

    // The section opens only for the tax or the passport number; each row only when filled.
    void passportSection() {
        // Issuer and date are both filled, yet neither opens the section by itself.
        QVERIFY(passportRows(employee({{"passport_issued_by", "ОВД"}, {"passport_issued_date", "01.02.2020"}}))
                    .isEmpty());
        // The passport number opens the section and the issuer adds a second row; the missing tax
        // number and date add none, hence 2.
        const QVariantList rows = passportRows(employee({{"passport_number", "AN123"}, {"passport_issued_by", "ОВД"}}));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).toMap().value("caption").toString(), "Номер паспорта");
        QCOMPARE(rows.at(1).toMap().value("value").toString(), "ОВД");
        // The tax number opens the section, and an empty passport number counts as not filled,
        // which leaves one row.
        QCOMPARE(passportRows(employee({{"inn", "123"}, {"passport_number", ""}})).size(), 1);
    }

    void salary_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("typeLabel");
        QTest::addColumn<QString>("rate");
        // Som amounts are rounded to whole units and grouped by thousands: 12500.9 becomes 12 501.
        QTest::newRow("monthly") << "monthly" << 12500.9 << "Месячная" << "12 501 сом";
        // A zero amount replaces the rate with its own wording.
        QTest::newRow("free") << "hourly" << 0.0 << "Почасовая" << "Не указана (бесплатно)";
        QTest::newRow("daily") << "daily" << 900.0 << "Дневная" << "900 сом";
        QTest::newRow("weekly") << "weekly" << 5000.0 << "Недельная" << "5 000 сом";
        // Percentages keep their fraction, 7.5 staying 7.5%, and a whole number is written without
        // decimals, 10.0 as 10%.
        QTest::newRow("percent of sales") << "percent_sales" << 7.5 << "% от продаж" << "7.5%";
        QTest::newRow("percent of services") << "percent_services" << 10.0 << "% от услуг" << "10%";
    }
    void salary() {
        QFETCH(QString, type);
        QFETCH(double, amount);
        QFETCH(QString, typeLabel);
        QFETCH(QString, rate);
        const Employee e = employee({{"salary_type", type}, {"salary_amount", amount}});
        QCOMPARE(salaryTypeLabel(e.salaryType()), typeLabel);
        // The caller supplies the money formatter. The percentage rows get the same one, yet
        // expect no currency, so they must not go through it.
        QCOMPARE(salaryRateLabel(e, [](double a) { return formatPrice(a, "сом"); }), rate);
        // Converted as the dashboard converts: 12 500.9 som at 87.5 som to the dollar.
        if (type == "monthly")
            QCOMPARE(salaryRateLabel(e, [](double a) {
                         // 12500.9 / 87.5 is about 142.87. The expected text comes from the same
                         // converter, so this checks that the amount reaches the formatter and not
                         // how dollars are written.
                         return formatPriceConverted(a, AppCurrency::usd, ExchangeRates({{"USD", 87.5}}, {}));
                     }),
                     formatPriceConverted(12500.9, AppCurrency::usd, ExchangeRates({{"USD", 87.5}}, {})));
    }

    void simpleLines() {
        // Shows only that a login exists: the mask has four dots although the login has five
        // characters.
        QCOMPARE(profilePinLabel(employee({{"pin_code", "AB-12"}})), "Установлен (••••)");
        QCOMPARE(profilePinLabel(employee()), "Не установлен");
        QCOMPARE(profileCreatedLabel(QDateTime(QDate(2026, 3, 5), QTime(23, 59))), "05.03.2026");
        QCOMPARE(accrualLabel(true), "Автоматическое (ежедневно/ежемесячно)");
        QCOMPARE(accrualLabel(false), "Ручное (администратор)");
        QCOMPARE(initials("Айбек"), "А");
        // A leading blank costs the second letter: one initial is expected here, and two for the
        // same words without it.
        QCOMPARE(initials(" айбек осмонов"), "А");
        // At most two initials, in capitals, taken from the first two words.
        QCOMPARE(initials("айбек осмонов уулу"), "АО");
    }

    void enteredBy() {
        Company::Data c;
        c.id = "c";
        c.title = "Ромашка";
        const Company company(c);
        // The order of preference is employee, company title, fixed word. An empty employee name
        // counts as missing, as the last of these checks shows.
        QCOMPARE(enteredByName(employee(), company), "Айбек Осмонов");
        QCOMPARE(enteredByName(std::nullopt, company), "Ромашка");
        QCOMPARE(enteredByName(employee({{"name", ""}}), std::nullopt), "Админ");
    }

    void amount_data() {
        QTest::addColumn<QString>("text");
        // Zero can stand for "refused" because zero is itself a refused amount; a table row can
        // therefore not expect a parsed 0.
        QTest::addColumn<double>("value");  // 0: refused
        QTest::newRow("comma") << "1,5" << 1.5;
        QTest::newRow("point") << "250.75" << 250.75;
        QTest::newRow("blanks") << " 40 " << 40.0;
        QTest::newRow("zero") << "0" << 0.0;
        QTest::newRow("negative") << "-5" << 0.0;
        QTest::newRow("text") << "abc" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        // Qt's number parsing accepts "inf" as a value, so infinity needs a refusal of its own.
        QTest::newRow("infinite") << "inf" << 0.0;
        // With commas read as points this would be "1.5.0", which is no number.
        QTest::newRow("two separators") << "1,5,0" << 0.0;
    }
    void amount() {
        QFETCH(QString, text);
        QFETCH(double, value);
        const std::optional<double> parsed = parseExpenseAmount(text);
        QCOMPARE(parsed.has_value(), value > 0);
        if (parsed) QCOMPARE(*parsed, value);
    }

    void dates() {
        // A time without a zone is shown as written, with seconds and fractions dropped.
        QCOMPARE(expenseDateLine("2026-03-05T09:05:00.000000"), "05.03.2026 09:05");
        const QDateTime utc(QDate(2026, 3, 5), QTime(3, 5), Qt::UTC);
        // The trailing Z marks UTC, so the line shows local time. The expectation is computed
        // rather than written out, so that it holds in any time zone; at UTC+6 it would be 09:05.
        QCOMPARE(expenseDateLine("2026-03-05T03:05:00Z"), utc.toLocalTime().toString("dd.MM.yyyy HH:mm"));
        // A missing value and an unreadable text both give an empty line.
        QCOMPARE(expenseDateLine(QVariant()), "");
        QCOMPARE(expenseDateLine("вчера"), "");
        QCOMPARE(quantityText(12.0), "12");
        QCOMPARE(quantityText(1.25), "1.25");
    }
};

QTEST_MAIN(TestEmployeeProfileFormat)
#include "tst_employee_profile_format.moc"
