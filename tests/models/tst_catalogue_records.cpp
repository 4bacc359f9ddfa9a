/*
 * Pins down how Product, Category, Client and Service are built from rows, and how all but Service
 * compare for equality. Rows come in two shapes, local SQLite maps and parsed backend JSON, and go
 * through fromJson; the tests then check the getters, the derived stock and margin values, and the
 * JSON written by toJson. The table-driven tests pair a _data slot, which declares columns and
 * adds rows, with a slot of the same name that Qt Test runs once per row. No state is shared
 * between tests, so their order does not matter.
 */
#include "models/category.h"
#include "models/client.h"
#include "models/product.h"
#include "models/service.h"
#include "record_test_util.h"

#include <QTest>

using namespace velkaro;

namespace {

// Builds a product from a local-style row. An invalid QVariant leaves its key out altogether, so
// the product sees a missing column, not a null one; pass QVariant() or {} to exercise the
// fallback thresholds.
Product stocked(int minStock, QVariant criticalMin, QVariant maxStock, int quantity) {
    QVariantMap row{
        {"id", "p1"}, {"name", "Чай"}, {"min_stock", qint64(minStock)}, {"quantity", qint64(quantity)}};
    if (criticalMin.isValid()) row.insert("critical_min", criticalMin);
    if (maxStock.isValid()) row.insert("max_stock", maxStock);
    return Product::fromJson(row);
}

}  // namespace

// Qt Test finds the tests as private slots through the meta-object, so a new test must be declared
// in this section, and a data slot must carry its test's exact name plus _data.
class TestCatalogueRecords : public QObject {
    Q_OBJECT
private slots:
    // Without a stored critical minimum the expected values follow a fifth of min_stock rounded
    // up, but at least 1: 5 gives 1, 6 gives 2, 11 gives 3, and 0 or -3 still give 1. The pairs
    // 5/6 and 10/11 sit on either side of a rounding step. A stored value replaces the rule, even
    // when it is 0.
    void effectiveCriticalMin_data() {
        QTest::addColumn<int>("minStock");
        QTest::addColumn<QVariant>("criticalMin");
        QTest::addColumn<int>("expected");
        QTest::newRow("min 0") << 0 << QVariant() << 1;
        QTest::newRow("min -3") << -3 << QVariant() << 1;
        QTest::newRow("min 1") << 1 << QVariant() << 1;
        QTest::newRow("min 5") << 5 << QVariant() << 1;
        QTest::newRow("min 6") << 6 << QVariant() << 2;
        QTest::newRow("min 10") << 10 << QVariant() << 2;
        QTest::newRow("min 11") << 11 << QVariant() << 3;
        QTest::newRow("min 100") << 100 << QVariant() << 20;
        QTest::newRow("set critical wins") << 100 << QVariant(qint64(7)) << 7;
        QTest::newRow("set critical 0") << 10 << QVariant(qint64(0)) << 0;
    }
    void effectiveCriticalMin() {
        QFETCH(int, minStock);
        QFETCH(QVariant, criticalMin);
        QFETCH(int, expected);
        // Quantity 0 is a filler here, as the threshold is expected to depend on the two minimums.
        QCOMPARE(stocked(minStock, criticalMin, {}, 0).effectiveCriticalMin(), expected);
    }

    // Rows come in pairs around a border, since the borders are inclusive: a quantity equal to the
    // critical minimum is critical, one equal to min_stock is low, and one equal to the maximum is
    // still normal. With min 10 and nothing else set, 2 is critical, 3 to 10 low, 11 to 50 normal
    // and 51 excess.
    void stockZone_data() {
        QTest::addColumn<int>("minStock");
        QTest::addColumn<QVariant>("criticalMin");
        QTest::addColumn<QVariant>("maxStock");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<StockZone>("zone");
        // With min 0 the critical threshold is still 1, so a quantity of 1 is critical although it
        // lies above the minimum. No low band is left, and 2 is already normal.
        QTest::newRow("min 0, qty 1") << 0 << QVariant() << QVariant() << 1 << StockZone::critical;
        QTest::newRow("min 0, qty 2") << 0 << QVariant() << QVariant() << 2 << StockZone::normal;
        // Without max_stock the upper border is 100 for min 0, while the min 10 rows below put it
        // at 50, five times the minimum. A plain multiple would make the border 0 here and turn
        // any normal stock into excess.
        QTest::newRow("min 0, qty 100") << 0 << QVariant() << QVariant() << 100 << StockZone::normal;
        QTest::newRow("min 0, qty 101") << 0 << QVariant() << QVariant() << 101 << StockZone::excess;
        QTest::newRow("min 10, qty 2") << 10 << QVariant() << QVariant() << 2 << StockZone::critical;
        QTest::newRow("min 10, qty 3") << 10 << QVariant() << QVariant() << 3 << StockZone::low;
        QTest::newRow("min 10, qty 10") << 10 << QVariant() << QVariant() << 10 << StockZone::low;
        QTest::newRow("min 10, qty 11") << 10 << QVariant() << QVariant() << 11 << StockZone::normal;
        QTest::newRow("min 10, qty 50") << 10 << QVariant() << QVariant() << 50 << StockZone::normal;
        QTest::newRow("min 10, qty 51") << 10 << QVariant() << QVariant() << 51 << StockZone::excess;
        // An explicit maximum replaces the derived one: with min 10, 21 pieces are excess here,
        // though the derived border would have been 50.
        const QVariant five(qint64(5)), twenty(qint64(20));
        QTest::newRow("crit 5 max 20, qty 5") << 10 << five << twenty << 5 << StockZone::critical;
        QTest::newRow("crit 5 max 20, qty 6") << 10 << five << twenty << 6 << StockZone::low;
        QTest::newRow("crit 5 max 20, qty 20") << 10 << five << twenty << 20 << StockZone::normal;
        QTest::newRow("crit 5 max 20, qty 21") << 10 << five << twenty << 21 << StockZone::excess;
        // A critical minimum may be negative and is compared as it stands: -11 is below -10, hence
        // critical.
        QTest::newRow("oversold") << 0 << QVariant(qint64(-10)) << QVariant() << -11 << StockZone::critical;
        QTest::newRow("oversold, plain") << 10 << QVariant() << QVariant() << -4 << StockZone::critical;
    }
    void stockZone() {
        QFETCH(int, minStock);
        QFETCH(QVariant, criticalMin);
        QFETCH(QVariant, maxStock);
        QFETCH(int, quantity);
        QFETCH(StockZone, zone);
        QCOMPARE(stocked(minStock, criticalMin, maxStock, quantity).stockZone(), zone);
    }

    // The margin is a percentage of the selling price, not of the cost: (100 - 80) / 100 gives 20,
    // and a cost of 120 gives -20. An invalid expected value stands for no margin at all, which
    // applies when the cost is missing or 0 and when the selling price is 0 or negative.
    void margin_data() {
        QTest::addColumn<QVariant>("cost");
        QTest::addColumn<double>("selling");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("20 %") << QVariant(80.0) << 100.0 << QVariant(20.0);
        QTest::newRow("loss") << QVariant(120.0) << 100.0 << QVariant(-20.0);
        QTest::newRow("cost 0") << QVariant(0.0) << 100.0 << QVariant();
        QTest::newRow("no cost") << QVariant() << 100.0 << QVariant();
        QTest::newRow("selling 0") << QVariant(80.0) << 0.0 << QVariant();
        QTest::newRow("selling negative") << QVariant(80.0) << -5.0 << QVariant();
    }
    void margin() {
        QFETCH(QVariant, cost);
        QFETCH(double, selling);
        QFETCH(QVariant, expected);
        QVariantMap row{{"id", "p"}, {"name", "n"}, {"selling_price", selling}};
        if (cost.isValid()) row.insert("cost_price", cost);
        const auto m = Product::fromJson(row).margin();
        // Presence is compared first, because a failed QCOMPARE returns from the slot; the value
        // is then read just when there is one.
        QCOMPARE(m.has_value(), expected.isValid());
        if (m) QCOMPARE(*m, expected.toDouble());
    }

    // Price and stock limits can arrive under a local name (selling_price, min_stock, max_stock)
    // or a backend name (price, min_quantity, max_quantity). The local name takes precedence when
    // it holds a value; a null there counts as missing and lets the backend name through.
    void priceFromLocalOrBackendName_data() {
        QTest::addColumn<QVariantMap>("row");
        QTest::addColumn<double>("price");
        QTest::addColumn<int>("minStock");
        QTest::addColumn<QVariant>("maxStock");
        QTest::newRow("backend names")
            << backendRow(R"({"id":"p","name":"n","price":120,"min_quantity":4,"max_quantity":40})")
                   .toVariantMap()
            << 120.0 << 4 << QVariant(40);
        QTest::newRow("local names") << localRow({{"id", "p"},
                                                  {"name", "n"},
                                                  {"selling_price", 99.5},
                                                  {"min_stock", qint64(3)},
                                                  {"max_stock", qint64(30)}})
                                     << 99.5 << 3 << QVariant(30);
        // With neither stock name present, the minimum reads as 0 while the maximum stays empty,
        // so an unset maximum can be told from a maximum of 0.
        QTest::newRow("local zero, no backend key")
            << localRow({{"id", "p"}, {"name", "n"}, {"selling_price", 0.0}}) << 0.0 << 0 << QVariant();
        // QVariant::fromValue(nullptr) is a valid variant that holds null, as a NULL column would,
        // unlike the invalid QVariant() used for absent values elsewhere in these tables.
        QTest::newRow("local null falls back") << localRow({{"id", "p"},
                                                            {"name", "n"},
                                                            {"selling_price", QVariant::fromValue(nullptr)},
                                                            {"price", 50.0},
                                                            {"min_stock", QVariant::fromValue(nullptr)},
                                                            {"min_quantity", qint64(2)}})
                                               << 50.0 << 2 << QVariant();
        QTest::newRow("local name wins") << localRow({{"id", "p"},
                                                      {"name", "n"},
                                                      {"selling_price", 10.0},
                                                      {"price", 50.0},
                                                      {"max_stock", qint64(9)},
                                                      {"max_quantity", qint64(90)}})
                                         << 10.0 << 0 << QVariant(9);
        // Fractions are cut off, not rounded: 7.9 becomes 7. The row also has no price under
        // either name, which reads as 0.
        QTest::newRow("integer quantity cut")
            << backendRow(R"({"id":"p","name":"n","min_stock":7.9})").toVariantMap() << 0.0 << 7
            << QVariant();
    }
    void priceFromLocalOrBackendName() {
        QFETCH(QVariantMap, row);
        QFETCH(double, price);
        QFETCH(int, minStock);
        QFETCH(QVariant, maxStock);
        const Product p = Product::fromJson(row);
        QCOMPARE(p.sellingPrice(), price);
        QCOMPARE(p.minStock(), minStock);
        QCOMPARE(p.maxStock().has_value(), maxStock.isValid());
        if (maxStock.isValid()) QCOMPARE(*p.maxStock(), maxStock.toInt());
    }

    // An ingredient's stock keeps its fraction from the local row and from the backend's numeric.
    void fractionalStockReads() {
        QCOMPARE(Product::fromJson(QVariantMap{{"id", "i"}, {"name", "Мука"}, {"quantity", 9.55}}).quantity(), 9.55);
        QCOMPARE(Product::fromJson(backendRow(R"({"id":"i","name":"Мука","quantity":0.45})")).quantity(), 0.45);
        QCOMPARE(Product::fromJson(QVariantMap{{"id", "p"}, {"name", "Чай"}, {"quantity", qint64(7)}}).quantity(), 7.0);
    }

    // A flag is true for boolean true or a number whose whole part is 1, so 1.7 passes and 2 does
    // not. This is narrower than the usual nonzero test, and text is not converted, so "1" is
    // false.
    void publicFlagRule_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("expected");
        QTest::newRow("1") << QVariant(qint64(1)) << true;
        QTest::newRow("1.0") << QVariant(1.0) << true;
        QTest::newRow("1.7") << QVariant(1.7) << true;
        QTest::newRow("true") << QVariant(true) << true;
        QTest::newRow("0") << QVariant(qint64(0)) << false;
        QTest::newRow("2") << QVariant(qint64(2)) << false;
        QTest::newRow("none") << QVariant::fromValue(nullptr) << false;
        QTest::newRow("false") << QVariant(false) << false;
        QTest::newRow("text 1") << QVariant("1") << false;
    }
    void publicFlagRule() {
        QFETCH(QVariant, stored);
        QFETCH(bool, expected);
        QCOMPARE(Product::fromJson(QVariantMap{{"id", "p"}, {"name", "n"}, {"is_public", stored}}).isPublic(),
                 expected);
    }

    // Leaves out company, unit, type, category and warehouse to check their defaults, then follows
    // the product out to the backend shape and back.
    void productDefaultsAndBackendShape() {
        const Product p = Product::fromJson(localRow({{"id", "p1"},
                                                      {"name", "Чай зелёный"},
                                                      {"selling_price", 150.0},
                                                      {"min_stock", qint64(5)},
                                                      {"max_stock", qint64(50)},
                                                      {"quantity", qint64(12)},
                                                      {"is_public", qint64(1)},
                                                      {"days_of_stock_left", 3.5},
                                                      {"stock_zone", "normal"}}));
        QCOMPARE(p.companyId(), QStringLiteral("default_company"));
        QCOMPARE(p.unit(), QStringLiteral("шт"));
        QCOMPARE(p.productType(), QStringLiteral("retail"));
        QCOMPARE(p.categoryId(), QStringLiteral("uncategorized"));
        QCOMPARE(p.warehouseId(), QString());
        QVERIFY(!p.lastSoldAt());

        const QJsonObject json = p.toJson();
        // The exact key count catches a field added to or dropped from the backend shape; change
        // it together with toJson.
        QCOMPARE(json.size(), 24);
        // Local column names and the two derived stock columns must not leak into the backend
        // shape. QVERIFY2 prints the offending key, since the loop hides which one failed.
        for (const char* local :
             {"selling_price", "min_stock", "max_stock", "days_of_stock_left", "stock_zone"})
            QVERIFY2(!json.contains(local), local);
        QCOMPARE(json.value("price").toDouble(), 150.0);
        QCOMPARE(json.value("min_quantity").toInt(), 5);
        QCOMPARE(json.value("max_quantity").toInt(), 50);
        QCOMPARE(json.value("is_public"), QJsonValue(true));
        // An empty time is sent as an explicit null, not left out.
        QVERIFY(json.contains("last_sold_at") && json.value("last_sold_at").isNull());
        QVERIFY(json.value("critical_min").isNull());

        const Product back = Product::fromJson(json);  // the backend shape reads back whole
        QCOMPARE(back.sellingPrice(), 150.0);
        QCOMPARE(back.maxStock(), std::optional<int>(50));
        QCOMPARE(back.quantity(), 12.0);
        // The source row has no created_at, so this compares against whatever time the first read
        // settled on, which has to survive the trip through JSON unchanged.
        QCOMPARE(back.createdAt(), p.createdAt());
    }

    void copyWithReplacesOnlyGivenFields() {
        const QDateTime sold(QDate(2025, 5, 1), QTime(12, 0));
        const Product p = Product::fromJson(QVariantMap{
            {"id", "p1"}, {"name", "Чай"}, {"quantity", qint64(3)}, {"warehouse_id", "w1"}, {"sku", "A-1"}});
        // A named field counts as given even when its value is 0, so quantity drops from 3 to 0.
        // Designated initializers must follow the declaration order of the fields, so keep that
        // order when adding one.
        const Product moved = p.copyWith({.id = QStringLiteral("p2"),
                                           .quantity = 0,
                                           .warehouseId = QStringLiteral("w2"),
                                           .isPublic = true,
                                           .lastSoldAt = sold,
                                           .soldLast30Days = 7});
        QCOMPARE(moved.id(), QStringLiteral("p2"));
        QCOMPARE(moved.quantity(), 0.0);
        QCOMPARE(moved.warehouseId(), QStringLiteral("w2"));
        QVERIFY(moved.isPublic());
        QCOMPARE(moved.lastSoldAt(), std::optional<QDateTime>(sold));
        QCOMPARE(moved.soldLast30Days(), 7);
        QCOMPARE(moved.sku(), p.sku());
        QCOMPARE(moved.name(), p.name());

        // Starts from the already changed copy, so the id and sale time set above have to carry
        // over.
        const Product kept = moved.copyWith({.quantity = 5});
        QCOMPARE(kept.quantity(), 5.0);
        QCOMPARE(kept.lastSoldAt(), std::optional<QDateTime>(sold));  // omitted: not cleared
        QCOMPARE(kept.id(), QStringLiteral("p2"));
    }

    void productEqualityIsPartial() {
        const QVariantMap row{{"id", "p1"}, {"name", "Чай"}, {"sku", "A-1"}, {"quantity", qint64(3)}};
        const Product a = Product::fromJson(row);
        const Product restocked = a.copyWith({.quantity = 30});
        QCOMPARE(a, restocked);  // stock does not count: lists must not be compared with ==
        // Equal objects must hash alike, or QSet and QHash lookups break; a field left out of
        // equality has to stay out of qHash too.
        QCOMPARE(qHash(a), qHash(restocked));
        // These rows carry no quantity, which the check above shows to be irrelevant, so the
        // difference comes from the sku here and the barcode below.
        QVERIFY(a != Product::fromJson(QVariantMap{{"id", "p1"}, {"name", "Чай"}, {"sku", "A-2"}}));
        QVERIFY(a != Product::fromJson(
                         QVariantMap{{"id", "p1"}, {"name", "Чай"}, {"sku", "A-1"}, {"barcode", "1"}}));
    }

    // A row without updated_at takes its creation time instead, so the getter has a usable time.
    void categoryReadsLocalRowWithoutUpdateTime() {
        const Category c = Category::fromJson(localRow({{"id", "cat1"},
                                                        {"company_id", "c1"},
                                                        {"name", "Напитки"},
                                                        {"parent_id", QVariant::fromValue(nullptr)},
                                                        {"sort_order", qint64(2)},
                                                        {"image_url", QVariant::fromValue(nullptr)},
                                                        {"created_at", "2025-03-01T10:00:00.000000"}}));
        QCOMPARE(c.updatedAt(), c.createdAt());
        QCOMPARE(c.sortOrder(), std::optional<int>(2));
        const QJsonObject json = c.toJson();
        // QJsonObject returns its keys sorted, hence the alphabetical list. Null parent and image
        // are left out of a category's JSON, whereas a product writes explicit nulls.
        QCOMPARE(json.keys(),
                 (QStringList{"company_id", "created_at", "id", "name", "sort_order", "updated_at"}));
        QCOMPARE(Category::fromJson(json), c);
    }

    // Each variant copies the base row and adds one key, so an inequality can be blamed on that
    // field alone.
    void categoryEqualityCoversAllFields() {
        const QVariantMap row{
            {"id", "cat1"}, {"company_id", "c1"}, {"name", "Напитки"}, {"created_at", "2025-03-01T10:00:00"}};
        QVariantMap withIcon = row;
        withIcon.insert("icon_name", "cup");
        QVariantMap later = row;
        later.insert("updated_at", "2025-03-02T10:00:00");
        QCOMPARE(Category::fromJson(row), Category::fromJson(row));
        QVERIFY(Category::fromJson(row) != Category::fromJson(withIcon));
        QVERIFY(Category::fromJson(row) != Category::fromJson(later));
    }

    // Rows that must be refused with RecordTypeError instead of being read with a default: a
    // required field missing, or a value of the wrong type.
    void unreadableCatalogueRowsFail_data() {
        QTest::addColumn<QVariantMap>("row");
        QTest::addColumn<int>("kind");  // 0 category, 1 product, 2 client, 3 service
        const QVariantMap category{
            {"id", "cat"}, {"company_id", "c"}, {"name", "n"}, {"created_at", "2025-03-01"}};
        // A category's sort_order must be a true integer, so even 2.0 is refused, while a
        // product's min_stock of 7.9 is accepted and cut.
        QVariantMap realSort = category;
        realSort.insert("sort_order", 2.0);
        QTest::newRow("category sort_order 2.0") << realSort << 0;
        QVariantMap noCreated = category;
        noCreated.remove("created_at");
        QTest::newRow("category without created_at") << noCreated << 0;
        QTest::newRow("product without name") << QVariantMap{{"id", "p"}} << 1;
        // Numeric text is not parsed into a price.
        QTest::newRow("product price as text")
            << QVariantMap{{"id", "p"}, {"name", "n"}, {"price", "120"}} << 1;
        // An absent sale time is fine and reads as empty, but text that is no date is an error.
        QTest::newRow("product bad last_sold_at")
            << QVariantMap{{"id", "p"}, {"name", "n"}, {"last_sold_at", "недавно"}} << 1;
        QTest::newRow("client company as number")
            << QVariantMap{{"id", "k"}, {"company_id", 5}, {"name", "n"}} << 2;
        QTest::newRow("service without id") << QVariantMap{{"company_id", "c"}, {"name", "n"}} << 3;
    }
    void unreadableCatalogueRowsFail() {
        QFETCH(QVariantMap, row);
        QFETCH(int, kind);
        // The kind column picks the record class because one table serves four types; a new kind
        // needs its own case here.
        switch (kind) {
            case 0:
                QVERIFY_THROWS_EXCEPTION(RecordTypeError, Category::fromJson(row));
                break;
            case 1:
                QVERIFY_THROWS_EXCEPTION(RecordTypeError, Product::fromJson(row));
                break;
            case 2:
                QVERIFY_THROWS_EXCEPTION(RecordTypeError, Client::fromJson(row));
                break;
            case 3:
                QVERIFY_THROWS_EXCEPTION(RecordTypeError, Service::fromJson(row));
                break;
        }
    }

    // Counts and durations are cut to whole numbers (3.7 to 3, 45.9 to 45), while integer money
    // values read as doubles.
    void clientAndServiceRows() {
        const Client k = Client::fromJson(backendRow(
            R"({"id":"k1","company_id":"c1","name":"Бакыт","purchases_count":3.7,"debt":1500,"is_active":1})"));
        QCOMPARE(k.purchasesCount(), 3);
        QCOMPARE(k.debt(), 1500.0);
        QCOMPARE(k.type(), QStringLiteral("retail"));
        QVERIFY(k.isActive());
        QCOMPARE(k.toJson().size(), 13);
        // with() takes the object by value, so the debt changes from 1500 to 0 in a copy and the
        // other keys stay as k wrote them.
        const Client paid = Client::fromJson(with(k.toJson(), "debt", 0));
        QCOMPARE(paid, k);  // debts are not part of equality
        QVERIFY(k != Client::fromJson(with(k.toJson(), "is_active", false)));

        const Service s = Service::fromJson(localRow({{"id", "s1"},
                                                      {"company_id", "c1"},
                                                      {"name", "Стрижка"},
                                                      {"price", qint64(500)},
                                                      {"duration_minutes", 45.9},
                                                      {"is_active", qint64(1)}}));
        QCOMPARE(s.price(), 500.0);
        QCOMPARE(s.durationMinutes(), 45);
        const QJsonObject json = s.toJson();
        QCOMPARE(json.size(), 11);
        QCOMPARE(json.value("is_active"), QJsonValue(true));
        // A missing key would give an undefined value, for which isNull() is false, so this also
        // proves that the key is written.
        QVERIFY(json.value("category").isNull());
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc include below it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestCatalogueRecords)
#include "tst_catalogue_records.moc"
