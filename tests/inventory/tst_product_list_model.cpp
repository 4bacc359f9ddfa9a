// The product cards' model tells a view only what changed between two lists: ranged removals and
// insertions when the shared products keep their order and few rows differ, the rows in place (those at
// the end removed or inserted, the others changed) otherwise, and nothing for the same list.

#include "providers/inventory_provider.h"
#include "screens/inventory/product_list_model.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QTest>

#include <utility>

using namespace velkaro;
using namespace velkaro::inventory;

namespace {

// One product per letter of "abcdefgh", in that order; `changed` gets another price.
std::shared_ptr<const ProductCatalogue> catalogue(const QString& changed = {}) {
    QList<Product> products;
    for (QChar c : QStringLiteral("abcdefgh")) {
        Product::Data d;
        d.id = c;
        d.name = QStringLiteral("Товар ") + c;
        d.sellingPrice = changed.contains(c) ? 200 : 100;
        products << Product(std::move(d));
    }
    return std::make_shared<const ProductCatalogue>(products);
}

// The rows named by letters, in the order given.
FilteredInventory listOf(const std::shared_ptr<const ProductCatalogue>& from, const QString& letters) {
    std::vector<qsizetype> rows;
    for (QChar c : letters) rows.push_back(c.unicode() - 'a');
    return FilteredInventory(from, std::move(rows));
}

QString rowIds(const QAbstractItemModel& model) {
    QString out;
    for (int i = 0; i < model.rowCount(); ++i)
        out += model.index(i, 0).data(ProductListModel::IdRole).toString();
    return out;
}

// What the model tells, as "-from:to", "+from:to", "~from:to" (changed cards) and "reset".
struct Told {
    QStringList log;
    explicit Told(ProductListModel& model) {
        QObject::connect(
            &model, &QAbstractItemModel::rowsRemoved, &model,
            [this](const QModelIndex&, int a, int b) { log << QStringLiteral("-%1:%2").arg(a).arg(b); });
        QObject::connect(
            &model, &QAbstractItemModel::rowsInserted, &model,
            [this](const QModelIndex&, int a, int b) { log << QStringLiteral("+%1:%2").arg(a).arg(b); });
        QObject::connect(&model, &QAbstractItemModel::dataChanged, &model,
                         [this](const QModelIndex& a, const QModelIndex& b) {
                             log << QStringLiteral("~%1:%2").arg(a.row()).arg(b.row());
                         });
        QObject::connect(&model, &QAbstractItemModel::modelReset, &model,
                         [this] { log << QStringLiteral("reset"); });
    }
    QStringList take() { return std::exchange(log, {}); }
};

}  // namespace

class TestProductListModel : public QObject {
    Q_OBJECT

private slots:
    void changesAreToldAsRanges_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("changedCards");  // products of the new list with another price
        QTest::addColumn<QStringList>("told");
        QTest::newRow("narrowed") << "abcdefgh"
                                  << "bcfg"
                                  << "" << QStringList{"-0:0", "-2:3", "-4:4"};
        QTest::newRow("widened") << "bcfg"
                                 << "abcdefgh"
                                 << "" << QStringList{"+0:0", "+3:4", "+7:7"};
        QTest::newRow("search cleared") << "def"
                                        << "abcdefgh"
                                        << "" << QStringList{"+0:2", "+6:7"};
        QTest::newRow("nothing found") << "abc"
                                       << ""
                                       << "" << QStringList{"-0:2"};
        QTest::newRow("first found") << ""
                                     << "abc"
                                     << "" << QStringList{"+0:2"};
        QTest::newRow("some gone, some come") << "abd"
                                              << "acde"
                                              << "" << QStringList{"-1:1", "+1:1", "+3:3"};
        QTest::newRow("all replaced") << "ab"
                                      << "cd"
                                      << "" << QStringList{"-0:1", "+0:1"};
        QTest::newRow("narrowed with a changed card") << "abcd"
                                                      << "bd"
                                                      << "bd" << QStringList{"-0:0", "-1:1", "~0:1"};
        QTest::newRow("same rows, one card changed") << "abc"
                                                     << "abc"
                                                     << "b" << QStringList{"~1:1"};
        QTest::newRow("same list") << "abc"
                                   << "abc"
                                   << "" << QStringList{};
        QTest::newRow("another order") << "abc"
                                       << "acb"
                                       << "" << QStringList{"~1:2"};
        QTest::newRow("reversed and narrowed") << "abcdef"
                                               << "fa"
                                               << "" << QStringList{"-2:5", "~0:1"};
    }
    void changesAreToldAsRanges() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, changedCards);
        QFETCH(QStringList, told);
        const QHash<QString, QString> names{{"c1", "Напитки"}};
        ProductListModel model;
        model.setList(listOf(catalogue(), before), names, "сом");
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QList<QPersistentModelIndex> held;
        for (int i = 0; i < model.rowCount(); ++i) held << QPersistentModelIndex(model.index(i, 0));
        Told spy(model);

        model.setList(listOf(catalogue(changedCards), after), names, "сом");

        QCOMPARE(spy.take(), told);
        QCOMPARE(rowIds(model), after);
        for (int i = 0; i < model.rowCount(); ++i)
            QCOMPARE(model.index(i, 0).data(ProductListModel::PriceTextRole).toString(),
                     changedCards.contains(after.at(i)) ? "сом 200" : "сом 100");
        // Told as ranges, a card the view held stays on its product while it is still listed, so the view
        // keeps its place; told in place, it stays on its row.
        const bool inPlace = QString(QTest::currentDataTag()).startsWith(QLatin1String("another order")) ||
                             QString(QTest::currentDataTag()).startsWith(QLatin1String("reversed"));
        for (int i = 0; i < held.size(); ++i) {
            const qsizetype at = inPlace ? (i < after.size() ? i : -1) : after.indexOf(before.at(i));
            QCOMPARE(held.at(i).isValid() ? held.at(i).row() : -1, int(at));
        }
    }

    // A search typed or cleared removes or inserts many rows: told in place, a view keeps the delegates
    // it has and gives them the new cards. New category names or currency change every card.
    void manyRowsAreToldInPlace() {
        QList<Product> products;
        for (int i = 0; i < 1000; ++i) {
            Product::Data d;
            d.id = QStringLiteral("p%1").arg(i);
            d.name = d.id;
            products << Product(std::move(d));
        }
        const auto all = std::make_shared<const ProductCatalogue>(products);
        std::vector<qsizetype> everyRow(1000), everyOther, firstHalf, tail;
        for (qsizetype i = 0; i < 1000; ++i) {
            everyRow[size_t(i)] = i;
            if (i % 2 == 0) everyOther.push_back(i);
            if (i < 500) firstHalf.push_back(i);
            if (i >= 990) tail.push_back(i);
        }
        ProductListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setList(FilteredInventory(all, everyRow), {}, "сом");
        Told spy(model);
        const auto idAt = [&model](int row) { return model.index(row, 0).data(ProductListModel::IdRole).toString(); };

        model.setList(FilteredInventory(all, everyOther), {}, "сом");
        QCOMPARE(spy.take(), (QStringList{"-500:999", "~1:499"}));
        QCOMPARE(model.rowCount(), 500);
        QCOMPARE(idAt(1), "p2");
        QCOMPARE(idAt(499), "p998");

        model.setList(FilteredInventory(all, tail), {}, "сом");  // the rows changed are not in one run
        QCOMPARE(spy.take(), (QStringList{"-10:499", "~0:9"}));
        QCOMPARE(idAt(0), "p990");

        model.setList(FilteredInventory(all, everyRow), {}, "сом");
        QCOMPARE(spy.take(), (QStringList{"~0:9", "+10:999"}));
        QCOMPARE(idAt(0), "p0");
        QCOMPARE(idAt(999), "p999");
        model.setList(FilteredInventory(all, firstHalf), {}, "сом");  // the first rows stay as they are
        QCOMPARE(spy.take(), QStringList{"-500:999"});

        model.setList(FilteredInventory(all, firstHalf), {{"c1", "Напитки"}}, "сом");
        model.setList(FilteredInventory(all, firstHalf), {{"c1", "Напитки"}}, "₽");
        QCOMPARE(spy.take(), (QStringList{"~0:499", "~0:499"}));
        QCOMPARE(model.index(0, 0).data(ProductListModel::PriceTextRole).toString(), "₽ 0");
    }
};

QTEST_GUILESS_MAIN(TestProductListModel)
#include "tst_product_list_model.moc"
