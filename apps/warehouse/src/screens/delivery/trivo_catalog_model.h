#pragma once

// The storefront catalogue's rows: every product of the warehouse as loaded, searched through the
// product catalogue's lower-cased keys (name, SKU, barcode; built once per load, off the UI thread),
// and the rows the search and the "only enabled" chip let through. A keystroke only walks the keys,
// and one that extends the query walks only the rows the previous one let through; the tiles' texts
// are made when a row is shown.

#include "models/product.h"
#include "providers/inventory_provider.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace velkaro::delivery {

// Rows of the catalogue (indices, in its order) that pass: only enabled ones when `onlyEnabled`,
// then, when the query is not empty, those whose name, barcode or SKU contains it, case ignored; the
// query counts as typed, blanks included. `within`, when given, are the only rows looked at.
std::vector<qsizetype> trivoFilteredRows(const ProductCatalogue& catalogue, const QString& query, bool onlyEnabled,
                                         const std::vector<qsizetype>* within = nullptr);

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

    void setCatalogue(std::shared_ptr<const ProductCatalogue> catalogue);
    void setFilter(const QString& query, bool onlyEnabled);
    // A product's new storefront flag in place (its other fields stay as loaded); the rows are filtered again.
    void setPublic(const QString& productId, bool isPublic);

    qsizetype loadedCount() const { return m_catalogue ? m_catalogue->size() : 0; }
    const Product* shownAt(int row) const;
    int publicCount() const;
    QStringList loadedIds() const;

private:
    void refilter(bool narrowing);

    std::shared_ptr<const ProductCatalogue> m_catalogue;
    std::vector<qsizetype> m_rows;
    QString m_query;  // lower case
    bool m_onlyEnabled = false;
};

}  // namespace velkaro::delivery
