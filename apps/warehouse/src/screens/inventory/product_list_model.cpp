#include "screens/inventory/product_list_model.h"

#include "common/money.h"
#include "screens/common/picked_photos.h"
#include "screens/inventory/inventory_format.h"

#include <vector>

namespace velkaro::inventory {

ProductListModel::ProductListModel(QObject* parent) : QAbstractListModel(parent) {}

namespace {

// Everything a card shows of a product is equal (the times are not shown).
bool sameCard(const Product& a, const Product& b) {
    const Product::Data& x = a.data();
    const Product::Data& y = b.data();
    if (&x == &y) return true;  // copies of one record
    return x.id == y.id && x.name == y.name && x.sku == y.sku && x.barcode == y.barcode &&
           x.categoryId == y.categoryId && x.sellingPrice == y.sellingPrice && x.costPrice == y.costPrice &&
           x.quantity == y.quantity && x.minStock == y.minStock && x.unit == y.unit &&
           x.imageUrl == y.imageUrl && x.criticalMin == y.criticalMin && x.maxStock == y.maxStock &&
           x.soldLast30Days == y.soldLast30Days && x.description == y.description &&
           x.b2cPrice == y.b2cPrice && x.isPublic == y.isPublic && x.productType == y.productType;
}

}  // namespace

void ProductListModel::setList(FilteredInventory list, QHash<QString, QString> categoryNames,
                               QString symbol) {
    // The same products in the same order (a change of a few of them elsewhere): only the changed
    // cards are told, so a view keeps its place and its other delegates.
    if (list.size() == m_list.size() && list.size() > 0 && categoryNames == m_categoryNames &&
        symbol == m_symbol) {
        bool sameRows = true;
        for (qsizetype i = 0; i < list.size() && sameRows; ++i) sameRows = list.at(i).id() == m_list.at(i).id();
        if (sameRows) {
            std::vector<qsizetype> changed;
            for (qsizetype i = 0; i < list.size(); ++i)
                if (!sameCard(list.at(i), m_list.at(i))) changed.push_back(i);
            m_list = std::move(list);
            for (size_t k = 0; k < changed.size();) {
                size_t end = k;
                while (end + 1 < changed.size() && changed[end + 1] == changed[end] + 1) ++end;
                emit dataChanged(index(int(changed[k])), index(int(changed[end])));
                k = end + 1;
            }
            return;
        }
    }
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
            return formatMoney(p.sellingPrice(), MoneyFormat::symbolFirst(m_symbol));
        case CostTextRole:
            return p.costPrice() ? QStringLiteral("Закуп: ") + formatMoney(*p.costPrice(), MoneyFormat::symbolFirst(m_symbol)) : QString();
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
