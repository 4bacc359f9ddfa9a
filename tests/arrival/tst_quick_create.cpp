// In-store EAN-13 codes and the checks of quick product creation.

#include "screens/arrival/quick_create_product.h"
#include "utils/barcode_generator.h"

#include <QSet>
#include <QTest>

using namespace velkaro;
using namespace velkaro::arrival;

// Lets the enum travel in a QVariant, which is how test table columns are stored. The macro
// specialises a Qt template, so it stands outside any namespace and uses the full name.
Q_DECLARE_METATYPE(velkaro::arrival::BarcodeCheck)

namespace {
// An input that passes every check, so a test can spoil one field and know which one caused the
// error. The outer spaces, the decimal comma and the decimal point are there for valuesRead.
QuickProductInput filled() {
    QuickProductInput in;
    in.name = QStringLiteral("  Молоко 1л ");
    in.barcode = QStringLiteral(" 2001234567893 ");
    in.sellingPrice = QStringLiteral("12,5");
    in.costPrice = QStringLiteral("9.75");
    in.quantity = QStringLiteral("3");
    in.minStock = QStringLiteral("2");
    return in;
}
}  // namespace

// Follows a new product from typed text to record: the barcode rules, the checks that give either
// an error or parsed values, the product built from those values, and the category lists offered
// beside them. All of it is called directly, with no screen or database.
class TestQuickCreate : public QObject {
    Q_OBJECT
private slots:
    void checkDigit_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("valid");
        // Weights 1 and 3 alternate over the first twelve digits: 20 + 3 × 23 = 89, and 1 more
        // reaches 90, so the last digit is 1.
        QTest::newRow("known retail code") << "4006381333931" << true;
        QTest::newRow("check digit 0") << "2000000000008" << true;
        // The same twelve digits call for 1, so a final 2 is refused.
        QTest::newRow("wrong check digit") << "4006381333932" << false;
        QTest::newRow("12 digits") << "400638133393" << false;
        QTest::newRow("letter") << "40063813339a1" << false;
        // The last character is an Arabic-Indic one. Its numeric value would match the check
        // digit, so only a test for ASCII digits refuses it.
        QTest::newRow("non-ASCII digit") << QString::fromUtf8("400638133393١") << false;
    }
    void checkDigit() {
        QFETCH(QString, code);
        QFETCH(bool, valid);
        QCOMPARE(isValidEan13(code), valid);
    }

    void generatedCodesAreValidInStoreCodes() {
        // A fixed seed gives the same codes on every run, so the count below cannot fail by
        // chance.
        QRandomGenerator random(42);
        QSet<QString> seen;
        for (int i = 0; i < 500; ++i) {
            const QString code = generateEAN13(&random);
            // "200", nine random digits and the check digit make up the thirteen.
            QVERIFY2(code.startsWith("200") && isValidEan13(code), qPrintable(code));
            seen.insert(code);
        }
        // 500 codes form about 125,000 pairs over a billion values, so even one repeat is
        // unlikely; a generator stuck on few values would fail.
        QVERIFY(seen.size() > 490);  // nine random digits: repeats are rare
    }

    void checksInOrder_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<BarcodeCheck>("barcodeCheck");
        QTest::addColumn<QString>("error");
        const QString ok;
        // An empty field name matches none of the replacements in checksInOrder, so the input
        // stays as filled() made it.
        QTest::newRow("all fine") << ""
                                  << "" << BarcodeCheck::unique << ok;
        // Two faults at once: the name's message must win over the duplicate barcode's, which
        // fixes the order of the checks.
        QTest::newRow("blank name") << "name"
                                    << "   " << BarcodeCheck::duplicate << "Введите название товара";
        QTest::newRow("no selling price") << "price"
                                          << " " << BarcodeCheck::unique << "Введите цену продажи";
        // A missing barcode is an error even when the check result says unique.
        QTest::newRow("no barcode") << "barcode"
                                    << "" << BarcodeCheck::unique << "Введите или сгенерируйте штрихкод";
        QTest::newRow("duplicate barcode")
            << ""
            << "" << BarcodeCheck::duplicate << "Этот штрихкод уже используется!";
        // Of the four check states used here only duplicate blocks; an unfinished or failed check
        // lets the input through.
        QTest::newRow("check not finished") << ""
                                            << "" << BarcodeCheck::open << ok;
        QTest::newRow("check failed: not blocking") << ""
                                                    << "" << BarcodeCheck::notChecked << ok;
        // Unreadable text gets a different message from a blank price; a negative price shares
        // this one.
        QTest::newRow("price letters") << "price"
                                       << "abc" << BarcodeCheck::unique << "Неверная цена продажи";
        QTest::newRow("price negative") << "price"
                                        << "-5" << BarcodeCheck::unique << "Неверная цена продажи";
        QTest::newRow("cost letters") << "cost"
                                      << "x1" << BarcodeCheck::unique << "Неверная закупочная цена";
        // Zero parses but falls below the minimum, while a negative number has its own message.
        QTest::newRow("quantity 0") << "quantity"
                                    << "0" << BarcodeCheck::unique << "Количество должно быть не меньше 1";
        QTest::newRow("quantity -3") << "quantity"
                                     << "-3" << BarcodeCheck::unique << "Количество: число не может быть отрицательным";
        // A fraction is refused, not rounded to 2 or 3.
        QTest::newRow("quantity 2.5 refused") << "quantity"
                                              << "2.5" << BarcodeCheck::unique << "Количество: введите целое число";
    }
    void checksInOrder() {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(BarcodeCheck, barcodeCheck);
        QFETCH(QString, error);
        QuickProductInput in = filled();
        if (field == "name") in.name = value;
        if (field == "price") in.sellingPrice = value;
        if (field == "cost") in.costPrice = value;
        if (field == "barcode") in.barcode = value;
        if (field == "quantity") in.quantity = value;
        QCOMPARE(checkQuickProduct(in, barcodeCheck).error, error);
    }

    void valuesRead() {
        QuickProductInput in = filled();
        auto v = checkQuickProduct(in, BarcodeCheck::unique).values;
        // Only the outer spaces go; the one inside the name stays.
        QCOMPARE(v.name, QStringLiteral("Молоко 1л"));
        QCOMPARE(v.barcode, QStringLiteral("2001234567893"));  // stored trimmed
        // Typed as "12,5": the comma is read as the decimal separator, as the point is in the cost
        // price.
        QCOMPARE(v.sellingPrice, 12.5);
        QCOMPARE(v.costPrice, std::optional<double>(9.75));
        QCOMPARE(v.quantity, 3);
        QCOMPARE(v.minStock, 2);

        // These three may be left blank, each with its own fallback.
        in.costPrice = "";
        in.quantity = "";
        in.minStock = "";
        v = checkQuickProduct(in, BarcodeCheck::unique).values;
        // A blank cost stays absent, which keeps "not entered" apart from a cost of zero.
        QCOMPARE(v.costPrice, std::nullopt);
        // Blank means one piece, although a typed 0 is refused.
        QCOMPARE(v.quantity, 1);
        QCOMPARE(v.minStock, 0);
    }

    void productBuilt() {
        QuickProductInput in = filled();
        in.description = "  Свежее ";
        const QDateTime now(QDate(2026, 3, 1), QTime(10, 0));
        const auto v = checkQuickProduct(in, BarcodeCheck::unique).values;

        Product p = buildQuickProduct(v, in, "p1", "c1", "w1", std::nullopt, now);
        QCOMPARE(p.quantity(), 0.0);  // the typed quantity goes to the receipt, not the stock
        QCOMPARE(p.warehouseId(), QStringLiteral("w1"));
        // With no category chosen the product gets this fixed id instead of an empty one.
        QCOMPARE(p.categoryId(), QStringLiteral("uncategorized"));
        QCOMPARE(p.description(), std::optional<QString>("Свежее"));
        QCOMPARE(p.b2cPrice(), std::nullopt);  // storefront off: no storefront price or text
        QCOMPARE(p.data().b2cDescription, std::nullopt);
        QVERIFY(!p.data().isPublic);

        // Storefront, category and description are read from the input when the product is built,
        // so the values checked earlier can be reused as they are.
        in.storefront = true;
        in.categoryId = "cat";
        p = buildQuickProduct(v, in, "p1", "c1", "w1", QString("http://img"), now);
        // The storefront price is the selling price, 12.5; there is no separate field for it.
        QCOMPARE(p.b2cPrice(), std::optional<double>(12.5));
        QCOMPARE(p.data().b2cDescription, std::optional<QString>("Свежее"));
        QCOMPARE(p.categoryId(), QStringLiteral("cat"));
        QCOMPARE(p.data().imageUrl, std::optional<QString>("http://img"));
        QVERIFY(p.data().isPublic);
    }

    void categoryDropdown() {
        // Without a third argument the category is top level.
        auto cat = [](const char* id, const char* name, std::optional<QString> parent = std::nullopt) {
            Category::Data d;
            d.id = id;
            d.name = name;
            d.parentId = parent;
            return Category(std::move(d));
        };
        // "dish" and its child are used by dishes; "milk" is a retail subcategory of "food".
        const QList<Category> all{cat("food", "Продукты"), cat("dish", "Блюда"), cat("soup", "Супы", "dish"),
                                  cat("milk", "Молочка", "food"), cat("gone", "Сироты", "missing")};
        // Ids of the categories dishes use; the retail list is filtered by them.
        const QSet<QString> dishes{"dish", "soup"};
        auto labels = [](const QList<CategoryChoice>& items) {
            QStringList out;
            for (const auto& c : items) out << c.label;
            return out;
        };
        // A child follows its listed parent with an arrow. One whose parent is not in the list,
        // such as "gone" with its unknown parent, still appears, without the arrow and after the
        // others, so it can be chosen.
        QCOMPARE(labels(categoryChoices(all, dishes, std::nullopt)),
                 (QStringList{"Без категории", "Продукты", "↳ Молочка", "Супы", "Сироты"}));
        // The chosen category stays listed after dishes start using it.
        QCOMPARE(labels(categoryChoices(all, dishes, QString("dish"))),
                 (QStringList{"Без категории", "Продукты", "↳ Молочка", "Блюда", "Сироты"}));
        // Only categories with no parent id qualify, which keeps the tree two levels deep. "gone"
        // is left out because it names a parent, even an unknown one, and use by dishes plays no
        // part.
        QCOMPARE(labels(parentChoices(all)), (QStringList{"Нет (основная)", "Продукты", "Блюда"}));
    }
};

QTEST_GUILESS_MAIN(TestQuickCreate)
#include "tst_quick_create.moc"
