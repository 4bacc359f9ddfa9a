// The staff dialog's pure rules: generated logins and PINs, labels, the staff CSV, the legacy role
// word, role order and who may grant what.

#include "data/employee_repository.h"
#include "providers/employee_provider.h"
#include "providers/staff_rights_provider.h"
#include "screens/common/staff_format.h"
#include "utils/export_helper.h"

#include <QRegularExpression>
#include <QSet>
#include <QtTest/QtTest>

using namespace velkaro;
using namespace velkaro::staff;

namespace {

// The name doubles as the id. Passing nullopt as the role makes an owner with full access.
Employee employee(const QString& name, const QString& login, std::optional<QString> roleId, bool active) {
    Employee::Data d;
    d.id = name;
    d.companyId = "c";
    d.name = name;
    d.pinCode = login;
    d.roleId = std::move(roleId);
    d.isActive = active;
    return Employee(std::move(d));
}

Role role(const QString& id, const QString& name, const QStringList& permissions = {}) {
    Role::Data d;
    d.id = id;
    d.companyId = "c";
    d.name = name;
    d.permissions = permissions;
    return Role(std::move(d));
}

}  // namespace

// A slot with a matching _data slot runs once per row, and the column names there must equal the
// QFETCH names.
class TestStaffFormat : public QObject {
    Q_OBJECT

private slots:
    void generatedKeysAndPins() {
        // Two groups of four from 32 characters; I, O, 0 and 1 are left out, which are easy to
        // misread.
        const QRegularExpression key(
            "^[ABCDEFGHJKLMNPQRSTUVWXYZ23456789]{4}-[ABCDEFGHJKLMNPQRSTUVWXYZ23456789]{4}$");
        QSet<QString> keys;
        QSet<QChar> firstDigits;
        // Enough rounds to make the random checks dependable: if digits are drawn evenly, the
        // chance that no PIN starts with 0 is 0.9 to the power 2000.
        for (int i = 0; i < 2000; ++i) {
            const QString k = _generateKey();
            QVERIFY2(key.match(k).hasMatch(), qPrintable(k));
            keys << k;
            const QString pin = _generatePin();
            QCOMPARE(pin.size(), 6);
            for (const QChar c : pin) QVERIFY(c.isDigit());
            firstDigits << pin.at(0);
        }
        // Tolerates up to nine repeats among the 2000 keys, so a rare chance collision does not
        // fail the test.
        QVERIFY(keys.size() > 1990);                // drawn, not repeated
        QVERIFY(firstDigits.contains(QChar('0')));  // a leading zero stays
    }

    void labels() {
        QCOMPARE(permissionLabel("write_offs"), "Списание");
        QCOMPARE(permissionLabel("trivo_catalog"), "Каталог Trivo");
        QCOMPARE(permissionLabel("kitchen_display"), "kitchen_display");  // written by another client
        // The summary keeps the order it is given and does not sort, and an unknown key stands in
        // its place as written.
        QCOMPARE(permissionSummary({"reports", "kitchen_display", "sales"}),
                 "Отчёты, kitchen_display, Продажа");
        QCOMPARE(_permIcon("delivery_orders"), "delivery_dining");
        // The letter is upper-cased, Cyrillic included.
        QCOMPARE(avatarLetter("айгуль"), "А");
        QCOMPARE(avatarLetter(""), "?");
    }

    // An employee whose role was deleted shows "—" in the list but "Владелец" in the file, and so does
    // one whose role has not loaded yet.
    void roleLabelsInListAndFile() {
        const QList<Role> roles{role("r1", "Кассир")};
        const Employee withRole = employee("Айгуль", "AAAA-BBBB", "r1", true);
        const Employee gone = employee("Мария", "CCCC-DDDD", "r-gone", false);
        const Employee owner = employee("Азамат", "EEEE-FFFF", std::nullopt, true);
        QCOMPARE(employeeSubtitle(withRole, roles), "Кассир · Логин: AAAA-BBBB");
        QCOMPARE(roleLabel(gone, roles), "—");
        // An empty role list is how roles that have not loaded look to this function.
        QCOMPARE(roleLabel(withRole, {}), "—");
        QCOMPARE(roleLabel(owner, roles), "Владелец");
        const auto rows = staffCsvRows({withRole, gone, owner}, roles);
        QCOMPARE(rows.size(), 4);
        // Row 0 is the header, so the second employee is at index 2.
        QCOMPARE(rows[2], (QStringList{"Мария", "Владелец", "Выключен", "CCCC-DDDD"}));
    }

    void csvBytes() {
        const QList<Role> roles{role("r1", "Кассир, старший")};
        const QByteArray bytes =
            csv::encode(staffCsvRows({employee("Айгуль \"Гуля\"", "AAAA-BBBB", "r1", true),
                                      employee("Азамат", "=1+2", std::nullopt, false)},
                                     roles));
        // Inner quotes are doubled and the field is wrapped in quotes; a comma alone also forces
        // the wrapping. "=1+2" gets a leading apostrophe so that a spreadsheet takes it as text
        // and not as a formula.
        const QByteArray expected =
            "\xEF\xBB\xBF"
            "Имя,Роль,Статус,Логин\n"
            "\"Айгуль \"\"Гуля\"\"\",\"Кассир, старший\",Активен,AAAA-BBBB\n"
            "Азамат,Владелец,Выключен,'=1+2\n";
        QCOMPARE(bytes, expected);
        // Day and month are written without padding: 5 March gives 5_3, not 05_03.
        QCOMPARE(staffCsvFileName(QDate(2026, 3, 5)), "Сотрудники_5_3_2026.csv");
        QCOMPARE(staffCsvFileName(QDate(2025, 12, 31)), "Сотрудники_31_12_2025.csv");
    }

    void legacyRole_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("word");
        // Lower-cased, the name contains "владелец" from its fourth letter on, so a match anywhere
        // in the name is enough.
        QTest::newRow("substring") << "Совладелец"
                                   << "owner";
        QTest::newRow("lower-cased") << "Старший Менеджер"
                                     << "manager";
        // Both words occur and "Manager" stands first in the text, yet the result is owner, so the
        // order of the checks decides, not the position in the name.
        QTest::newRow("owner words first") << "Manager and owner"
                                           << "owner";
        QTest::newRow("other") << "Кассир"
                               << "cashier";
        QTest::newRow("управляющий") << "УПРАВЛЯЮЩИЙ"
                                     << "manager";
    }
    void legacyRole() {
        QFETCH(QString, name);
        QFETCH(QString, word);
        QCOMPARE(legacyRoleForName(name), word);
    }

    // Plain code order: "C" is 67, "a" is 97 and "Б" is 1041, so capitals precede small Latin
    // letters and Cyrillic follows both. An alphabetical order would put "admin" before "Cashier".
    void rolesByCharacterCode() {
        const auto sorted =
            sortRolesByName({role("1", "admin"), role("2", "Бухгалтер"), role("3", "Cashier")});
        QCOMPARE(sorted[0].name(), "Cashier");
        QCOMPARE(sorted[1].name(), "admin");
        QCOMPARE(sorted[2].name(), "Бухгалтер");
    }

    void whoMayGrant_data() {
        QTest::addColumn<bool>("full");
        QTest::addColumn<QStringList>("held");
        QTest::addColumn<bool>("fullAccessRole");  // granting "Владелец (полный доступ)"
        QTest::addColumn<QStringList>("granted");
        QTest::addColumn<bool>("allowed");
        // Full rights need no listed keys: the held list is empty and the grant is still allowed.
        QTest::newRow("owner grants full access") << true << QStringList{} << true << QStringList{} << true;
        QTest::newRow("limited: full access")
            << false << QStringList{"employees", "sales"} << true << QStringList{} << false;
        // "sales" is held but "reports" is not, and one missing key is enough to refuse the whole
        // role.
        QTest::newRow("limited: more keys") << false << QStringList{"employees", "sales"} << false
                                            << QStringList{"sales", "reports"} << false;
        QTest::newRow("limited: own keys")
            << false << QStringList{"employees", "sales"} << false << QStringList{"sales"} << true;
        // A role without permissions hands out nothing the granter lacks, so it passes.
        QTest::newRow("limited: empty role")
            << false << QStringList{"employees"} << false << QStringList{} << true;
    }
    void whoMayGrant() {
        QFETCH(bool, full);
        QFETCH(QStringList, held);
        QFETCH(bool, fullAccessRole);
        QFETCH(QStringList, granted);
        QFETCH(bool, allowed);
        const StaffRights rights{full, held};
        // No role stands for the full-access choice, which is different from a role with an empty
        // permission list: limited staff may grant the latter but not the former.
        const std::optional<Role> r = fullAccessRole ? std::nullopt : std::optional(role("r", "R", granted));
        QCOMPARE(rights.mayGrantRole(r), allowed);
    }
};

QTEST_MAIN(TestStaffFormat)
#include "tst_staff_format.moc"
