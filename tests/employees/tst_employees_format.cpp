// What a staff card shows and which employees a search keeps.

#include "screens/employees/employees_format.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest/QtTest>

using namespace velkaro;
using namespace velkaro::employees;

namespace {

// Goes through Employee::fromJson, so a test states column values and not parsed fields. A default
// QJsonValue is null, so phone, role and allowed warehouses are null unless given; a null login
// has to be passed explicitly.
Employee employee(const QString& name, const QJsonValue& phone = {}, const QJsonValue& role = {},
                  bool active = true, const QJsonValue& login = "AB12-CD34", const QJsonValue& allowed = {}) {
    return Employee::fromJson(QJsonObject{{"id", "e-1"},
                                          {"company_id", "c"},
                                          {"name", name},
                                          {"phone", phone},
                                          {"role_id", role},
                                          {"is_active", active},
                                          {"pin_code", login},
                                          {"allowed_warehouses", allowed}});
}

// The permissions are the text "{}", not a JSON object; the tests here tell roles apart by id and
// name alone.
Role role(const QString& id, const QString& name) {
    return Role::fromJson(QJsonObject{{"id", id}, {"company_id", "c"}, {"name", name}, {"permissions", "{}"}});
}

}  // namespace

class TestEmployeesFormat : public QObject {
    Q_OBJECT

private slots:
    // The search is lower-cased by the screen, never trimmed; phones match as stored.
    void search_data() {
        // The rows below are streamed in this column order, and the types must match the QFETCH
        // types in search().
        QTest::addColumn<QString>("name");
        QTest::addColumn<QJsonValue>("phone");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("found");
        QTest::newRow("empty") << "Айгуль Бекова" << QJsonValue() << "" << true;
        QTest::newRow("capitals find small") << "айгуль бекова" << QJsonValue() << "АЙГУЛЬ" << true;
        QTest::newRow("small find capitals") << "АЙГУЛЬ БЕКОВА" << QJsonValue() << "бекова" << true;
        QTest::newRow("trailing blank inside") << "Айгуль Бекова" << QJsonValue() << "айгуль " << true;
        // Same typed form as the row above, "word plus blank", but here nothing follows the name,
        // so "мария " is not part of "Мария".
        QTest::newRow("trailing blank at end") << "Мария" << QJsonValue() << "мария " << false;
        QTest::newRow("phone digits together") << "Нурлан" << QJsonValue("+996 555 12-34-56") << "555" << true;
        // The stored number has dashes between these digits, "12-34-56", so the unbroken "123456"
        // is not found in it.
        QTest::newRow("phone digits apart") << "Нурлан" << QJsonValue("+996 555 12-34-56") << "123456" << false;
        QTest::newRow("no phone, digits") << "Нурлан" << QJsonValue() << "555" << false;
        QTest::newRow("neither") << "Нурлан" << QJsonValue("0700") << "эрмек" << false;
    }
    void search() {
        QFETCH(QString, name);
        QFETCH(QJsonValue, phone);
        QFETCH(QString, typed);
        QFETCH(bool, found);
        // The typed text is lower-cased here because matchesSearch is handed lower-case input; the
        // name is passed as stored, in whatever case the row has.
        QCOMPARE(matchesSearch(employee(name, phone), typed.toLower()), found);
    }

    void initialsOfNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("two words") << "айгуль бекова" << "АБ";
        QTest::newRow("three words") << "Азамат Джумабаев Уулу" << "АД";
        QTest::newRow("one word") << "Мария" << "М";
        // An extra blank between the words costs the second initial, while a leading blank, as in
        // the next row, does not cost the first.
        QTest::newRow("double blank") << "Мария  Ким" << "М";
        QTest::newRow("leading blank") << " Ким" << "К";
        QTest::newRow("empty") << "" << "";
    }
    void initialsOfNames() {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        // The full qualification is needed: the fetched QString named initials hides the function
        // of the same name.
        QCOMPARE(velkaro::employees::initials(name), initials);
    }

    void badges_data() {
        QTest::addColumn<Employee>("who");
        QTest::addColumn<bool>("rolesLoaded");
        // The badge kind travels as an int; badges() casts the result the same way before
        // comparing.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        const QString owner = "Владелец (полный доступ)";
        // Role "r-1" exists and the roles are loaded, yet the closed access decides the badge, so
        // activity outranks the role.
        QTest::newRow("closed wins over role") << employee("A", {}, "r-1", false) << true
                                               << int(BadgeKind::closed) << "Доступ закрыт";
        QTest::newRow("closed owner") << employee("A", {}, {}, false) << true << int(BadgeKind::closed)
                                      << "Доступ закрыт";
        QTest::newRow("no role") << employee("A") << true << int(BadgeKind::owner) << owner;
        QTest::newRow("role") << employee("A", {}, "r-1") << true << int(BadgeKind::role) << "Кассир";
        // No loaded role has this id. The text equals that of an employee without a role; the
        // kind, unknown instead of owner, tells the two apart.
        QTest::newRow("role deleted") << employee("A", {}, "r-gone") << true << int(BadgeKind::unknown)
                                      << owner;
        QTest::newRow("roles not loaded") << employee("A", {}, "r-1") << false << int(BadgeKind::unknown)
                                          << owner;
    }
    void badges() {
        QFETCH(Employee, who);
        QFETCH(bool, rolesLoaded);
        QFETCH(int, kind);
        QFETCH(QString, text);
        // Not loaded is nullopt, which differs from a loaded list that lacks the role. "r-1"
        // stands second, so finding "Кассир" takes a match by id, not the first entry.
        const std::optional<QList<Role>> roles =
            rolesLoaded ? std::optional(QList<Role>{role("r-2", "Кухня"), role("r-1", "Кассир")}) : std::nullopt;
        const Badge badge = badgeFor(who, roles);
        QCOMPARE(int(badge.kind), kind);
        QCOMPARE(badge.text, text);
    }

    void lines() {
        QCOMPARE(loginLine(employee("A")), "Пин-код установлен");
        QCOMPARE(loginLine(employee("A", {}, {}, true, QJsonValue())), "Без защиты");
        QCOMPARE(warehousesLine(employee("A")), "Все склады");
        QCOMPARE(warehousesLine(employee("A", {}, {}, true, "X", "w-1,w-2,w-3")), "3 склада");
        // An empty array means no warehouse at all and counts as 0, whereas the null of the
        // default employee means all warehouses.
        QCOMPARE(warehousesLine(employee("A", {}, {}, true, "X", QJsonArray())), "0 складов");
        // The noun follows the Russian number forms, here the singular for 1.
        QCOMPARE(staffCountLine(1), "1 сотрудник в штате");
    }
};

// Runs without a GUI application, which these text functions do not need.
QTEST_GUILESS_MAIN(TestEmployeesFormat)
#include "tst_employees_format.moc"
