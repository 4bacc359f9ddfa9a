#pragma once

#include "providers/inventory_provider.h"

// The rows the goods receipt screen shows: the catalogue's product tiles and the invoice's lines.

#include "models/arrival.h"
#include "models/product.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

namespace velkaro::arrival {

// A price field's text: the price as a decimal number with at least one decimal (150 → "150.0").
QString priceFieldText(double price);
// The stock badge of a tile: "<quantity> шт".
QString stockBadgeText(const Product& product);
// The badge is green while the quantity is above the product's critical minimum.
bool isStockOk(const Product& product);
// Under a line's name: its barcode, else its SKU, else nothing.
QString lineSubtitle(const ArrivalItem& item);

class ArrivalProductModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        CostTextRole,
        StockTextRole,
        StockOkRole,
        PhotoSourceRole
    };

    explicit ArrivalProductModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
    void setProducts(FilteredInventory products, QString symbol);
    const FilteredInventory& products() const { return m_products; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    FilteredInventory m_products;
    QString m_symbol;
};

// The draft's lines. When only values change (same lines in the same order) the rows are updated in
// place, so a price field being typed into on another line keeps its text.
class ArrivalLineModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        LineIdRole = Qt::UserRole + 1,
        NameRole,
        SubtitleRole,
        QuantityRole,
        CostFieldRole,
        SellingFieldRole,
        TotalTextRole
    };

    explicit ArrivalLineModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
    void setLines(QList<ArrivalItem> items, QString symbol);
    const QList<ArrivalItem>& lines() const { return m_items; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<ArrivalItem> m_items;
    QString m_symbol;
};

}  // namespace velkaro::arrival
