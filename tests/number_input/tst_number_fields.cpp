// Every money and quantity field reads its text one way: a comma or a point for the decimals,
// blanks only as thousands groups, and anything else refused with a message, never read as some
// other number. One table of texts, run through each field's own path.

#include "common/number_input.h"
#include "screens/arrival/quick_create_product.h"
#include "screens/inventory/edit_product_controller.h"
#include "utils/number_validator.h"

#include <QTest>

#include <functional>

using namespace velkaro;
using namespace velkaro::arrival;
using namespace velkaro::inventory;

namespace {

// What a field made of a text: the value it goes on with, or the message that refused it.
struct Outcome {
    QVariant value;  // invalid: no value (kept, none or refused, as the row says)
    QString error;
};

QuickProductInput quickInput() {
    QuickProductInput in;
    in.name = QStringLiteral("Молоко");
    in.barcode = QStringLiteral("2001234567893");
    in.sellingPrice = QStringLiteral("100");
    return in;
}

Outcome quick(const std::function<void(QuickProductInput&)>& type,
              const std::function<QVariant(const QuickProductValues&)>& pick) {
    QuickProductInput in = quickInput();
    type(in);
    const QuickProductCheck check = checkQuickProduct(in, BarcodeCheck::unique);
    return check.error.isEmpty() ? Outcome{pick(check.values), {}} : Outcome{{}, check.error};
}

Product stored() {
    Product::Data d;
    d.id = QStringLiteral("p");
    d.name = QStringLiteral("Молоко");
    d.sellingPrice = 99.4;
    d.costPrice = 50.25;
    return Product(std::move(d));
}

Outcome editSheet(const char* property, const QString& text, bool selling) {
    EditProductController editor(nullptr, stored(), QStringLiteral("сом"));
    editor.setProperty(property, text);
    if (const QString error = editor.priceError(); !error.isEmpty()) return {{}, error};
    const Product p = editor.edited(std::nullopt);
    if (selling) return {p.sellingPrice(), {}};
    return {p.costPrice() ? QVariant(*p.costPrice()) : QVariant(), {}};
}

Outcome fieldOf(NumberValidator::Kind kind, QString text, bool groups = true) {
    NumberValidator validator;
    validator.setKind(kind);
    validator.setGroups(groups);
    int pos = 0;
    const bool acceptable = validator.validate(text, pos) == QValidator::Acceptable;
    const QString error = validator.errorFor(text);
    // The field submits exactly what it does not mark.
    if (acceptable != error.isEmpty()) return {{}, QStringLiteral("validator and message disagree")};
    if (!error.isEmpty()) return {{}, error};
    const NumberReading r = readNumber(text, kind == NumberValidator::Money ? NumberKind::money : NumberKind::quantity);
    return {r.ok() ? QVariant(r.value) : QVariant(), {}};
}

const QHash<QString, std::function<Outcome(const QString&)>>& paths() {
    static const QHash<QString, std::function<Outcome(const QString&)>> all{
        {"money field", [](const QString& t) { return fieldOf(NumberValidator::Money, t); }},
        {"quantity field", [](const QString& t) { return fieldOf(NumberValidator::Quantity, t); }},
        // The repayment's reader takes no thousands groups, so its field refuses them too.
        {"ungrouped money field", [](const QString& t) { return fieldOf(NumberValidator::Money, t, false); }},
        {"quick selling",
         [](const QString& t) {
             return quick([&](auto& in) { in.sellingPrice = t; }, [](auto& v) { return QVariant(v.sellingPrice); });
         }},
        {"quick cost",
         [](const QString& t) {
             return quick([&](auto& in) { in.costPrice = t; },
                          [](auto& v) { return v.costPrice ? QVariant(*v.costPrice) : QVariant(); });
         }},
        {"quick quantity",
         [](const QString& t) {
             return quick([&](auto& in) { in.quantity = t; }, [](auto& v) { return QVariant(double(v.quantity)); });
         }},
        {"quick min stock",
         [](const QString& t) {
             return quick([&](auto& in) { in.minStock = t; }, [](auto& v) { return QVariant(double(v.minStock)); });
         }},
        {"edit selling", [](const QString& t) { return editSheet("sellingPrice", t, true); }},
        {"edit cost", [](const QString& t) { return editSheet("costPrice", t, false); }},
    };
    return all;
}

}  // namespace

class TestNumberFields : public QObject {
    Q_OBJECT
private slots:
    void everyField_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("error");
        const QString money = QStringLiteral("Введите число, например 12,5");
        const QString whole = QStringLiteral("Введите целое число");
        const QString negative = QStringLiteral("Число не может быть отрицательным");
        const QVariant none;
        const auto add = [](const char* path, const char* text, QVariant value, QString error) {
            QTest::addRow("%s «%s»", path, text) << QString(path) << QString::fromUtf8(text) << value << error;
        };
        // The fields themselves: what they mark and what they pass on.
        for (const char* path : {"money field", "quantity field"}) {
            const bool q = QByteArray(path) == "quantity field";
            add(path, "12,5", q ? none : QVariant(12.5), q ? whole : QString());
            add(path, "12.5", q ? none : QVariant(12.5), q ? whole : QString());
            add(path, "1 250", 1250.0, {});
            add(path, "1\u00A0250", 1250.0, {});   // a copied amount's no-break blank
            add(path, "12 5", none, q ? whole : money);  // not a thousands group: a lost separator
            add(path, "abc", none, q ? whole : money);
            add(path, "1.2.3", none, q ? whole : money);
            add(path, "1e3", none, q ? whole : money);
            add(path, "-1", none, negative);
            add(path, "", none, {});
        }
        add("money field", ",5", 0.5, {});
        add("money field", "7.", 7.0, {});
        add("money field", "1 250,75", 1250.75, {});
        add("quantity field", "99999999999", none, QStringLiteral("Слишком большое число"));
        add("money field", "1,2,3", none, money);
        add("ungrouped money field", "12,5", 12.5, {});
        add("ungrouped money field", "12.5", 12.5, {});
        add("ungrouped money field", " 12,5 ", 12.5, {});  // blanks around the number are no group
        add("ungrouped money field", "1 000", none, money);
        add("ungrouped money field", "1\u00A0000", none, money);
        add("ungrouped money field", "1,2,3", none, money);
        add("ungrouped money field", "abc", none, money);
        add("ungrouped money field", "-5", none, negative);
        add("ungrouped money field", "", none, {});

        // Quick creation: a refused price is named; an empty cost is none, quantity 1, minimum 0.
        add("quick selling", "12,5", 12.5, {});
        add("quick selling", "12.5", 12.5, {});
        add("quick selling", "1 250", 1250.0, {});
        add("quick selling", "abc", none, "Неверная цена продажи");
        add("quick selling", "1.2.3", none, "Неверная цена продажи");
        add("quick selling", "-1", none, "Неверная цена продажи");
        add("quick selling", "", none, "Введите цену продажи");
        add("quick cost", "12,5", 12.5, {});
        add("quick cost", "12.5", 12.5, {});
        add("quick cost", "1 250", 1250.0, {});
        add("quick cost", "abc", none, "Неверная закупочная цена");
        add("quick cost", "1.2.3", none, "Неверная закупочная цена");
        add("quick cost", "-1", none, "Неверная закупочная цена");
        add("quick cost", "", none, {});
        add("quick quantity", "12,5", none, "Количество: введите целое число");
        add("quick quantity", "12.5", none, "Количество: введите целое число");
        add("quick quantity", "1 250", 1250.0, {});
        add("quick quantity", "abc", none, "Количество: введите целое число");
        add("quick quantity", "1.2.3", none, "Количество: введите целое число");
        add("quick quantity", "-1", none, "Количество: число не может быть отрицательным");
        add("quick quantity", "0", none, "Количество должно быть не меньше 1");
        add("quick quantity", "", 1.0, {});
        add("quick min stock", "12,5", none, "Мин. остаток: введите целое число");
        add("quick min stock", "1 250", 1250.0, {});
        add("quick min stock", "abc", none, "Мин. остаток: введите целое число");
        add("quick min stock", "-1", none, "Мин. остаток: число не может быть отрицательным");
        add("quick min stock", "", 0.0, {});

        // The edit sheet: a refused price stops the save; an empty selling price keeps the old one,
        // an empty cost stores none.
        add("edit selling", "12,5", 12.5, {});
        add("edit selling", "12.5", 12.5, {});
        add("edit selling", "1 250", 1250.0, {});
        add("edit selling", "abc", none, "Цена продажи: " + money.toLower());
        add("edit selling", "1.2.3", none, "Цена продажи: " + money.toLower());
        add("edit selling", "-1", none, "Цена продажи: " + negative.toLower());
        add("edit selling", "", 99.4, {});
        add("edit cost", "12,5", 12.5, {});
        add("edit cost", "12.5", 12.5, {});
        add("edit cost", "1 250", 1250.0, {});
        add("edit cost", "abc", none, "Себестоимость: " + money.toLower());
        add("edit cost", "1.2.3", none, "Себестоимость: " + money.toLower());
        add("edit cost", "-1", none, "Себестоимость: " + negative.toLower());
        add("edit cost", "", none, {});
    }
    void everyField() {
        QFETCH(QString, path);
        QFETCH(QString, text);
        QFETCH(QVariant, value);
        QFETCH(QString, error);
        const Outcome got = paths().value(path)(text);
        QCOMPARE(got.error, error);
        QCOMPARE(got.value, value);
    }

    // The edit sheet starts with every decimal, so a save that leaves the prices alone stores them
    // as they were, and the text reads back through the same rule.
    void editSheetKeepsDecimals() {
        EditProductController editor(nullptr, stored(), QStringLiteral("сом"));
        QCOMPARE(editor.property("sellingPrice").toString(), QStringLiteral("99.4"));
        QCOMPARE(editor.property("costPrice").toString(), QStringLiteral("50.25"));
        QCOMPARE(editor.priceError(), QString());
        const Product saved = editor.edited(std::nullopt);
        QCOMPARE(saved.sellingPrice(), 99.4);
        QCOMPARE(saved.costPrice(), std::optional<double>(50.25));
    }

    // Field texts never take an exponent form, which no field would read back.
    void fieldTextsReadBack_data() {
        QTest::addColumn<double>("value");
        QTest::newRow("large") << 1234567.0;
        QTest::newRow("kopecks") << 0.05;
        QTest::newRow("long fraction") << 12.345;
    }
    void fieldTextsReadBack() {
        QFETCH(double, value);
        const QString text = numberFieldText(value);
        QVERIFY2(!text.contains(u'e'), qPrintable(text));
        QCOMPARE(parseMoney(text), std::optional<double>(value));
    }
};

QTEST_GUILESS_MAIN(TestNumberFields)
#include "tst_number_fields.moc"
