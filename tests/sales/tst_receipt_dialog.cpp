// The receipt card's lines and the receipt the printers get, for the settings and fallbacks that
// change them.

#include "screens/sales/receipt_dialog_controller.h"

#include <QTest>

using namespace velkaro;
using namespace velkaro::sales;

namespace {

// The separator drawn across the card is 38 line characters long on 80 mm paper and 28 on 58 mm;
// the expected lists below compare it character by character.
const QString kRule80 = QString(38, QChar(0x2500));
const QString kRule58 = QString(28, QChar(0x2500));
// Day, month, hour and minute all have one digit, so the expected "07.03.2026  09:05" also proves
// the zero padding.
const QDateTime kTime(QDate(2026, 3, 7), QTime(9, 5));

Warehouse warehouse(const QString& id, std::optional<QString> address) {
    Warehouse::Data d;
    d.id = id;
    d.companyId = QStringLiteral("c1");
    d.name = QStringLiteral("Склад");
    d.address = std::move(address);
    return Warehouse(std::move(d));
}

// The name doubles as the product id. The price is per unit, so 3 at 333.5 make a line of 1000.5.
SaleItemData line(const QString& name, int quantity, double price) {
    SaleItemData d;
    d.productId = name;
    d.productName = name;
    d.quantity = quantity;
    d.sellingPrice = price;
    return d;
}

// No company, no employee, a warehouse whose address is blank, "qr", an empty footer, a discount.
ReceiptHandover bare() {
    ReceiptHandover r;
    r.paymentLabel = QStringLiteral("qr");
    r.config.footerText.clear();
    r.discount = 50;
    // The total is set by hand to match the line and the discount: 1000.5 - 50 = 950.5. Both
    // amounts end in a half, so the card has to show them rounded up, as 1 001 and 951.
    r.total = 950.5;
    r.currencySymbol = QStringLiteral("сом");
    r.selectedWarehouseId = QStringLiteral("w1");
    // The selected w1 comes second, behind a warehouse with a real address. Code that took the
    // first warehouse instead of looking up the id would show "ул. Токтогула 1" and fail.
    r.warehouses = {warehouse(QStringLiteral("w0"), QStringLiteral("ул. Токтогула 1")),
                    warehouse(QStringLiteral("w1"), QStringLiteral("   "))};
    r.lines = {line(QStringLiteral("Молоко"), 3, 333.5)};
    r.receiptNumber = QStringLiteral("04211");
    return r;
}

}  // namespace

// Lets the test table carry the struct in its QVariant cells. The macro specialises a Qt template,
// so it has to stand outside the namespaces and name the type in full.
Q_DECLARE_METATYPE(velkaro::sales::ReceiptHandover)

class TestReceiptDialog : public QObject {
    Q_OBJECT
private slots:
    void cardLines_data() {
        QTest::addColumn<ReceiptHandover>("receipt");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("fallbacks, discount, qr, 80 mm")
            << bare()
            << QStringList{"Velkaro",        "г. Бишкек",       kRule80,
                           "Чек №: 04211",   "07.03.2026  09:05", "Кассир: Не указан",
                           kRule80,          "Молоко x3 | сом 1 001", kRule80,
                           "Скидка: | -сом 50", kRule80,         "ИТОГО: | сом 951",
                           "Оплата: QR / Элсом", kRule80,        "Спасибо за покупку!",
                           kRule80};

        // Starts from the same receipt and replaces each fallback with a real value. With a
        // discount of 0, both the discount row and the rule below it disappear. The total no
        // longer matches the line, which shows that the card prints the total it is given.
        ReceiptHandover named = bare();
        named.companyTitle = QStringLiteral("Тест");
        named.employeeName = QStringLiteral("Айгуль");
        named.selectedWarehouseId = QStringLiteral("w0");
        named.discount = 0;
        named.paymentLabel = QStringLiteral("Элсом");
        named.config.paperWidth = 58;
        named.config.footerText = QStringLiteral("Ждём снова");
        named.total = 1234567;
        QTest::newRow("named, no discount, 58 mm")
            << named
            << QStringList{"Тест",          "ул. Токтогула 1", kRule58,
                           "Чек №: 04211",  "07.03.2026  09:05", "Кассир: Айгуль",
                           kRule58,         "Молоко x3 | сом 1 001", kRule58,
                           "ИТОГО: | сом 1 234 567", "Оплата: Элсом", kRule58,
                           "Ждём снова",    kRule58};

        // The rules that framed the header stay when its lines are off, so two of them meet at the
        // top. The footer has no switch: its empty text still becomes the thank-you line.
        ReceiptHandover hidden = bare();
        hidden.config.showCompanyName = false;
        hidden.config.showAddress = false;
        hidden.config.showReceiptNumber = false;
        hidden.config.showDateTime = false;
        hidden.config.showCashier = false;
        hidden.config.showPaymentMethod = false;
        hidden.selectedWarehouseId = QStringLiteral("w-unknown");
        hidden.discount = 0;
        QTest::newRow("everything optional off")
            << hidden
            << QStringList{kRule80, kRule80, "Молоко x3 | сом 1 001", kRule80, "ИТОГО: | сом 951", kRule80,
                           "Спасибо за покупку!", kRule80};
    }
    void cardLines() {
        QFETCH(ReceiptHandover, receipt);
        QFETCH(QStringList, expected);
        // The time is passed in, so the result does not depend on the clock. Comparing whole lists
        // checks the order and the rules as well as the texts.
        QCOMPARE(receiptCardText(receiptCardLines(receipt, kTime)), expected);
    }

    // The printers get "Владелец" without an employee, the label as it is, and no address when it is
    // switched off; the card is 220 wide on 58 mm paper, 300 otherwise.
    void printedReceiptAndCard() {
        ReceiptHandover r = bare();
        const ReceiptData data = assembleReceipt(r, kTime);
        QCOMPARE(data.companyName, QStringLiteral("Velkaro"));
        QCOMPARE(data.cashierName, std::optional<QString>(QStringLiteral("Владелец")));
        QCOMPARE(data.paymentLabel, QStringLiteral("qr"));
        QCOMPARE(data.address, std::optional<QString>(QStringLiteral("г. Бишкек")));
        // The printers get the exact 1000.5; rounding to whole units belongs to the card's text.
        QCOMPARE(data.items, (QList<ReceiptLineItem>{{QStringLiteral("Молоко"), 3, 1000.5}}));
        QCOMPARE(data.discount, 50.0);
        QCOMPARE(data.dateTime, kTime);

        r.config.showAddress = false;
        // The address is then an absent optional, not an empty text.
        QVERIFY(!assembleReceipt(r, kTime).address);

        ReceiptDialogController wide(nullptr, r, kTime);
        QCOMPARE(wide.cardWidth(), 300);
        QCOMPARE(wide.fileName(), QStringLiteral("receipt_04211.png"));
        r.config.paperWidth = 58;
        QCOMPARE(ReceiptDialogController(nullptr, r, kTime).cardWidth(), 220);
    }
};

// Runs without a GUI application, so the test needs no display; code tested here must not create
// windows or pixmaps.
QTEST_GUILESS_MAIN(TestReceiptDialog)
#include "tst_receipt_dialog.moc"
