// The journal of operations over a real local database: one day (5 March 2026, Berlin time) of every
// kind of operation with the fallbacks each kind has, a row whose time or amount cannot be read, a
// time with an offset; the first page against the whole list; the detail reads of one operation; the
// CSV rows (against a golden file), the export's filter and its file name; and the journal following
// a local write through its providers.

#include "data/backend/supabase.h"
#include "data/dashboard_repository.h"
#include "inventory/inventory_test_support.h"
#include "providers/dashboard_figures_provider.h"
#include "providers/dashboard_provider.h"
#include "screens/common/journal_format.h"
#include "utils/export_helper.h"

#include <QFile>
#include <QLoggingCategory>
#include <QTest>

#include <ctime>
#include <limits>

// Rows are inserted as raw SQL into a local database, DashboardRepository reads them back, and the
// results are compared with hand-written expectations. The read-only tests share one fixture and
// one repository, both set up in initTestCase, while the tests that write or drop tables open a
// LocalDb of their own, so test order does not matter. The whole journal list serves as the
// reference for the first page: its head and size must equal the list's at each tested limit. The
// same list then feeds the CSV and filter functions, and the last test reaches it through a
// provider container instead of calling the repository. Expected times are local, so the Berlin
// time zone has to be in force before a test builds one.
Q_DECLARE_METATYPE(std::optional<QString>)

using namespace velkaro;
using inventory_test::LocalDb;
using inventory_test::run;

namespace {

const QString kCompany = QStringLiteral("co-1");
// No warehouse, meaning the journal of the whole company. An empty optional is passed, not an
// empty string.
const std::optional<QString> kAll;
const std::optional<QString> kW1 = QStringLiteral("w1");

// The bounds of one day of March, first and last date being the same. A sale at 00:00 on the 6th
// falls outside march(5), so the end does not take in the next midnight.
PeriodBounds march(int d) {
    return periodBounds({QDate(2026, 3, d), QDate(2026, 3, d)});
}
// A local time on the fixture's day. It depends on the TZ set in initTestCase; Berlin is at +01:00
// on this date, as summer time has not begun yet.
QDateTime at(int h, int m) {
    return QDateTime(QDate(2026, 3, 5), QTime(h, m));
}

// Rows are inserted out of the order expected on reading, and many columns are left NULL to reach
// a fallback. Several tests count on the exact contents: 13 operations are listed for co-1 on 5
// March, and the golden CSV is built from them, so a new or changed row touches both.
void fixture(LocalDb& db) {
    db.exec("INSERT INTO companies (id, name, owner_name) VALUES ('co-1', 'Лавка', 'Алия'), ('co-2', 'Другая', NULL)");
    db.exec("INSERT INTO employees (id, company_id, name) VALUES ('e1', 'co-1', 'Бакыт')");
    // The NULLs matter. s-owner has no employee and takes the company owner's name, s-emp leaves
    // discount, payment method, status and sale type to their defaults, and s-gone names an
    // employee id that has no row in employees.
    db.exec("INSERT INTO sales (id, company_id, warehouse_id, employee_id, total_amount, discount_amount, "
            "received_amount, payment_method, status, notes, sale_type, client_name, created_at) VALUES "
            "('s-owner', 'co-1', 'w1', NULL, 1500, 100, NULL, 'card', 'completed', 'у окна', 'pos', 'Айбек', "
            " '2026-03-05T10:00:00.000'), "
            "('s-emp', 'co-1', 'w2', 'e1', 1000, NULL, 300, NULL, NULL, NULL, NULL, NULL, '2026-03-05T11:00:00'), "
            "('s-gone', 'co-1', 'w1', 'e-gone', 50, 0, 50, 'cash', 'pending', NULL, 'pos', NULL, '2026-03-05T09:00:00'), "
            "('s-delivery', 'co-1', 'w1', NULL, 70, 0, NULL, 'cash', 'completed', NULL, 'delivery', NULL, "
            " '2026-03-05T09:30:00'), "
            "('s-offset', 'co-1', 'w1', 'e1', 20, 0, NULL, 'cash', 'completed', NULL, 'pos', NULL, "
            " '2026-03-05T12:30:00+03:00'), "  // 10:30 in Berlin
            "('s-baddate', 'co-1', 'w1', NULL, 5, 0, NULL, 'cash', 'completed', NULL, 'pos', NULL, '2026-03-05Tnonsense'), "
            "('s-badvalue', 'co-1', 'w1', NULL, 'много', 0, NULL, 'cash', 'completed', NULL, 'pos', NULL, "
            " '2026-03-05T08:00:00'), "
            "('s-midnight', 'co-1', 'w1', NULL, 9, 0, NULL, 'cash', 'completed', NULL, 'pos', NULL, '2026-03-06T00:00:00'), "
            "('s-co2', 'co-2', 'w9', NULL, 9, 0, NULL, 'cash', 'completed', NULL, 'pos', NULL, '2026-03-05T10:00:00')");
    // si2 goes in before si1 but is one second later, and by name Мыло would also come before
    // Хлеб. Reading Хлеб first therefore proves the order by created_at.
    db.exec("INSERT INTO sale_items (id, sale_id, product_name, quantity, selling_price, cost_price, created_at) VALUES "
            "('si2', 's-owner', 'Мыло', 1, 30, 4, '2026-03-05T10:00:02'), "
            "('si1', 's-owner', 'Хлеб', 2.5, 20, 10, '2026-03-05T10:00:01'), "
            "('si3', 's-emp', 'Хлеб', 4, 20, NULL, '2026-03-05T11:00:00')");
    // The stored total of 800 differs from what the lines add up to (5 × 10 + 5 × 4 = 70), so a
    // total computed from the lines would show up in the test.
    db.exec("INSERT INTO arrivals (id, company_id, warehouse_id, employee_id, supplier, status, total_amount, notes, "
            "created_at) VALUES ('a1', 'co-1', 'w1', NULL, NULL, NULL, 800, NULL, '2026-03-05T07:00:00')");
    db.exec("INSERT INTO arrival_items (id, arrival_id, product_name, quantity, cost_price) VALUES "
            "('ai1', 'a1', 'Хлеб', 5, 10), ('ai2', 'a1', 'Мыло', 5, 4)");
    // t1 leaves w1, t2 enters it and t3 does not touch it, which covers both directions and the
    // warehouse filter. t1 stores 900 although a simple transfer is expected to show a total of 0.
    db.exec("INSERT INTO transfers (id, company_id, from_warehouse_id, to_warehouse_id, from_warehouse_name, "
            "to_warehouse_name, sender_employee_name, receiver_employee_name, status, total_amount, sender_notes, "
            "receiver_notes, pricing_mode, created_at) VALUES "
            "('t1', 'co-1', 'w1', 'w2', 'Главный', 'Второй', 'Сер', 'Рина', 'partiallyAccepted', 900, 'хрупкое', '', "
            " 'simple', '2026-03-05T13:00:00'), "
            "('t2', 'co-1', 'w2', 'w1', NULL, NULL, NULL, NULL, NULL, 400, 'a', 'b', NULL, '2026-03-05T14:00:00'), "
            "('t3', 'co-1', 'w2', 'w3', 'Второй', 'Третий', 'Сер', NULL, 'sent', 100, NULL, NULL, 'selling', "
            " '2026-03-05T14:30:00')");
    // The second line has no received quantity. The expected total of 7 is 3 + 4, so a line that
    // has not been received still counts with what was sent.
    db.exec("INSERT INTO transfer_items (id, transfer_id, product_name, quantity_sent, quantity_received, cost_price) "
            "VALUES ('ti1', 't2', 'Хлеб', 3, 3, 10), ('ti2', 't2', 'Алма', 4, NULL, 5)");
    // au2 is still in progress and must stay out of the journal, although it shares its time and
    // warehouse with au1.
    db.exec("INSERT INTO audits (id, company_id, warehouse_id, warehouse_name, employee_name, type, status, created_at) "
            "VALUES ('au1', 'co-1', 'w1', 'Главный', NULL, 'category', 'completed', '2026-03-05T15:00:00'), "
            "('au2', 'co-1', 'w1', 'Главный', 'Сер', 'full', 'in_progress', '2026-03-05T15:00:00'), "
            "('au3', 'co-1', 'w2', 'Второй', 'Сер', NULL, 'completed', '2026-03-05T15:30:00')");
    // One line for each outcome of expected = snapshot + movements against the count: 5 + NULL = 5
    // counted 5 matches, 5 + 1 = 6 counted 4 is short by 2, 1 + 0 counted 3 is over by 2. The last
    // two lines have no usable count: one is checked with a NULL, the other holds 0 but is
    // unchecked.
    db.exec("INSERT INTO audit_items (id, audit_id, product_name, snapshot_quantity, movements_during_audit, "
            "actual_quantity, cost_price, is_checked) VALUES "
            "('l1', 'au1', 'a match', 5, NULL, 5, 10, 1), "
            "('l2', 'au1', 'b short', 5, 1, 4, 10, 1), "
            "('l3', 'au1', 'c surplus', 1, 0, 3, 10, 1), "
            "('l4', 'au1', 'd checked, no count', 2, 0, NULL, 10, 1), "
            "('l5', 'au1', 'e unchecked', 9, 0, 0, 10, 0)");
    // items_count says 7 while the write-off has two lines with a quantity of 5 in total, which
    // tells the stored count from a computed one.
    db.exec("INSERT INTO write_offs (id, company_id, warehouse_id, employee_name, total_cost, items_count, status, "
            "created_at) VALUES ('wo1', 'co-1', 'w1', NULL, 250, 7, NULL, '2026-03-05T16:00:00')");
    db.exec("INSERT INTO write_off_items (id, write_off_id, product_name, quantity, cost_price, reason, comment, "
            "created_at) VALUES ('wi2', 'wo1', 'Мыло', 3, 50, 'odd', NULL, '2026-03-05T16:00:02'), "
            "('wi1', 'wo1', 'Хлеб', 2, 50, 'damage', 'упал', '2026-03-05T16:00:01')");
    // x1 has an empty comment, which must read as no notes. x2 has an employee id but no stored
    // name, and belongs to w2 although the w1 journal is expected to show it.
    db.exec("INSERT INTO employee_expenses (id, company_id, warehouse_id, employee_id, employee_name, amount, comment, "
            "created_by, status, deleted_by, deleted_at, created_at) VALUES "
            "('x1', 'co-1', 'w1', 'e1', 'Бакыт', 500, '', 'Админ', 'deleted', 'Босс', '2026-03-05T18:00:00', "
            " '2026-03-05T17:00:00'), "
            "('x2', 'co-1', 'w2', 'e1', NULL, 150, 'такси', NULL, 'active', NULL, NULL, '2026-03-05T17:30:00')");
}

// Keeps the order of the list, so comparing ids checks membership and sorting at once.
QStringList ids(const QList<JournalEntry>& entries) {
    QStringList out;
    for (const JournalEntry& e : entries) out << e.id;
    return out;
}

// The pointer leads into the given list and is valid only while that list lives. On a temporary it
// may be used within the same full expression but not stored. Null when the id is absent; when two
// kinds share an id, the first one in the list is returned.
const JournalEntry* find(const QList<JournalEntry>& entries, const QString& id) {
    for (const JournalEntry& e : entries)
        if (e.id == id) return &e;
    return nullptr;
}

// A company with just its id set. The provider test routes currentCompanyProvider through it, so
// the journal is read for co-1 without a signed-in session.
const vx::StateProvider<std::optional<Company>> testCompanyProvider{"journalTestCompany", [](vx::Ref&) {
    Company::Data d;
    d.id = kCompany;
    return std::optional<Company>(Company(d));
}};

}  // namespace

// m_local and m_repo are shared by the tests that only read. A test that changes data must make
// its own LocalDb, or the counts and lists expected elsewhere would shift.
class TestJournal : public QObject {
    Q_OBJECT

    LocalDb m_local;
    // Built on the raw pointer from m_local, so it has to be declared after it: members are
    // destroyed in reverse order and the repository goes first.
    std::unique_ptr<DashboardRepository> m_repo;

    // Waits for the repository's task through run and gives the finished list for 5 March. Each
    // call reads the database again.
    QList<JournalEntry> journal(const std::optional<QString>& warehouse, const QString& company = kCompany) {
        return run(m_repo->getRecentOperations(company, march(5), warehouse));
    }

private slots:
    // Qt Test calls this once, before the first test and before the data functions, so the times
    // that entries_data builds with at() already use the Berlin zone.
    void initTestCase() {
        qputenv("TZ", "Europe/Berlin");
        // The C library keeps the zone it has read, so a changed TZ needs tzset to take effect.
        tzset();
        // Switches off the category's log messages for the whole run, since the fixture contains
        // rows that cannot be read on purpose.
        QLoggingCategory::setFilterRules(QStringLiteral("velkaro.dashboard=false"));
        fixture(m_local);
        // Only the local database is passed; the first argument stays null, so the reads under
        // test have to manage without it.
        m_repo = std::make_unique<DashboardRepository>(nullptr, m_local.get());
    }

    // The order is newest first, from x2 at 17:30 down to a1 at 07:00. Filtering by w1 removes
    // three of the 13: s-emp and au3 belong to w2, and t3 goes from w2 to w3.
    void listAndOrder() {
        // Till sales only (not the delivery), completed audits only; the midnight closing the day is the
        // next day's; the rows whose time or amount cannot be read are skipped, the rest stays; the
        // offset time is 10:30 here and sorts so.
        QCOMPARE(ids(journal(kAll)), (QStringList{"x2", "x1", "wo1", "au3", "au1", "t3", "t2", "t1", "s-emp", "s-offset",
                                                  "s-owner", "s-gone", "a1"}));
        // A warehouse: its own sales, receipts, audits and write-offs, transfers from or to it, every expense.
        QCOMPARE(ids(journal(kW1)), (QStringList{"x2", "x1", "wo1", "au1", "t2", "t1", "s-offset", "s-owner", "s-gone", "a1"}));
        // 12:30 at +03:00 is 09:30 UTC, hence 10:30 in Berlin. Sorted by its text, the row would
        // land above s-emp at 11:00 instead of below it.
        QCOMPARE(find(journal(kAll), "s-offset")->dateTime, at(10, 30));
        // A day without operations is an empty list. The midnight sale belongs to the 6th, so it
        // does not appear here either.
        QVERIFY(run(m_repo->getRecentOperations(kCompany, march(7), kAll)).isEmpty());
    }

    void entries_data() {
        QTest::addColumn<QString>("company");
        // A column of this type needs the metatype declaration at the top of the file, otherwise
        // addColumn does not compile.
        QTest::addColumn<std::optional<QString>>("warehouse");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QVariantMap>("expected");  // keys of the entry's map that must hold these values
        // An invalid QVariant as the expected value means that the key must be present but hold
        // nothing, which differs from an empty string or a zero.
        const QVariant none;
        // The quantities 2.5 and 1 give 3: the fraction is dropped, not rounded up from 3.5. The
        // missing received amount stays none and is not filled from the total.
        QTest::newRow("sale by the owner") << kCompany << kAll << "s-owner" << QVariantMap{
            {"type", "sale"}, {"title", "Продажа"}, {"total", 1500.0}, {"discountAmount", 100.0},
            {"paymentMethod", "card"}, {"employeeName", "Алия"}, {"employeeId", none}, {"clientName", "Айбек"},
            {"receivedAmount", none}, {"itemsCount", 2}, {"totalQty", 3LL}, {"notes", "у окна"}, {"status", "completed"},
            {"dateTime", at(10, 0)}};
        // NULL columns fall back to cash, completed and a discount of 0, whereas client name stays
        // none because it has no default.
        QTest::newRow("sale by an employee, defaults") << kCompany << kAll << "s-emp" << QVariantMap{
            {"employeeName", "Бакыт"}, {"employeeId", "e1"}, {"paymentMethod", "cash"}, {"status", "completed"},
            {"receivedAmount", 300.0}, {"discountAmount", 0.0}, {"clientName", none}, {"itemsCount", 1}, {"totalQty", 4LL}};
        // An employee id without a matching row gives a general word for an employee. Falling back
        // to the owner is reserved for sales without an id.
        QTest::newRow("sale by a deleted employee, pending, no lines") << kCompany << kAll << "s-gone" << QVariantMap{
            {"employeeName", "Сотрудник"}, {"status", "pending"}, {"itemsCount", 0}, {"totalQty", 0LL}};
        // Read for co-2, whose owner_name is NULL, so even the owner's name needs a fallback.
        QTest::newRow("sale by an owner without a name") << "co-2" << kAll << "s-co2"
                                                          << QVariantMap{{"employeeName", "Владелец"}};
        // A missing supplier is an empty string here, not none, and a missing status reads as a
        // draft.
        QTest::newRow("receipt") << kCompany << kAll << "a1" << QVariantMap{
            {"type", "income"}, {"title", "Приход"}, {"supplier", ""}, {"status", "draft"}, {"employeeName", "Алия"},
            {"itemsCount", 2}, {"totalQty", 10LL}, {"total", 800.0}};
        // Without a chosen warehouse a transfer is described from the receiving side: the other
        // warehouse is the source and the person is the receiver. The empty receiver note is left
        // out together with its label.
        QTest::newRow("simple transfer, no warehouse: incoming") << kCompany << kAll << "t1" << QVariantMap{
            {"title", "Перемещение (Входящее · простое)"}, {"total", 0.0}, {"direction", "incoming"},
            {"otherWarehouse", "Главный"}, {"employeeName", "Рина"}, {"pricingMode", "simple"},
            {"notes", "Отправитель: хрупкое"}, {"status", "partiallyAccepted"}};
        // The same row seen from its source warehouse: direction, other warehouse and person all
        // switch to the opposite side.
        QTest::newRow("simple transfer from w1: outgoing") << kCompany << kW1 << "t1" << QVariantMap{
            {"title", "Перемещение (Исходящее · простое)"}, {"direction", "outgoing"}, {"otherWarehouse", "Второй"},
            {"employeeName", "Сер"}};
        // A missing pricing mode counts as cost, so the stored total of 400 is shown, unlike in a
        // simple transfer. With both notes present they are joined by a bar, the sender's first.
        QTest::newRow("transfer without names or mode") << kCompany << kW1 << "t2" << QVariantMap{
            {"title", "Перемещение (Входящее · себест.)"}, {"total", 400.0}, {"otherWarehouse", "Склад"},
            {"employeeName", "Не указан"}, {"pricingMode", "cost"}, {"status", "pending"},
            {"notes", "Отправитель: a | Получатель: b"}, {"itemsCount", 2}, {"totalQty", 7LL}};
        // The transfer has a sender but no receiver. Seen as incoming it shows nobody, rather than
        // borrowing the sender's name.
        QTest::newRow("transfer at selling price") << kCompany << kAll << "t3" << QVariantMap{
            {"title", "Перемещение (Входящее · продажа)"}, {"total", 100.0}, {"employeeName", "Не указан"}};
        // itemsCount takes in all five lines, but just three fall into a result: the checked line
        // without a count and the unchecked one are neither a match, a surplus nor a shortage.
        QTest::newRow("audit") << kCompany << kAll << "au1" << QVariantMap{
            {"title", "Ревизия (По категории)"}, {"total", 0.0}, {"employeeName", "Не указан"}, {"itemsCount", 5},
            {"totalQty", 4LL}, {"matchCount", 1}, {"surplusCount", 1}, {"shortageCount", 1}, {"notes", none},
            {"status", "completed"}};
        QTest::newRow("audit without a type or lines") << kCompany << kAll << "au3" << QVariantMap{
            {"title", "Ревизия (Полная)"}, {"itemsCount", 0}, {"totalQty", 0LL}, {"matchCount", 0}};
        // itemsCount is the stored 7, while totalQty is added up from the lines: 2 + 3 = 5.
        QTest::newRow("write-off") << kCompany << kAll << "wo1" << QVariantMap{
            {"title", "Списание"}, {"total", 250.0}, {"itemsCount", 7}, {"totalQty", 5LL}, {"status", "completed"},
            {"employeeName", "Не указан"}};
        // A deleted expense stays in the journal with its amount, and carries who deleted it and
        // when.
        QTest::newRow("deleted expense") << kCompany << kW1 << "x1" << QVariantMap{
            {"title", "Расход (Удалён)"}, {"status", "deleted"}, {"total", 500.0}, {"notes", none},
            {"createdBy", "Админ"}, {"deletedBy", "Босс"}, {"deletedAt", at(18, 0)}, {"employeeId", "e1"},
            {"itemsCount", 0}};
        // A status of active is shown as completed. The name is not looked up by employee id: e1
        // is Бакыт in employees, yet the row without a stored name reads as not specified.
        QTest::newRow("expense in another status") << kCompany << kAll << "x2" << QVariantMap{
            {"title", "Расход сотрудника"}, {"status", "completed"}, {"employeeName", "Не указан"}, {"notes", "такси"},
            {"deletedAt", none}};
    }
    void entries() {
        QFETCH(QString, company);
        QFETCH(std::optional<QString>, warehouse);
        QFETCH(QString, id);
        QFETCH(QVariantMap, expected);
        // The list is kept in a variable because entry points into it for the rest of the test.
        const QList<JournalEntry> list = journal(warehouse, company);
        const JournalEntry* entry = find(list, id);
        QVERIFY2(entry, qPrintable(id + " is not listed"));
        const QVariantMap got = entry->toMap();
        // Only the keys named in the row are checked, so a row can concentrate on its own
        // fallbacks.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            // value() also returns an invalid QVariant for a key that is absent, so presence is
            // checked first; without this an expected none would pass on a missing key.
            QVERIFY2(got.contains(it.key()), qPrintable(it.key() + " is missing"));
            const QVariant value = got.value(it.key());
            if (!it.value().isValid()) {
                QVERIFY2(!value.isValid(), qPrintable(it.key() + " should be none"));
                continue;
            }
            QVERIFY2(value.isValid(), qPrintable(it.key() + " is none"));
            // Strings and doubles are compared as their own types, which gives doubles QCOMPARE's
            // tolerance for rounding. Other values, such as counts and times, are compared as
            // variants.
            if (it.value().typeId() == QMetaType::QString) QCOMPARE(value.toString(), it.value().toString());
            else if (it.value().typeId() == QMetaType::Double) QCOMPARE(value.toDouble(), it.value().toDouble());
            else QCOMPARE(value, it.value());
        }
    }

    // Runs on its own database because it drops tables. Losing the expenses leaves 13 - 2 = 11
    // operations.
    void failingStatements() {
        // The expenses fail alone; any other kind's failure gives up the journal.
        LocalDb local;
        fixture(local);
        DashboardRepository repo(nullptr, local.get());
        local.exec("DROP TABLE employee_expenses");
        const QList<JournalEntry> withoutExpenses = run(repo.getRecentOperations(kCompany, march(5), kAll));
        QCOMPARE(withoutExpenses.size(), 11);
        QVERIFY(!find(withoutExpenses, "x1"));
        local.exec("DROP TABLE audits");
        QVERIFY(run(repo.getRecentOperations(kCompany, march(5), kAll)).isEmpty());
        // The page gives up as a whole too: it equals a default page, with no entries or total
        // left from the kinds that could still be read.
        QCOMPARE(run(repo.getRecentOperationsPage(kCompany, march(5), kAll, 5)), JournalPage());
    }

    void firstPage_data() {
        QTest::addColumn<std::optional<QString>>("warehouse");
        QTest::addColumn<int>("limit");
        // The limits surround the sizes of both lists, 13 for all warehouses and 10 for w1:
        // nothing at all, a cut inside the list, one short of the end, exactly the end and beyond
        // it.
        for (int limit : {0, 1, 5, 9, 10, 13, 100}) {
            QTest::addRow("all warehouses, %d", limit) << kAll << limit;
            QTest::addRow("w1, %d", limit) << kW1 << limit;
        }
    }
    void firstPage() {
        // The head of the whole list and its size, the offset row in its local place included.
        QFETCH(std::optional<QString>, warehouse);
        QFETCH(int, limit);
        const QList<JournalEntry> all = journal(warehouse);
        const JournalPage page = run(m_repo->getRecentOperationsPage(kCompany, march(5), warehouse, limit));
        // The total is the size of the whole list whatever the limit, so a limit of 0 gives no
        // entries but still reports 13 or 10.
        QCOMPARE(page.total, int(all.size()));
        QCOMPARE(ids(page.entries), ids(all.mid(0, limit)));
        // Beyond the ids, whole entries must be equal, so a page cannot fill a field differently
        // from the list.
        QCOMPARE(page.entries, all.mid(0, limit));
    }

    void tiesKeepOneOrder() {
        // Operations of the same instant come in one order, in the list and on the first page alike.
        LocalDb local;
        // Inserted as b, a, c and expected as a, b, c, so equal times are ordered by id and not by
        // insertion.
        for (const char* id : {"b", "a", "c"})
            local.exec("INSERT INTO sales (id, company_id, total_amount, created_at) VALUES (?, 'co-1', 1, "
                       "'2026-03-05T10:00:00')", {QString::fromLatin1(id)});
        local.exec("INSERT INTO write_offs (id, company_id, total_cost, created_at) VALUES ('a', 'co-1', 1, "
                   "'2026-03-05T09:00:00.000+00:00')");  // the same instant as the sales
        // Other forms of a local time: a blank for the "T", no seconds, the date alone.
        local.exec("INSERT INTO arrivals (id, company_id, total_amount, created_at) VALUES "
                   "('d1', 'co-1', 1, '2026-03-05'), ('d2', 'co-1', 1, '2026-03-05 10:00:00.5'), "
                   "('d3', 'co-1', 1, '2026-03-05t09:59')");
        DashboardRepository repo(nullptr, local.get());
        const QList<JournalEntry> all = run(repo.getRecentOperations(kCompany, march(5), kAll));
        // d2 leads by its half second. Then come the three sales, and after them the write-off at
        // the same instant: 09:00 UTC is 10:00 in Berlin. d3 follows at 09:59, and d1, a date
        // alone, counts as the start of the day and comes last.
        QCOMPARE(ids(all), (QStringList{"d2", "a", "b", "c", "a", "d3", "d1"}));
        // The id "a" occurs as a sale and as a write-off, so only the type shows which of the two
        // stands here.
        QCOMPARE(all[4].type, QStringLiteral("write_off"));
        // Limits 2 to 4 cut inside the group of equal times, where an unstable order would put
        // different rows on the page than in the list.
        for (int limit = 1; limit <= 7; ++limit)
            QCOMPARE(run(repo.getRecentOperationsPage(kCompany, march(5), kAll, limit)).entries, all.mid(0, limit));
    }

    void pageCountsSalesFromTheSums() {
        // The page's count takes the completed till sales from the per-day sums and reads the others
        // one by one; its head reads the newest sales by their text. Both agree with the whole list
        // for every kind of sale the sums cannot stand for, and for times that tie within a second.
        LocalDb local;
        // Forty ordinary completed sales. Hours repeat after 24, so i and i + 24 share the hour
        // and, having the same parity, the warehouse: ties occur within one warehouse as well. One
        // in three has no sale type. The ids are padded to two digits so that their text order
        // follows i.
        for (int i = 0; i < 40; ++i)
            local.exec("INSERT INTO sales (id, company_id, warehouse_id, total_amount, status, sale_type, created_at) "
                       "VALUES (?, 'co-1', ?, 10, 'completed', ?, ?)",
                       {QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0')), i % 2 ? "w1" : "w2",
                        i % 3 ? QVariant("pos") : QVariant(), QStringLiteral("2026-03-05T%1:00:00").arg(i % 24, 2, 10, QLatin1Char('0'))});
        // f1 and f2 both come to 500 ms when read to the millisecond. By id f1 goes first, but
        // newest first by text would put f2 ahead, so a head cut between them by text alone would
        // differ from the list. The o- rows each deviate in one or more ways: status, date form,
        // offset, unreadable amount, sale type or day.
        local.exec("INSERT INTO sales (id, company_id, warehouse_id, total_amount, discount_amount, received_amount, "
                   "status, sale_type, created_at) VALUES "
                   // The same key, in the other order by text than by id.
                   "('f1', 'co-1', 'w1', 5, 0, NULL, 'completed', 'pos', '2026-03-05T23:30:00.5'), "
                   "('f2', 'co-1', 'w1', 5, 0, NULL, 'completed', 'pos', '2026-03-05T23:30:00.5001'), "
                   "('o-pending', 'co-1', 'w1', 5, 0, NULL, 'pending', 'pos', '2026-03-05T23:40:00'), "
                   "('o-nostatus', 'co-1', 'w2', 5, 0, NULL, NULL, NULL, '2026-03-05T22:40:00'), "
                   "('o-cancelled-odd', 'co-1', 'w1', 5, 0, NULL, 'cancelled', 'pos', '2026-03-05 23:50'), "
                   "('o-offset', 'co-1', 'w1', 5, 0, NULL, 'completed', 'pos', '2026-03-05T23:55:00+01:00'), "
                   "('o-baddate', 'co-1', 'w1', 5, 0, NULL, 'completed', 'pos', '2026-03-05T25:00:00'), "
                   "('o-textamount', 'co-1', 'w1', 'много', 0, NULL, 'completed', 'pos', '2026-03-05T23:59:00'), "
                   "('o-textreceived', 'co-1', 'w2', 5, 0, 'нет', 'completed', NULL, '2026-03-05T23:58:00'), "
                   "('o-delivery', 'co-1', 'w1', 5, 0, NULL, 'completed', 'delivery', '2026-03-05T23:57:00'), "
                   "('o-before', 'co-1', 'w1', 5, 0, NULL, 'pending', 'pos', '2026-03-04T23:57:00')");
        // A receipt at the same instant as f1 and f2, so the tie also crosses kinds when the head
        // is merged.
        local.exec("INSERT INTO arrivals (id, company_id, warehouse_id, total_amount, created_at) VALUES "
                   "('a-same', 'co-1', 'w1', 1, '2026-03-05T23:30:00.5')");
        DashboardRepository repo(nullptr, local.get());
        for (const std::optional<QString>& warehouse : {kAll, kW1}) {
            const QList<JournalEntry> all = run(repo.getRecentOperations(kCompany, march(5), warehouse));
            // Guards the comparison below, which would also hold if list and page both lost the
            // special rows: the pending and offset sales must be listed, and the one with a text
            // amount must not.
            QVERIFY(find(all, "o-pending") && find(all, "o-offset") && !find(all, "o-textamount"));
            // The small limits cut among the special rows near the end of the day. 60 is more than
            // the 52 rows inserted, so it asks for everything.
            for (int limit : {0, 1, 2, 3, 4, 8, 60}) {
                const JournalPage page = run(repo.getRecentOperationsPage(kCompany, march(5), warehouse, limit));
                QCOMPARE(page.total, int(all.size()));
                QCOMPARE(ids(page.entries), ids(all.mid(0, limit)));
            }
        }
    }

    // The detail reads take an id alone, without company, day or warehouse.
    void saleDetail() {
        const std::optional<QVariantMap> d = run(m_repo->getSaleDetail("s-owner"));
        QVERIFY(d);
        // 2.5 units at cost 10 count as 2: 20, plus 1 × 4.
        QCOMPARE(d->value("total_cost").toDouble(), 24.0);
        // Profit is the sale's total less the cost of its lines. The discount of 100 is not
        // subtracted a second time.
        QCOMPARE(d->value("net_profit").toDouble(), 1500.0 - 24.0);
        QCOMPARE(d->value("employee_name").toString(), QStringLiteral("Алия"));
        QCOMPARE(d->value("payment_method").toString(), QStringLiteral("card"));  // the row's own columns
        const QVariantList items = d->value("items").toList();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].toMap().value("product_name").toString(), QStringLiteral("Хлеб"));  // by created_at
        QCOMPARE(run(m_repo->getSaleDetail("s-gone"))->value("employee_name").toString(), QStringLiteral("Сотрудник"));
        QCOMPARE(run(m_repo->getArrivalDetail("a1"))->value("items").toList().size(), 2);
    }

    void auditDetail() {
        const std::optional<QVariantMap> d = run(m_repo->getAuditDetail("au1"));
        QVERIFY(d);
        QCOMPARE(d->value("match_count").toInt(), 1);
        QCOMPARE(d->value("surplus_count").toInt(), 1);
        QCOMPARE(d->value("shortage_count").toInt(), 1);
        // Shortages alone are valued. The surplus line is over by 2 at the same cost, so
        // offsetting it would bring the sum to 0.
        QCOMPARE(d->value("total_shortage_value").toDouble(), 20.0);  // 6 expected, 4 counted, at 10
        QCOMPARE(d->value("employee_name").toString(), QStringLiteral("Не указан"));
        QCOMPARE(d->value("warehouse_name").toString(), QStringLiteral("Главный"));
        const QVariantList items = d->value("items").toList();
        QStringList names;
        QList<qint64> expected, difference;
        for (const QVariant& v : items) {
            const QVariantMap line = v.toMap();
            names << line.value("product_name").toString();
            expected << line.value("expected").toLongLong();
            difference << line.value("difference").toLongLong();
        }
        // Fixes the order of the lines, which the two lists below rely on to match figures to
        // lines by position.
        QCOMPARE(names, (QStringList{"a match", "b short", "c surplus", "d checked, no count", "e unchecked"}));
        QCOMPARE(expected, (QList<qint64>{5, 6, 1, 2, 9}));
        // A line without a usable count has a difference of 0. The unchecked line would otherwise
        // show -9, since its stored count is 0 against 9 expected.
        QCOMPARE(difference, (QList<qint64>{0, -2, 2, 0, 0}));
    }

    void otherDetails() {
        const std::optional<QVariantMap> t = run(m_repo->getTransferDetail("t2"));
        QVERIFY(t);
        // t2 has no names stored at all, so the detail falls back in the same way as the list.
        QCOMPARE(t->value("employee_name").toString(), QStringLiteral("Не указан"));
        const QVariantList lines = t->value("items").toList();
        QCOMPARE(lines[0].toMap().value("product_name").toString(), QStringLiteral("Алма"));  // by name
        // The detail names the sender, while the list for all warehouses names the receiver, Рина,
        // for this same transfer.
        QCOMPARE(run(m_repo->getTransferDetail("t1"))->value("employee_name").toString(), QStringLiteral("Сер"));
        const std::optional<QVariantMap> w = run(m_repo->getWriteOffDetail("wo1"));
        QVERIFY(w);
        QCOMPARE(w->value("total_cost").toDouble(), 250.0);
        // Lines come by created_at: Мыло was inserted first and is first by name, but Хлеб is one
        // second earlier.
        QCOMPARE(w->value("items").toList()[0].toMap().value("product_name").toString(), QStringLiteral("Хлеб"));
        // An id the kind's table does not hold: none (a transfer's id read as a sale, too).
        QVERIFY(!run(m_repo->getSaleDetail("t1")));
        QVERIFY(!run(m_repo->getArrivalDetail("nope")));
        QVERIFY(!run(m_repo->getTransferDetail("nope")));
        QVERIFY(!run(m_repo->getAuditDetail("nope")));
        QVERIFY(!run(m_repo->getWriteOffDetail("nope")));
    }

    // The owner is one person wherever he acted, however the operation recorded him: without an id (a
    // sale and its write-off), by his session's id (a goods receipt, a transfer) or the company's (an audit).
    void ownerReadsTheSameEverywhere() {
        // A separate database, since the owner has a different name here and the company row is
        // changed at the end.
        LocalDb db;
        db.exec("INSERT INTO companies (id, name, owner_name) VALUES ('co-1', 'Лавка', 'Айбек Садыков')");
        db.exec("INSERT INTO employees (id, company_id, name) VALUES ('e1', 'co-1', 'Бакыт')");
        db.exec(
            "INSERT INTO sales (id, company_id, warehouse_id, employee_id, total_amount, status, sale_type, "
            "created_at) VALUES ('s1', 'co-1', 'w1', NULL, 10, 'completed', 'pos', '2026-03-05T10:00:00')");
        // The id of a1 is "owner-" followed by the company's id and has no row in employees. It
        // must be recognised as the owner, or it would read as a deleted employee does. a2 is the
        // counterexample with a real employee.
        db.exec(
            "INSERT INTO arrivals (id, company_id, warehouse_id, employee_id, total_amount, created_at) "
            "VALUES "
            "('a1', 'co-1', 'w1', 'owner-co-1', 10, '2026-03-05T09:00:00'), "
            "('a2', 'co-1', 'w1', 'e1', 10, '2026-03-05T09:30:00')");
        // The stored sender name is just the general word for an owner. The id decides, so the
        // company's current owner name replaces it.
        db.exec(
            "INSERT INTO transfers (id, company_id, from_warehouse_id, to_warehouse_id, sender_employee_id, "
            "sender_employee_name, receiver_employee_id, receiver_employee_name, status, total_amount, "
            "created_at) "
            "VALUES ('t1', 'co-1', 'w1', 'w2', 'owner-co-1', 'Владелец', NULL, NULL, 'pending', 0, "
            "'2026-03-05T11:00:00')");
        db.exec(
            "INSERT INTO audits (id, company_id, warehouse_id, employee_id, employee_name, status, "
            "created_at) "
            "VALUES ('au1', 'co-1', 'w1', 'co-1', 'Владелец', 'completed', '2026-03-05T12:00:00')");
        // A name is stored but no employee id, and the owner is still expected: the stored Кассир
        // does not win.
        db.exec(
            "INSERT INTO write_offs (id, company_id, warehouse_id, employee_id, employee_name, total_cost, "
            "items_count, status, created_at) VALUES ('wo1', 'co-1', 'w1', NULL, 'Кассир', 5, 1, "
            "'completed', "
            "'2026-03-05T10:00:01')");
        DashboardRepository repo(nullptr, db.get());
        const QList<JournalEntry> entries = run(repo.getRecentOperations(kCompany, march(5), kW1));
        // Read from w1, so the transfer is outgoing and its person is the sender, who is the
        // owner.
        QCOMPARE(ids(entries), (QStringList{"au1", "t1", "wo1", "s1", "a2", "a1"}));
        for (const JournalEntry& e : entries)
            QCOMPARE(e.employeeName,
                     e.id == "a2" ? QStringLiteral("Бакыт") : QStringLiteral("Айбек Садыков"));
        // The five details are all read before the loop starts, one for each kind in which the
        // owner acted.
        for (const std::optional<QVariantMap>& detail :
             {run(repo.getSaleDetail("s1")), run(repo.getArrivalDetail("a1")),
              run(repo.getTransferDetail("t1")), run(repo.getAuditDetail("au1")),
              run(repo.getWriteOffDetail("wo1"))}) {
            QVERIFY(detail);
            QCOMPARE(detail->value("employee_name").toString(), QStringLiteral("Айбек Садыков"));
            // The detail map must not expose this key; the resolved name is offered as
            // employee_name alone.
            QVERIFY(!detail->contains("shown_name"));
        }
        // Seen from the receiving warehouse the transfer has no receiver yet: nobody, not the owner.
        const QList<JournalEntry> incoming =
            run(repo.getRecentOperations(kCompany, march(5), QStringLiteral("w2")));
        // A missing employee id means the owner for a sale, but not for the receiver of a
        // transfer.
        QCOMPARE(find(incoming, "t1")->employeeName, QStringLiteral("Не указан"));
        // A company row without an owner name gives the owner's fallback.
        db.exec("UPDATE companies SET owner_name = ' ' WHERE id = 'co-1'");
        QCOMPARE(find(run(repo.getRecentOperations(kCompany, march(5), kW1)), "a1")->employeeName,
                 QStringLiteral("Владелец"));
    }

    void labels() {
        using namespace reports;
        // An unknown reason is shown as its own code and a missing one as an empty text, so new
        // codes remain visible.
        const QList<std::pair<std::optional<QString>, QString>> reasons{
            {"damage", "Брак"}, {"expired", "Срок"}, {"spoilage", "Порча"}, {"loss", "Утеря"},
            {"other", "Прочее"}, {"odd", "odd"},     {std::nullopt, ""}};
        for (const auto& [reason, label] : reasons) QCOMPARE(reasonLabel(reason), label);
        // The label depends on the kind as well as the status: pending reads differently for a
        // sale and for a transfer. A status without a label gets a common text instead of its
        // code, and an empty one stays empty.
        const QList<std::array<QString, 3>> statuses{{"sale", "completed", "Завершёна"},
                                                     {"income", "draft", "Черновик"},
                                                     {"sale", "pending", "В ожидании"},
                                                     {"audit", "in_progress", "В процессе"},
                                                     {"expense", "deleted", "Удалён"},
                                                     {"transfer", "pending", "Ожидает"},
                                                     {"transfer", "inTransit", "В пути"},
                                                     {"transfer", "accepted", "Принято"},
                                                     {"transfer", "partiallyAccepted", "Частично"},
                                                     {"transfer", "rejected", "Отклонено"},
                                                     {"transfer", "cancelled", "Отменено"},
                                                     {"transfer", "sent", "Отправлено"},
                                                     {"transfer", "received", "Получено"},
                                                     {"sale", "cancelled", "Отменено"},
                                                     {"sale", "refunded", "Другой статус"},
                                                     {"transfer", "lost", "Другой статус"},
                                                     {"sale", "", ""}};
        for (const auto& [type, status, label] : statuses) QCOMPARE(operationStatusLabel(type, status), label);
        QCOMPARE(paymentMethodLabel("transfer"), QStringLiteral("Перевод"));
        // Unlike an unknown status, an unknown payment method passes through unchanged.
        QCOMPARE(paymentMethodLabel("qr"), QStringLiteral("qr"));
    }

    void csvGolden() {
        // Through the export helper's encoding: the byte-order mark, quoting and the formula guard.
        using namespace reports;
        QList<JournalEntry> entries = journal(kAll);
        // The name holds a comma, double quotes and a line break, each of which forces quoting in
        // a CSV field.
        JournalEntry odd;
        odd.id = "odd";
        odd.type = "sale";
        odd.title = "Продажа";
        odd.total = 1500;
        odd.status = "completed";
        odd.employeeName = "Иванов, \"Ваня\"\nмл.";
        odd.dateTime = QDateTime(QDate(2026, 3, 5), QTime(7, 5));
        // A copy that differs in id, name and total. Its name begins with an equals sign, which a
        // spreadsheet would take for a formula.
        JournalEntry formula = odd;
        formula.id = "formula";
        formula.employeeName = "=HYPERLINK(\"x\")";
        formula.total = 0;
        entries << odd << formula;
        // The default filter lets all entries through, and som needs no rates. The fixture's rows
        // are part of the output, so changing them changes the golden file as well.
        const QByteArray got = csv::encode(journalCsvRows(entries, JournalFilter(), CsvMoney::of(AppCurrency::kgs, {})));
        QFile golden(QFINDTESTDATA("golden/journal_export.csv"));
        QVERIFY(golden.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(got), QString::fromUtf8(golden.readAll()));
    }

    void csvCurrency() {
        using namespace reports;
        JournalEntry e;
        e.type = "sale";
        e.total = 1790;
        // The rate is the price of one dollar in som: 1790 / 89.5 = 20.00.
        const ExchangeRates rates({{QStringLiteral("USD"), 89.5}}, QDateTime());
        // Converted as the price formatter converts, under the currency's symbol.
        QList<QStringList> rows = journalCsvRows({e}, JournalFilter(), CsvMoney::of(AppCurrency::usd, rates));
        // Row 0 is the header and row 1 the entry; column 4 holds the amount, with the currency
        // named in the header.
        QCOMPARE(rows[0][4], QStringLiteral("Сумма (%1)").arg(currencySymbol(AppCurrency::usd)));
        QCOMPARE(rows[1][4], QStringLiteral("20.00"));
        // Without rates the figures stay som, and say so.
        rows = journalCsvRows({e}, JournalFilter(), CsvMoney::of(AppCurrency::usd, std::nullopt));
        QCOMPARE(rows[0][4], QStringLiteral("Сумма (%1)").arg(currencySymbol(AppCurrency::kgs)));
        QCOMPARE(rows[1][4], QStringLiteral("1790.00"));
        // Values that fixed notation does not suit: NaN is written as a word, a very large number
        // keeps its exponent, and a small negative rounds to zero without keeping its minus sign.
        QCOMPARE(fixedTwo(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("NaN"));
        QCOMPARE(fixedTwo(1e21), QStringLiteral("1e+21"));
        QCOMPARE(fixedTwo(-0.001), QStringLiteral("0.00"));
        // Day and month in the file name are not padded with zeros.
        QCOMPARE(journalCsvFileName(QDate(2026, 3, 5)), QStringLiteral("Отчет_Операции_5_3_2026.csv"));
    }

    void exportFilter_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<std::optional<QString>>("employee");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("kept");
        const std::optional<QString> none;
        // Matching goes by id, not by name: x2 has no stored employee name and is still kept.
        const std::optional<QString> bakyt = QStringLiteral("e1");
        // An employee hides transfers, audits and write-offs, which carry none.
        QTest::newRow("an employee") << "all" << bakyt << "" << QStringList{"x2", "x1", "s-emp", "s-offset"};
        QTest::newRow("an employee's sales") << "sale" << bakyt << "" << QStringList{"s-emp", "s-offset"};
        // The search compares with the bare number, so 1500 finds the sale while the same amount
        // with a grouping space finds nothing.
        QTest::newRow("the plain number") << "all" << none << "1500" << QStringList{"s-owner"};
        QTest::newRow("the shown amount does not match") << "all" << none << "1 500" << QStringList{};
        // t3 is a transfer, but its title contains the word for a sale as its pricing mode, so a
        // search by title finds it too.
        QTest::newRow("title, any case") << "all" << none << "ПРОДАЖА" << QStringList{"t3", "s-emp", "s-offset", "s-owner", "s-gone"};
        QTest::newRow("employee name") << "transfer" << none << "рина" << QStringList{"t1"};
    }
    // The filter is checked twice, through the predicate on single entries and through the rows
    // that the export writes.
    void exportFilter() {
        QFETCH(QString, type);
        QFETCH(std::optional<QString>, employee);
        QFETCH(QString, search);
        QFETCH(QStringList, kept);
        const reports::JournalFilter filter{type, employee, search};
        QStringList got;
        for (const JournalEntry& e : journal(kAll))
            if (reports::exportKeeps(e, filter)) got << e.id;
        QCOMPARE(got, kept);
        const QList<QStringList> rows =
            reports::journalCsvRows(journal(kAll), filter, reports::CsvMoney::of(AppCurrency::kgs, {}));
        // One more row for the header, except when nothing is kept: then the result is empty,
        // without even a header.
        QCOMPARE(rows.size(), kept.isEmpty() ? 0 : kept.size() + 1);
    }

    void providersFollowWrites() {
        // The journal and its first page recompute after a local write, without a pull.
        LocalDb local;
        fixture(local);
        SupabaseClient backend(QUrl(QStringLiteral("http://127.0.0.1:1")), QStringLiteral("public-key"));
        // Counts the requests that leave through backend. Its transport refers to this counter and
        // to direct, so both have to outlive the container, which is declared later and therefore
        // destroyed first.
        int requests = 0;
        // A second client does the actual sending. If the transport called backend again, it would
        // enter itself without end.
        SupabaseClient direct(QUrl(QStringLiteral("http://127.0.0.1:1")), QStringLiteral("public-key"));
        backend.setTransport([&](HttpRequest request) -> QCoro::Task<HttpResponse> {
            ++requests;
            HttpResponse response = co_await direct.send(std::move(request));
            co_return response;
        });
        // The clock is fixed at 20:00 on 5 March, which makes the fixture's day the current one
        // whenever the test runs. The company and warehouse are overridden too, so no session or
        // saved selection is needed.
        vx::ProviderContainer c({powerSyncDbProvider.overrideWithValue(local.get()),
                                 supabaseClientProvider.overrideWithValue(&backend),
                                 dashboardClockProvider.overrideWithValue(
                                     [] { return QDateTime(QDate(2026, 3, 5), QTime(20, 0)); }),
                                 currentCompanyProvider.overrideWith([](vx::Ref& ref) { return ref.watch(testCompanyProvider); }),
                                 selectedWarehouseIdProvider.overrideWith([](vx::Ref&) { return std::optional<QString>(); })});
        // The subscriptions stay for the whole test, so the providers have a listener when the
        // write arrives. The callbacks do nothing, as the values are read below.
        auto keep = c.listen(recentOpsProvider, [](const auto&) {});
        auto keepPage = c.listen(recentOpsPageProvider(5), [](const auto&) {});
        // Gives -1 while there is no value or a reload is running, so the waits below go on
        // polling instead of accepting an old list.
        const auto size = [&] {
            const auto v = c.read(recentOpsProvider);
            return v.hasValue() && !v.isLoading() ? int(v.value().size()) : -1;
        };
        const auto pageTotal = [&] {
            const auto v = c.read(recentOpsPageProvider(5));
            return v.hasValue() && !v.isLoading() ? v.value().total : -1;
        };
        // The wait keeps the event loop turning, which the asynchronous reads need to finish. 13
        // is the size that listAndOrder expects for all warehouses.
        QTRY_COMPARE_WITH_TIMEOUT(size(), 13, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(pageTotal(), 13, 10000);
        QCOMPARE(c.read(recentOpsPageProvider(5)).value().entries, c.read(recentOpsProvider).value().mid(0, 5));
        // Requests made during the first load are allowed; what matters is that the number does
        // not grow after this point.
        const int pulled = requests;
        // Written in a transaction on the same database the providers read. At 19:00 it is later
        // than the newest fixture row at 17:30, so it must become the first entry.
        run(local.get()->writeTransaction([](Transaction& tx) {
            tx.execute("INSERT INTO write_offs (id, company_id, warehouse_id, total_cost, items_count, status, "
                       "created_at) VALUES ('wo9', 'co-1', 'w1', 10, 1, 'completed', '2026-03-05T19:00:00')");
        }));
        QTRY_COMPARE_WITH_TIMEOUT(size(), 14, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(pageTotal(), 14, 10000);
        QCOMPARE(c.read(recentOpsPageProvider(5)).value().entries.first().id, QStringLiteral("wo9"));
        // The new row came from the local database alone: no request was sent between the write
        // and the refreshed lists.
        QCOMPARE(requests, pulled);
    }
};

// Creates the application object, whose event loop the waits depend on, and runs the test slots.
// The moc include after it is needed because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(TestJournal)
#include "tst_journal.moc"
