/*
 * Checks how stored rows become company, role, employee, client, warehouse and warehouse group
 * records, and what those records write back. Rows come in two shapes: backendRow parses JSON
 * text, and localRow takes a map of column values, such as flags held as qint64. A slot ending in
 * _data fills a table, and the slot of the same name without that ending runs once for each of its
 * rows. Lenient fields fall back to a default on odd input, while strict ones must throw
 * RecordTypeError. The cases share no state, so they can run in any order.
 */
#include "models/company.h"
#include "models/client.h"
#include "models/employee.h"
#include "models/record_json.h"
#include "models/role.h"
#include "models/warehouse.h"
#include "models/warehouse_group.h"
#include "record_test_util.h"

#include <QJsonArray>
#include <QTest>

using namespace velkaro;

class TestOrganisationRecords : public QObject {
    Q_OBJECT
private slots:
    // One permission list can be stored as a real list, as JSON text, in braces or as plain comma
    // text, and all of these must read the same. A null or a number gives an empty list rather
    // than an error.
    void permissionsAcceptEveryStoredForm_data() {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<QStringList>("expected");
        const QStringList both{"dashboard", "sales"};
        QTest::newRow("list") << QJsonValue(QJsonArray{"dashboard", "sales"}) << both;
        QTest::newRow("json array text") << QJsonValue(R"(["dashboard", "sales"])") << both;
        QTest::newRow("braces text") << QJsonValue("{dashboard, sales}") << both;
        QTest::newRow("braces with quotes") << QJsonValue(R"({"dashboard","sales"})") << both;
        QTest::newRow("plain comma text") << QJsonValue("dashboard,sales") << both;
        QTest::newRow("padded text") << QJsonValue("  dashboard , sales  ") << both;
        // This text is not valid JSON, so it cannot be read as an array. The names have to come
        // from splitting at the commas, with the stray bracket dropped.
        QTest::newRow("bracket never closed") << QJsonValue("[dashboard,sales") << both;
        QTest::newRow("brackets, not json") << QJsonValue("[dashboard, 'sales']") << both;
        // Items of a real list are cleaned as well: quotes, brackets and blanks around a name go
        // away, and an item with nothing left is dropped. The list for allowed_warehouses below is
        // treated differently.
        QTest::newRow("list items cleaned") << QJsonValue(QJsonArray{"'dashboard'", " [sales] ", ""}) << both;
        // The list is neither sorted nor made unique, so "sales" stays in both places.
        QTest::newRow("duplicates and order kept")
            << QJsonValue("sales,dashboard,sales") << QStringList{"sales", "dashboard", "sales"};
        QTest::newRow("empty braces") << QJsonValue("{}") << QStringList{};
        QTest::newRow("empty text") << QJsonValue("") << QStringList{};
        QTest::newRow("none") << QJsonValue() << QStringList{};
        QTest::newRow("number") << QJsonValue(5) << QStringList{};
    }
    void permissionsAcceptEveryStoredForm() {
        QFETCH(QJsonValue, stored);
        QFETCH(QStringList, expected);
        const Role role = Role::fromJson(
            QJsonObject{{"id", "r1"}, {"company_id", "c1"}, {"name", "Кассир"}, {"permissions", stored}});
        QCOMPARE(role.permissions(), expected);
    }

    // A role reads permissions as a list but writes them as one text in braces. Reading that text
    // again must give an equal role, or a saved role would differ from the one in memory.
    void roleRoundTripsThroughBracesText() {
        const Role role = Role::fromJson(backendRow(
            R"({"id":"r1","company_id":"c1","name":"Кассир","permissions":["dashboard","sales"],"is_system":true})"));
        const QJsonObject json = role.toJson();
        QCOMPARE(json.value("permissions").toString(), QStringLiteral("{dashboard,sales}"));
        QCOMPARE(json.value("is_system"), QJsonValue(true));
        // toString() gives an empty string for a null or absent value too, so this holds however
        // the unset pin is written.
        QCOMPARE(json.value("pin_code").toString(), QString());
        const Role back = Role::fromJson(json);
        QCOMPARE(back.permissions(), role.permissions());
        QCOMPARE(back, role);
        // A permission is matched by its whole name, so "sale" is not granted by "sales".
        QVERIFY(back.hasPermission("sales"));
        QVERIFY(!back.hasPermission("sale"));
    }

    // The number 1, whole or real, and the boolean true count as set. Texts do not, even "1" and
    // "true", and neither does another non-zero number such as 2.
    void flagsAreTrueOnlyForTrueOrOne_data() {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<bool>("expected");
        QTest::newRow("integer 1") << QJsonValue(1) << true;
        QTest::newRow("real 1.0") << QJsonValue(1.0) << true;
        QTest::newRow("true") << QJsonValue(true) << true;
        QTest::newRow("text 1") << QJsonValue("1") << false;
        QTest::newRow("text true") << QJsonValue("true") << false;
        QTest::newRow("2") << QJsonValue(2) << false;
        QTest::newRow("0") << QJsonValue(0) << false;
        QTest::newRow("none") << QJsonValue() << false;
    }
    void flagsAreTrueOnlyForTrueOrOne() {
        QFETCH(QJsonValue, stored);
        QFETCH(bool, expected);
        // These keys serve all three record types, so a single stored value can be tried as the
        // role's is_system and as is_active of an employee and a warehouse. The flag rule has to
        // stay the same in all of them.
        const QJsonObject base{{"id", "x"}, {"company_id", "c1"}, {"name", "n"}};
        QCOMPARE(Role::fromJson(with(base, "is_system", stored)).isSystem(), expected);
        QCOMPARE(Employee::fromJson(with(base, "is_active", stored)).isActive(), expected);
        QCOMPARE(Warehouse::fromJson(with(base, "is_active", stored)).isActive(), expected);
    }

    // An empty list and no list are different results here. "{}" and an empty array give a list
    // with nothing in it, while empty text, null and a missing key give no value at all.
    void allowedWarehousesForms_data() {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<QVariant>("expected");  // null: none
        QTest::newRow("empty braces") << QJsonValue("{}") << QVariant(QStringList{});
        QTest::newRow("braces text") << QJsonValue("{w1, w2}") << QVariant(QStringList{"w1", "w2"});
        QTest::newRow("comma text, blanks dropped")
            << QJsonValue("w1,, w2 ,") << QVariant(QStringList{"w1", "w2"});
        // Items of a real list are taken untouched, so " w1" keeps its blank and "{w2}" its
        // braces. Only the text forms are split and trimmed.
        QTest::newRow("list kept as it is")
            << QJsonValue(QJsonArray{" w1", "{w2}"}) << QVariant(QStringList{" w1", "{w2}"});
        QTest::newRow("empty list") << QJsonValue(QJsonArray{}) << QVariant(QStringList{});
        QTest::newRow("empty text") << QJsonValue("") << QVariant();
        QTest::newRow("none") << QJsonValue() << QVariant();
        // QJsonObject drops a key when an Undefined value is inserted under it, which is how this
        // row stands for a key that is not there.
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << QVariant();
    }
    void allowedWarehousesForms() {
        QFETCH(QJsonValue, stored);
        QFETCH(QVariant, expected);
        const Employee e =
            Employee::fromJson(with(QJsonObject{{"id", "e1"}, {"company_id", "c1"}, {"name", "Айгуль"}},
                                    "allowed_warehouses", stored));
        // Presence is compared first because a failed QCOMPARE leaves the function. The next line
        // then dereferences the optional only when it holds a list, and an empty expected list is
        // still checked there.
        QCOMPARE(e.allowedWarehouses().has_value(), expected.isValid());
        if (expected.isValid()) QCOMPARE(*e.allowedWarehouses(), expected.toStringList());
    }

    // The stored text must match exactly, in snake case. The enumerator's own spelling
    // "percentSales", a capital letter, a number or a missing key all give monthly instead of an
    // error.
    void salaryTypeFromText_data() {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<SalaryType>("expected");
        QTest::newRow("percent_sales") << QJsonValue("percent_sales") << SalaryType::percentSales;
        QTest::newRow("percent_services") << QJsonValue("percent_services") << SalaryType::percentServices;
        QTest::newRow("weekly") << QJsonValue("weekly") << SalaryType::weekly;
        QTest::newRow("value name is not the text") << QJsonValue("percentSales") << SalaryType::monthly;
        QTest::newRow("other case") << QJsonValue("Hourly") << SalaryType::monthly;
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << SalaryType::monthly;
        QTest::newRow("number") << QJsonValue(3) << SalaryType::monthly;
    }
    void salaryTypeFromText() {
        QFETCH(QJsonValue, stored);
        QFETCH(SalaryType, expected);
        const Employee e = Employee::fromJson(
            with(QJsonObject{{"id", "e1"}, {"company_id", "c1"}, {"name", "Айгуль"}}, "salary_type", stored));
        QCOMPARE(e.salaryType(), expected);
    }

    // Follows one local row through reading and writing: numbers arrive as qint64, a null column
    // as an invalid QVariant, and the warehouse list as text in braces. The written JSON has real
    // booleans and a real array in their place.
    void employeeReadsLocalRowAndWritesAllKeys() {
        const Employee e = Employee::fromJson(localRow({{"id", "e1"},
                                                        {"company_id", "c1"},
                                                        {"name", "Айгуль"},
                                                        {"role_id", QVariant()},
                                                        {"allowed_warehouses", "{w1,w2}"},
                                                        {"is_active", qint64(1)},
                                                        {"salary_type", "percent_sales"},
                                                        {"salary_amount", qint64(15000)},
                                                        {"salary_auto_deduct", qint64(1)},
                                                        {"created_at", "2025-03-01T14:05:09.123456"}}));
        // The amount is stored as a whole number but read as a double, so an integer is accepted
        // for this field.
        QCOMPARE(e.salaryAmount(), 15000.0);
        QCOMPARE(e.pinCode(), QString());
        QVERIFY(!e.roleId());
        const QJsonObject json = e.toJson();
        // The count pins the whole key set: the row gives 10 keys, yet 18 are written, since unset
        // fields get a key too. A field added to toJson changes this number.
        QCOMPARE(json.size(), 18);
        QCOMPARE(json.value("allowed_warehouses").toArray(), (QJsonArray{"w1", "w2"}));
        QCOMPARE(json.value("is_active"), QJsonValue(true));
        QCOMPARE(json.value("salary_auto_deduct"), QJsonValue(true));
        QCOMPARE(json.value("salary_type").toString(), QStringLiteral("percent_sales"));
        QCOMPARE(json.value("salary_amount").toDouble(), 15000.0);
        // QDateTime keeps milliseconds, so .123456 is cut to .123 on reading and padded to six
        // digits as .123000 on writing.
        QCOMPARE(json.value("created_at").toString(), QStringLiteral("2025-03-01T14:05:09.123000"));
        // An unset field is written as null under its key, not left out. The check tells the two
        // apart, because value() gives Undefined for a missing key and isNull() is false for that.
        QVERIFY(json.value("role_id").isNull());
        QVERIFY(json.contains("inn") && json.value("inn").isNull());
    }

    // Equality leaves some fields out, and which ones depends on the type. An employee's name does
    // not count but its role and active flag do, whereas a warehouse's name counts and its address
    // does not. Code that looks for changes with == will miss a change in an uncounted field.
    void equalityCoversOnlyDeclaredFields() {
        const QJsonObject base{{"id", "e1"}, {"company_id", "c1"}, {"name", "Айгуль"}, {"role_id", "r1"}};
        const Employee a = Employee::fromJson(base);
        const Employee renamed = Employee::fromJson(with(base, "name", "Бакыт"));
        QCOMPARE(a, renamed);
        // Equal values must have equal hashes, or a QSet or QHash would hold the same employee
        // twice. A field added to one of the two functions has to be weighed for the other.
        QCOMPARE(qHash(a), qHash(renamed));
        QVERIFY(a != Employee::fromJson(with(base, "role_id", QJsonValue())));
        // The base row has no is_active and reads as inactive, so setting the flag makes the
        // records differ.
        QVERIFY(a != Employee::fromJson(with(base, "is_active", true)));

        const QJsonObject wh{
            {"id", "w1"}, {"company_id", "c1"}, {"name", "Склад"}, {"address", "ул. Ленина 1"}};
        QCOMPARE(Warehouse::fromJson(wh), Warehouse::fromJson(with(wh, "address", "другой")));
        QVERIFY(Warehouse::fromJson(wh) != Warehouse::fromJson(with(wh, "name", "Склад 2")));

        // This role has no permissions key, so it differs from the next one by its empty list.
        const Role role = Role::fromJson(QJsonObject{{"id", "r"}, {"company_id", "c"}, {"name", "n"}});
        QVERIFY(role != Role::fromJson(QJsonObject{
                            {"id", "r"}, {"company_id", "c"}, {"name", "n"}, {"permissions", "sales"}}));
    }

    // Local rows name the company in organization_id and backend rows in company_id. With both
    // present company_id wins, but a null there counts as absent and organization_id is used.
    void warehouseCompanyFromEitherKey_data() {
        QTest::addColumn<QVariantMap>("row");
        QTest::addColumn<QString>("company");
        QTest::newRow("local organization_id")
            << localRow({{"id", "w1"}, {"organization_id", "C"}, {"name", "Склад"}}) << "C";
        QTest::newRow("company_id wins")
            << backendRow(R"({"id":"w1","company_id":"A","organization_id":"B","name":"С"})").toVariantMap()
            << "A";
        QTest::newRow("null company_id")
            << backendRow(R"({"id":"w1","company_id":null,"organization_id":"B","name":"С"})").toVariantMap()
            << "B";
    }
    void warehouseCompanyFromEitherKey() {
        QFETCH(QVariantMap, row);
        QFETCH(QString, company);
        const Warehouse w = Warehouse::fromJson(row);
        QCOMPARE(w.companyId(), company);
        // Whichever key the company was read from, it is written under company_id alone. A local
        // row therefore does not get its own key back from toJson.
        const QJsonObject json = w.toJson();
        QCOMPARE(json.value("company_id").toString(), company);
        QVERIFY(!json.contains("organization_id"));
        QVERIFY(!json.contains("updated_at"));
        QCOMPARE(json.size(), 13);
    }

    void warehouseCopyWithReplacesLocation() {
        const Warehouse w = Warehouse::fromJson(backendRow(
            R"({"id":"w1","company_id":"c","name":"Склад","address":"старый","latitude":1.5,"longitude":2.5,"floor_info":"2 этаж"})"));
        // Only the named fields change. The rest, such as floorInfo and createdAt, come from the
        // original record, which copyWith leaves as it was. Designated initializers must follow
        // the order in which the fields are declared.
        const Warehouse moved =
            w.copyWith({.address = QStringLiteral("Бишкек, Чуй 1"), .latitude = 42.87, .longitude = 74.59});
        QCOMPARE(moved.address(), std::optional<QString>("Бишкек, Чуй 1"));
        QCOMPARE(moved.latitude(), std::optional<double>(42.87));
        QCOMPARE(moved.longitude(), std::optional<double>(74.59));
        QCOMPARE(moved.floorInfo(), w.floorInfo());
        QCOMPARE(moved.name(), w.name());
        QCOMPARE(moved.createdAt(), w.createdAt());
        // Omitted fields are kept; the location is dropped only on request.
        QCOMPARE(moved.copyWith({.address = QStringLiteral("Ош")}).latitude(), std::optional<double>(42.87));
        // clearLocation drops address, latitude and longitude, but a value given in the same call
        // wins over it. The latitude becomes 40.5, while the address and the longitude 74.59 are
        // gone.
        const Warehouse cleared = moved.copyWith({.latitude = 40.5, .clearLocation = true});
        QCOMPARE(cleared.address(), std::nullopt);
        QCOMPARE(cleared.latitude(), std::optional<double>(40.5));
        QCOMPARE(cleared.longitude(), std::nullopt);
    }

    // Rows that must be refused whole, since a required field is missing or a value has the wrong
    // type. Nothing is converted or filled in for these fields.
    void unreadableRowsFail_data() {
        QTest::addColumn<QVariantMap>("row");
        QTest::addColumn<int>("kind");  // 0 company, 1 warehouse, 2 employee, 3 role, 4 group
        // The row is complete except for updated_at, so that key alone can be the cause of the
        // failure.
        const char* company = R"({"id":"c1","title":"ОсОО Ала-Тоо","created_at":"2025-01-01T10:00:00"})";
        QTest::newRow("company without updated_at") << backendRow(company).toVariantMap() << 0;
        QTest::newRow("company without created_at")
            << backendRow(R"({"id":"c1","title":"t","updated_at":"2025-01-01T10:00:00"})").toVariantMap()
            << 0;
        // A required date that is present but unreadable fails like a missing one. The date-only
        // updated_at is a readable form, so the fault lies in created_at.
        QTest::newRow("company with bad date")
            << backendRow(R"({"id":"c1","title":"t","created_at":"вчера","updated_at":"2025-01-01"})")
                   .toVariantMap()
            << 0;
        QTest::newRow("warehouse total_products 3.5")
            << backendRow(R"({"id":"w","company_id":"c","name":"n","total_products":3.5})").toVariantMap()
            << 1;
        // A local real is refused even when it holds a whole number: for a local row the type
        // decides, not the value. The same field given as qint64 is accepted in
        // strictIntegersAcceptIntegers.
        QTest::newRow("warehouse total_products as local real 3.0")
            << localRow({{"id", "w"}, {"organization_id", "c"}, {"name", "n"}, {"total_products", 3.0}}) << 1;
        QTest::newRow("warehouse low_stock_count as local real")
            << localRow({{"id", "w"}, {"organization_id", "c"}, {"name", "n"}, {"low_stock_count", 2.0}})
            << 1;
        // Neither company_id nor organization_id is there, so the fallback between the two keys
        // has nothing to take.
        QTest::newRow("warehouse without company")
            << backendRow(R"({"id":"w","name":"n"})").toVariantMap() << 1;
        // Text is not turned into a number, even when it would parse as one.
        QTest::newRow("warehouse latitude as text")
            << backendRow(R"({"id":"w","company_id":"c","name":"n","latitude":"42.8"})").toVariantMap() << 1;
        // The reverse holds as well: a number is not turned into text for an id.
        QTest::newRow("employee id as number")
            << backendRow(R"({"id":7,"company_id":"c","name":"n"})").toVariantMap() << 2;
        QTest::newRow("employee without name")
            << backendRow(R"({"id":"e","company_id":"c"})").toVariantMap() << 2;
        QTest::newRow("role without company") << backendRow(R"({"id":"r","name":"n"})").toVariantMap() << 3;
        QTest::newRow("group without name")
            << backendRow(R"({"id":"g","company_id":"c"})").toVariantMap() << 4;
    }
    void unreadableRowsFail() {
        QFETCH(QVariantMap, row);
        QFETCH(int, kind);
        // The kind picks the fromJson to call. A number without a case here would run no check and
        // still pass, so a new record type needs both a kind and a case.
        switch (kind) {
            case 0:
                // This passes only when RecordTypeError is thrown. A normal return or an exception
                // of an unrelated type fails the row.
                QVERIFY_THROWS_EXCEPTION(RecordTypeError, Company::fromJson(row));
                break;
            case 1:
                QVERIFY_THROWS_EXCEPTION(RecordTypeError, Warehouse::fromJson(row));
                break;
            case 2:
                QVERIFY_THROWS_EXCEPTION(RecordTypeError, Employee::fromJson(row));
                break;
            case 3:
                QVERIFY_THROWS_EXCEPTION(RecordTypeError, Role::fromJson(row));
                break;
            case 4:
                QVERIFY_THROWS_EXCEPTION(RecordTypeError, WarehouseGroup::fromJson(row));
                break;
        }
    }

    // The counterpart of the refused rows: whole numbers pass for the counts, from backend JSON as
    // well as from a local qint64. The stock value is a double and takes the integer 1500 as
    // 1500.0.
    void strictIntegersAcceptIntegers() {
        const Warehouse w = Warehouse::fromJson(backendRow(
            R"({"id":"w","company_id":"c","name":"n","total_products":3,"low_stock_count":1,"total_stock_value":1500})"));
        QCOMPARE(w.totalProducts(), 3);
        QCOMPARE(w.lowStockCount(), 1);
        QCOMPARE(w.totalStockValue(), 1500.0);
        const Warehouse local = Warehouse::fromJson(
            localRow({{"id", "w"}, {"organization_id", "c"}, {"name", "n"}, {"total_products", qint64(4)}}));
        QCOMPARE(local.totalProducts(), 4);
    }

    // The title is read from "title" and, when that is absent, from "name", which is where the
    // local row has it. The remote row holds both, and its old name must not win.
    void companyReadsTitleOrLocalName() {
        const Company remote = Company::fromJson(backendRow(
            R"({"id":"c1","title":"ОсОО Ала-Тоо","name":"старое","created_at":"2025-01-01T10:00:00","updated_at":"2025-01-02T10:00:00"})"));
        QCOMPARE(remote.title(), QStringLiteral("ОсОО Ала-Тоо"));
        const Company local = Company::fromJson(localRow({{"id", "c1"},
                                                          {"name", "ОсОО Ала-Тоо"},
                                                          {"owner_name", "Бакыт"},
                                                          {"created_at", "2025-01-01T10:00:00"},
                                                          {"updated_at", "2025-01-03T10:00:00"}}));
        QCOMPARE(local, remote);  // updated_at is not part of equality
        const QJsonObject json = local.toJson();
        // QJsonObject returns its keys sorted, so the expected list is alphabetical. The local
        // name comes out as title, and owner_name is not written at all.
        QCOMPARE(json.keys(), (QStringList{"created_at", "id", "title", "updated_at"}));
        QCOMPARE(Company::fromJson(json), local);
    }

    // Text without a zone is local time, and text with Z or an offset is a moment turned into
    // local time. Expected values for the latter start from UTC and go through toLocalTime(), so
    // the table holds in whatever zone the machine runs.
    void dateTimesReadIsoTextAndWriteLocal_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        const QDate day(2025, 3, 1);
        // The fraction is cut after the third digit, since QTime has no finer unit: .123456
        // becomes 123 ms.
        QTest::newRow("local with micros")
            << "2025-03-01T14:05:09.123456" << QDateTime(day, QTime(14, 5, 9, 123));
        QTest::newRow("space separator") << "2025-03-01 14:05:09" << QDateTime(day, QTime(14, 5, 9));
        QTest::newRow("no seconds") << "2025-03-01T14:05" << QDateTime(day, QTime(14, 5));
        QTest::newRow("date only") << "2025-03-01" << QDateTime(day, QTime(0, 0));
        QTest::newRow("utc") << "2025-03-01T08:05:09Z"
                             << QDateTime(day, QTime(8, 5, 9), Qt::UTC).toLocalTime();
        // Six hours come off to reach UTC, so 14:05:09.5+06:00 is 08:05:09.500, and the single
        // digit 5 means 500 ms.
        QTest::newRow("offset") << "2025-03-01T14:05:09.5+06:00"
                                << QDateTime(day, QTime(8, 5, 9, 500), Qt::UTC).toLocalTime();
        QTest::newRow("short offset")
            << "2025-03-01T14:05:09+06" << QDateTime(day, QTime(8, 5, 9), Qt::UTC).toLocalTime();
        // Blanks at both ends and before the offset, a small "t" and an offset without a colon are
        // all accepted.
        QTest::newRow("offset after a blank, no colon")
            << " 2025-03-01t14:05:09 +0600 " << QDateTime(day, QTime(8, 5, 9), Qt::UTC).toLocalTime();
        QTest::newRow("comma fraction, one digit") << "2025-03-01T14:05:09,7" << QDateTime(day, QTime(14, 5, 9, 700));
        // From here on the expected value is a default QDateTime, which is invalid. One part out
        // of range or left over spoils the whole text; no part of it is kept.
        QTest::newRow("garbage") << "01.03.2025" << QDateTime();
        QTest::newRow("bad month") << "2025-13-01T00:00:00" << QDateTime();
        // Hour 24 is refused, not carried over to midnight of the next day.
        QTest::newRow("bad hour") << "2025-03-01T24:00:00" << QDateTime();
        QTest::newRow("fraction without digits") << "2025-03-01T14:05:09." << QDateTime();
        QTest::newRow("text after the zone") << "2025-03-01T14:05:09Zx" << QDateTime();
        QTest::newRow("offset hours out of range") << "2025-03-01T14:05:09+24:00" << QDateTime();
        QTest::newRow("seconds without minutes") << "2025-03-01T14" << QDateTime();
    }
    void dateTimesReadIsoTextAndWriteLocal() {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const QDateTime parsed = json::parseDateTime(text);
        QCOMPARE(parsed.isValid(), expected.isValid());
        // isDateTimeText must agree with parseDateTime on every text. Text that passes the check
        // is kept unparsed by LazyDateTime and parsed later, when it is too late to refuse the
        // row.
        QCOMPARE(json::isDateTimeText(text), expected.isValid());
        // Refused text ends here, as there is no time to write and read back.
        if (!expected.isValid()) return;
        QCOMPARE(parsed, expected);
        const QString written = json::formatDateTime(parsed);
        // The written text has no zone mark, and parseDateTime takes such text as local time, so
        // the next line gets the same moment back.
        QVERIFY2(!written.contains('Z') && !written.contains('+'), qPrintable(written));
        QCOMPARE(json::parseDateTime(written), parsed);
        // Kept as text until asked, a value reads the same.
        QCOMPARE(json::LazyDateTime::fromCheckedText(text).toDateTime(), parsed);
    }

    void missingDatesDefaultToNow() {
        // Taken before the record is read, so the default must fall between this moment and the
        // one in the check below.
        const QDateTime before = QDateTime::currentDateTime();
        const Role role = Role::fromJson(QJsonObject{{"id", "r"}, {"company_id", "c"}, {"name", "n"}});
        QVERIFY(role.createdAt() >= before && role.createdAt() <= QDateTime::currentDateTime());
        // Staff and clients too, each record keeping the one moment it was read at.
        const Employee e = Employee::fromJson(QJsonObject{{"id", "e"}, {"company_id", "c"}, {"name", "n"}});
        const Client k = Client::fromJson(QJsonObject{{"id", "k"}, {"company_id", "c"}, {"name", "n"}});
        // The four times are copied into one list, so a single pair of bounds covers both dates of
        // both records.
        for (const QDateTime& at : {e.createdAt(), e.updatedAt(), k.createdAt(), k.updatedAt()})
            QVERIFY(at >= before && at <= QDateTime::currentDateTime());
        // The written time is read back and compared with a fresh call of the getter. They agree
        // only if the default was fixed when the row was read and not worked out anew at each
        // call.
        QCOMPARE(Employee::fromJson(e.toJson()).createdAt(), e.createdAt());
        QCOMPARE(Client::fromJson(k.toJson()).updatedAt(), k.updatedAt());
        const WarehouseGroup g = WarehouseGroup::fromJson(
            backendRow(R"({"id":"g","company_id":"c","name":"Сеть","created_at":"2025-02-02T09:00:00"})"));
        // A time read without a fraction still gets six digits when written.
        QCOMPARE(g.toJson().value("created_at").toString(), QStringLiteral("2025-02-02T09:00:00.000000"));
    }
};

QTEST_GUILESS_MAIN(TestOrganisationRecords)
#include "tst_organisation_records.moc"
