// "Печать" on the receipt of a sale posted over a real database file: a PDF job on the private print
// server (a queue of this test's own, forwarding to a loopback listener, the document read back),
// ESC/POS to a network printer on loopback; a refused printer or a job the server did not take
// shows "Ошибка печати", and the sale stays posted.

#include "sales_fixture.h"
#include "support/settle.h"
#include "printing/pdf_test_support.h"
#include "printing/thermal_test_support.h"
#include "providers/cart_provider.h"
#include "providers/printer_services_provider.h"
#include "providers/receipt_settings_provider.h"
#include "screens/sales/sales_cart_pane_controller.h"
#include "services/printing/thermal_printer_service.h"

#include <QProcess>
#include <QTcpServer>
#include <QTest>

using namespace velkaro;
using namespace velkaro::sales;
using namespace sales_fixture;
using namespace printing_test;
using namespace std::chrono_literals;

namespace {

const QString kQueue = QStringLiteral("velkaro-sale-receipt");

bool lpadmin(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("lpadmin"), arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A port on loopback where nothing listens.
quint16 refusingPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

}  // namespace

class TestReceiptPrint : public QObject {
    Q_OBJECT

    std::unique_ptr<ThermalPrinterService> m_thermal;
    std::unique_ptr<Scope> m_scope;
    std::unique_ptr<SalesCartPaneController> m_pane;
    QStringList m_messages;

    int sales() { return runTask(m_scope->db->get(QStringLiteral("SELECT COUNT(*) AS n FROM sales"))).value("n").toInt(); }

    // Three of a product at 333.5 posted as paid by the method named "qr", no employee signed in; the
    // default printer as the settings store it. Gives the receipt of the sale.
    ReceiptDialogController* checkout(const QString& printer, bool thermal, quint16 thermalPort = 9100) {
        m_pane.reset();
        m_scope.reset();
        m_thermal = std::make_unique<ThermalPrinterService>(
            ThermalConnectOptions{.networkPort = thermalPort, .connectTimeout = 5000ms, .sendTimeout = 5000ms});
        m_scope = std::make_unique<Scope>(QStringList{product("p1", "Молоко", "", "", 5, 333.5, 0)}, false,
                                          QStringLiteral("w1"),
                                          std::vector<vx::Override>{thermalPrinterServiceProvider.overrideWithValue(m_thermal.get())});
        Preferences& prefs = *m_scope->preferences;
        prefs.setString(QLatin1String(PrinterSettingsNotifier::kPrinterKey), printer);
        prefs.setBool(QLatin1String(PrinterSettingsNotifier::kIsThermalKey), thermal);
        prefs.setInt(QLatin1String(PrinterSettingsNotifier::kThermalTypeKey), int(ThermalPrinterKind::network));
        vx::ProviderContainer& c = m_scope->c();
        c.setState(pinnedMethods, PaymentMethodsState::data({method("m-qr", "qr")}));
        m_pane = std::make_unique<SalesCartPaneController>();
        m_pane->attach(m_scope->container.get());
        std::optional<Product> milk;
        for (int i = 0; i < 200 && !milk; ++i) {
            const ProductListState state = c.read(inventoryProvider);
            if (state.hasValue() && !state.value().isEmpty()) milk = state.value().first();
            else QTest::qWait(10);
        }
        if (!milk) return nullptr;
        for (int i = 0; i < 3; ++i) c.notifier(cartProvider)->addProduct(*milk);
        c.setState(paymentMethodProvider, QStringLiteral("m-qr"));
        m_pane->completeSale();
        if (!settle(*m_pane) || sales() != 1) return nullptr;
        m_messages.clear();
        return m_pane->receiptDialog();
    }

    // The receipt's print, waited for; the messages it showed.
    QStringList print(ReceiptDialogController* receipt) {
        receipt->print();
        settle(*receipt, 40000);
        return m_messages;
    }

private slots:
    void initTestCase() {
        connect(&testing::snackBars(), &SnackBarService::changed, this, [this] {
            if (testing::snackBars().isVisible() && m_messages.value(m_messages.size() - 1) != testing::snackBars().message())
                m_messages << testing::snackBars().message();
        });
    }

    void cleanup() {
        m_pane.reset();
        m_scope.reset();
        m_thermal.reset();
    }

    // The cashier and the payment as the printed receipts show them (the card says "Не указан" and
    // "QR / Элсом").
    void pdfJobOnThePrintServer() {
        if (qEnvironmentVariableIsEmpty("CUPS_SERVER")) QSKIP("no private print server (scripts/test.d/cups.sh starts one)");
        if (!popplerInstalled()) QSKIP("pdftotext missing (package poppler-utils)");
        LoopbackPrinter device;
        QVERIFY(lpadmin({"-p", kQueue, "-E", "-v", QStringLiteral("socket://127.0.0.1:%1").arg(device.port()), "-m", "raw"}));
        ReceiptDialogController* receipt = checkout(kQueue, false);
        QVERIFY(receipt);
        QCOMPARE(print(receipt), QStringList{"Чек отправлен на печать"});
        QTRY_COMPARE_WITH_TIMEOUT(device.closed, 1, 30000);
        const QString text = PdfReadBack(device.received).text();
        lpadmin({"-x", kQueue});
        QVERIFY2(text.contains("Кассир: Владелец"), qPrintable(text));
        QVERIFY2(text.contains("Оплата: qr"), qPrintable(text));
        QCOMPARE(sales(), 1);
    }

    void jobTheServerRefusesIsAFailure() {
        if (qEnvironmentVariableIsEmpty("CUPS_SERVER")) QSKIP("no private print server (scripts/test.d/cups.sh starts one)");
        ReceiptDialogController* receipt = checkout(QStringLiteral("no-such-queue"), false);
        QVERIFY(receipt);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no-such-queue"));
        QCOMPARE(print(receipt), QStringList{"Ошибка печати"});
        QCOMPARE(sales(), 1);
    }

    void thermalPrinterOnLoopback() {
        LoopbackPrinter printer;
        ReceiptDialogController* receipt = checkout(QStringLiteral("127.0.0.1"), true, printer.port());
        QVERIFY(receipt);
        QCOMPARE(print(receipt), QStringList{"Чек отправлен на печать"});
        QTRY_COMPARE(printer.closed, 1);
        const QStringList lines = visibleLines(printer.received);
        QVERIFY2(lines.contains("Cashier: Владелец"), qPrintable(lines.join('\n')));
        QVERIFY2(lines.contains("Payment: qr"), qPrintable(lines.join('\n')));
        QVERIFY(!m_thermal->isConnected());
    }

    void refusedThermalPrinterIsAFailure() {
        ReceiptDialogController* receipt = checkout(QStringLiteral("127.0.0.1"), true, refusingPort());
        QVERIFY(receipt);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^ThermalPrinter connect error"));
        QCOMPARE(print(receipt), QStringList{"Ошибка печати"});
        QCOMPARE(sales(), 1);
        QVERIFY(m_scope->c().read(cartProvider).isEmpty());
    }
};

QTEST_MAIN(TestReceiptPrint)
#include "tst_receipt_print.moc"
