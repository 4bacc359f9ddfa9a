// The reports page's controller over a real local database holding one day of 25 operations: the type,
// employee and search filters with the list's paging, the route opening one operation, overlapping
// openings, and the CSV export through a fake save dialog.

#include "data/dashboard_repository.h"
#include "reports/reports_fixture.h"
#include "screens/reports/reports_screen_controller.h"
#include "utils/export_helper.h"
#include "utils/snack_bar.h"

#include <qcorotimer.h>
#include <QAbstractItemModelTester>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <memory>

using namespace velkaro;
using namespace velkaro::reports;
using namespace reports_test;

namespace {

// Ids of the rows on the current page, in display order. Comparing this list therefore checks
// sorting and paging as well as filtering; entries beyond "show more" are missing from it.
QStringList shownIds(const ReportsScreenController& ctl) {
    QStringList ids;
    for (const QVariant& row : ctl.rows()) ids << row.toMap().value("id").toString();
    return ids;
}

// Answers with a preset path and records the suggested name and the number of calls, so a test can
// tell "no dialog opened" from "dialog opened and answered".
class FakeSaveDialog : public SaveFileDialog {
public:
    explicit FakeSaveDialog(QString answer) : answer(std::move(answer)) {}
    QCoro::Task<QString> getSaveFileName(QObject*, QString, QString suggestedName, QString) override {
        suggested = suggestedName;
        ++asked;
        // A copy: co_return of a member lvalue moves from it in this coroutine library.
        QString path = answer;
        co_return path;
    }
    QString answer;
    QString suggested;
    int asked = 0;
};

}  // namespace

class TestReportsScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<Scope> m_scope;

    // The old scope is destroyed before the new one is built. Assigning the result of make_unique
    // alone would keep two databases alive for a moment.
    void scope(bool withRows = true) {
        m_scope.reset();
        m_scope = std::make_unique<Scope>(withRows);
    }

    // Returns once the journal has been read, so tests can look at rows right away. Route values
    // and replaced reads that should affect the first load must be set before this call.
    void attach(ReportsScreenController& ctl) {
        ctl.attach(m_scope->container.get());
        QTRY_VERIFY_WITH_TIMEOUT(!ctl.listLoading(), 10000);
    }

private slots:
    // A fixed zone keeps the date texts the same on every machine; the fixture's times carry no
    // zone, and 08:01 there is expected as 08:01 on screen.
    void initTestCase() { qputenv("TZ", "Europe/Berlin"); }
    // Runs after each test, a failed one too. The controllers are locals of the tests and are gone
    // by now, so the container can go. The save dialog is set for the whole process and would
    // otherwise reach the next test.
    void cleanup() {
        m_scope.reset();
        ExportHelper::setSaveFileDialog(nullptr);
    }

    void paging() {
        scope();
        ReportsScreenController ctl;
        attach(ctl);
        // 18 sales, a receipt, two transfers, an audit, a write-off and two expenses make 25; a
        // deleted expense still counts.
        QCOMPARE(ctl.filteredCount(), 25);
        QCOMPARE(ctl.rows().size(), 10);
        QCOMPARE(ctl.moreText(), QStringLiteral("Ещё 10 (15 осталось)"));
        ctl.showMore();
        QCOMPARE(ctl.rows().size(), 20);
        // The first number is the page step, not what is left to show: with 5 remaining the text
        // still says 10.
        QCOMPARE(ctl.moreText(), QStringLiteral("Ещё 10 (5 осталось)"));
        // Typing keeps the shown count; a type chip brings it back to ten.
        ctl.setSearch(QStringLiteral("ПРОДАЖА"));
        QCOMPARE(ctl.searchText(), QStringLiteral("продажа"));
        // This is the limit, not the number of rows: it stays at 20 although 19 entries match.
        QCOMPARE(ctl.visibleCount(), 20);
        QCOMPARE(ctl.filteredCount(), 19);  // 18 sales and the transfer at selling price
        QVERIFY(shownIds(ctl).contains("t2"));
        ctl.setSearch({});
        // The limit goes from 20 to 30, past the 25 entries, so all are shown and the button text
        // is empty.
        ctl.showMore();
        QCOMPARE(ctl.rows().size(), 25);
        QVERIFY(ctl.moreText().isEmpty());
        ctl.selectType(QStringLiteral("sale"));
        QCOMPARE(ctl.visibleCount(), 10);
        QCOMPARE(ctl.moreText(), QStringLiteral("Ещё 10 (8 осталось)"));
    }

    void filters_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("employee");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("ids");
        // Newest first: t2 is from 14:00, t1 from 13:00.
        QTest::newRow("type") << "transfer" << "" << "" << QStringList{"t2", "t1"};
        QTest::newRow("employee hides transfers, audits, write-offs")
            << "all" << "e1" << "" << QStringList{"x1", "s06", "s05", "s04", "s03", "s02", "s01", "a1"};
        QTest::newRow("type and employee") << "expense" << "e1" << "" << QStringList{"x1"};
        // The search runs over the amount as formatted, "1 500 с", so the blank matters: the same
        // number typed without it finds nothing in the list.
        QTest::newRow("amount as shown") << "all" << "" << "1 500" << QStringList{"s01"};
        QTest::newRow("amount unformatted") << "all" << "" << "1500" << QStringList{};
        // Thirteen entries match, x2 and the sales s07 to s18, but the page holds ten, so the list
        // ends at s10.
        QTest::newRow("employee name") << "all" << "" << "рина" << QStringList{"x2", "s18", "s17", "s16", "s15",
                                                                            "s14", "s13", "s12", "s11", "s10"};
    }
    void filters() {
        QFETCH(QString, type);
        QFETCH(QString, employee);
        QFETCH(QString, search);
        QFETCH(QStringList, ids);
        scope();
        ReportsScreenController ctl;
        attach(ctl);
        ctl.selectType(type);
        ctl.selectEmployee(employee);
        ctl.setSearch(search);
        QCOMPARE(shownIds(ctl), ids);
        m_scope->container->setState(employeeFilterProvider, std::optional<QString>());  // it outlives the screen
    }

    void rows() {
        scope();
        ReportsScreenController ctl;
        attach(ctl);
        // Two steps raise the limit to 30. The oldest entries, among them s01 to s03, stand at the
        // end of the list and would be missing from the first page.
        ctl.showMore();
        ctl.showMore();
        QMap<QString, QVariantMap> byId;
        for (const QVariant& row : ctl.rows()) byId.insert(row.toMap().value("id").toString(), row.toMap());
        // s02 totals 202 and 100 was received, which leaves 102. In s03 the received amount is
        // NULL, and that means no debt rather than a debt of the whole sum.
        QCOMPARE(byId["s02"].value("debtText").toString(), QStringLiteral("Долг: 102 с"));
        QVERIFY(byId["s03"].value("debtText").toString().isEmpty());
        QCOMPARE(byId["au1"].value("amountText").toString(), QStringLiteral("0 поз."));
        // x1 is deleted and x2 active; the two expenses differ in colour for that reason.
        QCOMPARE(byId["x1"].value("amountColor").value<QColor>(), QColor(0xEF, 0x44, 0x44));
        QCOMPARE(byId["x2"].value("amountColor").value<QColor>(), QColor::fromRgba(0xFF6C5CE7));
        QCOMPARE(byId["s01"].value("subtitle").toString(), QStringLiteral("05.03.2026 08:01 • Бакыт"));
    }

    void routeOpens_data() {
        QTest::addColumn<QVariant>("id");
        QTest::addColumn<QVariant>("type");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("sale with its type") << QVariant("s01") << QVariant("sale") << true;
        // Without a type the id is looked up among the sales, which is why t1 without one finds
        // nothing in the row further down.
        QTest::newRow("id alone loads as a sale") << QVariant("s01") << QVariant() << true;
        QTest::newRow("transfer with its type") << QVariant("t1") << QVariant("transfer") << true;
        QTest::newRow("transfer's id read as a sale") << QVariant("t1") << QVariant() << false;
        QTest::newRow("unknown id") << QVariant("nope") << QVariant("sale") << false;
    }
    void routeOpens() {
        QFETCH(QVariant, id);
        QFETCH(QVariant, type);
        QFETCH(bool, loaded);
        scope();
        ReportsScreenController ctl;
        ctl.setRouteId(id);
        ctl.setRouteType(type);
        // The opened id is known from the route alone, before there is a container or any data.
        QCOMPARE(ctl.openedId(), id.toString());
        attach(ctl);
        QTRY_VERIFY_WITH_TIMEOUT(!ctl.detailLoading(), 10000);
        QCOMPARE(ctl.detailLoaded(), loaded);
        // A detail that could not be loaded does not close the row: the id stays opened.
        QCOMPARE(ctl.openedId(), id.toString());
        // An unknown id has no journal entry and is passed over. An entry may also lie beyond the
        // first page: s01 is the 24th of 25, so its row is not shown and has no flag to check,
        // while t1 is sixth and must be marked opened.
        if (ctl.entryById(id.toString())) {
            bool opened = false;
            for (const QVariant& row : ctl.rows())
                if (row.toMap().value("id") == id) opened = row.toMap().value("opened").toBool();
            QVERIFY(opened || !shownIds(ctl).contains(id.toString()));
        }
    }

    // The lines and the table of an opened entry, from the journal entry and its detail read.
    void detailArea_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("lines");  // "label=value" with "!" for red
        QTest::addColumn<QString>("foot");
        // 202 less the 100 received gives the debt. The fixture has no sale_items for s02, so no
        // cost is taken off and the profit equals the total.
        QTest::newRow("sale paid in part") << "s02" << "sale"
            << QStringList{"Статус=Завершёна", "Сотрудник=Бакыт", "Дата=05.03.2026 08:02", "Оплата=Наличные",
                           "Оплачено=100 с", "Долг=102 с!", "Чистая прибыль=202 с"}
            << "ИТОГО";
        // An expense has no table, so the foot is empty. The last two lines are there because the
        // row names who deleted it and when.
        QTest::newRow("deleted expense") << "x1" << "expense"
            << QStringList{"Статус=Удалён", "Сотрудник=Бакыт", "Дата=05.03.2026 17:00", "Сумма=500 с!",
                           "Добавил(а)=Админ", "Удалил(а)=Босс!", "Дата удаления=05.03.2026 18:00!"}
            << "";
        // The count of 7 and the loss of 250 come from the write-off's own row, so they appear
        // even though it has no item lines; the foot of the table stays as well.
        QTest::newRow("write-off without lines") << "wo1" << "write_off"
            << QStringList{"Статус=Завершёна", "Сотрудник=Не указан", "Дата=05.03.2026 16:00", "Позиций=7",
                           "Убыток=250 с!"}
            << "ИТОГО УБЫТОК";
    }
    void detailArea() {
        QFETCH(QString, id);
        QFETCH(QString, type);
        QFETCH(QStringList, lines);
        QFETCH(QString, foot);
        scope();
        ReportsScreenController ctl;
        ctl.setRouteId(id);
        ctl.setRouteType(type);
        attach(ctl);
        QTRY_VERIFY_WITH_TIMEOUT(!ctl.detailLoading(), 10000);
        QStringList got;
        for (const QVariant& v : ctl.detailLines()) {
            const QVariantMap l = v.toMap();
            got << l.value("label").toString() + "=" + l.value("value").toString() +
                       (l.value("tone").toInt() == int(LineTone::Red) ? "!" : "");
        }
        QCOMPARE(got, lines);
        const QVariantList footCells = ctl.detailTable().value("foot").toList();
        // An expense has no foot cells, and first() must not be called on an empty list.
        QCOMPARE(footCells.isEmpty() ? QString() : footCells.first().toMap().value("text").toString(), foot);
    }

    void emptyTransferTable() {
        scope();
        ReportsScreenController ctl;
        ctl.setRouteId(QStringLiteral("t1"));
        ctl.setRouteType(QStringLiteral("transfer"));
        attach(ctl);
        QTRY_VERIFY_WITH_TIMEOUT(ctl.detailLoaded(), 10000);
        QCOMPARE(ctl.detailTable().value("emptyText").toString(), QStringLiteral("Нет позиций"));
    }

    void overlappingOpens() {
        scope();
        ReportsScreenController ctl;
        attach(ctl);
        int reads = 0;
        // Stands in for the database read and returns the requested id as the detail, which shows
        // whose read was kept. The id is taken by value, so it lives in the coroutine and is still
        // valid after the sleep.
        ctl.setDetailRead([&reads](QString id, QString) -> QCoro::Task<std::optional<QVariantMap>> {
            ++reads;
            // The first opening's read ends last.
            co_await QCoro::sleepFor(std::chrono::milliseconds(id == QLatin1String("s01") ? 150 : 10));
            co_return QVariantMap{{"id", id}};
        });
        // No events run between the two calls, so the read for s03 is still pending when s04 is
        // opened.
        ctl.toggleRow(QStringLiteral("s03"));
        ctl.toggleRow(QStringLiteral("s04"));
        QCOMPARE(ctl.openedId(), QStringLiteral("s04"));
        QVERIFY(ctl.detailLoading());
        QTRY_COMPARE(ctl.pendingTasks(), 0);
        QCOMPARE(ctl.detail().value("id").toString(), QStringLiteral("s04"));

        // The read for s01 takes 150 ms and the one for s02 only 10, so the outdated answer comes
        // last and must not replace the newer detail.
        ctl.toggleRow(QStringLiteral("s01"));  // slow
        ctl.toggleRow(QStringLiteral("s02"));
        // Zero pending tasks means that the outdated read has ended too; checking any earlier
        // would miss a late overwrite.
        QTRY_COMPARE(ctl.pendingTasks(), 0);
        QCOMPARE(ctl.openedId(), QStringLiteral("s02"));
        QCOMPARE(ctl.detail().value("id").toString(), QStringLiteral("s02"));
        QVERIFY(!ctl.detailLoading());

        // Closing drops a read still running; the row shows closed.
        ctl.toggleRow(QStringLiteral("s01"));
        ctl.toggleRow(QStringLiteral("s01"));
        QTRY_COMPARE(ctl.pendingTasks(), 0);
        QVERIFY(ctl.openedId().isEmpty());
        QVERIFY(!ctl.detailLoaded());
        // s03, s04, s01, s02 and s01 again were opened, one read each; the closing toggle starts
        // none.
        QCOMPARE(reads, 5);
    }

    // The view's model changes rows in place when the shown entries stay (opening a row, "Ещё 10"),
    // so the list keeps its place; another set of entries replaces them.
    void rowModelKeepsPlace() {
        scope();
        ReportsScreenController ctl;
        attach(ctl);
        QAbstractItemModel* model = ctl.rowModel();
        // Checks the model's consistency on every change from here on and reports a violation as a
        // test failure.
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const auto idAt = [model](int row) {
            return model->data(model->index(row, 0), JournalRowModel::IdRole).toString();
        };
        QCOMPARE(model->rowCount(), 10);
        QCOMPARE(idAt(0), shownIds(ctl).first());
        QCOMPARE(model->roleNames().value(JournalRowModel::IdRole), QByteArray("entryId"));
        // The spies are created after the first load, so the signals of filling the model are not
        // counted.
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(model, &QAbstractItemModel::dataChanged);
        QSignalSpy inserts(model, &QAbstractItemModel::rowsInserted);

        const QString third = idAt(2);
        ctl.toggleRow(third);
        QCOMPARE(resets.count(), 0);
        // Nothing was open before, so just the toggled row changes. With another row open, that
        // one would have to change as well.
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.first().first().toModelIndex().row(), 2);
        QVERIFY(model->data(model->index(2, 0), JournalRowModel::OpenedRole).toBool());
        ctl.showMore();
        QCOMPARE(resets.count(), 0);
        // The ten new rows arrive as a single insertion, from 10 to 20, and the rows above them
        // are left alone.
        QCOMPARE(inserts.count(), 1);
        QCOMPARE(model->rowCount(), 20);
        ctl.selectType(QStringLiteral("sale"));
        QCOMPARE(resets.count(), 1);
        QCOMPARE(model->rowCount(), 10);
        // The latest sale, from 08:18, now comes first, as the later entries of other types are
        // filtered out.
        QCOMPARE(idAt(0), QStringLiteral("s18"));
        // Opening the row started a detail read; it is allowed to finish before the controller
        // goes out of scope.
        QTRY_COMPARE(ctl.pendingTasks(), 0);
    }

    // What the opened row shows besides its lines: the failure text (never for an expense) and the notes.
    void detailStates_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<QString>("notes");
        QTest::newRow("receipt with notes") << "a1" << "income" << false << "Сверить счёт";
        // An expense is described by its journal entry alone, so there is no read that could fail.
        QTest::newRow("expense needs no read") << "x2" << "expense" << false << "";
        QTest::newRow("unknown id") << "nope" << "sale" << true << "";
        QTest::newRow("transfer's id read as a sale") << "t1" << "" << true << "";
    }
    void detailStates() {
        QFETCH(QString, id);
        QFETCH(QString, type);
        QFETCH(bool, failed);
        QFETCH(QString, notes);
        scope();
        // Written before the controller attaches, so the read for the opened receipt already finds
        // the notes.
        m_scope->db.exec("UPDATE arrivals SET notes = 'Сверить счёт' WHERE id = 'a1'");
        ReportsScreenController ctl;
        ctl.setRouteId(id);
        // An empty type in the table stands for a route without one, which is an invalid QVariant
        // and not an empty string.
        ctl.setRouteType(type.isEmpty() ? QVariant() : QVariant(type));
        attach(ctl);
        QTRY_VERIFY_WITH_TIMEOUT(!ctl.detailLoading(), 10000);
        QCOMPARE(ctl.detailFailed(), failed);
        QCOMPARE(ctl.detailNotes(), notes);
        // Lines are missing exactly when the read failed. This holds for t1 too, although its
        // journal entry exists.
        QCOMPARE(ctl.detailLines().isEmpty(), failed);
    }

    void exportFile() {
        scope();
        QTemporaryDir dir;
        // Shared with the export helper, so the test can still read what the dialog was asked.
        auto save = std::make_shared<FakeSaveDialog>(dir.filePath("journal.csv"));
        ExportHelper::setSaveFileDialog(save);
        ReportsScreenController ctl;
        attach(ctl);
        // The two filters leave only x1, so the file must hold the header and one line: the export
        // follows the filters of the page.
        ctl.selectType(QStringLiteral("expense"));
        ctl.selectEmployee(QStringLiteral("e1"));
        ctl.exportCsv();
        QTRY_VERIFY(QFile::exists(dir.filePath("journal.csv")));
        QCOMPARE(save->suggested, journalCsvFileName(QDate::currentDate()));
        QFile file(dir.filePath("journal.csv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The three leading bytes are the UTF-8 byte order mark, by which spreadsheet programs
        // recognise the encoding of the Cyrillic text. Amounts are written with two decimals and
        // no blanks between thousands.
        QCOMPARE(file.readAll(), QByteArray("\xEF\xBB\xBF") +
                                     QStringLiteral("Дата,Тип Операции,Статус,Сотрудник,Сумма (сом),Детали\n"
                                                    "05.03.2026 17:00,Расход (Удалён),Удалён,Бакыт,500.00,\n")
                                         .toUtf8());
        file.close();

        // The export matches the plain number, which the list (matching the shown "1 500 с") does not;
        // the second file replaces the first at the same path.
        ctl.selectType(QStringLiteral("all"));
        ctl.selectEmployee({});
        ctl.setSearch(QStringLiteral("1500"));
        QCOMPARE(ctl.rows().size(), 0);
        ctl.exportCsv();
        // The file already exists from the first export, so its presence says nothing here. The
        // second dialog call shows that the export has begun, and zero pending tasks that the
        // writing is over.
        QTRY_COMPARE(save->asked, 2);
        QTRY_COMPARE(ctl.pendingTasks(), 0);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("\xEF\xBB\xBF") +
                                     QStringLiteral("Дата,Тип Операции,Статус,Сотрудник,Сумма (сом),Детали\n"
                                                    "05.03.2026 08:01,Продажа,Завершёна,Бакыт,1500.00,\n")
                                         .toUtf8());
        file.close();

        // A filter that leaves nothing says so; no dialog opens.
        ctl.setSearch(QStringLiteral("нет такого"));
        // Compared with the count after the export, once pending tasks have ended, so a dialog
        // that opens late would be noticed too.
        const int asked = save->asked;
        ctl.exportCsv();
        QCOMPARE(m_scope->snacks.message(), QStringLiteral("Нет данных для экспорта"));
        QTRY_COMPARE(ctl.pendingTasks(), 0);
        QCOMPARE(save->asked, asked);
    }

    void emptyJournalExportsSilently() {
        // No rows at all, unlike a filter that leaves none: here the export does nothing and shows
        // no message, whereas the filtered case tells the user.
        scope(false);
        auto save = std::make_shared<FakeSaveDialog>(QString());
        ExportHelper::setSaveFileDialog(save);
        ReportsScreenController ctl;
        attach(ctl);
        QCOMPARE(ctl.filteredCount(), 0);
        ctl.exportCsv();
        QVERIFY(!m_scope->snacks.isVisible());
        QCOMPARE(save->asked, 0);
    }
};

QTEST_MAIN(TestReportsScreen)
#include "tst_reports_screen.moc"
