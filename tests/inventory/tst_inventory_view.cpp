// The product cards as drawn, wide and narrow: each card shows its own row's product, the barcode
// and the cost only when the product has them, and its parts do not run into each other; a search
// typed gives the cards already on the page the products found.

#include "screens/inventory/inventory_screen_controller.h"
#include "screens/inventory/product_list_model.h"
#include "support/screen_scope.h"

#include <QQuickStyle>
#include <QtTest>

using namespace velkaro;
using namespace velkaro::inventory;

namespace {

QRectF rectIn(QQuickItem* item, QQuickItem* card) {
    return item->mapRectToItem(card, QRectF(0, 0, item->width(), item->height()));
}

}  // namespace

class TstInventoryView : public QObject, protected test::ScreenScope {
    Q_OBJECT

    // Every card of the rows on the page against its row, once the view has drawn the change (it
    // takes a model's changes in when it lays its cards out for the next frame).
    static void checkCards(QQuickItem* grid, QAbstractItemModel* rows) {
        QVERIFY(rows->rowCount() > 0);
        bool drawn = false;
        const QMetaObject::Connection frames =
            QObject::connect(grid->window(), &QQuickWindow::frameSwapped, grid, [&drawn] { drawn = true; });
        grid->window()->update();
        const bool framed = QTest::qWaitFor([&drawn] { return drawn; }, 5000);
        QObject::disconnect(frames);
        QVERIFY(framed);
        for (int row = 0; row < rows->rowCount(); ++row) {
            QQuickItem* card = nullptr;
            QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, card), Q_ARG(int, row));
            QVERIFY2(card, qPrintable(QString::number(row)));
            const QModelIndex at = rows->index(row, 0);
            const auto part = [card](const char* name) { return test::findItem(card, QString::fromLatin1(name)); };
            QQuickItem* name = part("productName");
            QQuickItem* barcode = part("productBarcode");
            QQuickItem* category = part("productCategory");
            QQuickItem* price = part("productPrice");
            QQuickItem* cost = part("productCost");
            QVERIFY(name && barcode && category && price && cost);
            const QString id = at.data(ProductListModel::IdRole).toString();
            QVERIFY2(name->property("text").toString() == at.data(ProductListModel::NameRole).toString(),
                     qPrintable(QStringLiteral("row %1 shows %2, not %3").arg(row).arg(name->property("text").toString(), id)));
            QCOMPARE(price->property("text").toString(), at.data(ProductListModel::PriceTextRole).toString());
            const QString code = at.data(ProductListModel::BarcodeRole).toString();
            QCOMPARE(barcode->isVisible(), !code.isEmpty());
            if (!code.isEmpty()) QCOMPARE(barcode->property("text").toString(), code);
            const QString costText = at.data(ProductListModel::CostTextRole).toString();
            QCOMPARE(cost->isVisible(), !costText.isEmpty());
            if (!costText.isEmpty()) QCOMPARE(cost->property("text").toString(), costText);

            // The name gives way to the prices, the category follows the barcode or starts under the name.
            const QRectF nameAt = rectIn(name, card), priceAt = rectIn(price, card), categoryAt = rectIn(category, card);
            QVERIFY2(nameAt.right() <= priceAt.left(), qPrintable(id));
            QVERIFY2(priceAt.right() <= card->width(), qPrintable(id));
            QVERIFY2(categoryAt.top() >= nameAt.bottom(), qPrintable(id));
            if (code.isEmpty())
                QCOMPARE(categoryAt.left(), nameAt.left());
            else
                QVERIFY2(categoryAt.left() >= rectIn(barcode, card).right(), qPrintable(id));
            if (!costText.isEmpty()) QVERIFY2(rectIn(cost, card).top() >= priceAt.bottom(), qPrintable(id));
        }
    }

private slots:
    void initTestCase() { QQuickStyle::setStyle("Material"); }

    void init() {
        openLocal();
        m_local->exec("INSERT INTO categories (id, company_id, name, created_at) VALUES "
                      "('c1', 'co', 'Напитки', '2025-01-01T00:00:00.000000'), "
                      "('c2', 'co', 'Бакалея и товары для дома', '2025-01-01T00:00:00.000000')");
        // id, name, price, cost, quantity, barcode, category
        m_local->addProduct("water", "co", "w1", "Вода минеральная", 40, 25, 12, "4870001234567", "c1");
        m_local->addProduct("tea", "co", "w1", "Чай", 300, {}, 0, {}, "c2");
        m_local->addProduct("long", "co", "w1",
                            "Средство для мытья посуды с ароматом лимона и мяты, большая бутылка", 1234567.5,
                            987654, 3, {}, "c2");
        m_local->addProduct("juice", "co", "w1", "Сок яблочный", 90, {}, 500, "2000012", "c1");
        provide("co", "w1");
    }
    void cleanup() { closeScope(); }

    void cardsShowTheirRows_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("wide, two columns") << 1280;
        QTest::newRow("narrow, one column") << 390;
    }
    void cardsShowTheirRows() {
        QFETCH(int, width);
        QQuickWindow* window = openView(width, 900, "InventoryScreen { anchors.fill: parent }");
        QVERIFY(window);
        QQuickItem* grid = test::findItem(window->contentItem(), "productGrid");
        auto* screen = m_window->findChild<InventoryScreenController*>();
        QVERIFY(grid && screen);
        QTRY_COMPARE(grid->property("count").toInt(), 4);
        checkCards(grid, screen->products());

        // Typed: the cards on the page take the products found; cleared: all of them again.
        screen->setSearchQuery("ча");
        QTRY_COMPARE(grid->property("count").toInt(), 1);
        QTRY_COMPARE(screen->products()->index(0, 0).data(ProductListModel::IdRole).toString(), "tea");
        checkCards(grid, screen->products());
        screen->setSearchQuery("487");
        QTRY_COMPARE(grid->property("count").toInt(), 1);
        checkCards(grid, screen->products());
        screen->setSearchQuery("");
        QTRY_COMPARE(grid->property("count").toInt(), 4);
        checkCards(grid, screen->products());
    }
};

QTEST_MAIN(TstInventoryView)
#include "tst_inventory_view.moc"
