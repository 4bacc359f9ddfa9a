#pragma once

// The product cards of the product screen: one row per product of the filtered list. A new list
// replaces the rows in one reset, unless it holds the same products in the same order, when only
// the changed cards are reported; card texts are made only for the rows a view asks for, so a search
// costs the view nothing in proportion to the catalogue.

#include "providers/inventory_provider.h"

#include <QAbstractListModel>
#include <QHash>
#include <QString>

namespace velkaro::inventory {

class ProductListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        BarcodeRole,       // empty when none
        CategoryNameRole,  // "Без категории" when unknown
        PriceTextRole,
        CostTextRole,  // "Закуп: …", empty without a cost price
        BadgeTextRole,
        ZoneColorRole,
        MarginTextRole,
        MarginGoodRole,
        SellingFastRole,
        SoldTextRole,
        PhotoSourceRole,  // a URL to show, empty for the placeholder
    };

    explicit ProductListModel(QObject* parent = nullptr);

    // Category names by id (empty while the categories have no data) and the currency symbol.
    void setList(FilteredInventory list, QHash<QString, QString> categoryNames, QString symbol);
    const FilteredInventory& list() const { return m_list; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    FilteredInventory m_list;
    QHash<QString, QString> m_categoryNames;
    QString m_symbol;
};

}  // namespace velkaro::inventory
