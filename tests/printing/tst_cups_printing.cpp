// Jobs on the private print server that scripts/test.d/cups.sh starts (skipped without it): its
// raw queues forward each job to a loopback listener of this test, so the bytes come back here.

#include "pdf_test_support.h"
#include "services/printing/printer_service.h"
#include "services/printing/thermal_printer_service.h"
#include "support/run_task.h"
#include "thermal_test_support.h"

#include <QGuiApplication>
#include <QTest>

#include <cups/cups.h>

using namespace velkaro;
using namespace printing_test;

namespace {

const QString kPdfQueue = QStringLiteral("velkaro-pdf");
const QString kRawQueue = QStringLiteral("velkaro-raw");

// Repoints an existing or new queue at a raw socket on loopback. Each listener gets its port from
// the system at run time, so a test has to call this before it prints. A missing lpadmin, one that
// runs past 10 seconds and a nonzero exit code all give false.
bool pointQueueAt(const QString& queue, quint16 port) {
    QProcess lpadmin;
    lpadmin.start(QStringLiteral("lpadmin"),
                  {QStringLiteral("-p"), queue, QStringLiteral("-v"), QStringLiteral("socket://127.0.0.1:%1").arg(port)});
    return lpadmin.waitForFinished(10000) && lpadmin.exitCode() == 0;
}

// Titles of the queue's jobs, newest last.
QStringList jobTitles(const QString& queue) {
    cups_job_t* jobs = nullptr;
    // The 0 asks for the jobs of all users, and CUPS_WHICHJOBS_ALL includes completed ones, so a
    // job is still found after the queue has finished with it. A failed call returns -1, which
    // leaves the loop without a pass and the list empty.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
    QStringList titles;
    for (int i = 0; i < count; ++i) titles.append(QString::fromUtf8(jobs[i].title));
    cupsFreeJobs(count, jobs);
    return titles;
}

}  // namespace

// Each test builds its own service and, where bytes matter, its own listeners. The queues outlive
// the tests, so a queue points at the port it was last given.
class TstCupsPrinting : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // A skip in initTestCase skips every test of the class, so none of them has to check for
        // the server itself.
        if (qEnvironmentVariableIsEmpty("CUPS_SERVER"))
            QSKIP("no private print server (scripts/test.d/cups.sh starts one)");
    }

    // The receipt goes out twice with the same config: straight to one listener as a network
    // printer, then through the raw queue to the other. The direct copy serves as the expected
    // value for the queued one.
    void usbQueueGetsTheSameBytesAsTheSocket() {
        LoopbackPrinter network;
        LoopbackPrinter usb;
        QVERIFY(pointQueueAt(kRawQueue, usb.port()));
        ThermalPrinterService service(ThermalConnectOptions{.networkPort = network.port()});
        ReceiptConfig config;
        config.paperWidth = 58;

        QVERIFY(runTask(service.connect({QStringLiteral("Printer"), QStringLiteral("127.0.0.1")},
                                        ThermalPrinterKind::network)));
        QVERIFY(runTask(service.printReceipt(sampleReceipt(), config)));
        runTask(service.disconnect());

        // A USB printer is given by its queue name alone, with no address.
        QVERIFY(runTask(service.connect({kRawQueue, std::nullopt}, ThermalPrinterKind::usb)));
        QCOMPARE(service.connectedKind(), ThermalPrinterKind::usb);
        QVERIFY(runTask(service.printReceipt(sampleReceipt(), config)));
        runTask(service.disconnect());

        // The closed counter goes up after the last bytes of a connection are read, so waiting for
        // it keeps the comparison below from seeing half a receipt. The queued job gets the longer
        // limit because it passes through the print server first.
        QTRY_COMPARE_WITH_TIMEOUT(network.closed, 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(usb.closed, 1, 30000);
        QVERIFY(!network.received.isEmpty());
        QCOMPARE(usb.received.toHex(' '), network.received.toHex(' '));
    }

    void unknownQueueDoesNotConnect() {
        ThermalPrinterService service;
        // The expected warning has to be registered before the call that logs it, and the test
        // also fails if it does not appear.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^ThermalPrinter connect error: .*no-such-queue")));
        QVERIFY(!runTask(service.connect({QStringLiteral("no-such-queue"), std::nullopt}, ThermalPrinterKind::usb)));
        QVERIFY(!service.isConnected());
    }

    void directPrintIsAJobOnTheQueue() {
        LoopbackPrinter device;
        QVERIFY(pointQueueAt(kPdfQueue, device.port()));
        PrinterService service;
        ReceiptConfig config;
        // Two copies are two pages inside one document, so one job and one connection are expected
        // below.
        config.printCopies = 2;
        QVERIFY(runTask(service.printReceipt(sampleReceipt(), config, kPdfQueue)));
        QCOMPARE(jobTitles(kPdfQueue).value(jobTitles(kPdfQueue).size() - 1), QStringLiteral("Чек №00042"));
        QTRY_COMPARE_WITH_TIMEOUT(device.closed, 1, 30000);
        QVERIFY(device.received.startsWith("%PDF-"));
        QCOMPARE(PdfReadBack(device.received).pages(), 2);
    }

    void unknownPrinterFails() {
        PrinterService service;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^PrinterService.directPrint error: .*no-such-printer")));
        QVERIFY(!runTask(service.directPrint(sampleReceipt(), ReceiptConfig{},
                                             SystemPrinter::fromName(QStringLiteral("no-such-printer")))));
    }

    void listsTheServersPrinters() {
        PrinterService service;
        QStringList names;
        for (const SystemPrinter& p : runTask(service.getAvailablePrinters())) names.append(p.address);
        // The server may hold other queues as well, so the test looks for these two instead of
        // comparing the whole list.
        QVERIFY2(names.contains(kPdfQueue) && names.contains(kRawQueue), qPrintable(names.join(u',')));
    }
};

QTEST_MAIN(TstCupsPrinting)
#include "tst_cups_printing.moc"
