// The PDF receipt read back with the poppler tools, and the printer list's fallback command.

#include "pdf_test_support.h"
#include "services/printing/printer_service.h"
#include "support/run_task.h"
#include "thermal_test_support.h"

#include <QGuiApplication>
#include <QTest>

using namespace velkaro;
using namespace printing_test;

namespace {

// Runs the PDF coroutine to its end and returns the document bytes, with no printer or dialog
// involved.
QByteArray pdfOf(const ReceiptData& data, const ReceiptConfig& config) {
    PrinterService service;
    return runTask(service._generateReceiptPdf(data, config));
}

// Adds what the sample lacks: an address, a discount and a name too long for one line. The total
// agrees with the items: 90.5 + 1234567.9 - 1500.75 = 1233157.65.
ReceiptData fullReceipt() {
    ReceiptData data = sampleReceipt();
    data.address = QStringLiteral("ул. Киевская 1");
    data.items.append({QStringLiteral("Очень длинное название товара для проверки переноса строк"), 3, 1234567.9});
    data.discount = 1500.75;
    data.total = 1233157.65;
    return data;
}

// Rules ("- - - ..." on the page; the text tool closes the gaps) in the text.
int rules(const QString& text) {
    // A rule is a line of nothing but ten or more dashes, so the hyphen in a name or the minus of
    // a discount is not counted.
    return int(text.split(u'\n').filter(QRegularExpression(QStringLiteral("^\\s*-{10,}\\s*$"))).size());
}

}  // namespace

// Every check works on what the tools read from the finished file, so the tests depend on the
// visible result and not on the drawing calls.
class TstPdfReceipt : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (!popplerInstalled()) QSKIP("poppler-utils (pdfinfo, pdftotext) is not installed");
    }

    void pageWidthByPaper_data() {
        QTest::addColumn<int>("paper");
        QTest::addColumn<double>("points");
        QTest::addColumn<int>("ruleDashes");
        // At 72 points to the inch, 136.06 points is 48 mm and 204.09 points is 72 mm. The page is
        // therefore narrower than 58 and 80 mm paper, and 72 gives the same page as 80.
        QTest::newRow("58") << 58 << 136.06 << 20;
        QTest::newRow("72") << 72 << 204.09 << 30;
        QTest::newRow("80") << 80 << 204.09 << 30;
    }
    void pageWidthByPaper() {
        QFETCH(int, paper);
        QFETCH(double, points);
        QFETCH(int, ruleDashes);
        ReceiptConfig config;
        config.paperWidth = paper;
        const QByteArray bytes = pdfOf(fullReceipt(), config);
        // VELKARO_RECEIPT_PDF_DIR keeps the pages there, to be looked at.
        if (const QString dir = qEnvironmentVariable("VELKARO_RECEIPT_PDF_DIR"); !dir.isEmpty()) {
            // The paper width is part of the file name, so the three rows do not overwrite each
            // other.
            QFile out(dir + QStringLiteral("/receipt-%1.pdf").arg(paper));
            QVERIFY(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
        }
        const PdfReadBack pdf(bytes);
        const QSizeF size = pdf.pageSize();
        // The table holds two decimals (72 mm is 204.0945 points), so an exact comparison would
        // fail.
        QVERIFY2(qAbs(size.width() - points) < 0.01, qPrintable(QString::number(size.width())));
        QVERIFY(size.height() > 250);  // as tall as the content
        const QString text = pdf.text();
        // With the multiline option, ^ and $ match at every line of the text, and the first rule
        // found stands for the others.
        const QRegularExpression rule(QStringLiteral("^\\s*(-{10,})\\s*$"), QRegularExpression::MultilineOption);
        const auto m = rule.match(text);
        QVERIFY2(m.hasMatch(), qPrintable(text));
        QCOMPARE(m.captured(1).count(u'-'), ruleDashes);
    }

    void contentOfAFullReceipt() {
        const QString text = PdfReadBack(pdfOf(fullReceipt(), ReceiptConfig{})).text();
        QVERIFY2(!text.isEmpty(), "pdftotext gave nothing");
        // Amounts are rounded to whole units and grouped by thousands: 90.5 is shown as 91,
        // 1234567.9 as 1 234 568 and 1500.75 as 1 501. The thermal receipt drops the fraction
        // instead.
        const QStringList expected = {
            QStringLiteral("Velkaro"),        QStringLiteral("ул. Киевская 1"),   QStringLiteral("Чек №: 00042"),
            QStringLiteral("Кассир: Айгуль"),
            QStringLiteral("Хлеб x2"),        QStringLiteral("сом 91"),         QStringLiteral("сом 1 234 568"),
            QStringLiteral("Скидка:"),        QStringLiteral("-сом 1 501"),      QStringLiteral("ИТОГО:"),
            QStringLiteral("сом 1 233 158"),  QStringLiteral("Оплата: Наличные"), QStringLiteral("Спасибо за покупку!")};
        for (const QString& piece : expected) QVERIFY2(text.contains(piece), qPrintable(piece + u'\n' + text));
        // The width of the gap between date and time depends on how the text tool lays out the
        // line, so any amount of space is accepted.
        QVERIFY2(QRegularExpression(QStringLiteral("31\\.01\\.2026\\s+09:05")).match(text).hasMatch(), qPrintable(text));
        // One more than a receipt without a discount has; optionalLinesAreLeftOut expects four.
        QCOMPARE(rules(text), 5);
        // The long name wraps on the left; its amount stays on its first line, at the right.
        QVERIFY2(QRegularExpression(QStringLiteral("Очень[^\\n]*сом 1 234 568")).match(text).hasMatch(), qPrintable(text));
        // The quantity is appended to the name before wrapping, so it follows the last word and
        // not the first line.
        QVERIFY(text.contains(QStringLiteral("строк x3")));
        // The company name also appears below the total. If it stood only in the heading, its last
        // position would come before the total and this would fail.
        QVERIFY(text.indexOf(QStringLiteral("ИТОГО:")) < text.lastIndexOf(QStringLiteral("Velkaro")));
    }

    // 58 mm paper: a name that is one long word breaks inside the column instead of running off it,
    // and control characters in names are not drawn.
    void namesStayInsideTheColumn() {
        ReceiptData data = sampleReceipt();
        data.companyName = QStringLiteral("Вёлкаро\x07-Юг");
        // The first name has no space to break at and ends in an ESC character; the second has a
        // tab between its words.
        data.items = {{QStringLiteral("«Простоквашино»Ультрапастеризованное\x1B"), 1, 91},
                      {QStringLiteral("Молоко\tПростоквашино 3,2%"), 2, 180}};
        ReceiptConfig config;
        config.paperWidth = 58;
        const PdfReadBack pdf(pdfOf(data, config));
        const double width = pdf.pageSize().width();
        const auto words = pdf.wordsWithRightEdge();
        QVERIFY(!words.isEmpty());
        QString joined;
        for (const auto& [word, right] : words) {
            // Half a point of slack absorbs rounding in the reported coordinates.
            QVERIFY2(right <= width + 0.5,
                     qPrintable(QStringLiteral("%1 ends at %2 of %3").arg(word).arg(right).arg(width)));
            // Words are joined without separators, so a break inside a word or between two words
            // leaves no trace. The checks below then show that wrapping lost no letter: "Молоко",
            // "Простоквашино", "3,2%" and "x2" have to follow each other directly.
            joined += word;
        }
        QVERIFY2(joined.contains(QStringLiteral("«Простоквашино»Ультрапастеризованноеx1")),
                 qPrintable(joined));
        QVERIFY2(joined.contains(QStringLiteral("МолокоПростоквашино3,2%x2")), qPrintable(joined));
        QVERIFY2(joined.contains(QStringLiteral("Вёлкаро-Юг")), qPrintable(joined));
        // Line feeds and form feeds come from the text tool, which ends each page with a form
        // feed, so they are the two control characters allowed.
        for (const QChar c : pdf.text())
            QVERIFY2(c.unicode() >= 0x20 || c == u'\n' || c == u'\f',
                     qPrintable(QString::number(c.unicode())));
    }

    void optionalLinesAreLeftOut() {
        ReceiptData data = sampleReceipt();  // no discount, no address
        // An unset cashier name is what removes the line; the config has no switch for it in this
        // test.
        data.cashierName.reset();
        ReceiptConfig config;
        config.footerText.clear();
        const QString text = PdfReadBack(pdfOf(data, config)).text();
        QVERIFY(!text.isEmpty());
        for (const char* gone : {"Скидка", "Кассир", "Спасибо"}) QVERIFY2(!text.contains(QString::fromUtf8(gone)), gone);
        QCOMPARE(rules(text), 4);  // the rule before the total stays

        // Starts again from the defaults, which brings the footer back. The full receipt is used
        // here so that the address is present in the data and only the switches can remove it.
        config = ReceiptConfig{};
        config.showCompanyName = config.showAddress = config.showDateTime = config.showReceiptNumber =
            config.showPaymentMethod = false;
        const QString bare = PdfReadBack(pdfOf(fullReceipt(), config)).text();
        for (const char* gone : {"ул. Киевская", "Чек №", "31.01.2026", "Оплата"})
            QVERIFY2(!bare.contains(QString::fromUtf8(gone)), gone);
        QVERIFY(bare.contains(QStringLiteral("ИТОГО:")));
    }

    void onePagePerCopy_data() {
        QTest::addColumn<int>("copies");
        QTest::addColumn<int>("pages");
        // The number of copies is held between 1 and 10: 3 stays 3, 0 becomes 1 and 25 becomes 10.
        QTest::newRow("3") << 3 << 3;
        QTest::newRow("0 prints one") << 0 << 1;
        QTest::newRow("above ten prints ten") << 25 << 10;
    }
    void onePagePerCopy() {
        QFETCH(int, copies);
        QFETCH(int, pages);
        ReceiptConfig config;
        config.printCopies = copies;
        const PdfReadBack pdf(pdfOf(fullReceipt(), config));
        QCOMPARE(pdf.pages(), pages);
        const QString text = pdf.text();
        // The page count alone would accept blank pages; one total per page shows that each copy
        // carries the receipt.
        QCOMPARE(text.count(QStringLiteral("ИТОГО:")), pages);
    }

    void fontsAndLogoAreEmbedded() {
        const PdfReadBack pdf(pdfOf(fullReceipt(), ReceiptConfig{}));
        // The first two lines of the pdffonts output are the column titles and a line of dashes.
        const QStringList fonts = pdf.run(QStringLiteral("pdffonts")).split(u'\n').mid(2);
        QStringList embedded;
        // The "embedded" column is counted from the end, because the font type may itself contain
        // a space. The last five fields are emb, sub, uni and the two numbers of the object ID. A
        // line of nine words such as "name CID TrueType Identity-H yes yes yes 12 0" is therefore
        // read at index 4.
        for (const QString& line : fonts)
            if (!line.isEmpty() && line.simplified().split(u' ').value(line.simplified().split(u' ').size() - 5) == u"yes")
                embedded.append(line.section(u' ', 0, 0));
        // Exactly one match means that the font is embedded and that it is not stored twice.
        QVERIFY2(embedded.filter(QStringLiteral("Roboto-Regular")).size() == 1, qPrintable(fonts.join(u'\n')));
        QVERIFY2(embedded.filter(QStringLiteral("Roboto-Bold")).size() == 1, qPrintable(fonts.join(u'\n')));
        // With -list the tool prints a table instead of writing image files. Transparency masks
        // are listed there with the type smask, so the pattern below does not count them.
        const QStringList images = pdf.run(QStringLiteral("pdfimages"), {QStringLiteral("-list")}).split(u'\n').mid(2);
        // One picture (with its transparency mask) on the one page.
        QCOMPARE(images.filter(QRegularExpression(QStringLiteral("^\\s*\\d+\\s+\\d+\\s+image\\b"))).size(), 1);
    }

    void printerListFallsBackToTheCommand() {
        PrinterService::Options options;
        // An empty system list is what makes the service run the fallback command.
        options.systemPrinters = [] { return QList<SystemPrinter>{}; };
        options.fallbackProgram = QStringLiteral("printf");
        // The program printf writes its argument as it stands, so this is the command's output:
        // Windows line ends, a blank line and spaces around a name. Three trimmed names have to
        // remain.
        options.fallbackArguments = {QStringLiteral("HP One\r\n\r\n  Canon Two \r\nLabel 3\r\n")};
        PrinterService service(options);
        const QList<SystemPrinter> printers = runTask(service.getAvailablePrinters());
        QCOMPARE(printers, (QList<SystemPrinter>{SystemPrinter::fromName(QStringLiteral("HP One")),
                                                 SystemPrinter::fromName(QStringLiteral("Canon Two")),
                                                 SystemPrinter::fromName(QStringLiteral("Label 3"))}));
        QVERIFY(printers[0].isAvailable && !printers[0].isDefault);

        // The program false prints nothing and exits with 1. That gives an empty list, and no
        // warning is expected for it.
        options.fallbackProgram = QStringLiteral("false");
        options.fallbackArguments = {};
        QVERIFY(runTask(PrinterService(options).getAvailablePrinters()).isEmpty());

        // A program that cannot be started is reported with a warning, yet the caller still gets
        // an empty list and no exception.
        options.fallbackProgram = QStringLiteral("/nonexistent/lister");
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^PrinterService.getAvailablePrinters fallback error: ")));
        QVERIFY(runTask(PrinterService(options).getAvailablePrinters()).isEmpty());

        // With a printer in the system list the command's output must not appear, so "other" would
        // show that the fallback ran when it should not have.
        options.systemPrinters = [] { return QList<SystemPrinter>{{QStringLiteral("q1"), QStringLiteral("Office"), true, true}}; };
        options.fallbackProgram = QStringLiteral("printf");
        options.fallbackArguments = {QStringLiteral("other\n")};
        QCOMPARE(runTask(PrinterService(options).getAvailablePrinters()).value(0).name, QStringLiteral("Office"));
    }

    // No name, or an empty one, opens the dialog; cancelling it is no failure.
    void withoutANameTheDialogOpens() {
        int opened = 0;
        QString title;
        PrinterService::Options options;
        // Stands in for the dialog, and returning nullopt means that the user cancelled. The
        // captures are references to locals of this test, which outlive the service and its tasks.
        options.printDialog = [&](QString jobName, QPageSize) -> QCoro::Task<std::optional<QString>> {
            ++opened;
            title = jobName;
            co_return std::nullopt;
        };
        PrinterService service(options);
        QVERIFY(runTask(service.printReceipt(sampleReceipt(), ReceiptConfig{}, std::nullopt)));
        // A null QString is an empty name and has to take the same path as nullopt.
        QVERIFY(runTask(service.printReceipt(sampleReceipt(), ReceiptConfig{}, QString())));
        QCOMPARE(opened, 2);
        QCOMPARE(title, QStringLiteral("Чек №00042"));

        options.printDialog = [](QString, QPageSize) -> QCoro::Task<std::optional<QString>> {
            throw std::runtime_error("no dialog here");
            // Not reached, but a co_return in the body is what makes the lambda a coroutine. The
            // exception is then kept in the task and thrown again where the task is awaited, as
            // from a real dialog.
            co_return std::nullopt;
        };
        QTest::ignoreMessage(QtWarningMsg, "PrinterService.printReceipt error: no dialog here");
        // Unlike a cancelled dialog, one that throws is a failure: the service logs the text of
        // the exception and returns false.
        QVERIFY(!runTask(PrinterService(options).printReceipt(sampleReceipt(), ReceiptConfig{}, std::nullopt)));
    }
};

QTEST_MAIN(TstPdfReceipt)
#include "tst_pdf_receipt.moc"
