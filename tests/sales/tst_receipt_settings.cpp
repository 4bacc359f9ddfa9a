// What the receipt paths share: the stored receipt settings of a company, the device's default printer,
// the receipt number, the payment label and the amount text.

#include "data/preferences.h"
#include "providers/auth_provider.h"
#include "providers/payment_methods_provider.h"
#include "providers/preferences_provider.h"
#include "providers/receipt_settings_provider.h"
#include "support/run_task.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace velkaro;

namespace {

// The id matters most here, because it becomes part of the key the receipt settings are stored
// under: "c1" gives "receipt_config_c1".
Company company(const QString& id) {
    Company::Data d;
    d.id = id;
    d.title = id;
    return Company(std::move(d));
}

// Stands in for the signed-in company. As a state provider it can be changed in the middle of a
// test, and whatever watches it is then computed again.
const vx::StateProvider<std::optional<Company>> testCompany{
    "testCompany", [](vx::Ref&) { return std::optional<Company>(company("c1")); }};

// A few sale ids and the numbers their receipts carry, on every machine and in every run.
const QList<QPair<QString, QString>> kReceiptNumbers{
    {"3f2b8c1e-6a4d-4e2f-9b7a-1c0d5e6f7a8b", "2766265694"},
    {"6f1c2a7e-0d4b-4c1e-9a51-3d2f00000501", "448586426"},
    {"Чек", "3262564941"},
    {"", "2166136261"},
};

// The company is fixed to "c1"; passing false for active gives a method that must not be offered.
PaymentMethod method(const QString& id, const QString& name, bool active = true) {
    PaymentMethod::Data d;
    d.id = id;
    d.companyId = "c1";
    d.name = name;
    d.isActive = active;
    return PaymentMethod(std::move(d));
}

}  // namespace

class TestReceiptSettings : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_files = 0;

    // Each call gets a file of its own, prefs-1.ini, prefs-2.ini and so on, so what one row or
    // test stores cannot reach the next. The temporary directory removes the files at the end.
    std::unique_ptr<Preferences> freshPreferences() {
        return std::make_unique<Preferences>(m_dir.filePath(QStringLiteral("prefs-%1.ini").arg(++m_files)));
    }

private slots:
    // Both columns are JSON text. Comparing the loaded settings in their stored form checks all
    // nine fields at once, and also pins the names and order of the keys.
    void storedReceiptConfig_data() {
        QTest::addColumn<QString>("stored");  // null: nothing stored
        QTest::addColumn<QString>("config");  // the loaded settings as their stored text
        // Taken from the code under test, so rows that use it just say "same as the defaults". The
        // row "the defaults" spells the values out, and is the one to edit when a default changes
        // on purpose.
        const QString defaults = ReceiptConfig().toJsonText();
        QTest::newRow("nothing stored") << QString() << defaults;
        QTest::newRow("the defaults")
            << QString()
            << "{\"showCompanyName\":true,\"showAddress\":true,\"showDateTime\":true,\"showCashier\":true,"
               "\"showReceiptNumber\":true,\"showPaymentMethod\":true,\"paperWidth\":80,"
               "\"footerText\":\"Спасибо за покупку!\",\"printCopies\":1}";
        // Missing keys are filled in one by one: the stored address flag and width survive next to
        // the defaults.
        QTest::newRow("a missing flag is on")
            << "{\"showAddress\":false,\"paperWidth\":58}"
            << "{\"showCompanyName\":true,\"showAddress\":false,\"showDateTime\":true,\"showCashier\":true,"
               "\"showReceiptNumber\":true,\"showPaymentMethod\":true,\"paperWidth\":58,"
               "\"footerText\":\"Спасибо за покупку!\",\"printCopies\":1}";
        // A value of the wrong type is treated more harshly than a missing one. The valid
        // showCashier false is lost along with the bad copies, and the cashier is shown again.
        QTest::newRow("copies as text discard everything")
            << "{\"showCashier\":false,\"printCopies\":\"2\"}" << defaults;
        // 0 is not read as false; flags have to be JSON booleans.
        QTest::newRow("a flag as a number discards everything") << "{\"showCashier\":0}" << defaults;
        // 58.5 is not cut down to 58, which would have switched to the narrow layout.
        QTest::newRow("a width with a fraction discards everything") << "{\"paperWidth\":58.5}" << defaults;
        QTest::newRow("a footer that is no text discards everything") << "{\"footerText\":null}" << defaults;
        // The closing brace is missing, so parsing fails; the next row parses but holds an array.
        QTest::newRow("not JSON") << "{\"showCashier\":false" << defaults;
        QTest::newRow("not an object") << "[false]" << defaults;
        // A whole number out of range is corrected, not discarded: copies are held between 1 and
        // 10. The empty footer is kept as stored; the thank-you text replaces it later, when the
        // card's lines are built.
        QTest::newRow("0 copies print one")
            << "{\"printCopies\":0,\"footerText\":\"\"}"
            << "{\"showCompanyName\":true,\"showAddress\":true,\"showDateTime\":true,\"showCashier\":true,"
               "\"showReceiptNumber\":true,\"showPaymentMethod\":true,\"paperWidth\":80,\"footerText\":\"\","
               "\"printCopies\":1}";
        QTest::newRow("25 copies print ten")
            << "{\"printCopies\":25}"
            << "{\"showCompanyName\":true,\"showAddress\":true,\"showDateTime\":true,\"showCashier\":true,"
               "\"showReceiptNumber\":true,\"showPaymentMethod\":true,\"paperWidth\":80,"
               "\"footerText\":\"Спасибо за покупку!\",\"printCopies\":10}";
    }
    void storedReceiptConfig() {
        QFETCH(QString, stored);
        QFETCH(QString, config);
        auto preferences = freshPreferences();
        // A null string means that the key is not written at all, which differs from storing an
        // empty text. Writing comes before the notifier is made, as its state is read straight
        // away.
        if (!stored.isNull()) preferences->setString(QStringLiteral("receipt_config_c1"), stored);
        QCOMPARE(ReceiptConfigNotifier(preferences.get(), QStringLiteral("c1")).state().toJsonText(), config);
    }

    // Just 58 chooses the narrow layout. 0 is smaller and still wide, so a plain "less than"
    // comparison would fail here.
    void paperWidthChoosesTheLayout() {
        for (const auto& [width, narrow] :
             QList<QPair<int, bool>>{{58, true}, {72, false}, {80, false}, {0, false}})
            QCOMPARE(ReceiptConfig{.paperWidth = width}.isNarrow(), narrow);
    }

    // The settings follow the signed-in company: saved under its key, read back by a new notifier,
    // kept in memory only without a company.
    void configBelongsToTheCompany() {
        // Declared before the container, so it is destroyed after it; the container's override
        // holds a raw pointer to these preferences.
        auto preferences = freshPreferences();
        vx::ProviderContainer container(
            {sharedPreferencesProvider.overrideWithValue(preferences.get()),
             currentCompanyProvider.overrideWith([](vx::Ref& ref) { return ref.watch(testCompany); })});
        ReceiptConfig narrow;
        narrow.paperWidth = 58;
        // The quotation marks and the Cyrillic letters have to survive the trip through JSON text
        // and back.
        narrow.footerText = QStringLiteral("Рахмат! \"Ждём снова\"");
        runTask(container.notifier(receiptConfigProvider)->updateConfig(narrow));
        QCOMPARE(container.read(receiptConfigProvider), narrow);
        QCOMPARE(preferences->getString("receipt_config_c1"), std::optional(narrow.toJsonText()));
        QCOMPARE(ReceiptConfigNotifier(preferences.get(), QStringLiteral("c1")).state(), narrow);

        // Nothing is stored for c2, so it starts from the defaults; the settings of c1 must not
        // leak over.
        container.setState(testCompany, company("c2"));
        QCOMPARE(container.read(receiptConfigProvider), ReceiptConfig());
        container.setState(testCompany, std::nullopt);
        ReceiptConfig twoCopies;
        twoCopies.printCopies = 2;
        runTask(container.notifier(receiptConfigProvider)->updateConfig(twoCopies));
        QCOMPARE(container.read(receiptConfigProvider).printCopies, 2);
        // The change made without a company must not land under the key of the company that was
        // current before.
        QVERIFY(!preferences->getString("receipt_config_c2"));
        container.setState(testCompany, company("c1"));
        // Returning to c1 loads its stored settings again, and the two copies kept in memory are
        // gone.
        QCOMPARE(container.read(receiptConfigProvider), narrow);
    }

    // A null printer text stands for "no printer chosen". The kind is the enum's number: 0
    // bluetooth, 1 USB, 2 network. 17 is the default code page.
    void storedPrinter_data() {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QString>("printer");
        QTest::addColumn<bool>("thermal");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("codePage");
        QTest::newRow("nothing stored") << QVariantMap{} << QString() << false << 0 << 17;
        QTest::newRow("a USB thermal printer") << QVariantMap{{"velkaro_default_printer", "XP-58"},
                                                              {"velkaro_printer_is_thermal", true},
                                                              {"velkaro_thermal_printer_type", 1},
                                                              {"velkaro_thermal_code_page", 59}}
                                               << "XP-58" << true << 1 << 59;
        QTest::newRow("a network printer")
            << QVariantMap{{"velkaro_thermal_printer_type", 2}} << QString() << false << 2 << 17;
        // Numbers outside the enum, above or below, fall back to bluetooth instead of being cast
        // to a kind that does not exist.
        QTest::newRow("kind 7 is bluetooth")
            << QVariantMap{{"velkaro_thermal_printer_type", 7}} << QString() << false << 0 << 17;
        QTest::newRow("kind -1 is bluetooth")
            << QVariantMap{{"velkaro_thermal_printer_type", -1}} << QString() << false << 0 << 17;
        QTest::newRow("a missing flag is false")
            << QVariantMap{{"velkaro_default_printer", "Office"}} << "Office" << false << 0 << 17;
        // 300 is more than 255, the largest value of one byte, so 17 is used instead.
        QTest::newRow("a code page beyond one byte is the default")
            << QVariantMap{{"velkaro_thermal_code_page", 300}} << QString() << false << 0 << 17;
    }
    void storedPrinter() {
        QFETCH(QVariantMap, stored);
        QFETCH(QString, printer);
        QFETCH(bool, thermal);
        QFETCH(int, kind);
        QFETCH(int, codePage);
        auto preferences = freshPreferences();
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            // The setter follows the exact type of the stored value. Asking whether the value can
            // be converted would not do, since a bool also converts to an int.
            if (it.value().typeId() == QMetaType::Bool)
                preferences->setBool(it.key(), it.value().toBool());
            else if (it.value().typeId() == QMetaType::Int)
                preferences->setInt(it.key(), it.value().toInt());
            else
                preferences->setString(it.key(), it.value().toString());
        }
        const PrinterConfigData c = PrinterSettingsNotifier(preferences.get()).state();
        QCOMPARE(c.printerName.value_or(QString()), printer);
        // The line above turns a missing name into a null text; this one makes sure the name is
        // really absent and not merely empty.
        QCOMPARE(c.printerName.has_value(), !printer.isNull());
        QCOMPARE(c.isThermal, thermal);
        QCOMPARE(int(c.thermalType), kind);
        QCOMPARE(c.thermalCodePage, codePage);
    }

    void choosingTheDefaultPrinter() {
        auto preferences = freshPreferences();
        // Starts as a network printer with code page 59, to show which of the two survives a new
        // choice of printer.
        preferences->setInt("velkaro_thermal_printer_type", 2);
        preferences->setInt("velkaro_thermal_code_page", 59);
        vx::ProviderContainer container({sharedPreferencesProvider.overrideWithValue(preferences.get())});
        QCOMPARE(container.read(defaultPrinterConfigProvider).thermalType, ThermalPrinterKind::network);

        // No kind is given, so it becomes bluetooth and replaces the stored network kind, in the
        // state and in the preferences. The code page is not part of the choice and stays 59.
        container.notifier(defaultPrinterConfigProvider)
            ->setDefaultPrinter(QStringLiteral("66:22:AA:01"), true);
        QCOMPARE(container.read(defaultPrinterConfigProvider),
                 (PrinterConfigData{QStringLiteral("66:22:AA:01"), true, ThermalPrinterKind::bluetooth, 59}));
        QCOMPARE(preferences->getString("velkaro_default_printer"), std::optional<QString>("66:22:AA:01"));
        QCOMPARE(preferences->getBool("velkaro_printer_is_thermal"), std::optional(true));
        QCOMPARE(preferences->getInt("velkaro_thermal_printer_type"), std::optional(0));

        // No name: the three keys go, the flag given stays in the state.
        container.notifier(defaultPrinterConfigProvider)->setDefaultPrinter(std::nullopt, true);
        QCOMPARE(container.read(defaultPrinterConfigProvider),
                 (PrinterConfigData{std::nullopt, true, ThermalPrinterKind::bluetooth, 59}));
        for (const char* key :
             {"velkaro_default_printer", "velkaro_printer_is_thermal", "velkaro_thermal_printer_type"})
            QVERIFY2(!preferences->containsKey(QLatin1String(key)), key);
        // A new notifier finds no thermal flag and reads false, while the running one still says
        // true. The code page key was not removed, so 59 is loaded again.
        QCOMPARE(PrinterSettingsNotifier(preferences.get()).state(),
                 (PrinterConfigData{std::nullopt, false, ThermalPrinterKind::bluetooth, 59}));
    }

    void receiptNumbers() {
        for (const auto& [saleId, number] : kReceiptNumbers) QCOMPARE(receiptNumberForSale(saleId), number);
        // Numbers are padded with zeros to five digits and never cut: 42 becomes 00042, while
        // 1234567 keeps its seven digits. The last case is the largest unsigned 32-bit value,
        // which would come out negative if it passed through a signed int.
        QCOMPARE(formatReceiptNumber(0), "00000");
        QCOMPARE(formatReceiptNumber(42), "00042");
        QCOMPARE(formatReceiptNumber(1234567), "1234567");
        QCOMPARE(formatReceiptNumber(4294967295u), "4294967295");
    }

    // Another process (another hash seed for Qt's own hashes) numbers the same sales alike.
    void receiptNumbersAreTheSameInAnotherProcess() {
        // The test runs its own program again, and this variable tells the child which role it
        // has. The child writes its numbers and returns here; without this return it would start a
        // child of its own, and so on without end.
        const QString out = qEnvironmentVariable("VELKARO_RECEIPT_NUMBERS_OUT");
        if (!out.isEmpty()) {
            QFile file(out);
            QVERIFY(file.open(QIODevice::WriteOnly));
            for (const auto& pair : kReceiptNumbers)
                file.write((receiptNumberForSale(pair.first) + u'\n').toUtf8());
            return;
        }
        const QString path = m_dir.filePath(QStringLiteral("numbers.txt"));
        QProcess child;
        // The child inherits the whole environment and gets one variable more, so it runs under
        // the same conditions as its parent.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELKARO_RECEIPT_NUMBERS_OUT"), path);
        child.setProcessEnvironment(env);
        // The function name as argument makes the child run this one test. It must change together
        // with the name of the function.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("receiptNumbersAreTheSameInAnotherProcess")});
        QVERIFY(child.waitForFinished(30000));
        // A Qt Test program exits with the number of failed tests, so 0 also means that the child
        // could open its file.
        QCOMPARE(child.exitCode(), 0);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList expected;
        for (const auto& pair : kReceiptNumbers) expected << receiptNumberForSale(pair.first);
        // The file ends with a newline, which would leave an empty last part; skipping empty parts
        // keeps the lists equal in length.
        QCOMPARE(QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts), expected);
    }

    // An id is looked up among the methods on offer, and cash is the answer when it is not found.
    // Which methods are on offer depends on whether the company's list has loaded.
    void paymentLabels_data() {
        QTest::addColumn<bool>("debt");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("label");
        QTest::newRow("debt wins") << true << "m1" << true << "В долг";
        QTest::newRow("a company method") << false << "m2" << true << "Элсом";
        QTest::newRow("the first of two with the id") << false << "m1" << true << "Мбанк";
        QTest::newRow("a switched-off method is not offered") << false << "m3" << true << "Наличные";
        QTest::newRow("unknown id") << false << "nope" << true << "Наличные";
        // Once the company's methods are loaded they replace the built-in ones, so "card" is
        // unknown here and falls back to cash. The next row finds it because the list is still
        // loading.
        QTest::newRow("card is no company method") << false << "card" << true << "Наличные";
        QTest::newRow("built-in card while loading") << false << "card" << false << "Карта";
        QTest::newRow("built-in cash while loading") << false << "cash" << false << "Наличные";
        QTest::newRow("a company method while loading") << false << "m2" << false << "Наличные";
    }
    void paymentLabels() {
        QFETCH(bool, debt);
        QFETCH(QString, chosen);
        QFETCH(bool, loaded);
        QFETCH(QString, label);
        // The list holds m1 twice and a switched-off m3, for the rows about duplicates and
        // inactive methods.
        const PaymentMethodsState state =
            loaded ? PaymentMethodsState::data({method("m1", "Мбанк"), method("m2", "Элсом"),
                                                method("m3", "О!Деньги", false), method("m1", "Мбанк 2")})
                   : PaymentMethodsState::loading();
        QCOMPARE(paymentLabel(debt, chosen, paymentMethodsInUse(state)), label);
        // A failed load offers the built-ins as loading does.
        if (!loaded)
            QCOMPARE(
                paymentLabel(debt, chosen, paymentMethodsInUse(PaymentMethodsState::error("disk I/O error"))),
                label);
    }

    // Known codes become readable names and other labels pass through unchanged, the empty one
    // too. This is for the screen; the printed receipt keeps "qr" as it is.
    void onScreenPaymentLine() {
        const QList<QPair<QString, QString>> cases{{"cash", "Наличные"}, {"card", "Карта"},
                                                   {"qr", "QR / Элсом"}, {"debt", "В долг"},
                                                   {"Элсом", "Элсом"},   {"", ""}};
        for (const auto& [label, shown] : cases) QCOMPARE(paymentDisplayLabel(label), shown);
    }

    // Amounts are rounded to whole units first and grouped in threes afterwards, so 999.99 becomes
    // 1000 and then "1 000". Halves round away from zero, and -0.4 must give "0", not "-0".
    void amounts_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("fraction rounds up") << 999.99 << "1 000";
        QTest::newRow("thousand") << 1000.0 << "1 000";
        QTest::newRow("million") << 1000000.0 << "1 000 000";
        QTest::newRow("seven digits") << 1234567.0 << "1 234 567";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("negative") << -1234.0 << "-1 234";
        QTest::newRow("negative half away from zero") << -0.5 << "-1";
        QTest::newRow("small negative is 0") << -0.4 << "0";
    }
    void amounts() {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(formatWholeNumber(amount), text);
        // The currency comes before the sign: -1234 reads "сом -1 234". The card's discount row is
        // built differently, with the minus in front of the currency.
        QCOMPARE(receiptAmountText(amount, QStringLiteral("сом")), QStringLiteral("сом ") + text);
    }
};

// A core application is enough here, and the test that starts a child needs it to find the path of
// its own program.
QTEST_GUILESS_MAIN(TestReceiptSettings)
#include "tst_receipt_settings.moc"
