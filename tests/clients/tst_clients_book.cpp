// The client book over a local database of its own: the purchase history statement and its provider,
// the profile's figures and money texts, the list's search and the typed repayment amount.

#include "support/run_task.h"
#include "support/settle.h"
#include "support/test_snack_bars.h"
#include "support/test_root.h"
#include "data/client_repository.h"
#include "data/power_sync_db.h"
#include "providers/client_provider.h"
#include "providers/client_repository_provider.h"
#include "screens/clients/client_profile_controller.h"
#include "screens/clients/clients_format.h"
#include "screens/clients/clients_screen_controller.h"
#include "screens/clients/edit_client_controller.h"
#include <QSignalSpy>

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest/QtTest>

using namespace velkaro;
using namespace velkaro::clients;

namespace {

// The phone key is left out when no phone is given, so the client is parsed from a row without
// that column. Id and company are fixed because the checks that use this helper read only the
// name, phone, total and count.
Client client(const QString& name, const QVariant& phone = {}, double total = 0, int count = 0) {
    QVariantMap row{{"id", "c1"}, {"company_id", "co"}, {"name", name}, {"total_spent", total},
                    {"purchases_count", count}};
    if (phone.isValid()) row.insert("phone", phone);
    return Client::fromJson(row);
}

// The amounts are QVariants so that a purchase can carry no received amount at all, which is a
// different case from having received 0.
QVariantMap sale(const QString& at, const QVariant& total, const QVariant& received) {
    return {{"created_at", at}, {"total_amount", total}, {"received_amount", received}};
}

}  // namespace

// The slots run in declaration order over one root and one database file, so rows added by one
// test are still there for the next. Each test therefore works with client ids of its own: k1 and
// k2 for the statement, k3 for the provider, k9 for the repayment. The helpers run their
// statements to the end before returning, so a read that follows sees the rows. The table-driven
// tests in between call free functions and need neither the root nor the database.
class TestClientsBook : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<AppRoot> root;
    // Borrowed from the root's container, so it must not be used once cleanupTestCase has reset
    // the root.
    PowerSyncDb* db = nullptr;

    void exec(const QString& sql, const QVariantList& params = {}) { runTask(db->execute(sql, params)); }
    // Each sale has a total of 100 and no received amount. Without an employee argument an invalid
    // QVariant is bound, which stores NULL.
    void addSale(const QString& id, const QString& client, const QString& at, const QString& status,
                 const QVariant& employee = {}) {
        // The values are bound by position, in the order of the column list, which differs from
        // the order of the helper's parameters.
        exec("INSERT INTO sales (id, client_id, employee_id, created_at, status, total_amount) VALUES (?, ?, ?, ?, ?, 100)",
             {id, client, employee, at, status});
    }

private slots:
    void initTestCase() {
        root = testing::makeRoot(dir.filePath("velkaro.db"), {testing::snackBarsOverride()});
        db = root->container().read(powerSyncDbProvider);
        // The one employee in the table. Any other employee id in a sale, such as "gone" below,
        // has no row to take a name from.
        exec("INSERT INTO employees (id, name) VALUES ('e1', 'Айгуль')");
    }

    // The sales go in as old, new, middle, so neither insertion order nor id order (s-mid, s-new,
    // s-old) can pass for the expected newest-first order.
    void historyStatement() {
        addSale("s-old", "k1", "2026-01-01T10:00:00", "completed", "e1");
        addSale("s-new", "k1", "2026-03-01T10:00:00", "cancelled", "gone");
        addSale("s-mid", "k1", "2026-02-01T10:00:00", "pending");
        // Same date as s-mid but another client: if the statement did not filter by client there
        // would be four rows instead of three.
        addSale("s-other", "k2", "2026-02-01T10:00:00", "completed");
        exec("INSERT INTO sale_items (id, sale_id, product_name, quantity, selling_price) VALUES "
             "('i1', 's-old', 'Чай', 2, 50.5)");
        auto repo = root->container().read(clientRepositoryProvider);
        const QList<QVariantMap> rows = runTask(repo->getClientSales("k1"));
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].value("id").toString(), "s-new");  // newest first, cancelled included
        QCOMPARE(rows[1].value("id").toString(), "s-mid");  // pending included
        QCOMPARE(rows[2].value("id").toString(), "s-old");
        // The sale itself must stay in the history when its employee is unknown; only the name is
        // null.
        QVERIFY(rows[0].value("employee_name").isNull());  // employee not in the local table
        QCOMPARE(rows[2].value("employee_name").toString(), "Айгуль");
        // A sale without items gives an empty JSON array, not null, so readers can parse the
        // column the same way for every sale.
        QCOMPARE(rows[1].value("items").toString(), "[]");
        const QJsonArray items = QJsonDocument::fromJson(rows[2].value("items").toString().toUtf8()).array();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0]["product_name"].toString(), "Чай");
        QCOMPARE(items[0]["selling_price"].toDouble(), 50.5);
        // The line amount is quantity times price, 2 × 50.5 = 101, and a whole sum is shown
        // without decimals.
        QCOMPARE(saleLines(rows[2]).first().toMap().value("amount").toString(), "101 KGS");
        QCOMPARE(rows[2].value("status").toString(), "completed");  // every sales column is there
    }

    // Each opening of a profile reads the history again.
    void historyReadAgainOnReopen() {
        // One call stands for one opening of the profile: the subscription lives only as long as
        // the lambda. A failed read gives -1, so it cannot be mistaken for an empty history.
        auto count = [&]() -> qsizetype {
            std::optional<vx::AsyncValue<QList<QVariantMap>>> seen;
            vx::Subscription sub = root->container().listen(
                clientSalesProvider("k3"), [&](const vx::AsyncValue<QList<QVariantMap>>& v) { seen = v; }, true);
            // QTRY_VERIFY leaves its function with a bare return, which does not compile in a
            // lambda that returns a number, hence the void lambda around it.
            [&] { QTRY_VERIFY(seen && !seen->isLoading()); }();
            return seen->hasValue() ? seen->value().size() : -1;
        };
        QCOMPARE(count(), 0);
        // Lets events left over from the ended subscription run before the next opening.
        QCoreApplication::processEvents();
        addSale("s-later", "k3", "2026-04-01T10:00:00", "completed");
        QCoreApplication::processEvents();
        // The sale was added after the first opening had read 0, so an answer kept from that time
        // would fail here.
        QCOMPARE(count(), 1);
    }

    // Thousands are split by a no-break space, the decimal sign is a comma, and there are at most
    // two decimals, rounded, with trailing zeros dropped.
    void moneyText_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("1234.5") << 1234.5 << QString("1\u00A0234,5 KGS");
        QTest::newRow("zero") << 0.0 << QString("0 KGS");
        QTest::newRow("two decimals") << 0.456 << QString("0,46 KGS");
        QTest::newRow("million") << 1000000.0 << QString("1\u00A0000\u00A0000 KGS");
        QTest::newRow("trailing zero dropped") << 12.10 << QString("12,1 KGS");
    }
    void moneyText() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(fmtNum(value), text);
    }

    void debtCard() {
        // Seven unpaid purchases (one without received_amount, counted in full), one paid.
        QList<QVariantMap> sales;
        // Dates run from 9 down to 4 February, newest first, and each purchase still owes 100 - 40
        // = 60.
        for (int i = 0; i < 6; ++i) sales << sale(QString("2026-02-0%1T12:30:00").arg(9 - i), 100, 40);
        sales << sale("2026-01-01T08:00:00", 100, QVariant());
        sales << sale("2025-12-01T08:00:00", 100, 100);
        // Unpaid sum: 6 × 60 + 100 = 460, the fully paid purchase adding nothing. Of the seven
        // unpaid ones five are shown and two are counted in "more".
        const DebtFigures f = debtFigures(500, sales);
        QCOMPARE(f.accumulated, 460.0);
        QCOMPARE(f.paid, 0.0);  // a debt above the unpaid sum floors at 0
        QCOMPARE(f.shown.size(), 5);
        QCOMPARE(f.more, 2);
        QCOMPARE(f.shown[0].value("date").toString(), "09.02.2026 12:30");
        QCOMPARE(f.shown[0].value("amount").toString(), "+60 KGS");
        // The paid part is the unpaid sum less the current debt: 460 - 100 = 360. With the debt of
        // 500 above it would be -40, hence the floor.
        QCOMPARE(debtFigures(100, sales).paid, 360.0);
        // The history tab marks the one without received_amount as paid.
        QVERIFY(!historyOwes(sales[6]));
        QVERIFY(historyOwes(sales[0]));
        // No purchases gives 0 instead of a division by zero.
        QCOMPARE(averageCheck(client("A")), 0.0);
        QCOMPARE(averageCheck(client("A", {}, 300, 4)), 75.0);
        // The clock time is expected as written in the string; the +06:00 offset does not shift
        // it.
        QCOMPARE(fmtDate("2026-02-09T12:30:00+06:00"), "09.02.2026 12:30");
        QCOMPARE(fmtDate("oops"), QString());
        // A missing method reads as cash, while an unknown code such as "qr" is shown unchanged.
        QCOMPARE(fmtPaymentMethod(QVariant()), "Наличные");
        QCOMPARE(fmtPaymentMethod("card"), "Карта");
        QCOMPARE(fmtPaymentMethod("qr"), "qr");
        QCOMPARE(avatarLetter(""), "?");
        QCOMPARE(avatarLetter("айгуль"), "а");
    }

    void search_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("phone");
        QTest::addColumn<QString>("search");  // as stored: lower-cased, not trimmed
        QTest::addColumn<bool>("matches");
        QTest::newRow("empty") << "Иван" << QVariant() << "" << true;
        QTest::newRow("case") << "Иван Петров" << QVariant() << QString("ИВАН").toLower() << true;
        // The blank counts as part of the search: "иван " is not found in "иван", but is found in
        // "иван петров".
        QTest::newRow("trailing blank") << "Иван" << QVariant() << "иван " << false;
        QTest::newRow("blank inside") << "Иван Петров" << QVariant() << "иван " << true;
        QTest::newRow("phone") << "Иван" << QVariant("+996 555 12") << "555" << true;
        // The phone is compared with its own spaces, so digits typed without them do not match
        // across a gap.
        QTest::newRow("phone spaces kept") << "Иван" << QVariant("+996 555 12") << "55512" << false;
        QTest::newRow("no phone") << "Иван" << QVariant() << "555" << false;
    }
    void search() {
        QFETCH(QString, name);
        QFETCH(QVariant, phone);
        QFETCH(QString, search);
        QFETCH(bool, matches);
        QCOMPARE(clientMatchesSearch(client(name, phone), search), matches);
    }

    void typeLabels() {
        QCOMPARE(clientTypeLabel("vip"), "VIP");
        QCOMPARE(clientTypeLabel("wholesale"), "Оптовый");
        QCOMPARE(clientTypeLabel("retail"), "Розничный");
        // An unknown type falls back to the retail label.
        QCOMPARE(clientTypeLabel("partner"), "Розничный");
    }

    // Refused texts are marked -1, which cannot clash with a real result because negative amounts
    // are themselves refused.
    void amount_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");  // -1: refused
        QTest::newRow("comma") << "12,5" << 12.5;
        QTest::newRow("point") << "12.5" << 12.5;
        QTest::newRow("whole") << "300" << 300.0;
        QTest::newRow("letters") << "12a" << -1.0;
        QTest::newRow("empty") << "" << -1.0;
        QTest::newRow("negative") << "-5" << -1.0;
        QTest::newRow("two separators") << "1,2.3" << -1.0;
    }
    void amount() {
        QFETCH(QString, text);
        QFETCH(double, value);
        const std::optional<double> parsed = parseAmount(text);
        // value_or turns an unexpected refusal into a failed comparison instead of a read from an
        // empty optional.
        if (value < 0)
            QVERIFY(!parsed);
        else
            QCOMPARE(parsed.value_or(-1), value);
    }

    // Without a signed-in company the list is an empty one: the screen counts 0 and says so.
    void screenWithoutClients() {
        ClientsScreenController screen;
        screen.attach(&root->container());
        // The status arrives through the event loop, so it is polled. The cast gives both sides of
        // the comparison the same type.
        QTRY_COMPARE(screen.listStatus(), int(ClientsScreenController::Ready));
        QCOMPARE(screen.countText(), "0 клиентов в базе");
        QCOMPARE(screen.emptyTitle(), "Нет клиентов");
    }

    void editorRefusesABlankName() {
        // The snack bar service is shared by the tests, so a message from an earlier one is
        // cleared first.
        testing::snackBars().hide();
        EditClientController editor(&root->container(), std::nullopt);
        QCOMPARE(editor.typeIndex(), 0);  // a new client is retail
        editor.setName("   ");
        editor.save();
        QCOMPARE(testing::snackBars().message(), "Введите имя клиента");
        QVERIFY(!editor.busy());
        // The blank name is refused before any task starts, so there is nothing to wait for.
        QCOMPARE(editor.pendingTasks(), 0);
        // Without a company nothing can be stored: the form stays, with the failure message.
        editor.setName("  Асель ");
        QSignalSpy closed(&editor, &EditClientController::closeRequested);
        editor.save();
        QVERIFY(settle(editor));
        QCOMPARE(testing::snackBars().message(), "Ошибка при сохранении");
        QCOMPARE(closed.count(), 0);
        // The typed text stays as it was, blanks included, so the user can try again.
        QCOMPARE(editor.name(), "  Асель ");
    }

    // The backend answers nothing: the dialog stays (no paid()), with its own message; a second press
    // while the first runs starts nothing; unreadable amounts start nothing at all.
    void failedRepaymentKeepsTheDialog() {
        testing::snackBars().hide();
        ClientProfileController profile(&root->container(),
                                        Client::fromJson(QVariantMap{{"id", "k9"}, {"company_id", "co"},
                                                                     {"name", ""}, {"debt", 100.0}}));
        QCOMPARE(profile.letter(), "?");
        QSignalSpy paid(&profile, &ClientProfileController::paid);
        // Neither text starts a task: the first is not a number, and the second is a number but
        // leaves nothing to repay.
        profile.payDebt("abc");
        profile.payDebt("0");
        QCOMPARE(profile.pendingTasks(), 0);
        profile.payDebt("12,5");
        // The flag is already up when payDebt returns, before the event loop runs; this is what
        // lets the second press be turned away.
        QVERIFY(profile.paying());
        profile.payDebt("12,5");
        QCOMPARE(profile.pendingTasks(), 1);
        QVERIFY(settle(profile));
        QVERIFY(!profile.paying());
        QCOMPARE(paid.count(), 0);
        QCOMPARE(testing::snackBars().message(), "Не удалось погасить долг");
    }

    // The root goes first, while the temporary folder that holds its database file still exists.
    void cleanupTestCase() { root.reset(); }
};

// Supplies main() with an application object, which the event loop needs. The moc file is included
// below because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestClientsBook)
#include "tst_clients_book.moc"
