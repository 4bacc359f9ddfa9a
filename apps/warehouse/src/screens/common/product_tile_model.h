#pragma once

// The catalogue's product tiles of a screen that picks products (goods receipt, write-off, sale,
// transfer): one row a product, with its price text as the screen words it.

#include "models/product.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

namespace velkaro {

// The stock badge of a tile: "<quantity> шт".
QString stockBadgeText(const Product& product);
// The badge is green while the quantity is above the product's critical minimum.
bool isStockOk(const Product& product);

class ProductTileModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, PriceTextRole, StockTextRole, StockOkRole, PhotoRole, InListRole };
    // The tile's price text of a product in the currency `symbol`.
    using PriceText = QString (*)(const Product& product, const QString& symbol);

    // `priceRole`: the name views read the price text by.
    ProductTileModel(QByteArray priceRole, PriceText priceText, QObject* parent);

    // Marks the tiles of the products already in the screen's list; only the badges change, the rows stay.
    void setInList(QSet<QString> ids);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    virtual const Product& productAt(int row) const = 0;
    QString m_symbol;

private:
    QByteArray m_priceRole;
    PriceText m_priceText;
    QSet<QString> m_inList;
};

// The tiles over a list of products held as `Rows` (a QList<Product> or a FilteredInventory).
template <class Rows>
class ProductTiles : public ProductTileModel {
public:
    using ProductTileModel::ProductTileModel;

    void setProducts(Rows products, QString symbol) {
        beginResetModel();
        m_products = std::move(products);
        m_symbol = std::move(symbol);
        endResetModel();
    }
    const Rows& products() const { return m_products; }
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_products.size());
    }

protected:
    const Product& productAt(int row) const override { return m_products.at(row); }

private:
    Rows m_products;
};

}  // namespace velkaro
