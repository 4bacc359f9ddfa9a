// CSV bytes as spreadsheets read them, and the export flow around the save dialog: a write is
// all or nothing, a cancel is silent, and every failure ends as an error message.

#include "utils/export_helper.h"
#include "utils/snack_bar.h"

#include <qcorotask.h>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <csignal>

using namespace velkaro;

namespace {

using Rows = QList<QStringList>;

// The UTF-8 byte-order mark, by which spreadsheets recognise the encoding. It is expected once, at
// the very start of the output, even when there are no rows.
QByteArray bom() {
    return QByteArray("\xEF\xBB\xBF");
}

// The marker text keeps a file that cannot be opened apart from an empty one when contents are
// compared.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Stands in for the save dialog: answers with a fixed path and remembers what it was asked.
class FakeSaveDialog : public SaveFileDialog {
public:
    // An empty answer stands for a cancelled dialog.
    explicit FakeSaveDialog(QString answer) : answer(std::move(answer)) {}
    QCoro::Task<QString> getSaveFileName(QObject*, QString title, QString suggestedName,
                                         QString extension) override {
        // Recorded in the order title, name, extension, which is the order the test compares.
        asked = {title, suggestedName, extension};
        QString path = answer;  // a copy: the coroutine library moves from what it returns
        co_return path;
    }
    QString answer;
    QStringList asked;
};

// The messages of these exports.
SnackBarService& messages() {
    // One service for the whole run, created on first use, so its state carries over from test to
    // test.
    static SnackBarService service;
    return service;
}

// Blocks until the export coroutine has finished, with events still handled meanwhile, so the
// callers can check the file and the message right away.
void runExport(QObject* context, const Rows& rows, const QString& name) {
    auto task = ExportHelper::exportToCsv(context, &messages(), rows, name);
    QCoro::waitFor(task);
}

}  // namespace

// The encoding is checked on its own, byte for byte, from a table of rows. The export tests
// install a fake dialog, run the whole flow and then look at the file and at the shared message
// service. The dialog is held statically by the export helper and the service outlives each test,
// so both are put back around every test. The last test skips the dialog and calls the file writer
// directly under a lowered file size limit.
class TestCsvExport : public QObject {
    Q_OBJECT
private slots:
    void init() { (&messages())->hide(); }
    // Runs after a failed test too, so a fake dialog never reaches the next one.
    void cleanup() { ExportHelper::setSaveFileDialog(nullptr); }

    // A field is quoted for a comma, a double quote or a line feed, and every row ends with a line
    // feed, the last one included.
    void bytes_data() {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("no rows: only the byte-order mark") << Rows{} << bom();
        QTest::newRow("plain and Cyrillic")
            << Rows{{"Имя", "Роль"}, {"Аня", "Кассир"}} << bom() + "Имя,Роль\nАня,Кассир\n";
        QTest::newRow("comma") << Rows{{"a,b", "c"}} << bom() + "\"a,b\",c\n";
        QTest::newRow("double quotes doubled") << Rows{{"say \"hi\""}} << bom() + "\"say \"\"hi\"\"\"\n";
        QTest::newRow("line feed") << Rows{{"a\nb", "x"}} << bom() + "\"a\nb\",x\n";
        // A carriage return does not cause quoting, but as the first character of a field it
        // brings the apostrophe, as the tab and carriage return row shows.
        QTest::newRow("carriage return alone stays bare") << Rows{{"a\rb"}} << bom() + "a\rb\n";
        QTest::newRow("empty fields") << Rows{{"", "", ""}} << bom() + ",,\n";
        // A leading sign is harmless when the whole field is a number, exponent included, so these
        // get no apostrophe.
        QTest::newRow("negative numbers stay numbers")
            << Rows{{"-5", "-12.50", "+3", "-1e3"}} << bom() + "-5,-12.50,+3,-1e3\n";
        // Spreadsheets may evaluate text that starts with =, +, - or @; the apostrophe makes them
        // show it. The phone number is not a plain number because of its spaces, so it gets one
        // too.
        QTest::newRow("formula-like text is defused")
            << Rows{{"=SUM(A1:A2)", "+7 999 123", "@cmd", "-", "-2+3+cmd|' /C calc'!A0"}}
            << bom() + "'=SUM(A1:A2),'+7 999 123,'@cmd,'-,'-2+3+cmd|' /C calc'!A0\n";
        // The order matters: the apostrophe goes inside the quotes. Put in front of the opening
        // quote, it would stop the field from counting as quoted and the comma would split it.
        QTest::newRow("formula with a comma is defused, then quoted")
            << Rows{{"=HYPERLINK(\"x\",1)"}} << bom() + "\"'=HYPERLINK(\"\"x\"\",1)\"\n";
        QTest::newRow("leading tab and carriage return") << Rows{{"\tx", "\ry"}} << bom() + "'\tx,'\ry\n";
        // Short rows are not padded to the width of the longest.
        QTest::newRow("ragged rows") << Rows{{"a"}, {"b", "c"}} << bom() + "a\nb,c\n";
    }
    void bytes() {
        QFETCH(Rows, rows);
        QFETCH(QByteArray, expected);
        QCOMPARE(csv::encode(rows), expected);
    }

    void exportWritesChosenFileAndSaysWhere() {
        QTemporaryDir dir;
        const QString path = dir.filePath("Сотрудники_11_3_2026.csv");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // These 70 bytes are more than the 39 of the new text, so an overwrite without truncation
        // would leave a visible tail.
        old.write("a much longer previous content that must not linger after the new text");
        old.close();
        // The test keeps its own reference to read afterwards what the dialog was asked.
        auto dialog = std::make_shared<FakeSaveDialog>(path);
        ExportHelper::setSaveFileDialog(dialog);

        QObject screen;
        runExport(&screen, Rows{{"Имя", "Роль"}, {"Аня", "Кассир"}}, "Сотрудники_11_3_2026.csv");

        // The extra parentheses keep the commas of the list from splitting the macro's arguments.
        QCOMPARE(dialog->asked, (QStringList{"Сохранить как CSV", "Сотрудники_11_3_2026.csv", "csv"}));
        QCOMPARE(readAll(path), bom() + "Имя,Роль\nАня,Кассир\n");
        auto* bar = (&messages());
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->message(), "Файл успешно сохранён:\n" + path);
        QCOMPARE(bar->durationMs(), 4000);
        QCOMPARE(bar->icon(), QStringLiteral("check_circle"));
    }

    void successIsShownEvenWithNotificationsOff() {
        // The result message goes out without a provider reference, so the switch never applies.
        QTemporaryDir dir;
        ExportHelper::setSaveFileDialog(std::make_shared<FakeSaveDialog>(dir.filePath("x.csv")));
        QObject screen;
        runExport(&screen, Rows{{"a"}}, "x.csv");
        QVERIFY((&messages())->isVisible());
    }

    void cancelIsSilent() {
        ExportHelper::setSaveFileDialog(std::make_shared<FakeSaveDialog>(QString()));
        QObject screen;
        // Read after init() has hidden the bar. Comparing serials also notices a message that was
        // shown and hidden again, which visibility alone would miss.
        const int serial = (&messages())->serial();
        runExport(&screen, Rows{{"a"}}, "x.csv");
        QCOMPARE((&messages())->serial(), serial);
    }

    void failureBecomesAnErrorMessage() {
        QTemporaryDir dir;
        // The parent folder does not exist, so the file cannot be created.
        ExportHelper::setSaveFileDialog(
            std::make_shared<FakeSaveDialog>(dir.filePath("missing/folder/x.csv")));
        QObject screen;
        runExport(&screen, Rows{{"a"}}, "x.csv");
        auto* bar = (&messages());
        QVERIFY(bar->isVisible());
        QVERIFY2(bar->message().startsWith("Ошибка при экспорте: "), qPrintable(bar->message()));
        // Longer than the prefix alone, so some reason must follow it.
        QVERIFY(bar->message().size() > QStringLiteral("Ошибка при экспорте: ").size());
        QCOMPARE(bar->icon(), QStringLiteral("error_outline"));
    }

    void noMessageOnceTheScreenIsGone() {
        class ClosingDialog : public SaveFileDialog {
        public:
            QCoro::Task<QString> getSaveFileName(QObject* context, QString, QString, QString) override {
                delete context;  // the user left the screen while the dialog was open
                // A path is still returned, so the export gets past the cancel case. Writing to it
                // would fail, and the error message would change the serial.
                co_return QStringLiteral("/nonexistent-dir/x.csv");
            }
        };
        ExportHelper::setSaveFileDialog(std::make_shared<ClosingDialog>());
        const int serial = (&messages())->serial();
        // The context is on the heap because the dialog deletes it; a local object would be
        // destroyed twice.
        runExport(new QObject, Rows{{"a"}}, "x.csv");
        QCOMPARE((&messages())->serial(), serial);
    }

    // A write that runs out of room leaves the previous file exactly as it was, with no
    // half-written file or temporary file beside it.
    void failedWriteKeepsTheOldFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath("report.csv");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old,content\n");
        old.close();

        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // Growing past the limit raises SIGXFSZ, which by default ends the process. Ignored, it
        // lets the write return an error instead.
        auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Copied so that the hard limit stays as it is; only the soft limit is lowered, and it can
        // be raised again afterwards.
        rlimit small = saved;
        small.rlim_cur = 1024;  // files may not grow past 1 KiB: even root gets EFBIG
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        QString error;
        // 64 KiB against a limit of 1 KiB, so the write cannot complete.
        const bool written = ExportHelper::writeFile(path, QByteArray(64 * 1024, 'x'), &error);
        // Limit and handler are restored before the checks, because a failing QVERIFY returns at
        // once and would leave them in force for the rest of the process.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);

        QVERIFY(!written);
        QVERIFY(!error.isEmpty());
        QCOMPARE(readAll(path), QByteArray("old,content\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"report.csv"});
    }
};

QTEST_MAIN(TestCsvExport)
#include "tst_csv_export.moc"
