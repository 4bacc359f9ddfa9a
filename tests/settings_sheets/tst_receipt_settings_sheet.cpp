// The receipt and printer settings sheet over the application's own root: copies within 1..10, the
// preview per switch and width, the system printer rows beside a thermal default, the manual printer
// name, a close without saving, the save, and test prints that reach a private print server's queue
// (read back as a PDF) and a loopback ESC/POS listener.

#include "printing/pdf_test_support.h"
#include "printing/thermal_test_support.h"
#include "providers/printer_services_provider.h"
#include "providers/receipt_settings_provider.h"
#include "screens/settings/receipt_settings_controller.h"
#include "services/printing/thermal_printer_service.h"
#include "support/settle.h"
#include "support/test_root.h"
#include "support/test_snack_bars.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest/QtTest>

using namespace velkaro;
using namespace velkaro::settings;

namespace {

QList<SystemPrinter> twoPrinters() {
    return {SystemPrinter{"Office-Laser", "Office-Laser", false, true},
            SystemPrinter{"ipp://10.0.0.7/printers/kassa", "Касса 2", false, true}};
}

// The kinds of the preview's lines, in order.
QStringList kinds(const ReceiptSettingsController& sheet) {
    QStringList out;
    for (const QVariant& line : sheet.previewLines()) out << line.toMap().value("kind").toString();
    return out;
}
QStringList texts(const ReceiptSettingsController& sheet) {
    QStringList out;
    for (const QVariant& line : sheet.previewLines()) out << line.toMap().value("text").toString();
    return out;
}

}  // namespace

class TestReceiptSettingsSheet : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    int roots = 0;
    QList<SystemPrinter> printers;

    std::unique_ptr<AppRoot> root(std::vector<vx::Override> extra = {}) {
        extra.push_back(testing::snackBarsOverride());
        extra.push_back(availablePrintersProvider.overrideWith(
            [this](vx::Ref&) -> QCoro::Task<QList<SystemPrinter>> { co_return printers; }));
        return testing::makeRoot(dir.filePath(QStringLiteral("r%1.db").arg(++roots)), std::move(extra));
    }
    std::unique_ptr<ReceiptSettingsController> sheet(AppRoot& r) {
        auto s = std::make_unique<ReceiptSettingsController>();
        s->attach(&r.container());
        return s;
    }

private slots:
    void init() { printers = twoPrinters(); }

    void copiesStayWithinOneToTen() {
        auto r = root();
        auto s = sheet(*r);
        QCOMPARE(s->copies(), 1);
        QVERIFY(!s->canDecreaseCopies());
        s->decreaseCopies();
        QCOMPARE(s->copies(), 1);
        for (int i = 0; i < 12; ++i) s->increaseCopies();
        QCOMPARE(s->copies(), 10);
        QVERIFY(!s->canIncreaseCopies());
        QVERIFY(s->canDecreaseCopies());
    }

    // Every switch on: the sample receipt whole, with the fallbacks of a session without a company.
    // Every switch off: separators, the sample lines, the total, the footer, the logo and "Velkaro".
    void previewFollowsTheSwitchesAndWidth() {
        auto r = root();
        auto s = sheet(*r);
        const QString wide(38, QChar(0x2500));
        QCOMPARE(kinds(*s), (QStringList{"title", "center", "separator", "text", "text", "text", "separator", "row",
                                         "row", "separator", "total", "text", "separator", "footer", "separator",
                                         "logo", "brand"}));
        const QStringList all = texts(*s);
        QCOMPARE(all[0], "Velkaro");
        QCOMPARE(all[1], "г. Бишкек");
        QCOMPARE(all[2], wide);
        QCOMPARE(all[3], "Чек №: 000042");
        QCOMPARE(all[4], "18.03.2026  09:30");
        QVERIFY(all[5].startsWith("Кассир: "));
        QCOMPARE(s->previewLines()[10].toMap().value("amount").toString(), "сом 800");
        QCOMPARE(all[11], "Оплата: Наличные");
        QCOMPARE(all[13], "Спасибо за покупку!");
        QCOMPARE(s->previewWidth(), 300);

        for (const QVariant& field : s->fields()) s->setField(field.toMap().value("key").toString(), false);
        QCOMPARE(kinds(*s), (QStringList{"separator", "separator", "row", "row", "separator", "total", "separator",
                                         "footer", "separator", "logo", "brand"}));
        s->setPaperWidth(58);
        QCOMPARE(texts(*s)[0], QString(28, QChar(0x2500)));
        QCOMPARE(s->previewWidth(), 220);
        s->setFooter("");
        QCOMPARE(texts(*s)[7], "Спасибо за покупку!");
    }

    // A thermal default marks no system row; choosing one makes it the non-thermal default. With no
    // system printer the manual field starts with the saved name; clearing it removes the default.
    void printerRowsAndManualName() {
        auto r = root();
        auto* printer = r->container().notifier(defaultPrinterConfigProvider);
        printer->setDefaultPrinter(QStringLiteral("Касса 2"), true);
        auto s = sheet(*r);
        QTRY_COMPARE(s->systemPrinters().size(), 2);
        const QVariantMap kassa = s->systemPrinters()[1].toMap();
        QVERIFY(kassa.value("saved").toBool());
        QVERIFY(!kassa.value("chosen").toBool());
        QCOMPARE(kassa.value("subtitle").toString(), "ipp://10.0.0.7/printers/kassa");
        QCOMPARE(s->systemPrinters()[0].toMap().value("subtitle").toString(), "Локальный");
        s->chooseSystemPrinter("Касса 2");
        QVERIFY(s->systemPrinters()[1].toMap().value("chosen").toBool());
        QVERIFY(!r->container().read(defaultPrinterConfigProvider).isThermal);

        printers.clear();
        printer->setDefaultPrinter(QStringLiteral("66:22:AA:01:5C:10"), true);
        s->refreshPrinters();
        QTRY_VERIFY(s->manualEntry());
        QCOMPARE(s->savedPrinterName(), "66:22:AA:01:5C:10");
        s->setManualPrinterName("  XP-58  ");
        QCOMPARE(r->container().read(defaultPrinterConfigProvider).printerName, std::optional<QString>("XP-58"));
        QVERIFY(!r->container().read(defaultPrinterConfigProvider).isThermal);
        s->setManualPrinterName("   ");
        QCOMPARE(r->container().read(defaultPrinterConfigProvider).printerName, std::nullopt);
        QVERIFY(!r->preferences().getString(PrinterSettingsNotifier::kPrinterKey));
    }

    // Closing without saving leaves the configuration as it was; the save hands over the working copy,
    // an empty footer as empty.
    void onlyTheSaveChangesTheConfiguration() {
        auto r = root();
        const ReceiptConfig before = r->container().read(receiptConfigProvider);
        {
            auto s = sheet(*r);
            s->setField("showCashier", false);
            s->setPaperWidth(58);
            s->setFooter("Ждём снова");
        }
        QCOMPARE(r->container().read(receiptConfigProvider), before);

        auto s = sheet(*r);
        QSignalSpy finished(s.get(), &ReceiptSettingsController::finished);
        s->setField("showCashier", false);
        s->increaseCopies();
        s->setFooter("");
        s->save();
        QCOMPARE(finished.count(), 1);
        QTRY_VERIFY(!r->container().read(receiptConfigProvider).showCashier);
        const ReceiptConfig after = r->container().read(receiptConfigProvider);
        QCOMPARE(after.printCopies, 2);
        QCOMPARE(after.footerText, QString());
        QCOMPARE(testing::snackBars().message(), "Настройки принтера и чека сохранены");
    }

    // With a system printer saved, the test receipt goes to that queue as a PDF, with the working copy's
    // switches and the footer the sheet opened with.
    void testPrintReachesThePrintServer() {
        if (qEnvironmentVariableIsEmpty("CUPS_SERVER"))
            QSKIP("no private print server (scripts/test.d/cups.sh starts one)");
        if (!printing_test::popplerInstalled()) QSKIP("poppler tools missing");
        printing_test::LoopbackPrinter device;
        const QString queue = QStringLiteral("velkaro-settings-sheet");
        QProcess lpadmin;
        lpadmin.start("lpadmin", {"-p", queue, "-E", "-v", QStringLiteral("socket://127.0.0.1:%1").arg(device.port()),
                                  "-m", "raw"});
        QVERIFY(lpadmin.waitForFinished(10000) && lpadmin.exitCode() == 0);

        auto r = root();
        r->container().notifier(defaultPrinterConfigProvider)->setDefaultPrinter(queue, false);
        auto s = sheet(*r);
        s->setFooter("Не попадёт на тест");
        s->testPrint();
        QVERIFY(settle(*s, 30000));
        QTRY_COMPARE_WITH_TIMEOUT(device.closed, 1, 30000);
        const QString text = printing_test::PdfReadBack(device.received).text();
        QVERIFY2(text.contains("Тестовая печать"), qPrintable(text));
        QVERIFY(text.contains("Тестовый товар"));
        QVERIFY(text.contains("Спасибо за покупку!"));
        QVERIFY(!text.contains("Не попадёт"));
    }

    // A thermal network default: the ESC/POS bytes reach the listener, and the connection is closed.
    void testPrintReachesTheThermalListener() {
        printing_test::LoopbackPrinter device;
        ThermalPrinterService thermal(ThermalConnectOptions{.networkPort = device.port()});
        auto r = root({thermalPrinterServiceProvider.overrideWithValue(&thermal)});
        Preferences& prefs = r->preferences();
        prefs.setString(PrinterSettingsNotifier::kPrinterKey, "127.0.0.1");
        prefs.setBool(PrinterSettingsNotifier::kIsThermalKey, true);
        prefs.setInt(PrinterSettingsNotifier::kThermalTypeKey, int(ThermalPrinterKind::network));
        r->container().invalidate(defaultPrinterConfigProvider);
        auto s = sheet(*r);
        s->setField("showCompanyName", true);
        s->testPrint();
        QVERIFY(settle(*s));
        QTRY_COMPARE_WITH_TIMEOUT(device.closed, 1, 10000);
        const QStringList lines = printing_test::visibleLines(device.received);
        QVERIFY2(lines.join('\n').contains("Тестовая печать"), qPrintable(lines.join('\n')));
        QVERIFY(lines.join('\n').contains("Тестовый товар"));
    }
};

QTEST_MAIN(TestReceiptSettingsSheet)
#include "tst_receipt_settings_sheet.moc"
