// The thermal receipt: code page 866, the ESC/POS stream, and the service against a loopback
// listener standing in for a network printer.

#include "services/printing/cp866.h"
#include "services/printing/escpos_generator.h"
#include "services/printing/thermal_printer_service.h"
#include "services/printing/thermal_receipt.h"
#include "support/run_task.h"
#include "thermal_test_support.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace velkaro;
using namespace velkaro::printing;
using namespace printing_test;

namespace {

// Lets the expected bytes be written in pairs with spaces between them.
QByteArray hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

QByteArray spaces(int n) {
    return QByteArray(n, ' ');
}

}  // namespace

// The first tests compare bytes from the encoder and the receipt builder, which need no device.
// The later ones send through the service to a loopback socket, where the builder's output is the
// expected value.
class TstThermalPrinting : public QObject {
    Q_OBJECT

private slots:
    void codePageMatchesIconv() {
        QByteArray high;
        // The upper half of the code page, in order, so position i of the converted text belongs
        // to byte 0x80 + i.
        for (int b = 0x80; b <= 0xFF; ++b) high.append(char(b));
        QProcess iconv;
        iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP866"), QStringLiteral("-t"),
                                              QStringLiteral("UTF-8")});
        // Waiting for the start on its own separates a missing program, which skips the test, from
        // a failing one.
        if (!iconv.waitForStarted()) QSKIP("iconv is not installed");
        iconv.write(high);
        // Ends the input. Without it iconv would go on waiting for more, and waitForFinished()
        // would time out.
        iconv.closeWriteChannel();
        QVERIFY(iconv.waitForFinished());
        const QString expected = QString::fromUtf8(iconv.readAllStandardOutput());
        // Each character of the page is one UTF-16 unit, so 128 bytes give a string of size 128
        // and indexing by byte is valid.
        QCOMPARE(expected.size(), 128);
        for (int i = 0; i < 128; ++i) {
            // Both directions are checked against the same table: byte to character here,
            // character to byte on the next line.
            QCOMPARE(cp866Char(uchar(0x80 + i)), expected.at(i));
            QCOMPARE(encodeCp866(expected.mid(i, 1)), QByteArray(1, char(0x80 + i)));
        }
    }

    void encodesTextOfTheReceipt_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("currency") << QStringLiteral("сом") << hex("E1 AE AC");
        QTest::newRow("ascii") << QStringLiteral("TOTAL: 5") << QByteArray("TOTAL: 5");
        // What the page lacks is written as what it holds, before anything falls back to "?".
        QTest::newRow("quotes and dash") << QStringLiteral("«А» — б") << hex("22 80 22 20 2D 20 A1");
        // A letter missing from the page is replaced by the similar Russian one, so this prints as
        // "Омур н".
        QTest::newRow("kyrgyz letters") << QStringLiteral("Өмүр ң") << hex("8E AC E3 E0 20 AD");
        // The sign becomes several letters, "руб", so the encoded text can be longer than the
        // original. Column widths have to be worked out after this replacement.
        QTest::newRow("rouble") << QStringLiteral("₽ 91") << hex("E0 E3 A1 20 39 31");
        QTest::newRow("tenge") << QStringLiteral("91 ₸") << hex("39 31 20 E2 A3");
        QTest::newRow("euro") << QStringLiteral("€ 5") << QByteArray("EUR 5");
        QTest::newRow("nothing alike") << QStringLiteral("a☃b") << QByteArray("a?b");
        QTest::newRow("pair is one char") << QStringLiteral("a\U0001F600b") << QByteArray("a?b");
        QTest::newRow("ё and №") << QStringLiteral("ё№") << hex("F1 FC");
    }
    void encodesTextOfTheReceipt() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(encodeCp866(text), bytes);
    }

    // Every byte of a small 80 mm receipt, commands included.
    void goldenReceipt80mm() {
        ReceiptConfig config;  // the default footer is Cyrillic
        // A full line on 80 mm paper is 48 characters.
        const QByteArray rule = QByteArray(48, '-') + '\n';
        QByteArray expected;
        // ESC @ resets the printer, then ESC t selects the code page. The reset comes first
        // because it would undo the selection. The 17 passed to thermalReceiptBytes() below is the
        // byte 11 in hex.
        expected += hex("1B 40 1B 74 11");
        // Centred, bold and double size are switched on for the name and off again after it, so no
        // style leaks into the lines below.
        expected += hex("1B 61 01 1B 45 01 1D 21 11") + "Velkaro\n" + hex("1D 21 00 1B 45 00 1B 61 00");
        expected += "\n";
        expected += rule;
        expected += "Check No: 00042\n";
        expected += "31.01.2026  09:05\n";
        expected += "Cashier: " + hex("80 A9 A3 E3 AB EC") + "\n";
        expected += rule;
        // The row has a name column of 32 and an amount column of 16. "Хлеб x2" is 7 characters
        // plus 25 spaces; "сом 90" is 6 after 10 spaces. The fraction of 90.5 is dropped, not
        // rounded.
        expected += hex("95 AB A5 A1") + " x2" + spaces(25) + spaces(10) + hex("E1 AE AC") + " 90\n";
        expected += rule;
        // The total row is split into two halves of 24: "TOTAL:" and 18 spaces, then 18 spaces and
        // "сом 90". Each half carries its own bold commands.
        expected += hex("1B 45 01") + "TOTAL:" + spaces(18) + hex("1B 45 00");
        expected += hex("1B 45 01") + spaces(18) + hex("E1 AE AC") + " 90" + hex("1B 45 00") + "\n";
        expected += "Payment: " + hex("8D A0 AB A8 E7 AD EB A5") + "\n";
        expected += rule;
        expected += hex("1B 61 01") + hex("91 AF A0 E1 A8 A1 AE") + " " + hex("A7 A0") + " " +
                    hex("AF AE AA E3 AF AA E3") + "!\n" + hex("1B 61 00");
        expected += "\n\n";
        // The cut is the last command of the stream, after the line feeds that move the text on.
        expected += "\n\n\n\n\n" + hex("1D 56 00");
        // Compared as spaced hex, so a failure shows readable byte pairs instead of raw control
        // characters.
        QCOMPARE(thermalReceiptBytes(sampleReceipt(), config, 17).toHex(' '), expected.toHex(' '));
    }

    void layoutByPaper_data() {
        QTest::addColumn<int>("paper");
        QTest::addColumn<int>("chars");
        QTest::addColumn<int>("nameColumn");
        // The name column is two thirds of the line, rounded down: 32 * 2 / 3 gives 21, and 48 * 2
        // / 3 gives 32. The amount gets the rest, 11 or 16.
        QTest::newRow("58") << 58 << 32 << 21;
        QTest::newRow("72 prints as 80") << 72 << 48 << 32;
        QTest::newRow("80") << 80 << 48 << 32;
    }
    void layoutByPaper() {
        QFETCH(int, paper);
        QFETCH(int, chars);
        QFETCH(int, nameColumn);
        ReceiptData data = sampleReceipt();
        data.address = QStringLiteral("ул. Киевская 1");
        data.discount = 1500.75;
        data.total = 1234567.9;
        data.items = {{QStringLiteral("Очень длинное название товара для проверки переноса"), 3, 1234567.9},
                      {QStringLiteral("Вода"), 1, 40}};
        ReceiptConfig config;
        config.paperWidth = paper;
        // With an empty footer the receipt ends in the built-in "Thank you!", which is checked at
        // the end.
        config.footerText.clear();
        config.printCopies = 3;
        const QByteArray bytes = thermalReceiptBytes(data, config, 17);
        const QStringList lines = visibleLines(bytes);

        const QString rule(chars, u'-');
        // The receipt without a discount in goldenReceipt80mm has four.
        QCOMPARE(lines.count(rule), 5);  // the discount brings its own rule
        // A longer line would be wrapped by the printer itself and break the columns. One
        // character is one byte here, so the size is the printed width at normal type size.
        for (const QString& line : lines) QVERIFY2(line.size() <= chars, qPrintable(line));
        QCOMPARE(bytes.count(hex("1D 56 00")), 1);  // one receipt whatever the copies

        // The long name wraps inside its column, the amount stays at the right edge of the first line.
        const qsizetype first = lines.indexOf(QRegularExpression(QStringLiteral("^Очень.*сом 1234567$")));
        // Not found would be -1, and 0 is ruled out because the heading comes before the items.
        QVERIFY(first > 0);
        // On 58 mm paper this is the tightest fit: "сом 1234567" is 11 characters and fills the
        // amount column completely.
        QCOMPARE(lines[first].size(), chars);
        QString name;
        // Collects the name column from the first line of the item up to the next item. Every line
        // after the first must have an empty amount column.
        for (qsizetype i = first; i < lines.size() && !lines[i].startsWith(u"Вода"); ++i) {
            QVERIFY2(lines[i].mid(nameColumn).trimmed().isEmpty() || i == first, qPrintable(lines[i]));
            name += lines[i].left(nameColumn).trimmed() + u' ';
        }
        // The pieces are joined with a space, so a break inside a word would show up as an extra
        // space and a lost word as a gap.
        QCOMPARE(name.simplified(), QStringLiteral("Очень длинное название товара для проверки переноса x3"));

        // The discount uses the same columns as the items, while the total below uses two equal
        // halves. On 58 mm paper that is 21 + 11 against 16 + 16.
        QVERIFY(lines.contains(QStringLiteral("Discount:").leftJustified(nameColumn) +
                               QStringLiteral("-сом 1500").rightJustified(chars - nameColumn)));
        QVERIFY(lines.contains(QStringLiteral("TOTAL:").leftJustified(chars / 2) +
                               QStringLiteral("сом 1234567").rightJustified(chars - chars / 2)));
        QVERIFY(lines.contains(QStringLiteral("Thank you!")));
        QVERIFY(lines.contains(QStringLiteral("ул. Киевская 1")));
    }

    void optionalLinesFollowTheSettings() {
        ReceiptData data = sampleReceipt();
        // The cashier line has no switch in this test; it disappears because the name is not set.
        // The discount is absent because the sample has none.
        data.cashierName.reset();
        ReceiptConfig config;
        config.showCompanyName = false;
        config.showDateTime = false;
        config.showPaymentMethod = false;
        config.showReceiptNumber = false;
        const QString all = visibleLines(thermalReceiptBytes(data, config, 17)).join(u'\n');
        for (const char* gone : {"Velkaro", "31.01.2026", "Cashier", "Payment", "Check No", "Discount"})
            QVERIFY2(!all.contains(QLatin1String(gone)), gone);
        QVERIFY(all.contains(u"TOTAL:"));
    }

    // Names come from users: no control byte of theirs may reach the printer.
    void controlCharactersNeverReachThePrinter() {
        ReceiptData data = sampleReceipt();
        data.companyName = QStringLiteral("Vel\x1B" "@karo");
        // Passed through unchanged, GS V 0 would cut the paper in the middle of the receipt. The
        // literal is split because a hex escape takes in all hex digits after it: \x7F followed
        // directly by 1 would be a single character.
        data.items = {{QStringLiteral("Хлеб\x1D" "V\x00\n\x7F" "1"), 1, 10}};
        data.cashierName = QStringLiteral("A\x1B" "d\x05" "B");
        data.paymentLabel = QStringLiteral("cash\r\n");
        ReceiptConfig config;
        config.footerText = QStringLiteral("bye\x1B" "i");
        const QByteArray bytes = thermalReceiptBytes(data, config, 17);
        // This helper skips ESC and GS together with their arguments, so a command smuggled in by
        // a name would not be counted here. The two counts below cover that case.
        QCOMPARE(strayControlBytes(bytes), 0);
        QCOMPARE(bytes.count(hex("1D 56")), 1);  // only the generator's own cut
        QCOMPARE(bytes.count(hex("1B 40")), 1);  // and its own initialisation
        const QStringList lines = visibleLines(bytes);
        // The control character is removed and the text around it stays, so the harmless rest of
        // the command is printed as letters.
        QVERIFY(lines.contains(QStringLiteral("Vel@karo")));
        QVERIFY(lines.contains(QStringLiteral("Cashier: AdB")));
        QVERIFY(lines.contains(QStringLiteral("byei")));
    }

    // A company of the region, read back off the paper: nothing of it prints as "?".
    void regionalTextPrintsWithoutQuestionMarks() {
        ReceiptData data = sampleReceipt();
        data.companyName = QStringLiteral("ОсОО «Вёлкаро-Юг»");
        data.cashierName = QStringLiteral("Өмүр Түңкүлүк");
        data.items = {{QStringLiteral("Айран — 1 л"), 1, 91}};
        data.currencySymbol = QStringLiteral("₸");
        const QStringList lines = visibleLines(thermalReceiptBytes(data, ReceiptConfig{}, 17));
        const QString all = lines.join(u'\n');
        // The encoder writes "?" for a character it has no replacement for, so one in the output
        // means that a letter was lost.
        QVERIFY2(!all.contains(u'?'), qPrintable(all));
        QVERIFY(lines.contains(QStringLiteral("ОсОО \"Вёлкаро-Юг\"")));
        QVERIFY(lines.contains(QStringLiteral("Cashier: Омур Тункулук")));
        QVERIFY(all.contains(QStringLiteral("Айран - 1 л x1")));
        // The currency sign goes through the same replacement as the names, and the amount is
        // still printed after it.
        QVERIFY(all.contains(QStringLiteral("тг 91")));
    }

    void codePageComesFromTheDevice() {
        const QByteArray bytes = thermalReceiptBytes(sampleReceipt(), ReceiptConfig{}, 46);
        // The number passed in ends up as the argument of ESC t: 46 is 2E in hex.
        QVERIFY(bytes.startsWith(hex("1B 40 1B 74 2E")));
    }

    void printsOverTheNetworkOnce() {
        LoopbackPrinter printer;
        ThermalPrinterService service(ThermalConnectOptions{.networkPort = printer.port()});
        QVERIFY(runTask(service.connect({QStringLiteral("Printer"), QStringLiteral("127.0.0.1")},
                                        ThermalPrinterKind::network)));
        QCOMPARE(service.connectedKind(), ThermalPrinterKind::network);
        ReceiptConfig config;
        config.printCopies = 3;
        QVERIFY(runTask(service.printReceipt(sampleReceipt(), config)));
        runTask(service.disconnect());
        QVERIFY(!service.isConnected());
        // The bytes arrive through the event loop. Once the connection counts as closed,
        // everything sent has been read and can be compared.
        QTRY_COMPARE(printer.closed, 1);
        // The expected bytes use code page 17, so this also fixes the page the service uses when
        // the options do not name one.
        QCOMPARE(printer.received, thermalReceiptBytes(sampleReceipt(), config, 17));
        QCOMPARE(printer.received.count(hex("1D 56 00")), 1);
    }

    void printingWithoutConnectionSendsNothing() {
        LoopbackPrinter printer;
        ThermalPrinterService service(ThermalConnectOptions{.networkPort = printer.port()});
        QVERIFY(!runTask(service.printReceipt(sampleReceipt(), ReceiptConfig{})));
        runTask(service.disconnect());  // nothing to do, nothing thrown
        // Gives the event loop time to deliver a connection; without the wait the count would be 0
        // even if one had been made.
        QTest::qWait(50);
        QCOMPARE(printer.connections, 0);
        QVERIFY(printer.received.isEmpty());
    }

    void refusedConnectionFails() {
        quint16 port;
        {
            // Listening on port 0 makes the system pick a free port, which is released at the end
            // of the block.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            port = probe.serverPort();
        }  // closed: nothing listens there now
        ThermalPrinterService service(ThermalConnectOptions{.networkPort = port});
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^ThermalPrinter connect error: .+")));
        QVERIFY(!runTask(service.connect({QStringLiteral("Printer"), QStringLiteral("127.0.0.1")},
                                         ThermalPrinterKind::network)));
        QVERIFY(!service.isConnected());
        QVERIFY(!runTask(service.printReceipt(sampleReceipt(), ReceiptConfig{})));
    }

    // A listener whose accept queue is full lets a new connection hang: the limit must end it.
    void connectionTimesOut() {
        // A plain socket is used because QTcpServer accepts connections on its own as the event
        // loop runs, which would keep emptying the queue.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        // The shortest possible queue, and accept() is not called on it, so connections that get
        // in stay there.
        QCOMPARE(::listen(fd, 0), 0);
        // The socket was bound to port 0, so the real port has to be read back before anyone can
        // connect.
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        QList<QTcpSocket*> fillers;
        // More connections than the queue needs to fill up. Whether each of them succeeds does not
        // matter and is not checked.
        for (int i = 0; i < 3; ++i) {
            fillers.append(new QTcpSocket(this));
            fillers.last()->connectToHost(QHostAddress::LocalHost, ntohs(addr.sin_port));
        }
        // connectToHost() returns at once; the event loop has to run for the fillers to occupy the
        // queue before the service tries.
        QTest::qWait(200);

        ThermalPrinterService service(
            ThermalConnectOptions{.networkPort = ntohs(addr.sin_port), .connectTimeout = std::chrono::milliseconds(300)});
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^ThermalPrinter connect error: no answer from 127.0.0.1:\\d+ in 300 ms$")));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!runTask(service.connect({QStringLiteral("Printer"), QStringLiteral("127.0.0.1")},
                                         ThermalPrinterKind::network)));
        QVERIFY(!service.isConnected());
        // A wide margin over the 300 ms limit for slow machines, yet short enough to show that the
        // service's own limit ended the attempt and not the system's.
        QVERIFY(clock.elapsed() < 3000);
        // Deleted here so they close before the listener does. If a check above returns early,
        // their parent, the test object, deletes them later.
        qDeleteAll(fillers);
        ::close(fd);
    }

    void addressIsRequired_data() {
        QTest::addColumn<int>("kind");
        // The kind travels through the data table as an int and is cast back in the test. USB is
        // not listed because it connects by queue name without an address.
        QTest::newRow("network") << int(ThermalPrinterKind::network);
        QTest::newRow("bluetooth") << int(ThermalPrinterKind::bluetooth);
    }
    void addressIsRequired() {
        QFETCH(int, kind);
        ThermalPrinterService service;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^ThermalPrinter connect error: .*address")));
        QVERIFY(!runTask(service.connect({QStringLiteral("Printer"), std::nullopt}, ThermalPrinterKind(kind))));
        QVERIFY(!service.isConnected());
    }
};

QTEST_GUILESS_MAIN(TstThermalPrinting)
#include "tst_thermal_printing.moc"
