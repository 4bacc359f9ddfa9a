#pragma once

// The storefront catalogue's rows: every product of the warehouse as loaded, with its search keys
// lower-cased once at load, and the rows the search and the "only enabled" chip let through. A
// keystroke only walks the keys; the tiles' texts are made when a row is shown.

#include "models/product.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

namespace velkaro::delivery {

struct TrivoCatalogEntry {
    Product product;
    QString nameKey;
    QString barcodeKey;  // empty: none (an empty key never matches a non-empty query anyway)
    QString skuKey;
};

QList<TrivoCatalogEntry> trivoCatalogEntries(const QList<Product>& products);
// Rows of `entries` (indices, in their order) that pass: only enabled ones when `onlyEnabled`, then,
// when the query is not empty, those whose name, barcode or SKU contains it, case ignored; the query
// counts as typed, blanks included.
QList<int> trivoFilteredRows(const QList<TrivoCatalogEntry>& entries, const QString& query, bool onlyEnabled);

// The price customers see: the storefront price when set, else the selling price.
double storefrontPrice(const Product& product);
// Whole som, halves away from zero, no grouping: "1250 сом".
QString trivoAmountText(double amount);
// "(склад: 100)" when a storefront price is set and differs from the selling price; else empty.
QString trivoWarehousePriceText(const Product& product);

class TrivoCatalogModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        PriceTextRole,
        WarehousePriceRole,
        QuantityTextRole,
        PhotoRole,
        PublicRole,
    };

    explicit TrivoCatalogModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setProducts(const QList<Product>& products);
    void setFilter(const QString& query, bool onlyEnabled);
    // A product's new storefront flag in place (its other fields stay as loaded); the rows are filtered again.
    void setPublic(const QString& productId, bool isPublic);

    const QList<TrivoCatalogEntry>& entries() const { return m_entries; }
    const Product* shownAt(int row) const;
    int publicCount() const;
    QStringList loadedIds() const;

private:
    void refilter();

    QList<TrivoCatalogEntry> m_entries;
    QList<int> m_rows;
    QString m_query;
    bool m_onlyEnabled = false;
};

}  // namespace velkaro::delivery
