/*
 * Feeds product tiles to views, turning each product into role values on request. Subclasses
 * supply the rows through productAt and rowCount, while this base keeps the wording of the price,
 * the currency symbol and the set of listed ids.
 */
#include "screens/common/product_tile_model.h"

#include "common/number_input.h"
#include "screens/common/picked_photos.h"

namespace velkaro {

QString stockBadgeText(const Product& product) {
    return numberFieldText(product.quantity()) + QStringLiteral(" шт");
}

// Strictly above: a quantity of 5 with a minimum of 5 is not OK.
bool isStockOk(const Product& product) {
    return product.quantity() > product.effectiveCriticalMin();
}

// data() calls priceText without a null check, so a real function must be passed.
ProductTileModel::ProductTileModel(QByteArray priceRole, PriceText priceText, QObject* parent)
    : QAbstractListModel(parent), m_priceRole(std::move(priceRole)), m_priceText(priceText) {}

void ProductTileModel::setInList(QSet<QString> ids) {
    if (ids == m_inList) return;
    m_inList = std::move(ids);
    // An empty model has no first or last index to report, hence the row check.
    if (const int rows = rowCount(); rows > 0) emit dataChanged(index(0), index(rows - 1), {InListRole});
}

QVariant ProductTileModel::data(const QModelIndex& index, int role) const {
    // Rejects indexes outside the model before productAt reads the row unchecked.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const Product& p = productAt(index.row());
    switch (role) {
        case IdRole:
            return p.id();
        case Qt::DisplayRole:
        case NameRole:
            return p.name();
        case PriceTextRole:
            return m_priceText(p, m_symbol);
        case StockTextRole:
            return stockBadgeText(p);
        case StockOkRole:
            return isStockOk(p);
        case PhotoRole:
            // A path that did not come from this machine's own picks is never read from disk.
            return photoSource(p.imageUrl().value_or(QString()));
        case InListRole:
            return m_inList.contains(p.id());
        default:
            return {};
    }
}

// The price role's name comes from the constructor, so delegates of different screens can read it
// under different names.
QHash<int, QByteArray> ProductTileModel::roleNames() const {
    return {{IdRole, "productId"},        {NameRole, "name"},       {PriceTextRole, m_priceRole},
            {StockTextRole, "stockText"}, {StockOkRole, "stockOk"}, {PhotoRole, "photoSource"},
            {InListRole, "inList"}};
}

}  // namespace velkaro
