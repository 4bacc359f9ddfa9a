#include "screens/inventory/product_list_model.h"

#include "screens/inventory/inventory_format.h"
#include "screens/inventory/picked_photos.h"

namespace velkaro::inventory {

ProductListModel::ProductListModel(QObject* parent) : QAbstractListModel(parent) {}

void ProductListModel::setList(FilteredInventory list, QHash<QString, QString> categoryNames,
                               QString symbol) {
    beginResetModel();
    m_list = std::move(list);
    m_categoryNames = std::move(categoryNames);
    m_symbol = std::move(symbol);
    endResetModel();
}

int ProductListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_list.size());
}

QVariant ProductListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const Product& p = m_list.at(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case NameRole:
            return p.name();
        case IdRole:
            return p.id();
        case BarcodeRole:
            return p.barcode().value_or(QString());
        case CategoryNameRole:
            return m_categoryNames.value(p.categoryId(), QStringLiteral("Без категории"));
        case PriceTextRole:
            return money(m_symbol, p.sellingPrice());
        case CostTextRole:
            return p.costPrice() ? QStringLiteral("Закуп: ") + money(m_symbol, *p.costPrice()) : QString();
        case BadgeTextRole:
            return stockBadge(p);
        case ZoneColorRole:
            return zoneColor(p.stockZone());
        case MarginTextRole:
            return marginText(p);
        case MarginGoodRole:
            return isMarginGood(p);
        case SellingFastRole:
            return isSellingFast(p);
        case SoldTextRole:
            return QStringLiteral("%1/мес").arg(p.soldLast30Days());
        case PhotoSourceRole:
            return photoSource(p.imageUrl().value_or(QString()));
        default:
            return {};
    }
}

QHash<int, QByteArray> ProductListModel::roleNames() const {
    return {{IdRole, "productId"},
            {NameRole, "name"},
            {BarcodeRole, "barcode"},
            {CategoryNameRole, "categoryName"},
            {PriceTextRole, "priceText"},
            {CostTextRole, "costText"},
            {BadgeTextRole, "badgeText"},
            {ZoneColorRole, "zoneColor"},
            {MarginTextRole, "marginText"},
            {MarginGoodRole, "marginGood"},
            {SellingFastRole, "sellingFast"},
            {SoldTextRole, "soldText"},
            {PhotoSourceRole, "photoSource"}};
}

}  // namespace velkaro::inventory
